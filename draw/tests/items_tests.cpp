// The draw-table items: fighters with their shadows, sprite objects, the battle layer's walk of
// the DrawTable and screen pictures, with the fighter sprites' calls watched.
#include "draw/tests/layers_fixture.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_sprite.h"
#include "runtime/game_tables.h"
#include "runtime/objects.h"
#include <math.h>
#include "draw/draw_hooks.h"

namespace {

// One fighter_sprite_draw call, with the matrix in force and the blend word.
struct SpriteCall {
    int32_t slot, frame_model, palette_slot;
    uint32_t colour, flash;
    float translation[3];
    float scale_x;
    int32_t blend_word;
};
std::vector<SpriteCall> sprite_calls;
// Takes down the matrix and blend word during the call, because the drawing code changes both
// again afterwards and a test could no longer read them.
void note_sprite(int32_t slot, int32_t frame_model, int32_t palette_slot, uint32_t colour, uint32_t flash) {
    const float* m = draw_matrix_current();
    int32_t blend;
    memcpy(&blend, gmem_poly_header_mode(), 4);
    // The length of the matrix's first column is the x scale, whatever turn the matrix also holds.
    const float sx = sqrtf(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    sprite_calls.push_back(
        {slot, frame_model, palette_slot, colour, flash, {m[12], m[13], m[14]}, sx, blend});
}

// The side of a sprite record.
int32_t sprite_side(const uint8_t* record) {
    // A record is told by its address: the second slot is side 1, and any other pointer counts as
    // side 0.
    return record == gmem_sprite3d_slots() + FIGHTER_SPRITE_SLOT_BYTES ? 1 : 0;
}
void watch_draw(uint8_t* record, int32_t model, int32_t bank, uint32_t colour) {
    // The flash is a global and not an argument. It is back at 0 once a fighter is drawn, so it
    // has to be read here.
    note_sprite(sprite_side(record), model, bank, colour, fighter_sprite_flash);
}
int ticks[2];
void watch_tick(uint8_t* record) {
    ++ticks[sprite_side(record)];
}

// Copies bytes, so an item can be filled by offset without regard to alignment or to the type at
// that place. The template argument fixes the width: put<int16_t> writes two bytes even when given
// an int.
template <typename T> void put(uint8_t* item, uint32_t offset, T value) {
    memcpy(item + offset, &value, sizeof value);
}

// A fixture for the draw items: it builds a fighter or an object directly in GameMemory by byte
// offset and collects the resulting sprite calls through a watch. Tests compare those calls with
// the group depths and with positions from draw_item_place.
class Items : public LayersTest {
  protected:
    void SetUp() override {
        LayersTest::SetUp();
        sprite_calls.clear();
        ticks[0] = ticks[1] = 0;
        // Static because the callbacks are called during the test, after SetUp has returned.
        static const FighterSpriteWatch watch = {watch_draw, watch_tick};
        fighter_sprite_set_watch(&watch);
        matchobj_use_flat_camera();
        // A different depth for each group, 52 for the fighter's group 2 and 55 for the object's
        // group 5, so a sprite drawn with the wrong group's depth shows.
        for (int g = 0; g < 8; ++g)
            draw_group_depths()[g] = 50.0f + float(g);
    }
    void TearDown() override {
        // Detached first, so that sprite calls made after this test no longer reach its list and
        // counters.
        fighter_sprite_set_watch(nullptr);
        LayersTest::TearDown();
    }
    // A fighter of side 1 at (x, y) above floor_y in draw group 2.
    static Fighter* fighter(int16_t x, int16_t y, int16_t floor_y, int16_t shake = 0) {
        // The record is slot 0 while the side set below is 1, so code that took the slot for the
        // side would give the wrong sprite slot and tint.
        uint8_t* f = gmem_fighter(0);
        f[2] = 1;    // active
        f[3] = 255;  // the fighter mark
        f[56] = 2;   // draw group
        f[0xA6] = 0; // look mark: the x scale doubled
        put<int16_t>(f, 86, x);
        put<int16_t>(f, 90, y);
        // Look mark 0 doubles the first of these, so the sprite is expected at an x scale of 3.
        const float scale[3] = {1.5f, 1.0f, 1.0f};
        memcpy(f + 96, scale, sizeof scale);
        put<uint16_t>(f, 190, 5); // palette slot
        put<int16_t>(f, 206, 7);  // frame model
        Fighter* fighter = reinterpret_cast<Fighter*>(f);
        // The field is unsigned but keeps the bits of a signed value: a floor of -20 is stored as
        // 65516.
        fighter->floor_y = uint16_t(floor_y);
        fighter->shake = uint16_t(shake);
        fighter->side = 1;
        return fighter;
    }
    // A sprite object of slot 0 in draw group 5.
    static Object* sprite_object(void) {
        uint8_t* o = gmem_object(10);
        o[2] = 1;
        o[3] = 2;
        o[56] = 5;
        o[0x3A] = 1; // blend: source 1, destination 0
        o[0x3B] = 0;
        o[0xA6] = 1; // count: no doubling
        o[164] = 0;
        put<int16_t>(o, 86, 40);
        put<int16_t>(o, 90, 10);
        const float scale[3] = {1.0f, 1.0f, 1.0f};
        memcpy(o + 96, scale, sizeof scale);
        put<int16_t>(o, 206, 3);
        return reinterpret_cast<Object*>(o);
    }
    // Asks draw_item_place, so that an expected position comes from the same projection as the
    // drawing and not from fixed screen numbers.
    static float place_y(const uint8_t* item, int32_t x, int32_t y) {
        float p[3];
        draw_item_place(item, x, y, p);
        return p[1];
    }
    static float place_x(const uint8_t* item, int32_t x, int32_t y) {
        float p[3];
        draw_item_place(item, x, y, p);
        return p[0];
    }
};

TEST_F(Items, InactiveOrFramelessItemsDrawNothingAndKeepTheirDepth) {
    struct Case {
        uint8_t active;
        int16_t frame_model;
    };
    // The first case has a valid frame but is inactive, the second is active with frame -1; either
    // condition alone must stop the drawing.
    for (const Case& c : {Case{0, 7}, Case{1, -1}}) {
        SCOPED_TRACE(testing::Message() << int(c.active) << " " << c.frame_model);
        Fighter* f = fighter(100, 0, 0);
        uint8_t* f_bytes = reinterpret_cast<uint8_t*>(f);
        f_bytes[2] = c.active;
        put<int16_t>(f_bytes, 206, c.frame_model);
        Object* o = sprite_object();
        uint8_t* o_bytes = reinterpret_cast<uint8_t*>(o);
        o_bytes[2] = c.active;
        put<int16_t>(o_bytes, 206, c.frame_model);
        draw_item_fighter(f);
        draw_item_sprite(o);
        EXPECT_TRUE(sprite_calls.empty());
        // The depth steps on with each sprite drawn, so an unchanged depth shows that the item
        // returned before taking its place in the group.
        EXPECT_EQ(draw_group_depths()[2], 52.0f);
        EXPECT_EQ(draw_group_depths()[5], 55.0f);
        EXPECT_EQ(game_state()->objects_drawn, 0u);
    }
    // An inactive model item neither draws nor moves its group.
    Object* o = sprite_object();
    reinterpret_cast<uint8_t*>(o)[2] = 0;
    draw_item_model(o);
    EXPECT_EQ(draw_group_depths()[5], 55.0f);
}

TEST_F(Items, AFighterDrawsItsShadowThenItsSpriteUnderTheTrainingTint) {
    // Gives a tint to side 1 alone, so the body gets it just when the hook is asked with the
    // fighter's side and not with its slot.
    draw_hooks.training_cancel_tint = [](int side) { return side == 1 ? 0x80FF0000u : 0u; };
    struct Case {
        int16_t y, floor_y, shadow_y, shake;
    };
    const Case cases[] = {
        {-20, -20, -20, 0}, // on the floor: the shadow at floor_y
        {-50, -20, -10, 3}, // 30 above it: floor_y - (-30) / 3; shaking moves the body only
        {-21, -20, -20, 0}, // one above: the division goes toward 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << " " << c.floor_y);
        sprite_calls.clear();
        game_state()->objects_drawn = 0;
        // Drawing a fighter takes two depth steps from its group, so the depth is put back before
        // each case.
        draw_group_depths()[2] = 52.0f;
        Fighter* f = fighter(100, c.y, c.floor_y, c.shake);
        const uint8_t* item = reinterpret_cast<const uint8_t*>(f);
        draw_item_fighter(f);
        ASSERT_EQ(sprite_calls.size(), 2u);
        const SpriteCall& shadow = sprite_calls[0];
        const SpriteCall& body = sprite_calls[1];
        // Black with an alpha of 0x40, about a quarter; the shadow reuses the body's frame and
        // palette.
        EXPECT_EQ(shadow.colour, 0x40000000u);
        EXPECT_EQ(shadow.flash, 0u);
        EXPECT_EQ(shadow.slot, 1);
        EXPECT_EQ(shadow.frame_model, 7);
        EXPECT_EQ(shadow.palette_slot, 5);
        // The shake is part of this x: with a shake of 3 both shadow and body are placed at 103.
        // The shadow's height comes from the floor instead.
        EXPECT_EQ(shadow.translation[0], place_x(item, 100 + c.shake, c.y))
            << "the shadow keeps the body's x";
        EXPECT_EQ(shadow.translation[1], place_y(item, 100, c.shadow_y));
        EXPECT_EQ(shadow.translation[2], 52.0f);
        EXPECT_NEAR(shadow.scale_x, 3.0f, 1e-5f) << "look mark 0 doubles the x scale";
        EXPECT_EQ(body.colour, 0xFFFFFFFFu);
        EXPECT_EQ(body.flash, 0x80FF0000u) << "the side's training tint while the body is drawn";
        EXPECT_EQ(body.translation[0], place_x(item, 100 + c.shake, c.y));
        EXPECT_EQ(body.translation[1], place_y(item, 100 + c.shake, c.y));
        // One step of 1/16 nearer than the shadow, so the body covers it. The group is left one
        // step further on, at 51.875, for whatever is drawn next.
        EXPECT_EQ(body.translation[2], 52.0f - 1.0f / 16.0f);
        EXPECT_EQ(draw_group_depths()[2], 52.0f - 2.0f / 16.0f);
        EXPECT_EQ(game_state()->objects_drawn, 1u);
        EXPECT_EQ(fighter_sprite_flash, 0u);
    }
}

TEST_F(Items, ASpriteObjectDrawsWithItsBlendFactorsAndColourBytes) {
    Object* o = sprite_object();
    uint8_t* item = reinterpret_cast<uint8_t*>(o);
    put<uint32_t>(item, 60, (1u << 5) | (1u << 10)); // fade and tint
    // The order is alpha, red, green, blue. 0.5 x 255 = 127.5 is cut to 0x7F and 0.2 x 255 = 51 is
    // 0x33, while 1.2 and -0.5 both become 0xFF.
    const float colour[4] = {0.5f, 1.2f, -0.5f, 0.2f};
    memcpy(item + 120, colour, sizeof colour);
    // Sets each blend mode in turn to learn its header word, then returns to 4 and 5, so that the
    // item's own factors are seen to be set and undone by draw_item_sprite.
    draw_set_blend_mode(4, 5);
    int32_t ordinary;
    memcpy(&ordinary, gmem_poly_header_mode(), 4);
    draw_set_blend_mode(1, 0);
    int32_t own;
    memcpy(&own, gmem_poly_header_mode(), 4);
    draw_set_blend_mode(4, 5);

    draw_item_sprite(o);
    ASSERT_EQ(sprite_calls.size(), 1u);
    EXPECT_EQ(sprite_calls[0].slot, 0);
    EXPECT_EQ(sprite_calls[0].frame_model, 3);
    EXPECT_EQ(sprite_calls[0].colour, 0x7FFFFF33u) << "bytes saturated; out of range gives 255";
    EXPECT_EQ(sprite_calls[0].blend_word, own);
    int32_t after;
    memcpy(&after, gmem_poly_header_mode(), 4);
    EXPECT_EQ(after, ordinary) << "the blend factors go back to 4 and 5";
    EXPECT_EQ(sprite_calls[0].translation[2], 55.0f);
    // One sprite, one step; a fighter takes two because of its shadow.
    EXPECT_EQ(draw_group_depths()[5], 55.0f - 1.0f / 16.0f);
}

TEST_F(Items, TheBattleLayerWalksTheGroupsFromTheBackAndSetsTheirDepths) {
    DrawTable* table = reinterpret_cast<DrawTable*>(gmem_sprite3d_state());
    // The table's group sets when an item is drawn, its own draw group at which depth: this
    // fighter stands in table group 0 but carries draw group 2.
    table->entries[0][0] = fighter(100, 0, 0);
    table->counts[0] = 1;
    table->entries[5][0] = sprite_object();
    table->counts[5] = 1;
    table->counts[3] = 200; // a count past the group's 128 entries (all empty) is kept inside
    draw_layer_battle();
    // One call for the object and two for the fighter, its shadow and its body; objects_drawn
    // below counts items and so reaches 2.
    ASSERT_EQ(sprite_calls.size(), 3u);
    EXPECT_EQ(sprite_calls[0].translation[2], 73.9375f) << "group 5 first";
    EXPECT_EQ(sprite_calls[1].colour, 0x40000000u);
    EXPECT_EQ(sprite_calls[1].translation[2], 49.9375f)
        << "then group 0's fighter, at its draw group's depth";
    // The walk replaces the depths from SetUp with ones 8 apart: 49.9375 for group 2, 73.9375 for
    // group 5 and 89.9375 for group 7, which is set although nothing stands in it.
    EXPECT_EQ(draw_group_depths()[7], 89.9375f);
    EXPECT_EQ(game_state()->objects_drawn, 2u);
    EXPECT_EQ(ticks[0], 1);
    EXPECT_EQ(ticks[1], 1);
}

// Neighbouring numbers pin the edges of the ranges: 15 gives 0.5 and 16 gives 1, 138 gives 0.25,
// 139 gives 1 and 140 gives 0.25 again.
TEST_F(Items, ModelSizeFactorsFollowThePictureNumber) {
    const struct {
        uint32_t picture;
        float factor;
    } cases[] = {{0, 0.5f},    {15, 0.5f},   {16, 1.0f},   {112, 0.5f},  {114, 0.5f}, {115, 1.0f},
                 {123, 0.25f}, {138, 0.25f}, {139, 1.0f},  {140, 0.25f}, {146, 1.0f}, {177, 0.25f},
                 {194, 0.25f}, {202, 0.25f}, {213, 0.25f}, {214, 1.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(draw_item_size_factor(c.picture), c.factor) << c.picture;
}

// Adds a 128 x 128 sprite picture and a table of screen pictures to the item fixture. An entry
// gives a part count, an offset and a reference to its parts inside GameMemory.
class ScreenPictures : public Items {
  protected:
    void SetUp() override {
        Items::SetUp();
        picture(3, 1, 128.0f, 128.0f);
        // Entry 1: two parts in GameMemory at 0x900000; the second names a picture with no record.
        const ScreenPicturePart parts[2] = {
            {3, int16_t(0x8000 | 3), 32, 0, 64, 32, 64, 32, 5, 6},
            {4, 0, 0, 0, 8, 8, 8, 8, 0, 0},
        };
        // The parts are written at the offset that entry 1 refers to with GREF_BLOCK, so the
        // reference resolves to them.
        memcpy(gmem_base() + 0x900000, parts, sizeof parts);
        ScreenPicture entries[SCREEN_PICTURES] = {};
        entries[1] = {2, 0, 10, 20, GREF_BLOCK | 0x900000, 0};
        // The start lies inside the block, 40 bytes before its end, but 40000 parts run far past
        // it; checking the start address alone would not catch this.
        entries[2] = {40000, 0, 0, 0, GREF_BLOCK | (GMEM_COMMITTED - 40), 0}; // parts past the block
        ASSERT_EQ(game_data_test_fill_table(game_table_screen_pictures(), entries, sizeof entries), 1);
    }
    // An object at (100, 200) with depth 1 and an x scale of 2, which acts on the parts when bit 4
    // of the flags is set.
    static Object* screen_object(uint16_t picture, uint32_t flags) {
        uint8_t* o = gmem_object(20);
        o[2] = 1;
        put<uint16_t>(o, 160, picture);
        put<uint32_t>(o, 60, flags);
        put<float>(o, 0x48, 100.0f);
        put<float>(o, 0x4C, 200.0f);
        put<float>(o, 0x50, 1.0f);
        const float scale[3] = {2.0f, 1.0f, 1.0f};
        memcpy(o + 96, scale, sizeof scale);
        return reinterpret_cast<Object*>(o);
    }
    void TearDown() override {
        const ScreenPicture none[SCREEN_PICTURES] = {};
        // Writes an all-zero table back, so the entries made here do not outlast the test.
        game_data_test_fill_table(game_table_screen_pictures(), none, sizeof none);
        Items::TearDown();
    }
};

TEST_F(ScreenPictures, PartsAreSpritesAtTheirPlacesOnTheTextureGrid) {
    draw_screen_picture(screen_object(1, 1u << 4)); // parts scaled by the object's scale
    const std::vector<CapturedQuad> q = quads();
    ASSERT_EQ(q.size(), 1u) << "the part without a picture record draws nothing";
    const CapturedQuad& quad = q[0];
    // x = 5 x 2 + 10 + 100, y = 6 + 20 + 200; size 64 / 128 x 2 and 32 / 128 of the 128-unit
    // picture; anchored at the top-left corner.
    EXPECT_EQ(quad.v[0].x, 120.0f);
    EXPECT_EQ(quad.v[0].y, 226.0f);
    // 120 + 64 x 2 = 248: the scale doubles the part's width as well as its offset of 5. The y
    // scale is 1, so the height stays 32.
    EXPECT_EQ(quad.v[3].x, 248.0f);
    EXPECT_EQ(quad.v[3].y, 258.0f);
    // The part's depth word is 0x8003, yet it counts as 3: 1 / (3 + 1) = 0.25.
    EXPECT_EQ(quad.v[0].inverse_depth, 0.25f) << "depth 3 + the object's 1";
    // The part starts 32 texels into the 128 and is 64 wide, so u runs from 32 / 128 to 96 / 128.
    // v is flipped, so the top row is 1 and 32 rows down is 0.75.
    EXPECT_EQ(quad.v[0].u, 0.25f);
    EXPECT_EQ(quad.v[3].u, 0.75f);
    EXPECT_EQ(quad.v[0].v, 1.0f);
    EXPECT_EQ(quad.v[3].v, 0.75f);
}

TEST_F(ScreenPictures, UnknownEntriesAndPartsOutsideTheGameDataDrawNothing) {
    // Entry 0 was left zeroed and has no parts; entry 2 is the one whose parts run past the block,
    // and it must draw none of them.
    for (uint16_t picture : {0, 2, 5, 900}) {
        draw_screen_picture(screen_object(picture, 0));
        EXPECT_TRUE(quads().empty()) << picture;
    }
}

} // namespace
