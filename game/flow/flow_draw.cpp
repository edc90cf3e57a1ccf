// The game flow's small helpers of drawing and music records.
#include "game/flow/flow.h"
#include "draw/front_end.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include <string.h>

namespace {

enum : uint32_t {
    MUSIC_RECORD_FLAG = 109,
    MUSIC_RECORD_STATE = 96,
};

uint32_t scaled(float c) {
    return uint32_t(draw_float_to_int(c * 255.0f));
}

uint32_t clamped(float c) {
    const int32_t v = draw_float_to_int(c * 255.0f);
    return v < 0 || v > 255 ? 255u : uint32_t(v);
}

} // namespace

void flow_set_sprite_filter(int32_t n) {
    PolygonContext* context = reinterpret_cast<PolygonContext*>(gmem_sprite_source());
    if (context) context->filter = n;
}

void flow_sprite_corners(const SpriteRequest* request, float hw, float hh, float sine, float cosine,
                         float x[4], float y[4]) {
    int32_t ex = int32_t(request->flags & 3), ey = int32_t((request->flags >> 2) & 3);
    if ((request->flags & 0xF) == 0) ex = ey = 1;
    const float dx[4] = {float(1 - ex) * hw, float(3 - ex) * hw, float(3 - ex) * hw, float(1 - ex) * hw};
    const float dy[4] = {float(1 - ey) * hh, float(1 - ey) * hh, float(3 - ey) * hh, float(3 - ey) * hh};
    for (int i = 0; i < 4; ++i) {
        x[i] = request->x + dx[i] * cosine + dy[i] * sine;
        y[i] = request->y - dx[i] * sine + dy[i] * cosine;
    }
}

uint32_t flow_pack_colour(float a, float r, float g, float b) {
    return scaled(a) << 24 | scaled(r) << 16 | scaled(g) << 8 | scaled(b);
}

uint32_t flow_pack_colour_clamped(float a, float r, float g, float b) {
    return clamped(a) << 24 | clamped(r) << 16 | clamped(g) << 8 | clamped(b);
}

uint32_t flow_unit_to_byte(float f) {
    float v = f * 255.0f;
    if (v >= 2147483648.0f) v -= 4294967296.0f;
    const int32_t byte = draw_float_to_int(v);
    return byte < 0 || byte > 255 ? 255u : uint32_t(byte);
}

uint8_t* flow_music_record_flag(uint32_t reference, int value) {
    uint8_t* record = deref(reference);
    if (record) record[MUSIC_RECORD_FLAG] = uint8_t(value);
    return record;
}

int flow_music_record_state(uint32_t reference) {
    const uint8_t* record = deref(reference);
    if (!record) return 0;
    int16_t state;
    memcpy(&state, record + MUSIC_RECORD_STATE, 2);
    return state;
}
