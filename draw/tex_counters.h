#pragma once
// The texture conversions' counters and re-conversion rows: kept by the textures (textures/tex.h)
// and counted and read by the drawing's texture slots and statistics through draw_hooks.
#include <stdint.h>

// The conversions' counters, read by the frame loop's and the renderer's statistics. The
// HD-picture fields are kept by the HD picture module.
struct TexCounters {
    uint32_t converted; // uploads of converted pictures
    uint32_t hd_put_in; // HD pictures put in, borrowed ones included
    double hd_ms;       // getting HD pictures ready
    double convert_ms;  // converting
    // Why textures were converted.
    uint32_t never_seen, seen_again, let_go, new_pixels, new_colours;
    // The HD picture workers.
    int32_t workers_ran;
    uint32_t waits;
    double wait_ms;
    uint32_t made_in_frame;
    double all_in_memory_s;
    // The replacement pictures' reading.
    uint32_t from_cache, read_ahead;
    double read_ahead_ms;
    uint32_t frames_waited;
    double frames_wait_ms, read_in_frames_ms, png_ms, cleaning_ms, mipmap_upload_ms;
    uint64_t kept_peak_bytes;
};

// The re-conversion counts: 8192 rows found by open addressing on the identity (texture word
// x 64 + size bits). flag marks a texture let go when the slot table was full.
enum : uint32_t { TEX_RECONVERSION_ROWS = 8192 };
struct TexReconversionRow {
    uint64_t identity_plus_1; // 0: a free row
    uint32_t count;
    uint8_t flag;
};
