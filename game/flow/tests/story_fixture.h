#pragma once
// The scripted scenes' test helpers: rows of their tables, lists laid in a table of host
// addresses, Start on pad 0, and the game set into a game mode with both sides' pads in play.
#include "game/flow/tests/flow_fixture.h"
#include "game/flow/flow_views.h"
#include <initializer_list>

enum : uint16_t { SCENE_TEST_START = 0x8000 }; // Start in the game's pad words

// An 8-byte key row: frames, then bytes 2-7.
inline std::vector<uint8_t> scene_key_row(int16_t frames, uint8_t b2 = 0, uint8_t b3 = 0, uint8_t b4 = 0,
                                          uint8_t b5 = 0, uint8_t b6 = 0, uint8_t b7 = 0) {
    std::vector<uint8_t> row(8);
    memcpy(row.data(), &frames, 2);
    row[2] = b2, row[3] = b3, row[4] = b4, row[5] = b5, row[6] = b6, row[7] = b7;
    return row;
}
// A 4-byte message line: frames, message, box.
inline std::vector<uint8_t> scene_line_row(int16_t frames, uint8_t message, int8_t box) {
    std::vector<uint8_t> row(4);
    memcpy(row.data(), &frames, 2);
    row[2] = message;
    row[3] = uint8_t(box);
    return row;
}
inline std::vector<uint8_t> scene_rows_of(std::initializer_list<std::vector<uint8_t>> list) {
    std::vector<uint8_t> out;
    for (const auto& r : list)
        out.insert(out.end(), r.begin(), r.end());
    return out;
}
// A table of host addresses (8 bytes an entry) of row lists laid after them in the same table.
inline void scene_put_lists(const char* name, const std::vector<std::vector<uint8_t>>& lists) {
    ASSERT_EQ(kit_put_row_lists(name, lists), 1) << name;
}
inline void scene_press_start(bool start) {
    reinterpret_cast<Pad*>(gmem_pad(0))->pressed = start ? SCENE_TEST_START : 0;
}
// The game in game mode (2, 1, mode 2, mode 3), its phase cleared, one player in (side 0) and
// both sides' pads their own.
inline void scene_test_mode(uint8_t mode_2, uint8_t mode_3) {
    GameStateView* g = view(game_state());
    g->mode_flags = MODE_FLAGS_GAME;
    const uint8_t mode[4] = {2, 1, mode_2, mode_3};
    memcpy(g->mode, mode, 4);
    memset(g->phase, 0, 4);
    g->players_in = 1;
    g->play_mode = PLAY_ARCADE;
    for (int side = 0; side < 2; ++side) {
        FighterView* f = view(reinterpret_cast<Fighter*>(gmem_fighter(side)));
        f->pad = reinterpret_cast<Pad*>(gmem_pad(side));
        f->console_pad = f->pad;
    }
}
