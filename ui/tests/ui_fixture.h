#pragma once
// The UI toolkit's tests: texture hooks that record what the toolkit asks of the renderer, a
// fixture that starts every test with an empty sheet, no pictures, no letterings and those
// hooks, an injected clock, and the letterings' fixture that runs its tests on GDI alone and
// again with DirectWrite where it is offered.
#include "ui/tests/ui_font_fixture.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_dwrite.h"
#include "ui/ui_fonts.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"
#include "ui/ui_shapes.h"
#include "ui/ui_sheet.h"
#include <gtest/gtest.h>
#include <stdlib.h>
#include <vector>

struct UiTextureCall {
    char what; // 'c' create, 'u' update, 'd' destroy
    int32_t id, x, y, w, h;
    uint32_t first_pixel;
    std::vector<uint32_t> pixels; // of updates
};

struct UiTextureRecorder {
    std::vector<UiTextureCall> calls;
    int create_fails = 0;
};
inline UiTextureRecorder ui_recorder;

inline const UiTextureHooks ui_recording_hooks = {
    [](int32_t id, int32_t w, int32_t h) {
        ui_recorder.calls.push_back(UiTextureCall{'c', id, 0, 0, w, h, 0, {}});
        return ui_recorder.create_fails ? 0 : 1;
    },
    [](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* pixels) {
        ui_recorder.calls.push_back(UiTextureCall{'u', id, x, y, w, h, pixels[0],
                                                  std::vector<uint32_t>(pixels, pixels + size_t(w) * h)});
    },
    [](int32_t id) {
        ui_recorder.calls.push_back(UiTextureCall{'d', id, 0, 0, 0, 0, 0, {}});
    },
};

// A performance counter that the tests move: each reading adds step counts (10 MHz).
struct UiTestClock {
    static inline int64_t now = 0;
    static inline int64_t step = 0;
    static int64_t counter(void) { return now += step; }
    static void install(double ms_per_reading) {
        step = int64_t(ms_per_reading * 10000);
        ui_letters_set_clock(counter, 10000000);
    }
    static void uninstall(void) { ui_letters_set_clock(nullptr, 0); }
};

// The plain rectangles of a list (quads of the rectangle shape): their exact edges and colour.
struct UiPlainRect {
    float x0, y0, x1, y1;
    uint32_t colour;
};
inline std::vector<UiPlainRect> ui_plain_rects(const UiDrawList* list) {
    std::vector<UiPlainRect> out;
    for (int i = 0; i + 5 < list->vertex_count; i += 6) {
        const UiVertex& v = list->vertices[i];
        if ((v.flags & UI_VERTEX_SHAPE_MASK) == UI_SHAPE_RECTANGLE)
            out.push_back({v.p[0], v.p[1], v.p[2], v.p[3], v.colour1});
    }
    return out;
}

inline void ui_free_list(UiDrawList* list) {
    if (list->kept) {
        free(list->kept->vertices);
        free(list->kept->commands);
        free(list->kept);
    }
    free(list->vertices);
    free(list->commands);
    *list = UiDrawList{};
}

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui_set_texture_hooks(&ui_recording_hooks);
        ui_list_reset_for_tests();
        ui_pictures_reset_for_tests();
        ui_letters_reset_for_tests();
        ui_sheet_reset_for_tests();
        ui_recorder = UiTextureRecorder{};
    }
    void TearDown() override {
        UiTestClock::uninstall();
        ui_pictures_reset_for_tests();
        ui_letters_reset_for_tests();
        ui_sheet_reset_for_tests();
        ui_set_texture_hooks(nullptr);
        ui_list_reset_for_tests();
        ui_free_list(&list);
        ui_free_list(&other);
    }
    std::vector<UiTextureCall> calls_of(char what) const {
        std::vector<UiTextureCall> out;
        for (const UiTextureCall& c : ui_recorder.calls)
            if (c.what == what) out.push_back(c);
        return out;
    }
    UiDrawList list = {};
    UiDrawList other = {};
};

// The letterings' tests: the test faces placed, DirectWrite off (GDI alone) or on.
class UiLettersTest : public UiTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ui_dwrite_reset_for_tests();
        ui_dwrite_allow(GetParam());
        if (GetParam() && !ui_dwrite_available()) GTEST_SKIP() << "DirectWrite is not offered here";
        ui_fonts_reset_for_tests();
        ui_font_files::place_test_faces();
    }
    void TearDown() override {
        UiTest::TearDown();
        ui_dwrite_reset_for_tests();
        ui_dwrite_allow(1);
        ui_fonts_reset_for_tests();
    }
    bool dwrite() const { return GetParam(); }
};

inline std::string ui_drawn_by(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "DirectWrite" : "GdiAlone";
}
