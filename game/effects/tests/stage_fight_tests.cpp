// The scenery in a fight through battle mode: under the side pool's rule (run flag 0x400) the
// stage clock and list 7 may be skipped or run again on any frame, as a rollback's frames run
// again, without changing anything of the match outside the side pool's regions; its random
// numbers come from the side pool's own pair. The determinism check passes on such a fight with
// the rule set and clear.
#include "draw/draw2d.h"
#include "draw/tests/mesh_fixture.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/effects/stage_parts.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_fighter.h"
#include "game/testkit/kit_stage.h"
#include "online/roll.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/run_words.h"
#include <gtest/gtest.h>
#include <set>
#include <string.h>
#include <vector>

namespace {

const int ROUND_CHANGE = 380; // the scenery sees round 1 from here (the same in every run)
const int FIGHT_FRAMES = 420; // a flash of stage 8 falls in it (the clock reaches 360 at frame 210)

// Stage 8 with lightning (places and pictures), rain and flash pieces, and a part of each type.
KitStage lightning_stage(void) {
    KitStage stage = kit_stage_standard(8);
    for (int n = 0; n < 16; ++n)
        kit_stage_bytes(stage, 8200 + n, {n * 3 % 11});
    kit_stage_bytes(stage, 8176, {60, 61, 62, 63, 64, 65, 66, 67, 70, 71, 72, 73, 74, 75, 76, 77});
    kit_stage_add(stage, 5, 0, {0, 0, 0}, 1);
    for (int i = 0; i < 20; ++i)
        kit_stage_add(stage, 1, uint8_t(i), {float(i), float(4 * i - 40), 0});
    return stage;
}

KitFightOptions stage_options(int stage, uint32_t rules) {
    KitFightOptions o;
    o.stage = stage;
    o.rules = rules;
    return o;
}

// The side pool's regions of the live memory, as offsets of the block.
std::vector<std::pair<size_t, size_t>> side_regions(void) {
    ObjectRegion table[OBJECT_REGIONS];
    const int n = obj_side_pool_regions(table);
    std::vector<std::pair<size_t, size_t>> out;
    for (int i = 0; i < n; ++i)
        out.push_back({size_t(table[i].address - gmem_base()), table[i].length});
    return out;
}

std::vector<uint8_t> memory_outside_regions(void) {
    std::vector<uint8_t> m = kit_memory_copy();
    for (const auto& r : side_regions())
        memset(m.data() + r.first, 0, r.second);
    return m;
}

struct SceneryRun {
    std::vector<uint8_t> memory; // outside the side pool's regions
    std::vector<uint8_t> inside; // the side pool's regions, end to end
    uint8_t side_pair[2];
    uint16_t random;
    size_t parts;
    int flashes;         // frames the flash was seen
    std::set<int> rain;  // pictures the rain showed
    uint32_t generation; // roll_list7_generation at the end
};

// A fight on a stage: straight, or with the stage clock and list 7 left out of the frames in
// skip and run a second time after the frames in again.
SceneryRun run_fight(const KitStage& stage, const std::set<int>& skip, const std::set<int>& again) {
    kit_reset();
    kit_put_stage(stage);
    KitFight fight(kit_fighter_standard(6), kit_fighter_standard(32),
                   stage_options(stage.stage, RULES_ORDINARY));
    EXPECT_EQ(fight.ready(), 1);
    SceneryRun out{};
    for (int f = 0; f < FIGHT_FRAMES; ++f) {
        if (f == ROUND_CHANGE) view(game_state())->round = 1;
        if (skip.count(f)) roll_resimulating = 1;
        fight.run(1);
        roll_resimulating = 0;
        if (again.count(f)) {
            stage_objects_running = 1;
            stage_clock_step();
            obj_run_list(7);
            stage_objects_running = 0;
        }
        out.flashes += stage_clock()->event_a > 0;
        for (Object* o : kit_stage_parts())
            if (view(o)->number == 1) out.rain.insert(view(o)->picture);
    }
    out.memory = memory_outside_regions();
    for (const auto& r : side_regions())
        out.inside.insert(out.inside.end(), gmem_base() + r.first, gmem_base() + r.first + r.second);
    memcpy(out.side_pair, gmem_match_entry_word(), 2);
    memcpy(&out.random, gmem_random_state(), 2);
    out.parts = kit_stage_parts().size();
    out.generation = roll_list7_generation;
    return out;
}

TEST(StageFight, SceneryRunZeroOnceOrTwiceOnAFrameLeavesTheMatchAsItWas) {
    const SceneryRun straight = run_fight(lightning_stage(), {}, {});
    ASSERT_EQ(straight.parts, lightning_stage().parts.size()) << "the stage's parts, made by battle mode";
    EXPECT_EQ(straight.flashes, 16) << "the flash of 16 frames";
    EXPECT_EQ(straight.rain, (std::set<int>{1, 2, 3, 4, 5}));
    // 250 frames left out hold the flash (at the fight's frame 210) back past the fight's end;
    // five run twice.
    std::set<int> skip = {5, 361, 362, 363};
    for (int f = 50; f < 300; ++f)
        skip.insert(f);
    const std::set<int> again = {6, 200, 359, 364, 365};
    const SceneryRun varied = run_fight(lightning_stage(), skip, again);
    EXPECT_EQ(varied.parts, straight.parts);
    EXPECT_EQ(varied.flashes, 0);
    EXPECT_NE(memcmp(varied.side_pair, straight.side_pair, 2), 0)
        << "the straight run's lightning drew from the side pool's pair";
    EXPECT_EQ(varied.random, straight.random) << "RandomState untouched by the scenery";
    const KitCheck c = kit_compare(straight.memory, varied.memory, 0, 0);
    EXPECT_EQ(c.equal, 1) << c.report;
    kit_reset();
}

// The other stages' scenery (their clocks, the object-link record of stages 2 and 4, children
// made at run time) the same way, through a round change on the way.
TEST(StageFight, EveryStagesSceneryStaysApartFromTheMatch) {
    std::set<int> skip = {3, 4, 90, 91, 92, 200};
    const std::set<int> again = {10, 11, 150, 250};
    for (int s : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10}) {
        SCOPED_TRACE(s);
        KitStage stage = kit_stage_standard(s);
        const SceneryRun straight = run_fight(stage, {}, {});
        const SceneryRun varied = run_fight(stage, skip, again);
        EXPECT_EQ(varied.random, straight.random);
        const KitCheck c = kit_compare(straight.memory, varied.memory, 0, 0);
        EXPECT_EQ(c.equal, 1) << c.report;
        if (s != 10) {
            EXPECT_NE(varied.inside, straight.inside) << "the scenery itself ran differently";
        }
    }
    kit_reset();
}

// The same fight, with and without the rule, through the determinism check: run twice, and from
// a save made just before the flash, loaded into a fresh program.
int g_script_stage; // the stage the script's fight puts (8: the lightning stage)

KitFightScript stage_script(int stage, uint32_t rules) {
    KitFightScript script;
    script.fighters[0] = kit_fighter_standard(6);
    script.fighters[1] = kit_fighter_standard(32);
    g_script_stage = stage;
    script.options = stage_options(stage, rules);
    script.before_fight = [] {
        kit_put_stage(g_script_stage == 8 ? lightning_stage() : kit_stage_standard(g_script_stage));
    };
    script.before_frame = [](int fight_frame) {
        if (fight_frame == 0) kit_stage_respawn(); // the model file bound (a scene set-up clears it)
    };
    for (int i = 0; i < 200; ++i)
        script.words[0].push_back(i % 40 < 20 ? 0x8 : 0x4); // walk right and left
    return script;
}

TEST(StageFight, TheDeterminismCheckPassesWithTheSidePoolRuleSetAndClear) {
    for (int stage : {8, 2, 4, 7}) {
        for (uint32_t rules : {uint32_t(RULES_ORDINARY), uint32_t(RULES_ORDINARY & ~RULE_SIDE_POOL)}) {
            SCOPED_TRACE(stage * 0x10000000u + rules);
            const KitFightScript script = stage_script(stage, rules);
            const KitCheck twice = kit_fight_check_twice(script, FIGHT_FRAMES);
            EXPECT_EQ(twice.equal, 1) << twice.report;
            const KitCheck loaded = kit_fight_check_save_load(script, 355, 40);
            EXPECT_EQ(loaded.equal, 1) << loaded.report;
        }
    }
    kit_reset();
}

// With the rule clear the scenery's draws are RandomState's own: a run whose flash strikes
// differs in RandomState from one whose lightning has no part.
TEST(StageFight, WithoutTheSidePoolTheSceneryDrawsFromRandomState) {
    uint16_t random[2];
    for (int with_lightning = 0; with_lightning < 2; ++with_lightning) {
        kit_reset();
        KitStage stage = with_lightning ? lightning_stage() : kit_stage_standard(8);
        kit_put_stage(stage);
        KitFight fight(kit_fighter_standard(6), kit_fighter_standard(32),
                       stage_options(8, RULES_ORDINARY & ~RULE_SIDE_POOL));
        ASSERT_EQ(fight.ready(), 1);
        EXPECT_EQ(obj_side_pool_active(), 0);
        fight.clear_draws();
        fight.run(FIGHT_FRAMES);
        memcpy(&random[with_lightning], gmem_random_state(), 2);
        if (with_lightning) {
            EXPECT_GE(fight.random_draws(), 1);
        }
    }
    EXPECT_NE(random[0], random[1]);
    kit_reset();
}

// Battle mode draws list 7 through the model drawer: each shown part with a model leaves its
// drawn matrix and adds its strip to the frame's capture.
TEST(StageFight, ThePartsAreDrawnThroughTheModelDrawer) {
    kit_reset();
    KitStage stage = kit_stage_standard(0);
    for (KitStagePart& p : stage.parts)
        p.place = 0; // at the stage's centre, in view
    kit_put_stage(stage);
    KitFight fight(kit_fighter_standard(6), kit_fighter_standard(32), stage_options(0, RULES_ORDINARY));
    ASSERT_EQ(fight.ready(), 1);
    draw_display_state()->width = 640;
    draw_display_state()->height = 480;
    matchobj_set_viewport(0.0f, 0.0f, 640.0f, 480.0f);
    obj_free_list(7);
    fight.run(1);
    const size_t without = kit_last_strips().size();
    // Each picture a square facing the camera, in front of its near plane.
    Rec r;
    r.shape.radius = 0.75f;
    r.shape.lighting = -1;
    r.strips.push_back(Strip{GOURAUD_STRIP,
                             {mv(0, 0, 0, 0.5f, 0.5f), mv(0.5f, 0, 0, 0.5f, 0.5f),
                              mv(0, -0.5f, 0, 0.5f, 0.5f), mv(0.5f, -0.5f, 0, 0.5f, 0.5f)}});
    const std::vector<uint8_t> square = build({r});
    ASSERT_LE(square.size(), 0x100u);
    for (uint32_t n = 0; n < KIT_STAGE_PICTURES; ++n)
        memcpy(const_cast<uint8_t*>(kit_stage_model(n)), square.data(), square.size());
    kit_stage_respawn();
    fight.run(1);
    const size_t with = kit_last_strips().size();
    size_t shown = 0;
    for (Object* o : kit_stage_parts()) {
        const ObjectView* v = view(o);
        if (!v->active || !v->model) continue;
        ++shown;
        float zero[16] = {};
        EXPECT_NE(memcmp(v->drawn_matrix, zero, sizeof zero), 0) << "type " << int(v->number);
    }
    EXPECT_GT(shown, 5u);
    EXPECT_GT(with, without) << "the parts' strips in the capture";
    kit_reset();
}

} // namespace
