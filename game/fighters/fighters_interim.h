#pragma once
// Interim: the fighter engine's stand-in until the real one lands; tests drive it here.
#include <stdint.h>

struct Fighter;

struct FightersInterim {
    void (*trace)(const char* call); // told every call's name, when set
    int characters_loaded;           // fighter_load_character calls
    const Fighter* last_fighter;     // and the last one's fighter and character
    int last_character;
    // fighter_sprite_draw draws nothing: it tells sprite, when set (the test reads the
    // current matrix there), and counts; fighter_sprite_end_frame counts per slot.
    void (*sprite)(int32_t slot, int32_t frame_model, int32_t palette_slot, uint32_t colour, uint32_t flash);
    int sprites_drawn;
    int frames_ended[2];
    // Battle mode's calls: what the stand-in fighters do each frame, when set, and the round-
    // over answer.
    void (*update_both)(void);
    void (*game_speed_frame)(void);
    int round_over;
};
extern FightersInterim fighters_interim;
