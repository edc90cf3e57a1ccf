// Pending: the least of the sound module's command, bank and music entry points that the
// sound glue calls, until the module itself is merged. Each call is told to
// sound_interim.trace; nothing plays.
#include "sound/snd.h"
#include "sound/sound_interim.h"

static void told(const char* call) {
    if (sound_interim.trace) sound_interim.trace(call);
}

uint32_t snd_handle_message(uint32_t) {
    told("snd_handle_message");
    return 0;
}
void snd_build_bank(const uint8_t*, uint64_t, int) {
    told("snd_build_bank");
}
void snd_release_port(int) {
    told("snd_release_port");
}
void snd_music_start(const char*) {
    told("snd_music_start");
}
void snd_music_stop(void) {
    told("snd_music_stop");
}
void snd_music_pause(int) {
    told("snd_music_pause");
}
void snd_music_loop_allowed(int) {
    told("snd_music_loop_allowed");
}
void snd_music_level(int) {
    told("snd_music_level");
}
