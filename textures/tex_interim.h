#pragma once
// Interim preload answers, set by tests, with the calls received. Goes with tex_interim.cpp
// when the HD picture workers land.

struct TexInterim {
    int done;
    int total;
    int steps;                 // tex_preload_step answers 1 while steps > 0, counting them down
    void (*on_step)(int call); // called at each step (call counts from 1), before it answers
    int calls;
};
extern TexInterim tex_interim;
