#include "draw/tests/vkr_gpu/vkr_gpu_fixture.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

::testing::AssertionResult close_to(Rgb got, Rgb want, int tolerance) {
    if (abs(got.r - want.r) <= tolerance && abs(got.g - want.g) <= tolerance &&
        abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

FrameBuilder::FrameBuilder(int width, int height) {
    // Picture pixels to normalised device coordinates, y down the picture.
    constants.screen_map[0] = 2.0f / float(width);
    constants.screen_map[1] = -2.0f / float(height);
    constants.screen_map[2] = -1.0f;
    constants.screen_map[3] = 1.0f;
    constants.depth_scale = 0.5f;
    constants.alpha_threshold = 0.5f;
}

void FrameBuilder::quad(float x0, float y0, float x1, float y1, uint32_t colour, uint32_t flags,
                        int32_t blend, int32_t slot, int32_t filter, int32_t late, float u0, float v0,
                        float u1, float v1, uint32_t offset_colour) {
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
    g_window = CreateWindowExA(0, "vkr_test", "vkr test", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                               nullptr, c.hInstance, nullptr);
    if (!key.empty()) {
        RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, key.substr(0, key.rfind('\\')).c_str()); // when empty
    }
    vkr_test_pump();
    return g_window;
}

void vkr_test_pump(void) {
    MSG m;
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

int write_png(const std::string& path, const uint32_t* words, int width, int height) {
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (size_t(width) * 4 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = words[size_t(y) * width + x];
            raw.push_back(uint8_t(p >> 16));
            raw.push_back(uint8_t(p >> 8));
            raw.push_back(uint8_t(p));
            raw.push_back(uint8_t(p >> 24));
        }
    }
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 6) != Z_OK) return 0;
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return 0;
    auto chunk = [file](const char* type, const uint8_t* data, uint32_t size) {
        const uint8_t length[4] = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8),
                                   uint8_t(size)};
        fwrite(length, 1, 4, file);
        fwrite(type, 1, 4, file);
        if (size) fwrite(data, 1, size, file);
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
        if (size) crc = crc32(crc, data, size);
        const uint8_t sum[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
        fwrite(sum, 1, 4, file);
    };
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    fwrite(signature, 1, 8, file);
    const uint8_t header[13] = {uint8_t(width >> 24),
                                uint8_t(width >> 16),
                                uint8_t(width >> 8),
                                uint8_t(width),
                                uint8_t(height >> 24),
                                uint8_t(height >> 16),
                                uint8_t(height >> 8),
                                uint8_t(height),
                                8,
                                6,
                                0,
                                0,
                                0};
    chunk("IHDR", header, 13);
    chunk("IDAT", packed.data(), uint32_t(packed_size));
    chunk("IEND", nullptr, 0);
    return fclose(file) == 0;
}

std::string unix_path(const std::string& windows_path) {
    typedef char* (*UnixName)(const WCHAR*);
    auto name = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!name) return std::string();
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, windows_path.c_str(), -1, wide, MAX_PATH);
    char* unix_name = name(wide);
    if (!unix_name) return std::string();
    std::string result = unix_name;
    HeapFree(GetProcessHeap(), 0, unix_name);
    return result;
}

std::vector<uint32_t> x_screenshot(int width, int height, const std::string& folder) {
    const std::string out = unix_path(folder + "\\screen.part");
    std::vector<uint32_t> pixels;
    if (out.empty()) return pixels;
    DeleteFileA((folder + "\\screen.rgb").c_str()); // an earlier screenshot is not this one
    // Wine starts a Unix program given by its Unix path as it is.
    char command[1024];
    snprintf(command, sizeof command,
             "/bin/sh -c \"xwd -root -silent | convert xwd:- -crop %dx%d+0+0 +repage -depth 8 rgb:- > '%s' "
             "&& mv '%s' '%s.rgb'\"",
             width, height, out.c_str(), out.c_str(), out.substr(0, out.size() - 5).c_str());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA("/bin/sh", command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return pixels;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    // Wine does not follow a Unix child: wait for the picture's file to appear.
    FILE* file = nullptr;
    for (int tries = 0; tries < 300 && !file; ++tries) {
        file = fopen((folder + "\\screen.rgb").c_str(), "rb");
        if (!file) Sleep(100);
    }
    if (!file) return pixels;
    std::vector<uint8_t> bytes(size_t(width) * height * 3);
    const size_t got = fread(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    if (got != bytes.size()) return pixels;
    pixels.resize(size_t(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] =
            0xFF000000u | uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    return pixels;
}

int run_unix(const std::string& command, const std::string& folder) {
    const std::string done = folder + "\\status";
    DeleteFileA(done.c_str());
    const std::string status = unix_path(done);
    if (status.empty()) return -1;
    // The status goes to a file of its own, moved into place whole: Wine does not follow a
    // Unix child, so the file's appearance is the sign that the command finished.
    const std::string line = "/bin/sh -c \"" + command + "; echo $? > '" + status + ".part' && mv '" +
                             status + ".part' '" + status + "'\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::vector<char> text(line.begin(), line.end());
    text.push_back(0);
    if (!CreateProcessA("/bin/sh", text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return -1;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    FILE* file = nullptr;
    for (int tries = 0; tries < 200 && !file; ++tries) {
        file = fopen(done.c_str(), "rb");
        if (!file) Sleep(100);
    }
    if (!file) return -1;
    int result = -1;
    if (fscanf(file, "%d", &result) != 1) result = -1;
    fclose(file);
    return result;
}
