/*
 * Opens a window with the renderer on it, draws hand-built frames there and brings the pixels back
 * for comparison. A FrameBuilder gathers quads into vertex, index and batch arrays, and done()
 * ties them into the DrawFrame that vkr_test_draw_and_read draws, presents and reads back. That
 * needs a successful vkr_test_open first. x_screenshot takes a second route to the pixels, through
 * the X server and a file, and yields words in the same channel order.
 */
#include "draw/tests/vkr_gpu/vkr_gpu_fixture.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "base/tests/test_files.h"
#include "shell/tests/test_png.h"

::testing::AssertionResult close_to(Rgb got, Rgb want, int tolerance) {
    // The tolerance is inclusive and applies to each channel alone: with 2, a red of 102 matches
    // 100 and 103 does not.
    if (abs(got.r - want.r) <= tolerance && abs(got.g - want.g) <= tolerance &&
        abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

FrameBuilder::FrameBuilder(int width, int height) {
    // Picture pixels to normalised device coordinates, y down the picture.
    constants.screen_map[0] = 2.0f / float(width);
    // Negative because rows grow downwards while the mapped y falls: with height 240, row 0 gives
    // 1 and row 240 gives 1 - 2 = -1.
    constants.screen_map[1] = -2.0f / float(height);
    constants.screen_map[2] = -1.0f;
    constants.screen_map[3] = 1.0f;
    constants.depth_scale = 0.5f;
    constants.alpha_threshold = 0.5f;
}

void FrameBuilder::quad(float x0, float y0, float x1, float y1, uint32_t colour, uint32_t flags,
                        int32_t blend, int32_t slot, int32_t filter, int32_t late, float u0, float v0,
                        float u1, float v1, uint32_t offset_colour) {
    // Taken before the pushes, so the indices point at this quad's own corners. A second quad has
    // first = 4, indices 4, 5, 6, 6, 5, 7, and a batch that starts at index 6.
    const uint32_t first = uint32_t(vertices.size());
    vertices.push_back(DrawVertex{x0, y0, 1.0f, u0, v0, colour, offset_colour, flags});
    vertices.push_back(DrawVertex{x1, y0, 1.0f, u1, v0, colour, offset_colour, flags});
    vertices.push_back(DrawVertex{x0, y1, 1.0f, u0, v1, colour, offset_colour, flags});
    vertices.push_back(DrawVertex{x1, y1, 1.0f, u1, v1, colour, offset_colour, flags});
    const uint32_t at = uint32_t(indices.size());
    for (uint32_t i : {0u, 1u, 2u, 2u, 1u, 3u})
        indices.push_back(first + i);
    batches.push_back(DrawBatch{at, 6, slot, filter, 2, 2, blend, 7, 1, late});
}

const DrawFrame* FrameBuilder::done(uint32_t clear_colour) {
    // Everything set on frame earlier is wiped here, so callers set extra fields such as
    // scanline_kind after done(). The pointers lead into the builder's own vectors: a later quad()
    // can reallocate them, which calls for another done(), and the builder must outlive the
    // frame's use.
    frame = DrawFrame{};
    frame.vertices = vertices.data();
    frame.vertex_count = uint32_t(vertices.size());
    frame.indices = indices.data();
    frame.index_count = uint32_t(indices.size());
    frame.constants = &constants;
    frame.batches = batches.data();
    frame.batch_count = uint32_t(batches.size());
    frame.clear_colour = clear_colour;
    frame.clear_depth = 0.0f;
    return &frame;
}

namespace {
HWND g_window;
LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcA(window, message, w, l);
}
} // namespace

namespace {
// The key of Wine's X11 driver's settings for this program alone (under AppDefaults, by the
// program's file name).
std::string driver_key(void) {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut off. The empty key returned then makes
    // vkr_test_window leave the registry alone.
    if (length == 0 || length >= MAX_PATH) return std::string();
    const char* name = strrchr(path, '\\');
    return std::string("Software\\Wine\\AppDefaults\\") + (name ? name + 1 : path) + "\\X11 Driver";
}
} // namespace

HWND vkr_test_window(int width, int height, int managed) {
    // The driver's own setting for this program wins over the prefix's; it is removed again
    // once the window exists, so the program's other test processes keep the prefix's.
    const std::string key = managed ? driver_key() : std::string();
    if (!key.empty()) RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), "Managed", REG_SZ, "Y", 2);
    WNDCLASSA c = {};
    c.lpfnWndProc = window_procedure;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "vkr_test";
    c.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassA(&c);
    // WS_POPUP gives a window without borders or title, so the client area is the full width x
    // height.
    g_window = CreateWindowExA(0, "vkr_test", "vkr test", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                               nullptr, c.hInstance, nullptr);
    if (!key.empty()) {
        // The inner key goes first, as RegDeleteKeyA refuses a key that still has subkeys.
        RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, key.substr(0, key.rfind('\\')).c_str()); // when empty
    }
    vkr_test_pump();
    return g_window;
}

void vkr_test_pump(void) {
    MSG m;
    // Several rounds with short sleeps also catch messages that arrive only after the queue first
    // runs empty.
    for (int round = 0; round < 3; ++round) {
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        Sleep(10);
    }
}

int vkr_test_open(int width, int height, int picture_height, int managed) {
    if (!gmem_reserve()) return 0;
    HWND window = vkr_test_window(width, height, managed);
    if (!window) return 0;
    return paint_open_renderer(window, picture_height);
}

std::vector<uint32_t> vkr_test_draw_and_read(const DrawFrame* frame, int width, int height) {
    EXPECT_EQ(vkr_renderer.draw_frame(frame), 1);
    paint_present(1);
    int32_t w = 0, h = 0;
    uint32_t* pixels = paint_read_window(&w, &h);
    std::vector<uint32_t> out;
    // A picture of another size is not copied, so out stays empty and the check below records the
    // failure.
    if (pixels && w == width && h == height) out.assign(pixels, pixels + size_t(width) * height);
    free(pixels);
    EXPECT_EQ(out.size(), size_t(width) * height);
    // Zeros of the full size let callers index any pixel after a failed read.
    if (out.empty()) out.resize(size_t(width) * height);
    return out;
}

int write_png(const std::string& path, const uint32_t* words, int width, int height) {
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(width) * height * 4);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        const uint32_t p = words[i];
        // PNG wants the bytes as R, G, B, A: 0x80102030 becomes 10 20 30 80.
        const uint8_t rgba[4] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)};
        bytes.insert(bytes.end(), rgba, rgba + 4);
    }
    return test_png::write(path, bytes.data(), uint32_t(width), uint32_t(height), 4);
}

std::vector<uint32_t> x_screenshot(int width, int height, const std::string& folder) {
    const std::string out = test_files::unix_path(folder + "\\screen.part");
    std::vector<uint32_t> pixels;
    if (out.empty()) return pixels;
    DeleteFileA((folder + "\\screen.rgb").c_str()); // an earlier screenshot is not this one
    char command[512];
    // The picture is written under the .part name and renamed only if convert succeeds, so
    // screen.rgb never holds a half-written one. Dropping the last 5 characters removes ".part".
    snprintf(
        command, sizeof command,
        "xwd -root -silent | convert xwd:- -crop %dx%d+0+0 +repage -depth 8 rgb:- > '%s' && mv '%s' '%s.rgb'",
        width, height, out.c_str(), out.c_str(), out.substr(0, out.size() - 5).c_str());
    if (test_files::run_unix(command, folder, 30000) != 0) return pixels;
    FILE* file = fopen((folder + "\\screen.rgb").c_str(), "rb");
    if (!file) return pixels;
    std::vector<uint8_t> bytes(size_t(width) * height * 3);
    const size_t got = fread(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    // Three bytes per pixel are required in full, 288000 for 400 x 240; a shorter file, as from a
    // smaller screen, gives an empty result.
    if (got != bytes.size()) return pixels;
    pixels.resize(size_t(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] =
            0xFF000000u | uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    return pixels;
}
