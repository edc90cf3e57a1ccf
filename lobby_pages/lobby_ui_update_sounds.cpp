// The online pages' notification sounds (data\ASSETS\sounds.pak, read once) and the room's
// join tone (a tone of the game's own sound bank, read once).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "lobby_pages/lobby_pages_hooks.h"
#include "lobby_pages/lobby_ui.h"
#include "online/netset_hooks.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/log.h"
#include "sound/snd.h"
#include "ui/pak.h"

namespace {

constexpr int NOTICE_SOUNDS_MAX = 16;
constexpr int JOIN_TONE = 4;

struct NoticeSound {
    char name[64]; // the entry's name without its extension
    const uint8_t* data;
    uint32_t size;
};

struct Sounds {
    int read; // the pack was read (or tried)
    unsigned char* pack;
    int count;
    NoticeSound entries[NOTICE_SOUNDS_MAX];
    int bank_read;
    uint8_t* bank;
    uint32_t bank_size;
    int no_candidate_logged;
};
Sounds sounds;

int effects_on(void) {
    return gmem_base() && reinterpret_cast<const Settings*>(gmem_settings())->sound_effects != 0;
}

void read_pack(void) {
    sounds.read = 1;
    size_t size = 0;
    sounds.pack = lobby_pages_hooks.setup_load_beside_program("data\\ASSETS\\sounds.pak", &size);
    PakEntry entries[NOTICE_SOUNDS_MAX];
    const int n = sounds.pack ? pak_read_directory(sounds.pack, size, entries, NOTICE_SOUNDS_MAX) : 0;
    for (int i = 0; i < n; i++) {
        NoticeSound& e = sounds.entries[sounds.count++];
        snprintf(e.name, sizeof e.name, "%s", entries[i].name);
        if (char* dot = strrchr(e.name, '.')) *dot = 0;
        e.data = entries[i].bytes;
        e.size = entries[i].size;
    }
    if (sounds.count == 0) log_line("online: no sounds in data\\ASSETS\\sounds.pak");
}

// The entry's name is the wanted one, or the wanted one and a single digit, without case.
int is_candidate(const char* entry, const char* name) {
    const size_t n = strlen(name);
    if (strncasecmp(entry, name, n) != 0) return 0;
    return entry[n] == 0 || (entry[n] >= '0' && entry[n] <= '9' && entry[n + 1] == 0);
}

} // namespace

void lobby_play_notice_sound(const char* name) {
    if (!name || !effects_on()) return;
    if (!sounds.read) read_pack();
    if (sounds.count == 0) return;
    int candidates[NOTICE_SOUNDS_MAX], count = 0;
    for (int i = 0; i < sounds.count; i++)
        if (is_candidate(sounds.entries[i].name, name)) candidates[count++] = i;
    if (count == 0) {
        // A pack without this sound: nothing plays (the pick below would divide by zero).
        if (!sounds.no_candidate_logged) log_line("online: no sound %s in data\\ASSETS\\sounds.pak", name);
        sounds.no_candidate_logged = 1;
        return;
    }
    const uint32_t t = lobby_tick();
    const NoticeSound& e = sounds.entries[candidates[(t ^ (t >> 7)) % (uint32_t)count]];
    snd_play_wav(e.data, e.size);
    log_line("online: the sound %s", e.name);
}

void lobby_play_join_tone(void) {
    if (!effects_on()) return;
    if (!sounds.bank_read) {
        sounds.bank_read = 1;
        if (!netset_hooks.host_load_whole_file ||
            !netset_hooks.host_load_whole_file("SND_ST00.BIN", &sounds.bank, &sounds.bank_size)) {
            sounds.bank = nullptr;
            log_line("online: no SND_ST00.BIN among the game's files: the room's join tone stays silent");
        }
    }
    if (!sounds.bank) return;
    snd_play_port_bank_sound(sounds.bank, sounds.bank_size, JOIN_TONE);
    log_line("online: the room's join tone");
}

void lobby_sounds_forget(void) {
    free(sounds.pack);
    free(sounds.bank);
    sounds = Sounds{};
}
