// Interim: the least of the fighter engine's parts not built yet (the pads and the fighters'
// frame, hits, grooves, attacks, poses, throws and the sprite drawer) that the game runtime,
// the drawing layers and the engine's own files call. Calls are told to fighters_interim.trace.
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_sprite.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/fighters_interim.h"
#include "runtime/anim.h"

FightersInterim fighters_interim;

static void told(const char* call) {
    if (fighters_interim.trace) fighters_interim.trace(call);
}

// The side of a sprite record, or -1.
static int32_t sprite_side(const uint8_t* record) {
    for (int32_t side = 0; side < 2; ++side)
        if (record == gmem_sprite3d_slots() + FIGHTER_SPRITE_SLOT_BYTES * side) return side;
    return -1;
}

uint32_t fighter_sprite_flash;
void fighter_sprite_draw(uint8_t* record, int32_t model, int32_t palette_bank, uint32_t colour) {
    ++fighters_interim.sprites_drawn;
    told("fighter_sprite_draw");
    if (fighters_interim.sprite)
        fighters_interim.sprite(sprite_side(record), model, palette_bank, colour, fighter_sprite_flash);
}
void fighter_sprite_tick(uint8_t* record) {
    const int32_t side = sprite_side(record);
    if (side >= 0) ++fighters_interim.frames_ended[side];
    told("fighter_sprite_tick");
}
void fighter_sprite_setup(uint8_t*) {
    told("fighter_sprite_setup");
}

// ---- Battle mode's calls.
void fighter_update_both(void) {
    told("fighter_update_both");
    if (fighters_interim.update_both) fighters_interim.update_both();
}
void hit_push_fighters(void) {
    told("hit_push_fighters");
}
void hit_resolve_frame(void) {
    told("hit_resolve_frame");
}
void fighter_game_speed_reset(void) {
    told("fighter_game_speed_reset");
}
void fighter_game_speed_frame(void) {
    told("fighter_game_speed_frame");
    if (fighters_interim.game_speed_frame) fighters_interim.game_speed_frame();
}
void fighter_meter_apply_setting(void) {
    told("fighter_meter_apply_setting");
}
int fighter_round_over_check(Fighter*) {
    told("fighter_round_over_check");
    return fighters_interim.round_over;
}

// ---- The engine's other parts.
void fighter_state_hit(Fighter*) {
    told("fighter_state_hit");
}
void fighter_state_win(Fighter*) {
    told("fighter_state_win");
}
void fighter_state_lose(Fighter* fighter) {
    told("fighter_state_lose");
    fighter_call_lose_pose(fighter);
}
void fighter_state_knocked_out(Fighter*) {
    told("fighter_state_knocked_out");
}
// The intro ends at once: the fighter stands.
void fighter_state_intro(Fighter* fighter) {
    told("fighter_state_intro");
    fighter_set_levels(fighter, 1, 0, 0, 0);
    view(fighter)->in_intro = 0;
    anim_set_fighter(fighter, 0, 0);
}
void fighter_lose_common_step(Fighter*) {
    told("fighter_lose_common_step");
}
void fighter_meter_add(Fighter* fighter, int32_t amount) {
    told("fighter_meter_add");
    FighterView* f = view(fighter);
    const int side = f->side & 1;
    ++fighters_interim.meter_adds[side];
    fighters_interim.meter_added[side] += amount;
    fighters_interim.cues_silent_at_add |= meter_cues_silent;
    f->meter = int16_t(f->meter + amount);
}
void fighter_meter_check_full(Fighter*) {
    told("fighter_meter_check_full");
}
void fighter_meter_tick(Fighter*) {
    told("fighter_meter_tick");
}
void fighter_start_attack(Fighter* fighter, uint32_t animation) {
    told("fighter_start_attack");
    view(fighter)->attacking = 1;
    anim_set_fighter(fighter, 0, animation);
}
void fighter_enter_landing(Fighter*) {
    told("fighter_enter_landing");
}
