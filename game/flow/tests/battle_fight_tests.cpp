// Battle mode between two builder fighters with its effects live: the round calls and the
// finish display that battle mode makes itself, drawn into the frame's capture, and a fight
// with a super flash, after-images, dust and a knock-out that the determinism check passes
// run twice and from a save made while those pieces live.
#include "draw/tests/mesh_fixture.h"
#include "game/effects/effects.h"
#include "game/fighters/tests/hit_fixture.h"
#include "game/testkit/kit_fight.h"
#include "runtime/gmem_ref.h"
#include "runtime/objects.h"
#include <algorithm>
#include <math.h>
#include <set>
#include <string.h>
#include <vector>

namespace {

const int FLASH_START = 4;   // the fight frame side 0's super flash starts on
const int FLASH_FRAMES = 30; // and the frames it holds the game

enum : uint32_t {
    CALL_KIND = 32,
    BURST_KIND = 8,
    FINISH_KIND = 34,
    FLASH_KIND = 64,
    SUPER_IMAGE_KIND = 301, // the super flash's own after-images
    CALL_LIST = 6,
    FINISH_LIST = 5,
};

// Both fighters hittable on every frame; the common attacks hit with row 1 on every touching
// frame, with a short hit-stop and no dizzy. Side 0 plays first (before the walk), then walks
// in and punches until side 1 falls. A row of class 2 (a super's) knocks out with the finish
// display of kind 34.
KitFightScript knockout_fight(uint8_t attack_class, const char* first = nullptr, int first_hold = 1) {
    KitFightScript script;
    for (int side = 0; side < 2; ++side) {
        KitFighter k = boxer(side ? 12 : 3);
        k.hits[1].damage = 2;
        k.hits[1].freeze_row = 3;
        k.hits[1].hit_id = 0x81;
        k.hits[1].stun_points = 255;
        k.hits[1].attack_class = attack_class;
        script.fighters[side] = k;
    }
    script.options.common_attacks = 1;
    std::vector<uint16_t>& w = script.words[0];
    auto add = [&w](const char* motion, int hold) {
        const std::vector<uint16_t> m = kit_motion(motion, 1, hold);
        w.insert(w.end(), m.begin(), m.end());
    };
    if (first) add(first, first_hold);
    add("f", 72);
    for (int i = 0; i < 60; ++i) {
        add("n+HP", 2);
        add("n", 24);
    }
    return script;
}

std::vector<const ObjectView*> objects_of(int list, uint32_t routine) {
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    std::vector<const ObjectView*> out;
    for (Object* o = lists->first[list]; o && out.size() < 300; o = view(o)->next)
        if (view(o)->routine == routine) out.push_back(view(o));
    return out;
}

// A place of game memory that a fight leaves alone, for the models and tables a test puts.
uint8_t* scratch(uint32_t offset) {
    return gmem_base() + gmem_load_spots[GREF_UNPACK_SCRATCH_SPOT].place + offset;
}

// A square facing the camera whose texture place u marks the picture it stands for.
std::vector<uint8_t> marked_square(float u) {
    Rec r;
    r.shape.radius = 0.75f;
    r.shape.lighting = -1;
    r.strips.push_back(Strip{GOURAUD_STRIP,
                             {mv(0, 0, 0, u, 0.5f), mv(0.5f, 0, 0, u, 0.5f), mv(0, -0.5f, 0, u, 0.5f),
                              mv(0.5f, -0.5f, 0, u, 0.5f)}});
    return build({r});
}

float mark_of(uint32_t picture) {
    return float(picture) / 256.0f;
}

// The battle's picture table (the loaded-file table whose host pointer is stored at offset):
// 256 entries, picture p a model of its own marked mark_of(p).
void put_marked_pictures(uint32_t offset) {
    uint8_t* header = scratch(0x30000);
    uint8_t* table = header + 16;
    uint8_t* model = scratch(0x10000);
    for (uint32_t p = 0; p < 256; ++p) {
        const std::vector<uint8_t> bytes = marked_square(mark_of(p));
        ASSERT_LE(bytes.size(), 0x100u);
        memcpy(model + 0x100 * p, bytes.data(), bytes.size());
        const GameRef ref = ref_of(model + 0x100 * p);
        memcpy(table + 4 * p, &ref, 4);
    }
    const GameRef table_ref = ref_of(table);
    memcpy(header, &table_ref, 4);
    memcpy(gmem_base() + offset, &header, sizeof header);
}

// The pictures the last frame's capture drew, as the marked models give them, in order.
std::vector<uint32_t> pictures_drawn(void) {
    std::vector<uint32_t> out;
    for (const KitStrip& s : kit_last_strips()) {
        const float p = s.first_u * 256.0f;
        if (s.vertex_count == 4 && p >= 0.5f && fabsf(p - roundf(p)) < 1e-3f)
            out.push_back(uint32_t(lroundf(p)));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The pictures of the shown objects of a list with a model, sorted.
std::vector<uint32_t> pictures_shown(int list, uint32_t routine) {
    std::vector<uint32_t> out;
    for (const ObjectView* o : objects_of(list, routine))
        if (o->active && o->model) out.push_back(o->picture);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(BattleFight, RoundCallsAndTheFinishDisplayOfAKnockOutReachTheCapture) {
    kit_reset();
    const KitFightScript script = knockout_fight(2);
    KitFight fight(script.fighters[0], script.fighters[1], script.options);
    ASSERT_EQ(fight.ready(), 1);
    std::vector<const ObjectView*> calls = objects_of(CALL_LIST, CALL_KIND);
    ASSERT_FALSE(calls.empty()) << "the fight call and its pieces are on at the fight's first frame";
    EXPECT_EQ(calls.back()->number, 2) << "the call itself, behind its pieces";
    EXPECT_TRUE(objects_of(FINISH_LIST, FINISH_KIND).empty());

    // Every picture of the battle's table a marked model of its own, and the screen that a
    // program with a window has (the kit's has none, so its viewport is empty).
    put_marked_pictures(0xE0220);
    draw_display_state()->width = 640;
    draw_display_state()->height = 480;
    matchobj_set_viewport(0.0f, 0.0f, 640.0f, 480.0f);
    fight.press(0, script.words[0]);
    int frames = 0;
    for (; frames < 1500 && objects_of(FINISH_LIST, FINISH_KIND).empty(); ++frames)
        fight.run(1);
    ASSERT_LT(fight.fighter(1)->health, 0) << "knocked out";
    const GameStateView* game = view(game_state());
    EXPECT_EQ(game->finish_effect, 2);
    EXPECT_EQ(objects_of(FINISH_LIST, FINISH_KIND).size(), 3u) << "the three spinning pieces";
    EXPECT_TRUE(objects_of(FINISH_LIST, BURST_KIND).empty());
    calls = objects_of(CALL_LIST, CALL_KIND);
    int end_calls = 0;
    for (const ObjectView* o : calls)
        if (!o->parent && o->number == 4) {
            ++end_calls;
            EXPECT_EQ(o->item, game->round_end_kind);
        }
    EXPECT_EQ(end_calls, 1) << "the round's end call";

    // Over the frames that follow, what the capture draws from the table is shown pieces of
    // both kinds, and every picture shown is drawn (a piece flying in from the camera's near
    // side is clipped on its first frames).
    std::set<uint32_t> call_shown, finish_shown, drawn;
    for (int i = 0; i < 120; ++i) {
        fight.run(1);
        const std::vector<uint32_t> calls_now = pictures_shown(CALL_LIST, CALL_KIND);
        const std::vector<uint32_t> finish_now = pictures_shown(FINISH_LIST, FINISH_KIND);
        std::vector<uint32_t> both = calls_now;
        both.insert(both.end(), finish_now.begin(), finish_now.end());
        std::sort(both.begin(), both.end());
        const std::vector<uint32_t> drawn_now = pictures_drawn();
        EXPECT_TRUE(std::includes(both.begin(), both.end(), drawn_now.begin(), drawn_now.end()))
            << "frame " << i << " after the knock-out";
        call_shown.insert(calls_now.begin(), calls_now.end());
        finish_shown.insert(finish_now.begin(), finish_now.end());
        drawn.insert(drawn_now.begin(), drawn_now.end());
    }
    EXPECT_EQ(finish_shown, (std::set<uint32_t>{49, 50, 51}));
    EXPECT_FALSE(call_shown.empty()) << "the end call's pieces";
    std::set<uint32_t> shown = call_shown;
    shown.insert(finish_shown.begin(), finish_shown.end());
    EXPECT_EQ(drawn, shown);
    kit_reset();
}

// Side 0's super flash, as a super move starts one: the hold from FLASH_START for FLASH_FRAMES
// frames, the flash pieces and their after-images made on its first frame.
int g_flash_starts; // the flash's first frames run, counted for the checks

void super_flash_frames(int fight_frame) {
    Fighter* f = reinterpret_cast<Fighter*>(gmem_fighter(0));
    if (fight_frame == FLASH_START) {
        ++g_flash_starts;
        view(f)->super_flash = 1;
        effect_super_flash(f, 0, 0);
    } else if (fight_frame == FLASH_START + FLASH_FRAMES) {
        view(f)->super_flash = 0;
    }
}

int dust_alive(void) {
    int n = 0;
    for (uint32_t kind : {50u, 51u, 55u, 56u, 57u})
        n += int(objects_of(3, kind).size());
    return n;
}

TEST(BattleFight, AFightWithASuperFlashDustAndAKnockOutIsDeterministicBothWays) {
    // Side 0 jumps (its dust), flashes for a super while in the air, lands, walks in and
    // punches side 1 out with a super's hit row: the finish display of kind 34 follows.
    KitFightScript script = knockout_fight(2, "u n", 26); // landed before the walk
    script.before_frame = super_flash_frames;
    int save_frame = -1, knocked_out_at = -1;
    {
        kit_reset();
        KitFight fight(script.fighters[0], script.fighters[1], script.options);
        ASSERT_EQ(fight.ready(), 1);
        fight.press(0, script.words[0]);
        for (int frame = 0; frame < 600 && knocked_out_at < 0; ++frame) {
            script.before_frame(frame);
            fight.run(1);
            if (save_frame < 0 && !objects_of(3, FLASH_KIND).empty() &&
                !objects_of(0, SUPER_IMAGE_KIND).empty() && dust_alive())
                save_frame = frame + 1;
            if (fight.fighter(1)->health < 0 && !objects_of(FINISH_LIST, FINISH_KIND).empty())
                knocked_out_at = frame + 1;
        }
        kit_reset();
    }
    ASSERT_GT(save_frame, FLASH_START) << "the flash pieces, their after-images and the dust live together";
    ASSERT_GT(knocked_out_at, FLASH_START + FLASH_FRAMES) << "a knock-out with its finish display";
    const int frames = knocked_out_at + 60;
    g_flash_starts = 0;
    KitCheck check = kit_fight_check_twice(script, frames);
    EXPECT_EQ(check.equal, 1) << check.report;
    EXPECT_EQ(g_flash_starts, 2) << "the flash started in both runs";
    check = kit_fight_check_save_load(script, save_frame, frames - save_frame);
    EXPECT_EQ(check.equal, 1) << check.report;
    EXPECT_EQ(g_flash_starts, 3) << "and before the save (the loaded run goes on after it)";
    kit_reset();
}

} // namespace
