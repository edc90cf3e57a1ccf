// The sound's routines in the lower libraries' tables (runtime_hooks).
#include "sound/sound_connect.h"

#include "runtime/runtime_hooks.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include "sound/snd.h"
#include "sound/snd_image.h"

// Gives the libraries below the sound a way to call it without linking to it. It only stores
// addresses and starts nothing, so it does not depend on snd_init; until it has run, these fields
// do not lead to the sound.
void sound_connect(void) {
    runtime_hooks.gsnd_anim_event_sound = gsnd_anim_event_sound;
    runtime_hooks.gsnd_object_anim_sound = gsnd_object_anim_sound;
    runtime_hooks.gsnd_music_fade_step = gsnd_music_fade_step;
    runtime_hooks.gsnd_music_stop = gsnd_music_stop;
    runtime_hooks.gsnd_load_stage_bank = gsnd_load_stage_bank;
    runtime_hooks.gsnd_stage_bank_loaded = gsnd_stage_bank_loaded;
    runtime_hooks.snd_state = snd_state;
    runtime_hooks.snd_state_check = snd_state_check;
    runtime_hooks.snd_state_driver_memory = snd_state_driver_memory;
    runtime_hooks.snd_state_driver_memory_check = snd_state_driver_memory_check;
}
