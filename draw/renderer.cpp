/*
 * Holds the paint side's shared state (the open operations table, the overlay layers, the window
 * and picture sizes, the statistics) and forwards the frame loop's requests to whichever renderer
 * was opened. paint_open_renderer measures the window, initialises the chosen backend and then
 * publishes its table; until then the wrappers find a null table and answer with their fallback.
 * Setters store layers in g_renderer, and paint_overlay_layer later turns each stored layer into a
 * rectangle computed from paint_metrics, so a resize needs no layer to be set again. Timing notes
 * gather in paint_present_statistics until paint_log_statistics writes them out.
 */
#include "draw/renderer.h"
#include "draw/capture.h"
#include "draw/paint_frame.h"
#include "draw/vkr.h"
#include "draw/vkr_stats.h"
#include "base/file.h"
#include "base/log.h"
#include "draw/draw_hooks.h"
#include "base/run_words.h"
#include "draw/tex_counters.h"
#include "ui/ui_draw_list.h"
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

struct Layer {
    UiDrawList* picture;
    int32_t shown;
    int32_t width, height;               // kept by the setter (placed layers: refreshed at every lookup)
    int32_t anchor, position, alignment; // placed layers only
};

// One of the window layer's extra pictures. The entry holds a borrowed pointer, and the entries
// are read through paint_layer_picture.
struct LayerPicture {
    UiDrawList* picture;
    float blur;
    float offset; // pixels down
    float opacity;
};

struct Renderer {
    const RendererOps* ops; // null until open
    void* window;
    Layer layers[OVERLAY_LAYERS];
    LayerPicture pictures[LAYER_PICTURES];
    int32_t picture_count;
    uint32_t panel_mode;
    uint32_t plain[2]; // black, white
};
Renderer g_renderer;

// STATISTICS_LIST_FULL leaves at least 40 bytes of the list free before another entry is added.
// The longest entry, with separator, eight hex digits, a two-digit number and a ten-digit count,
// takes 25 characters, so none is cut.
enum : uint32_t {
    FRAME_LINES = 2000,
    STATISTICS_LIST = 512,
    STATISTICS_LIST_FULL = 472,
    MOST_CONVERTED_SHOWN = 6,
};

int64_t counter_frequency(void) {
    static int64_t frequency;
    if (!frequency) {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        // A frequency of 0 is replaced by 1 because callers divide by the result; a nonzero value
        // also marks the query as done.
        frequency = f.QuadPart ? f.QuadPart : 1;
    }
    return frequency;
}

// The shown flag is forced to 0 without a picture, so a shown layer has one. The canvas size is
// copied here, so a later change of the canvas reaches the placed layers, which are refreshed at
// lookup, but not the corner layer until it is set again.
void keep_picture(Layer& layer, UiDrawList* picture, int shown) {
    layer.picture = picture;
    layer.shown = picture && shown;
    layer.width = picture ? picture->canvas_width : 0;
    layer.height = picture ? picture->canvas_height : 0;
}

void whole_window(int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
    *x = 0;
    *y = 0;
    *w = paint_metrics.window_width;
    *h = paint_metrics.window_height;
}

} // namespace

const RendererOps* paint_backend = &vkr_renderer;
int (*paint_routine)(void);
// Before any measure the window counts as 1 x 1 and the picture as 320 x 240, so divisions by the
// picture size are valid from the start. paint_reset_renderer_for_tests repeats these values and
// those of the statistics below; keep them equal.
WindowMetrics paint_metrics = {1, 1, 0, 0, 240, 320, 0};
// The least latency starts at 1e9 so that the first accepted sample replaces it.
PresentStatistics paint_present_statistics = {{}, 0, 0, 0, 0.0, 1e9, 0.0};

const RendererOps* paint_renderer(void) {
    return g_renderer.ops;
}

double paint_clock_ms(void) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // The count becomes a double before the multiplication, so the factor of 1000 cannot overflow
    // 64 bits.
    return double(now.QuadPart) * 1000.0 / double(counter_frequency());
}

// ---------------------------------------------------------------- opening and sizes

int paint_open_renderer(void* window, int32_t picture_height_setting) {
    g_renderer.window = window;
    paint_metrics.picture_height_setting = picture_height_setting;
    // The sizes are measured before init runs, so a backend can read paint_metrics while it opens.
    // The window must already be stored, since the measure reads it from g_renderer.
    paint_measure_window();
    const RendererOps* ops = paint_backend;
    if (!ops || !ops->init || !ops->init(window)) {
        log_line("renderer: Vulkan is not available");
        return 0;
    }
    // The table is published after init succeeded. During init, and after a failed one on a fresh
    // start, the wrappers still see no renderer.
    g_renderer.ops = ops;
    paint_routine = paint_frame;
    log_line("renderer: %s, picture %dx%d; HD pictures kept %s", ops->name, paint_metrics.picture_width,
             paint_metrics.picture_height, "as they are (no BC7 unless --blocks)");
    return 1;
}

// Derives the picture size from the client size and the height setting, clamping the window to 1 x
// 1 so that later divisions and rectangles never meet a zero window.
void paint_measure_client(int32_t client_width, int32_t client_height) {
    WindowMetrics& m = paint_metrics;
    m.window_width = client_width > 1 ? client_width : 1;
    m.window_height = client_height > 1 ? client_height : 1;
    int32_t height = m.picture_height_setting;
    // With setting 0 the picture is the largest 4:3 one that fits. A 1920 x 1080 client is wide
    // enough and gives height 1080, width 1440; for 1280 x 1024, 3840 is less than 4096, so the
    // width decides and the height is 960. The 64-bit products avoid overflow in the comparison.
    if (height == 0)
        height = int64_t(m.window_width) * 3 < int64_t(m.window_height) * 4 ? m.window_width * 3 / 4
                                                                            : m.window_height;
    m.picture_height = height > 240 ? height : 240;
    m.picture_width = m.picture_height * 4 / 3;
    m.measured = 1;
}

void paint_measure_window(void) {
    RECT r = {0, 0, 0, 0};
    // Without a window, or when the query fails, the rectangle is empty and the client counts as 1
    // x 1, which with setting 0 ends at the 320 x 240 minimum.
    if (!g_renderer.window || !GetClientRect(static_cast<HWND>(g_renderer.window), &r)) r = RECT{0, 0, 0, 0};
    paint_measure_client(r.right - r.left, r.bottom - r.top);
}

void paint_resize(void) {
    paint_measure_window();
    if (g_renderer.ops) g_renderer.ops->resize();
}

void paint_set_picture_height(int32_t height) {
    paint_metrics.picture_height_setting = height;
    // Before opening, the setting is merely stored; paint_open_renderer then overwrites it with
    // its own argument.
    if (!g_renderer.ops) return;
    paint_measure_window();
    g_renderer.ops->resize();
}

void paint_set_integer_scaling(int32_t on) {
    // No resize is needed: the flag leaves the picture's own size alone and is read each time
    // paint_game_picture_rect works out the rectangle.
    paint_metrics.integer_scaling = on;
}

void paint_window_size(int32_t* width, int32_t* height) {
    *width = paint_metrics.window_width;
    *height = paint_metrics.window_height;
}

// Gives the picture height relative to 480 lines, so 1080 gives 2.25. Before the first measure
// picture_height is still a placeholder, so the setting is used, or 1.0 when it follows the
// window.
double paint_render_scale(void) {
    if (paint_metrics.measured) return paint_metrics.picture_height / 480.0;
    return paint_metrics.picture_height_setting ? paint_metrics.picture_height_setting / 480.0 : 1.0;
}

// Centres the game's picture in the window, either at a whole multiple of its size or at the
// largest 4:3 fit. Placed layers and the full-picture overlays take their position from this
// rectangle.
void paint_game_picture_rect(int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
    const WindowMetrics& m = paint_metrics;
    int32_t rw = 0, rh = 0;
    if (m.integer_scaling && m.picture_height > 0) {
        const int32_t across = m.window_width / m.picture_width, down = m.window_height / m.picture_height;
        // The smaller ratio decides, so both sides fit. A 640 x 480 picture in a 1920 x 1080
        // window fits 3 times across and 2 down, which gives 1280 x 960 at (320, 60).
        const int32_t factor = across < down ? across : down;
        if (factor >= 1) {
            rw = m.picture_width * factor;
            rh = m.picture_height * factor;
        }
    }
    // Reached without integer scaling, or when the picture is larger than the window and the
    // factor came out as 0. Full height is tried first: 1280 x 1024 would need width 1365, so it
    // becomes 1280 x 960 with 32 pixels above.
    if (rw == 0) {
        rw = m.window_height * 4 / 3;
        rh = m.window_height;
        if (rw > m.window_width) {
            rw = m.window_width;
            rh = m.window_width * 3 / 4;
        }
    }
    *x = (m.window_width - rw) / 2;
    *y = (m.window_height - rh) / 2;
    *w = rw;
    *h = rh;
}

const char* paint_renderer_name(void) {
    return g_renderer.ops ? g_renderer.ops->name : "none";
}

void paint_repaint(void) {
    if (!paint_routine) return;
    // The flag is raised just for the length of this call, so that code run by the routine can
    // tell a repaint from a new frame. It must be cleared again before the next ordinary frame.
    paint_repainting = 1;
    paint_routine();
    paint_repainting = 0;
}

// ---------------------------------------------------------------- layers

void paint_set_window_layer(UiDrawList* picture, int shown) {
    keep_picture(g_renderer.layers[OVERLAY_WINDOW], picture, shown);
}

void paint_set_corner_layer(UiDrawList* picture, int shown) {
    keep_picture(g_renderer.layers[OVERLAY_CORNER], picture, shown);
}

void paint_set_placed_layer(int32_t n, UiDrawList* picture, int shown, int32_t anchor, int32_t position,
                            int32_t alignment) {
    if (n < 0 || n >= int32_t(PLACED_LAYERS)) return;
    Layer& layer = g_renderer.layers[OVERLAY_PLACED_FIRST + n];
    keep_picture(layer, picture, shown);
    layer.anchor = anchor;
    layer.position = position;
    layer.alignment = alignment;
}

void paint_set_online_layer(UiDrawList* picture, int shown) {
    keep_picture(g_renderer.layers[OVERLAY_ONLINE], picture, shown);
}

void paint_set_over_layer(UiDrawList* picture, int shown) {
    keep_picture(g_renderer.layers[OVERLAY_OVER], picture, shown);
}

void paint_set_layer_pictures(int32_t count, UiDrawList* const* pictures, const float* blur_radii,
                              const float* offsets, const float* opacities) {
    // The old entries are dropped first, so a missing array clears the pictures just as a count of
    // 0 does.
    g_renderer.picture_count = 0;
    if (count <= 0 || !pictures || !blur_radii || !offsets || !opacities) return;
    const int32_t n = count < int32_t(LAYER_PICTURES) ? count : int32_t(LAYER_PICTURES);
    for (int32_t i = 0; i < n; ++i)
        g_renderer.pictures[i] = {pictures[i], blur_radii[i], offsets[i], opacities[i]};
    g_renderer.picture_count = n;
}

int32_t paint_layer_picture_count(void) {
    const Layer& window = g_renderer.layers[OVERLAY_WINDOW];
    // The extra pictures belong to the window layer: while that is hidden the count is 0, though
    // the entries stay stored and return when it is shown again.
    return window.shown && window.picture ? g_renderer.picture_count : 0;
}

UiDrawList* paint_layer_picture(int32_t n, float* blur, float* offset, float* opacity) {
    if (n < 0 || n >= g_renderer.picture_count) return nullptr;
    *blur = g_renderer.pictures[n].blur;
    *offset = g_renderer.pictures[n].offset;
    *opacity = g_renderer.pictures[n].opacity;
    return g_renderer.pictures[n].picture;
}

// Uses the size stored in the layer, which paint_overlay_layer refreshes just before calling; a
// direct caller gets the size from the last set or lookup. An n out of range falls back to placed
// layer 0.
void paint_place_layer(int32_t n, int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
    int32_t rx, ry, rw, rh;
    paint_game_picture_rect(&rx, &ry, &rw, &rh);
    const Layer& layer =
        g_renderer.layers[OVERLAY_PLACED_FIRST + (n >= 0 && n < int32_t(PLACED_LAYERS) ? n : 0)];
    *w = layer.width;
    *h = layer.height;
    const int32_t window_height = paint_metrics.window_height;
    switch (layer.anchor) {
    // Fills the whole game picture, ignoring the layer's own size, position and alignment.
    case 3:
        *x = rx;
        *y = ry;
        *w = rw;
        *h = rh;
        return;
    // Top left of the window rather than of the picture, and below the corner layer while that is
    // shown. At window height 1080 the margin is 18, and a corner layer 40 high moves y to 18 + 9
    // + 40 = 67.
    case 6: {
        const Layer& corner = g_renderer.layers[OVERLAY_CORNER];
        *x = window_height / 60;
        *y = window_height / 60 + (corner.shown && corner.picture ? window_height / 120 + corner.height : 0);
        return;
    }
    // Left edge of the picture with a margin of a ninetieth of its width, 16 pixels at 1440; case
    // 2 mirrors it on the right, and cases 4 and 5 touch the edges without a margin.
    case 0:
        *x = rx + rw / 90;
        break;
    case 2:
        *x = rx + rw - layer.width - rw / 90;
        break;
    case 4:
        *x = rx;
        break;
    case 5:
        *x = rx + rw - layer.width;
        break;
    default: // 1 and any other value: centred
        *x = rx + (rw - layer.width) / 2;
        break;
    }
    // The position names the layer's top, middle or bottom, and the lift converts it to the top.
    // With a picture 1080 high at ry 0, position 500, alignment 1 and a layer 100 high, y is 540 -
    // 50 = 490.
    const int32_t lift = layer.alignment == 1 ? layer.height / 2 : layer.alignment == 2 ? layer.height : 0;
    *y = int32_t(int64_t(rh) * layer.position / 1000) + ry - lift;
}

// The output rectangle is written only when a list is returned; on null the caller's variables are
// left as they were.
UiDrawList* paint_overlay_layer(int32_t n, int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
    if (n < 0 || n >= int32_t(OVERLAY_LAYERS)) return nullptr;
    // The wallpaper's list comes from the hook at each lookup, not from the layers array, so it is
    // handled before that array is read.
    if (n == int32_t(OVERLAY_WALLPAPER)) {
        UiDrawList* wallpaper = draw_hooks.wall_shown_list();
        if (wallpaper) whole_window(x, y, w, h);
        return wallpaper;
    }
    Layer& layer = g_renderer.layers[n];
    if (n >= int32_t(OVERLAY_PLACED_FIRST) && n < int32_t(OVERLAY_PLACED_FIRST + PLACED_LAYERS)) {
        // The size must be refreshed before paint_place_layer reads it, or a canvas resized since
        // the last set would be placed by its old size. A width of 0 also covers a missing
        // picture.
        layer.width = layer.picture ? layer.picture->canvas_width : 0;
        layer.height = layer.picture ? layer.picture->canvas_height : 0;
        if (!layer.shown || layer.width == 0) return nullptr;
        paint_place_layer(n - int32_t(OVERLAY_PLACED_FIRST), x, y, w, h);
        return layer.picture;
    }
    if (!layer.shown || !layer.picture) return nullptr;
    if (n == int32_t(OVERLAY_WINDOW)) {
        whole_window(x, y, w, h);
    } else if (n == int32_t(OVERLAY_CORNER)) {
        *x = *y = paint_metrics.window_height / 60;
        *w = layer.width;
        *h = layer.height;
    } else {
        // The online and over layers are stretched over the game's picture, whatever their canvas
        // size.
        paint_game_picture_rect(x, y, w, h);
    }
    return layer.picture;
}

void paint_set_panel_mode(int32_t mode) {
    if (mode >= 0 && mode <= 2) g_renderer.panel_mode = uint32_t(mode);
}

uint32_t paint_panel_mode(void) {
    return g_renderer.panel_mode;
}

int32_t paint_panel_triangles(int32_t n, double* xs, double* ys, int32_t max) {
    // A negative n is stopped before the cast, which would turn it into a huge index. Since max
    // counts triangles, xs and ys each need room for 3 * max doubles.
    const PanelTriangles* panel = n >= 0 ? paint_panel_list(uint32_t(n)) : nullptr;
    if (!panel || max <= 0) return 0;
    const int32_t count = int32_t(panel->count) < max ? int32_t(panel->count) : max;
    for (int32_t i = 0; i < 3 * count; ++i) {
        xs[i] = panel->x[i];
        ys[i] = panel->y[i];
    }
    return count;
}

// ---------------------------------------------------------------- the frame loop's calls

void paint_present(int vsync) {
    if (!g_renderer.ops) return;
    draw_hooks.wall_update();
    // The sign carries the mode: a negative vsync becomes interval 0 with keep_mode set, while 0
    // and above pass through as the interval with keep_mode clear.
    g_renderer.ops->present(vsync > 0 ? uint32_t(vsync) : 0u, vsync < 0);
}

int paint_refresh_timing(int64_t* moment, double* period) {
    return g_renderer.ops ? g_renderer.ops->refresh_timing(moment, period) : 0;
}

double paint_refresh_period_ms(void) {
    int64_t moment;
    double period;
    // The period is in counter counts: at 10,000,000 counts a second, 166,667 become about 16.67
    // ms. Both locals are unset unless the call answers nonzero, as the null renderer never does,
    // and then the monitor's rate is used.
    if (paint_refresh_timing(&moment, &period)) return period * 1000.0 / double(counter_frequency());
    return 1000.0 / draw_hooks.app_monitor_rate_hz();
}

int paint_gpu_busy(void) {
    // The value is passed on unchanged, since this slot answers 1 while the card is still working.
    return g_renderer.ops ? g_renderer.ops->frame_done() : 0;
}

int paint_picture_shown(void) {
    return g_renderer.ops ? g_renderer.ops->shown_yet() : 0;
}

uint32_t* paint_read_window(int32_t* width, int32_t* height) {
    return g_renderer.ops ? g_renderer.ops->read_window(width, height) : nullptr;
}

uint32_t* paint_read_panels(int32_t* width, int32_t* height) {
    return g_renderer.ops ? g_renderer.ops->read_panel_target(width, height) : nullptr;
}

int paint_save_raw_layer(int32_t layer, const char* path) {
    int32_t w = 0, h = 0;
    uint32_t* pixels =
        g_renderer.ops && g_renderer.ops->read_layer ? g_renderer.ops->read_layer(layer, &w, &h) : nullptr;
    if (!pixels || w <= 0 || h <= 0) {
        free(pixels);
        log_line("paint: layer %d not read for %s", int(layer), path);
        return 0;
    }
    const size_t count = size_t(w) * size_t(h);
    // Header and pixels go into one buffer so that a single call writes the whole file. A 320 x
    // 240 layer makes 8 + 76,800 * 4 = 307,208 bytes.
    uint8_t* bytes = static_cast<uint8_t*>(malloc(8 + count * 4));
    int written = 0;
    if (bytes) {
        const uint32_t size[2] = {uint32_t(w), uint32_t(h)};
        memcpy(bytes, size, 8);
        memcpy(bytes + 8, pixels, count * 4);
        written = file_write_whole(path, bytes, 8 + count * 4);
    }
    free(bytes);
    free(pixels);
    return written;
}

// ---------------------------------------------------------------- statistics

void paint_note_refreshes_shown(uint32_t refreshes, uint32_t expected) {
    if (refreshes == 0 || expected == 0) return;
    PresentStatistics& s = paint_present_statistics;
    draw_hooks.hud_fps_note_frame(refreshes * paint_refresh_period_ms());
    // Bin 7 collects 7 refreshes and more, and the early return keeps bin 0 empty.
    ++s.refresh_bins[refreshes < 7 ? refreshes : 7];
    if (refreshes > expected) ++s.long_frames;
    // A frame shown for fewer refreshes than expected is logged too but is not a long frame. The
    // line limit stops the log from growing, while the bins and long_frames go on counting.
    if (refreshes != expected && s.frame_lines < FRAME_LINES) {
        ++s.frame_lines;
        log_line("frame %llu was on screen for %u refreshes", (unsigned long long)app_loop_frames(),
                 refreshes);
    }
}

void paint_note_input_latency(double ms) {
    // Written as a negated range so that a NaN is refused along with values outside 0 to 250 ms;
    // one NaN would spoil the sum for good.
    if (!(ms > 0.0 && ms < 250.0)) return;
    PresentStatistics& s = paint_present_statistics;
    ++s.latency_count;
    s.latency_sum_ms += ms;
    if (ms < s.latency_least_ms) s.latency_least_ms = ms;
    if (ms > s.latency_most_ms) s.latency_most_ms = ms;
}

double paint_picture_time_ms(void) {
    const TexCounters& t = *draw_hooks.tex_counters;
    return t.frames_wait_ms + t.read_in_frames_ms + t.png_ms + t.cleaning_ms + t.mipmap_upload_ms;
}

// Not a pure report: listing the most converted textures sets their row counts to 0, so a second
// call does not list them again until they are counted anew.
void paint_log_statistics(void) {
    const VkrCounters& v = vkr_counters;
    if (v.gpu_frames)
        log_line("the graphics card's drawing per frame: mean %.2f ms, longest %.2f ms (%u frames)",
                 v.gpu_ms_sum / v.gpu_frames, v.gpu_ms_longest, v.gpu_frames);
    if (g_renderer.ops) vkr_log_statistics();

    const TexCounters& t = *draw_hooks.tex_counters;
    log_line("textures: %d converted, %d replaced", int(t.converted), int(t.hd_put_in));
    char most[STATISTICS_LIST] = "";
    size_t length = 0;
    // Each pass scans the table for the largest count above 1, prints it and clears it, so the
    // next pass finds the runner-up. It ends after six entries, when no row qualifies or when the
    // list is nearly full.
    for (uint32_t shown = 0; shown < MOST_CONVERTED_SHOWN && length < STATISTICS_LIST_FULL; ++shown) {
        TexReconversionRow* top = nullptr;
        for (int32_t i = 0; i < int32_t(TEX_RECONVERSION_ROWS); ++i) {
            TexReconversionRow* row = draw_hooks.tex_reconversion_row(i);
            if (row->identity_plus_1 && row->count > 1 && (!top || row->count > top->count)) top = row;
        }
        if (!top) break;
        // Rows store the identity plus 1 so that 0 can mean an empty row. The low six bits are
        // printed after the slash: a stored 0x1043 is identity 0x1042 and prints as 00000041/2.
        const uint64_t identity = top->identity_plus_1 - 1;
        int n = snprintf(most + length, sizeof most - length, "%s%08X/%u x%u", length ? ", " : "",
                         uint32_t(identity >> 6), uint32_t(identity & 0x3F), top->count);
        // snprintf returns the length it wanted, not what it stored, so the advance is limited to
        // keep length inside the array.
        if (n > 0) length += size_t(n) < sizeof most - length ? size_t(n) : sizeof most - length - 1;
        top->count = 0;
    }
    log_line(
        "textures converted, why: %u never seen, %u seen again after the table (%d) was full (let go of %u "
        "times), %u with new pixels, %u with new colours; converted most: %s",
        t.never_seen, t.seen_again, 1024, t.let_go, t.new_pixels, t.new_colours,
        most[0] ? most : "none twice");
    if (t.workers_ran)
        log_line("HD pictures in the frames: %d waited for (%.0f ms in all), %d made in their frame before "
                 "the start's "
                 "threads came to them; all in memory %.1f s after the start",
                 int(t.waits), t.wait_ms, int(t.made_in_frame), t.all_in_memory_s);
    log_line(
        "replacement pictures: %d from the cache, %d of them read ahead as their file opened (by the reading "
        "thread in %.0f ms; frames waited for %d still being read, %.0f ms in all); read in the frames %.0f "
        "ms; "
        "reading PNG %.0f ms, cleaning %.0f ms; to the GPU with mipmaps %.0f ms; kept in memory %.0f MB at "
        "most",
        int(t.from_cache), int(t.read_ahead), t.read_ahead_ms, int(t.frames_waited), t.frames_wait_ms,
        t.read_in_frames_ms, t.png_ms, t.cleaning_ms, t.mipmap_upload_ms,
        double(t.kept_peak_bytes) / double(1 << 20));
    const PresentStatistics& s = paint_present_statistics;
    if (s.latency_count)
        log_line(
            "from reading the controls to the refresh that shows the frame: mean %.1f ms (%.1f to %.1f, %u "
            "frames)",
            s.latency_sum_ms / s.latency_count, s.latency_least_ms, s.latency_most_ms, s.latency_count);
    log_line("refreshes each frame stayed on screen: 1 x%u, 2 x%u, 3 x%u, 4 x%u, 5 x%u, more x%u (0 x%u)",
             s.refresh_bins[1], s.refresh_bins[2], s.refresh_bins[3], s.refresh_bins[4], s.refresh_bins[5],
             s.refresh_bins[6] + s.refresh_bins[7], s.refresh_bins[0]);
}

// ---------------------------------------------------------------- textures

int paint_replacements_active(void) {
    return g_renderer.ops && draw_hooks.tex_replacements_on();
}

uint32_t paint_plain_texture(int white) {
    const int which = white ? 1 : 0;
    // An id of 0 means not made yet, so a failed creation is retried at the next call and a
    // successful one is reused.
    if (g_renderer.plain[which]) return g_renderer.plain[which];
    uint32_t pixels[64];
    for (uint32_t& p : pixels)
        p = white ? 0xFFFFFFFFu : 0xFF000000u;
    g_renderer.plain[which] = draw_hooks.tex_make_port_texture(pixels, 8, 8, 0);
    return g_renderer.plain[which];
}

void paint_reset_renderer_for_tests(void) {
    g_renderer = Renderer{};
    paint_routine = nullptr;
    // The backend is left null rather than at its default, so paint_open_renderer answers 0 until
    // a test chooses a table.
    paint_backend = nullptr;
    paint_metrics = WindowMetrics{1, 1, 0, 0, 240, 320, 0};
    paint_present_statistics = PresentStatistics{{}, 0, 0, 0, 0.0, 1e9, 0.0};
}
