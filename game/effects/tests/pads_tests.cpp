// The players' pads into the game: the host's words through the frame's pad step into the Pad
// and PadPort records (the game's layout, the stick's octants, Start in a fight, the edges, a
// port that is gone), the frame's counters, the binding, and the players' button layouts.
#include "game/effects/matchobj.h"
#include "game/effects/tests/effects_fixture.h"
#include "game/flow/flow.h"
#include "game/effects/effects_hooks.h"
#include "runtime/game_tables.h"
#include "shell/host.h"
#include "shell/tests/host_fixtures.h"
#include <string>
#include <vector>

namespace {

// There are two ways in: pad_frame() sends host words through the whole step, while tests that
// need a stick position or a missing port call game_pad_port_update() directly.
class Pads : public EffectsTest {
  protected:
    // One frame's pad step as the frame entry runs it: the host's words reshaped, then the
    // game's pads.
    static void pad_frame(uint32_t player0, uint32_t player1 = 0) {
        host_pad_words.frame_input[0] = player0;
        host_pad_words.frame_input[1] = player1;
        // The host's words must be reshaped first, since game_pad_frame() works on what this call
        // leaves; the other way round each frame would see the input of the frame before.
        host_pads_to_game();
        game_pad_frame();
    }
    // The records are 4 bytes apart, and the pointer goes into game memory itself, so it shows
    // later updates without being fetched again.
    static PadPort* port(int i) { return reinterpret_cast<PadPort*>(gmem_pad_ports() + 4 * i); }
    static void fight_for(uint8_t players_in) {
        // These four mode bytes together count as a fight; the taunt test leaves it by changing
        // only the last one. players_in has one bit per side, so 1 means side 0 alone.
        const uint8_t mode[4] = {2, 1, 2, 2};
        memcpy(game()->mode, mode, 4);
        game()->players_in = players_in;
    }
};

TEST_F(Pads, ThePortsButtonsInTheGamesLayout) {
    // The taunt rule is taken out so that the start bit 0x8 can only become 0x8000.
    port_rules = RULES_ORDINARY & ~RULE_TAUNT_BUTTON;
    const struct {
        uint32_t input; // the frame loop's word (the console pad's bits)
        uint16_t held;
    } cases[] = {
        {0x10, 0x0001},         {0x20, 0x0002},  {0x40, 0x0004},  {0x80, 0x0008},  {0x4, 0x0010},
        {0x2, 0x0020},          {0x1, 0x0040},   {0x400, 0x0100}, {0x200, 0x0200}, {0x100, 0x0400},
        {0x8, 0x8000},          {0x800, 0x0000}, // the second start button only under run flag 0x10
        {0x50 | 0x401, 0x0145},
    };
    for (const auto& c : cases) {
        pad_frame(c.input);
        EXPECT_EQ(pad(0)->held, c.held) << std::hex << c.input;
    }
    // 0x100 becomes 0x400 and 0x1 becomes 0x40, the two heavy attacks, which also set the triggers
    // to their full value.
    pad_frame(0x100 | 0x1);
    EXPECT_EQ(pad(0)->left_trigger, 255) << "heavy punch: the left trigger";
    EXPECT_EQ(pad(0)->right_trigger, 255) << "heavy kick: the right trigger";
    EXPECT_EQ(port(0)->connected, 1);
    EXPECT_EQ(port(0)->six_buttons, 0) << "the host reports the console pad's layout";
    EXPECT_EQ(port(2)->connected, 0);
    EXPECT_EQ(port(3)->was_connected, 0);
}

TEST_F(Pads, StartIsTheTauntInAFightUnderRunFlagSixteen) {
    port_rules = RULES_ORDINARY; // RULE_TAUNT_BUTTON
    fight_for(1);
    pad_frame(0x8, 0x8);
    EXPECT_EQ(pad(0)->held, 0x4000) << "Start in a fight: 0x4000 and not 0x8000";
    EXPECT_EQ(pad(1)->held, 0x8000) << "side 1 is not in the fight (players_in)";
    pad_frame(0x800);
    EXPECT_EQ(pad(0)->held, 0x8000) << "the second start button is Start in a fight";
    // One mode byte is enough to leave the fight, and then both start buttons give 0x8000.
    game()->mode[3] = 1;
    pad_frame(0x8);
    EXPECT_EQ(pad(0)->held, 0x8000) << "outside a fight";
    pad_frame(0x800);
    EXPECT_EQ(pad(0)->held, 0x8000);
    port_rules = RULES_ORDINARY & ~RULE_TAUNT_BUTTON;
    fight_for(1);
    pad_frame(0x8);
    EXPECT_EQ(pad(0)->held, 0x8000) << "without the flag Start is Start";
}

TEST_F(Pads, AButtonHeldTwoFramesIsPressedOnTheFirstAndReleasedAfter) {
    const uint32_t inputs[4] = {0x400, 0x400, 0, 0};
    const uint16_t pressed[4] = {0x100, 0, 0, 0}, released[4] = {0, 0, 0x100, 0};
    for (int frame = 0; frame < 4; ++frame) {
        pad_frame(inputs[frame]);
        EXPECT_EQ(pad(0)->pressed, pressed[frame]) << frame;
        EXPECT_EQ(pad(0)->released, released[frame]) << frame;
        // The held-before word runs one frame behind: 0, 0x100, 0x100, 0. On frame 2 it still has
        // the button while held does not, and that difference is the release.
        EXPECT_EQ(pad(0)->held_before, frame == 0 || frame == 3 ? 0 : 0x100) << frame;
    }
}

TEST_F(Pads, ThePadsFrameCountsTheRefreshesAndTheTwoFrameWords) {
    const uint32_t refreshes = game()->refreshes;
    // The starting values 2 and 5 differ so that the two counters can't be mistaken for each
    // other, and 2 is small enough to reach 0 within three calls.
    const uint32_t words[2] = {2, 5};
    memcpy(gmem_frame_words(), words, 8);
    EXPECT_EQ(game_pad_frame(), 0);
    uint32_t after[2];
    memcpy(after, gmem_frame_words(), 8);
    EXPECT_EQ(game()->refreshes, refreshes + 1);
    EXPECT_EQ(after[0], 1u) << "the first counts down";
    EXPECT_EQ(after[1], 6u) << "the second counts up";
    // The second of these calls finds the first word already at 0 and must not wrap it to the
    // largest value.
    game_pad_frame();
    game_pad_frame();
    memcpy(after, gmem_frame_words(), 8);
    EXPECT_EQ(after[0], 0u) << "and stays at 0";
    EXPECT_EQ(game()->refreshes, refreshes + 3);
}

TEST_F(Pads, TheFrameEntryReadsThePadsBeforeTheFiber) {
    // Through the kit's driver: Start held on loop frames 2 and 3.
    kit_run_frames(2);
    const uint32_t refreshes = game()->refreshes;
    static const KitPadScript start = [](uint64_t frame) {
        KitPads pads = {{0, 0}};
        if (frame == 2 || frame == 3) pads.player[0] = 0x8;
        return pads;
    };
    // Frame numbers go on across the calls: the first run took frames 0 and 1, so this is frame 2,
    // where Start goes down. The two frames after it are 3, still held, and 4, the release.
    kit_run_frames(1, start);
    EXPECT_EQ(game()->refreshes, refreshes + 1);
    EXPECT_EQ(pad(0)->pressed, 0x8000);
    kit_run_frames(2, start);
    EXPECT_EQ(pad(0)->released, 0x8000);
    EXPECT_EQ(game()->refreshes, refreshes + 3);
}

TEST_F(Pads, TheSticksOctantBeyondARadiusOfEightyUnlessTheDpadIsHeld) {
    // The stick counts only when x*x + y*y is more than 6400. Octants go from +y towards +x, and a
    // diagonal joins two direction bits: 60, 60 gives 7200 and 2 | 8 = 10. In the last case the
    // two squares add up to 2147483648, one more than a signed 32-bit number can hold.
    const struct {
        int16_t x, y;
        uint32_t word;
        uint16_t held;
    } cases[] = {
        {50, 50, 0, 0},         // 5000: inside the radius
        {80, 0, 0, 0},          // 6400: not beyond it
        {60, 60, 0, 10},        // 7200: the octant of 45 degrees: stick_directions[1]
        {0, 100, 0, 2},         // along +y: octant 0
        {100, 0, 0, 8},         // along +x: octant 2
        {-100, 0, 0, 4},        // octant 6
        {0, -100, 0, 1},        // octant 4
        {-70, -70, 0, 5},       // octant 5
        {60, 60, 1u << 4, 1},   // the d-pad's up hides the stick
        {-32768, -32768, 0, 5}, // no overflow in the radius
    };
    for (const auto& c : cases) {
        const GamePadReading reading = {c.word, c.x, c.y, 1};
        game_pad_port_update(0, &reading);
        EXPECT_EQ(pad(0)->held, c.held) << c.x << ", " << c.y;
        // The raw stick position is stored in every case, even inside the radius or when the d-pad
        // decides the direction. The cast brings back the sign for the comparison.
        EXPECT_EQ(int16_t(pad(0)->stick_x), c.x);
        EXPECT_EQ(int16_t(pad(0)->stick_y), c.y);
    }
    // The last field of the reading is the one that sets this flag, unlike the host's own words,
    // which leave it 0.
    EXPECT_EQ(port(0)->six_buttons, 1);
}

TEST_F(Pads, APortThatIsGoneRepeatsItsReleasedWord) {
    GamePadReading reading = {1u << 10, 5, 6, 1};
    game_pad_port_update(1, &reading);
    // Bit 10 stays held while bit 22 is added. Bit 22 is reported by matchobj_pad_extra() and not
    // as one of the held buttons.
    reading.word = (1u << 10) | (1u << 22);
    game_pad_port_update(1, &reading);
    EXPECT_EQ(matchobj_pad_extra(1), 1);
    EXPECT_EQ(matchobj_pad_extra(3), 1) << "side & 1";
    for (int frame = 0; frame < 3; ++frame) {
        game_pad_port_update(1, nullptr);
        EXPECT_EQ(pad(1)->held, 0);
        // Without a reading, held goes to 0 but held_before keeps 0x100, so the same release comes
        // out each frame and not just once.
        EXPECT_EQ(pad(1)->released, 0x100) << "frame " << frame << ": the held-before word stays";
        EXPECT_EQ(pad(1)->stick_x, 0);
        EXPECT_EQ(port(1)->connected, 0);
        // was_connected follows connected by one update, so it is 1 only in the first frame
        // without a reading.
        EXPECT_EQ(port(1)->was_connected, frame == 0 ? 1 : 0);
        EXPECT_EQ(matchobj_pad_extra(1), 0);
    }
    reading.word = 0;
    game_pad_port_update(1, &reading);
    EXPECT_EQ(pad(1)->released, 0) << "connected again: the word is its own";
}

TEST_F(Pads, BindingTheFightersToTheirPads) {
    // The counter is static so that the lambda can reach it without a capture. It is set to 0
    // separately because a static keeps its value if the test runs again in the same process.
    static int hooks;
    hooks = 0;
    effects_hooks.training_pad_step = [] { hooks++; };
    game()->play_mode = 0;
    game_bind_pads();
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(fighter(side)->console_pad, pad(side));
        // Pads 0 and 1 hold the buttons as the console pad gives them; pads 4 and 5 hold them
        // after the player's layout, and those are the ones a fighter is bound to.
        EXPECT_EQ(fighter(side)->pad, pad(side + 4));
    }
    EXPECT_EQ(hooks, 0) << "no training hook outside training";
    game()->play_mode = 3;
    game_bind_pads();
    EXPECT_EQ(hooks, 1) << "the training's pad hook";
    pad(4)->held = 7;
    pad(5)->held = 9;
    pad(5)->pressed = 3;
    game_clear_assigned_pads();
    EXPECT_EQ(pad(4)->held, 0);
    EXPECT_EQ(pad(5)->held, 0);
    EXPECT_EQ(pad(5)->pressed, 3) << "the held words only";
}

// ---- The button layouts.

class ButtonMapping : public Pads {
  protected:
    // Player i's layout: the indexes of the buttons 0x100, 0x200, 0x400, 0x10, 0x20, 0x40.
    static void layout(int i, std::initializer_list<uint16_t> indexes) {
        // A list shorter than six leaves the remaining buttons on index 0; a longer one would
        // write past the row.
        uint16_t row[6] = {};
        int k = 0;
        for (uint16_t n : indexes)
            row[k++] = n;
        // The layouts begin at byte 32 of the settings, 16 bytes per player, of which the six
        // indexes fill 12.
        memcpy(gmem_settings() + 32 + 16 * i, row, sizeof row);
    }
    static uint16_t mapped(int i, uint16_t held) {
        pad(i)->held = held;
        pad_map_buttons(i);
        return pad(i + 4)->held;
    }
};

TEST_F(ButtonMapping, EveryMaskOfTheTable) {
    const uint16_t masks[12] = {0x0100, 0x0200, 0x0400, 0x0010, 0x0020, 0x0040,
                                0x0700, 0x0070, 0x0110, 0x0220, 0x0440, 0x8010};
    for (uint16_t index = 0; index < 12; ++index) {
        // The index under test sits in the last place, which belongs to button 0x40, so holding
        // that button alone returns the mask of that index.
        layout(1, {0, 1, 2, 3, 4, index});
        EXPECT_EQ(mapped(1, 0x40), masks[index]) << "layout index " << index;
    }
    layout(0, {6, 1, 2, 3, 4, 5});
    EXPECT_EQ(mapped(0, 0x100), 0x700) << "one button presses all three punches";
}

TEST_F(ButtonMapping, DirectionsAndStartPassTheTauntOnlyUnderRunFlagSixteen) {
    layout(0, {0, 1, 2, 3, 4, 5});
    port_rules = RULES_ORDINARY & ~RULE_TAUNT_BUTTON;
    // 0x800F is Start with the four directions, which pass straight through. 0x0800 is dropped
    // under either rule, while 0x4000 is added only under the taunt rule, which makes 0xC00F.
    EXPECT_EQ(mapped(0, 0x800F | 0x4000 | 0x0800), 0x800F);
    port_rules = RULES_ORDINARY;
    EXPECT_EQ(mapped(0, 0x800F | 0x4000 | 0x0800), 0xC00F);
}

TEST_F(ButtonMapping, TwoButtonsOnOneMaskAndTheEdges) {
    layout(0, {0, 0, 2, 3, 4, 5}); // light and medium punch both light punch
    EXPECT_EQ(mapped(0, 0x100 | 0x200), 0x100);
    EXPECT_EQ(pad(4)->pressed, 0x100);
    // Pressed and released are worked out from the mapped word, not from the console pad's: 0x200
    // alone still maps to 0x100, so there is no edge until both buttons are up.
    EXPECT_EQ(mapped(0, 0x200), 0x100) << "releasing one keeps the game button held";
    EXPECT_EQ(pad(4)->released, 0);
    EXPECT_EQ(pad(4)->pressed, 0);
    EXPECT_EQ(pad(4)->held_before, 0x100);
    EXPECT_EQ(mapped(0, 0), 0);
    EXPECT_EQ(pad(4)->released, 0x100);
    // The button-bits record: each attack button's bit as held, then a zero word.
    uint8_t* bits = gmem_pad_button_bits(0);
    // The 0xEE filling makes a zero that was written differ from a byte that was never touched.
    memset(bits, 0xEE, 16);
    mapped(0, 0x100 | 0x40 | 0x1);
    // One word per attack button in layout order, so 0x100 comes first and 0x40 last. The
    // direction 0x1 has no place here.
    const uint16_t expected[6] = {0x100, 0, 0, 0, 0, 0x40};
    EXPECT_EQ(memcmp(bits, expected, 12), 0);
    const uint8_t zero[4] = {};
    EXPECT_EQ(memcmp(bits + 12, zero, 4), 0);
}

TEST_F(ButtonMapping, ALayoutIndexPastTheMasksGivesNothing) {
    LogReader log;
    // There are 12 masks, so 12 is the first index past them and 0xFFFF the largest possible. Of
    // the three buttons held, only the one with index 2 still gives its 0x400.
    layout(0, {12, 0xFFFF, 2, 3, 4, 5});
    EXPECT_EQ(mapped(0, 0x100 | 0x200 | 0x400), 0x400);
    EXPECT_LE(log.count("pads: no button layout"), 1);
    pad_map_buttons(2);
    EXPECT_EQ(pad(6)->held, 0) << "no third player";
}

} // namespace
