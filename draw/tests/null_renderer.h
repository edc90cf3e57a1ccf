#pragma once
// The null renderer the tests open in place of the Vulkan one. It draws and shows nothing;
// uploads succeed and give the slot a stand-in texture object, so the texture path runs as it
// will with a real renderer. Set paint_null_renderer_fails and its opening fails. Header-only
// and never part of the program: the drawing, pacing, loop and textures tests share it.
#include "draw/renderer.h"
#include "draw/tex_slots.h"

inline int32_t paint_null_renderer_fails;

namespace null_renderer {

inline uint8_t g_texture_object; // every uploaded slot's stand-in texture

inline int null_init(void*) {
    return paint_null_renderer_fails ? 0 : 1;
}
inline void null_resize(void) {}
inline int null_upload(ConvertedSlot* slot, const uint32_t*, uint32_t, uint32_t, uint32_t) {
    slot->texture = &g_texture_object;
    return 1;
}
inline void null_destroy(ConvertedSlot* slot) {
    slot->texture = nullptr;
}
inline int null_draw_frame(const DrawFrame*) {
    return 1;
}
inline int null_present(uint32_t, int) {
    return 1;
}
inline int null_refresh_timing(int64_t*, double*) {
    return 0;
}
inline int null_frame_done(void) {
    return 0;
}
inline int null_shown_yet(void) {
    return 1;
}
inline uint32_t* null_read(int32_t* width, int32_t* height) {
    *width = 0;
    *height = 0;
    return nullptr;
}
inline int null_compressed_upload(ConvertedSlot*, const void*, uint32_t, uint32_t, uint32_t) {
    return 0;
}
inline int null_compressed_supported(void) {
    return 0;
}

} // namespace null_renderer

inline const RendererOps paint_null_renderer = {
    "null",
    null_renderer::null_init,
    null_renderer::null_resize,
    null_renderer::null_upload,
    null_renderer::null_destroy,
    null_renderer::null_draw_frame,
    null_renderer::null_present,
    null_renderer::null_refresh_timing,
    null_renderer::null_frame_done,
    null_renderer::null_shown_yet,
    null_renderer::null_read,
    null_renderer::null_read,
    null_renderer::null_read,
    null_renderer::null_compressed_upload,
    null_renderer::null_compressed_supported,
    nullptr,
};

// Forgets the open renderer (paint_reset_renderer_for_tests) and makes the null renderer the one
// paint_open_renderer opens, its opening allowed.
inline void null_renderer_choose(void) {
    paint_reset_renderer_for_tests();
    paint_backend = &paint_null_renderer;
    paint_null_renderer_fails = 0;
}
