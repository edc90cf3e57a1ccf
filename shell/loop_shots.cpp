// The online test's screens and pictures: the frame loop shows the made-up screen asked for and
// saves the presented picture as a numbered BMP in
// the logs folder while a shot or a film asks for it.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "draw/renderer.h"
#include "online/lobby_test.h"
#include "online/online_demo.h"
#include "runtime/game.h"
#include "shell/file.h"
#include "shell/log.h"
#include "shell/loop_internal.h"
#include "shell/run_words.h"

namespace {

int g_shot_number;
int g_read_pending; // a picture presented and asked for, read as the next pass begins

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

} // namespace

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
    if (demo_test_switches.screen < 0 && demo_test_switches.account_variant < 0) return;
    if (game_started() && app_loop_frames() >= 120) demo_show_asked();
}

void app_step_test_shots(LoopPass& p) {
    if (!p.presented || (!app_shot_request && app_film_count <= 0)) return;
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
