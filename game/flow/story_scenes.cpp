// The story scenes: six scripts on one engine (a camera key list, a message-line list and the
// actors of object kinds 280-286), battle mode 4 that plays them after a run's last match, and
// the sound ramp they and the ending share.
//
// The script tables are the game's data. Each is reached by the script's variant (the boss
// scripts use entry 0): _keys, _lines and _actors are tables of host addresses of row lists; a
// list ends at its end row or, without one, at its table's end (logged once a run).
#include "game/flow/story.h"
#include "game/flow/story_rows.h"
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/scene.h"
#include "game/flow/screens.h"
#include "draw/draw2d.h"
#include "draw/layers.h"
#include "draw/lights.h"
#include "draw/text.h"
#include "game/effects/matchobj.h"
#include "runtime/files.h"
#include "runtime/game_tables.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/log.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

// The STEP values are what phase[3] holds while a script runs, and STEP_SETUP doubles as
// "finished" in run_script. The ROW values are row widths in bytes.
enum : int32_t {
    STEP_SETUP = 0,
    STEP_SPAWN = 1,
    STEP_PLAY = 2,
    STEP_LEAVE = 3,
    KEY_ROW = 8,
    BOSS_KEY_ROW = 4,
    LINE_ROW = 4,
    PLACE_ROW = 12,
    FADE_FRAMES = 20,
    SCENE_PAN = 8,
    STORY_LAYER = 9,
    NO_WORD = -1,
    FINAL_STEP = 99,
};

// Indexes Script::words, so the order here must match the order of the numbers in each script's
// row.
enum Word : int32_t { VARIANT, KEY_INDEX, KEY_COUNT, LINE_INDEX, LINE_COUNT };

struct Script {
    const char* name;
    // NO_WORD marks a word the script lacks: word() then reads 0 and set_word() drops the write.
    int8_t words[5]; // screen words of the variant, key index and countdown, line index and countdown
    uint8_t* (*keys)(void);
    uint8_t* (*lines)(void);
    // A null here is also what marks a boss script; see boss().
    uint8_t* (*eyes)(void);
    uint8_t* (*targets)(void);
    int32_t set, bank, music;
    // Byte offsets within a key row, not values: flag() reads row[offset] and gives 0 for -1.
    int8_t sound_byte, fade_byte, snap_byte, skip_byte, shake_byte; // -1: none
    // The screen word spawn() sets to 1, by which leave() tells a script that started playing from
    // one left while still loading.
    int8_t shown_word;                                              // -1: none
};

// GameState offsets 10-21 as screen words 1-6.
const Script SCRIPTS[STORY_SCRIPTS] = {
    {"scene",
     {3, 5, 4, 2, 1},
     game_table_scene_keys,
     game_table_scene_lines,
     game_table_scene_eyes,
     game_table_scene_targets,
     23,
     0,
     34,
     4,
     7,
     5,
     6,
     -1,
     -1},
    {"second",
     {5, 4, 6, 3, 2},
     game_table_second_keys,
     game_table_second_lines,
     game_table_second_eyes,
     game_table_second_targets,
     25,
     0,
     31,
     4,
     6,
     5,
     -1,
     -1,
     1},
    {"hidden",
     {1, 4, 2, 5, 6},
     game_table_hidden_keys,
     game_table_hidden_lines,
     game_table_hidden_eyes,
     game_table_hidden_targets,
     26,
     0,
     35,
     7,
     4,
     5,
     -1,
     6,
     -1},
    {"boss A",
     {NO_WORD, 3, 6, 5, 4},
     game_table_fighter45_keys,
     game_table_fighter45_lines,
     nullptr,
     nullptr,
     27,
     1,
     32,
     -1,
     -1,
     -1,
     -1,
     -1,
     2},
    {"boss B",
     {NO_WORD, 3, 6, 5, 4},
     game_table_fighter25_keys,
     game_table_fighter25_lines,
     nullptr,
     nullptr,
     28,
     1,
     32,
     -1,
     -1,
     -1,
     -1,
     -1,
     2},
    {"ending",
     {4, 5, 6, 3, 2},
     game_table_ending_keys,
     game_table_ending_lines,
     game_table_ending_eyes,
     game_table_ending_targets,
     24,
     -1,
     -1,
     7,
     6,
     5,
     -1,
     -1,
     -1},
};

int g_logged_keys, g_logged_lines, g_logged_places, g_logged_step;

GameStateView* game(void) {
    return flow_game();
}
// The script's step sits beside phase[0], which flow_story_scenes uses for the scene in turn, so
// the two advance independently.
uint8_t& step(void) {
    return game()->phase[3];
}
int16_t s16_at(const uint8_t* p) {
    int16_t v;
    memcpy(&v, p, 2);
    return v;
}
int32_t word(const Script& s, Word w) {
    return s.words[w] < 0 ? 0 : flow_screen_word(s.words[w]);
}
void set_word(const Script& s, Word w, int32_t v) {
    if (s.words[w] >= 0) flow_set_screen_word(s.words[w], v);
}
bool boss(const Script& s) {
    return s.eyes == nullptr;
}
int32_t variant(const Script& s) {
    return s.words[VARIANT] < 0 ? 0 : word(s, VARIANT);
}
// Any value but 1 counts as side 0, which keeps the result usable as a fighter index.
int32_t winner_side(void) {
    return game()->winner_side == 1 ? 1 : 0;
}
FighterView* winner(void) {
    return flow_fighter(winner_side());
}

// Every key row starts with a 16-bit frame count. In a boss row byte 2 is the fade and byte 3 the
// sound; in the others bytes 2 and 3 are rows of the eye and target tables, and the Script offsets
// place the rest.
SceneRows key_rows(const Script& s) {
    return scene_rows_by_address(s.keys(), uint32_t(variant(s)), boss(s) ? BOSS_KEY_ROW : KEY_ROW);
}
const uint8_t* key_row(const Script& s, int32_t i) {
    const uint8_t* row = scene_row(key_rows(s), i);
    if (!row) scene_log_once(&g_logged_keys, "story scenes: a key list runs to its table's end; ended there");
    return row;
}
// A missing row gives -1, the count play() takes as the end of the keys, so a list without an end
// row still ends.
int16_t frames_of(const uint8_t* row) {
    return row ? s16_at(row) : int16_t(-1);
}
int32_t flag(const uint8_t* row, int8_t at) {
    return row && at >= 0 ? row[at] : 0;
}
// The byte is read as signed, so 0xFF becomes -1, which callers take as no sound.
int32_t sound_of(const Script& s, const uint8_t* row) {
    if (!row) return -1;
    return boss(s) ? int8_t(row[3]) : int8_t(row[s.sound_byte]);
}

SceneRows line_rows(const Script& s) {
    uint32_t list = uint32_t(variant(s));
    // This script picks its lines by team size rather than by variant: a winning team of three
    // reads list 2, an empty team list 0, and variant 1 reads list 3.
    if (&s == &SCRIPTS[STORY_SCENE])
        list = variant(s) == 1 ? 3 : uint32_t(winner()->team_size ? winner()->team_size - 1 : 0);
    return scene_rows_by_address(s.lines(), list, LINE_ROW);
}
const uint8_t* line_row(const Script& s, int32_t i) {
    const uint8_t* row = scene_row(line_rows(s), i);
    if (!row)
        scene_log_once(&g_logged_lines, "story scenes: a line list runs to its table's end; ended there");
    return row;
}

// On failure the output keeps its old value, so a camera holds its last place; camera_step also
// relies on the false result to skip a lerp from unset points.
bool place_of(uint8_t* (*table)(void), int32_t i, float* out) {
    const uint8_t* row = table ? scene_row(scene_rows(table(), PLACE_ROW), i) : nullptr;
    if (!row) {
        scene_log_once(&g_logged_places, "story scenes: a place row lies past its table; left unchanged");
        return false;
    }
    memcpy(out, row, PLACE_ROW);
    return true;
}

Camera* camera(int32_t n) {
    return matchobj_camera(n);
}

// Needs the variant word set first, because key_row() chooses the list by it. Key 0 has no key
// before it to lerp from, so unless it snaps, what is placed here stays until a later key moves
// it.
void camera_from_key0(const Script& s) {
    const uint8_t* row = key_row(s, 0);
    if (!row) return;
    place_of(s.eyes, row[2], camera(0)->position);
    place_of(s.targets, row[3], camera(0)->target);
    if (&s == &SCRIPTS[STORY_SCENE]) {
        const uint8_t* view_row = scene_row(scene_rows(game_table_scene_view(), 4), 0);
        if (view_row) memcpy(&camera(0)->fov_degrees, view_row, 4);
    }
    if (&s == &SCRIPTS[STORY_SECOND]) { // the second pair: camera 1's eye and target
        place_of(s.eyes, row[2] + 1, camera(1)->position);
        place_of(s.targets, row[3] + 1, camera(1)->target);
    }
}

void set_up(const Script& s) {
    GameStateView* g = game();
    // The id is the script's position in SCRIPTS, so s must refer to an element of that array and
    // never to a copy.
    const int32_t id = int32_t(&s - SCRIPTS);
    // With the skip flag set the step stays at STEP_SETUP, so run_script reports the script
    // finished in the same call. The flag survives the hidden script and is cleared by the boss
    // script after it, so one skip can pass over both.
    if (g->event_skipped) {
        if (id == STORY_BOSS_A || id == STORY_BOSS_B || (id == STORY_SECOND && g->final_boss < 2))
            g->event_skipped = 0;
        return;
    }
    step() = STEP_SPAWN;
    // Clears screen words 1-6 (12 bytes), which hold the variant, indexes and countdowns, so
    // nothing of an earlier screen is read as script state.
    memset(g->screen + 2, 0, 12);
    int32_t v = 0;
    switch (id) {
    case STORY_SCENE:
        v = g->run_won == 0 ? 1 : 0;
        break;
    case STORY_SECOND:
        v = g->final_boss;
        break;
    case STORY_HIDDEN:
        // Final boss 0 gives variant 1, 1 gives variant 2 and anything else variant 0.
        v = g->final_boss == 0 ? 1 : g->final_boss == 1 ? 2 : 0;
        break;
    case STORY_ENDING:
        v = (matchobj_random() & 1) + 1;
        break;
    default:
        break;
    }
    // Must come before the first key or line row is read, since the variant selects the lists.
    set_word(s, VARIANT, v);
    if (id != STORY_SCENE) {
        g->draw_flag = 1;
        g->name_entry_held = 1;
    }
    scene_reset_for_screen();
    if (id == STORY_SCENE) draw_set_scene_fog(3);
    set_word(s, KEY_INDEX, 0);
    if (!boss(s)) camera_from_key0(s);
    set_word(s, KEY_COUNT, frames_of(key_row(s, 0)));
    set_word(s, LINE_INDEX, 0);
    set_word(s, LINE_COUNT, frames_of(line_row(s, 0)));
    text_glyph_cache_reset(0);
    // Drops a sound ramp still running from before, which play() would otherwise go on stepping.
    scene_ramp_clear();
    scene_load_set(s.set);
    game_load_demo_messages();
    if (s.bank >= 0) gsnd_load_scene_bank(s.bank);
    if (id == STORY_SCENE) {
        // Each side has a block of three choices: side 0 starts at 0, side 1 at 3. lines_step()
        // adds to this base.
        g->screen_file_choice = uint8_t(winner_side() * 3);
        if (g->parts_kept) {
            game_queue_group(6);
            game_queue_group(0);
            game_queue_team_faces(winner_side() == 0 ? 2 : 1);
        }
    }
}

void spawn(const Script& s) {
    // The step stays at STEP_SPAWN and this is tried again each frame until no file is pending, so
    // the actors and the fade-in start only then.
    if (game_files_pending()) return;
    const int32_t id = int32_t(&s - SCRIPTS);
    step() = STEP_PLAY;
    story_spawn_actors(id);
    scene_start_fade(boss(s) ? FADE_RED : FADE_WHITE, FADE_FRAMES, FADE_IN);
    switch (id) {
    case STORY_SCENE:
    case STORY_BOSS_A:
    case STORY_BOSS_B:
        gsnd_music_stop();
        gsnd_music_play(s.music);
        break;
    case STORY_SECOND:
        gsnd_music_stop();
        gsnd_music_play(s.music);
        gsnd_scene_sound(2, SCENE_PAN);
        gsnd_scene_sound(8, SCENE_PAN);
        break;
    case STORY_HIDDEN:
        if (variant(s) == 1 || variant(s) == 2) gsnd_music_play(s.music);
        break;
    default:
        break;
    }
    if (id != STORY_ENDING) {
        // play() sounds a key as it moves to it, and key 0 is never moved to, so its sound is
        // started here.
        const int32_t sound = sound_of(s, key_row(s, word(s, KEY_INDEX)));
        if (sound >= 0) gsnd_scene_sound(sound, SCENE_PAN);
    } else {
        gsnd_music_fade_out(480);
        scene_ramp_start(0, 0, 480);
    }
    // Set only once play begins; a skip during loading leaves it 0.
    if (s.shown_word >= 0) flow_set_screen_word(s.shown_word, 1);
}

// The fade a key's fade byte starts, by script.
void key_fade(const Script& s, int32_t id) {
    switch (id) {
    case STORY_SCENE:
        scene_start_fade(FADE_WHITE, FADE_FRAMES, FADE_OUT);
        break;
    case STORY_SECOND:
        scene_start_fade(FADE_RED, FADE_FRAMES, FADE_OUT);
        scene_ramp_start(0, 8, FADE_FRAMES);
        break;
    case STORY_ENDING:
        scene_start_fade(FADE_WHITE, FADE_FRAMES, FADE_OUT);
        scene_ramp_start(0, 2, FADE_FRAMES);
        break;
    case STORY_HIDDEN:
        if (variant(s) == 0) {
            // Here the fade, the music and the ramp run for different lengths: 175, 191 and 60
            // frames. The other variants use 60 for all three.
            scene_start_fade(FADE_RED, 175, FADE_OUT);
            gsnd_music_fade_out(191);
        } else {
            scene_start_fade(FADE_RED, 60, FADE_OUT);
            gsnd_music_fade_out(60);
        }
        scene_ramp_start(0, 2, 60);
        break;
    default: {
        // Both boss scripts land here; their fade length and ramp entry come from STORY_BOSSES.
        const StoryBoss& b = story_boss(id);
        scene_start_fade(FADE_DARK_GREY, b.fade_frames, FADE_OUT);
        scene_ramp_start(0, b.ramp_entry, b.fade_frames);
        break;
    }
    }
}

// Runs after play() has updated the index and countdown, so the first frame of a new key sees its
// full count and starts exactly at the previous key's place.
void camera_step(const Script& s, int32_t id) {
    const int32_t index = word(s, KEY_INDEX);
    const uint8_t* row = key_row(s, index);
    if (!row) return;
    Camera* c = camera(0);
    // A snapping key jumps straight to its own places instead of travelling from the previous
    // key's.
    if (flag(row, s.snap_byte)) {
        place_of(s.eyes, row[2], c->position);
        place_of(s.targets, row[3], c->target);
    } else if (const uint8_t* previous = index > 0 ? key_row(s, index - 1) : nullptr) {
        // f is the key's length and d the frames already spent: a 60-frame key with 45 left gives
        // d = 15, a quarter of the way.
        const int32_t f = s16_at(row), d = f - word(s, KEY_COUNT);
        float from[3], to[3];
        if (previous[2] != row[2] && place_of(s.eyes, previous[2], from) && place_of(s.eyes, row[2], to))
            scene_lerp_point(from, to, f, d, c->position);
        // The hidden script sets the target again even when its place is unchanged, because the
        // shake below is added onto the target each frame and would otherwise pile up.
        if ((previous[3] != row[3] || id == STORY_HIDDEN) && place_of(s.targets, previous[3], from) &&
            place_of(s.targets, row[3], to))
            scene_lerp_point(from, to, f, d, c->target);
    }
    if (id != STORY_HIDDEN || !flag(row, s.shake_byte)) return;
    // The shake: a lerp between neighbouring entries of the shake tables, four frames a step.
    const int32_t t = word(s, KEY_COUNT);
    // With t = 13, h is 1 and k is 4, so the lerp is at 3 of 4 steps from entry 3 to entry 4; at t
    // = 12 it reaches entry 4, and at t = 11 it sets off for entry 5. k runs from 1 to 7, hence
    // the need for 8 bytes in each table.
    const int32_t h = gmath_mod(t, 4), k = 7 - gmath_mod(t / 4, 7);
    const uint8_t* across = game_table_shake_across();
    const uint8_t* up = game_table_shake_up();
    if (game_table_size(across) < 8 || game_table_size(up) < 8) return;
    // The entries are signed hundredths: a byte of -5 is an offset of -0.05.
    float dx = scene_lerp(int8_t(across[k - 1]) * 0.01f, int8_t(across[k]) * 0.01f, 4, 4 - h);
    float dy = scene_lerp(int8_t(up[k - 1]) * 0.01f, int8_t(up[k]) * 0.01f, 4, 4 - h);
    if (flag(row, s.shake_byte) > 1) {
        // A shake byte above 1 makes the shake die away with the countdown. 175 frames left divide
        // to 90 degrees, 16384 of the 65536 units in a turn, where the sine is 1; it falls to 0 as
        // t does.
        const float sine = gmath_sin(BinaryAngle(int32_t(float(t) / 1.9444444f * 65536.0f / 360.0f + 0.5f)));
        dx *= sine;
        dy *= sine;
    }
    c->target[0] += dx;
    c->target[1] += dy;
}

void lines_step(const Script& s, int32_t id) {
    int32_t count = word(s, LINE_COUNT);
    // A negative count means the list has ended, and it stays so until the next set-up.
    if (count < 0) return;
    count -= 1;
    set_word(s, LINE_COUNT, count);
    // The next row is loaded and shown in the same frame, so no blank frame falls between two
    // lines.
    if (count == 0) {
        set_word(s, LINE_INDEX, word(s, LINE_INDEX) + 1);
        count = frames_of(line_row(s, word(s, LINE_INDEX)));
        set_word(s, LINE_COUNT, count);
        if (count < 0) return;
    }
    const uint8_t* row = line_row(s, word(s, LINE_INDEX));
    if (!row) return;
    const uint8_t n = row[2];
    const int8_t box = int8_t(row[3]);
    // Boss A's message numbers start at 15 and boss B's at 26: a row with n = 2 shows message 17
    // or 28.
    if (id == STORY_BOSS_A) {
        if (box == 13)
            text_show_message_in_box(15 + n, 2, 3);
        else if (box >= 0)
            text_show_message_in_box(15 + n, 4, 10);
        return;
    }
    // A negative box shows nothing while its frames still count down, which makes a pause between
    // messages.
    if (box < 0) return;
    switch (id) {
    case STORY_SCENE:
        text_show_message_tall(n, 1, 0);
        if (box > 1) {
            // For side 1 a box of 3 gives 3 + 3 - 1 = 5; for side 0 a box of 2 gives 1.
            game()->screen_file_choice = uint8_t(winner_side() * 3 + box - 1);
            *gmem_screen_request() = 9;
        }
        break;
    case STORY_SECOND:
        // Only the low four bits choose the box.
        text_show_message_in_box(n, box & 15, 3);
        break;
    case STORY_HIDDEN:
        text_show_message_in_box(n, box, box == 1 ? 0 : 3);
        break;
    case STORY_BOSS_B:
        text_show_message_in_box(26 + n, 5, 3);
        break;
    default:
        text_show_message_in_box(n, 1, 0);
        break;
    }
}

void play(const Script& s) {
    const int32_t id = int32_t(&s - SCRIPTS);
    set_word(s, KEY_COUNT, word(s, KEY_COUNT) - 1);
    // Entering a key does its work once: load the countdown, start its fade and sound, then test
    // for the end. Ramp, camera and lines follow each frame with the new key already in place.
    if (word(s, KEY_COUNT) <= 0) {
        int32_t index = word(s, KEY_INDEX) + 1;
        const uint8_t* row = key_row(s, index);
        if (id == STORY_SCENE && row) {
            // A skip byte of 1 jumps ahead by the team size less one: at index 4 a team of three
            // goes on to key 6, a team of one stays at 4.
            if (row[s.skip_byte] == 1) {
                index += winner()->team_size - 1;
            } else if (row[s.skip_byte] == 2) {
                // A skip byte of 2 passes over this key and also over the next if it is marked 2,
                // but over no more than two.
                index += 1;
                const uint8_t* next = key_row(s, index);
                if (next && next[s.skip_byte] == 2) index += 1;
            }
            // The index may have moved, so the row is read again before its count, fade and sound
            // are used.
            row = key_row(s, index);
        }
        set_word(s, KEY_INDEX, index);
        set_word(s, KEY_COUNT, frames_of(row));
        // This comes before the end test, so the end row can start the very fade that leave()
        // waits for.
        if (row && (boss(s) ? row[2] : flag(row, s.fade_byte))) key_fade(s, id);
        const int32_t sound = sound_of(s, row);
        if (sound >= 0) gsnd_scene_sound(sound, SCENE_PAN);
        if (id == STORY_SCENE && variant(s) == 1 && index == 7) gsnd_music_fade_out(60);
        // The end row's count, or a missing row. The frame stops here, without a ramp, camera or
        // line step.
        if (word(s, KEY_COUNT) == -1) {
            step() = STEP_LEAVE;
            return;
        }
    }
    scene_ramp_step();
    if (!boss(s)) camera_step(s, id);
    lines_step(s, id);
}

void leave(const Script& s) {
    // Holds the script in this step until the running fade is done; meanwhile run_script goes on
    // running the actors and drawing.
    if (scene_fade_frames_left() != 0) return;
    GameStateView* g = game();
    const int32_t id = int32_t(&s - SCRIPTS);
    // The variant, key index and shown word are read now because the memset below wipes them.
    const int32_t v = variant(s);
    const int32_t key = word(s, KEY_INDEX);
    const bool shown = s.shown_word >= 0 && flow_screen_word(s.shown_word) != 0;
    // Back at STEP_SETUP, run_script returns 1 and the caller moves on.
    step() = STEP_SETUP;
    memset(g->screen + 2, 0, 12);
    switch (id) {
    case STORY_SCENE:
        obj_free_list(5);
        obj_free_list(3);
        if (v == 1 && g->event_skipped) {
            gsnd_music_stop();
            gsnd_scene_sound(1, SCENE_PAN);
        }
        break;
    case STORY_SECOND:
        obj_free_list(5);
        obj_free_list(3);
        gsnd_scene_sound(3, SCENE_PAN);
        gsnd_scene_sound(9, SCENE_PAN);
        // For a final boss of 2 or more the skip flag is kept, so the hidden script's set-up
        // passes over itself too; otherwise it is cleared here.
        if (v >= 2) {
            if (g->event_skipped && shown) g->boss_music_mark = 1;
        } else {
            g->event_skipped = 0;
            if (shown) g->boss_music_mark = 1;
        }
        break;
    case STORY_HIDDEN:
        obj_free_list(5);
        obj_free_list(3);
        // Skipped in variant 0 before key 3, the music is left playing and marked; in every other
        // case it is stopped.
        if (g->event_skipped && v == 0 && key < 3) {
            g->boss_music_mark = 1;
        } else {
            g->boss_music_mark = 0;
            gsnd_music_stop();
        }
        break;
    case STORY_BOSS_A:
    case STORY_BOSS_B:
        obj_free_list(5);
        gsnd_scene_sound(story_boss(id).leaving_sound, SCENE_PAN);
        if (shown) {
            g->boss_music_mark = 1;
        } else {
            g->boss_music_mark = 0;
            gsnd_music_stop();
        }
        // The boss script is the last of the chain, so the skip flag must not outlive it.
        g->event_skipped = 0;
        break;
    default:
        obj_free_list(6);
        obj_free_list(3);
        gsnd_scene_sound(3, SCENE_PAN);
        break;
    }
}

// The skip test's mode for the script now, or -1 for none.
int32_t skip_mode(const Script& s, int32_t id) {
    switch (id) {
    case STORY_SCENE:
        return variant(s) == 1 ? 2 : -1;
    case STORY_SECOND:
    case STORY_BOSS_A:
    case STORY_BOSS_B:
        return 1;
    case STORY_HIDDEN:
        if (variant(s) != 0) return -1;
        // The mode changes at key 3, the same boundary leave() uses to decide about the music.
        return word(s, KEY_INDEX) < 3 ? 1 : 2;
    default:
        return -1;
    }
}

void run_lists(int32_t id) {
    // Lists run from left to right and -1 is an empty slot. The order differs by script: list 3
    // runs before 6 in the first and after it in the second.
    static const int8_t LISTS[STORY_SCRIPTS][3] = {{3, 6, -1},  {6, 3, 4},  {5, 3, 6},
                                                   {5, -1, -1}, {5, 6, -1}, {3, 6, -1}};
    for (int8_t list : LISTS[id])
        if (list >= 0) obj_run_list(list);
}

// Runs one step per call and returns 1 on the call in which the script finishes or is passed over
// by set_up(), 0 until then.
int run_script(int32_t id) {
    const Script& s = SCRIPTS[id];
    switch (step()) {
    case STEP_SETUP:
        set_up(s);
        break;
    case STEP_SPAWN:
        spawn(s);
        break;
    case STEP_PLAY:
        play(s);
        break;
    case STEP_LEAVE:
        leave(s);
        break;
    default:
        scene_log_once(&g_logged_step, "story scenes: no script step past 3; the script leaves");
        step() = STEP_LEAVE;
        break;
    }
    if (step() == STEP_SETUP) return 1;
    const int32_t mode = skip_mode(s, id);
    // A skip only changes the step; leave() does the clean-up on the next call. It is tested in
    // the loading step as well as in play.
    if (mode >= 0 && scene_skip_pressed(mode)) step() = STEP_LEAVE;
    // Once the skip flag is set the actors stop running, except in the ending.
    if (!game()->event_skipped || id == STORY_ENDING) run_lists(id);
    draw_queue_layer(STORY_LAYER);
    return 0;
}

SceneRamp* ramp(void) {
    return reinterpret_cast<SceneRamp*>(gmem_screen_sequence());
}

} // namespace

// Entry 0 belongs to boss A and entry 1 to boss B. scene_story_boss compares addresses, so its
// callers must pass a pointer into this array, not a copy.
const StoryBoss STORY_BOSSES[2] = {
    {27, 60, 2, 3, 0},
    {28, 20, 5, 6, 1},
};

const StoryBoss& story_boss(int32_t id) {
    return STORY_BOSSES[id == STORY_BOSS_B ? 1 : 0];
}

// Gives the word's byte offset in GameState: the first script's key index is screen word 5, so 8 +
// 2 * 5 = 18. A word the script lacks gives -1.
int32_t story_script_word(int32_t script, int32_t which) {
    if (script < 0 || script >= STORY_SCRIPTS || which < 0 || which > 4) return -1;
    const int8_t w = SCRIPTS[script].words[which];
    return w < 0 ? -1 : 8 + 2 * w;
}

int32_t story_variant(int32_t script) {
    return script >= 0 && script < STORY_SCRIPTS ? variant(SCRIPTS[script]) : 0;
}

int32_t story_key_index(int32_t script) {
    return script >= 0 && script < STORY_SCRIPTS ? word(SCRIPTS[script], KEY_INDEX) : 0;
}

int32_t story_line_index(int32_t script) {
    return script >= 0 && script < STORY_SCRIPTS ? word(SCRIPTS[script], LINE_INDEX) : 0;
}

// Reads the row without line_row(), so asking past the end gives null and logs nothing.
const uint8_t* story_line_row(int32_t script) {
    if (script < 0 || script >= STORY_SCRIPTS) return nullptr;
    return scene_row(line_rows(SCRIPTS[script]), word(SCRIPTS[script], LINE_INDEX));
}

int scene_story_scene(void) {
    return run_script(STORY_SCENE);
}
int scene_story_second(void) {
    return run_script(STORY_SECOND);
}
int scene_story_hidden(void) {
    return run_script(STORY_HIDDEN);
}
int scene_story_boss(const StoryBoss* boss) {
    return run_script(boss == &STORY_BOSSES[1] ? STORY_BOSS_B : STORY_BOSS_A);
}
int scene_story_ending(void) {
    return run_script(STORY_ENDING);
}

// Steps through the scenes by phase[0]: first, second, then, for a final boss of 2 or more, hidden
// and boss. FINAL_STEP resets the mode and phases.
void flow_story_scenes(void) {
    static int logged;
    GameStateView* g = game();
    switch (g->phase[0]) {
    case 0:
        if (scene_story_scene()) g->phase[0] = 1;
        return;
    case 1:
        if (scene_story_second()) g->phase[0] = 2;
        return;
    case 2:
        g->phase[0] = g->final_boss < 2 ? FINAL_STEP : 3;
        return;
    case 3:
        if (!scene_story_hidden()) return;
        g->phase[0] = 4;
        // The boss script is set up in the same frame in which the hidden one ends, so no frame
        // passes without a script.
        [[fallthrough]];
    case 4:
        if (!scene_story_boss(&STORY_BOSSES[g->final_boss == 2 ? 0 : 1])) return;
        g->phase[0] = FINAL_STEP;
        [[fallthrough]];
    case FINAL_STEP: {
        FighterView* w = winner();
        w->team_order[0] = 0;
        w->team_order[1] = 1;
        w->team_order[2] = 2;
        obj_free_all();
        g->mode[3] = 0;
        g->phase[0] = 0;
        g->phase[1] = 0;
        memset(g->screen + 6, 0, 6);
        g->draw_flag = 1;
        return;
    }
    default:
        if (!logged++)
            log_line("story scenes: no battle mode 4 step %u; nothing runs", unsigned(g->phase[0]));
        return;
    }
}

// A nonzero direction rises from 0 to 127, zero falls from 127 to 0. Zero frames avoids the
// division and leaves a ramp that scene_ramp_step() ignores.
void scene_ramp_start(int32_t direction, int32_t entry, int32_t frames) {
    SceneRamp* r = ramp();
    r->ramp_frames = uint16_t(frames);
    r->ramp_entry = int8_t(entry);
    const float step_size = frames != 0 ? 127.0f / float(frames) : 0.0f;
    if (direction) {
        r->ramp_level = 0;
        r->ramp_step = step_size;
    } else {
        r->ramp_level = 127;
        r->ramp_step = -step_size;
    }
}

void scene_ramp_step(void) {
    SceneRamp* r = ramp();
    if (r->ramp_frames == 0) return;
    r->ramp_frames = uint16_t(r->ramp_frames - 1);
    // The count is tested as signed, so a length above 32768 frames ends at the first step.
    if (int16_t(r->ramp_frames) > 0) {
        r->ramp_level = uint8_t(int32_t(float(r->ramp_level) + r->ramp_step));
        // The level is cut to a whole number each step. A 20-frame fall moves by -6.35, giving
        // 120, 113 and so on down to 1; the 19th step gives -5, stored as 251, and the top bit
        // keeps it from being sent.
        if (!(r->ramp_level & 0x80)) gsnd_scene_sound_level(r->ramp_entry, r->ramp_level);
        return;
    }
    scene_ramp_clear();
}

void scene_ramp_clear(void) {
    SceneRamp* r = ramp();
    r->ramp_frames = 0;
    r->ramp_level = 0;
    r->ramp_step = 0;
    r->ramp_entry = 0;
}
