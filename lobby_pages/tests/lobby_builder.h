#pragma once
// The lobby pages' fixture builder: a snapshot and a view filled with the longest contents
// (15-character names, 512 people, 64 rooms, 128 friends, 100 leaderboard rows).
#include <stdio.h>
#include <string.h>

#include <string>

#include "lobby_pages/lobby_page_view.h"
#include "menus/menu_translate.h"
#include "online/lobby_state.h"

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
