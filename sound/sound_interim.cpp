// Interim: the least of the sound module's start that the start-up calls, until the sound
// module is built. Calls are told to sound_interim.trace.
#include "sound/snd.h"
#include "sound/sound_interim.h"
#include <stdio.h>

SoundInterim sound_interim;

int snd_init(const char* music_folder, int start_output) {
    snprintf(sound_interim.music_folder, sizeof sound_interim.music_folder, "%s",
             music_folder ? music_folder : "");
    sound_interim.start_output = start_output;
    if (sound_interim.trace) sound_interim.trace("snd_init");
    return 1;
}
