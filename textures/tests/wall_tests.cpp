// Wallpapers: Diamonds.png at the first start (read back by ImageMagick and checked against
// the pattern), kept when the user edited it, made again when an earlier version wrote it;
// the list of files; the bare-name rule; the shrink rule; the bars and the shadow.
#include "textures/tests/wall_fixture.h"
#include <math.h>

namespace {

using Wallpaper = WallTest;

// The diamonds' pattern, worked out here: bytes R, G, B of pixel (x, y).
void diamonds_rgb(int x, int y, double cell, double line, bool centred, uint8_t out[3]) {
    const double px = x + 0.5 - (centred ? 1920 : 0), py = y + 0.5 - (centred ? 1080 : 0);
    double nearest = 1e300;
    for (double s : {px + py, px - py}) {
        const double t = fmod(fabs(s) + cell, 2 * cell);
        nearest = fmin(nearest, (t < cell ? t : 2 * cell - t) / 1.41421356);
    }
    const double m = fmin(fmax(line / 2 + 0.5 - nearest, 0.0), 1.0);
    out[0] = uint8_t(floor((1 - m) * 214 + 0.5));
    out[1] = uint8_t(floor((1 - m) * 166 + 0.5));
    out[2] = uint8_t(floor((1 - m) * 10 + 0.5));
}

RgbaPicture diamonds(double cell, double line, bool centred) {
    RgbaPicture p = rgba_picture(3840, 2160, 0xFF000000u);
    for (int y = 0; y < 2160; ++y)
        for (int x = 0; x < 3840; ++x)
            diamonds_rgb(x, y, cell, line, centred, p.at(x, y));
    return p;
}

// The first place where picture differs from the current diamonds, or "" when none.
std::string first_difference_from_diamonds(RgbaPicture& p) {
    if (p.width != 3840 || p.height != 2160)
        return "size " + std::to_string(p.width) + " x " + std::to_string(p.height);
    for (int y = 0; y < 2160; ++y)
        for (int x = 0; x < 3840; ++x) {
            uint8_t want[3];
            diamonds_rgb(x, y, 216, 24, true, want);
            if (memcmp(p.at(x, y), want, 3) != 0)
                return "pixel " + std::to_string(x) + ", " + std::to_string(y);
        }
    return "";
}

TEST_F(Wallpaper, TheFirstStartMakesTheFolderAndWritesTheDiamonds) {
    LogReader log;
    wall_init();
    ASSERT_EQ(wall_wait_for_writer(120000), 1);
    EXPECT_EQ(log.count("wallpaper: the Wallpapers folder made, Diamonds.png written"), 1);
    const std::string png = wallpapers() + "\\Diamonds.png";
    ASSERT_TRUE(file_exists(png));
    EXPECT_FALSE(file_exists(png + ".new"));
    RgbaPicture read = read_with_imagemagick(png, program.c_str());
    ASSERT_FALSE(read.bytes.empty()) << "ImageMagick could not read it";
    EXPECT_EQ(first_difference_from_diamonds(read), "");
    // Centred: a diamond's middle at the picture's middle, its corner 216 pixels to the right.
    EXPECT_EQ(read.at(1919, 1079)[0], 214);
    EXPECT_EQ(read.at(2135, 1079)[0], 0);

    // A later start with the folder: the diamonds are this version's own, so they stay.
    const std::string bytes = test_files::read(png);
    wall_init();
    ASSERT_EQ(wall_wait_for_writer(120000), 1);
    EXPECT_EQ(test_files::read(png), bytes);
    EXPECT_EQ(log.count("Diamonds.png"), 1);
}

TEST_F(Wallpaper, AnEarlierVersionsDiamondsAreMadeAgainAndTheUsersOwnAreKept) {
    make_wallpapers_folder();
    const std::string png = wallpapers() + "\\Diamonds.png";
    struct Case {
        const char* what;
        RgbaPicture picture;
        bool made_again;
    };
    RgbaPicture edited = diamonds(WALL_EARLIER_PATTERNS[0].cell, WALL_EARLIER_PATTERNS[0].line_width, false);
    for (int x = 100; x < 110; ++x)
        edited.at(x, 47)[1] = 0; // painted over in the rows that are compared
    RgbaPicture slightly =
        diamonds(WALL_EARLIER_PATTERNS[1].cell, WALL_EARLIER_PATTERNS[1].line_width, false);
    for (int x = 0; x < 3840; ++x)
        slightly.at(x, 0)[2] += slightly.at(x, 0)[2] < 254 ? 2 : -2; // within the tolerance
    Case cases[] = {
        {"an earlier version's first pattern",
         diamonds(WALL_EARLIER_PATTERNS[0].cell, WALL_EARLIER_PATTERNS[0].line_width, false), true},
        {"the second, two off in blue", std::move(slightly), true},
        {"an edited one", std::move(edited), false},
        {"the earlier pattern centred",
         diamonds(WALL_EARLIER_PATTERNS[0].cell, WALL_EARLIER_PATTERNS[0].line_width, true), false},
        {"a picture of another size", rgba_picture(64, 48, 0xFF2040A0u), false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(write_test_png(png, c.picture, 3));
        const std::string before = test_files::read(png);
        LogReader log;
        wall_init();
        ASSERT_EQ(wall_wait_for_writer(120000), 1);
        if (!c.made_again) {
            EXPECT_EQ(test_files::read(png), before) << "the user's picture is left alone";
            EXPECT_FALSE(log.has("Diamonds.png"));
            continue;
        }
        EXPECT_EQ(log.count("wallpaper: an earlier version's diamonds made again, Diamonds.png written"), 1);
        RgbaPicture read = read_with_imagemagick(png, program.c_str());
        EXPECT_EQ(first_difference_from_diamonds(read), "");
    }
}

TEST_F(Wallpaper, ADeletedDiamondsIsNotMadeAgainNorAFolderThatCannotBeMade) {
    make_wallpapers_folder();
    wall_init();
    EXPECT_EQ(wall_wait_for_writer(120000), 1);
    EXPECT_FALSE(file_exists(wallpapers() + "\\Diamonds.png"));
    snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s\\missing\\deeper",
             program.c_str());
    wall_init();
    EXPECT_EQ(wall_wait_for_writer(120000), 1);
    EXPECT_FALSE(file_exists(program / "missing"));
}

TEST_F(Wallpaper, TheListHoldsPictureFilesSortedWithoutRegardToCase) {
    char names[8][WALL_NAME_MAX];
    EXPECT_EQ(wall_list(names, 8), 0) << "no folder";
    make_wallpapers_folder();
    for (const char* file : {"b.jpg", "a.PNG", "C.jpeg", "d.Bmp", "e.pn", "noext", "png", "z.png.txt"})
        ASSERT_TRUE(test_files::write(wallpapers() + "\\" + file, "x"));
    ASSERT_TRUE(CreateDirectoryA((wallpapers() + "\\folder.png").c_str(), nullptr));
    ASSERT_EQ(wall_list(names, 8), 4);
    const char* want[4] = {"a.PNG", "b.jpg", "C.jpeg", "d.Bmp"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(names[i], want[i]);
    EXPECT_EQ(wall_list(names, 2), 2) << "up to the capacity";
}

TEST_F(Wallpaper, OnlyABareFileNameInTheFolderIsRead) {
    // A picture beside the program and one on another path: the setting reaches neither.
    const RgbaPicture p = rgba_picture(64, 48, 0xFF0000FFu);
    ASSERT_TRUE(write_test_png(program / "outside.png", p));
    make_wallpapers_folder();
    ASSERT_TRUE(write_test_png(wallpapers() + "\\inside.png", p));
    const std::string absolute = program / "outside.png";
    for (const std::string& name :
         {std::string("..\\outside.png"), std::string("../outside.png"), absolute, std::string(".."),
          std::string("C:outside.png"), std::string("sub\\inside.png")}) {
        LogReader log;
        snprintf(port_settings.wallpaper, sizeof port_settings.wallpaper, "%s", name.c_str());
        wall_update();
        EXPECT_EQ(wall_state.picture, 0) << name;
        EXPECT_EQ(log.count(" could not be read"), 1) << name;
        EXPECT_EQ(wall_shown_list(), nullptr);
    }
    snprintf(port_settings.wallpaper, sizeof port_settings.wallpaper, "inside.png");
    wall_update();
    EXPECT_NE(wall_state.picture, 0);
}

TEST_F(Wallpaper, APictureTwiceTheWindowIsHalvedWhileItStaysSo) {
    struct Case {
        int32_t window_w, window_h, w, h, want_w, want_h;
    };
    // At 1920 x 1080: 7680 x 4320 is halved twice; 3839 x 2160 not at all. The rest at a
    // window of 192 x 108, where the same rule works on small pictures.
    for (const Case& c : {Case{1920, 1080, 7680, 4320, 1920, 1080}, Case{1920, 1080, 3839, 2160, 3839, 2160},
                          Case{192, 108, 767, 432, 383, 216}, Case{192, 108, 800, 100, 800, 100},
                          Case{192, 108, 384, 300, 192, 150}}) {
        paint_measure_client(c.window_w, c.window_h);
        RgbaPicture p = rgba_picture(c.w, c.h, 0xFF808080u);
        choose(("shrink" + std::to_string(c.w) + ".png").c_str(), p, 3);
        LogReader log;
        wall_update();
        EXPECT_EQ(wall_state.width, c.want_w) << c.w << " x " << c.h;
        EXPECT_EQ(wall_state.height, c.want_h) << c.w << " x " << c.h;
        EXPECT_EQ(log.count("wallpaper: " + std::string(port_settings.wallpaper) + ", " +
                            std::to_string(c.want_w) + " x " + std::to_string(c.want_h)),
                  1);
    }
}

TEST_F(Wallpaper, HalvingAveragesAndThePictureIsPremultipliedInTheSheetsOrder) {
    paint_measure_client(2, 1);
    RgbaPicture p = rgba_picture(4, 2, 0);
    // Left 2 x 2 block: red 10, 20, 30, 41 (mean 25.25 -> 25), alpha 255, 255, 255, 254 (-> 255).
    const uint8_t reds[4] = {10, 20, 30, 41}, alphas[4] = {255, 255, 255, 254};
    const int xs[4] = {0, 1, 0, 1}, ys[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        uint8_t* q = p.at(xs[i], ys[i]);
        q[0] = reds[i], q[1] = 200, q[2] = 7, q[3] = alphas[i];
        // Right block: half-transparent grey, 128 over 255 premultiplied to 64.
        uint8_t* r = p.at(xs[i] + 2, ys[i]);
        r[0] = r[1] = r[2] = 128, r[3] = 128;
    }
    choose("blocks.png", p);
    wall_update();
    ASSERT_EQ(wall_state.width, 2);
    ASSERT_EQ(wall_state.height, 1);
    ASSERT_EQ(wall_uploads.size(), 1u);
    ASSERT_EQ(wall_uploads[0].pixels.size(), 2u);
    // 0xAARRGGBB: red 25 x 255 / 255, green 200, blue 7.
    EXPECT_EQ(wall_uploads[0].pixels[0], 0xFF19C807u);
    EXPECT_EQ(wall_uploads[0].pixels[1], 0x80404040u);
}

// The quads of the wallpaper's list as rectangles (x0, y0, x1, y1) with their first u, v.
struct Quad {
    float x0, y0, x1, y1, u0, v0, u1, v1;
    uint32_t colour, kind;
};
std::vector<Quad> quads_of(const UiDrawList& list) {
    std::vector<Quad> out;
    for (int32_t i = 0; i + 5 < list.vertex_count; i += 6) {
        const UiVertex& a = list.vertices[i];
        const UiVertex& c = list.vertices[i + 2];
        out.push_back(Quad{a.x, a.y, c.x, c.y, a.u, a.v, c.u, c.v, a.colour1, a.flags});
    }
    return out;
}

TEST_F(Wallpaper, TheBarsShowTheCoveringPictureAndNothingElse) {
    // 1920 x 1080: the picture is 1440 x 1080 at x 240; a 1000 x 500 wallpaper covers the
    // window at scale 2.16 (1920 / 1000 is less than 1080 / 500), centred.
    choose("bars.png", rgba_picture(1000, 500, 0xFFFFFFFFu));
    wall_update();
    ASSERT_EQ(wall_shown_list(), &wall_state.list);
    std::vector<Quad> q = quads_of(wall_state.list);
    ASSERT_EQ(q.size(), 2u) << "only the side bars";
    const double shown_w = 1000 * 2.16, ox = (1920 - shown_w) / 2;
    EXPECT_EQ(q[0].x0, 0.0f);
    EXPECT_EQ(q[0].x1, 240.0f);
    EXPECT_EQ(q[0].y1, 1080.0f);
    EXPECT_FLOAT_EQ(q[0].u0, float((0 - ox) / shown_w));
    EXPECT_FLOAT_EQ(q[0].u1, float((240 - ox) / shown_w));
    EXPECT_FLOAT_EQ(q[0].v0, 0.0f);
    EXPECT_FLOAT_EQ(q[0].v1, 1.0f);
    EXPECT_EQ(q[1].x0, 1680.0f);
    EXPECT_EQ(q[1].x1, 1920.0f);
    EXPECT_FLOAT_EQ(q[1].u1, float((1920 - ox) / shown_w));
    EXPECT_EQ(q[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(q[0].kind, uint32_t(UI_SHAPE_PICTURE));

    // A tall window: bars above and below only.
    paint_measure_client(800, 1000);
    wall_update();
    q = quads_of(wall_state.list);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].y0, 0.0f);
    EXPECT_EQ(q[0].y1, 200.0f);
    EXPECT_EQ(q[0].x1, 800.0f);
    EXPECT_EQ(q[1].y0, 800.0f);
    EXPECT_EQ(q[1].y1, 1000.0f);

    // Whole multiples filling a 4:3 window exactly: no bar, nothing drawn, the layer hidden.
    paint_metrics.integer_scaling = 1;
    paint_metrics.picture_height_setting = 240;
    paint_measure_client(640, 480);
    wall_update();
    EXPECT_EQ(wall_state.drawn, 0);
    EXPECT_EQ(wall_shown_list(), nullptr);
    int32_t x, y, w, h;
    EXPECT_EQ(paint_overlay_layer(OVERLAY_WALLPAPER, &x, &y, &w, &h), nullptr);
    paint_measure_client(700, 480);
    wall_update();
    EXPECT_EQ(paint_overlay_layer(OVERLAY_WALLPAPER, &x, &y, &w, &h), &wall_state.list);
    EXPECT_EQ(w, 700);
    EXPECT_EQ(h, 480);
}

TEST_F(Wallpaper, TheShadowFadesOutFromThePicturesEdges) {
    port_settings.wallpaper_shadow = 1;
    choose("shadow.png", rgba_picture(64, 64, 0xFFFFFFFFu));
    struct Case {
        int32_t window_w, window_h, whole_multiples;
        int32_t reach, bands, quads_per_band;
    };
    // 1080 high: reach 27 in 24 bands; 200 high: 8 in 8; a window with bars on all four sides
    // (whole multiples of a 320 x 240 picture) gets four bands a step, one with side bars two.
    paint_metrics.picture_height_setting = 240;
    for (const Case& c :
         {Case{1920, 1080, 0, 27, 24, 2}, Case{300, 200, 1, 8, 8, 2}, Case{1000, 1000, 1, 25, 24, 4}}) {
        SCOPED_TRACE(std::to_string(c.window_w) + " x " + std::to_string(c.window_h));
        paint_metrics.integer_scaling = c.whole_multiples;
        paint_measure_client(c.window_w, c.window_h);
        wall_update();
        int32_t left, top, width, height;
        paint_game_picture_rect(&left, &top, &width, &height);
        std::vector<Quad> q = quads_of(wall_state.list);
        const size_t bars = (left > 0 ? 2 : 0) + (top > 0 ? 2 : 0);
        std::vector<Quad> bands(q.begin() + long(bars), q.end());
        ASSERT_GE(bands.size(), size_t(c.quads_per_band));
        // The nearest band: alpha 140, from the edge out to reach / bands; alphas shrink
        // outwards as the square of the distance left.
        const Quad& nearest_left = bands[0];
        EXPECT_EQ(nearest_left.colour, 0x8C000000u);
        EXPECT_EQ(nearest_left.kind, uint32_t(UI_SHAPE_RECTANGLE));
        const float* p = wall_state.list.vertices[bars * 6].p;
        if (left > 0) {
            EXPECT_FLOAT_EQ(p[0], float(left - double(c.reach) / c.bands));
            EXPECT_FLOAT_EQ(p[2], float(left));
            EXPECT_FLOAT_EQ(p[1], float(top));
            EXPECT_FLOAT_EQ(p[3], float(top + height));
        }
        uint32_t last_alpha = 256;
        for (size_t i = 0; i < bands.size(); i += size_t(c.quads_per_band)) {
            const int32_t band = int32_t(i / size_t(c.quads_per_band));
            const double k = double(c.bands - band) / c.bands;
            const uint32_t alpha = bands[i].colour >> 24;
            EXPECT_EQ(alpha, uint32_t(k * k * 0.55 * 255 + 0.5)) << band;
            EXPECT_LT(alpha, last_alpha);
            last_alpha = alpha;
        }
        EXPECT_LE(bands.size(), size_t(c.bands * c.quads_per_band)) << "bands of alpha 0 are left out";
    }
}

TEST_F(Wallpaper, TheListIsRedrawnOnlyWhenItsLayoutOrFreshnessChanges) {
    choose("again.png", rgba_picture(100, 100, 0xFFFFFFFFu));
    LogReader log;
    wall_update();
    ASSERT_EQ(wall_shown_list(), &wall_state.list);
    const UiVertex* first = wall_state.list.vertices;
    wall_update();
    EXPECT_EQ(wall_state.list.vertices, first) << "nothing changed: not begun again";
    port_settings.wallpaper_shadow = 1;
    wall_update();
    EXPECT_NE(wall_state.list.vertices, first) << "the shadow setting changed";
    ui_sheet_restart();
    EXPECT_EQ(ui_list_to_draw(&wall_state.list), nullptr) << "stale after the sheet restarted";
    wall_update();
    EXPECT_EQ(ui_list_to_draw(&wall_state.list), &wall_state.list);
    // The 100 x 100 picture is below half the window: a larger window loads it again, a
    // smaller one does not.
    EXPECT_EQ(log.count("wallpaper: again.png, 100 x 100"), 1);
    paint_measure_client(1000, 800);
    wall_update();
    EXPECT_EQ(log.count("wallpaper: again.png, 100 x 100"), 1);
    paint_measure_client(1100, 800);
    wall_update();
    EXPECT_EQ(log.count("wallpaper: again.png, 100 x 100"), 2);
    // An empty choice frees the picture and hides the layer.
    port_settings.wallpaper[0] = 0;
    wall_update();
    EXPECT_EQ(wall_state.picture, 0);
    EXPECT_EQ(wall_shown_list(), nullptr);
}

} // namespace
