// The menu's item actions, back-or-close, the number field and the PATCH NOTES keys.
#include "menus/tests/menu_fixture.h"
#include "game/training/tests/training_scene.h"

namespace {

// Drives the menu's actions through the real shared state: a test opens a page, activates an item
// or sends a key, then checks the returned result bits, the settings, the saved ini text and the
// sounds requested. Most items are made by hand with just their kind set, so an action can run
// without being found in the page's list. The tests that depend on the selected row build the list
// first. Fades are advanced one frame at a time, because their results come only at the end.
class MenuActions : public MenuTest {
  protected:
    MenuItem item_of(int kind) {
        MenuItem item = {};
        item.kind = kind;
        return item;
    }
};

// The volume runs from 0 to 10 and stops there: a press against either end returns 0, while a real
// step returns the sound result.
TEST_F(MenuActions, VolumesStopAtTheirEnds) {
    open_on(MENU_PAGE_SOUND);
    MenuItem music = item_of(MENU_ITEM_MUSIC_VOLUME);
    port_settings.music = 10;
    EXPECT_EQ(menu_item_activate(&music, MENU_RIGHT), 0u) << "no change, no sound result";
    EXPECT_EQ(port_settings.music, 10);
    port_settings.music = 0;
    EXPECT_EQ(menu_item_activate(&music, MENU_LEFT), 0u);
    EXPECT_EQ(port_settings.music, 0);
    EXPECT_EQ(menu_item_activate(&music, MENU_RIGHT), uint32_t(MENU_RESULT_SOUND));
    EXPECT_EQ(port_settings.music, 1);
    EXPECT_NE(test_files::read(folder / "vexa.ini").find("music = 1"), std::string::npos) << "saved at once";
    EXPECT_EQ(menu_item_activate(&music, MENU_CONFIRM), 0u) << "confirm on a value does nothing";
    EXPECT_TRUE(sounds().empty());
}

// Unlike the volumes, these values wrap. Preload goes left from 0 to 2 and right from 2 back to 0,
// and button prompts go left from 0 to 3.
TEST_F(MenuActions, ValueItemsStepAsTheirSettingsGo) {
    MenuItem language = item_of(MENU_ITEM_LANGUAGE);
    EXPECT_EQ(menu_item_activate(&language, MENU_LEFT), uint32_t(MENU_RESULT_LANGUAGE));
    EXPECT_EQ(port_settings.japanese, 1);
    EXPECT_NE(test_files::read(folder / "vexa.ini").find("version = japanese"), std::string::npos);
    MenuItem preload = item_of(MENU_ITEM_PRELOAD);
    port_settings.preload = 0;
    menu_item_activate(&preload, MENU_LEFT);
    EXPECT_EQ(port_settings.preload, 2);
    menu_item_activate(&preload, MENU_RIGHT);
    EXPECT_EQ(port_settings.preload, 0);
    MenuItem prompts = item_of(MENU_ITEM_BUTTON_PROMPTS);
    port_settings.button_prompts = 0;
    menu_item_activate(&prompts, MENU_LEFT);
    EXPECT_EQ(port_settings.button_prompts, 3);
    MenuItem mono = item_of(MENU_ITEM_OUTPUT);
    EXPECT_EQ(menu_item_activate(&mono, MENU_RIGHT), uint32_t(MENU_RESULT_SOUND));
    MenuItem takeover = item_of(MENU_ITEM_TAKEOVER);
    menu_item_activate(&takeover, MENU_RIGHT);
    // Players count from 0, so 1 is the second player.
    EXPECT_EQ(menu_state.takeover_player, 1);
}

TEST_F(MenuActions, BackFromSettingsOverTheLobbyReturnsToTheSameRow) {
    // The lobby home's players tab, its list built from the lobby's people.
    online_menu.lobby_state = LOBBY_PAGE_HOME;
    online_menu.tab = 1;
    // Twelve people make row 7 a real row, so it can be restored on the way back.
    lobby_ui_snapshot.people_count = 12;
    online_menu.item_count = 12;
    menu_open(MENU_PAGE_ONLINE);
    menu_state.ctx_online_pages = 1;
    menu_state.selection = 7;
    menu_set_page(MENU_PAGE_SETTINGS, 0); // the online pages open SETTINGS over themselves
    menu_build_items();
    EXPECT_EQ(menu_back_or_close(0), 0) << "stays open";
    EXPECT_EQ(menu_state.open, 1);
    EXPECT_EQ(menu_state.page, MENU_PAGE_ONLINE);
    EXPECT_EQ(menu_state.selection, 7);
    // A kept row past the rebuilt list gives the first.
    menu_set_page(MENU_PAGE_SETTINGS, 0);
    // With three people the remembered row 7 no longer exists, so the selection falls back to 0.
    lobby_ui_snapshot.people_count = 3;
    menu_back_or_close(0);
    EXPECT_EQ(menu_state.selection, 0);
    // Back on the online page itself closes.
    EXPECT_EQ(menu_back_or_close(0), 1);
    EXPECT_EQ(menu_state.open, 0);
    lobby_ui_snapshot.people_count = 0;
}

// A typed number is held to 48000 through 69000 when committed. In percent mode 100000 stands for
// 60000, so 999999 would come to about 600000 and is cut to 69000.
TEST_F(MenuActions, ATypedSpeedIsKeptWithinItsLimits) {
    struct Case {
        const char* typed;
        int percent;
        int32_t stored;
    } cases[] = {{"99999", 0, 69000},
                 {"10000", 0, 48000},
                 {"61500", 0, 61500},
                 {"100000", 1, 60000},
                 {"999999", 1, 69000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        open_on(MENU_PAGE_TRAINING_OPTIONS);
        port_settings.logic_speed_percent = c.percent;
        menu_state.logic_edit = 1;
        // The starting value fixes how many digits can be typed: six in percent mode, five
        // otherwise.
        menu_state.logic_edit_value = c.percent ? 100000 : 60000;
        menu_state.logic_edit_digit = 0;
        // Each key replaces the digit at the cursor and moves it on, so typing the full width
        // replaces the starting value.
        for (const char* p = c.typed; *p; p++)
            EXPECT_EQ(menu_field_key(*p), 1);
        EXPECT_EQ(menu_state.logic_edit_digit, c.percent ? 5 : 4) << "the cursor stops at the last digit";
        menu_commit_number();
        EXPECT_EQ(menu_state.logic_edit, 0);
        EXPECT_EQ(port_settings.clock_rate_mhz, c.stored);
        EXPECT_EQ(test_files::read(folder / "vexa.ini").find("clock_rate"), std::string::npos)
            << "the logic rate is never written to vexa.ini";
    }
    EXPECT_EQ(menu_field_key('5'), 0) << "no number being typed";
}

TEST_F(MenuActions, TheClosingFadeClosesPastTwoFortyTwoWithItsCodeAndFaded) {
    training_scene(TRAINING_SCENE_VERSUS);
    menu_open_pause();
    menu_build_items();
    MenuItem select = item_of(MENU_ITEM_CHARACTER_SELECT);
    // Confirming only starts the fade; the request and the result bits come when it ends.
    EXPECT_EQ(menu_item_activate(&select, MENU_CONFIRM), 0u);
    uint32_t result = 0;
    int frames = 0;
    // Frames return 0 until the fade has passed 242. The limit of 40 frames ends the loop even if
    // the fade never advances.
    while (menu_state.leave_fade <= 242 && frames < 40) {
        EXPECT_EQ(result = frame(0), 0u);
        frames++;
    }
    EXPECT_EQ(menu_state.open, 1);
    // The loop stops with the fade already past 242 but the menu still open; this one further
    // frame closes it.
    result = frame(0);
    EXPECT_EQ(result & MENU_RESULT_FADED, uint32_t(MENU_RESULT_FADED));
    EXPECT_EQ(training_requests_pending(nullptr), 0x40u) << "a versus game's character select";
    EXPECT_EQ(menu_state.open, 0);

    // Return to Global Lobby from training: the fade, then the extra result for the loop.
    training_requests_forget();
    // The 0x40 request from the first half was just dropped; otherwise the final check for no
    // request would see it.
    menu_open_pause();
    training_match_state.waiting = 1;
    MenuItem lobby = item_of(MENU_ITEM_LOBBY_FROM_TRAINING);
    menu_item_activate(&lobby, MENU_CONFIRM);
    EXPECT_EQ(training_match_state.waiting, 0) << "no longer waiting in training";
    result = 0;
    for (int f = 0; f < 30 && !result; f++)
        result = frame(0);
    // Compared whole, not masked, so an extra result bit would fail the test as well.
    EXPECT_EQ(result, uint32_t(MENU_RESULT_CLOSED | MENU_RESULT_MAIN_MENU | MENU_RESULT_FADED));
    EXPECT_EQ(training_requests_pending(nullptr), 0u) << "action code 0";
}

TEST_F(MenuActions, ConfirmOpensPagesAndCardsWithTheirSounds) {
    menu_open_pause();
    menu_build_items();
    MenuItem options = item_of(MENU_ITEM_OPTIONS);
    menu_item_activate(&options, MENU_CONFIRM);
    EXPECT_EQ(menu_state.page, MENU_PAGE_OPTIONS);
    MenuItem quit = item_of(MENU_ITEM_QUIT_GAME);
    menu_item_activate(&quit, MENU_CONFIRM);
    EXPECT_EQ(menu_state.page, MENU_PAGE_CONFIRM);
    EXPECT_EQ(menu_state.confirm_state, MENU_CONFIRM_QUIT);
    // Row 1 is No, so a second confirm pressed by habit does not quit.
    EXPECT_EQ(menu_state.selection, 1) << "the card opens on No";
    // One confirm sound for the options page and one for the card.
    EXPECT_EQ(sounds(), (std::vector<std::string>{"common 146", "common 146"}));
    MenuItem back = item_of(MENU_ITEM_BACK_TO_REPLAY);
    EXPECT_EQ(menu_item_activate(&back, MENU_CONFIRM),
              uint32_t(MENU_RESULT_CLOSED | MENU_RESULT_BACK_TO_REPLAY));
    // The item before closed the menu, so the replay's pause menu is opened for the takeover
    // check.
    menu_open_replay_pause();
    menu_state.takeover_player = 1;
    MenuItem takeover = item_of(MENU_ITEM_TAKEOVER);
    EXPECT_EQ(menu_item_activate(&takeover, MENU_CONFIRM),
              uint32_t(MENU_RESULT_CLOSED | MENU_RESULT_TAKEOVER_P2));
}

TEST_F(MenuActions, ClosingAfterATrainingChangeAsksToApplyIt) {
    training_scene(TRAINING_SCENE_FIGHT);
    menu_open_pause();
    menu_state.training_changed = 1;
    EXPECT_EQ(menu_back_or_close(0), 1);
    // The change leaves request 2 pending, although the player only backed out of the menu.
    EXPECT_EQ(training_requests_pending(nullptr), 2u);
    EXPECT_NE(menu_draw_state.closing_ms, 0u) << "the closing fade starts";
}

TEST_F(MenuActions, StopSearchingSelectsReturnToGlobalLobby) {
    training_scene(TRAINING_SCENE_FIGHT);
    training_match_state.waiting = 1;
    lobby_ui_snapshot.seeking = 1;
    menu_open_pause();
    // The real list is needed here, since the test follows the selection from a removed row to
    // another one.
    menu_build_items();
    MenuItem stop = item_of(MENU_ITEM_STOP_SEARCHING);
    menu_item_activate(&stop, MENU_CONFIRM);
    EXPECT_EQ(lobby_ui_snapshot.seeking, 0);
    EXPECT_NE(training_match_state.stop_time, 0u);
    EXPECT_EQ(training_match_state.waiting, 1) << "the lobby kept";
    // Once the search stops its row is gone, so the selection must move to a row that still
    // exists.
    EXPECT_EQ(index_of_kind(MENU_ITEM_STOP_SEARCHING), -1);
    EXPECT_EQ(menu_state.items[menu_state.selection].kind, MENU_ITEM_LOBBY_FROM_TRAINING);
}

TEST_F(MenuActions, PatchNotesKeysScrollPageAndClose) {
    menu_open_patch_notes();
    MenuNotesView& v = menu_notes_view;
    v.line_count = 40;
    v.last_first_line = 30;
    v.view_height = 100;
    for (int i = 0; i < 40; i++)
        v.line_y[i] = 20.0 * i;
    menu_patch_notes_keys(MENU_DOWN);
    EXPECT_EQ(v.first_line, 1);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"common 145"}));
    menu_patch_notes_keys(MENU_TAB_NEXT); // 85 units below line 1: lines up to 5
    EXPECT_EQ(v.first_line, 5);
    menu_patch_notes_keys(MENU_TAB_PREVIOUS);
    EXPECT_EQ(v.first_line, 1);
    menu_patch_notes_keys(MENU_UP);
    menu_patch_notes_keys(MENU_UP);
    EXPECT_EQ(v.first_line, 0);
    // Reading the sounds also empties the record, so the next check sees only what follows.
    sounds();
    menu_patch_notes_keys(MENU_UP);
    EXPECT_TRUE(sounds().empty()) << "no change, no sound";
    v.first_line = 30;
    menu_patch_notes_keys(MENU_DOWN);
    EXPECT_EQ(v.first_line, 30) << "kept at the last first line";
    EXPECT_EQ(menu_patch_notes_keys(MENU_CONFIRM), uint32_t(MENU_RESULT_CLOSED));
    EXPECT_EQ(sounds(), (std::vector<std::string>{"common 147"}));
}

TEST_F(MenuActions, CheckForUpdatesStartsOneCheck) {
    menu_open(MENU_PAGE_OPTIONS);
    MenuItem check = item_of(MENU_ITEM_CHECK_FOR_UPDATES);
    menu_item_activate(&check, MENU_CONFIRM);
    // The second confirm comes while the first check is still running and must not start another.
    menu_item_activate(&check, MENU_CONFIRM);
    EXPECT_EQ(menu_lobby_calls.check_starts, 1) << "not while one runs";
    EXPECT_EQ(online_menu.update_check, UPDATE_CHECK_RUNNING);
}

} // namespace
