#pragma once
// The sound's calls of the layers above it: the fighters' sounds draw the match objects' random
// numbers and ask the fighters' set-up mute, and the sound glue asks the rollback keeping which
// messages a frame that runs again may send. The sound links only the base library and the
// runtime; these are the routines (and words) it reaches upward, named as what they stand for.
//
// app_connect_base (shell/app_connect.cpp) sets every field to the routine or word of the same
// name; the game-code test kit and the sound's tests do so through it. A field stays null until
// then. Main thread; set once before the first game frame.
#include <stdint.h>

struct SoundHooks {
    int (*matchobj_random)(void);                     // game/effects/matchobj.h
    uint32_t* meter_cues_silent;                      // game/fighters/fighter.h
    int (*roll_sound_message_allowed)(uint32_t word); // online/roll.h
    void (*roll_sound_message_sent)(uint32_t answer); // online/roll.h
    uint32_t* roll_resimulating;                      // online/roll.h
};
extern SoundHooks sound_hooks;
