// The game flow's drawing helpers.
#include "game/flow/flow.h"
#include "draw/front_end.h"
#include "runtime/gmem.h"
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

namespace {

// The context is reached through a pointer stored as 8 bytes in game memory, so the test writes
// that place with memcpy, first null and then a local context.
TEST(FlowDraw, TheTextBlendGoesIntoTheSpriteContextThroughItsTable) {
    ASSERT_EQ(gmem_reserve(), 1);
    PolygonContext context = {};
    PolygonContext* pointer = nullptr;
    memcpy(gmem_strip_context_place(), &pointer, 8);
    draw_set_text_blend(1); // no context yet: nothing
    pointer = &context;
    memcpy(gmem_strip_context_place(), &pointer, 8);
    draw_set_text_blend(1);
    EXPECT_EQ(context.filter, 1);
    draw_set_text_blend(0);
    EXPECT_EQ(context.filter, 0);
    draw_set_text_blend(9); // past the table: its last entry
    EXPECT_EQ(context.filter, 3);
    // The context is a local variable; the stored pointer must not outlive it.
    memset(gmem_strip_context_place(), 0, 8);
}

// Bits 0-1 of the flags hold the horizontal anchor, bits 2-3 the vertical. Anchor 1 starts at the
// position and 2 centres on it. Anchor 0 starts half a size further, x 110 for flags 4, unless all
// are clear.
TEST(FlowDraw, SpriteCornersByAnchorAndTurn) {
    struct CornerCase {
        uint32_t flags;
        float sine, cosine;
        float x[4], y[4];
    };
    // Position (100, 50), half sizes 10 x 5.
    const CornerCase cases[] = {
        {0x0, 0, 1, {100, 120, 120, 100}, {50, 50, 60, 60}}, // all clear: the top-left corner
        {0x5, 0, 1, {100, 120, 120, 100}, {50, 50, 60, 60}}, // anchors 1 and 1
        {0xA, 0, 1, {90, 110, 110, 90}, {45, 45, 55, 55}},   // anchors 2 and 2: centred
        {0x4, 0, 1, {110, 130, 130, 110}, {50, 50, 60, 60}}, // horizontal 0, vertical 1
        {0xA, 1, 0, {95, 95, 105, 105}, {60, 40, 40, 60}},   // centred, a quarter turn
    };
    for (const CornerCase& k : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << k.flags << " sine " << k.sine);
        SpriteRequest request = {};
        request.x = 100;
        request.y = 50;
        request.flags = k.flags;
        float x[4], y[4];
        // In the quarter turn, corner (-10, -5) from the centre becomes (-5, 10), which gives (95,
        // 60).
        sprite_corners(&request, 10, 5, k.sine, k.cosine, x, y);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(x[i], k.x[i]) << i;
            EXPECT_EQ(y[i], k.y[i]) << i;
        }
    }
}

// Each channel is multiplied by 255 and cut to a whole number, so 0.5 gives 127, or 7F. The plain
// form lets an out-of-range channel spill into its neighbours; the clamped one turns it into FF.
TEST(FlowDraw, ColourPacking) {
    struct PackCase {
        float a, r, g, b;
        uint32_t plain, clamped;
    };
    const PackCase cases[] = {
        {1.0f, 0.5f, 0.25f, 0.0f, 0xFF7F3F00, 0xFF7F3F00},
        {1.0f, 0.0f, 0.0f, -0.1f, 0xFFFFFFE7, 0xFF0000FF}, // -25 spills into every byte above it
        {0.0f, 1.2f, 0.0f, 0.0f, 0x01320000, 0x00FF0000},  // 306 carries into alpha
        {NAN, 0.0f, 0.0f, 0.0f, 0x00000000, 0xFF000000},
    };
    for (const PackCase& k : cases) {
        SCOPED_TRACE(testing::Message() << k.a << " " << k.r << " " << k.g << " " << k.b);
        EXPECT_EQ(draw_colour_from_floats(k.a, k.r, k.g, k.b), k.plain);
        EXPECT_EQ(colour_pack(k.a, k.r, k.g, k.b), k.clamped);
    }
}

// A result outside 0 to 255 becomes 255, even a negative one: -0.1 gives -25 and so 255, not 0. In
// range the fraction is dropped: 0.99 gives 252.45 and so 252.
TEST(FlowDraw, ChannelBytes) {
    const struct {
        float f;
        uint32_t byte;
    } cases[] = {{1.0f, 255},    {0.5f, 127},
                 {0.0f, 0},      {-0.1f, 255},
                 {1.004f, 255},  {NAN, 255},
                 {1.0e10f, 255}, {9.0e6f, 255},
                 {0.99f, 252},   {2147483648.0f / 255.0f, 255}}; // 2^31 taken modulo 2^32: negative
    for (const auto& k : cases)
        EXPECT_EQ(colour_channel_byte(k.f), k.byte) << k.f;
}

} // namespace
