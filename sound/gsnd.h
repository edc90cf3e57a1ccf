#pragma once
// The game's sound interface, as the game runtime uses it. Main thread (the game's fiber).
#include <stdint.h>

struct Fighter;
struct Object;

// One step of the music fade, once a frame.
void gsnd_music_fade_step(void);

// The sound of an animation frame of a fighter (or a shot) and of an object, by its code.
void gsnd_anim_event_sound(Fighter* fighter, int32_t code);
void gsnd_object_anim_sound(Object* object, int32_t code);

// 1 when the current stage's sound bank is the one loaded; loads it.
int gsnd_stage_bank_loaded(void);
void gsnd_load_stage_bank(void);

// Stops the music.
void gsnd_music_stop(void);
