// Fighter 35's module on builder fighters: the normals by reach, the frame voice, the advance's
// hits by strength, the catching stance through the engine's catch test (the caught shot thrown
// back as a counted shot of its own, the parried attack), the held stance's length, the super's
// grab test, the intros by opponent, the win pose's wait, the part picture, the computer's
// answers, the command order and the bounds of its tables; a fight with its moves gives the same
// bytes twice and through a save.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter35.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/fighters/tests/sound_cues.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/gmem_ref.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

enum : uint32_t { PART_KIND = 100, SUPER_OBJECT_KIND = 101, SHOT_KIND = 102 };

// Fighter 35 with 50 special animations of four frames of 3 that end, each frame's model naming
// its animation (200 + n), and 16 object and boxed animations.
KitFighter fighter35(void) {
    KitFighter k = kit_fighter_standard(35);
    k.banks[2] = kit_animations(50, 4, 3, 200);
    k.object_animations = kit_animations(16, 2);
    k.boxed_animations = k.object_animations;
    return k;
}
// Every frame of special animation n with the given cue and mark.
void mark_frames(KitFighter& k, int n, uint8_t cue, uint8_t mark) {
    for (KitFrame& f : k.banks[2][size_t(n)].frames) {
        f.cue = cue;
        f.mark = mark;
    }
}
// Animation n of bank 2 as frames of one tick with the cues given.
void cue_frames(KitFighter& k, int n, std::initializer_list<uint8_t> cues) {
    KitAnimation& a = k.banks[2][size_t(n)];
    a.frames.assign(cues.size(), KitFrame{});
    size_t i = 0;
    for (uint8_t c : cues) {
        a.frames[i].duration = 1;
        a.frames[i].model = uint16_t(200 + n);
        a.frames[i++].cue = c;
    }
}

class Fighter35 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter35());
        set_random(0x1234);
        kit_module_screen(-400, 400);
    }
    static Fighter* f35() { return record(0); }
    static void step() { fighter35_special_steps(f35()); }
    static void start_move(uint8_t r2, uint16_t move, uint8_t strength, uint8_t r3 = 0) {
        KitModuleTest::start_move(r2, move, strength, r3);
        v()->connected = 0;
    }
    // The frame's defensive kind (byte 13) written into the current frame.
    static void defence(uint8_t kind) { static_cast<uint8_t*>(v()->frame)[HIT_FRAME_DEFENCE] = kind; }
    // A shot of side 1 flying left at y, that the catching frames can take.
    static Fighter* side1_shot(int16_t y) {
        Fighter* s = reinterpret_cast<Fighter*>(obj_alloc_shot(nullptr, SHOT_LIST_BYTE, LINK_FRONT));
        if (!s) return nullptr;
        FighterView* shot = view(s);
        shot->owner_side = 1;
        shot->fighter_mark = 0;
        shot->state[0] = 1;
        shot->health = 1;
        shot->faces_right = 0;
        shot->boxes_touched = 1;
        memset(shot->projectile_marks, 1, sizeof shot->projectile_marks);
        shot->projectile_live_a = 1;
        shot->y = y;
        return s;
    }
};

const uint8_t PLAIN_ROW[32] = {}; // a hit data row of a plain attack

// The first object of list 0 (the fighters' own objects).
Object* first_object(void) {
    return reinterpret_cast<const LayerObjects*>(gmem_layer_objects())->first[0];
}

TEST_F(Fighter35, TheNormalsChooseByReachAndClearTheVoiceMark) {
    struct Case {
        uint8_t posture, kick, strength;
        uint16_t distance;
        uint32_t attack;
        uint8_t crouching;
    };
    const Case cases[] = {
        {0, 0, 0, 31, 0, 0},  {0, 0, 0, 32, 1, 0},  {0, 0, 1, 43, 2, 0},  {0, 0, 1, 44, 3, 0},
        {0, 0, 2, 65, 4, 0},  {0, 0, 2, 66, 5, 0},  {0, 1, 0, 47, 6, 0},  {0, 1, 1, 48, 9, 0},
        {0, 1, 2, 69, 10, 0}, {0, 1, 2, 70, 11, 0}, {1, 0, 1, 99, 13, 1}, {1, 1, 2, 0, 17, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "posture " << int(c.posture) << " kick " << int(c.kick)
                                        << " strength " << int(c.strength) << " at " << c.distance);
        fighter_set_levels(f35(), 1, 0, 5, 0);
        set_attack(c.posture, c.kick, c.strength);
        v()->distance = c.distance;
        v()->voiced_frame = 0x1234;
        fighter35_ground_attack(f35());
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->animation_number, c.attack);
        EXPECT_EQ(v()->crouching, c.crouching);
        EXPECT_EQ(v()->voiced_frame, 0u) << "cleared at the start; the builder's frames name no sound";
    }
    // A strength past 2 starts nothing.
    fighter_set_levels(f35(), 1, 0, 5, 0);
    anim_set_fighter(f35(), 2, 40);
    set_attack(0, 0, 3);
    fighter35_ground_attack(f35());
    EXPECT_EQ(v()->animation_bank, 2u);
    EXPECT_EQ(v()->animation_number, 40u);
}

// Byte 12 of each frame is its sound: played once as the frame comes up, again on the next frame
// with a sound (a new frame), and Fighter.voiced_frame names the frame, 0 while the byte is 0.
TEST_F(Fighter35, TheFrameVoicePlaysEachFramesSoundOnceAsTheFrameComesUp) {
    SoundCues cues;
    cues.install();
    cues.install_own();
    KitFighter k = fighter35();
    KitAnimation& a = k.banks[2][41]; // the guard counter's
    a.frames.resize(6);
    const uint8_t sounds[6] = {5, 5, 0, 7, 7, 0}; // the last frame ends the move before its voice
    for (size_t i = 0; i < 6; ++i) {
        a.frames[i].duration = 2;
        a.frames[i].tail[0] = sounds[i];
    }
    load(k);
    start_move(7, 8, 0);
    v()->voiced_frame = 0x1234;
    step();
    EXPECT_EQ(v()->voiced_frame, 0u) << "the start clears it (and runs no voice)";
    std::vector<uint32_t> seen;
    int frames = 0;
    while (v()->state[2] == 7 && frames < 30) {
        step();
        ++frames;
        if (v()->state[2] != 7) break;
        const uint8_t sound = hit_frame_byte(f35(), 12);
        EXPECT_EQ(v()->voiced_frame, sound ? ref_of(v()->frame) : 0u) << "frame " << frames;
    }
    EXPECT_EQ(cues.count_own(5), 2) << "the first two frames, one play each";
    EXPECT_EQ(cues.count_own(7), 2);
}

TEST_F(Fighter35, TheAdvanceHitsStrengthPlusOneTimesMovingOnMarkedFrames) {
    KitFighter k = fighter35();
    for (int n = 0; n < 3; ++n) {
        k.banks[2][size_t(n)].frames.resize(12);
        mark_frames(k, n, 1, 1); // every frame a hit, and marked
        for (KitFrame& f : k.banks[2][size_t(n)].frames)
            f.duration = 1;
    }
    load(k);
    struct Case {
        uint8_t strength;
        int hits;
        int32_t moved; // Fixed16
    };
    for (const Case& c : {Case{0, 1, 0}, Case{1, 2, 2 * 0x10000}, Case{2, 3, 3 * 0x18000}}) {
        SCOPED_TRACE(int(c.strength));
        start_move(7, 0, c.strength);
        v()->x_fixed = 0;
        step();
        EXPECT_EQ(v()->action_timer, c.strength + 1);
        const int32_t x0 = v()->x_fixed;
        int hits = 0;
        while (v()->state[3] == 1 && hits < 10) {
            step();
            ++hits;
        }
        EXPECT_EQ(hits, c.hits);
        EXPECT_EQ(v()->x_fixed - x0, c.moved) << "1.0 or 1.5 on each marked frame, none for the light one";
        EXPECT_EQ(v()->frame_model, 203u + c.strength) << "the finish";
    }
    // An opponent at level 18 or more counts the fighter as crouching.
    fighter(1)->level = 18;
    start_move(7, 0, 0);
    v()->counts_as_crouching = 0;
    step();
    EXPECT_EQ(v()->counts_as_crouching, 1);
}

// The engine's catch test on a frame of kind 11 (during move 3 or 4): the shot ends, the caught
// mark is set and the shot comes back as the fighter's own (kind 102, counted once), its height
// the caught shot's held between 32 and 64 pixels above the fighter in its scale.
TEST_F(Fighter35, ACaughtShotComesBackAsACountedShotOfItsOwnHeldInItsBand) {
    struct Case {
        const char* name;
        int16_t caught_y;
        float scale_y;
        int16_t y;
    };
    const Case cases[] = {
        {"at the floor", 0, 1.0f, 32}, {"between", 40, 1.0f, 40},      {"above", 100, 1.0f, 64},
        {"scaled low", 0, 1.5f, 48},   {"scaled high", 200, 1.5f, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj_shot_pool_init();
        start_move(7, 3, 1, 1);
        anim_set_fighter(f35(), 2, 16);
        v()->projectiles = 0;
        v()->projectile = nullptr;
        v()->character_count = 0;
        v()->y_fixed = 0;
        v()->scale[1] = c.scale_y;
        Fighter* caught = side1_shot(c.caught_y);
        ASSERT_NE(caught, nullptr);
        defence(11);
        ASSERT_EQ(hit_defensive_frame(caught, f35(), PLAIN_ROW), 1);
        EXPECT_EQ(view(caught)->state[0], 2) << "the caught shot ends";
        EXPECT_EQ(v()->character_count, 1) << "caught";
        EXPECT_EQ(v()->character_flag, 0);
        ASSERT_EQ(shots(SHOT_KIND).size(), 1u);
        Fighter* back = shots(SHOT_KIND)[0];
        EXPECT_EQ(v()->projectiles, 1);
        EXPECT_EQ(v()->projectile, back);
        EXPECT_EQ(view(back)->number, 1) << "its number the strength";
        EXPECT_EQ(view(back)->y, c.y);
    }
}

// The thrown-back shot: a heavy one rises 5 and travels 8 a frame, only on frames without a cue;
// its end gives the count back, so move 1 waits while it lives (count 0, 1, 0). A full pool
// makes none and counts none.
TEST_F(Fighter35, TheThrownBackShotFliesEndsAndGivesTheCountBack) {
    KitFighter k = fighter35();
    k.boxed_animations[0].frames.resize(6);
    k.boxed_animations[0].frames[2].cue = 1;
    for (KitFrame& f : k.boxed_animations[0].frames)
        f.duration = 1;
    load(k);
    v()->floor_y = 0;
    v()->y_fixed = 0;
    v()->x_fixed = 0;
    v()->attack_strength = 2;
    auto hop_command = [] {
        v()->move_number = 0xFFFF;
        fighter_set_levels(f35(), 1, 0, 0, 0);
        cmd_reset_inputs(f35());
        feed_held({2, 2, 0xA, 0xA, 8, 8, 0x18, 0x18}, fighter35_command_check);
        return v()->move_number == 1;
    };
    EXPECT_EQ(hop_command(), 1) << "with no shot out";
    v()->attack_strength = 2;
    fighter35_spawn_shot(f35(), nullptr);
    ASSERT_EQ(shots(SHOT_KIND).size(), 1u);
    Fighter* shot = shots(SHOT_KIND)[0];
    EXPECT_EQ(v()->projectiles, 1);
    EXPECT_EQ(hop_command(), 0) << "refused while the shot is out";
    run_shot(shot); // init
    FighterView* s = view(shot);
    EXPECT_EQ(s->x, 64) << "64 ahead in the owner's scale";
    EXPECT_EQ(s->action_timer, 180);
    std::vector<int32_t> steps;
    for (int i = 0; i < 5; ++i) {
        const int32_t x = s->x_fixed, y = s->y_fixed;
        run_shot(shot);
        steps.push_back((s->x_fixed - x) >> 16);
        steps.push_back((s->y_fixed - y) >> 16);
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{8, 5, 0, 0, 8, 5, 8, 5, 8, 5})) << "held on the cued frame";
    // Out of view: the end, then the count given back.
    s->x_fixed = 0x7000000;
    for (int i = 0; i < 4 && v()->projectiles; ++i)
        run_shot(shot);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
    EXPECT_EQ(hop_command(), 1) << "move 1 again once the shot has ended";

    // The shot ends after its 180 frames, found at 0.
    obj_shot_pool_init();
    v()->projectiles = 0;
    v()->attack_strength = 0;
    fighter35_spawn_shot(f35(), nullptr);
    shot = shots(SHOT_KIND)[0];
    run_shot(shot);
    int frames = 0;
    while (view(shot)->state[0] == 1 && frames < 300) {
        run_shot(shot);
        view(shot)->x_fixed = 0; // kept in view
        ++frames;
    }
    EXPECT_EQ(frames, 181);

    obj_shot_pool_init();
    v()->projectiles = 0;
    kit_fill_shot_pool();
    fighter35_spawn_shot(f35(), nullptr);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
}

// Kinds 6 (a shot stopped) and 10 (an attack parried) set the parried mark; move 3's cue 3 plays
// sound 28 only after a catch, and move 4's end plays sound 10 only when nothing was parried.
TEST_F(Fighter35, TheParriedMarkAndTheStancesSoundsAfterACatchOrAParry) {
    SoundCues cues;
    cues.install();
    cues.install_own();
    obj_shot_pool_init();
    start_move(7, 4, 0, 1);
    anim_set_fighter(f35(), 2, 18);
    Fighter* shot = side1_shot(0);
    defence(6);
    ASSERT_EQ(hit_defensive_frame(shot, f35(), PLAIN_ROW), 1);
    EXPECT_EQ(v()->character_flag, 1);
    EXPECT_EQ(v()->character_count, 0);
    EXPECT_EQ(shots(SHOT_KIND).size(), 0u) << "a stopped shot is not thrown back";
    v()->character_flag = 0;
    fighter(1)->boxes_touched = 1;
    defence(10);
    ASSERT_EQ(hit_defensive_frame(record(1), f35(), PLAIN_ROW), 1);
    EXPECT_EQ(v()->character_flag, 1);

    KitFighter k = fighter35();
    cue_frames(k, 16, {0, 2, 0, 3, 0, 0});
    cue_frames(k, 21, {0, 1, 0, 0});
    load(k);
    for (int caught = 0; caught < 2; ++caught) {
        SCOPED_TRACE(caught ? "after a catch" : "nothing caught");
        start_move(7, 3, 1);
        step();
        v()->character_count = uint8_t(caught);
        cues.mark();
        for (int i = 0; i < 10 && v()->state[3] == 1; ++i)
            step();
        EXPECT_EQ(cues.count_own(42), 1) << "cue 2";
        EXPECT_EQ(cues.count_own(28), caught) << "cue 3";
        EXPECT_EQ(v()->character_count, 0);
    }
    for (int parried = 0; parried < 2; ++parried) {
        SCOPED_TRACE(parried ? "a parry" : "nothing parried");
        start_move(7, 4, 0, 2);
        anim_set_fighter(f35(), 2, 21);
        v()->character_flag = uint8_t(parried);
        cues.mark();
        for (int i = 0; i < 3; ++i)
            step();
        EXPECT_EQ(cues.count_own(42), 1);
        EXPECT_EQ(cues.count_own(10), parried ? 0 : 1);
        EXPECT_EQ(v()->character_flag, 0);
    }
}

TEST_F(Fighter35, TheHeldStanceLasts16FramesReleasedAnd76Held) {
    KitFighter k = fighter35();
    for (int n = 18; n < 21; ++n)
        k.banks[2][size_t(n)].loop_to = 0;
    load(k);
    const uint16_t punches[3] = {0x100, 0x200, 0x400};
    for (uint8_t s = 0; s < 3; ++s) {
        for (int held = 0; held < 2; ++held) {
            SCOPED_TRACE(testing::Message() << "strength " << int(s) << (held ? " held" : " released"));
            start_move(7, 4, s);
            step();
            // Another punch held counts as released.
            v()->held_for_moves = held ? punches[s] : punches[(s + 1) % 3];
            int frames = 0;
            while (v()->state[3] == 1 && frames < 200) {
                step();
                ++frames;
            }
            EXPECT_EQ(frames, held ? 76 : 16);
            EXPECT_EQ(v()->frame_model, 221u + s);
        }
    }
}

// Super 5's grab test at level 2 (step 4, cue 1): a connected strike holds the opponent and goes
// on to the grab, else the finish; at the grab's cue entry 56.
TEST_F(Fighter35, TheStrikeGrabsOnlyWhatItConnectedWith) {
    KitFighter k = fighter35();
    k.hits.resize(60, k.hits[1]);
    cue_frames(k, 33, {1, 0, 0});
    cue_frames(k, 34, {0, 0, 1, 0});
    load(k);
    for (int connected = 0; connected < 2; ++connected) {
        SCOPED_TRACE(connected);
        start_move(8, 5, 2, 4);
        anim_set_fighter(f35(), 2, 33);
        v()->connected = uint8_t(connected);
        fighter(1)->juggle_count = 3;
        step();
        if (!connected) {
            EXPECT_EQ(v()->state[3], 6);
            continue;
        }
        EXPECT_EQ(v()->state[3], 5);
        EXPECT_EQ(v()->frame_model, 234u);
        EXPECT_EQ(fighter(1)->juggle_count, 0);
        fighter(1)->hit = nullptr;
        for (int i = 0; i < 5 && v()->state[3] == 5; ++i)
            step();
        EXPECT_EQ(v()->state[3], 7);
        EXPECT_EQ(fighter(1)->hit, hit_data_row(f35(), 56));
    }
}

TEST_F(Fighter35, TheIntroByOpponentAndTheWalkAgainstFighter4EndsAtItsSidesPlace) {
    struct Case {
        int opponent;
        int winner;
        uint32_t bank, first; // the first animation; bank 9: standing at once
    };
    const Case cases[] = {{12, 0, 0, 36}, {12, 1, 9, 0}, {4, 0, 2, 0},
                          {4, 1, 2, 0},   {39, 0, 0, 0}, {39, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "against " << c.opponent << (c.winner ? ", winner side" : ""));
        load(fighter35(), c.opponent);
        fighter_set_levels(f35(), 1, 7, 1, 0);
        game()->winner_side = c.winner ? int8_t(v()->side) : int8_t(-1);
        fighter35_intro_pose(f35());
        if (c.bank == 9) {
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
            continue;
        }
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->animation_bank, c.bank);
        EXPECT_EQ(v()->animation_number, c.first);
    }
    // Against fighter 4 the walk ends in the taunt's pose at -100 or 100 by side, whatever it
    // walked, and then stands.
    KitFighter k = fighter35();
    mark_frames(k, 0, 0, 1);
    k.banks[2][0].loop_to = 0;
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        obj_fighter_reset(0);
        obj_fighter_reset(1);
        kit_load_fighter(side, k);
        kit_load_fighter(1 - side, kit_fighter_standard(4));
        kit_use_module(35);
        Fighter* me = record(side);
        FighterView* f = view(me);
        fighter_set_levels(me, 1, 7, 1, 0);
        f->in_intro = 1;
        f->faces_right = uint8_t(side == 0);
        f->x_fixed = side == 0 ? -0x300000 : 0x300000;
        game()->winner_side = -1;
        game()->intros_held = 0;
        int frames = 0;
        int32_t at_pose = 0;
        while (f->in_intro && frames < 1000) {
            fighter35_intro_pose(me);
            if (f->state[3] == 3 && at_pose == 0) at_pose = f->x_fixed;
            ++frames;
        }
        EXPECT_EQ(at_pose, side == 0 ? -0x640000 : 0x640000);
        EXPECT_EQ(f->effect_mark, 0);
        EXPECT_EQ(memcmp(f->state, "\x01\x00\x00\x00", 4), 0);
    }
}

// The win pose waits for the first frame with a cue and then holds for the cue's value.
TEST_F(Fighter35, TheWinPoseHoldsForItsFirstCuesValue) {
    KitFighter k = fighter35();
    for (int n : {44, 45}) {
        KitAnimation a;
        a.frames.assign(8, KitFrame{});
        for (KitFrame& f : a.frames)
            f.duration = 1;
        a.frames[2].cue = uint8_t(n == 44 ? 5 : 9);
        if (k.banks[0].size() <= size_t(n)) k.banks[0].resize(size_t(n) + 1, a);
        k.banks[0][size_t(n)] = a;
    }
    load(k);
    struct Case {
        uint8_t draw;
        uint32_t animation;
        int wait;
    };
    for (const Case& c : {Case{0, 44, 5}, Case{7, 45, 9}, Case{16, 47, -1}}) {
        SCOPED_TRACE(int(c.draw));
        fighter_set_levels(f35(), 1, 4, 0, 2);
        v()->win_pose_draw = c.draw;
        fighter35_win_pose(f35());
        EXPECT_EQ(v()->animation_number, c.animation) << "the table's last entry past its 16";
        if (c.wait < 0) continue;
        int frames = 0;
        while (v()->state[3] == 3 && frames < 20) {
            fighter35_win_pose(f35());
            ++frames;
        }
        EXPECT_EQ(frames, 2) << "to the cue";
        EXPECT_EQ(v()->action_timer, c.wait);
        game()->poses_ended = 0;
        for (int i = 0; i < c.wait; ++i)
            fighter35_win_pose(f35());
        EXPECT_EQ(game()->poses_ended, 0);
        fighter35_win_pose(f35());
        EXPECT_EQ(game()->poses_ended & 1, 1) << "the pose's end marked after the wait";
    }
}

// The part object of kind 100 made at setup shows object animation byte 18 of the fighter's
// frame: hidden at 0, a new picture started, the same one stepped (not during the owner's hold
// freeze); 7 and up in draw group 2 with blend destination 5. It holds during a super flash and
// frees itself when another team member comes in.
TEST_F(Fighter35, ThePartPictureFollowsTheFramesPictureByte) {
    KitFighter k = fighter35();
    KitAnimation& a = k.banks[2][0];
    a.frames.assign(5, KitFrame{});
    const uint8_t pictures[5] = {0, 3, 3, 8, 8};
    for (size_t i = 0; i < 5; ++i) {
        a.frames[i].duration = 1;
        a.frames[i].tail[6] = pictures[i];
    }
    load(k);
    obj_pool_init();
    fighter35_setup(f35());
    Object* part = first_object();
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(view(part)->routine, PART_KIND);
    v()->draw_group = 4;
    anim_set_fighter(f35(), 2, 0);
    struct Row {
        uint8_t active, shown, group, blend;
    };
    std::vector<Row> rows;
    for (int i = 0; i < 5; ++i) {
        kit_module_run_kind(part);
        const ObjectView* o = view(part);
        rows.push_back(Row{o->active, o->option_row, o->draw_group, o->blend_destination});
        anim_step_fighter(f35());
    }
    const Row expected[5] = {{0, 0, 4, 1}, {1, 3, 4, 1}, {1, 3, 4, 1}, {1, 8, 2, 5}, {1, 8, 2, 5}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[size_t(i)].active, expected[i].active);
        EXPECT_EQ(rows[size_t(i)].shown, expected[i].shown);
        EXPECT_EQ(rows[size_t(i)].group, expected[i].group);
        EXPECT_EQ(rows[size_t(i)].blend, expected[i].blend);
    }
    // The same picture steps its animation, unless the owner is held; a flash holds it all.
    const uint16_t frame_timer = view(part)->frame_timer;
    v()->hold_freeze = 1;
    kit_module_run_kind(part);
    EXPECT_EQ(view(part)->frame_timer, frame_timer);
    v()->hold_freeze = 0;
    fighter(1)->super_flash = 1;
    const int32_t x = view(part)->place_x;
    v()->x_fixed += 0x100000;
    kit_module_run_kind(part);
    EXPECT_EQ(view(part)->place_x, x) << "held during a flash";
    fighter(1)->super_flash = 0;
    kit_module_run_kind(part);
    EXPECT_NE(view(part)->place_x, x);
    v()->character = 12;
    kit_module_run_kind(part);
    EXPECT_EQ(first_object(), nullptr) << "freed on the team change";
}

TEST_F(Fighter35, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t airborne, projectiles;
        uint16_t meter;
        int answer;
    };
    const Case cases[] = {{0, 1, 1, 0, 1},   {1, 0, 1, 0, 1}, {2, 1, 0, 0, 1},   {3, 0, 0, 0, 1},
                          {4, 0, 0, 0, 1},   {5, 0, 0, 0, 0}, {5, 0, 0, 56, 1},  {6, 0, 0, 55, 0},
                          {6, 0, 0, 168, 1}, {7, 1, 1, 0, 1}, {8, 0, 0, 168, 0}, {9, 0, 0, 168, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move);
        v()->move_number = c.move;
        v()->airborne = c.airborne;
        v()->projectiles = c.projectiles;
        v()->meter = c.meter;
        v()->groove = 0;
        v()->attack_strength = 0;
        v()->attacking = 1;
        EXPECT_EQ(fighter35_cpu_move_ready(f35()), c.answer);
        if (c.move == 7) {
            EXPECT_EQ(v()->attacking, 0) << "the taunt clears the attack";
        }
    }
}

// Bounds: a move number past the directory (0-8) and a step past a move run nothing; a shot
// number past its speeds takes the last; each logged once.
TEST_F(Fighter35, ItsTablesAreBoundedAndLoggedOnce) {
    LogWatch log("fighter 35");
    const uint16_t kept = random_pair();
    for (int i = 0; i < 2; ++i) {
        start_move(7, 9, 0);
        const uint32_t model = v()->frame_model;
        step();
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x07\x00", 4), 0);
        EXPECT_EQ(v()->frame_model, model);
        start_move(7, 3, 0, 7);
        step();
        EXPECT_EQ(v()->state[3], 7);
    }
    EXPECT_EQ(log.count("fighter 35's moves has no entry 9"), 1);
    EXPECT_EQ(log.count("fighter 35's move 3 has no entry 7"), 1);
    for (int i = 0; i < 2; ++i) {
        obj_shot_pool_init();
        v()->attack_strength = 3;
        v()->faces_right = 0;
        fighter35_spawn_shot(f35(), nullptr);
        Fighter* shot = shots(SHOT_KIND)[0];
        run_shot(shot);
        EXPECT_EQ(view(shot)->number, 3);
        EXPECT_EQ(view(shot)->speed_x, -0x80000) << "the heavy one's, turned for an owner facing left";
        EXPECT_EQ(view(shot)->speed_y, 0x50000);
    }
    EXPECT_EQ(log.count("fighter 35's shot speeds has no entry 3"), 1);
    EXPECT_EQ(draws_since(kept), 0) << "fighter 35 draws nothing";
}

// Super 6's motion ends with move 3's: with the gauge the super comes first.
TEST(Fighter35Commands, TheSurgeIsCheckedBeforeTheCatchingStanceItsMotionContains) {
    struct Case {
        const char* name;
        const char* motion;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    const Case cases[] = {
        {"super 6 with a level's gauge", "d df f d df+P", 56, 8, 6},
        {"the stance without it", "d df f d df+P", 0, 7, 3},
        {"super 5 with a level's gauge", "d db b d db+P", 56, 8, 5},
        {"the dash", "b db d df f+K", 0, 7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KitStartedMove started = kit_module_motion_starts(fighter35(), c.motion, c.meter, 40);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    kit_reset();
}

TEST(Fighter35Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter35(), 168);
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("d db b+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d df f+P", 1), kit_motion("n", 1, 40), kit_motion("d df f d df+P", 1)});
    const KitChecks checks = kit_fight_checks(script, 240, 60, 150);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace
