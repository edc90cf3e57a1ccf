// Fighter 47's module on builder fighters: the rope's tip test with the engine's guard, parry,
// just-defend and training answers, the states it never catches, the cast's window and cues,
// the catch's parts to its throw, the grenades and bombs by level, the follow-ups kept in
// chain_asked and the computer's plans, the win and lose poses and their draws, the shots' ends
// and counts, the pieces of throw B, the intro against fighter 42, the tables read by record
// bytes, and a fight twice and through a save.
#include "game/effects/matchobj.h"
#include "game/effects/stage_parts.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/hit.h"
#include "game/fighters/hit_common.h"
#include "game/fighters/modules/fighter47.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/tests/sound_cues.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Fighter 47 with 70 special animations of four frames of 1 that end (model 200 + n), bank 0 up
// to 95 and bank 1 up to 22 (three frames of 1 that end), 100 object and boxed animations
// (model n), and hit rows up to 67 whose rope tips (62-64) reach 20 either way.
KitFighter fighter47(void) {
    // The standard kit fighter is the base. What follows adds enough animations and hit rows for
    // the numbers that this module's moves ask for. The model number tells which animation is
    // shown: bank 2 animation 56, for example, shows model 256.
    KitFighter k = kit_fighter_standard(47);
    k.banks[2] = kit_animations(70, 4, 1, 200);
    std::vector<KitAnimation> poses = kit_animations(96, 3, 1, 100);
    // Starting at the current size keeps the standard poses already in the bank and appends the
    // missing numbers up to 95. The list after it then replaces chosen poses, so that those too
    // have three frames of 1 and model 100 + n.
    for (size_t n = k.banks[0].size(); n < poses.size(); ++n)
        k.banks[0].push_back(poses[n]);
    for (int n : {17, 36, 42, 43, 44, 45, 46, 47, 48, 49, 80})
        k.banks[0][size_t(n)] = poses[size_t(n)];
    std::vector<KitAnimation> reactions = kit_animations(23, 3, 1, 150);
    for (size_t n = k.banks[1].size(); n < reactions.size(); ++n)
        k.banks[1].push_back(reactions[n]);
    k.object_animations = kit_animations(100, 3, 1, 0);
    k.boxed_animations = k.object_animations;
    KitHit tip;
    tip.half_width = 20;
    tip.half_height = 60;
    // Added rows are copies of row 1, so a move that names a high hit row still finds usable
    // boxes. The three tip rows are overwritten afterwards, because the resize would otherwise
    // leave them as plain copies.
    k.hits.resize(68, k.hits[1]);
    for (int n : {62, 63, 64})
        k.hits[size_t(n)] = tip;
    return k;
}
// Animation n of a bank as frames of 1 with these cues (and marks).
void set_cues(KitFighter& k, int bank, int n, std::initializer_list<uint8_t> cues,
              std::initializer_list<uint8_t> marks = {}) {
    // The reference points into the fighter description, not into a loaded fighter, so a change
    // takes effect when the description is passed to load afterwards. The old frames are dropped;
    // with a duration of 1, the position of a cue in the list is also its frame number.
    KitAnimation& a = k.banks[size_t(bank)][size_t(n)];
    a.frames.clear();
    for (uint8_t c : cues) {
        KitFrame f;
        f.duration = 1;
        f.cue = c;
        f.model = uint16_t(200 + n);
        a.frames.push_back(f);
    }
    // Marks are paired with frames by position. A shorter list leaves the later frames with their
    // default mark, and marks beyond the last frame are ignored.
    size_t i = 0;
    for (uint8_t m : marks)
        if (i < a.frames.size()) a.frames[i++].mark = m;
}

class Fighter47 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter47());
        // A fixed seed makes the draws the same on each run. Tests that count draws take the
        // generator's state just before the call and compare from there.
        set_random(0x1234);
        kit_module_screen(-400, 400);
        game()->clock_hold = 0;
    }
    static Fighter* f47() { return record(0); }
    static Fighter* other() { return record(1); }
    static void step() { fighter47_special_steps(f47()); }
    // Hides the base class's helper of the same name to clear the connected byte as well, so a hit
    // left by an earlier case cannot change the path of the move being started.
    static void start_move(uint8_t r2, uint16_t move, uint8_t strength, uint8_t r3 = 0) {
        KitModuleTest::start_move(r2, move, strength, r3);
        v()->connected = 0;
    }
    // Steps the move while it stays in part s and returns the frames used. It also stops when
    // state[2] falls below 7, which means the move is over, and after n frames, so a part that
    // does not end gives a failed check rather than a hang.
    static int while_step(uint8_t s, int n = 200) {
        int frames = 0;
        while (v()->state[3] == s && v()->state[2] >= 7 && frames < n) {
            step();
            ++frames;
        }
        return frames;
    }
    // The two standing 40 apart on the floor, side 1 a plain standing opponent.
    static void stand_apart(int32_t apart = 40) {
        v()->x_fixed = 0;
        v()->y_fixed = 0;
        v()->floor_y = 0;
        // Positions carry 16 fraction bits, so 40 pixels are stored as 0x280000. Side 0 stands at
        // 0, which makes the distance equal to side 1's position.
        fighter(1)->x_fixed = apart << 16;
        fighter(1)->y_fixed = 0;
        fighter(1)->floor_y = 0;
        // Puts the opponent's state back to (1, 0, 0, 0). The catch tests change single state
        // bytes on top of this, so the call has to come before those changes.
        fighter_set_levels(other(), 1, 0, 0, 0);
        fighter(1)->airborne = 0;
        fighter(1)->crouching = 0;
        fighter(1)->special_move_flag = 0;
        game()->guard_mode[1] = 0;
        *dummy_guard_time(1) = 0;
    }
    static uint8_t& defence_byte(int side) {
        // The reference leads into the frame data the fighter is showing, not into its own record.
        // A value written here stays in that frame after the case ends, so the two tests of the
        // catch answers write it again before each try.
        return static_cast<uint8_t*>(fighter(side)->frame)[HIT_FRAME_DEFENCE];
    }
    static int pieces(uint8_t number) {
        int n = 0;
        // Walks the linked list of layer 0. Routine 265 picks this module's pieces and the number
        // picks the kind, so other objects in the list do not disturb the count.
        for (Object* o = reinterpret_cast<const LayerObjects*>(gmem_layer_objects())->first[0]; o;
             o = view(o)->next)
            n += view(o)->routine == 265 && view(o)->number == number;
        return n;
    }
    // Gives the first match in list order, or null when there is none. When several pieces share a
    // number, a caller that needs a particular one has to walk the list itself, as the cast test
    // does for row 75.
    static Object* piece(uint8_t number) {
        for (Object* o = reinterpret_cast<const LayerObjects*>(gmem_layer_objects())->first[0]; o;
             o = view(o)->next)
            if (view(o)->routine == 265 && view(o)->number == number) return o;
        return nullptr;
    }
};

TEST_F(Fighter47, TheNormalsByDistanceTheForwardMediumKicksHopAndTheLowSlide) {
    struct Case {
        const char* name;
        uint8_t posture, kick, strength;
        uint16_t distance, held;
        uint32_t attack;
        uint8_t r3;
    };
    const Case cases[] = {
        {"light punch close at 31", 0, 0, 0, 31, 0, 0, 1},
        {"heavy punch far at 60", 0, 0, 2, 60, 0, 5, 1},
        {"heavy punch close at 59", 0, 0, 2, 59, 0, 4, 1},
        {"heavy kick far at 52", 0, 1, 2, 52, 0, 11, 1},
        {"medium kick with forward: the hop", 0, 1, 1, 10, 4, 30, 2},
        {"crouching heavy punch", 1, 0, 2, 10, 0, 14, 1},
        {"crouching medium kick", 1, 1, 1, 10, 0, 16, 1},
        {"crouching heavy kick: the slide", 1, 1, 2, 10, 0, 17, 2},
    };
    // The cases sit on both sides of the distance limits: a heavy punch at 59 is still the close
    // attack 4, and at 60 it becomes the far attack 5. Column r3 is the part the attack starts in,
    // which is 2 for the hop and the slide.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f47(), 1, 0, 5, 0);
        set_attack(c.posture, c.kick, c.strength);
        v()->distance = c.distance;
        v()->held_for_moves = c.held;
        v()->attacking = 0;
        // Cleared before the call, so that facing an opponent on the right has to come from the
        // attack's start and not from an earlier case.
        v()->faces_right = 0;
        fighter47_ground_attack(f47());
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.attack);
        EXPECT_EQ(v()->attacking, 1);
        EXPECT_EQ(v()->faces_right, v()->opponent_on_right) << "faces the opponent";
        if (c.attack == 17) {
            // The slide starts at 10 pixels a frame and loses 0.625 a frame (0xA000 / 0x10000), so
            // its speed would reach zero after 16 frames.
            EXPECT_EQ(v()->speed_x, 0xA0000);
            EXPECT_EQ(v()->accel_x, -0xA000);
        }
        if (c.attack == 30) {
            EXPECT_EQ(v()->airborne, 1);
        }
    }
}

TEST_F(Fighter47, TheFloorBounceNeedsFallingNearTheFloorByTheUnsignedTestAndTheAirPermissionFromTheCheck) {
    // Two kicks pressed twice: the pressed words of two frames.
    auto kicks_twice = []() {
        // The empty check between the presses gives the command reader a frame with nothing
        // pressed, so the kicks count as two separate presses and not as one long one.
        for (int i = 0; i < 2; ++i) {
            kit_module_buttons(0, 0, 0);
            fighter47_command_check(f47());
            kit_module_buttons(LIGHT_KICK | MEDIUM_KICK, 0, 0);
            fighter47_command_check(f47());
        }
    };
    struct Case {
        const char* name;
        int16_t y;
        int32_t speed_y;
        int started;
    };
    // The height above the floor is compared without a sign, and 32 itself still passes. At -4 the
    // 16-bit value reads as 65532, which is far above the limit, so a fighter slightly below the
    // floor gets no bounce although it is falling.
    const Case cases[] = {{"falling 32 above the floor", 32, -0x10000, 1},
                          {"falling 33 above", 33, -0x10000, 0},
                          {"falling at the floor", 0, -0x10000, 1},
                          {"below the floor (unsigned: far above)", -4, -0x10000, 0},
                          {"rising", 10, 0x10000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f47(), 1, 0, 3, 1);
        v()->airborne = 1;
        v()->floor_y = 0;
        v()->y_fixed = int32_t(c.y) << 16;
        v()->speed_y = c.speed_y;
        // Set to a value that is not the bounce's 12, so a move number left by an earlier case
        // cannot pass for a new start.
        v()->move_number = 0xFF;
        kicks_twice();
        EXPECT_EQ(v()->move_number == 12, c.started == 1) << "move " << v()->move_number;
    }
}

TEST(Fighter47Commands, TheSuperBombsAreCheckedBeforeTheRiseTheirMotionContains) {
    struct Case {
        const char* name;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    // The same input ends differently by one point of gauge: 56 starts super move 2 of group 8,
    // and 55 falls through to move 4 of group 7. If the rise were checked first, its shorter
    // motion would take the input in both cases.
    for (const Case& c :
         {Case{"super 2 with a level's gauge", 56, 8, 2}, Case{"the rise without it", 55, 7, 4}}) {
        SCOPED_TRACE(c.name);
        const KitStartedMove started = kit_module_motion_starts(fighter47(), "d df f d df+K", c.meter, 40);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    // This test has no fixture to clean up after it, so it resets the kit itself.
    kit_reset();
}

TEST_F(Fighter47, TheRopeTipTakesTheEnginesGuardParryJustDefendAndTrainingAnswers) {
    SoundCues cues;
    cues.install();
    struct Case {
        const char* name;
        uint8_t defence, crouching, guard_mode, parry, just_defend;
        // The expected answers are 1 for a catch, -1 for a guard and -2 for a parry or just
        // defend. The value 99 marks the case whose answer follows from the random draw and is
        // worked out below.
        int result;
        int draws;
    };
    const Case cases[] = {
        {"a plain standing opponent is caught", 0, 0, 0, 0, 0, 1, 0},
        {"frame byte 13 of 2 guards", 2, 0, 0, 0, 0, -1, 0},
        {"1 guards only crouching", 1, 0, 0, 0, 0, 1, 0},
        {"1 while crouching guards", 1, 1, 0, 0, 0, -1, 0},
        {"3 while crouching guards", 3, 1, 0, 0, 0, -1, 0},
        {"the dummy guarding always (mode 8)", 0, 0, 8, 0, 0, -1, 0},
        {"the dummy's random guard: one draw", 0, 0, 3, 0, 0, 99, 1},
        {"the dummy never guarding (mode 13)", 0, 0, 13, 0, 0, 1, 0},
        {"a parry's window", 0, 0, 0, 1, 0, -2, 0},
        {"a just defend's window", 0, 0, 0, 0, 1, -2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stand_apart();
        // A catch in the previous case sets the throw roles, and an opponent already held is
        // refused with 0, so both sides have to be let go first.
        fighter(1)->throw_role = 0;
        v()->throw_role = 0;
        // A guard in the previous case leaves 20 frames of throw invulnerability. Without this
        // reset the next case would give 0 whatever its own settings are.
        fighter(1)->throw_invulnerable_time = 0;
        fighter(1)->crouching = c.crouching;
        defence_byte(1) = c.defence;
        game()->guard_mode[1] = c.guard_mode;
        fighter(1)->has_parry = c.parry;
        // The window's time is set along with the ability's flag, so cases without a parry or just
        // defend start with no time left from an earlier one.
        fighter(1)->parry_time[0] = c.parry ? 6 : 0;
        fighter(1)->has_just_defend = c.just_defend;
        fighter(1)->just_defend_time[0] = c.just_defend ? 8 : 0;
        const uint16_t kept = random_pair();
        // The tip is put exactly on the opponent, at 40 from the thrower, so distance plays no
        // part and the answer depends on the defence settings alone.
        const int result = fighter47_rope_catch_test(f47(), 62, v()->x_fixed + (40 << 16));
        // The draws are counted before the branch below, which sets the generator back and would
        // spoil the count.
        EXPECT_EQ(draws_since(kept), c.draws);
        if (c.result == 99) {
            // Replays the draw from the saved state to learn what the dummy's coin said: an even
            // number guards and gives -1, an odd one is caught and gives 1.
            set_random(kept);
            EXPECT_EQ(result, (matchobj_random() & 1) == 0 ? -1 : 1);
        } else {
            EXPECT_EQ(result, c.result);
        }
        if (result == -1) {
            // A guarded tip freezes the opponent for 14 frames and keeps it from being thrown for
            // 20, so the rope cannot catch it again straight away.
            EXPECT_EQ(fighter(1)->hit_freeze, 14);
            EXPECT_EQ(fighter(1)->throw_invulnerable_time, 20);
        }
        if (c.guard_mode == 8) {
            // The four bytes are the state levels (1, 0, 6, 2). The tip test itself moves the
            // dummy into its guard, so this can be read without stepping the opponent.
            EXPECT_EQ(memcmp(fighter(1)->state, "\x01\x00\x06\x02", 4), 0) << "turned into its guard";
            EXPECT_EQ(fighter(1)->animation_number, 15u);
        }
        if (result == 1) {
            EXPECT_NE(v()->throw_role, 0) << "the hold began";
        }
    }
}

TEST_F(Fighter47, TheRopeNeverCatchesAnOpponentInTheAirHeldInvulnerableOrOutOfItsStates) {
    struct Case {
        const char* name;
        void (*set)(FighterView* o);
    };
    const Case cases[] = {
        {"airborne", [](FighterView* o) { o->airborne = 1; }},
        {"held", [](FighterView* o) { o->throw_role = 1; }},
        {"throw invulnerable", [](FighterView* o) { o->throw_invulnerable_time = 3; }},
        {"invulnerable", [](FighterView* o) { o->invulnerable = 1; }},
        {"invulnerable for a time", [](FighterView* o) { o->invulnerable_time = 3; }},
        {"strike invulnerable", [](FighterView* o) { o->strike_invulnerable_time = 3; }},
        {"activation invulnerable", [](FighterView* o) { o->activation_invulnerable_time = 3; }},
        {"jumping (1, 3)", [](FighterView* o) { o->state[1] = 3; }},
        {"a heavy reaction (1, 1) of type 4",
         [](FighterView* o) {
             o->state[1] = 1;
             o->reaction_type = 4;
         }},
        {"out of reach", [](FighterView* o) { o->x_fixed = 200 << 16; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stand_apart();
        defence_byte(1) = 0;
        fighter(1)->throw_role = 0;
        fighter(1)->throw_invulnerable_time = fighter(1)->invulnerable = fighter(1)->invulnerable_time = 0;
        fighter(1)->strike_invulnerable_time = fighter(1)->activation_invulnerable_time = 0;
        // The case's change comes after all the resets. Placed earlier, it would be wiped out by
        // stand_apart or by the cleared times, and the opponent would be caught.
        c.set(fighter(1));
        EXPECT_EQ(fighter47_rope_catch_test(f47(), 62, v()->x_fixed + (40 << 16)), 0);
    }
    // A light reaction (type 1), a guard-crushed opponent and a thrower are caught.
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        stand_apart();
        fighter(1)->throw_role = 0;
        v()->throw_role = 0;
        defence_byte(1) = 0;
        if (kind == 0) {
            fighter(1)->state[1] = 1;
            fighter(1)->reaction_type = 1;
        } else if (kind == 1) {
            fighter(1)->state[1] = 5;
            fighter(1)->guard_crush_time = 10;
        } else {
            fighter(1)->state[1] = 2;
        }
        EXPECT_EQ(fighter47_rope_catch_test(f47(), 62, v()->x_fixed + (40 << 16)), 1);
        // stand_apart does not touch this time, so it is cleared here to keep it out of the next
        // round.
        fighter(1)->guard_crush_time = 0;
    }
}

TEST_F(Fighter47, TheCastTestsTheTipOffCue0x80FramesEndsOutsideTheWindowAndCatchesCloseAtFrame44) {
    KitFighter k = fighter47();
    // Frames 1 and 2 carry cue 0x80 and the rest carry 0, so the later parts of this test step the
    // animation three times to reach a frame where the tip is tested.
    set_cues(k, 2, 53, {0, 0x80, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Animation 65 needs more than its four default frames, because the catch starts it at frame
    // 10 or frame 44. Fifty frames leave room for both.
    k.banks[2][65] = kit_animations(1, 50, 1, 265)[0];
    load(k);
    // The opponent guarding on every frame: each tested frame ends the cast at once.
    std::vector<uint8_t> tested;
    // Starts the cast on frames 0, 1 and 2 in turn, with the opponent 300 away and the rope 4 long
    // after the step. A 0 in the list means that the cast is still in part 2.
    for (int frame = 0; frame < 3; ++frame) {
        stand_apart(300);
        start_move(8, 0, 0, 2);
        anim_set_fighter(f47(), 2, 53);
        for (int i = 0; i < frame; ++i)
            anim_step_fighter(f47());
        v()->speed_x = 0x40000;
        v()->rope_reach = 0;
        step();
        tested.push_back(v()->state[3] == 2 ? 0 : 1);
    }
    EXPECT_EQ(tested, (std::vector<uint8_t>{0, 0, 0})) << "out of reach, the cast goes on";
    // A tip past the 192-pixel window ends the cast with the end piece (animation 75).
    obj_pool_init();
    stand_apart(300);
    start_move(8, 0, 0, 2);
    anim_set_fighter(f47(), 2, 53);
    anim_step_fighter(f47());
    anim_step_fighter(f47());
    anim_step_fighter(f47()); // a frame of cue 0
    // The reach grows by the speed before the window is tested: 188 + 4 = 192 still counts as
    // inside, and the next step's 196 is outside.
    v()->rope_reach = 188 << 16;
    v()->speed_x = 0x40000;
    step();
    EXPECT_EQ(v()->state[3], 2) << "the tip at 192 is still inside";
    step();
    EXPECT_EQ(v()->state[3], 4) << "at 196 the cast ends";
    // Model 256 is 200 + 56, so the fighter has gone on to animation 56 of bank 2.
    EXPECT_EQ(v()->frame_model, 256);
    ASSERT_NE(piece(1), nullptr);
    bool end_piece = false;
    // More than one piece of number 1 may be in the list, and the first found need not be the
    // rope's end, so the whole list is searched for row 75.
    for (Object* o = reinterpret_cast<const LayerObjects*>(gmem_layer_objects())->first[0]; o;
         o = view(o)->next)
        end_piece |= view(o)->routine == 265 && view(o)->number == 1 && view(o)->option_row == 75;
    EXPECT_TRUE(end_piece);
    // A catch 10 away starts animation 65 at frame 44, as one 400 away does; 100 away at frame 10.
    for (int32_t apart : {10, 100, 400}) {
        SCOPED_TRACE(apart);
        obj_pool_init();
        stand_apart(apart);
        defence_byte(1) = 0;
        fighter(1)->throw_role = 0;
        v()->throw_role = 0;
        v()->x_fixed = 0;
        start_move(8, 0, 0, 2);
        anim_set_fighter(f47(), 2, 53);
        anim_step_fighter(f47());
        anim_step_fighter(f47());
        anim_step_fighter(f47());
        // With no speed the reach stays at the distance set below, so the tip lies on the opponent
        // when it is tested.
        v()->speed_x = 0;
        v()->rope_reach = apart << 16;
        kit_module_screen(-800, 800);
        // Moving the view with the distance keeps the tip 40 from its centre in each case: at 400
        // apart the scroll is 360, at 10 it is -30. Otherwise the far tip would leave the window
        // and the cast would end without a catch.
        stage_screen_view()->scroll_fixed = (apart - 40) << 16; // the tip inside the window
        step();
        ASSERT_EQ(v()->state[3], 3);
        // The frame pointer is saved before animation 65 is started afresh to find its first
        // frame. A frame record is 20 bytes, so a difference of 880 bytes means frame 44 and 200
        // bytes means frame 10.
        const uint8_t* at = static_cast<const uint8_t*>(v()->frame);
        anim_set_fighter(f47(), 2, 65);
        const uint8_t* first = static_cast<const uint8_t*>(v()->frame);
        EXPECT_EQ((at - first) / 20, apart == 100 ? 10 : 44);
        EXPECT_EQ(v()->invulnerable_time, 255);
        // The object pool is emptied at the start of each distance, so the one figure counted here
        // was made by this catch.
        EXPECT_EQ(pieces(0), 1) << "the figure";
    }
}

TEST_F(Fighter47, TheCatchsPartsTossTheOpponentAndEndInThrowGrab67) {
    KitFighter k = fighter47();
    set_cues(k, 2, 51, {0, 0, 0, 0});
    set_cues(k, 2, 52, {0, 0, 0, 0});
    load(k);
    stand_apart(30);
    start_move(8, 0, 0, 3);
    v()->fighter47_part = 0;
    v()->rope_reach = 30 << 16;
    // The move is started directly in its catch part, without the tip test that would begin the
    // hold, so the hold is begun here by hand.
    throw_hold_start(f47(), other());
    std::vector<uint8_t> parts;
    int frames = 0;
    while (v()->state[3] == 3 && frames++ < 400) {
        // A part is noted when it differs from the last one noted. The list therefore shows the
        // order of the parts and would reveal a skipped or repeated one, however many frames each
        // takes.
        if (parts.empty() || parts.back() != v()->fighter47_part) parts.push_back(v()->fighter47_part);
        step();
    }
    EXPECT_EQ(parts, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(v()->state[3], 4);
    EXPECT_EQ(v()->fighter47_thrown, 1);
    // The part counter is back at 0 once the throw takes over, so a value from the catch does not
    // carry into the next part of the move.
    EXPECT_EQ(v()->fighter47_part, 0);
    EXPECT_EQ(fighter(1)->reaction_extra, 1);
}

TEST_F(Fighter47, TheVictimIsPlacedOnlyWhileTheThrowRoleIsSet) {
    v()->throw_role = 0;
    // The values 1 and 7 are markers: they remain if the call leaves the victim's facing and
    // placing alone.
    fighter(1)->faces_right = 1;
    fighter(1)->thrown_in_front = 7;
    fighter47_place_victim(f47());
    EXPECT_EQ(fighter(1)->faces_right, 1);
    EXPECT_EQ(fighter(1)->thrown_in_front, 7) << "left alone";
}

TEST_F(Fighter47, TheGrenadesAreLevelPlusTwoCountingOnlyThoseMadeAndTheBombsThreeFiveOrSeven) {
    KitFighter k = fighter47();
    set_cues(k, 2, 47, {0, 1, 0});
    k.banks[2][48] = kit_animations(1, 12, 1, 248)[0];
    // The cue is put on every second frame, so the twelve frames hold six separate cues. That is
    // more than the four grenades level 2 asks for, so the move's own count has to stop the
    // throwing.
    for (int i = 1; i < 12; i += 2)
        k.banks[2][48].frames[size_t(i)].cue = 1;
    load(k);
    for (uint8_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(int(level));
        obj_shot_pool_init();
        v()->projectiles = 0;
        v()->meter = 300;
        start_move(8, 1, level);
        step();
        // The two parts are run one after the other, since the grenades are thrown during them and
        // the counts are complete once both have ended. Level 2 then shows 4 in the list, in the
        // move's own counter and in projectiles.
        while_step(1);
        while_step(2);
        EXPECT_EQ(shots(268, 1).size(), level + 2u);
        EXPECT_EQ(v()->action_timer_2, level + 2);
        EXPECT_EQ(v()->projectiles, level + 2);
    }
    // With room for one shot only the one made is counted.
    obj_shot_pool_init();
    kit_fill_shot_pool();
    // Freeing one shot of a full pool leaves room for exactly one. Of the four grenades level 2
    // asks for, three fail to spawn, and neither counter may include them, or projectiles would
    // stay too high after the one shot ends.
    obj_free_shot(obj_first_shot(SHOT_LIST_BYTE));
    v()->projectiles = 0;
    start_move(8, 1, 2);
    step();
    while_step(1);
    while_step(2);
    EXPECT_EQ(v()->action_timer_2, 1);
    EXPECT_EQ(v()->projectiles, 1);
    // The bombs: 2 x level + 3 at once on the cue.
    KitFighter b = fighter47();
    set_cues(b, 2, 63, {0, 1, 0});
    load(b);
    for (uint8_t level = 0; level < 3; ++level) {
        // The pool is emptied for each level, or the bombs of the earlier ones would add to the
        // count: 3, 5 and 7 are expected separately.
        obj_shot_pool_init();
        v()->projectiles = 0;
        start_move(8, 2, level, 2);
        anim_set_fighter(f47(), 2, 63);
        step();
        EXPECT_EQ(shots(268, 0).size(), 2u * level + 3u) << int(level);
    }
}

TEST_F(Fighter47, FollowUpsAreKeptInChainAskedAndTheComputerPlansFromItsNibble) {
    // Move 4's rise keeps a press for later; move 7 takes one at once.
    KitFighter k = fighter47();
    // The cue sits on the fourth frame, so the press in the second step comes before it and has to
    // be stored.
    set_cues(k, 2, 12, {0, 0, 0, 1, 0});
    load(k);
    start_move(7, 4, 0);
    v()->computer = 0;
    step();
    kit_module_buttons(HEAVY_KICK, 0, 0);
    step();
    // The value 255 marks a press that is waiting. The strength goes into direction at the same
    // time, 2 for a heavy button and 1 for a medium one, because the button may be up again when
    // the follow-up starts.
    EXPECT_EQ(v()->chain_asked, 255);
    EXPECT_EQ(v()->direction, 2) << "the strength read from the press";
    EXPECT_EQ(v()->state[3], 1) << "kept for later";
    start_move(7, 7, 0);
    step();
    kit_module_buttons(MEDIUM_PUNCH, 0, 0);
    step();
    EXPECT_EQ(v()->state[3], 2) << "the leap at once";
    EXPECT_EQ(v()->direction, 1);
    // The computer's plan draws: nibble 0 waits and picks a strength and a kick (three draws);
    // 2 takes the strength (none).
    struct Plan {
        uint16_t nibble;
        int draws;
    };
    // The held word's nibble selects the plan, and the second number is how many draws that plan
    // may use. An extra draw would shift all later random results, so the count matters as much as
    // the outcome.
    for (const Plan& p : {Plan{0, 3}, Plan{2, 0}, Plan{4, 1}, Plan{5, 1}, Plan{1, 0}}) {
        SCOPED_TRACE(p.nibble);
        v()->computer = 1;
        v()->held_for_moves = p.nibble;
        v()->level = 40; // past the wait table: its last entry
        // Saved before the move starts, so draws made at its start would be counted along with
        // those of its first step.
        const uint16_t kept = random_pair();
        start_move(7, 3, 1);
        step();
        EXPECT_EQ(draws_since(kept), p.draws);
        if (p.nibble == 2) {
            EXPECT_EQ(v()->computer_strength, 1);
        }
        if (p.nibble == 4) {
            set_random(kept);
            // The wait is the draw's low five bits plus 1, so it lies between 1 and 32: low bits
            // of 0 give one frame and 31 give thirty-two.
            EXPECT_EQ(v()->computer_wait, int16_t((matchobj_random() & 31) + 1));
        }
    }
    // A computer's leap of move 7 always uses strength 0.
    v()->computer = 1;
    v()->held_for_moves = 2;
    kit_module_buttons(0, 0, 0); // a computer's pad words are empty
    // Started with strength 2, so the 0 found in direction below cannot simply be the move's own
    // strength carried over.
    start_move(7, 7, 2);
    step();
    step();
    EXPECT_EQ(v()->state[3], 2);
    EXPECT_EQ(v()->direction, 0);
    v()->computer = 0;
}

TEST_F(Fighter47, WinPoseOneBecomesFiveWhilePausedPlaysNoSoundAndDrawsCounted) {
    SoundCues cues;
    cues.install();
    struct Case {
        const char* name;
        uint8_t draw, paused;
        uint8_t pose;
        int draws;
    };
    const Case cases[] = {{"pose 1 from the last draw 2", 2, 0, 1, 0},
                          {"pose 1 while paused becomes 5", 2, 1, 5, 1},
                          {"pose 3 plays a voice", 4, 0, 3, 1},
                          {"drawn anew from the table", 0, 0, 0xFF, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f47(), 1, 4, 0, 2);
        // On entry the byte holds the pose plus 1, with 0 meaning that none has been drawn: 2 asks
        // for pose 1 and 4 for pose 3. After the call it holds the pose itself, as the check
        // further down shows.
        v()->win_pose_draw = c.draw;
        game()->logic_paused = c.paused;
        const uint16_t kept = random_pair();
        fighter47_win_pose(f47());
        EXPECT_EQ(draws_since(kept), c.draws);
        // 0xFF stands for a pose that depends on the draw, so that case checks the number of draws
        // and not the pose. Known poses use animation 44 + pose, so pose 5 plays 49.
        if (c.pose != 0xFF) {
            EXPECT_EQ(v()->item, c.pose);
            EXPECT_EQ(v()->animation_number, 44u + c.pose);
        }
        EXPECT_EQ(v()->win_pose_draw, v()->item);
        // Cleared within the loop, or the next case would also run as if paused.
        game()->logic_paused = 0;
    }
}

TEST_F(Fighter47, ThePosePiecesRowAboveElevenReadsTheLastRow) {
    KitFighter k = fighter47();
    // The middle frame has cue 1 with mark 14, a row beyond the table's last. It is read as row
    // 11, which makes a piece of number 4 with option row 95.
    set_cues(k, 0, 44, {0, 1, 0}, {0, 14, 0});
    load(k);
    obj_pool_init();
    fighter_set_levels(f47(), 1, 4, 0, 2);
    v()->win_pose_draw = 1; // pose 0
    // With the scroll at 0 the piece's place does not depend on the camera, so it can be compared
    // with the fixed value 152.
    stage_screen_view()->scroll = 0;
    for (int i = 0; i < 3; ++i)
        fighter47_win_pose(f47());
    Object* p = piece(4);
    ASSERT_NE(p, nullptr) << "row 11: a number 4 piece";
    EXPECT_EQ(view(p)->option_row, 95);
    EXPECT_EQ(view(reinterpret_cast<Object*>(p))->whole_x, 344 - 192);
}

TEST_F(Fighter47, TheLosePoseTriesItsBombUntilMadeThenFliesWithFlaresAndMarksItsEnd) {
    SoundCues cues;
    cues.install();
    KitFighter k = fighter47();
    // Cue 1 lasts three frames, which gives the bomb three tries: two fail with the pool full, and
    // the third comes after room has been made.
    set_cues(k, 0, 42, {0, 1, 1, 1, 2, 3, 0});
    load(k);
    obj_pool_init();
    kit_fill_object_pool(0);
    v()->floor_y = 0;
    v()->y_fixed = 0;
    fighter_set_levels(f47(), 1, 4, 0, 2);
    fighter47_lose_pose(f47()); // the pose's animation
    fighter47_lose_pose(f47()); // on to cue 1
    fighter47_lose_pose(f47()); // cue 1, no room
    // The step stays at 0 after a failed spawn. That is what allows another try on the next frame
    // of the cue; moving on regardless would leave the pose without its bomb.
    EXPECT_EQ(v()->fighter47_step, 0);
    fighter47_lose_pose(f47()); // cue 1 again, still none
    EXPECT_EQ(v()->fighter47_step, 0);
    obj_pool_init();
    fighter47_lose_pose(f47()); // the last frame of cue 1: made
    EXPECT_EQ(v()->fighter47_step, 1);
    EXPECT_EQ(pieces(7), 1);
    fighter47_lose_pose(f47()); // on to cue 2
    fighter47_lose_pose(f47()); // cue 2
    EXPECT_EQ(v()->fighter47_pose_mark, 1);
    // The number of calls needed to reach the launch is left open, up to three. The loop stops as
    // soon as step 3 is seen, so the speeds below are read as the launch set them.
    for (int i = 0; i < 3 && v()->fighter47_step != 3; ++i)
        fighter47_lose_pose(f47()); // on to cue 3: the launch
    ASSERT_EQ(v()->fighter47_step, 3);
    // The launch rises at 5.75 pixels a frame and loses about 0.33 a frame, so the top of the
    // flight comes after some 17 frames.
    EXPECT_EQ(v()->speed_y, 0x5C000);
    EXPECT_EQ(v()->accel_y, -0x5400);
    EXPECT_EQ(v()->animation_bank, 1);
    EXPECT_EQ(v()->airborne, 1);
    EXPECT_EQ(v()->stun_effect_shown, 1);
    EXPECT_EQ(kit_live_objects(0, 3, 267), 4) << "four flares";
    // Sounds from the bomb and the launch are left out of the counts from here on, so sounds 50
    // and 51 must each come once during the flight.
    cues.mark();
    int frames = 0;
    game()->poses_ended = 0;
    while (v()->fighter47_step < 6 && frames++ < 400)
        fighter47_lose_pose(f47());
    EXPECT_EQ(v()->fighter47_step, 6);
    EXPECT_EQ(cues.count(50), 1);
    EXPECT_EQ(cues.count(51), 1);
    // The frame counter carries on from the flight, so this runs the pose up to 200 frames after
    // the launch in total, leaving time for it to report its end.
    while (frames++ < 200)
        fighter47_lose_pose(f47());
    EXPECT_NE(game()->poses_ended, 0);
}

// The counts that end "when it was 1" end at 1 or below: the rest on the floor of the lose pose
// and of win pose 1's blown opponent (4 frames) and the slide's voice chain, each with a count a
// loaded state carries as 0, go on at the next frame.
TEST_F(Fighter47, CountsLoadedAtZeroEndOnTheNextFrame) {
    // The lose pose's rest: up again, flying.
    fighter_set_levels(f47(), 1, 5, 0, 3);
    v()->fighter47_step = 4;
    v()->action_timer = 50;
    // A count of 0 is below the usual last value of 1. A test for exactly 1 would miss it, and the
    // fighter would go on lying there while the count ran on downwards.
    v()->action_timer_2 = 0;
    fighter47_lose_pose(f47());
    EXPECT_EQ(v()->fighter47_step, 5);
    EXPECT_EQ(v()->airborne, 1);
    EXPECT_EQ(v()->speed_y, 0x28000);
    // Win pose 1's blown opponent: up again, flying.
    fighter_set_levels(f47(), 1, 4, 0, 3);
    v()->item = 1;
    v()->fighter47_step = 4;
    v()->action_timer = 50;
    // The same zero count as in the lose pose, but here it is the opponent that has to rise, so
    // the check reads side 1's airborne byte.
    v()->action_timer_2 = 0;
    fighter(1)->airborne = 0;
    fighter47_win_pose(f47());
    EXPECT_EQ(v()->fighter47_step, 5);
    EXPECT_EQ(fighter(1)->airborne, 1);
    // The slide's chained voice: sounds now and waits 16 again.
    SoundCues cues;
    cues.install();
    cues.install_own();
    start_move(7, 3, 0, 3);
    v()->action_timer = 40;
    v()->chain_voices = 1;
    v()->voice_timer = 0;
    v()->frame_mark = 0;
    step();
    EXPECT_EQ(cues.count_own(41), 1);
    EXPECT_EQ(v()->chain_voices, 0);
    // After sounding, the timer is set to 16 again and the request is cleared, so the voice is not
    // repeated on the next frame.
    EXPECT_EQ(v()->voice_timer, 16);
}

TEST_F(Fighter47, AKnifeThatHitsIsFreedAfterOneEndFrameAndOneThatMissesBouncesTwiceBlinking) {
    struct Case {
        const char* name;
        uint8_t connected;
        int end_frames_min;
    };
    for (const Case& c : {Case{"a hit", 1, 1}, Case{"a miss", 0, 3}, Case{"guarded", 254, 3}}) {
        SCOPED_TRACE(c.name);
        obj_shot_pool_init();
        v()->projectiles = 0;
        v()->floor_y = 0;
        // The knife starts 40 above the floor, so one that misses has a height to fall from before
        // it bounces.
        v()->y_fixed = 40 << 16;
        Fighter* knife = fighter47_spawn_shot(f47(), 0, 0);
        ASSERT_NE(knife, nullptr);
        EXPECT_EQ(v()->projectiles, 1);
        run_shot(knife);
        // The first run has set the knife up, and the end is then forced by hand. The connected
        // byte decides its form: 1 frees it after a single frame, while 0 and 254 lead to the
        // bounces.
        view(knife)->state[0] = 2; // struck or ended
        view(knife)->connected = c.connected;
        int end_frames = 0;
        std::vector<uint8_t> shown;
        while (view(knife)->state[0] == 2 && end_frames < 100) {
            run_shot(knife);
            shown.push_back(view(knife)->active);
            ++end_frames;
        }
        EXPECT_EQ(view(knife)->state[0], 3);
        if (c.connected == 1) {
            EXPECT_EQ(end_frames, 1);
        } else {
            EXPECT_GT(end_frames, 3);
            // Blinking shows as the active byte changing between the first two frames of the end.
            EXPECT_NE(shown[0], shown[1]) << "blinks";
        }
        // The owner's pointer is already cleared when the knife reaches state 3, while the
        // projectile count falls one run later with the free. Code that reads both must expect
        // that frame between them.
        EXPECT_EQ(v()->projectile, nullptr);
        run_shot(knife); // the free
        EXPECT_EQ(v()->projectiles, 0);
    }
    // A failed spawn sets projectile to none.
    kit_fill_shot_pool();
    // The pointer is given a value first, so that finding it null afterwards proves the failed
    // spawn cleared it.
    v()->projectile = record(1);
    EXPECT_EQ(fighter47_spawn_shot(f47(), 0, 0), nullptr);
    EXPECT_EQ(v()->projectile, nullptr);
}

TEST_F(Fighter47, TheTauntsBlastEndsOnceItsBombHasGone) {
    obj_pool_init();
    obj_shot_pool_init();
    v()->projectiles = 0;
    Object* bomb = fighter47_spawn_piece(f47(), 6, 0);
    ASSERT_NE(bomb, nullptr);
    Fighter* blast = fighter47_spawn_shot(f47(), 2, 0);
    ASSERT_NE(blast, nullptr);
    // The link is made by hand, since both objects were spawned here separately. While the linked
    // bomb is alive the blast stays in state 1, and it notices the loss on its next run.
    view(blast)->linked_bomb = bomb;
    run_shot(blast);
    run_shot(blast);
    EXPECT_EQ(view(blast)->state[0], 1) << "waits while its bomb flies";
    obj_free(bomb);
    run_shot(blast);
    EXPECT_EQ(view(blast)->state[0], 2) << "its bomb is gone: the end";
    run_shot(blast);
    run_shot(blast);
    EXPECT_EQ(v()->projectiles, 0) << "the count given back";
}

TEST_F(Fighter47, AGrenadeRemovedUnderTheClockHoldAfterItsEndGivesNothingMore) {
    obj_shot_pool_init();
    // Starting from 2 makes a count given back twice visible as 1 instead of 2.
    v()->projectiles = 2;
    Fighter* grenade = fighter47_spawn_shot(f47(), 1, 0);
    ASSERT_NE(grenade, nullptr);
    EXPECT_EQ(v()->projectiles, 3);
    run_shot(grenade);
    view(grenade)->state[0] = 2;
    run_shot(grenade); // its end gives the count back
    EXPECT_EQ(v()->projectiles, 2);
    game()->clock_hold = 0xFFFF;
    // The grenade has already passed its end here, so this removal must not lower the count again.
    // The second grenade takes the other way: it is removed in state 1 and the count goes from 3
    // to 2 once.
    run_shot(grenade);
    game()->clock_hold = 0;
    EXPECT_EQ(v()->projectiles, 2) << "nothing more";
    // One removed before its end gives its count back once.
    Fighter* second = fighter47_spawn_shot(f47(), 1, 0);
    ASSERT_NE(second, nullptr);
    run_shot(second);
    game()->clock_hold = 0xFFFF;
    run_shot(second);
    game()->clock_hold = 0;
    EXPECT_EQ(v()->projectiles, 2);
}

TEST_F(Fighter47, AThrowPieceTimingOutVanishesInDustWithTheReactionElseFliesOffByOneDraw) {
    for (int extra = 0; extra < 2; ++extra) {
        SCOPED_TRACE(extra ? "reaction_extra set" : "no reaction_extra");
        obj_pool_init();
        stand_apart(30);
        fighter(1)->reaction_extra = uint8_t(extra);
        Object* p = fighter47_spawn_piece(f47(), 5, 1);
        ASSERT_NE(p, nullptr);
        // These 41 runs use up the piece's time, so the timeout falls on the next run. The
        // generator is saved between them, which leaves out draws made earlier.
        for (int i = 0; i < 41; ++i)
            kit_module_run_kind(p);
        const uint16_t kept = random_pair();
        kit_module_run_kind(p);
        if (extra) {
            EXPECT_EQ(view(p)->substate, 2) << "the end";
            EXPECT_EQ(view(p)->active, 0);
            EXPECT_EQ(draws_since(kept), 3) << "two for the place and the cloud's own";
        } else {
            // Without the reaction the piece lives on in stage 2, flying off in a way chosen by a
            // single draw; with it, the piece is hidden at once and goes to its end.
            EXPECT_EQ(view(p)->stage, 2);
            EXPECT_EQ(draws_since(kept), 1);
        }
    }
}

TEST_F(Fighter47, AgainstFighter42TheIntroThrowsAKnifeThatSoundsWhenStruck) {
    KitFighter k = fighter47();
    set_cues(k, 0, 80, {0, 1, 1, 0});
    load(k, 42);
    obj_shot_pool_init();
    fighter_set_levels(f47(), 1, 4, 0, 0);
    game()->intros_held = 0;
    v()->floor_y = 0;
    int frames = 0;
    // The frame on which the knife appears is left to the intro, and the cap of 200 keeps a
    // missing knife from looping for ever.
    while (shots(268).empty() && frames++ < 200)
        fighter47_intro_pose(f47());
    ASSERT_EQ(shots(268).size(), 1u);
    Fighter* knife = shots(268)[0];
    EXPECT_EQ(view(knife)->item, 6);
    // Fighter 42's attack box over the knife's hurt box.
    run_shot(knife);
    SoundCues cues;
    cues.install();
    cues.install_own();
    // The opponent is moved onto the knife and its frame is given an attack box. The knife borrows
    // its thrower's hurt boxes, so the two are sure to overlap when it runs next.
    fighter(1)->x_fixed = view(knife)->x_fixed;
    fighter(1)->y_fixed = view(knife)->y_fixed;
    static_cast<uint8_t*>(fighter(1)->frame)[HIT_FRAME_ATTACK] = 1;
    hit_select_box_set(knife, 0);
    view(knife)->hurt_box_tables[0] = fighter(0)->hurt_box_tables[0];
    view(knife)->hurt_boxes = fighter(0)->hurt_boxes;
    const size_t mark = kit_sound_words().size();
    run_shot(knife);
    EXPECT_EQ(view(knife)->state[0], 2) << "struck";
    int thirty_six = 0;
    for (size_t i = mark; i < kit_sound_words().size(); ++i)
        thirty_six += ((kit_sound_words()[i] >> 16) & 0xFF) == 36;
    EXPECT_EQ(thirty_six, 1) << "sound 36 of the thrower's side";
}

TEST_F(Fighter47, RecordBytesPastTheTablesRunNothingOrReadTheLastEntry) {
    // None of these numbers has steps of its own. The step must leave both the animation and the
    // part as they were, since an index past the table would run whatever lies behind it.
    for (uint16_t move : {8, 13, 200}) {
        start_move(7, move, 0);
        const uint32_t animation = v()->animation_number;
        step();
        EXPECT_EQ(v()->animation_number, animation) << move;
        EXPECT_EQ(v()->state[3], 0) << move;
    }
    obj_pool_init();
    Object* p = fighter47_spawn_piece(f47(), 8, 0);
    ASSERT_NE(p, nullptr);
    kit_module_run_kind(p);
    // A known piece has substate 1 after its first run, so a substate still at 0 shows that not
    // even its setup ran.
    EXPECT_EQ(view(p)->substate, 0) << "piece number 8 runs nothing";
    obj_shot_pool_init();
    Fighter* s = fighter47_spawn_shot(f47(), 3, 0);
    ASSERT_NE(s, nullptr);
    run_shot(s);
    EXPECT_EQ(view(s)->state[0], 0) << "shot number 3 runs nothing";
    // Move 5's charge frames by a direction past the table: the last (24).
    KitFighter k = fighter47();
    load(k);
    start_move(7, 5, 0, 3);
    v()->chain_asked = 1;
    // Direction 9 lies beyond the charge table, so the last entry is used and the timer gets 24
    // frames. The loop allows up to six steps for the move to reach part 4, where the timer is
    // read.
    v()->direction = 9;
    anim_set_fighter(f47(), 2, 33);
    for (int i = 0; i < 6 && v()->state[3] == 3; ++i)
        step();
    EXPECT_EQ(v()->state[3], 4);
    EXPECT_EQ(v()->action_timer, 24);
}

TEST_F(Fighter47, TheFirstIntroStandsTheWinnerSideAtOnce) {
    for (int winner = 0; winner < 2; ++winner) {
        SCOPED_TRACE(winner);
        fighter_set_levels(f47(), 1, 7, 1, 0);
        // A winner side of -1 means there is no earlier winner, and the intro plays from animation
        // 36. With the fighter's own side there, the intro is skipped and state[1] goes straight
        // back to 0.
        game()->winner_side = winner ? int8_t(v()->side) : int8_t(-1);
        fighter47_intro_pose(f47());
        if (winner) {
            EXPECT_EQ(v()->state[1], 0) << "standing at once";
        } else {
            EXPECT_EQ(v()->state[3], 1);
            EXPECT_EQ(v()->animation_number, 36u);
            EXPECT_EQ(v()->effect_mark, 1);
        }
    }
}

TEST_F(Fighter47, PiecesHoldDuringTheOpponentsFlashAndShotsDuringEitherFlashOrAFrozenGame) {
    KitFighter k = fighter47();
    // The scenery runs once for its setup and again in each of the four cases. With forty frames
    // the animation cannot end in that time, so an unchanged frame means the piece was held.
    k.object_animations[0] = kit_animations(1, 40, 1, 0)[0]; // the scenery's, long enough
    load(k);
    game()->clock_hold = 0;
    obj_pool_init();
    obj_shot_pool_init();
    Object* scenery = fighter47_spawn_piece(f47(), 4, 0);
    ASSERT_NE(scenery, nullptr);
    kit_module_run_kind(scenery); // its init
    ASSERT_EQ(view(scenery)->substate, 1);
    Fighter* grenade = fighter47_spawn_shot(f47(), 1, 0);
    ASSERT_NE(grenade, nullptr);
    run_shot(grenade); // its init and first main
    struct Case {
        const char* name;
        uint8_t own_flash, opponent_flash, frozen;
        int piece_moves, shot_moves;
    };
    // The two kinds of object obey different rules: the piece stops for the opponent's flash
    // alone, while the shot also stops for its owner's flash and for the frozen game.
    const Case cases[] = {{"nothing holds", 0, 0, 0, 1, 1},
                          {"the opponent's flash", 0, 1, 0, 0, 0},
                          {"its own flash: the shots hold", 1, 0, 0, 1, 0},
                          {"the frozen game: the shots hold", 0, 0, 1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v()->super_flash = c.own_flash;
        fighter(1)->super_flash = c.opponent_flash;
        game()->frozen = c.frozen;
        const uint16_t frame = view(scenery)->frame_model;
        const void* piece_frame = view(scenery)->frame;
        const int32_t y = view(grenade)->y_fixed;
        kit_module_run_kind(scenery);
        run_shot(grenade);
        // The frames of this animation share one model number, so the frame pointer is what shows
        // that the piece moved on. The grenade is judged by its height instead.
        EXPECT_EQ(view(scenery)->frame != piece_frame || view(scenery)->frame_model != frame,
                  c.piece_moves == 1);
        EXPECT_EQ(view(grenade)->y_fixed != y, c.shot_moves == 1);
    }
    v()->super_flash = fighter(1)->super_flash = 0;
    game()->frozen = 0;
}

// A fight of fighter 47 with its moves gives the same bytes twice and through a save.
TEST(Fighter47Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter47(), 300);
    // The neutral stretches of 40 to 80 frames between the motions give each move time to play out
    // before the next is entered, so the fight covers several of them.
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcf+P", 1), kit_motion("n", 1, 40),
                       kit_motion("f d df+K", 1), kit_motion("n", 1, 40), kit_motion("d df f d df+P", 1),
                       kit_motion("n", 1, 80), kit_motion("d db b d db+P", 1), kit_motion("n", 1, 60)});
    const KitCheck twice = kit_fight_check_twice(script, 320);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    // The two lengths add up to 320 frames, the same stretch of the script as in the check above.
    const KitCheck saved = kit_fight_check_save_load(script, 140, 180);
    EXPECT_EQ(saved.equal, 1) << saved.report;
    kit_reset();
}

} // namespace
