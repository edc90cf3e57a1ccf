// The versus result screen (battle mode 5): each side's wins out of the matches played and its
// win rate, winner and loser marks, and the choice of CONTINUE or EXIT. And the versus start
// records that offline versus games, the games of an online set and the lobby's training start
// from.
#include "game/flow/screens.h"
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/scene.h"
#include "draw/draw2d.h"
#include "draw/layers.h"
#include "draw/lights.h"
#include "draw/text.h"
#include "game/effects/matchobj.h"
#include "online/online_words.h"
#include "game/training/training.h"
#include <stdio.h>
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/log.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

enum : int32_t {
    RESULT_SET = 51,
    COMMON_SET = 7,
    RESULT_MUSIC = 29,
    TEXT_COLOUR = 16,
    CHOICE_LAST = 1,
    // A bit mask over the choice number, not a choice: bit 1 stands for choice 1, EXIT, so leaving
    // keeps the music while CONTINUE (bit 0 clear) fades it out.
    KEEP_MUSIC_ON_EXIT = 2,
    CHOICE_FADE_FRAMES = 30,
    PULSE_FRAMES = 30,
    SOUND_MOVE = 144,
    SOUND_DECIDE = 146,
    SOUND_BACK = 147,
    PAN_MIDDLE = 8,
    NO_WINNER = -1,
    MARK_ROWS = 3,
    CHOICE_STEPS = 5,
    ROUTES_BYTES = 80,
    STAGE_NUMBER_BYTES = 2,
    PAD_RECORDS = 8,
};
// Height the cursor moves per choice: cursor_step multiplies it by the choice, so CONTINUE puts y
// at 0 and EXIT at -5.
const float CURSOR_STEP = -5.0f;

ObjectView* as_view(Object* o) {
    return view(o);
}

// The number is cut to 16 bits before the lookup, and the model comes out null when the picture's
// reference lies outside the game's data.
void set_picture(ObjectView* o, uint32_t picture) {
    o->picture = uint16_t(picture);
    o->model = scene_picture_model(gmem_system_picture_refs(), int32_t(o->picture));
}

// A part linked after the one made before it (the first at the list's front), or null.
Object* make_part(Object* after, uint8_t kind, uint8_t number) {
    Object* object = after ? obj_alloc(after, SCREEN_PART_LIST, LINK_AFTER)
                           : obj_alloc(nullptr, SCREEN_PART_LIST, LINK_FRONT);
    if (!object) return nullptr;
    ObjectView* o = as_view(object);
    o->routine = RESULT_PART_KIND;
    o->kind = kind;
    o->number = number;
    return object;
}

// The set-up's parts at the list's front: three panels, the cursor, the two marks (the winner's
// key 0, the other's 1, both -1 without a winner). None more once the pool is empty.
void make_parts(void) {
    // Carries the chain: each part is linked after the previous one, so the list keeps the order
    // panels, cursor, marks.
    Object* last = nullptr;
    for (uint8_t i = 0; i < 3; ++i)
        if (!(last = make_part(last, RESULT_PANEL, i))) return;
    if (!(last = make_part(last, RESULT_CURSOR, 0))) return;
    const int8_t winner = flow_game()->winner_side;
    for (uint8_t side = 0; side < 2; ++side) {
        if (!(last = make_part(last, RESULT_MARK, side))) return;
        // The signed key sits in an unsigned byte, so -1 is stored as 255 and mark_step casts it
        // back. With winner side 1, side 0's mark gets key 1 and side 1's gets key 0.
        as_view(last)->key =
            uint8_t(winner == NO_WINNER ? int8_t(NO_WINNER) : int8_t(winner == side ? 0 : 1));
    }
}

// Runs for one frame in phase 0. Old objects are freed before the back pictures and parts are
// allocated, and the graphics reset comes before the two sets are placed, since it frees every
// texture slot.
void step_set_up(void) {
    scene_reset_palette_requests();
    scene_reset_graphics();
    obj_free_all();
    stage_reset_cameras(CAMERAS_ONLY);
    scene_set_background_colour(0);
    draw_set_scene_fog(0);
    draw_set_scene_lights(0);
    scene_load_set(RESULT_SET);
    scene_place_set(COMMON_SET);
    flow_game()->phase[0] = 1;
    ResultPanel* panel = scene_result_panel();
    panel->choice = 0;
    panel->cursor_step = CURSOR_STEP;
    scene_start_fade(0, 0, FADE_PANELS_OPEN);
    scene_spawn_back_pictures();
    make_parts();
    gsnd_music_play(RESULT_MUSIC);
}

// Serves two phases: 1 waits for the opening panels and leads to the choice in 2, while 3 waits
// for the fade the choice started and leads to 4, where the choice is carried out.
void step_wait_fade(void) {
    if (scene_fade_frames_left() == 0) flow_game()->phase[0] = uint8_t(flow_game()->phase[0] + 1);
}

void step_choose(void) {
    // Pad mask 3 lets both pads steer the one shared choice, whichever side won.
    scene_menu_choice(3, CHOICE_LAST, KEEP_MUSIC_ON_EXIT);
}

void panel_texts(void) {
    const GameStateView* g = flow_game();
    ResultPanel* panel = scene_result_panel();
    static const int32_t X[2] = {126, 380};
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t x = X[side];
        text_queue(x, 192, TEXT_COLOUR, "TOTAL WIN");
        text_queue(x, 216, TEXT_COLOUR, "%2d /  %2d", int(flow_fighter(side)->ranking_stat_1),
                   int(g->versus_matches));
        text_queue(x - 24, 256, TEXT_COLOUR, "WIN");
        text_queue(x + 32, 256, TEXT_COLOUR, "RATE");
        // Each side formats into its own 16 bytes of the panel record, starting at byte 1 for side
        // 0 and byte 17 for side 1, so the second rate doesn't overwrite the first.
        char* rate = panel->panel_text + 1 + 16 * side;
        snprintf(rate, 16, "%3d", int(scene_result_rate(side)));
        text_queue(x + 104, 256, TEXT_COLOUR, "%s%%", rate);
    }
    text_queue(266, 327, TEXT_COLOUR, "CONTINUE");
    text_queue(292, 359, TEXT_COLOUR, "EXIT");
}

int pad_in(int32_t mask, int32_t i) {
    return (mask >> i) & 1;
}
const Pad* pad_of(int32_t i) {
    return reinterpret_cast<const Pad*>(gmem_pad(i));
}

void panel_step(ObjectView* o) {
    // The substate makes this a one-time set-up; on later frames the panel keeps what was set
    // here.
    if (o->substate) return;
    o->substate = 1;
    set_picture(o, o->number);
    o->active = 1;
    if (o->number == 1) {
        o->draw_flags |= 0x421;
        o->z = -100.0f;
        const float colour[4] = {0.7f, 0.149f, 0.066f, 0.0f};
        memcpy(o->colour, colour, sizeof colour);
    }
}

// Begins a pulse at full red, falling. The key remembers which choice the pulse belongs to, which
// is how cursor_step notices that the choice has moved.
void pulse_start(ObjectView* o, int8_t choice) {
    o->key = uint8_t(choice);
    const float colour[4] = {1.0f, 0.95f, 0.1f, 0.0f};
    memcpy(o->colour, colour, sizeof colour);
    o->timer = PULSE_FRAMES;
    o->stage = 0; // 0 falling, 1 rising
}

void cursor_step(ObjectView* o) {
    const ResultPanel* panel = scene_result_panel();
    if (o->substate == 0) {
        o->substate = 1;
        o->draw_flags |= 0x421;
        o->active = 1;
        o->z = -50.0f;
        set_picture(o, 3);
        pulse_start(o, panel->choice);
    } else if (int8_t(o->key) != panel->choice) {
        pulse_start(o, panel->choice);
    }
    // Red moves by 1/30 a frame, from 1.0 down to about 0 over 30 frames and back up over the next
    // 30. A pulse just started already takes its first step here, so its first shown value is
    // about 0.967.
    o->colour[0] += (o->stage ? 1.0f : -1.0f) / float(PULSE_FRAMES);
    if (--o->timer <= 0) {
        // The timer is reloaded at each turn so that falling and rising last equally long; unequal
        // halves would let the red drift out of its range.
        o->timer = PULSE_FRAMES;
        o->stage = uint8_t(!o->stage);
    }
    o->y = float(panel->choice) * panel->cursor_step;
}

void mark_step(ObjectView* o) {
    static int logged;
    if (o->substate) return;
    o->substate = 1;
    o->draw_flags |= 0x401;
    o->active = 1;
    const int8_t key = int8_t(o->key);
    // The winner's mark takes picture 4, the loser's 5, and both take 7 when nobody won. The
    // colour rows are 0, 1 and 2 in the same order.
    set_picture(o, key == NO_WINNER ? 7u : 4u + uint8_t(key));
    const uint32_t row = key == NO_WINNER ? 2u : uint8_t(key);
    const uint8_t* colours = game_table_end_mark_colours();
    // The table must hold the whole 16-byte row before it is copied: row 2 needs at least 48
    // bytes. Otherwise the mark keeps its colour and one line is logged.
    if (row < MARK_ROWS && game_table_size(colours) >= 16 * uint64_t(row + 1))
        memcpy(o->colour, colours + 16 * row, 16);
    else if (!logged++)
        log_line("result: a mark's colour row %u is past its table", row);
    o->x = 40.0f * float(o->number);
}

// Both versus entries' common start: the match records cleared, the picture covered.
void common_start(void) {
    obj_reset_all();
    memset(gmem_battle(), 0, sizeof(Battle));
    memset(gmem_stage_screen(), 0, sizeof(StageScreen));
    memset(gmem_stage_number(), 0, STAGE_NUMBER_BYTES);
    memset(gmem_side_routes(0), 0, ROUTES_BYTES);
    // Must come before the queue is cleared: the loader's open file is closed only while the queue
    // still reads as busy, so clearing first would leave it open.
    scene_cancel_file_load();
    memset(gmem_file_queue(), 0, sizeof(FileQueue));
    gsnd_music_stop();
    ScreenFade* fade = scene_fade();
    memset(fade, 0, sizeof *fade);
    // Written by hand as a white fade-out with no frames left, that is, one already finished,
    // instead of starting a new fade that would take 30 frames.
    fade->active = 1;
    fade->kind = FADE_OUT;
    fade->colour = FADE_WHITE;
    fade->frames_total = CHOICE_FADE_FRAMES;
    fade->frames_left = 0;
}

// The game state's fields both entries clear.
void clear_entry_fields(GameStateView* g) {
    g->objects_drawn = 0;
    g->difficulty = 0;
    g->attract_files_loaded = 0;
    memset(g->screen, 0, sizeof g->screen);
}

} // namespace

// The record has no storage of its own: it is laid over the match-end text memory, so whatever
// else writes there changes the choice and the rate texts.
ResultPanel* scene_result_panel(void) {
    return reinterpret_cast<ResultPanel*>(gmem_match_end_text());
}

// Win rate in whole percent, rounded down. When the wins add up to the matches, side 1 gets the
// remainder so the two rates total 100: 1 and 2 wins of 3 give 33 and 67, not 66. With matches
// nobody won, each side is worked out alone: 1 and 2 wins of 4 give 25 and 50.
int32_t scene_result_rate(int32_t side) {
    const GameStateView* g = flow_game();
    const int32_t matches = g->versus_matches;
    const int32_t a = flow_fighter(0)->ranking_stat_1, b = flow_fighter(1)->ranking_stat_1;
    if (matches == 0) return 0; // a state can hold no matches: no rate
    const int32_t rate0 = a == 0 ? 0 : int32_t(float(a) / float(matches) * 100.0f);
    if (side == 0) return rate0;
    if (b == 0) return 0;
    if (a + b == matches) return 100 - rate0;
    return int32_t(float(b) / float(matches) * 100.0f);
}

// One frame of a vertical menu over choices 0 to last, kept in the shared panel record. Confirm is
// tested before back, and back before the directions, and each returns at once, so a frame has one
// outcome and two pads confirming together advance the phase only once.
void scene_menu_choice(int32_t pad_mask, int32_t last, int32_t no_fade_mask) {
    ResultPanel* panel = scene_result_panel();
    uint32_t directions = 0;
    for (int32_t i = 0; i < 2; ++i)
        if (pad_in(pad_mask, i)) directions |= (pad_of(i)->pressed | pad_of(i)->repeat) & 0xFFu;
    for (int32_t i = 0; i < 2; ++i) {
        if (!pad_in(pad_mask, i) || !flow_pad_confirm(i)) continue;
        GameStateView* g = flow_game();
        g->phase[0] = uint8_t(g->phase[0] + 1);
        scene_start_fade(FADE_WHITE, CHOICE_FADE_FRAMES, FADE_OUT);
        gsnd_common_sound(SOUND_DECIDE, PAN_MIDDLE);
        const int32_t choice = panel->choice;
        // The range test guards the shift, which is undefined for a negative or too large count; a
        // choice outside 0 to 31 simply fades the music.
        if (choice < 0 || choice > 31 || !((no_fade_mask >> choice) & 1))
            gsnd_music_fade_out(CHOICE_FADE_FRAMES);
        return;
    }
    for (int32_t i = 0; i < 2; ++i) {
        if (!pad_in(pad_mask, i) || !flow_pad_back(i)) continue;
        // Back only moves the cursor to the last choice and still needs a confirm. When it is
        // already there nothing sounds, but the frame's directions are ignored all the same.
        if (panel->choice != last) {
            gsnd_common_sound(SOUND_BACK, PAN_MIDDLE);
            panel->choice = int8_t(last);
        }
        return;
    }
    if (directions & 1) {
        // Wraps at both ends: with last 1, going back from 0 gives 1 and going on from 1 gives 0.
        // When both direction bits are held, this one wins.
        panel->choice = int8_t(panel->choice <= 0 ? last : panel->choice - 1);
        gsnd_common_sound(SOUND_MOVE, PAN_MIDDLE);
    } else if (directions & 2) {
        panel->choice = int8_t(panel->choice >= last ? 0 : panel->choice + 1);
        gsnd_common_sound(SOUND_MOVE, PAN_MIDDLE);
    }
}

// Called for each part as scene_versus_result runs the part list; the kind given by make_parts
// picks the step.
void scene_result_part(Object* object, uint32_t) {
    static int logged;
    ObjectView* o = as_view(object);
    switch (o->kind) {
    case RESULT_PANEL:
        panel_step(o);
        break;
    case RESULT_CURSOR:
        cursor_step(o);
        break;
    case RESULT_MARK:
        mark_step(o);
        break;
    default:
        if (!logged++) log_line("result: a part of kind %u does nothing", o->kind);
        break;
    }
}

// Called once a frame, with phase[0] as the step: set up, wait, choose, wait, leave. Texts and
// parts are queued anew on each frame, also during the waits.
void scene_versus_result(void) {
    static int logged;
    GameStateView* g = flow_game();
    switch (g->phase[0]) {
    case 0:
        step_set_up();
        break;
    case 1:
    case 3:
        step_wait_fade();
        break;
    case 2:
        step_choose();
        break;
    case 4:
        if (scene_result_panel()->choice == 0) {
            flow_restart_versus();
            break;
        }
        // Leaving for the menu returns before the texts and parts, so nothing of this screen is
        // queued on that frame; CONTINUE breaks out and still draws it.
        flow_menu_from_versus();
        return;
    default:
        if (!logged++) log_line("result: a screen step past the step table; it does nothing");
        break;
    }
    panel_texts();
    obj_run_list(SCREEN_PART_LIST);
    draw_queue_layer(1);
}

// ---- Versus start records.

void flow_versus_start_make(VersusStart* record) {
    const GameStateView* g = flow_game();
    memset(record, 0, sizeof *record);
    record->team_mode = g->team_mode;
    record->sides = g->chosen_by;
    record->arcade_select = uint8_t(online_arcade_select);
    memcpy(record->settings, gmem_settings(), sizeof record->settings);
    memcpy(record->random, gmem_random_state(), sizeof record->random);
    memcpy(&record->match_entry_word, gmem_match_entry_word(), 2);
    record->refreshes = g->refreshes;
    memcpy(record->pads, gmem_pad(0), sizeof record->pads);
}

void flow_versus_start_apply(const VersusStart* record) {
    // The record's settings have to be in place before flow_apply_settings runs, or the game would
    // start with the settings held before.
    memcpy(gmem_settings(), record->settings, sizeof record->settings);
    flow_apply_settings();
    GameStateView* g = flow_game();
    g->play_mode = PLAY_VERSUS;
    g->team_mode = record->team_mode;
    g->chosen_by = g->players_entered = record->sides;
    g->refreshes = record->refreshes;
    clear_entry_fields(g);
    flow_clear_match_state();
    g->continues_allowed = 0;
    g->join_blocked = 1;
    g->versus_game = 1;
    memcpy(gmem_random_state(), record->random, sizeof record->random);
    memcpy(gmem_match_entry_word(), &record->match_entry_word, 2);
    memcpy(gmem_pad(0), record->pads, sizeof record->pads);
    common_start();
    online_arcade_select = record->arcade_select;
    // Both sides are started whatever the record's sides says; that value only goes into chosen_by
    // and players_entered.
    flow_start_game(3);
}

// Builds a record without a running match to copy from: the match-entry word, refresh count and
// pads stay zero, and the random state is the one reached after n draws from a reset generator, so
// equal n gives equal random bytes.
void flow_versus_start_new(VersusStart* record, int32_t team_mode, int32_t arcade_select, uint32_t n) {
    uint8_t kept[2];
    // The draws below go through the game's own generator, so its two bytes are kept here and put
    // back at the end; the running game's sequence is not disturbed.
    memcpy(kept, gmem_random_state(), sizeof kept);
    // Clears from byte 3 on; the three single-byte values are assigned right after.
    memset(reinterpret_cast<uint8_t*>(record) + 3, 0, sizeof *record - 3);
    record->team_mode = uint8_t(team_mode);
    record->sides = 1;
    record->arcade_select = uint8_t(arcade_select);
    memcpy(record->settings, gmem_settings(), sizeof record->settings);
    matchobj_random_reset();
    // The count comes from the set's message: the states repeat with the period, so a count of
    // billions costs no more than one period.
    for (uint32_t i = n % RANDOM_PERIOD; i > 0; --i)
        matchobj_random();
    memcpy(record->random, gmem_random_state(), sizeof record->random);
    memcpy(gmem_random_state(), kept, sizeof kept);
}

// Differs from a versus start in taking settings, random state and pads as they stand, and in
// starting just the sides given. The mode fields are set after flow_apply_settings, so they hold
// whatever it writes.
void flow_enter_training(int32_t sides) {
    flow_apply_settings();
    GameStateView* g = flow_game();
    g->chosen_by = g->players_entered = uint8_t(sides);
    g->play_mode = PLAY_TRAINING;
    clear_entry_fields(g);
    g->versus_game = 0;
    flow_clear_match_state();
    training_reset();
    g->continues_allowed = 0;
    g->join_blocked = 1;
    g->time_limit = 3;
    g->team_mode = 0;
    common_start();
    online_arcade_select = 0;
    flow_start_game(g->chosen_by);
}
