// Interim: the least of the fighter engine that the game runtime calls, until it is built.
// Calls are told to fighters_interim.trace.
#include "game/fighters/fighter.h"
#include "game/fighters/fighters_interim.h"

FightersInterim fighters_interim;

void fighter_pad_repeat(Pad* pad) {
    fighters_interim.last_pad = pad;
    if (fighters_interim.trace) fighters_interim.trace("fighter_pad_repeat");
}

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
