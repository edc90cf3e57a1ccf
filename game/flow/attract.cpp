// The attract task (top-level task 1): the loop of a ranking display, the opening, a second
// ranking display and a demo match of two computers, with the blinking prompt, and the jump to
// the title screen on Start. One frame a call on the game's fiber; all state is in GameState
// (mode[1] the attract step, mode[2] its sub-step, screen words the displays' counters).
#include "draw/draw2d.h"
#include "draw/layers.h"
#include "draw/lights.h"
#include "draw/text.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/fighters/fighter.h"
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/scene.h"
#include "runtime/files.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/log.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

// Drives three step tables: flow_attract picks a step by mode[1], while the ranking display and
// the demo pick their sub-step by mode[2] and move on by raising these indexes. The ranking
// display also prepares what follows it: on an odd ranking_table count it chooses the demo's stage
// and fighters and queues their files, which flow_demo_setup then waits for. Displays and demo
// share the same screen words, so each sets its counters before using them. When the demo's time
// runs out mode[1] returns to 0, and Start on either pad replaces the step just reached with the
// title.
enum : int32_t {
    ATTRACT_STEPS = 6,
    DEMO_STEPS = 2,
    RANKING_STEPS = 4,
    TITLE_STEP = 5,
    PAD_START = 0x8000,
    RANKING_LIST = 5,
    RANKING_LAYER = 1,
    RANKING_MUSIC = 25,
    ROW_PERIOD = 32,
    ROW_TICK = 15,
    HIGHLIGHT_FRAMES = 120,
    HOLD_FRAMES = 780,
    HOLD_FADE_AT = 60,
    HOLD_FADE_FRAMES = 30,
    DEMO_FRAMES = 1800,
    DEMO_STILL_PICTURE = 4,
    DEMO_TEXT_SLOT_BASE = 16,
    PROMPT_SHOWN = 20,
    PROMPT_HIDDEN = 15,
    PROMPT_X = 194,
    PROMPT_Y = 352,
    PROMPT_COLOUR = 9,
    NEW_ENTRY = 4, // byte of a ranking record: the new-entry mark
    LAST_ROW = 10,
    PAGE_ROWS = 5,
    CHOICES_HALF = 32,
    ENDED = 0xFF,
};

// Screen words of the ranking display and the demo.
enum : int32_t { W_TIMER = 0, W_ROW_CLOCK = 3, W_PAUSE = 4, W_NEXT_ROW = 5, W_ROW_COUNTER = 6 };

GameStateView* game(void) {
    return flow_game();
}

int16_t word(int32_t n) {
    return flow_screen_word(n);
}
void set_word(int32_t n, int32_t value) {
    flow_set_screen_word(n, value);
}

Fighter* fighter_record(int32_t side) {
    return reinterpret_cast<Fighter*>(gmem_fighter(side));
}

const Pad* pad(int32_t i) {
    return reinterpret_cast<const Pad*>(gmem_pad(i));
}

void run(FlowTable& table, uint32_t index) {
    flow_run_table(&table, index);
}

// The shown ranking kind's table, or null for a kind past the played three.
uint8_t* shown_table(void) {
    // A kind past the played tables gives null, which newest_page and highlight_page both accept,
    // so the display still shows its rows and ends in the normal way.
    const uint8_t kind = game()->ranking_kind;
    if (kind >= PLAYED_RANKING_TABLES) {
        static int logged;
        if (!logged++) log_line("attract: no ranking kind %u; no page highlighted", kind);
        return nullptr;
    }
    return rankings_table(kind);
}

uint8_t table_byte(const uint8_t* table, uint32_t i) {
    return i < game_table_size(table) ? table[i] : 0;
}

// The demo's fighter of a side from one draw: 15, 31, 45 and 46 become the side's first fighter.
uint8_t demo_fighter(int32_t side) {
    // The mask keeps the draw in 0 to 31 and each side owns 32 entries of the table: side 1 with a
    // draw of 5 reads entry 37. An entry past the table's end reads as fighter 0.
    const uint32_t draw = uint32_t(matchobj_random()) & (CHOICES_HALF - 1);
    const uint8_t n = table_byte(game_table_ranking_fighter_choices(), uint32_t(side * CHOICES_HALF) + draw);
    if (n == 15 || n == 31 || n == 45 || n == 46) return side == 0 ? 0 : 16;
    return n;
}

// Takes one draw for the stage (0 to 5), then one for each side's fighter, so changing this order
// changes which demo a given random state produces. The files are only queued here.
void choose_demo(void) {
    gmem_stage_number()[0] = uint8_t(uint32_t(matchobj_random()) % 6);
    for (int32_t side = 0; side < 2; ++side) {
        obj_fighter_reset(side);
        flow_fighter(side)->next_character = demo_fighter(side);
    }
    for (int32_t side = 0; side < 2; ++side) {
        FighterView* f = flow_fighter(side);
        // A team of one: 0xFF fills the three slots behind the single member, and team_size 1
        // makes only the first slot count.
        const uint8_t team[4] = {f->next_character, 0xFF, 0xFF, 0xFF};
        const uint8_t first[4] = {0, 0xFF, 0xFF, 0xFF};
        const uint8_t ratio[4] = {3, 0, 0, 0};
        memcpy(f->team, team, 4);
        memcpy(f->colour, first, 4);
        memcpy(f->team_order, first, 4);
        memcpy(f->ratio_extra, ratio, 4);
        f->team_size = 1;
    }
    game_queue_group(0);
    for (int32_t side = 0; side < 2; ++side)
        fighter_queue_character_files(fighter_record(side), flow_fighter(side)->next_character, 0);
    // The mark goes from 0 to 1 in flow_attract_setup and from 1 to 2 here, so these two groups
    // are queued with the first demo and not again while the mark stays at 2.
    if (game()->attract_files_loaded == 1) {
        game()->attract_files_loaded = 2;
        game_queue_group(2);
        game_queue_group(35);
    }
}

// The page of the newest entry: rows 10 down to 1 searched for a new-entry mark.
int32_t newest_page(const uint8_t* table) {
    // Rounding down gives the page: row 10 gives 10, rows 9 to 5 give 5, rows 4 to 1 give 0. Row 0
    // needs no test, because 0 is also the answer when no mark is found.
    if (!table) return 0;
    for (int32_t row = LAST_ROW; row >= 1; --row)
        if (table[RANKING_RECORD_BYTES * row + NEW_ENTRY]) return row / PAGE_ROWS * PAGE_ROWS;
    return 0;
}

void highlight_page(uint8_t* table, int32_t p) {
    if (!table) return;
    // This call gets the table while the page's marks are still set; the loop after it then clears
    // the five marks, stopping at the table's last record.
    matchobj_ranking_marks(table, p + PAGE_ROWS);
    for (int32_t row = p; row < p + PAGE_ROWS && row < int32_t(RANKING_RECORDS); ++row)
        table[RANKING_RECORD_BYTES * row + NEW_ENTRY] = 0;
}

void demo_battle_frame(void) {
    matchobj_rank_frame();
    flow_battle_update();
    obj_draw_table_build();
}

// Indexed by mode[1]. The ranking display stands at both 1 and 3, and entry 5 must stay the title,
// since TITLE_STEP jumps there.
const FlowRoutine ATTRACT[ATTRACT_STEPS] = {flow_attract_setup,   flow_attract_ranking, flow_opening,
                                            flow_attract_ranking, flow_attract_demo,    flow_title};
const FlowRoutine DEMO[DEMO_STEPS] = {flow_demo_setup, flow_demo_run};
const FlowRoutine RANKING[RANKING_STEPS] = {flow_ranking_show_setup, flow_ranking_show_rows,
                                            flow_ranking_show_hold, flow_ranking_show_end};

FlowTable g_attract = {"attract", ATTRACT, ATTRACT_STEPS, 0};
FlowTable g_demo = {"demo", DEMO, DEMO_STEPS, 0};
FlowTable g_ranking = {"ranking display", RANKING, RANKING_STEPS, 0};

} // namespace

void flow_attract(void) {
    run(g_attract, game()->mode[1]);
    // One draw is thrown away each frame, so the random state, and with it the next demo, depends
    // on how long the loop has run.
    matchobj_random();
    GameStateView* g = game();
    // Tested after the step has run, because the step itself may have left attract mode or reached
    // the title; Start must not then reset mode[2] under it.
    if (g->mode_flags != MODE_FLAGS_ATTRACT || g->mode[1] == TITLE_STEP) return;
    if ((pad(0)->pressed & PAD_START) || (pad(1)->pressed & PAD_START)) {
        g->mode[1] = TITLE_STEP;
        g->mode[2] = 0;
    }
}

void flow_attract_prompt(void) {
    uint8_t* flag = gmem_title_flag();
    // The count must be at least 1 on entry, since a byte of 0 would wrap to 255. After a reset
    // the 20th call hides the prompt; from then on it is hidden for 15 calls and shown for 20 in
    // turn.
    if (--flag[1] == 0) {
        flag[0] = flag[0] ? 0 : 1;
        flag[1] = flag[0] ? PROMPT_SHOWN : PROMPT_HIDDEN;
    }
    if (flag[0] == 1) text_queue(PROMPT_X, PROMPT_Y, PROMPT_COLOUR, "PRESS START BUTTON");
}

void flow_attract_prompt_reset(void) {
    uint8_t* flag = gmem_title_flag();
    flag[0] = 1;
    flag[1] = PROMPT_SHOWN;
}

void flow_attract_setup(void) {
    GameStateView* g = game();
    ++g->mode[1];
    g->mode[2] = 0;
    g->mode[3] = 0;
    memset(g->phase, 0, 4);
    g->mode_flags = MODE_FLAGS_ATTRACT;
    g->frozen = 0;
    g->draw_flag = 0;
    g->play_mode = 0;
    if (g->attract_files_loaded == 0) {
        g->attract_files_loaded = 1;
        game_load_group(10);
        game_load_group(17);
    }
    // A step requested in attract_next replaces the increment above for this one pass; clearing it
    // lets the next loop start at the first ranking display again.
    if (g->attract_next != 0) {
        g->mode[1] = g->attract_next;
        g->attract_next = 0;
    }
    flow_clear_match_state();
    obj_free_all();
    memset(gmem_title_reset(), 0, 4);
    flow_apply_settings();
    flow_attract_prompt_reset();
    stage_reset_cameras(CAMERAS_ONLY);
    scene_set_background_colour(0);
    draw_set_scene_lights(0);
    draw_set_scene_fog(0);
    scene_reset_palette_requests();
    scene_reset_graphics();
    scene_clear_transition();
    scene_cancel_file_load();
}

void flow_attract_ranking(void) {
    flow_attract_prompt();
    run(g_ranking, game()->mode[2]);
    obj_run_list(RANKING_LIST);
    draw_queue_layer(RANKING_LAYER);
}

void flow_ranking_show_setup(void) {
    GameStateView* g = game();
    scene_cancel_file_load();
    // flow_ranking_show_end raises this count after each display, so displays alternate between
    // queueing group 34 and choosing a demo.
    if (g->ranking_table & 1)
        choose_demo();
    else
        game_queue_group(34);
    scene_reset_palette_requests();
    scene_reset_graphics();
    obj_free_all();
    stage_reset_cameras(CAMERAS_ONLY);
    scene_place_set(10);
    scene_place_set(7);
    ++g->mode[2];
    g->mode[3] = 0;
    memset(g->phase, 0, 4);
    set_word(W_TIMER, 180);
    set_word(W_ROW_CLOCK, 0);
    set_word(W_PAUSE, 0);
    set_word(W_NEXT_ROW, 10);
    set_word(W_ROW_COUNTER, 10);
    matchobj_ranking_board();
    // Dropping the mark of row 10 in each played table leaves newest_page only pages 5 and 0 to
    // find there.
    for (int32_t kind = 0; kind < int32_t(PLAYED_RANKING_TABLES); ++kind)
        rankings_table(kind)[RANKING_RECORD_BYTES * uint32_t(LAST_ROW) + uint32_t(NEW_ENTRY)] = 0;
    gsnd_music_play(RANKING_MUSIC);
}

void flow_ranking_show_rows(void) {
    GameStateView* g = game();
    // A nonzero phase[1] is a pause: 1 returns to the rows afterwards, ENDED moves on to the hold.
    // The test is for below zero, so a pause of 120 ends on the 121st call.
    if (g->phase[1] != 0) {
        set_word(W_PAUSE, word(W_PAUSE) - 1);
        if (word(W_PAUSE) >= 0) return;
        if (g->phase[1] == ENDED) {
            ++g->mode[2];
            set_word(W_TIMER, HOLD_FRAMES);
        } else {
            g->phase[1] = 0;
        }
        set_word(W_PAUSE, 0);
        return;
    }
    // The clock starts at 0, so the first call draws row 10 at once. After that a row comes every
    // 32 calls, and the row counter drops 17 calls after each row, when the clock passes 15.
    set_word(W_ROW_CLOCK, word(W_ROW_CLOCK) - 1);
    if (word(W_ROW_CLOCK) == ROW_TICK) {
        set_word(W_ROW_COUNTER, word(W_ROW_COUNTER) - 1);
        return;
    }
    if (word(W_ROW_CLOCK) > 0) return;
    set_word(W_ROW_CLOCK, ROW_PERIOD);
    if (word(W_NEXT_ROW) > 0) matchobj_ranking_row(word(W_NEXT_ROW));
    set_word(W_NEXT_ROW, word(W_NEXT_ROW) - 1);
    uint8_t* table = shown_table();
    const int32_t p = newest_page(table);
    // One highlight a display (phase[2] remembers it): the highlight clears its page's marks,
    // and the page of what is left would otherwise be highlighted again at the end.
    if (word(W_NEXT_ROW) == p - 3 && g->phase[2] == 0) {
        // For page 5 this happens when the next row is 2, just after row 3 was drawn. For page 0
        // it happens at -3, three row periods after row 1.
        g->phase[1] = 1;
        g->phase[2] = 1;
        set_word(W_PAUSE, HIGHLIGHT_FRAMES);
        highlight_page(table, p);
    }
    // Comes after the highlight on purpose: for page 0 both happen in this call, ENDED replaces
    // the 1, and the 120-frame pause still runs before the hold begins.
    if (word(W_NEXT_ROW) == -3) g->phase[1] = ENDED;
}

void flow_ranking_show_hold(void) {
    set_word(W_TIMER, word(W_TIMER) - 1);
    if (word(W_TIMER) == HOLD_FADE_AT) gsnd_music_fade_out(HOLD_FADE_FRAMES);
    if (word(W_TIMER) == 0) ++game()->mode[2];
}

void flow_ranking_show_end(void) {
    GameStateView* g = game();
    gsnd_music_stop();
    obj_free_all();
    ++g->mode[1];
    ++g->ranking_table;
    if (++g->ranking_kind_index > 2) g->ranking_kind_index = 0;
    g->mode[2] = 0;
    g->mode[3] = 0;
    memset(g->phase, 0, 4);
    // Chosen at the end of a display for the next one; the index runs 0, 1, 2 and back to 0.
    g->ranking_kind = table_byte(game_table_ranking_kinds_shown(), g->ranking_kind_index);
}

void flow_attract_demo(void) {
    run(g_demo, game()->mode[2]);
}

void flow_demo_setup(void) {
    // The sub-step does not advance while files are pending, so the whole set-up is tried again
    // next frame and runs once, with the chosen fighters' files present.
    if (game_files_pending()) return;
    GameStateView* g = game();
    flow_copy_match_options();
    pause_reset();
    obj_free_all();
    scene_reset_palette_requests();
    scene_reset_graphics();
    stage_reset_cameras(CAMERAS_ONLY);
    scene_set_background_colour(0);
    gsnd_music_stop();
    scene_place_set(2);
    scene_place_set(0);
    scene_place_set(35);
    const int32_t base = DEMO_TEXT_SLOT_BASE;
    memcpy(gmem_text_slot_base(), &base, 4);
    for (int32_t side = 0; side < 2; ++side) {
        obj_fighter_clear(side);
        FighterView* f = flow_fighter(side);
        f->team_current = 0;
        f->meter_kept = 0;
        f->side = uint8_t(side);
        f->rounds_won = 0;
        uint8_t groove = uint8_t(uint32_t(matchobj_random()) % 6);
        // Groove 1 is turned into 3, so 3 comes up for two of the six remainders.
        if (groove == 1) groove = 3;
        f->team_groove = groove;
        f->groove_picked = groove;
        f->tavrik_style_meter = uint8_t(flow_groove_has_tavrik_meter(groove));
        fighter_bind_loaded_data(fighter_record(side));
        fighter_sprite_setup(gmem_sprite3d_slots() + FIGHTER_SPRITE_SLOT_BYTES * side);
    }
    for (int32_t side = 0; side < 2; ++side) {
        FighterView* f = flow_fighter(side);
        f->player_bit = uint8_t(1 << side);
        f->opponent = fighter_record(1 - side);
        f->computer = 1;
    }
    flow_clear_match_state();
    flow_round_clock_setup();
    g->screen_display_setting = 1;
    // These values must follow flow_round_clock_setup, which clears training_round_started and
    // loads round_time from the options. The demo's length comes from W_TIMER, not from the round
    // clock.
    g->training_round_started = 1;
    g->difficulty = 7;
    g->round_time = 0;
    matchobj_rank_start();
    gsnd_load_stage_bank();
    gsnd_load_fighter_banks();
    stage_reset_cameras(CAMERAS_FIGHT);
    scene_set_background_colour(gmem_stage_number()[0] + 8);
    flow_stage_fog();
    flow_stage_lights();
    stage_spawn_effects();
    flow_make_still_object(DEMO_STILL_PICTURE);
    ++g->mode[2];
    g->mode[3] = 0;
    memset(g->phase, 0, 4);
    set_word(W_TIMER, DEMO_FRAMES);
    demo_battle_frame();
    draw_queue_layer(0);
}

void flow_demo_run(void) {
    flow_attract_prompt();
    demo_battle_frame();
    draw_queue_layer(0);
    draw_queue_layer(1);
    draw_queue_layer(7);
    set_word(W_TIMER, word(W_TIMER) - 1);
    if (word(W_TIMER) != 0) return;
    GameStateView* g = game();
    // Clears mode[1] to mode[3], so the next call starts again at flow_attract_setup.
    memset(g->mode + 1, 0, 3);
    memset(g->phase, 0, 4);
    gsnd_music_stop();
    gsnd_stop_all_kind3();
}
