#pragma once
// Interim: the parts of the fighter engine not built yet (the computer player, one fighter's
// catching shot and the modules' intro pose); tests drive them here.
#include <stdint.h>

struct Fighter;

struct FightersInterim {
    void (*trace)(const char* call); // told every call's name, when set
    // What the computer player's step does, when set (it may start a throw).
    void (*cpu_step)(Fighter* fighter);
};
extern FightersInterim fighters_interim;

// The computer player's wait in frames at a level 0-31 (0 outside).
int16_t cpu_level_wait(int level);

// ---- i20: the intro slot of a fighter whose module is not written yet: the intro ends at once
// and the fighter stands (levels (1, 0, 0, 0), Fighter.in_intro 0, animation (0, 0)).
void fighter_intro_pose_interim(Fighter* fighter);
