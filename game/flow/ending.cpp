// The ending (game mode 4): the ending of the boss the winner beat (the story scripts, or the
// two long endings' step lists with their credits), then the staff roll, then game over.
//
// The staff roll's text (last_text) is the game's data: it is read only inside its table, whose
// end ends the text as its end byte does (logged once a run). GameState.boss_beaten, which a
// state may hold at any value, indexes the five-entry tables modulo 5.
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
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/log.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

// Word numbers 1, 2, 3, 6 and 7 mean one thing in the ending and another in the staff roll (6 is
// the next burst's index in kind3_step, then the glow countdown), so staff_setup sets them afresh
// before the roll reads them.
enum : int32_t {
    WAIT_WORD = 0,
    SWITCH_WORD = 1, // the event switch; the staff roll's frame counter
    SHAKE_STEP_WORD = 2,
    SHAKE_PATTERN_WORD = 3,
    SHAKE_FRAMES_WORD = 4,
    SHAKE_COUNT_WORD = 5,
    FLASH_A_WORD = 2, // the staff roll's flash countdowns
    FLASH_B_WORD = 3,
    BURST_WORD = 6, // the glow countdown in the staff roll
    KIND_WORD = 7,  // the end-mark switch in the staff roll
    ENDING_LAYER = 9,
    STAFF_LAYER = 24,
    SKIP_WAIT = 31,
    SHAKE_ROW = 16,
    CREDITS_ROW = 8,
    CREDITS_PAGES = 4,
    BOSSES = 5,
    LETTER_LIST = 3,
    END_BYTE = 255,
    LINE_END = 254,
    END_MARK = 241,
    TEXT_OFFSET_AT = 8, // the staff roll's text place: a u32 offset into last_text at Battle byte 8
    PAN = 8,
};

int g_logged_text, g_logged_kind, g_logged_stage, g_logged_step;

GameStateView* game(void) {
    return flow_game();
}
int32_t w(int32_t n) {
    return flow_screen_word(n);
}
void set_w(int32_t n, int32_t v) {
    flow_set_screen_word(n, v);
}
uint8_t* battle_bytes(void) {
    return gmem_battle();
}
SceneRamp* ramp(void) {
    return reinterpret_cast<SceneRamp*>(gmem_screen_sequence());
}
uint32_t boss_index(void) {
    return uint32_t(game()->boss_beaten) % BOSSES;
}
// Reads 16-bit entry i, or 0 where the table is too short: entry 4 needs 10 bytes. The sum is done
// in 64 bits so a huge index cannot wrap round and pass the test.
int16_t s16_entry(const uint8_t* table, uint32_t i) {
    if (game_table_size(table) < 2 * (uint64_t(i) + 1)) return 0;
    int16_t v;
    memcpy(&v, table + 2 * i, 2);
    return v;
}
uint8_t u8_entry(const uint8_t* table, uint32_t i) {
    return game_table_size(table) > i ? table[i] : 0;
}
float f32_entry(const uint8_t* table, uint32_t i) {
    if (game_table_size(table) < 4 * (uint64_t(i) + 1)) return 0;
    float v;
    memcpy(&v, table + 4 * i, 4);
    return v;
}

void text_record(int32_t shown, int32_t number) {
    *gmem_mode_flag() = uint8_t(shown);
    memcpy(gmem_mode_value(), &number, 4);
}

void run_lists_and_draw(void) {
    obj_run_list(5);
    obj_run_list(3);
    obj_run_list(6);
    draw_queue_layer(ENDING_LAYER);
}

// ---- The set-up.

void ending_setup(void) {
    GameStateView* g = game();
    // Leaving here keeps mode[3] at 0, so flow_ending calls the set-up again next frame until the
    // files are in.
    if (game_files_pending()) return;
    g->mode[3] = 1;
    memset(g->phase, 0, 4);
    memset(g->screen, 0, 16);
    g->draw_flag = 1;
    g->name_entry_held = 1;
    scene_reset_for_screen();
    const int32_t kind = int32_t(boss_index());
    // Later frames pick the ending from this word and not from boss_beaten. Kinds 0 to 2 load no
    // set or sound bank here.
    set_w(KIND_WORD, kind);
    if (kind == 4) {
        scene_load_set(29);
        gsnd_load_scene_bank(3);
    } else if (kind == 3) {
        scene_load_set(30);
        gsnd_load_scene_bank(2);
    }
    text_glyph_cache_reset(0);
    game_load_demo_messages();
    *gmem_mode_flag() = 0;
    run_lists_and_draw();
    scene_ramp_clear();
    text_record(0, -1);
}

// Hands over to stage 2, the staff roll. The cleared phase makes flow_staff_roll start at its own
// set-up, and also puts scene_credits' step (phase[2]) back to 0.
void ending_over(void) {
    GameStateView* g = game();
    g->mode[3] = 2;
    memset(g->phase, 0, 4);
    memset(g->screen, 0, 16);
}

// The wait word counts down; true once it ran out.
bool wait_done(void) {
    // Counts before it tests: a wait of 60 is done on the 60th call, and waits of 0 and 1 are both
    // done on the first.
    set_w(WAIT_WORD, w(WAIT_WORD) - 1);
    return w(WAIT_WORD) <= 0;
}

// The box comes before the colour here, the reverse of scene_ending_text. A number of -1 draws
// nothing and only updates the text record.
void message(int32_t n, int32_t box, int32_t colour) {
    scene_ending_text(n, colour, box);
}

// The wait is for wait_done, except in the steps numbered 3, which take it as 0 and count it up as
// their frame clock.
void next(int32_t step, int32_t wait) {
    game()->phase[0] = uint8_t(step);
    set_w(WAIT_WORD, wait);
}

// ---- Kind 4 (boss 46) and kind 3 (boss 45): their step lists.

void kind4_step(void) {
    GameStateView* g = game();
    const uint8_t s = g->phase[0];
    switch (s) {
    case 0:
        scene_ending_spawn_set_a();
        gsnd_scene_sound(0, PAN);
        gsnd_music_play(35);
        scene_start_fade(FADE_RED, 10, FADE_IN);
        // Steps 1 and 2 belong to the skip in ending_frame_by_kind, so the list goes from 0
        // straight to 3.
        next(3, 0);
        break;
    case 3:
        // Counts up from 0: message 31 until frame 239, message 32 from frame 240, and the step
        // ends at 480.
        set_w(WAIT_WORD, w(WAIT_WORD) + 1);
        message(w(WAIT_WORD) >= 240 ? 32 : 31, 5, 3);
        if (w(WAIT_WORD) >= 480) {
            scene_ending_spawn_rows(10, 1, 3);
            gsnd_scene_sound(2, PAN);
            scene_ending_shake(3);
            next(4, 600);
        }
        break;
    case 4:
        // scene_ending_frame takes one off this word after the step, so setting it to 2 on each
        // frame keeps the shake going for as long as the step lasts.
        set_w(SHAKE_FRAMES_WORD, 2);
        if (wait_done()) {
            scene_start_fade(FADE_RED, 60, FADE_OUT);
            next(5, 60);
        }
        break;
    case 5:
        set_w(SHAKE_FRAMES_WORD, 2);
        if (wait_done()) {
            scene_ending_spawn_glide(10);
            scene_start_fade(FADE_RED, 60, FADE_IN);
            // Overrides the 2 set above, so the camera is back at rest in this same frame; the
            // leftover count would otherwise shake it into step 6.
            set_w(SHAKE_FRAMES_WORD, 0);
            gsnd_scene_sound(4, PAN);
            next(6, 60);
        }
        break;
    case 6:
        if (wait_done()) next(7, 160);
        break;
    case 7:
        message(36, 1, 5);
        // Tested before the countdown, so it holds on one frame only. The 30-frame fade fits in
        // the 70 frames left of the step's 160.
        if (w(WAIT_WORD) == 70) scene_start_fade(FADE_RED, 30, FADE_OUT);
        if (wait_done()) next(8, 1);
        break;
    case 8:
        if (wait_done()) {
            scene_ending_spawn_glide(11);
            scene_ending_spawn_flipbook(19, 11);
            gsnd_scene_sound(5, PAN);
            scene_start_fade(FADE_RED, 30, FADE_IN);
            next(9, 30);
        }
        break;
    case 9:
        message(-1, 0, 0);
        if (wait_done()) next(10, 360);
        break;
    case 10:
        message(-1, 0, 0);
        if (wait_done()) {
            scene_ending_spawn_flipbook(1, 14);
            next(11, 360);
        }
        break;
    case 11:
        message(37, 0, 5);
        if (wait_done()) next(12, 90);
        break;
    case 12:
        message(37, 0, 5);
        if (wait_done()) {
            scene_start_fade(FADE_WHITE, 60, FADE_OUT);
            next(13, 60);
        }
        break;
    case 13:
        message(37, 0, 5);
        if (wait_done()) {
            scene_ramp_start(0, 5, 120);
            gsnd_music_fade_out(60);
            next(14, 0);
        }
        break;
    case 14:
        // The credits keep their own step in phase[2], which next() leaves alone; this step
        // repeats until they return 1.
        g->phase[1] = 1;
        if (scene_credits()) ending_over();
        break;
    default:
        scene_log_once(&g_logged_step, "ending: no such step of the long ending; it ends");
        ending_over();
        break;
    }
}

void kind3_step(void) {
    GameStateView* g = game();
    SceneRamp* r = ramp();
    const uint8_t s = g->phase[0];
    switch (s) {
    case 0:
        scene_ending_spawn_set_b();
        // The burst switching in step 3 counts on starting from 0: the first table entry then
        // turns the flash on.
        r->flash = 0;
        gsnd_music_play(35);
        gsnd_scene_sound(0, PAN);
        scene_start_fade(FADE_BLACK, 10, FADE_IN);
        next(3, 0);
        break;
    case 3: {
        set_w(WAIT_WORD, w(WAIT_WORD) + 1);
        const int32_t n = w(BURST_WORD);
        const uint8_t* bursts = game_table_fighter45_bursts();
        // Both tests are needed: an index of -1 becomes 0 after the 64-bit sum and passes the size
        // test, so the sign is checked apart. Past the last entry no more bursts come.
        if (game_table_size(bursts) >= 2 * (uint64_t(n) + 1) && n >= 0 &&
            w(WAIT_WORD) == s16_entry(bursts, n)) {
            // The index moves on only when the clock equals the entry, so the table's frames must
            // rise; an entry whose frame has already passed would hold up those after it.
            set_w(BURST_WORD, n + 1);
            // Entries work in pairs: entry 0 turns the flash on with a burst and sound 2, entry 1
            // turns it off with sound 1, entry 2 turns it on again.
            r->flash = uint8_t(!r->flash);
            if (r->flash) {
                gsnd_scene_sound(2, PAN);
                scene_ending_spawn_burst(n);
            } else {
                gsnd_scene_sound(1, PAN);
            }
        }
        message(21, 1, 0);
        if (w(WAIT_WORD) >= 600) {
            r->flash = 1;
            gsnd_scene_sound(2, PAN);
            scene_ending_spawn_rows(6, 1, 3);
            next(4, 130);
        }
        break;
    }
    case 4:
        message(-1, 0, 0);
        if (wait_done()) {
            scene_ending_spawn_rows(2, 1, 3);
            // Cleared before step 5 starts to watch it; an old value would end that step on its
            // first frame.
            set_w(SWITCH_WORD, 0);
            r->flash = 0;
            next(5, 0);
        }
        break;
    case 5:
        // The slash (part 2) sets the switch; with no slash on the lists nothing ever would.
        if (w(SWITCH_WORD) || !scene_ending_part_alive(2)) {
            scene_start_fade(FADE_BLACK, 1, FADE_OUT);
            next(6, 1);
        }
        break;
    case 6:
        if (wait_done()) {
            scene_start_fade(FADE_BLACK, 30, FADE_IN);
            // This list has no step 7; going there would end the ending through the default case.
            next(8, 30);
        }
        break;
    case 8:
        if (wait_done()) next(9, 60);
        break;
    case 9:
        message(22, 1, 0);
        if (wait_done()) {
            scene_start_fade(FADE_WHITE, 90, FADE_OUT);
            next(10, 90);
        }
        break;
    case 10:
        if (wait_done()) {
            scene_start_fade(FADE_WHITE, 90, FADE_IN);
            next(11, 90);
        }
        break;
    case 11:
        message(-1, 0, 0);
        if (wait_done()) {
            r->flash = 1;
            gsnd_scene_sound(2, PAN);
            // The bursts of step 3 pass their table index, 0 or more; this one has no table entry
            // and passes -1.
            scene_ending_spawn_burst(-1);
            next(12, 90);
        }
        break;
    case 12:
        message(-1, 0, 0);
        if (wait_done()) {
            scene_ending_spawn_rows(3, 1, 3);
            // This picks the pattern and starts it from its first point; the shake itself runs
            // only while SHAKE_FRAMES_WORD, set on the next line, is above 0.
            scene_ending_shake(2);
            set_w(SHAKE_FRAMES_WORD, 2);
            r->flash = 0;
            gsnd_scene_sound(5, PAN);
            next(13, 300);
        }
        break;
    case 13:
        message(23, 1, 0);
        set_w(SHAKE_FRAMES_WORD, 2);
        if (wait_done()) {
            scene_ending_spawn_rows(4, 2, 3);
            scene_ending_shake(1);
            next(14, 300);
        }
        break;
    case 14:
        message(24, 1, 0);
        set_w(SHAKE_FRAMES_WORD, 2);
        if (wait_done()) {
            scene_ending_shake(2);
            next(15, 360);
        }
        break;
    case 15:
        message(25, 1, 0);
        set_w(SHAKE_FRAMES_WORD, 2);
        if (wait_done()) next(16, 90);
        break;
    case 16:
        message(25, 1, 0);
        set_w(SHAKE_FRAMES_WORD, 2);
        if (wait_done()) {
            scene_start_fade(FADE_WHITE, 60, FADE_OUT);
            next(17, 60);
        }
        break;
    case 17:
        set_w(SHAKE_FRAMES_WORD, 2);
        if (wait_done()) {
            scene_ramp_start(0, 5, 120);
            gsnd_music_fade_out(60);
            next(18, 0);
        }
        break;
    case 18:
        g->phase[1] = 1;
        if (scene_credits()) ending_over();
        break;
    default:
        scene_log_once(&g_logged_step, "ending: no such step of the long ending; it ends");
        ending_over();
        break;
    }
}

// One frame of stage 1: the skip comes first, then the steps of the kind chosen at set-up. Phases
// 1 and 2 are the skip's in all five kinds.
void ending_frame_by_kind(void) {
    GameStateView* g = game();
    const int32_t kind = w(KIND_WORD);
    const uint8_t s = g->phase[0];
    // The set-up stores 0 to 4, but the word is part of the state and may hold something else,
    // which would otherwise run as kind 4.
    if (kind < 0 || kind > 4) {
        scene_log_once(&g_logged_kind, "ending: no ending of that kind; on to the staff roll");
        ending_over();
        return;
    }
    // A press counts only when no fade is running, so the skip's own fade does not start on top of
    // another. Phases 1 and 2 are left out so that a second press cannot restart the skip.
    if (flow_start_pressed() && scene_fade_frames_left() == 0 && s != 1 && s != 2) g->phase[0] = 1;
    if (g->phase[0] == 1) {
        g->phase[0] = 2;
        // One frame more than the fade of 30, so the screen is fully white before the phase
        // changes.
        set_w(WAIT_WORD, SKIP_WAIT);
        scene_start_fade(FADE_WHITE, 30, FADE_OUT);
        gsnd_music_fade_out(30);
        gsnd_stop_all_kind1();
        // Kinds 3 and 4 still need their lists run and drawn under the fade; the story kinds make
        // no such call.
        if (kind >= 3) scene_ending_frame();
        return;
    }
    if (g->phase[0] == 2) {
        if (wait_done()) {
            // Skipping a long ending leads to its credits step, 18 or 14, and not past it; the
            // other kinds go straight to the staff roll.
            if (kind == 3)
                next(18, 0);
            else if (kind == 4)
                next(14, 0);
            else
                ending_over();
        }
        if (kind >= 3) scene_ending_frame();
        return;
    }
    switch (kind) {
    case 0:
        // Kind 0 has two parts, the scene in phase 3 and the ending in phase 4. Each runs until
        // its call returns nonzero, and phase 5 then leaves.
        if (s == 0) {
            g->phase[0] = 3;
        } else if (s == 3) {
            if (scene_story_scene()) g->phase[0] = 4;
        } else if (s == 4) {
            if (scene_story_ending()) g->phase[0] = 5;
        } else {
            ending_over();
        }
        return;
    case 1:
    case 2:
        if (s == 0) {
            g->phase[0] = 3;
        } else if (s == 3) {
            if (scene_story_hidden()) g->phase[0] = 4;
        } else {
            ending_over();
        }
        return;
    case 3:
        kind3_step();
        break;
    default:
        kind4_step();
        break;
    }
    // A step that has just called ending_over has set mode[3] to 2 and cleared the phases; the
    // frame is then not drawn.
    if (g->mode[3] == 1) scene_ending_frame();
}

// ---- The staff roll.

const uint8_t* text_at(uint32_t offset) {
    // Null for an offset at or past the table's end, which peek turns into an end byte.
    const uint8_t* text = game_table_last_text();
    return offset < game_table_size(text) ? text + offset : nullptr;
}
uint32_t text_offset(void) {
    uint32_t v;
    memcpy(&v, battle_bytes() + TEXT_OFFSET_AT, 4);
    return v;
}
void set_text_offset(uint32_t v) {
    memcpy(battle_bytes() + TEXT_OFFSET_AT, &v, 4);
}
// The next text byte: 255 at the text's end or past its table.
uint8_t peek(void) {
    const uint8_t* p = text_at(text_offset());
    if (!p) {
        scene_log_once(&g_logged_text, "staff roll: the text runs to its table's end; ended there");
        return END_BYTE;
    }
    return *p;
}

// The roll's line state lives in the Battle bytes: 0 the colour row, 1 the size row, 4 to 7 this x
// as a float, 8 to 11 the text offset.
float line_x(void) {
    float x;
    memcpy(&x, battle_bytes() + 4, 4);
    return x;
}
void set_line_x(float x) {
    memcpy(battle_bytes() + 4, &x, 4);
}

// Reads text bytes up to the line's end, spawning letters and moving x. Codes above 127 set the
// colour, the size or the starting x and draw no letter.
void lay_out_line(void) {
    uint8_t* line = battle_bytes();
    line[0] = 0; // the colour row; the size row carries over
    set_line_x(0);
    for (;;) {
        const uint8_t c = peek();
        // Returns before the offset moves, so the end byte stays the next byte and staff_text
        // finds it on the following frame.
        if (c == END_BYTE) return;
        set_text_offset(text_offset() + 1);
        // Read afresh for each byte, so a size code changes the width from the byte after it.
        const float width = f32_entry(game_table_letter_widths(), line[1]);
        if (c == LINE_END) return;
        if (c <= 126) {
            scene_staff_letter(c, line[0], line[1], line_x());
            set_line_x(line_x() + width);
        } else if (c == 127) {
            set_line_x(line_x() + width);
        } else if (c <= 143) {
            // Codes 128 to 143 carry the colour row in their low four bits: 131 gives row 3.
            line[0] = c & 15;
        } else if (c <= 159) {
            // Codes 144 to 159 carry the size row the same way: 146 gives row 2.
            line[1] = c & 15;
        } else if (c <= 161) {
            set_line_x(0);
        } else if (c <= 239) {
            // Centres a line of c - 161 letters on x 0. With code 171 and a width of 20, ten
            // letters take 200 and the line starts at -100.
            set_line_x(-float(c - 161) * width * 0.5f);
        } else if (c == END_MARK) {
            // Stops the flash countdowns in staff_text. Code 240 and codes 242 to 253 match no
            // branch and are passed over.
            set_w(KIND_WORD, 1);
            if (game()->boss_beaten > 2) scene_staff_end_mark();
        }
    }
}

void staff_setup(void) {
    GameStateView* g = game();
    // Set first, so the set-up runs for one frame only.
    g->phase[0] = 1;
    gsnd_stop_all_kind1();
    scene_reset_palette_requests();
    scene_reset_graphics();
    text_glyph_cache_reset(0);
    obj_free_all();
    for (int side = 0; side < 2; ++side) {
        FighterView* f = flow_fighter(side);
        f->team_order[0] = 0;
        f->team_order[1] = 1;
        f->team_order[2] = 2;
    }
    scene_clear_transition();
    stage_reset_cameras(CAMERAS_SELECT);
    scene_set_background_colour(0);
    draw_set_scene_fog(0);
    draw_set_scene_lights(0);
    scene_load_set(32);
    const uint8_t b = g->boss_beaten;
    scene_start_fade(b == 1 || b == 2 ? FADE_RED : FADE_WHITE, 30, FADE_IN);
    set_w(FLASH_A_WORD, 80);
    set_w(FLASH_B_WORD, 180);
    // With no wait left, the first line is laid out on the first frame of staff_text.
    set_w(WAIT_WORD, 0);
    set_w(SWITCH_WORD, 0);
    set_w(BURST_WORD, 0);
    set_w(KIND_WORD, 0);
    // The extras grow with the boss beaten: none for 0, the pieces from 1 up, and the member roll
    // as well for 3 and 4.
    if (b > 0) scene_staff_spawn_pieces();
    if (b > 2) scene_staff_spawn_member_roll();
    set_text_offset(0);
    battle_bytes()[0] = 0;
    battle_bytes()[1] = 0;
    gsnd_music_play(36);
    scene_cancel_file_load();
    // Queued after the cancel above, so that call cannot drop these two groups.
    if (g->parts_kept) {
        game_queue_group(8);
        game_queue_group(22);
    }
}

void staff_text(void) {
    GameStateView* g = game();
    set_w(SWITCH_WORD, w(SWITCH_WORD) + 1);
    if (w(BURST_WORD) != 0) set_w(BURST_WORD, w(BURST_WORD) - 1);
    // The flashes run only after a boss was beaten and stop at the end mark.
    if (!w(KIND_WORD) && g->boss_beaten > 0) {
        set_w(FLASH_A_WORD, w(FLASH_A_WORD) - 1);
        // The test is below 0, so a flash takes one frame more than its count: the first comes on
        // frame 81, later ones 161 frames apart. The second set works alike, at 181 and then 361.
        if (w(FLASH_A_WORD) < 0) {
            set_w(FLASH_A_WORD, 160);
            scene_staff_flash_set(1);
        }
        set_w(FLASH_B_WORD, w(FLASH_B_WORD) - 1);
        if (w(FLASH_B_WORD) < 0) {
            set_w(FLASH_B_WORD, 360);
            scene_staff_flash_set(2);
        }
    }
    if (peek() == END_BYTE) {
        g->phase[0] = 2;
        g->phase[1] = 0;
        // The frame counter restarts so that staff_end measures its waits from the end of the
        // text.
        set_w(SWITCH_WORD, 0);
        return;
    }
    set_w(WAIT_WORD, w(WAIT_WORD) - 1);
    if (w(WAIT_WORD) <= 0) {
        // The frames until the next line, by boss: a pace of 30 gives a line every 30 frames. A
        // missing entry reads as 0, which gives a line on each frame.
        set_w(WAIT_WORD, u8_entry(game_table_letter_paces(), boss_index()));
        lay_out_line();
    }
}

void staff_end(void) {
    GameStateView* g = game();
    set_w(SWITCH_WORD, w(SWITCH_WORD) + 1);
    const int32_t wait = s16_entry(game_table_last_waits(), boss_index());
    switch (g->phase[1]) {
    case 0:
        // With a wait of 100 the picture comes on frame 101, and the next change of phase on frame
        // 601; the frame after that starts the fade.
        if (w(SWITCH_WORD) > wait) {
            scene_staff_end_picture();
            g->phase[1] = 1;
        }
        break;
    case 1:
        if (w(SWITCH_WORD) > wait + 500) g->phase[1] = 2;
        break;
    default:
        scene_start_fade(FADE_BLACK, 30, FADE_OUT);
        g->phase[0] = 3;
        g->phase[1] = 0;
        set_w(SWITCH_WORD, 0);
        break;
    }
}

} // namespace

void flow_enter_ending(void) {
    GameStateView* g = game();
    g->mode[2] = 4;
    g->phase[0] = 0;
    // The winner is the side that last_round_side does not name: 0 gives 1, and any other value
    // gives 0.
    const int8_t winner = g->last_round_side == 0 ? 1 : 0;
    g->winner_side = winner;
    g->last_winner = uint8_t(winner);
    // Set before the early returns below, so a run without the flag or with no readable opponent
    // gets ending 0.
    g->boss_beaten = 0;
    FighterView* f = flow_fighter(winner);
    if (!(f->run_flags & 2)) return;
    const Fighter* opponent = f->opponent;
    // The opponent pointer comes from the state, so it is checked to lie in game memory before it
    // is read.
    if (!opponent || !gmem_holds(opponent, sizeof *opponent)) return;
    const uint8_t c = opponent->character;
    // Characters 13, 25, 45 and 46 become bosses 1, 2, 3 and 4; any other leaves 0. Only 45 and 46
    // are also kept in team_character.
    if (c == 13)
        g->boss_beaten = 1;
    else if (c == 25)
        g->boss_beaten = 2;
    else if (c == 45 || c == 46) {
        g->boss_beaten = c == 45 ? 3 : 4;
        g->team_character = c;
    }
}

// mode[3] is the stage: 0 the set-up, 1 the ending, 2 the staff roll, 3 the move to mode 5. A bad
// stage takes one frame to become 3 and leaves on the next.
void flow_ending(void) {
    GameStateView* g = game();
    switch (g->mode[3]) {
    case 0:
        ending_setup();
        return;
    case 1:
        ending_frame_by_kind();
        return;
    case 2:
        flow_staff_roll();
        return;
    case 3:
        g->mode[2] = 5;
        g->mode[3] = 0;
        memset(g->phase, 0, 4);
        g->players_in = 0;
        return;
    default:
        scene_log_once(&g_logged_stage, "ending: no such stage; on to game over");
        g->mode[3] = 3;
        return;
    }
}

void flow_staff_roll(void) {
    GameStateView* g = game();
    switch (g->phase[0]) {
    case 0:
        staff_setup();
        break;
    case 1:
        staff_text();
        break;
    case 2:
        staff_end();
        break;
    default:
        // Phase 3 only waits for the fade. Its last frame returns at once, so the lists just freed
        // are not run or queued again.
        if (scene_fade_frames_left() == 0) {
            obj_free_all();
            g->mode[3] = 3;
            return;
        }
        break;
    }
    // Phase 3 is left out so that a second press cannot restart the closing fade.
    if ((g->phase[0] == 1 || g->phase[0] == 2) && flow_start_pressed()) {
        g->phase[0] = 3;
        scene_start_fade(FADE_BLACK, 30, FADE_OUT);
        gsnd_music_fade_out(60);
    }
    obj_run_list(4);
    obj_run_list(5);
    obj_run_list(3);
    draw_queue_layer(STAFF_LAYER);
}

// Returns 1 once the credits are over and 0 until then. The step in phase[2] is 0 for the set-up,
// 1 for the opening wait, 2 to 5 for the four pages, 6 for the closing fade and 7 for done.
int scene_credits(void) {
    GameStateView* g = game();
    SceneRamp* r = ramp();
    uint8_t& s = g->phase[2];
    switch (s) {
    case 0:
        if (game_files_pending()) return 0;
        s = 1;
        scene_reset_for_screen();
        text_glyph_cache_reset(0);
        scene_load_set(31);
        set_w(WAIT_WORD, 90);
        scene_start_fade(FADE_WHITE, 90, FADE_IN);
        gsnd_music_play(33);
        r->flash = 0;
        scene_ending_spawn_credits();
        // The set-up frame already counts as the first of the 90.
        [[fallthrough]];
    case 1:
        if (wait_done()) {
            s = 2;
            set_w(WAIT_WORD, 0);
            r->flash = 0;
        }
        return 0;
    case 2:
    case 3:
    case 4:
    case 5: {
        const uint32_t p = s - 2u;
        set_w(WAIT_WORD, w(WAIT_WORD) + 1);
        // A finished page gives way to the next within the same frame, which is why the page
        // number is worked out again below.
        if (w(WAIT_WORD) >= s16_entry(game_table_credits_lengths(), p)) {
            s = uint8_t(s + 1);
            set_w(WAIT_WORD, 0);
            r->flash = 0;
            // After the last page the step is already 6, which has no rows: the closing fade
            // starts and this frame shows no text.
            if (p == CREDITS_PAGES - 1) {
                scene_start_fade(FADE_WHITE, 30, FADE_OUT);
                gsnd_music_fade_out(60);
                set_w(WAIT_WORD, 31);
                return 0;
            }
        }
        const uint32_t page = s - 2u;
        const SceneRows rows = scene_rows_by_address(game_table_credits_lines(), page, CREDITS_ROW);
        // A row has 8 bytes: the message number as a signed byte at 0, the line's last frame as 16
        // bits at 2, and the colour as 32 bits at 4.
        const uint8_t* row = scene_row(rows, r->flash);
        int16_t end_frame = 0;
        if (row) memcpy(&end_frame, row + 2, 2);
        if (row && w(WAIT_WORD) >= end_frame) {
            const uint8_t last = u8_entry(game_table_credits_last_lines(), page);
            // The line number stops at the page's last line, which then stays up until the page's
            // length runs out.
            if (r->flash < last) r->flash = uint8_t(r->flash + 1);
            row = scene_row(rows, r->flash);
        }
        if (row) {
            int32_t colour;
            memcpy(&colour, row + 4, 4);
            text_show_message_in_box(int8_t(row[0]), 1, colour);
        }
        *gmem_mode_flag() = 0;
        return 0;
    }
    case 6:
        if (w(WAIT_WORD) > 0) set_w(WAIT_WORD, w(WAIT_WORD) - 1);
        // From 31 this reaches 0 on the 31st call; the call after that returns 1.
        if (w(WAIT_WORD) <= 0) s = 7;
        return 0;
    default:
        set_w(SHAKE_FRAMES_WORD, 0);
        return 1;
    }
}

void scene_ending_text(int32_t message, int32_t colour, int32_t box) {
    // The record's flag is 1 only for box 0, even when the number is -1 and nothing is drawn.
    text_record(box == 0 ? 1 : 0, message);
    if (message >= 0) text_show_message_in_box(message, box, colour);
}

void scene_ending_shake(int32_t pattern) {
    set_w(SHAKE_PATTERN_WORD, pattern);
    set_w(SHAKE_STEP_WORD, 0);
    set_w(SHAKE_COUNT_WORD, 0);
}

// Moves the camera for the shake, steps the ramp, then runs and draws the lists. The long endings
// call it after their step, so objects spawned in a step are on the lists by then.
void scene_ending_frame(void) {
    Camera* c = matchobj_camera(0);
    if (w(SHAKE_FRAMES_WORD) != 0) {
        set_w(SHAKE_FRAMES_WORD, w(SHAKE_FRAMES_WORD) - 1);
        set_w(SHAKE_COUNT_WORD, w(SHAKE_COUNT_WORD) + 1);
        const uint32_t pattern = uint32_t(w(SHAKE_PATTERN_WORD));
        const SceneRows rows = scene_rows_by_address(game_table_ending_shake_pattern(), pattern, SHAKE_ROW);
        const int32_t count = u8_entry(game_table_ending_shake_points(), pattern);
        const uint8_t* row = scene_row(rows, w(SHAKE_STEP_WORD));
        // A row's first 16 bits say how many frames its point is held; then the count restarts and
        // the next point is taken in the same frame.
        if (row && w(SHAKE_COUNT_WORD) >= s16_entry(row, 0)) {
            set_w(SHAKE_COUNT_WORD, 0);
            const int32_t next_step = w(SHAKE_STEP_WORD) + 1;
            // Wraps at the pattern's point count: with 4 points, step 3 is followed by 0. With no
            // count the step simply goes on.
            set_w(SHAKE_STEP_WORD, count > 0 && next_step >= count ? 0 : next_step);
            row = scene_row(rows, w(SHAKE_STEP_WORD));
        }
        // Three floats from byte 4 of the row; with no row the target stays where it was.
        if (row) memcpy(c->target, row + 4, 12);
    } else {
        // Only the first two values go back to 0; the third keeps what the last shake point gave
        // it.
        c->target[0] = 0;
        c->target[1] = 0;
    }
    scene_ramp_step();
    run_lists_and_draw();
}
