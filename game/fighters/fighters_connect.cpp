// The fighters' routines and words in the lower libraries' tables (runtime_hooks, sound_hooks,
// draw_hooks, effects_hooks).
#include "game/fighters/fighters_connect.h"

#include "draw/draw_hooks.h"
#include "game/effects/effects_hooks.h"
#include "runtime/runtime_hooks.h"
#include "sound/sound_hooks.h"
#include "game/fighters/fighter.h"

// Fills the hook tables of the runtime, sound, drawing and effects libraries with the fighters'
// routines and words, so those libraries can call up into this layer without linking it.
static_assert(uint32_t(DRAW_FIGHTER_SPRITE_SLOT_BYTES) == uint32_t(FIGHTER_SPRITE_SLOT_BYTES),
              "a sprite record");

void fighters_connect(void) {
    runtime_hooks.pad_key_repeat = pad_key_repeat;
    runtime_hooks.fighter_load_files_now = fighter_load_files_now;

    // The address is stored, so a later change of the word is seen through the hook.
    sound_hooks.meter_cues_silent = &meter_cues_silent;

    draw_hooks.fighter_sprite_flash = &fighter_sprite_flash;
    draw_hooks.fighter_sprite_draw = fighter_sprite_draw;
    draw_hooks.fighter_sprite_tick = fighter_sprite_tick;

    effects_hooks.fighter_load_palette = fighter_load_palette;
}
