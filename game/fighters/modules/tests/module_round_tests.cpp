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
