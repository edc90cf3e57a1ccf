// Whole rounds of the written modules through battle mode: fighter 2 against fighter 22 (two
// humans) and fighter 6 against a computer fighter 6. Each round runs the modules' intros, their
// moves, a super whose hits knock the opponent out, the win and knocked-out poses and battle
// mode's end of the round; the determinism check runs it twice and through a save in the super.
#include "game/effects/matchobj.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/tests/hit_fixture.h"
#include "game/fighters/tests/sound_cues.h"
#include "game/testkit/kit_cpu.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module.h"
#include "runtime/game.h"
#include <initializer_list>

namespace {

enum : int { ROUND_FRAMES_CAP = 1500, LOW_HEALTH = 50 };

// The bank 0 animations the intros, the win poses and the lose pose wait on: they end.
const int ENDING_POSES[] = {36, 42, 43, 44, 45, 46, 47, 48, 49, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90};

KitAnimation ending_animation(int frames, int duration, uint16_t model) {
    KitAnimation a;
    a.frames.resize(size_t(frames));
    for (KitFrame& f : a.frames) {
        f.duration = uint8_t(duration);
        f.model = model;
        f.hurt_set = 1;
    }
    return a;
}

// A hittable fighter whose attacks knock out (the hit fixture's boxer), with bank 0's poses
// ending (a cue on the second frame, a mark on the third) and 50 special animations of eight
// frames of 2 that end, cued 1 and 2 on the second and fourth frames and again 1 on the sixth;
// those of the super that knocks out attack from the fourth frame on. 16 object and boxed
// animations.
KitFighter round_fighter(int character, std::initializer_list<int> attacking = {}) {
    KitFighter k = knockout_boxer(character);
    while (k.models.size() < 100)
        k.models.push_back(k.models[0]);
    while (k.banks[0].size() < 91) {
        KitAnimation a = k.banks[0][0];
        for (KitFrame& f : a.frames)
            f.model = uint16_t(k.banks[0].size());
        k.banks[0].push_back(a);
    }
    for (int n : ENDING_POSES) {
        KitAnimation a = ending_animation(4, 4, uint16_t(n));
        a.frames[1].cue = 1;
        a.frames[2].mark = 1;
        k.banks[0][size_t(n)] = a;
    }
    k.banks[2].clear();
    for (int n = 0; n < 50; ++n) {
        KitAnimation a = ending_animation(8, 2, 0);
        a.frames[1].cue = 1;
        a.frames[3].cue = 2;
        a.frames[5].cue = 1;
        k.banks[2].push_back(a);
    }
    for (int n : attacking)
        for (int i = 3; i < 7; ++i)
            k.banks[2][size_t(n)].frames[size_t(i)].attack = 1;
    k.object_animations.assign(16, ending_animation(2, 2, 0));
    k.boxed_animations = k.object_animations;
    return k;
}

// What a round showed, frame by frame.
struct RoundSeen {
    int intro_animation[2] = {-1, -1}; // the first bank 0 animation of each side's intro
    int intro_frames[2] = {0, 0};
    int moves[2][16] = {};      // frames in the special state by move number
    int first_super_frame = -1; // of side 0, counted from the fight's first frame
    int knocked_out = -1;
    int win_pose = 0, knocked_out_pose = 0, poses_ended = 0;
    int frames = 0;
};
RoundSeen g_seen;

FighterView* side_view(int side) {
    return view(reinterpret_cast<Fighter*>(gmem_fighter(side)));
}

// The match's start as the game makes it (the harness enters battle mode without it): no
// side won a round yet, so every fighter plays its intro.
void no_winner_yet(void) {
    view(game_state())->winner_side = -1;
}

// Before each frame of entering the fight: the script's own rule, then the intros as they run.
void watch_intros(void) {
    no_winner_yet();
    for (int side = 0; side < 2; ++side) {
        const FighterView* f = side_view(side);
        if (f->state[0] != 1 || f->state[1] != 7 || f->state[2] != 1) continue;
        ++g_seen.intro_frames[side];
        if (g_seen.intro_animation[side] < 0 && f->animation_bank == 0)
            g_seen.intro_animation[side] = int(f->animation_number);
    }
}

// The fighters start within reach; side 0 gets a super's gauge; once side 0's super runs, the
// opponent's health is brought low so that the super's hits knock it out (a rule on game
// memory alone, so that a loaded state goes on the same).
void before_round_frame(int frame) {
    FighterView* a = side_view(0);
    FighterView* b = side_view(1);
    if (frame == 0) {
        a->x_fixed = -24 * 0x10000;
        b->x_fixed = 24 * 0x10000;
        a->meter = 120;
        a->health = b->health; // the harness leaves side 0 at 0
    }
    if (a->state[1] == 0 && a->state[2] == 8 && b->health > LOW_HEALTH) b->health = LOW_HEALTH;
}

// Runs a round to battle mode's end of it, noting what it showed.
RoundSeen run_round(const KitFightScript& script) {
    g_seen = RoundSeen{};
    kit_reset();
    script.before_fight();
    KitFightOptions options = script.options;
    options.entering_frame = watch_intros;
    KitFight fight(script.fighters[0], script.fighters[1], options);
    EXPECT_EQ(fight.ready(), 1);
    if (!fight.ready()) return g_seen;
    fight.press(0, script.words[0]);
    fight.press(1, script.words[1]);
    GameStateView* g = view(game_state());
    int frame = 0;
    for (; frame < ROUND_FRAMES_CAP && g->phase[0] >= 4; ++frame) {
        script.before_frame(frame);
        fight.run(1);
        for (int side = 0; side < 2; ++side) {
            const FighterView* f = fight.fighter(side);
            if (f->state[1] == 0 && (f->state[2] == 7 || f->state[2] == 8) && f->move_number < 16)
                ++g_seen.moves[side][f->move_number];
        }
        const FighterView* a = fight.fighter(0);
        const FighterView* b = fight.fighter(1);
        if (a->state[1] == 0 && a->state[2] == 8 && g_seen.first_super_frame < 0)
            g_seen.first_super_frame = frame;
        if (b->health < 0 && g_seen.knocked_out < 0) g_seen.knocked_out = frame;
        if (g_seen.knocked_out >= 0) {
            g_seen.win_pose |= a->state[1] == 4;
            g_seen.knocked_out_pose |= b->state[1] == 6;
            g_seen.poses_ended |= g->poses_ended;
        }
    }
    g_seen.frames = frame;
    kit_reset();
    return g_seen;
}

// intro_0, intro_1: the first intro animation of each side.
RoundSeen expect_whole_round(const KitFightScript& script, int intro_0, int intro_1, int super_move) {
    const RoundSeen seen = run_round(script);
    EXPECT_EQ(seen.intro_animation[0], intro_0) << "side 0's intro";
    EXPECT_EQ(seen.intro_animation[1], intro_1) << "side 1's intro";
    EXPECT_GT(seen.intro_frames[0], 4);
    EXPECT_GT(seen.intro_frames[1], 4);
    EXPECT_GT(seen.moves[0][super_move], 10) << "side 0's super ran its steps";
    EXPECT_GE(seen.knocked_out, seen.first_super_frame) << "the super's hits knocked out";
    if (seen.first_super_frame < 0) {
        ADD_FAILURE() << "no super";
        return seen;
    }
    EXPECT_EQ(seen.win_pose, 1) << "the winner's pose (1, 4)";
    EXPECT_EQ(seen.knocked_out_pose, 1) << "the loser lies knocked out (1, 6)";
    EXPECT_EQ(seen.poses_ended, 3) << "both sides marked their poses' end";
    EXPECT_LT(seen.frames, ROUND_FRAMES_CAP) << "battle mode left the round";
    // The save in the super, a few frames after it began (its hits and flash in flight).
    const int save = seen.first_super_frame + 6;
    const KitChecks checks = kit_fight_checks(script, seen.frames, save, seen.frames - save);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
    return seen;
}

// A round's script: both sides play their modules; the knocked-out fighter falls and lies.
KitFightScript round_script(const KitFighter& side0, const KitFighter& side1) {
    KitFightScript script;
    script.fighters[0] = side0;
    script.fighters[1] = side1;
    script.before_frame = before_round_frame;
    script.before_fight = put_launch_row;
    script.options.entering_frame = no_winner_yet;
    script.options.module[0] = script.options.module[1] = 1;
    return script;
}

TEST(ModuleRound, Fighter2AgainstFighter22IntrosMovesASuperKnockOutAndPoses) {
    KitFightScript script = round_script(round_fighter(2, {34}), round_fighter(22)); // super 3 at level 0
    // Side 0: the shot (move 2), then super 3 from its command with the light kick (level 0).
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("b db d df+P", 1), kit_motion("n", 1, 30),
                       kit_motion("d df f d df+K", 1)});
    // Side 1 (facing left): its projectile (move 0).
    kit_script_append(script, 1, {kit_motion("n", 0, 6), kit_motion("qcf+P", 0)});
    // Fighter 2 plays variant 4 (animation 88) against 22; fighter 22 a human's variant 0.
    const RoundSeen seen = expect_whole_round(script, 88, 36, 3);
    EXPECT_GT(seen.moves[0][2], 0) << "fighter 2's shot";
    EXPECT_GT(seen.moves[1][0], 0) << "fighter 22's projectile";
}

// The computer's script: the taunt (move 2, which slot 6 allows on the ground), then waits.
const char* const TAUNTER = R"(
    base 0
      plan 1
      special 0x0820
      action 0 40
      command 1
)";

TEST(ModuleRound, Fighter6AgainstAComputerFighter6IntrosMovesASuperKnockOutAndPoses) {
    KitFighter six = round_fighter(6, {33, 36}); // super 4's two rides at level 0
    const KitCpu cpu = kit_cpu_assemble(TAUNTER);
    ASSERT_EQ(cpu.error, "");
    six.computer = cpu.tables; // the same files on both sides; the human side ignores them
    KitFightScript script = round_script(six, six);
    script.options.computer[1] = 1;
    // Side 0: the rush (move 0) from its charge, then super 4 from its charge.
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("charge b f+P", 1), kit_motion("n", 1, 40),
                       kit_motion("charge b f b f+P", 1)});
    // Both fighter 6's play their intro (0, 36), the human's and the computer's.
    const RoundSeen seen = expect_whole_round(script, 36, 36, 4);
    EXPECT_GT(seen.moves[0][0], 0) << "the rush";
    EXPECT_GT(seen.moves[1][2], 0) << "the computer's taunt";
}

// Fighter 22's computer script: the taunt (move 6, which its slot 6 always allows), then waits.
const char* const TAUNTER_22 = R"(
    base 0
      plan 1
      special 0x0860
      action 0 40
      command 1
)";

TEST(ModuleRound, Fighter11AgainstAComputerFighter22IntrosMovesASuperKnockOutAndPoses) {
    KitFighter twenty_two = round_fighter(22);
    const KitCpu cpu = kit_cpu_assemble(TAUNTER_22);
    ASSERT_EQ(cpu.error, "");
    twenty_two.computer = cpu.tables;
    KitFighter eleven = round_fighter(11, {33});    // super 7 at level 0
    eleven.banks[2].resize(90, eleven.banks[2][0]); // the standing wave's animations 60-65
    KitFightScript script = round_script(eleven, twenty_two);
    script.options.computer[1] = 1;
    // Side 0: the standing wave (move 10), then super 7 (the slide) with the light kick.
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcf+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d db b d db+K", 1)});
    // Fighter 11 plays its plain intro (36); fighter 22 a computer's (80).
    const RoundSeen seen = expect_whole_round(script, 36, 80, 7);
    EXPECT_GT(seen.moves[0][10], 0) << "fighter 11's standing wave";
    EXPECT_GT(seen.moves[1][6], 0) << "the computer's taunt";
}

// Fighter 47 for a round: its rope tips (hit rows 62-64, the knock-out row's damage) reach 24
// either way, the catch's rows up to 67 exist, 70 special animations, and its intro's landing
// animation (bank 0's 17) ends.
KitFighter rope_fighter(void) {
    KitFighter k = round_fighter(47);
    k.hits.resize(68, k.hits[1]);
    for (int n : {62, 63, 64}) {
        k.hits[size_t(n)].dx = k.hits[size_t(n)].dy = 0;
        k.hits[size_t(n)].half_width = 24;
        k.hits[size_t(n)].half_height = 80;
    }
    k.banks[2].resize(70, k.banks[2][0]);
    k.banks[0][17] = k.banks[0][36];
    return k;
}

TEST(ModuleRound, Fighter47AgainstFighter22CatchesWithItsRopeAndKnocksOut) {
    KitFightScript script = round_script(rope_fighter(), round_fighter(22));
    // Side 0: super 0, the rope, from its command with the light punch (level 0).
    kit_script_append(script, 0, {kit_motion("n", 1, 20), kit_motion("d df f d df+P", 1)});
    kit_script_append(script, 1, {kit_motion("n", 0, 6)});
    const RoundSeen seen = expect_whole_round(script, 36, 36, 0);
    // Through a save in the catch (its first part waits 32 frames once the tip has caught).
    const int save = seen.first_super_frame + 24;
    const KitChecks checks = kit_fight_checks(script, seen.frames, save, seen.frames - save);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

// The round's clock runs out at frame 160 (what battle mode's clock does at its end) with
// fighter 47 (side 1) behind on health, so that it loses at time over and plays its own lose
// pose.
void time_over_at_160(int frame) {
    before_round_frame(frame);
    if (frame != 160) return;
    GameStateView* g = view(game_state());
    g->time_up = 1;
    g->controls_frozen = 1;
    g->round_time = 0;
    g->clock_frames = 0;
    side_view(1)->health = int16_t(side_view(0)->health - 10);
}

TEST(ModuleRound, Fighter47LosingToFighter6AtTimeOverPlaysItsOwnLosePoseToItsEnd) {
    KitFightScript script = round_script(round_fighter(6), rope_fighter());
    script.before_frame = time_over_at_160;
    kit_script_append(script, 0, {kit_motion("n", 1, 6)});
    kit_script_append(script, 1, {kit_motion("n", 0, 6)});
    g_seen = RoundSeen{};
    kit_reset();
    script.before_fight();
    KitFightOptions options = script.options;
    options.entering_frame = watch_intros;
    KitFight fight(script.fighters[0], script.fighters[1], options);
    ASSERT_EQ(fight.ready(), 1);
    GameStateView* g = view(game_state());
    int frame = 0, lost = 0, bomb_step = 0, ended = 0;
    for (; frame < ROUND_FRAMES_CAP && g->phase[0] >= 4; ++frame) {
        script.before_frame(frame);
        fight.run(1);
        const FighterView* f = fight.fighter(1);
        lost |= f->state[0] == 1 && f->state[1] == 5;
        if (lost) bomb_step = f->fighter47_step > bomb_step ? f->fighter47_step : bomb_step;
        ended |= g->poses_ended & 2;
    }
    kit_reset();
    EXPECT_EQ(lost, 1) << "fighter 47 lost at time over (1, 5)";
    EXPECT_GE(bomb_step, 1) << "its lose pose made its bomb";
    EXPECT_NE(ended, 0) << "its lose pose marked its end";
    EXPECT_LT(frame, ROUND_FRAMES_CAP) << "battle mode left the round";
    const KitChecks checks = kit_fight_checks(script, frame, 200, frame - 200);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace

namespace {

// Fighter 18 against fighter 22 (two humans): 18's answering intro to 22 (animation 80) and 22's
// to 18 (its variant 2, animation 81), 18's low rush, then its leaping kick super (move 6, the
// leap's animation 24 attacking) that knocks out.
TEST(ModuleRound, Fighter18AgainstFighter22IntrosMovesASuperKnockOutAndPoses) {
    KitFightScript script = round_script(round_fighter(18, {24}), round_fighter(22));
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("d db b+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d df f d df+K", 1)});
    const RoundSeen seen = expect_whole_round(script, 80, 81, 6);
    EXPECT_GT(seen.moves[0][1], 0) << "fighter 18's low rush";
}

} // namespace

namespace {

// Fighter 10 against fighter 22 (two humans): each answers the other's intro, 10's sparks on
// 22's signal (22 plays its answer to 10 from the standing pose); 10's ride-on punch, then its
// kick super (move 6, the launch's and the rebound's animations 11 and 14 attacking) that knocks
// out.
TEST(ModuleRound, Fighter10AgainstFighter22IntrosToTheirSignalMovesASuperKnockOutAndPoses) {
    KitFightScript script = round_script(round_fighter(10, {11, 14}), round_fighter(22));
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("f d df+P", 1), kit_motion("n", 1, 40),
                       kit_motion("charge b f b f+K", 1)});
    const RoundSeen seen = expect_whole_round(script, 81, 0, 6);
    EXPECT_GT(seen.moves[0][9], 0) << "fighter 10's ride-on punch";
}

} // namespace

namespace {

// Fighter 26 against a computer fighter 6: 26's ordinary intro, its kick grab, then its landing
// grab super (move 10, the leap's animation 52 attacking) that knocks out; the computer taunts.
TEST(ModuleRound, Fighter26AgainstAComputerFighter6IntrosMovesASuperKnockOutAndPoses) {
    KitFighter six = round_fighter(6);
    const KitCpu cpu = kit_cpu_assemble(TAUNTER);
    ASSERT_EQ(cpu.error, "");
    six.computer = cpu.tables;
    KitFighter k = round_fighter(26); // its moves reach animation 80 of bank 2
    while (k.banks[2].size() < 81)
        k.banks[2].push_back(k.banks[2][0]);
    for (int i = 3; i < 7; ++i)
        k.banks[2][52].frames[size_t(i)].attack = 1;
    KitFightScript script = round_script(k, six);
    script.options.computer[1] = 1;
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("f d df+K", 1), kit_motion("n", 1, 40),
                       kit_motion("d df f d df+P", 1)});
    const RoundSeen seen = expect_whole_round(script, 36, 36, 10);
    EXPECT_GT(seen.moves[0][9], 0) << "fighter 26's kick grab";
    EXPECT_GT(seen.moves[1][2], 0) << "the computer's taunt";
}

// Fighter 2's computer script: its shot (move 2), then waits.
const char* const SHOOTER_2 = R"(
    base 0
      plan 1
      special 0x0820
      action 0 40
      command 1
)";

// Once fighter 4 (side 0) is in its rotation grab the opponent's health is brought low, so that
// the grab's slam knocks it out (a rule on game memory alone).
void low_in_the_grab(int frame) {
    before_round_frame(frame);
    FighterView* a = side_view(0);
    FighterView* b = side_view(1);
    if (a->state[1] == 0 && a->state[2] == 7 && a->move_number == 1 && b->health > LOW_HEALTH)
        b->health = LOW_HEALTH;
}

TEST(ModuleRound, Fighter4AgainstAComputerFighter2KnocksOutWithItsRotationGrab) {
    KitFighter four = round_fighter(4);
    four.hits.resize(110, four.hits[1]); // the grabs' ranges and throw hits
    KitFighter two = round_fighter(2);
    const KitCpu cpu = kit_cpu_assemble(SHOOTER_2);
    ASSERT_EQ(cpu.error, "");
    two.computer = cpu.tables;
    KitFightScript script = round_script(four, two);
    script.options.computer[1] = 1;
    script.before_frame = low_in_the_grab;
    // Side 0: the rotation grab (move 1) from the kit's circle and a punch.
    kit_script_append(script, 0, {kit_motion("n", 1, 4), kit_motion("360+P", 1)});
    const RoundSeen seen = run_round(script);
    EXPECT_EQ(seen.intro_animation[0], 36) << "fighter 4's plain intro";
    EXPECT_GT(seen.intro_frames[0], 4);
    EXPECT_GT(seen.moves[0][1], 10) << "the rotation grab ran its steps";
    EXPECT_GE(seen.knocked_out, 0) << "its slam knocked out";
    EXPECT_EQ(seen.win_pose, 1);
    EXPECT_EQ(seen.knocked_out_pose, 1);
    EXPECT_EQ(seen.poses_ended, 3);
    ASSERT_LT(seen.frames, ROUND_FRAMES_CAP) << "battle mode left the round";
    const int save = seen.knocked_out - 8; // in the grab
    const KitChecks checks = kit_fight_checks(script, seen.frames, save, seen.frames - save);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace

// ---------------------------------------------------------------- fighters 13, 15, 0, 1, 9 and 34

namespace {

// Fighter 13 (side 0) against fighter 15, both teleporting through the steps they share; side
// 0's dashing leap (super 7, its level-0 animation 28 attacking, leaping at its bit-7 cue)
// knocks out.
TEST(ModuleRound, Fighter13AgainstFighter15TeleportsASuperKnockOutAndPoses) {
    KitFighter thirteen = round_fighter(13, {28});
    thirteen.banks[2][28].frames[6].cue = 0x80;
    KitFightScript script = round_script(thirteen, round_fighter(15));
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("f d df+PP", 1), kit_motion("n", 1, 100),
                       kit_motion("d df f d df+P", 1)});
    kit_script_append(
        script, 1,
        {kit_motion("n", 0, 6), kit_motion("f d df+PP", 0), kit_motion("n", 0, 30), kit_motion("qcf+P", 0)});
    const RoundSeen seen = expect_whole_round(script, 36, 36, 7);
    EXPECT_GT(seen.moves[0][8], 0) << "fighter 13's teleport";
    EXPECT_GT(seen.moves[1][12], 0) << "fighter 15's teleport";
}

// Fighter 1 (side 0) against fighter 2: its shot, then its dashing leap (super 5, its level-0
// animation 26 attacking, leaping at its bit-7 cue) knocks out.
TEST(ModuleRound, Fighter1AgainstFighter2IntrosMovesASuperKnockOutAndPoses) {
    KitFighter one = round_fighter(1, {26});
    one.banks[2][26].frames[6].cue = 0x80;
    KitFightScript script = round_script(one, round_fighter(2));
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcf+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d df f d df+P", 1)});
    const RoundSeen seen = expect_whole_round(script, 36, 36, 5);
    EXPECT_GT(seen.moves[0][1], 0) << "fighter 1's shot";
}

// The computer's script for fighter 9: its taunt (move 4), then waits.
const char* const FIGHTER9_TAUNTER = R"(
    base 0
      plan 1
      special 0x0840
      action 0 40
      command 1
)";

// Fighter 0 (side 0) against a computer fighter 9, each with its intro against the other: fighter
// 0's shot, then its hanging super (5, attacking in its level-0 hang and fall) knocks out.
TEST(ModuleRound, Fighter0AgainstAComputerFighter9IntrosMovesASuperKnockOutAndPoses) {
    KitFighter nine = round_fighter(9);
    const KitCpu cpu = kit_cpu_assemble(FIGHTER9_TAUNTER);
    ASSERT_EQ(cpu.error, "");
    nine.computer = cpu.tables;
    KitFightScript script = round_script(round_fighter(0, {22, 25}), nine);
    script.options.computer[1] = 1;
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcf+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d db b d db+K", 1)});
    const RoundSeen seen = expect_whole_round(script, 82, 81, 5);
    EXPECT_GT(seen.moves[0][1], 0) << "fighter 0's shot";
    EXPECT_GT(seen.moves[1][4], 0) << "the computer's taunt";
}

// Fighter 34 (side 0) against a computer fighter 22: its projectile, then its stepping
// combination (super 4, attacking in its level-0 steps and leap) knocks out.
TEST(ModuleRound, Fighter34AgainstAComputerFighter22IntrosMovesASuperKnockOutAndPoses) {
    KitFighter twenty_two = round_fighter(22);
    const KitCpu cpu = kit_cpu_assemble(TAUNTER_22);
    ASSERT_EQ(cpu.error, "");
    twenty_two.computer = cpu.tables;
    KitFightScript script = round_script(round_fighter(34, {37, 43}), twenty_two);
    script.options.computer[1] = 1;
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("b db d df+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d df f df d db+P", 1)});
    const RoundSeen seen = expect_whole_round(script, 81, 80, 4); // fighter 22 has its own intro against 34
    EXPECT_GT(seen.moves[0][1], 0) << "fighter 34's projectile";
    EXPECT_GT(seen.moves[1][6], 0) << "the computer's taunt";
}

// The top super's round: side 0 gets the top gauge, the fighters start out of the normals' reach
// and within the dash's.
void before_top_super_frame(int frame) {
    before_round_frame(frame);
    if (frame == 0) {
        side_view(0)->meter = 168;
        side_view(0)->x_fixed = -60 * 0x10000;
        side_view(1)->x_fixed = 60 * 0x10000;
    }
}

// Fighter 13's top super (move 11) against fighter 15, through its five presses: the dash grabs
// with throw entry 83 (reaching 30 ahead), the finish's hits (entries 89 and 90) bring the
// opponent down, and the held grab's end knocks out into the win pose's last step; twice and
// through a save in the finish.
TEST(ModuleRound, Fighter13sTopSuperGrabsFinishesAndKnocksOutFighter15) {
    KitFighter thirteen = round_fighter(13);
    thirteen.hits.resize(91, thirteen.hits[1]);
    KitHit grab{};
    grab.dx = -30;
    grab.dy = 40;
    grab.half_width = 30;
    grab.half_height = 40;
    grab.damage = 2;
    thirteen.hits[83] = grab;
    for (KitAnimation& a : thirteen.banks[3]) // short normals: each press meets the check standing
        for (KitFrame& f : a.frames)
            f.duration = 1;
    KitFightScript script = round_script(thirteen, round_fighter(15));
    script.before_frame = before_top_super_frame;
    // Light punch, light punch, forward, light kick, heavy punch, 8 frames apart.
    std::vector<uint16_t> sequence;
    const uint16_t forward = kit_motion("f", 1, 1)[0];
    for (uint16_t press : {uint16_t(0x100), uint16_t(0x100), forward, uint16_t(0x10), uint16_t(0x400)}) {
        sequence.push_back(press);
        sequence.insert(sequence.end(), 7, 0);
    }
    kit_script_append(script, 0, {kit_motion("n", 1, 4), sequence});
    const RoundSeen seen = run_round(script);
    EXPECT_GT(seen.moves[0][11], 100) << "the dash, the hold and the finish";
    ASSERT_GE(seen.first_super_frame, 0);
    EXPECT_GT(seen.knocked_out, seen.first_super_frame + 40) << "knocked out in the finish";
    EXPECT_EQ(seen.win_pose, 1);
    EXPECT_EQ(seen.knocked_out_pose, 1);
    // The finish hid both fighters (the clock held) and shows them again with the opponent
    // knocked out, which keeps the clock held: no pose marks its end, and battle mode still leaves
    // the round.
    EXPECT_EQ(seen.poses_ended, 0);
    EXPECT_LT(seen.frames, ROUND_FRAMES_CAP);
    const int save = seen.first_super_frame + 70; // in the finish's 60 frames
    const KitChecks checks = kit_fight_checks(script, seen.frames, save, seen.frames - save);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace
// ---- Fighter 35 against fighter 22: 22's projectile caught on 35's catching frames (kind 11)
// and thrown back as 35's own shot; each side's count rises and falls with its shot.

// What the round showed of the shots, frame by frame.
struct CatchSeen {
    int caught = -1;        // the first frame side 0's caught mark was set
    int thrown_back = 0;    // frames a kind-102 shot of side 0 lived
    int count_rose[2] = {}; // by how much each side's Fighter.projectiles went up, in all
    int count_fell[2] = {}; // and down
    int last_count[2] = {};
};
CatchSeen g_catch;

void before_catch_frame(int frame) {
    before_round_frame(frame);
    if (frame == 0) side_view(1)->x_fixed = 120 * 0x10000; // the shot flies a way before it arrives
    for (int side = 0; side < 2; ++side) {
        const int n = side_view(side)->projectiles, last = g_catch.last_count[side];
        g_catch.count_rose[side] += n > last ? n - last : 0;
        g_catch.count_fell[side] += n < last ? last - n : 0;
        g_catch.last_count[side] = n;
    }
    const FighterView* a = side_view(0);
    if (g_catch.caught < 0 && a->move_number == 3 && a->character_count == 1) g_catch.caught = frame;
    for (const Shot* s = obj_first_shot(SHOT_LIST_BYTE); s;
         s = static_cast<const Shot*>(view(reinterpret_cast<const Fighter*>(s))->next))
        g_catch.thrown_back += view(reinterpret_cast<const Fighter*>(s))->routine == 102;
}

TEST(ModuleRound, Fighter35CatchesFighter22sShotThrowsItBackAndKnocksOutWithItsSurge) {
    KitFighter f35 = round_fighter(35);
    // Move 3 at its light strength (animation 15): a long stance whose frames catch shots.
    KitAnimation stance = ending_animation(16, 2, 15);
    for (KitFrame& f : stance.frames)
        f.tail[1] = 11;
    stance.frames[12].cue = 3;
    f35.banks[2][15] = stance;
    // Super 6 at level 0: its flash at animation 35's mark, the drive of animation 38 from one
    // mark to the next, its frames attacking.
    f35.banks[2][35].frames[2].mark = 1;
    f35.banks[2][38].frames[1].mark = 1;
    f35.banks[2][38].frames[6].mark = 1;
    for (int i = 2; i < 7; ++i)
        f35.banks[2][38].frames[size_t(i)].attack = 1;
    KitFighter f22 = round_fighter(22);
    for (KitAnimation& a : f22.boxed_animations)
        for (KitFrame& f : a.frames)
            f.attack = 1; // the projectile's frames hit
    KitFightScript script = round_script(f35, f22);
    script.before_frame = before_catch_frame;
    // Side 0: the catching stance, then the surge's command with the light punch.
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("f d df+P", 1), kit_motion("n", 1, 80),
                       kit_motion("d df f d df+P", 1)});
    // Side 1 (facing left): its projectile once the stance has begun.
    kit_script_append(script, 1, {kit_motion("n", 0, 14), kit_motion("qcf+P", 0)});
    g_catch = CatchSeen{};
    const RoundSeen seen = expect_whole_round(script, 36, 36, 6);
    EXPECT_GT(seen.moves[0][3], 0) << "fighter 35's stance";
    EXPECT_GT(seen.moves[1][0], 0) << "fighter 22's projectile";
    g_catch = CatchSeen{};
    run_round(script);
    EXPECT_GE(g_catch.caught, 0) << "the shot was caught";
    EXPECT_GT(g_catch.thrown_back, 0) << "and thrown back as fighter 35's own";
    // Fighter 22's two projectiles (and its glow) counted and given back; fighter 35 catches
    // both, and each thrown-back shot is counted until its end.
    EXPECT_EQ(g_catch.count_rose[0], 2);
    EXPECT_EQ(g_catch.count_rose[1], 3);
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        EXPECT_EQ(g_catch.count_fell[side], g_catch.count_rose[side])
            << "every count given back at its shot's end";
        EXPECT_EQ(g_catch.last_count[side], 0);
    }
    // The same bytes through a save while the thrown-back shots fly.
    if (g_catch.caught < 0) return;
    const int save = g_catch.caught + 3;
    const KitCheck through_save = kit_fight_check_save_load(script, save, seen.frames - save);
    EXPECT_EQ(through_save.equal, 1) << through_save.report;
    kit_reset();
}

// ---- Fighter 39 against a computer fighter 2 whose shot meets the companion's dash, and
// against a computer fighter 39: the companion's knock-downs, and a team change that frees it.

// What the rounds showed of side 0's companion, frame by frame.
struct CompanionSeen {
    int clashed = 0;    // frames its action was a knock-down after a clash
    int acted = 0;      // frames it dashed on an order
    int knocked = 0;    // frames it was knocked down
    int companions = 0; // the most kind-262 records of side 0 alive at once
};
CompanionSeen g_companion;

void before_companion_frame(int frame) {
    before_round_frame(frame);
    const FighterView* a = side_view(0);
    const Fighter* companion = static_cast<const Fighter*>(a->projectile);
    if (companion) {
        const FighterView* c = view(companion);
        g_companion.acted += c->shot_picture == 3;
        g_companion.knocked += c->shot_picture == 8;
        g_companion.clashed += c->shot_picture == 8 && int8_t(c->connected) == -3;
    }
    int alive = 0;
    for (const Shot* s = obj_first_shot(SHOT_LIST_BYTE); s;
         s = static_cast<const Shot*>(view(reinterpret_cast<const Fighter*>(s))->next))
        alive += view(reinterpret_cast<const Fighter*>(s))->routine == 262 &&
                 view(reinterpret_cast<const Fighter*>(s))->object_side == 0;
    if (alive > g_companion.companions) g_companion.companions = alive;
}

// Fighter 39 for a round: move 3's animation (19) orders the companion's dash on its frames,
// super 6's (20) attacks, and its throw entries are rows of its hit data.
KitFighter round_fighter39(void) {
    KitFighter k = round_fighter(39, {20});
    k.hits.resize(80, k.hits[1]); // the throw entries its grabs and releases use
    for (KitFrame& f : k.banks[2][19].frames)
        f.tail[7] = 3;
    return k;
}

// The computer's script: its shot (move 2, on the ground with none out), then waits.
const char* const SHOOTER = R"(
    base 0
      plan 1
      special 0x0820
      action 0 20
      command 1
)";

// A fight of 420 frames through battle mode (the intros, the order, the computer's shots at
// the companion), the same bytes twice and through a save while the companion acts.
TEST(ModuleRound, Fighter39AgainstAComputerFighter2ItsCompanionActsAndTheFightRepeats) {
    KitFighter two = round_fighter(2);
    const KitCpu cpu = kit_cpu_assemble(SHOOTER);
    ASSERT_EQ(cpu.error, "");
    two.computer = cpu.tables;
    KitFightScript script = round_script(round_fighter39(), two);
    script.options.computer[1] = 1;
    script.before_frame = before_companion_frame;
    // Side 0, after its intro: the companion's dash (move 3), twice.
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 110), kit_motion("f df d db b+K", 1), kit_motion("n", 1, 90),
                       kit_motion("f df d db b+K", 1)});
    g_companion = CompanionSeen{};
    const KitCheck twice = kit_fight_check_twice(script, 420);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    EXPECT_GT(g_companion.acted, 0) << "the companion dashed on the order";
    EXPECT_EQ(g_companion.companions, 1) << "one companion all along";
    printf("companion: dashed %d, knocked down %d (after a clash %d) frames\n", g_companion.acted / 2,
           g_companion.knocked / 2, g_companion.clashed / 2);
    const KitCheck through_save = kit_fight_check_save_load(script, 130, 290);
    EXPECT_EQ(through_save.equal, 1) << through_save.report;
    kit_reset();
}

// The computer's script for fighter 39: the companion's dash (move 3, while it is free), then
// waits.
const char* const ORDERER = R"(
    base 0
      plan 1
      special 0x0830
      action 0 30
      command 1
)";

// Both sides fighter 39, the second a computer giving its companion the dash order: two
// companions, one a side, the same bytes twice and through a save.
TEST(ModuleRound, Fighter39AgainstAComputerFighter39TwoCompanionsAndTheFightRepeats) {
    KitFighter k = round_fighter39();
    const KitCpu cpu = kit_cpu_assemble(ORDERER);
    ASSERT_EQ(cpu.error, "");
    k.computer = cpu.tables; // the same files on both sides; the human side ignores them
    KitFightScript script = round_script(k, k);
    script.options.computer[1] = 1;
    script.before_frame = before_companion_frame;
    kit_script_append(script, 0, {kit_motion("n", 1, 110), kit_motion("f df d db b+K", 1)});
    g_companion = CompanionSeen{};
    const KitCheck twice = kit_fight_check_twice(script, 360);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    EXPECT_GT(g_companion.acted, 0) << "side 0's companion dashed";
    EXPECT_EQ(g_companion.companions, 1) << "side 0 has one companion";
    const KitCheck through_save = kit_fight_check_save_load(script, 150, 210);
    EXPECT_EQ(through_save.equal, 1) << through_save.report;
    kit_reset();
}

namespace {

// Fighter 24 against a computer fighter 6: from the frame after her riding shot (move 0) began
// she holds light and medium kick, dashes meanwhile (move 7, whose start resets the command
// records) and lets go for the leap (move 4: the charge kept by her own reset), then super 12,
// whose slide (cue 9 on its fourth frame, attacking from the fifth) knocks out.
TEST(ModuleRound, Fighter24AgainstAComputerFighter6KeepsAChargeThroughASpecial) {
    KitFighter her = round_fighter(24, {46});
    while (her.banks[2].size() < 62) // her recoveries go up to 61
        her.banks[2].push_back(her.banks[2][0]);
    for (int i = 2; i < 5; ++i) // the dash moves on marked frames
        her.banks[2][30].frames[size_t(i)].mark = 1;
    for (size_t i = 0; i < her.banks[2][46].frames.size(); ++i)
        her.banks[2][46].frames[i].cue = i == 1 ? 1 : i == 3 ? 9 : i == 4 ? 1 : 0;
    KitFighter six = round_fighter(6);
    const KitCpu cpu = kit_cpu_assemble(TAUNTER);
    ASSERT_EQ(cpu.error, "");
    six.computer = cpu.tables;
    KitFightScript script = round_script(her, six);
    script.options.computer[1] = 1;
    const uint16_t pair = 0x30; // light and medium kick
    std::vector<uint16_t> held(50, pair);
    for (uint16_t w : kit_motion("b d db+P", 1))
        held.push_back(uint16_t(w | pair));
    held.insert(held.end(), 40, pair);
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("f df d db b+P", 1), held, kit_motion("n", 1, 50),
                       kit_motion("d df f d df+P", 1)});
    const RoundSeen seen = expect_whole_round(script, 36, 36, 12);
    EXPECT_GT(seen.moves[0][0], 0) << "the riding shot";
    EXPECT_GT(seen.moves[0][7], 0) << "the dash";
    EXPECT_GT(seen.moves[0][4], 0) << "the leap from the kept charge";
}

} // namespace

namespace {

// Fighter 41 against fighter 2: the projectile (thrown at cue 1, its end at cue 4), then, once it
// has left the screen (the super waits for that), super 6
// at level 0 (from the flash at once to the release at cue 1, then three cued blows of the
// storm), whose blows knock out. From the fight's first frame GameState.round is 1, so
// that the win pose follows the super that ended the round (variant 3, animation 47).
int g_win_animation = -1; // side 0's win animation, once its pose chose it

void later_round_frame(int frame) {
    before_round_frame(frame);
    if (frame == 0) {
        view(game_state())->round = 1;
        g_win_animation = -1;
    }
    const FighterView* a = side_view(0);
    if (g_win_animation < 0 && a->state[1] == 4 && a->state[3] == 3)
        g_win_animation = int(a->animation_number);
}

TEST(ModuleRound, Fighter41AgainstFighter2WinsWithThePoseOfItsSuper) {
    KitFighter her = round_fighter(41, {47});
    while (her.banks[2].size() < 80) // her animations go up to 78
        her.banks[2].push_back(her.banks[2][0]);
    her.banks[2][3].frames[6].cue = 4;
    KitAnimation& storm = her.banks[2][47];
    storm.frames.resize(12, storm.frames[0]);
    for (size_t i = 0; i < storm.frames.size(); ++i) {
        storm.frames[i].cue = i == 1 || i == 3 || i == 5 || i == 7 || i == 9 ? 1 : 0;
        storm.frames[i].attack = i >= 4 && i <= 9 ? 1 : 0;
    }
    KitFightScript script = round_script(her, round_fighter(2));
    script.before_frame = later_round_frame;
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("d df f+P", 1), kit_motion("n", 1, 150),
                       kit_motion("d df f d df+P", 1)});
    const RoundSeen seen = expect_whole_round(script, 36, 36, 6);
    EXPECT_GT(seen.moves[0][0], 0) << "the projectile";
    EXPECT_EQ(g_win_animation, 47) << "the win pose of a round ended by super 6";
}

} // namespace

namespace {

// Fighter 30 against a computer fighter 22: she sends the hawk (move 3), rides it (move 6) and
// drops off with a slash, then super 9, whose own blows knock out once the hawk is back at her
// side. Beside the usual checks the round is saved while she rides, the hawk's pointer among
// what the load must give back. Fighter 22 plays TAUNTER_22 (above).
int g_ride_frame = -1; // the first frame she rides the hawk

// The image's quick sine table (zero without the console's data) as a turn of 256 sines, so that
// the hawk flies.
void launch_row_and_sines(void) {
    put_launch_row();
    kit_fill_quick_sines();
}

void ride_watch_frame(int frame) {
    before_round_frame(frame);
    if (frame == 0) g_ride_frame = -1;
    const FighterView* a = side_view(0);
    if (g_ride_frame < 0 && a->state[2] == 7 && a->move_number == 6 && a->on_hawk) g_ride_frame = frame;
}

TEST(ModuleRound, Fighter30AgainstAComputerFighter22SendsAndRidesItsHawk) {
    KitFighter her = round_fighter(30, {41});
    while (her.banks[2].size() < 64)
        her.banks[2].push_back(her.banks[2][0]);
    KitFighter other = round_fighter(22);
    const KitCpu cpu = kit_cpu_assemble(TAUNTER_22);
    ASSERT_EQ(cpu.error, "");
    other.computer = cpu.tables;
    KitFightScript script = round_script(her, other);
    script.options.computer[1] = 1;
    script.before_frame = ride_watch_frame;
    script.before_fight = launch_row_and_sines;
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("f df d db b+P", 1), kit_motion("n", 1, 200),
                       kit_motion("d db b+K", 1), kit_motion("n", 1, 80), kit_motion("n+HP", 1),
                       kit_motion("n", 1, 220), kit_motion("f df d db b df d db b+P", 1)});
    const RoundSeen seen = expect_whole_round(script, 80, 80, 9);
    EXPECT_GT(seen.moves[0][3], 0) << "the hawk sent";
    EXPECT_GT(seen.moves[0][6], 80) << "the ride";
    ASSERT_GE(g_ride_frame, 0);
    const int save = g_ride_frame + 10;
    const KitChecks riding = kit_fight_checks(script, seen.frames, save, seen.frames - save);
    EXPECT_EQ(riding.through_save.equal, 1) << riding.through_save.report;
    kit_reset();
}

} // namespace

// ---- Fighter 36 against a computer fighter 6: its stepping punch, then super 5 (the rushing
// uppercut, level 0) whose rise hits and knocks out.
namespace {

TEST(ModuleRound, Fighter36AgainstAComputerFighter6IntrosMovesASuperKnockOutAndPoses) {
    KitFighter six = round_fighter(6);
    const KitCpu cpu = kit_cpu_assemble(TAUNTER);
    ASSERT_EQ(cpu.error, "");
    six.computer = cpu.tables;
    KitFightScript script = round_script(round_fighter(36, {49}), six); // super 5 at level 0
    script.options.computer[1] = 1;
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("d df f+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d df f d df+P", 1)});
    const RoundSeen seen = expect_whole_round(script, 36, 36, 5);
    EXPECT_GT(seen.moves[0][0], 0) << "the stepping punch";
    EXPECT_GT(seen.moves[1][2], 0) << "the computer's taunt";
}

} // namespace

// ---- Fighter 37 against a computer fighter 15 (fighter 15's set-up on both sides): its burst,
// then its staying-shot super (move 9, its animation 30 attacking) that knocks out;
// fighter 16 against a computer fighter 6: its rising attack with fighter 37's parts, then its
// mashing super (move 6, animations 52 and 55 attacking) that knocks out.
namespace {

// The supers' flashes begin at a frame mark.
void mark_flash(KitFighter& k, int animation) {
    k.banks[2][size_t(animation)].frames[2].mark = 1;
}

TEST(ModuleRound, Fighter37AgainstAComputerFighter15IntrosMovesASuperKnockOutAndPoses) {
    KitFighter fifteen = round_fighter(15);
    const KitCpu cpu = kit_cpu_assemble(TAUNTER_22); // fighter 15's taunt is move 6 too
    ASSERT_EQ(cpu.error, "");
    fifteen.computer = cpu.tables;
    KitFighter k = round_fighter(37, {30});
    mark_flash(k, 30);
    KitFightScript script = round_script(k, fifteen);
    script.options.computer[1] = 1;
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("f d df+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d db b d db+P", 1)});
    const RoundSeen seen = expect_whole_round(script, 36, 36, 9);
    EXPECT_GT(seen.moves[0][1], 0) << "fighter 37's burst";
    EXPECT_GT(seen.moves[1][6], 0) << "the computer's taunt";
}

TEST(ModuleRound, Fighter16AgainstAComputerFighter6IntrosMovesASuperKnockOutAndPoses) {
    KitFighter six = round_fighter(6);
    const KitCpu cpu = kit_cpu_assemble(TAUNTER);
    ASSERT_EQ(cpu.error, "");
    six.computer = cpu.tables;
    KitFighter k = round_fighter(16); // its moves reach animation 89 of bank 2
    while (k.banks[2].size() < 90)
        k.banks[2].push_back(k.banks[2][0]);
    for (int n : {52, 55})
        for (int i = 3; i < 7; ++i)
            k.banks[2][size_t(n)].frames[size_t(i)].attack = 1;
    mark_flash(k, 51);
    KitFightScript script = round_script(k, six);
    script.options.computer[1] = 1;
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("f d df+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d df f d df+P", 1)});
    const RoundSeen seen = expect_whole_round(script, 36, 36, 6);
    EXPECT_GT(seen.moves[0][1], 0) << "fighter 16's rising attack";
    EXPECT_GT(seen.moves[1][2], 0) << "the computer's taunt";
}

} // namespace

// ---- Fighter 23 against fighter 2 (two humans): 2 plays its answer to 23 (variant 2, pose 83,
// with its intro object of kind 110) and signals it; 23's pose waits for that signal. Then 23's
// swipe, and its leaping grab super (move 9, the leap's animation 40 attacking) that knocks out.
namespace {

int g_intro_object_seen = 0;
int g_waited_for_signal = 0;
void watch_intros_and_fighter2s_object(void) {
    watch_intros();
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    for (Object* o = lists->first[0]; o; o = view(o)->next)
        g_intro_object_seen |= view(o)->routine == 110;
    // Fighter 23 at its wait (intro step 1) while fighter 2 has not signalled.
    const FighterView* a = side_view(0);
    if (a->state[1] == 7 && a->state[3] == 1 && side_view(1)->action_timer_2 == 0) ++g_waited_for_signal;
}

TEST(ModuleRound, Fighter23AgainstFighter2WaitsForItsSignalThenGrabsAndKnocksOut) {
    KitFighter k = round_fighter(23, {40});
    k.object_animations.assign(60, ending_animation(2, 2, 0));
    KitFightScript script = round_script(k, round_fighter(2));
    script.options.entering_frame = watch_intros_and_fighter2s_object;
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("d db b+K", 1), kit_motion("n", 1, 40),
                       kit_motion("d df f d df+P", 1)});
    g_intro_object_seen = g_waited_for_signal = 0;
    const RoundSeen seen = expect_whole_round(script, 0, 83, 9);
    EXPECT_GT(seen.moves[0][4], 0) << "fighter 23's swipe";
    EXPECT_EQ(g_intro_object_seen, 1) << "fighter 2's intro object";
    EXPECT_GT(g_waited_for_signal, 30) << "fighter 23's pose waited for fighter 2's signal";
}

} // namespace

// ---- Fighter 40 against a computer fighter 22: its ground group of three standing shots, then
// the super's six along the floor (the super's animation 22 attacking) that knocks out; a save
// while the ground group is out gives the same bytes as the straight run.
namespace {

int g_group_frame = -1;

void group_watch_frame(int frame) {
    before_round_frame(frame);
    if (frame == 0) g_group_frame = -1;
    const FighterView* a = side_view(0);
    if (g_group_frame < 0 && a->state[2] == 7 && a->move_number == 0 && a->projectiles == 3)
        g_group_frame = frame;
}

TEST(ModuleRound, Fighter40AgainstAComputerFighter22StandsItsShotGroupsAndKnocksOut) {
    KitFighter other = round_fighter(22);
    const KitCpu cpu = kit_cpu_assemble(TAUNTER_22);
    ASSERT_EQ(cpu.error, "");
    other.computer = cpu.tables;
    KitFightScript script = round_script(round_fighter(40, {22}), other); // the floor super
    script.options.computer[1] = 1;
    script.before_frame = group_watch_frame;
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcf+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d df f d df+P", 1)});
    const RoundSeen seen = expect_whole_round(script, 36, 80, 4);
    EXPECT_GT(seen.moves[0][0], 0) << "the ground group";
    ASSERT_GE(g_group_frame, 0) << "three shots stood out at once";
    const int save = g_group_frame + 2;
    const KitChecks group = kit_fight_checks(script, seen.frames, save, seen.frames - save);
    EXPECT_EQ(group.through_save.equal, 1) << group.through_save.report;
    kit_reset();
}

} // namespace

// ---- Fighter 29 against fighter 6: its projectile, then the hop into a rise (super 7, the
// hop's animation 36 attacking, its flash ending at the mark of its fifth frame) that knocks out.
namespace {

TEST(ModuleRound, Fighter29AgainstFighter6IntrosMovesASuperKnockOutAndPoses) {
    KitFighter her = round_fighter(29, {36});
    her.banks[2].resize(82, her.banks[2][0]);
    her.banks[2][36].frames[4].mark = 1;
    KitFightScript script = round_script(her, round_fighter(6));
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcf+K", 1), kit_motion("n", 1, 40),
                       kit_motion("d db b d db+K", 1)});
    const RoundSeen seen = expect_whole_round(script, 80, 36, 7);
    EXPECT_GT(seen.moves[0][0], 0) << "fighter 29's projectile";
}

} // namespace

// ---- Fighter 42 against fighter 36: its run passes through, then super 6 grabs in the dark
// (the opponent held through the hiding, the white plane and the wait) and its blow knocks out;
// and a team change while fighter 42's parts and fighter 39's companion are out frees them.
namespace {

// What the round showed of fighter 42's dark super, frame by frame.
struct DarkSeen {
    int hidden = 0; // frames both fighters were hidden
    int plane = 0;  // frames of the white plane's wait (step 5), its hit-stop frames among them
    int timer_high = 0, timer_low = 1000; // the wait's timer seen in them
    int wait_frame = -1;                  // the first frame of that wait
    int held = 0;                         // frames the opponent was held (its throw role) during the super
};
DarkSeen g_dark;

void before_dark_frame(int frame) {
    before_top_super_frame(frame);
    if (frame == 0) {
        side_view(0)->x_fixed = -24 * 0x10000;
        side_view(1)->x_fixed = 24 * 0x10000;
    }
    const FighterView* a = side_view(0);
    const FighterView* b = side_view(1);
    if (a->state[1] != 0 || a->state[2] != 8 || a->move_number != 6) return;
    g_dark.hidden += !a->active && !b->active;
    g_dark.held += a->throw_role == 1;
    if (a->state[3] == 5) {
        ++g_dark.plane;
        if (a->action_timer > g_dark.timer_high) g_dark.timer_high = a->action_timer;
        if (a->action_timer < g_dark.timer_low) g_dark.timer_low = a->action_timer;
        if (g_dark.wait_frame < 0) g_dark.wait_frame = frame;
    }
}

// Fighter 42 for a round: super 6's animation (57) attacks from its fourth frame and marks its
// fifth to eighth (the grab at a mark once the hit connected); its throw entries are rows of its
// hit data.
KitFighter round_fighter42(void) {
    KitFighter k = round_fighter(42);
    while (k.banks[2].size() < 63) // its animations go up to 62
        k.banks[2].push_back(k.banks[2][0]);
    for (int i = 3; i < 8; ++i) {
        k.banks[2][57].frames[size_t(i)].attack = i < 7 ? 1 : 0;
        k.banks[2][57].frames[size_t(i)].mark = i >= 4 ? 1 : 0;
    }
    k.hits.resize(76, k.hits[1]);
    return k;
}

TEST(ModuleRound, Fighter42AgainstFighter36GrabsInTheDarkAndKnocksOut) {
    KitFightScript script = round_script(round_fighter42(), round_fighter(36));
    script.before_frame = before_dark_frame;
    // Side 0: the run (move 1), then super 6 with the light punch.
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("d db b+P", 1), kit_motion("n", 1, 60),
                       kit_motion("f b db d df f+P", 1)});
    // Side 1 (facing left): its stepping punch.
    kit_script_append(script, 1, {kit_motion("n", 0, 6), kit_motion("d df f+P", 0)});
    g_dark = DarkSeen{};
    const RoundSeen seen = run_round(script);
    EXPECT_GT(seen.intro_frames[0], 4) << "fighter 42's intro";
    EXPECT_GT(seen.moves[0][1], 0) << "the run";
    EXPECT_GT(seen.moves[0][6], 72) << "the dark super's grab, wait and blow";
    EXPECT_GT(g_dark.hidden, 0) << "both fighters hidden in the dark";
    EXPECT_GE(g_dark.plane, 72) << "the white plane's wait";
    EXPECT_EQ(g_dark.timer_high, 72) << "72 frames of it";
    EXPECT_EQ(g_dark.timer_low, 1);
    EXPECT_GT(g_dark.held, 72) << "the opponent held through it";
    ASSERT_GE(seen.first_super_frame, 0);
    EXPECT_GT(seen.knocked_out, seen.first_super_frame) << "the blow knocked out";
    EXPECT_EQ(seen.win_pose, 1);
    EXPECT_EQ(seen.knocked_out_pose, 1);
    EXPECT_LT(seen.frames, ROUND_FRAMES_CAP) << "battle mode left the round";
    // Twice the same, and through a save in the held wait.
    ASSERT_GE(g_dark.wait_frame, 0);
    const int save = g_dark.wait_frame + 10;
    const KitChecks checks = kit_fight_checks(script, seen.frames, save, seen.frames - save);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

// The team change: from frame TEAM_CHANGE_FRAME both records hold their team's next member
// (fighter 12), as the next member's round leaves them; the objects of the members before are
// counted each frame.
enum : int { TEAM_CHANGE_FRAME = 150 };
struct TeamSeen {
    int parts_before = 0, companion_before = 0; // at the frame before the change
    int parts_after = -1, companion_after = -1; // a few frames after it
};
TeamSeen g_team;

int fighter42_parts_out(void) {
    return kit_live_objects(0, 0, 220) + kit_live_objects(0, 0, 221);
}
int fighter39_companions_out(void) {
    int n = 0;
    for (const Shot* s = obj_first_shot(SHOT_LIST_BYTE); s;
         s = static_cast<const Shot*>(view(reinterpret_cast<const Fighter*>(s))->next))
        n += view(reinterpret_cast<const Fighter*>(s))->routine == 262;
    return n;
}

void before_team_frame(int frame) {
    if (frame == TEAM_CHANGE_FRAME - 1) {
        g_team.parts_before = fighter42_parts_out();
        g_team.companion_before = fighter39_companions_out();
    }
    if (frame == TEAM_CHANGE_FRAME) side_view(0)->character = side_view(1)->character = 12;
    if (frame == TEAM_CHANGE_FRAME + 4) {
        g_team.parts_after = fighter42_parts_out();
        g_team.companion_after = fighter39_companions_out();
    }
}

TEST(ModuleRound, ATeamChangeFreesFighter42sPartsAndFighter39sCompanion) {
    KitFightScript script = round_script(round_fighter42(), round_fighter39());
    script.before_frame = before_team_frame;
    kit_script_append(script, 0, {kit_motion("n", 1, 4), kit_motion("d db b+P", 1)});
    g_team = TeamSeen{};
    const KitCheck twice = kit_fight_check_twice(script, TEAM_CHANGE_FRAME + 30);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    EXPECT_EQ(g_team.parts_before, 2) << "fighter 42's two parts out";
    EXPECT_EQ(g_team.companion_before, 1) << "fighter 39's companion out";
    EXPECT_EQ(g_team.parts_after, 0);
    EXPECT_EQ(g_team.companion_after, 0);
    const KitCheck through_save = kit_fight_check_save_load(script, TEAM_CHANGE_FRAME - 10, 40);
    EXPECT_EQ(through_save.equal, 1) << through_save.report;
    kit_reset();
}

} // namespace

// ---- Fighter 28 against a computer fighter 2: its low shot, then the rushing launcher (super 8,
// its level-0 animation 50 attacking, launching at its bit-7 cue) that knocks out.
namespace {

TEST(ModuleRound, Fighter28AgainstAComputerFighter2IntrosMovesASuperKnockOutAndPoses) {
    KitFighter him = round_fighter(28);
    him.banks[2].resize(97, him.banks[2][0]);
    for (int i = 3; i < 7; ++i)
        him.banks[2][50].frames[size_t(i)].attack = 1;
    him.banks[2][50].frames[6].cue = 0x80;
    KitFighter two = round_fighter(2);
    const KitCpu cpu = kit_cpu_assemble(SHOOTER_2);
    ASSERT_EQ(cpu.error, "");
    two.computer = cpu.tables;
    KitFightScript script = round_script(him, two);
    script.options.computer[1] = 1;
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcf+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d df f d df+P", 1)});
    const RoundSeen seen = expect_whole_round(script, 82, 36, 8);
    EXPECT_GT(seen.moves[0][1], 0) << "fighter 28's low shot";
}

} // namespace

// ---- Fighters 46 and 25: fighter 46 against fighter 25 (two humans, fighter 46's shared steps on
// both sides); fighter 10 against fighter 25, 10's intro waiting for 25's signal.
namespace {

int g_carry_frame = -1; // the first frame of fighter 46's carry (move 4, step 5)

void carry_watch_frame(int frame) {
    before_round_frame(frame);
    if (frame == 0) g_carry_frame = -1;
    const FighterView* a = side_view(0);
    if (g_carry_frame < 0 && a->state[2] == 7 && a->move_number == 4 && a->state[3] == 5)
        g_carry_frame = frame;
    // The super's first steps: the opponent (the carry's builder data leaves it where it was
    // grabbed) stands within the super's reach (a rule on game memory alone, so that a loaded
    // state goes on the same).
    if (a->state[2] == 8 && a->state[3] <= 1) {
        const int32_t reach = a->faces_right ? 40 : -40;
        side_view(1)->x_fixed = (int32_t(a->x) + reach) * 0x10000;
    }
}

// Fighter 46's reflector (move 2) against fighter 25's projectile (move 0), 46's rush (move 4)
// whose grab carries fighter 25 to the screen's right edge and throws it, then, facing left,
// super 9 at level 0 (its start and its rise, animations 45 and 48, attacking) that knocks out.
// Beside the usual checks the round is saved in the carry.
TEST(ModuleRound, Fighter46AgainstFighter25ReflectsCarriesAndKnocksOutWithTheRisingSuper) {
    KitFighter him = round_fighter(46, {45, 48});
    while (him.banks[2].size() < 80)
        him.banks[2].push_back(him.banks[2][0]);
    // The rush attacks from its first frame with a hit held once it touched (one connection).
    him.hits.push_back(him.hits[1]);
    him.hits.back().hit_id = 0x02;
    for (KitFrame& f : him.banks[2][24].frames)
        f.attack = uint8_t(him.hits.size() - 1);
    KitFightScript script = round_script(him, round_fighter(25));
    script.before_frame = carry_watch_frame;
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("b db d df f+K", 1), kit_motion("n", 1, 60),
                       kit_motion("f df d db b+P", 1), kit_motion("n", 1, 100),
                       kit_motion("d df f d df+K", 0)});
    kit_script_append(script, 1, {kit_motion("n", 0, 2), kit_motion("qcf+P", 0)});
    // Fighter 46 a human's intro (36); fighter 25 its default against 46, drawn (81).
    const RoundSeen seen = expect_whole_round(script, 36, 81, 9);
    EXPECT_GT(seen.moves[0][2], 0) << "fighter 46's reflector";
    EXPECT_GT(seen.moves[1][0], 0) << "fighter 25's projectile";
    EXPECT_GT(seen.moves[0][4], 0) << "the rush";
    ASSERT_GE(g_carry_frame, 0) << "the rush's grab carried";
    const int save = g_carry_frame + 5;
    const KitChecks carrying = kit_fight_checks(script, seen.frames, save, seen.frames - save);
    EXPECT_EQ(carrying.through_save.equal, 1) << carrying.through_save.report;
    kit_reset();
}

// Fighter 10's intro against fighter 25: its first pose waits for 25's mark (action_timer_2 at
// the first cue of 25's pose 83), or, when 25's pose carries no cue, until 25 has left its intro.
struct CrossIntroSeen {
    int frame = 0;
    int signalled = -1;  // 25's action_timer_2 first 1
    int left = -1;       // 25 out of its intro
    int waited_out = -1; // 10 past its wait (its intro's stage 2)
} g_cross;

void watch_cross_intro(void) {
    no_winner_yet();
    const FighterView* ten = side_view(0);
    const FighterView* other = side_view(1);
    if (g_cross.signalled < 0 && other->in_intro && other->action_timer_2 == 1)
        g_cross.signalled = g_cross.frame;
    if (g_cross.left < 0 && g_cross.frame > 0 && !other->in_intro) g_cross.left = g_cross.frame;
    if (g_cross.waited_out < 0 && ten->in_intro && ten->fighter10_stage >= 2)
        g_cross.waited_out = g_cross.frame;
    ++g_cross.frame;
}

TEST(ModuleRound, Fighter10sIntroWaitsForFighter25sSignalOrForItToLeaveItsIntro) {
    for (int cued = 1; cued >= 0; --cued) {
        SCOPED_TRACE(cued ? "25's pose cued" : "25's pose without a cue");
        kit_reset();
        put_launch_row();
        KitFighter other = round_fighter(25);
        if (!cued)
            for (KitFrame& f : other.banks[0][83].frames)
                f.cue = 0;
        KitFightOptions options;
        options.module[0] = options.module[1] = 1;
        options.entering_frame = watch_cross_intro;
        g_cross = CrossIntroSeen{};
        KitFight fight(round_fighter(10, {11, 14}), other, options);
        EXPECT_EQ(fight.ready(), 1) << "the round began";
        ASSERT_GE(g_cross.waited_out, 0);
        if (cued) {
            ASSERT_GE(g_cross.signalled, 0);
            EXPECT_GE(g_cross.waited_out, g_cross.signalled) << "not before the signal";
            EXPECT_LE(g_cross.waited_out, g_cross.signalled + 1);
        } else {
            EXPECT_EQ(g_cross.signalled, -1);
            ASSERT_GE(g_cross.left, 0);
            EXPECT_GE(g_cross.waited_out, g_cross.left) << "once 25 has left its intro";
        }
    }
    kit_reset();
}

// The whole cross round: 10's intro to 25's signal, its ride-on punch and the kick super (move
// 6) that knocks out, twice and through a save.
TEST(ModuleRound, Fighter10AgainstFighter25IntrosToTheSignalMovesASuperKnockOutAndPoses) {
    KitFightScript script = round_script(round_fighter(10, {11, 14}), round_fighter(25));
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("f d df+P", 1), kit_motion("n", 1, 40),
                       kit_motion("charge b f b f+K", 1)});
    const RoundSeen seen = expect_whole_round(script, 36, 83, 6);
    EXPECT_GT(seen.moves[0][9], 0) << "fighter 10's ride-on punch";
}

} // namespace

// ---- Fighter 45 (a computer, side 0) against a human fighter 13: the boss's intro with its
// glow while 13's is skipped by the engine's boss rule, level 31, and the top super's dash, its
// 32-hit finish and the knock-out into the win pose with its screen.
namespace {

const char* const FIGHTER45_TOP_SUPER = R"(
    base 0
      plan 1
      super 0 0x08B0   ; move 11, the top super
      action 0 30
      command 1
)";

TEST(ModuleRound, AComputerFighter45FinishesAHumanFighter13WithItsTopSuper) {
    KitFighter boss = round_fighter(45);
    while (boss.banks[2].size() < 60)
        boss.banks[2].push_back(boss.banks[2][0]);
    boss.hits.resize(91, boss.hits[1]);
    KitHit grab{};
    grab.dx = -30;
    grab.dy = 40;
    grab.half_width = 30;
    grab.half_height = 40;
    grab.damage = 2;
    boss.hits[83] = grab;
    const KitCpu cpu = kit_cpu_assemble(FIGHTER45_TOP_SUPER);
    ASSERT_EQ(cpu.error, "");
    boss.computer = cpu.tables;
    KitFightScript script = round_script(boss, round_fighter(13));
    script.options.computer[0] = 1;
    script.before_frame = before_top_super_frame;
    const RoundSeen seen = run_round(script);
    EXPECT_EQ(seen.intro_animation[0], 82) << "a computer fighter 45's intro on side 0";
    EXPECT_EQ(seen.intro_frames[1], 0) << "no intro against a computer boss";
    EXPECT_GT(seen.moves[0][11], 100) << "the dash, the hold and the finish";
    ASSERT_GE(seen.first_super_frame, 0);
    EXPECT_GT(seen.knocked_out, seen.first_super_frame + 40) << "knocked out in the finish";
    EXPECT_EQ(seen.win_pose, 1);
    EXPECT_EQ(seen.knocked_out_pose, 1);
    EXPECT_LT(seen.frames, ROUND_FRAMES_CAP);
    // The level, the glow, the flag and the screen, in the same round again.
    kit_reset();
    script.before_fight();
    KitFightOptions options = script.options;
    KitFight fight(script.fighters[0], script.fighters[1], options);
    ASSERT_EQ(fight.ready(), 1);
    // The set-up's level; the battle's rank then sets every computer's level each frame.
    EXPECT_EQ(fight.fighter(0)->level, 31);
    int glow = 0, screen = 0, flagged = 0;
    for (int frame = 0; frame < seen.frames && view(game_state())->phase[0] >= 4; ++frame) {
        script.before_frame(frame);
        fight.run(1);
        glow |= kit_live_objects(0, 0, 93);
        screen |= kit_live_objects(0, 2, 97);
        flagged |= fight.fighter(0)->character_flag;
    }
    EXPECT_EQ(kit_live_objects(0, 0, 91), 1) << "the set-up's parts live through the round";
    EXPECT_EQ(kit_live_objects(0, 0, 98), 1);
    EXPECT_EQ(glow, 1) << "the intro's glow";
    EXPECT_EQ(screen, 1) << "the knock-out screen";
    EXPECT_EQ(flagged, 1);
    kit_reset();
    const int save = seen.first_super_frame + 70; // in the finish
    const KitChecks checks = kit_fight_checks(script, seen.frames, save, seen.frames - save);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace

// ---- Fighter 44 against fighter 2 (two humans): 44's intro waits for 2's signal (2's answering
// intro raises it, also with voices of no length); its rising
// punch, then super 5 (its level-0 animation 22 attacking) that knocks out.
namespace {

TEST(ModuleRound, Fighter44AgainstFighter2WaitsForItsSignalMovesASuperKnockOutAndPoses) {
    KitFighter him = round_fighter(44);
    him.banks[2].resize(82, him.banks[2][0]);
    for (int i = 3; i < 7; ++i)
        him.banks[2][22].frames[size_t(i)].attack = 1;
    KitFightScript script = round_script(him, round_fighter(2));
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcf+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d df f d df+P", 1)});
    const RoundSeen seen = expect_whole_round(script, 84, 85, 5); // 2 answers 44 with its own intro
    EXPECT_GT(seen.moves[0][1], 0) << "fighter 44's rising punch";
}

} // namespace

// ---- Fighters 17 and 31: the steps they share on both sides, each side's objects drawn with its
// own palette slot (both load a second palette into the slot after theirs), and a save while
// fighter 17's emitter runs; and fighter 10's cross intro against 17.
namespace {

// Fighter 17 or 31 for a round: 70 special animations; 17's projectile super (53) flashes at a
// mark, 31's rising rush (62) lifts off at a cue of bit 7 and attacks before it; the intros'
// poses (bank 0's 10, 33 and 35) end.
KitFighter round_fighter_17_31(int character) {
    KitFighter k = round_fighter(character);
    while (k.banks[2].size() < 70)
        k.banks[2].push_back(k.banks[2][0]);
    k.banks[2][53].frames[2].mark = 1;
    KitAnimation& rush = k.banks[2][62];
    rush.frames[5].cue = 0x80;
    for (int i = 2; i < 5; ++i)
        rush.frames[size_t(i)].attack = 1;
    for (int n : {10, 33, 35})
        k.banks[0][size_t(n)] = ending_animation(4, 4, uint16_t(n));
    return k;
}

// What the round showed of the modules' shots and objects.
struct Shared17Seen {
    int emitter_frame = -1;
    int checked = 0, wrong_slot = 0;
    int slot[2] = {-1, -1};
};
Shared17Seen g_shared_17;

// The palette slot of every shot and effect object against its owner's.
void check_slots_17(void) {
    for (int side = 0; side < 2; ++side)
        g_shared_17.slot[side] = side_view(side)->palette_slot;
    for (uint32_t kind = 159; kind <= 168; ++kind)
        for (Fighter* s : kit_module_shots(kind, -1)) {
            // The emitter is never drawn; a shot made this frame has its look at its init.
            if (!view(s)->parent || kind == 168 || view(s)->state[0] == 0) continue;
            const FighterView* owner = view(view(s)->parent);
            ++g_shared_17.checked;
            g_shared_17.wrong_slot += view(s)->palette_slot != owner->palette_slot;
        }
}

void before_shared_17_frame(int frame) {
    before_round_frame(frame);
    if (frame == 0) side_view(1)->meter = 120; // fighter 17's super 7 at level 1
    check_slots_17();
    if (g_shared_17.emitter_frame < 0 && !kit_module_shots(168, -1).empty())
        g_shared_17.emitter_frame = frame;
}

TEST(ModuleRound, Fighter31AgainstFighter17SharedStepsOwnPalettesAndASaveWhileTheEmitterRuns) {
    g_shared_17 = Shared17Seen{};
    KitFightScript script = round_script(round_fighter_17_31(31), round_fighter_17_31(17));
    script.before_frame = before_shared_17_frame;
    // Side 0 (31): the shared projectile, then its rising rush (super 7, level 0).
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcf+P", 1), kit_motion("n", 1, 150),
                       kit_motion("d df f d df+P", 1)});
    // Side 1 (17, facing left): the shared rush, then its projectile super at level 1.
    kit_script_append(script, 1,
                      {kit_motion("n", 0, 6), kit_motion("d db b+P", 0), kit_motion("n", 0, 30),
                       kit_motion("d db b db d df+MP", 0)});
    const RoundSeen seen = expect_whole_round(script, 36, 36, 7);
    EXPECT_GT(seen.moves[0][1], 0) << "31's projectile, 17's steps";
    EXPECT_GT(seen.moves[1][4], 0) << "17's rush";
    EXPECT_GT(seen.moves[1][7], 0) << "17's projectile super";
    EXPECT_GT(g_shared_17.checked, 0);
    EXPECT_EQ(g_shared_17.wrong_slot, 0) << "every shot draws with its owner's own slot";
    EXPECT_GE(g_shared_17.slot[0] > g_shared_17.slot[1] ? g_shared_17.slot[0] - g_shared_17.slot[1]
                                                        : g_shared_17.slot[1] - g_shared_17.slot[0],
              2)
        << "room for each side's second palette";
    ASSERT_GE(g_shared_17.emitter_frame, 0) << "the emitter ran";
    const int save = g_shared_17.emitter_frame + 3;
    const KitChecks checks = kit_fight_checks(script, seen.frames, save, seen.frames - save);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

// The cross intro of fighter 10 (side 0) and fighter 17: 10 gives its own signal
// (action_timer_2), and 17's wait ends on it while 10 is still in its intro; 17 then shoots its
// intro projectile and leaps back. The frames are those of entering the fight, side 0 running
// first in each.
struct Cross17Seen {
    int signal_frame = -1, waiting_frame = -1, wait_over_frame = -1, shot_frame = -1, frames = 0;
    int wait_over_with_10_in_intro = 0;
};
Cross17Seen g_cross_17;

void watch_cross_17(void) {
    no_winner_yet();
    const FighterView* ten = side_view(0);
    const FighterView* seventeen = side_view(1);
    const int frame = g_cross_17.frames++;
    if (g_cross_17.signal_frame < 0 && ten->in_intro && ten->action_timer_2) g_cross_17.signal_frame = frame;
    const int in_17s_intro = seventeen->in_intro && seventeen->state[1] == 7;
    if (g_cross_17.waiting_frame < 0 && in_17s_intro && seventeen->state[3] == 1)
        g_cross_17.waiting_frame = frame;
    if (g_cross_17.wait_over_frame < 0 && in_17s_intro && seventeen->state[3] >= 2) {
        g_cross_17.wait_over_frame = frame;
        g_cross_17.wait_over_with_10_in_intro = ten->in_intro;
    }
    if (g_cross_17.shot_frame < 0 && !kit_module_shots(165, -1).empty()) g_cross_17.shot_frame = frame;
}

TEST(ModuleRound, Fighter10AgainstFighter17TheCrossIntroWaitsForTensSignal) {
    g_cross_17 = Cross17Seen{};
    kit_reset();
    put_launch_row();
    KitFightOptions options;
    options.module[0] = options.module[1] = 1;
    options.entering_frame = watch_cross_17;
    KitFight fight(round_fighter(10, {11, 14}), round_fighter_17_31(17), options);
    ASSERT_EQ(fight.ready(), 1) << "the round started";
    EXPECT_GE(g_cross_17.signal_frame, 0) << "10's signal";
    EXPECT_GE(g_cross_17.waiting_frame, 0);
    EXPECT_LT(g_cross_17.waiting_frame, g_cross_17.signal_frame) << "17 waited before the signal";
    // 10 runs first in a frame: 17 sees the signal in the frame 10 gives it.
    EXPECT_EQ(g_cross_17.wait_over_frame, g_cross_17.signal_frame) << "and went on with it";
    EXPECT_EQ(g_cross_17.wait_over_with_10_in_intro, 1) << "by the signal, not by 10's intro's end";
    EXPECT_GT(g_cross_17.shot_frame, g_cross_17.wait_over_frame) << "17's intro projectile";
    kit_reset();
}

// The whole round of 10 against 17 through battle mode: both cross intros (10's 83, 17's 84),
// 10's kick super knocks out; twice and through a save.
TEST(ModuleRound, Fighter10AgainstFighter17CrossIntrosASuperKnockOutAndPoses) {
    KitFightScript script = round_script(round_fighter(10, {11, 14}), round_fighter_17_31(17));
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("f d df+P", 1), kit_motion("n", 1, 40),
                       kit_motion("charge b f b f+K", 1)});
    expect_whole_round(script, 83, 84, 6);
}

} // namespace

// ---- Fighter 16 against fighter 17 (two humans): the intros that wait on each other (16 on
// 17's step 4, 17 on 16's step 3) both end; 16's rising attack and its super 6 (animations 52
// and 55 attacking) knock out, with fighter 37's kinds made by 16.
namespace {

int g_kinds_of_37 = 0;

void count_kinds_of_37(int frame) {
    before_round_frame(frame);
    if (frame == 0) g_kinds_of_37 = 0;
    auto of_37 = [](uint32_t kind) { return (kind >= 145 && kind <= 156) || (kind >= 250 && kind <= 258); };
    for (Shot* s = obj_first_shot(SHOT_LIST_BYTE); s; s = s->next)
        g_kinds_of_37 += of_37(view(reinterpret_cast<Fighter*>(s))->routine);
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    for (Object* first : lists->first)
        for (Object* o = first; o; o = view(o)->next)
            g_kinds_of_37 += of_37(view(o)->routine);
}

TEST(ModuleRound, Fighter16AgainstFighter17IntrosThatWaitOnEachOtherASuperKnockOutAndPoses) {
    KitFighter k = round_fighter(16);
    while (k.banks[2].size() < 90)
        k.banks[2].push_back(k.banks[2][0]);
    for (int n : {52, 55})
        for (int i = 3; i < 7; ++i)
            k.banks[2][size_t(n)].frames[size_t(i)].attack = 1;
    mark_flash(k, 51);
    KitFighter seventeen = round_fighter_17_31(17);
    seventeen.banks[0][80].frames[3].mark = 0xFF; // its answer's marks: a burst, then the voice
    KitFightScript script = round_script(k, seventeen);
    script.before_frame = count_kinds_of_37;
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("f d df+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d df f d df+P", 1)});
    const RoundSeen seen = expect_whole_round(script, 80, 80, 6);
    EXPECT_GT(seen.moves[0][1], 0) << "fighter 16's rising attack";
    EXPECT_GT(g_kinds_of_37, 0) << "fighter 37's kinds, made by 16";
}

// ---- Fighter 38 against a computer fighter 6: its shot, then move 6's two swinging shots, with
// the save taken while both are out (their links in Fighter.crystal_bits restored by the load).

// The frames of the round (from the fight's first) on which both of side 0's swinging shots are
// out, as its crystal_bits name them.
int g_both_crystals_first = -1, g_both_crystals_frames = 0;
void watch_crystals(int frame) {
    before_round_frame(frame);
    if (frame == 0) g_both_crystals_first = -1, g_both_crystals_frames = 0;
    const FighterView* a = side_view(0);
    if (!a->crystal_bits[0] || !a->crystal_bits[1]) return;
    if (g_both_crystals_first < 0) g_both_crystals_first = frame;
    ++g_both_crystals_frames;
}

TEST(ModuleRound, Fighter38AgainstAComputerFighter6SwingsItsTwoShotsAndRepeatsThroughASaveWithThemOut) {
    KitFighter six = round_fighter(6);
    const KitCpu cpu = kit_cpu_assemble(TAUNTER);
    ASSERT_EQ(cpu.error, "");
    six.computer = cpu.tables;
    KitFightScript script = round_script(round_fighter(38, {27}), six); // move 6 at level 0 on the ground
    script.options.computer[1] = 1;
    script.before_frame = watch_crystals;
    // Side 0: the shot (move 0), then move 6 from its command with the light punch (level 0).
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcb+P", 1), kit_motion("n", 1, 40),
                       kit_motion("f df d db b df d db b+P", 1)});
    const RoundSeen seen = expect_whole_round(script, 36, 36, 6);
    EXPECT_GT(seen.moves[0][0], 0) << "fighter 38's shot";
    EXPECT_GT(seen.moves[1][2], 0) << "the computer's taunt";
    // Twice, and through a save taken with both swinging shots out.
    g_both_crystals_first = -1;
    run_round(script);
    ASSERT_GE(g_both_crystals_first, 0) << "both swinging shots came out";
    EXPECT_GT(g_both_crystals_frames, 4);
    const int save = g_both_crystals_first + 2;
    const KitChecks checks = kit_fight_checks(script, seen.frames, save, seen.frames - save);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace

// ---- Fighter 19 against fighter 0: the joint intro on both sides (both leap in and land on their
// spots, 100 either side), her shot, then her top super (its grab's animation 73 attacking)
// knocks out.
namespace {

int g_landed_apart = -1; // the sides' places when the fight began: on their intro spots

void joint_intro_frame(int frame) {
    if (frame == 0) {
        g_landed_apart = side_view(0)->x_fixed == -100 * 0x10000 && side_view(1)->x_fixed == 100 * 0x10000 &&
                         side_view(0)->y_fixed == 0 && side_view(1)->y_fixed == 0;
    }
    before_round_frame(frame);
    if (frame == 0) side_view(0)->meter = 168; // the top super's gauge
}

TEST(ModuleRound, Fighter19AgainstFighter0PlayTheirJointIntroTogetherThenASuperKnocksOut) {
    KitFighter her = round_fighter(19);
    her.banks[2].resize(97, her.banks[2][0]);
    for (int i = 3; i < 7; ++i)
        her.banks[2][73].frames[size_t(i)].attack = 1;
    KitFightScript script = round_script(her, round_fighter(0));
    script.before_frame = joint_intro_frame;
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcf+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d df f d df+P", 1)});
    const RoundSeen seen = expect_whole_round(script, 0, 0, 8);
    EXPECT_GT(seen.moves[0][1], 0) << "fighter 19's shot";
    EXPECT_EQ(g_landed_apart, 1) << "both landed on their spots";
}

} // namespace

// ---- Fighter 32 against fighter 24, both with their own slot 10: fighter 32 holds two punches
// through a charge dash and lets them go for the held pair's punch, then his rushes (super 8,
// the rushes' animations attacking) knock out; fighter 24 holds two kicks for her leap.
namespace {

TEST(ModuleRound, Fighter32AgainstFighter24KeepTheirHoldsThroughSpecialsAndASuperKnocksOut) {
    KitFighter him = round_fighter(32);
    him.banks[2].resize(60, him.banks[2][0]);
    for (int n = 40; n < 46; ++n)
        for (int i = 3; i < 7; ++i)
            him.banks[2][size_t(n)].frames[size_t(i)].attack = 1;
    him.banks[2][37].frames[1].cue = 0x80; // the rushes' flash
    KitFighter her = round_fighter(24);
    her.banks[2].resize(62, her.banks[2][0]);
    KitFightScript script = round_script(him, her);
    const uint16_t punches = 0x300, kicks = 0x30;
    // Two punches held; a back charge and forward + light kick meanwhile (move 1); the punches
    // held on, then let go (move 5).
    std::vector<uint16_t> held(20, punches);
    for (uint16_t w : kit_motion("b", 1, 62))
        held.push_back(uint16_t(w | punches));
    for (uint16_t w : kit_motion("f+K", 1))
        held.push_back(uint16_t(w | punches));
    held.insert(held.end(), 40, punches);
    kit_script_append(
        script, 0, {kit_motion("n", 1, 4), held, kit_motion("n", 1, 60), kit_motion("charge b f b f+P", 1)});
    kit_script_append(script, 1,
                      {kit_motion("n", 0, 4), std::vector<uint16_t>(100, kicks), kit_motion("n", 0, 4)});
    const RoundSeen seen = expect_whole_round(script, 36, 36, 8);
    EXPECT_GT(seen.moves[0][1], 0) << "fighter 32's charge dash";
    EXPECT_GT(seen.moves[0][5], 0) << "the pair held through it";
    EXPECT_GT(seen.moves[1][4], 0) << "fighter 24's leap from her held kicks";
}

} // namespace

// ---- Fighter 27 against fighter 16 (two humans) on stages 1 and 2, where its background figure
// and shadow watch: 27's intro against 16 (80), its command grab, then its long grab (super 10,
// level 0) whose hold's hits knock out, both poses run to their end; twice and through a save
// in the hold (the whole-round check would save six frames into the super, a frame before the
// hold takes).
namespace {

struct Figure27Seen {
    int figure_frames = 0, shadow_frames = 0, in_hold = -1;
};
Figure27Seen g_figure_27;

// Once 27's long grab holds, the opponent's health is brought low, so that its hits knock out.
void before_figure_27_frame(int frame) {
    before_round_frame(frame);
    const FighterView* a = side_view(0);
    FighterView* b = side_view(1);
    const int holding = a->state[1] == 0 && a->state[2] == 8 && a->move_number == 10 && a->state[3] == 3;
    if (holding && b->health > 4) b->health = 4;
    if (holding && g_figure_27.in_hold < 0) g_figure_27.in_hold = frame;
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    for (Object* o = lists->first[1]; o; o = view(o)->next) {
        g_figure_27.figure_frames += view(o)->routine == 204;
        g_figure_27.shadow_frames += view(o)->routine == 205;
    }
}

void fighter27_round(int stage) {
    g_figure_27 = Figure27Seen{};
    KitFighter k = round_fighter(27);
    k.banks[2].resize(80, k.banks[2][0]);
    k.hits.resize(90, k.hits[1]);      // the grabs' ranges and their hits
    k.banks[2][36].frames[2].mark = 1; // the command grab's reach
    mark_flash(k, 45);                 // the long grab's flash ends at a mark
    k.object_animations.resize(60, k.object_animations[0]);
    KitFightScript script = round_script(k, round_fighter(16));
    script.options.stage = stage;
    script.before_frame = before_figure_27_frame;
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("f df d db b f+P", 1), kit_motion("n", 1, 60),
                       kit_motion("f df d db b df d db b+P", 1)});
    const RoundSeen seen = run_round(script);
    EXPECT_EQ(seen.intro_animation[0], 80) << "27's intro against 16";
    EXPECT_EQ(seen.intro_animation[1], 36);
    EXPECT_GT(seen.intro_frames[0], 4);
    EXPECT_GT(seen.intro_frames[1], 4);
    EXPECT_GT(seen.moves[0][9], 0) << "the command grab";
    EXPECT_GT(seen.moves[0][10], 10) << "the long grab ran its steps";
    EXPECT_GE(seen.knocked_out, seen.first_super_frame) << "its hits knocked out";
    EXPECT_EQ(seen.win_pose, 1);
    EXPECT_EQ(seen.knocked_out_pose, 1);
    EXPECT_EQ(seen.poses_ended, 3) << "both sides marked their poses' end";
    EXPECT_LT(seen.frames, ROUND_FRAMES_CAP) << "battle mode left the round";
    EXPECT_GT(g_figure_27.figure_frames, seen.frames / 2) << "the figure watched";
    EXPECT_GT(g_figure_27.shadow_frames, seen.frames / 2);
    ASSERT_GE(g_figure_27.in_hold, 0);
    const int save = g_figure_27.in_hold + 5;
    const KitChecks checks = kit_fight_checks(script, seen.frames, save, seen.frames - save);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

TEST(ModuleRound, Fighter27AgainstFighter16OnStage1TheFigureWatchesAndTheLongGrabKnocksOut) {
    fighter27_round(1);
}

TEST(ModuleRound, Fighter27AgainstFighter16OnStage2TheFigureWatchesAndTheLongGrabKnocksOut) {
    fighter27_round(2);
}

} // namespace

// ---- A computer fighter 21 (side 0, slot 8) against fighter 6: its own stance from its script
// (the kick at once, the stance, the follow-up its word's value names), then its launcher super
// (10, level 0, its animation 62 attacking) that knocks out.
namespace {

const char* const FIGHTER21_STANCE_THEN_SUPER = R"(
    base 0
      plan 1
      special 0x4801   ; move 0, the stance; the value 1 names its attack follow-up
      super 0 0x08A0   ; super 10 at level 0
      action 0 40
      command 1
)";

int g_f21_stance_frames = 0; // side 0 in move 0 showing the computer's kick (bank 3)

void before_f21_frame(int frame) {
    before_round_frame(frame);
    const FighterView* f = side_view(0);
    if (f->state[1] == 0 && f->state[2] == 7 && f->move_number == 0 && f->animation_bank == 3)
        ++g_f21_stance_frames;
}

TEST(ModuleRound, AComputerFighter21PlaysItsOwnStanceThenALauncherSuperAndKnocksOutFighter6) {
    KitFighter k = round_fighter(21);
    k.banks[2].resize(82, k.banks[2][0]);
    for (int i = 3; i < 7; ++i)
        k.banks[2][62].frames[size_t(i)].attack = 1;
    for (int n : {10, 11})
        k.banks[3][size_t(n)].frames[1].cue = 1; // the kicks that lead into the stance
    const KitCpu cpu = kit_cpu_assemble(FIGHTER21_STANCE_THEN_SUPER);
    ASSERT_EQ(cpu.error, "");
    k.computer = cpu.tables;
    KitFightScript script = round_script(k, round_fighter(6));
    script.options.computer[0] = 1;
    script.before_frame = before_f21_frame;
    g_f21_stance_frames = 0;
    const RoundSeen seen = expect_whole_round(script, 36, 36, 10);
    EXPECT_GT(seen.moves[0][0], 4) << "the stance";
    EXPECT_GT(g_f21_stance_frames, 0) << "slot 8's stance: its kick in the special state";
}

} // namespace

// ---- Fighter 33 (a human side in an arcade round) against a computer fighter 6: its taunt
// super from its command (the doubled motion and the taunt) poses for its points, 1 to 10000,
// and lands for 100000 twice, filling its gauge; once it stands again its punches knock out.
namespace {

enum : int32_t { TAUNT_SUPER_POINTS = 1 + 10 + 100 + 1000 + 10000 + 100000 + 100000 };

struct TauntSuperSeen {
    int32_t points_before = -1, points_after = -1;
    int meter_after = -1;
    int arcade = 1;
};
TauntSuperSeen g_f33;

// Side 0's points when its super starts and once it is over; then, on game memory alone (so
// that a loaded state goes on the same), the opponent's health is brought low for the punches.
void before_f33_frame(int frame) {
    before_round_frame(frame);
    const FighterView* a = side_view(0);
    FighterView* b = side_view(1);
    const int in_super = a->state[1] == 0 && a->state[2] == 8 && a->move_number == 11;
    g_f33.arcade &= view(game_state())->play_mode == 0;
    if (!in_super && a->groove_points >= TAUNT_SUPER_POINTS && b->health > LOW_HEALTH) b->health = LOW_HEALTH;
    if (in_super && g_f33.points_before < 0) g_f33.points_before = a->groove_points;
    if (in_super || g_f33.points_before < 0 || g_f33.points_after >= 0) return;
    g_f33.points_after = a->groove_points;
    g_f33.meter_after = a->meter;
}

TEST(ModuleRound, Fighter33sTauntSuperPosesForItsPointsInAnArcadeRoundThenKnocksOut) {
    KitFighter six = round_fighter(6);
    const KitCpu cpu = kit_cpu_assemble(TAUNTER);
    ASSERT_EQ(cpu.error, "");
    six.computer = cpu.tables;
    KitFightScript script = round_script(round_fighter(33), six);
    script.options.computer[1] = 1;
    script.before_frame = before_f33_frame;
    // Start is the taunt in a fight under the taunt-button rule; the punches after the super.
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("d df f d df f+S", 1), kit_motion("n", 1, 620)});
    for (int i = 0; i < 12; ++i)
        kit_script_append(script, 0, {kit_motion("n+HP", 1, 2), kit_motion("n", 1, 24)});
    g_f33 = TauntSuperSeen{};
    const RoundSeen seen = run_round(script);
    EXPECT_EQ(g_f33.arcade, 1);
    EXPECT_GT(seen.moves[0][11], 200) << "the dashes, the poses and the jump";
    ASSERT_GE(g_f33.points_before, 0) << "the super began";
    EXPECT_EQ(g_f33.points_after - g_f33.points_before, TAUNT_SUPER_POINTS);
    EXPECT_EQ(g_f33.meter_after, 168) << "groove 0's full gauge from the landing";
    EXPECT_EQ(seen.intro_animation[0], 36);
    EXPECT_GT(seen.knocked_out, 0);
    EXPECT_EQ(seen.win_pose, 1);
    EXPECT_EQ(seen.knocked_out_pose, 1);
    EXPECT_EQ(seen.poses_ended, 3);
    EXPECT_LT(seen.frames, ROUND_FRAMES_CAP);
    const int save = 300; // in the super's dashes and poses
    g_f33 = TauntSuperSeen{};
    const KitChecks checks = kit_fight_checks(script, seen.frames, save, seen.frames - save);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace

// ---- Fighter 8 against fighter 22 (two humans): 22's punches mark 8's worn pieces until the
// claw falls (once its knocks are spent the random pair is set, before each frame, to one whose
// next draw knocks it off); the fallen claw lying, 8 is put over it when it stands, picks it up
// and is put back; then 8's super rush (move 8 at level 0, its animations 32 and 35 attacking)
// knocks out. Until its super, 8's health is made whole whenever it falls below half, so that the
// punches never knock it out. The round runs twice the same and through a save.
namespace {

struct ClawSeen {
    int fell = -1, picked = -1;
    int32_t x_before = 0; // where 8 stood before it was put over the claw
};
ClawSeen g_claw;

std::vector<Object*> list0_of_kind(uint32_t kind) {
    std::vector<Object*> found;
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    for (Object* o = lists->first[0]; o && found.size() < OBJECT_COUNT; o = view(o)->next)
        if (view(o)->routine == kind) found.push_back(o);
    return found;
}

void fighter8_round_frame(int frame) {
    before_round_frame(frame);
    if (frame == 0) g_claw = ClawSeen{};
    FighterView* eight = side_view(0);
    if (eight->state[2] != 8 && eight->health < eight->max_health / 2) eight->health = eight->max_health;
    for (Object* claw : list0_of_kind(124))
        if (eight->claw_worn && view(claw)->knocks_left == 0) kit_set_random(uint16_t(0x1234 + frame));
    for (Object* fallen : list0_of_kind(125)) {
        if (g_claw.fell < 0) g_claw.fell = frame;
        if (view(fallen)->stage == 1 && fighter_levels_are(reinterpret_cast<Fighter*>(eight), 0, 0)) {
            g_claw.x_before = eight->x_fixed;
            eight->x_fixed = fighter_whole_pixels(view(fallen)->whole_x);
        }
    }
    if (g_claw.fell >= 0 && g_claw.picked < 0 && eight->claw_worn && eight->armed) {
        g_claw.picked = frame;
        eight->x_fixed = g_claw.x_before; // back beside 22, facing it
    }
}

TEST(ModuleRound, Fighter8AgainstFighter22LosesItsClawPicksItUpAndKnocksOutWithItsSuperRush) {
    KitFighter eight = round_fighter(8);
    while (eight.banks[2].size() < 62)
        eight.banks[2].push_back(eight.banks[2][0]);
    for (int n : {32, 35}) // the rush and its landing at level 0
        for (int i = 3; i < 7; ++i)
            eight.banks[2][size_t(n)].frames[size_t(i)].attack = 1;
    eight.second_hits = eight.hits;
    KitFighter twenty_two = round_fighter(22);
    twenty_two.hits[1].hit_id = 5; // one hit an attack, one mark a punch
    KitFightScript script = round_script(eight, twenty_two);
    script.before_frame = fighter8_round_frame;
    // Side 1 (facing left) punches, stepping in, for its first 30 punches.
    for (int i = 0; i < 30; ++i)
        kit_script_append(script, 1,
                          {kit_motion("f", 0, 3), kit_motion("n+LP", 0, 3), kit_motion("n", 0, 12)});
    kit_script_append(script, 0, {kit_motion("n", 1, 760), kit_motion("charge b f b f+K", 1)});
    const RoundSeen seen = expect_whole_round(script, 36, 36, 8);
    EXPECT_GE(g_claw.fell, 0) << "the claw fell";
    EXPECT_GT(g_claw.picked, g_claw.fell) << "and was picked up";
    EXPECT_LT(g_claw.picked, seen.first_super_frame) << "before the super";
}

} // namespace

// ---- Fighter 7 against fighter 2 (two humans): 7's charged roll, then its charged dash super
// (move 6, the dash's animation 69 attacking, its flash on a mark) that knocks out; every start of
// 7's own moves plays its own sound 53 once (the engine's), two on a cancelling start.
namespace {

struct Own53Seen {
    int starts = 0, mismatched = 0, words = 0;
    uint8_t r2 = 0;
};
Own53Seen g_own53;
SoundCues g_own53_cues;

void count_own_53(int frame) {
    before_round_frame(frame);
    const FighterView* a = side_view(0);
    if (frame == 0) {
        g_own53 = Own53Seen{};
        g_own53_cues.install();
        g_own53_cues.install_own();
        g_own53.r2 = a->state[2];
        return;
    }
    const int words = g_own53_cues.count_own(53);
    g_own53_cues.mark();
    g_own53.words += words;
    const int entered =
        a->state[1] == 0 && (a->state[2] == 7 || a->state[2] == 8) && g_own53.r2 != a->state[2];
    if (entered) {
        ++g_own53.starts;
        g_own53.mismatched += words != (g_own53.r2 == 5 ? 2 : 1);
    }
    g_own53.r2 = a->state[1] == 0 ? a->state[2] : 0xFF;
}

// Fighter 7's round: its roll (charge back, forward + punch), then the dash super.
KitFightScript fighter7_round(void) {
    KitFighter k = round_fighter(7);
    while (k.banks[2].size() < 83)
        k.banks[2].push_back(k.banks[2][0]);
    while (k.banks[3].size() < 31)
        k.banks[3].push_back(k.banks[3][0]);
    for (int i = 3; i < 7; ++i)
        k.banks[2][69].frames[size_t(i)].attack = 1;
    mark_flash(k, 69);
    KitFightScript script = round_script(k, round_fighter(2));
    script.before_frame = count_own_53;
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("charge b f+P", 1), kit_motion("n", 1, 50),
                       kit_motion("charge b f b f+P", 1)});
    return script;
}

TEST(ModuleRound, Fighter7AgainstFighter2ChargesASuperKnockOutAndPoses) {
    const RoundSeen seen = expect_whole_round(fighter7_round(), 36, 36, 6);
    EXPECT_GT(seen.moves[0][0], 0) << "fighter 7's roll";
}

// The round's own-53 count, from a run of its own (the determinism check's runs reset the kit).
TEST(ModuleRound, Fighter7sOwnSound53PlaysOncePerStartInItsRound) {
    run_round(fighter7_round());
    EXPECT_GE(g_own53.starts, 2) << "the roll and the super";
    EXPECT_EQ(g_own53.mismatched, 0) << "one own 53 at each start, two when it cancels";
    EXPECT_GE(g_own53.words, g_own53.starts);
}

} // namespace

// ---- Fighter 20 against fighter 2 (two humans): each plays its intro for the other (20's 80,
// 2's answer to 20 from 80), 20's fan (move 0), then its rising glide super (move 5: the flash at
// cue 2, the slide to the next cue 2, the glide's frames attacking) that knocks out.
namespace {

TEST(ModuleRound, Fighter20AgainstFighter2IntrosAFanASuperKnockOutAndPoses) {
    KitFighter k = round_fighter(20);
    while (k.banks[2].size() < 57)
        k.banks[2].push_back(k.banks[2][0]);
    KitAnimation& glide = k.banks[2][16]; // the super at level 0
    glide = ending_animation(10, 2, 0);
    glide.frames[2].cue = 2;
    glide.frames[5].cue = 2;
    for (size_t i = 5; i < 10; ++i)
        glide.frames[i].attack = 1;
    KitFightScript script = round_script(k, round_fighter(2));
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcf+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d db b db d df+K", 1)});
    const RoundSeen seen = expect_whole_round(script, 80, 80, 5);
    EXPECT_GT(seen.moves[0][0], 0) << "fighter 20's fan";
}

} // namespace

// ---- Fighter 14 against fighter 2: its followers through the round (standing frames scatter,
// special frames hold pattern 7), the ground shot, and the rising super (13) at level 0, which
// takes off at its high cue and knocks out.
namespace {

int g_followers_14 = 0;

void count_followers_14(int frame) {
    before_round_frame(frame);
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    for (Object* o = lists->first[0]; o; o = view(o)->next)
        g_followers_14 += view(o)->routine == 135;
}

TEST(ModuleRound, Fighter14AgainstFighter2FollowersAShotASuperKnockOutAndPoses) {
    KitFighter k = round_fighter(14);
    k.banks[2].resize(60, k.banks[2][0]);
    for (KitFrame& f : k.banks[0][0].frames)
        f.tail[0] = 1; // standing: the followers scatter
    for (KitAnimation& a : k.banks[2])
        for (KitFrame& f : a.frames)
            f.tail[0] = 7;
    k.banks[2][44].frames[3].cue = 0x80; // the rising super's take-off
    for (int i = 3; i < 7; ++i)
        k.banks[2][44].frames[size_t(i)].attack = 1;
    KitFightScript script = round_script(k, round_fighter(2));
    script.before_frame = count_followers_14;
    g_followers_14 = 0;
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("d df f+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d df f d df+K", 1)});
    const RoundSeen seen = expect_whole_round(script, 36, 36, 13);
    EXPECT_GT(seen.moves[0][1], 0) << "fighter 14's ground shot";
    EXPECT_GT(g_followers_14, 0) << "its followers";
}

} // namespace

// ---- Fighter 12 against fighter 26 (two humans): 12 plays its other intro against 26 (without
// its tossed object, held 180 frames after its animation) while 26 answers 12 with its own; 12's
// floor skim once its intro is over, then super 7 at level 0 (its rise, animation 54, attacking; its flash
// on a negative cue) that knocks out.
namespace {

int g_intro_objects_of_12 = 0;
void count_intro_objects_of_12(int frame) {
    before_round_frame(frame);
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    for (Object* first : lists->first)
        for (Object* o = first; o; o = view(o)->next)
            g_intro_objects_of_12 += view(o)->routine == 115;
}

TEST(ModuleRound, Fighter12AgainstFighter26PlaysTheOtherIntroASuperKnockOutAndPoses) {
    KitFighter twelve = round_fighter(12);
    twelve.banks[2].resize(112, twelve.banks[2][0]);
    twelve.banks[2][54].frames[1].cue = 0x80;
    for (int i = 3; i < 7; ++i)
        twelve.banks[2][54].frames[size_t(i)].attack = 1;
    KitFighter twenty_six = round_fighter(26);
    twenty_six.banks[2].resize(81, twenty_six.banks[2][0]);
    KitFightScript script = round_script(twelve, twenty_six);
    script.before_frame = count_intro_objects_of_12;
    g_intro_objects_of_12 = 0;
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 200), kit_motion("d df f+K", 1), kit_motion("n", 1, 40),
                       kit_motion("d db b d db+K", 1)});
    const RoundSeen seen = expect_whole_round(script, 80, 85, 7);
    EXPECT_GT(seen.intro_frames[0], 180) << "the other intro's 180 frames' hold";
    EXPECT_GT(seen.moves[0][2], 0) << "fighter 12's floor skim";
    EXPECT_EQ(g_intro_objects_of_12, 0) << "no tossed object against 26";
}

} // namespace

// ---- Fighter 43 against a computer fighter 22, in a custom combo (groove 1, begun at the
// fight's first frame as the activation leaves it): 43's standing heavy punch there (attack 31
// close); once the custom combo is over, super 4 at level 0 (its flash on a mark; its leap,
// animation 24, attacking) that knocks out; the computer taunts.
namespace {

int g_custom_punches_of_43 = 0;
void in_a_custom_combo(int frame) {
    before_round_frame(frame);
    FighterView* a = side_view(0);
    if (frame == 0) { // as the engine's activation leaves it: the time follows the gauge
        a->meter = 144;
        a->custom_combo_time = 144;
        a->custom_combo_wait = 3;
    } else if (!a->custom_combo_time && a->meter < 144) {
        a->meter = 144; // a super's gauge once the custom combo is over
    }
    g_custom_punches_of_43 += a->state[2] == 5 && a->animation_bank == 3 && a->animation_number == 31;
}

TEST(ModuleRound, Fighter43AgainstAComputerFighter22InACustomComboASuperKnockOutAndPoses) {
    KitFighter twenty_two = round_fighter(22);
    const KitCpu cpu = kit_cpu_assemble(TAUNTER_22);
    ASSERT_EQ(cpu.error, "");
    twenty_two.computer = cpu.tables;
    KitFighter k = round_fighter(43);
    k.banks[2][21].frames[1].mark = 1; // super 4's flash
    for (KitFrame& f : k.banks[2][24].frames)
        f.attack = 1;
    KitFightScript script = round_script(k, twenty_two);
    script.options.computer[1] = 1;
    script.options.groove[0] = 1;
    script.before_frame = in_a_custom_combo;
    g_custom_punches_of_43 = 0;
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("n+HP", 1, 2), kit_motion("n", 1, 500),
                       kit_motion("d df f d df+P", 1)});
    const RoundSeen seen = expect_whole_round(script, 81, 80, 4); // 43's quiet opening by its draw
    EXPECT_GT(g_custom_punches_of_43, 0) << "the custom combo's heavy punch, attack 31";
    EXPECT_GT(seen.moves[1][6], 0) << "the computer's taunt";
}

} // namespace

// ---- Fighter 5 against a computer fighter 22 and against a computer fighter 5: its forward
// teleport on the ground and from a jump, its riders on both sides, then super 8 (its animation
// 37 attacking while it waits for its hit object) that knocks out; a save while it travels
// unseen gives the same bytes as the straight run.
namespace {

int g_teleport_frame = -1;
int g_air_teleport = 0;

// The first frame side 0 travels unseen (a teleport's step 2: the fade's draw, moving).
void teleport_watch_frame(int frame) {
    before_round_frame(frame);
    if (frame == 0) g_teleport_frame = -1, g_air_teleport = 0;
    const FighterView* a = side_view(0);
    const int teleport = a->state[1] == 0 && a->state[2] == 7 && (a->move_number == 3 || a->move_number == 7);
    if (teleport && a->airborne) g_air_teleport = 1;
    if (g_teleport_frame < 0 && teleport && a->state[3] == 2 && a->draw_mode == 32 && a->speed_x != 0)
        g_teleport_frame = frame;
}

// The computer's script: its rider (move 1), then its teleport (move 11), then waits.
const char* const RIDER_TELEPORTER_5 = R"(
    base 0
      plan 1
      special 0x0810
      action 0 50
      special 0x08B0
      action 0 250
      command 1
)";

KitFighter fighter5_for_round(void) {
    return round_fighter(5, {37}); // super 8 at level 0
}

KitFightScript fighter5_round(const KitFighter& other) {
    KitFightScript script = round_script(fighter5_for_round(), other);
    script.options.computer[1] = 1;
    script.before_frame = teleport_watch_frame;
    // Side 0 (facing right): the forward teleport (the builder's body boxes push the opponent
    // along), from a jump the forward teleport again, its rider (move 1), then super 8 with the
    // light punch (level 0).
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("f d df+PP", 1), kit_motion("n", 1, 100),
                       kit_motion("u", 1, 3), kit_motion("n", 1, 6), kit_motion("f d df+PP", 1),
                       kit_motion("n", 1, 110), kit_motion("f df d db b+P", 1), kit_motion("n", 1, 70),
                       kit_motion("d df f d df+P", 1)});
    return script;
}

void expect_teleport_through_a_save(const KitFightScript& script, const RoundSeen& seen) {
    EXPECT_GT(seen.moves[0][3], 0) << "the teleports";
    EXPECT_GT(seen.moves[0][1], 0) << "side 0's rider";
    ASSERT_GE(g_teleport_frame, 0) << "an unseen, moving frame of a teleport";
    const int save = g_teleport_frame + 1;
    const KitChecks checks = kit_fight_checks(script, seen.frames, save, seen.frames - save);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

TEST(ModuleRound, Fighter5AgainstAComputerFighter22TeleportsRidesAndKnocksOut) {
    KitFighter other = round_fighter(22);
    const KitCpu cpu = kit_cpu_assemble(TAUNTER_22);
    ASSERT_EQ(cpu.error, "");
    other.computer = cpu.tables;
    const KitFightScript script = fighter5_round(other);
    const RoundSeen seen = expect_whole_round(script, 80, 80, 8);
    EXPECT_EQ(g_air_teleport, 1) << "one teleport from the jump";
    EXPECT_GT(seen.moves[1][6], 0) << "the computer's taunt";
    expect_teleport_through_a_save(script, seen);
}

TEST(ModuleRound, Fighter5AgainstAComputerFighter5RidersOnBothSidesAndKnocksOut) {
    KitFighter other = fighter5_for_round(); // the same files on both sides
    const KitCpu cpu = kit_cpu_assemble(RIDER_TELEPORTER_5);
    ASSERT_EQ(cpu.error, "");
    other.computer = cpu.tables;
    const KitFightScript script = fighter5_round(other);
    const RoundSeen seen = expect_whole_round(script, 80, 80, 8);
    EXPECT_EQ(g_air_teleport, 1) << "one teleport from the jump";
    EXPECT_GT(seen.moves[1][1], 0) << "the computer's rider";
    EXPECT_GT(seen.moves[1][11], 0) << "the computer's teleport";
    expect_teleport_through_a_save(script, seen);
}

} // namespace

// ---- Fighter 3 against fighter 6 (two humans): its charged projectile and rising kick, then its
// charged sliding strike (super 3, its level-0 animation 37 attacking) that knocks out; the back
// charges are held crouching (down-back), so that it does not walk away.
namespace {

TEST(ModuleRound, Fighter3AgainstFighter6ChargesASuperKnockOutAndPoses) {
    KitFightScript script = round_script(round_fighter(3, {37}), round_fighter(6));
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("db", 1, 62), kit_motion("f+P", 1),
                       kit_motion("n", 1, 40), kit_motion("charge d u+K", 1), kit_motion("n", 1, 60),
                       kit_motion("db", 1, 62), kit_motion("f b f+K", 1)});
    const RoundSeen seen = expect_whole_round(script, 36, 36, 3);
    EXPECT_GT(seen.moves[0][1], 0) << "fighter 3's charged projectile";
    EXPECT_GT(seen.moves[0][0], 0) << "fighter 3's charged rising kick";
}

} // namespace
