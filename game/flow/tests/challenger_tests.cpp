// The challenger: the sequence's substates and frames, the objects of kind 274 (the plane's
// fade and flashes, the letters' keys and colours, the glow), the ends of the battle and
// win-screen versions, and bytes past the sequence's tables.
#include "flow_fixture.h"
#include "game/flow/flow_views.h"
#include "runtime/game_tables.h"
#include "runtime/objects.h"

#include <cmath>

namespace {

// The 313 frames are the beginning frame plus the four substates' lengths: 1 + 60 + 62 + 10 + 180.
// The letters first show on frame 61, when the 60 frames of freeze have run out.
enum : int { LIST = 8, LETTER_SHOWN_FRAME = 61, SEQUENCE_FRAMES = 313 };

// Starts each test in battle mode's fight with player 2 joining, and finds the sequence's objects
// again on list 8 by their sub-kind: 0 the plane, 1 a letter, 2 the glow.
class FlowChallenger : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        // The pools start empty, so the tests can compare exact list sizes and any object on list
        // 8 belongs to the test at hand.
        obj_reset_all();
        game()->players_joining = 2;
        game()->mode[2] = 2;
        game()->mode[3] = 4;
        game()->phase[0] = 4;
    }
    // One frame of battle mode's part: the sequence, then list 8.
    static void battle_frame() {
        // The sequence runs before the list, so objects it makes run on the same frame and see the
        // substate it has just set.
        flow_challenger_battle();
        obj_run_list(LIST);
    }
    // Null when the letter was not made or has been freed. The number is needed because the seven
    // letters share one routine and sub-kind.
    static ObjectView* letter(int n) {
        for (ObjectView* o : list(LIST))
            if (o->routine == CHALLENGER_KIND && o->kind == 1 && o->number == n) return o;
        return nullptr;
    }
    static ObjectView* plane() {
        for (ObjectView* o : list(LIST))
            if (o->kind == 0) return o;
        return nullptr;
    }
    static ObjectView* glow() {
        for (ObjectView* o : list(LIST))
            if (o->kind == 2) return o;
        return nullptr;
    }
    // A row is four floats, so row 2 begins at float 8 of the table.
    static const float* colour(int n) {
        return reinterpret_cast<const float*>(game_table_joining_colours()) + 4 * n;
    }
};

TEST_F(FlowChallenger, TheBattleVersionRunsItsSubstatesAndStartsTheGameAgain) {
    // Two marker objects: the one on list 3 must go when the freeze ends, the one on list 9 must
    // live until the sequence is over.
    ASSERT_NE(obj_alloc(nullptr, 3, LINK_END), nullptr);
    ASSERT_NE(obj_alloc(nullptr, 9, LINK_END), nullptr);
    *gmem_screen_request() = 8;
    kit_name_sound_requests();
    flow_settings()->music = 1;
    flow_settings()->sound_effects = 1;
    std::vector<int> substates;
    for (int frame = 1; frame <= SEQUENCE_FRAMES; ++frame) {
        battle_frame();
        // Noted after the frame has run, so entry 0 is the substate that frame 1 left behind.
        substates.push_back(game()->joining_substate);
        // The last frame is left out because it lifts the freeze and resets the mode.
        if (frame < SEQUENCE_FRAMES) {
            ASSERT_EQ(game()->frozen, 1) << "frame " << frame;
            ASSERT_EQ(game()->mode[3], 4) << frame;
        }
        if (frame == 1) {
            EXPECT_EQ(*gmem_screen_request(), 0);
            EXPECT_EQ(list(LIST).size(), 8u) << "the plane and seven letters";
            EXPECT_EQ(plane()->active, 1) << "the plane shows from the first frame";
            for (int n = 0; n < 7; ++n) {
                ASSERT_NE(letter(n), nullptr);
                EXPECT_EQ(letter(n)->active, 0);
                EXPECT_EQ(letter(n)->draw_flags, 0x405u);
                // Letters 0-2 start turned one way and 3-6 the other, so the two halves swing in
                // as mirror images.
                EXPECT_EQ(letter(n)->rotation[1], n < 3 ? 160.0f : -160.0f);
                EXPECT_EQ(letter(n)->picture, n);
            }
        }
        if (frame == 60) {
            EXPECT_EQ(list(3).size(), 1u) << "the freeze's last frame";
            EXPECT_EQ(letter(0)->active, 0);
        }
        if (frame == 61) {
            EXPECT_EQ(list(3).size(), 0u) << "lists 0-7 freed when the freeze ends";
            EXPECT_EQ(list(9).size(), 1u) << "the transition's list stays";
            EXPECT_EQ(letter(0)->active, 1) << "the letters fly from substate 2";
        }
    }
    // The first frame begins; then 60 frames of freeze, 62 of wait, 10 of flash, 180 of leave.
    const int firsts[5] = {0, 1, 61, 123, 133};
    // The index found plus 1 is the frame. Substate 3 is first seen at entry 122, so on frame 123.
    // A substate that never came would give 314 and fail.
    for (int s = 1; s <= 4; ++s)
        EXPECT_EQ(std::find(substates.begin(), substates.end(), s) - substates.begin() + 1, firsts[s])
            << "substate " << s;
    GameStateView* g = game();
    EXPECT_EQ(g->joining_substate, 0);
    EXPECT_EQ(g->frozen, 0);
    EXPECT_EQ(g->draw_flag, 1);
    EXPECT_EQ(g->mode[2], 0) << "game start next";
    EXPECT_EQ(g->mode[3], 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g->phase[i], 0);
    EXPECT_EQ(g->players_joining, 2) << "kept for the selection";
    EXPECT_EQ(list(9).size(), 0u) << "the transition cleared";
    EXPECT_EQ(kit_sound_requests(), std::vector<std::string>{"music 26"}) << "the battle version's music";
}

TEST_F(FlowChallenger, ThePlaneFadesInThenFlashesWhileTheLettersDo) {
    battle_frame();
    ObjectView* p = plane();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->colour[0], 0.0f);
    EXPECT_EQ(p->draw_flags, 0x10420u);
    // Sixty steps of 0.0165 reach only 0.99, so the frame after them sets the full 1.0 and drops
    // the 0x20 draw flag.
    for (int k = 1; k <= 60; ++k) {
        battle_frame();
        ASSERT_NEAR(p->colour[0], 0.0165f * k, 1e-4f) << k;
    }
    battle_frame();
    EXPECT_EQ(p->colour[0], 1.0f);
    EXPECT_EQ(p->draw_flags, 0x10400u);
    while (game()->joining_substate != 3)
        battle_frame();
    // Red, green and blue fall by 1 every second frame: white and black by turns.
    std::vector<float> reds;
    // Substate 3 is set on frame 123, so this loop notes frames 124-133. The last of these already
    // runs in substate 4, which is why the final entry must be black. Five of the ten are white.
    while (game()->joining_substate == 3) {
        battle_frame();
        reds.push_back(p->colour[1]);
    }
    EXPECT_EQ(reds.front(), 1.0f);
    EXPECT_EQ(std::count(reds.begin(), reds.end(), 1.0f), 5);
    EXPECT_EQ(reds.back(), 0.0f) << "black once the substate leaves 3";
    EXPECT_EQ(p->colour[2], p->colour[1]);
}

TEST_F(FlowChallenger, TheLettersFollowTheirKeysAndColoursAndLetterZeroMakesTheGlow) {
    // The letters' own frame k is the sequence's frame less 61, so k = 239 is frame 300 and the
    // objects are still alive at the end of the loop.
    for (int frame = 1; frame <= LETTER_SHOWN_FRAME; ++frame)
        battle_frame();
    ObjectView* left = letter(0);
    ObjectView* right = letter(5);
    ASSERT_TRUE(left && right);
    // The letters' frames 1-239: turns, depths, visibility, and the glow's depth.
    float turn[240] = {}, right_turn[240] = {}, depth[240] = {}, glow_depth[240] = {};
    int shown[240] = {};
    for (int k = 1; k <= 239; ++k) {
        battle_frame();
        turn[k] = left->rotation[1];
        right_turn[k] = right->rotation[1];
        depth[k] = left->z;
        shown[k] = left->active;
        // No glow is noted as -1, a depth the letter never has here, so a missing glow fails the
        // comparison further down instead of passing as 0.
        glow_depth[k] = glow() ? glow()->z : -1.0f;
        // Letter 0 takes colour row 1 and makes the glow on the same frame, then moves to row 2 on
        // the next while the glow goes from 0.5 to 1.0.
        if (k == 60) {
            for (int c = 0; c < 4; ++c)
                EXPECT_FLOAT_EQ(left->colour[c], colour(1)[c]);
            ASSERT_NE(glow(), nullptr) << "letter 0's glow";
            EXPECT_EQ(glow()->picture, 7);
            EXPECT_EQ(glow()->draw_flags, 0x401u);
            EXPECT_EQ(glow()->colour[0], 0.5f) << "it ran on the frame it was made";
        } else if (k == 61) {
            for (int c = 0; c < 4; ++c)
                EXPECT_FLOAT_EQ(left->colour[c], colour(2)[c]);
            EXPECT_EQ(glow()->colour[0], 1.0f);
        }
    }
    EXPECT_NEAR(turn[39], 10.0f, 1e-3f);
    EXPECT_NEAR(right_turn[39], -10.0f, 1e-3f);
    EXPECT_NEAR(turn[47], -15.19f, 1e-3f);
    EXPECT_NEAR(turn[59], 0.0f, 1e-3f);
    // From the straight position the letter drifts on by 120 steps of 0.55 / 155, about 0.426 in
    // all, and then keeps that angle.
    EXPECT_NEAR(turn[180], 120 * 0.55f / 155, 1e-3f) << "the turn stops at 180";
    EXPECT_EQ(turn[239], turn[180]);
    EXPECT_EQ(depth[179], 0.0f);
    EXPECT_NEAR(depth[224], 35 * 0.55f / 155 + 7.23f, 1e-3f);
    EXPECT_GT(depth[239], 26.0f) << "near 27 by frame 239";
    // Once the turn has stopped the depth may pause but must not fall back.
    EXPECT_TRUE(std::is_sorted(depth + 180, depth + 240));
    for (int k = 62; k <= 239; ++k)
        EXPECT_EQ(glow_depth[k], depth[k]) << k;
    // The range ends before entry 239, so it covers frames 1-238, all of them shown.
    EXPECT_EQ(std::count(shown + 1, shown + 239, 1), 238);
    EXPECT_EQ(shown[239], 0) << "hidden at frame 239";
    EXPECT_EQ(glow()->active, 0) << "the glow follows";
    EXPECT_EQ(std::count(letter(6)->colour, letter(6)->colour + 4, 1.0f), 4) << "white";
}

TEST_F(FlowChallenger, TheWinScreenVersionReturnsToItsPhaseFourWithEverythingFreed) {
    // Gives one of the lists checked at the end something to free.
    ASSERT_NE(obj_alloc(nullptr, 2, LINK_END), nullptr);
    game()->phase[0] = 2;
    kit_name_sound_requests();
    flow_settings()->music = 1;
    flow_settings()->sound_effects = 1;
    int frames = 0;
    // The first call is what sets the freeze, so the test for it comes after the body. The limit
    // of 1000 ends a sequence that never finishes, and the frame count then fails.
    do {
        flow_challenger_win_screen();
        obj_run_list(LIST);
        ++frames;
    } while (game()->frozen && frames < 1000);
    EXPECT_EQ(frames, SEQUENCE_FRAMES);
    EXPECT_EQ(game()->phase[0], 4);
    EXPECT_EQ(game()->mode[2], 2) << "the game task goes on";
    EXPECT_EQ(game()->players_joining, 2);
    for (int n = 0; n < 9; ++n)
        EXPECT_EQ(list(n).size(), 0u) << "list " << n;
    EXPECT_EQ(kit_sound_requests(), std::vector<std::string>{"music 27"}) << "the win screen version's music";
}

TEST_F(FlowChallenger, AFullPoolStopsTheObjectsNeverTheSequence) {
    // With no object left, the plane and letters cannot be made on frame 1. The substates count
    // their own timers, so the length stays 313.
    while (obj_alloc(nullptr, 0, LINK_END)) {
    }
    int frames = 0;
    do {
        battle_frame();
        ++frames;
    } while (game()->frozen && frames < 1000);
    EXPECT_EQ(frames, SEQUENCE_FRAMES);
    EXPECT_EQ(game()->mode[2], 0);
}

TEST_F(FlowChallenger, BytesPastTheSequenceRunNothing) {
    // Substates in use end at 4. With 5 the timer must not even count down, and no objects are
    // made.
    game()->joining_substate = 5;
    game()->joining_timer = 3;
    battle_frame();
    EXPECT_EQ(game()->joining_substate, 5);
    EXPECT_EQ(game()->joining_timer, 3);
    EXPECT_EQ(list(LIST).size(), 0u);
    // Objects of kind 274 with a sub-kind or letter past the tables.
    game()->joining_substate = 2;
    Object* odd = obj_alloc(nullptr, LIST, LINK_END);
    // This local hides the fixture's letter() for the rest of the test.
    Object* letter = obj_alloc(nullptr, LIST, LINK_END);
    ASSERT_TRUE(odd && letter);
    odd->routine = CHALLENGER_KIND;
    view(odd)->kind = 3;
    letter->routine = CHALLENGER_KIND;
    view(letter)->kind = 1;
    letter->number = 200;
    // Shown beforehand, so that finding it hidden proves the run cleared it. Number 200 lies far
    // past the seven letters.
    letter->active = 1;
    for (int i = 0; i < 3; ++i)
        obj_run_list(LIST);
    EXPECT_EQ(letter->active, 0) << "hidden";
    // A timer a state left at 0 runs out at once.
    game()->joining_substate = 3;
    // A timer already at 0 counts as run out, not as something to count down past 0. One call
    // moves on to substate 4 and loads its full 180 frames.
    game()->joining_timer = 0;
    flow_challenger_battle();
    EXPECT_EQ(game()->joining_substate, 4);
    EXPECT_EQ(game()->joining_timer, 180);
}

} // namespace
