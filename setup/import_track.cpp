// The game's ADX music made from the collection's Ogg Vorbis tracks (see import_internal.h).
#include "setup/import_internal.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "setup/adx.h"

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace {

// Makes one ADX music file from an Ogg Vorbis track: it finds, loads and decodes the source,
// resamples each channel from an assumed 48000 Hz, applies the recipe's shift and gain through a
// soft limiter, and encodes the result between the head and tail stored in the recipe. The recipe
// and the reporting of failures are shared through the importer's state; the buffers belong to a
// single call.
const double SOURCE_RATE = 48000.0; // the collection's tracks, whatever their heads say
const double KNEE = 29490.3;        // the soft limiter bends peaks above this
const double BEND = 3276.7;

} // namespace

int16_t import_track_sample(double y) {
    const double magnitude = fabs(y);
    // Up to the knee samples pass unchanged. Above it tanh starts with slope 1, so there is no
    // corner, and KNEE + BEND = 32767 is the ceiling: 40000 becomes about 32756.
    if (magnitude > KNEE) y = (y < 0 ? -1.0 : 1.0) * (KNEE + BEND * tanh((magnitude - KNEE) / BEND));
    const double r = floor(y + 0.5);
    return int16_t(r < -32768.0 ? -32768 : r > 32767.0 ? 32767 : int(r));
}

namespace {

// Frees whatever has been filled in when the call ends, so an early return needs no cleanup. The
// pointers must start null, as free() ignores null.
struct TrackBuffers {
    uint8_t* file = nullptr;
    short* decoded = nullptr;
    float* source = nullptr;
    float* resampled = nullptr;
    int16_t* interleaved = nullptr;
    uint8_t* output = nullptr;
    ~TrackBuffers() {
        free(file);
        free(decoded);
        free(source);
        free(resampled);
        free(interleaved);
        free(output);
    }
};

} // namespace

void import_make_track(const RecipeItem* item) {
    RecipeTrack t;
    import_recipe_track(&import_state.recipe, item, &t);
    const uint64_t size = item->output_size;
    // A rate of 0 would divide the resampling ratio by zero, and a head length beyond the
    // stored head would copy bytes that are not the head's.
    if (t.rate == 0 || t.head_length > t.stored_head || size > IMPORT_FILE_MAX) {
        import_fail(item->name, "its settings");
        return;
    }
    wchar_t path[IMPORT_PATH_MAX];
    if (!import_find_track_file(t.source, path)) {
        import_fail(item->name, "its track is missing");
        return;
    }
    TrackBuffers b;
    size_t file_size = 0;
    b.file = import_load_file(path, &file_size);
    if (!b.file) {
        import_fail(item->name, "its track cannot be read");
        return;
    }
    int channels = 0, rate = 0;
    const int count = stb_vorbis_decode_memory(b.file, int(file_size), &channels, &rate, &b.decoded);
    // The size test guarantees room for the head and the frames before anything is written to the
    // output.
    if (count <= 0 || uint32_t(channels) != t.channels || (channels != 1 && channels != 2) ||
        size < uint64_t(t.head_length) + t.frame_bytes) {
        import_fail(item->name, "its track cannot be decoded");
        return;
    }
    free(b.file);
    // Cleared so that the destructor does not free it a second time.
    b.file = nullptr;
    // 480000 decoded samples at a target rate of 44100 become 441000.
    const double length = floor(double(count) * double(t.rate) / SOURCE_RATE + 0.5);
    if (length < 1.0 || length > double(IMPORT_SAMPLES_MAX)) {
        import_fail(item->name, "its settings");
        return;
    }
    const uint32_t resampled_count = uint32_t(length);
    const uint64_t frames = t.frame_bytes / (uint64_t(channels) * ADX_FRAME_SIZE);
    uint64_t per_channel = t.samples_per_channel;
    if (per_channel > frames * ADX_FRAME_SAMPLES) per_channel = frames * ADX_FRAME_SAMPLES; // never encoded
    b.source = static_cast<float*>(malloc(sizeof(float) * size_t(count)));
    b.resampled = static_cast<float*>(malloc(sizeof(float) * resampled_count));
    // The extra element keeps a track of no samples from asking for zero bytes, where a null
    // result would look like a lack of memory.
    b.interleaved = static_cast<int16_t*>(calloc(size_t(per_channel * channels) + 1, sizeof(int16_t)));
    b.output = static_cast<uint8_t*>(calloc(size_t(size) + 1, 1));
    if (!b.source || !b.resampled || !b.interleaved || !b.output) {
        import_fail(item->name, "memory");
        return;
    }
    // The decoder's samples are interleaved, so each channel is pulled out, resampled alone and
    // woven back in; both float buffers are reused for the second channel.
    for (int c = 0; c < channels; c++) {
        for (int i = 0; i < count; i++)
            b.source[i] = float(b.decoded[int64_t(i) * channels + c]);
        import_resample(b.source, uint32_t(count), b.resampled, resampled_count);
        for (uint64_t k = 0; k < per_channel; k++) {
            // An offset of 100 puts 100 samples of silence ahead of the sound; -100 skips its
            // first 100. Past the resampled end there is silence too.
            const int64_t from = int64_t(k) - t.offset;
            const double y =
                from >= 0 && from < int64_t(resampled_count) ? double(b.resampled[from]) * t.gain : 0.0;
            b.interleaved[k * channels + c] = import_track_sample(y);
        }
    }
    memcpy(b.output, t.head, t.head_length);
    adx_encode(b.interleaved, uint32_t(per_channel), uint32_t(channels), t.k1, t.k2, uint32_t(frames),
               b.output + t.head_length);
    // The tail is copied whole or not at all; output bytes that nothing fills stay zero from
    // calloc.
    if (size >= uint64_t(t.head_length) + t.frame_bytes + t.tail_length)
        memcpy(b.output + t.head_length + t.frame_bytes, t.tail, t.tail_length);
    if (!import_write_output(item->name, b.output, size_t(size))) import_fail(item->name, "writing it");
}
