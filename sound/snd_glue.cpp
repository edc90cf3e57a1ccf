// The sound glue: the queue of the players' update, the rollback filter, the check value, the
// music requests and the hand-over of the game's bank images.
#include "sound/snd_glue.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "base/log.h"
#include "sound/snd.h"
#include "sound/sound_hooks.h"
#include <string.h>

namespace {

// Passes the game's sound words and music requests on through g_targets. A word goes from
// snd_queue_message, directly or by way of the queue, to the re-run filter and then to deliver,
// which folds it into the check value before the module acts on it. Music is kept twice:
// g_game_music is what the game wants and g_applied_music what the module was told. Frames that
// are run again change only the first, and snd_music_after_rollback carries out the difference.
struct QueuedWord {
    uint32_t word;
    int32_t side;
};

const SndGlueTargets MODULE_TARGETS = {snd_handle_message,     snd_build_bank, snd_release_port,
                                       snd_music_start,        snd_music_stop, snd_music_pause,
                                       snd_music_loop_allowed, snd_music_level};

const SndGlueTargets* g_targets = &MODULE_TARGETS;

QueuedWord g_queue[SND_QUEUE_SIZE];
uint32_t g_queued;
int32_t g_side = -1;

uint64_t g_check_value;
uint64_t g_messages;

// Both copies start equal (no name, stopped, level 0, not paused, loop allowed), so a comparison
// before the first request finds nothing to do.
MusicRequestState g_game_music = {{0}, 0, 0, 0, 1};
MusicRequestState g_applied_music = {{0}, 0, 0, 0, 1};

constexpr uint64_t CHECK_VALUE_PRIME = 0x100000001B3ull;
constexpr uint32_t BANK_MIN_BYTES = 96;

// A request's name as the glue keeps it: the first 31 characters, zero-terminated.
void copy_name(char (&to)[SND_MUSIC_NAME_SIZE], const char* from) {
    // Clearing the whole array supplies the terminator that strncpy omits for a long name, and
    // leaves no old bytes behind a shorter one.
    memset(to, 0, sizeof to);
    if (from) strncpy(to, from, SND_MUSIC_NAME_SIZE - 1);
}

// A kept copy's name, terminated even when the copy was written from outside without one.
void read_name(char (&to)[SND_MUSIC_NAME_SIZE], const MusicRequestState& from) {
    memcpy(to, from.music_name, SND_MUSIC_NAME_SIZE - 1);
    to[SND_MUSIC_NAME_SIZE - 1] = 0;
}

uint32_t deliver(uint32_t word) {
    g_check_value = snd_check_value_fold(g_check_value, word);
    if (g_messages++ < SND_MESSAGE_LOG_LINES)
        log_line("sound message %08X  (game frame %llu)", word, (unsigned long long)game_frame_count());
    return g_targets->handle_message(word);
}

} // namespace

uint64_t snd_check_value_fold(uint64_t h, uint32_t word) {
    // The result depends on the order of the words as well as their values. From 0, word 1 gives
    // the prime itself.
    return (h ^ word) * CHECK_VALUE_PRIME;
}

uint64_t snd_message_check_value(void) {
    return g_check_value;
}

uint32_t snd_send_message(uint32_t word) {
    return deliver(word);
}

void snd_send_filtered(uint32_t word) {
    // A word the filter refuses is neither folded, counted nor logged.
    if (!sound_hooks.roll_sound_message_allowed(word)) return;
    sound_hooks.roll_sound_message_sent(deliver(word));
}

int snd_queue_message(uint32_t word) {
    if (g_side < 0) {
        snd_send_filtered(word);
        return 0;
    }
    if (g_queued >= SND_QUEUE_SIZE) {
        // The flush sets the side to -1. Without this restore, the rest of the player's words
        // would go out at once and snd_queue_drop_side could no longer remove them.
        int32_t side = g_side;
        snd_queue_flush();
        g_side = side;
    }
    g_queue[g_queued++] = {word, g_side};
    return 0;
}

void snd_queue_set_side(int side) {
    g_side = side;
}

void snd_queue_drop_side(int side) {
    uint32_t kept = 0;
    // Compacts in place: kept never passes i, so no entry is overwritten before it is read.
    // Dropping side 0 from tags 0, 1, 0 leaves one word.
    for (uint32_t i = 0; i < g_queued; ++i)
        if (g_queue[i].side != side) g_queue[kept++] = g_queue[i];
    g_queued = kept;
}

void snd_queue_flush(void) {
    uint32_t count = g_queued;
    // The queue is emptied and the side reset before anything is sent, so a word queued during the
    // sending goes straight out and leaves the entries being read alone.
    g_queued = 0;
    g_side = -1;
    for (uint32_t i = 0; i < count; ++i)
        snd_send_filtered(g_queue[i].word);
}

MusicRequestState* snd_music_state(void) {
    return &g_game_music;
}

void snd_music_set_name(uint32_t, const char* name) {
    copy_name(g_game_music.music_name, name);
    g_game_music.music_playing = 1;
    g_game_music.music_paused = 0;
    // Returning here leaves the applied copy behind the game's copy, and that difference is what
    // snd_music_after_rollback looks for.
    if (*sound_hooks.roll_resimulating) return;
    g_targets->music_start(g_game_music.music_name);
    g_applied_music = g_game_music;
}

void snd_music_stop_request(uint32_t) {
    g_game_music.music_playing = 0;
    if (*sound_hooks.roll_resimulating) return;
    g_targets->music_stop();
    g_applied_music.music_playing = 0;
}

void snd_music_pause_request(uint32_t, int flag) {
    uint32_t paused = flag ? 1 : 0;
    g_game_music.music_paused = paused;
    if (*sound_hooks.roll_resimulating) return;
    g_targets->music_pause(int(paused));
    g_applied_music.music_paused = paused;
}

void snd_music_level_request(uint32_t, int tenths_db) {
    // The signed level is stored as its bit pattern, -60 as 0xFFFFFFC4, and converted back to int
    // before it reaches the module.
    g_game_music.music_volume = uint32_t(tenths_db);
    if (*sound_hooks.roll_resimulating) return;
    g_targets->music_level(tenths_db);
    g_applied_music.music_volume = uint32_t(tenths_db);
}

void snd_music_requests_loaded(const char* name, int playing, int paused, int loop_allowed, int tenths_db) {
    copy_name(g_game_music.music_name, name);
    g_game_music.music_playing = playing ? 1 : 0;
    g_game_music.music_volume = uint32_t(tenths_db);
    g_game_music.music_paused = paused ? 1 : 0;
    g_game_music.music_loop = loop_allowed ? 1 : 0;
    g_applied_music = g_game_music;
}

int snd_music_after_rollback(void) {
    char game_name[SND_MUSIC_NAME_SIZE], applied_name[SND_MUSIC_NAME_SIZE];
    read_name(game_name, g_game_music);
    read_name(applied_name, g_applied_music);
    int acted = 0;
    if (g_game_music.music_playing == 1) {
        // The same track already playing is left to run on, so a rollback that changes nothing
        // about it does not restart it.
        if (g_applied_music.music_playing != 1 || strcmp(game_name, applied_name) != 0) {
            log_line("music after a rollback: %s started", game_name);
            g_targets->music_start(game_name);
            acted = 1;
        }
    } else if (g_applied_music.music_playing == 1) {
        log_line("music after a rollback: %s stopped", applied_name);
        g_targets->music_stop();
        acted = 1;
    }
    if (g_game_music.music_volume != g_applied_music.music_volume) {
        g_targets->music_level(int(g_game_music.music_volume));
        acted = 1;
    }
    if (g_game_music.music_paused != g_applied_music.music_paused) {
        g_targets->music_pause(int(g_game_music.music_paused));
        acted = 1;
    }
    if (g_game_music.music_loop != g_applied_music.music_loop) {
        g_targets->music_loop_allowed(int(g_game_music.music_loop));
        acted = 1;
    }
    // With the copies equal again, a second call does nothing and returns 0.
    g_applied_music = g_game_music;
    return acted;
}

int snd_bank_loaded(const uint8_t* image, int port) {
    uintptr_t base = uintptr_t(gmem_base()), at = uintptr_t(image);
    if (!base || !image || at < base) return 0;
    uint64_t offset = at - base;
    if (offset >= GMEM_COMMITTED - BANK_MIN_BYTES) return 0;
    // The bank's own size is not read here, so the builder is given the rest of the committed
    // range and shortens it to the header's total.
    g_targets->build_bank(image, GMEM_COMMITTED - offset, port);
    return 0;
}

void snd_release_port_request(int port) {
    g_targets->release_port(port);
}

void snd_glue_set_targets(const SndGlueTargets* targets) {
    g_targets = targets ? targets : &MODULE_TARGETS;
}
