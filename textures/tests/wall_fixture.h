#pragma once
// The wallpaper's tests: a program folder of their own, PNG files written here with zlib (an
// encoder independent of the program's), PNG files read back by ImageMagick, and UI texture
// hooks that keep the pixels the toolkit uploads.
#include "draw/renderer.h"
#include "shell/cfg.h"
#include "shell/tests/host_fixtures.h"
#include "textures/wall.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"
#include "ui/ui_sheet.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>
#include <zlib.h>

// Pixels as bytes R, G, B, A, row after row.
struct RgbaPicture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bytes;
    uint8_t* at(int32_t x, int32_t y) { return &bytes[(size_t(y) * width + x) * 4]; }
};

inline RgbaPicture rgba_picture(int32_t w, int32_t h, uint32_t rgba) {
    RgbaPicture p;
    p.width = w;
    p.height = h;
    p.bytes.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < size_t(w) * h; ++i)
        memcpy(&p.bytes[i * 4], &rgba, 4);
    return p;
}

// An 8-bit RGB (channels 3) or RGBA (channels 4) PNG of the picture's bytes.
inline bool write_test_png(const std::string& path, const RgbaPicture& p, int channels = 4) {
    std::vector<uint8_t> raw;
    raw.reserve(size_t(p.height) * (size_t(p.width) * channels + 1));
    for (int32_t y = 0; y < p.height; ++y) {
        raw.push_back(0);
        const uint8_t* row = &p.bytes[size_t(y) * p.width * 4];
        for (int32_t x = 0; x < p.width; ++x)
            raw.insert(raw.end(), row + x * 4, row + x * 4 + channels);
    }
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 1) != Z_OK) return false;
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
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
    const uint32_t w = uint32_t(p.width), h = uint32_t(p.height);
    const uint8_t header[13] = {uint8_t(w >> 24),
                                uint8_t(w >> 16),
                                uint8_t(w >> 8),
                                uint8_t(w),
                                uint8_t(h >> 24),
                                uint8_t(h >> 16),
                                uint8_t(h >> 8),
                                uint8_t(h),
                                8,
                                uint8_t(channels == 4 ? 6 : 2),
                                0,
                                0,
                                0};
    chunk("IHDR", header, 13);
    chunk("IDAT", packed.data(), uint32_t(packed_size));
    chunk("IEND", nullptr, 0);
    return fclose(file) == 0;
}

// The Unix path of a Windows path, through Wine.
inline std::string unix_path_of(const std::string& windows_path) {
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

// The picture ImageMagick reads from a PNG file (bytes R, G, B and 255), or an empty one.
inline RgbaPicture read_with_imagemagick(const std::string& png, const std::string& folder) {
    RgbaPicture p;
    const std::string in = unix_path_of(png), part = unix_path_of(folder + "\\read.part");
    const std::string done = folder + "\\read.ppm";
    if (in.empty() || part.empty()) return p;
    DeleteFileA(done.c_str());
    char command[2048];
    snprintf(command, sizeof command,
             "/bin/sh -c \"/usr/bin/convert '%s' -depth 8 ppm:'%s' && mv '%s' '%s'\"", in.c_str(),
             part.c_str(), part.c_str(), unix_path_of(done).c_str());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA("/bin/sh", command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return p;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    // Wine does not follow a Unix child: wait for the file to appear.
    FILE* file = nullptr;
    for (int tries = 0; tries < 1200 && !file; ++tries) {
        file = fopen(done.c_str(), "rb");
        if (!file) Sleep(100);
    }
    if (!file) return p;
    int w = 0, h = 0, top = 0;
    if (fscanf(file, "P6 %d %d %d", &w, &h, &top) == 3 && fgetc(file) != EOF && w > 0 && h > 0 &&
        top == 255) {
        std::vector<uint8_t> rgb(size_t(w) * h * 3);
        if (fread(rgb.data(), 1, rgb.size(), file) == rgb.size()) {
            p = rgba_picture(w, h, 0xFF000000u);
            for (size_t i = 0; i < size_t(w) * h; ++i)
                memcpy(&p.bytes[i * 4], &rgb[i * 3], 3);
        }
    }
    fclose(file);
    return p;
}

// What the toolkit uploaded into the UI textures, whole.
struct WallUpload {
    int32_t id, x, y, w, h;
    std::vector<uint32_t> pixels;
};
inline std::vector<WallUpload> wall_uploads;
inline const UiTextureHooks wall_texture_hooks = {
    [](int32_t, int32_t, int32_t) { return 1; },
    [](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* pixels) {
        wall_uploads.push_back(
            WallUpload{id, x, y, w, h, std::vector<uint32_t>(pixels, pixels + size_t(w) * h)});
    },
    [](int32_t) {},
};

// Each test: its own program folder (with or without its Wallpapers folder), no wallpaper
// chosen, a window of 1920 x 1080 with the picture following it, and the recording hooks.
class WallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s", program.c_str());
        port_settings.wallpaper[0] = 0;
        port_settings.wallpaper_shadow = 0;
        paint_metrics.picture_height_setting = 0;
        paint_metrics.integer_scaling = 0;
        paint_measure_client(1920, 1080);
        ui_set_texture_hooks(&wall_texture_hooks);
        wall_uploads.clear();
    }
    void TearDown() override {
        EXPECT_EQ(wall_wait_for_writer(120000), 1);
        wall_reset_for_tests();
        ui_pictures_reset_for_tests();
        ui_sheet_reset_for_tests();
        ui_set_texture_hooks(nullptr);
        port_settings.program_folder[0] = 0;
        port_settings.wallpaper[0] = 0;
    }
    std::string wallpapers() const { return program / "Wallpapers"; }
    void make_wallpapers_folder() const { ASSERT_TRUE(CreateDirectoryA(wallpapers().c_str(), nullptr)); }
    // A wallpaper file chosen in the settings.
    void choose(const char* name, const RgbaPicture& p, int channels = 4) {
        CreateDirectoryA(wallpapers().c_str(), nullptr);
        ASSERT_TRUE(write_test_png(wallpapers() + "\\" + name, p, channels));
        snprintf(port_settings.wallpaper, sizeof port_settings.wallpaper, "%s", name);
    }
    TempFolder program;
};
