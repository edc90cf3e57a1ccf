// Fighter 30's module on builder fighters: the hawk made at setup, its orders, its way home when
// far, its idle perch and draws, its hold in a flash; the moves that need it near, the ride's
// starts and ends, the heal, the strike super's count, the win pose of the returning hawk, the
// heading table, the moves without a hawk, the ride's bob bound, the hawk sweep by level, the
// slash's colour and the shots' ends.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter30.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/special_frames.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include <string.h>

namespace {

// Fighter 30 with 64 special animations of four frames of 1 that end, each frame's model naming
// its animation (200 + n), and 32 object and 20 boxed animations.
KitFighter fighter30(void) {
    KitFighter k = kit_fighter_standard(30);
    k.banks[2] = kit_animations(64, 4, 1, 200);
    k.object_animations = kit_animations(32, 3);
    k.boxed_animations = kit_animations(20, 3);
    return k;
}

// The quick sine table of the fixture: 256 entries of a turn, 65536 = 1.0.
void fill_sines(void) {
    ASSERT_EQ(kit_fill_quick_sines(), 1);
}

class Fighter30 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter30());
        set_random(0x1234);
        kit_module_screen(-400, 400);
        fill_sines();
        for (float& s : v()->scale)
            s = 1.0f;
    }
    static Fighter* f30() { return record(0); }
    static void step() { fighter30_special_steps(f30()); }
    static Object* hawk() { return static_cast<Object*>(v()->hawk_object); }
    // A hawk made and run until it hovers at her side (stage 0, step 1).
    static Object* hovering_hawk() {
        obj_pool_init();
        fighter_set_levels(f30(), 1, 0, 0, 0);
        Object* h = fighter30_attach_hawk(f30());
        if (!h) return nullptr;
        kit_module_run_kind(h); // init, then the main step
        return h;
    }
    static uint8_t as_step() { return view(reinterpret_cast<Fighter*>(hawk()))->state[2]; }
    static void stand_and_clear() {
        fighter_set_levels(f30(), 1, 0, 0, 0);
        v()->move_number = 0xFFFF;
        v()->attacking = 0;
        v()->groove = 0;
        for (int n = 0; n < 24; ++n)
            cmd_clear_input(side0_move_record(n));
    }
    // Feeds a motion (kit_motion's words, facing right) a frame at a time into her command
    // check, as words by facing; stops once a move started (or, with stop_on_start 0, once the
    // move number changed).
    static void feed_motion(const char* motion, int stop_on_start = 1) {
        const uint16_t move = v()->move_number;
        uint16_t before = 0, pressed_before = 0;
        for (uint16_t pad : kit_motion(motion, 1)) {
            const uint16_t d = pad & 0xF;
            const uint16_t w =
                uint16_t((d & (UP | DOWN)) | ((d & 8) ? FORWARD : 0) | ((d & 4) ? BACK : 0) | (pad & ~0xF));
            kit_module_buttons(w, before, pressed_before);
            v()->held_for_moves = w;
            pressed_before = uint16_t(w & ~before);
            before = w;
            fighter30_command_check(f30());
            if (stop_on_start ? (v()->state[2] == 7 || v()->state[2] == 8) : v()->move_number != move) return;
        }
    }
    static void run_hawk(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            kit_module_run_kind(hawk());
    }
};

TEST_F(Fighter30, SetupMakesTheHawkWhichHoversAndTakesEachOrder) {
    obj_pool_init();
    fighter30_setup(f30());
    ASSERT_NE(hawk(), nullptr);
    EXPECT_EQ(view(hawk())->routine, 244);
    EXPECT_EQ(v()->armed, 1);
    run_hawk();
    EXPECT_EQ(view(hawk())->stage, 0);
    EXPECT_EQ(v()->hawk_near, 1);
    struct Case {
        uint8_t order;
        uint8_t stage;
    };
    const Case cases[] = {{1, 1}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 9}, {8, 10}, {9, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.order));
        hovering_hawk();
        ASSERT_EQ(v()->hawk_near, 1);
        v()->hawk_order = c.order;
        v()->attack_strength = 1;
        run_hawk();
        EXPECT_EQ(view(hawk())->stage, c.stage);
        EXPECT_EQ(v()->hawk_order, 0) << "the order taken is cleared";
        EXPECT_EQ(v()->hawk_near, 0);
        EXPECT_EQ(view(hawk())->hawk_strength, 1);
    }
    // With the object pool full there is no hawk.
    obj_pool_init();
    kit_fill_object_pool(0);
    fighter30_setup(f30());
    EXPECT_EQ(hawk(), nullptr);
}

// More than 96 x scale_x from her after its hover step the hawk goes home at once; on the way it
// flies 1.2 a frame, then 3.0 once it is more than 80 x scale_x from her.
TEST_F(Fighter30, AFarHawkGoesHomeAtOnceAndSpeedsUpBeyondEighty) {
    for (int32_t apart : {96, 100, 150}) {
        SCOPED_TRACE(apart);
        ASSERT_NE(hovering_hawk(), nullptr);
        view(hawk())->whole_x = int16_t(v()->x + apart);
        view(hawk())->whole_y = int16_t(v()->y + 144);
        run_hawk();
        EXPECT_EQ(view(hawk())->stage, apart > 97 ? 2 : 0) << "1.2 back toward her first";
        if (apart <= 97) continue;
        run_hawk(); // the home stage's first step: hawk_fast decided
        EXPECT_EQ(v()->hawk_fast, 1);
        const int32_t x = int32_t(view(hawk())->place_x);
        run_hawk();
        EXPECT_EQ(x - int32_t(view(hawk())->place_x), 3 * 65536) << "3.0 a frame straight home";
    }
}

// After more than 300 idle frames standing with the hawk at her side it perches on her and draws
// a perch animation (one draw) each time one ends; crouching sends it home.
TEST_F(Fighter30, AfterThreeHundredIdleFramesTheHawkPerchesAndDrawsItsAnimations) {
    ASSERT_NE(hovering_hawk(), nullptr);
    view(hawk())->place_x = uint32_t(v()->x_fixed);
    view(hawk())->place_y = uint32_t(v()->y_fixed + 144 * 65536);
    int frames = 0;
    while (view(hawk())->stage == 0 && frames < 400) {
        run_hawk();
        ++frames;
    }
    EXPECT_EQ(view(hawk())->stage, 10);
    EXPECT_EQ(frames, 301) << "its 302nd idle frame, counting the one it began hovering on";
    frames = 0;
    while (as_step() < 3 && frames < 400) {
        run_hawk();
        ++frames;
    }
    ASSERT_EQ(as_step(), 3);
    int draws = 0;
    for (int i = 0; i < 40; ++i) {
        const uint16_t kept = random_pair();
        run_hawk();
        const int drawn = draws_since(kept);
        ASSERT_LE(drawn, 1);
        if (!drawn) continue;
        ++draws;
        set_random(kept);
        static const uint8_t picks[] = {8, 17, 14, 18};
        const uint32_t r = matchobj_random() & 31;
        EXPECT_EQ(v()->hawk_picture, picks[r <= 1 ? 1 : r == 8 ? 2 : r == 16 ? 3 : 0]);
    }
    EXPECT_GT(draws, 1) << "a draw at each perch animation's end";
    v()->crouching = 1;
    run_hawk();
    EXPECT_EQ(view(hawk())->stage, 2);
    v()->crouching = 0;
}

TEST_F(Fighter30, TheHawkHoldsDuringAFlashExceptInStageSix) {
    for (uint8_t stage : {uint8_t(2), uint8_t(6)}) {
        SCOPED_TRACE(int(stage));
        ASSERT_NE(hovering_hawk(), nullptr);
        view(hawk())->stage = stage;
        view(reinterpret_cast<Fighter*>(hawk()))->state[2] = 1;
        view(reinterpret_cast<Fighter*>(hawk()))->speed_y = 0x60000;
        view(hawk())->whole_y = 0;
        v()->super_flash = 1; // her own flash
        const uint32_t y = view(hawk())->place_y, x = view(hawk())->place_x;
        run_hawk(3);
        EXPECT_EQ(view(hawk())->place_y != y || view(hawk())->place_x != x, stage == 6 ? 1 : 0);
        v()->super_flash = 0;
    }
}

// Moves 3, 6, 9 and 11 need the hawk at her side; the prayer (move 2) does not.
TEST_F(Fighter30, WithTheHawkAwayAHumanCannotStartItsMovesButThePrayer) {
    struct Case {
        const char* motion;
        uint16_t meter;
        uint16_t move;
    };
    const Case cases[] = {{"f df d db b+P", 0, 3},
                          {"d db b+K", 0, 6},
                          {"f df d db b df d db b+P", 150, 9},
                          {"f df d db b df d db b+K", 150, 11},
                          {"d df f d df+K", 168, 2}};
    for (const Case& c : cases) {
        for (int near = 0; near < 2; ++near) {
            SCOPED_TRACE(testing::Message() << c.motion << (near ? " near" : " away"));
            stand_and_clear();
            v()->meter = c.meter;
            v()->hawk_near = uint8_t(near);
            feed_motion(c.motion);
            const int started = (v()->state[2] == 7 || v()->state[2] == 8) && v()->move_number == c.move;
            EXPECT_EQ(started, near || c.move == 2 ? 1 : 0);
        }
    }
}

// Moves 7 and 8 start only while she rides; move 8 reads move 4's command on its own record.
TEST_F(Fighter30, TheRidingMovesStartOnlyWhileSheRides) {
    struct Case {
        const char* name;
        uint8_t on_hawk;
        uint16_t move;
        const char* motion;
        uint16_t started;
    };
    const Case cases[] = {{"riding, d db b+P", 1, 6, "d db b+P", 7},
                          {"riding, d df f+P", 1, 6, "d df f+P", 8},
                          {"not on the hawk", 0, 6, "d db b+P", 6},
                          {"another move", 1, 1, "d db b+P", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int n = 0; n < 24; ++n)
            cmd_clear_input(side0_move_record(n));
        start_move(7, c.move, 0, 3);
        v()->on_hawk = c.on_hawk;
        v()->hawk_near = 0;
        feed_motion(c.motion, 0);
        EXPECT_EQ(v()->move_number, c.started);
    }
}

// The ride ends by itself once 360 frames were counted from the take-off's count (the frames
// riding and attacking from the hawk), and on the frame after the opponent is knocked out.
TEST_F(Fighter30, TheRideEndsAfterThreeHundredSixtyFramesOrOnAKnockout) {
    ASSERT_NE(hovering_hawk(), nullptr);
    for (int knockout = 0; knockout < 2; ++knockout) {
        SCOPED_TRACE(knockout ? "a knockout" : "the count");
        start_move(7, 6, 0, 0);
        v()->computer = 0;
        v()->floor_y = 0;
        v()->y_fixed = 0;
        fighter(1)->health = 100;
        int frames = 0, counted = 0, attacks = 0, knocked_out = -1;
        while (v()->state[3] != 4 && frames < 600) {
            feed(counted == 100 ? LIGHT_PUNCH : 0, 0);
            if (knockout && counted == 150 && knocked_out < 0) {
                fighter(1)->health = -1;
                knocked_out = frames;
            }
            counted += v()->state[3] == 3 || v()->state[3] == 6;
            attacks += v()->state[3] == 6;
            step();
            ++frames;
        }
        EXPECT_EQ(v()->state[3], 4) << "she drops";
        EXPECT_EQ(v()->on_hawk, 0);
        if (!knockout) {
            EXPECT_EQ(counted, 360);
            EXPECT_GT(attacks, 0) << "an air attack counted meanwhile";
        } else {
            EXPECT_EQ(frames, knocked_out + 1) << "dropped on the frame that saw the knockout";
        }
    }
}

// The heal: 300 every 10 frames, at most 13 times, stopped at the cap on the frame it would pass
// it; two kicks pressed again end it on the next frame. The hawk stays away until prayer_wait is 0.
TEST_F(Fighter30, ThePrayerHealsByThreeHundredUntilTheCapOrTwoKicksAgain) {
    struct Case {
        const char* name;
        int16_t health, max_health;
        int kicks_at; // the frame of the healing step two kicks are pressed again (-1 none)
        int16_t healed;
    };
    const Case cases[] = {{"thirteen heals", 1000, 12000, -1, 1000 + 13 * 300},
                          {"the cap", 11000, 12000, -1, 12000},
                          {"two kicks again", 1000, 12000, 25, 1000 + 3 * 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game()->play_mode = 0;
        v()->meter = 300;
        v()->health = c.health;
        v()->max_health = c.max_health;
        start_move(8, 2, 0, 3);
        v()->action_timer = 1;
        v()->action_timer_2 = 130;
        int frames = 0;
        while (v()->state[3] == 3 && frames < 300) {
            if (frames == c.kicks_at) {
                kit_module_buttons(LIGHT_KICK | MEDIUM_KICK, 0, 0);
                memset(v()->two_kicks_again, 0, sizeof v()->two_kicks_again);
            }
            step();
            ++frames;
        }
        EXPECT_EQ(v()->health, c.healed);
        if (c.kicks_at >= 0) {
            EXPECT_LE(frames, c.kicks_at + 2);
        }
    }
    // The hawk away for the prayer comes back only once prayer_wait is 0.
    ASSERT_NE(hovering_hawk(), nullptr);
    fighter_set_levels(f30(), 1, 0, 8, 5);
    v()->prayer_wait = 5;
    view(hawk())->stage = 6;
    view(reinterpret_cast<Fighter*>(hawk()))->state[2] = 2;
    run_hawk(3);
    EXPECT_EQ(view(hawk())->stage, 6);
    v()->prayer_wait = 0;
    run_hawk();
    EXPECT_EQ(view(hawk())->stage, 2);
}

// Super 11's strikes: light ends after two without the hawk's dive (step 8); medium and heavy go
// on to the finish and order the hawk (step 10).
TEST_F(Fighter30, TheStrikeSuperEndsByStrength) {
    KitFighter k = fighter30();
    for (int n : {52, 53, 54})
        set_special_frames(k, n, {1, 0, 1, 0, 1, 0, 1, 0, 1, 0});
    for (int n : {59, 60})
        set_special_frames(k, n, {0, 1, 0});
    load(k);
    struct Case {
        uint8_t strength;
        int blows;
        uint8_t end_step;
        uint8_t order;
    };
    const Case cases[] = {{0, 2, 8, 0}, {1, 2, 9, 9}, {2, 4, 9, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.strength));
        start_move(8, 11, c.strength, 6);
        v()->connected = 1;
        v()->hawk_order = 0;
        anim_set_fighter(f30(), 0, 17);
        v()->animation_flags |= 0x80;
        step();
        ASSERT_EQ(v()->state[3], 7);
        int blows = 0, frames = 0;
        while (v()->state[3] == 7 && frames++ < 40) {
            blows += v()->frame_cue == 1;
            step();
        }
        EXPECT_EQ(v()->state[3], c.end_step);
        int more = 0;
        while (v()->state[2] == 8 && more++ < 40)
            step();
        EXPECT_EQ(v()->hawk_order, c.order);
    }
}

// Win pose 3 (the returning hawk) only with hawk_intro 1 at the last win; a draw of 3 otherwise
// becomes pose 1, as does a draw of 0 while the hawk is away.
TEST_F(Fighter30, TheReturningHawkShowsOnlyAtTheLastWinAfterTheHawkIntro) {
    struct Case {
        const char* name;
        uint8_t hawk_intro, final_round, draw, near;
        uint8_t pose;
    };
    const Case cases[] = {{"intro and last win", 1, 1, 2, 1, 3},
                          {"intro, not the last", 1, 0, 3, 1, 1},
                          {"no intro, last win", 0, 1, 3, 1, 1},
                          {"draw 0 with the hawk away", 0, 0, 0, 0, 1},
                          {"draw 0 with the hawk near", 0, 0, 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj_pool_init();
        game()->final_round = c.final_round;
        game()->play_mode = 1;
        v()->hawk_intro = c.hawk_intro;
        v()->win_pose_draw = c.draw;
        v()->hawk_near = c.near;
        v()->win_hawk = nullptr;
        fighter_set_levels(f30(), 1, 4, 2, 2);
        fighter30_win_pose(f30());
        EXPECT_EQ(v()->win_pose_draw, c.pose);
        EXPECT_EQ(v()->animation_number, 44u + c.pose);
        EXPECT_EQ(v()->win_hawk != nullptr, c.pose == 3);
        if (c.pose == 3) {
            EXPECT_EQ(v()->state[3], 4);
            EXPECT_EQ(v()->hawk_order, 10);
            // The pose holds until the returning hawk has arrived.
            fighter30_win_pose(f30());
            EXPECT_EQ(game()->poses_ended, 0);
        }
    }
    game()->final_round = 0;
}

// Order 10 sends the hovering hawk to meet the returning hawk only once that one exists and has
// settled (win_hawk_done 2); there it flies to 6 x scale_x behind and 52 x scale_y above the
// returning hawk, facing away from her until within 15 pixels, shows animation 12 within 2, and
// at that animation's end animation 14.
TEST_F(Fighter30, OrderTenMeetsTheReturningHawkOnceItHasSettled) {
    struct Case {
        const char* name;
        int made;
        uint8_t done;
        uint8_t stage;
    };
    const Case cases[] = {{"settled", 1, 2, 12}, {"still arriving", 1, 1, 0}, {"no returning hawk", 0, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(hovering_hawk(), nullptr);
        v()->win_hawk = c.made ? fighter30_spawn_effect_245(f30(), 5) : nullptr;
        v()->win_hawk_done = c.done;
        v()->hawk_order = 10;
        run_hawk();
        EXPECT_EQ(view(hawk())->stage, c.stage);
        EXPECT_EQ(v()->hawk_order, c.stage == 12 ? 0 : 10) << "the order waits until it can be taken";
    }
    // The meeting, toward a returning hawk facing right with scale 1.
    ASSERT_NE(hovering_hawk(), nullptr);
    Object* other = fighter30_spawn_effect_245(f30(), 5);
    ASSERT_NE(other, nullptr);
    v()->win_hawk = other;
    v()->win_hawk_done = 2;
    v()->hawk_order = 10;
    run_hawk();
    ASSERT_EQ(view(hawk())->stage, 12);
    view(other)->faces_right = 1;
    view(other)->scale[0] = view(other)->scale[1] = 1.0f;
    v()->faces_right = 1;
    const int32_t tx = int32_t(view(hawk())->place_x) + (100 + 6) * 65536;
    const int32_t ty = int32_t(view(hawk())->place_y) - 52 * 65536;
    view(other)->place_x = uint32_t(tx + 6 * 65536);
    view(other)->place_y = uint32_t(ty - 52 * 65536);
    run_hawk(); // step 0 into step 1: heads for the target
    ASSERT_EQ(as_step(), 1);
    EXPECT_EQ(view(hawk())->faces_right, 0) << "far: facing away from her";
    // Within 15 pixels it faces as she does; within 2 it shows animation 12.
    view(hawk())->place_x = uint32_t(tx - 10 * 65536);
    view(hawk())->place_y = uint32_t(ty);
    run_hawk();
    ASSERT_EQ(as_step(), 1);
    EXPECT_EQ(view(hawk())->faces_right, 1);
    view(hawk())->place_x = uint32_t(tx - 1 * 65536);
    view(hawk())->place_y = uint32_t(ty + 1 * 65536);
    run_hawk();
    EXPECT_EQ(as_step(), 2);
    EXPECT_EQ(view(hawk())->faces_right, 1);
    int frames = 0;
    while (as_step() == 2 && frames++ < 60)
        run_hawk();
    EXPECT_EQ(as_step(), 3);
    EXPECT_EQ(v()->hawk_picture, 14);
    EXPECT_EQ(view(hawk())->stage, 12) << "it stays with the returning hawk";
}

// During the opponent's flash her auras and trails (variants 0 to 3) hold still, not a byte
// changed, and go on once it is over; the intro's and the win pose's hawks (4 and 5) fly on.
TEST_F(Fighter30, HerAurasAndTrailsHoldDuringTheOpponentsFlashButNotHerHawks) {
    for (uint8_t variant = 0; variant < 6; ++variant) {
        SCOPED_TRACE(int(variant));
        obj_pool_init();
        fighter_set_levels(f30(), 1, 0, 8, 3); // the prayer's levels keep the auras
        v()->frame_cue = 1;                    // a trail goes on while her cue is non-zero
        v()->special_move_flag = 0;
        v()->prayer_over = 0;
        Object* effect = fighter30_spawn_effect_245(f30(), variant);
        ASSERT_NE(effect, nullptr);
        kit_module_run_kind(effect); // init, then the main step
        ASSERT_EQ(view(effect)->substate, 1);
        fighter(1)->super_flash = 1;
        unsigned char before[OBJECT_STRIDE];
        memcpy(before, effect, sizeof before);
        for (int i = 0; i < 3; ++i)
            kit_module_run_kind(effect);
        EXPECT_EQ(memcmp(before, effect, sizeof before) == 0, variant <= 3 ? 1 : 0);
        fighter(1)->super_flash = 0;
        memcpy(before, effect, sizeof before);
        kit_module_run_kind(effect);
        EXPECT_NE(memcmp(before, effect, sizeof before), 0) << "it runs once the flash is over";
        EXPECT_EQ(view(effect)->substate, 1);
    }
    v()->frame_cue = 0;
}

// The returning hawk of the win pose starts 430 behind her and flies in at 3.5 a frame; on its
// 72nd frame after its init it stops there and marks win_hawk_done 1. A variant past the table runs nothing.
TEST_F(Fighter30, TheReturningHawkFliesInForSeventyTwoFrames) {
    for (uint8_t right = 0; right < 2; ++right) {
        SCOPED_TRACE(right ? "facing right" : "facing left");
        obj_pool_init();
        v()->faces_right = right;
        v()->win_hawk_done = 0;
        Object* effect = fighter30_spawn_effect_245(f30(), 5);
        ASSERT_NE(effect, nullptr);
        int frames = 0;
        while (v()->win_hawk_done == 0 && frames < 200) {
            kit_module_run_kind(effect);
            ++frames;
        }
        EXPECT_EQ(frames, 1 + 72) << "its init, then 72 frames";
        EXPECT_EQ(view(effect)->stage, 1);
        const int32_t toward = right ? 0x38000 : -0x38000;
        EXPECT_EQ(int32_t(view(effect)->place_x), v()->x_fixed + (right ? -430 : 430) * 65536 + 71 * toward);
    }
    obj_pool_init();
    Object* stray = fighter30_spawn_effect_245(f30(), 6);
    ASSERT_NE(stray, nullptr);
    unsigned char before[OBJECT_STRIDE];
    memcpy(before, stray, sizeof before);
    kit_module_run_kind(stray);
    EXPECT_EQ(memcmp(before, stray, sizeof before), 0);
}

TEST(Fighter30Heading, TheDirectionIndexFollowsTheTable) {
    const struct {
        int32_t dx, dy;
        uint8_t heading;
    } cases[] = {
        {0, 100, 0},     {100, 0, 8},     {0, -100, 16},    {-100, 0, 24}, {100, 100, 5},
        {-100, 100, 27}, {100, -100, 11}, {-100, -100, 21}, {100, 10, 8},  {10, 100, 0},
        {100, 40, 7},    {-100, 10, 24},  {100, 30, 7},     {100, 50, 7},  {100, 75, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        EXPECT_EQ(fighter30_direction_index(0, 0, c.dx << 16, c.dy << 16), c.heading);
    }
}

// Along a heading with the fixture's sines: exact places.
TEST_F(Fighter30, TheHawkMovesAlongItsHeadingByTheSines) {
    const struct {
        uint8_t heading;
        int32_t p, dx, dy;
    } cases[] = {{0, 100, 0, 65536}, {8, 100, 65536, 0}, {16, 300, 0, -3 * 65536}, {24, 120, -78643, 0}};
    obj_pool_init();
    Object* o = fighter30_attach_hawk(f30());
    ASSERT_NE(o, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.heading));
        view(o)->place_x = 0;
        view(o)->place_y = 0;
        view(o)->heading = c.heading;
        fighter30_move_along_heading(o, c.p);
        EXPECT_EQ(int32_t(view(o)->place_x), c.dx);
        EXPECT_EQ(int32_t(view(o)->place_y), c.dy);
    }
}

// Without a hawk (the object pool was full at setup) moves 6 and 9 cannot start; a state that
// reaches them anyway runs them at her own place with mark 0, and a ride bob mark past 15 reads
// row 15.
TEST_F(Fighter30, WithoutAHawkItsMovesAreRefusedAndRunSafelyWhenReached) {
    obj_pool_init();
    kit_fill_object_pool(0);
    fighter30_setup(f30());
    ASSERT_EQ(hawk(), nullptr);
    EXPECT_EQ(v()->hawk_near, 0);
    stand_and_clear();
    feed_motion("d db b+K");
    EXPECT_NE(v()->move_number, 6);
    // The ride's step and the sweep's flash with no hawk.
    start_move(7, 6, 0, 3);
    v()->action_timer = 100;
    const int32_t y = v()->y_fixed;
    step();
    EXPECT_EQ(v()->state[3], 3);
    EXPECT_EQ(v()->y_fixed, y);
    start_move(8, 9, 0, 1);
    v()->frame_cue = 1;
    step();
    EXPECT_EQ(v()->state[3], 2);
    // A bob mark past the table reads its last row (-1).
    obj_pool_init();
    Object* h = fighter30_attach_hawk(f30());
    ASSERT_NE(h, nullptr);
    start_move(7, 6, 0, 3);
    v()->action_timer = 100;
    v()->held_for_moves = 0;
    v()->y_fixed = 50 << 16;
    v()->floor_y = 0;
    view(reinterpret_cast<Fighter*>(h))->frame_mark = 40;
    step();
    EXPECT_EQ(v()->y_fixed, 49 << 16);
}

// The hawk sweep plays animation 41 at every level and takes its cues from it: the flash at cue
// 1 (its pieces at the hawk's x + 5 facing right, - 5 facing left, and the hawk's y + 34), its
// end once the cue leaves 1, the sweep's order (4) at cue 2, then standing.
TEST_F(Fighter30, TheHawkSweepPlaysAnimation41AtEveryLevel) {
    KitFighter k = fighter30();
    set_special_frames(k, 41, {0, 1, 1, 0, 2, 0});
    load(k);
    for (float& s : v()->scale)
        s = 1.0f;
    struct Case {
        uint8_t level, faces_right;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {2, 0}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "level " << int(c.level) << " facing right " << int(c.faces_right));
        ASSERT_NE(hovering_hawk(), nullptr);
        view(hawk())->whole_x = 140;
        view(hawk())->whole_y = 90;
        v()->x_fixed = 100 << 16;
        v()->y_fixed = 0;
        v()->meter = 300;
        v()->groove = 0;
        start_move(8, 9, c.level);
        v()->faces_right = c.faces_right;
        step();
        EXPECT_EQ(v()->animation_number, 41u);
        EXPECT_LT(v()->meter, 300) << "paid";
        std::vector<uint8_t> flash; // super_flash frame by frame
        uint8_t order_at = 0;
        int frames = 0;
        while (v()->state[2] == 8 && frames++ < 20) {
            step();
            if (v()->state[2] == 8) {
                EXPECT_EQ(v()->animation_number, 41u);
            }
            flash.push_back(v()->super_flash);
            if (!order_at && v()->hawk_order == 4) order_at = uint8_t(frames);
        }
        // The cue of the frame shown: 1 on frames 1 and 2, 0 on 3, 2 on 4; the stand on frame 5.
        EXPECT_EQ(flash, (std::vector<uint8_t>{0, 1, 0, 0, 0})) << "on at cue 1, off when it leaves";
        EXPECT_EQ(order_at, 4) << "the order at cue 2";
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
        int pieces = 0;
        const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
        for (const Object* o = lists->first[3]; o && pieces < 100; o = view(o)->next) {
            if (view(o)->routine != 64) continue;
            ++pieces;
            EXPECT_EQ(view(o)->whole_x, c.faces_right ? 145 : 135);
            EXPECT_EQ(view(o)->whole_y, 124);
        }
        EXPECT_GT(pieces, 0);
    }
}

// The slash box of moves 10 and 12 takes the fighter's draw flags and colour, so that a tinted
// fighter's slash is drawn tinted.
TEST_F(Fighter30, TheSlashBoxTakesTheFightersDrawFlagsAndColour) {
    obj_shot_pool_init();
    fighter_set_levels(f30(), 1, 0, 7, 1);
    v()->move_number = 10;
    v()->draw_mode = 0x24;
    const float tint[3] = {0.25f, 0.5f, 0.75f};
    memcpy(v()->tint, tint, sizeof tint);
    const float rate = 0.5f;
    memcpy(&v()->animation_rate, &rate, sizeof rate);
    Fighter* slash = fighter30_spawn_bound_shot(f30(), 3, 0);
    ASSERT_NE(slash, nullptr);
    run_shot(slash); // init
    EXPECT_EQ(view(slash)->draw_mode, 0x24);
    EXPECT_EQ(memcmp(view(slash)->tint, tint, sizeof tint), 0);
    EXPECT_EQ(view(slash)->animation_rate, v()->animation_rate);
    EXPECT_EQ(v()->dance_shot, slash);
}

// The hawk's shots give their count back at their end, and clear Fighter.projectile only when it
// names the ending shot (with two shots out the later one stays named).
TEST_F(Fighter30, AShotsEndClearsTheProjectileOnlyWhenItNamesThatShot) {
    obj_shot_pool_init();
    ASSERT_NE(hovering_hawk(), nullptr);
    Fighter* first = fighter30_spawn_shot(f30(), hawk(), 0, 0);
    Fighter* second = fighter30_spawn_shot(f30(), hawk(), 0, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(v()->projectiles, 2);
    EXPECT_EQ(v()->projectile, second);
    view(first)->state[0] = 2; // the end
    view(first)->projectile_taken = 1;
    run_shot(first);
    EXPECT_EQ(v()->projectiles, 1);
    EXPECT_EQ(v()->projectile, second);
    view(second)->state[0] = 2;
    run_shot(second);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
}

// A sweep shot that hit (the engine's stage 1) waits, then is armed again and hits again while
// the hawk still sweeps; its touch pauses the hawk. A peck run ends early once the opponent is
// knocked out.
TEST_F(Fighter30, TheSweepShotReArmsAfterAHitAndAKnockoutEndsThePecks) {
    obj_shot_pool_init();
    ASSERT_NE(hovering_hawk(), nullptr);
    fighter_set_levels(f30(), 1, 0, 8, 4);
    view(hawk())->stage = 5;
    view(reinterpret_cast<Fighter*>(hawk()))->state[2] = 2;
    view(hawk())->timer = 100;
    v()->attack_strength = 1;
    Fighter* shot = fighter30_spawn_shot(f30(), hawk(), 2, 0);
    ASSERT_NE(shot, nullptr);
    view(hawk())->namer = shot;
    run_shot(shot); // init
    EXPECT_EQ(view(shot)->health, 3);
    ASSERT_EQ(view(shot)->state[0], 1) << "running its main step";
    for (int hit = 0; hit < 2; ++hit) {
        SCOPED_TRACE(hit);
        view(shot)->state[1] = 1; // the hit resolution's mark of a hit that left hits
        view(shot)->collides = 0;
        view(shot)->hit_freeze = 1;
        run_shot(shot);
        EXPECT_EQ(view(hawk())->hit_pause, 4) << "the hawk pauses at the touch";
        view(shot)->hit_freeze = 0;
        int frames = 1;
        while (view(shot)->collides != 1 && frames < 10) {
            run_shot(shot);
            ++frames;
        }
        EXPECT_EQ(frames, 3) << "the wait set, one wait frame, then armed";
        EXPECT_EQ(memcmp(view(shot)->state, "\x01\x00\x00\x00", 4), 0);
        view(hawk())->hit_pause = 0;
    }
    view(hawk())->stage = 2; // the sweep over: the shot ends
    run_shot(shot);
    EXPECT_EQ(view(shot)->collides, 2);
    // The pecks: with the opponent knocked out the next peck sends the hawk home.
    ASSERT_NE(hovering_hawk(), nullptr);
    view(hawk())->stage = 3;
    view(reinterpret_cast<Fighter*>(hawk()))->state[2] = 2;
    view(hawk())->item = 2;
    view(hawk())->timer = 50;
    view(hawk())->second_timer = 5;
    v()->hawk_attack = 1;
    fighter(1)->health = -1;
    run_hawk();
    EXPECT_EQ(view(hawk())->stage, 2);
    EXPECT_EQ(view(hawk())->item, 2) << "no peck made";
    fighter(1)->health = 100;
}

} // namespace
