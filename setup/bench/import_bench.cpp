// Speed of the collection import over a synthetic collection of a few hundred MB (copying and
// converting shown apart), of the resampler against real time (48 kHz to 44.1 kHz and to
// 22.05 kHz), and of the stereo ADX and the 4-bit ADPCM encoders against real time.
#include <windows.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "base/bench/bench_smoke.h"
#include "setup/adx.h"
#include "setup/import_internal.h"
#include "setup/import_sound.h"
#include "setup/tests/setup_test_support.h"

using namespace setup_test;

namespace {

// Seconds from the performance counter. The starting point is arbitrary, so only the difference
// between two calls means anything.
double now_s(void) {
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return double(t.QuadPart) / double(f.QuadPart);
}

// One progress report: the amount done and when it was told.
struct Stamp {
    uint64_t done;
    double at;
};
// The progress callback gets two numbers and no context pointer, so its reports are gathered in a
// global, which bench_import clears before the timed call.
std::vector<Stamp> g_stamps;
void on_progress(uint64_t done, uint64_t) {
    g_stamps.push_back({done, now_s()});
}

// Whole numbers from -10000 to 10000. The seed fixes the sequence, so runs can be compared with
// each other.
std::vector<float> noise(size_t n, uint32_t seed) {
    TestRandom random(seed);
    std::vector<float> out(n);
    for (float& v : out)
        v = float(int32_t(random.next() % 20001) - 10000);
    return out;
}

// Writes a collection to a temporary folder, imports it once under the clock, then uses the
// progress reports to split the time between copying and converting. Making the collection is not
// timed.
void bench_import(void) {
    ProgramFolder program;
    test_files::TempFolder source("kestrova"), destination("dest");
    TestCollection collection = standard_collection();
    // Disc files of 512 KB, half of each random and half runs, as a disc's files compress.
    TestRandom random(5);
    const size_t file_size = size_t(bench_count(512, 4)) * 1024;
    // The first seven disc files and the last keep what standard_collection gave them.
    for (uint32_t i = 7; i < collection.disc.size() - 1; i++) {
        std::vector<uint8_t> bytes(file_size);
        // The second half is runs of 64 equal bytes, and the value starts again from 0 after 256
        // runs.
        for (size_t k = 0; k < bytes.size(); k++)
            bytes[k] = k < bytes.size() / 2 ? uint8_t(random.next()) : uint8_t(k / 64);
        // The table size has to follow the new contents, as the sum of copied bytes below is taken
        // from it.
        collection.disc[i].table_size = uint32_t(bytes.size());
        collection.disc[i].bytes = bytes;
    }
    // Eight more tracks over a 60-second stereo source.
    const int long_seconds = bench_count(60, 1), long_tracks = bench_count(8, 1);
    // The two expressions parted by a bar are the left and right channels. The source is at 48000
    // Hz while the tracks are set up with 44100. If the command fails, the import is left out with
    // a message.
    if (unix_command("cd '" + test_files::unix_path(media_folder()) +
                     "' && ffmpeg -nostdin -v error -y -f lavfi -i "
                     "'aevalsrc=0.4*sin(2*PI*330*t)|0.3*sin(2*PI*523*t)+0.1*sin(2*PI*2900*t):s=48000:d=" +
                     std::to_string(long_seconds) + "' -c:a libvorbis -q:a 5 -f ogg long.ogg") != 0) {
        printf("import: ffmpeg could not make the long track\n");
        return;
    }
    const std::vector<uint8_t> long_track = media("long.ogg");
    // The tracks share the same source bytes but differ in name, source name and prefix, so each
    // is an entry of its own.
    for (int i = 0; i < long_tracks; i++) {
        char name[17], src[17];
        snprintf(name, sizeof name, "ADX_L%02d.BIN", i);
        snprintf(src, sizeof src, "l%02d", i);
        TestTrack t = adx_track(name, src, long_track, 2, 44100, 44100 * uint32_t(long_seconds));
        t.file_prefix = "0" + std::to_string(i);
        collection.recipe.tracks.push_back(t);
    }
    printf("import: writing the synthetic collection...\n");
    collection.write(source.path, program.path);
    // Adds up the disc files that are copied as they are. Searching backwards from position 0 can
    // match only at the start, so this leaves out names beginning with SND_ or ADX_, which are
    // counted with the converted part.
    uint64_t copied = 0;
    for (const TestDiscFile& f : collection.disc)
        if (f.name.rfind("SND_", 0) != 0 && f.name.rfind("ADX_", 0) != 0) copied += f.table_size;
    const uint64_t stored = test_read_file(source / "nativeDX11x64\\arc\\pc\\game_10.arc").size();
    wchar_t message[700];
    g_stamps.clear();
    const double start = now_s();
    const int result = import_collection(wide(source.path).c_str(), wide(destination.path).c_str(),
                                         on_progress, message, 700);
    const double end = now_s();
    if (result != IMPORT_DONE) {
        printf("import: failed (%d): %s\n", result, narrow(message).c_str());
        return;
    }
    // Copying ends with the last file written: its progress value is the packed bytes read and
    // every copied file's table size.
    double copy_end = start;
    uint64_t copy_value = 0;
    // The last report not above the copying total marks its end. With 100 packed and 300 copied,
    // reports of 250, 400 and 410 put the end at the 400. If no report qualifies, copy_value stays
    // 0 and the output says so.
    for (const Stamp& s : g_stamps)
        if (s.done <= stored + copied) {
            copy_end = s.at;
            copy_value = s.done;
        }
    // The converted part is not measured directly: it is what import_bytes_needed gives beyond the
    // copied files.
    const double total_mb = double(import_bytes_needed()) / 1048576.0;
    const double copy_mb = double(copied) / 1048576.0, made_mb = total_mb - copy_mb;
    printf("import: %.0f MB in %.2f s: %.1f MB/s (%.0f MB packed read)\n", total_mb, end - start,
           total_mb / (end - start), double(stored) / 1048576.0);
    printf("  unpacking, checking and copying: %.0f MB of disc files in %.2f s: %.1f MB/s%s\n", copy_mb,
           copy_end - start, copy_mb / (copy_end - start), copy_value ? "" : " (no progress seen)");
    printf("  converting and renaming: %.1f MB of banks and music (%u items) in %.2f s: %.1f MB/s\n", made_mb,
           unsigned(collection.recipe.banks.size() + collection.recipe.tracks.size()), end - copy_end,
           made_mb / (end - copy_end));
}

// Seconds of sound the resampler and the encoders take.
uint32_t sound_seconds(void) {
    return uint32_t(bench_count(60, 1));
}

// The output holds rate x seconds samples, the same length of sound as the source: 60 s is
// 2,880,000 samples in and 2,646,000 out at 44100 Hz. Buffers are made before the clock starts, so
// their cost is not counted.
void bench_resampler(void) {
    const uint32_t seconds = sound_seconds(), from = 48000 * seconds;
    const std::vector<float> source = noise(from, 3);
    for (uint32_t rate : {44100u, 22050u}) {
        std::vector<float> out(rate * seconds);
        const double start = now_s();
        import_resample(source.data(), from, out.data(), uint32_t(out.size()));
        const double took = now_s() - start;
        printf("resampler 48000 Hz to %u Hz: %u s of sound in %.3f s: %.0f times real time\n", rate, seconds,
               took, seconds / took);
    }
}

void bench_encoders(void) {
    const uint32_t seconds = sound_seconds(), rate = 44100, count = rate * seconds;
    std::vector<int16_t> stereo(2 * size_t(count));
    // The left channel's two sines add up to at most 15000, as much as the right channel's one, so
    // the 16-bit conversion can't overflow.
    for (uint32_t i = 0; i < count; i++) {
        stereo[2 * i] = int16_t(lrint(12000 * sin(i * 0.047) + 3000 * sin(i * 0.9)));
        stereo[2 * i + 1] = int16_t(lrint(15000 * sin(i * 0.021 + 0.5)));
    }
    int32_t k1, k2;
    adx_coefficients(500, rate, &k1, &k2);
    // Rounds up to whole frames: 2,646,000 samples need 82,688, and the encoder takes the 16
    // samples missing from the last one as 0.
    const uint32_t frames = (count + 31) / 32;
    std::vector<uint8_t> adx(size_t(frames) * 2 * ADX_FRAME_SIZE);
    double start = now_s();
    adx_encode(stereo.data(), count, 2, k1, k2, frames, adx.data());
    double took = now_s() - start;
    printf("ADX encoder, stereo %u Hz: %u s of sound in %.3f s: %.1f times real time\n", rate, seconds, took,
           seconds / took);
    // Both rates take samples from the front of the left channel without resampling. At 22050 Hz
    // that is its first half, so the index stays inside stereo.
    for (uint32_t bank_rate : {44100u, 22050u}) {
        const uint32_t n = bank_rate * seconds;
        std::vector<int16_t> mono(n);
        for (uint32_t i = 0; i < n; i++)
            mono[i] = stereo[2 * size_t(i)];
        // Two 4-bit codes share a byte. Both rates are even, so n is too and the halving loses
        // nothing.
        std::vector<uint8_t> adpcm(n / 2);
        start = now_s();
        import_encode_adpcm(mono.data(), n, adpcm.data());
        took = now_s() - start;
        printf("4-bit ADPCM encoder, mono %u Hz: %u s of sound in %.3f s: %.1f times real time\n", bank_rate,
               seconds, took, seconds / took);
    }
}

} // namespace

// The import comes last because it needs ffmpeg and can stop early; by then the other results are
// already printed.
int main(void) {
    bench_resampler();
    bench_encoders();
    bench_import();
    return 0;
}
