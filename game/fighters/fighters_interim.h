#pragma once
// Interim: the fighter engine's stand-in until the real one lands; tests drive it here.
struct Fighter;
struct Pad;

struct FightersInterim {
    void (*trace)(const char* call); // told every call's name, when set
    const Pad* last_pad;             // the last pad fighter_pad_repeat was given
    int characters_loaded;           // fighter_load_character calls
    const Fighter* last_fighter;     // and the last one's fighter and character
    int last_character;
};
extern FightersInterim fighters_interim;
