// Fighter 12's module on builder fighters: its row and kind, the normals by distance, the command
// check's order with the air dive's height and the dive kick's request, the computer's answers,
// move 3's fall (grab kinds by height, the missed grab, the dive kick, the slide), the dives'
// mirroring, the air skim's glide frames, super 7's hit limit and presses, the lunges' rebounds,
// the intros (the winner side's, the one against fighter 26), the tossed object, the win poses
// and the tables' bounds; a fight with its moves gives the same bytes twice and through a save.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/modules/fighter12.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

enum : uint32_t { INTRO_KIND = 115 };

// Fighter 12 with 112 special animations of four frames of 2 that end (model 200 + n), a cue of
// 1 on the second frame of each, bank 0 up to pose 89 (the intros' 36 and 80 end after four
// frames of 2, 36 with a mark of 2 on its third), 16 object animations, and throw entry 89
// reaching 100 either way.
KitFighter fighter12(void) {
    KitFighter k = kit_fighter_standard(12);
    // Each special animation lasts 8 game frames and has its cue on the second one shown, so steps
    // that wait for a cue or an end get both without a special builder.
    k.banks[2] = kit_animations(112, 4, 2, 200, 1);
    std::vector<KitAnimation> poses = kit_animations(90, 4, 2, 100, 1);
    // Fills up the bank from where the standard fighter stops, so that its own poses keep their
    // numbers and index 80 below exists.
    for (size_t n = k.banks[0].size(); n < poses.size(); ++n)
        k.banks[0].push_back(poses[n]);
    for (int n : {36, 44, 45, 46, 47, 48, 49, 80})
        k.banks[0][size_t(n)] = poses[size_t(n)];
    // The intro's voice is chosen on the frame marked 2, here the third of animation 36. The test
    // of the intro counts the one random draw made there.
    k.banks[0][36].frames[2].mark = 2;
    k.object_animations = kit_animations(16, 3, 2, 300);
    k.boxed_animations = k.object_animations;
    // Row 89 is the reach of move 3's grab. Its 100 either way takes in an opponent 30 away and
    // leaves out one 256 away, the two distances the fall test uses.
    k.hits.resize(121, KitHit{});
    k.hits[89].half_width = 100;
    k.hits[89].half_height = 100;
    return k;
}
// Animation (bank, n) made of frames of duration 1 with the given cues and marks 1, 2, 3, ...
void set_frames(KitFighter& k, int bank, int n, std::initializer_list<uint8_t> cues) {
    // Changes the frames in place and leaves the rest of the animation alone. The rising marks
    // number the frames from 1, so a test can tell which one is showing.
    KitAnimation& a = k.banks[size_t(bank)][size_t(n)];
    a.frames.clear();
    uint8_t mark = 1;
    for (uint8_t c : cues) {
        KitFrame f;
        f.duration = 1;
        f.cue = c;
        f.mark = mark++;
        f.model = uint16_t(200 + n);
        a.frames.push_back(f);
    }
}

// The fixture loads fighter 12 against opponent 7 with a fixed random state before every test.
// Tests then either feed inputs to the command check, which starts moves, or place the record in a
// chosen move and step and call the special steps directly. Tests with many cases load again
// inside their loops, because grabs and landings change both fighters.
class Fighter12 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter12(), 7);
        set_random(0x1234);
        kit_module_screen(-400, 400);
        v()->groove = 0;
    }
    static Fighter* f12() { return record(0); }
    static void step() { fighter12_special_steps(f12()); }
    static void ready_for_command(int airborne) {
        // An airborne fighter is put at level 3 and a standing one at level 0. These are the
        // values the command table expects to find unchanged where nothing starts.
        fighter_set_levels(f12(), 1, 0, airborne ? 3 : 0, airborne ? 1 : 0);
        // Motions are recognised over several frames, so what the case before entered must be
        // forgotten or it could complete this one.
        cmd_reset_inputs(f12());
        v()->airborne = uint8_t(airborne);
        v()->attacking = 0;
        v()->meter = 168;
        // A number no move has, so a table entry of 0xFFFF means that no move was started.
        v()->move_number = 0xFFFF;
    }
    static void command(const std::vector<uint16_t>& directions, uint16_t button) {
        feed_command(directions, button, fighter12_command_check);
    }
    // The opponent standing 30 to the right, throwable.
    static void opponent_close(void) {
        // Clears what could keep the opponent from being grabbed: height, crouching, the time
        // without throws and a throw already under way on either side. A case that wants one of
        // these sets it after this call.
        fighter_set_levels(record(1), 1, 0, 0, 0);
        fighter(1)->x_fixed = v()->x_fixed + (30 << 16);
        fighter(1)->y_fixed = 0;
        fighter(1)->airborne = 0;
        fighter(1)->crouching = 0;
        fighter(1)->throw_invulnerable_time = 0;
        fighter(1)->throw_role = 0;
        v()->throw_role = 0;
    }
};

// Reads the fighter's row of the descriptor table. The null entries are part of the check: they
// mark slots that this module leaves without a function of its own.
TEST_F(Fighter12, TheRowRunsItsOwnSlotsWithTheSharedStartsAndItsIntroKind) {
    const FighterDescriptor* d = fighter_descriptors[12];
    EXPECT_EQ(d->setup, fighter_slot_empty);
    EXPECT_EQ(d->jump_attack_start, fighter_start_normal_attack);
    EXPECT_EQ(d->command_check, fighter12_command_check);
    EXPECT_EQ(d->special_steps, fighter12_special_steps);
    EXPECT_EQ(d->cpu_special_steps, nullptr);
    EXPECT_EQ(d->reset_inputs, nullptr);
    EXPECT_EQ(d->lose_pose, nullptr);
    EXPECT_NE(ObjectKindTable[INTRO_KIND], nullptr);
}

TEST_F(Fighter12, TheNormalsChooseCloseOrFarByStrength) {
    struct Case {
        uint8_t posture, kick, strength;
        uint16_t distance;
        int attack; // -1: nothing starts
    };
    // Pairs of cases sit on the limits: the light punch is close below 32, the medium below 44,
    // the heavy below 58, the light kick below 40. Strengths 3 and 9 have no normal; the step
    // still goes to 1 and the posture is stored, but no animation is set.
    const Case cases[] = {
        {0, 0, 0, 31, 0},  {0, 0, 0, 32, 1}, {0, 0, 1, 43, 2},  {0, 0, 1, 44, 3},  {0, 0, 2, 57, 4},
        {0, 0, 2, 58, 5},  {0, 1, 0, 39, 6}, {0, 1, 0, 40, 7},  {0, 1, 1, 48, 9},  {0, 1, 2, 47, 10},
        {0, 1, 2, 48, 11}, {1, 0, 1, 0, 13}, {1, 1, 2, 99, 17}, {0, 0, 3, 99, -1}, {0, 1, 9, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.posture) << int(c.kick) << int(c.strength) << " at " << c.distance);
        fighter_set_levels(f12(), 1, 0, 5, 0);
        // Bank 0, animation 7 is chosen by no normal, so finding it unchanged proves that a
        // strength past the table started nothing.
        anim_set_fighter(f12(), 0, 7);
        set_attack(c.posture, c.kick, c.strength);
        v()->distance = c.distance;
        fighter12_ground_attack(f12());
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->crouching, c.posture);
        EXPECT_EQ(v()->animation_bank, c.attack < 0 ? 0u : 3u);
        EXPECT_EQ(v()->animation_number, c.attack < 0 ? 7u : uint32_t(c.attack));
    }
}

TEST_F(Fighter12, TheCommandCheckOrderAndTheAirDivesHeight) {
    struct Case {
        const char* name;
        std::vector<uint16_t> directions;
        uint16_t button;
        int airborne;
        int16_t y;
        int32_t speed_y;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;       // 0xFFFF: nothing starts
        int16_t floor_y = 0; // the air dive's height is y + floor_y
    };
    // The order matters where one motion holds another. Super 6's input contains the one for move
    // 0, so with an empty gauge the same buttons give move 0 at level 7 and not super 6 at level
    // 8. The air dive needs a height above 64, or above 88 once falling; a speed of 0 counts as
    // rising. A refused command leaves the level at 3 in the air and 0 on the ground.
    const Case cases[] = {
        {"super 7", {DOWN, DOWN_BACK, BACK, DOWN, DOWN_BACK}, LIGHT_KICK, 0, 0, 0, 168, 8, 7},
        {"super 6", {DOWN, DOWN_FORWARD, FORWARD, DOWN, DOWN_FORWARD}, LIGHT_KICK, 0, 0, 0, 168, 8, 6},
        {"super 6's motion without a gauge: move 0",
         {DOWN, DOWN_FORWARD, FORWARD, DOWN, DOWN_FORWARD},
         LIGHT_KICK,
         0,
         0,
         0,
         0,
         7,
         0},
        {"move 3", {DOWN_BACK, DOWN, DOWN_FORWARD, UP_FORWARD}, LIGHT_PUNCH, 0, 0, 0, 0, 7, 3},
        {"move 1", {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK}, LIGHT_PUNCH, 0, 0, 0, 0, 7, 1},
        {"move 2", {DOWN, DOWN_FORWARD, FORWARD}, LIGHT_KICK, 0, 0, 0, 0, 7, 2},
        {"move 2 in the air: the engine's permission refuses it",
         {DOWN, DOWN_FORWARD, FORWARD},
         LIGHT_KICK,
         1,
         100,
         0,
         0,
         3,
         0xFFFF},
        {"the air dive at 65 rising", {DOWN, DOWN_BACK, BACK}, LIGHT_KICK, 1, 65, 0, 0, 7, 5},
        {"not at 64 rising", {DOWN, DOWN_BACK, BACK}, LIGHT_KICK, 1, 64, 0, 0, 3, 0xFFFF},
        {"the air dive at 89 falling", {DOWN, DOWN_BACK, BACK}, LIGHT_KICK, 1, 89, -0x10000, 0, 7, 5},
        {"not at 88 falling", {DOWN, DOWN_BACK, BACK}, LIGHT_KICK, 1, 88, -0x10000, 0, 3, 0xFFFF},
        {"not on the ground", {DOWN, DOWN_BACK, BACK}, LIGHT_KICK, 0, 0, 0, 0, 0, 0xFFFF},
        // y + floor_y, not y - floor_y: 40 + 25 is above 64 where 40 - 25 is not, and 80 - 16
        // is 64 where 80 + 16 is above it.
        {"the air dive at 40 with floor_y 25", {DOWN, DOWN_BACK, BACK}, LIGHT_KICK, 1, 40, 0, 0, 7, 5, 25},
        {"not at 80 with floor_y -16", {DOWN, DOWN_BACK, BACK}, LIGHT_KICK, 1, 80, 0, 0, 3, 0xFFFF, -16},
        {"the air dive falling at 60 with floor_y 29",
         {DOWN, DOWN_BACK, BACK},
         LIGHT_KICK,
         1,
         60,
         -0x10000,
         0,
         7,
         5,
         29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ready_for_command(c.airborne);
        // Replaces the 168 that ready_for_command gives, so a case can test a super's motion with
        // nothing on the gauge.
        v()->meter = c.meter;
        v()->floor_y = c.floor_y;
        // The height goes into the upper 16 bits of the fixed-point position, so 65 and 64 differ
        // by exactly one whole pixel.
        v()->y_fixed = c.y << 16;
        v()->speed_y = c.speed_y;
        v()->accel_y = 0;
        v()->faces_right = 0; // the opponent is on the right: a ground move turns
        v()->opponent_on_right = 1;
        command(c.directions, c.button);
        EXPECT_EQ(v()->move_number, c.move);
        EXPECT_EQ(v()->state[2], c.r2);
        if (c.move == 5) {
            EXPECT_EQ(v()->faces_right, 0) << "the air dive keeps its facing";
            EXPECT_EQ(v()->attacking, 1);
        } else if (c.move != 0xFFFF && !c.airborne) {
            // A ground move turns to the opponent as it starts. The fighter was set facing left
            // with the opponent on the right, so the byte must have changed from 0 to 1.
            EXPECT_EQ(v()->faces_right, 1);
        }
    }
    // In the air the engine permits a special only through a reversal window: move 2 takes its
    // air form then.
    ready_for_command(1);
    v()->y_fixed = 100 << 16;
    // The one difference from the refused case in the table above, which had the same height and
    // input.
    v()->reversal_window = 1;
    command({DOWN, DOWN_FORWARD, FORWARD}, LIGHT_KICK);
    EXPECT_EQ(v()->move_number, 2);
    EXPECT_EQ(v()->state[2], 7);
    // The command only starts the move; its first step then picks between the ground and air
    // forms, and the air form at light strength is animation 49.
    step();
    EXPECT_EQ(v()->animation_number, 49u) << "the air form";
    EXPECT_EQ(v()->arrow_from_air, 1);
}

// The request is made by the command check but used later by the steps of move 3, so the test
// looks at strike_asked and strike_strength and not at a new move. The limits are above 64 while
// rising and above 56 while falling.
TEST_F(Fighter12, TheDiveKickIsAskedByAKickChangeInMove3sJumpAboveItsHeight) {
    struct Case {
        const char* name;
        uint16_t move;
        int16_t y;
        int32_t speed_y;
        uint16_t held, before;
        uint8_t asked, strength;
    };
    // Held and before are the buttons of this frame and the last. A kick counts when the two
    // differ, so letting go of one asks as well as pressing it, while the same kick in both does
    // not. With heavy and medium together the stronger wins, giving 2.
    const Case cases[] = {
        {"light kick at 65 rising", 3, 65, 0, LIGHT_KICK, 0, 1, 0},
        {"medium kick released", 3, 65, 0, 0, MEDIUM_KICK, 1, 1},
        {"heavy with medium", 3, 65, 0, HEAVY_KICK | MEDIUM_KICK, 0, 1, 2},
        {"at 64 rising", 3, 64, 0, LIGHT_KICK, 0, 0, 0},
        {"at 57 falling", 3, 57, -0x10000, LIGHT_KICK, 0, 1, 0},
        {"at 56 falling", 3, 56, -0x10000, LIGHT_KICK, 0, 0, 0},
        {"a kick held on", 3, 80, 0, LIGHT_KICK, LIGHT_KICK, 0, 0},
        {"in move 5", 5, 80, 0, LIGHT_KICK, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_move(7, c.move, 0, 3);
        cmd_reset_inputs(f12());
        v()->airborne = 1;
        v()->y_fixed = c.y << 16;
        v()->speed_y = c.speed_y;
        // Both fields are cleared because the check only adds a request; one from the case before
        // would pass for this one's.
        v()->strike_asked = 0;
        v()->strike_strength = 0;
        feed(c.held, c.before);
        fighter12_command_check(f12());
        EXPECT_EQ(v()->strike_asked, c.asked);
        EXPECT_EQ(v()->strike_strength, c.strength);
        EXPECT_EQ(v()->move_number, c.move) << "the check goes on without starting a move";
    }
}

TEST_F(Fighter12, TheComputersAnswersByMove) {
    struct Case {
        const char* name;
        uint16_t move;
        uint8_t airborne;
        int8_t direction;
        int16_t y;
        int32_t speed_y;
        uint16_t meter;
        int answer;
        int16_t floor_y = 0; // move 5's height is y - floor_y
    };
    // Move 5 asks for a backward jump as well as the height, and here the height is y - floor_y:
    // 40 with a floor of -25 gives 65 and is allowed, 80 with a floor of 16 gives 64 and is not.
    // The command check adds the floor instead, so the two must not be tested with the same
    // numbers.
    const Case cases[] = {
        {"move 0", 0, 0, 0, 0, 0, 0, 1},
        {"move 1 never", 1, 0, 0, 0, 0, 0, 0},
        {"move 2 on the ground", 2, 0, 0, 0, 0, 0, 1},
        {"move 2 not in the air", 2, 1, 0, 100, 0, 0, 0},
        {"move 3", 3, 1, 0, 0, 0, 0, 1},
        {"the taunt", 4, 0, 0, 0, 0, 0, 1},
        {"move 5 in a backward jump at 65", 5, 1, -1, 65, 0, 0, 1},
        {"move 5 at 64", 5, 1, -1, 64, 0, 0, 0},
        {"move 5 falling at 89", 5, 1, -1, 89, -0x10000, 0, 1},
        {"move 5 falling at 88", 5, 1, -1, 88, -0x10000, 0, 0},
        {"move 5 in a neutral jump", 5, 1, 0, 100, 0, 0, 0},
        {"move 5 in a forward jump", 5, 1, 1, 100, 0, 0, 0},
        {"move 5 on the ground", 5, 0, -1, 100, 0, 0, 0},
        {"move 5 at 40 with floor_y -25", 5, 1, -1, 40, 0, 0, 1, -25},
        {"move 5 at 80 with floor_y 16", 5, 1, -1, 80, 0, 0, 0, 16},
        {"super 6 with a gauge", 6, 0, 0, 0, 0, 56, 1},
        {"super 7 without", 7, 0, 0, 0, 0, 0, 0},
        {"move 8", 8, 1, -1, 100, 0, 168, 0},
        {"move 10", 10, 0, 0, 0, 0, 168, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v()->move_number = c.move;
        v()->airborne = c.airborne;
        // Stored as a byte, so the backward direction of -1 is held as 255.
        v()->direction = uint8_t(c.direction);
        v()->floor_y = c.floor_y;
        v()->y_fixed = c.y << 16;
        v()->speed_y = c.speed_y;
        v()->meter = c.meter;
        v()->attack_strength = 0;
        v()->attacking = 1;
        EXPECT_EQ(fighter12_cpu_move_ready(f12()), c.answer);
        // Attacking is set to 1 beforehand; of these moves only the taunt, move 4, clears it.
        EXPECT_EQ(v()->attacking, c.move == 4 ? 0 : 1);
    }
}

// One frame of the fall can end in a grab, a missed grab, the dive kick or nothing. A punch is
// looked at before a pending strike, and it needs a direction and an opponent in range or it
// becomes the missed grab of step 7. Neither is looked at while rising or too near the floor. The
// computer presses nothing and grabs as soon as it is in range.
TEST_F(Fighter12, Move3sFallGrabsByHeightMissesDivesOrSlides) {
    struct Case {
        const char* name;
        int computer;
        uint16_t held, before; // side 0's buttons by position
        uint8_t strike_asked;
        int16_t y, opponent_y;
        int32_t speed_y;
        uint8_t opponent_airborne, opponent_crouching;
        int in_range;
        uint8_t r3;
        int animation; // -1: the jump's animation steps on
    };
    // The heights are compared after the frame's fall of 1 pixel. From 101 the fighter is at 100,
    // so an opponent at 53 is 47 below and gets the close grab, while one at 52 is 48 below, the
    // grab height, and is taken from above. In the same way 17 becomes 16, which is too low for
    // anything.
    const Case cases[] = {
        {"a punch with forward, level: the close grab", 0, FORWARD | LIGHT_PUNCH, 0, 0, 40, 40, -0x10000, 0,
         0, 1, 5, 25},
        {"a punch released with back", 0, BACK, LIGHT_PUNCH, 0, 40, 40, -0x10000, 0, 0, 1, 5, 25},
        {"47 above a standing one", 0, FORWARD | LIGHT_PUNCH, 0, 0, 101, 53, -0x10000, 0, 0, 1, 5, 25},
        {"48 above a standing one: from above", 0, FORWARD | LIGHT_PUNCH, 0, 0, 101, 52, -0x10000, 0, 0, 1, 4,
         24},
        {"a crouching one: from above", 0, FORWARD | LIGHT_PUNCH, 0, 0, 40, 40, -0x10000, 0, 1, 1, 4, 24},
        {"an airborne one 60 below", 0, FORWARD | LIGHT_PUNCH, 0, 0, 101, 40, -0x10000, 1, 0, 1, 5, 25},
        {"the punch beats a pending strike", 0, FORWARD | LIGHT_PUNCH, 0, 1, 40, 40, -0x10000, 0, 0, 1, 5,
         25},
        {"a punch without a direction misses", 0, LIGHT_PUNCH, 0, 1, 40, 40, -0x10000, 0, 0, 1, 7, 27},
        {"a punch out of range misses", 0, FORWARD | LIGHT_PUNCH, 0, 0, 40, 40, -0x10000, 0, 0, 0, 7, 27},
        {"a pending strike dives", 0, 0, 0, 1, 40, 40, -0x10000, 0, 0, 1, 8, -1},
        {"16 up after the move: nothing yet", 0, FORWARD | LIGHT_PUNCH, 0, 1, 17, 17, -0x10000, 0, 0, 1, 3,
         -1},
        {"rising: nothing yet", 0, FORWARD | LIGHT_PUNCH, 0, 1, 40, 40, 0x10000, 0, 0, 1, 3, -1},
        {"the computer in range grabs", 1, 0, 0, 0, 40, 40, -0x10000, 0, 0, 1, 5, 25},
        {"the computer out of range falls on", 1, 0, 0, 0, 40, 40, -0x10000, 0, 0, 0, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A grab ties the two fighters together, so both are built again for each case.
        load(fighter12(), 7);
        opponent_close();
        // Puts the opponent at 256 pixels, well outside the grab's reach of 100.
        if (!c.in_range) fighter(1)->x_fixed = 0x1000000;
        fighter(1)->y_fixed = c.opponent_y << 16;
        fighter(1)->airborne = c.opponent_airborne;
        fighter(1)->crouching = c.opponent_crouching;
        start_move(7, 3, 1, 3);
        // The jump's own animation, set by hand because the case begins in step 3. Cases where
        // nothing is chosen must still show 23.
        anim_set_fighter(f12(), 2, 23);
        v()->computer = uint8_t(c.computer);
        v()->airborne = 1;
        v()->y_fixed = c.y << 16;
        v()->speed_y = c.speed_y;
        v()->accel_y = 0;
        v()->speed_x = 0;
        v()->rowdy_part = 0;
        v()->strike_asked = c.strike_asked;
        // The move's first step would take this from a table by opponent; starting in step 3 skips
        // that.
        v()->grab_height = 48;
        v()->attacking = 1;
        feed(c.held, c.before);
        step();
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.animation < 0 ? 23u : uint32_t(c.animation));
        if (c.r3 == 4 || c.r3 == 5) {
            EXPECT_NE(v()->throw_role, 0) << "the opponent is held";
        }
        if (c.r3 == 7) {
            // A missed grab is no attack any more, so the flag that was set to 1 above must be
            // gone.
            EXPECT_EQ(v()->attacking, 0);
        }
    }
    // No input: the landing slides (step 6, animation 109 + strength).
    load(fighter12(), 7);
    start_move(7, 3, 2, 3);
    // Two pixels up and falling by 3, the fighter reaches the floor in this one step. With no
    // button and no request left it slides, with animation 109 + 2 = 111 for heavy.
    v()->airborne = 1;
    v()->y_fixed = 2 << 16;
    v()->speed_y = -0x30000;
    v()->accel_y = 0;
    v()->rowdy_part = 0;
    step();
    EXPECT_EQ(v()->state[3], 6);
    EXPECT_EQ(v()->animation_number, 111u);
    EXPECT_EQ(v()->airborne, 0);
}

// A dive's start stores its speeds as if facing right, and they are mirrored later, on the first
// frame whose cue is 0. Until then the dive stays where it is. Mirroring more than once would send
// a left-facing dive back and forth, so the sign is checked as it changes.
TEST_F(Fighter12, TheDivesTurnTheirSpeedsOnlyWhenTheCueFirstReadsZero) {
    struct Case {
        const char* name;
        uint16_t move;
        uint8_t strength, faces_right;
        int32_t speed_x, accel_x; // as started, for facing right
        uint32_t animation;
    };
    // Move 5 does not set a sideways pull, so the 0x1234 put in the record is still there after
    // its start and is then mirrored with the speed. The dive kick of move 3 sets its own pull
    // against its motion. Moves 8 and 9 run the same steps as move 5.
    const Case cases[] = {
        {"move 5 light facing left", 5, 0, 0, 0x34000, 0x1234, 41},
        {"move 5 heavy facing right", 5, 2, 1, 0x50000, 0x1234, 43},
        {"move number 8 runs move 5", 8, 1, 0, 0x42000, 0x1234, 42},
        {"move number 9 runs move 5", 9, 1, 1, 0x42000, 0x1234, 42},
        {"move 3's dive kick, medium, facing left", 3, 1, 0, 0x60000, -0x1800, 107},
        {"move 3's dive kick, heavy, facing right", 3, 2, 1, 0x80000, -0x2000, 108},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitFighter k = fighter12();
        // The start shows the first cued frame, the next step the second, and the one after that
        // the first frame with a cue of 0. That is why the test checks after exactly three steps.
        set_frames(k, 2, int(c.animation), {1, 1, 0, 0, 0, 0, 0, 0});
        load(k, 7);
        v()->faces_right = c.faces_right;
        v()->y_fixed = 200 << 16;
        v()->accel_x = 0x1234;
        if (c.move == 3) {
            // The dive kick is step 8 of move 3 and counts its own stages in rowdy_part. Its
            // strength comes from the kick that asked for it and not from the punch that began the
            // move, so that is started at 0.
            start_move(7, 3, 0, 8);
            v()->rowdy_part = 0;
            v()->strike_strength = c.strength;
        } else {
            start_move(7, c.move, c.strength);
        }
        step(); // the start
        EXPECT_EQ(v()->animation_number, c.animation);
        EXPECT_EQ(v()->speed_x, c.speed_x) << "given for facing right";
        EXPECT_EQ(v()->accel_x, c.accel_x);
        EXPECT_EQ(v()->airborne, 1);
        const int32_t y = v()->y_fixed;
        step(); // the frame with a cue: nothing turned, no move
        EXPECT_EQ(v()->speed_x, c.speed_x);
        EXPECT_EQ(v()->y_fixed, y);
        step(); // the first frame without a cue
        // Now the facing counts: a left-facing light move 5 goes from 0x34000 to -0x34000, while a
        // right-facing dive keeps its sign.
        EXPECT_EQ(v()->speed_x, c.faces_right ? c.speed_x : -c.speed_x);
        EXPECT_EQ(v()->accel_x, c.faces_right ? c.accel_x : -c.accel_x);
        const int32_t turned = v()->speed_x;
        for (int i = 0; i < 200 && v()->airborne; ++i)
            step();
        EXPECT_EQ(v()->airborne, 0);
        EXPECT_EQ(v()->animation_number, 44u) << "the dive's landing";
        // Both dives land in their stage 4, but move 3 keeps the stage in rowdy_part while move 5
        // uses the step itself.
        EXPECT_EQ(c.move == 3 ? v()->rowdy_part : v()->state[3], 4);
        EXPECT_EQ(c.faces_right ? turned > 0 : turned < 0, true) << "turned once, not again";
    }
}

// The glide lasts 12 + 4 for each strength: 12, 16 or 20 frames. A guarded hit stops the count for
// as long as it is reported, so 5 such frames make 17, 21 or 25. The ground form has no such count
// and glides on until it lands, where it goes to the slide in step 3.
TEST_F(Fighter12, TheAirSkimGlidesByStrengthPausingWhileAGuardedHitHoldsTheGroundFormUntilItLands) {
    for (uint8_t s = 0; s < 3; ++s) {
        for (int guarded = 0; guarded < 2; ++guarded) {
            SCOPED_TRACE(testing::Message()
                         << "strength " << int(s) << (guarded ? ", guarded 5 frames" : ""));
            load(fighter12(), 7);
            v()->airborne = 1;
            v()->y_fixed = 300 << 16;
            start_move(7, 2, s);
            step();
            EXPECT_EQ(v()->animation_number, 49u + s) << "the air form's animation";
            EXPECT_EQ(v()->arrow_from_air, 1);
            int frames = 0;
            while (v()->state[3] == 1 && frames++ < 20)
                step();
            ASSERT_EQ(v()->state[3], 2);
            EXPECT_EQ(v()->arrow_frames, 12 + 4 * s);
            int glide = 0;
            while (v()->state[3] == 2 && glide < 100) {
                // 0xFF is the value for a hit that was guarded. It is written on the first five
                // frames only, and 0 after that lets the count run on.
                v()->connected = uint8_t(guarded && glide < 5 ? 0xFF : 0);
                step();
                ++glide;
            }
            EXPECT_EQ(v()->state[3], 6);
            EXPECT_EQ(glide, 12 + 4 * s + (guarded ? 5 : 0));
            EXPECT_EQ(v()->animation_number, 52u);
            EXPECT_EQ(v()->speed_x, 0x20000);
        }
    }
    // The ground form glides until it lands, then slides.
    load(fighter12(), 7);
    // The airborne byte is not set after this load, so the same move takes its ground form.
    start_move(7, 2, 1);
    for (int i = 0; i < 40 && v()->state[3] < 3; ++i)
        step();
    EXPECT_EQ(v()->state[3], 3);
    EXPECT_EQ(v()->animation_number, 16u);
    // A pull against the motion of about a fifth of a pixel per frame, which is what brings the
    // slide to rest.
    EXPECT_EQ(v()->accel_x, -0x3800);
    EXPECT_EQ(v()->counts_as_crouching, 1);
}

// The limit is a countdown in action_timer, set to 9 as the rise begins and lowered by connecting
// frames, but only for level 0 inside a custom combo. In the other two cases the attack stays live
// through the whole rise and is spent on the frame that reaches step 5.
TEST_F(Fighter12, Super7StopsHittingAtItsNinthConnectingFrameOnlyAtLevel0InACustomCombo) {
    struct Case {
        const char* name;
        uint8_t level;
        uint16_t custom_combo_time;
        int spent_at; // the connecting frame of the rise at which attack_spent is set; 0: only at the top
    };
    const Case cases[] = {{"level 0 in a custom combo", 0, 100, 9},
                          {"level 1 in a custom combo", 1, 100, 0},
                          {"level 0 outside", 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter12(), 7);
        start_move(8, 7, c.level, 1);
        anim_set_fighter(f12(), 2, 54 + 2 * c.level);
        // The cue is written by hand so that step 1 goes straight on to step 2, which lets the
        // test read the countdown and the flash as they are set.
        v()->frame_cue = 0x80;
        step();
        ASSERT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->action_timer, 9);
        EXPECT_EQ(v()->super_flash, 1);
        // Passes over step 2 into the rise. The flash is cleared with it, since the rise is to be
        // run without a pause.
        go(f12(), 3);
        v()->super_flash = 0;
        v()->custom_combo_time = c.custom_combo_time;
        v()->attack_spent = 0;
        int connecting = 0, spent_at = 0;
        while (v()->state[3] <= 4 && connecting < 400) {
            // Given its full value again before every step, so the combo cannot run out during a
            // long rise and lift the limit halfway.
            v()->custom_combo_time = c.custom_combo_time;
            // Every frame is made to connect, which makes the number of frames and the number of
            // connecting frames the same.
            v()->connected = 1;
            ++connecting;
            step();
            if (v()->attack_spent && !spent_at) spent_at = connecting;
        }
        if (c.spent_at) {
            EXPECT_EQ(spent_at, c.spent_at);
        } else {
            EXPECT_EQ(v()->state[3], 5) << "spent only at the top";
            // Spent on the very frame that left the rise, so no earlier frame can have done it.
            EXPECT_EQ(spent_at, connecting);
        }
    }
}

// The counted phases end when their count is 1 or below: a count a loaded state carries as 0
// ends the phase on its first frame (the byte counts would otherwise run 255 frames more, the
// hit limit never).
TEST_F(Fighter12, CountsLoadedAtZeroEndTheirPhaseOnItsFirstFrame) {
    // Names the counter a case loads as 0: spike_frames, arrow_frames or, for the hit limit,
    // action_timer.
    enum Count { SPIKE, ARROW, HITS };
    struct Case {
        const char* name;
        uint8_t r2;
        uint16_t move;
        uint8_t r3, part;
        Count count;
        uint8_t next_r3, next_part; // next_part 255: not a move 3 part
    };
    // Most cases show the end by the next step. The close hold of move 3 stays in step 5 and moves
    // its part from 3 to 4. Super 7 also stays where it is, and there the spent mark tells that
    // the count is over.
    const Case cases[] = {
        {"move 0's flight", 7, 0, 2, 0, SPIKE, 3, 255},
        {"move 10's flight", 7, 10, 2, 0, SPIKE, 3, 255},
        {"move 2's air glide", 7, 2, 2, 0, ARROW, 6, 255},
        {"move 3's close hold", 7, 3, 5, 3, SPIKE, 5, 4},
        {"super 6's glide", 8, 6, 3, 0, ARROW, 4, 255},
        {"super 6's second lunge", 8, 6, 6, 0, SPIKE, 7, 255},
        {"super 7's hit limit", 8, 7, 3, 0, HITS, 3, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter12(), 7);
        start_move(c.r2, c.move, 0, c.r3);
        v()->rowdy_part = c.part;
        v()->connected = 0;
        // Selects the air form for move 2, whose glide ends by its count and goes to step 6. The
        // ground form waits for the floor instead.
        v()->arrow_from_air = 1;
        v()->airborne = 1;
        v()->y_fixed = 100 << 16;
        v()->attack_spent = 0;
        v()->frame_cue = 0;
        if (c.count == SPIKE) v()->spike_frames = 0;
        if (c.count == ARROW) v()->arrow_frames = 0;
        if (c.count == HITS) {
            // The hit limit is looked at only on a connecting frame in a custom combo at level 0,
            // so all three conditions are set along with the empty count.
            v()->action_timer = 0;
            v()->custom_combo_time = 100;
            v()->connected = 1;
        }
        step();
        EXPECT_EQ(v()->state[3], c.next_r3);
        if (c.next_part != 255) {
            EXPECT_EQ(v()->rowdy_part, c.next_part);
        }
        if (c.count == HITS) {
            EXPECT_EQ(v()->attack_spent, 1) << "no further hits";
        }
    }
}

// A human moves the rise's animation on by new presses; the computer does it by the lowest bit of
// one random draw a frame. The test reads frame_mark, which numbers the frames, so the difference
// over one step is the number of frames skipped ahead.
TEST_F(Fighter12, Super7sRiseShowsTheNextFrameAtOnceOnAHumansPressOrAComputersOddDraw) {
    KitFighter k = fighter12();
    // Each frame lasts 50, far longer than the steps taken here, so the animation cannot move on
    // by itself. Any change of mark comes from a press or a draw.
    k.banks[2][54] = kit_animations(1, 40, 50, 254, -1)[0]; // long frames without cues, marked 1, 2, ...
    for (size_t i = 0; i < k.banks[2][54].frames.size(); ++i)
        k.banks[2][54].frames[i].mark = uint8_t(i + 1);
    for (int computer = 0; computer < 2; ++computer) {
        SCOPED_TRACE(computer ? "the computer" : "a human");
        load(k, 7);
        start_move(8, 7, 0, 4);
        anim_set_fighter(f12(), 2, 54);
        v()->airborne = 1;
        v()->y_fixed = 100 << 16;
        v()->speed_y = 0x80000;
        v()->accel_y = 0;
        v()->computer = uint8_t(computer);
        if (!computer) {
            // A direction counts like a button, letting go does not, and a button held on does not
            // either. A kick and a direction pressed on the same frame still move the animation by
            // one frame and not two.
            const struct {
                uint16_t held, before;
                int advances;
            } presses[] = {{LIGHT_PUNCH, 0, 1},
                           {LIGHT_PUNCH, LIGHT_PUNCH, 0},
                           {UP, 0, 1},
                           {0, UP, 0},
                           {HEAVY_KICK | FORWARD, 0, 1}};
            for (const auto& p : presses) {
                const int8_t mark = v()->frame_mark;
                const uint16_t kept = random_pair();
                feed(p.held, p.before);
                step();
                EXPECT_EQ(v()->frame_mark - mark, p.advances) << p.held;
                EXPECT_EQ(draws_since(kept), 0) << "a human draws nothing";
            }
            continue;
        }
        // The computer: one draw a frame; an odd one shows the next frame at once.
        int odd_draws = 0;
        for (int i = 0; i < 12; ++i) {
            const uint16_t before = random_pair();
            const int odd = matchobj_random() & 1;
            // Looks at the draw in advance and then puts the random state back, so the step draws
            // the same number the test has just seen.
            set_random(before);
            const int8_t mark = v()->frame_mark;
            step();
            EXPECT_EQ(draws_since(before), 1);
            EXPECT_EQ(v()->frame_mark - mark, odd) << i;
            odd_draws += odd;
        }
        // If every draw had been even, the loop would have passed without once seeing the
        // animation move on.
        EXPECT_GT(odd_draws, 0);
        EXPECT_EQ(v()->state[3], 4) << "still rising";
    }
}

TEST_F(Fighter12, TheLungesReboundOnAnyFlightOrRiseFrameSuper6OnlyOnCuedFrames) {
    struct Case {
        const char* name;
        uint16_t move;
        uint8_t r2, r3, cue;
        int rebounds;
        uint32_t animation;
        uint8_t next_r3;
    };
    // Moves 0 and 10 rebound on a connection whatever the cue, in the flight of step 2 and the
    // rise of step 3. Super 6 needs a cue in both its steps; without one it stays in its step and
    // drops the connection, so that an old hit is not answered on a later cued frame.
    const Case cases[] = {
        {"move 0 in its flight", 0, 7, 2, 0, 1, 9, 4},
        {"move 0 in its rise", 0, 7, 3, 0, 1, 9, 4},
        {"the counter in its flight", 10, 7, 2, 0, 1, 104, 4},
        {"the counter in its rise", 10, 7, 3, 0, 1, 104, 4},
        {"super 6 on a cued lunge frame", 6, 8, 6, 1, 1, 9, 8},
        {"super 6 on a cued rise frame", 6, 8, 7, 1, 1, 9, 8},
        {"super 6 on a lunge frame without a cue", 6, 8, 6, 0, 0, 0, 6},
        {"super 6 on a rise frame without a cue", 6, 8, 7, 0, 0, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter12(), 7);
        start_move(c.r2, c.move, 1, c.r3);
        // Animation 70 is none of the rebounds' animations, 9 and 104, so its number tells whether
        // a rebound took place.
        anim_set_fighter(f12(), 2, 70);
        v()->frame_cue = c.cue;
        // Five frames left on both the animation frame and the flight's count keep either from
        // ending during this single step.
        v()->frame_timer = 5;
        v()->spike_frames = 5;
        v()->speed_y = 0x40000;
        v()->airborne = 1;
        v()->connected = 1;
        step();
        EXPECT_EQ(v()->state[3], c.next_r3);
        if (c.rebounds) {
            EXPECT_EQ(v()->animation_number, c.animation);
            EXPECT_EQ(v()->air_edge_push, 1);
            EXPECT_EQ(v()->speed_x, -0x18000) << "backwards";
            // Super 6's rise moves after its rebound in the same frame.
            EXPECT_EQ(v()->speed_y, c.move == 6 && c.r3 == 7 ? 0xA0000 - 0x8000 : 0xA0000);
            // Half a pixel per frame against a rise of 10. The frame that already moves once after
            // the rebound is therefore down to 9.5.
            EXPECT_EQ(v()->accel_y, -0x8000);
        } else {
            EXPECT_EQ(v()->animation_number, 70u);
            EXPECT_EQ(v()->connected, 0) << "the hit is forgotten";
        }
    }
}

TEST_F(Fighter12, TheIntroTossesItsObjectAndTheWinnerSideStandsExceptAgainst26) {
    struct Case {
        const char* name;
        int opponent;
        int winner;
        int animation; // -1: stands at once
        size_t objects;
    };
    // The winner's side normally stands at once and tosses nothing. Opponent 26 has an intro of
    // its own, animation 80 without the object, which both sides play.
    const Case cases[] = {{"against 7", 7, 0, 36, 1},
                          {"against 7, the winner side", 7, 1, -1, 0},
                          {"against 26", 26, 0, 80, 0},
                          {"against 26, the winner side", 26, 1, 80, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter12(), c.opponent);
        // Empties the object pool, so the count that follows holds only what this intro made.
        obj_pool_init();
        fighter_set_levels(f12(), 1, 4, 1, 0);
        game()->winner_side = c.winner ? int8_t(v()->side) : int8_t(-1);
        fighter12_intro_pose(f12());
        EXPECT_EQ(objects_of_kind(INTRO_KIND).size(), c.objects);
        if (c.animation < 0) {
            // The four state bytes 1, 0, 0, 0 are the plain stand. Comparing them together makes
            // sure that no step of the intro is left behind.
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
            continue;
        }
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->animation_number, uint32_t(c.animation));
    }
}

// Follows both intros from their start to the stand. While intros are held the first call may set
// the animation but must not step it, so its frame timer is still 2 after five more calls. The
// random draws are added up over the whole intro, because the voice makes one draw against 7 and
// none is made against 26.
TEST_F(Fighter12, TheIntroAgainst26Holds180FramesAfterItsAnimationAndTheOtherVoicesOnItsMark) {
    for (int opponent : {26, 7}) {
        SCOPED_TRACE(opponent);
        load(fighter12(), opponent);
        obj_pool_init();
        fighter_set_levels(f12(), 1, 4, 1, 0);
        v()->in_intro = 1;
        game()->winner_side = -1;
        game()->intros_held = 1;
        fighter12_intro_pose(f12());
        for (int i = 0; i < 5; ++i)
            fighter12_intro_pose(f12());
        EXPECT_EQ(v()->state[3], 1) << "held";
        EXPECT_EQ(v()->frame_timer, 2) << "not stepped while intros are held";
        game()->intros_held = 0;
        int frames = 0, ended_at = -1, draws = 0;
        while (v()->state[1] == 4 && frames < 400) {
            const uint16_t kept = random_pair();
            fighter12_intro_pose(f12());
            draws += draws_since(kept);
            ++frames;
            // Keeps the first frame at which the animation had ended; the wait against 26 is
            // measured from there.
            if (ended_at < 0 && fighter_animation_ended(f12())) ended_at = frames;
        }
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
        EXPECT_EQ(v()->in_intro, 0);
        if (opponent == 26) {
            // One frame to notice the end, 180 of waiting and one to leave the intro add up to
            // 182.
            EXPECT_EQ(frames - ended_at, 182) << "a frame to see the end, the 180 frames' wait, then its end";
            EXPECT_EQ(draws, 0);
        } else {
            EXPECT_EQ(draws, 1) << "the voice by one draw on the frame marked 2";
        }
    }
}

TEST_F(Fighter12, AnIntroWaitOfZeroFromALoadedStateEndsAtOnce) {
    load(fighter12(), 26);
    fighter_set_levels(f12(), 1, 4, 1, 2);
    v()->in_intro = 1;
    // A count of 0 lowered before it is compared would wrap round to 65535. The wait has to treat
    // it as already over and go to step 3 on this call.
    v()->intro_wait = 0;
    fighter12_intro_pose(f12());
    EXPECT_EQ(v()->state[3], 3) << "not 65535 frames more";
    fighter12_intro_pose(f12());
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
}

// The object waits unseen until its owner's animation gives a cue, is then thrown against the
// owner's facing, and afterwards fades away. The owner's cue is written by hand, as the fighter
// itself is not run here.
TEST_F(Fighter12, TheTossedObjectFliesBackwardsAtTheFirstCueThenFadesAndEnds) {
    for (int faces_right = 0; faces_right < 2; ++faces_right) {
        SCOPED_TRACE(faces_right ? "facing right" : "facing left");
        load(fighter12(), 7);
        obj_pool_init();
        v()->faces_right = uint8_t(faces_right);
        v()->floor_y = 0;
        anim_set_fighter(f12(), 0, 36);
        Object* o = fighter12_spawn_intro_object(f12());
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(view(o)->count, 1);
        v()->frame_cue = 0;
        // One run does both the init and stage 0, so the object is already waiting in stage 1 but
        // is not yet active.
        run_shot(reinterpret_cast<Fighter*>(o)); // init and stage 0 at once
        EXPECT_EQ(view(o)->stage, 1);
        EXPECT_EQ(view(o)->active, 0);
        run_shot(reinterpret_cast<Fighter*>(o));
        EXPECT_EQ(view(o)->stage, 1) << "waits for the owner's cue";
        v()->frame_cue = 1;
        run_shot(reinterpret_cast<Fighter*>(o));
        EXPECT_EQ(view(o)->stage, 2);
        EXPECT_EQ(view(o)->active, 1);
        // The same record seen through the fighter view, which is where its speeds are read from.
        const FighterView* as = view(reinterpret_cast<Fighter*>(o));
        // Backwards means to the left for an owner facing right: 2 pixels a frame away from its
        // front, with 6 upwards.
        EXPECT_EQ(as->speed_x, faces_right ? -0x20000 : 0x20000) << "backwards";
        EXPECT_EQ(as->speed_y, 0x60000);
        int frames = 0;
        while (view(o)->substate == 1 && frames < 100) {
            run_shot(reinterpret_cast<Fighter*>(o));
            ++frames;
        }
        EXPECT_EQ(frames, 19 + 32);
        // The colour must have reached exactly 0 when this part ends, or the object would vanish
        // while it could still be seen.
        EXPECT_FLOAT_EQ(view(o)->colour[0], 0.0f);
        // Hiding and freeing take one run each, so the object is still in the pool, inactive,
        // between these two calls.
        run_shot(reinterpret_cast<Fighter*>(o)); // the end hides it
        EXPECT_EQ(view(o)->active, 0);
        run_shot(reinterpret_cast<Fighter*>(o)); // the free
        EXPECT_TRUE(objects_of_kind(INTRO_KIND).empty());
    }
    // Freed at once when the record holds another character.
    load(fighter12(), 7);
    obj_pool_init();
    Object* o = fighter12_spawn_intro_object(f12());
    ASSERT_NE(o, nullptr);
    // The object belongs to fighter 12's intro and checks its owner's number on its first run; any
    // other number has to free it.
    v()->character = 13;
    run_shot(reinterpret_cast<Fighter*>(o));
    EXPECT_TRUE(objects_of_kind(INTRO_KIND).empty());
}

TEST_F(Fighter12, TheWinPoseByItsOffsetTableAndBytesPastTheTablesTakeTheLastOrRunNothing) {
    const LogWatch watch("fighter 12 bounds");
    struct Case {
        uint8_t draw;
        uint32_t animation;
    };
    // Draws 0 to 15 have entries of their own, which repeat some poses: 0 and 6 both give 44, 5
    // and 11 both give 49. From 16 on the last entry is used again, so 255 gives 47 like 15.
    const Case cases[] = {{0, 44}, {5, 49}, {6, 44}, {11, 49}, {15, 47}, {16, 47}, {255, 47}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.draw));
        fighter_set_levels(f12(), 1, 4, 0, 2);
        v()->win_pose_draw = c.draw;
        fighter12_win_pose(f12());
        EXPECT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->animation_number, c.animation);
    }
    // Both 16 and 255 are past the table, yet one line is expected: a bound is reported the first
    // time and then kept quiet, so a fight cannot fill the log.
    EXPECT_EQ(watch.count("fighter 12's win poses"), 1) << "logged once";
    for (uint16_t move : {11, 255}) {
        start_move(7, move, 0);
        // Animation 7 is set as a known value, so finding it afterwards shows that a move without
        // an entry changed nothing.
        anim_set_fighter(f12(), 0, 7);
        step();
        EXPECT_EQ(v()->state[3], 0) << move;
        EXPECT_EQ(v()->animation_number, 7u) << move;
    }
    EXPECT_EQ(watch.count("fighter 12's moves has no entry 11"), 1);
    EXPECT_EQ(watch.count("fighter 12's moves has no entry"), 1) << "one line for both moves";
    // A fighter number past 47 takes the last grab height.
    for (uint8_t opponent : {47, 48, 200}) {
        start_move(7, 3, 0);
        fighter(1)->character = opponent;
        // Cleared first, so the 48 must have been written by this step. 47 is the last fighter
        // with an entry; 48 and 200 take the same value and share one log line.
        v()->grab_height = 0;
        step();
        EXPECT_EQ(v()->grab_height, 48) << int(opponent);
    }
    EXPECT_EQ(watch.count("fighter 12's grab heights"), 1);
    // An intro object of number 2 or more runs nothing.
    obj_pool_init();
    Object* o = fighter12_spawn_intro_object(f12());
    ASSERT_NE(o, nullptr);
    // Numbers 0 and 1 have steps; 2 is the first without. The object is left at stage 0 and the
    // log names the table.
    view(o)->number = 2;
    run_shot(reinterpret_cast<Fighter*>(o));
    EXPECT_EQ(view(o)->stage, 0);
    EXPECT_EQ(watch.count("fighter 12's intro object numbers"), 1);
}

TEST_F(Fighter12, TheKickThrowsTurnRoundAndTheAirPunchThrowTurnsByBackOrTheScreensCentre) {
    struct Case {
        const char* name;
        uint8_t posture, kind, computer, faces_right;
        uint16_t held;
        int16_t x;
        uint8_t faces_after;
    };
    // Kick throws turn the fighter round on the ground and in the air. The air punch throw turns a
    // human who holds back, while the computer ends up facing the centre: left when at 20, right
    // when at -20, whichever way it faced before. The ground punch throw ignores back.
    const Case cases[] = {
        {"the ground kick throw", 0, 1, 0, 1, 0, 0, 0},
        {"the air kick throw", 1, 1, 0, 0, 0, 0, 1},
        {"the air punch throw holding back", 1, 0, 0, 1, BACK, 0, 0},
        {"the air punch throw without", 1, 0, 0, 1, 0, 0, 1},
        {"the computer right of the centre facing right", 1, 0, 1, 1, 0, 20, 0},
        {"the computer left of the centre facing right", 1, 0, 1, 1, 0, -20, 1},
        {"the computer left of the centre facing left", 1, 0, 1, 0, 0, -20, 1},
        {"the ground punch throw", 0, 0, 0, 1, BACK, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter12(), 7);
        fighter_set_levels(f12(), 1, 2, 3, 0);
        v()->attack_posture = c.posture;
        v()->throw_kind = c.kind;
        v()->computer = c.computer;
        v()->faces_right = c.faces_right;
        v()->opponent_on_right = 1;
        v()->x_fixed = c.x << 16;
        feed(c.held, 0);
        fighter12_throw_steps(f12());
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->faces_right, c.faces_after);
        // Four throws, four animations: 29 and 30 are the ground kick and punch, 31 and 32 the air
        // kick and punch.
        EXPECT_EQ(v()->animation_number, c.posture ? (c.kind ? 31u : 32u) : (c.kind ? 29u : 30u));
        if (c.kind && !c.posture) {
            // The throw goes over to the other side, so where the opponent stands changes together
            // with the facing; turning one byte alone would leave them in disagreement.
            EXPECT_EQ(v()->opponent_on_right, 0) << "both facing bytes turn";
        }
    }
}

TEST(Fighter12Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter12(), 168);
    script.fighters[1] = kit_fighter_standard(33); // a plain opponent of another number than 12
    // By the command table above, the last three motions are those of move 3, super 7 and move 2,
    // so the fight passes through the grab, a super and the skim. The neutral entries give one
    // move time to end before the next.
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("f d df+K", 1), kit_motion("n", 1, 40),
                       kit_motion("db d df uf+P", 1), kit_motion("n", 1, 50), kit_motion("d db b d db+K", 1),
                       kit_motion("n", 1, 60), kit_motion("d df f+K", 1)});
    const KitChecks checks = kit_fight_checks(script, 300, 120, 150);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    // A plain test without the fixture, so the kit is reset here by hand.
    kit_reset();
}

} // namespace
