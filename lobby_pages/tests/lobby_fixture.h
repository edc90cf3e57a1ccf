#pragma once
// The lobby pages' tests: the menus' test set-up (clock, sounds, sheet, faces) with the lobby
// logic's records emptied, the pages' frame and fade forgotten, and a builder that fills the
// snapshot and the view with the longest contents (15-character names, 512 people, 64 rooms,
// 128 friends, 100 leaderboard rows). Drawing goes into the menu's list on a 1920 x 1080
// picture with letters made at once.
#include "menus/tests/menu_fixture.h"

#include <string.h>

#include <string>
#include <vector>

#include "lobby_pages/lobby_draw.h"
#include "lobby_pages/lobby_page_view.h"
#include "lobby_pages/lobby_pages.h"
#include "lobby_pages/lobby_text.h"
#include "menus/menu_game.h"
#include "menus/menu_main.h"
#include "online/lobby_state.h"
#include "online/online_interim.h"
#include "online/online_menu.h"
#include "ui/ui_draw_list.h"

// A 15-character name made from a number: "Name" and digits, padded with letters.
inline std::string fixture_name(int n) {
    char text[LOBBY_NAME_SIZE];
    snprintf(text, sizeof text, "Player%03dWxyzQk", n % 1000);
    return text;
}

// Fills a snapshot with the fullest lists: people (every other one's latency known), rooms,
// friends of every status and the leaderboard.
inline void fixture_fill_lobby(LobbyState* s) {
    memset(s, 0, sizeof *s);
    s->connection = LOBBY_IN;
    snprintf(s->own_name, sizeof s->own_name, "%s", fixture_name(0).c_str());
    s->people_count = LOBBY_PEOPLE_MAX;
    for (int i = 0; i < LOBBY_PEOPLE_MAX; i++) {
        LobbyPerson& p = s->people[i];
        snprintf(p.name, sizeof p.name, "%s", fixture_name(i).c_str());
        p.latency = i % 2 ? -1 : 40 + i % 150;
        p.rank = 1 + i % 48;
        p.matches = i;
        p.disconnects = i / 10;
    }
    s->room_count = LOBBY_ROOMS_MAX;
    for (int i = 0; i < LOBBY_ROOMS_MAX; i++) {
        LobbyRoomRow& r = s->rooms[i];
        r.id = 100 + i;
        snprintf(r.name, sizeof r.name, "%s", fixture_name(600 + i).c_str());
        r.room_size = 8;
        r.members_in = 1 + i % 8;
    }
    s->friend_count = LOBBY_FRIENDS_MAX;
    for (int i = 0; i < LOBBY_FRIENDS_MAX; i++) {
        LobbyFriend& f = s->friends[i];
        snprintf(f.name, sizeof f.name, "%s", fixture_name(700 + i).c_str());
        f.status = i % 9;
        f.latency = i % 3 ? 30 + i : -1;
        f.rank = 1 + i % 48;
    }
    s->ranking.known = 1;
    s->ranking.total = 5000;
    s->ranking.count = LOBBY_RANKING_MAX;
    for (int i = 0; i < LOBBY_RANKING_MAX; i++) {
        LobbyRankingEntry& e = s->ranking.entries[i];
        snprintf(e.name, sizeof e.name, "%s", fixture_name(800 + i).c_str());
        e.rank = 48 - i % 48;
        e.points = 1000 - i;
    }
}

// A view of the fixture's snapshot in a page state, translated by the menus.
inline LobbyPageView fixture_view(const LobbyState* s, int page_state, int card = 0) {
    LobbyPageView v = {};
    v.page_state = page_state;
    v.card = card;
    v.lobby = s;
    v.translate = menu_translate;
    v.zoom = 1;
    v.pulse = 255;
    return v;
}

class LobbyPagesTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        lobby_pages_reset_for_tests();
        lobby_ui = LobbyUiState{};
        lobby_ui.message_page_state = -1;
        lobby_calls_interim = LobbyCallsInterim{};
        memset(&lobby_ui_snapshot, 0, sizeof lobby_ui_snapshot);
        menu_game.music_play = [](int track) { tracks().push_back(track); };
        menu_game.enter_training = [](int32_t sides) { training_sides().push_back(sides); };
        tracks().clear();
        training_sides().clear();
        ui_letters_frame_begin(0);
    }
    void TearDown() override {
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
    // The quads drawn with exactly this packed colour.
    int quads_of(uint32_t colour) const {
        int n = 0;
        for (int i = 0; i + 5 < list.vertex_count; i += 6)
            if (list.vertices[i].colour1 == colour) n++;
        return n;
    }

    UiDrawList list = {};
};
