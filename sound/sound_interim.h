#pragma once
// Interim: the game sound interface's stand-in until it lands; tests drive it here. The sound
// module itself (snd_init and the rest) is real.
struct SoundInterim {
    void (*trace)(const char* call); // told every call's name, when set
};
extern SoundInterim sound_interim;
