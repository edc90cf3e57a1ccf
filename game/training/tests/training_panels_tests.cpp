// The training panels' data: the frame ring's pauses, the combo log, the input logs, the
// attack data's percent, the cancel tints and the snapshots.
#include <gtest/gtest.h>

#include <string.h>

#include <array>
#include <string>
#include <vector>

#include "game/testkit/kit.h"
#include "game/training/tests/training_scene.h"
#include "game/training/training_game.h"
#include "game/training/training.h"
#include "game/training/training_internal.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "shell/tests/window_test_support.h"

namespace {

FighterView* fighter(int side) {
    return view(training_fighter(side));
}

int g_free[2];

class TrainingPanels : public ::testing::Test {
  protected:
    void SetUp() override {
        kit_reset();
        training_scene(TRAINING_SCENE_FIGHT, 1);
        g_free[0] = g_free[1] = 1;
        training_game_hooks.fighter_in_free_state = [](Fighter* f) {
            return g_free[training_side_of(f)] ? 5 : 0;
        };
        for (int side = 0; side < 2; side++) {
            fighter(side)->side = uint8_t(side);
            fighter(side)->pad = reinterpret_cast<Pad*>(gmem_pad(2 + side));
        }
        training_gather_frame(); // gathering on
    }
    void TearDown() override { kit_reset(); }
    // n frames of an exchange: side 0 acting (not free), then free.
    static void exchange(int frames) {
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
    for (int gap : {14, 15}) {
        SCOPED_TRACE(gap);
        training_data_reset();
        exchange(5);
        pause(gap);
        exchange(3);
        EXPECT_EQ(training_frame_ring()->count, gap == 15 ? 3 : 8);
    }
    const TrainingFrameRing* ring = training_frame_ring();
    EXPECT_EQ(ring->rows[0][0].code, 2) << "startup";
    EXPECT_EQ(ring->rows[1][0].code, 1) << "the other side free";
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
        fighter(1)->combo_hits = 0;
        training_gather_frame();
    }
    const std::string log = test_log_since(mark);
    EXPECT_EQ(test_count(log, "training: a combo of"), 1);
    EXPECT_EQ(test_count(log, "training: a combo of 3 hits, 30 damage"), 1);
}

TEST_F(TrainingPanels, AnInputHeldLongStaysAt9999AndPairsAreMarked) {
    uint16_t* pad = reinterpret_cast<uint16_t*>(fighter(0)->pad);
    pad[0] = 0x8;
    for (int i = 0; i < 10000; i++)
        training_gather_frame();
    const TrainingInputLog* log = training_input_log(0);
    EXPECT_EQ(log->entries[0].buttons, 0x8);
    EXPECT_EQ(log->entries[0].held, 9999);
    pad[0] = 0x100; // light punch, then light kick the next frame: a pair over two frames
    training_gather_frame();
    pad[0] = 0x010;
    training_gather_frame();
    EXPECT_EQ(log->entries[0].two_button_mark, 1);
    EXPECT_EQ(log->entries[1].two_button_mark, 0);
    for (int i = 0; i < 30; i++) {
        pad[0] = uint16_t(i & 1 ? 1 : 2);
        training_gather_frame();
    }
    EXPECT_EQ(log->count, 20);
}

TEST_F(TrainingPanels, ThePercentOfTheBaseDamage) {
    std::vector<uint8_t> table = kit_table_bytes("damage_table");
    ASSERT_EQ(table.size(), 4096u);
    table[5 * 32 + 2] = 40;
    table[6 * 32 + 2] = 0;
    ASSERT_TRUE(kit_fill_table("damage_table", table.data(), table.size()));
    uint8_t* row = gmem_battle() + 300; // a hit row in game memory
    memset(row, 0, 24);
    BattleView* b = view(reinterpret_cast<Battle*>(gmem_battle()));
    struct Case {
        uint8_t kind, level;
        int percent;
    } cases[] = {{5, 2, 25}, {6, 2, 0}, {5, 40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 100 + c.level);
        row[8] = c.kind;
        row[22] = 3;
        fighter(0)->level = c.level;
        fighter(1)->hit = row;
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
    g_free[1] = 0;
    f->state[2] = 14;
    f->state[3] = 1;
    f->action_timer = 5;
    f->action_timer_2 = 1;
    training_gather_frame();
    EXPECT_EQ(training_cancel_tint(1), 0xCC9A3CE6u) << "after a roll's recovery";
    EXPECT_EQ(training_cancel_tint(0), 0u);
    training_cancel_tint_on = 0;
    EXPECT_EQ(training_cancel_tint(1), 0u) << "the tint setting off";

    std::vector<uint8_t> snapshot(static_cast<size_t>(training_snapshot_size()));
    ASSERT_EQ(snapshot.size(), 3152u);
    training_snapshot_save(snapshot.data());
    const int32_t ring = training_frame_ring()->version;
    const int32_t log = training_input_log(1)->version;
    for (int n = 0; n < 2; n++) {
        training_snapshot_restore(snapshot.data());
        EXPECT_EQ(training_frame_ring()->version, ring + ((n + 1) << 20));
        EXPECT_EQ(training_input_log(1)->version, log + ((n + 1) << 20));
    }
    training_cancel_tint_on = 0;
}

// Boxes of 8 bytes {dx, dy, half width, half height} put in a free place of game memory.
uint8_t* put_boxes(int at, std::initializer_list<std::array<int16_t, 4>> boxes, int row_bytes = 8) {
    uint8_t* table = gmem_battle() + at;
    memset(table, 0, size_t(row_bytes) * (boxes.size() + 1));
    int i = 0;
    for (const auto& b : boxes)
        memcpy(table + row_bytes * i++, b.data(), 8);
    return table;
}

TEST_F(TrainingPanels, ThrowRangesArePlacedByFacingAndKindAndPublishedOnce) {
    FighterView* f = fighter(0);
    f->x = 100;
    f->y = 10;
    f->hit_data = put_boxes(300, {{0, 0, 0, 0}, {20, 30, 15, 10}}, 32); // entry 1: the range
    uint8_t* set = gmem_battle() + 400;                                 // the frame's box indexes: body box 1
    memset(set, 0, 5);
    struct Case {
        int air, faces_right, body;
        std::array<int32_t, 4> box; // left, right, top, bottom
    };
    const Case cases[] = {
        {1, 0, 0, {105, 135, 50, 30}}, // the entry's height and half height
        {1, 1, 0, {65, 95, 50, 30}},   // the offset mirrored
        {0, 0, 0, {105, 135, 66, 50}}, // on the ground: a strip 48 up
        {0, 0, 1, {105, 135, 88, 72}}, // or at the body box's top (10 + 40 + 30)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.air * 100 + c.faces_right * 10 + c.body);
        f->faces_right = uint8_t(c.faces_right);
        set[3] = uint8_t(c.body);
        f->hurt_boxes = set;
        f->body_boxes = put_boxes(450, {{0, 0, 0, 0}, {0, 40, 20, 30}});
        training_note_attack_box(training_fighter(0), 1, c.air);
        if (&c == cases) {
            EXPECT_EQ(training_throw_boxes(0)->count, 0) << "published at the frame's end";
        }
        training_gather_frame();
        const TrainingThrowBoxes* t = training_throw_boxes(0);
        ASSERT_EQ(t->count, 1);
        EXPECT_EQ((std::array<int32_t, 4>{t->boxes[0][0], t->boxes[0][1], t->boxes[0][2], t->boxes[0][3]}),
                  c.box);
    }
    for (int i = 0; i < 6; i++)
        training_note_attack_box(training_fighter(0), 1, 1);
    training_note_attack_box(training_fighter(0), 1 << 20, 1); // far outside the game's memory
    training_gather_frame();
    EXPECT_EQ(training_throw_boxes(0)->count, 4) << "at most four a frame";
    training_gather_frame();
    EXPECT_EQ(training_throw_boxes(0)->count, 0);
}

// The cancel state from the game's cancel answers: a special first, then a super with its
// meter; a window or free answer waits for the attack's first active frame.
TEST_F(TrainingPanels, CancelStatesFollowTheGamesCancelAnswers) {
    static int answer[2], meter;
    training_game_hooks.fighter_cancel_possible = [](Fighter*, int kind) { return answer[kind & 1]; };
    training_game_hooks.fighter_meter_allows_super = [](Fighter*) { return meter; };
    training_cancel_tint_on = 1;
    struct Case {
        int special, super, meter, r2, r3, active;
        int state;
    };
    const Case cases[] = {
        {3, 0, 0, 7, 0, 0, 1},  {0, 2, 1, 7, 0, 0, 2}, {0, 2, 0, 7, 0, 0, 0},
        {5, 0, 0, 5, 0, 0, 0},  {5, 0, 0, 5, 0, 1, 1}, {4, 0, 0, 14, 4, 0, 0},
        {4, 0, 0, 14, 4, 1, 1}, {2, 0, 0, 5, 0, 0, 1}, {0, 0, 1, 7, 0, 0, 0},
    };
    const uint32_t tints[3] = {0, 0xCC1E5AFF, 0xCC28C846};
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        training_data_reset();
        answer[0] = answer[1] = 0;
        FighterView* f = fighter(0);
        g_free[0] = 0;
        f->state[1] = 0;
        f->state[2] = uint8_t(c.r2);
        f->state[3] = uint8_t(c.r3);
        if (c.active) {
            training_note_throw_hold(training_fighter(0)); // an active frame
            training_gather_frame();
        }
        answer[0] = c.special;
        answer[1] = c.super;
        meter = c.meter;
        training_gather_frame();
        EXPECT_EQ(training_cancel_tint(0), tints[c.state]);
    }
    g_free[0] = 1;
    training_cancel_tint_on = 0;
}

TEST_F(TrainingPanels, ASuperFlashMarksBothRowsAndItsAnswer) {
    for (int freeze : {3, 2}) {
        SCOPED_TRACE(freeze);
        training_data_reset();
        g_free[0] = 0;
        pause(0);
        exchange(2);
        g_free[0] = 0;
        fighter(0)->super_flash = 1;
        fighter(0)->attack_strength = 1; // a hit stop of 4
        training_gather_frame();
        const TrainingFrameRing* ring = training_frame_ring();
        EXPECT_EQ(ring->count, 3);
        EXPECT_EQ(ring->rows[0][2].code, 12);
        EXPECT_EQ(ring->rows[1][2].code, 12);
        training_gather_frame(); // the flash runs: classified as always
        EXPECT_EQ(ring->rows[0][3].code, 2);
        fighter(0)->super_flash = 0;
        fighter(1)->hit_freeze = uint8_t(freeze);
        training_gather_frame();
        EXPECT_EQ(ring->rows[1][2].code, freeze == 3 ? 13 : 12) << "one above the other's hit stop";
        EXPECT_EQ(ring->rows[0][2].code, 12);
        fighter(1)->hit_freeze = 0;
        g_free[0] = 1;
    }
}

TEST_F(TrainingPanels, AThrowThatHoldsMarksItsFirstActiveFrameAndItsInput) {
    uint16_t* pad = reinterpret_cast<uint16_t*>(fighter(0)->pad);
    for (int wait : {5, 70}) {
        SCOPED_TRACE(wait);
        training_data_reset();
        g_free[0] = g_free[1] = 0;
        fighter(0)->state[1] = 2;   // throwing
        fighter(1)->throw_role = 1; // the other held by it
        pad[0] = 0x400;
        training_gather_frame(); // startup
        training_note_throw_hold(training_fighter(0));
        training_gather_frame(); // its first active frame, ring slot 1
        pad[0] = 0;
        for (int i = 0; i < wait; i++)
            training_gather_frame();
        fighter(1)->state[1] = 3; // thrown
        training_gather_frame();
        training_gather_frame(); // the frame after shows the other thrown
        const TrainingFrameRing* ring = training_frame_ring();
        const TrainingInputLog* log = training_input_log(0);
        EXPECT_EQ((ring->rows[0][1].flags & 0x40) != 0, wait == 5);
        EXPECT_EQ(log->entries[1].buttons, 0x400);
        EXPECT_EQ(log->entries[1].tech_mark, wait == 5 ? 1 : 0);
        EXPECT_EQ(log->entries[0].tech_mark, 0);
        fighter(0)->state[1] = fighter(1)->state[1] = 0;
        fighter(1)->throw_role = 0;
    }
    g_free[0] = g_free[1] = 1;
}

// The classification of throws, dashes after an air attack, moves whose projectile is out and
// frames free to act after hit stop.
TEST_F(TrainingPanels, ThrowsAirAttacksDashesProjectilesAndHitStopClassify) {
    FighterView* f = fighter(0);
    FighterView* o = fighter(1);
    uint8_t* frames = gmem_battle() + 480; // two animation frame records, no attack box
    memset(frames, 0, 40);
    f->frame = frames;
    auto code = [&] {
        f->frame = f->frame == frames ? frames + 20 : frames; // the animation moves every frame
        training_gather_frame();
        const TrainingFrameRing* r = training_frame_ring();
        return int(r->rows[0][(r->count - 1) % TRAINING_RING_FRAMES].code);
    };
    g_free[1] = 0; // the other stays busy: every frame is one of the exchange
    g_free[0] = 0;
    // A throw: active while the other is in no throw role or lies down, else startup or recovery.
    f->state[1] = 2;
    o->throw_role = 1;
    EXPECT_EQ(code(), 2) << "holding, before any active frame";
    o->throw_role = 0;
    EXPECT_EQ(code(), 3) << "the other in no throw role";
    o->throw_role = 1;
    EXPECT_EQ(code(), 4) << "holding after its active part";
    o->state[1] = 3;
    EXPECT_EQ(code(), 3) << "the other lying down";
    o->state[1] = 0;
    o->throw_role = 0;
    f->state[1] = 0;
    g_free[0] = 1;
    EXPECT_EQ(code(), 3) << "free while the other is busy: its last code again";
    // A dash is 7, and 4 when it follows an air attack.
    g_free[0] = 0;
    f->state[2] = 3;
    EXPECT_EQ(code(), 7);
    g_free[0] = 1;
    code();
    g_free[0] = 0;
    f->state[2] = 5;
    f->airborne = 1;
    code();
    f->airborne = 0;
    f->state[2] = 3; // landed into a dash
    EXPECT_EQ(code(), 4);
    g_free[0] = 1;
    code();
    // A special whose projectile is out and live is active, without an attack box of its own.
    uint8_t* shot = gmem_battle() + 560;
    memset(shot, 0, 496);
    g_free[0] = 0;
    f->state[2] = 7;
    EXPECT_EQ(code(), 2) << "startup";
    view(reinterpret_cast<Fighter*>(shot))->active = 1;
    f->projectile = shot;
    f->projectiles = 1;
    EXPECT_EQ(code(), 3) << "its projectile out";
    f->projectile = nullptr;
    f->projectiles = 0;
    EXPECT_EQ(code(), 4) << "recovery after it";
    // Free to act out of a frame of hit stop: 1, not the last code again.
    f->hit_freeze = 2;
    g_free[0] = 1;
    EXPECT_EQ(code(), 1);
    f->hit_freeze = 0;
    f->state[2] = 0;
    g_free[0] = g_free[1] = 1;
}

// An action after a pause starts as startup, whatever the one before it did.
TEST_F(TrainingPanels, AnActionAfterAPauseStartsAsStartup) {
    g_free[0] = 0;
    training_note_throw_hold(training_fighter(0)); // an active frame
    training_gather_frame();
    training_gather_frame(); // recovery
    g_free[0] = 1;
    pause(3); // both free
    g_free[0] = 0;
    training_gather_frame();
    const TrainingFrameRing* r = training_frame_ring();
    EXPECT_EQ(r->rows[0][(r->count - 1) % TRAINING_RING_FRAMES].code, 2);
    g_free[0] = 1;
}

// The marks an entry takes from the fighter's own state: invulnerability, the reach marks of
// an attack from its hurt boxes over the floor, and the action mark of a cancel.
TEST_F(TrainingPanels, StateMarksReachMarksAndTheActionMark) {
    FighterView* f = fighter(0);
    uint8_t* frame = gmem_battle() + 480;
    memset(frame, 0, 20);
    frame[8] = 1; // the frame has hurt boxes
    f->frame = frame;
    uint8_t* set = gmem_battle() + 500;
    set[0] = 1;
    set[1] = 0;
    set[2] = 2;
    set[3] = set[4] = 0;
    f->hurt_boxes = set;
    f->y = 0;
    f->floor_y = 0;
    struct Case {
        int r2, airborne, low_bottom, gap, invulnerable, hurt;
        int flags;
    };
    // The boxes: box 0 from low_bottom up 20, box 2 from low_bottom + 20 + gap up 20.
    const Case cases[] = {
        {5, 0, 0, 0, 0, 1, 0},      {5, 0, 24, 0, 0, 1, 0x100},  {5, 0, 23, 0, 0, 1, 0},
        {7, 0, 0, 24, 0, 1, 0x200}, {7, 0, 30, 30, 0, 1, 0x300}, {9, 1, 30, 30, 0, 1, 0x100},
        {8, 1, 30, 30, 0, 1, 0},    {5, 1, 30, 30, 0, 1, 0x300}, {2, 0, 30, 30, 0, 1, 0},
        {5, 0, 0, 0, 1, 1, 0x4},    {5, 0, 0, 0, 0, 0, 0x4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        training_data_reset();
        g_free[0] = 0;
        const int16_t low = int16_t(c.low_bottom + 10), high = int16_t(c.low_bottom + 20 + c.gap + 10);
        f->hurt_box_tables[0] = put_boxes(300, {{0, 0, 0, 0}, {0, low, 10, 10}});
        f->hurt_box_tables[2] = put_boxes(340, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, high, 10, 10}});
        f->state[2] = uint8_t(c.r2);
        f->airborne = uint8_t(c.airborne);
        f->invulnerable = uint8_t(c.invulnerable);
        frame[8] = uint8_t(c.hurt);
        training_gather_frame();
        EXPECT_EQ(training_frame_ring()->rows[0][0].flags, c.flags);
    }
    f->airborne = 0;
    f->invulnerable = 0;
    frame[8] = 1;
    training_data_reset();
    f->state[2] = 5; // a normal attack, then a special out of it
    training_gather_frame();
    EXPECT_EQ(training_action_mark(0), 0);
    f->state[2] = 7;
    training_gather_frame();
    EXPECT_EQ(training_frame_ring()->rows[0][1].flags & 0x20, 0x20);
    EXPECT_EQ(training_action_mark(0), 1);
    training_gather_frame();
    EXPECT_EQ(training_action_mark(0), 0) << "only the frame it starts";
    g_free[0] = 1;
}

// The drawn picture reaching 24 or more past the hurt boxes across marks 0x80 with 0x100; each
// model's extent is asked once for the sheet it belongs to.
TEST_F(TrainingPanels, APictureReachingPastTheHurtBoxesMarksItsReach) {
    static int asked, right_edge;
    asked = 0;
    training_game_hooks.fighter_sprite_extent = [](const uint8_t*, int32_t model, int32_t* l, int32_t* r) {
        asked++;
        *l = -5;
        *r = right_edge + model;
        return 1;
    };
    FighterView* f = fighter(0);
    uint8_t* set = gmem_battle() + 500;
    memset(set, 0, 5);
    set[1] = 1;
    f->hurt_boxes = set;
    f->hurt_box_tables[1] =
        put_boxes(300, {{0, 0, 0, 0}, {0, 10, 10, 10}}); // across -10 to 10, from the floor
    f->state[2] = 5;
    g_free[0] = 0;
    struct Case {
        int right;
        float scale;
        int model;
        int flags;
    } cases[] = {{34, 1, 0, 0x180}, {33, 1, 0, 0}, {20, 2, 0, 0x180}, {20, 1, 0, 0}, {30, 1, 4, 0x180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        training_data_reset();
        right_edge = c.right;
        f->scale[0] = c.scale;
        f->frame_model = uint16_t(c.model);
        f->graphics = gmem_battle() + 600 + (&c - cases); // a sheet of its own: asked afresh
        training_gather_frame();
        EXPECT_EQ(training_frame_ring()->rows[0][0].flags & 0x380, c.flags);
    }
    const int before = asked;
    training_gather_frame();
    training_gather_frame();
    EXPECT_EQ(asked, before) << "kept for the sheet";
    f->frame_model = 70; // the cache grows
    training_gather_frame();
    EXPECT_EQ(asked, before + 1);
    g_free[0] = 1;
}

TEST_F(TrainingPanels, HitStopAddsAFrameOnlyWhenTheAnimationMoves) {
    uint8_t* frames = gmem_battle() + 480; // two frame records
    memset(frames, 0, 40);
    frames[8] = frames[28] = 1;
    g_free[0] = 0;
    fighter(0)->frame = frames;
    training_gather_frame();
    const int32_t count = training_frame_ring()->count;
    fighter(0)->hit_freeze = 4;
    training_gather_frame();
    training_gather_frame();
    EXPECT_EQ(training_frame_ring()->count, count) << "held in hit stop";
    fighter(0)->frame = frames + 20;
    training_gather_frame();
    EXPECT_EQ(training_frame_ring()->count, count + 1) << "its animation moved";
    fighter(0)->hit_freeze = 0;
    g_free[0] = 1;
}

} // namespace
