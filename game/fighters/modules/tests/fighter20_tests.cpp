// Fighter 20's module on builder fighters: its registration, the command check's order and the
// wall dive's way, the normals (the slide's fifty pixels), the wall dive's aim, ceiling, time and
// dive, the spin's time, the supers' hit counts, the fans and the riders with their counts, the
// throws, the poses, the computer's answers, the bounds of its tables and the draws it makes.
#include "game/effects/stage_parts.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter20.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>
#include <initializer_list>
#include <vector>

namespace {

// Frames of the given cues, each lasting duration frames.
KitAnimation cued(std::initializer_list<uint8_t> cues, uint8_t duration = 1) {
    // With frames of 1 and one step a frame, a cue's place in the list is also the step in which
    // it is met, which lets the tests below count steps from the list alone.
    KitAnimation a;
    for (uint8_t c : cues) {
        KitFrame f;
        f.duration = duration;
        f.cue = c;
        a.frames.push_back(f);
    }
    return a;
}
// n frames, a cue of cue on every every-th one (from the first).
KitAnimation cued_every(int n, int every, uint8_t cue) {
    KitAnimation a;
    for (int i = 0; i < n; ++i) {
        KitFrame f;
        f.duration = 1;
        // An interval of 0 means no cue at all, and testing it first also avoids a remainder by
        // zero. With 2, the cues fall on frames 0, 2, 4 and so on.
        f.cue = every && i % every == 0 ? cue : 0;
        a.frames.push_back(f);
    }
    return a;
}

// Fighter 20 with 57 special animations (four frames of 2 that end, model 200 + n), bank 0 up to
// pose 90, attack 30, 13 object and boxed animations (three frames of 2, model 300 + n), hit rows
// to 47.
KitFighter fighter20(void) {
    KitFighter k = kit_fighter_standard(20);
    k.banks[2] = kit_animations(57, 4, 2, 200);
    // Reaches index 90 so that the intro poses 80 and 81 exist; the entries that the standard
    // fighter already has are kept.
    while (k.banks[0].size() < 91)
        k.banks[0].push_back(kit_animations(1, 4, 2)[0]);
    k.banks[3].resize(31, k.banks[3][0]);
    k.object_animations = kit_animations(13, 3, 2, 300);
    k.boxed_animations = k.object_animations;
    // Makes hit row 47 the last one. The air throw uses it, and the ground throws use rows 21 and
    // 22.
    k.hits.resize(48);
    return k;
}

// Fixture with a freshly built fighter 20 in record 0, seen through v(). Tests change v(), run the
// module's steps by hand and read v() again; shots have to be run separately, because step() moves
// only the fighter. A reload must be followed by prepare(), which load_with() does by itself.
class Fighter20 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter20());
        prepare();
    }
    // Puts back what the tests rely on after a load: the seed, a screen from -400 to 400, scale
    // 1.0 so that offsets come out unscaled, and the flags that would hold the fight still.
    static void prepare() {
        set_random(0x2020);
        kit_module_screen(-400, 400);
        v()->groove = 0;
        v()->scale[0] = v()->scale[1] = 1.0f;
        game()->not_fighting = game()->controls_frozen = game()->logic_paused = 0;
    }
    // Takes a plain function pointer, so a lambda passed here cannot capture anything. The change
    // is made to the built fighter before it is loaded.
    static void load_with(void (*change)(KitFighter&)) {
        KitFighter k = fighter20();
        change(k);
        load(k);
        prepare();
    }
    static Fighter* f20() { return record(0); }
    static void step() { fighter20_special_steps(f20()); }
    // Runs one value of state[3] to its end and returns the number of steps it took, the one that
    // left it included. The limit keeps a step that does not end from hanging the test.
    static int run_step(uint8_t r3, int frames = 300) {
        int n = 0;
        while (v()->state[3] == r3 && v()->state[1] == 0 && n < frames) {
            step();
            ++n;
        }
        return n;
    }
    // Hides the fixture's general form so that in this class shots() means objects of kind 177,
    // which thrown fans and riders share.
    static std::vector<Fighter*> shots() { return KitModuleTest::shots(177); }
};

TEST_F(Fighter20, TheModuleIsRegisteredWithItsTwoPartsAndItsOneKind) {
    EXPECT_EQ(fighter_descriptors[20]->setup, fighter20_setup);
    EXPECT_EQ(fighter_descriptors[20]->jump_attack_start, fighter_start_normal_attack);
    EXPECT_EQ(fighter_descriptors[20]->cpu_special_steps, nullptr);
    EXPECT_EQ(fighter_descriptors[20]->reset_inputs, nullptr);
    EXPECT_EQ(fighter_descriptors[20]->lose_pose, nullptr);
    EXPECT_NE(ObjectKindTable[177], nullptr);
    fighter20_setup(f20());
    const std::vector<Object*> parts = objects_of_kind(175);
    ASSERT_EQ(parts.size(), 2u);
    std::vector<int> numbers = {view(parts[0])->number, view(parts[1])->number};
    // Sorted because the order in which the pool returns the two parts is not part of the rule;
    // only their numbers 0 and 1 are.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{0, 1}));
}

TEST_F(Fighter20, TheNormalsChooseByDistanceAndTheMediumKickStepsIn) {
    struct Case {
        const char* name;
        uint8_t posture, kick, strength;
        uint16_t distance, held;
        uint8_t r3;
        int attack;
        uint8_t crouching;
    };
    // The expected attacks follow a pattern. Standing is 6 * kick + 2 * strength, plus 1 when far:
    // a far medium punch is 0 + 2 + 1 = 3 and a far heavy kick 6 + 4 + 1 = 11. Crouching is 12 + 3
    // * kick + strength, so the medium kick is 12 + 3 + 1 = 16. Posture 2 counts as crouching like
    // posture 1. The medium kick turns far at exactly 40, and only there does holding forward give
    // the step.
    const Case cases[] = {
        {"light punch close", 0, 0, 0, 31, 0, 1, 0, 0},
        {"medium punch far", 0, 0, 1, 44, 0, 1, 3, 0},
        {"heavy punch close", 0, 0, 2, 57, 0, 1, 4, 0},
        {"light kick far", 0, 1, 0, 48, 0, 1, 7, 0},
        {"medium kick at 40 with forward: the step", 0, 1, 1, 40, FORWARD, 2, 9, 0},
        {"medium kick at 39 with forward", 0, 1, 1, 39, FORWARD, 1, 8, 0},
        {"medium kick at 40", 0, 1, 1, 40, 0, 1, 9, 0},
        {"heavy kick at 52", 0, 1, 2, 52, 0, 1, 11, 0},
        {"crouching punch", 1, 0, 2, 0, 0, 1, 14, 1},
        {"crouching light kick", 1, 1, 0, 0, 0, 1, 15, 1},
        {"crouching medium kick: the slide", 1, 1, 1, 0, 0, 2, 16, 1},
        {"crouching heavy kick in posture 2", 2, 1, 2, 0, 0, 1, 17, 1},
        {"strength 3", 0, 0, 3, 0, 0, 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f20(), 1, 0, 5, 0);
        set_attack(c.posture, c.kick, c.strength);
        v()->distance = c.distance;
        v()->held_for_moves = c.held;
        // Bank 0 is left in place by strength 3, which starts no attack although it does go on to
        // step 1; the check in the else branch relies on this.
        anim_set_fighter(f20(), 0, 0);
        fighter20_ground_attack(f20());
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->crouching, c.crouching);
        if (c.attack >= 0) {
            EXPECT_EQ(v()->animation_bank, 3);
            EXPECT_EQ(v()->animation_number, uint32_t(c.attack));
        } else {
            EXPECT_EQ(v()->animation_bank, 0);
        }
    }
}

TEST_F(Fighter20, TheSlideMovesFiftyPixelsOverTenCuedFramesThenGoesOnAsAttack30) {
    // Attack 16 gets a cue on each second frame for 30 frames, 15 cues in all. That is more than
    // the ten the slide needs, so the slide stops by its own count and not because the animation
    // ran out.
    load_with([](KitFighter& k) { k.banks[3][16] = cued_every(30, 2, 1); });
    for (int facing = 0; facing < 2; ++facing) {
        SCOPED_TRACE(facing);
        fighter_set_levels(f20(), 1, 0, 5, 0);
        v()->faces_right = uint8_t(facing);
        v()->x_fixed = 0;
        set_attack(1, 1, 1);
        const int dust = effects_of_kind(51);
        fighter20_ground_attack(f20());
        EXPECT_EQ(effects_of_kind(51), dust + 1) << "the dash dust";
        int moves = 0, frames = 0;
        while (v()->state[3] == 2 && frames < 60) {
            const int32_t x = v()->x_fixed;
            fighter20_ground_attack(f20());
            // Counts the frames in which x changed. The slide writes the position itself, so
            // frames between two cues leave x alone and speed_x is 0 at the end.
            moves += v()->x_fixed != x;
            ++frames;
        }
        EXPECT_EQ(moves, 10);
        EXPECT_EQ(v()->x_fixed, facing ? 50 << 16 : -(50 << 16));
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->animation_bank, 3);
        EXPECT_EQ(v()->animation_number, 30u);
        EXPECT_EQ(v()->speed_x, 0);
    }
}

TEST_F(Fighter20, TheCommandCheckStartsEachMoveInItsOrder) {
    auto held = [](std::initializer_list<uint16_t> words) { return std::vector<uint16_t>(words); };
    // 62 words of down make the charge, followed by two words of up with the button. The kick uses
    // up-forward, which shows that a diagonal counts as up.
    std::vector<uint16_t> charge_punch(62, DOWN), charge_kick(62, DOWN);
    charge_punch.insert(charge_punch.end(), 2, UP | HEAVY_PUNCH);
    charge_kick.insert(charge_kick.end(), 2, UP_FORWARD | MEDIUM_KICK);
    struct Case {
        const char* name;
        std::vector<uint16_t> held;
        uint16_t meter;
        uint8_t airborne;
        uint16_t move;
        uint8_t r2, strength;
    };
    // The volley's motion begins with the fan's quarter circle and the rising glide's with the
    // strike's. With a full gauge and the rest of the motion they must come out as supers, in
    // state[2] 8.
    const Case cases[] = {
        {"qcf + punch: the fan", held({DOWN, DOWN, DOWN_FORWARD, DOWN_FORWARD, FORWARD | LIGHT_PUNCH}), 0, 0,
         0, 7, 0},
        {"qcb + punch: the strike", held({DOWN, DOWN, DOWN_BACK, DOWN_BACK, BACK | MEDIUM_PUNCH}), 0, 0, 2, 7,
         1},
        {"qcb + punch in the air: the dive", held({DOWN, DOWN, DOWN_BACK, DOWN_BACK, BACK | HEAVY_PUNCH}), 0,
         1, 6, 7, 2},
        {"charge down, up + punch: the wall dive", charge_punch, 0, 0, 8, 7, 2},
        {"charge down, up + kick: the spin", charge_kick, 0, 0, 7, 7, 1},
        {"hcf + kick: the hop and glide",
         held({BACK, BACK, DOWN_BACK, DOWN_BACK, DOWN, DOWN, DOWN_FORWARD, DOWN_FORWARD,
               FORWARD | LIGHT_KICK}),
         0, 0, 4, 7, 0},
        {"the volley super",
         held({DOWN, DOWN, DOWN_FORWARD, DOWN_FORWARD, FORWARD, FORWARD, DOWN, DOWN,
               DOWN_FORWARD | LIGHT_PUNCH}),
         168, 0, 3, 8, 0},
        {"the rising glide super",
         held({DOWN, DOWN, DOWN_BACK, DOWN_BACK, BACK, BACK, DOWN_BACK, DOWN_BACK, DOWN, DOWN,
               DOWN_FORWARD | LIGHT_KICK}),
         168, 0, 5, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter20());
        prepare();
        v()->meter = c.meter;
        v()->move_number = 0xFFFF;
        // The dive has the same motion and button kind as the strike; being in a jump is what
        // makes it move 6 and not 2.
        if (c.airborne) {
            fighter_set_levels(f20(), 1, 0, 3, 1);
            v()->airborne = 1;
            v()->y_fixed = 100 << 16;
        }
        feed_held(c.held, fighter20_command_check);
        EXPECT_EQ(v()->move_number, c.move);
        EXPECT_EQ(v()->state[2], c.r2);
        EXPECT_EQ(v()->attack_strength, c.strength);
        if (c.move == 8) {
            EXPECT_EQ(v()->fighter20_comet_way, 0) << "read after the inputs were cleared";
        }
    }
}

// The wall dive aims at a point 192 pixels from the screen's centre: 0.046875 a frame a pixel,
// at most 7.0.
TEST_F(Fighter20, TheWallDiveLeapsTowardItsPointAtMostSevenAFrame) {
    struct Case {
        int32_t scroll, pixels; // the point's distance ahead of the fighter
        int32_t speed;
    };
    const Case cases[] = {{0, 300, 0x70000},
                          {100 << 16, 64, 0x30000},
                          {-50 << 16, -64, -0x30000},
                          {0, -300, -0x70000},
                          {0, 0, 0},
                          {0, 1, 0xC00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scroll " << c.scroll << " pixels " << c.pixels);
        stage_screen_view()->scroll_fixed = c.scroll;
        // Solves for the x that puts the point the wanted distance ahead: 0x1C00000 is 448 and
        // 0x2800000 is 640 in 16.16, so the point lies at -192 plus the scroll. A distance of 64
        // gives 64 * 0xC00 = 0x30000, or 3.0 a frame. 300 would give about 14.06 and is cut to
        // 7.0.
        v()->x_fixed = 0x1C00000 - 0x2800000 + c.scroll - (c.pixels << 16);
        EXPECT_EQ(fighter20_aim_speed(f20(), 0x1C00000), c.speed);
    }
    // The start: facing right toward 448 (the point behind, on the left), facing left toward 832.
    stage_screen_view()->scroll_fixed = 0;
    for (int facing = 0; facing < 2; ++facing) {
        SCOPED_TRACE(facing);
        start_move(7, 8, 1);
        v()->faces_right = uint8_t(facing);
        // From 0 both points are 192 pixels away, which would be 9.0 a frame, so both starts show
        // the limit of 7.0.
        v()->x_fixed = 0;
        step();
        EXPECT_EQ(v()->speed_x, facing ? -0x70000 : 0x70000) << "toward the side behind";
        EXPECT_EQ(v()->speed_y, 0x90000);
        EXPECT_EQ(v()->accel_y, -0x6000);
        EXPECT_EQ(v()->pushing, 1);
        EXPECT_EQ(v()->fighter20_timer, 50);
        EXPECT_EQ(v()->animation_number, 38u);
    }
    // The way bits (the command leaves them 0, so only a row that sets the byte reaches them):
    // bit 4 turns a fighter facing left to the right, aims at 448 and negates the speed; bit 8
    // turns one facing right to the left and aims at 832; either takes animation 40 + strength,
    // and the mirroring then follows the new facing. A bit for the other facing changes nothing.
    // At 100 the point 832 is 92 pixels ahead (4.3125) and 448 out of reach (7.0); at -100 the
    // other way round.
    struct Way {
        const char* name;
        uint8_t faces_right, way, strength;
        int32_t x;
        uint8_t turned_right;
        uint32_t animation;
        int32_t speed;
    };
    // The bit that takes effect is the one that fits the facing, so a row with both bits gives the
    // same result as the single bit. The last two rows have the bit for the other facing and take
    // the plain leap: animation 37 plus strength, and full speed toward the point behind.
    const Way ways[] = {
        {"bit 4 facing left", 0, 4, 0, -100, 1, 40, 0x45000},
        {"bit 4 facing left, heavy", 0, 4, 2, -100, 1, 42, 0x45000},
        {"bit 8 facing right", 1, 8, 0, 100, 0, 40, -0x45000},
        {"bit 8 facing right, medium", 1, 8, 1, 100, 0, 41, -0x45000},
        {"both bits facing left", 0, 12, 0, -100, 1, 40, 0x45000},
        {"both bits facing right", 1, 12, 0, 100, 0, 40, -0x45000},
        {"bit 4 facing right: the plain leap", 1, 4, 0, 100, 1, 37, -0x70000},
        {"bit 8 facing left: the plain leap", 0, 8, 0, -100, 0, 37, 0x70000},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        start_move(7, 8, w.strength);
        v()->faces_right = w.faces_right;
        // The scroll is still 0 here. These positions are off centre so that the two points give
        // different speeds; from 0 they would both be cut to 7.0 and differ only in sign.
        v()->x_fixed = w.x * 0x10000;
        v()->fighter20_comet_way = w.way;
        step();
        EXPECT_EQ(v()->faces_right, w.turned_right);
        EXPECT_EQ(v()->animation_number, w.animation);
        EXPECT_EQ(v()->speed_x, w.speed);
        EXPECT_EQ(v()->speed_y, 0x90000);
        EXPECT_EQ(v()->fighter20_timer, 50);
    }
}

TEST_F(Fighter20, TheWallDiveFlightHasACeilingCountsItsUncuedFramesDivesFromAWallAndDrops) {
    load_with([](KitFighter& k) {
        // The three leap animations, one for each strength, get a cue on each second frame and 200
        // frames, long enough to outlast the flight's timer.
        for (int n = 37; n <= 39; ++n)
            k.banks[2][size_t(n)] = cued_every(200, 2, 1);
    });
    start_move(7, 8, 0);
    step();
    // 32.0 a frame would pass 176 within six frames, so the ceiling is what holds the height.
    v()->speed_y = 0x200000; // a leap far higher than the ceiling
    int frames = 0, highest = 0;
    while (v()->state[3] == 1 && frames < 300) {
        step();
        highest = std::max(highest, int(v()->y_fixed >> 16));
        ++frames;
    }
    EXPECT_EQ(highest, 176) << "never above 176 over the floor";
    // The step that started the leap used the first, cued frame. The loop therefore begins on a
    // frame without a cue, and 50 of those with 49 cued ones between them make 99.
    EXPECT_EQ(frames, 99) << "its 50th frame without a cue, a cued one between each two";
    EXPECT_EQ(v()->state[3], 4) << "the drop";
    EXPECT_EQ(v()->speed_x, 0x10000);
    EXPECT_EQ(v()->animation_number, 43u);
    // Puts the fighter on the floor and moving down, so the drop lands without the test having to
    // wait for the fall.
    v()->y_fixed = 0;
    v()->speed_y = -0x10000;
    for (int i = 0; i < 5 && v()->state[3] == 4; ++i)
        step();
    EXPECT_EQ(v()->state[3], 5);
    EXPECT_EQ(v()->animation_bank, 0);
    EXPECT_EQ(v()->animation_number, 17u);
    // At a wall it dives off it only 64 or more up.
    struct Case {
        int32_t y;
        uint8_t at_wall, r3;
    };
    // One case meets both conditions, and the other two each miss one: 63 is a pixel too low, and
    // at 100 without a wall there is nothing to dive from.
    for (Case c : {Case{100, 1, 2}, Case{63, 1, 1}, Case{100, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " wall " << int(c.at_wall));
        start_move(7, 8, 2);
        step();
        anim_set_fighter(f20(), 2, 0); // frames without a cue
        v()->y_fixed = c.y << 16;
        // Speed and acceleration at 0 keep the height at the case's value for the one step that is
        // looked at.
        v()->speed_y = 0;
        v()->accel_y = 0;
        v()->at_wall = c.at_wall;
        step();
        EXPECT_EQ(v()->state[3], c.r3);
        if (c.r3 == 2) {
            EXPECT_EQ(v()->speed_x, 0xA8000);
            EXPECT_EQ(v()->speed_y, -0x50000);
            EXPECT_EQ(v()->pushing, 0);
            EXPECT_EQ(v()->animation_number, 46u);
        }
    }
}

TEST_F(Fighter20, TheSpinEndsAtItsTimeOrInTheFrameItFirstConnects) {
    // 70 frames and 15 more for each strength. The first step() leaves step 0, and run_step(1)
    // counts the spin itself.
    const int times[] = {70, 85, 100};
    for (uint8_t s = 0; s < 3; ++s) {
        SCOPED_TRACE(int(s));
        start_move(7, 7, s);
        step();
        EXPECT_EQ(run_step(1), times[s]);
        EXPECT_EQ(v()->animation_number, 34u + s);
        start_move(7, 7, s);
        step();
        // Five steps are far short of the shortest time, 70, so leaving step 1 in the next step
        // can only come from the connection.
        for (int i = 0; i < 5; ++i)
            step();
        v()->connected = 1;
        step();
        EXPECT_EQ(v()->state[3], 2) << "the first connection ends it";
        // Cleared so that the next strength's timed run does not begin with a connection already
        // made, which would end it early.
        v()->connected = 0;
    }
}

TEST_F(Fighter20, TheSupersStopHittingAfterTheirCounts) {
    struct Case {
        uint16_t move;
        uint8_t level, r3;
        int hits;
    };
    for (Case c :
         {Case{5, 0, 4, 4}, Case{5, 1, 4, 6}, Case{5, 2, 4, 9}, Case{9, 0, 4, 3}, Case{9, 2, 4, 5}}) {
        SCOPED_TRACE(testing::Message() << "move " << c.move << " level " << int(c.level));
        start_move(8, c.move, c.level, c.r3);
        v()->fighter20_hits = 0;
        v()->attack_spent = 0;
        v()->airborne = 1;
        // High up with no speed or pull, the fighter does not land during the loop; a landing
        // would clear attack_spent and change the step.
        v()->y_fixed = 150 << 16;
        v()->speed_y = 0;
        v()->accel_y = 0;
        int connections = 0;
        while (!v()->attack_spent && connections < 20) {
            // A connection is given anew before each step, so each one counts as a hit. The step
            // that reaches the limit sets attack_spent and ends the loop.
            v()->connected = 1;
            step();
            ++connections;
        }
        EXPECT_EQ(connections, c.hits);
        EXPECT_EQ(v()->fighter20_hits, c.hits);
    }
    // Move 5's landing clears it.
    v()->y_fixed = 0;
    v()->speed_y = -0x10000;
    start_move(8, 5, 0, 4);
    // Set by hand, so that the 0 below shows that the landing cleared it.
    v()->attack_spent = 1;
    v()->y_fixed = 0;
    v()->speed_y = -0x10000;
    step();
    EXPECT_EQ(v()->state[3], 5);
    EXPECT_EQ(v()->attack_spent, 0);
    // Level 2 rises straight up and glides at 10.0 after its cue 2.
    load_with([](KitFighter& k) { k.banks[2][18] = cued({2, 0, 0}); });
    start_move(8, 5, 2);
    v()->meter = 168;
    step();
    EXPECT_EQ(v()->speed_x, 0);
    EXPECT_EQ(v()->speed_y, 0x40000);
    // Goes straight to the step that waits for cue 2, past the ones between; cue 2 then starts the
    // glide in step 4.
    v()->state[3] = 3;
    step();
    EXPECT_EQ(v()->state[3], 4);
    EXPECT_EQ(v()->speed_x, 0xA0000);
}

// The volley's fans: by its cue, speed 6.0, 8.0, 10.0 from 62, 52, 24 up; the third the big
// fan (6) at level 2; each counted; a hit that leaves one hits re-arms it two frames later.
TEST_F(Fighter20, TheSuperFansFlyByTheirCueAndReArmAfterAHit) {
    load_with([](KitFighter& k) {
        for (int n = 7; n <= 9; ++n)
            k.banks[2][size_t(n)] = cued({0, 1, 2, 3, 4, 0});
    });
    struct Fan {
        int number;
        int32_t speed, up;
    };
    for (uint8_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(int(level));
        obj_shot_pool_init();
        v()->projectiles = 0;
        start_move(8, 3, level, 3);
        // Each level has its own animation, 7, 8 or 9. Starting directly in step 3 skips the part
        // that would choose it, so it is set here.
        anim_set_fighter(f20(), 2, 7 + level);
        v()->x_fixed = 0;
        v()->y_fixed = 0;
        for (int i = 0; i < 4; ++i) {
            step();
            for (Fighter* s : shots()) // each fan's init in the object pass after its cue
                if (view(s)->state[0] == 0) run_shot(s);
        }
        EXPECT_EQ(v()->state[3], 4) << "cue 4 ends the volley";
        const std::vector<Fighter*> fans = shots();
        ASSERT_EQ(fans.size(), 3u);
        EXPECT_EQ(v()->projectiles, 3);
        // The list runs from the last fan back to the first: cue 3 at 10.0 from 24 up, cue 2 at
        // 8.0 from 52, cue 1 at 6.0 from 62. Only the last one changes its number, from 3 to 6 at
        // level 2, while the health of 1 at that level goes to each of the three.
        const Fan expected[] = {{level == 2 ? 6 : 3, 0xA0000, 24}, {2, 0x80000, 52}, {2, 0x60000, 62}};
        for (int i = 0; i < 3; ++i) { // newest first
            Fighter* s = fans[size_t(i)];
            EXPECT_EQ(view(s)->number, expected[i].number);
            EXPECT_EQ(view(s)->speed_x, expected[i].speed);
            EXPECT_EQ(view(s)->x_fixed, 98 << 16);
            EXPECT_EQ(view(s)->y_fixed, expected[i].up << 16);
            EXPECT_EQ(view(s)->health, level == 2 ? 1 : 0);
        }
    }
    // The re-arm: the hit's frame and two more without a move, then armed and flying again.
    Fighter* s = shots()[0];
    run_shot(s);
    const int32_t x = view(s)->x_fixed;
    view(s)->state[1] = 1; // the hit left it hits
    // collides at 2 is the state after a hit and 1 is armed. The loop waits for the return to 1
    // and checks that x does not move in the meantime.
    view(s)->collides = 2;
    int still = 0;
    while (view(s)->collides != 1 && still < 10) {
        run_shot(s);
        EXPECT_EQ(view(s)->x_fixed, x);
        ++still;
    }
    EXPECT_EQ(still, 3);
    run_shot(s);
    EXPECT_EQ(view(s)->x_fixed, x + 0xA0000) << "flies on";
}

// A thrown fan that hit falls away and gives its count back only once it is below the floor.
TEST_F(Fighter20, AFanThatHitFallsAwayAndGivesItsCountBackBelowTheFloor) {
    v()->projectiles = 0;
    Fighter* fan = fighter20_shoot(f20(), 0);
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(v()->projectiles, 1);
    EXPECT_EQ(v()->projectile, static_cast<void*>(fan));
    run_shot(fan);
    EXPECT_EQ(view(fan)->speed_x, 0x30000);
    EXPECT_EQ(memcmp(view(fan)->projectile_marks, "\x01\x01\x01", 3), 0);
    view(fan)->state[0] = 2; // the hit's end step
    // With a connection the end step does not end the fan: it sends it back to its main step,
    // moving backward at 2.0 and up at 2.0. The count must stay at 1 while it falls.
    view(fan)->connected = 1;
    run_shot(fan);
    EXPECT_EQ(view(fan)->state[0], 1);
    EXPECT_EQ(view(fan)->speed_x, -0x20000) << "against its facing";
    EXPECT_EQ(view(fan)->speed_y, 0x20000);
    EXPECT_EQ(v()->projectiles, 1);
    for (int i = 0; i < 40 && view(fan)->state[0] == 1; ++i)
        run_shot(fan);
    // The loop stops when the fan leaves its main step; one more run carries out the end, which
    // gives the count back and clears the projectile.
    run_shot(fan);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
    // With the pool full nothing is made, nothing counted, and the projectile is cleared.
    kit_fill_shot_pool();
    // Not null beforehand, so that the null after the failed shot is known to come from that call.
    v()->projectile = f20();
    EXPECT_EQ(fighter20_shoot(f20(), 0), nullptr);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
}

// The riders count as shots; they end with their move (a computer's super state ends them on their
// first main step) and give back the count and the projectile when it names them.
TEST_F(Fighter20, TheRidersCountAndEndWithTheirMoveClearingTheProjectile) {
    load_with([](KitFighter& k) {
        // Frames of 2 make these animations 12 steps long, so the move is still running through
        // the rider's init and the four main steps watched below. Boxed animation 5 has 20 frames
        // so that it does not run out first.
        k.banks[2][5] = cued({0, 1, 0, 0, 0, 0}, 2);
        k.banks[2][56] = cued({0, 1, 0, 0, 0, 0}, 2);
        k.boxed_animations[5] = cued_every(20, 0, 0);
    });
    struct Case {
        const char* name;
        uint16_t move;
        uint8_t r2, computer;
        int lives; // main steps with the rider out before its end
    };
    // A computer's special asked by a special word runs in (1, 0, 7), as a human's; one asked by
    // a super word in (1, 0, 8).
    const Case cases[] = {{"the strike", 2, 7, 0, 4},
                          {"the counter", 10, 7, 0, 4},
                          {"a computer's strike by a special word", 2, 7, 1, 4},
                          {"a computer's strike by a super word", 2, 8, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v()->computer = c.computer;
        obj_shot_pool_init();
        v()->projectiles = 0;
        v()->projectile = nullptr;
        start_move(c.r2, c.move, 1);
        for (int i = 0; i < 4 && shots().empty(); ++i)
            step();
        ASSERT_EQ(shots().size(), 1u);
        Fighter* rider = shots()[0];
        EXPECT_EQ(v()->projectiles, 1);
        EXPECT_EQ(v()->projectile, static_cast<void*>(rider));
        run_shot(rider); // the init
        EXPECT_EQ(view(rider)->scale[0], 2.0f * v()->scale[0]);
        // A rider has its three marks at 0, where the thrown fan in the test above has them at 1.
        EXPECT_EQ(memcmp(view(rider)->projectile_marks, "\x00\x00\x00", 3), 0);
        int lives = 0;
        for (int i = 0; i < 4 && view(rider)->state[0] == 1; ++i) {
            run_shot(rider);
            // Adds 1 only if the rider is still in its main step after the run, so the run that
            // ends it is not counted.
            lives += view(rider)->state[0] == 1;
        }
        EXPECT_EQ(lives, c.lives);
        // The move ends under the rider. It needs one run to notice and a second to carry out its
        // end. In the last case it has already left its main step, and the further runs must not
        // take the count below 0.
        fighter_return_to_stand(f20());
        run_shot(rider);
        run_shot(rider); // the end
        EXPECT_EQ(v()->projectiles, 0);
        EXPECT_EQ(v()->projectile, nullptr) << "no freed record named";
    }
}

TEST_F(Fighter20, TheThrowsGrabAtTheirCues) {
    load_with([](KitFighter& k) {
        // 53 is the punch throw, 54 the kick throw and 55 the slam of the air throw. Their cue 1
        // is on the third frame, so the throw is seen to wait for it before it grabs.
        k.banks[2][53] = cued({0, 0, 1, 0});
        k.banks[2][54] = cued({0, 2, 1, 0});
        k.banks[2][55] = cued({0, 0, 1, 0});
    });
    struct Case {
        uint8_t kind;
        uint32_t entry;
    };
    for (Case c : {Case{0, 21}, Case{1, 22}}) {
        SCOPED_TRACE(int(c.kind));
        fighter_set_levels(f20(), 1, 2, 3, 0);
        v()->attack_posture = 0;
        v()->throw_kind = c.kind;
        v()->faces_right = v()->opponent_on_right = 1;
        // Cleared first, so that the row found later was put there by this throw and not by the
        // one before.
        fv(record(1))->hit = nullptr;
        fighter20_throw_steps(f20());
        EXPECT_EQ(v()->faces_right, c.kind ? 0 : 1) << "the kick throw turns about";
        for (int i = 0; i < 6 && v()->state[3] == 1; ++i)
            fighter20_throw_steps(f20());
        EXPECT_EQ(v()->state[3], 2);
        // The grab hands the opponent its hit row by pointer: row 21 for the punch throw and 22
        // for the kick throw.
        EXPECT_EQ(fv(record(1))->hit, static_cast<const void*>(hit_data_row(f20(), c.entry)));
        // state[1] is 2 for as long as the throw lasts. The turn back must have been made by the
        // time it returns to 0.
        for (int i = 0; i < 10 && v()->state[1] == 2; ++i)
            fighter20_throw_steps(f20());
        EXPECT_EQ(v()->state[1], 0);
        EXPECT_EQ(v()->faces_right, 1) << "and back";
    }
    // The air throw falls to the slam within 16 of the floor, then grabs at its cue.
    fighter_set_levels(f20(), 1, 2, 3, 0);
    v()->attack_posture = 1;
    v()->airborne = 1;
    v()->y_fixed = 40 << 16;
    anim_set_fighter(f20(), 2, 0);
    fighter20_throw_steps(f20());
    int frames = 0;
    while (v()->state[3] == 1 && frames < 60) {
        fighter20_throw_steps(f20());
        ++frames;
    }
    EXPECT_EQ(v()->state[3], 2);
    EXPECT_EQ(v()->airborne, 0);
    EXPECT_EQ(v()->speed_y, 0x98000);
    EXPECT_EQ(v()->animation_number, 55u);
    fv(record(1))->hit = nullptr;
    for (int i = 0; i < 6 && v()->state[3] == 2; ++i)
        fighter20_throw_steps(f20());
    EXPECT_EQ(fv(record(1))->hit, static_cast<const void*>(hit_data_row(f20(), 47)));
}

TEST_F(Fighter20, TheIntroByOpponentAndTheWinByItsTable) {
    struct Case {
        uint8_t opponent;
        int8_t winner;
        uint8_t r1;
        uint32_t animation;
    };
    // Against fighters 2 and 34 there are poses of their own, 80 and 81, and the one against 2
    // plays even with a winner set. Against 12 pose 36 plays, but with winner 0 the intro is left
    // at once: state[1] goes from 4 to 0 and the animation stays as it was.
    const Case cases[] = {{2, -1, 4, 80}, {34, -1, 4, 81}, {12, -1, 4, 36}, {12, 0, 0, 0}, {2, 0, 4, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "against " << int(c.opponent) << " winner " << int(c.winner));
        fv(record(1))->character = c.opponent;
        fighter_set_levels(f20(), 1, 4, 0, 0);
        anim_set_fighter(f20(), 0, 0);
        game()->winner_side = c.winner;
        fighter20_intro_pose(f20());
        EXPECT_EQ(v()->state[1], c.r1);
        EXPECT_EQ(v()->animation_number, c.animation);
    }
    LogWatch log("f20 wins");
    struct Win {
        uint8_t draw;
        uint32_t animation;
    };
    // 15 is the last entry of the table. 16 and 200 are both past it and take its animation, 47,
    // yet the log counts a single line.
    for (Win w : {Win{0, 44}, Win{5, 49}, Win{6, 44}, Win{15, 47}, Win{16, 47}, Win{200, 47}}) {
        fighter_set_levels(f20(), 1, 4, 0, 2);
        v()->win_pose_draw = w.draw;
        fighter20_win_pose(f20());
        EXPECT_EQ(v()->animation_number, w.animation) << int(w.draw);
    }
    EXPECT_EQ(log.count("fighter 20's win animations"), 1) << "past the table: the last entry, logged once";
}

TEST_F(Fighter20, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t airborne, projectiles;
        uint16_t meter;
        int answer;
    };
    // Columns are the move, airborne, shots out, meter and answer. Moves 0 and 3 need no shot out,
    // while 2 and 5 do not mind one. Move 3 also needs a meter. Moves 6 and 9 are for the air
    // only, so 9 is refused on the ground even at 168. 10 and 11 are refused.
    const Case cases[] = {
        {0, 0, 0, 0, 1},    {0, 0, 1, 0, 0},    {1, 0, 0, 0, 1}, {2, 1, 1, 0, 1},   {3, 0, 0, 168, 1},
        {3, 0, 1, 168, 0},  {3, 0, 0, 0, 0},    {4, 1, 0, 0, 1}, {5, 0, 1, 168, 1}, {6, 0, 0, 0, 0},
        {6, 1, 0, 0, 1},    {7, 0, 0, 0, 1},    {8, 0, 0, 0, 1}, {9, 0, 0, 168, 0}, {9, 1, 0, 168, 1},
        {10, 0, 0, 168, 0}, {11, 0, 0, 168, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move << " airborne " << int(c.airborne) << " shots "
                                        << int(c.projectiles) << " meter " << c.meter);
        v()->move_number = c.move;
        v()->airborne = c.airborne;
        v()->projectiles = c.projectiles;
        v()->meter = c.meter;
        v()->attack_strength = 0;
        v()->attacking = 1;
        EXPECT_EQ(fighter20_cpu_move_ready(f20()), c.answer);
        // Asking about move 1 clears attacking as a side effect, and the other moves in the table
        // leave it at 1.
        EXPECT_EQ(v()->attacking, c.move == 1 ? 0 : 1);
    }
}

TEST_F(Fighter20, BytesPastItsTablesRunNothingLoggedOnce) {
    LogWatch log("f20 bounds");
    // Three rounds with the same bad numbers, so that a count of 1 below means logged once and not
    // once for each use.
    for (int i = 0; i < 3; ++i) {
        start_move(7, 11, 0);
        step();
        EXPECT_EQ(v()->state[3], 0);
        // The shot is still made for a number without steps, but running it leaves it in state[0]
        // 0. Such shots do not end, so the nine made in the three rounds have to fit in the pool
        // together.
        for (uint8_t number : {4, 7, 200}) {
            Fighter* s = fighter20_shoot(f20(), number);
            ASSERT_NE(s, nullptr);
            run_shot(s);
            EXPECT_EQ(view(s)->state[0], 0) << "no steps for number " << int(number);
        }
    }
    EXPECT_EQ(log.count("fighter 20's moves"), 1);
    EXPECT_EQ(log.count("fighter 20's shot numbers"), 1);
}

// Runs each of the moves 0 to 10, with its shots, and compares the random sequence before and
// after. A new draw in a move would shift the values that everything after it gets, so it has to
// be noticed here.
TEST_F(Fighter20, ItsMovesMakeNoRandomDraws) {
    for (uint16_t move = 0; move <= 10; ++move) {
        SCOPED_TRACE(move);
        load(fighter20());
        prepare();
        v()->meter = 168;
        // Moves 3, 5 and 9 are the supers and run in state[2] 8; the others run in 7. The loop
        // below uses the same number to see when the move is over.
        const uint8_t r2 = move == 3 || move == 5 || move == 9 ? 8 : 7;
        start_move(r2, move, 1);
        // These two belong to the air, so they start 80 pixels up.
        if (move == 6 || move == 9) {
            v()->airborne = 1;
            v()->y_fixed = 80 << 16;
        }
        const uint16_t kept = random_pair();
        for (int i = 0; i < 150 && v()->state[2] == r2; ++i) {
            // A connection on the fifth frame and on each ninth after it, so that the paths taken
            // on a hit are run as well as those without one.
            v()->connected = i % 9 == 4;
            step();
            for (Fighter* s : shots())
                run_shot(s);
        }
        EXPECT_EQ(draws_since(kept), 0);
    }
}

} // namespace
