#pragma once
// Interim: the fighter engine's stand-in until the real one lands; tests drive it here.
struct Pad;

struct FightersInterim {
    void (*trace)(const char* call); // told every call's name, when set
    const Pad* last_pad;             // the last pad fighter_pad_repeat was given
};
extern FightersInterim fighters_interim;
