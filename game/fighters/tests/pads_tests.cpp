// The pads read into the three button records, the human control step's flags and the game
// speed's counters.
#include "game/fighters/tests/fighter_fixture.h"
#include "game/testkit/kit_fight.h"

namespace {

// The six words of a button record.
struct Words {
    // Six 16-bit words, 12 bytes, filled by a plain memcpy from a record's uint32_t storage, so
    // their order here must match the order in memory.
    uint16_t held, held_before, pressed, pressed_before, released, changed;
};

// Two fighters with a pad each, so one side can be read without touching the other.
class FighterPads : public FighterTest {
  protected:
    void SetUp() override {
        FighterTest::SetUp();
        reset_records();
        kit_load_fighter(0, kit_fighter_standard(3));
        kit_load_fighter(1, kit_fighter_standard(12));
        for (int side = 0; side < 2; ++side)
            fighter(side)->pad = pad(side);
    }
    static Pad* pad(int side) { return reinterpret_cast<Pad*>(gmem_pad(4 + side)); }
    static Words words(const uint32_t* record) {
        Words w;
        memcpy(&w, record, sizeof w);
        return w;
    }
    // One frame of the pad reading with the pad held so.
    void read(int side, uint16_t held) {
        // The edges come from what the record held before, so every call counts as one more frame:
        // the same word twice gives a press, then none.
        pad(side)->held = held;
        fighter_read_pad(record(side));
    }
};

TEST_F(FighterPads, DirectionsByFacingAndByTheOpponentsSide) {
    // 0x4 is left and 0x8 right on the raw pad; in the two derived words 0x4 means forward or
    // toward and 0x8 back or away. The two bits swap when the matching flag is 1: 0xA, right and
    // down, becomes 0x6 with both flags set.
    struct Case {
        uint8_t faces_right, opponent_on_right;
        uint16_t raw, by_facing, by_position;
    };
    const Case cases[] = {
        {0, 1, 0x4, 0x4, 0x8}, // facing left, pressing left: forward; away from the opponent
        {0, 0, 0x4, 0x4, 0x4}, // toward an opponent on the left
        {1, 1, 0x4, 0x8, 0x8}, // facing right: back
        {1, 1, 0x8 | 0x2, 0x4 | 0x2, 0x4 | 0x2},
        {1, 0, 0xC | 0x400, 0xC | 0x400, 0xC | 0x400}, // left and right together stay both
        {1, 1, 0x1 | 0x10, 0x1 | 0x10, 0x1 | 0x10},
    };
    for (const Case& c : cases) {
        FighterView* f = fighter(0);
        f->faces_right = c.faces_right;
        f->opponent_on_right = c.opponent_on_right;
        // A neutral frame first; without it a bit still held from the previous case would show no
        // new press.
        read(0, 0);
        read(0, c.raw);
        EXPECT_EQ(words(f->pad_buttons).held, c.raw);
        EXPECT_EQ(words(f->buttons).held, c.by_facing) << std::hex << c.raw;
        EXPECT_EQ(words(f->buttons).pressed, c.by_facing);
        EXPECT_EQ(words(f->buttons_by_position).held, c.by_position) << std::hex << c.raw;
        EXPECT_EQ(f->held_for_moves, c.by_facing);
    }
}

TEST_F(FighterPads, EdgesAndTheWordsBefore) {
    FighterView* f = fighter(0);
    f->faces_right = 1;
    f->opponent_on_right = 1;
    // 0x108 is held, then 0x208: 0x200 is new, 0x100 is gone, and the two together make changed
    // 0x300. Bit 0x8 is in both frames and so in no edge.
    read(0, 0x100 | 0x8);
    read(0, 0x200 | 0x8);
    const Words raw = words(f->pad_buttons), by_facing = words(f->buttons);
    EXPECT_EQ(raw.held_before, 0x108);
    EXPECT_EQ(raw.pressed, 0x200);
    EXPECT_EQ(raw.pressed_before, 0x108);
    EXPECT_EQ(raw.released, 0x100);
    EXPECT_EQ(raw.changed, 0x300);
    EXPECT_EQ(by_facing.held, 0x204) << "back held: forward by facing right";
    EXPECT_EQ(by_facing.held_before, 0x104) << "the previous frame's mirrored word";
    EXPECT_EQ(by_facing.pressed_before, 0x104);
    EXPECT_EQ(by_facing.released, 0x100);
    EXPECT_EQ(by_facing.changed, 0x300);
}

TEST_F(FighterPads, AComputerFightersWordsAreZeroAndAKnockedOutOpponentClearsThem) {
    fighter(1)->computer = 1;
    read(1, 0x400);
    EXPECT_EQ(words(fighter(1)->pad_buttons).held, 0);
    EXPECT_EQ(words(fighter(1)->buttons).pressed, 0);
    // A human's words go when its opponent lies knocked out, or the controls are frozen.
    read(0, 0x40);
    EXPECT_EQ(fighter(0)->held_for_moves, 0x40);
    // State 6 at the second level is the knock-out, so side 0's words go to zero under the same
    // held 0x40 that passed a moment ago.
    fighter_set_levels(record(1), 1, 6, 1, 0);
    read(0, 0x40);
    EXPECT_EQ(fighter(0)->held_for_moves, 0);
    EXPECT_EQ(words(fighter(0)->buttons_by_position).held, 0);
    EXPECT_EQ(fighter_round_over_check(record(0)), 1);
    // The opponent stands again, which takes the check back to 0 and leaves controls_frozen as the
    // cause of the zero below.
    fighter_set_levels(record(1), 1, 0, 0, 0);
    EXPECT_EQ(fighter_round_over_check(record(0)), 0);
    game()->controls_frozen = 1;
    read(0, 0x40);
    EXPECT_EQ(words(fighter(0)->pad_buttons).held, 0);
    EXPECT_EQ(fighter_round_over_check(record(0)), 1);
}

TEST_F(FighterPads, TheModulesCommandCheckRunsFirstForAHumanOnly) {
    // A lambda without captures can become the slot's plain function pointer, but it can count
    // only in static storage; hence the reset by hand.
    static int checks;
    checks = 0;
    static FighterDescriptor spy;
    spy = *kit_plain_row(3); // the plain row
    spy.command_check = [](Fighter*) { ++checks; };
    static const FighterDescriptor* table[FIGHTER_CHARACTERS];
    // The other characters keep their rows; character 3 alone gets the spy.
    std::copy(fighter_descriptors, fighter_descriptors + FIGHTER_CHARACTERS, table);
    table[3] = &spy;
    fighter_set_descriptor_table(table);
    fighter_human_control(record(0));
    fighter(0)->computer = 1;
    fighter_human_control(record(0));
    EXPECT_EQ(checks, 1);
}

TEST_F(FighterPads, ThePairTestsAnswerOnTheirFrameAndTheNextButNotInTheParryState) {
    FighterView* f = fighter(0);
    read(0, 0x400 | 0x40); // heavy punch and heavy kick together
    EXPECT_EQ(cmd_pair_hp_hk(record(0)), 1);
    // pressed is 0 on this second frame while pressed_before holds 0x440, so the pair still
    // answers; a frame later both are 0.
    read(0, 0x400 | 0x40); // held: pressed before still has them
    EXPECT_EQ(cmd_pair_hp_hk(record(0)), 1);
    read(0, 0x400 | 0x40);
    EXPECT_EQ(cmd_pair_hp_hk(record(0)), 0);
    read(0, 0);
    read(0, 0x100 | 0x10);
    // Set and cleared without another read, so the same press is asked about twice: refused in
    // state 13, answered in state 0.
    f->state[2] = 13;
    EXPECT_EQ(cmd_pair_lp_lk(record(0)), 0) << "the parry state neither counts nor answers";
    f->state[2] = 0;
    EXPECT_EQ(cmd_pair_lp_lk(record(0)), 1);
    EXPECT_EQ(cmd_pair_mp_mk(record(0)), 0);
}

TEST_F(FighterPads, ResettingTheInputsLeavesTheTaunt) {
    FighterView* f = fighter(0);
    // 104 + 192 = 296 bytes of 0x11 run over the neighbouring input fields from dash_forward_input
    // on, which relies on their lying side by side; a field the reset skips reads 0x11111111.
    memset(f->dash_forward_input, 0x11, 8 * 13 + 8 * 24);
    cmd_reset_inputs(record(0));
    EXPECT_EQ(f->dash_forward_input[0], 0u);
    EXPECT_EQ(f->pair_hp_hk[1], 0u);
    EXPECT_EQ(f->taunt_input[0], 0x11111111u) << "never the taunt";
    EXPECT_EQ(f->move_inputs[47], 0u);
    // Fighters 24 and 32 run their slot 10 in place of clearing the move inputs.
    f->character = 24;
    // A new fill is needed because the first reset left zeros here.
    memset(f->move_inputs, 0x22, 8 * 24);
    cmd_reset_inputs(record(0));
    EXPECT_EQ(f->move_inputs[0], 0x22222222u);
}

TEST_F(FighterPads, TheCounterAttackInputAndTheTrainingsGuardModes) {
    FighterView* f = fighter(0);
    f->faces_right = f->opponent_on_right = 1;
    read(0, 0);
    read(0, 0x8 | 0x200 | 0x20); // forward (right) with medium punch and kick
    EXPECT_EQ(fighter_counter_attack_input(record(0)), 1);
    read(0, 0x8 | 0x2 | 0x200 | 0x20);
    // The second read moves the punch and kick out of pressed_before too; after one read they
    // would still be there.
    read(0, 0x8 | 0x2 | 0x200 | 0x20);
    EXPECT_EQ(fighter_counter_attack_input(record(0)), 0) << "forward alone, and the buttons gone by";
    // No new press is made, so the answer 1 comes from the mode alone.
    game()->guard_mode[0] = 8;
    EXPECT_EQ(fighter_counter_attack_input(record(0)), 1);
    game()->guard_mode[0] = 9;
    EXPECT_EQ(fighter_counter_attack_input(record(0)), 0) << "the first ask only marks it";
    EXPECT_EQ(f->dummy_counter_asked, 1);
}

TEST(FighterGameSpeed, SpeedLevelThreeMarksAnExtraLogicFrameEverySixFrames) {
    kit_reset();
    GameStateView* g = view(game_state());
    // Set before the reset, which works out extra_every from it.
    g->speed_level = 3;
    fighter_game_speed_reset();
    EXPECT_EQ(g->extra_every, 6);
    std::vector<int> extra;
    for (int frame = 1; frame <= 18; ++frame) {
        fighter_game_speed_frame();
        if (g->extra_logic_frame) {
            extra.push_back(frame);
            EXPECT_EQ(g->last_logic_frame, 0);
        }
    }
    EXPECT_EQ(extra, (std::vector<int>{6, 12, 18}));
    g->speed_level = 0;
    fighter_game_speed_reset();
    // Twenty frames span three periods of six, so a mark left over from level 3 would show.
    for (int frame = 0; frame < 20; ++frame) {
        fighter_game_speed_frame();
        EXPECT_EQ(g->extra_logic_frame, 0);
    }
    kit_reset();
}

} // namespace
