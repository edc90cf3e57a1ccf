// The training panels' data: the frame ring's pauses, the combo log, the input logs, the
// attack data's percent, the cancel tints and the snapshots.
#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

#include "game/testkit/kit.h"
#include "replays/tests/training_scene.h"
#include "replays/training_game.h"
#include "replays/training_hooks.h"
#include "replays/training_internal.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "shell/tests/window_test_support.h"

namespace {

FighterView* fighter(int side) {
    return view(training_fighter(side));
}

// Read by the free-state hook that SetUp installs: 1 makes the hook answer 5, the one value
// free_to_act accepts, and 0 makes that side count as busy.
int g_free[2];

class TrainingPanels : public ::testing::Test {
  protected:
    void SetUp() override {
        kit_reset();
        training_scene(TRAINING_SCENE_FIGHT, 1);
        g_free[0] = g_free[1] = 1;
        training_game.fighter_in_free_state = [](Fighter* f) { return g_free[training_side_of(f)] ? 5 : 0; };
        for (int side = 0; side < 2; side++) {
            fighter(side)->side = uint8_t(side);
            fighter(side)->pad = reinterpret_cast<Pad*>(gmem_pad(2 + side));
        }
        // The first gathered frame after a cleared record clears the logs and the ring, so it is
        // spent here rather than inside a test.
        training_gather_frame(); // gathering on
    }
    void TearDown() override { kit_reset(); }
    // n frames of an exchange: side 0 acting (not free), then free.
    static void exchange(int frames) {
        // Nothing marks an active frame here, so the busy side is classed as startup, code 2, for
        // the whole exchange.
        g_free[0] = 0;
        for (int i = 0; i < frames; i++)
            training_gather_frame();
        g_free[0] = 1;
    }
    static void pause(int frames) {
        for (int i = 0; i < frames; i++)
            training_gather_frame();
    }
};

TEST_F(TrainingPanels, APauseOfFifteenFramesClearsTheRing) {
    // PAUSE_CLEARS is 15 and the clear happens at the next busy frame: after 14 free frames the
    // count runs on to 5 + 3 = 8, after 15 it starts again and reaches 3.
    for (int gap : {14, 15}) {
        SCOPED_TRACE(gap);
        training_data_reset();
        exchange(5);
        pause(gap);
        exchange(3);
        EXPECT_EQ(training_frame_ring()->count, gap == 15 ? 3 : 8);
    }
    // The last pass was the one with the 15-frame pause, so slots 0 to 2 hold the second exchange
    // alone.
    const TrainingFrameRing* ring = training_frame_ring();
    EXPECT_EQ(ring->rows[0][0].code, 2) << "startup";
    EXPECT_EQ(ring->rows[1][0].code, 1) << "the other side free";
    // One frame with both sides free closes the open runs. That writes the length 3 into slot 2
    // and works out the figures, startup being 3 + 1 = 4.
    pause(1);
    EXPECT_EQ(ring->rows[0][2].run, 3) << "the run's length on its last entry";
    EXPECT_EQ(ring->figures[0], 4) << "startup: the startup run plus one";
}

TEST_F(TrainingPanels, OnlyCombosOfMoreThanOneHitAreLogged) {
    const size_t mark = test_log_mark();
    BattleView* b = view(reinterpret_cast<Battle*>(gmem_battle()));
    for (int hits : {1, 3}) {
        for (int h = 1; h <= hits; h++) {
            fighter(1)->combo_hits = uint8_t(h);
            b->combo_damage[1] = uint16_t(10 * h);
            training_gather_frame();
        }
        // A combo is logged on the frame its hit count falls back to 0, so both passes need this
        // extra frame.
        fighter(1)->combo_hits = 0;
        training_gather_frame();
    }
    const std::string log = test_log_since(mark);
    // The shorter text would match a line for the one-hit pass too, so a count of 1 shows that
    // pass logged nothing.
    EXPECT_EQ(test_count(log, "training: a combo of"), 1);
    EXPECT_EQ(test_count(log, "training: a combo of 3 hits, 30 damage"), 1);
}

TEST_F(TrainingPanels, AnInputHeldLongStaysAt9999AndPairsAreMarked) {
    uint16_t* pad = reinterpret_cast<uint16_t*>(fighter(0)->pad);
    pad[0] = 0x8;
    // The first of these frames opens the entry with held at 1 and 9998 more bring it to 9999, so
    // the last frame tests the cap.
    for (int i = 0; i < 10000; i++)
        training_gather_frame();
    const TrainingInputLog* log = training_input_log(0);
    EXPECT_EQ(log->entries[0].buttons, 0x8);
    EXPECT_EQ(log->entries[0].held, 9999);
    pad[0] = 0x100; // light punch, then light kick the next frame: a pair over two frames
    training_gather_frame();
    pad[0] = 0x010;
    training_gather_frame();
    // On the second frame the two words together hold 0x110 while the current one lacks 0x100,
    // which sets the mark. The entry for 0x100 was made a frame earlier and stays unmarked.
    EXPECT_EQ(log->entries[0].two_button_mark, 1);
    EXPECT_EQ(log->entries[1].two_button_mark, 0);
    // The word changes on each pass, so 30 entries are pushed into a log that holds 20.
    for (int i = 0; i < 30; i++) {
        pad[0] = uint16_t(i & 1 ? 1 : 2);
        training_gather_frame();
    }
    EXPECT_EQ(log->count, 20);
}

TEST_F(TrainingPanels, ThePercentOfTheBaseDamage) {
    std::vector<uint8_t> table = kit_table_bytes("damage_table");
    ASSERT_EQ(table.size(), 4096u);
    // The table has 32 columns, one a level, so kind 5 at level 2 reads byte 162. A base of 40
    // turns 10 damage into 10 * 100 / 40 = 25 percent.
    table[5 * 32 + 2] = 40;
    table[6 * 32 + 2] = 0;
    ASSERT_TRUE(kit_fill_table("damage_table", table.data(), table.size()));
    // The row has to lie in game memory, because attack_step ignores a row that gmem_holds_data
    // refuses.
    uint8_t* row = gmem_battle() + 300; // a hit row in game memory
    memset(row, 0, 24);
    BattleView* b = view(reinterpret_cast<Battle*>(gmem_battle()));
    struct Case {
        uint8_t kind, level;
        // The second case has a base of 0 and the third a level past the 32 columns; both must
        // give 0 percent instead of a division by zero or a read from another row.
        int percent;
    } cases[] = {{5, 2, 25}, {6, 2, 0}, {5, 40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 100 + c.level);
        row[8] = c.kind;
        row[22] = 3;
        fighter(0)->level = c.level;
        fighter(1)->hit = row;
        // A reaction of 0xFF would make attack_step skip the damage. The damage is stored under
        // the side hit, the level is read from the attacker.
        fighter(1)->hit_reaction = 1;
        b->last_damage[1] = 10;
        training_gather_frame();
        EXPECT_EQ(training_attack_data(0)->damage, 10);
        EXPECT_EQ(training_attack_data(0)->damage_percent, c.percent);
        EXPECT_EQ(training_attack_data(0)->attack_strength, 3);
    }
}

TEST_F(TrainingPanels, CancelTintsAndSnapshots) {
    training_cancel_tint_on = 1;
    FighterView* f = fighter(1);
    // A free side has no cancel state, so side 1 must be busy for the timers below to count.
    g_free[1] = 0;
    f->state[2] = 14;
    f->state[3] = 1;
    f->action_timer = 5;
    // The value 1 meets the test for a computer fighter (exactly 1) as well as the one for a
    // player (below 2).
    f->action_timer_2 = 1;
    training_gather_frame();
    EXPECT_EQ(training_cancel_tint(1), 0xCC9A3CE6u) << "after a roll's recovery";
    EXPECT_EQ(training_cancel_tint(0), 0u);
    // The switch is read when the tint is asked for, so no further frame needs gathering.
    training_cancel_tint_on = 0;
    EXPECT_EQ(training_cancel_tint(1), 0u) << "the tint setting off";

    std::vector<uint8_t> snapshot(static_cast<size_t>(training_snapshot_size()));
    ASSERT_EQ(snapshot.size(), 3152u);
    training_snapshot_save(snapshot.data());
    const int32_t ring = training_frame_ring()->version;
    const int32_t log = training_input_log(1)->version;
    for (int n = 0; n < 2; n++) {
        training_snapshot_restore(snapshot.data());
        // Both passes restore the same saved version, yet the second must end 1 << 20 higher,
        // because the count of restores is kept from the live record. The exact values need a
        // count of 0 before the loop.
        EXPECT_EQ(training_frame_ring()->version, ring + ((n + 1) << 20));
        EXPECT_EQ(training_input_log(1)->version, log + ((n + 1) << 20));
    }
    training_cancel_tint_on = 0;
}

} // namespace
