#pragma once
// The UI toolkit's tests: texture hooks that record what the toolkit asks of the renderer, and
// a fixture that starts every test with an empty sheet, no pictures and those hooks.
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"
#include "ui/ui_sheet.h"
#include <gtest/gtest.h>
#include <stdlib.h>
#include <vector>

struct UiTextureCall {
    char what; // 'c' create, 'u' update, 'd' destroy
    int32_t id, x, y, w, h;
    uint32_t first_pixel;
};

struct UiTextureRecorder {
    std::vector<UiTextureCall> calls;
    int create_fails = 0;
};
inline UiTextureRecorder ui_recorder;

inline const UiTextureHooks ui_recording_hooks = {
    [](int32_t id, int32_t w, int32_t h) {
        ui_recorder.calls.push_back(UiTextureCall{'c', id, 0, 0, w, h, 0});
        return ui_recorder.create_fails ? 0 : 1;
    },
    [](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* pixels) {
        ui_recorder.calls.push_back(UiTextureCall{'u', id, x, y, w, h, pixels[0]});
    },
    [](int32_t id) {
        ui_recorder.calls.push_back(UiTextureCall{'d', id, 0, 0, 0, 0, 0});
    },
};

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui_set_texture_hooks(&ui_recording_hooks);
        ui_pictures_reset_for_tests();
        ui_sheet_reset_for_tests();
        ui_recorder = UiTextureRecorder{};
    }
    void TearDown() override {
        ui_pictures_reset_for_tests();
        ui_sheet_reset_for_tests();
        ui_set_texture_hooks(nullptr);
        for (UiDrawList* list : {&list, &other}) {
            if (list->kept) {
                free(list->kept->vertices);
                free(list->kept->commands);
                free(list->kept);
            }
            free(list->vertices);
            free(list->commands);
        }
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
