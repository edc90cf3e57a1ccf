// The hitbox panel: boxes from fighter and shot records in a small stand-in of game memory,
// projected so that a fight point lands on the same canvas pixel.
#include "ui/tests/ui_fixture.h"
#include "base/cfg.h"
#include "hud/hud.h"
#include "hud/hud_game.h"

#include <math.h>
#include <string.h>
#include <ostream>
#include <vector>

namespace {

// Offsets of the game's records the panel reads, then the places of the stand-in memory: two
// fighters, a shot pool with its shots, frames, box tables and the projection's records.
enum {
    F_ACTIVE = 2,
    F_X = 86,
    F_Y = 90,
    F_FACES_RIGHT = 188,
    F_FRAME = 216,
    F_INVULNERABLE_TIME = 401,
    F_HURT_TABLES = 432,
    F_BODY = 456,
    F_HIT = 464,
    F_HURT_BOXES = 480,
    F_NEXT = 16,
    FIGHTER_SIZE = 1712,
    AT_FIGHTER = 0,
    AT_POOL = 2 * FIGHTER_SIZE,
    AT_SHOTS = AT_POOL + 64,
    AT_FRAMES = AT_SHOTS + 4 * 512,
    AT_TABLES = AT_FRAMES + 256,
    AT_SCALE = AT_TABLES + 1024,
    AT_SCORE = AT_SCALE + 16,
    AT_VIEW = AT_SCORE + 64,
};

alignas(16) uint8_t g_mem[16384];
TrainingThrowBoxes g_throws[2];
int g_training;
int g_placed;

uint8_t* at(int offset) {
    return g_mem + offset;
}
void put_pointer(int offset, const void* p) {
    memcpy(at(offset), &p, sizeof p);
}
void put16(uint8_t* p, int16_t v) {
    memcpy(p, &v, 2);
}
void put_floats(int offset, std::initializer_list<float> values) {
    int i = 0;
    for (float v : values)
        memcpy(at(offset + 4 * i++), &v, 4);
}
// A box entry: x offset, y offset, half width, half height.
void put_box(uint8_t* entry, int16_t dx, int16_t dy, int16_t hw, int16_t hh) {
    put16(entry, dx), put16(entry + 2, dy), put16(entry + 4, hw), put16(entry + 6, hh);
}

class HudHitbox : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        hud_reset_for_tests();
        memset(g_mem, 0, sizeof g_mem);
        memset(g_throws, 0, sizeof g_throws);
        g_training = 1, g_placed = 0;
        hud_game_hooks = HudGameHooks{};
        hud_game_hooks.set_placed_layer = [](int32_t slot, UiDrawList*, int shown, int32_t, int32_t,
                                             int32_t) {
            if (slot == 0 && shown) g_placed++;
        };
        hud_game_hooks.training_mode_active = [] { return g_training; };
        hud_game_hooks.fighter = [](int side) { return at(AT_FIGHTER + side * FIGHTER_SIZE); };
        hud_game_hooks.training_throw_boxes = [](int side) -> const TrainingThrowBoxes* {
            return &g_throws[side & 1];
        };
        hud_game_hooks.shot_buckets = [] { return at(AT_POOL); };
        hud_game_hooks.screen_scale = [] { return at(AT_SCALE); };
        hud_game_hooks.score_matrix = [] { return at(AT_SCORE); };
        hud_game_hooks.hud_matrix = [] { return at(AT_VIEW); };
        hud_game_hooks.holds = [](const void* p, uint64_t n) {
            const uint8_t* b = static_cast<const uint8_t*>(p);
            return int(b >= g_mem && n <= sizeof g_mem && b + n <= g_mem + sizeof g_mem);
        };
        // Fight point (x, y) projects to canvas (x, y): M the identity, V diag(4, 3.25, 1, 13).
        put_floats(AT_SCORE, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        put_floats(AT_VIEW, {4, 0, 0, 0, 0, 3.25f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 13});
        port_settings.training_overlays[3] = 1;
    }
    void TearDown() override {
        hud_game_hooks = HudGameHooks{};
        port_settings.training_overlays[3] = 0;
        UiTest::TearDown();
    }
    // Fighter side at (x, y) with frame f (hurt-box flag, attack index) and the box index bytes.
    static uint8_t* fighter(int side, int16_t x, int16_t y, int hurt, int attack,
                            std::initializer_list<int> index) {
        uint8_t* f = at(AT_FIGHTER + side * FIGHTER_SIZE);
        uint8_t* frame = at(AT_FRAMES + 32 * side);
        uint8_t* indexes = at(AT_FRAMES + 128 + 8 * side);
        uint8_t* tables = at(AT_TABLES + 512 * side);
        f[F_ACTIVE] = 1;
        put16(f + F_X, x), put16(f + F_Y, y);
        frame[8] = uint8_t(hurt), frame[9] = uint8_t(attack);
        int k = 0;
        for (int i : index)
            indexes[k++] = uint8_t(i);
        put_pointer(AT_FIGHTER + side * FIGHTER_SIZE + F_FRAME, frame);
        put_pointer(AT_FIGHTER + side * FIGHTER_SIZE + F_HURT_BOXES, indexes);
        // Tables of 4 rows each: hurt tables at +0, +32, +64, body boxes at +96, hit data at +128.
        for (int t = 0; t < 3; t++)
            put_pointer(AT_FIGHTER + side * FIGHTER_SIZE + F_HURT_TABLES + 8 * t, tables + 32 * t);
        put_pointer(AT_FIGHTER + side * FIGHTER_SIZE + F_BODY, tables + 96);
        put_pointer(AT_FIGHTER + side * FIGHTER_SIZE + F_HIT, tables + 128);
        return tables;
    }
};

struct Box {
    int32_t l, t, r, b;
    uint32_t fill, outline;
    int32_t alpha;
    bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Box& b) {
    return o << "{" << b.l << "," << b.t << "," << b.r << "," << b.b << std::hex << " fill " << b.fill
             << " line " << b.outline << std::dec << " alpha " << b.alpha << "}";
}
std::vector<Box> boxes() {
    std::vector<Box> out;
    for (int i = 0; i < hud_boxes.count; i++) {
        const HudBox& b = hud_boxes.boxes[i];
        out.push_back({b.left, b.top, b.right, b.bottom, b.fill, b.outline, b.alpha});
    }
    return out;
}

// 0xBBGGRR of the table's 0xRRGGBB.
constexpr uint32_t bgr(uint32_t rgb) {
    return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

} // namespace

TEST_F(HudHitbox, BoxesComeInOrderWithTheirColoursAndFacing) {
    uint8_t* t1 = fighter(0, 300, 200, 1, 1, {1, 0, 2, 1, 1});
    put_box(t1 + 8, 10, -20, 5, 10);       // hurt table 0, row 1
    put_box(t1 + 64 + 16, 0, 0, 3, 3);     // hurt table 2, row 2
    put_box(t1 + 96 + 8, 0, -40, 20, 40);  // body row 1, named twice: shown once
    put_box(t1 + 128 + 32, 30, -50, 8, 6); // hit data row 1
    uint8_t* t2 = fighter(1, 600, 200, 1, 0, {1, 0, 0, 1, 2});
    at(AT_FIGHTER + FIGHTER_SIZE)[F_FACES_RIGHT] = 1;
    at(AT_FIGHTER + FIGHTER_SIZE)[F_INVULNERABLE_TIME] = 3;
    put_box(t2 + 8, 10, -20, 5, 10);
    put_box(t2 + 96 + 8, 0, -40, 20, 40);
    put_box(t2 + 96 + 16, 0, -40, 20, 40);     // a second row equal to the first: shown once
    g_throws[0] = {9, {{700, 760, 100, 180}}}; // a count past 4 reads the four boxes
    put_pointer(AT_POOL + 16, at(AT_SHOTS));
    uint8_t* shot = at(AT_SHOTS);
    put_pointer(AT_SHOTS + F_FRAME, at(AT_FRAMES + 96));
    at(AT_FRAMES + 96)[9] = 2;
    put_pointer(AT_SHOTS + F_HIT, t2 + 128);
    put_box(t2 + 128 + 64, 0, 0, 10, 10);
    put16(shot + F_X, 900), put16(shot + F_Y, 400);

    hud_hitbox_panel(720);
    const uint32_t attack_fill = bgr(0xFF1E28), attack_line = bgr(0xFF5050);
    const std::vector<Box> want = {
        {280, 120, 320, 200, 0, bgr(0x28E664), 0},
        {305, 170, 315, 190, bgr(0x285AFF), bgr(0x4682FF), 80},
        {297, 197, 303, 203, bgr(0x285AFF), bgr(0x4682FF), 80},
        {322, 144, 338, 156, attack_fill, attack_line, 96},
        {580, 120, 620, 200, 0, bgr(0x28E664), 0},
        {585, 170, 595, 190, bgr(0xBEBEC8), bgr(0xEBEBF0), 80}, // faces right: x offset turned
        {700, 100, 760, 180, attack_fill, attack_line, 96},
        {0, 0, 0, 0, 0, 0, 0}, // three more empty throw rows of the count past 4
        {0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0},
        {890, 390, 910, 410, attack_fill, attack_line, 96},
    };
    // The empty rows project to the origin; compare them as they come.
    std::vector<Box> got = boxes();
    for (Box& b : got)
        if (b.l == 0 && b.r == 0) b = {0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(got, want);
    EXPECT_EQ(g_placed, 1);
}

TEST_F(HudHitbox, RecordsThatPointOutsideGameMemoryOrLoopAreNotFollowed) {
    uint8_t* t1 = fighter(0, 300, 200, 1, 1, {1, 0, 0, 0, 0});
    put_box(t1 + 8, 0, 0, 5, 5);
    put_box(t1 + 128 + 32, 0, 0, 5, 5);
    static uint8_t outside[64];
    // A frame outside game memory: nothing of the fighter.
    put_pointer(AT_FIGHTER + F_FRAME, outside);
    hud_hitbox_panel(720);
    EXPECT_EQ(hud_boxes.count, 0);
    // Its hurt table outside: the attack box alone.
    put_pointer(AT_FIGHTER + F_FRAME, at(AT_FRAMES));
    put_pointer(AT_FIGHTER + F_HURT_TABLES, outside);
    hud_hitbox_panel(720);
    ASSERT_EQ(hud_boxes.count, 1);
    EXPECT_EQ(hud_boxes.boxes[0].alpha, 96);
    // A shot list that comes back on itself stops after the pool's 32 shots.
    at(AT_FIGHTER)[F_ACTIVE] = 0;
    put_pointer(AT_POOL + 16, at(AT_SHOTS));
    put_pointer(AT_SHOTS + F_NEXT, at(AT_SHOTS));
    put_pointer(AT_SHOTS + F_FRAME, at(AT_FRAMES + 96));
    at(AT_FRAMES + 96)[9] = 1;
    put_pointer(AT_SHOTS + F_HIT, t1 + 128);
    hud_hitbox_panel(720);
    EXPECT_EQ(hud_boxes.count, 32);
}

TEST_F(HudHitbox, ProjectionSkipsAZeroWAndPointsNoIntegerHolds) {
    int32_t x = 0, y = 0;
    ASSERT_EQ(hud_project_point(40, -8, &x, &y), 1);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, -8);
    put_floats(AT_SCALE, {4, -2});
    ASSERT_EQ(hud_project_point(40, -8, &x, &y), 1);
    EXPECT_EQ(x, 42); // 4 / 1.625 / 2 x 2 truncated
    EXPECT_EQ(y, -9);
    struct Case {
        float w, xx;
    } cases[] = {{0, 4}, {13, NAN}, {13, INFINITY}, {1e-30f, 4}};
    for (const Case& c : cases) {
        put_floats(AT_VIEW, {c.xx, 0, 0, 0, 0, 3.25f, 0, 0, 0, 0, 1, 0, 0, 0, 0, c.w});
        EXPECT_EQ(hud_project_point(40, -8, &x, &y), 0) << c.w << " " << c.xx;
        hud_boxes.count = 0;
        hud_push_box(0, 0, 10, 10, 0, 0, 0);
        EXPECT_EQ(hud_boxes.count, 0);
    }
    hud_game_hooks.hud_matrix = nullptr; // not connected: nothing projects
    EXPECT_EQ(hud_project_point(40, -8, &x, &y), 0);
}

TEST_F(HudHitbox, AFrameKeepsItsFirstSixtyFourBoxes) {
    for (int i = 0; i < 70; i++)
        hud_push_box(i, 0, i + 10, 10, uint32_t(i), 1, 0);
    ASSERT_EQ(hud_boxes.count, 64);
    EXPECT_EQ(hud_boxes.boxes[63].fill, 63u);
    EXPECT_EQ(hud_boxes.boxes[63].left, 63);
}

TEST_F(HudHitbox, FillsAreClippedToTheCanvasAndANarrowBoxHasOutlinesOnly) {
    g_throws[0] = {2, {{-50, 100, 900, 1000}, {200, 203, 10, 40}}};
    hud_hitbox_panel(720);
    const std::vector<UiPlainRect> fills = ui_plain_rects(&hud_panels[0].list);
    const uint32_t fill = ui_rgba(0xFF1E28, 96), line = ui_rgba(0xFF5050, 255);
    std::vector<UiPlainRect> filled, lines;
    for (const UiPlainRect& f : fills)
        (f.colour == fill ? filled : lines).push_back(f);
    ASSERT_EQ(filled.size(), 1u); // the narrow box (3 pixels) has no fill
    EXPECT_EQ(filled[0].x0, 0);
    EXPECT_EQ(filled[0].y0, 902);
    EXPECT_EQ(filled[0].x1, 98);
    EXPECT_EQ(filled[0].y1, 960);
    for (const UiPlainRect& f : lines) {
        EXPECT_EQ(f.colour, line);
        EXPECT_GE(f.x0, 0);
        EXPECT_LE(f.y1, 960);
    }
    // The first box: its bottom edge off the canvas and its left edge clipped away; the narrow
    // one's four pieces overlap.
    EXPECT_EQ(lines.size(), 2u + 4u);
}

TEST_F(HudHitbox, ShownWithItsSwitchAndDrawnAgainOnEveryFrame) {
    hud_hitbox_panel(720);
    hud_hitbox_panel(720);
    EXPECT_EQ(g_placed, 2);
    EXPECT_EQ(hud_panels[0].shown, 1);
    port_settings.training_overlays[3] = 0;
    hud_hitbox_panel(720);
    EXPECT_EQ(hud_panels[0].shown, 0);
    EXPECT_EQ(g_placed, 2);
}
