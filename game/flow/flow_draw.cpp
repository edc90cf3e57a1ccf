// The game flow's small helpers of drawing: colour packing and the sprites' corners and filter.
#include "game/flow/flow.h"
#include "draw/front_end.h"
#include "runtime/gmem.h"
#include "base/log.h"

namespace {

// Takes 0 to 1 and gives 0 to 255. Nothing is clamped, so a value outside that range would set
// bits in the neighbouring channels once shifted.
uint32_t scaled(float c) {
    return uint32_t(draw_float_to_int(c * 255.0f));
}

// The text blend's identity table (0-3).
const int32_t TEXT_BLENDS[4] = {0, 1, 2, 3};

} // namespace

// The first argument lands in the top byte: 1, 1, 0, 0 gives 0xFFFF0000.
uint32_t draw_colour_from_floats(float a, float r, float g, float b) {
    return scaled(a) << 24 | scaled(r) << 16 | scaled(g) << 8 | scaled(b);
}

void draw_set_text_blend(int32_t n) {
    // Keeps the index inside the four entries; the static count lets the message out once per run,
    // not on each frame.
    if (n < 0 || n > 3) {
        static int logged;
        if (!logged++) log_line("drawing: no text blend %d; the last one taken", int(n));
        n = 3;
    }
    PolygonContext* context = reinterpret_cast<PolygonContext*>(gmem_sprite_source());
    if (context) context->filter = TEXT_BLENDS[n];
}

void sprite_corners(const SpriteRequest* request, float hw, float hh, float sine, float cosine, float x[4],
                    float y[4]) {
    // Two bits for each axis say where the request's point lies: 1 puts it on the low edge, 2 on
    // the centre, 3 on the high edge. With hw 16, 1 spans 0 to 32, 2 spans -16 to 16 and 3 spans
    // -32 to 0. All four bits clear counts as 1 on both axes.
    int32_t ex = int32_t(request->flags & 3), ey = int32_t((request->flags >> 2) & 3);
    if ((request->flags & 0xF) == 0) ex = ey = 1;
    const float dx[4] = {float(1 - ex) * hw, float(3 - ex) * hw, float(3 - ex) * hw, float(1 - ex) * hw};
    const float dy[4] = {float(1 - ey) * hh, float(1 - ey) * hh, float(3 - ey) * hh, float(3 - ey) * hh};
    for (int i = 0; i < 4; ++i) {
        // Turns each offset about the request's point, not the sprite's centre. With sine 1 and
        // cosine 0, an offset of (10, 0) becomes (0, -10).
        x[i] = request->x + dx[i] * cosine + dy[i] * sine;
        y[i] = request->y - dx[i] * sine + dy[i] * cosine;
    }
}

uint32_t colour_channel_byte(float f) {
    float v = f * 255.0f;
    // 2^31 and above does not fit a signed 32-bit integer; taking off 2^32 makes such a value
    // negative, which then ends as 255.
    if (v >= 2147483648.0f) v -= 4294967296.0f;
    const int32_t byte = draw_float_to_int(v);
    // Both ends go to 255, negatives included: -0.5 gives 255, not 0.
    return byte < 0 || byte > 255 ? 255u : uint32_t(byte);
}

uint32_t colour_pack(float a, float b, float c, float d) {
    return colour_channel_byte(a) << 24 | colour_channel_byte(b) << 16 | colour_channel_byte(c) << 8 |
           colour_channel_byte(d);
}
