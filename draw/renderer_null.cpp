// The null renderer the tests open in place of the Vulkan one. It draws and
// shows nothing; uploads succeed and give the slot a stand-in texture object, so the texture
// path runs as it will with a real renderer.
#include "draw/renderer.h"
#include "draw/tex_slots.h"

int32_t paint_null_renderer_fails;

namespace {

uint8_t g_texture_object; // every uploaded slot's stand-in texture

int null_init(void*) {
    return paint_null_renderer_fails ? 0 : 1;
}
void null_resize(void) {}
int null_upload(ConvertedSlot* slot, const uint32_t*, uint32_t, uint32_t, uint32_t) {
    slot->texture = &g_texture_object;
    return 1;
}
void null_destroy(ConvertedSlot* slot) {
    slot->texture = nullptr;
}
int null_draw_frame(const DrawFrame*) {
    return 1;
}
int null_present(uint32_t, int) {
    return 1;
}
int null_refresh_timing(int64_t*, double*) {
    return 0;
}
int null_frame_done(void) {
    return 0;
}
int null_shown_yet(void) {
    return 1;
}
uint32_t* null_read(int32_t* width, int32_t* height) {
    *width = 0;
    *height = 0;
    return nullptr;
}
int null_compressed_upload(ConvertedSlot*, const void*, uint32_t, uint32_t, uint32_t) {
    return 0;
}
int null_compressed_supported(void) {
    return 0;
}

} // namespace

const RendererOps paint_null_renderer = {
    "null",
    null_init,
    null_resize,
    null_upload,
    null_destroy,
    null_draw_frame,
    null_present,
    null_refresh_timing,
    null_frame_done,
    null_shown_yet,
    null_read,
    null_read,
    null_read,
    null_compressed_upload,
    null_compressed_supported,
};
