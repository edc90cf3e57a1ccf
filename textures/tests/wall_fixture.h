#pragma once
// The wallpaper's tests: a program folder of their own, PNG files written here with zlib (an
// encoder independent of the program's), PNG files read back by ImageMagick, and UI texture
// hooks that keep the pixels the toolkit uploads.
#include "draw/renderer.h"
#include "base/cfg.h"
#include "shell/tests/host_fixtures.h"
#include "base/tests/test_files.h"
#include "shell/tests/test_png.h"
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
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(p.width) * p.height * channels);
    for (size_t i = 0; i < size_t(p.width) * p.height; ++i)
        bytes.insert(bytes.end(), &p.bytes[i * 4], &p.bytes[i * 4] + channels);
    return test_png::write(path, bytes.data(), uint32_t(p.width), uint32_t(p.height), channels, 1) == 1;
}

// The picture ImageMagick reads from a PNG file (bytes R, G, B and 255), or an empty one.
inline RgbaPicture read_with_imagemagick(const std::string& png, const std::string& folder) {
    RgbaPicture p;
    const std::string in = test_files::unix_path(png), part = test_files::unix_path(folder + "\\read.part");
    const std::string done = folder + "\\read.ppm";
    if (in.empty() || part.empty()) return p;
    if (test_files::run_unix("/usr/bin/convert '" + in + "' -depth 8 ppm:'" + part + "' && mv '" + part +
                                 "' '" + test_files::unix_path(done) + "'",
                             folder) != 0)
        return p;
    FILE* file = fopen(done.c_str(), "rb");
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
