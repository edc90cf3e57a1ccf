#pragma once
// The lobby pages' tests: the menus' test set-up (clock, sounds, sheet, faces) with the lobby
// logic's records emptied, the pages' frame and fade forgotten, with the fixture builder
// (lobby_builder.h). Letters are made at once.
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
#include "online/test_mode/lobby_test.h"
#include "online/online_menu.h"
#include "ui/ui_draw_list.h"

inline const LobbyClock SAME_CLOCK = {MenuTestInput::clock, [](unsigned) {}};

class LobbyPagesTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        lobby_pages_reset_for_tests();
        lobby_ui = LobbyUiState{};
        training_match_state = TrainingMatchState{};
        lobby_ui.message_page_state = -1;
        memset(&lobby_ui_snapshot, 0, sizeof lobby_ui_snapshot);
        menu_game.music_play = [](int track) { tracks().push_back(track); };
        menu_game.enter_training = [](int32_t sides) { training_sides().push_back(sides); };
        tracks().clear();
        training_sides().clear();
        ui_letters_frame_begin(0);
        lobby_set_clock(&SAME_CLOCK); // the lobby's ticks read the menus' test clock
        fixture_fill_lobby(&lobby);
        view = fixture_view(&lobby, LOBBY_PAGE_HOME);
        view.key_cap = menu_draw_action_key;
    }
    void TearDown() override {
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
        ui_list_begin(&list, (int32_t)width, (int32_t)height);
        int32_t bottom = 0;
        lobbypage_draw(&list, 0, 0, width, height, &v, &bottom);
        return bottom;
    }
    // A new frame of the view on a 1920 x 1080 picture (in Japanese when asked), for drawing
    // single pieces.
    void begin(int japanese = -1) {
        if (japanese >= 0) view.japanese = japanese;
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
