// ADX music: a start request names a file of the music folder; a reader thread reads it whole
// (never under the sound lock), the newest request's image is checked and kept, and the
// mixer decodes it on the output thread 32 samples a channel at a time with the standard
// ADX prediction, following the file's loop points. One track plays at a time.
#include "sound/snd_internal.h"

#include "base/bytes.h"
#include "base/file.h"
#include "base/log.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Loads a track in the background and decodes it while mixing. snd_music_start raises a generation
// number and hands a request to a reader thread; the finished image is opened only if that number
// is still current, so a later start or stop cancels a slow read. snd_music_open_adx then owns the
// image and sets up the decoder, and snd_music_mix pulls samples through snd_music_advance, which
// decodes a frame when the last one is used up. The image and decoder state change only under the
// sound lock, while pause, loop permission and gain are plain atomic words.
enum : uint32_t {
    ADX_HEADER_MIN = 48, // an image must be longer than this
    ADX_FRAME_BYTES = 18,
    ADX_SAMPLES_PER_FRAME = 32,
    ADX_RATE_MIN = 1000,
    ADX_RATE_MAX = 192000,
    MUSIC_READ_TRIES = 4,
    MUSIC_RETRY_MS = 50,
};
enum : int {
    MUSIC_QUIETEST = -989, // the lowest level in tenths of a decibel that still sounds
    MUSIC_SILENT = -999,   // the game's level for silence
};

// Far above any track of the game (a few megabytes each).
static const long MUSIC_FILE_MAX = 256L << 20;

// Allocated by snd_music_start and freed by the reader, which owns it from the moment it runs.
struct MusicRequest {
    uint32_t generation;
    char name[32];
};

static void snd_copy_name(char* to, const char* from) {
    // Clearing all 32 bytes first ends a cut name with a zero, and a null name becomes empty.
    memset(to, 0, 32);
    if (from) strncpy(to, from, SND_NAME_MAX);
}

void snd_music_reset(void) {
    SoundMusic& mu = snd_module.music;
    // Left at zero, these two would forbid looping and mute the music.
    snd_store_word(&mu.loop_allowed, 1);
    snd_store_float(&mu.gain, 1.0f);
}

uint8_t* snd_music_read_file(const char* name, uint64_t* length) {
    *length = 0;
    // A name from the game's tables, a state or a menu must name a file of the music folder and
    // nothing else.
    if (!file_name_is_plain(name)) {
        log_line("music: %s is not a file name of the music folder", name);
        return nullptr;
    }
    // The folder is copied under the lock so the slow file work below can run without it.
    char folder[SND_FOLDER_MAX + 1];
    snd_lock();
    memcpy(folder, snd_module.music_folder, sizeof folder);
    snd_unlock();
    char path[SND_FOLDER_MAX + 40];
    snprintf(path, sizeof path, "%s\\%s", folder, name);
    for (int attempt = 1; attempt <= (int)MUSIC_READ_TRIES; attempt++) {
        long size = 0, got = 0;
        unsigned long error = 0;
        uint8_t* data = nullptr;
        FILE* file = fopen(path, "rb");
        if (!file) {
            error = (unsigned long)_doserrno;
        } else {
            // If the seek or ftell fails, size is not positive, no data is read and the attempt
            // counts as failed. An empty file goes the same way.
            if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
            if (size > MUSIC_FILE_MAX) {
                fclose(file);
                log_line("music: %s is %ld bytes: too large to play", name, size);
                return nullptr;
            }
            if (size > 0 && fseek(file, 0, SEEK_SET) == 0) {
                data = (uint8_t*)malloc((size_t)size);
                if (data) {
                    got = (long)fread(data, 1, (size_t)size, file);
                    // A partial image is never handed on; it is dropped and the whole file read
                    // again after the pause.
                    if (got != size) {
                        free(data);
                        data = nullptr;
                    }
                }
            }
            fclose(file);
        }
        if (data) {
            if (attempt > 1) log_line("music: %s read at try %d", name, attempt);
            *length = (uint64_t)size;
            return data;
        }
        log_line("music: %s not read (try %d: %s %lu, %ld of %ld bytes)", name, attempt,
                 file ? "read short" : "not opened, Windows' error", error, got, size);
        if (attempt < (int)MUSIC_READ_TRIES) snd_sleep_ms(MUSIC_RETRY_MS);
    }
    return nullptr;
}

static unsigned snd_music_reader_thread(void* argument) {
    MusicRequest* request = (MusicRequest*)argument;
    uint64_t start = snd_counter();
    uint64_t length;
    uint8_t* image = snd_music_read_file(request->name, &length);
    double ms = (double)(snd_counter() - start) * 1000.0 / (double)snd_counter_frequency();
    snd_lock();
    SoundMusic& mu = snd_module.music;
    // Starts and stops change the number under this same lock. If track A took 5 and track B then
    // 6, A's late read finds 6 and frees its image. A failed read passes null on, which the opener
    // logs.
    if (request->generation == __atomic_load_n(&mu.generation, __ATOMIC_SEQ_CST)) {
        mu.pending_name[0] = 0;
        snd_music_open_adx(request->name, image, length, ms);
    } else {
        free(image);
    }
    snd_unlock();
    free(request);
    return 0;
}

void snd_music_start(const char* name) {
    MusicRequest* request = (MusicRequest*)calloc(1, sizeof(MusicRequest));
    // Without memory for the request the current track simply plays on.
    if (!request) return;
    if (!snd_module.initialised) snd_init(nullptr, 0);
    SoundMusic& mu = snd_module.music;
    snd_lock();
    snd_store_word(&mu.paused, 0);
    mu.ended = 0;
    // The old track falls silent now, not when the new file arrives; its image stays until the
    // next open frees it.
    mu.playing = 0;
    request->generation = __atomic_add_fetch(&mu.generation, 1, __ATOMIC_SEQ_CST);
    snd_copy_name(request->name, name);
    snd_copy_name(mu.pending_name, name);
    snd_unlock();
    // If no thread starts, the read runs here and blocks the caller. It takes the lock itself, so
    // this must follow the unlock.
    if (!snd_start_thread(snd_music_reader_thread, request)) snd_music_reader_thread(request);
}

void snd_music_stop(void) {
    if (!snd_module.initialised) return;
    SoundMusic& mu = snd_module.music;
    snd_lock();
    // Makes a read still under way discard its image, which would otherwise begin playing after
    // the stop. ended stays unset, as it marks a track that ran out by itself.
    __atomic_add_fetch(&mu.generation, 1, __ATOMIC_SEQ_CST);
    mu.pending_name[0] = 0;
    if (mu.playing) log_line("music: stop");
    mu.playing = 0;
    snd_unlock();
}

void snd_music_pause(int flag) {
    // The mixer returns before moving its place, so playback resumes where it stopped. Starting a
    // track clears the flag.
    snd_store_word(&snd_module.music.paused, flag ? 1 : 0);
}
void snd_music_loop_allowed(int flag) {
    // Read once per mix call. Without permission a looping track runs past its loop end towards
    // its last sample.
    snd_store_word(&snd_module.music.loop_allowed, flag ? 1 : 0);
}

void snd_music_level(int tenths_db) {
    // Tenths of a decibel divided by 200 give the power of ten for amplitude: -200 becomes 0.1.
    float gain = tenths_db < MUSIC_QUIETEST ? 0.0f
                 : tenths_db >= 0           ? 1.0f
                                            : (float)pow(10.0, tenths_db / 200.0);
    snd_store_float(&snd_module.music.gain, gain);
}

int snd_music_level_of_gain(float gain) {
    // Written as a negation so that NaN also gives silence. A gain of 0.5 gives -60.2, rounded to
    // -60.
    if (!(gain > 0.0f)) return MUSIC_SILENT;
    if (gain >= 1.0f) return 0;
    const long tenths = lround(200.0 * log10((double)gain));
    return tenths < MUSIC_QUIETEST ? MUSIC_SILENT : (int)tenths;
}

void snd_music_open_adx(const char* name, uint8_t* image, uint64_t length, double read_ms) {
    SoundMusic& mu = snd_module.music;
    // The caller holds the lock, as the mixer reads this image. The new one is owned from here on,
    // and freed below if it is refused.
    free(mu.image);
    mu.image = nullptr;
    mu.length = 0;
    mu.playing = 0;
    mu.ended = 0;
    uint32_t rate = image && length > ADX_HEADER_MIN ? bytes_be32(image + 8) : 0;
    // The decoder's fixed sizes rest on these checks: 18-byte frames, 4-bit samples, one or two
    // channels. The rate is also a divisor below.
    if (!image || length <= ADX_HEADER_MIN || bytes_be16(image) != 0x8000 || image[4] != 3 ||
        image[5] != ADX_FRAME_BYTES || image[6] != 4 || (image[7] != 1 && image[7] != 2) ||
        rate < ADX_RATE_MIN || rate > ADX_RATE_MAX) {
        free(image);
        log_line("music: cannot play %s", name);
        return;
    }
    uint32_t header = bytes_be16(image + 2);
    mu.image = image;
    mu.length = length;
    mu.data_offset = (uint64_t)header + 4;
    mu.frame_size = image[5];
    mu.channels = image[7];
    mu.rate = rate;
    mu.total_samples = bytes_be32(image + 12);
    uint32_t cutoff = bytes_be16(image + 16);
    const double pi = 3.14159265358979323846;
    double a = sqrt(2.0) - cos(2.0 * pi * cutoff / rate);
    double b = sqrt(2.0) - 1.0;
    double c = (a - sqrt((a + b) * (a - b))) / b;
    // Prediction weights with 12 fraction bits, from the header's cutoff. For 500 Hz at 44100 Hz c
    // is about 0.8953, giving 7334 and -3284; floor matters for the negative one, which a cast
    // would make -3283.
    mu.coefficient1 = (int32_t)floor(c * 8192.0);
    mu.coefficient2 = (int32_t)floor(c * c * -4096.0);
    mu.loops = image[18] == 3 && header + 4 >= 44 && bytes_be32(image + 24) != 0;
    mu.loop_start = mu.loops ? bytes_be32(image + 28) : 0;
    mu.loop_end = mu.loops ? bytes_be32(image + 36) : mu.total_samples;
    // Marks the frame as used up, so the first advance decodes frame 0.
    mu.position_in_frame = ADX_SAMPLES_PER_FRAME;
    mu.frame_index = 0;
    mu.phase = 0.0;
    mu.sample_index = 0;
    memset(mu.history, 0, sizeof mu.history);
    mu.playing = 1;
    snd_copy_name(mu.opened_name, name);
    log_line("music: %s, %u Hz, %u channels, %u samples%s (read in %.0f ms)", mu.opened_name, mu.rate,
             mu.channels, mu.total_samples, mu.loops ? ", loops" : "", read_ms);
}

int snd_adx_decode_frame(void) {
    SoundMusic& mu = snd_module.music;
    for (uint32_t c = 0; c < mu.channels; c++) {
        // Channels alternate frame by frame: in stereo, channel 1 of frame 10 is block 21, at 378
        // bytes into the data.
        uint64_t o = mu.data_offset + ADX_FRAME_BYTES * ((uint64_t)mu.channels * mu.frame_index + c);
        // A set top bit in a frame's first byte ends the stream, as does a frame that would pass
        // the image's end.
        if (o + ADX_FRAME_BYTES > mu.length || (mu.image[o] & 0x80)) return 0;
        const uint8_t* frame = mu.image + o;
        int32_t scale = ((frame[0] & 0x1F) << 8 | frame[1]) + 1;
        int32_t h1 = mu.history[c][0], h2 = mu.history[c][1];
        for (uint32_t j = 0; j < ADX_SAMPLES_PER_FRAME; j++) {
            uint8_t byte = frame[2 + j / 2];
            int32_t n = (j & 1) ? byte & 0xF : byte >> 4;
            // Four-bit two's complement, high half first: 0xF is -1 and 0x8 is -8.
            if (n >= 8) n -= 16;
            int32_t s = scale * n + ((mu.coefficient1 * h1 + mu.coefficient2 * h2) >> 12);
            // Clamped before entering the history, since the next prediction must build on the
            // value actually output.
            if (s < -32768) s = -32768;
            if (s > 32767) s = 32767;
            mu.decoded[c][j] = (int16_t)s;
            h2 = h1;
            h1 = s;
        }
        mu.history[c][0] = h1;
        mu.history[c][1] = h2;
    }
    // Lets the mixer read two channels in either case.
    if (mu.channels == 1) memcpy(mu.decoded[1], mu.decoded[0], sizeof mu.decoded[0]);
    mu.frame_index++;
    mu.position_in_frame = 0;
    return 1;
}

int snd_adx_loop_restart(void) {
    SoundMusic& mu = snd_module.music;
    // The loop start may lie inside a frame: sample 1000 is in frame 31, at place 8. The place is
    // set after decoding because snd_adx_decode_frame resets it to 0. The prediction history
    // carries over from the loop's end.
    mu.frame_index = mu.loop_start >> 5;
    if (!snd_adx_decode_frame()) return 0;
    mu.sample_index = mu.loop_start;
    mu.position_in_frame = mu.loop_start & 31;
    return 1;
}

// One source sample; 0 when the stream ended.
static int snd_music_advance(int loop) {
    SoundMusic& mu = snd_module.music;
    // Tested for each sample, because the loop can end in mid-frame; the sample at loop_end itself
    // is not played.
    if (loop && mu.sample_index >= mu.loop_end) {
        if (!snd_adx_loop_restart()) return 0;
    }
    if (mu.position_in_frame == ADX_SAMPLES_PER_FRAME) {
        int decoded = mu.sample_index < mu.total_samples && snd_adx_decode_frame();
        // If the data runs out before the loop end, a looping track still tries its loop start
        // before giving up.
        if (!decoded && !(loop && snd_adx_loop_restart())) return 0;
    }
    mu.current_left = mu.decoded[0][mu.position_in_frame];
    mu.current_right = mu.decoded[1][mu.position_in_frame];
    mu.position_in_frame++;
    mu.sample_index++;
    return 1;
}

void snd_music_mix(int32_t* sums, uint32_t frames) {
    SoundMusic& mu = snd_module.music;
    if (!mu.playing || snd_load_word(&mu.paused) || !mu.image) return;
    const float gain = snd_load_float(&mu.gain);
    // A loop start at or after the end would restart on every sample, so such a track plays
    // without looping.
    const int loop = mu.loops && snd_load_word(&mu.loop_allowed) && mu.loop_start < mu.loop_end;
    const double step = (double)mu.rate / (double)SND_RATE;
    for (uint32_t k = 0; k < frames; k++) {
        mu.phase += step;
        // The phase carries over between calls. At half the output rate each sample is held for
        // two frames; at higher rates several are consumed per frame, and none may be skipped
        // since each feeds the prediction.
        while (mu.phase >= 1.0) {
            mu.phase -= 1.0;
            if (!snd_music_advance(loop)) {
                mu.playing = 0;
                mu.ended = 1;
                mu.current_left = 0;
                mu.current_right = 0;
                return;
            }
        }
        sums[2 * k] += (int32_t)((float)mu.current_left * gain * 0.925f);
        sums[2 * k + 1] += (int32_t)((float)mu.current_right * gain * 0.925f);
    }
}
