// The descriptor table (each row its fighter's module row), the dispatchers' fall-backs and the
// shared slot routines.
#include "game/fighters/modules/fighter15.h"
#include "game/fighters/modules/fighter17.h"
#include "game/fighters/modules/fighter29.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/fighters/tests/fighter_fixture.h"
#include "runtime/objects.h"
#include "game/testkit/kit_fight.h"

namespace {

// Checks the table that gives each fighter number its row of routines, then the dispatchers that
// call through a row, then the shared routines on a loaded fighter. The first two tests only read
// the table, and both use this list of the fighters whose jump attack is the shared normal start.
// FighterDispatch hands over a table made of its own members and spies, which the inherited
// TearDown's kit reset has to replace before those members are destroyed. FighterSlots works on
// side 0's record, and its results are read mostly from the four state levels.
const int NORMAL_START[] = {0,  1,  3,  7,  8,  9,  11, 12, 18, 19, 20, 21, 22, 23,
                            25, 26, 28, 29, 30, 34, 37, 39, 40, 41, 42, 43, 46};

// From start-up, without any registration, every row is its fighter's module row, with a routine
// in every slot a row owes and the slots of its fighter's description: the shared jump-attack
// start or the grounding one, slot 8 for 21, 23, 24 and 44 only, slot 10 for 24 and 32, slot 11
// for 47.
TEST(FighterDescriptors, EveryRowIsItsModulesWithNoNullWhereARoutineIsOwed) {
    uint32_t count = 0;
    const FighterModuleLine* lines = fighter_module_list(&count);
    for (int c = 0; c < int(FIGHTER_CHARACTERS); ++c) {
        const FighterDescriptor* d = fighter_descriptors[c];
        // Asserted rather than expected, because the comparison below reads through the pointer.
        ASSERT_NE(d, nullptr);
        const FighterDescriptor* own = nullptr;
        // The search doesn't stop at a match, so if two lines named one fighter the later one
        // would be compared.
        for (uint32_t i = 0; i < count; ++i)
            if (lines[i].character == c) own = lines[i].module->descriptor;
        ASSERT_NE(own, nullptr) << "fighter " << c << " has a module";
        // Compares the row's bytes, not its address, so a copy of the module's row passes as well.
        EXPECT_EQ(memcmp(d, own, sizeof *d), 0) << "fighter " << c << "'s row is its module's";
        const FighterRoutine always[] = {d->setup,         d->win_pose,          d->intro_pose,
                                         d->ground_attack, d->jump_attack_start, d->command_check,
                                         d->special_steps, d->throw_steps};
        for (FighterRoutine r : always)
            EXPECT_NE(r, nullptr) << "fighter " << c;
        EXPECT_NE(d->cpu_move_ready, nullptr) << "fighter " << c;
        // Kept as 0 or 1 to be compared with the result of a pointer comparison. Fighter 6 gives
        // normal 0 and grounding 1, fighter 0 the reverse, and fighter 2 gives 0 for both, so its
        // start must be neither shared routine.
        const int normal = std::count(std::begin(NORMAL_START), std::end(NORMAL_START), c) != 0;
        const int grounding = c == 6 || c == 32;
        EXPECT_EQ(d->jump_attack_start == fighter_start_normal_attack, normal) << "fighter " << c;
        EXPECT_EQ(d->jump_attack_start == fighter_start_normal_attack_grounding, grounding)
            << "fighter " << c;
        // Tested both ways: a listed fighter must fill the slot and an unlisted one must leave it
        // null. A new routine in an optional slot therefore fails here until its number is added.
        EXPECT_EQ(d->cpu_special_steps != nullptr, c == 21 || c == 23 || c == 24 || c == 44)
            << "fighter " << c;
        EXPECT_EQ(d->reset_inputs != nullptr, c == 24 || c == 32) << "fighter " << c;
        EXPECT_EQ(d->lose_pose != nullptr, c == 47) << "fighter " << c;
    }
    // A slot that is owed but has nothing to do holds the empty routine, not null, which is how
    // fighter 0 passes the null checks above.
    EXPECT_EQ(fighter_descriptors[0]->setup, fighter_slot_empty);
    EXPECT_EQ(fighter_descriptors[44]->cpu_special_steps, fighter_descriptors[44]->special_steps);
}

// The routines rows share: slot 0 is the empty routine for 0, 5, 12, 21, 32 and 33, fighter 2's
// for 2, 6 and 22, fighter 15's for 1, 15, 34 and 37 and fighter 29's for 28 and 29; slot 4 is
// fighter 17's for 17 and 31. Every other fighter's slot 0, and every slot 4 that is neither a
// shared start nor fighter 17's, is its own, found in no other row.
TEST(FighterDescriptors, TheSharedSetupsAndJumpAttackStartsAreTheirGroupsAndNoOthers) {
    struct Group {
        const char* name;
        FighterRoutine routine;
        std::vector<int> fighters;
    };
    const Group setups[] = {
        {"the empty routine", fighter_slot_empty, {0, 5, 12, 21, 32, 33}},
        {"fighter 2's", fighter02_setup, {2, 6, 22}},
        {"fighter 15's", fighter15_setup, {1, 15, 34, 37}},
        {"fighter 29's", fighter29_setup, {28, 29}},
    };
    const Group starts[] = {
        {"the shared start", fighter_start_normal_attack,
         std::vector<int>(std::begin(NORMAL_START), std::end(NORMAL_START))},
        {"the grounding start", fighter_start_normal_attack_grounding, {6, 32}},
        {"fighter 17's", fighter17_jump_attack_start, {17, 31}},
    };
    struct Slot {
        const char* name;
        // A pointer to member lets one loop check both slots; each entry brings its own groups,
        // and those must not share a fighter.
        FighterRoutine FighterDescriptor::*slot;
        const Group* groups;
        size_t count;
    };
    const Slot slots[] = {
        {"setup", &FighterDescriptor::setup, setups, std::size(setups)},
        {"jump_attack_start", &FighterDescriptor::jump_attack_start, starts, std::size(starts)}};
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.name);
        for (int c = 0; c < int(FIGHTER_CHARACTERS); ++c) {
            const FighterRoutine routine = fighter_descriptors[c]->*s.slot;
            const Group* group = nullptr;
            for (size_t g = 0; g < s.count; ++g)
                if (std::count(s.groups[g].fighters.begin(), s.groups[g].fighters.end(), c))
                    group = &s.groups[g];
            // A grouped fighter is done after this comparison, since its routine is meant to
            // appear in other rows and would fail the uniqueness check below.
            if (group) {
                EXPECT_EQ(routine, group->routine) << "fighter " << c << " has " << group->name;
                continue;
            }
            for (size_t g = 0; g < s.count; ++g)
                EXPECT_NE(routine, s.groups[g].routine) << "fighter " << c << " has not " << s.groups[g].name;
            // Compares against the whole table, so two ungrouped fighters that share a routine are
            // reported twice, once from each side. A new sharing has to be entered as a group
            // above.
            for (int other = 0; other < int(FIGHTER_CHARACTERS); ++other)
                if (other != c) {
                    EXPECT_NE(fighter_descriptors[other]->*s.slot, routine)
                        << "fighter " << c << "'s own routine is also fighter " << other << "'s";
                }
        }
    }
}

// Spies in a test table: which slot ran.
std::vector<std::string> g_ran;
// The spies only note their names and leave the record alone, so any change of state seen in a
// test comes from the engine's own steps.
void ran_special(Fighter*) {
    g_ran.push_back("special");
}
void ran_cpu_special(Fighter*) {
    g_ran.push_back("cpu special");
}
void ran_lose(Fighter*) {
    g_ran.push_back("lose");
}
// Answers 1 because a dispatcher that finds the slot empty answers 0, which keeps the two cases
// apart.
int ready(Fighter*) {
    return 1;
}

// Puts two rows into a copy of the current table: number 0 with its optional slots null, and
// number 44 with spies in the same slots. Both share the special_steps spy, so the recorded names
// show whether a call fell back or found its own routine.
class FighterDispatch : public FighterTest {
  protected:
    void SetUp() override {
        FighterTest::SetUp();
        // The list is global and would otherwise carry names over from the test before.
        g_ran.clear();
        std::copy(fighter_descriptors, fighter_descriptors + FIGHTER_CHARACTERS, table_);
        plain_ = *kit_plain_row(0);
        plain_.special_steps = ran_special;
        plain_.cpu_special_steps = nullptr; // the slots under test empty, whatever row 0 holds
        plain_.lose_pose = nullptr;
        plain_.cpu_move_ready = nullptr;
        // Copied after plain_ has been changed, so own_ has the special_steps spy too and differs
        // only in the three slots set next.
        own_ = plain_;
        own_.cpu_special_steps = ran_cpu_special;
        own_.lose_pose = ran_lose;
        own_.cpu_move_ready = ready;
        table_[0] = &plain_;
        table_[44] = &own_;
        // The dispatchers read table_ itself, so a test can still swap a row after this call, as
        // the empty-row test does.
        fighter_set_descriptor_table(table_);
        reset_records();
    }
    const FighterDescriptor* table_[FIGHTER_CHARACTERS];
    FighterDescriptor plain_, own_;
};

TEST_F(FighterDispatch, EmptySlotsFallBackAndOwnSlotsRun) {
    fighter(0)->character = 0;
    // The last level starts at 0, so the 1 expected below shows that the common lose step ran.
    fighter_set_levels(record(0), 1, 5, 0, 0);
    fighter_call_cpu_special_steps(record(0));
    fighter_call_lose_pose(record(0));
    EXPECT_EQ(fighter(0)->state[3], 1) << "fighter 0's empty slot 11: the common steps' first";
    EXPECT_EQ(fighter_call_cpu_move_ready(record(0)), 0);
    // The same record becomes fighter 44 with its levels untouched. The last level is still 1 from
    // the common step, and the lose spy leaves it there.
    fighter(0)->character = 44;
    fighter_call_cpu_special_steps(record(0));
    fighter_call_lose_pose(record(0));
    EXPECT_EQ(fighter(0)->state[3], 1) << "fighter 44's own slot 11 instead";
    EXPECT_EQ(fighter_call_cpu_move_ready(record(0)), 1);
    // Fighter 0's empty cpu slot fell back to special_steps and gave the first name. Its lose call
    // added none, as the common steps are no spy. Fighter 44 gave the other two.
    EXPECT_EQ(g_ran, (std::vector<std::string>{"special", "cpu special", "lose"}));
}

TEST_F(FighterDispatch, AnEmptyRowRunsNothingAndEachSlotWithoutItsRoutineIsLoggedOnce) {
    LogWatch log("an empty row");
    // Static because table_ keeps its address until the kit reset in TearDown, which comes after
    // the test body has ended. The empty braces make every slot null.
    static const FighterDescriptor empty{};
    table_[5] = &empty;
    fighter(0)->character = 5;
    fighter_set_levels(record(0), 1, 7, 1, 0);
    // Two rounds, so that the counts of 1 below prove the second round logs nothing more.
    for (int frame = 0; frame < 2; ++frame) {
        fighter_call_intro_pose(record(0));
        fighter_call_special_steps(record(0));
        EXPECT_EQ(fighter_call_cpu_move_ready(record(0)), 0);
        fighter_call_reset_inputs(record(0)); // a slot a row may leave empty: not logged
    }
    EXPECT_EQ(memcmp(fighter(0)->state, "\x01\x07\x01\x00", 4), 0) << "nothing ran";
    EXPECT_EQ(log.count("fighter 5's descriptor row has no intro_pose routine"), 1);
    EXPECT_EQ(log.count("fighter 5's descriptor row has no special_steps routine"), 1);
    EXPECT_EQ(log.count("fighter 5's descriptor row has no cpu_move_ready routine"), 1);
    // Searched without a fighter number, so such a line about any fighter would count.
    EXPECT_EQ(log.count("descriptor row has no reset_inputs"), 0);
}

TEST_F(FighterDispatch, AFighterNumberPast47RunsNothing) {
    // The first number past the table. Wrapped by 48 it would be row 0, whose special_steps spy
    // would run, so the empty list below also rules out wrapping.
    fighter(0)->character = 48;
    fighter_set_levels(record(0), 1, 5, 0, 0);
    fighter_call_special_steps(record(0));
    fighter_call_cpu_special_steps(record(0));
    fighter_call_lose_pose(record(0));
    fighter_call_setup(record(0));
    EXPECT_EQ(fighter_call_cpu_move_ready(record(0)), 0);
    fighter(0)->character = 255;
    fighter_call_throw_steps(record(0));
    EXPECT_TRUE(g_ran.empty());
    // An empty slot 11 in a valid row falls back to the common steps, which move this level to 1;
    // a number outside the table doesn't get that fall-back.
    EXPECT_EQ(fighter(0)->state[3], 0) << "no common lose step either";
}

// ---------------------------------------------------------------- the shared routines

class FighterSlots : public FighterTest {
  protected:
    // Gives side 0 a loaded builder fighter with its tables bound. Number 6 is one of the two
    // fighters whose row has the grounding jump-attack start, which the first test reaches through
    // the dispatcher.
    void SetUp() override {
        FighterTest::SetUp();
        reset_records();
        load(0, kit_fighter_standard(6));
        fighter_setup(record(0)); // the data tables, the animation banks among them
        fighter_set_levels(record(0), 1, 0, 3, 2);
    }
};

TEST_F(FighterSlots, GroundingJumpAttackOfAStraightUpHeavyPunch) {
    struct Case {
        uint8_t direction, strength, kick;
        const char* levels;
        uint8_t posture;
        uint32_t animation;
    };
    // The animation is a base plus the strength: 18 for a punch and 21 for a kick straight up, 24
    // and 27 with a direction. So 18 + 2 = 20, 21 + 2 = 23 and 27 + 0 = 27. Only the straight-up
    // heavy punch leaves the air state, for level 5 with posture 2; a heavy kick or a medium punch
    // doesn't.
    const Case cases[] = {
        {0, 2, 0, "\x01\x00\x05\x00", 2, 20}, // straight up: the ground-attack state
        {1, 2, 0, "\x01\x00\x03\x03", 0, 26}, // forward: 24 + 2, in the air
        {0, 1, 0, "\x01\x00\x03\x03", 0, 19},   {0, 2, 1, "\x01\x00\x03\x03", 0, 23},
        {255, 0, 1, "\x01\x00\x03\x03", 0, 27},
    };
    for (const Case& c : cases) {
        // Set again for each case, because the call moves the levels on.
        fighter_set_levels(record(0), 1, 0, 3, 2);
        FighterView* f = fighter(0);
        f->direction = c.direction;
        f->attack_strength = c.strength;
        f->attack_is_kick = c.kick;
        // Cleared so that the 2 of the grounded case can only come from the call.
        f->attack_posture = 0;
        fighter_call_jump_attack_start(record(0));
        EXPECT_EQ(memcmp(f->state, c.levels, 4), 0) << int(c.direction) << " " << int(c.strength);
        EXPECT_EQ(f->attack_posture, c.posture);
        EXPECT_EQ(f->animation_number, c.animation);
        EXPECT_EQ(f->animation_bank, 3) << "the normal attacks' bank";
        EXPECT_EQ(f->frame_model, 40 + c.animation) << "the builder's model of that attack";
    }
    // Strengths run from 0 to 2. The last case left animation 27, so the number is zeroed first,
    // and a 0 afterwards shows that nothing was started.
    fighter(0)->attack_strength = 3;
    fighter(0)->animation_number = 0;
    fighter_start_normal_attack(record(0));
    EXPECT_EQ(fighter(0)->state[3], 3);
    EXPECT_EQ(fighter(0)->animation_number, 0u) << "no attack above heavy";
}

TEST_F(FighterSlots, TheIntroWaitsForTheHeldIntrosAndEndsStanding) {
    FighterView* f = fighter(0);
    fighter_set_levels(record(0), 1, 7, 1, 0);
    f->in_intro = 1;
    anim_set_fighter(record(0), 1, 0); // eight frames of 4 that end
    game()->intros_held = 1;
    // 40 steps are more than the 28 the intro needs, so it would have ended here if the hold
    // didn't stop it.
    for (int i = 0; i < 40; ++i)
        fighter_intro_step(record(0));
    EXPECT_EQ(f->state[1], 7) << "held";
    game()->intros_held = 0;
    int frames = 0;
    // The limit of 100 turns an intro that never ends into a failed count instead of an endless
    // loop.
    while (f->state[1] == 7 && frames < 100) {
        fighter_intro_step(record(0));
        ++frames;
    }
    // The full 28 steps are still needed after the 40 held ones, so the hold used up none of the
    // animation.
    EXPECT_EQ(frames, 28) << "seven frames of 4, then the last frame, which ends the animation";
    EXPECT_EQ(memcmp(f->state, "\x01\x00\x00\x00", 4), 0);
    EXPECT_EQ(f->in_intro, 0);
    EXPECT_EQ(f->animation_bank, 0);
}

TEST_F(FighterSlots, AirSteeringByJumpKindTowardTheHeldSide) {
    obj_pool_init(); // room for the landing's impact star
    struct Case {
        uint8_t jump_kind, faces_right, mark;
        uint16_t held;
        int32_t speed;
    };
    // Speeds are 16.16 fixed point: 1.5 for kind 0, 1 for kind 255 and 2.5 for kind 1. The sign
    // depends on the held side and the facing together: held 4 gives a positive speed facing right
    // and a negative one facing left. The last two cases give 0, one for a frame without its mark
    // and one because up is no side.
    const Case cases[] = {
        {0, 1, 1, 4, 0x18000}, {0, 1, 1, 8, -0x18000}, {255, 0, 1, 4, -0x10000},
        {1, 0, 1, 8, 0x28000}, {1, 1, 0, 4, 0},        {0, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        FighterView* f = fighter(0);
        anim_set_fighter(record(0), 0, 40);
        f->frame_mark = int8_t(c.mark);
        f->frame_timer = 4; // no new frame this step: the mark holds
        f->jump_kind = c.jump_kind;
        f->faces_right = c.faces_right;
        f->held_for_moves = c.held;
        // High enough that the step can't reach the floor, so only steering shows; the zeroed
        // speeds and accelerations serve the same end.
        f->y_fixed = 100 << 16;
        f->speed_y = 0;
        f->accel_y = 0;
        f->accel_x = 0;
        fighter_air_steer_step(record(0));
        EXPECT_EQ(f->speed_x, c.speed) << int(c.jump_kind) << " " << int(c.faces_right) << " " << c.held;
    }
    EXPECT_EQ(effects_of_kind(46), 0); // no impact star yet
    // Below the floor: the landing state, its impact.
    fighter(0)->y_fixed = -(1 << 16);
    // From one unit below the floor the step puts the height back to 0 and changes the levels to
    // the landing.
    fighter_air_steer_step(record(0));
    EXPECT_EQ(memcmp(fighter(0)->state, "\x01\x00\x03\x02", 4), 0) << "the landing";
    EXPECT_EQ(fighter(0)->y, 0);
    EXPECT_EQ(effects_of_kind(46), 1);
}

TEST_F(FighterSlots, NextStepsAndTheJumpStart) {
    obj_pool_init(); // room for the jump dust
    FighterView* f = fighter(0);
    f->opponent_on_right = 0;
    f->faces_right = 1;
    fighter_set_levels(record(0), 1, 0, 4, 1);
    // Turns the fighter to its opponent and also moves the last level on, from 1 to 2.
    fighter_next_face_opponent(record(0));
    EXPECT_EQ(f->state[3], 2);
    EXPECT_EQ(f->faces_right, 0);
    // While frames are slowed the step is held: the level stays at 2, and goes to 3 on the first
    // call after the count is back to 0.
    game()->slow_frames = 1;
    fighter_next_unless_slowed(record(0));
    EXPECT_EQ(f->state[3], 2);
    game()->slow_frames = 0;
    fighter_next_unless_slowed(record(0));
    EXPECT_EQ(f->state[3], 3);
    fighter_mark_jump_start(record(0));
    EXPECT_EQ(f->airborne, 1);
    EXPECT_EQ(effects_of_kind(51), 1); // the jump dust
}

} // namespace
