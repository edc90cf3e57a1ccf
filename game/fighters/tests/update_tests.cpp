// Both fighters' frame: facing, the order of the updates and its random draw, throws, the
// frozen game, the super flash, the draw order, the life and guard-meter settings, the timers
// and the common resets.
#include "game/effects/matchobj.h"
#include "game/fighters/cpu.h"
#include "game/fighters/tests/fighter_fixture.h"
#include "base/run_words.h"

namespace {

class FighterUpdate : public FighterTest {
  protected:
    void SetUp() override {
        FighterTest::SetUp();
        reset_records();
        fighter(0)->next_ratio_extra = fighter(1)->next_ratio_extra = 1; // the table's health
        kit_load_fighter(0, kit_fighter_standard(3));
        kit_load_fighter(1, kit_fighter_standard(12));
        fighter(1)->computer = 1;
        set_random(0x1234);    // a pair of a long cycle, so that draws can be counted
        fighter_update_both(); // the intros end at once: both stand
        fighter_calls().clear();
    }
    // A random pair whose next draw has this low bit (and a long cycle).
    static void next_bit(int bit) {
        for (uint32_t k = 0x1234;; ++k) {
            set_random(uint16_t(k));
            if ((matchobj_random_peek() & 1) == bit) return;
        }
    }
    static void place(int side, int16_t x) { fighter(side)->x_fixed = int32_t(uint32_t(uint16_t(x)) << 16); }
};

TEST_F(FighterUpdate, FightersWithinEightKeepTheirSideOfTheOpponent) {
    struct Case {
        int16_t x0, x1;
        uint8_t before, after;
    };
    const Case cases[] = {{0, 8, 0, 0}, {0, 9, 0, 1}, {20, 12, 1, 1}, {20, 11, 1, 0}, {-50, 50, 0, 1}};
    for (const Case& c : cases) {
        place(0, c.x0);
        place(1, c.x1);
        fighter(0)->opponent_on_right = c.before;
        fighter_update_both();
        EXPECT_EQ(fighter(0)->opponent_on_right, c.after) << c.x0 << " " << c.x1;
    }
}

TEST_F(FighterUpdate, OneRandomDrawAFramePicksTheFirstAndNoneWhileAThrowRuns) {
    const uint16_t kept = random_pair();
    fighter_update_both();
    EXPECT_EQ(draws_since(kept), 1);
    // While fighter 0 holds fighter 1 (both in their throw steps), no draw.
    fighter(0)->throw_role = 1;
    fighter(1)->throw_role = -1;
    fighter_set_levels(record(0), 1, 2, 0, 0);
    fighter_set_levels(record(1), 1, 3, 0, 0);
    const uint16_t before = random_pair();
    fighter_update_both();
    EXPECT_EQ(draws_since(before), 0);
    EXPECT_EQ(fighter(0)->state[2], 1) << "the throw's attempt began";
    EXPECT_EQ(count("training_draw_tech_bit"), 1) << "the thrown start";
    EXPECT_EQ(fighter(1)->state[3], 1);
}

// The computer fighter's step grabs fighter 0: it starts its throw (levels (1, 2)) and puts
// fighter 0 into its thrown step.
void grab(Fighter* fighter) {
    FighterView* self = view(fighter);
    FighterView* other = view(fighter_other(fighter));
    self->throw_role = 1;
    self->state[1] = 2;
    self->state[2] = 0;
    other->throw_role = -1;
    fighter_set_levels(fighter_other(fighter), 1, 3, 0, 0);
}

TEST_F(FighterUpdate, AFighterGrabbedAfterItMovedRunsAgainInTheSameFrame) {
    cpu_set_step_watch(grab);
    next_bit(0); // fighter 0 first
    fighter_update_both();
    // Fighter 1's update: its step starts the throw and its control step runs again at once.
    EXPECT_EQ(fighter(1)->state[2], 1) << "the throw's attempt began";
    EXPECT_EQ(count("training_draw_tech_bit"), 1) << "fighter 0 updated once more: its thrown start";
    EXPECT_EQ(count("training_life_managed"), 3) << "three updates: fighter 0, fighter 1, fighter 0 again";
    // Fighter 1 first: fighter 0's single update finds itself thrown.
    kit_load_fighter(0, kit_fighter_standard(3));
    kit_load_fighter(1, kit_fighter_standard(12));
    fighter(1)->computer = 1;
    fighter_update_both();
    fighter_calls().clear();
    next_bit(1);
    fighter_update_both();
    EXPECT_EQ(count("training_draw_tech_bit"), 1);
    EXPECT_EQ(count("training_life_managed"), 2) << "one update each";
}

// The life step puts the training's life cap on each fighter in training only: in a versus
// fight the slots are not the fight's.
TEST_F(FighterUpdate, TheLifeStepCapsLifeInTrainingOnly) {
    const uint32_t rules = port_rules;
    port_rules |= RULE_TRAINING_LIFE;
    gmem_training()[0] = gmem_training()[8] = 4; // 80 %
    fighters_hooks.training_cap_life = [](Fighter* f) {
        fighter_note("training_cap_life");
        training_cap_life(f);
    };
    for (int play_mode : {3, 2}) {
        SCOPED_TRACE(play_mode);
        game()->play_mode = uint8_t(play_mode);
        fighter_calls().clear();
        for (int side = 0; side < 2; side++)
            fighter(side)->max_health = fighter(side)->health = 144;
        fighter_update_both();
        EXPECT_EQ(count("training_cap_life"), play_mode == 3 ? 2 : 0);
        EXPECT_EQ(fighter(0)->health, play_mode == 3 ? 115 : 144);
    }
    gmem_training()[0] = gmem_training()[8] = 0;
    port_rules = rules;
}

TEST_F(FighterUpdate, AFrozenGameReadsNoPadAndMovesNothingButSetsTheDrawOrder) {
    game()->frozen = 1;
    fighter(0)->pad = reinterpret_cast<Pad*>(gmem_pad(4));
    reinterpret_cast<Pad*>(gmem_pad(4))->held = 0x400;
    fighter(0)->draw_group = fighter(1)->draw_group = 0;
    fighter(0)->invulnerable_time = 5;
    const uint16_t kept = random_pair();
    fighter_update_both();
    EXPECT_EQ(fighter(0)->buttons[0] & 0xFFFF, 0u) << "no pad read";
    EXPECT_EQ(fighter(0)->invulnerable_time, 5) << "no timers";
    EXPECT_EQ(draws_since(kept), 0);
    EXPECT_TRUE(fighter_calls().empty());
    EXPECT_EQ(fighter(0)->draw_group + fighter(1)->draw_group, 7) << "groups 3 and 4";
}

TEST_F(FighterUpdate, InTheOthersSuperFlashAFighterKeepsStillButItsVoiceAndHitIdsRun) {
    fighter(0)->super_flash = 1;
    FighterView* f = fighter(1);
    f->invulnerable_time = 5;
    f->knockout_stage = 2;
    fighter(0)->hit_id_taken = 9;
    const uint8_t* frame_before = static_cast<uint8_t*>(f->frame);
    for (int i = 0; i < 8; ++i)
        fighter_update_both();
    EXPECT_EQ(f->invulnerable_time, 5) << "its timers stand";
    EXPECT_EQ(f->frame, frame_before) << "its state does not step";
    EXPECT_EQ(f->knockout_stage, 4) << "the knockout voice ran: 2, then 3 for three frames";
    EXPECT_EQ(game()->slow_frames, 30) << "the knock-out's slow motion";
    EXPECT_EQ(game()->slow_countdown, 60);
    EXPECT_EQ(fighter(0)->hit_id_taken, 0) << "its frame has no hit box";
    EXPECT_EQ(fighter(0)->invulnerable_time, 0);
}

TEST_F(FighterUpdate, DrawGroupsFollowTheClassesAndTheDrawRanks) {
    // Fighter 3 (rank 24) and 12 (rank 4), both standing idle: class 13.
    fighter_update_both();
    EXPECT_EQ(fighter(0)->draw_priority, 13 * 4096 + 24 * 16);
    EXPECT_EQ(fighter(1)->draw_priority, 13 * 4096 + 4 * 16 + 8);
    EXPECT_EQ(fighter(1)->draw_group, 3) << "the smaller value behind";
    EXPECT_EQ(fighter(0)->draw_group, 4);
    // Fighter 0 guarding (class 14) against a crouching attack (class 9).
    struct Case {
        uint8_t r1, r2, r3, airborne, crouching;
        uint16_t cls;
    };
    const Case cases[] = {{0, 6, 0, 0, 0, 14}, {0, 5, 0, 0, 1, 9},  {0, 5, 0, 1, 0, 8},   {0, 8, 0, 0, 0, 4},
                          {0, 10, 0, 0, 0, 0}, {0, 13, 0, 0, 0, 1}, {0, 14, 0, 0, 0, 15}, {0, 14, 4, 0, 1, 9},
                          {1, 0, 0, 0, 0, 14}, {7, 1, 0, 1, 0, 11}, {0, 3, 0, 1, 0, 11}};
    for (const Case& c : cases) {
        FighterView* f = fighter(0);
        fighter_set_levels(record(0), 1, c.r1, c.r2, c.r3);
        f->airborne = c.airborne;
        f->crouching = c.crouching;
        fighter_compute_draw_order(record(0));
        EXPECT_EQ(f->draw_priority, c.cls * 4096 + 24 * 16)
            << int(c.r1) << "." << int(c.r2) << "." << int(c.r3);
    }
    // Throws and other states keep the old value's class; a number past 47 ranks 256.
    fighter_set_levels(record(0), 1, 2, 0, 0);
    fighter(0)->character = 200;
    fighter_compute_draw_order(record(0));
    EXPECT_EQ(fighter(0)->draw_priority, 11 * 4096 + 256);
    // A tie gives fighter 0 group 4; an override sets the values.
    fighter(0)->character = 3;
    fighter(0)->draw_order_override = 1;
    fighter_update_both();
    EXPECT_EQ(fighter(1)->draw_priority, 8);
    EXPECT_EQ(fighter(0)->draw_priority, 0);
    EXPECT_EQ(fighter(0)->draw_group, 3);
}

TEST_F(FighterUpdate, AHeldFighterIsDrawnByItsFrontMark) {
    fighter(1)->throw_role = 1;
    fighter(0)->throw_role = -1;
    fighter_set_levels(record(1), 1, 2, 0, 0);
    fighter_set_levels(record(0), 1, 3, 0, 0);
    fighter(0)->thrown_in_front = 1;
    fighter_update_both();
    EXPECT_EQ(fighter(0)->draw_group, 4);
    EXPECT_EQ(fighter(1)->draw_group, 3);
    fighter(0)->thrown_in_front = 0;
    fighter_update_both();
    EXPECT_EQ(fighter(0)->draw_group, 3);
    EXPECT_EQ(fighter(1)->draw_group, 4);
}

TEST_F(FighterUpdate, LifeSettingTwoRefillsTwoHundredAFrameOnceItsMarkIsSet) {
    game()->life_setting[0] = 2;
    FighterView* f = fighter(0);
    f->health = 11500;
    battle()->life_refill_wait[0] = 3;
    std::vector<int> seen;
    for (int i = 0; i < 8; ++i) {
        fighter_update_both();
        seen.push_back(f->health);
    }
    EXPECT_EQ(seen, (std::vector<int>{11500, 11500, 11500, 11700, 11900, 12000, 12000, 12000}))
        << "the wait counts down to its mark, then 200 a frame to the maximum";
    // Setting 1 holds the danger level.
    game()->life_setting[0] = 1;
    fighter_update_both();
    EXPECT_EQ(f->health, f->danger_health);
}

TEST_F(FighterUpdate, TheGuardMeterRecoversAndItsSettingsTakeHold) {
    FighterView* f = fighter(0);
    f->guard_meter = 30; // above half: a period of 31 frames
    f->guard_recovery_time = 2;
    fighter_update_both();
    fighter_update_both();
    EXPECT_EQ(f->guard_meter, 31);
    EXPECT_EQ(f->guard_recovery_time, 31);
    game()->guard_meter_mode[0] = 1;
    fighter_update_both();
    EXPECT_EQ(f->guard_meter, 0) << "setting 1 empties it";
    EXPECT_EQ(f->guard_meter_mode_seen, 1);
    game()->guard_meter_mode[0] = 0;
    fighter_update_both();
    EXPECT_EQ(f->guard_meter, 48) << "leaving 1 resets it";
}

TEST_F(FighterUpdate, TimersCountDownAndTheShakeAlternates) {
    FighterView* f = fighter(0);
    f->has_parry = 1; // without parry the pad's reading closes the windows
    f->parry_time[1] = 2;
    f->custom_combo_time = 2;
    f->custom_combo_wait = 1;
    f->shake_time = 3;
    f->stun_timer = 1;
    f->stun_points = 9;
    f->projectiles = uint8_t(-3);
    fighter_update_both();
    EXPECT_EQ(f->parry_time[1], 1);
    EXPECT_EQ(f->custom_combo_time, 1);
    EXPECT_EQ(f->custom_combo_wait, 3);
    EXPECT_EQ(f->meter, 1) << "the meter shows the combo's time";
    EXPECT_EQ(int16_t(f->shake), 1) << "shake time 2: even";
    EXPECT_EQ(f->stun_points, 0) << "the stun timer ran out from 1";
    EXPECT_EQ(f->projectiles, 0) << "a negative count reset under run flag 0x8";
    fighter_update_both();
    EXPECT_EQ(int16_t(f->shake), -1);
}

TEST_F(FighterUpdate, RoutineLevelsPastTheirTablesRunNothing) {
    fighter_set_levels(record(0), 1, 9, 0, 0);
    fighter_set_levels(record(1), 1, 0, 30, 0);
    fighter(1)->computer_choice_extra = 2; // the computer's own step does nothing
    fighter_update_both();
    fighter_update_both();
    EXPECT_EQ(memcmp(fighter(0)->state, "\x01\x09\x00\x00", 4), 0);
    EXPECT_EQ(memcmp(fighter(1)->state, "\x01\x00\x1E\x00", 4), 0);
}

TEST_F(FighterUpdate, ResettingAHolderReleasesTheHeldFighterOnce) {
    fighter(0)->throw_role = 1;
    fighter(1)->throw_role = -1;
    fighter_set_levels(record(0), 1, 2, 3, 1);
    fighter_set_levels(record(1), 1, 3, 0, 1);
    fighter(1)->airborne = 1;
    fighter_reset_action_state(record(0));
    EXPECT_EQ(fighter(0)->throw_role, 0);
    EXPECT_EQ(fighter(1)->throw_role, 0);
    EXPECT_EQ(memcmp(fighter(1)->state, "\x01\x00\x00\x00", 4), 0) << "the held fighter stands";
    EXPECT_EQ(fighter(1)->airborne, 0);
    EXPECT_EQ(memcmp(fighter(0)->state, "\x01\x02\x03\x01", 4), 0) << "the holder's levels stay";
    // The air fall drops the fighter it holds into the same fall.
    fighter(0)->throw_role = 1;
    fighter(1)->throw_role = -1;
    fighter_enter_air_fall(record(0));
    EXPECT_EQ(memcmp(fighter(0)->state, "\x01\x00\x03\x03", 4), 0);
    EXPECT_EQ(memcmp(fighter(1)->state, "\x01\x00\x03\x03", 4), 0);
    EXPECT_EQ(fighter(1)->accel_y, -20480);
    EXPECT_EQ(fighter(1)->throw_role, 0);
}

} // namespace
