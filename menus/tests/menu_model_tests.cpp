// The menu's model: items, the openers, every page's items in their contexts, titles.
#include "menus/tests/menu_fixture.h"
#include "game/training/tests/training_scene.h"

namespace {

using Labels = std::vector<std::string>;

// Adds nothing to MenuTest; it only gives these tests a suite name of their own.
class MenuModel : public MenuTest {};

TEST_F(MenuModel, AThirtyThirdItemOverwritesTheLastWithItsGapMadeAfresh) {
    // The count is reset by hand so that the items are added to an empty list, without the rows of
    // a page in front.
    menu_state.item_count = 0;
    for (int i = 0; i < MENU_ITEM_LIMIT; i++) {
        // Only the last place gets a gap. A gap left standing there when the item is overwritten
        // would show in the check of the new item below.
        if (i == 31) menu_state.gap_next = 1;
        menu_add_item(MENU_ITEM_SAVE, i, "row", "value", nullptr);
    }
    EXPECT_EQ(menu_state.items[31].gap_before, 1);
    // The null value matters: the overwritten item held "value", so an empty text afterwards
    // proves that null clears the field.
    MenuItem* item = menu_add_item(MENU_ITEM_LOAD, 99, "thirty-third", nullptr, "help");
    EXPECT_EQ(menu_state.item_count, 32);
    EXPECT_EQ(item, &menu_state.items[31]);
    EXPECT_EQ(item->kind, MENU_ITEM_LOAD);
    EXPECT_EQ(item->index, 99);
    EXPECT_STREQ(item->label, "thirty-third");
    EXPECT_STREQ(item->value, "") << "cleared, not kept from the item it overwrote";
    EXPECT_EQ(item->gap_before, 0) << "no gap was asked for this one";
    // The neighbour keeps its index, so the overflow touches the last place alone.
    EXPECT_EQ(menu_state.items[30].index, 30);
}

// The request for a gap is used up even where no gap is made. If it stayed set, the second item
// would get a gap meant for the first.
TEST_F(MenuModel, TheFirstItemNeverHasAGap) {
    menu_state.item_count = 0;
    menu_state.gap_next = 1;
    EXPECT_EQ(menu_add_item(MENU_ITEM_SAVE, 0, "first", nullptr, nullptr)->gap_before, 0);
    EXPECT_EQ(menu_state.gap_next, 0);
}

// A long Japanese label or value is cut at a character's start, never inside its bytes.
TEST_F(MenuModel, LongTextsAreCutAtACharactersStart) {
    std::string long_japanese;
    for (int i = 0; i < 50; i++)
        long_japanese += "設"; // three bytes each: neither 95 nor 127 is a multiple of three
    menu_state.item_count = 0;
    MenuItem* item =
        menu_add_item(MENU_ITEM_SAVE, 0, long_japanese.c_str(), (long_japanese + "x").c_str(), nullptr);
    // At most 95 bytes fit, and 95 = 31 * 3 + 2, so 31 whole characters stay (93 bytes) and the
    // two spare bytes are left unused.
    EXPECT_EQ(strlen(item->label), 93u);
    EXPECT_EQ(std::string(item->label), long_japanese.substr(0, 93));
    // The same sum for the value: 127 = 42 * 3 + 1, so 42 characters stay, which is 126 bytes.
    EXPECT_EQ(strlen(item->value), 126u);
    EXPECT_EQ(std::string(item->value), long_japanese.substr(0, 126));
    char four[8];
    // A size of 4 leaves three bytes beside the terminator. "ab" takes two of them, and the
    // character needs three where one is left, so it is dropped whole.
    menu_copy_text(four, 4, "ab設"); // the third character does not fit whole
    EXPECT_STREQ(four, "ab");
}

TEST_F(MenuModel, ItemOnPageGivesTheLastOfAKindAndZeroForNone) {
    open_on(MENU_PAGE_SETTINGS);
    menu_state.selection = 1;
    // Zero is also the index of a first row, so a caller cannot tell an absent kind from one found
    // at the top.
    EXPECT_EQ(menu_item_on_page(MENU_PAGE_SETTINGS, MENU_ITEM_BINDING), 0) << "absent: 0, not -1";
    // The slots page has nine rows of one kind.
    EXPECT_EQ(menu_item_on_page(MENU_PAGE_STATE_SLOTS, MENU_ITEM_STATE_SLOT), 8);
    // The slots page was asked about while the settings page was open, so the lookup must put back
    // whatever it changes on the way.
    EXPECT_EQ(menu_state.page, MENU_PAGE_SETTINGS) << "the page is left as it was";
    EXPECT_EQ(menu_state.selection, 1);
}

TEST_F(MenuModel, ASelectionPastTheItemsMovesToTheLastAndNoItemsLeaveMinusOne) {
    open_on(MENU_PAGE_SAVE_STATES);
    // The page has two rows here, so a selection of 7 is brought down to 1 by the next build.
    menu_state.selection = 7;
    menu_build_items();
    EXPECT_EQ(menu_state.selection, 1);
    menu_state.page = MENU_PAGE_CONFIRM;
    // These cards have no rows to choose from. The selection of 0 set before each build has to
    // become -1, so code that indexes the items by the selection must allow for that.
    for (int state : {MENU_CONFIRM_NO_UPDATES, MENU_CONFIRM_UNREACHABLE, MENU_CONFIRM_UPDATE_FAILED}) {
        menu_state.confirm_state = state;
        menu_state.selection = 0;
        menu_build_items();
        EXPECT_EQ(menu_state.item_count, 0);
        EXPECT_EQ(menu_state.selection, -1);
    }
}

TEST_F(MenuModel, ThePauseMenuInEachContext) {
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so each case arranges its
        // context through globals.
        void (*arrange)(void);
        Labels labels;
    } cases[] = {
        {"at the game's title", [] {}, {"Options", "Quit Game"}},
        {"in a training fight",
         [] { training_scene(TRAINING_SCENE_FIGHT); },
         {"Dummy Settings", "Player Settings", "Training Options", "Command List", "Options",
          "Character Select", "Return to Title", "Quit Game"}},
        {"in an online set",
         [] {
             netset_double.state = NETSET_RUNNING;
             training_scene(TRAINING_SCENE_VERSUS_FIGHT);
         },
         {"Command List", "Options", "Return to Room", "Quit Game"}},
        {"in an arcade fight, save states allowed",
         [] {
             training_scene(TRAINING_SCENE_ARCADE_FIGHT);
             menu_shell_hooks.states_allowed = [] { return 1; };
         },
         {"Save States", "Command List", "Options", "Character Select", "Return to Title", "Quit Game"}},
        {"in training from the global lobby while searching",
         [] {
             training_scene(TRAINING_SCENE_FIGHT);
             // Compared with the plain training fight above, these two flags together add the
             // "Stop Searching" row and turn "Return to Title" into "Return to Global Lobby".
             training_match_state.waiting = 1;
             lobby_ui_snapshot.seeking = 1;
         },
         {"Dummy Settings", "Player Settings", "Training Options", "Command List", "Options",
          "Stop Searching", "Character Select", "Return to Global Lobby", "Quit Game"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases run within one test, so the fixture does not start afresh between them. The
        // scene, requests, doubles and hooks are put back here before arrange() sets its own, or
        // one case would leak into the next.
        training_scene(TRAINING_SCENE_NONE);
        training_requests_forget();
        netset_double = NetsetDouble{};
        online_menu = OnlineMenuState{};
        menu_shell_hooks = MenuShellHooks{};
        c.arrange();
        menu_open_pause();
        menu_build_items();
        EXPECT_EQ(labels(), c.labels);
        // The first row differs from context to context, and whichever it is must have no gap
        // above it.
        EXPECT_EQ(menu_state.items[0].gap_before, 0);
    }
}

TEST_F(MenuModel, AnOnlineSetsRowSaysWhatItEnds) {
    netset_double.state = NETSET_RUNNING;
    online_menu.set_from_lobby = 1;
    netset_double.is_watching = 1;
    menu_open_pause();
    menu_build_items();
    // The row keeps the kind MENU_ITEM_RETURN_TO_ROOM even when its label names the global lobby,
    // so it is looked up by kind and not by text.
    const int row = index_of_kind(MENU_ITEM_RETURN_TO_ROOM);
    // An absent kind gives -1, and the test has to stop before that is used as an index.
    ASSERT_GE(row, 0);
    EXPECT_STREQ(menu_state.items[row].label, "Return to Global Lobby");
    EXPECT_STREQ(menu_state.items[row].help, "Stops watching the set.");
}

TEST_F(MenuModel, ThePauseMenuOverAWatchedReplay) {
    menu_shell_hooks.takeover_state = [] { return 1; };
    menu_open_replay_pause();
    menu_build_items();
    EXPECT_EQ(labels(),
              (Labels{"Takeover", "Replay Overlays", "Options", "Return to Replays List", "Quit Game"}));
    EXPECT_STREQ(menu_state.items[0].value, "Player 1");
    EXPECT_EQ(menu_state.items[1].gap_before, 1);
    // The hook is asked again at each build, so a change of takeover state shows without reopening
    // the menu. At 2 the first row becomes the way back and the row to the replays list is gone.
    menu_shell_hooks.takeover_state = [] { return 2; };
    menu_build_items();
    EXPECT_EQ(labels(), (Labels{"Back to Replay", "Replay Overlays", "Options", "Quit Game"}));
}

TEST_F(MenuModel, DisplayRowsFollowTheModeAndTheMonitorCount) {
    port_settings.borderless = 1;
    port_settings.vsync = 1;
    port_settings.monitor = 0;
    open_on(MENU_PAGE_DISPLAY);
    EXPECT_EQ(index_of_kind(MENU_ITEM_WINDOW_SIZE), -1) << "no window size when borderless";
    EXPECT_STREQ(menu_state.items[index_of_kind(MENU_ITEM_VSYNC)].value, "On");
    // SM_CXSCREEN and SM_CYSCREEN give the size of the primary monitor, so this also expects the
    // primary to be the first in the list.
    EXPECT_STREQ(menu_state.items[index_of_kind(MENU_ITEM_MONITOR)].value,
                 (std::string("1  (") + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + " x " +
                  std::to_string(GetSystemMetrics(SM_CYSCREEN)) + ")")
                     .c_str())
        << "monitor 0 shows monitor 1";
    // An index past the monitors falls back to the first. Only the first four characters are
    // compared, which hold the number and not the size.
    port_settings.monitor = 9; // past the count
    port_settings.borderless = 0;
    port_settings.window_width = 960;
    port_settings.window_height = 720;
    menu_build_items();
    EXPECT_EQ(strncmp(menu_state.items[index_of_kind(MENU_ITEM_MONITOR)].value, "1  (", 4), 0);
    EXPECT_STREQ(menu_state.items[index_of_kind(MENU_ITEM_WINDOW_SIZE)].value, "960 x 720");
    // The vsync setting is still 1 from above; in windowed mode the row shows it as off
    // regardless.
    EXPECT_STREQ(menu_state.items[index_of_kind(MENU_ITEM_VSYNC)].value, "Off (windowed)");
    EXPECT_EQ(index_of_kind(MENU_ITEM_WALLPAPER), -1) << "only over the game's option screen";
}

TEST_F(MenuModel, ReversalsSitsRightBelowTheDummyStateRow) {
    training_scene(TRAINING_SCENE_FIGHT);
    open_on(MENU_PAGE_DUMMY_SETTINGS);
    int dummy_state = -1;
    for (int i = 0; i < menu_state.item_count; i++)
        if (menu_row_shows_dummy_state(&menu_state.items[i])) dummy_state = i;
    ASSERT_GE(dummy_state, 0);
    EXPECT_EQ(menu_state.items[dummy_state + 1].kind, MENU_ITEM_REVERSALS);
    EXPECT_STREQ(menu_state.items[dummy_state + 1].label, "Reversals");
    // Reversals is put between two training rows, so a row below it has a place in the list one
    // higher than it would have without it.
    EXPECT_EQ(menu_state.items[dummy_state + 2].kind, MENU_ITEM_TRAINING_ROW) << "the rows below moved down";
    open_on(MENU_PAGE_PLAYER_SETTINGS);
    EXPECT_EQ(index_of_kind(MENU_ITEM_REVERSALS), -1);
}

// The slot rows are read from their files when the page is entered and after a save this
// program noted, not at every drawing.
TEST_F(MenuModel, SlotRowsAreReadAgainAfterANotedSaveAndWhenThePageIsEntered) {
    // CreateDirectoryA makes one level at a time, so the parent comes first. A folder that already
    // exists makes the call fail, which does no harm here.
    CreateDirectoryA(port_settings.saves_folder, nullptr);
    CreateDirectoryA((std::string(port_settings.saves_folder) + "\\states").c_str(), nullptr);
    char path[MAX_PATH];
    ASSERT_EQ(menu_state_path(4, ".state", path, sizeof path), 1);
    // A file left from an earlier run would make the first reading show a used slot.
    DeleteFileA(path);
    open_on(MENU_PAGE_STATE_SLOTS);
    const int row = 4; // the quick slot, then slots 1 to 8
    ASSERT_EQ(menu_state.items[row].index, 4);
    EXPECT_STREQ(menu_state.items[row].value, "Empty");
    ASSERT_TRUE(test_files::write(path, "state"));
    menu_state_write_note(4); // as a save does
    menu_build_items();
    // The text for a used slot is not pinned down, only that it is no longer "Empty".
    EXPECT_STRNE(menu_state.items[row].value, "Empty");
    // This deletion is not noted, unlike the save above. Leaving the page and entering it again is
    // what brings the new reading.
    DeleteFileA(path);
    menu_set_page(MENU_PAGE_SETTINGS, 0);
    menu_set_page(MENU_PAGE_STATE_SLOTS, 0);
    menu_build_items();
    EXPECT_STREQ(menu_state.items[row].value, "Empty");
}

TEST_F(MenuModel, TitlesAndQuestions) {
    open_on(MENU_PAGE_STATE_SLOTS);
    menu_state.save_mode = 1;
    EXPECT_STREQ(menu_page_title(), "SAVE STATE");
    menu_state.save_mode = 0;
    EXPECT_STREQ(menu_page_title(), "LOAD STATE");
    // The title is worked out from the state at each call, so setting the fields is enough and no
    // build is needed.
    menu_state.page = MENU_PAGE_CONFIRM;
    menu_state.confirm_state = MENU_CONFIRM_SAVE_SLOT;
    menu_state.state_slot = 0;
    EXPECT_STREQ(menu_page_title(), "Save to the quick slot?");
    menu_state.state_slot = 5;
    EXPECT_STREQ(menu_page_title(), "Save to slot 5?");
    menu_state.confirm_state = MENU_CONFIRM_RESTORE_DEFAULTS;
    // Players are counted from 0 in the state and from 1 on screen, so 1 reads as "Player 2".
    menu_state.restore_player = 1;
    EXPECT_STREQ(menu_page_title(), "Restore Player 2's defaults?");
    menu_state.page = MENU_PAGE_COMMAND_LIST;
    EXPECT_STREQ(menu_page_title(), "SETTINGS");
}

// A page, item kind or card state the menu has no entry for shows nothing and does nothing,
// with one line for each table, never a read past one.
TEST_F(MenuModel, ValuesOutsideTheTablesShowAndDoNothing) {
    menu_open(MENU_PAGE_SETTINGS);
    menu_state.page = 77;
    menu_build_items();
    EXPECT_EQ(menu_state.item_count, 0);
    UiDrawList* list = menu_draw_frame(640, 480);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(frame(RAW_ENTER), 0u);
    menu_state.page = MENU_PAGE_CONFIRM;
    menu_state.confirm_state = 42;
    EXPECT_STREQ(menu_page_title(), "");
    // Asked a second time on purpose: the log must still hold a single line for this state at the
    // end.
    EXPECT_STREQ(menu_page_title(), "");
    MenuItem odd = {};
    odd.kind = 500;
    EXPECT_EQ(menu_item_activate(&odd, MENU_CONFIRM), 0u);
    EXPECT_EQ(menu_item_activate(&odd, MENU_CONFIRM), 0u);
    EXPECT_EQ(menu_row_kind(&odd), 0);
    // The build, the drawing and the frame above all ran on page 77, yet one line is logged.
    EXPECT_EQ(log.count("menu: no page 77"), 1);
    EXPECT_EQ(log.count("menu: the confirmation card has no question for its state 42"), 1);
    EXPECT_EQ(log.count("menu: no item kind 500"), 1);
}

TEST_F(MenuModel, OpeningTakesThePromptsFromWhatIsHeld) {
    MenuTestInput::pads = RAW_ENTER;
    menu_open_pause();
    EXPECT_EQ(menu_state.pad_prompts, 1);
    MenuTestInput::pads = 0;
    MenuTestInput::keys = RAW_ESC;
    // The hook names the pad while Esc is held on the keyboard. What is held wins, and the hook
    // decides only once nothing is held.
    menu_shell_hooks.last_press_was_pad = [] { return 1; };
    menu_open_pause();
    EXPECT_EQ(menu_state.pad_prompts, 0) << "Esc held on the keyboard";
    MenuTestInput::keys = 0;
    menu_open_pause();
    EXPECT_EQ(menu_state.pad_prompts, 1) << "the kind of the last press";
    EXPECT_EQ(menu_state.prev_buttons, -1);
    EXPECT_EQ(menu_state.opening_sound, 1);
    EXPECT_EQ(menu_draw_state.online_last_page, -1);
}

TEST_F(MenuModel, OptionsOverTheGamesScreenAndBackFromItsRankings) {
    menu_open_options(1);
    EXPECT_EQ(menu_state.ctx_options_screen, 1);
    EXPECT_EQ(menu_state.page, MENU_PAGE_OPTIONS);
    menu_build_items();
    EXPECT_EQ(menu_state.items[menu_state.selection].kind, MENU_ITEM_ARCADE_RANKING);
    EXPECT_EQ(menu_owns_screen(), 1);
    // The options are still open here; the card over the game alone takes the screen away from the
    // menu.
    training_match_state.card_over_game = 1;
    EXPECT_EQ(menu_owns_screen(), 0);
}

TEST_F(MenuModel, TheOpeningSoundPlaysOnceWhenSoundsAreAllowed) {
    menu_open_pause();
    port_settings.menu_sounds = 0;
    menu_play_opening_sound();
    EXPECT_TRUE(sounds().empty());
    // Opened anew so that the sound is asked for again, whatever the muted call did with the first
    // request.
    menu_open_pause();
    port_settings.menu_sounds = 1;
    menu_play_opening_sound();
    // The second call must stay silent, as the first one used up the request.
    menu_play_opening_sound();
    EXPECT_EQ(sounds(), (std::vector<std::string>{"common 146"}));
}

} // namespace
