#pragma once
// The renderer's operations table and what paint and the rest of the program reach the
// graphics card through: the opening of the renderer on the main window, the sizes paint and
// the renderer share, the 27 overlay layers laid over or under the game's picture, the calls
// the frame loop makes, the present statistics and the port's plain textures. Every wrapper
// is safe before the renderer opens and then answers 0 (or null, or does nothing). Main
// thread only.

#include <stdint.h>

struct ConvertedSlot;
struct DrawFrame;
struct UiDrawList;

// The renderer's operations, in their fixed slot order (slot 1 is init). A texture upload
// that answers 1 leaves the slot's renderer texture set (the renderer's object); destroy lets
// it go and clears it.
struct RendererOps {
    const char* name;
    int (*init)(void* window); // 1: the backend opened on the window
    void (*resize)(void);      // the window or picture size changed
    int (*texture_upload)(ConvertedSlot* slot, const uint32_t* pixels, uint32_t width, uint32_t height,
                          uint32_t levels); // pixels with their level chain, bytes R, G, B, A
    void (*texture_destroy)(ConvertedSlot* slot);
    int (*draw_frame)(const DrawFrame* frame);
    int (*present)(uint32_t vsync, int keep_mode);          // 1 when the picture was handed over
    int (*refresh_timing)(int64_t* moment, double* period); // counter counts; 1 when known and even
    int (*frame_done)(void); // 1 while the card still works on the frame before last
    int (*shown_yet)(void);  // 1 when the last picture was shown (or that cannot be known)
    uint32_t* (*read_game_picture)(int32_t* width, int32_t* height); // RGBA; the caller frees
    uint32_t* (*read_window)(int32_t* width, int32_t* height);       // 0xAARRGGBB; the caller frees
    uint32_t* (*read_panel_target)(int32_t* width,
                                   int32_t* height); // premultiplied; null without late batches
    int (*compressed_upload)(ConvertedSlot* slot, const void* blocks, uint32_t width, uint32_t height,
                             uint32_t levels); // not used in this system
    int (*compressed_supported)(void);         // not acted on
    // Overlay layer n (0..26) drawn alone over transparent black at its list's canvas size:
    // premultiplied 0xAARRGGBB, the caller frees; null when the layer is not shown or it failed.
    uint32_t* (*read_layer)(int32_t layer, int32_t* width, int32_t* height);
};

// The backend paint_open_renderer opens: the Vulkan renderer (vkr_renderer, draw/vkr.h). Point
// it at another table before opening (the tests' recording or null renderer).
extern const RendererOps* paint_backend;

// The open renderer's table, null until paint_open_renderer succeeded.
const RendererOps* paint_renderer(void);

// The routine paint_run calls at a frame's end: paint_frame once the renderer is open.
extern int (*paint_routine)(void);

// The sizes paint and the renderer share.
struct WindowMetrics {
    int32_t window_width, window_height; // the client size, each at least 1
    int32_t picture_height_setting;      // 0: follow the window; else a fixed height
    int32_t integer_scaling;             // whole multiples of the picture only
    int32_t picture_height;              // at least 240
    int32_t picture_width;               // picture height x 4 / 3
    int32_t measured;                    // 1 after the first measure
};
extern WindowMetrics paint_metrics;

// Opens the renderer (paint_backend) on the window with the picture height setting: 1 on
// success (the table published, paint installed), 0 when it cannot open ("renderer: Vulkan is
// not available").
int paint_open_renderer(void* window, int32_t picture_height_setting);

// Measures the window's client size into paint_metrics (paint_measure_client for a client
// size), paint_resize also tells the renderer.
void paint_measure_window(void);
void paint_measure_client(int32_t client_width, int32_t client_height);
void paint_resize(void);
void paint_set_picture_height(int32_t height);
void paint_set_integer_scaling(int32_t on);
void paint_window_size(int32_t* width, int32_t* height);
double paint_render_scale(void);
void paint_game_picture_rect(int32_t* x, int32_t* y, int32_t* w, int32_t* h);
const char* paint_renderer_name(void);

// Paints the last frame again (the previous frame lists).
void paint_repaint(void);

// ---- Overlay layers: pictures laid over or under the game's picture.
enum : uint32_t {
    OVERLAY_WINDOW = 0,
    OVERLAY_CORNER = 1,
    OVERLAY_PLACED_FIRST = 2, // 2..23: placed layers 0..21
    OVERLAY_ONLINE = 24,
    OVERLAY_OVER = 25,
    OVERLAY_WALLPAPER = 26,
    OVERLAY_LAYERS = 27,
    PLACED_LAYERS = 22,
    LAYER_PICTURES = 4,
};

// The layers' setters. A picture stays its setter's and must stay valid while set.
void paint_set_window_layer(UiDrawList* picture, int shown);
void paint_set_corner_layer(UiDrawList* picture, int shown);
// anchor 0-6, height position in thousandths of the game picture's rectangle, vertical
// alignment 0 top, 1 middle, 2 bottom. n outside 0..21 is ignored.
void paint_set_placed_layer(int32_t n, UiDrawList* picture, int shown, int32_t anchor, int32_t position,
                            int32_t alignment);
void paint_set_online_layer(UiDrawList* picture, int shown);
void paint_set_over_layer(UiDrawList* picture, int shown);
// The window layer's extra pictures, each drawn blurred by its radius, moved down by its offset
// (pixels) and at its opacity: a count of 0 or less clears them, else the first min(count, 4)
// entries are copied.
void paint_set_layer_pictures(int32_t count, UiDrawList* const* pictures, const float* blur_radii,
                              const float* offsets, const float* opacities);
int32_t paint_layer_picture_count(void);
UiDrawList* paint_layer_picture(int32_t n, float* blur, float* offset, float* opacity);

// Layer n (0..26) when it is to be drawn, with its rectangle in the window; else null.
UiDrawList* paint_overlay_layer(int32_t n, int32_t* x, int32_t* y, int32_t* w, int32_t* h);

// Where placed layer n (0..21) goes in the window.
void paint_place_layer(int32_t n, int32_t* x, int32_t* y, int32_t* w, int32_t* h);

// Paint's panel mode: 0, 1 or 2 (other values are ignored).
void paint_set_panel_mode(int32_t mode);

// Copies min(count, max) late triangles of panel n (0..7) as doubles, three x values a
// triangle into xs and three y values into ys; 0 for another n.
int32_t paint_panel_triangles(int32_t n, double* xs, double* ys, int32_t max);

// ---- The frame loop's renderer calls (0 without a renderer).
void paint_present(int vsync); // negative: present again without changing the present mode
int paint_refresh_timing(int64_t* moment, double* period);
double paint_refresh_period_ms(void); // the renderer's measure, else 1000 / the monitor's rate
int paint_gpu_busy(void);
int paint_picture_shown(void);
uint32_t* paint_read_window(int32_t* width, int32_t* height);
uint32_t* paint_read_panels(int32_t* width, int32_t* height);
// Writes overlay layer n's picture to path (durably): width u32, height u32, then its 32-bit
// premultiplied 0xAARRGGBB pixels. 1 when written; 0 (with a log line) without a renderer
// that reads layers, when the layer is not shown or the write failed.
int paint_save_raw_layer(int32_t layer, const char* path);

// ---- Present statistics.
struct PresentStatistics {
    uint32_t refresh_bins[8]; // by min(refreshes, 7); bin 0 is never counted
    uint32_t long_frames;     // frames that stayed longer than expected
    uint32_t frame_lines;     // lines logged about single frames (at most 2000)
    uint32_t latency_count;
    double latency_sum_ms, latency_least_ms, latency_most_ms;
};
extern PresentStatistics paint_present_statistics;

void paint_note_refreshes_shown(uint32_t refreshes, uint32_t expected);
void paint_note_input_latency(double ms);
void paint_log_statistics(void);
double paint_picture_time_ms(void);
// The performance counter in ms (any thread).
double paint_clock_ms(void);

// ---- Textures.
// A renderer is open and the HD replacement pictures are switched on.
int paint_replacements_active(void);
// An 8 x 8 opaque white (white != 0) or black texture's id (a port picture's texture word),
// made on first use and kept; 0 when it cannot be made (the next call tries again).
uint32_t paint_plain_texture(int white);

// Forgets the open renderer, the layers and the statistics, and leaves no backend chosen (for
// tests, which choose theirs).
void paint_reset_renderer_for_tests(void);
