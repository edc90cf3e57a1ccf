// The training settings put on a fight, and the side skills' answers during it.
#include <gtest/gtest.h>

#include <string.h>
#include <vector>

#include "game/testkit/kit.h"
#include "game/training/training_game.h"
#include "game/training/training.h"
#include "game/training/training_internal.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/run_words.h"

namespace {

// Follows the training settings from the stored and kept slots into the live record, and from
// there onto the game state, then asks the side skills for their answers frame by frame. The
// fixture resets game memory, and fight() sets the mode, phase and play mode that make the
// settings count. Tests change live slots or skills by hand and call the apply, watch, count or
// refill step themselves, so the order of those calls stands for the passing of frames. Several
// answers depend on what earlier calls counted.
GameStateView* game() {
    return view(game_state());
}
FighterView* fighter(int side) {
    return view(training_fighter(side));
}
uint8_t* live() {
    return gmem_training();
}
uint8_t* stored() {
    return gmem_training_extra();
}

class TrainingFight : public ::testing::Test {
  protected:
    void SetUp() override {
        kit_reset();
        fighter(0)->side = 0;
        fighter(1)->side = 1;
    }
    void TearDown() override { kit_reset(); }
    // A training fight with the human on side 0 (the dummy on side 1).
    static void fight(int phase = 4) {
        // Play mode 3 and phase 4 together make a training fight. Tests change one of them, to
        // mode 2 or phase 3, to show that the settings are then left alone.
        GameStateView* g = game();
        const uint8_t mode[4] = {2, 1, 2, 2};
        memcpy(g->mode, mode, 4);
        g->phase[0] = uint8_t(phase);
        g->play_mode = 3;
        g->chosen_by = 1;
    }
    // A guarded hit needs both parts, a contact record and the reaction 0xFF. They stay until
    // quiet() clears them, so every counting call made meanwhile counts one more block.
    static void guard_hit(int side) {
        fighter(side)->hit = gmem_battle(); // a contact record (any place in game memory)
        fighter(side)->hit_reaction = 0xFF;
    }
    static void quiet(int side) {
        fighter(side)->hit = nullptr;
        fighter(side)->hit_reaction = 0;
        fighter(side)->state[1] = fighter(side)->state[2] = 0;
    }
};

TEST_F(TrainingFight, BootSetsTheStoredDefaultsAndTheLiveSlots) {
    gmem_settings()[3] = 3; // Settings.game_speed
    // Filled with a pattern so that any byte the init leaves alone would show.
    memset(live(), 0x5A, TRAINING_RECORD_SIZE);
    training_settings_init();
    EXPECT_EQ(stored()[20], 3);
    const struct { int slot, value; } defaults[] = {{1, 2}, {9, 2}, {3, 1}, {7, 2}, {18, 7}};
    for (const auto& d : defaults) {
        EXPECT_EQ(stored()[d.slot], d.value) << "slot " << d.slot;
        EXPECT_EQ(live()[d.slot], d.value) << "slot " << d.slot;
    }
    EXPECT_EQ(live()[20], 3);
    EXPECT_EQ(live()[40], 0) << "the whole live record is cleared first";

    kit_reset();
    // Takes away just the one flag and keeps the other ordinary rules, so the zeros below come
    // from that flag alone.
    port_rules = RULES_ORDINARY & ~RULE_TRAINING_DEFAULTS;
    training_settings_init();
    EXPECT_EQ(stored()[18], 0) << "without the run flag no defaults are set";
    EXPECT_EQ(stored()[3], 0);
}

TEST_F(TrainingFight, KeptSlotsAreTakenOnlyWithinTheirCounts) {
    fight();
    training_kept.present = 1;
    memset(training_kept.slots, 0, sizeof training_kept.slots);
    training_kept.slots[TRAINING_DUMMY_ACTION] = 5; // Record: never kept
    training_kept.slots[3] = 13;                    // out of the kept range (12)
    training_kept.slots[11] = 3;                    // player_guard 3 is kept
    training_kept.slots[18] = 4;
    training_start();
    EXPECT_EQ(live()[TRAINING_DUMMY_ACTION], 0) << "the stored action stays";
    EXPECT_EQ(live()[3], 1) << "dummy_guard 13 not taken: the stored Auto Guard";
    EXPECT_EQ(live()[11], 3);
    EXPECT_EQ(live()[18], 4);
    // The two counters differ: starts rises at each start, put_in_place only when the kept slots
    // were used.
    EXPECT_EQ(training_kept.put_in_place, 1u);
    EXPECT_EQ(training_kept.starts, 1u);

    // 9 lies within the kept range, so it is taken, and the start then applies the settings, which
    // turns it into 2 in the live slot and on the game state.
    training_kept.slots[3] = 9; // taken, and made All Guard when applied
    training_start();
    EXPECT_EQ(live()[3], 2);
    EXPECT_EQ(game()->guard_mode[1], 2) << "the dummy's side";

    training_kept.keep = 0; // a scripted input run keeps nothing
    // 2 differs from the default, so the 7 read below can only come from the stored slots.
    training_kept.slots[18] = 2;
    training_start();
    EXPECT_EQ(live()[18], 7);
    EXPECT_EQ(training_kept.starts, 3u) << "starts are counted all the same";
    EXPECT_EQ(training_kept.put_in_place, 2u);
}

TEST_F(TrainingFight, ApplyingPutsEachSideOnTheGameState) {
    fight();
    training_settings_init();
    // The dummy's slots begin at 0 and the player's at 8, with different values where it matters:
    // guard slot 3 holds 4 and guard slot 11 holds 6. Slots 18 and 19 carry the difficulty and the
    // damage level.
    const uint8_t slots[20] = {3, 1, 1, 4, 1, 2, 5, 0, 4, 3, 2, 6, 2, 1, 0, 0, 1, 0, 5, 2};
    memcpy(live(), slots, sizeof slots);
    training_apply_settings();
    GameStateView* g = game();
    const int dummy = 1, player = 0;
    EXPECT_EQ(g->meter_setting[dummy], 1);
    // This field holds one byte for each side, so it is read as bytes and indexed by side.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&g->training_action)[dummy], 1);
    EXPECT_EQ(g->guard_mode[dummy], 4);
    EXPECT_EQ(g->guard_meter_mode[dummy], 1);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&g->recovery_setting)[dummy], 5);
    EXPECT_EQ(g->counter_hit_setting[dummy], 2);
    EXPECT_EQ(g->meter_setting[player], 3);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&g->training_action)[player], 2);
    EXPECT_EQ(g->guard_mode[player], 6);
    EXPECT_EQ(g->guard_meter_mode[player], 2);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&g->recovery_setting)[player], 0);
    EXPECT_EQ(g->counter_hit_setting[player], 0);
    EXPECT_EQ(g->difficulty, 5);
    EXPECT_EQ(g->damage_level_setting, 2);
    // The copy above covers slots 0 to 19 only, so slot 20 still has the speed the init gave it,
    // and speed 2 stands for level 5.
    EXPECT_EQ(g->speed_level, 5) << "run flag 0x40000: training speed 2";

    // Outside training nothing is applied.
    g->play_mode = 2;
    // A different difficulty is put in, so that a 5 read afterwards proves nothing was applied.
    live()[18] = 1;
    training_apply_settings();
    EXPECT_EQ(g->difficulty, 5);
}

TEST_F(TrainingFight, GameSpeedsAndReadouts) {
    port_rules = RULES_ORDINARY & ~RULE_TRAINING_DEFAULTS;
    fight();
    const uint8_t levels[5] = {0, 3, 5, 6, 7};
    for (int speed = 0; speed < 5; speed++) {
        live()[20] = uint8_t(speed);
        training_apply_settings();
        EXPECT_EQ(game()->speed_level, levels[speed]) << "speed " << speed;
        EXPECT_EQ(game()->game_speed_setting, speed);
    }
    live()[20] = 77; // a spoilt record: no index past the table
    training_apply_settings();
    EXPECT_EQ(game()->speed_level, 0);

    BattleView* b = view(reinterpret_cast<Battle*>(gmem_battle()));
    for (int off : {0, 1}) {
        // Fills bytes 32 to 52. With slot 16 at 0, applying clears the figures on both sides of
        // byte 48 and the battle's damage numbers. With slot 16 at 1, all of them stay.
        memset(live() + 32, 9, 21);
        b->last_damage[1] = b->combo_damage[0] = 40;
        live()[16] = uint8_t(off);
        training_apply_settings();
        EXPECT_EQ(live()[32], off ? 9 : 0);
        EXPECT_EQ(live()[47], off ? 9 : 0);
        EXPECT_EQ(live()[48], 9) << "the recording's present byte is no readout";
        EXPECT_EQ(live()[52], off ? 9 : 0);
        EXPECT_EQ(b->last_damage[1], off ? 40 : 0);
        EXPECT_EQ(b->combo_damage[0], off ? 40 : 0);
    }
}

TEST_F(TrainingFight, LowLifeOnAnotherGrooveBecomesALockedFullBar) {
    fight();
    // Skills are indexed by role and not by side: 0 is the dummy's set, although the dummy stands
    // on side 1 here.
    int8_t* dummy_skills = training_side_skills(0);
    dummy_skills[TRAINING_SKILL_LIFE_LOCKED] = 0;
    fighter(1)->groove = 1;
    live()[0] = 1; // Low
    // The change takes two calls. The first turns Low into 0 with life setting 2, and the second,
    // finding 0 with the life not locked, makes it 2, locks it and gives life setting 3.
    training_apply_settings();
    EXPECT_EQ(live()[0], 0);
    EXPECT_EQ(game()->life_setting[1], 2);
    training_apply_settings();
    EXPECT_EQ(live()[0], 2) << "100 %";
    EXPECT_EQ(dummy_skills[TRAINING_SKILL_LIFE_LOCKED], 1);
    EXPECT_EQ(game()->life_setting[1], 3);

    fighter(1)->groove = 3; // its own low life
    live()[0] = 1;
    training_apply_settings();
    EXPECT_EQ(live()[0], 1);
    EXPECT_EQ(game()->life_setting[1], 1);
}

TEST_F(TrainingFight, WatchingKeepsChangedSlots) {
    fight();
    training_settings_init();
    training_watch_settings();
    EXPECT_EQ(training_kept.changed, 0) << "the stored slots, unchanged";
    EXPECT_EQ(training_kept.present, 0);

    live()[TRAINING_DUMMY_ACTION] = 6; // Playback: kept as the action it returns to
    training_return_action = 1;
    live()[14] = 3; // a slot without a key: never kept
    training_watch_settings();
    EXPECT_EQ(training_kept.changed, 1);
    EXPECT_EQ(training_kept.present, 1);
    EXPECT_EQ(training_kept.slots[TRAINING_DUMMY_ACTION], 1);
    EXPECT_EQ(training_kept.slots[14], 0);

    // Cleared by hand, so a 1 after the next call would mean a new difference. The live action is
    // still 6, yet it matches the kept 1 through the return action.
    training_kept.changed = 0;
    training_watch_settings();
    EXPECT_EQ(training_kept.changed, 0) << "no new difference";

    game()->phase[0] = 3; // not a training fight: nothing watched
    // A real difference, so an unchanged flag shows that the phase alone stops the watching.
    live()[18] = 2;
    training_watch_settings();
    EXPECT_EQ(training_kept.changed, 0);
}

TEST_F(TrainingFight, BlockTimesHoldsAfterTheCountAndQuietFramesEndIt) {
    fight();
    int8_t* s = training_side_skills(0); // the dummy (side 1) uses the dummy's skills
    s[TRAINING_SKILL_BLOCK_TIMES] = 1;
    s[TRAINING_SKILL_BLOCK_COUNT] = 3;
    // Each round is one guarded frame and one quiet frame. The short gap does not reset the count,
    // so the third block reaches 3.
    for (int block = 1; block <= 3; block++) {
        guard_hit(1);
        training_count_skill_frames();
        EXPECT_EQ(training_block_times_reached(training_fighter(1)), block == 3 ? 1 : 0) << block;
        quiet(1);
        training_count_skill_frames();
    }
    // The last round above already gave the first quiet frame. Frames 2 to 24 make 24 in all, one
    // short of the 25 that end the hold.
    for (int frame = 2; frame < 25; frame++)
        training_count_skill_frames();
    EXPECT_EQ(training_block_times_reached(training_fighter(1)), 1) << "24 quiet frames";
    training_count_skill_frames();
    EXPECT_EQ(training_block_times_reached(training_fighter(1)), 0) << "25 quiet frames";
    EXPECT_EQ(training_block_times_reached(training_fighter(0)), 0) << "the player's skills are off";
}

TEST_F(TrainingFight, CounterAttackWaitsForTheCountAndTheDelay) {
    fight();
    int8_t* s = training_side_skills(0);
    s[TRAINING_SKILL_COUNTER] = 1;
    s[TRAINING_SKILL_COUNTER_COUNT] = 2;
    s[TRAINING_SKILL_COUNTER_DELAY] = 5;
    // Static, because the hook's lambda captures nothing and can still read it.
    static int cancel_possible;
    cancel_possible = 1;
    training_game_hooks.fighter_guard_cancel_possible = [](Fighter*) { return cancel_possible; };
    Fighter* dummy = training_fighter(1);
    EXPECT_EQ(training_counter_allowed(dummy, 1), -1) << "a counter movement is the game's";
    // The contact is not cleared between the two calls, so they count as two blocks, which meets
    // the count of 2.
    for (int block = 0; block < 2; block++) {
        guard_hit(1);
        training_count_skill_frames();
    }
    quiet(1);
    // Asked every frame from the frame of the second block on.
    std::vector<int> answers;
    // The question comes before the count, so answer n is given after n counted frames. With a
    // delay of 5, answer 5 is the first to be 1.
    for (int frame = 0; frame < 7; frame++) {
        answers.push_back(training_counter_allowed(dummy, 0));
        training_count_skill_frames();
    }
    EXPECT_EQ(answers, (std::vector<int>{0, 0, 0, 0, 0, 1, 1}));
    cancel_possible = 0;
    EXPECT_EQ(training_counter_allowed(dummy, 0), 0) << "the game's own counter condition fails";

    // Values 2 and 3 leave the counter to the game, which -1 stands for, and give a direction
    // instead: 1 for 2 and -1 for 3.
    s[TRAINING_SKILL_COUNTER] = 2;
    EXPECT_EQ(training_counter_allowed(dummy, 0), -1);
    EXPECT_EQ(training_counter_direction(dummy), 1);
    s[TRAINING_SKILL_COUNTER] = 3;
    EXPECT_EQ(training_counter_direction(dummy), -1);
}

TEST_F(TrainingFight, LifeCapsAndRefills) {
    fight();
    live()[0] = 4; // the dummy at 80 %
    FighterView* d = fighter(1);
    d->max_health = 144;
    // 80 % of 144 is 115.2, and the fraction is dropped.
    EXPECT_EQ(training_life_cap(training_fighter(1)), 115);
    d->health = 144;
    training_cap_life(training_fighter(1));
    EXPECT_EQ(d->health, 115);
    EXPECT_EQ(d->health_shown, 115);
    EXPECT_TRUE(training_life_managed(1));
    EXPECT_FALSE(training_life_managed(0)) << "the player's life slot is 0";

    training_side_skills(0)[TRAINING_SKILL_LIFE_LOCKED] = 0;
    // The first call only notes the life. The second sees it fall from 115 to 60 and starts the
    // side's delay of 90.
    training_refill_life(training_fighter(1)); // the life seen
    d->health = 60;                            // damage
    training_refill_life(training_fighter(1));
    EXPECT_EQ(live()[TRAINING_REFILL_DELAY + 1], 90);
    d->state[1] = 1; // being hit: the delay waits
    for (int frame = 0; frame < 10; frame++)
        training_refill_life(training_fighter(1));
    EXPECT_EQ(live()[TRAINING_REFILL_DELAY + 1], 90);
    d->state[1] = 0;
    // The delay loses one for each quiet frame, so after 89 it has not run out. The next call ends
    // it and adds 144 / 75, which is 1 in whole numbers.
    for (int frame = 0; frame < 89; frame++)
        training_refill_life(training_fighter(1));
    EXPECT_EQ(d->health, 60) << "89 quiet frames";
    training_refill_life(training_fighter(1));
    EXPECT_EQ(d->health, 60 + 144 / 75) << "the 90th";
    // At 1 a frame, going from 61 to 115 takes 54 calls. The remaining ones must not pass the cap.
    for (int frame = 0; frame < 100; frame++)
        training_refill_life(training_fighter(1));
    EXPECT_EQ(d->health, 115) << "up to the cap";

    training_side_skills(0)[TRAINING_SKILL_LIFE_LOCKED] = 1;
    // With the life locked, one call fills it without any delay.
    d->health = 10;
    training_refill_life(training_fighter(1));
    EXPECT_EQ(d->health, 115) << "locked life stays full";
}

TEST_F(TrainingFight, OutsideTrainingTheGameDecides) {
    GameStateView* g = game();
    g->play_mode = 2;
    reinterpret_cast<uint8_t*>(&g->recovery_setting)[1] = 4;
    // Every skill is turned on for both roles, so the neutral answers below can only come from the
    // play mode.
    for (int side = 0; side < 2; side++) {
        int8_t* s = training_side_skills(side);
        s[TRAINING_SKILL_BLOCK_TIMES] = 1;
        s[TRAINING_SKILL_COUNTER] = 1;
        s[TRAINING_SKILL_RECOVERY] = 1;
        s[TRAINING_SKILL_TECH] = 1;
    }
    live()[0] = live()[8] = 4;
    live()[7] = live()[13] = 2;
    Fighter* f = training_fighter(1);
    guard_hit(1);
    training_count_skill_frames();
    EXPECT_EQ(training_block_times_reached(f), 0);
    EXPECT_EQ(training_counter_allowed(f, 0), -1);
    EXPECT_EQ(training_counter_direction(f), 0);
    EXPECT_EQ(training_recovery(f), 4) << "the side's own recovery setting";
    EXPECT_EQ(training_tech(f), -1);
    EXPECT_EQ(training_stun_setting(1), 0);
    EXPECT_FALSE(training_life_managed(1));

    // Only the mode changes here. The skills and slots set above stay, and now they answer.
    fight();
    EXPECT_EQ(training_stun_setting(1), 2) << "the dummy's stun slot";
    fighter(1)->has_tactical_recovery = 1;
    EXPECT_EQ(training_recovery(f), 3);
    // Tactical recovery is still possible too, so the change from 3 to 1 shows that the safe fall
    // comes first.
    fighter(1)->has_safe_fall = 1;
    EXPECT_EQ(training_recovery(f), 1);
    EXPECT_EQ(training_tech(f), 1);
}

TEST_F(TrainingFight, RandomTechBitsFollowTheirOwnSource) {
    fight();
    training_side_skills(0)[TRAINING_SKILL_TECH] = 2;
    Fighter* f = training_fighter(1);
    // The source from 32452: state x 1103515245 + 12345, bit 16.
    uint32_t state = 32452;
    for (int draw = 0; draw < 8; draw++) {
        // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. The first state is
        // 4134396333, and its bit 16 is 1.
        state = state * 1103515245u + 12345u;
        // Drawing moves the source on and the answer only reads the bit, so each draw is followed
        // by one question.
        training_draw_tech_bit(f);
        EXPECT_EQ(training_tech(f), int((state >> 16) & 1)) << draw;
    }
    EXPECT_EQ(gmem_random_state()[0], 0) << "the game's own random numbers are untouched";
}

} // namespace
