// Fighter 24's module on builder fighters: the held-kick leaps by hold and their order, the
// charge kept through a special (her slot 10), the computer's leap level and dashes (her slot
// 8), the follow-ups read by her own facing, the dash speeds, the grab's landing hit, the riding
// shot with the shot pool full, the misses, the held kick throw's release at a cue, the normals,
// the intro's draw and the bounds.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighters_hooks.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter24.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/special_frames.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <algorithm>
#include <initializer_list>
#include <string.h>

namespace {

// Fighter 24 with 62 special animations of four frames of 1 that end, each frame's model naming
// its animation (200 + n), and 8 object and boxed animations.
KitFighter fighter24(void) {
    KitFighter k = kit_fighter_standard(24);
    k.banks[2] = kit_animations(62, 4, 1, 200);
    k.object_animations = kit_animations(8, 2);
    k.boxed_animations = k.object_animations;
    return k;
}

class Fighter24 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter24());
        set_random(0x1234);
        kit_module_screen(-400, 400);
    }
    static Fighter* f24() { return record(0); }
    static void step() { fighter24_special_steps(f24()); }
    static void cpu_step() { fighter24_cpu_special_steps(f24()); }
    static void stand() {
        fighter_set_levels(f24(), 1, 0, 0, 0);
        v()->move_number = 0xFFFF;
        v()->attacking = 0;
    }
    // Holds a word for frames frames (the command check each frame), then lets it go for one.
    static void hold_then_release(uint16_t word, int frames) {
        std::vector<uint16_t> held(size_t(frames), word);
        held.push_back(0);
        feed_held(held, fighter24_command_check);
    }
    // The animations (bank 2) seen while slot steps the move, in order, at most frames frames.
    static std::vector<uint32_t> animations_of(void (*slot)(), int frames) {
        std::vector<uint32_t> seen;
        for (int i = 0; i < frames && v()->state[2] >= 7; ++i) {
            if (seen.empty() || seen.back() != v()->animation_number) seen.push_back(v()->animation_number);
            slot();
        }
        return seen;
    }
};

TEST_F(Fighter24, HeldKickPairsLeapByHowLongTheyWereHeldHalvedInCustomCombo) {
    struct Case {
        int frames;
        uint8_t custom;
        uint8_t strength;
    };
    const Case cases[] = {{100, 0, 0},   {300, 0, 1}, {1000, 0, 2}, {3000, 0, 3},
                          {59, 0, 0xFF}, {150, 1, 1}, {500, 1, 2},  {1500, 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames" << (c.custom ? " in custom combo" : ""));
        stand();
        cmd_reset_inputs(f24());
        for (int n = 0; n < 24; ++n)
            cmd_clear_input(side0_move_record(n));
        v()->custom_combo_time = c.custom ? 600 : 0;
        v()->attack_strength = 0xEE;
        hold_then_release(MEDIUM_KICK | HEAVY_KICK, c.frames);
        if (c.strength == 0xFF) {
            EXPECT_EQ(v()->state[2], 0) << "a hold shorter than 60 frames starts nothing";
            continue;
        }
        EXPECT_EQ(v()->state[2], 7);
        EXPECT_EQ(v()->move_number, 13);
        EXPECT_EQ(v()->attack_strength, c.strength);
        EXPECT_EQ(side0_move_record(13)->step, 0) << "the leap's own record cleared";
    }
    v()->custom_combo_time = 0;
}

TEST_F(Fighter24, AllThreeKicksLetGoTryThirteenThenElevenThenFour) {
    struct Case {
        const char* name;
        std::vector<int> cleared; // records cleared just before the release
        uint16_t move;
    };
    const Case cases[] = {
        {"all three pairs", {}, 13}, {"without 13's", {13}, 11}, {"without 13's and 11's", {13, 11}, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stand();
        for (int n = 0; n < 24; ++n)
            cmd_clear_input(side0_move_record(n));
        std::vector<uint16_t> held(100, KICKS);
        feed_held(held, fighter24_command_check);
        for (int n : c.cleared)
            cmd_clear_input(side0_move_record(n));
        feed_held({KICKS, 0}, fighter24_command_check);
        EXPECT_EQ(v()->state[2], 7);
        EXPECT_EQ(v()->move_number, c.move);
    }
}

// A special's start resets the command records through her slot 10, which leaves the held-kick
// records alone: a charge of light and medium kick outlasts move 0 and still gives move 4. The
// second row clears every record as other fighters' starts do: the charge is lost.
TEST_F(Fighter24, AChargeOfTwoKicksOutlastsASpecialStartedMeanwhile) {
    const uint16_t pair = LIGHT_KICK | MEDIUM_KICK;
    for (int every_record = 0; every_record < 2; ++every_record) {
        SCOPED_TRACE(every_record ? "every record cleared" : "her own reset");
        stand();
        for (int n = 0; n < 24; ++n)
            cmd_clear_input(side0_move_record(n));
        std::vector<uint16_t> held(40, pair);
        // Move 0: forward, down-forward, down, down-back, back + light punch, kicks still held.
        for (uint16_t d : {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK})
            held.insert(held.end(), 2, uint16_t(pair | d));
        held.push_back(uint16_t(pair | BACK | LIGHT_PUNCH));
        feed_held(held, fighter24_command_check);
        ASSERT_EQ(v()->state[2], 7);
        ASSERT_EQ(v()->move_number, 0);
        if (every_record) memset(v()->move_inputs, 0, 8 * CMD_MOVE_INPUTS);
        stand();
        std::vector<uint16_t> more(60, pair);
        more.push_back(0);
        // The held word goes on without a break: the feeder's first word sees the kicks held.
        feed_held(more, fighter24_command_check);
        if (every_record) {
            EXPECT_EQ(v()->state[2], 0);
        } else {
            EXPECT_EQ(v()->state[2], 7);
            EXPECT_EQ(v()->move_number, 4);
            EXPECT_EQ(v()->attack_strength, 0);
        }
    }
}

TEST_F(Fighter24, HerResetClearsAllButTheHeldKickRecordsAndTheUpperOnes) {
    memset(v()->move_inputs, 0x11, 8 * CMD_MOVE_INPUTS);
    cmd_reset_inputs(f24());
    const std::vector<int> cleared = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 12, 14};
    for (int n = 0; n < 24; ++n) {
        const int is_cleared = std::find(cleared.begin(), cleared.end(), n) != cleared.end();
        EXPECT_EQ(side0_move_record(n)->step, is_cleared ? 0 : 0x11) << "record " << n;
    }
}

// The leap by level: a human's by its strength, the computer's by the low four bits of its script
// value; a level above 3 keeps the speeds and the count it had.
TEST_F(Fighter24, TheLeapTakesItsLevelFromTheStrengthOrTheComputersScriptValue) {
    struct Case {
        const char* name;
        int computer;
        uint8_t strength;
        uint16_t script;
        int32_t speed_x, speed_y;
        uint8_t count;
    };
    const Case cases[] = {
        {"human strength 0", 0, 0, 0x0003, 0x80000, 0x18000, 8},
        {"human strength 3", 0, 3, 0x0000, 0xE0000, 0x12000, 14},
        {"computer value 0x12", 1, 0, 0x0012, 0xC0000, 0x14000, 12},
        {"computer value 0xF1", 1, 2, 0x00F1, 0xA0000, 0x16000, 10},
        {"computer value 5 keeps (turned by the facing)", 1, 0, 0x0005, 0x12345, 0x6789, 77},
    };
    for (const Case& c : cases) {
        for (int facing = 0; facing < 2; ++facing) {
            SCOPED_TRACE(testing::Message() << c.name << (facing ? " facing right" : " facing left"));
            v()->faces_right = uint8_t(facing);
            v()->computer_script_value = c.script;
            start_move(7, 4, c.strength);
            v()->speed_x = 0x12345;
            v()->speed_y = 0x6789;
            v()->fighter24_count = 77;
            if (c.computer)
                cpu_step();
            else
                step();
            EXPECT_EQ(v()->speed_x, facing ? c.speed_x : -c.speed_x);
            EXPECT_EQ(v()->speed_y, c.speed_y);
            EXPECT_EQ(v()->fighter24_count, c.count);
            EXPECT_EQ(v()->accel_y, -0x1000);
            EXPECT_EQ(v()->animation_number, 13u);
        }
    }
}

// The computer's moves 8 and 9 dash (move 7's animation) first; a human's go straight on. Their
// dash speeds by facing: move 8 72.0 / 6, move 9 64.0 / 14.
TEST_F(Fighter24, TheComputersFollowUpsDashFirstAndTheDashSpeedsByFacing) {
    KitFighter k = fighter24();
    for (int n : {30, 31, 32, 34, 35, 36, 37})
        set_special_frames(k, n, {0, 0, 0, 0}, {0, 1, 0, 0});
    load(k);
    struct Case {
        uint16_t move;
        int computer;
        uint32_t first, second;
    };
    const Case cases[] = {{8, 0, 35, 0}, {8, 1, 31, 35}, {9, 0, 37, 0}, {9, 1, 31, 37}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move << (c.computer ? " computer" : " human"));
        v()->faces_right = 1;
        start_move(7, c.move, 1);
        const std::vector<uint32_t> seen = animations_of(c.computer ? cpu_step : step, 12);
        ASSERT_GE(seen.size(), 2u);
        EXPECT_EQ(seen[1], c.first) << "the first animation the move sets";
        if (c.second) {
            EXPECT_NE(std::find(seen.begin(), seen.end(), c.second), seen.end());
        }
    }
    struct Speed {
        uint16_t move;
        uint8_t faces_right;
        int32_t speed_x;
    };
    const Speed speeds[] = {{8, 1, 0xC0000}, {8, 0, -0xC0000}, {9, 1, 0x49249}, {9, 0, -0x49249}};
    for (const Speed& s : speeds) {
        SCOPED_TRACE(testing::Message() << "move " << s.move << " facing right " << int(s.faces_right));
        v()->faces_right = s.faces_right;
        start_move(7, s.move, 0);
        int frames = 0;
        while (v()->state[3] < 2 && frames++ < 10)
            step();
        EXPECT_EQ(v()->speed_x, s.speed_x);
        EXPECT_EQ(v()->accel_x, 0);
    }
}

// Follow-ups read by her own facing: after passing through the opponent (she faces left with
// the opponent on her right) the words by facing say "back" where those by position say
// "forward". The dash grab's follow-up reads down, down-back, back + a kick.
TEST_F(Fighter24, TheDashsFollowUpsAreReadByHerOwnFacing) {
    struct Case {
        const char* name;
        uint16_t by_facing_last, by_position_last, button;
        uint8_t follow_up;
    };
    const Case cases[] = {
        {"back by her facing + punch", BACK, FORWARD, LIGHT_PUNCH, 1},
        {"back by her facing + kick", BACK, FORWARD, LIGHT_KICK, 2},
        {"back by position only", FORWARD, BACK, LIGHT_PUNCH, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int n = 0; n < 24; ++n)
            cmd_clear_input(side0_move_record(n));
        start_move(7, 7, 0, 2);
        v()->faces_right = 0;
        v()->opponent_on_right = 1;
        v()->fighter24_follow_up = 0;
        const uint16_t diagonal_f = uint16_t(DOWN | c.by_facing_last),
                       diagonal_p = uint16_t(DOWN | c.by_position_last);
        const uint16_t facing[] = {
            DOWN, DOWN, diagonal_f, diagonal_f, c.by_facing_last, uint16_t(c.by_facing_last | c.button)};
        const uint16_t position[] = {
            DOWN, DOWN, diagonal_p, diagonal_p, c.by_position_last, uint16_t(c.by_position_last | c.button)};
        uint16_t before_f = 0, before_p = 0;
        for (size_t i = 0; i < 6; ++i) {
            auto put = [](uint32_t* field, uint16_t held, uint16_t before) {
                const uint16_t pressed = uint16_t(held & ~before);
                const uint16_t words[6] = {
                    held, before, pressed, 0, uint16_t(before & ~held), uint16_t(held ^ before)};
                memcpy(field, words, sizeof words);
            };
            put(v()->buttons, facing[i], before_f);
            put(v()->pad_buttons, facing[i], before_f);
            put(v()->buttons_by_position, position[i], before_p);
            before_f = facing[i];
            before_p = position[i];
            v()->frame_cue = 1;
            fighter24_command_check(f24());
        }
        EXPECT_EQ(v()->fighter24_follow_up, c.follow_up);
        EXPECT_EQ(v()->move_number, 7) << "the follow-up waits for the dash's cue 2";
    }
}

TEST_F(Fighter24, TheDashTakesItsFollowUpAtCue2) {
    KitFighter k = fighter24();
    set_special_frames(k, 30, {0, 0, 0, 2, 0}, {0, 1, 0, 0, 0});
    load(k);
    for (uint8_t follow_up : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
        SCOPED_TRACE(int(follow_up));
        start_move(7, 7, 0);
        v()->fighter24_follow_up = follow_up;
        int frames = 0;
        while (v()->move_number == 7 && v()->state[2] == 7 && frames++ < 30)
            step();
        if (follow_up == 0) {
            EXPECT_EQ(v()->state[2], 0) << "stood after the dash";
            continue;
        }
        EXPECT_EQ(v()->move_number, follow_up == 1 ? 8 : 9);
        EXPECT_EQ(v()->state[3], 0);
        EXPECT_EQ(v()->fighter24_follow_up, 0);
    }
}

// Move 6: the thrown opponent's landing hit comes when it reaches the floor, before she lands or
// on the same frame; a fall that outlasts her landing still ends the move once it lands (her
// last step waits on it and goes on moving it).
TEST_F(Fighter24, TheGrabsLandingHitComesWhenTheThrownOpponentReachesTheFloor) {
    KitFighter k = fighter24();
    k.hits.resize(120, k.hits[1]);
    load(k);
    struct Case {
        const char* name;
        int32_t her_y, other_y; // whole pixels above the floor when the throw's fall begins
        int order;              // the landing hit's frame against hers: -1 before, 0 the same, 1 after
    };
    const Case cases[] = {
        {"the opponent first", 40, 2, -1}, {"both on one frame", 2, 2, 0}, {"the opponent last", 2, 300, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_move(7, 6, 1, 6);
        FighterView* o = fighter(1);
        fighter_set_levels(record(1), 1, 2, 2, 0);
        v()->floor_y = o->floor_y = 0;
        v()->y_fixed = c.her_y << 16;
        o->y_fixed = c.other_y << 16;
        v()->speed_y = o->speed_y = -0x10000;
        v()->accel_y = o->accel_y = 0;
        v()->speed_x = o->speed_x = 0;
        v()->accel_x = o->accel_x = 0;
        v()->fighter24_landed = 0;
        int frames = 0, hit_frame = -1, her_landing = -1, hits = 0;
        while (v()->state[2] == 7 && frames < 600) {
            o->hit = nullptr;
            const uint8_t was = v()->state[3];
            step();
            ++frames;
            if (o->hit) {
                ++hits;
                if (hit_frame < 0) hit_frame = frames;
            }
            if (was == 6 && v()->state[3] == 7) her_landing = frames;
        }
        EXPECT_EQ(v()->state[2], 0) << "the move ended standing";
        EXPECT_EQ(v()->fighter24_landed, 1);
        EXPECT_EQ(hits, 1) << "one landing hit";
        ASSERT_GT(her_landing, 0);
        EXPECT_EQ(hit_frame < her_landing    ? -1
                  : hit_frame == her_landing ? 0
                                             : 1,
                  c.order)
            << "hit " << hit_frame << ", she landed " << her_landing;
    }
}

TEST_F(Fighter24, WithTheShotPoolFullTheRidingShotsGoStraightToTheirRecovery) {
    KitFighter k = fighter24();
    set_special_frames(k, 0, {0, 1, 0, 0});
    set_special_frames(k, 5, {0, 1, 0, 0});
    load(k);
    struct Case {
        uint16_t move;
        uint8_t r2, start_step;
        uint32_t recovery;
    };
    const Case cases[] = {{0, 7, 0, 59}, {1, 8, 3, 56}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        obj_shot_pool_init();
        kit_fill_shot_pool();
        Fighter* before = reinterpret_cast<Fighter*>(0);
        v()->newest_shot = before;
        v()->projectile = f24();
        start_move(c.r2, c.move, 0, c.start_step);
        if (c.move == 1) anim_set_fighter(f24(), 2, 5);
        int frames = 0;
        while (v()->animation_number != c.recovery && frames++ < 20)
            step();
        EXPECT_EQ(v()->animation_number, c.recovery);
        EXPECT_EQ(v()->newest_shot, before);
        EXPECT_EQ(v()->projectile, nullptr);
        EXPECT_EQ(v()->projectiles, 0);
    }
}

// The riding shot: made on the cue, named as her newest shot while it rides, and at its end its
// count given back and the name cleared; move 0 then recovers.
TEST_F(Fighter24, TheRidingShotRidesWithHerAndItsEndFreesMoveZero) {
    KitFighter k = fighter24();
    set_special_frames(k, 1, {0, 1, 0, 0, 0, 0});
    k.boxed_animations = kit_animations(8, 3);
    load(k);
    obj_shot_pool_init();
    start_move(7, 0, 1);
    step();
    step();
    ASSERT_EQ(shots(190).size(), 1u);
    Fighter* shot = shots(190)[0];
    EXPECT_EQ(v()->newest_shot, shot);
    EXPECT_EQ(v()->projectiles, 1);
    EXPECT_EQ(v()->counts_as_crouching, 1);
    v()->x_fixed = 0x123456;
    run_shot(shot); // init
    EXPECT_EQ(view(shot)->x_fixed, 0x123456);
    EXPECT_EQ(view(shot)->blend_destination, 5);
    int frames = 0;
    while (view(shot)->state[0] < 3 && frames++ < 20) {
        step();
        run_shot(shot);
    }
    EXPECT_EQ(v()->newest_shot, nullptr);
    EXPECT_EQ(v()->projectiles, 0);
    step();
    step();
    EXPECT_EQ(v()->animation_number, 60u) << "the recovery of strength 1";
}

TEST_F(Fighter24, AFailedGrabPlaysTheMiss) {
    struct Case {
        uint16_t move;
        uint8_t r2, step;
        uint32_t animation; // set before the try
        uint8_t miss_step;
        uint32_t miss_animation;
    };
    const Case cases[] = {{6, 7, 1, 26, 2, 40}, {10, 8, 3, 39, 4, 40}, {9, 7, 3, 37, 4, 27}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        start_move(c.r2, c.move, 0, c.step);
        fighter(1)->x_fixed = 300 << 16; // far out of any grab's reach
        anim_set_fighter(f24(), 2, c.animation);
        int frames = 0;
        while (v()->state[3] == c.step && frames++ < 10)
            step();
        EXPECT_EQ(v()->state[3], c.miss_step);
        EXPECT_EQ(v()->animation_number, c.miss_animation);
    }
    // The hop grab misses at its peak: on to its falling miss (step 5).
    start_move(7, 5, 0, 2);
    v()->speed_y = 0;
    v()->accel_y = 0;
    step();
    EXPECT_EQ(v()->state[3], 5);
}

// The dash grab asks for the grab (entry 40) on every frame of its try, a spent try too, so that
// the grab's box is noted each frame.
int g_grab_notes = 0;
int32_t g_noted_entry = -1;
TEST_F(Fighter24, TheDashGrabAsksForItsGrabBeforeItsSpentTry) {
    void (*kept)(Fighter*, int32_t, int32_t) = fighters_hooks.training_note_attack_box;
    fighters_hooks.training_note_attack_box = [](Fighter*, int32_t entry, int32_t) {
        ++g_grab_notes;
        g_noted_entry = entry;
    };
    for (int16_t spent : {int16_t(0), int16_t(1)}) {
        SCOPED_TRACE(spent);
        start_move(7, 9, 0, 3);
        anim_set_fighter(f24(), 2, 37);
        fighter(1)->x_fixed = 300 << 16; // out of reach
        v()->action_timer = spent;
        g_grab_notes = 0;
        g_noted_entry = -1;
        const int frames = frames_at_step(fighter24_special_steps, 3, 10);
        EXPECT_EQ(v()->state[3], 4);
        EXPECT_EQ(v()->animation_number, 27u);
        EXPECT_EQ(g_grab_notes, frames);
        EXPECT_EQ(g_noted_entry, 40);
    }
    fighters_hooks.training_note_attack_box = kept;
}

// The held kick throw hits on every cue (33 first, 34 after); once the hold is over or the victim
// is knocked out, the next cue still hits with 34 and releases on that frame.
TEST_F(Fighter24, TheHeldKickThrowReleasesAtACueAfterItsLastHit) {
    KitFighter k = fighter24();
    k.hits.resize(120, k.hits[1]);
    set_special_frames(k, 52, {1, 0, 0, 0});
    k.banks[2][52].loop_to = 0;
    load(k);
    struct Case {
        const char* name;
        int knock_out_at; // the frame the victim's health is set to 0; -1 never
        int released;     // the frame of the release
    };
    // The cues come on frames 0, 4, 8 ...; the hold of 120 runs out on frame 121.
    const Case cases[] = {{"the hold runs out", -1, 124}, {"a knock-out off a cue", 30, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f24(), 1, 2, 3, 0);
        v()->throw_kind = 1;
        fighter(1)->health = 12000;
        std::vector<const void*> hits;
        int frame = 0, released = -1;
        const void* last = nullptr;
        for (; frame < 300 && released < 0; ++frame) {
            if (frame == c.knock_out_at) fighter(1)->health = 0;
            fighter(1)->hit = nullptr;
            fighter24_throw_steps(f24());
            if (fighter(1)->hit) {
                hits.push_back(fighter(1)->hit);
                if (frame % 4 != 0) ADD_FAILURE() << "a hit off a cue on frame " << frame;
            }
            if (v()->state[3] == 2) {
                released = frame;
                last = fighter(1)->hit;
            }
        }
        EXPECT_EQ(released, c.released);
        EXPECT_EQ(v()->animation_number, 53u);
        EXPECT_EQ(last, hit_data_row(f24(), 34)) << "the release's cue hits";
        ASSERT_FALSE(hits.empty());
        EXPECT_EQ(hits[0], hit_data_row(f24(), 33));
        for (size_t i = 1; i < hits.size(); ++i)
            EXPECT_EQ(hits[i], hit_data_row(f24(), 34)) << i;
        EXPECT_EQ(hits.size(), size_t(c.released / 4 + 1));
    }
}

TEST_F(Fighter24, TheNormalsByPostureAndTheAirNormals) {
    struct Case {
        const char* name;
        uint8_t posture, kick, strength;
        uint16_t distance, held;
        uint32_t attack;
        uint8_t step;
    };
    const Case cases[] = {
        {"light punch close", 0, 0, 0, 31, 0, 0, 1},
        {"light punch far", 0, 0, 0, 32, 0, 1, 1},
        {"heavy punch far", 0, 0, 2, 58, 0, 5, 1},
        {"medium kick far", 0, 1, 1, 48, 0, 9, 1},
        {"heavy kick close", 0, 1, 2, 51, 0, 10, 2},
        {"heavy kick far", 0, 1, 2, 52, 0, 11, 2},
        {"crouching punch", 1, 0, 1, 0, 0, 13, 1},
        {"crouching heavy kick", 1, 1, 2, 0, 0, 17, 1},
        {"crouching heavy kick forward", 1, 1, 2, 0, FORWARD, 31, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f24(), 1, 0, 5, 0);
        set_attack(c.posture, c.kick, c.strength);
        v()->distance = c.distance;
        v()->held_for_moves = c.held;
        fighter24_ground_attack(f24());
        EXPECT_EQ(v()->state[3], c.step);
        EXPECT_EQ(v()->animation_number, c.attack);
        EXPECT_EQ(v()->crouching, c.posture ? 1 : 0);
    }
    struct Air {
        uint8_t direction, kick, strength;
        uint16_t held;
        uint32_t attack;
    };
    const Air airs[] = {
        {0, 0, 1, 0, 19}, {0, 1, 2, 0, 23}, {1, 1, 0, 0, 27}, {1, 0, 2, 0, 26}, {1, 0, 2, DOWN, 30}};
    for (const Air& a : airs) {
        SCOPED_TRACE(testing::Message() << "air " << a.attack);
        fighter_set_levels(f24(), 1, 0, 3, 0);
        v()->direction = a.direction;
        v()->attack_is_kick = a.kick;
        v()->attack_strength = a.strength;
        v()->held_for_moves = a.held;
        fighter24_jump_attack_start(f24());
        EXPECT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->animation_number, a.attack);
    }
}

// The slide super's flash comes on the first frame with any non-zero cue, its animation
// stepping meanwhile; frames without a cue keep it waiting.
TEST_F(Fighter24, TheSlideSupersFlashComesOnAnyNonZeroCue) {
    struct Case {
        const char* name;
        std::initializer_list<uint8_t> cues;
        int frames; // step 1's frames up to the flash
    };
    const Case cases[] = {{"cue 1 on the first frame", {1, 0, 0, 0}, 1},
                          {"cue 9 after two frames without", {0, 0, 9, 0}, 3},
                          {"cue 2 on the last frame", {0, 0, 0, 2}, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitFighter k = fighter24();
        set_special_frames(k, 46, c.cues);
        load(k);
        start_move(8, 12, 0, 0);
        v()->meter = 300;
        step(); // step 0: animation (2, 46)
        ASSERT_EQ(v()->state[3], 1);
        ASSERT_EQ(v()->animation_number, 46u);
        EXPECT_EQ(frames_at_step(fighter24_special_steps, 1, 10), c.frames);
        EXPECT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->super_flash, 1);
    }
}

TEST_F(Fighter24, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t projectiles;
        uint16_t meter;
        int answer, clears_attack;
    };
    const Case cases[] = {{0, 0, 0, 1, 0},  {0, 1, 0, 0, 0},    {1, 0, 300, 1, 0},  {1, 0, 0, 0, 0},
                          {10, 0, 0, 0, 1}, {10, 0, 300, 1, 1}, {2, 0, 0, 1, 1},    {6, 0, 0, 1, 1},
                          {13, 0, 0, 1, 0}, {17, 0, 0, 1, 0},   {14, 0, 300, 0, 0}, {18, 0, 300, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move);
        v()->move_number = c.move;
        v()->projectiles = c.projectiles;
        v()->meter = c.meter;
        v()->groove = 0;
        v()->attack_strength = 0;
        v()->attacking = 1;
        EXPECT_EQ(fighter24_cpu_move_ready(f24()), c.answer);
        EXPECT_EQ(v()->attacking, c.clears_attack ? 0 : 1);
    }
}

// The intro draws one number (its animation) unless her side won the last round; the win row by
// Fighter.win_pose_draw takes its last entry past its end; a move number past 17 runs nothing.
TEST_F(Fighter24, TheIntroDrawOnceTheWinRowAndTheBounds) {
    for (int winner = 0; winner < 2; ++winner) {
        SCOPED_TRACE(winner ? "her side won" : "no winner");
        fighter_set_levels(f24(), 1, 7, 1, 0);
        game()->winner_side = int8_t(winner ? v()->side : -1);
        const uint16_t kept = random_pair();
        fighter24_intro_pose(f24());
        EXPECT_EQ(draws_since(kept), winner ? 0 : 1);
        if (winner) {
            EXPECT_EQ(v()->state[1], 0);
            continue;
        }
        set_random(kept);
        EXPECT_EQ(v()->animation_number, (matchobj_random() & 1) ? 80u : 36u);
    }
    const struct {
        uint8_t draw;
        uint32_t animation;
    } wins[] = {{5, 49}, {6, 44}, {15, 47}, {16, 47}, {255, 47}};
    for (const auto& w : wins) {
        SCOPED_TRACE(int(w.draw));
        fighter_set_levels(f24(), 1, 4, 2, 2);
        v()->win_pose_draw = w.draw;
        fighter24_win_pose(f24());
        EXPECT_EQ(v()->animation_number, w.animation);
    }
    for (uint16_t move : {uint16_t(18), uint16_t(255)}) {
        start_move(7, move, 0);
        const uint32_t animation = v()->animation_number;
        step();
        cpu_step();
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x07\x00", 4), 0);
        EXPECT_EQ(v()->animation_number, animation);
    }
}

// Move 12 contains move 5's command (forward, down, down-forward + punch): with a super's gauge
// the super comes first.
TEST(Fighter24Commands, TheSlideSuperIsCheckedBeforeTheHopGrabItContains) {
    const struct {
        const char* name;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    } cases[] = {{"a level's gauge: super 12", 56, 8, 12}, {"one below it: the hop grab", 55, 7, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KitStartedMove started = kit_module_motion_starts(fighter24(), "d df f d df+P", c.meter, 80);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    kit_reset();
}

} // namespace
