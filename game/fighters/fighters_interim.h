#pragma once
// Interim: the parts of the fighter engine not built yet (one fighter's catching shot and the
// modules' intro pose); tests drive them here.
#include <stdint.h>

struct Fighter;

struct FightersInterim {
    void (*trace)(const char* call); // told every call's name, when set
};
extern FightersInterim fighters_interim;

// ---- The intro slot of a fighter whose module is not written yet: the intro ends at once
// and the fighter stands (levels (1, 0, 0, 0), Fighter.in_intro 0, animation (0, 0)).
void fighter_intro_pose_interim(Fighter* fighter);
