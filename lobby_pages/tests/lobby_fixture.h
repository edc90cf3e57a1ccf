#pragma once
// The lobby pages' tests: the menus' test set-up (clock, sounds, sheet, faces) with the lobby
// logic's records emptied, the pages' frame and fade forgotten, with the fixture builder
// (lobby_builder.h). Letters are made at once. The texts a frame draws are kept with their
// boxes (the pages' text watch), for tests that read what the page says and where.
#include "menus/tests/menu_fixture.h"

#include <string.h>

#include <string>
#include <vector>

#include "lobby_pages/lobby_draw.h"
#include "lobby_pages/lobby_page_view.h"
#include "lobby_pages/lobby_pages.h"
#include "lobby_pages/lobby_text.h"
#include "lobby_pages/tests/lobby_builder.h"
#include "menus/menu_game.h"
#include "menus/menu_main.h"
#include "online/lobby_state.h"
#include "online/lobby_test.h"
#include "online/online_menu.h"
#include "ui/ui_canvas.h"
#include "ui/ui_draw_list.h"

inline const LobbyClock SAME_CLOCK = {MenuTestInput::clock, [](unsigned) {}};

// One text as the pages drew it: the string, its size, style, colour and alignment, where it
// was drawn and its box (the drawn width placed by the alignment, the size about the line's
// middle), all in design units of its canvas; the canvas's shift from the 1920 x 1080 page's
// (a page canvas there starts at pixel 240), the list's opacity and the text's shadow style.
struct LobbyTextRun {
    std::string text;
    double size;
    int32_t style;
    double x, y;
    uint32_t colour, alpha;
    int32_t align;
    double shift, opacity;
    double left, top, right, bottom;
    int32_t shadow;
};

class LobbyPagesTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        lobby_pages_reset_for_tests();
        lobby_ui = LobbyUiState{};
        training_match_state = TrainingMatchState{};
        lobby_ui.message_page_state = -1;
        memset(&lobby_ui_snapshot, 0, sizeof lobby_ui_snapshot);
        menu_game_hooks.music_play = [](int track) { tracks().push_back(track); };
        menu_game_hooks.enter_training = [](int32_t sides) { training_sides().push_back(sides); };
        tracks().clear();
        training_sides().clear();
        ui_letters_frame_begin(0);
        lobby_set_clock(&SAME_CLOCK); // the lobby's ticks read the menus' test clock
        fixture_fill_lobby(&lobby);
        view = fixture_view(&lobby, LOBBY_PAGE_HOME);
        view.key_cap = menu_draw_action_key;
        seen().clear();
        lobbypage_text_watch = record_text;
    }
    void TearDown() override {
        lobbypage_text_watch = nullptr;
        seen().clear();
        lobby_set_clock(nullptr);
        ui_letters_frame_begin(1);
        ui_free_list(&list);
        MenuTest::TearDown();
    }
    static std::vector<int>& tracks() {
        static std::vector<int> t;
        return t;
    }
    static std::vector<int>& training_sides() {
        static std::vector<int> t;
        return t;
    }
    // Draws the view on a picture of width x height: the pixel row below the content.
    int32_t draw(const LobbyPageView& v, double width = 1920, double height = 1080) {
        seen().clear();
        ui_list_begin(&list, (int32_t)width, (int32_t)height);
        int32_t bottom = 0;
        lobbypage_draw(&list, 0, 0, width, height, &v, &bottom);
        return bottom;
    }
    // A new frame of the view on a 1920 x 1080 picture (in Japanese when asked), for drawing
    // single pieces.
    void begin(int japanese = -1) {
        if (japanese >= 0) view.japanese = japanese;
        seen().clear();
        ui_list_begin(&list, 1920, 1080);
        lobbypage_frame_record.frames++;
        lobbypage_frame_begin(&list, 0, 0, 1920, 1080, &view);
    }
    // The quads of a shape kind (and of exactly this packed colour, when given).
    int count_kind(uint32_t kind, uint32_t colour = 0) const {
        int n = 0;
        for (int i = 0; i + 5 < list.vertex_count; i += 6)
            n += (list.vertices[i].flags & 0xFFFF) == kind && (!colour || list.vertices[i].colour1 == colour);
        return n;
    }
    // The texts drawn since the list was begun, in drawing order; the first or every one that
    // reads text.
    static std::vector<LobbyTextRun>& seen() {
        static std::vector<LobbyTextRun> runs;
        return runs;
    }
    const LobbyTextRun* find(const std::string& text) const {
        for (const LobbyTextRun& r : seen())
            if (r.text == text) return &r;
        return nullptr;
    }
    std::vector<LobbyTextRun> all(const std::string& text) const {
        std::vector<LobbyTextRun> out;
        for (const LobbyTextRun& r : seen())
            if (r.text == text) out.push_back(r);
        return out;
    }
    // Whether text was drawn (its first run) in colour (0xRRGGBB) at alpha, with some width.
    ::testing::AssertionResult drawn(const std::string& text, uint32_t colour, uint32_t alpha = 255) const {
        const LobbyTextRun* r = find(text);
        if (!r) return ::testing::AssertionFailure() << "\"" << text << "\" not drawn";
        if (r->colour != colour || r->alpha != alpha || !(r->right > r->left))
            return ::testing::AssertionFailure()
                   << "\"" << text << "\" in " << std::hex << r->colour << std::dec << " at alpha "
                   << r->alpha << ", " << r->right - r->left << " wide";
        return ::testing::AssertionSuccess();
    }
    static void record_text(const LobbyTextSeen* t) {
        const double left = t->align == UI_ALIGN_CENTRE  ? t->x - t->width / 2
                            : t->align == UI_ALIGN_RIGHT ? t->x - t->width
                                                         : t->x;
        seen().push_back(LobbyTextRun{t->text, t->size, t->style, t->x, t->y, t->colour, t->alpha, t->align,
                                      t->origin_x - 240, t->opacity, left, t->y - t->size / 2,
                                      left + t->width, t->y + t->size / 2, t->shadow});
    }
    // The quads drawn with exactly this packed colour.
    int quads_of(uint32_t colour) const {
        int n = 0;
        for (int i = 0; i + 5 < list.vertex_count; i += 6)
            if (list.vertices[i].colour1 == colour) n++;
        return n;
    }

    UiDrawList list = {};
    LobbyState lobby;
    LobbyPageView view;
};
