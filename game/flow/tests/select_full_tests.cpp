// The full selection's finish: the hand-over to battle mode, the computer side's colours and
// the members and ratio extras of fixed team sizes.
#include "flow_fixture.h"
#include "game/flow/flow_views.h"
#include "game/effects/matchobj.h"
#include "game/flow/select.h"
#include "online/online_words.h"
#include "runtime/files.h"
#include "base/run_words.h"

namespace {

// Drives the full selection screen one call at a time, from its set-up through the groove,
// character and ratio pages to the hand-over to battle mode. The tests write the shared records
// directly (the game record, both fighters, the selection's work record and the pads), call one
// routine and read the same records back. Control between pages passes through page_step and wait,
// so a later page can be tested by setting those two instead of playing the earlier ones. The
// SelectFull fixture serves the set-up and the finish, while SelectGroovePage supplies pads and
// joined sides for the page tests. Loops that wait for a step carry a frame limit, so a stuck page
// fails instead of hanging.
class SelectFull : public FlowTest {
  protected:
    // The two teams share fighter 3, and side 1 has it twice, so colour clashes arise both across
    // sides and inside one team. 255 stands for an empty slot.
    static void teams() {
        const uint8_t human[4] = {3, 7, 255, 255}, computer[4] = {3, 3, 9, 255};
        memcpy(fighter(0)->team, human, 4);
        memcpy(fighter(1)->team, computer, 4);
        const uint8_t colours[4] = {0, 5, 255, 255};
        memcpy(fighter(0)->colour, colours, 4);
        memset(fighter(1)->colour, 255, 4);
        memset(fighter(0)->ratio_extra, 0, 4);
        memset(fighter(1)->ratio_extra, 0, 4);
    }
    static std::vector<int> bytes(const uint8_t* p) { return {p[0], p[1], p[2], p[3]}; }
    // The set-up test changes these two globals, so they are put back before the base fixture's
    // own clean-up and cannot leak into the next test.
    void TearDown() override {
        online_arcade_select = 0;
        port_rules = RULES_ORDINARY;
        FlowTest::TearDown();
    }
    // Copies the first two bytes of the random state. Comparing two copies shows whether a draw
    // took place, and set_pair puts one back so that a draw can be repeated.
    static std::vector<uint8_t> pair() {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(random_state());
        return {p[0], p[1]};
    }
    static void set_pair(const std::vector<uint8_t>& v) { memcpy(random_state(), v.data(), 2); }
};

TEST_F(SelectFull, TheSetUpResetsTheJoiningSidesAndDrawsTheStageOnce) {
    const struct {
        const char* name;
        int joining, play_mode, groove_ended, earlier_joining, eleven;
        // grooves_kept is 0 for neither side, 1 for both and 2 for side 0 only.
        int grooves_kept, size, stage_mod; // stage_mod 0: no draw; -1: the training stage
    } cases[] = {
        {"both, after a groove page of both", 3, PLAY_VERSUS, 1, 3, 0, 1, 1, 7},
        {"both, the first groove page", 3, PLAY_VERSUS, 0, 3, 0, 0, 1, 7},
        {"both, side 1 new to the groove page", 3, PLAY_VERSUS, 1, 1, 0, 2, 1, 7},
        {"both in training", 3, PLAY_TRAINING, 0, 0, 0, 0, 1, -1},
        {"the online arcade selection's eleven stages", 3, PLAY_VERSUS, 0, 0, 1, 0, 1, 11},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh fixture, since the set-up routine rewrites most of what
        // the next case would read.
        SetUp();
        game()->players_joining = uint8_t(c.joining);
        game()->players_in = 0;
        game()->play_mode = uint8_t(c.play_mode);
        online_arcade_select = c.eleven;
        port_rules = RULES_ORDINARY;
        SelectFullWork* w = select_full_work();
        // A non-zero fill, so the zeros checked below must have been written by the set-up. The
        // two fields it reads as input are set after the fill.
        memset(w, 0x5A, sizeof *w);
        w->groove_ended = uint8_t(c.groove_ended);
        w->joining = uint8_t(c.earlier_joining);
        for (int side = 0; side < 2; ++side) {
            fighter(side)->team_groove = 4;
            fighter(side)->tavrik_style_meter = 9;
            // The 7 in all four slots shows how far the reset reaches: the first three are
            // overwritten and the fourth keeps its 7.
            memset(fighter(side)->team, 7, 4);
        }
        game()->mode[3] = 0;
        matchobj_random_reset();
        const std::vector<uint8_t> before = pair();
        // Takes the draw ahead of time and then rewinds, so the set-up starts from the same state
        // and must get the same number.
        const int drawn = int(matchobj_random());
        set_pair(before);
        select_full_setup();
        const std::vector<uint8_t> after = pair();
        EXPECT_EQ(game()->mode[3], 1) << c.name;
        for (int side = 0; side < 2; ++side) {
            const FighterView* f = fighter(side);
            EXPECT_EQ(bytes(f->team), (std::vector<int>{side ? 16 : 0, 0, 0, 7})) << c.name;
            EXPECT_EQ(bytes(f->colour), (std::vector<int>{255, 255, 255, 255})) << c.name;
            EXPECT_EQ(f->ratio_extra[2], 1) << c.name;
            EXPECT_EQ(f->team_order[2], 2) << c.name;
            EXPECT_EQ(f->character, side ? 16 : 0) << c.name;
            EXPECT_EQ(f->tavrik_style_meter, 0) << c.name;
            EXPECT_EQ(f->team_size, c.size) << c.name;
            // A side keeps its groove only if a groove page had ended and that side was in the
            // earlier joining mask. With groove_ended 1 and an earlier mask of 1, side 0 keeps its
            // 4 and side 1 drops to 0.
            const bool kept = c.grooves_kept == 1 || (c.grooves_kept == 2 && side == 0);
            EXPECT_EQ(f->team_groove, kept ? 4 : 0) << c.name << " side " << side;
        }
        EXPECT_EQ(w->page_step, 0) << c.name;
        // The OR is zero only when each field is zero. groove_ended goes in as 1 in some cases, so
        // the set-up also uses it up.
        EXPECT_EQ(w->done_mask | w->last_pick_mask | w->frames | w->groove_ended, 0) << c.name;
        EXPECT_EQ(w->side_steps[2] | w->side_steps[3] | w->picks[0] | w->picks[1], 0) << c.name;
        EXPECT_EQ(w->joining, c.joining) << c.name;
        if (c.stage_mod > 0) {
            EXPECT_EQ(gmem_stage_number()[0], drawn % c.stage_mod) << c.name;
            // Exactly one draw.
            EXPECT_NE(after, before) << c.name;
            // Replays a single draw from the saved state. A second draw inside the set-up would
            // have left a different pair.
            set_pair(before);
            matchobj_random();
            EXPECT_EQ(pair(), after) << c.name;
        } else {
            // Training gets the fixed stage number 10 and leaves the random state as it was.
            EXPECT_EQ(gmem_stage_number()[0], 10) << c.name;
            EXPECT_EQ(after, before) << c.name;
        }
    }
}

// With one side joining in arcade play, the groove goes back to 0 and team_size is 0, where two
// joining sides get 1. The colours of the side that did not join are emptied as well.
TEST_F(SelectFull, ALoneSideHasItsOpponentFromTheRouteAndNoStageDraw) {
    for (int side = 0; side < 2; ++side) {
        SetUp();
        game()->players_joining = uint8_t(1 << side);
        game()->players_in = 0;
        game()->play_mode = PLAY_ARCADE;
        fighter(side)->team_groove = 4;
        gmem_stage_number()[0] = 77;
        select_full_setup();
        EXPECT_EQ(fighter(side)->team_groove, 0);
        EXPECT_EQ(fighter(side)->team_size, 0);
        EXPECT_EQ(bytes(fighter(side ^ 1)->colour), (std::vector<int>{255, 255, 255, 255}));
        EXPECT_EQ(select_full_work()->joining, 1 << side);
    }
}

TEST_F(SelectFull, TheFinishHandsBothTeamsToBattleModeWithTheComputersColours) {
    teams();
    game()->players_joining = 1;
    game()->players_in = 0;
    game()->logic_paused = 1;
    // Starts in the finish's own step, mode[3] of 2. The finish must raise mode[2] to 2 and put
    // mode[3] back to 0.
    const uint8_t mode[8] = {1, 1, 1, 2, 9, 9, 9, 9};
    memcpy(game()->mode, mode, 8);
    fighter(0)->team_current = 2;
    select_full_finish();
    EXPECT_EQ(bytes(game()->mode), (std::vector<int>{1, 1, 2, 0}));
    EXPECT_EQ(bytes(game()->phase), (std::vector<int>{0, 0, 0, 0}));
    // The joining bits move over to players_in and are then cleared, so side 0 now counts as
    // playing.
    EXPECT_EQ(game()->players_in, 1);
    EXPECT_EQ(game()->players_joining, 0);
    EXPECT_EQ(game()->logic_paused, 0);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(bytes(fighter(side)->team_order), (std::vector<int>{0, 1, 2, 255}));
        EXPECT_EQ(fighter(side)->team_current, 0);
    }
    // The human's colours stay; the computer's avoid the human's 3 in colour 0 and each other.
    EXPECT_EQ(bytes(fighter(0)->colour), (std::vector<int>{0, 5, 255, 255}));
    // Team 3, 3, 9: the first 3 skips the human's colour 0 and takes 1, the second skips 0 and 1
    // and takes 2, and 9 meets no clash and takes 0. The empty slot stays 255.
    EXPECT_EQ(bytes(fighter(1)->colour), (std::vector<int>{1, 2, 0, 255}));
    // Two humans keep their colours.
    teams();
    // The first finish cleared the joining mask and filled in side 1's colours, so both are set
    // again before the second run.
    game()->players_joining = 3;
    select_full_finish();
    EXPECT_EQ(bytes(fighter(1)->colour), (std::vector<int>{255, 255, 255, 255}));
}

TEST_F(SelectFull, FixedTeamSizesSetTheMembersAndRatioExtras) {
    // With members at 1, the round count sets how many copies of the first fighter and its colour
    // fill the team: 0 leaves the team alone, 2 gives two, and 9 is held to three. Members 2 and 3
    // leave the team alone but set three ratio extras, and members 0 changes nothing.
    const struct {
        int members, rounds;
        std::vector<int> team, colour, extra;
    } cases[] = {
        {0, 2, {3, 7, 255, 255}, {0, 5, 255, 255}, {0, 0, 0, 0}},
        {1, 0, {3, 7, 255, 255}, {0, 5, 255, 255}, {1, 0, 0, 0}},
        {1, 2, {3, 3, 255, 255}, {0, 0, 255, 255}, {1, 1, 0, 0}},
        {1, 3, {3, 3, 3, 255}, {0, 0, 0, 255}, {1, 1, 1, 0}},
        {1, 9, {3, 3, 3, 255}, {0, 0, 0, 255}, {1, 1, 1, 0}},
        {2, 0, {3, 7, 255, 255}, {0, 5, 255, 255}, {1, 1, 1, 0}},
        {3, 0, {3, 7, 255, 255}, {0, 5, 255, 255}, {1, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        // The finish rewrites the team in place, so each row needs the teams filled in again.
        teams();
        game()->players_joining = 3;
        game()->parts_kept = 1;
        game()->team_members = uint8_t(c.members);
        game()->single_rounds = uint8_t(c.rounds);
        select_full_finish();
        EXPECT_EQ(bytes(fighter(0)->team), c.team) << c.members << " " << c.rounds;
        EXPECT_EQ(bytes(fighter(0)->colour), c.colour) << c.members << " " << c.rounds;
        EXPECT_EQ(bytes(fighter(0)->ratio_extra), c.extra) << c.members << " " << c.rounds;
    }
}

} // namespace

namespace {

// Joins both sides, ties each fighter to its pad and player bit, and clears the work record so
// that the page begins at step 0. The character and ratio fixtures build on it.
class SelectGroovePage : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        game()->players_joining = 3;
        for (int side = 0; side < 2; ++side) {
            fighter(side)->side = uint8_t(side);
            fighter(side)->console_pad = pad(side);
            fighter(side)->player_bit = uint8_t(1 << side);
        }
        fighter(0)->team_groove = 0;
        fighter(1)->team_groove = 4;
        memset(select_full_work(), 0, 32);
    }
    static Pad* pad(int n) { return reinterpret_cast<Pad*>(gmem_pad(n)); }
    // Holds a button for exactly one frame. Clearing it afterwards keeps the next frame from
    // reading the same press again.
    static void frame_with(int side, uint16_t pressed) {
        pad(side)->pressed = pressed;
        ASSERT_EQ(select_full_groove_page(), 1);
        pad(side)->pressed = 0;
    }
};

TEST_F(SelectGroovePage, GroovesWrapAButtonOrTheClockConfirmsAndThePageEnds) {
    SelectFullWork* w = select_full_work();
    obj_pool_init(); // as after power-on: the page's pieces take objects
    ASSERT_EQ(select_full_groove_page(), 1);
    // The page's pieces on list 5: the groove screen's rows, the groove list, four markers,
    // the clock and the opening flash.
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    int pieces[5] = {0, 0, 0, 0, 0};
    // Counts the objects by routine, with 39 as index 0, so a piece with routine 41 adds to
    // pieces[2]. Other routines on the list are passed over.
    for (Object* o = lists->first[5]; o; o = view(o)->next)
        if (view(o)->routine >= 39 && view(o)->routine <= 43) ++pieces[view(o)->routine - 39];
    EXPECT_EQ(std::vector<int>(pieces, pieces + 5), (std::vector<int>{71, 10, 4, 6, 3}));
    EXPECT_EQ(w->page_step, 1);
    EXPECT_EQ(w->frames, 0);
    EXPECT_EQ(w->last_pick_mask, 1);
    EXPECT_EQ(*gmem_screen_request(), 7);
    EXPECT_EQ(flow_screen_word(3), 1200);
    int opening = 0;
    while (w->page_step == 1 && opening < 400) {
        ASSERT_EQ(select_full_groove_page(), 1);
        ++opening;
    }
    EXPECT_EQ(opening, 152);
    // Side 0: up from 0 wraps to 5, down wraps to 0, then on to 2 and light punch.
    frame_with(0, 0); // both sides enter
    // Bit 0x1 moves up and 0x2 moves down through six grooves, so from 0 the cursor goes to 5,
    // back to 0, then 1 and 2.
    const struct {
        uint16_t pressed;
        int groove;
    } moves[] = {{0x1, 5}, {0x2, 0}, {0x2, 1}, {0x2, 2}};
    for (const auto& m : moves) {
        frame_with(0, m.pressed);
        EXPECT_EQ(fighter(0)->team_groove, m.groove);
    }
    frame_with(0, 0x100);
    EXPECT_EQ(w->side_steps[2], 2);
    // Confirming also sets the fighter's style meter from the chosen groove, here groove 2.
    EXPECT_EQ(fighter(0)->tavrik_style_meter, flow_groove_has_tavrik_meter(2));
    // Side 1 waits for the clock: its groove under the cursor is confirmed at 0.
    int grooves = 6;
    // The count starts at 6 for the frames already run by frame_with: one to enter, four moves and
    // one button.
    while (w->page_step == 2 && grooves < 2000) {
        ASSERT_EQ(select_full_groove_page(), 1);
        ++grooves;
    }
    // The clock was set to 1200, and the step ends two frames beyond that count.
    EXPECT_EQ(grooves, 1202);
    EXPECT_EQ(fighter(1)->team_groove, 4);
    EXPECT_EQ(w->done_mask, 3);
    // This flag is what lets a later set-up keep the grooves of the sides that were joining.
    EXPECT_EQ(w->groove_ended, 1);
    EXPECT_EQ(game()->draw_flag, 1);
    int end = 0;
    while (w->page_step == 3 && end < 200) {
        ASSERT_EQ(select_full_groove_page(), 1);
        ++end;
    }
    EXPECT_EQ(end, 60);
    EXPECT_EQ(w->page_step, 4);
    // The groove page leaves page_step 4 and a wait of 12, which is where the character page's
    // test starts.
    EXPECT_EQ(w->wait, 12);
    // The character page's steps are not the groove page's.
    EXPECT_EQ(select_full_groove_page(), 0);
}

} // namespace

namespace {

class SelectCharacterPage : public SelectGroovePage {};

TEST_F(SelectCharacterPage, TheChangeDrawsOnceAndTheSetUpPlacesCursorsAndPointers) {
    SelectFullWork* w = select_full_work();
    w->page_step = 4;
    w->wait = 12;
    matchobj_random_reset();
    const uint8_t* p = reinterpret_cast<const uint8_t*>(random_state());
    // Joins the two state bytes into one number, first byte high, for comparing and for writing
    // back below.
    const uint16_t before = uint16_t(p[0] << 8 | p[1]);
    int frames = 0;
    while (w->page_step == 4 && frames < 100) {
        ASSERT_EQ(select_full_character_page(), 1);
        ++frames;
    }
    EXPECT_EQ(frames, 12);
    uint8_t* q = reinterpret_cast<uint8_t*>(random_state());
    const uint16_t after = uint16_t(p[0] << 8 | p[1]);
    EXPECT_NE(after, before);
    // Rewinds the state so that one draw can be replayed. Landing on the same value proves the
    // twelve frames made a single draw.
    q[0] = uint8_t(before >> 8);
    q[1] = uint8_t(before);
    matchobj_random();
    EXPECT_EQ(uint16_t(q[0] << 8 | q[1]), after) << "one draw for the music";
    obj_pool_init(); // as after power-on: the page's pieces take objects
    ASSERT_EQ(select_full_character_page(), 1);
    EXPECT_EQ(w->page_step, 6);
    // The page's pieces on list 5: the character screen's rows, its clock and the opening flash.
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    int pieces[3] = {0, 0, 0};
    for (Object* o = lists->first[5]; o; o = view(o)->next) {
        const int32_t kind = view(o)->routine;
        pieces[0] += kind == 44;
        pieces[1] += kind == 42;
        pieces[2] += kind == 43;
    }
    EXPECT_EQ(std::vector<int>(pieces, pieces + 3), (std::vector<int>{47, 4, 3}));
    EXPECT_EQ(w->cursor[0][0], 1);
    EXPECT_EQ(w->cursor[0][1], 5);
    EXPECT_EQ(w->cursor[1][0], 14);
    EXPECT_EQ(w->cursor[1][1], 2);
    // Status 255 holds through the opening and becomes 0 when the page starts to take picks, as
    // checked at the end.
    EXPECT_EQ(w->status[0], 255);
    EXPECT_EQ(w->roll_timer[1], 4);
    EXPECT_EQ(select_pointers()->pointer[0][0], 96);
    EXPECT_EQ(select_pointers()->pointer[0][1], 224);
    EXPECT_EQ(select_pointers()->pointer[1][0], 512);
    EXPECT_EQ(select_pointers()->pointer[1][1], 384);
    EXPECT_EQ(flow_screen_word(3), 3600);
    EXPECT_EQ(*gmem_screen_request(), 3);
    int opening = 0;
    while (w->page_step == 6 && opening < 400) {
        ASSERT_EQ(select_full_character_page(), 1);
        ++opening;
    }
    EXPECT_EQ(opening, 141);
    EXPECT_EQ(w->status[0], 0);
    EXPECT_EQ(w->status[1], 0);
}

// On the image the program ships (board and maps zero), with no one pressing anything, both
// pages end by their clocks.
TEST_F(SelectCharacterPage, OnTheShippedImageBothPagesEndByTheirClocks) {
    // 0 leaves the team size free and 2 fixes it, which lead to different steps after the
    // character page.
    for (const int members : {0, 2}) {
        SetUp();
        game()->team_members = uint8_t(members);
        SelectFullWork* w = select_full_work();
        int frames = 0;
        while (w->page_step < 9 && frames < 10000) {
            // Steps 0 to 3 belong to the groove page's routine. It returns 0 for later ones, so
            // the caller has to switch.
            if (w->page_step <= 3)
                ASSERT_EQ(select_full_groove_page(), 1);
            else
                ASSERT_EQ(select_full_character_page(), 1);
            ++frames;
            if (w->page_step == 11) break;
        }
        EXPECT_LT(frames, 10000) << members;
        // A free size goes on to step 9, the change to the ratio page. A fixed size skips that
        // page and lands on 11, the screen's end.
        EXPECT_EQ(w->page_step, members ? 11 : 9) << members;
        EXPECT_EQ(w->done_mask, 3) << members;
        for (int side = 0; side < 2; ++side) {
            // With a free size and no button pressed, the clock still forces one pick, so the team
            // has one member and not none.
            EXPECT_EQ(fighter(side)->team_size, members ? members : 1) << members;
            EXPECT_LT(fighter(side)->team[0], 48) << members;
        }
    }
}

} // namespace

namespace {

class SelectRatioPage : public SelectGroovePage {
  protected:
    // Runs the ratio page's steps while the page step is `step`, at most `limit` frames: the
    // frames run.
    static int frames_at(int step, int limit) {
        int frames = 0;
        // Uses EXPECT_EQ because the fatal ASSERT_EQ needs a function returning void, and this one
        // returns its count.
        while (select_full_work()->page_step == step && frames < limit) {
            EXPECT_EQ(select_full_ratio_page(), 1);
            ++frames;
        }
        return frames;
    }
};

TEST_F(SelectRatioPage, TheChangeWaitsForTheFilesThenTheRatioPageRunsToTheScreensEnd) {
    SelectFullWork* w = select_full_work();
    w->page_step = 9;
    w->wait = 12;
    w->ratio_done = 3;
    // These values, the side steps and the frame count are non-zero so that the clearing in the
    // frame of the change can be seen.
    w->roll_timer[0] = w->roll_timer[1] = 2;
    memset(w->side_steps, 4, sizeof w->side_steps);
    w->frames = 500;
    game()->draw_flag = 1;
    game()->mode[3] = 1;
    // Keeps a file pending. The limit of 30 frames is well past the wait of 12, so reaching it
    // shows that the file holds the page.
    game_queue_file(3, gmem_base());
    // The wait runs down to 1 and holds there while a file is still pending.
    EXPECT_EQ(frames_at(9, 30), 30);
    EXPECT_EQ(w->wait, 1);
    scene_cancel_file_load();
    ASSERT_FALSE(game_files_pending());
    // With nothing pending and the wait already down to 1, the very next frame makes the change.
    EXPECT_EQ(frames_at(9, 30), 1);
    EXPECT_EQ(w->page_step, 10);
    EXPECT_EQ(w->frames, 0) << "no objects run and no frame counted in the frame of the change";
    EXPECT_EQ(w->ratio_done, 0);
    EXPECT_EQ(w->roll_timer[0] | w->roll_timer[1], 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w->side_steps[i], 0) << i;
    EXPECT_EQ(game()->draw_flag, 0);
    EXPECT_EQ(scene_fade()->active, 1) << "the fade in";
    // The page's own step until its done byte is 48, with the fades run as the main loop runs
    // them: no side chooses, so both are done in its third frame; the page then waits for its
    // frame 160 and fades out over 40 frames.
    fighter(0)->team_size = fighter(1)->team_size = 1;
    obj_pool_init(); // the page's pieces and the closing panels take objects, as after power-on
    int ratio_frames = 0, fade_frame = -1;
    while (w->page_step == 10 && ratio_frames < 400) {
        ASSERT_EQ(select_full_ratio_page(), 1);
        // Records only the first frame of the closing panels; the kind check leaves out the fade
        // in, which is active at the start. The page has already counted its frame here, so a
        // count of 161 means frame 160.
        if (fade_frame < 0 && scene_fade()->active && scene_fade()->kind == FADE_PANELS_CLOSE)
            fade_frame = w->frames - 1;
        // The fade moves on only through this call, and the page waits for the panels to close, so
        // without it the loop would run to its limit.
        scene_run_transition();
        ++ratio_frames;
    }
    EXPECT_EQ(fade_frame, 160) << "the closing panels begin in the page's frame 160";
    EXPECT_GT(ratio_frames, 160 + 32) << "and the page ends once they have closed";
    EXPECT_EQ(scene_fade_frames_left(), 0u);
    EXPECT_EQ(w->page_step, 11);
    EXPECT_EQ(w->wait, 40);
    EXPECT_EQ(game()->draw_flag, 1);
    EXPECT_EQ(w->frames, ratio_frames);
    int end = 0;
    while (game()->mode[3] == 1 && end < 100) {
        ASSERT_EQ(select_full_ratio_page(), 1);
        ++end;
    }
    // Matches the wait of 40 set on entering step 11, after which mode[3] goes from 1 to 2.
    EXPECT_EQ(end, 40);
    EXPECT_EQ(game()->mode[3], 2) << "on to the finish";
    EXPECT_EQ(w->groove_ended, 255);
    // The pages' routines take only their own steps.
    for (int step : {0, 8, 12, 200}) {
        w->page_step = uint8_t(step);
        EXPECT_EQ(select_full_ratio_page(), 0) << step;
    }
}

TEST_F(SelectRatioPage, TheScreenRunsByModeAndAJoinerStartsTheChallenger) {
    SelectFullWork* w = select_full_work();
    // mode[3] past the finish: nothing (the work record untouched).
    game()->mode[3] = 3;
    // Step 1 would count a frame if a page ran, so frames staying at 7 shows that none did.
    w->page_step = 1;
    w->frames = 7;
    flow_full_selection();
    EXPECT_EQ(w->frames, 7);
    EXPECT_EQ(game()->mode[3], 3);
    // The pages, with the pad copies refreshed, while the joining sides are those of the start.
    game()->mode[3] = 1;
    // Equal to the fixture's players_joining of 3, so no side counts as new and the page itself
    // runs.
    w->joining = 3;
    pad(1)->held = 0x1234;
    flow_full_selection();
    EXPECT_EQ(w->frames, 8);
    Pad copy;
    // The pad copy is kept as plain bytes, so it is copied into a real Pad before its field is
    // read.
    memcpy(&copy, select_pointers()->pad_copy[1], sizeof select_pointers()->pad_copy[1]);
    EXPECT_EQ(copy.held, 0x1234);
    // A page step past the twelve runs nothing.
    w->page_step = 12;
    flow_full_selection();
    EXPECT_EQ(w->frames, 8);
    // Side 1 joins while side 0 picks: the challenger runs in place of the page.
    w->page_step = 1;
    // The work record knows only side 0 while the game now has both bits set. That difference is
    // what starts the challenger.
    w->joining = 1;
    game()->players_joining = 3;
    flow_full_selection();
    EXPECT_EQ(w->frames, 8);
    EXPECT_EQ(game()->joining_substate, 1);
    EXPECT_EQ(game()->frozen, 1);
    int frames = 1;
    // The challenger runs over many frames and is finished when joining_substate returns to 0. The
    // count starts at 1 for the call already made above.
    while (game()->joining_substate != 0 && frames < 2000) {
        flow_full_selection();
        ++frames;
    }
    EXPECT_LT(frames, 2000);
    EXPECT_EQ(game()->mode[2], 0) << "the game task again from the game's start";
    EXPECT_EQ(game()->mode[3], 0);
}

} // namespace
