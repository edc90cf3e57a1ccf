#pragma once
// Interim: the game sound interface's stand-in until it lands; tests drive it here. The sound
// module itself (snd_init and the rest) is real.
struct SoundInterim {
    void (*trace)(const char* call); // told every call's name, when set
    // No longer written: snd_init is the real module's (its folder is the module's own).
    char music_folder[512];
    int start_output;
};
extern SoundInterim sound_interim;
