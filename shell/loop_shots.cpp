// The online test's screens and pictures: the frame loop shows the made-up screen asked for and
// saves the presented picture as a numbered BMP in the logs folder while a shot or a film asks
// for it, once the picture shows every layer whole (no list still waiting for its letters); with
// the concept switch the pages' concept pictures are written in place of the run.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

#include "draw/renderer.h"
#include "menus/menu_translate.h"
#include "online/test_mode/testmode.h"
#include "runtime/game.h"
#include "base/cfg.h"
#include "base/file.h"
#include "base/log.h"
#include "shell/loop_internal.h"
#include "base/run_words.h"
#include "shell/window.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"

namespace {

int g_shot_number;
int g_read_pending; // a picture presented and asked for, read as the next pass begins

// A picture asked for waits until the presented picture shows its page whole, at most this long
// (then it is taken as it stands, and the log says so).
const ULONGLONG WHOLE_WAIT_MS = 20000;
struct ShotWait {
    ULONGLONG since; // 0: no picture waiting
    int32_t presents;
};
ShotWait g_wait;

void put16(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}
void put32(uint8_t* at, uint32_t v) {
    put16(at, v);
    put16(at + 2, v >> 16);
}

// The logs folder: the folder of the port log.
void logs_folder(char* out, size_t size) {
    snprintf(out, size, "%s", log_file_path());
    char* slash = strrchr(out, '\\');
    if (!slash) slash = strrchr(out, '/');
    if (slash)
        *slash = 0;
    else
        snprintf(out, size, ".");
}

// Whether the picture just presented shows every layer whole: no letter waits to be drawn and
// every list paint drew is its own current content (a list that still waits for letters shows
// its older content or nothing, and a picture of it would miss the page or its texts).
int layers_whole(void) {
    if (ui_letters_waiting() > 0) return 0;
    int32_t x, y, w, h;
    for (int32_t n = 0; n < int32_t(OVERLAY_LAYERS); n++) {
        const UiDrawList* list = paint_overlay_layer(n, &x, &y, &w, &h);
        if (list && ui_list_to_draw(list) != list) return 0;
    }
    for (int32_t n = 0; n < paint_layer_picture_count(); n++) {
        float blur, offset, opacity;
        const UiDrawList* list = paint_layer_picture(n, &blur, &offset, &opacity);
        if (list && ui_list_to_draw(list) != list) return 0;
    }
    return 1;
}

// The window's messages so far (a long drawing leaves the window answering).
void pump_messages(void) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) app_end_run_on_quit();
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// One concept picture: the list drawn alone by the renderer as the window layer, read back,
// shown in the window and written durably as the raw picture: width x height pixels
// of 4 bytes, top row first, no header; each pixel is the little-endian word 0xAARRGGBB (in
// the file: blue, green, red, alpha). The concept pictures are opaque (drawn over black) and
// the renderer's alpha channel keeps only the last alpha written, so alpha is written as 255.
int concept_capture(UiDrawList* list, const char* path) {
    pump_messages();
    const RendererOps* ops = paint_renderer();
    if (!app_running || !ops || !ops->read_layer) return 0;
    paint_set_window_layer(list, 1);
    int32_t width = 0, height = 0;
    uint32_t* pixels = ops->read_layer(OVERLAY_WINDOW, &width, &height);
    paint_present(1);
    paint_set_window_layer(nullptr, 0);
    if (pixels)
        for (size_t i = 0; i < size_t(width) * size_t(height); i++)
            pixels[i] |= 0xFF000000u;
    const int written = pixels && width == list->canvas_width && height == list->canvas_height &&
                        file_write_whole(path, pixels, size_t(width) * size_t(height) * 4);
    free(pixels);
    return written;
}

} // namespace

void app_concept_pictures(void) {
    const TestModeSwitches& d = testmode_switches;
    if (!CreateDirectoryA(d.concept_folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        log_line("online test: the concept folder could not be made (error %lu)", GetLastError());
    // The window's images made first: the renderer draws a read-back in their format.
    paint_present(1);
    testmode_concept_pictures(d.concept_folder, d.concept_width, d.concept_height,
                              port_settings.japanese ? menu_translate_callback : nullptr, concept_capture);
    app_end_run("online test: the concept pictures drawn: the run ends");
}

size_t app_shot_bmp(const uint32_t* pixels, int32_t width, int32_t height, uint8_t** out) {
    *out = nullptr;
    if (!pixels || width <= 0 || height <= 0 || width > 16384 || height > 16384) return 0;
    const size_t row = (size_t(width) * 3 + 3) & ~size_t(3);
    const size_t body = row * size_t(height), total = 54 + body;
    uint8_t* bytes = static_cast<uint8_t*>(calloc(total, 1));
    if (!bytes) return 0;
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(bytes + 2, uint32_t(total));
    put32(bytes + 10, 54);
    put32(bytes + 14, 40);
    put32(bytes + 18, uint32_t(width));
    put32(bytes + 22, uint32_t(height)); // bottom-up rows
    put16(bytes + 26, 1);
    put16(bytes + 28, 24);
    put32(bytes + 34, uint32_t(body));
    for (int32_t y = 0; y < height; y++) {
        uint8_t* line = bytes + 54 + row * size_t(height - 1 - y);
        const uint32_t* from = pixels + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; x++) {
            line[3 * x] = uint8_t(from[x]);
            line[3 * x + 1] = uint8_t(from[x] >> 8);
            line[3 * x + 2] = uint8_t(from[x] >> 16);
        }
    }
    *out = bytes;
    return total;
}

void app_step_test_screen(LoopPass&) {
    // Two seconds into the game, so that its boot has drawn a picture behind the page.
    if (testmode_switches.screen < 0 && testmode_switches.account_variant < 0) return;
    if (game_started() && app_loop_frames() >= 120) testmode_show_asked();
}

void app_step_test_shots(LoopPass& p) {
    if (!p.presented || (!app_shot_request && app_film_count <= 0)) return;
    const ULONGLONG now = GetTickCount64();
    if (!g_wait.since) g_wait = ShotWait{now, 0};
    const int whole = layers_whole();
    if (!whole && now - g_wait.since < WHOLE_WAIT_MS) {
        g_wait.presents++;
        return;
    }
    if (!whole)
        log_line("online test: picture %d taken before its page was whole (%d pictures shown in %llu ms)",
                 g_shot_number + 1, int(g_wait.presents), (unsigned long long)(now - g_wait.since));
    else if (g_wait.presents > 0)
        log_line("online test: picture %d waited %d pictures for its page to be whole", g_shot_number + 1,
                 int(g_wait.presents));
    g_wait = ShotWait{};
    if (app_shot_request)
        app_shot_request = 0;
    else
        app_film_count--;
    g_read_pending = 1;
}

void app_step_test_shot_read(LoopPass&) {
    if (!g_read_pending) return;
    g_read_pending = 0;
    int32_t width = 0, height = 0;
    uint32_t* pixels = paint_read_window(&width, &height);
    uint8_t* bmp = nullptr;
    const size_t size = app_shot_bmp(pixels, width, height, &bmp);
    free(pixels);
    char folder[400], path[460];
    logs_folder(folder, sizeof folder);
    snprintf(path, sizeof path, "%s\\shot_%04d.bmp", folder, ++g_shot_number);
    if (size && file_write_whole(path, bmp, size))
        log_line("online test: picture %d saved (%dx%d)", g_shot_number, int(width), int(height));
    else
        log_line("online test: picture %d could not be saved (%dx%d)", g_shot_number, int(width),
                 int(height));
    free(bmp);
}
