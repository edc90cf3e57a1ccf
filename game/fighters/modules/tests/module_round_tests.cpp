// Whole rounds of the written modules through battle mode: fighter 2 against fighter 22 (two
// humans) and fighter 6 against a computer fighter 6. Each round runs the modules' intros, their
// moves, a super whose hits knock the opponent out, the win and knocked-out poses and battle
// mode's end of the round; the determinism check runs it twice and through a save in the super.
#include "game/fighters/tests/hit_fixture.h"
#include "game/testkit/kit_cpu.h"
#include "game/testkit/kit_fight.h"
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

} // namespace
