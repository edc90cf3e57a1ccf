// A player's replays card over the lobby's list of that player's replays: the rows, the window
// of four rows, the keys, a replay already saved, a save that fails, and another player's card.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "menus/menu_state.h"
#include "online/lobby.h"
#include "online/lobby_internal.h"
#include "online/lobby_state.h"
#include "online/lobby_test.h"
#include "lobby_pages/lobby_ui.h"
#include "online/tests/lobby_dump.h"
#include "online/tests/online_test_support.h"
#include "replays/tests/replay_test_support.h"
#include "base/cfg.h"
#include "base/tests/test_files.h"

namespace {

// Sixteen hex digits padded with zeros, plus the terminator: replay_id(1) is "0000000000abc001".
// The ids are predictable so that tests can name the entry a row came from.
std::string replay_id(int i) {
    char id[17];
    snprintf(id, sizeof id, "%016x", 0xabc000 + i);
    return id;
}

// Tests follow the card's own path: open_for() asks the lobby, answer() feeds the reply into the
// lobby's state, and lobby_replays_card_update() turns the entries into rows. Rows are missing
// until that update has run.
class LobbyReplays : public ::testing::Test {
  protected:
    // Built before SetUp reads its path and destroyed after TearDown has pointed the saves folder
    // back.
    test_files::TempFolder saves{"replays_card"};
    online_test::TestClock clock;
    char kept_address[sizeof port_settings.lobby_address];
    char kept_saves[sizeof port_settings.saves_folder];

    void SetUp() override {
        memcpy(kept_address, port_settings.lobby_address, sizeof kept_address);
        memcpy(kept_saves, port_settings.saves_folder, sizeof kept_saves);
        snprintf(port_settings.lobby_address, sizeof port_settings.lobby_address, "ws://127.0.0.1:0");
        snprintf(port_settings.saves_folder, sizeof port_settings.saves_folder, "%s", saves.path.c_str());
        lobby_ui = {};
        memset(&lobby_ui_snapshot, 0, sizeof lobby_ui_snapshot);
        memset(&online_menu, 0, sizeof online_menu);
        // A second before the 32-bit tick wraps.
        online_test::TestClock::advance(0xFFFFFC18u - online_test::TestClock::now());
        lobby_state_clear(LOBBY_IN);
        // Has to follow the clearing of the snapshot above.
        snprintf(lobby_ui_snapshot.own_name, LOBBY_NAME_SIZE, "Selfname");
        online_menu.lobby_state = LOBBY_PAGE_HOME;
        lobby_dump_start();
    }
    void TearDown() override {
        lobby_dump_stop();
        lobby_state_clear(LOBBY_OFF);
        memcpy(port_settings.lobby_address, kept_address, sizeof kept_address);
        memcpy(port_settings.saves_folder, kept_saves, sizeof kept_saves);
    }
    static void in(std::string text) {
        std::vector<char> bytes(text.begin(), text.end());
        bytes.push_back(0);
        lobby_dispatch(bytes.data());
    }
    // Opens a player's card (21, or 7 for a member) at its replays item, then the replays card.
    static void open_for(const char* name, int card = 21) {
        // The subject is set before the cards open, because the request sent to the lobby carries
        // this name.
        snprintf(lobby_ui.subject, LOBBY_NAME_SIZE, "%s", name);
        lobby_card_open(card, 0);
        // Opening the card builds its items, so the count is valid from here on.
        online_menu.selection = online_menu.item_count - 1; // 158 is the last item
        lobby_replays_card_open();
    }
    // The lobby's answer for a player: count entries, the ones in bad with no valid head.
    static void answer(const char* name, int count, std::vector<int> bad = {}) {
        // The first line announces the count and the entries follow one by one, which lets the
        // card tell when the list is complete.
        in(std::string("replays\t") + name + "\t" + std::to_string(count));
        for (int i = 0; i < count; i++) {
            bool no_head = false;
            for (int b : bad)
                no_head |= b == i;
            // Entry 1, for example, gets the id ending in abc001, the time 1765003600 and the
            // number 2. Valid heads repeat after four entries; a bad one gets a text that is not
            // accepted as a head.
            in("replay\t" + replay_id(i) + "\t" + std::to_string(1765000000 + 3600 * i) + "\t1\t2\t" +
               std::to_string(i + 1) + "\t" + name + "\tOther\t4096\t" +
               (no_head ? std::string("format=7|stage=99") : replay_test::online_summary(i % 4)));
        }
    }
    // A read-only view for the checks. Tests that force a state write to lobby_replays_card
    // itself.
    static const LobbyReplaysCard& card() { return lobby_replays_card; }
};

TEST_F(LobbyReplays, OpeningAsksTheLobbyAndTheRowsComeFromEntriesWithValidHeads) {
    open_for("Rival");
    LobbyDump d = lobby_dump();
    EXPECT_EQ(d.card, LOBBY_CARD_REPLAYS);
    // The rows are kept apart from the page's items, so the list stays empty even with the card
    // open.
    EXPECT_EQ(d.items, "");
    EXPECT_EQ(d.sounds, std::vector<int>{146});
    EXPECT_EQ(d.sent, std::vector<std::string>{"replays\tRival"});
    EXPECT_EQ(card().return_card, 21);
    answer("Rival", 6, {2});
    lobby_replays_card_update();
    EXPECT_EQ(card().row_count, 5);
    // Counts the rejected entry as well: 6 taken, 5 shown. Completeness follows the entries, not
    // the rows; otherwise a list with one bad head would never finish.
    EXPECT_EQ(card().entries_taken, 6);
    EXPECT_EQ(card().complete, 1);
    // Entries 0, 1, 3, 4 and 5 remain, so the third row is entry 3.
    EXPECT_EQ(std::string(card().rows[2].id), replay_id(3)) << "the entry without a head is left out";
    EXPECT_EQ(card().rows[0].saved, 0);
    // The name is worked out for a row that is not saved too, as the place a save would go.
    EXPECT_NE(std::string(card().rows[0].file_name).find(saves.path + "\\replays\\saved\\"),
              std::string::npos);
}

TEST_F(LobbyReplays, SixReplaysWrapFromTheLastRowToTheFirstAndTheWindowFollows) {
    open_for("Rival");
    answer("Rival", 6);
    lobby_replays_card_update();
    ASSERT_EQ(card().row_count, 6);
    // With six rows and four shown, first_shown runs from 0 to 2. Going down, the window moves
    // once the selection passes its last row: row 4 needs 1, row 5 needs 2. Going up from 5 it
    // stays at 2 until row 1 lies above it.
    const struct {
        uint32_t key;
        int selected, first_shown;
    } steps[] = {
        {MENU_DOWN, 1, 0}, {MENU_DOWN, 2, 0}, {MENU_DOWN, 3, 0}, {MENU_DOWN, 4, 1},
        {MENU_DOWN, 5, 2}, {MENU_DOWN, 0, 0}, {MENU_UP, 5, 2},   {MENU_UP, 4, 2},
        {MENU_UP, 3, 2},   {MENU_UP, 2, 2},   {MENU_UP, 1, 1},
    };
    lobby_dump();
    for (const auto& s : steps) {
        lobby_replays_card_keys(s.key);
        lobby_replays_card_update();
        EXPECT_EQ(card().selected, s.selected);
        EXPECT_EQ(card().first_shown, s.first_shown) << s.selected;
        EXPECT_EQ(lobby_dump().sounds, std::vector<int>{144});
    }
    // Rows that went away keep the selection on the last and the window full.
    lobby_replays_card.selected = 5;
    lobby_replays_card.first_shown = 2;
    lobby_replays_card.row_count = 5;
    // Five rows end at index 4, and a full window of four then starts at 5 - 4 = 1.
    lobby_replays_card_scroll();
    EXPECT_EQ(card().selected, 4);
    EXPECT_EQ(card().first_shown, 1);
    // The page keeping its selection in view keeps the card's window on card 29 alone.
    lobby_replays_card.first_shown = 0;
    online_menu.card = LOBBY_CARD_PLAYER;
    lobby_page_scroll_into_view(0);
    EXPECT_EQ(card().first_shown, 0);
    // The selection is still row 4, so the window has to move from 0 to 1 to show it. On the
    // player card just above, the same call left it alone.
    online_menu.card = LOBBY_CARD_REPLAYS;
    lobby_page_scroll_into_view(0);
    EXPECT_EQ(card().first_shown, 1);
    // One row: up and down neither move nor sound.
    lobby_replays_card.row_count = 1;
    lobby_replays_card_keys(MENU_DOWN);
    EXPECT_TRUE(lobby_dump().sounds.empty());
}

TEST_F(LobbyReplays, AReplayAlreadySavedShowsAlreadySavedWithoutAFetch) {
    open_for("Rival");
    char path[LOBBY_REPLAY_FILE_SIZE];
    // The id and time must match entry 1 of answer(), 1765000000 + 3600, since the file name is
    // built from both.
    ASSERT_EQ(replay_fetch_name(replay_id(1).c_str(), 1765000000 + 3600, path, sizeof path), 1);
    // CreateDirectoryA makes one level at a time, so the parent comes first.
    CreateDirectoryA((saves.path + "\\replays").c_str(), nullptr);
    CreateDirectoryA((saves.path + "\\replays\\saved").c_str(), nullptr);
    // The file has to exist before the update below, which is where the rows learn whether they
    // are saved.
    test_files::write(path, "kept");
    answer("Rival", 3);
    lobby_replays_card_update();
    ASSERT_EQ(card().row_count, 3);
    EXPECT_EQ(card().rows[1].saved, 1);
    EXPECT_EQ(card().rows[0].saved, 0);
    lobby_replays_card_keys(MENU_DOWN);
    // Drops the sound of the move, leaving just the refusal for the next dump.
    lobby_dump();
    lobby_replays_card_keys(MENU_SECOND_EXTRA);
    EXPECT_EQ(lobby_dump().sounds, std::vector<int>{147});
    EXPECT_STREQ(card().note, "Already saved.");
    EXPECT_EQ(replay_fetch_poll(), REPLAY_FETCH_IDLE) << "no fetch was started";
    // The note shows 2,500 ms, across the tick's wrap.
    for (int ms : {1, 2498}) {
        // The steps add up to 1 and 2,499 ms, both still inside the note's time. The clock started
        // 1,000 ms before the wrap, so the second step crosses it.
        online_test::TestClock::advance(ms);
        lobby_replays_card_update();
        EXPECT_STREQ(card().note, "Already saved.") << ms;
    }
    // Reaches exactly 2,500 ms, where the note goes.
    online_test::TestClock::advance(1);
    lobby_replays_card_update();
    EXPECT_STREQ(card().note, "");
}

TEST_F(LobbyReplays, ASaveThatFailsSaysSoAndTheRowStaysUnsaved) {
    open_for("Rival");
    answer("Rival", 2);
    lobby_replays_card_update();
    lobby_dump();
    lobby_replays_card_keys(MENU_SECOND_EXTRA);
    // This sound marks the start of the save; the failure is not known yet.
    EXPECT_EQ(lobby_dump().sounds, std::vector<int>{146});
    ASSERT_TRUE(online_test::wait_until(
        [] {
            // The card learns the outcome of the fetch in its update, so the wait has to keep
            // calling it. An assert ends the test if no note appears in time.
            lobby_replays_card_update();
            return card().note[0] != 0;
        },
        20000));
    EXPECT_STREQ(card().note, "The replay could not be saved.");
    EXPECT_EQ(card().rows[0].saved, 0);
}

TEST_F(LobbyReplays, ReopeningTheCardForAnotherPlayerNeverShowsTheFirstPlayersRows) {
    open_for("Rival");
    answer("Rival", 4);
    lobby_replays_card_update();
    ASSERT_EQ(card().row_count, 4);
    // A selection off the first row, so the reset to 0 after reopening is really tested.
    lobby_replays_card.selected = 3;
    lobby_replays_card_keys(MENU_BACK);
    open_for("Another");
    lobby_replays_card_update();
    EXPECT_EQ(card().row_count, 0);
    EXPECT_EQ(card().selected, 0);
    // The answer names its player, and the card takes entries for its own subject alone.
    answer("Rival", 4); // a late answer about the first player
    lobby_replays_card_update();
    EXPECT_EQ(card().row_count, 0);
    answer("Another", 1);
    lobby_replays_card_update();
    EXPECT_EQ(card().row_count, 1);
    EXPECT_STREQ(card().subject, "Another");
}

TEST_F(LobbyReplays, TheResultKeyFlipsAndBackReturnsToThePlayerCardAtItsReplaysItem) {
    online_menu.tab = 1;
    // Three people give the page rows 0 to 2, so the row 2 chosen in the loop exists.
    lobby_ui_snapshot.people_count = 3;
    for (int i = 0; i < 3; i++)
        snprintf(lobby_ui_snapshot.people[i].name, LOBBY_NAME_SIZE, "P%d", i);
    lobby_build_card_items();
    // The menu showing the online page or another: the selection is then the menu's own.
    const struct {
        int card;
        const char* items;
        int shown;
    } cards[] = {{7, "140:0 158:0", MENU_PAGE_SETTINGS},
                 {21, "144:0 140:0 158:0", MENU_PAGE_SETTINGS},
                 {21, "144:0 140:0 158:0", MENU_PAGE_ONLINE}};
    for (const auto& c : cards) {
        menu_state.page = c.shown;
        *lobby_selection() = 2; // the page's row under the cards
        open_for("P1", c.card);
        answer("P1", 2);
        lobby_replays_card_update();
        lobby_dump();
        // The first press shows the row's result and the second hides it again; Back then adds the
        // 147 at the end of the sounds.
        lobby_replays_card_keys(MENU_EXTRA);
        EXPECT_EQ(card().rows[0].result_shown, 1);
        lobby_replays_card_keys(MENU_EXTRA);
        EXPECT_EQ(card().rows[0].result_shown, 0);
        lobby_replays_card_keys(MENU_BACK);
        const LobbyDump d = lobby_dump();
        EXPECT_EQ(d.sounds, (std::vector<int>{146, 146, 147}));
        EXPECT_EQ(d.card, c.card);
        EXPECT_EQ(d.items, c.items);
        // Compared by kind, because the index differs: 1 on card 7 and 2 on card 21.
        EXPECT_EQ(online_menu.items[d.selection].kind, LOBBY_ITEM_REPLAYS) << c.shown;
        lobby_card_close();
        // Two cards were opened over the page, and the return from the replays card must not
        // overwrite the row remembered from before the first.
        EXPECT_EQ(*lobby_selection(), 2) << "the page's row is kept across both cards";
    }
    // SetUp leaves menu_state alone, so the page is put back here.
    menu_state.page = 0;
}

} // namespace
