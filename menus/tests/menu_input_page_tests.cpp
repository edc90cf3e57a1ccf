// The INPUT page's table and scrolling, its cells, and the CRT preview bar.
#include "menus/tests/menu_fixture.h"

#include <math.h>

#include "ui/ui_canvas.h"

namespace {

class MenuInputPage : public MenuCanvasTest {
  protected:
    UiCanvas canvas(double zoom = 1.25) {
        UiCanvas c;
        ui_canvas_begin(&c, &menu_draw_state.list, 0, 0, W, H, zoom, 0);
        return c;
    }
    // The INPUT page with n binding rows.
    void rows(int n) {
        open_on(MENU_PAGE_INPUT);
        menu_state.item_count = 0;
        for (int i = 0; i < n; i++)
            menu_add_item(MENU_ITEM_BINDING, i % CFG_ACTIONS, "Action", "", nullptr);
    }
};

TEST_F(MenuInputPage, EightRowsShowWithARowOfContextAndTheThumbFollows) {
    struct Case {
        int count, selection, first_before, first, shown, thumb_at_end;
    } cases[] = {
        {14, 13, 0, 6, 8, 1}, // the last row: rows 7-14, the thumb at the bottom
        {14, 1, 6, 0, 8, 0},  // row 2: rows 1-8
        {14, 7, 0, 1, 8, 0},  // one row kept below the selection
        {14, 5, 6, 4, 8, 0},  // one row kept above it
        {5, 4, 3, 0, 5, 0},   // fewer rows than the room: all of them, no bar
    };
    UiCanvas c = canvas();
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.count) + " rows, selection " + std::to_string(k.selection));
        rows(k.count);
        menu_state.selection = k.selection;
        menu_state.first_row = k.first_before;
        MenuInputLayout L;
        menu_input_layout(&c, &L);
        EXPECT_EQ(L.first, k.first);
        EXPECT_EQ(menu_state.first_row, k.first) << "stored back";
        EXPECT_EQ(L.shown, k.shown);
        EXPECT_EQ(L.scrolls, k.count > 8);
        if (L.scrolls) {
            EXPECT_DOUBLE_EQ(L.thumb_length, 0.7 * L.track_length);
            if (k.thumb_at_end) {
                EXPECT_DOUBLE_EQ(L.thumb_top + L.thumb_length, L.track_top + L.track_length);
            }
            if (k.first == 0) {
                EXPECT_DOUBLE_EQ(L.thumb_top, L.track_top);
            }
        }
        EXPECT_DOUBLE_EQ(L.row_y[1] - L.row_y[0], 44);
        EXPECT_DOUBLE_EQ(L.keys[1] - L.pads[0], 110);
        EXPECT_DOUBLE_EQ(L.x, 720 - L.width / 2);
    }
}

TEST_F(MenuInputPage, CellsShowTheKeyADashOrTheBindingInvitation) {
    rows(3);
    port_settings.keys[0][1] = 'Q';
    port_settings.keys[1][1] = 0;
    port_settings.keys[0][2] = VK_RETURN;
    port_settings.keys[1][2] = 'W';
    struct Case {
        int row, player, capturing, input_player, kind;
        const char* text;
    } cases[] = {
        {1, 0, 0, 0, MENU_CELL_KEY, "Q"},                 // a one-letter name in upper case
        {1, 1, 0, 0, MENU_CELL_NONE, "\xE2\x80\x94"},     // unbound: the dash
        {2, 1, 1, 1, MENU_CELL_BINDING, "Press to bind"}, // binding player 2's key
        {2, 0, 1, 1, MENU_CELL_KEY, nullptr},             // player 1's cell keeps its key
        {1, 1, 1, 1, MENU_CELL_NONE, "\xE2\x80\x94"},     // another row is not being bound
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("row " + std::to_string(k.row) + " player " + std::to_string(k.player));
        menu_state.selection = 2;
        menu_state.capturing = k.capturing;
        menu_state.input_player = k.input_player;
        char text[96];
        EXPECT_EQ(menu_input_cell(&menu_state.items[k.row], k.row, k.player, text, sizeof text), k.kind);
        if (k.text) {
            EXPECT_STREQ(text, k.text);
        }
    }
    // The page draws in both languages with a binding under way.
    menu_state.capturing = 1;
    menu_draw_input_page(0, 0, W, H);
    EXPECT_GT(menu_draw_state.list.vertex_count, 0);
}

TEST_F(MenuInputPage, TheCrtBarKeepsItsLeastWidthAndValueColumn) {
    UiCanvas c = canvas(1);
    for (int filter = 0; filter < 4; filter++) {
        port_settings.crt_filter = filter;
        MenuCrtLayout L;
        menu_crt_preview_layout(&c, &L);
        EXPECT_GE(L.width, 300);
        EXPECT_GE(L.value_width, 110);
        EXPECT_DOUBLE_EQ(L.x, 720 - L.width / 2);
        EXPECT_DOUBLE_EQ(L.width, ceil(L.width));
    }
    port_settings.crt_filter = 2;
    MenuCrtLayout L;
    menu_crt_preview_layout(&c, &L);
    EXPECT_STREQ(L.value, "Scanlines Dark");
    EXPECT_GE(L.value_width, ui_text_width(&c, 19, UI_STYLE_REGULAR, "Scanlines Light", 0) + 50);
}

} // namespace
