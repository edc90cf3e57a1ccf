// How fast the mixer runs with every voice busy and stereo ADX music playing: frames mixed per
// second of this thread's processor time (real time needs 44100), the longest pass of 4096
// frames and the longest hold of the sound lock inside it (the mixer's own measure), and how
// long snd_handle_message takes on the main thread while the output thread mixes. Prints its
// figures; asserts nothing.
#include "base/bench/bench_smoke.h"
#include "sound/tests/snd_test_support.h"

#include <windows.h>
#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

static double now_ms(void) {
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * 1e3 / double(frequency.QuadPart);
}

static double thread_cpu_ms(void) {
    FILETIME created, ended, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
    auto ms = [](FILETIME f) { return double((uint64_t)f.dwHighDateTime << 32 | f.dwLowDateTime) / 1e4; };
    return ms(kernel) + ms(user);
}

// 48 looping voices over a level table and a long stereo ADX track that loops.
static void start_everything(void) {
    DtpkBuilder b;
    b.level_table.assign(128 * 128, 240);
    TestSampleData s;
    s.data = test_pcm16(test_sine(20000, 91.0, 6000.0));
    s.loop_start = 1000;
    s.loop_end = 19000;
    b.samples = {s};
    for (int i = 0; i < 4; i++) {
        b.tones.push_back(TestTone()
                              .sample(0)
                              .attenuation(13)
                              .level(200)
                              .pan((uint8_t)(0x02 + i))
                              .transpose((int8_t)(i - 2)));
    }
    TestGroup g;
    g.group = 1;
    std::vector<uint8_t> e;
    for (int i = 0; i < 48; i++)
        test_note(e, i & 15, i & 3, 100, i < 47 ? -1 : 600000);
    g.sequences = {e};
    b.groups = {g};
    std::vector<uint8_t> image = b.build();
    snd_build_bank(image.data(), image.size(), 3);
    snd_handle_message(test_control_word(3, 5, 0x07, 90));
    snd_handle_message(test_start_word(0, 1, 0));

    AdxBuilder music;
    music.channels = 2;
    music.loop = 1;
    music.loop_start = 0;
    music.loop_end = 44100 * 10;
    music.add_random_frames(44100 * 10 / 32 + 1, 3);
    std::vector<uint8_t> adx = music.build();
    uint8_t* copy = (uint8_t*)malloc(adx.size());
    memcpy(copy, adx.data(), adx.size());
    snd_lock();
    snd_music_open_adx("BENCH.ADX", copy, adx.size(), 0.0);
    snd_unlock();
}

int main(void) {
    test_log_open(test_temp_dir() + "\\port.log");
    snd_init(nullptr, 0);
    start_everything();
    int voices = 0;
    for (const SoundVoice& v : snd_module.voices)
        voices += v.active;
    printf("voices playing: %d; music: %s, %u channels\n", voices,
           snd_module.music.playing ? "playing" : "stopped", snd_module.music.channels);

    std::vector<int16_t> out(2 * SND_CHUNK);
    const uint64_t seconds = uint64_t(bench_count(60, 1));
    double longest = 0.0, cpu_start = thread_cpu_ms(), wall_start = now_ms();
    for (uint64_t done = 0; done < seconds * SND_RATE; done += SND_CHUNK) {
        double t = now_ms();
        snd_mix(out.data(), SND_CHUNK);
        longest = std::max(longest, now_ms() - t);
    }
    double cpu = thread_cpu_ms() - cpu_start, wall = now_ms() - wall_start;
    double per_cpu_second = (double)(seconds * SND_RATE) / (cpu / 1000.0);
    printf("mixed %llu s of sound in %.0f ms of processor time (%.0f ms elapsed)\n",
           (unsigned long long)seconds, cpu, wall);
    printf("frames mixed per processor second: %.0f (%.0f times real time)\n", per_cpu_second,
           per_cpu_second / (double)SND_RATE);
    printf("longest pass of %u frames: %.3f ms; longest hold of the sound lock in it (%u frames a hold): "
           "%.3f ms\n",
           SND_CHUNK, longest, SND_HOLD_FRAMES,
           (double)snd_mix_longest_hold * 1000.0 / (double)snd_counter_frequency());

    // The main thread's words while the output thread mixes (on its own clock without a device,
    // else into the device's buffer).
    snd_mix_longest_hold = 0;
    snd_init(nullptr, 1);
    Sleep(DWORD(bench_count(500, 20)));
    std::vector<double> waits;
    const int words = bench_count(20000, 100);
    for (int i = 0; i < words; i++) {
        double t = now_ms();
        snd_handle_message(test_control_word(3, i & 15, 0x07, 100 + (i & 15)));
        waits.push_back(now_ms() - t);
        if (i % 20 == 0) Sleep(1);
    }
    std::sort(waits.begin(), waits.end());
    const double output_hold = (double)snd_mix_longest_hold * 1000.0 / (double)snd_counter_frequency();
    double sum = 0.0;
    for (double w : waits)
        sum += w;
    printf("snd_handle_message while the output thread runs: mean %.4f ms, 99%% %.4f ms, longest %.3f ms "
           "(%zu words); the output thread's longest hold of the lock %.3f ms\n",
           sum / waits.size(), waits[waits.size() * 99 / 100], waits.back(), waits.size(), output_hold);
    printf("output: %u refills so far (none: no device, the output mixes on its own clock)\n",
           snd_output_stats.refills);
    snd_output_stop();
    return 0;
}
