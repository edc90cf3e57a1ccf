#pragma once
// The renderer's device tests: a window on the test run's X display, the Vulkan renderer
// opened on it through paint, builders of DrawFrames, PNG files of read-backs and X
// screenshots of the screen.
#include "draw/paint_frame.h"
#include "draw/renderer.h"
#include "draw/tex_slots.h"
#include "draw/vkr.h"
#include "draw/vkr_internal.h"
#include "runtime/gmem.h"
#include "shell/tests/host_fixtures.h"
#include <gtest/gtest.h>
#include <stdint.h>
#include <string>
#include <vector>

// Pixel bytes as the game picture holds them (R, G, B, A) or a window word (0xAARRGGBB).
struct Rgb {
    int r, g, b;
};
inline Rgb rgb_of_rgba(uint32_t bytes) {
    return Rgb{int(bytes & 0xFF), int((bytes >> 8) & 0xFF), int((bytes >> 16) & 0xFF)};
}
inline Rgb rgb_of_word(uint32_t word) {
    return Rgb{int((word >> 16) & 0xFF), int((word >> 8) & 0xFF), int(word & 0xFF)};
}
::testing::AssertionResult close_to(Rgb got, Rgb want, int tolerance);

// Builds one DrawFrame in console-free terms: positions are picture pixels.
struct FrameBuilder {
    std::vector<DrawVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawBatch> batches;
    FrameConstants constants = {};
    DrawFrame frame = {};
    FrameBuilder(int width, int height);
    // A rectangle of two triangles; colours ARGB; flags DRAW_VERTEX_*.
    void quad(float x0, float y0, float x1, float y1, uint32_t colour, uint32_t flags, int32_t blend = -1,
              int32_t slot = -1, int32_t filter = 0, int32_t late = 0, float u0 = 0, float v0 = 0,
              float u1 = 1, float v1 = 1, uint32_t offset_colour = 0);
    const DrawFrame* done(uint32_t clear_colour);
};

// Flags for an untextured, unfogged colour.
constexpr uint32_t PLAIN = 2u << DRAW_VERTEX_FOG_SHIFT;

// A window at the top left of the X screen, its client width x height, and the renderer
// opened on it with the picture height picture_height. Each test process opens one.
// managed: the window is one that Wine's X11 driver manages (as under a window manager)
// rather than the unmanaged kind the test prefix sets for every program. Only a managed
// window follows a resize made from the X side (xdotool): Wine ignores X configure events
// of unmanaged windows. It must be asked for before the process's first window (the driver
// reads the setting when it loads).
HWND vkr_test_window(int width, int height, int managed = 0);
int vkr_test_open(int width, int height, int picture_height, int managed = 0);
void vkr_test_pump(void);

// Draws frame (with the overlay layers set) through the renderer, presents it and reads the
// window back: width x height 0xAARRGGBB words, zeros of that size when the read fails.
std::vector<uint32_t> vkr_test_draw_and_read(const DrawFrame* frame, int width, int height);

// Writes width x height pixels (0xAARRGGBB words) as a PNG file.
int write_png(const std::string& path, const uint32_t* words, int width, int height);

// The X screen's pixels at (0, 0) of width x height as 0xFFRRGGBB words, taken by xwd and
// ImageMagick; empty when the screenshot cannot be taken.
std::vector<uint32_t> x_screenshot(int width, int height, const std::string& folder);
