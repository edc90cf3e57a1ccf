// Interim: the least of the match objects and the stage that the game runtime and the drawing
// layers call, until they are built. Calls are told to effects_interim.trace.
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/effects/effects_interim.h"
#include "draw/model.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include <string.h>

EffectsInterim effects_interim;

// The least of the frame's counters: the refreshes, the pass word and the logic hold count
// (the pads' reading into their records comes with the pad words' own part).
int matchobj_frame_counters(void) {
    if (effects_interim.trace) effects_interim.trace("matchobj_frame_counters");
    GameState* game = game_state();
    ++game->refreshes;
    uint32_t words[2];
    memcpy(words, gmem_frame_words(), sizeof words);
    if (words[0] != 0) --words[0];
    ++words[1];
    memcpy(gmem_frame_words(), words, sizeof words);
    return 0;
}

void stage_spawn_effects(void) {
    if (effects_interim.trace) effects_interim.trace("stage_spawn_effects");
}

// Only the model drawer on the object's model: no matrix, tint or mode words of its own.
void stage_draw_model(Object* object, int32_t list) {
    if (effects_interim.trace) effects_interim.trace("stage_draw_model");
    effects_interim.last_drawn = object;
    effects_interim.last_list = list;
    if (!object) return;
    if (const uint8_t* model = view(object)->model) draw_model(model);
}

// ---- Battle mode's calls.
static void told(const char* call) {
    if (effects_interim.trace) effects_interim.trace(call);
}

int32_t stage_objects_running;

void stage_clock_step(void) {
    told("stage_clock_step");
}

// The least of the rank's start: the level of the difficulty's start table, the rank, its timer.
void matchobj_rank_start(void) {
    told("matchobj_rank_start");
    GameState* game = game_state();
    const uint8_t* levels = game_table_rank_start_levels();
    const uint64_t size = game_table_size(levels);
    uint32_t difficulty = game->difficulty;
    if (size == 0) return;
    if (difficulty >= size) difficulty = uint32_t(size - 1);
    const int8_t level = int8_t(levels[difficulty]);
    game->computer_level = uint8_t(level);
    Battle* battle = reinterpret_cast<Battle*>(gmem_battle());
    battle->rank = uint16_t(int16_t(level * 8));
    battle->rank_timer = 1920;
    battle->rank_hold = 0;
}
void matchobj_rank_stage_level(void) {
    told("matchobj_rank_stage_level");
}
void matchobj_rank_round_setup(void) {
    told("matchobj_rank_round_setup");
}
void matchobj_rank_frame(void) {
    told("matchobj_rank_frame");
}
void matchobj_rank_round_end(void) {
    told("matchobj_rank_round_end");
}
void matchobj_clear_script_restart(void) {
    told("matchobj_clear_script_restart");
}
void matchobj_make_point_panels(void) {
    told("matchobj_make_point_panels");
}
void matchobj_round_bonus(void) {
    told("matchobj_round_bonus");
}
void matchobj_queue_round_bonus(int32_t, int32_t) {
    told("matchobj_queue_round_bonus");
}
void matchobj_close_point_rows(void) {
    told("matchobj_close_point_rows");
}
void matchobj_colour_effects(void) {
    told("matchobj_colour_effects");
}
void game_bind_pads(void) {
    told("game_bind_pads");
}
void hud_make_fighter_bars(Fighter*) {
    told("hud_make_fighter_bars");
}
void hud_make_frame(void) {
    told("hud_make_frame");
}
void hud_make_round_objects(void) {
    told("hud_make_round_objects");
}
int ratio_choice_of(Fighter*) {
    told("ratio_choice_of");
    return 0;
}
