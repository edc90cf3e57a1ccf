// Interim: the least of the game sound interface that the game's frame calls, until it is
// built. Calls are told to sound_interim.trace.
#include "sound/gsnd.h"
#include "sound/sound_interim.h"

SoundInterim sound_interim;

void gsnd_music_fade_step(void) {
    if (sound_interim.trace) sound_interim.trace("gsnd_music_fade_step");
}
