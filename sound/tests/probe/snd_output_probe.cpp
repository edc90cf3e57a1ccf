// The output path's probe, run by the output tests with the environment each needs (no sound
// server, ALSA's null device, a PulseAudio null sink):
//   snd_output_probe tone <log>     plays a sequence of two tones through the output thread
//   snd_output_probe analyze <raw>  checks a recording of it (s16le stereo, 44100 Hz)
//   snd_output_probe device <log>   the output opens a device and refills its buffer
//   snd_output_probe clock <log>    without a device, sequence delays still elapse
// A log of "-" is written in a new temporary folder.
// Each prints what it found and exits with 0 when that is what it should be.
#include "sound/tests/snd_test_support.h"

#include "base/log.h"

#include <windows.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The recording's expectations: tone 0 (441 Hz, half a second), then 700 ms after its start
// tone 1 an octave up for a quarter of a second.
const double PERIOD = 100.0;
const uint32_t TONE_FRAMES = 22050;
const int GAP_MS = 700;

std::vector<uint8_t> tone_bank(void) {
    DtpkBuilder b;
    TestSampleData s;
    s.data = test_pcm16(test_sine(TONE_FRAMES + 1, PERIOD, 16000.0));
    b.samples = {s};
    b.tones.push_back(TestTone().sample(0).never_loop().attenuation(15).level(254));
    b.tones.push_back(TestTone().sample(0).never_loop().attenuation(15).level(254).transpose(12));
    TestGroup g;
    g.group = 1;
    std::vector<uint8_t> e;
    test_note(e, 0, 0, 127, GAP_MS);
    test_note(e, 0, 1, 127, 100);
    e.push_back(0xFF);
    g.sequences = {e};
    TestGroup silent;
    silent.group = 2;
    std::vector<uint8_t> wait;
    test_note(wait, 0, 0, 0, 300);
    wait.push_back(0xFF);
    silent.sequences = {wait};
    b.groups = {g, silent};
    return b.build();
}

bool log_has(const char* text) {
    log_flush();
    return test_log_text().find(text) != std::string::npos;
}

bool wait_for_log(const char* text, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (log_has(text)) return true;
        snd_sleep_ms(10);
    }
    return false;
}

// The output thread, held open from its start so that its id stays its own.
HANDLE output_thread;

int start_output(const char* log) {
    test_log_open(strcmp(log, "-") == 0 ? test_temp_dir() + "\\port.log" : std::string(log));
    snd_init(nullptr, 1);
    if (!wait_for_log("sound: ", 10000)) {
        printf("no output line in the log\n");
        return 0;
    }
    output_thread = OpenThread(SYNCHRONIZE, FALSE, __atomic_load_n(&snd_output_thread_id, __ATOMIC_ACQUIRE));
    return 1;
}

// Stops the output; 1 when its thread had ended by the time the stop returned: one still on its
// way out as the process exits can make the exit fault under Wine.
int stop_output(void) {
    snd_output_stop();
    int ended = output_thread && WaitForSingleObject(output_thread, 0) == WAIT_OBJECT_0;
    if (!ended) printf("the output thread was still running when the stop returned\n");
    return ended;
}

int play_tone(const char* log) {
    if (!start_output(log)) return 1;
    if (!log_has("sound: WASAPI output, ")) {
        printf("the output did not open:\n%s", test_log_text().c_str());
        return 1;
    }
    std::vector<uint8_t> bank = tone_bank();
    snd_build_bank(bank.data(), bank.size(), 3);
    snd_sleep_ms(300);
    if (!snd_handle_message(test_start_word(0, 1, 0))) {
        printf("the sequence did not start\n");
        return 1;
    }
    snd_sleep_ms(2500);
    snd_report();
    log_flush();
    printf("%s", test_log_text().c_str());
    return stop_output() ? 0 : 1;
}

// Runs of sound: first and last loud frame of each, split at silences of 10 ms or more.
struct Run {
    size_t first, last;
    double hertz;
};

std::vector<Run> runs_of(const std::vector<int16_t>& left) {
    std::vector<Run> runs;
    size_t quiet = 0;
    bool in = false;
    for (size_t i = 0; i < left.size(); i++) {
        bool loud = abs(left[i]) > 300;
        if (loud && !in) runs.push_back({i, i, 0.0});
        if (loud) {
            in = true;
            runs.back().last = i;
            quiet = 0;
        } else if (in && ++quiet > 441) {
            in = false;
        }
    }
    for (Run& r : runs) {
        int crossings = 0;
        for (size_t i = r.first + 1; i <= r.last; i++)
            crossings += (left[i - 1] < 0) != (left[i] < 0);
        r.hertz = crossings / 2.0 * 44100.0 / (double)(r.last - r.first + 1);
    }
    return runs;
}

int analyze(const char* path) {
    std::vector<uint8_t> raw = test_read_file(path);
    std::vector<int16_t> left(raw.size() / 4), right(raw.size() / 4);
    for (size_t i = 0; i < left.size(); i++) {
        left[i] = (int16_t)(raw[4 * i] | raw[4 * i + 1] << 8);
        right[i] = (int16_t)(raw[4 * i + 2] | raw[4 * i + 3] << 8);
    }
    std::vector<Run> runs = runs_of(left);
    printf("recorded %zu frames, %zu runs of sound\n", left.size(), runs.size());
    for (const Run& r : runs) {
        printf("  frames %zu to %zu (%zu), %.1f Hz\n", r.first, r.last, r.last - r.first + 1, r.hertz);
    }
    if (runs.size() != 2) return 1;
    auto close_to = [](double got, double want, double share) { return fabs(got - want) <= want * share; };
    const double hz = 44100.0 / PERIOD;
    int ok = close_to(runs[0].hertz, hz, 0.02) && close_to(runs[1].hertz, 2 * hz, 0.02) &&
             close_to((double)(runs[0].last - runs[0].first + 1), TONE_FRAMES, 0.02) &&
             close_to((double)(runs[1].last - runs[1].first + 1), TONE_FRAMES / 2.0, 0.02) &&
             close_to((double)(runs[1].first - runs[0].first), GAP_MS * 44.1, 0.02);
    for (size_t i = 0; i < left.size(); i++) {
        if (left[i] != right[i]) {
            printf("left and right differ at frame %zu\n", i);
            return 1;
        }
    }
    printf(ok ? "pitch, lengths and gap as played\n" : "not what was played\n");
    return ok ? 0 : 1;
}

int device(const char* log) {
    if (!start_output(log)) return 1;
    snd_sleep_ms(1000);
    snd_report();
    log_flush();
    printf("%s", test_log_text().c_str());
    int ok = log_has("sound: WASAPI output, ") && log_has(" frames of buffer (") &&
             log_has("sound output: refilled ") && snd_output_stats.refills > 0;
    return stop_output() && ok ? 0 : 1;
}

int own_clock(const char* log) {
    if (!start_output(log)) return 1;
    printf("%s", test_log_text().c_str());
    if (!log_has("sound: no output device (the game's sounds go on unheard until one is the default)"))
        return 1;
    std::vector<uint8_t> bank = tone_bank();
    snd_build_bank(bank.data(), bank.size(), 3);
    uint32_t serial = snd_handle_message(test_start_word(0, 2, 0));
    if (!serial || !snd_rollback_is_playing(serial)) {
        printf("the waiting sequence did not start\n");
        return 1;
    }
    for (int waited = 0; waited < 10000; waited += 10) {
        if (!snd_rollback_is_playing(serial)) {
            printf("the sequence's 300 ms went by on the output's own clock\n");
            snd_report();
            return log_has("sound output: refilled") ? 1 : 0;
        }
        snd_sleep_ms(10);
    }
    printf("the sequence never moved on\n");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        printf("usage: snd_output_probe tone|analyze|device|clock <file>\n");
        return 2;
    }
    if (strcmp(argv[1], "tone") == 0) return play_tone(argv[2]);
    if (strcmp(argv[1], "analyze") == 0) return analyze(argv[2]);
    if (strcmp(argv[1], "device") == 0) return device(argv[2]);
    if (strcmp(argv[1], "clock") == 0) return own_clock(argv[2]);
    return 2;
}
