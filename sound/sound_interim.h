#pragma once
// Interim: the sound side's stand-in until the real one lands; tests drive it here.
struct SoundInterim {
    void (*trace)(const char* call); // told every call's name, when set
    char music_folder[512];          // the last folder snd_init was given ("" for none)
    int start_output;                // the last start flag snd_init was given
};
extern SoundInterim sound_interim;
