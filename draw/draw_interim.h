#pragma once
// Interim: the drawing side's stand-ins for what is still to come (the draw-layer queue, the
// text printer); tests drive them here.
#include <stdint.h>

struct DrawInterim {
    void (*trace)(const char* call); // told every call's name, when set
};
extern DrawInterim draw_interim;
