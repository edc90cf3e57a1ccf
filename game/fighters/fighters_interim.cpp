// Interim: the least of the fighter engine that the game runtime calls, until it is built.
// Calls are told to fighters_interim.trace.
#include "game/fighters/fighter.h"
#include "game/fighters/fighters_interim.h"

FightersInterim fighters_interim;

uint32_t fighter_setup_mute;
void fighter_load_character(Fighter* fighter, int character) {
    ++fighters_interim.characters_loaded;
    fighters_interim.last_fighter = fighter;
    fighters_interim.last_character = character;
    if (fighters_interim.trace) fighters_interim.trace("fighter_load_character");
}

uint32_t fighter_sprite_flash;
void fighter_sprite_draw(int32_t slot, int32_t frame_model, int32_t palette_slot, uint32_t colour) {
    ++fighters_interim.sprites_drawn;
    if (fighters_interim.trace) fighters_interim.trace("fighter_sprite_draw");
    if (fighters_interim.sprite)
        fighters_interim.sprite(slot, frame_model, palette_slot, colour, fighter_sprite_flash);
}
void fighter_sprite_end_frame(int32_t slot) {
    if (slot == 0 || slot == 1) ++fighters_interim.frames_ended[slot];
    if (fighters_interim.trace) fighters_interim.trace("fighter_sprite_end_frame");
}

// ---- Battle mode's calls.
static void told(const char* call) {
    if (fighters_interim.trace) fighters_interim.trace(call);
}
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
void fighter_bind_loaded_data(Fighter*) {
    told("fighter_bind_loaded_data");
}
void fighter_load_character_files(Fighter*) {
    told("fighter_load_character_files");
}
void fighter_queue_character_files(Fighter*, int32_t, int32_t) {
    told("fighter_queue_character_files");
}
void fighter_copy_preloaded(Fighter*) {
    told("fighter_copy_preloaded");
}
void fighter_load_palette(Fighter*) {
    told("fighter_load_palette");
}
void fighter_sprite_setup(uint8_t*) {
    told("fighter_sprite_setup");
}
