// The reset key hint drawn through the menus' key-hint bar, as the start-up connects it: into
// the panel's own list, the menus' list, lettering and prompt mode left as they were, and drawn
// again once letters it waited for are made.
#include "menus/menu_draw.h"
#include "menus/menu_state.h"
#include "menus/menu_text.h"
#include "menus/tests/menu_fixture.h"
#include "shell/app_connect.h"
#include "hud/hud.h"
#include "hud/hud_game.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_sheet.h"

#include <string.h>

namespace {

class HudResetHint : public MenuCanvasTest {
  protected:
    void SetUp() override {
        MenuCanvasTest::SetUp();
        app_connect_pages();
        memcpy(keys, port_settings.keys, sizeof keys);
        memcpy(pads, port_settings.pads, sizeof pads);
        memset(port_settings.keys, 0, sizeof port_settings.keys);
        memset(port_settings.pads, 0, sizeof port_settings.pads);
        menu_pixel_text.font = ui_font(0, -20, 0);
    }
    void TearDown() override {
        memcpy(port_settings.keys, keys, sizeof keys);
        memcpy(port_settings.pads, pads, sizeof pads);
        MenuCanvasTest::TearDown();
    }
    int32_t keys[CFG_PLAYERS][CFG_ACTIONS], pads[CFG_PLAYERS][CFG_ACTIONS];
};

} // namespace

TEST_F(HudResetHint, TheHintIsDrawnIntoThePanelsListAndTheMenusStateIsPutBack) {
    EXPECT_EQ(hud_reset_hint_draw(nullptr, 0, 0, 40), 0) << "no restart binding";
    port_settings.keys[0][12] = 'R';
    const KeyHint hint{0, "R", "Reset", 0, 0};
    const UiFont before = menu_pixel_text.font;
    menu_pixel_text.font = ui_font(2, 2 * 40 / 3, 0);
    const int expected = menu_hints_width(&hint, 1, 40);
    menu_pixel_text.font = before;
    EXPECT_EQ(hud_reset_hint_draw(nullptr, 0, 0, 40), expected);

    ui_list_begin(&menu_draw_state.list, 800, 600);
    ui_fill_rect(&menu_draw_state.list, 0, 0, 10, 10, ui_rgba(0xFFFFFF, 255));
    const int32_t menu_vertices = menu_draw_state.list.vertex_count;
    menu_state.pad_prompts = 1; // a key alone: shown as a key for the call
    UiDrawList panel{};
    ui_list_begin(&panel, 200, 50);
    EXPECT_EQ(hud_reset_hint_draw(&panel, 20, 5, 40), expected);
    EXPECT_GT(panel.vertex_count, 6) << "the cap and the label";
    EXPECT_EQ(menu_draw_state.list.vertex_count, menu_vertices) << "the menu's list is its own again";
    EXPECT_EQ(menu_draw_state.list.canvas_width, 800);
    EXPECT_EQ(menu_state.pad_prompts, 1);
    EXPECT_EQ(menu_pixel_text.font, before);
    EXPECT_EQ(menu_pixel_text.effect, 0);
    free(panel.vertices);
    free(panel.commands);
    menu_state.pad_prompts = 0;
}

TEST_F(HudResetHint, AHintWaitingForItsLettersAfterTheSheetStartedAgainIsDrawnOnceTheyAreMade) {
    enum { RESET_SLOT = 21 };
    port_settings.keys[0][12] = 'R';
    UiDrawList* list = &hud_panels[RESET_SLOT].list;
    auto letters = [&] {
        int n = 0;
        for (int i = 0; i + 5 < list->vertex_count; i += 6)
            n += (list->vertices[i].flags & 0xFFFF) == UI_SHAPE_LETTER;
        return n;
    };
    hud_reset_hint_panel(720, 1); // a takeover runs
    ASSERT_EQ(ui_list_to_draw(list), list);
    const int whole = letters();
    ASSERT_GE(whole, 5) << "the cap's letter and the label's";
    // The letters' sheet starts again mid-takeover; once its grace passes are over, letters past
    // the pass's budget wait for later passes.
    ui_sheet_restart();
    ui_letters_frame_begin(1);
    ui_letters_work();
    ui_letters_work();
    ui_glyph_sheet.budget_ms = 0;
    hud_reset_hint_panel(720, 1);
    EXPECT_GT(list->missing_letters, 0) << "the hint counts the letters it waits for";
    EXPECT_EQ(ui_list_to_draw(list), nullptr) << "nothing of the old sheet shown";
    ui_letters_work(); // the letters made
    EXPECT_EQ(ui_list_is_stale(list), 1);
    hud_reset_hint_panel(720, 1);
    EXPECT_EQ(ui_list_to_draw(list), list);
    EXPECT_EQ(letters(), whole) << "drawn again whole";
}
