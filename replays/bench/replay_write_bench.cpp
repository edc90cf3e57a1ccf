// Writing a 99-second match (5,940 frames, 6 rounds each decided with a check): what the
// recorder costs a frame, the texts, the hashing of the checks, packing at level 9, writing and
// moving the file, and its bytes; once with the buttons changing every frame and once every 4.
#include <windows.h>
#include <zlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#include "replays/bench/bench_game.h"
#include "base/bench/bench_smoke.h"
#include "replays/replay.h"
#include "replays/replay_setup.h"
#include "replays/replay_text.h"
#include "replays/statename.h"
#include "runtime/match.h"
#include "base/cfg.h"
#include "base/file.h"

namespace {

// Drives the recorder through a made-up match and times it, then repeats the parts of the work on
// the replay it wrote. main sets the length, makes the game memory and names a saves folder, in
// that order, before match runs once for each button pace. match first times the real hooks and
// the writer, reads the finished file back, and then times hashing, texts, packing and writing
// separately on that body. The separate figures are therefore a breakdown to set beside the
// totals, not parts measured inside them.
enum : uint32_t { FRAMES = 5940, SMOKE_FRAMES = 600, ROUNDS = 6 };

uint32_t g_frames = FRAMES; // the match's length (SMOKE_FRAMES in the smoke mode)

Fighter* fighter(int i) {
    return reinterpret_cast<Fighter*>(gmem_fighter(i));
}

struct Put {
    const std::string* bytes;
};
// Callback for file_write_stream_new: the context must be a Put whose string is still alive, and
// file_put's result goes back to the writer.
int put(FileWriter* writer, void* context) {
    const std::string* bytes = static_cast<Put*>(context)->bytes;
    return file_put(writer, bytes->data(), bytes->size());
}

void match(uint32_t step, const char* folder) {
    GameState* state = game_state();
    static const uint8_t FIGHT[4] = {2, 1, 2, 2};
    memcpy(state->mode, FIGHT, 4);
    state->play_mode = 2;
    state->last_round_side = 0;
    fighter(0)->round_result = 0;
    replay_on_match_entry(1);
    double recording = 0, checks = 0;
    for (uint32_t frame = 2; frame <= g_frames; ++frame) {
        // Dividing by step holds n, and with it both words, for step frames: with step 4, frames 4
        // to 7 all give 1.
        const uint32_t n = frame / step;
        // The multiplication wraps at 32 bits and scatters the bits, and the mask limits which
        // buttons can be down. For n = 1 the first word is 0x9E3779 & 0x4F0FFF = 0x0E0779.
        const uint32_t word1 = (n * 0x9E3779B9u >> 8) & 0x4F0FFF, word2 = (n * 0x85EBCA6Bu >> 8) & 0x4F0FFF;
        // With 5,940 frames a round is decided every 990, so the sixth decision falls on the last
        // frame.
        const bool decided = frame % (g_frames / ROUNDS) == 0;
        if (decided) {
            // The result alternates: frame 990 gives 1 + 1 % 2 = 2, and frame 1,980 gives 1 + 2 %
            // 2 = 1.
            fighter(0)->round_result = uint8_t(1 + frame / (g_frames / ROUNDS) % 2);
            if (frame == g_frames) state->last_round_side = 1;
        }
        // The clock covers just the two recorder calls. Frames that decide a round are added up
        // apart, since their state copy would otherwise hide the cost of a plain frame.
        const double t = bench_now_us();
        replay_pad_hook(word1, word2);
        replay_after_frame_local();
        (decided ? checks : recording) += bench_now_us() - t;
        // Cleared after the hooks have seen it, so that a result lasts one frame and is not met
        // again on the next.
        fighter(0)->round_result = 0;
    }
    state->mode[3] = 3; // the end screens
    double t = bench_now_us();
    replay_after_frame_local(); // hashes the checks, builds the texts and starts the writer
    const double ended = bench_now_us() - t;
    t = bench_now_us();
    // The file has to be finished before its path is asked for and read below. The time counts
    // from here, so work the writer did before this point is not in it.
    replay_wait_writers();
    const double writer = bench_now_us() - t;
    char path[REPLAY_PATH_SIZE];
    replay_newest_written(path, sizeof path);
    ReplayHead head;
    char* body = nullptr;
    size_t length = 0;
    // On success the body belongs to this function, which copies it into a string and frees it. On
    // failure the separate timings are skipped, as they have nothing to work on.
    if (!replay_check_head(path, &head, &body, &length)) {
        printf("  the replay was not written\n");
        return;
    }
    const std::string text(body, length);
    free(body);

    // The parts one by one, on the same body.
    std::vector<uint8_t> copies(ROUNDS * size_t(statename_copy_size()));
    // All the copies are taken before the clock starts, so that the next figure holds hashing
    // alone.
    for (uint32_t i = 0; i < ROUNDS; ++i)
        statename_copy(&copies[i * statename_copy_size()]);
    t = bench_now_us();
    uint64_t sink = 0;
    // The hashes are summed and printed at the end, which keeps the compiler from dropping the
    // work as unused.
    for (uint32_t i = 0; i < ROUNDS; ++i)
        sink += statename_hash_state(&copies[i * statename_copy_size()]);
    const double hashing = bench_now_us() - t;
    MatchSetupRecord setup;
    scripted_setup(&setup, 41);
    // Takes what lies between the two headings; 7 is the length of "[pads]\n". In
    // "[pads]\nAB\n[changes]" the headings are at 0 and 10, so 10 - 0 - 7 = 3 characters remain,
    // "AB\n".
    const std::string pads =
        text.substr(text.find("[pads]\n") + 7, text.find("[changes]") - text.find("[pads]\n") - 7);
    t = bench_now_us();
    // The button runs go in as one ready block and the last two sections as bare headings, so this
    // figure leaves out the coding of the runs.
    ReplayText built = {}, head_text = {};
    replay_write_head(&head_text, &head);
    replay_text_append_string(&built, "[setup]\n");
    replay_setup_write(&built, &setup);
    replay_text_append_string(&built, "[pads]\n");
    replay_text_append(&built, pads.data(), pads.size());
    replay_text_append_string(&built, "[changes]\n[checks]\n");
    const double texts = bench_now_us() - t;
    replay_text_free(&built);
    replay_text_free(&head_text);
    // compressBound gives the largest size the packed data can need. compress2 then replaces
    // packed_length with the real size, to which the string is cut after the timing.
    uLongf packed_length = compressBound(uLong(text.size()));
    std::string packed(packed_length, '\0');
    t = bench_now_us();
    compress2(reinterpret_cast<Bytef*>(&packed[0]), &packed_length,
              reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()), 9);
    const double packing = bench_now_us() - t;
    packed.resize(packed_length);
    const std::string again = std::string(folder) + "\\again.vexareplay";
    // The second match uses the same name, so the first one's file is removed before the clock
    // starts.
    DeleteFileA(again.c_str());
    Put p = {&packed};
    t = bench_now_us();
    file_write_stream_new(again.c_str(), put, &p);
    const double writing = bench_now_us() - t;

    // The head is written once more just to learn its length, since the timed one has been freed.
    ReplayText head_again = {};
    replay_write_head(&head_again, &head);
    const size_t head_size = head_again.length;
    replay_text_free(&head_again);
    WIN32_FILE_ATTRIBUTE_DATA data;
    GetFileAttributesExA(path, GetFileExInfoStandard, &data);
    printf("  buttons changing every %u frame%s: %u frames, %d rounds, %u runs of buttons\n", step,
           step == 1 ? "" : "s", head.frames, head.rounds,
           unsigned(std::count(pads.begin(), pads.end(), '\n')));
    printf("    recording: %.2f us a frame (%.1f us a round's check with its state copy)\n",
           recording / double(g_frames - ROUNDS), checks / double(ROUNDS));
    printf("    the match's end on the main thread (hashes, texts, the job): %.0f us\n", ended);
    printf("    texts: %.0f us; hashing %u checks: %.0f us; packing at level 9: %.0f us; writing and moving: "
           "%.0f us\n",
           texts, unsigned(ROUNDS), hashing, packing, writing);
    printf("    the writer thread in all: %.0f us\n", writer);
    printf("    bytes: %zu of text (a head of %zu, a body of %zu), %zu packed, %llu in the file (hashes "
           "%016llX)\n",
           head_size + text.size(), head_size, text.size(), packed.size(),
           (unsigned long long)data.nFileSizeLow, (unsigned long long)sink);
}

} // namespace

int main() {
    g_frames = uint32_t(bench_count(FRAMES, SMOKE_FRAMES));
    if (bench_game_memory() < 0) {
        printf("the game memory could not be made\n");
        return 1;
    }
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    // GetTempPathA ends its path with a backslash, so the format adds none. The process number
    // keeps benchmarks running at the same time in different folders.
    snprintf(port_settings.saves_folder, sizeof port_settings.saves_folder, "%svexa-replay-bench-%lu", folder,
             GetCurrentProcessId());
    CreateDirectoryA(port_settings.saves_folder, nullptr);
    const std::string replays = std::string(port_settings.saves_folder) + "\\replays";
    printf("writing a 99-second match (%u frames, %u round checks)\n", unsigned(g_frames), unsigned(ROUNDS));
    match(1, replays.c_str());
    match(4, replays.c_str());
    return 0;
}
