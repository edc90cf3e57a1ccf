// The stage parts: made from the stage tables (with the kit's stage-data builder), object kind 7's
// dispatch by stage, the stage clock of each stage that has one, and the part helpers.
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/effects/stage_parts.h"
#include "game/effects/tests/effects_fixture.h"
#include "game/testkit/kit_stage.h"
#include "runtime/gmem_places.h"
#include "runtime/objects.h"
#include <math.h>
#include <vector>

namespace {

// The fixture leaves each test with the side pool's rule set, empty object pools and kind 7
// installed, but no stage: a test puts its stage tables, spawns the parts, then steps the clock
// and runs list 7 itself, since neither of those two happens on its own here.
class StageParts : public EffectsTest {
  protected:
    void SetUp() override {
        EffectsTest::SetUp();
        port_rules = RULES_ORDINARY; // the side pool serves list 7
        // The rule comes before this reset. The respawn test keeps the same order when it clears
        // the rule, so that the pools are always set up under the rule they will serve.
        obj_reset_all();
        stage_install_kind();
    }
    void TearDown() override {
        // Tests may leave the side pool's rule cleared, as the respawn test does, so the ordinary
        // rules are put back before the base fixture ends.
        port_rules = RULES_ORDINARY;
        EffectsTest::TearDown();
    }
    static StageClock* clock() { return stage_clock(); }
    // Each call walks the parts again, and the pointers lead into the live objects. Take a new
    // vector after a respawn or a free instead of keeping an old one.
    static std::vector<ObjectView*> parts() {
        std::vector<ObjectView*> out;
        for (Object* o : kit_stage_parts())
            out.push_back(view(o));
        return out;
    }
    // Steps the stage clock alone. Parts do not move unless the test also calls obj_run_list(7),
    // so a clock can be checked without the scenery's effect on it.
    static void clock_frames(int n) {
        for (int i = 0; i < n; ++i)
            stage_clock_step();
    }
    static SidePool* side_pool() { return reinterpret_cast<SidePool*>(gmem_match_entry_word()); }
};

TEST_F(StageParts, EachStagesPartsAreMadeFromItsTablesInOrder) {
    for (int s = 0; s <= 10; ++s) {
        SCOPED_TRACE(s);
        KitStage stage = kit_stage_standard(s);
        // Row 0 gets unusual values in its fields, so that a column read from the wrong table or
        // row shows up. Its turn without a place also tests the two draw flag groups apart.
        stage.turns.push_back({15.0f, -30.0f, 45.0f});
        stage.parts[0].turn = 1;
        stage.parts[0].key = 3;
        stage.parts[0].group = 9;
        stage.parts[0].timer = -7;
        stage.parts[0].place = 0; // no place: draw flag 0x1 stays clear
        ASSERT_EQ(kit_put_stage(stage), 1);
        // The clock is filled with a non-zero pattern first; otherwise the check for a cleared
        // clock below would pass even if the spawner never touched it.
        memset(clock(), 0x55, sizeof(StageClock));
        stage_spawn_effects();
        const std::vector<ObjectView*> made = parts();
        ASSERT_EQ(made.size(), stage.parts.size());
        EXPECT_EQ(side_pool()->in_use, 1);
        for (size_t i = 0; i < made.size(); ++i) {
            const KitStagePart& row = stage.parts[i];
            const ObjectView* o = made[i];
            EXPECT_EQ(o->routine, 7u);
            EXPECT_EQ(o->number, row.type);
            EXPECT_EQ(o->item, i);
            EXPECT_EQ(o->first_picture, row.picture);
            EXPECT_EQ(o->picture, row.picture);
            EXPECT_EQ(o->model, kit_stage_model(row.picture));
            EXPECT_EQ(o->key, row.key);
            EXPECT_EQ(o->draw_group, row.group);
            EXPECT_EQ(o->timer, row.timer);
            const std::array<float, 3>& place = stage.places[row.place];
            const std::array<float, 3>& turn = stage.turns[row.turn];
            EXPECT_EQ(o->x, place[0]);
            EXPECT_EQ(o->speed[0], place[0]) << "the home place";
            EXPECT_EQ(o->rotation[1], turn[1]);
            EXPECT_EQ(o->change[2], turn[2]);
            // Index 0 stands for "none" in both tables: a place sets 0x1 and a turn sets 0xE. Row
            // 0, with place 0 and turn 1, must therefore carry exactly 0xE.
            EXPECT_EQ(o->draw_flags, (row.place ? 0x1u : 0u) | (row.turn ? 0xEu : 0u));
        }
        const uint8_t zero[16] = {};
        EXPECT_EQ(memcmp(clock(), zero, 16), 0) << "the stage clock cleared";
    }
}

TEST_F(StageParts, ARespawnWithTheSidePoolEmptiesListSevenFirstAndAFullPoolStopsTheSpawner) {
    ASSERT_EQ(kit_put_stage(kit_stage_standard(7)), 1);
    stage_spawn_effects();
    const size_t n = parts().size();
    stage_spawn_effects();
    EXPECT_EQ(parts().size(), n) << "never doubled";
    obj_side_pool_reset(); // the rollback keeping's rebuild makes them again
    EXPECT_EQ(parts().size(), n);

    // Whatever else list 7 held goes first, so the side pool is whole for the parts.
    obj_free_list(7);
    // The fillers go into list 7 itself, so a count of n after the next spawn needs them freed
    // first, not merely enough room left beside them.
    while (side_pool()->free_count > 5)
        obj_alloc(nullptr, 7, LINK_END);
    stage_spawn_effects();
    EXPECT_EQ(parts().size(), n);

    // Without the side pool, list 7 takes the main pool's objects: with three left the spawner
    // makes three parts and stops, and the stage runs with them.
    obj_free_list(7);
    port_rules = RULES_ORDINARY & ~RULE_SIDE_POOL;
    obj_reset_all();
    // The main pool holds 300 objects: 297 taken on list 0 leave three for the spawner.
    for (int i = 0; i < 297; ++i)
        obj_alloc(nullptr, 0, LINK_END);
    stage_spawn_effects();
    ASSERT_EQ(parts().size(), 3u) << "the three objects left";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(parts()[size_t(i)]->item, i) << "the first rows, in order";
    // A stage with only some of its parts must still run; there is nothing to compare, the calls
    // just have to come back.
    clock_frames(2);
    obj_run_list(7);
}

TEST_F(StageParts, StageTensOnePartIsOnlyMadeVisibleAndOtherStageNumbersRunNothing) {
    KitStage stage = kit_stage_standard(10);
    ASSERT_EQ(stage.parts.size(), 1u);
    ASSERT_EQ(kit_put_stage(stage), 1);
    stage_spawn_effects();
    ASSERT_EQ(parts().size(), 1u);
    Object* part = kit_stage_parts()[0];
    // A copy of the object's 400 bytes, taken before the run. Byte 2 is Object.active, so setting
    // it in the copy below makes the comparison allow that one change and no other.
    std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(part), reinterpret_cast<uint8_t*>(part) + 400);
    obj_run_list(7);
    EXPECT_EQ(view(part)->active, 1);
    before[2] = 1;
    EXPECT_EQ(memcmp(before.data(), part, 400), 0) << "nothing but Object.active";

    for (int s : {11, 12, 200, 255}) {
        // Only the stage number changes; the tables and the part of stage 10 stay. That part is
        // why the count below is still 1 and not 0.
        gmem_stage_number()[0] = uint8_t(s);
        view(part)->active = 0;
        obj_run_list(7);
        EXPECT_EQ(view(part)->active, 0) << s;
        stage_spawn_effects();
        EXPECT_EQ(parts().size(), 1u) << "no parts for stage " << s;
        clock_frames(5);
    }
}

TEST_F(StageParts, UnreadableRowsMakeNothingPastThem) {
    KitStage stage = kit_stage_standard(1);
    stage.parts[3].place = 40; // past the place rows' end: still game memory, read as zero
    ASSERT_EQ(kit_put_stage(stage), 1);
    std::vector<uint8_t> pointers = kit_table_bytes("stage_effect_turns");
    const uint64_t outside = 0x10;
    // The table holds one 8-byte pointer for each stage, so offset 8 * 1 is stage 1's entry.
    memcpy(pointers.data() + 8 * 1, &outside, 8);
    kit_fill_table("stage_effect_turns", pointers.data(), pointers.size());
    stage_spawn_effects();
    EXPECT_TRUE(parts().empty()) << "a turn table pointing outside the data";

    std::vector<uint8_t> counts = kit_table_bytes("stage_effect_counts");
    counts[1] = 0xF0; // a negative count
    kit_fill_table("stage_effect_counts", counts.data(), counts.size());
    ASSERT_EQ(kit_put_stage(stage), 1);
    counts = kit_table_bytes("stage_effect_counts");
    // Patched again after kit_put_stage, so that the spawner meets this count whatever the put
    // wrote. As a signed byte 0xF0 is -16.
    counts[1] = 0xF0;
    kit_fill_table("stage_effect_counts", counts.data(), counts.size());
    stage_spawn_effects();
    EXPECT_TRUE(parts().empty());
}

TEST_F(StageParts, StageThreesSpeedRisesAndFallsAndItsFrameStepsFollowIt) {
    ASSERT_EQ(kit_put_stage(kit_stage_empty(3)), 1);
    kit_image_reset(); // the shipped stage_data holds the speeds
    gmem_stage_number()[0] = 3;
    clock_frames(2); // set-up and the frame of wait
    EXPECT_EQ(clock()->step, 2);
    std::vector<int> speeds;
    float distance = 0.0f;
    for (int step = 0; step < 32; ++step)
        for (int f = 0; f < 90; ++f) {
            stage_clock_step();
            // Sampled in the middle of each 90-frame step, so a change of speed near a step's edge
            // cannot blur the reading.
            if (f == 45) speeds.push_back(clock()->second);
            distance += float(clock()->second);
        }
    std::vector<int> expected(10, 2);
    for (int v : {3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3})
        expected.push_back(v);
    // Ten steps at 2, eleven that climb to 8 and come back to 3, then 2 again up to 32 steps.
    expected.resize(32, 2);
    EXPECT_EQ(speeds, expected) << "32 steps of 90 frames";
    // The clock adds its speed to the distance each frame. The speeds above sum to 100, so 90
    // frames of each give 9000, still below the wrap at 21600.
    EXPECT_FLOAT_EQ(clock()->distance, fmodf(distance, 21600.0f));

    // The frame step: every 14 - speed frames.
    Object* part = obj_alloc(nullptr, 7, LINK_END);
    for (int speed : {2, 8, 5}) {
        clock()->second = int16_t(speed);
        view(part)->timer = 0;
        view(part)->second_timer = 0;
        std::vector<int> steps;
        for (int f = 1; f <= 40; ++f)
            if (stage_frame_step(part, 3)) steps.push_back(f);
        // Speed 2 steps every 12 frames (12, 24, 36), speed 8 every 6 and speed 5 every 9. That is
        // 3, 6 and 4 steps, so second_timer, counted modulo 3, ends at 0, 0 and 1.
        std::vector<int> want;
        for (int f = 14 - speed; f <= 40; f += 14 - speed)
            want.push_back(f);
        EXPECT_EQ(steps, want) << "speed " << speed;
        EXPECT_EQ(view(part)->second_timer, int(want.size()) % 3) << "wrapping at n";
    }
}

// The clocks of stages 1, 5, 7, 8 and 9 frame by frame.
TEST_F(StageParts, TheOtherStagesClocks) {
    // Stage 1: an angle of 135/1024 degrees a frame, wrapping at 360.
    gmem_stage_number()[0] = 1;
    clock_frames(2);
    // Placed just short of the wrap: 359.9 + 0.1318 is 360.0318, which must come out as about
    // 0.0318.
    clock()->distance = 359.9f;
    clock_frames(1);
    EXPECT_NEAR(clock()->distance, 359.9f + 0.1318359375f - 360.0f, 1e-4);

    // Stage 5: 1200 frames, then the event and a scenery shake (none under the side pool).
    for (uint32_t rules : {uint32_t(RULES_ORDINARY & ~RULE_SIDE_POOL), uint32_t(RULES_ORDINARY)}) {
        // The ordinary rules come second, so the rest of this test runs with the side pool in use.
        port_rules = rules;
        gmem_stage_number()[0] = 5;
        // A zeroed clock starts again from its set-up step, which is how each case here gets a
        // fresh run.
        memset(clock(), 0, sizeof(StageClock));
        // The first pass leaves shake kind 4 behind. Without this reset the second pass, which
        // expects no shake, would see the old one.
        screen()->shake_kind = STAGE_SHAKE_NONE;
        clock_frames(3);
        EXPECT_EQ(clock()->event_a, 1);
        EXPECT_EQ(clock()->counter, 1200);
        // The event still reads 1 after all 1200 counted frames and changes on the one after them.
        clock_frames(1200);
        EXPECT_EQ(clock()->event_a, 1);
        clock_frames(1);
        EXPECT_EQ(clock()->event_a, 2);
        EXPECT_EQ(screen()->shake_kind, (rules & RULE_SIDE_POOL) ? STAGE_SHAKE_NONE : 4);
    }

    // Stage 7, rounds 0 and 1: the light steps at -600 (one more step), -800 and -1800.
    gmem_stage_number()[0] = 7;
    game()->round = 1;
    memset(clock(), 0, sizeof(StageClock));
    // The counter falls by one a frame after set-up. Frame 600 reaches -600 and takes one extra
    // step to -601; 198 more frames give -799, the next -800, and 1000 more -1800.
    clock_frames(2);
    clock_frames(599);
    EXPECT_EQ(clock()->event_a, 0);
    clock_frames(1);
    EXPECT_EQ(clock()->event_a, 1);
    EXPECT_EQ(clock()->counter, -601);
    clock_frames(198);
    EXPECT_EQ(clock()->event_a, 1);
    clock_frames(1);
    EXPECT_EQ(clock()->event_a, 2);
    clock_frames(1000);
    EXPECT_EQ(clock()->event_a, 3);
    EXPECT_EQ(clock()->counter, -1800);
    clock_frames(50);
    EXPECT_EQ(clock()->counter, -1800) << "held once the lights are down";
    // A loaded state's counter past its mark still takes the step.
    clock()->event_a = 1;
    clock()->counter = -2000;
    // One frame carries event_a from 1 to 3, because -2000 lies beyond both the -800 and the -1800
    // marks.
    clock_frames(1);
    EXPECT_EQ(clock()->event_a, 3);

    // Final rounds: the show's steps at 50 and 90 frames, then a count every 4th frame to 12.
    game()->round = 2;
    memset(clock(), 0, sizeof(StageClock));
    clock_frames(3);
    EXPECT_EQ(clock()->event_a, 3);
    EXPECT_EQ(clock()->event_b, 1);
    EXPECT_EQ(clock()->counter, 1);
    // From 1, 49 frames reach 50, and the event's change adds one more, giving 51. The 39 frames
    // after that reach 90, where the counter returns to 0 for the count of every fourth frame: 44
    // frames make 11, and 48 make 12.
    clock_frames(49);
    EXPECT_EQ(clock()->event_b, 2);
    EXPECT_EQ(clock()->counter, 51);
    clock_frames(39);
    EXPECT_EQ(clock()->event_b, 3);
    EXPECT_EQ(clock()->counter, 0);
    clock_frames(4 * 11);
    EXPECT_EQ(clock()->second, 11);
    EXPECT_EQ(clock()->event_b, 3);
    clock_frames(4);
    EXPECT_EQ(clock()->event_b, 4);
    EXPECT_EQ(clock()->second, 12);

    // Stages 8 and 9: a flash of 16 frames every 360; stage 9's thunder draws from the
    // scenery's own pair only.
    for (int s : {8, 9}) {
        SCOPED_TRACE(s);
        gmem_stage_number()[0] = uint8_t(s);
        memset(clock(), 0, sizeof(StageClock));
        const uint16_t mark = random_mark();
        uint8_t side_pair[2];
        memcpy(side_pair, gmem_match_entry_word(), 2);
        // Set-up plus 359 frames stops one frame before the flash, so the 360 frames that follow
        // hold exactly one whole flash.
        clock_frames(2 + 359);
        EXPECT_EQ(clock()->event_a, 0);
        int flash = 0;
        for (int f = 0; f < 360; ++f) {
            stage_clock_step();
            flash += clock()->event_a > 0;
        }
        EXPECT_EQ(flash, 16);
        EXPECT_EQ(draws_since(mark), 0);
        // Only the clock runs here, with no parts. Stage 8's clock must leave the pair alone,
        // while stage 9's must change it.
        EXPECT_EQ(memcmp(side_pair, gmem_match_entry_word(), 2) != 0, s == 9);
    }
}

TEST_F(StageParts, TintFadesTheParentsTurnAndThePanCell) {
    Object* part = obj_alloc(nullptr, 7, LINK_END);
    ObjectView* o = view(part);
    o->colour[1] = o->colour[2] = o->colour[3] = 1.0f;
    // change[0] to change[2] hold the darkened values that colour[1] to colour[3] fade towards
    // from 1.
    o->change[0] = 0.6f;
    o->change[1] = 0.7f;
    o->change[2] = 0.9f;
    EXPECT_EQ(stage_tint_down(part, 10, 3, 4), 0) << "waits for its trigger";
    EXPECT_FLOAT_EQ(o->colour[1], 1.0f);
    int done = 0, frames = 0;
    while (!done && frames < 20) {
        done = stage_tint_down(part, 10, 4, 4);
        ++frames;
    }
    EXPECT_EQ(frames, 10);
    // Compared exactly, not nearly: the last frame must land on the target itself, with no
    // rounding left from the ten steps.
    EXPECT_EQ(o->colour[1], 0.6f);
    EXPECT_EQ(o->colour[3], 0.9f);
    EXPECT_EQ(stage_tint_down(part, 10, 4, 4), 1);
    EXPECT_EQ(o->colour[1], 0.6f) << "finished: stays";
    // The fade keeps its progress in count, so it has to be cleared before the fade back up can
    // start.
    o->count = 0;
    frames = 0;
    done = 0;
    while (!done && frames < 20) {
        done = stage_tint_up(part, 4, 1, 0);
        // Checked before frames is raised, so this is the second call of four: 0.6 + 0.4 * 2 / 4 =
        // 0.8.
        if (frames == 1) {
            EXPECT_FLOAT_EQ(o->colour[1], 0.8f);
        }
        ++frames;
    }
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(o->colour[1], 1.0f);
    EXPECT_EQ(o->colour[2], 1.0f);

    // The parent's turn: its timer, draw flags 0x1003 and the 32 keys 5 frames apart.
    Object* parent = obj_alloc(nullptr, 7, LINK_END);
    float keys[32] = {};
    keys[2] = 10.0f;
    keys[3] = 20.0f;
    o->parent = reinterpret_cast<uint8_t*>(parent);
    // Timer 12 falls 2 frames past key 2, as keys are 5 frames apart: 10 + (20 - 10) * 2 / 5 = 14.
    // A key of 1 on the part turns the result negative.
    view(parent)->timer = 12;
    stage_follow_parent_turn(part, keys);
    EXPECT_EQ(o->timer, 12);
    EXPECT_EQ(o->draw_flags, 0x1003u);
    EXPECT_FLOAT_EQ(o->rotation[0], 14.0f);
    o->key = 1;
    stage_follow_parent_turn(part, keys);
    EXPECT_FLOAT_EQ(o->rotation[0], -14.0f);

    // The pan cell of camera 0's x: 40 units a cell from -320, kept within 0-15.
    KitStage stage = kit_stage_empty(2);
    // Two rows of 17 cells, one for each key, and every byte tells its own index. Key 1 at x 5000
    // is held to cell 15 and so reads 100 + 17 + 15 = 132.
    for (int c = 0; c < 34; ++c)
        kit_stage_bytes(stage, 2752 + c, {c + 100});
    ASSERT_EQ(kit_put_stage(stage), 1);
    const struct {
        float x;
        int key, cell;
    } cases[] = {{-320.0f, 0, 0}, {-281.0f, 0, 0}, {-280.0f, 0, 1},  {0.0f, 0, 8},
                 {279.0f, 0, 14}, {300.0f, 0, 15}, {5000.0f, 1, 15}, {-900.0f, 1, 0}};
    for (const auto& c : cases) {
        matchobj_camera(0)->position[0] = c.x;
        o->key = uint8_t(c.key);
        EXPECT_EQ(stage_sound_pan_cell(part), 100 + 17 * c.key + c.cell) << c.x;
        EXPECT_EQ(o->base_model, c.cell);
    }
}

TEST_F(StageParts, ATypeNoStageRunsIsLeftAsItIs) {
    for (int s = 0; s <= 10; ++s) {
        SCOPED_TRACE(s);
        KitStage stage = kit_stage_empty(s);
        for (int type : {19, 20, 31, 32, 200, 255})
            kit_stage_add(stage, uint8_t(type), 10, {1.0f, 2.0f, 3.0f});
        ASSERT_EQ(kit_put_stage(stage), 1);
        stage_spawn_effects();
        // Bytes are copied out, since the objects themselves are what the clock and the two list
        // runs could alter.
        std::vector<std::vector<uint8_t>> before;
        for (Object* o : kit_stage_parts())
            before.emplace_back(reinterpret_cast<uint8_t*>(o), reinterpret_cast<uint8_t*>(o) + 400);
        clock_frames(3);
        obj_run_list(7);
        obj_run_list(7);
        const std::vector<Object*> after = kit_stage_parts();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(memcmp(before[i].data(), after[i], 400), 0) << "part " << i;
        obj_free_list(7);
    }
}

// Every type of every stage with its bytes at their extremes (as a loaded state may carry them)
// and a zero stage_data: every read stays inside its table and the parts keep finite places.
TEST_F(StageParts, PartsWithBytesAtTheirExtremesReadOnlyInsideTheirTables) {
    for (int s = 0; s <= 10; ++s) {
        for (int round : {0, 2}) {
            SCOPED_TRACE(s * 10 + round);
            // The reset for each case undoes the fixture's set-up, so the pools and kind 7 are
            // prepared again before the round and the stage are put.
            kit_reset();
            obj_reset_all();
            stage_install_kind();
            view(game_state())->round = uint8_t(round);
            KitStage stage = kit_stage_empty(s);
            for (int type = 0; type < 19; ++type)
                kit_stage_add(stage, uint8_t(type), 255, {0.0f, 0.0f, 0.0f}, 255, 255, -30000);
            ASSERT_EQ(kit_put_stage(stage), 1);
            stage_spawn_effects();
            // Set after the spawn because the spawner writes these fields itself; item, for one,
            // would be the row's index again.
            for (Object* o : kit_stage_parts()) {
                view(o)->item = 255;
                view(o)->alternate = 255;
                view(o)->base_model = 255;
                view(o)->second_timer = -30000;
            }
            for (int f = 0; f < 40; ++f) {
                stage_clock_step();
                obj_run_list(7);
            }
            for (Object* o : kit_stage_parts()) {
                const ObjectView* v = view(o);
                EXPECT_TRUE(isfinite(v->x) && isfinite(v->y) && isfinite(v->z)) << "type " << int(v->number);
            }
        }
    }
}

} // namespace
