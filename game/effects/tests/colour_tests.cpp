// The fighters' colour effects on hand-made graphics records with palettes: the blend functions
// on 15-bit colours, the kinds' rows, the pulse ramp and the flash by the frame counter, the
// choice and hold of a kind, the super flash's freeze, the palette loaded again when an effect
// ends, and the recoloured slot reaching the drawing's palette in the fight's own frame.
#include "game/effects/matchobj.h"
#include "game/effects/tests/effects_fixture.h"
#include "game/testkit/kit_fighter.h"
#include "runtime/objects.h"
#include "game/flow/flow.h"
#include "shell/tests/host_fixtures.h"
#include <string>
#include <vector>

namespace {

enum : uint32_t {
    GRAPHICS_HOME = 0x3F110, // the fighters' graphics records, 128 bytes a side
    PALETTES_AT = 0x1000,    // in the side's load place
    COLOUR_SET = 192,        // a colour's six palettes of 16 colours
};

// The fighter's own palette loads seen: its first palette queued into side 0's slot (the
// block pending with the fighter's own colour), the block's mark cleared to see the next.
int g_palette_loads;
void count_loads(uint16_t own) {
    PaletteBlock* b = &game_palette_blocks()[0];
    if (b->pending && b->colours[1] == (own | 0x8000)) {
        ++g_palette_loads;
        b->pending = 0;
    }
}

class ColourEffects : public EffectsTest {
  protected:
    void SetUp() override {
        EffectsTest::SetUp();
        g_palette_loads = 0;
        for (int side = 0; side < 2; ++side)
            give_palettes(side, 0x8000 | 10 << 10 | 20 << 5 | 4);
    }
    // Side's fighter, active, with a graphics record whose palettes entry holds two colours of
    // six palettes; colour 1 in use, every colour but 0 of its palettes the given one (the
    // second palette one less).
    static void give_palettes(int side, uint16_t colour) {
        FighterView* f = fighter(side);
        f->active = 1;
        f->side = uint8_t(side);
        f->character = 10;
        f->colour_in_use = 1;
        f->palette_slot = int16_t(side ? 8 : 0);
        uint8_t* graphics = gmem_base() + GRAPHICS_HOME + 128 * side;
        // In the side's first fighter file, where the engine's palette load finds them.
        uint8_t* palettes = gmem_fighter_load_spot(side) + PALETTES_AT;
        memcpy(graphics + 16, &palettes, sizeof palettes);
        f->graphics = graphics;
        uint16_t* set = reinterpret_cast<uint16_t*>(palettes + COLOUR_SET);
        for (int c = 0; c < 96; ++c)
            set[c] = c % 16 == 0 ? 0 : uint16_t(c >= 48 ? colour - 1 : colour);
    }
    // gmem_colour_ramp_state: the frame counter, then a side's current, previous, held and
    // asked kinds.
    struct ColourRampView {
        uint8_t* p;
        int32_t frames() const {
            int32_t n;
            memcpy(&n, p, 4);
            return n;
        }
        void set_frames(int32_t n) { memcpy(p, &n, 4); }
        uint8_t& current(int side) { return p[4 + 4 * side]; }
        uint8_t& held(int side) { return p[6 + 4 * side]; }
        uint8_t& asked(int side) { return p[7 + 4 * side]; }
    };
    static ColourRampView ramp() { return ColourRampView{gmem_colour_ramp_state()}; }
    static PaletteBlock* block(int slot) { return &game_palette_blocks()[slot]; }
    // Colours 1-15 of a slot all the same: that colour, else -1.
    static int32_t every_colour(int slot) {
        const uint16_t first = block(slot)->colours[1];
        for (int c = 2; c < 16; ++c)
            if (block(slot)->colours[c] != first) return -1;
        return first;
    }
};

TEST_F(ColourEffects, TheBlendFunctionsOnFifteenBitColours) {
    // P: channels (high, middle, low) 10, 20, 4, lightness 34 / 3; E: 16, 8, 30.
    const uint16_t p = 0x8000 | 10 << 10 | 20 << 5 | 4, e = 0x8000 | 16 << 10 | 8 << 5 | 30;
    const struct {
        int32_t blend;
        uint16_t expected;
    } cases[] = {
        {0, 0x8000 | 21 << 10 | 16 << 5 | 30}, // shade: e + (31 - e) x L / 31
        {1, 0x8000 | 5 << 10 | 2 << 5 | 10},   // dim: e x L / 31
        {2, 0x8000 | 13 << 10 | 9 << 5 | 20},  // half and half of the two, each cut first
        {3, 0x8000 | 5 << 10 | 5 << 5 | 3},    // multiply: p / 31 x e
        {4, 0x8000 | 20 << 10 | 22 << 5 | 30}, // screen: e + (31 - e) x p / 31
        {5, 0x8000 | (0x7FFF - (p & 0x7FFF))}, // invert
        {6, 0x8000 | 10 << 10 | 13 << 5 | 4},  // tint: L + (p - L) / 31 x e
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchobj_blend_colour(c.blend, p, e), c.expected) << "blend " << c.blend;
    EXPECT_EQ(matchobj_blend_colour(0, p, 0x8000), 0x8000 | 11 << 10 | 11 << 5 | 11)
        << "shade with black: P's grey";
    EXPECT_EQ(matchobj_blend_colour(5, 0x8000, 0), 0xFFFF);
}

TEST_F(ColourEffects, TheKindsWithWhiteAndBlackTurnEveryColourAndTheHeadIsMarked) {
    const struct {
        int32_t kind;
        int32_t colour;
    } cases[] = {{8, 0xFFFF}, {12, 0xFFFF}, {11, 0x8000}, {13, 0x8000}};
    for (const auto& c : cases) {
        memset(block(0), 0, sizeof(PaletteBlock));
        block(0)->colours[0] = 0x1234;
        matchobj_colour_apply(fighter_record(0), c.kind);
        EXPECT_EQ(every_colour(0), c.colour) << "kind " << c.kind;
        EXPECT_EQ(block(0)->colours[0], 0) << "colour 0 stays 0";
        EXPECT_EQ(block(0)->pending, 1) << "head byte 8";
        EXPECT_EQ(every_colour(1), 0) << "no second palette for fighter 10";
    }
    // A fighter with a second palette recolours the slot after its own from its second half.
    fighter(0)->character = 8;
    matchobj_colour_apply(fighter_record(0), 1); // multiply by 0xC080: high 16, middle 4
    const uint16_t p = 0x8000 | 10 << 10 | 20 << 5 | 4;
    EXPECT_EQ(every_colour(0), matchobj_blend_colour(3, p, 0xC080));
    EXPECT_EQ(every_colour(1), matchobj_blend_colour(3, uint16_t(p - 1), 0xC080));
    EXPECT_EQ(block(1)->pending, 1);
}

TEST_F(ColourEffects, ThePulseRampAndTheFlashFollowTheFrameCounter) {
    // White under multiply and black under screen give the effect colour itself.
    give_palettes(0, 0xFFFF);
    give_palettes(1, 0x8000);
    fighter(0)->max_mode = 1;
    fighter(0)->groove = 5; // kind 9: the pulse ramp
    fighter(1)->max_mode = 1;
    fighter(1)->groove = 4; // kind 10: the two-colour flash
    const struct {
        int32_t n; // the counter after the frame's rise
        uint16_t pulse, flash;
    } cases[] = {
        {1, 0x8000 | 28 << 10 | 9 << 5 | 7, 0xB184},     {10, 0x8000 | 28 << 10 | 12 << 5 | 10, 0x8000},
        {39, 0x8000 | 28 << 10 | 20 << 5 | 18, 0xB184},  {40, 0x8000 | 28 << 10 | 21 << 5 | 19, 0x8000},
        {79, 0x8000 | 28 << 10 | 10 << 5 | 8, 0x8000},   {80, 0x8000 | 28 << 10 | 9 << 5 | 7, 0xB184},
        {127, 0x8000 | 28 << 10 | 19 << 5 | 17, 0x8000},
    };
    for (const auto& c : cases) {
        ramp().set_frames(c.n - 1);
        matchobj_colour_effects();
        EXPECT_EQ(ramp().frames(), c.n);
        EXPECT_EQ(every_colour(0), c.pulse) << "pulse at " << c.n;
        EXPECT_EQ(every_colour(8), c.flash) << "flash at " << c.n;
    }
}

TEST_F(ColourEffects, TheKindAskedForByTheFightersState) {
    const struct {
        uint8_t shown;
        uint8_t counter_hit;
        int8_t parry;
        uint8_t guard_counter;
        int16_t max_mode;
        int8_t groove;
        uint8_t kind, hold;
    } cases[] = {
        {5, 1, 1, 1, 1, 5, 11, 0}, {0, 1, 1, 1, 1, 5, 5, 4},  {3, 0, 1, 1, 1, 5, 3, 0},
        {0, 0, 1, 1, 1, 5, 6, 6},  {7, 0, -1, 1, 1, 5, 7, 8}, {0, 0, 0, 1, 1, 5, 13, 8},
        {0, 0, 0, 0, 1, 5, 9, 0},  {0, 0, 0, 0, 1, 4, 10, 0}, {0, 0, 0, 0, 1, 3, 0, 0},
        {6, 0, 0, 0, 1, 5, 12, 0}, {6, 0, 0, 0, 0, 0, 12, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.shown) << " " << int(c.counter_hit) << " " << int(c.parry) << " "
                     << int(c.guard_counter) << " " << c.max_mode << " " << int(c.groove));
        memset(gmem_colour_ramp_state(), 0, 12);
        FighterView* f = fighter(0);
        f->stun_effect_shown = c.shown;
        f->counter_hit = c.counter_hit;
        f->parry_award = c.parry;
        f->guard_counter_mark = c.guard_counter;
        f->max_mode = c.max_mode;
        f->groove = c.groove;
        matchobj_colour_effects();
        EXPECT_EQ(ramp().asked(0), c.kind);
        EXPECT_EQ(ramp().current(0), c.kind);
        EXPECT_EQ(ramp().held(0), c.hold);
        EXPECT_EQ(f->parry_award, c.parry) << "kept outside the attract demo";
    }
    // In the attract demo the parry award is cleared once shown.
    game()->mode_flags = 64;
    fighter(0)->stun_effect_shown = 0;
    fighter(0)->counter_hit = 0;
    fighter(0)->parry_award = -1;
    memset(gmem_colour_ramp_state(), 0, 12);
    matchobj_colour_effects();
    EXPECT_EQ(ramp().current(0), 7);
    EXPECT_EQ(fighter(0)->parry_award, 0);
}

TEST_F(ColourEffects, ACounterHitShowsKindFiveForFiveFramesWhateverElseIsAsked) {
    const uint16_t p = 0x8000 | 10 << 10 | 20 << 5 | 4;
    const int32_t kind5 = matchobj_blend_colour(4, p, 0xC210);
    matchobj_random_reset(); // a state that every draw moves
    const uint16_t mark = random_mark();
    fighter(0)->counter_hit = 1;
    matchobj_colour_effects();
    EXPECT_EQ(every_colour(0), kind5);
    fighter(0)->counter_hit = 0;
    fighter(0)->stun_effect_shown = 2; // kind 2 asked from now on
    for (int frame = 2; frame <= 5; ++frame) {
        memset(block(0), 0, sizeof(PaletteBlock));
        matchobj_colour_effects();
        EXPECT_EQ(ramp().current(0), 5) << frame;
        EXPECT_EQ(ramp().asked(0), 2) << frame;
        EXPECT_EQ(every_colour(0), kind5) << frame;
    }
    matchobj_colour_effects();
    EXPECT_EQ(ramp().current(0), 2) << "the sixth frame shows what is asked";
    EXPECT_EQ(every_colour(0), matchobj_blend_colour(2, p, 0xA010));
    // Stunned (shown 5) takes over at once, even inside a hold.
    fighter(0)->counter_hit = 1;
    matchobj_colour_effects();
    fighter(0)->stun_effect_shown = 5;
    matchobj_colour_effects();
    EXPECT_EQ(ramp().current(0), 11);
    EXPECT_EQ(every_colour(0), 0x8000);
    EXPECT_EQ(draws_since(mark), 0) << "the colour effects draw no numbers";
}

TEST_F(ColourEffects, TheOpponentsSuperFlashFreezesTheChoiceAndThePalettes) {
    fighter(0)->stun_effect_shown = 1;
    matchobj_colour_effects();
    const PaletteBlock before = *block(0);
    const std::vector<uint8_t> ramp_before(gmem_colour_ramp_state() + 4, gmem_colour_ramp_state() + 8);
    fighter(1)->super_flash = 1;
    fighter(0)->stun_effect_shown = 0;
    fighter(0)->counter_hit = 1;
    block(0)->pending = 0;
    for (int frame = 0; frame < 3; ++frame)
        matchobj_colour_effects();
    EXPECT_EQ(ramp().current(0), 1);
    EXPECT_EQ(ramp().asked(0), 1) << "no kind asked for";
    EXPECT_EQ(block(0)->pending, 0) << "the palette left as it is";
    EXPECT_EQ(memcmp(block(0)->colours, before.colours, sizeof before.colours), 0);
    EXPECT_EQ(g_palette_loads, 0);
    EXPECT_EQ(ramp().frames(), 4) << "the counter still runs";
    // An inactive fighter is left alone the same way.
    fighter(1)->super_flash = 0;
    fighter(0)->active = 0;
    matchobj_colour_effects();
    EXPECT_EQ(block(0)->pending, 0);
}

TEST_F(ColourEffects, TheFightersOwnPaletteIsLoadedOnceWhenAnEffectEnds) {
    const uint16_t own = 0x8000 | 10 << 10 | 20 << 5 | 4;
    auto step = [own] {
        matchobj_colour_effects();
        count_loads(own);
    };
    fighter(0)->stun_effect_shown = 3;
    for (int n = 0; n < 4; ++n)
        step();
    EXPECT_EQ(g_palette_loads, 0);
    fighter(0)->stun_effect_shown = 0;
    for (int n = 0; n < 5; ++n)
        step();
    EXPECT_EQ(g_palette_loads, 1);
    // A held kind ends when its hold does: parry 6 frames, then one load.
    fighter(0)->parry_award = 1;
    step();
    fighter(0)->parry_award = 0;
    for (int n = 0; n < 6; ++n)
        step();
    EXPECT_EQ(g_palette_loads, 1) << "held for six frames after the first";
    step();
    EXPECT_EQ(g_palette_loads, 2);
}

TEST_F(ColourEffects, AStoredKindPastTheTableRecoloursNothing) {
    LogReader log;
    ramp().current(0) = 200; // only a restored state holds such a kind
    ramp().held(0) = 3;
    for (int frame = 0; frame < 3; ++frame)
        matchobj_colour_effects();
    EXPECT_EQ(block(0)->pending, 0);
    EXPECT_EQ(every_colour(0), 0);
    EXPECT_EQ(log.count("colour effects: no effect kind 200"), 1);
    matchobj_colour_effects();
    count_loads(0x8000 | 10 << 10 | 20 << 5 | 4);
    EXPECT_EQ(ramp().current(0), 0) << "the hold ran out: the kind asked for";
    EXPECT_EQ(g_palette_loads, 1) << "and the own palette loaded";
}

// Through the fight's frame: the recoloured slot reaches the drawing's palette staging in the
// same frame, by the runtime's upload of pending palette blocks.
TEST_F(ColourEffects, TheRecolouredSlotReachesTheDrawingsPaletteInTheSameFrame) {
    kit_run_frames(7);
    GameStateView* g = game();
    g->mode_flags = MODE_FLAGS_GAME;
    const uint8_t fight[4] = {2, 1, 2, 2};
    memcpy(g->mode, fight, 4);
    memset(g->phase, 0, 4);
    g->phase[0] = 4;
    g->time_limit = 1;
    g->clock_speed = 1;
    g->players_in = g->players_entered = 1;
    for (int side = 0; side < 2; ++side) {
        obj_fighter_reset(side);
        kit_load_fighter(side, kit_fighter_standard(10)); // spawned: the fight's frame stands it
        give_palettes(side, 0x8000 | 10 << 10 | 20 << 5 | 4);
        fighter(side)->health = fighter(side)->max_health = 12000;
        fighter(side)->team_size = 1;
    }
    block(8)->number = 5; // slot 8 (side 1) goes to the drawing's palette 5
    block(8)->entries = 16;
    fighter(1)->stun_effect_shown = 5; // multiply by black
    kit_run_frames(1);
    EXPECT_EQ(ramp().frames(), 1) << "one fight frame";
    EXPECT_EQ(block(8)->pending, 0) << "sent";
    const uint8_t* staging = gmem_palette_entries() + 4 * 5 * 16;
    for (int c = 0; c < 16; ++c) {
        uint16_t colour;
        memcpy(&colour, staging + 4 * c, 2);
        EXPECT_EQ(colour, c ? 0x8000 : 0) << "colour " << c;
    }
}

} // namespace
