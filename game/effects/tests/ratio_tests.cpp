// The ratio page on the selection fixture: the sides' choices and the timer, the computer's
// choice from its extras, the extras written at the end, the closing wait and fade, the page's
// pieces and the rising sparks; and a page run by the game itself through the determinism check.
#include "effects_fixture.h"
#include "game/effects/matchobj.h"
#include "game/effects/select_objects.h"
#include "game/flow/scene.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_select.h"
#include "runtime/game_tables.h"
#include "runtime/objects.h"
#include "base/log.h"
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// Pad bits for the choice: BACK steps it down and ON up, wrapping within 0-2, and LIGHT_PUNCH
// confirms it.
enum : uint16_t { BACK = 0x4, ON = 0x8, LIGHT_PUNCH = 0x100 };

// Sets up the ratio page with two sides, steps it a frame at a time and reads its progress from
// the shared SelectPageWork. A choosing side goes from side step 2 to 3, and a frame later its bit
// in ratio_done is set. With both bits set the page enters its closing wait (ratio_step 2) and
// then its fade (3). A pad set with kit_select_pad stays until it is set again, so tests release
// buttons themselves.
class RatioPage : public EffectsTest {
  protected:
    static SelectPageWork* w() { return select_page_work(); }
    // One byte a member. In the extras written for a team of two, the unused third place holds
    // 255.
    static std::vector<int> extras(int side) {
        return std::vector<int>(fighter(side)->ratio_extra, fighter(side)->ratio_extra + 3);
    }
    // Members are 10, 11 and 12, and places past size get 255. extras must hold three values
    // whatever the size, as it is indexed up to 2. The default (1, 1, 1) differs from what the
    // choices write, so untouched extras can be told from written ones.
    static KitSelectSide team(int size, std::vector<uint8_t> extras = {1, 1, 1}) {
        KitSelectSide s;
        s.team_size = uint8_t(size);
        for (int m = 0; m < 3; ++m)
            s.team[m] = uint8_t(m < size ? 10 + m : 255);
        for (int m = 0; m < 3; ++m)
            s.extras[m] = extras[m];
        return s;
    }
    static void begin(const KitSelectSide& first, const KitSelectSide& second) {
        KitSelect select;
        select.side[0] = first;
        select.side[1] = second;
        kit_select_begin(select);
    }
    // Frames until the frame count is n.
    static void run_to(int n) {
        // Does nothing when the count is already at n or past it. It relies on the page advancing
        // frames; otherwise the loop would not end.
        while (w()->frames < n)
            kit_select_frame();
    }
    // The page's pieces of one type.
    static std::vector<ObjectView*> typed(int type) {
        std::vector<ObjectView*> out;
        // A later frame may free these pieces, so tests gather them again after running frames.
        for (Object* o : kit_select_pieces(RATIO_KIND))
            if (view(o)->kind == type) out.push_back(view(o));
        return out;
    }
};

TEST_F(RatioPage, ASideThatPressesNothingIsDoneWhenTheTimerCountedAfterFrame120ReachesZero) {
    begin(team(2), team(3));
    run_to(121);
    EXPECT_EQ(w()->timer, 1200) << "not counted up to frame 120";
    kit_select_frame();
    EXPECT_EQ(w()->timer, 1199);
    // The timer still holds 1200 at frame 121 and loses 1 a frame from there, so at frame 1320 it
    // is 1200 - (1320 - 121) = 1.
    run_to(1320);
    EXPECT_EQ(w()->timer, 1);
    EXPECT_EQ(w()->ratio_done, 0);
    kit_select_frame(); // frame 1320: the timer reaches 0 and ends both choices
    EXPECT_EQ(w()->timer, 0);
    EXPECT_EQ(w()->side_steps[0], 3);
    // Side step 3 is set in the frame the timer runs out; the done bits, the extras and the
    // closing wait follow in this next one.
    kit_select_frame();
    // ratio_done has one bit a side, 1 for side 0 and 2 for side 1, so 3 means both.
    EXPECT_EQ(w()->ratio_done, 3);
    EXPECT_EQ(w()->ratio_step, 2);
    EXPECT_EQ(w()->timer, 40) << "the closing wait after frame 120";
    // Choice 0's extras: (1, 1) for two, (1, 0, 0) for three.
    EXPECT_EQ(extras(0), (std::vector<int>{1, 1, 255}));
    EXPECT_EQ(extras(1), (std::vector<int>{1, 0, 0}));
}

TEST_F(RatioPage, ChoicesWrapAndAHeldDirectionMovesEveryOtherFrame) {
    begin(team(3), team(2));
    run_to(122);
    ASSERT_EQ(w()->side_steps[0], 2);
    kit_select_pad(0, BACK);
    kit_select_frame();
    EXPECT_EQ(w()->choice[0], 2) << "from choice 0 up gives 2";
    // The BACK press moved the choice in the frame before, so the first of the six frames is
    // locked. The moves fall on the second, fourth and sixth: 2 to 0, to 1, to 2.
    kit_select_pad(0, 0, ON); // held: the pad's repeat
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        kit_select_frame();
        seen.push_back(w()->choice[0]);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 0, 0, 1, 1, 2})) << "the press lock holds every other frame";
    kit_select_pad(0, 0);
    // The last held frame moved the choice, so the next is locked. An empty frame uses up that
    // lock before the button is pressed.
    kit_select_frame();
    kit_select_pad(0, LIGHT_PUNCH);
    kit_select_frame();
    kit_select_pad(0, 0);
    EXPECT_EQ(w()->side_steps[0], 3) << "a new press of a button ends the choice";
    kit_select_frame();
    EXPECT_EQ(w()->ratio_done & 1, 1);
    EXPECT_EQ(extras(0), (std::vector<int>{0, 0, 1})) << "choice 2 of a team of three";
    EXPECT_EQ(w()->side_steps[1], 2) << "the other side still chooses";
}

TEST_F(RatioPage, TeamsOfOneAndSidesNotJoiningNeverChooseAndTheComputerKeepsItsExtrasChoice) {
    KitSelectSide computer = team(2, {0, 2, 255});
    computer.joining = 0;
    begin(team(1, {3, 255, 255}), computer);
    kit_select_frames(3);
    EXPECT_EQ(w()->ratio_done, 3) << "both done at once";
    EXPECT_EQ(w()->choice[1], 2) << "the computer's extras (0, 2) are choice 2";
    EXPECT_EQ(extras(1), (std::vector<int>{0, 2, 255}));
    EXPECT_EQ(extras(0), (std::vector<int>{3, 255, 255}));
    // Their done marks show from frame 55 for 50 frames.
    ASSERT_EQ(typed(14).size(), 2u);
    EXPECT_EQ(typed(14)[0]->active, 0);
    kit_select_pad(0, BACK);
    run_to(56);
    EXPECT_EQ(w()->choice[0], 0) << "a team of one never chooses";
    EXPECT_EQ(typed(14)[0]->active, 1);
    run_to(106);
    EXPECT_EQ(typed(14).size(), 0u);
}

TEST_F(RatioPage, TheComputersChoiceFollowsItsMembersExtras) {
    // A team of two shares an extra of 2: choice 0 is (1, 1), choice 1 is (2, 0) and choice 2 is
    // (0, 2). In a team of three, choice c gives a single 1 to member c. Extras that match none of
    // these, such as (2, 2, 2), give choice 0.
    const struct {
        int size;
        std::vector<uint8_t> extras;
        int choice;
    } cases[] = {{2, {2, 0, 255}, 1}, {2, {0, 2, 255}, 2}, {2, {1, 1, 255}, 0}, {3, {1, 0, 0}, 0},
                 {3, {0, 1, 0}, 1},   {3, {0, 0, 1}, 2},   {3, {2, 2, 2}, 0}};
    for (const auto& c : cases) {
        KitSelectSide computer = team(c.size, c.extras);
        computer.joining = 0;
        begin(team(1), computer);
        // Starting from 1 means that a result of 0 or 2 can only come from the call.
        w()->choice[1] = 1;
        ratio_start_choice(fighter_record(1));
        EXPECT_EQ(w()->choice[1], c.choice) << c.size << " " << int(c.extras[0]) << int(c.extras[1]);
        w()->choice[1] = 1;
        // ratio_choice_of returns the choice and also stores it in the page's work, so asking for
        // it changes shared state.
        EXPECT_EQ(ratio_choice_of(fighter_record(1)), c.choice);
        EXPECT_EQ(w()->choice[1], c.choice);
    }
    // Another team size: a team of one, its members cleared, choice 0; a side joining keeps its own.
    KitSelectSide odd = team(1);
    odd.joining = 0;
    begin(team(2), odd);
    // The page has choices for teams of two and three. For size 5 the record itself is rewritten
    // as a team of one, and ratio_choice_of does the same with size 0 below.
    fighter(1)->team_size = 5;
    ratio_start_choice(fighter_record(1));
    EXPECT_EQ(fighter(1)->team_size, 1);
    EXPECT_EQ(fighter(1)->team[0], 0);
    EXPECT_EQ(w()->choice[1], 0);
    w()->choice[0] = 2;
    ratio_start_choice(fighter_record(0));
    EXPECT_EQ(w()->choice[0], 2);
    fighter(1)->team_size = 0;
    EXPECT_EQ(ratio_choice_of(fighter_record(1)), 0);
    EXPECT_EQ(fighter(1)->team_size, 1);
}

TEST_F(RatioPage, ASideAlreadyInTheGameKeepsItsExtrasWhateverItChooses) {
    KitSelectSide kept = team(2, {2, 0, 255});
    kept.in_game = 1;
    begin(kept, team(1));
    run_to(122);
    kit_select_pad(0, ON);
    kit_select_frame();
    kit_select_pad(0, LIGHT_PUNCH);
    kit_select_frames(3); // the press lock, the press, the end
    EXPECT_EQ(w()->ratio_done & 1, 1);
    EXPECT_EQ(extras(0), (std::vector<int>{2, 0, 255}));
}

TEST_F(RatioPage, BothDoneBeforeFrame120TheCloseWaitsForFrame160ThenFades) {
    begin(team(1), team(1));
    kit_select_frames(3);
    EXPECT_EQ(w()->ratio_done, 3);
    // With both sides done early, the wait runs to a fixed frame instead of lasting 40: 158 are
    // left here, and they are used up in the frame after count 160.
    EXPECT_EQ(w()->timer, 158);
    run_to(160);
    EXPECT_EQ(scene_fade()->active, 0);
    kit_select_frame();
    EXPECT_EQ(w()->ratio_step, 3);
    EXPECT_EQ(scene_fade()->active, 1);
    EXPECT_EQ(scene_fade()->kind, 6);
    EXPECT_EQ(scene_fade()->frames_total, 40);
    EXPECT_EQ(scene_fade()->colour, 0u);
    kit_select_frame();
    EXPECT_NE(w()->ratio_done, RATIO_DONE_ENDED) << "until the fade has ended";
    // Clearing frames_left ends the fade without running its 40 frames, and the page notices on
    // its next frame.
    scene_fade()->frames_left = 0;
    kit_select_frame();
    EXPECT_EQ(w()->ratio_done, RATIO_DONE_ENDED);
    EXPECT_EQ(w()->timer, 0);
}

TEST_F(RatioPage, ThePagesPiecesFollowTheSidesChoices) {
    begin(team(3), team(2));
    kit_select_frame();
    // 22 rows, 4 framed arrows each with its light right behind it, six pieces a member.
    const std::vector<Object*> all = kit_select_pieces(RATIO_KIND);
    // Two flashes of four sparks each. They are taken out of the total below, which leaves 22 + 8
    // + 6 * 5 = 60 pieces for the five members of both teams.
    EXPECT_EQ(typed(16).size(), 8u) << "the two opening flashes' sparks";
    EXPECT_EQ(all.size() - typed(16).size(), 22u + 8u + 6u * 5u);
    for (size_t i = 0; i + 1 < all.size(); ++i)
        if (view(all[i])->kind == 12 && view(all[i])->piece_index == 4) {
            EXPECT_EQ(view(all[i + 1])->kind, 15);
            EXPECT_EQ(view(all[i + 1])->parent, reinterpret_cast<uint8_t*>(all[i]));
        }
    run_to(122);
    kit_select_pad(0, ON);
    kit_select_frame();
    kit_select_pad(0, 0);
    ASSERT_EQ(w()->choice[0], 1);
    kit_select_frame();
    // Side 0's panels and frames show choice 1 of a team of three: extras (0, 1, 0).
    std::vector<int> panels, frames, labels;
    // piece_index is the side for these three types. The member with the extra has panel 19 and
    // frame 102, the others 20 and 101, so choice 1 marks the middle one.
    for (ObjectView* o : typed(5))
        if (o->piece_index == 0) panels.push_back(o->picture);
    for (ObjectView* o : typed(17))
        if (o->piece_index == 0) frames.push_back(o->picture);
    for (ObjectView* o : typed(9))
        if (o->piece_index == 1) labels.push_back(o->picture);
    EXPECT_EQ(panels, (std::vector<int>{20, 19, 20}));
    EXPECT_EQ(frames, (std::vector<int>{101, 102, 101}));
    EXPECT_EQ(labels, (std::vector<int>{74, 75})) << "side 1's labels: a team of two at choice 0";
    // The choice arrows of side 0 (a team of three, pictures 37-39 by (choice + c + 3) mod 3).
    std::vector<int> arrows;
    // c is -1 and then 1. Side 0 at choice 1 gives (1 - 1 + 3) mod 3 = 0 and (1 + 1 + 3) mod 3 =
    // 2, so 37 and 39. Side 1, a team of two at choice 0, gives 2 and 1 counted from 34, so 36 and
    // 35.
    for (ObjectView* o : typed(11))
        arrows.push_back(o->picture);
    EXPECT_EQ(arrows, (std::vector<int>{37, 39, 36, 35})) << "side 0 at choice 1, side 1 at 0";
}

TEST_F(RatioPage, ASideNotChoosingHasNoArrowsAndItsDigitsStopWhenBothAreDone) {
    KitSelectSide computer = team(3, {1, 0, 0});
    computer.joining = 0;
    begin(team(1), computer);
    run_to(90);
    EXPECT_EQ(typed(11).size(), 0u) << "no side chooses: the arrows end";
    EXPECT_EQ(typed(12).size(), 0u);
    EXPECT_EQ(typed(15).size(), 0u);
    // Picture 3 is digit 0, so from index 2 down these read 2, 0, 0, the digits of the full timer
    // of 1200.
    for (ObjectView* o : typed(2))
        EXPECT_EQ(o->picture, o->piece_index == 2 ? 5 : 3) << "never changed";
}

TEST_F(RatioPage, TheTimerDigitsShowTheTimer) {
    begin(team(2), team(2));
    // This is frame 567: 567 - 121 = 446 have been counted off 1200, and one more frame follows
    // before the digits are read.
    run_to(121 + 1200 - 754); // timer 754
    kit_select_frame();
    std::vector<int> digits;
    for (ObjectView* o : typed(2))
        digits.push_back(o->picture - 3);
    EXPECT_EQ(w()->timer, 753);
    // The smallest digit comes first: 753 / 6 = 125 gives 5, 753 / 60 = 12 gives 2 and 753 / 600
    // gives 1, which reads as 12.5 with 60 frames to the unit.
    EXPECT_EQ(digits, (std::vector<int>{(753 / 6) % 10, (753 / 60) % 10, 753 / 600}));
}

TEST_F(RatioPage, FourSparksOneDrawEachRiseAndEnd) {
    begin(team(1), team(1));
    Object* owner = obj_alloc(nullptr, 4, LINK_END);
    ASSERT_NE(owner, nullptr);
    // The owner's scroll_v scales each spark's starting x, so the first starts at -15 * -0.5 =
    // 7.5.
    view(owner)->scroll_v = -0.5f;
    matchobj_random_reset();
    const uint16_t mark = random_mark();
    effect_mark_sparks(owner);
    // The number of draws matters as much as the pictures: an extra one would shift the numbers
    // that later code takes from the same sequence.
    EXPECT_EQ(draws_since(mark), 4);
    std::vector<ObjectView*> sparks = typed(16);
    ASSERT_EQ(sparks.size(), 4u);
    const float xs[4] = {-15, -5, 15, 5}, drifts[4] = {0.2f, 0.6f, 0.1f, 0.4f},
                rises[4] = {0.3f, 0.4f, 0.5f, 0.2f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(sparks[i]->x, xs[i] * -0.5f) << i;
        EXPECT_FLOAT_EQ(sparks[i]->speed[0], drifts[i]);
        EXPECT_FLOAT_EQ(sparks[i]->speed[1], rises[i]);
        EXPECT_FLOAT_EQ(sparks[i]->z, -10.0f);
        EXPECT_GE(sparks[i]->picture, 7);
        EXPECT_LE(sparks[i]->picture, 11);
        EXPECT_EQ(sparks[i]->active, 0);
    }
    // obj_run_list moves the pieces without running the page, so the page's step and frame count
    // are set by hand here.
    w()->ratio_step = 1; // the page running, no pieces made
    w()->frames = 131;
    obj_run_list(SELECT_LIST);
    EXPECT_EQ(sparks[0]->active, 1) << "shown on odd frame counts";
    EXPECT_FLOAT_EQ(sparks[0]->x, 7.5f + 0.2f);
    EXPECT_FLOAT_EQ(sparks[0]->y, 0.3f);
    w()->frames = 132;
    obj_run_list(SELECT_LIST);
    EXPECT_EQ(sparks[0]->active, 0);
    EXPECT_FLOAT_EQ(sparks[0]->y, 0.3f + 0.24f) << "the rise slows by 0.06 a frame";
    // frames stays at 132 through these runs, so the sparks end by their own count and not by the
    // page's.
    for (int i = 0; i < 8; ++i)
        obj_run_list(SELECT_LIST);
    EXPECT_EQ(typed(16).size(), 0u) << "gone after their eight frames, a hidden one and the end";
    // A full pool makes none and draws nothing.
    while (obj_alloc(nullptr, 4, LINK_END)) {
    }
    const uint16_t full = random_mark();
    effect_mark_sparks(owner);
    EXPECT_EQ(draws_since(full), 0);
}

TEST_F(RatioPage, DataOutsideItsTablesRunsNothingAndKeepsThePieces) {
    begin(team(2), team(2));
    kit_select_frame();
    // A piece of a type without a routine, a glide of a row past glide_scripts, a digit past
    // the three and a companion whose parent is not an object.
    Object* odd = obj_alloc(nullptr, SELECT_LIST, LINK_END);
    Object* glide = obj_alloc(nullptr, SELECT_LIST, LINK_END);
    Object* digit = obj_alloc(nullptr, SELECT_LIST, LINK_END);
    Object* companion = obj_alloc(nullptr, SELECT_LIST, LINK_END);
    ASSERT_TRUE(odd && glide && digit && companion);
    const int types[4] = {40, 8, 2, 6};
    Object* pieces[4] = {odd, glide, digit, companion};
    for (int i = 0; i < 4; ++i) {
        view(pieces[i])->routine = RATIO_KIND;
        view(pieces[i])->kind = uint8_t(types[i]);
        // The values 3.0 and 7 are markers: a routine that moved or redrew one of these pieces
        // would change them.
        view(pieces[i])->x = 3.0f;
        view(pieces[i])->picture = 7;
    }
    view(glide)->piece_index = 200;
    view(digit)->piece_index = 9;
    view(companion)->parent = gmem_base() + 3;
    // A side step and a page step past their last.
    w()->side_steps[1] = 9;
    kit_select_frames(60);
    for (Object* o : pieces) {
        EXPECT_FLOAT_EQ(view(o)->x, 3.0f);
        EXPECT_EQ(view(o)->picture, 7);
    }
    w()->ratio_step = 7;
    kit_select_frame();
    EXPECT_EQ(w()->ratio_step, 7);
    // A joining side with a team size the page does not know chooses, but its extras stay.
    begin(team(2), team(1));
    fighter(0)->team_size = 6;
    run_to(122);
    kit_select_pad(0, LIGHT_PUNCH);
    kit_select_frames(2);
    EXPECT_EQ(w()->ratio_done & 1, 1);
    // Choice 0 for a team of two would write (1, 1, 255). The third 1 shows that nothing was
    // stored for size 6, although the side counts as done.
    EXPECT_EQ(extras(0), (std::vector<int>{1, 1, 1}));
}

// The log's lines (the test program's log, opened here when the program has none).
std::vector<std::string> log_lines_with(const char* text) {
    // A log that is already open is kept. The process id in the file name keeps two test programs
    // running at once apart.
    if (!log_file_path()[0]) {
        char folder[MAX_PATH];
        GetTempPathA(sizeof folder, folder);
        const std::string path =
            std::string(folder) + "ratio_tests_" + std::to_string(GetCurrentProcessId()) + ".log";
        log_open(path.c_str());
    }
    // Lines still held in the log's buffer would be missing from the file read below.
    log_flush();
    std::vector<std::string> lines;
    FILE* f = fopen(log_file_path(), "rb");
    // A file that cannot be opened gives an empty list, so a caller that expects a line fails on
    // its count.
    if (!f) return lines;
    char line[512];
    // fgets takes at most 511 characters, so a longer line arrives in parts and a text lying
    // across the cut is not found.
    while (fgets(line, sizeof line, f))
        if (strstr(line, text)) lines.push_back(line);
    fclose(f);
    return lines;
}

TEST_F(RatioPage, EachKindOfFaultIsLoggedOnceARun) {
    // Called for its side effect: the log has to be open before the faults happen, and the
    // returned lines are not used.
    log_lines_with("");
    begin(team(2), team(2));
    kit_select_frame();
    w()->ratio_step = 9;
    kit_select_frames(5);
    // A valid page step is put back first, so the bad side step is the only fault in the next five
    // frames.
    w()->ratio_step = 1;
    w()->side_steps[0] = 12;
    kit_select_frames(5);
    EXPECT_EQ(log_lines_with("selection pieces: the ratio page's steps").size(), 1u);
    EXPECT_EQ(log_lines_with("selection pieces: the ratio page's side steps").size(), 1u);
}

// ---- The page run by the game itself, both sides choosing: side 0 moves and confirms, side 1
// lets the timer run.
KitPads ratio_pads(uint64_t frame) {
    // The input depends on the frame number alone, so a replay gets the same pads. Frame 7 also
    // enters the page, with two members on side 0 and three on side 1. The presses begin more than
    // 120 frames after that, when sides can choose, and lie ten apart so that the lock from one is
    // over before the next.
    if (frame == 7) {
        KitSelect select;
        for (int side = 0; side < 2; ++side) {
            select.side[side].team_size = uint8_t(2 + side);
            select.side[side].team[0] = 3;
            select.side[side].team[1] = 4;
            select.side[side].team[2] = 5;
        }
        kit_select_enter_game(select);
    }
    KitPads pads = {{0, 0}};
    if (frame == 140 || frame == 150) pads.player[0] = kit_port_word(ON);
    if (frame == 160) pads.player[0] = kit_port_word(LIGHT_PUNCH);
    return pads;
}

TEST_F(RatioPage, APageRunByTheGameIsDeterministicTwiceAndFromASave) {
    const KitScenario scenario = {"the ratio page from the selection fixture", nullptr, ratio_pads};
    kit_reset();
    // The two checks below compare runs with each other, so a plain run first shows that the page
    // was reached and that the presses took effect.
    kit_run_frames(200, ratio_pads);
    EXPECT_EQ(select_page_work()->page_step, KIT_RATIO_PAGE);
    EXPECT_EQ(select_page_work()->ratio_done & 1, 1) << "side 0 confirmed";
    EXPECT_EQ(extras(0), (std::vector<int>{0, 2, 255})) << "choice 2 after two moves";
    EXPECT_GT(kit_select_pieces(RATIO_KIND).size(), 30u);
    const KitCheck twice = kit_check_twice(scenario, 400);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    // 145 lies between the moves at 140 and 150, when side 0 stands at choice 1 and has not
    // confirmed.
    const KitCheck saved = kit_check_save_load(scenario, 145, 200);
    EXPECT_EQ(saved.equal, 1) << saved.report;
}

} // namespace
