// The menu's input, as held words frame by frame: repeat, the dead zones' steps, Esc and
// Space, the leaving fade, the option-screen wait, the prompts and the sounds.
#include "menus/tests/menu_fixture.h"
#include "game/training/tests/training_scene.h"

namespace {

using Sounds = std::vector<std::string>;

// Adds to the shared fixture one helper that turns a held key into the list of frames on which the
// selection changed.
class MenuInput : public MenuTest {
  protected:
    // The frames (counted from the press, 0) at which holding bits moved the selection.
    std::vector<int> moves_while_held(uint32_t keys, int frames) {
        // Frame numbers rather than a count pin down both the first delay and the interval after
        // it. A frame that moves the selection away and back leaves no entry.
        std::vector<int> moved;
        for (int f = 0; f < frames; f++) {
            const int before = menu_state.selection;
            frame(keys);
            if (menu_state.selection != before) moved.push_back(f);
        }
        return moved;
    }
};

TEST_F(MenuInput, RawMasksBecomeTheMenusButtons) {
    // The low six bits, 0x2000 and 0x4000 come through in place, while the keys below are moved to
    // other menu bits.
    EXPECT_EQ(menu_buttons_from_raw(0x3F | 0x2000 | 0x4000), 0x3Fu | 0x2000 | 0x4000);
    EXPECT_EQ(menu_buttons_from_raw(RAW_ESC), uint32_t(MENU_CLOSE));
    EXPECT_EQ(menu_buttons_from_raw(RAW_F), uint32_t(MENU_SECOND_EXTRA));
    EXPECT_EQ(menu_buttons_from_raw(RAW_SPACE), uint32_t(MENU_HIDE));
    EXPECT_EQ(menu_buttons_from_raw(RAW_R), uint32_t(MENU_EXTRA));
    EXPECT_EQ(menu_buttons_from_raw(RAW_E), uint32_t(MENU_TAB_NEXT));
    EXPECT_EQ(menu_buttons_from_raw(RAW_D), uint32_t(MENU_COUNT_UP));
    EXPECT_EQ(menu_buttons_from_raw(0x8000 | 0x10000), 0u)
        << "the keys 1 and 3 and the stick clicks are dropped";
}

// The viewer's flags of each key and pad button its hints name; the pads' triggers give the
// rounds in the hints' order (left the previous one), and a change from keys to pads, or back,
// adds 0x200 once.
TEST_F(MenuInput, ViewerButtonsOfEachKeyAndPadButton) {
    // PAD_Y is two bits, so its case in the table holds both at once.
    const uint32_t PAD_A = 0x10, PAD_B = 0x20, PAD_Y = 0x180, PAD_X = 0x400, PAD_RB = 0x800, PAD_LT = 0x1000,
                   PAD_LB = 0x2000, PAD_RT = 0x4000;
    struct Case {
        uint32_t keys, pads, flags;
    };
    // Most rows come in pairs, a key and the pad button that must give the same flag. R with Left
    // shows that flags add up (0x400 + 0x8 = 0x408), and the last row that Esc, Space and Up give
    // none.
    const Case cases[] = {
        {RAW_ENTER, 0, 0x1},
        {0, PAD_A, 0x1},
        {RAW_BACKSPACE, 0, 0x2},
        {0, PAD_B, 0x2},
        {RAW_F, 0, 0x4},
        {0, PAD_Y, 0x4},
        {RAW_LEFT, 0, 0x8},
        {0, RAW_LEFT, 0x8},
        {RAW_RIGHT, 0, 0x10},
        {0, RAW_RIGHT, 0x10},
        {RAW_Q, 0, 0x20},
        {0, PAD_LB, 0x20},
        {RAW_E, 0, 0x40},
        {0, PAD_RB, 0x40},
        {RAW_A, 0, 0x80},
        {0, PAD_LT, 0x80},
        {RAW_D, 0, 0x100},
        {0, PAD_RT, 0x100},
        {RAW_R, 0, 0x400},
        {0, PAD_X, 0x400},
        {RAW_R | RAW_LEFT, 0, 0x408},
        {RAW_ESC | RAW_SPACE | RAW_UP, 0, 0},
    };
    // A call with nothing held comes first, so that the first case starts from a released state.
    MenuTestInput::keys = MenuTestInput::pads = 0;
    menu_viewer_buttons();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.keys << " " << c.pads);
        MenuTestInput::keys = c.keys;
        MenuTestInput::pads = c.pads;
        // The rows alternate between keys and pads, so 0x200 comes along with many of them. It is
        // masked out here and checked by itself after the loop.
        EXPECT_EQ(menu_viewer_buttons() & ~0x200u, c.flags);
        // Releasing between rows makes each case a new press.
        MenuTestInput::keys = MenuTestInput::pads = 0;
        menu_viewer_buttons();
    }
    // The kind of controls: a key press after pads, then a pad press, then the pad again.
    MenuTestInput::keys = RAW_ENTER;
    // This call's result is not checked. It only makes the keyboard the last controls used, so
    // that the pad press below is a change.
    menu_viewer_buttons();
    MenuTestInput::keys = 0;
    menu_viewer_buttons();
    MenuTestInput::pads = PAD_A;
    // 0x1 for the button plus 0x200 for the change from keys to pads.
    EXPECT_EQ(menu_viewer_buttons(), 0x201u);
    MenuTestInput::pads = 0;
    // Letting go is not a change of controls, so 0x200 does not linger.
    EXPECT_EQ(menu_viewer_buttons(), 0u);
    MenuTestInput::pads = PAD_A;
    EXPECT_EQ(menu_viewer_buttons(), 0x1u) << "pads still: no change told";
    MenuTestInput::pads = 0;
    MenuTestInput::keys = RAW_ENTER;
    EXPECT_EQ(menu_viewer_buttons(), 0x201u);
}

TEST_F(MenuInput, HoldingDownRepeatsAfterTwentyFiveFramesThenEveryFive) {
    open_on(MENU_PAGE_STATE_SLOTS);
    // Buttons held when a page opens do not act, so an empty frame must pass before a key counts
    // as pressed. Many tests here do the same after opening.
    frame(0);
    // Frames are counted from 0, so 41 of them are needed to reach the repeat at 40: the press at
    // 0, the first repeat at 25, then 30, 35 and 40.
    EXPECT_EQ(moves_while_held(RAW_DOWN, 41), (std::vector<int>{0, 25, 30, 35, 40}));
    frame(0);
    // Up and Down together repeat both (and so stay put at each repeat).
    menu_state.selection = 4;
    // Up and Down cancel each other, so the selection cannot show a repeat. The move sound does,
    // and reading sounds() also empties it, which keeps each frame's sounds apart.
    std::vector<int> both;
    for (int f = 0; f < 31; f++) {
        const uint32_t result = frame(RAW_UP | RAW_DOWN);
        (void)result;
        if (!sounds().empty()) both.push_back(f);
    }
    EXPECT_EQ(both, (std::vector<int>{0, 25, 30}));
}

TEST_F(MenuInput, DeadzoneStepsRepeatFasterAndStopAtAHundredSavingOnce) {
    open_on(MENU_PAGE_ANALOG_DEADZONES);
    menu_state.selection = 2; // Left Stick
    port_settings.deadzones[0][2] = 20;
    // Clearing the previous buttons does the work of an empty frame: Right counts as newly pressed
    // on frame 0 of the loop.
    menu_state.prev_buttons = 0;
    // With the file gone, its presence later proves that the menu saved.
    DeleteFileA((folder / "vexa.ini").c_str());
    std::vector<int> steps;
    int value = 20;
    for (int f = 0; f <= 100; f++) {
        frame(RAW_RIGHT);
        // Frames are recorded by a change of the value itself, not by sound or redraw.
        if (port_settings.deadzones[0][2] != value) steps.push_back(f);
        value = port_settings.deadzones[0][2];
    }
    // The schedule is the press, then every 4th frame from 20 to 44 (7 steps), every 2nd from 48
    // to 94 (24) and each frame from 96 to 100 (5).
    std::vector<int> expected = {0};
    for (int h = 20; h <= 44; h += 4)
        expected.push_back(h);
    for (int h = 48; h <= 94; h += 2)
        expected.push_back(h);
    for (int h = 96; h <= 100; h++)
        expected.push_back(h);
    EXPECT_EQ(steps, expected);
    // There are 1 + 7 + 24 + 5 = 37 steps of 1 each, which takes the value from 20 to 57.
    EXPECT_EQ(value, 20 + int(expected.size()));
    // From 150 frames held the step is 5; the value stops at 100, and then no sound plays.
    for (int f = 101; f < 150; f++)
        frame(RAW_RIGHT);
    const int before = port_settings.deadzones[0][2];
    frame(RAW_RIGHT);
    EXPECT_EQ(port_settings.deadzones[0][2], before + 5 > 100 ? 100 : before + 5);
    for (int f = 0; f < 30; f++)
        frame(RAW_RIGHT);
    EXPECT_EQ(port_settings.deadzones[0][2], 100);
    // Drops the sounds of the steps so far, so that only the two frames at the limit are judged.
    sounds();
    frame(RAW_RIGHT);
    frame(RAW_RIGHT);
    EXPECT_TRUE(sounds().empty()) << "no sound once the value no longer changes";
    // Nothing is saved while held; letting go saves once.
    EXPECT_FALSE(test_files::exists(folder / "vexa.ini"));
    // The first frame without Right is the one that writes the file.
    frame(0);
    ASSERT_TRUE(test_files::exists(folder / "vexa.ini"));
    EXPECT_NE(test_files::read(folder / "vexa.ini").find("deadzone_left_stick = 100"), std::string::npos);
    // Deleted again so that a second save on the next idle frame would show as a new file.
    DeleteFileA((folder / "vexa.ini").c_str());
    frame(0);
    EXPECT_FALSE(test_files::exists(folder / "vexa.ini")) << "saved once";
}

TEST_F(MenuInput, EscDoesNothingOnTheCardAndClosesElsewhereWithTheBackSound) {
    open_on(MENU_PAGE_CONFIRM);
    menu_state.confirm_state = MENU_CONFIRM_QUIT;
    // The card's rows depend on confirm_state, which was set after the page opened, so they are
    // built again.
    menu_build_items();
    // Cleared by hand, so that a set flag below can only come from the frames that follow.
    menu_state.redraw = 0;
    frame(0);
    EXPECT_EQ(frame(RAW_ESC), 0u);
    EXPECT_EQ(menu_state.open, 1);
    EXPECT_EQ(menu_state.redraw, 0) << "an Esc that did nothing draws nothing again";
    EXPECT_TRUE(sounds().empty());
    // Esc is let go before the next page opens, otherwise it would still count as held there.
    frame(0);
    open_on(MENU_PAGE_SOUND);
    frame(0);
    EXPECT_EQ(frame(RAW_ESC), uint32_t(MENU_RESULT_CLOSED));
    EXPECT_EQ(menu_state.open, 0);
    // Comparing the whole list also proves that exactly one sound played.
    EXPECT_EQ(sounds(), Sounds{"common 147"});
}

TEST_F(MenuInput, SpaceHidesThePauseMenuOnlyOverAFight) {
    open_on(MENU_PAGE_SETTINGS);
    frame(0);
    const int selection = menu_state.selection;
    EXPECT_EQ(press(RAW_SPACE), 0u);
    EXPECT_EQ(menu_state.window_off, 0) << "no fight or replay under the menu";
    EXPECT_EQ(menu_state.selection, selection);
    // This flag stands for a fight under the menu; without it the same key had no effect above.
    menu_state.ctx_training_fight = 1;
    press(RAW_SPACE);
    EXPECT_EQ(menu_state.window_off, 1);
    // Down would normally move the selection. While the window is off it only brings the window
    // back, so the selection must stay where it was.
    press(RAW_DOWN);
    EXPECT_EQ(menu_state.window_off, 0) << "any press shows it again and is used up";
    EXPECT_EQ(menu_state.selection, selection);
}

TEST_F(MenuInput, CharacterSelectLeavesInTwentyFramesAndTitleOnTheNext) {
    port_rules = RULES_ORDINARY | RULE_FADE_HOLD; // the cover's hold is the port's rule
    training_scene(TRAINING_SCENE_FIGHT);
    menu_open_pause();
    menu_build_items();
    // The row is found by its kind, so the test does not depend on its position. The items must be
    // built first.
    menu_state.selection = index_of_kind(MENU_ITEM_CHARACTER_SELECT);
    frame(0);
    // The Enter frame only starts the fade and leaves the menu open; the result comes when the
    // fade ends.
    EXPECT_EQ(frame(RAW_ENTER), 0u);
    EXPECT_EQ(menu_state.leave_fade, 1);
    std::vector<int> covers;
    uint32_t result = 0;
    int frames = 0;
    // The limit of 40 makes a menu that never closes fail the count below instead of hanging the
    // test.
    while (menu_state.open && frames < 40) {
        result = frame(0);
        frames++;
        if (menu_state.leave_fade) covers.push_back(menu_state.leave_fade);
    }
    EXPECT_EQ(frames, 20);
    // The two ends fit an even 13 a frame from the 1 set at Enter: 1 + 13 = 14 on the first frame
    // and 1 + 19 x 13 = 248 on the nineteenth, with the closing frame after it.
    EXPECT_EQ(covers.front(), 14);
    EXPECT_EQ(covers.back(), 248);
    EXPECT_EQ(result, uint32_t(MENU_RESULT_CLOSED | MENU_RESULT_FADED));
    EXPECT_EQ(training_requests_pending(nullptr), 4u) << "back to training's character select";
    FadeHold hold = {};
    // Saving the hold into a local copy is how the test reads it.
    scene_fade_hold_save(&hold);
    EXPECT_EQ(hold.hold_frames, 30) << "the game's screen stays covered 30 frames";
    EXPECT_EQ(menu_draw_state.closing_ms, 0u) << "no closing fade after the leaving fade";

    // Return to Title: Yes on its card closes on the next frame.
    menu_open_pause();
    menu_state.ctx_training_fight = 1;
    menu_state.confirm_state = MENU_CONFIRM_TITLE;
    // The card is set up directly instead of being reached through the menu, so its page, state
    // and items must all be in place before Yes is chosen.
    menu_state.page = MENU_PAGE_CONFIRM;
    menu_build_items();
    menu_state.selection = 0; // Yes
    frame(0);
    EXPECT_EQ(frame(RAW_ENTER), 0u);
    // One frame after Enter, against twenty for character select, yet the result carries the faded
    // flag too.
    EXPECT_EQ(frame(0), uint32_t(MENU_RESULT_CLOSED | MENU_RESULT_TO_TITLE | MENU_RESULT_FADED));
    EXPECT_EQ(menu_state.open, 0);
}

TEST_F(MenuInput, BackOverTheGamesOptionScreenClosesOnItsAnswerOrAfterTwoSeconds) {
    for (int answered : {0, 1}) {
        SCOPED_TRACE(answered ? "the game's fade to white" : "no answer");
        // The request is three 32-bit fields. All zero means that no fade is asked for, so an old
        // request cannot pass for the game's answer.
        memset(gmem_port_request(), 0, 12);
        menu_open_options(0);
        frame(0);
        EXPECT_EQ(frame(RAW_BACKSPACE), 0u);
        EXPECT_EQ(menu_state.open, 1) << "not at once";
        // Only bit 0x80 is tested, whatever other requests are pending.
        EXPECT_EQ(training_requests_pending(nullptr) & 0x80, 0x80u);
        // Starts at 1 because the loop below does not count the frame that closes: 119 empty
        // results and then the closing one make 120, two seconds at 60 frames a second.
        int frames = 1;
        uint32_t result = 0;
        if (answered) {
            // Ten frames without an answer must keep the menu waiting, so the close on the
            // eleventh is due to the request.
            for (int f = 0; f < 10; f++)
                EXPECT_EQ(frame(0), 0u);
            const int32_t fade[3] = {1, 0, -1}; // a fade of kind 0 to opaque white
            memcpy(gmem_port_request(), fade, 12);
            result = frame(0);
            frames = 11;
        } else {
            while (!(result = frame(0)) && frames < 200)
                frames++;
        }
        EXPECT_EQ(result, uint32_t(MENU_RESULT_CLOSED));
        EXPECT_EQ(frames, answered ? 11 : 120);
        EXPECT_EQ(menu_state.open, 0);
        EXPECT_EQ(menu_state.ctx_options_screen, 0);
    }
}

TEST_F(MenuInput, KeyboardAndPadPressesSwitchTheHints) {
    open_on(MENU_PAGE_SETTINGS);
    menu_state.pad_prompts = 1;
    // The second argument is the pads' held word, the first the keyboard's.
    frame(0, RAW_DOWN); // a pad button held
    // The pad button is still down here: the new keyboard press decides, not what is merely held.
    frame(RAW_UP, RAW_DOWN);
    EXPECT_EQ(menu_state.pad_prompts, 0) << "a new press on the keyboard";
    // Both are let go, so that the next pad press is new and has no key beside it.
    frame(0, 0);
    frame(0, RAW_UP);
    EXPECT_EQ(menu_state.pad_prompts, 1) << "a press on a pad alone";
    frame(RAW_DOWN, RAW_UP);
    EXPECT_EQ(menu_state.pad_prompts, 0);
}

TEST_F(MenuInput, SoundsPlayOnlyOnceTheGameRanAFrameAndWhenAllowed) {
    // A sound needs at least one game frame, and then either the menu sounds setting or the option
    // screen. The last case shows the option screen being heard with the setting off.
    struct Case {
        uint64_t loop_frames;
        int menu_sounds, options_screen;
        bool heard;
    } cases[] = {{0, 1, 0, false}, {0, 1, 1, false}, {1, 0, 0, false}, {1, 1, 0, true}, {1, 0, 1, true}};
    for (const Case& c : cases) {
        app_counters.loop_frames = c.loop_frames;
        port_settings.menu_sounds = c.menu_sounds;
        menu_state.ctx_options_screen = c.options_screen;
        // Empties the list, so that each case sees only its own sounds.
        sounds();
        // The four sound ids are consecutive, from the move sound to the back sound, and play in
        // that order.
        for (int id = MENU_SOUND_MOVE; id <= MENU_SOUND_BACK; id++)
            menu_play_sound(id);
        const Sounds all = {"common 144", "common 145", "common 146", "common 147"};
        EXPECT_EQ(sounds(), c.heard ? all : Sounds{}) << c.loop_frames << c.menu_sounds << c.options_screen;
    }
}

TEST_F(MenuInput, MovingPlaysTheMoveSoundAndWrapsAround) {
    open_on(MENU_PAGE_SAVE_STATES);
    frame(0);
    press(RAW_UP);
    // Row 1 is the page's last, so Up from row 0 wraps to it and Down wraps back to 0.
    EXPECT_EQ(menu_state.selection, 1);
    EXPECT_EQ(sounds(), Sounds{"common 144"});
    press(RAW_DOWN);
    EXPECT_EQ(menu_state.selection, 0);
}

TEST_F(MenuInput, ButtonsHeldAtTheOpeningNeverAct) {
    open_on(MENU_PAGE_SAVE_STATES);
    // No empty frame comes first, on purpose: Enter counts as held since the opening and must be
    // ignored until it is let go.
    EXPECT_EQ(frame(RAW_ENTER), 0u);
    EXPECT_EQ(menu_state.page, MENU_PAGE_SAVE_STATES);
    frame(0);
    frame(RAW_ENTER);
    EXPECT_EQ(menu_state.page, MENU_PAGE_STATE_SLOTS);
}

TEST_F(MenuInput, LoadingAnEmptySlotRefusesAndAFilledOneCloses) {
    open_on(MENU_PAGE_STATE_SLOTS);
    // 0 makes the slots page load; the selected row is the slot number.
    menu_state.save_mode = 0;
    menu_state.selection = 2;
    frame(0);
    EXPECT_EQ(frame(RAW_ENTER), 0u);
    EXPECT_EQ(menu_state.open, 1);
    // A refusal plays the same sound as going back.
    EXPECT_EQ(sounds(), Sounds{"common 147"});
    frame(0);
    char path[MAX_PATH];
    ASSERT_EQ(menu_state_path(2, ".state", path, sizeof path), 1);
    // CreateDirectoryA makes one level at a time, so the parent comes first. The results are
    // ignored because a folder may already exist; the write below is what must succeed.
    CreateDirectoryA((std::string(port_settings.saves_folder)).c_str(), nullptr);
    CreateDirectoryA((std::string(port_settings.saves_folder) + "\\states").c_str(), nullptr);
    ASSERT_TRUE(test_files::write(path, "state")); // the slot holds a file now
    // The page was not reopened after the file was written, so the press itself must find the slot
    // filled.
    EXPECT_EQ(frame(RAW_ENTER), uint32_t(MENU_RESULT_CLOSED | MENU_RESULT_LOAD_STATE));
    EXPECT_EQ(menu_state.state_slot, 2);
    EXPECT_EQ(menu_state.open, 0);
}

TEST_F(MenuInput, BackLeadsToTheParentOnTheItemThatLedThere) {
    open_on(MENU_PAGE_SETTINGS);
    menu_state.selection = index_of_kind(MENU_ITEM_OPTIONS);
    frame(0);
    press(RAW_ENTER);
    ASSERT_EQ(menu_state.page, MENU_PAGE_OPTIONS);
    // After a page change the items are built again, so that the search by kind looks through the
    // new page's rows.
    menu_build_items();
    menu_state.selection = index_of_kind(MENU_ITEM_SOUND);
    press(RAW_ENTER);
    ASSERT_EQ(menu_state.page, MENU_PAGE_SOUND);
    sounds();
    press(RAW_BACKSPACE);
    EXPECT_EQ(menu_state.page, MENU_PAGE_OPTIONS);
    menu_build_items();
    // The selected row is compared by kind, which holds even if the rows above it change.
    EXPECT_EQ(menu_state.items[menu_state.selection].kind, MENU_ITEM_SOUND);
    EXPECT_EQ(sounds(), Sounds{"common 147"});
    press(RAW_BACKSPACE);
    EXPECT_EQ(menu_state.page, MENU_PAGE_SETTINGS);
    menu_build_items();
    EXPECT_EQ(menu_state.items[menu_state.selection].kind, MENU_ITEM_OPTIONS);
    EXPECT_EQ(press(RAW_BACKSPACE), uint32_t(MENU_RESULT_CLOSED)) << "Back on page 0 closes";
}

TEST_F(MenuInput, TheUpdateChecksAnswerOpensItsCardOnOptions) {
    // An answer of 255 means that the check failed. With 1 the version text decides: an empty one
    // or one that is not newer gives "no updates", and only the newer one offers the update.
    struct Case {
        int answer;
        const char* newest;
        int state;
    } cases[] = {{255, "", MENU_CONFIRM_UNREACHABLE},
                 {1, "", MENU_CONFIRM_NO_UPDATES},
                 {1, "2026.12.07.2", MENU_CONFIRM_NO_UPDATES},
                 {1, "2027.01.01.1", MENU_CONFIRM_UPDATE_FOUND}};
    // The last case must stay last, because the card it leaves open is the one the test answers
    // after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newest);
        open_on(MENU_PAGE_OPTIONS);
        online_menu.update_check = UPDATE_CHECK_RUNNING;
        // 0 means that no answer has come yet, so the page must stay.
        menu_lobby_calls.check_result = 0;
        frame(0);
        EXPECT_EQ(menu_state.page, MENU_PAGE_OPTIONS) << "waits while the check runs";
        menu_lobby_calls.check_result = c.answer;
        snprintf(menu_lobby_calls.check_text, sizeof menu_lobby_calls.check_text, "%s", c.newest);
        frame(0);
        EXPECT_EQ(menu_state.page, MENU_PAGE_CONFIRM);
        EXPECT_EQ(menu_state.confirm_state, c.state);
    }
    // Yes on "Update found": when the updater cannot start (none beside the program) the card
    // says so and stays; when it starts, the program ends.
    menu_state.selection = 0;
    frame(0);
    EXPECT_EQ(frame(RAW_ENTER), 0u);
    EXPECT_EQ(menu_state.confirm_state, MENU_CONFIRM_UPDATE_FAILED);
    EXPECT_EQ(menu_state.open, 1);
    EXPECT_TRUE(log.has("online: the updater is not beside the game"));
    // A program that ends at once stands in for the updater.
    char system[MAX_PATH];
    GetSystemDirectoryA(system, sizeof system);
    // The final FALSE lets the copy replace an existing file. Without this copy the start would
    // fail again as above.
    ASSERT_TRUE(CopyFileA((std::string(system) + "\\hostname.exe").c_str(),
                          (folder / "VEXA+ Updater.exe").c_str(), FALSE));
    // The failed attempt changed the card's state, so it is put back and the items are built again
    // before the second Yes.
    menu_state.confirm_state = MENU_CONFIRM_UPDATE_FOUND;
    menu_build_items();
    menu_state.selection = 0;
    frame(0);
    EXPECT_EQ(frame(RAW_ENTER), uint32_t(MENU_RESULT_QUIT));
    EXPECT_EQ(online_menu.quit_request, 1);
    // No key is held here: the result comes from quit_request, which stays set.
    EXPECT_EQ(frame(0), uint32_t(MENU_RESULT_QUIT)) << "the quit request holds";
}

TEST_F(MenuInput, RestoringDefaultsGoesBackToTheRowItWasAskedFrom) {
    open_on(MENU_PAGE_INPUT);
    // Players count from 0 here, so 1 is the "Player 2" of the title below.
    menu_state.input_player = 1;
    menu_state.selection = 5;
    // A marker key: if it is still there at the end, nothing was restored.
    port_settings.keys[1][CFG_LP] = 'Z';
    frame(0);
    press(RAW_F);
    ASSERT_EQ(menu_state.page, MENU_PAGE_CONFIRM);
    EXPECT_EQ(menu_state.confirm_state, MENU_CONFIRM_RESTORE_DEFAULTS);
    // The card opens on No, so an unthinking Enter restores nothing. Yes is row 0.
    EXPECT_EQ(menu_state.selection, 1) << "on No";
    EXPECT_STREQ(menu_page_title(), "Restore Player 2's defaults?");
    menu_state.selection = 0;
    press(RAW_ENTER);
    EXPECT_EQ(menu_state.page, MENU_PAGE_INPUT);
    // The card used the selection for its own rows, so the row it was asked from has to be brought
    // back.
    EXPECT_EQ(menu_state.selection, 5);
    EXPECT_EQ(menu_state.input_player, 1);
    EXPECT_NE(port_settings.keys[1][CFG_LP], 'Z');
}

} // namespace
