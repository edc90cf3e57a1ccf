// The game's mode tables: the boot task, the game task with its two steps and GameModeTable,
// battle mode's step table and the fight's stage table, and the flow's restarts.
#include "game/flow/flow.h"
#include "game/flow/screens.h"
#include "game/flow/story.h"
#include "game/flow/flow_views.h"
#include "draw/layers.h"
#include "game/effects/matchobj.h"
#include "game/fighters/fighter.h"
#include "game/flow/scene.h"
#include "online/online_words.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/log.h"
#include "base/run_words.h"
#include <string.h>

namespace {

// Drives the game through nested tables of routines, each indexed by a byte of the game state:
// mode[1] for the boot and game tasks, mode[2] for the game modes, mode[3] for battle mode and
// phase[0] for the fight. A routine changes the flow by writing those bytes, so the new choice
// takes effect when the table is next run. The restarts work the same way: they rewrite the bytes
// and the side masks and leave the tables to pick the routine up.
typedef FlowTable Table;

void run(Table& table, uint32_t index) {
    flow_run_table(&table, index);
}

const FlowRoutine BOOT_STEPS[2] = {flow_boot_step_random, flow_boot_step_attract};
const FlowRoutine GAME_TASK_STEPS[2] = {flow_match_setup_step, flow_game_mode_step};
void battle_step_fight(void);
void battle_step_event(void);
// Entry 6 is null, so step 6 is within range but runs nothing, and flow_run_table does not log it.
const FlowRoutine BATTLE_STEP_TABLE[BATTLE_STEPS] = {
    flow_battle_setup, scene_versus_screen, battle_step_fight, scene_win_screen,
    flow_story_scenes, scene_versus_result, nullptr,           battle_step_event};
const FlowRoutine FIGHT_STAGE_TABLE[FIGHT_STAGES] = {
    flow_fight_scene_setup, flow_round_setup, flow_fight_start, flow_round_start, flow_fight,
    flow_round_over,        flow_round_end,   flow_after_round};

Table g_boot = {"boot", BOOT_STEPS, 2, 0};
Table g_game_task = {"game task", GAME_TASK_STEPS, 2, 0};
Table g_game_modes = {"game mode", GameModeTable, GAME_MODES, 0};
Table g_battle = {"battle mode", BATTLE_STEP_TABLE, BATTLE_STEPS, 0};
Table g_fight = {"fight stage", FIGHT_STAGE_TABLE, FIGHT_STAGES, 0};

void battle_step_fight(void) {
    run(g_fight, flow_game()->phase[0]);
}

void battle_step_event(void) {
    // A nonzero answer sets step 1, so the next run of battle mode enters scene_versus_screen.
    if (event_scene()) flow_game()->mode[3] = 1;
}

enum : uint32_t {
    LIST_CHALLENGER = 8,
    LAYER_CHALLENGER = 11,
    RULE_BIT_0 = 0x1,
};

// Bit n stands for character n. The low 48 bits are set, so 48 to 63 are not selectable; an online
// match also clears 15, 31, 45 and 46, leaving 44.
uint64_t selectable_bits(void) {
    uint64_t bits = (uint64_t(1) << 48) - 1;
    if (online_match)
        bits &= ~((uint64_t(1) << 15) | (uint64_t(1) << 31) | (uint64_t(1) << 45) | (uint64_t(1) << 46));
    return bits;
}

} // namespace

void flow_run_table(FlowTable* table, uint32_t index) {
    if (index < table->count && table->routines[index]) {
        table->routines[index]();
        return;
    }
    // The counter rises only for an index past the count, and only the first such index per table
    // is logged, since this can recur on each run.
    if (index >= table->count && !table->logged++)
        log_line("game flow: no %s step %u; nothing runs", table->name, index);
}

const FlowRoutine GameModeTable[GAME_MODES] = {flow_game_start,     flow_selection_step, flow_battle_mode,
                                               flow_match_flow,     flow_ending,         flow_game_over,
                                               flow_back_to_attract};

void flow_boot_task(void) {
    run(g_boot, flow_game()->mode[1]);
}

void flow_boot_step_random(void) {
    // The next run of the boot table therefore takes the attract step.
    ++flow_game()->mode[1];
    matchobj_random_reset();
}

void flow_boot_step_attract(void) {
    GameStateView* game = flow_game();
    game->mode_flags = MODE_FLAGS_ATTRACT;
    game->mode[0] = 1;
    // mode[1] is also the game task's index, so the boot step must not be left in it.
    game->mode[1] = 0;
    game->mode[2] = 0;
}

void flow_game_task(void) {
    flow_player_sides();
    if (gmem_match_hold()[0] == 0) game_bind_pads();
    run(g_game_task, flow_game()->mode[1]);
}

void flow_match_setup_step(void) {
    memset(gmem_title_reset(), 0, 4);
    GameStateView* game = flow_game();
    // Moves the game task on to flow_game_mode_step, so this setup is done once per entry.
    // flow_setup_match comes last because the calls before it wipe half of the state block and
    // free the objects.
    ++game->mode[1];
    game->draw_flag = 1;
    game->attract_files_loaded = 0;
    scene_cancel_file_load();
    flow_clear_match_state();
    obj_free_all();
    flow_setup_match();
}

void flow_game_mode_step(void) {
    run(g_game_modes, flow_game()->mode[2]);
}

void flow_game_start(void) {
    GameStateView* game = flow_game();
    // The 32-bit value 1 at mode byte 2 (mode[2..3] = (1, 0), phase[0..1] = 0) and the 16-bit
    // value 0 over phase bytes 2 and 3: selection next.
    game->mode[2] = 1;
    game->mode[3] = 0;
    memset(game->phase, 0, 4);
    game->draw_flag = 1;
    game->name_entry_held = 0;
    game->frozen = 0;
    game->clock_hold = 0;
    game->logic_paused = 0;
    game->joining_substate = 0;
    game->play_frames = 0;
    game->mini_boss_match = 0;
    uint8_t* stage_number = gmem_stage_number();
    stage_number[0] = 0;
    // Puts each team back in slot order. scene_versus_first_members uses entry 0 as an index into
    // the team arrays, so 0 picks the first member.
    const uint8_t order[4] = {0, 1, 2, 0xFF};
    for (int side = 0; side < 2; ++side)
        memcpy(view(reinterpret_cast<Fighter*>(gmem_fighter(side)))->team_order, order, 4);
    obj_free_all();
    scene_reset_palette_requests();
    scene_reset_graphics();
    game->start_marker = game->play_mode == PLAY_ONLINE ? 1 : 0;
    pause_reset();
    if (game->play_mode == PLAY_TRAINING) stage_number[0] = 10;
    const BattleView* battle = view(reinterpret_cast<Battle*>(gmem_battle()));
    // Difficulty and rank carry over only when the rule bit is set and rank_hold is nonzero;
    // either one alone still restarts the rank.
    if (!((port_rules & RULE_BIT_0) && battle->rank_hold != 0)) {
        if (game->play_mode == PLAY_ARCADE) game->difficulty = game->difficulty_setting;
        matchobj_rank_start();
    }
    scene_set_background_colour(0);
}

void flow_selection_step(void) {
    if (flow_game()->quick_select_setting)
        flow_select_screen();
    else
        flow_full_selection();
}

void flow_back_to_attract(void) {
    GameStateView* game = flow_game();
    game->mode_flags = MODE_FLAGS_ATTRACT;
    const uint8_t attract[4] = {1, 0, 0, 0};
    // The same flags and first three mode bytes as the boot's attract step leaves, with mode[3]
    // cleared too.
    memcpy(game->mode, attract, 4);
    memset(game->phase, 0, 2);
    // The 64-bit word over bytes 6 to 13 and the 16-bit word over 14 and 15.
    memset(reinterpret_cast<uint8_t*>(game_state()) + 6, 0, 10);
    game->attract_files_loaded = 0;
    obj_free_all();
    scene_set_background_colour(0);
}

void flow_battle_mode(void) {
    GameStateView* game = flow_game();
    if (game->players_joining != 0) flow_challenger_battle();
    run(g_battle, game->mode[3]);
    // Read again after the step, because the challenger call or the step may have changed it.
    if (game->players_joining != 0) {
        obj_run_list(LIST_CHALLENGER);
        draw_queue_layer(LAYER_CHALLENGER);
    }
}

int flow_character_selectable(int32_t n) {
    // The range test must precede the shift, since shifting a 64-bit value by a negative count or
    // by 64 and more is undefined.
    if (n < 0 || n > 63) return 0;
    return int((selectable_bits() >> n) & 1);
}

void flow_selectable_mask(uint32_t out[2]) {
    const uint64_t bits = selectable_bits();
    // Low word first: offline gives 0xFFFFFFFF and 0x0000FFFF, online 0x7FFF7FFF and 0x00009FFF.
    out[0] = uint32_t(bits);
    out[1] = uint32_t(bits >> 32);
}

void flow_restart_versus(void) {
    GameStateView* game = flow_game();
    // Mode 0 is flow_game_start. mode[1] is left alone, so the match setup step is not repeated.
    // The masks hold one bit per side: nobody is in and both are joining.
    memset(&game->mode[2], 0, 2);
    memset(game->phase, 0, 4);
    game->players_entered = 3;
    game->players_in = 0;
    game->players_joining = 3;
}

void flow_restart_for_side(int32_t side) {
    flow_restart_versus();
    if (side != 0 && side != 1) {
        online_kept_side = -1;
        return;
    }
    online_kept_side = side;
    GameStateView* game = flow_game();
    // Without quick select the kept side counts as in and the other as joining: side 1 gives
    // players_in 2 and players_joining 1. With quick select both stay joining, though the side is
    // still kept.
    if (!game->quick_select_setting) {
        game->players_in = uint8_t(1 << side);
        game->players_joining = uint8_t(game->players_in ^ 3);
        ratio_choice_of(reinterpret_cast<Fighter*>(gmem_fighter(side)));
    }
}

int flow_panel_transition(int* kind, int* steps_left) {
    const ScreenFade* fade = scene_fade();
    // Fades of a kind below 4 are reported as no transition, with zeros in both outputs. Either
    // pointer may be null.
    const int running = fade->active && fade->kind >= 4;
    if (kind) *kind = running ? fade->kind : 0;
    if (steps_left) *steps_left = running ? fade->step : 0;
    return running;
}
