// The option screen: its set-up and plain frame under the port's page, the ranking page asked
// through the hook (scrolling, marks, pulse and flash, arrows, the way back), the arrows' jump,
// and the leave to the menu with and without a save.
#include "flow_fixture.h"
#include "game/flow/flow_views.h"
#include "game/flow/menu_words.h"
#include "shell/host.h"
#include "base/tests/test_files.h"

#include <fstream>

namespace {

// Fixture that drives the option screen by calling flow_options() itself, one call being one
// frame. The tests follow mode[3]: 0 set-up, 1 plain frame, 2 ranking page, 3 save, 4 leave, 5
// fade to the menu. phase[0] steps through the plain frame and phase[2] through the ranking page,
// so a failed phase check usually means that a frame count has shifted.
class FlowOptions : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        // Must come before the writes below: the frames build what obj_free_all clears, and game
        // state written earlier would be seen by the frames run here.
        kit_run_frames(7); // booted: the object pool and the kinds made
        obj_free_all();
        rankings_set_defaults();
        game()->mode_flags = MODE_FLAGS_MENU;
        const uint8_t mode[4] = {3, 7, 0, 0};
        memcpy(game()->mode, mode, 4);
        memset(game()->phase, 0, 4);
        memset(game()->screen, 0, sizeof game()->screen);
        game()->play_mode = 8;
        // Bit mask of the sides that may choose: 1 is pad 0, 2 is pad 1, 3 is both.
        game()->chosen_by = 1;
    }
    static Pad* pad(int i) { return reinterpret_cast<Pad*>(gmem_pad(i)); }
    // Word 6 is the first ranking row shown, word 7 the kind of ranking.
    static int32_t word(int n) { return flow_screen_word(n); }
    static void frames(int n) {
        for (int i = 0; i < n; ++i)
            flow_options();
    }
    // One frame with pad i's presses (and nothing held).
    static void press(int i, uint32_t bits) {
        // Cleared again after the frame, so one call is one press and the next frame does not see
        // it twice.
        pad(i)->pressed = uint16_t(bits);
        flow_options();
        pad(i)->pressed = 0;
    }
    // Matches on routine, not on the view's kind field, which holds a piece's column or type. The
    // result keeps the list's order, and the picture check below depends on that.
    static std::vector<ObjectView*> of_kind(uint32_t kind) {
        std::vector<ObjectView*> out;
        for (ObjectView* o : list(3))
            if (o->routine == kind) out.push_back(o);
        return out;
    }
    // The page piece of a column and row.
    static ObjectView* page_piece(int column, int row) {
        // Columns run 0 to 3 and rows 0 to 4. Column 0 is the mark, 2 its pulse and 3 the flashing
        // sign; the row is the place on the screen, not in the table.
        for (ObjectView* o : of_kind(OPTIONS_PAGE_KIND))
            if (o->kind == column && o->options_values[2] == row) return o;
        return nullptr;
    }
    // Type 0 points up and 1 down. Each way has a steady arrow (jumping 0) and one that jumps
    // while pushed (jumping 1).
    static ObjectView* arrow(int type, int jumping) {
        for (ObjectView* o : of_kind(OPTIONS_FRAME_KIND))
            if (o->kind == 7 && o->number == type && o->option_row == jumping) return o;
        return nullptr;
    }
    // A record is 32 bytes. The tests write byte 7: the low bits are the mark and 0x80 means never
    // continued.
    static uint8_t* record(int table, int row) { return rankings_table(table) + 32 * row; }
    // Set up, the plain frame faded in and waiting for the port's page.
    static void to_waiting(void) { frames(1 + 2 + 25); }
    // The ranking page of kind asked, its pieces made and its fade in over.
    static void to_page(int32_t kind) {
        to_waiting();
        scene_leave_options(kind);
        // One frame starts the fade out, 21 finish it and switch to mode[3] 2, two make the page,
        // one the frame, and 20 fade in. Phase 5 is reached on the 44th of these 45 frames, so the
        // page has already run one frame in it.
        frames(1 + 21 + 2 + 1 + 20);
    }
};

TEST_F(FlowOptions, SetUpKeepsTheSettingsAndThePlainFrameFadesInToWaitForThePort) {
    // Bytes 5 and 127 are marked because 127 is the last of the 128 compared, so a copy that stops
    // short fails.
    gmem_settings()[5] = 77;
    gmem_settings()[127] = 9;
    *gmem_records_loaded() = 1;
    // A request left over from an earlier visit, which set-up has to drop.
    options_asked = 1;
    flow_options();
    EXPECT_EQ(game()->mode[3], 1);
    EXPECT_EQ(memcmp(gmem_records(), gmem_settings(), 128), 0);
    EXPECT_EQ(*gmem_records_loaded(), 0);
    EXPECT_EQ(options_asked_screen, -1);
    EXPECT_EQ(options_asked, 0);
    flow_options();
    EXPECT_EQ(game()->phase[0], 1) << "graphics sets 41 and 7 asked";
    EXPECT_EQ(scene_options_state(), 0);
    flow_options();
    EXPECT_EQ(game()->phase[0], 2);
    EXPECT_EQ(scene_fade()->frames_total, 25);
    EXPECT_EQ(scene_fade()->colour, FADE_WHITE);
    EXPECT_EQ(scene_fade()->kind, FADE_IN);
    EXPECT_EQ(scene_options_state(), 1) << "the port may show its page during the fade";
    // 24 frames, then one alone, pin the change to the 25th frame of the fade. The other fades are
    // checked the same way.
    frames(24);
    EXPECT_EQ(game()->phase[0], 2);
    flow_options();
    EXPECT_EQ(game()->phase[0], 3);
    frames(100);
    EXPECT_EQ(game()->phase[0], 3) << "phase 3 waits for the port";
    EXPECT_EQ(game()->mode[3], 1);
}

TEST_F(FlowOptions, TheAskedKindShowsItsPageWithItsPiecesAndItsText) {
    to_waiting();
    scene_leave_options(0x70002); // the low 16 bits are the kind
    EXPECT_EQ(scene_options_state(), 0) << "no longer waiting";
    flow_options();
    EXPECT_EQ(scene_fade()->frames_total, 20);
    EXPECT_EQ(scene_fade()->kind, FADE_OUT);
    // The fade's 20 frames pass with mode[3] still 1; the switch to the page comes on the frame
    // after them.
    frames(20);
    EXPECT_EQ(game()->mode[3], 1);
    flow_options();
    EXPECT_EQ(game()->mode[3], 2);
    EXPECT_EQ(game()->phase[2], 0);
    frames(2); // the reset and sets 44 and 7, then the pictures and the page in the same frame
    EXPECT_EQ(game()->phase[2], 3);
    EXPECT_EQ(word(7), 2);
    EXPECT_EQ(word(1), 2);
    EXPECT_EQ(word(6), 0);
    // Four columns by five rows.
    EXPECT_EQ(of_kind(OPTIONS_PAGE_KIND).size(), 20u);
    // The last column and row, so a wrong step between columns or rows shows up in its position.
    const ObjectView* corner = page_piece(3, 4);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->picture, 33);
    EXPECT_FLOAT_EQ(corner->x, 290);
    EXPECT_FLOAT_EQ(corner->y, -420);
    EXPECT_FLOAT_EQ(corner->z, -928.99f);
    // The frame's pieces are made one frame later than the page's.
    EXPECT_EQ(of_kind(OPTIONS_FRAME_KIND).size(), 0u);
    flow_options();
    EXPECT_EQ(game()->phase[2], 4);
    // Four arrows, five bars, the frame, the plate and the two plain pictures (18 and 19).
    const std::vector<ObjectView*> frame = of_kind(OPTIONS_FRAME_KIND);
    EXPECT_EQ(frame.size(), 13u);
    std::vector<int> pictures;
    for (const ObjectView* o : frame)
        pictures.push_back(o->picture);
    EXPECT_EQ(pictures, (std::vector<int>{24, 24, 25, 25, 29, 29, 29, 29, 29, 3, 4, 18, 19}));
    frames(18);
    EXPECT_EQ(game()->phase[2], 4);
    flow_options();
    EXPECT_EQ(game()->phase[2], 5);
}

TEST_F(FlowOptions, RowsScrollByTheChoosingSidesPressesAndRepeatsAndStopAtZeroAndFive) {
    to_page(1);
    ASSERT_EQ(game()->phase[2], 5);
    kit_name_sound_requests();
    flow_settings()->sound_effects = 1;
    // Each move plays 144.
    struct Step {
        int pad;
        // The chosen_by mask for this step, so the same pad can be refused in one step and obeyed
        // in the next.
        uint8_t chosen;
        uint16_t pressed, repeat;
        // Word 6 expected after the step.
        int row;
        int moves; // sounds
    };
    // The steps build on each other: each starts from the row the one before left, so adding or
    // moving a step changes the rows expected after it.
    const Step steps[] = {
        {0, 1, 0x1, 0, 0, 0},                                             // up at the first row: nothing
        {0, 1, 0x2, 0, 1, 1},                                             // down
        {0, 1, 0, 0x2, 2, 1},                                             // a held direction repeats
        {1, 1, 0x2, 0, 2, 0},                                             // pad 1 does not choose
        {1, 2, 0x2, 0, 3, 1},                                             // now it does
        {1, 3, 0, 0x2, 4, 1}, {0, 3, 0x2, 0, 5, 1}, {0, 3, 0x2, 0, 5, 0}, // stops at 5: rows 5-9
        {0, 3, 0x3, 0, 4, 1},                                             // up first when both are pressed
    };
    for (const Step& s : steps) {
        game()->chosen_by = s.chosen;
        pad(s.pad)->pressed = s.pressed;
        pad(s.pad)->repeat = s.repeat;
        // Only the requests made after this point are compared, so earlier steps' sounds do not
        // count.
        const size_t before = kit_sound_requests().size();
        flow_options();
        // Both fields are cleared on the pad just used, since the next step may use the other one
        // and would leave this press standing.
        pad(s.pad)->pressed = pad(s.pad)->repeat = 0;
        EXPECT_EQ(word(6), s.row) << s.pad << " " << s.pressed << " " << s.repeat;
        // Builds a list of s.moves equal names; with 0 moves it is empty, so an unwanted sound
        // fails too.
        EXPECT_EQ(kit_sound_requests(before), std::vector<std::string>(size_t(s.moves), "common 144"))
            << s.pad << " " << s.pressed << " " << s.repeat;
    }
}

TEST_F(FlowOptions, MarksShowTheirPictureAndPulseAndTheNeverContinuedSignFlashesTwice) {
    record(0, 0)[7] = 0x82; // mark 2, never continued
    record(0, 1)[7] = 0x01; // mark 1
    record(0, 2)[7] = 0x00;
    record(0, 3)[7] = 0x05; // a mark without a picture
    to_page(0);
    const ObjectView* m0 = page_piece(0, 0);
    const ObjectView* p0 = page_piece(2, 0);
    const ObjectView* p1 = page_piece(2, 1);
    EXPECT_EQ(m0->active, 1);
    // Mark 2 shows picture 27 and mark 1 picture 26.
    EXPECT_EQ(m0->picture, 27);
    EXPECT_EQ(page_piece(0, 1)->picture, 26);
    for (int row : {2, 3}) {
        EXPECT_EQ(page_piece(0, row)->active, 0) << row;
        EXPECT_EQ(page_piece(2, row)->active, 0) << row;
        EXPECT_EQ(page_piece(1, row)->active, 0) << row;
    }
    EXPECT_EQ(page_piece(1, 0)->active, 1);
    EXPECT_EQ(page_piece(1, 1)->active, 0);
    EXPECT_EQ(p0->draw_flags & 0x410u, 0x410u);
    // The pulse: one count a frame over 64 frames; at count 32 full strength.
    const int32_t count = p0->options_values[0]; // the count the next frame shows
    // Runs up to count 32 from wherever the pulse stands. From 40 it is (32 - 40 + 64) % 64 = 56
    // frames, and 40 + 56 = 96 wraps to 32. Without the + 64 the remainder would be negative and
    // no frame would run.
    frames((32 - count + 64) % 64);
    EXPECT_EQ(p0->options_values[0], 32);
    flow_options();
    EXPECT_FLOAT_EQ(p0->colour[1], 1);
    EXPECT_FLOAT_EQ(p0->colour[2], 0.168f);
    EXPECT_FLOAT_EQ(p0->scale[0], 1.2f) << "mark 2 grows";
    EXPECT_FLOAT_EQ(p1->colour[3], 1);
    EXPECT_FLOAT_EQ(p1->colour[2], 0.235f);
    EXPECT_FLOAT_EQ(p1->scale[0], 1) << "mark 1 keeps its size";
    // These frames show counts 33 to 48, and 48 lies halfway down from full strength.
    frames(16);
    EXPECT_FLOAT_EQ(p1->colour[3], 0.5f);
    // The flash: shown, hidden, shown, then hidden for 64 frames, every 67 frames.
    const ObjectView* flash = page_piece(3, 0);
    EXPECT_EQ(page_piece(3, 1)->active, 0);
    std::string seen;
    // 134 frames are two periods of 67, enough to compare one flash with the next.
    for (int n = 0; n < 134; ++n) {
        flow_options();
        seen += flash->active ? '1' : '0';
    }
    const size_t first = seen.find("101");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(seen.substr(first, 67), "101" + std::string(64, '0'));
    // The search starts one past the first match so as not to find it again; the next flash must
    // begin exactly 67 frames later.
    EXPECT_EQ(seen.find("101", first + 1), first + 67);
}

TEST_F(FlowOptions, AKindPastTheTablesShowsNothing) {
    // A marked record in table 0 would light pieces if an unknown kind fell back to the first
    // table.
    record(0, 0)[7] = 0x82;
    to_page(0xFFFF);
    // The low 16 bits are read as signed, so 0xFFFF is kept as -1.
    EXPECT_EQ(word(7), 0xFFFF - 0x10000);
    for (const ObjectView* o : of_kind(OPTIONS_PAGE_KIND))
        EXPECT_EQ(o->active, 0);
}

TEST_F(FlowOptions, ArrowsShowWhileTheirWayIsOpenAndTheJumpingOneJumpsWhileHeld) {
    to_page(0);
    EXPECT_EQ(arrow(0, 0)->active, 0) << "no way up from row 0";
    EXPECT_EQ(arrow(1, 0)->active, 1);
    EXPECT_EQ(arrow(1, 1)->active, 0) << "not pushed";
    ObjectView* down = arrow(1, 1);
    const float home = down->y;
    // Held without pressed or repeat pushes the arrow but does not scroll, so the list stays at
    // row 0.
    pad(0)->held = 0x2;
    flow_options();
    EXPECT_EQ(down->active, 1);
    EXPECT_EQ(down->stage, 2);
    EXPECT_EQ(down->timer, 40);
    EXPECT_FLOAT_EQ(down->colour[0], 1);
    flow_options();
    EXPECT_FLOAT_EQ(down->y, home - 3.0f / 40);
    EXPECT_FLOAT_EQ(down->colour[0], 1 - 1.0f / 40);
    // The timer was 39 after the first move; 38 more frames bring it to 1, and the next one ends
    // the jump.
    frames(38);
    EXPECT_EQ(down->timer, 1);
    flow_options();
    EXPECT_FLOAT_EQ(down->y, home) << "held: back at its place for a new jump";
    EXPECT_EQ(down->timer, 40);
    EXPECT_EQ(down->stage, 2);
    // Released three frames into a jump. The jump still plays its other 37 frames, because letting
    // go only matters when the timer runs out.
    frames(3);
    pad(0)->held = 0;
    frames(37);
    EXPECT_EQ(down->stage, 3);
    EXPECT_FLOAT_EQ(down->y, home);
    EXPECT_EQ(down->active, 1);
    flow_options();
    EXPECT_EQ(down->active, 0) << "released: hidden at its place";
    // Held where the list cannot move: not pushed.
    game()->phase[2] = 5;
    // Five presses move the list from row 0 to 5, its last position, where the way down is closed.
    for (int n = 0; n < 5; ++n)
        press(0, 0x2);
    ASSERT_EQ(word(6), 5);
    pad(0)->held = 0x2;
    flow_options();
    EXPECT_EQ(arrow(1, 0)->active, 0);
    EXPECT_EQ(arrow(0, 0)->active, 1);
    EXPECT_EQ(down->active, 0);
    pad(0)->held = 0;
}

TEST_F(FlowOptions, TheArrowHelpersJumpUpDownLeftAndRight) {
    struct Case {
        void (*move)(Object*, int32_t);
        int32_t direction;
        // Signs of the movement: up is positive y and right is positive x.
        float dx, dy;
    };
    const Case cases[] = {{options_arrow_press, 0, 0, 1},
                          {options_arrow_press, 1, 0, -1},
                          {options_arrow_slide, 0, -1, 0},
                          {options_arrow_slide, 1, 1, 0}};
    for (const Case& c : cases) {
        Object* object = options_plain_piece(STILL_OBJECT_KIND, 24);
        ASSERT_NE(object, nullptr);
        ObjectView* o = view(object);
        o->x = 10;
        o->y = 20;
        c.move(object, c.direction);
        // The first call only starts the jump; the second makes its first move of 3/40. Sliding
        // left from x 10 gives 9.925.
        c.move(object, c.direction);
        EXPECT_FLOAT_EQ(o->x, 10 + c.dx * 3 / 40);
        EXPECT_FLOAT_EQ(o->y, 20 + c.dy * 3 / 40);
        EXPECT_EQ(o->draw_flags & 0x20u, 0x20u);
        obj_free(object);
    }
}

TEST_F(FlowOptions, BackFadesToThePlainFrameWhichLoadsItsGraphicsAndFadesInAgain) {
    to_page(2);
    kit_name_sound_requests();
    flow_settings()->sound_effects = 1;
    press(1, 0x20);
    EXPECT_EQ(game()->phase[2], 5) << "pad 1 does not choose";
    EXPECT_TRUE(kit_sound_requests().empty());
    press(0, 0x20);
    EXPECT_EQ(game()->phase[2], 6);
    EXPECT_EQ(kit_sound_requests(), (std::vector<std::string>{"common 147", "common 147"}))
        << "back's sound, asked once more after the check";
    EXPECT_EQ(scene_fade()->frames_total, 20);
    EXPECT_EQ(scene_fade()->kind, FADE_OUT);
    frames(20);
    EXPECT_EQ(game()->mode[3], 2);
    flow_options();
    // Back re-enters at the plain frame, not at the set-up step of mode[3] 0, and phase[0] 0 makes
    // that frame load and fade in from the start.
    EXPECT_EQ(game()->mode[3], 1);
    EXPECT_EQ(game()->phase[0], 0);
    EXPECT_EQ(options_asked_screen, -1);
    EXPECT_EQ(of_kind(OPTIONS_PAGE_KIND).size(), 0u) << "freed once the page's phase fell below 3";
    flow_options();
    EXPECT_EQ(list(3).size(), 0u) << "the plain frame's fresh scene";
    frames(1);
    EXPECT_EQ(game()->phase[0], 2);
    EXPECT_EQ(scene_fade()->frames_total, 25);
    EXPECT_EQ(scene_fade()->kind, FADE_IN);
    frames(25);
    EXPECT_EQ(game()->phase[0], 3);
    EXPECT_EQ(scene_options_state(), 2) << "the asked flag stays: the port keeps its page";
}

class FlowOptionsLeave : public FlowOptions {
  protected:
    void SetUp() override {
        FlowOptions::SetUp();
        ASSERT_EQ(host_set_save_folder(saves.path.c_str()), 1);
    }
    void TearDown() override {
        host_set_save_folder("");
        FlowOptions::TearDown();
    }
    // A member, so the path is still valid while SetUp and TearDown change the host's folder.
    test_files::TempFolder saves{"options"};
};

TEST_F(FlowOptionsLeave, ChangedSettingsAreSavedUnchangedOnesLeaveAtOnceIntoTheMenuOnPlayMode8) {
    for (int changed = 0; changed < 2; ++changed) {
        SCOPED_TRACE(changed);
        // Called again by hand so that each pass starts from the option screen's first step, not
        // from the menu the pass before ended in.
        SetUp();
        to_waiting();
        // With that file gone, finding one later proves that this leave wrote it.
        DeleteFileA((saves / "rankings.bin").c_str()); // the one power-on wrote
        // Flipped after set-up has taken its copy of the settings, so the two differ whatever the
        // byte held.
        if (changed) gmem_settings()[3] ^= 1;
        // -1 as a whole asks for the menu, unlike 0xFFFF above, which is a kind. The call sets
        // mode[3] at once, before another frame runs.
        scene_leave_options(-1);
        EXPECT_EQ(game()->mode[3], changed ? 3 : 4);
        flow_options();
        EXPECT_EQ(test_files::exists(saves / "rankings.bin"), changed != 0);
        // Saving takes one frame more than leaving directly; after it both passes reach mode[3] 5
        // and share the checks below.
        if (changed) flow_options();
        EXPECT_EQ(game()->mode[3], 5);
        EXPECT_EQ(scene_fade()->frames_total, 25);
        EXPECT_EQ(scene_fade()->kind, FADE_OUT);
        frames(24);
        EXPECT_EQ(game()->mode[0], 3);
        EXPECT_EQ(game()->mode[1], 7);
        EXPECT_EQ(options_menu_entered, 0);
        flow_options();
        EXPECT_EQ((std::vector<uint8_t>(game()->mode, game()->mode + 4)), (std::vector<uint8_t>{3, 1, 0, 0}));
        EXPECT_EQ(game()->mode_flags, MODE_FLAGS_MENU);
        EXPECT_EQ(options_menu_entered, 1);
        EXPECT_EQ(menu_options_return, 1) << "the menu comes back on play mode 8 with its 25-frame fade";
        EXPECT_EQ(list(3).size(), 0u);
        EXPECT_EQ(list(5).size(), 0u);
        // Cleared for the next pass, which expects 0 until its own fade has ended.
        options_menu_entered = 0;
    }
}

// Through the kit's frames: the option screen entered at loop frame 10, the ranking page of kind
// 1 asked at 60 (with a marked, never-continued first row for the pulse and the flash).
KitPads options_pads(uint64_t frame) {
    GameStateView* g = view(game_state());
    // Everything hangs on the frame number alone, so repeated runs get the same changes at the
    // same frames.
    if (frame == 10) {
        const uint8_t mode[4] = {3, 7, 0, 0};
        memcpy(g->mode, mode, 4);
        memset(g->phase, 0, 4);
        g->play_mode = 8;
        g->mode_flags = MODE_FLAGS_MENU;
        g->chosen_by = 1;
        rankings_table(1)[7] = 0x82;
    }
    // The plain frame needs 28 frames from its entry at 10, so by 60 it is waiting and can take
    // the request.
    if (frame == 60) scene_leave_options(1);
    KitPads pads = {{0, 0}};
    return pads;
}

// Empty because options_pads writes the starting state itself at frame 10, once the loop has
// booted.
void options_setup_scenario(void) {}

TEST_F(FlowOptions, TheOptionScreenIsTheSameRunTwiceAndAcrossASaveState) {
    const KitScenario scenario = {"option screen", options_setup_scenario, options_pads};
    // The page is up about 45 frames after 60, which leaves room in 260 for two full periods of
    // both the pulse (64) and the flash (67).
    const KitCheck twice = kit_check_twice(scenario, 260);
    EXPECT_TRUE(twice.equal) << twice.report;
    EXPECT_EQ(view(game_state())->mode[3], 2) << "the ranking page runs";
    const KitCheck saved = kit_check_save_load(scenario, 40, 200);
    EXPECT_TRUE(saved.equal) << saved.report;
}

} // namespace
