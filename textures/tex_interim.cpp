// Interim: replaced by the HD picture workers' preload.
#include "textures/tex_hd.h"
#include "textures/tex_interim.h"

TexInterim tex_interim;

int tex_preload_step(int* done, int* total) {
    tex_interim.calls++;
    if (tex_interim.on_step) tex_interim.on_step(tex_interim.calls);
    *done = tex_interim.done;
    *total = tex_interim.total;
    if (tex_interim.steps <= 0) return 0;
    tex_interim.steps--;
    return 1;
}
