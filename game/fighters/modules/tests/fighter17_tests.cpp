// Fighter 17's module on builder fighters: the normals by distance, the medium punch's chain and
// the jump kick, the rush's parts for a human's commands and a computer's plan, the running
// grab's reach, the grab super's rush and finish, the projectile super's hold, its shot, the
// catching shots and the emitter with their counts (a full pool among them), the projectile's
// ends, the facing's mirror, the intros and their waits, the win pose, the effect objects' look
// and places, the random draws and the tables' bounds; a fight with its moves gives the same
// bytes twice and through a save.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/modules/fighter17.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <algorithm>
#include <string.h>
#include <vector>

namespace {

// An animation of frames frames of 2 that ends.
KitAnimation plain(int frames) {
    // A bank of one animation is built and its element is returned by value, so each caller gets
    // its own copy to put cues and marks on.
    return kit_animations(1, frames, 2)[0];
}

// Fighter 17 with 70 special animations (four frames of 2 that end, model 200 + n), bank 0 up
// to pose 90 ending, and 8 object and boxed animations of two frames. The rush's parts (12-20)
// slide at a cue on their second frame and decide the next part at a mark on their sixth; the
// grab super's start (39) flashes at a mark on its second frame; the projectile's (6-8) and the
// super's release (57-59) cue their shot on the second.
KitFighter fighter17(void) {
    KitFighter k = kit_fighter_standard(17);
    k.banks[2] = kit_animations(70, 4, 2, 200);
    // This has to come before the replacements below: they index bank 0 up to 85, which would be
    // past the end of a shorter standard bank.
    while (k.banks[0].size() < 91)
        k.banks[0].push_back(plain(4));
    // These numbers are replaced even where the standard bank already has them, so that the chain
    // attack 33, the intros and the win poses run out after four frames of 2.
    for (int n : {33, 35, 36, 44, 45, 46, 47, 48, 49, 80, 81, 82, 83, 84, 85})
        k.banks[0][size_t(n)] = plain(4);
    // With frames of 2, the cue comes up after 2 ticks and the mark after 10, which leaves a
    // human's follow-up command about ten ticks to be entered before the next part is decided.
    for (int n = 12; n <= 20; ++n) {
        KitAnimation a = plain(7);
        a.frames[1].cue = 1;
        a.frames[5].mark = 1;
        k.banks[2][size_t(n)] = a;
    }
    k.banks[2][39].frames[1].mark = 1;
    for (int n : {6, 7, 8, 57, 58, 59})
        k.banks[2][size_t(n)].frames[1].cue = 1;
    k.object_animations = kit_animations(8, 2, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

class Fighter17 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        // The banks are loaded before a test starts a move, and the random seed is fixed so that a
        // test gives the same draws on each run.
        load(fighter17());
        set_random(0x1357);
        kit_module_screen(-400, 400);
        v()->groove = 0;
    }
    static Fighter* f17() { return record(0); }
    static void step() { fighter17_special_steps(f17()); }
    // Every shot of the module, once each (the ones made meanwhile wait for the next frame).
    static void run_shots() {
        std::vector<Fighter*> all;
        for (uint32_t kind = 165; kind <= 168; ++kind)
            for (Fighter* s : shots(kind))
                all.push_back(s);
        for (Fighter* s : all)
            run_shot(s);
    }
    static void run_objects() {
        // Unlike run_shots, the list is taken afresh for each kind, so an object made here by a
        // lower kind's routine would already run in this same call if its own kind is higher.
        for (uint32_t kind = 159; kind <= 164; ++kind)
            for (Object* o : objects_of_kind(kind))
                kit_module_run_kind(o);
    }
    // The animation numbers the move showed, in order, while it ran (at most frames).
    static std::vector<uint32_t> parts_shown(int frames, const std::vector<uint16_t>& words = {}) {
        // Words are fed one a frame, then nothing is held. The command check runs before the step,
        // so a command completed on a frame is there for that frame's step. Just neighbouring
        // repeats are dropped. The number is read after the step, so the animation set by the step
        // that leaves slot 7 is in the list too.
        std::vector<uint32_t> seen;
        // Each call begins as if nothing had been held the frame before, so the first word of a
        // second call counts as newly pressed.
        uint16_t before = 0;
        for (int i = 0; i < frames && v()->state[2] == 7; ++i) {
            const uint16_t held = i < int(words.size()) ? words[size_t(i)] : 0;
            feed(held, before);
            v()->held_for_moves = held;
            before = held;
            fighter17_command_check(f17());
            step();
            if (seen.empty() || seen.back() != v()->animation_number) seen.push_back(v()->animation_number);
        }
        return seen;
    }
};

TEST_F(Fighter17, TheModuleIsRegisteredForItsRowAndItsTenKinds) {
    EXPECT_EQ(fighter_descriptors[17]->setup, fighter17_setup);
    EXPECT_EQ(fighter_descriptors[17]->jump_attack_start, fighter17_jump_attack_start);
    EXPECT_EQ(fighter_descriptors[17]->intro_pose, fighter17_intro_pose);
    EXPECT_EQ(fighter_descriptors[17]->cpu_special_steps, nullptr) << "a computer runs slot 7";
    // Kinds 159 to 164 are the ones run as effect objects and 165 to 168 the ones run as shots;
    // both need an entry in the same table.
    for (uint32_t kind = 159; kind <= 168; ++kind)
        EXPECT_NE(ObjectKindTable[kind], nullptr) << kind;
}

TEST_F(Fighter17, TheNormalsChooseByDistanceStrengthAndForward) {
    struct Case {
        const char* name;
        uint8_t posture, kick, strength;
        uint16_t distance, held;
        uint8_t r3;
        int attack; // -1: nothing starts
    };
    // The punch limits are tested on both sides: light changes from attack 0 to 1 between 31 and
    // 32, medium from 2 to 3 between 43 and 44, heavy from 4 to 5 between 65 and 66. Holding
    // forward goes before distance: a medium punch at 20 gives 32, not the near attack 2.
    const Case cases[] = {
        {"light punch at 31", 0, 0, 0, 31, 0, 1, 0},
        {"light punch at 32", 0, 0, 0, 32, 0, 1, 1},
        {"medium punch at 43", 0, 0, 1, 43, 0, 2, 2},
        {"medium punch at 44", 0, 0, 1, 44, 0, 2, 3},
        {"medium punch, forward", 0, 0, 1, 20, 4, 1, 32},
        {"heavy punch at 65", 0, 0, 2, 65, 0, 1, 4},
        {"heavy punch at 66", 0, 0, 2, 66, 0, 1, 5},
        {"light kick at 47", 0, 1, 0, 47, 0, 1, 6},
        {"medium kick at 48", 0, 1, 1, 48, 0, 1, 9},
        {"medium kick, forward", 0, 1, 1, 20, 4, 1, 31},
        {"heavy kick at 52", 0, 1, 2, 52, 0, 1, 11},
        {"crouching heavy punch", 1, 0, 2, 0, 0, 1, 14},
        {"crouching light kick", 1, 1, 0, 0, 0, 1, 15},
        {"a strength past heavy", 0, 0, 3, 0, 0, 1, -1},
        {"a kick strength past heavy", 0, 1, 200, 0, 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f17(), 1, 0, 5, 0);
        // Animation 7 is a marker: no case expects a start of attack 7, so finding it afterwards
        // shows that nothing started. The step still goes on to 1 for a strength past heavy.
        anim_set_fighter(f17(), 0, 7);
        set_attack(c.posture, c.kick, c.strength);
        v()->distance = c.distance;
        v()->held_for_moves = c.held;
        // The chain stage is set beforehand so that the clearing by the medium punch can be seen;
        // a stage that was already 0 would prove nothing.
        v()->fighter17_stage = 1;
        fighter17_ground_attack(f17());
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.attack < 0 ? 7u : uint32_t(c.attack));
        EXPECT_EQ(v()->crouching, c.posture);
        // Step 2 is where the medium punch without forward waits for its chain; the other attacks
        // go to step 1.
        if (c.r3 == 2) {
            EXPECT_EQ(v()->fighter17_stage, 0) << "the medium punch clears the chain";
        }
    }
}

TEST_F(Fighter17, TheMediumPunchChainsIntoAttack33OnlyAfterAHitForAHumansMediumPunchWithForward) {
    struct Case {
        const char* name;
        uint8_t connected, computer;
        uint16_t held, saved;
        int chains;
    };
    // Each refused case differs from the first in one condition: the contact, the human player,
    // the punch's strength, or forward held without down. The saved press counts as well as a
    // fresh one, but forward must still be held.
    const Case cases[] = {
        {"connected, medium punch, forward", 1, 0, FORWARD | MEDIUM_PUNCH, 0, 1},
        {"the saved press", 1, 0, FORWARD, MEDIUM_PUNCH, 1},
        {"no hit", 0, 0, FORWARD | MEDIUM_PUNCH, 0, 0},
        {"a computer", 1, 1, FORWARD | MEDIUM_PUNCH, 0, 0},
        {"heavy punch", 1, 0, FORWARD | HEAVY_PUNCH, 0, 0},
        {"light punch", 1, 0, FORWARD | LIGHT_PUNCH, 0, 0},
        {"down-forward", 1, 0, DOWN_FORWARD | MEDIUM_PUNCH, 0, 0},
        {"no direction", 1, 0, MEDIUM_PUNCH, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f17(), 1, 0, 5, 0);
        set_attack(0, 0, 1);
        // 10 is inside the medium punch's near range (up to 43), so the punch to chain from is
        // attack 2.
        v()->distance = 10;
        v()->held_for_moves = 0;
        fighter17_ground_attack(f17());
        ASSERT_EQ(v()->state[3], 2);
        ASSERT_EQ(v()->animation_number, 2u);
        // The buttons go in after the punch has started, so they can only be read as the chain and
        // not as the press that began it.
        feed(c.held, 0);
        v()->connected = c.connected;
        v()->computer = c.computer;
        v()->pressed_saved = c.saved;
        v()->frame_timer = 50; // the frame (and its cue) stays
        v()->frame_cue = 1;
        fighter17_ground_attack(f17());
        EXPECT_EQ(v()->animation_number, c.chains ? 33u : 2u);
        // A chain goes back to step 1, the step of an ordinary attack, so attack 33 does not look
        // for another chain; without one the punch stays at step 2.
        EXPECT_EQ(v()->state[3], c.chains ? 1 : 2);
        if (c.saved) {
            EXPECT_EQ(v()->pressed_saved, 0) << "the saved press is taken";
        }
    }
}

TEST_F(Fighter17, TheLightJumpKickWithBackAloneIsAttack30) {
    struct Case {
        uint8_t kick, strength;
        uint16_t held;
        int is_30;
    };
    const Case cases[] = {
        {1, 0, BACK, 1}, {1, 0, DOWN_BACK, 0}, {1, 0, UP_BACK, 0}, {1, 1, BACK, 0}, {0, 0, BACK, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "kick " << int(c.kick) << " strength " << int(c.strength) << " held " << c.held);
        fighter_set_levels(f17(), 1, 0, 3, 0);
        anim_set_fighter(f17(), 0, 7);
        set_attack(2, c.kick, c.strength);
        v()->held_for_moves = c.held;
        fighter17_jump_attack_start(f17());
        // The bank is checked with the number, since number 30 exists in other banks too. The
        // refused cases show just that this animation was not chosen, not which one was.
        EXPECT_EQ(v()->animation_number == 30u && v()->animation_bank == 3, c.is_30 == 1);
    }
}

// The part's animation is 12 + 3 * part + strength, with parts from 0 and strength 0 to 2.
// Starting light gives 12; a medium follow-up gives 12 + 3 + 1 = 16; a heavy one after it gives 12
// + 6 + 2 = 20. Animation 23 is what follows the third part at heavy strength.
TEST_F(Fighter17, AHumansRushCommandsGiveOneTwoOrThreePartsEachPunchSettingTheNextStrength) {
    // The follow-up command (down, down-back, back + a punch) entered at each part's start.
    const std::vector<uint16_t> medium = {DOWN, DOWN_BACK, BACK | MEDIUM_PUNCH, 0};
    const std::vector<uint16_t> heavy = {DOWN, DOWN_BACK, BACK | HEAVY_PUNCH, 0};
    struct Case {
        int entries;
        std::vector<uint32_t> parts;
    };
    const Case cases[] = {{0, {12}}, {1, {12, 16}}, {2, {12, 16, 20, 23}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        // A fresh load for each case keeps the commands and tallies of the one before from
        // counting in this one.
        load(fighter17());
        kit_module_screen(-400, 400);
        start_move(7, 4, 0);
        std::vector<uint16_t> words;
        if (c.entries >= 1) words = medium;
        // The mark comes up after about 10 ticks, so 16 frames take the first part past its
        // decision. The second call can then enter the heavy command near the start of the second
        // part, well before that part's own mark.
        const std::vector<uint32_t> first = parts_shown(16, words); // the first part to its mark
        std::vector<uint32_t> seen = first;
        const std::vector<uint32_t> rest = parts_shown(200, c.entries >= 2 ? heavy : std::vector<uint16_t>{});
        // The second call usually begins with the animation the first one ended on, and this check
        // keeps it from being listed twice. Reading the last element needs a list that is not
        // empty, which holds because the move starts in slot 7 and so shows at least one number.
        for (uint32_t n : rest)
            if (seen.back() != n) seen.push_back(n);
        // The stand at the end (bank 0) is not a part.
        std::vector<uint32_t> parts;
        for (uint32_t n : seen)
            if (n >= 12 && n <= 23) parts.push_back(n);
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(v()->fighter17_tallies, c.entries) << "each match is tallied";
    }
}

TEST_F(Fighter17, AComputersRushPartsFollowTheLowNibbleOfItsScriptValue) {
    struct Case {
        uint8_t value;
        int parts;
    };
    // The low nibble alone decides: 0 gives one part, 1 two and 2 three, while 3 and 15 fall back
    // to two. So 0x32 has nibble 2 and gives three parts, and 0x40 has nibble 0 and gives one.
    const Case cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 2}, {0x0F, 2}, {0x32, 3}, {0x40, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.value));
        load(fighter17());
        kit_module_screen(-400, 400);
        v()->computer = 1;
        v()->computer_script_value = c.value;
        start_move(7, 4, 1);
        int parts = 0;
        for (uint32_t n : parts_shown(300))
            parts += n == 13 || n == 16 || n == 19;
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(v()->state[2], 0) << "the fighter stands again";
    }
}

TEST_F(Fighter17, TheRunningGrabCatchesWithinSixtyFourWholePixelsBeforeItsTimeIsOut) {
    struct Case {
        const char* name;
        int16_t apart;
        int16_t time;
        uint8_t r3;
        uint32_t animation;
    };
    // The reach counts on both sides of the fighter, and a time of 0 is what ends the run: with 1
    // left it goes on in step 2, with 0 it turns to the miss in step 3.
    const Case cases[] = {{"63 ahead", 63, 5, 4, 31},
                          {"64 ahead", 64, 5, 2, 25},
                          {"63 behind", -63, 5, 4, 31},
                          {"far, time left", 200, 1, 2, 25},
                          {"far, time out", 200, 0, 3, 28}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_move(7, 5, 1, 2);
        anim_set_fighter(f17(), 2, 25);
        // With no speed or acceleration the step cannot shift the fighter, so the distance tested
        // is exactly the one in the table.
        v()->speed_x = v()->accel_x = 0;
        v()->x_fixed = 0;
        // 63 becomes 63.5, which still counts as 63 and is caught, while rounding up would make it
        // 64 and miss. -63 becomes -62.5, whose whole part, rounded down, is -63.
        fighter(1)->x_fixed = int32_t(c.apart) * 0x10000 + 0x8000; // the fraction does not count
        v()->action_timer = c.time;
        step();
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.animation);
    }
    // The whole run: 48 frames at medium strength, 6.0 a frame toward the facing.
    for (uint8_t faces_right : {1, 0}) {
        start_move(7, 5, 1);
        v()->faces_right = faces_right;
        // 1792 pixels away, far out of the grab's reach, so the step does nothing but start the
        // run.
        fighter(1)->x_fixed = 0x7000000;
        step();
        EXPECT_EQ(v()->speed_x, faces_right ? 0x60000 : -0x60000);
        EXPECT_EQ(v()->action_timer, 48);
    }
}

TEST_F(Fighter17, TheGrabSupersRushEndsByTimeRecoversOnAGuardAndSkipsTheFinishOnAKnockOut) {
    for (uint8_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(int(level));
        load(fighter17());
        start_move(8, 6, level);
        v()->meter = 168;
        int frames = 0;
        // The count is a stop for a move that never gets to its rush: the test then fails at the
        // assertion below and does not loop for ever.
        while (v()->state[3] < 3 && frames++ < 40)
            step();
        ASSERT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->animation_number, 40u + level);
        EXPECT_EQ(v()->speed_x, 0x70000);
        int rush = 0;
        while (v()->state[3] == 3 && rush < 100) {
            step();
            ++rush;
        }
        // 16, 32 and 48 frames for levels 0, 1 and 2, counted from the first step spent in the
        // rush to the one that leaves it.
        EXPECT_EQ(rush, (level + 1) * 16) << "no contact: the rush's time";
        EXPECT_EQ(v()->state[3], 6);
        EXPECT_EQ(v()->speed_x, 0x30000) << "sliding on at 3.0";
        EXPECT_EQ(v()->accel_x, 0);
    }
    // A guarded contact (255) recovers with (2, 43) at the rush's speed; a clean one holds.
    for (uint8_t connected : {255, 2, 1}) {
        // A contact of 1 goes on to the hold; 2 is treated like the guard's 255 and recovers. This
        // way out keeps the speed of 7.0, where running out of time drops it to 3.0.
        SCOPED_TRACE(int(connected));
        start_move(8, 6, 1, 3);
        // The move is started straight at step 3, which skips the step that sets the rush's speed
        // and time, so both are given by hand.
        v()->speed_x = 0x70000;
        v()->action_timer = 32;
        v()->connected = connected;
        step();
        if (connected == 1) {
            EXPECT_EQ(v()->state[3], 4);
            EXPECT_EQ(v()->animation_number, 45u);
            EXPECT_EQ(v()->invulnerable, 1);
            continue;
        }
        EXPECT_EQ(v()->state[3], 6);
        EXPECT_EQ(v()->animation_number, 43u);
        EXPECT_EQ(v()->speed_x, 0x70000);
    }
    // The hold's end: a knocked-out opponent skips the finish.
    for (int knocked_out = 0; knocked_out < 2; ++knocked_out) {
        start_move(8, 6, 2, 4);
        anim_set_fighter(f17(), 2, 46);
        // The knock-out is tested with health below 0. The hold then goes to step 8 with animation
        // 49, past the finish that step 5 starts with 52.
        fighter(1)->health = knocked_out ? -1 : 100;
        int frames = 0;
        while (v()->state[3] == 4 && frames++ < 40)
            step();
        EXPECT_EQ(v()->state[3], knocked_out ? 8 : 5);
        EXPECT_EQ(v()->animation_number, knocked_out ? 49u : 52u);
    }
}

TEST_F(Fighter17, TheSuperShotsReleaseWaitsWhileAPunchIsHeldSixtyFramesAtMost) {
    struct Case {
        int held_frames; // a punch held this many frames, then let go
        int frames;      // frames in the wait
    };
    // Held for 10 frames, the wait sees the punch ten times and releases on the 11th. Held for 59,
    // it releases on the 60th, the same frame on which the time runs out for a punch that is never
    // let go. Fighter 16's similar wait, with the same 60 on its timer, lasts 61 frames.
    const Case cases[] = {{0, 1}, {10, 11}, {59, 60}, {1000, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held_frames);
        start_move(8, 7, 1, 3);
        v()->action_timer = 60;
        int frames = 0;
        while (v()->state[3] == 3 && frames < 200) {
            v()->held_for_moves = frames < c.held_frames ? LIGHT_PUNCH : 0;
            step();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(v()->animation_number, 58u) << "the release (2, 57 + level)";
    }
}

// Side 0 fires the super's shot at a level; the shot's place and the count as move 7 leaves them.
Fighter* fire_super_shot(uint8_t level) {
    // The level is read from the fighter's attack strength when the shot is made, so it has to be
    // written before the call.
    FighterView* f = view(reinterpret_cast<Fighter*>(gmem_fighter(0)));
    f->attack_strength = level;
    Fighter* shot = fighter17_shoot(reinterpret_cast<Fighter*>(gmem_fighter(0)), 1);
    // The count is set by hand because these tests skip the move's release step. Just the level 0
    // shot is counted; at the higher levels the catching shots are counted as they are set off. A
    // shot that could not be made leaves the count alone.
    if (shot && level == 0) f->projectiles = 1;
    return shot;
}

TEST_F(Fighter17, TheSuperShotReachesFortyFivePixelsAndLeavesACatchingShotThatGivesTheCountBack) {
    Fighter* shot = fire_super_shot(0);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(view(shot)->routine, 166u);
    run_shot(shot); // its init
    const int32_t launched = view(shot)->x_fixed;
    EXPECT_EQ(launched, v()->x_fixed + 48 * 0x10000) << "48 ahead";
    // The init call has already placed the shot, so these 15 calls are pure flight, 15 * 3.0 = 45
    // pixels. The next call ends its life, and the one after that runs its end.
    for (int i = 0; i < 15; ++i)
        run_shot(shot);
    EXPECT_EQ(view(shot)->x_fixed - launched, 45 * 0x10000) << "15 frames at 3.0";
    EXPECT_EQ(view(shot)->state[0], 1) << "still flying";
    run_shot(shot); // its life is out
    EXPECT_EQ(view(shot)->state[0], 2);
    run_shot(shot); // its end leaves the catching shot
    ASSERT_EQ(shots(167).size(), 1u);
    Fighter* catcher = shots(167)[0];
    EXPECT_EQ(view(catcher)->x_fixed, view(shot)->x_fixed);
    EXPECT_EQ(view(catcher)->number, 0);
    EXPECT_EQ(v()->projectile, catcher);
    // The count passes from the shot to its catching shot without touching 0 on the way, so the
    // fighter cannot count as free to fire while the catching shot is still there.
    EXPECT_EQ(v()->projectiles, 1) << "counted until the catching shot ends";
    for (int i = 0; i < 20 && !shots(167).empty(); ++i)
        run_shots();
    EXPECT_TRUE(shots(167).empty());
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
}

// With no record free for the catching shot, the level-0 super shot gives its count back itself.
TEST_F(Fighter17, ALevel0SuperShotWithNoRecordForItsCatchingShotGivesTheCountBack) {
    Fighter* shot = fire_super_shot(0);
    ASSERT_NE(shot, nullptr);
    run_shot(shot);
    // The pool is filled after the shot has its own record; filled earlier, there would be no shot
    // to bring to its end.
    kit_fill_shot_pool();
    view(shot)->state[0] = 2; // its end
    run_shot(shot);
    EXPECT_TRUE(shots(167).empty());
    EXPECT_EQ(v()->projectiles, 0) << "the one-shot rule is free again";
    EXPECT_EQ(v()->projectile, nullptr);
}

TEST_F(Fighter17, TheEmitterMovesOnSettingOffItsCatchingShotsTenFramesApartAndHoldsDuringAFlash) {
    struct Case {
        uint8_t level;
        std::vector<int> numbers;
    };
    const Case cases[] = {{1, {1, 0, 1, 0}}, {2, {1, 0, 1, 0, 1, 0, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.level));
        obj_shot_pool_init();
        v()->projectiles = 0;
        Fighter* shot = fire_super_shot(c.level);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(v()->projectiles, 0) << "neither the shot nor the emitter is counted";
        view(shot)->state[0] = 2;
        run_shot(shot);
        ASSERT_EQ(shots(168).size(), 1u);
        Fighter* emitter = shots(168)[0];
        // The init takes one call of its own, so frame 0 of the loop below is the emitter's first
        // working frame.
        run_shot(emitter); // its init
        EXPECT_EQ(view(emitter)->active, 0) << "never drawn";
        std::vector<int> numbers, frames;
        std::vector<Fighter*> seen;
        int32_t last_x = view(emitter)->x_fixed;
        for (int frame = 0; frame < 120; ++frame) {
            const int flash = frame >= 30 && frame < 40;
            // The flash covers frames 30 to 39, the opponent's for the first five and the
            // fighter's own for the rest, so the emitter must hold for a flash from either side.
            fighter(frame < 35 ? 1 : 0)->super_flash = uint8_t(flash);
            if (shots(168).empty()) break;
            run_shot(emitter);
            if (flash) {
                EXPECT_EQ(view(emitter)->x_fixed, last_x) << "held during the flash";
            }
            last_x = view(emitter)->x_fixed;
            // Only the emitter is run in this loop. The catching shots are never stepped, so none
            // ends and gives its record to a later one; that is why a new pointer means a new
            // shot, and why the count at the end equals the number set off.
            for (Fighter* s : shots(167)) {
                if (std::find(seen.begin(), seen.end(), s) != seen.end()) continue;
                seen.push_back(s);
                numbers.push_back(view(s)->number);
                frames.push_back(frame);
            }
            fighter(0)->super_flash = fighter(1)->super_flash = 0;
        }
        EXPECT_EQ(numbers, c.numbers);
        ASSERT_GE(frames.size(), 4u);
        EXPECT_EQ(frames[0], 0) << "the first a frame after the emitter starts";
        EXPECT_EQ(frames[1] - frames[0], 10);
        // The shots come at frames 0, 10 and 20; the fourth, due at 30, is held for the flash's
        // ten frames and comes at 40.
        EXPECT_EQ(frames[3] - frames[2], 20) << "ten frames apart, the flash's ten held between";
        EXPECT_EQ(v()->projectiles, int(c.numbers.size())) << "each catching shot counted";
    }
}

TEST_F(Fighter17, ACatchingShotHoldsAnOpponentInItsReactionOneAtATime) {
    struct Case {
        const char* name;
        uint8_t reaction_type, hit_reaction, already_caught;
        uint8_t level;
        int holds;
        int16_t time;
    };
    // The hold time grows with the level, from 3 at level 0 to 5 at level 2, and level 7 takes the
    // same 5. Holding needs both the reaction type 9 and the hit 0x25, and no other catching shot
    // holding already.
    const Case cases[] = {{"caught at level 0", 9, 0x25, 0, 0, 1, 3},
                          {"caught at level 2", 9, 0x25, 0, 2, 1, 5},
                          {"a level past the table", 9, 0x25, 0, 7, 1, 5},
                          {"another reaction", 8, 0x25, 0, 0, 0, 0},
                          {"another hit", 9, 0x24, 0, 0, 0, 0},
                          {"one holds already", 9, 0x25, 1, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj_shot_pool_init();
        v()->attack_strength = c.level;
        v()->projectiles = 1;
        v()->fighter17_caught = c.already_caught;
        Fighter* shot = fighter17_shoot(f17(), 1);
        ASSERT_NE(shot, nullptr);
        Fighter* catcher = fighter17_catch_shot(shot, 0);
        ASSERT_NE(catcher, nullptr);
        // The shot served just to make the catching shot from; it is freed so that its own end
        // cannot make a second one or change the count.
        obj_free_shot(reinterpret_cast<Shot*>(shot));
        run_shot(catcher);
        FighterView* o = fighter(1);
        o->reaction_type = c.reaction_type;
        o->hit_reaction = c.hit_reaction;
        o->juggle_reset_mark = 1;
        o->reaction_extra = 0;
        o->action_timer_2 = 0;
        // The opponent is put at 48 pixels so that the catching shot's move onto it can be checked
        // below.
        o->x_fixed = 0x300000;
        for (int i = 0; i < 10 && view(catcher)->state[0] < 2; ++i)
            run_shot(catcher);
        run_shot(catcher); // its end, stage 0
        EXPECT_EQ(view(catcher)->state[1], c.holds);
        EXPECT_EQ(o->action_timer_2, c.time);
        if (!c.holds) {
            EXPECT_EQ(v()->projectiles, 0);
            // A catching shot that does not hold gives back its count but leaves the mark as it
            // was; clearing it would end the claim of the one that is holding.
            EXPECT_EQ(v()->fighter17_caught, c.already_caught);
            continue;
        }
        EXPECT_EQ(v()->fighter17_caught, 1);
        EXPECT_EQ(view(catcher)->x_fixed, 0x300000) << "at the opponent";
        EXPECT_EQ(view(catcher)->draw_group, 5);
        run_shot(catcher);
        EXPECT_EQ(v()->projectiles, 1) << "held";
        // The hold lasts until the opponent's reaction_extra is set. Then the mark and the count
        // are given back in the same call, which lets another catching shot hold.
        o->reaction_extra = 1; // the reaction ends
        run_shot(catcher);
        EXPECT_EQ(v()->fighter17_caught, 0);
        EXPECT_EQ(v()->projectiles, 0);
    }
}

TEST_F(Fighter17, TheProjectileEndsOffTheStageOrAfter180FramesAndAFullPoolCountsNothing) {
    for (int off_stage = 0; off_stage < 2; ++off_stage) {
        SCOPED_TRACE(off_stage ? "off the stage" : "by time");
        obj_shot_pool_init();
        // The wide stage keeps the shot inside for its whole life: at 5.0 a frame, 180 frames take
        // it 900 pixels. With the usual 400 it would leave the stage before its time was out.
        kit_module_screen(-4000, 4000);
        v()->attack_strength = 2;
        v()->projectiles = 1;
        Fighter* shot = fighter17_shoot(f17(), 0);
        ASSERT_NE(shot, nullptr);
        run_shot(shot);
        EXPECT_EQ(view(shot)->speed_x, 0x50000);
        if (off_stage) view(shot)->x_fixed = 0x7F000000;
        int frames = 0;
        while (view(shot)->state[0] == 1 && frames < 400) {
            run_shot(shot);
            ++frames;
        }
        // Time is checked on the frame after the 180th, which gives 181; past the stage's edge the
        // first frame ends it.
        EXPECT_EQ(frames, off_stage ? 1 : 181);
        run_shot(shot); // the vanish begins and gives the count back
        EXPECT_EQ(v()->projectiles, 0);
    }
    // Move 1's release with the pool full: no shot, nothing counted, no projectile named.
    obj_shot_pool_init();
    kit_fill_shot_pool();
    start_move(7, 1, 0, 1);
    v()->projectiles = 0;
    // A pointer left from before shows that the failed shot writes null over it. The move still
    // goes on to step 2, so a full pool does not stop the fighter in its release.
    v()->projectile = reinterpret_cast<Fighter*>(gmem_fighter(1)); // a stale name
    // A long frame timer keeps the current frame in place, so the cue set by hand is still there
    // when the step looks for it.
    v()->frame_timer = 50;
    v()->frame_cue = 1;
    step();
    EXPECT_EQ(v()->state[3], 2);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
}

TEST_F(Fighter17, FacingLeftMirrorsEverySpeedAndMarksMoveForwardAsSignedBytes) {
    struct Case {
        const char* name;
        uint16_t move;
        uint8_t r2, r3;
        int32_t speed_x; // for facing right
    };
    const Case cases[] = {
        {"move 0", 0, 7, 0, 0x18000}, {"move 8", 8, 7, 0, 0x18000}, {"move 5", 5, 7, 0, 0x60000}};
    for (const Case& c : cases) {
        for (uint8_t faces_right : {1, 0}) {
            SCOPED_TRACE(testing::Message() << c.name << (faces_right ? " right" : " left"));
            start_move(c.r2, c.move, 1, c.r3);
            v()->faces_right = faces_right;
            step();
            EXPECT_EQ(v()->speed_x, faces_right ? c.speed_x : -c.speed_x);
        }
    }
    for (uint8_t faces_right : {1, 0}) {
        SCOPED_TRACE(faces_right ? "right" : "left");
        // Move 4's slide at its cue.
        start_move(7, 4, 2, 1);
        v()->faces_right = faces_right;
        v()->fighter17_stage = 0;
        v()->frame_timer = 50;
        v()->frame_cue = 1;
        step();
        EXPECT_EQ(v()->speed_x, faces_right ? 0x90000 : -0x90000);
        // The acceleration has the opposite sign to the speed, so the slide slows down: 0x90000 /
        // 0x4800 is 32 frames to a stop. If one were mirrored without the other, the slide would
        // speed up when facing left.
        EXPECT_EQ(v()->accel_x, faces_right ? -0x4800 : 0x4800);
        // Move 6's rush at its mark.
        start_move(8, 6, 0, 1);
        v()->faces_right = faces_right;
        v()->frame_timer = 50;
        v()->frame_mark = 1;
        step();
        EXPECT_EQ(v()->speed_x, faces_right ? 0x70000 : -0x70000);
        // The kick throw.
        fighter_set_levels(f17(), 1, 2, 0, 0);
        v()->throw_kind = 1;
        fighter17_throw_steps(f17());
        EXPECT_EQ(v()->speed_x, faces_right ? 0x40000 : -0x40000);
        // The grab super's finish: a mark of -3 moves 3 back, toward the facing's opposite.
        start_move(8, 6, 0, 5);
        v()->faces_right = faces_right;
        v()->x_fixed = 0;
        v()->throw_role = 1;
        v()->frame_timer = 50;
        v()->frame_cue = 0;
        // Read as an unsigned byte, -3 would be 253 and throw the fighter far forward. The mark is
        // cleared once used, because the frame stays for many ticks and would otherwise move the
        // fighter on each one.
        v()->frame_mark = -3;
        step();
        EXPECT_EQ(v()->x_fixed, (faces_right ? -3 : 3) * 0x10000);
        EXPECT_EQ(v()->frame_mark, 0);
    }
}

TEST_F(Fighter17, TheIntrosByOpponentAndTheDefaultSkippedForTheWinnerSide) {
    struct Case {
        int opponent;
        int winner;
        int animation; // -1: stands at once
    };
    const Case cases[] = {{16, 0, 80}, {10, 0, 84}, {12, 0, 36}, {16, 1, 80}, {10, 1, 84}, {12, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "against " << c.opponent << (c.winner ? ", winner side" : ""));
        load(fighter17(), c.opponent);
        fighter_set_levels(f17(), 1, 7, 1, 0);
        v()->in_intro = 1;
        // -1 names neither side, so the fighter is not the winner. Against 12 that decides between
        // animation 36 and standing at once; against 16 and 10 the intro plays either way.
        game()->winner_side = c.winner ? int8_t(v()->side) : int8_t(-1);
        fighter17_intro_pose(f17());
        if (c.animation < 0) {
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
            continue;
        }
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->animation_number, uint32_t(c.animation));
    }
    // Against 10 it starts 28 toward the middle from its side's place, 100 out.
    load(fighter17(), 10);
    fighter_set_levels(f17(), 1, 7, 1, 0);
    fighter17_intro_pose(f17());
    EXPECT_EQ(v()->x_fixed, 28 * 0x10000);
    EXPECT_EQ(v()->effect_mark, 1);
}

// The intros against 16 and 10 wait for the opponent's signal (16's step 3, 10's action_timer_2),
// or for the opponent to have left its intro, so that a round always starts.
TEST_F(Fighter17, TheIntroWaitsEndOnTheOpponentsSignalOrOnceItHasLeftItsIntro) {
    struct Case {
        const char* name;
        int opponent;
        uint8_t r3, timer, in_intro;
        int goes;
    };
    // Against 16 the signal is the opponent's step, against 10 its timer byte. The two cases out
    // of the intro have neither signal and must still go on, or the fighter would wait for good.
    const Case cases[] = {{"16 before its step 3", 16, 2, 0, 1, 0}, {"16 at its step 3", 16, 3, 0, 1, 1},
                          {"16 out of its intro", 16, 0, 0, 0, 1},  {"10 before its signal", 10, 0, 0, 1, 0},
                          {"10 signalled", 10, 0, 1, 1, 1},         {"10 out of its intro", 10, 0, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter17(), c.opponent);
        fighter_set_levels(f17(), 1, 7, 1, 1);
        game()->intros_held = 0;
        fighter(1)->state[3] = c.r3;
        fighter(1)->action_timer_2 = c.timer;
        fighter(1)->in_intro = c.in_intro;
        // Three calls rather than one, so that a wait which merely lasts a frame or two does not
        // pass for one that holds.
        for (int i = 0; i < 3; ++i)
            fighter17_intro_pose(f17());
        EXPECT_EQ(v()->state[3] >= 2, c.goes == 1);
        game()->intros_held = 1;
    }
}

TEST_F(Fighter17, TheTauntAndTheIntroDrawOnceForTheirVoice) {
    for (uint16_t seed : {0x1357, 0x2468, 0x0F0F}) {
        SCOPED_TRACE(seed);
        set_random(seed);
        // The bit is looked at before anything is drawn, so it is the one the voice's draw will
        // use. 1 gives waits of 104 in the taunt and 30 in the intro; 0 gives 99 and 120.
        const int bit = matchobj_random_peek() & 1;
        const uint16_t kept = random_pair();
        start_move(7, 2, 0, 1);
        v()->frame_timer = 50;
        v()->frame_cue = 1;
        step();
        EXPECT_EQ(draws_since(kept), 1);
        EXPECT_EQ(v()->wait_timer, bit ? 104 : 99);
        // The default intro's voice: one draw, 30 or 120 frames.
        set_random(seed);
        const uint16_t again = random_pair();
        fighter_set_levels(f17(), 1, 7, 1, 1);
        game()->intros_held = 0;
        fighter17_intro_pose(f17());
        EXPECT_EQ(draws_since(again), 1);
        EXPECT_EQ(v()->action_timer, bit ? 30 : 120);
    }
}

TEST_F(Fighter17, TheWinPoseHoldsThreeMorePosesAfterAnOddDraw) {
    struct Case {
        uint8_t draw;
        uint32_t animation;
        uint8_t r3, stage;
    };
    // Draws 0, 3 and 4 give 44 + draw. 40 is past the table and takes its last entry, 49, which is
    // entry 5; the extra poses go by that odd entry and not by 40 being even.
    const Case cases[] = {{0, 44, 3, 0}, {3, 47, 2, 1}, {4, 48, 3, 0}, {40, 49, 2, 1}}; // 40: the last entry
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.draw));
        fighter_set_levels(f17(), 1, 4, 2, 0);
        v()->win_pose_draw = c.draw;
        fighter17_win_pose(f17());
        EXPECT_EQ(v()->fighter17_win_stage, 0);
        fighter_set_levels(f17(), 1, 4, 2, 2);
        fighter17_win_pose(f17());
        EXPECT_EQ(v()->animation_number, c.animation);
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->fighter17_win_stage, c.stage);
    }
    // The odd draw's three poses, each to its time, then the end step.
    std::vector<uint32_t> poses = {v()->animation_number};
    for (int i = 0; i < 400 && v()->state[3] == 2; ++i) {
        fighter17_win_pose(f17());
        if (poses.empty() || poses.back() != v()->animation_number) poses.push_back(v()->animation_number);
    }
    EXPECT_EQ(poses, (std::vector<uint32_t>{49, 82, 83}));
    EXPECT_EQ(v()->state[3], 3);
}

TEST_F(Fighter17, EffectsDrawWithTheOwnersPaletteSlotAndLayerAndFollowByItsCue) {
    v()->palette_slot = 5;
    v()->draw_group = 2;
    v()->draw_order = 10;
    v()->x_fixed = 100 * 0x10000;
    v()->y_fixed = 40 * 0x10000;
    Object* behind = fighter17_spark(f17(), 0, 30, 20);
    Object* ahead = fighter17_spark(f17(), 1, 30, 20);
    EXPECT_EQ(fighter17_spark(f17(), 2, 30, 20), nullptr) << "a layer above 1";
    ASSERT_NE(behind, nullptr);
    ASSERT_NE(ahead, nullptr);
    kit_module_run_kind(behind);
    kit_module_run_kind(ahead);
    EXPECT_EQ(view(behind)->palette_slot, 5) << "the fighter's own slot, not the next";
    EXPECT_EQ(view(behind)->draw_order, 9);
    EXPECT_EQ(view(ahead)->draw_order, 11);
    // The owner is at (100, 40) and the spark is asked for 30 back and 20 up: 100 - 30 = 70 and 40
    // + 20 = 60. Facing left the same call gives 100 + 30 = 130, with the height unchanged.
    EXPECT_EQ(view(behind)->whole_x, 70) << "30 behind, facing right";
    EXPECT_EQ(view(behind)->whole_y, 60);
    EXPECT_EQ(view(behind)->scale[0], 2.0f * v()->scale[0]);
    // Kind 160: by the owner's cue (4 and past it the last row, (-14, 68)), y at dy alone.
    for (uint8_t cue : {0, 4, 9}) {
        SCOPED_TRACE(int(cue));
        // Emptying the pool leaves exactly one object of this kind for each cue; the two sparks
        // above must not be used after this.
        obj_pool_init();
        fighter17_effect_burst(f17(), 1);
        ASSERT_EQ(objects_of_kind(160).size(), 1u);
        Object* o = objects_of_kind(160)[0];
        // The cue is set after the object is made, since its place is worked out when its routine
        // runs. Cue 0 puts it 9 behind, at 91; the last row's -14 puts it 14 ahead, at 114.
        v()->frame_cue = cue;
        kit_module_run_kind(o);
        EXPECT_EQ(view(o)->whole_x, cue == 0 ? 91 : 114);
        EXPECT_EQ(view(o)->whole_y, cue == 0 ? 94 : 68) << "not added to the owner's 40";
    }
    // Facing left the x offsets turn; the y offsets do not.
    obj_pool_init();
    v()->faces_right = 0;
    Object* left = fighter17_spark(f17(), 0, 30, 20);
    kit_module_run_kind(left);
    EXPECT_EQ(view(left)->whole_x, 130);
    EXPECT_EQ(view(left)->whole_y, 60);
    EXPECT_EQ(view(left)->faces_right, 0);
}

TEST_F(Fighter17, AnOwnerSwitchedOutFreesEveryObjectAndShotOnItsNextFrame) {
    fighter17_effect_burst(f17(), 0);
    fighter17_spark(f17(), 0, 0, 0);
    ASSERT_NE(fighter17_shoot(f17(), 0), nullptr);
    // A number other than 17 stands for the switched fighter. Each routine must notice this by
    // itself on its next run, since nothing here frees the objects or shots for it.
    v()->character = 5;
    run_objects();
    run_shots();
    for (uint32_t kind = 159; kind <= 168; ++kind) {
        EXPECT_TRUE(objects_of_kind(kind).empty()) << kind;
        EXPECT_TRUE(shots(kind).empty()) << kind;
    }
}

TEST_F(Fighter17, BytesPastTheTablesRunOrMakeNothing) {
    // 9 is the first number past move 8, the highest one the other tests run. Animation 7 again
    // serves as the marker that nothing was started.
    for (uint16_t move : {9, 40, 0xFFFF}) {
        start_move(7, move, 0);
        anim_set_fighter(f17(), 0, 7);
        step();
        EXPECT_EQ(v()->state[3], 0) << move;
        EXPECT_EQ(v()->animation_number, 7u) << move;
    }
    // A step past a move's table, a rush stage past its stages.
    start_move(7, 1, 0, 9);
    anim_set_fighter(f17(), 0, 7);
    step();
    EXPECT_EQ(v()->animation_number, 7u);
    start_move(7, 4, 0, 2);
    // Stage 7 is past the rush's parts, which go up to three; the step must leave the fighter
    // where it is and not read past the stages.
    v()->fighter17_stage = 7;
    step();
    EXPECT_EQ(v()->state[3], 2);
    fighter17_effect_burst(f17(), 4);
    for (uint32_t kind = 159; kind <= 164; ++kind)
        EXPECT_TRUE(objects_of_kind(kind).empty()) << kind;
    // The computer's answers by move (past 7 never).
    struct Ready {
        uint16_t move;
        uint8_t projectiles;
        uint16_t meter;
        int answer;
    };
    // Move 1 needs no projectile out, move 6 needs meter, and move 7 needs both: with 56 and none
    // out it is ready, with 168 and one out it is not. Moves 0, 3, 4 and 5 are ready even with one
    // out. Move 8 is refused with nothing in its way.
    const Ready rows[] = {{0, 1, 0, 1},  {1, 0, 0, 1},   {1, 1, 0, 0},  {3, 1, 0, 1},
                          {4, 1, 0, 1},  {5, 1, 0, 1},   {6, 1, 56, 1}, {6, 0, 0, 0},
                          {7, 0, 56, 1}, {7, 1, 168, 0}, {8, 0, 168, 0}};
    for (const Ready& r : rows) {
        SCOPED_TRACE(r.move);
        v()->move_number = r.move;
        v()->projectiles = r.projectiles;
        v()->meter = r.meter;
        v()->attack_strength = 0;
        EXPECT_EQ(fighter17_cpu_move_ready(f17()), r.answer);
    }
}

// The fight is a plain test in a suite of its own, so the fixture's SetUp does not run; the
// fighter comes in through the script, and kit_reset clears up at the end.
TEST(Fighter17Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter17(), 168);
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcf+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d db b db d df+P", 1), kit_motion("n", 1, 60), kit_motion("d db b+P", 1),
                       kit_motion("d db b+HP", 1)});
    const KitChecks checks = kit_fight_checks(script, 300, 90, 200);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace
