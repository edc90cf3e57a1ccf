// The kit itself: image fixtures, the disc folder's start-up files, the driver's pads and
// traces, and the save-load check's refusal inside a routine.
#include "runtime/runtime_hooks.h"
#include "draw/tex_slot_manager.h"
#include "game/flow/flow.h"
#include "game/flow/scene.h"
#include "game/testkit/kit.h"
#include "runtime/game.h"
#include "runtime/game_data.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "shell/host.h"
#include <gtest/gtest.h>
#include <string.h>

namespace {

class Kit : public ::testing::Test {
  protected:
    void SetUp() override { kit_reset(); }
    void TearDown() override { kit_reset(); }
};

TEST_F(Kit, ImageFixturesTakeTablesByNameAtTheirSizeOnly) {
    std::vector<uint8_t> hud = kit_table_bytes("match_hud_data");
    ASSERT_EQ(hud.size(), 952u);
    const uint8_t own = hud[848];
    hud[848] = uint8_t(own + 1);
    EXPECT_EQ(kit_fill_table("match_hud_data", hud.data(), hud.size() - 2), 0) << "another size";
    EXPECT_EQ(kit_fill_table("no_such_table", hud.data(), hud.size()), 0);
    EXPECT_TRUE(kit_table_bytes("no_such_table").empty());
    ASSERT_EQ(kit_fill_table("match_hud_data", hud.data(), hud.size()), 1);
    EXPECT_EQ(game_table_match_hud_data()[848], own + 1);

    ASSERT_EQ(kit_set_file_row(500, "K500.BIN", 1234), 1);
    const uint8_t* row = game_table_file_table() + 20 * 500;
    uint32_t size;
    memcpy(&size, row, 4);
    EXPECT_EQ(size, 1234u);
    EXPECT_STREQ(reinterpret_cast<const char*>(row + 4), "K500.BIN");
    EXPECT_EQ(kit_set_file_row(623, "X.BIN", 1), 0) << "623 rows";
    EXPECT_EQ(kit_set_file_row(1, "A_NAME_OF_SIXTEEN", 1), 0) << "names of fifteen characters at most";

    const uint8_t marks[4] = {1, 2, 3, 4};
    EXPECT_EQ(kit_fill_initial(0xE7000, marks, 4), 1);
    EXPECT_EQ(kit_fill_initial(0x2000, marks, 4), 0) << "outside the initial image's rows";

    // All of it back to the program's own at the next reset.
    kit_reset();
    EXPECT_EQ(game_table_match_hud_data()[848], own);
    memcpy(&size, game_table_file_table() + 20 * 500, 4);
    EXPECT_EQ(size, 0u);
}

TEST_F(Kit, TheStartUpFilesLoadAndTheirSetsBind) {
    KitDisc disc;
    disc.put_start_up_files();
    kit_run_frames(2); // the start-up frame, then the power-on
    EXPECT_EQ(memcmp(gmem_load_slot(2), kit_small_texels().data(), 128), 0) << "set 21's data in slot 2";
    scene_place_set(7);
    scene_place_set(21);
    scene_place_set(9);
    for (int item : {2224, 2256, 2320}) {
        const TextureItem* t = draw_texture_item(item);
        ASSERT_NE(t, nullptr);
        EXPECT_GT(t->use_count, 0) << "item " << item;
    }
    EXPECT_EQ(memcmp(gmem_unpack_scratch(), kit_small_texels().data(), 128), 0) << "set 7 unpacked";
    // The power-on's graphics reset bound the font's picture at item 0.
    EXPECT_GT(draw_texture_item(0)->use_count, 0);
}

// What the attract stand-in saw of player 2's pad words, by loop frame.
uint32_t g_seen[16];
void note_pads(void) {
    const uint64_t f = kit_loop_frames();
    if (f < 16) g_seen[f] = host_pad_words.current[1];
}
KitPads down_on_odd_frames(uint64_t frame) {
    return KitPads{{0, frame % 2 ? 0x20u : 0x10u}};
}

TEST_F(Kit, TheDriverHandsThePadsToTheGameFrameByFrameAndTraces) {
    memset(g_seen, 0xFF, sizeof g_seen);
    runtime_hooks.flow_attract = note_pads;
    KitTrace trace;
    kit_run_frames(10, down_on_odd_frames, &trace);
    EXPECT_EQ(kit_loop_frames(), 10u);
    ASSERT_EQ(trace.frames.size(), 10u);
    EXPECT_EQ(trace.text().substr(0, 16), "0.0.0.0/0.0.0.0\n");
    EXPECT_EQ(trace.frames.back()[0], 1) << "the attract task by frame 10";
    // The attract task runs from loop frame 6, each frame with that frame's words.
    EXPECT_EQ(g_seen[5], 0xFFFFFFFFu);
    for (int f = 6; f < 10; ++f)
        EXPECT_EQ(g_seen[f], f % 2 ? 0x20u : 0x10u) << f;
}

// A scenario whose options change at loop frame 30 while the attract stand-in applies them
// every frame: frames 30 and 31 end inside the routine.
void apply_each_frame(void) {
    flow_apply_settings();
}
void offset_setup(void) {
    runtime_hooks.flow_attract = apply_each_frame;
}
KitPads offset_at_thirty(uint64_t frame) {
    if (frame == 30) {
        const float x = 8.0f;
        memcpy(gmem_settings() + 16, &x, 4);
    }
    return KitPads{{0, 0}};
}

TEST_F(Kit, ASaveInsideARoutineIsTakenWhenTheRoutineHasEnded) {
    const KitScenario scenario = {"a screen offset", offset_setup, offset_at_thirty};
    const KitCheck check = kit_check_save_load(scenario, 31, 20);
    EXPECT_EQ(check.equal, 1) << check.report;
    EXPECT_NE(check.report.find("frame 31 stood inside a routine (place 3): saved a frame later"),
              std::string::npos)
        << check.report;
    EXPECT_NE(check.report.find("saved at frame 33"), std::string::npos) << check.report;
}

TEST_F(Kit, OffsetsAreNamedByAreaAndField) {
    EXPECT_EQ(kit_name_offset(0x17C5A0), "0x17C5A0 random_state+0 (RandomState.high+0)");
    EXPECT_NE(kit_name_offset(GAME_STATE_HOME + 4).find("(GameState.phase+0)"), std::string::npos)
        << kit_name_offset(GAME_STATE_HOME + 4);
    EXPECT_NE(kit_name_offset(OBJECT_HOME + OBJECT_STRIDE * 2 + 1).find("Object O2."), std::string::npos)
        << kit_name_offset(OBJECT_HOME + OBJECT_STRIDE * 2 + 1);
}

} // namespace
