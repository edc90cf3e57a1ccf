// The committed state hashes (data/state_hashes.tsv): scenarios run from a fresh program and
// compared, at their marked frames, with the hashes the file keeps. Each registered module has
// its scenario: its round against a fighter already built (human or computer sides as its round
// test plays them), then every special, super and shot of the module at each strength it takes,
// then the knock-out and the poses. Beside them stay the first pilot fighters' rounds against a
// plain opponent, two computers' fight (the engine alone) and the headless whole run's stops (the
// title, the first match, the staff roll).
//
// A scenario fails at its first differing mark; it then runs again from the last agreeing mark
// frame by frame against the hashes the file keeps of every frame between its marks, and names
// the fighter, the first differing frame, the fields the run changed on that frame that still
// differ at the mark, and the first differing field at the mark. The file is a tripwire:
// scripts/state-hashes.sh rewrites it (the StateHashesWriteChild cases, run by that script
// alone), and a commit that changes it says which behaviour changed and why.
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/modules/module_list.h"
#include "game/testkit/kit.h"
#include "game/testkit/kit_cpu.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module.h"
#include "game/testkit/kit_whole_run.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// The file's text, as the build embeds it.
extern const char FIGHTER_STATE_HASHES[];

namespace {

enum : int {
    MARK_EVERY = 60,
    FRAME_HASH_DIGITS = 6, // of each frame between the marks
    WHOLE_RUN_LIMIT = 80000,
};

// Told after every frame a scenario runs (and once before its first, frame 0), and whether the
// frame is one of its marks; answers 0 to stop the scenario there.
using FrameSink = std::function<int(int frame, int mark)>;

FighterView* side_view(int side) {
    return view(reinterpret_cast<Fighter*>(gmem_fighter(side)));
}

void keep_whole(void) {
    for (int side = 0; side < 2; ++side)
        side_view(side)->health = side_view(side)->max_health;
}

// ---------------------------------------------------------------- the pilots' scenarios

enum : int {
    PILOT_FRAMES = 600,
    KNOCK_OUT_FRAME = 420, // the rounds' opponent falls here; the poses play out after it
};

// A harness fight of PILOT_FRAMES frames, marked at its first frame and every MARK_EVERY frames
// after; before each frame prepare(frame) writes what the scenario keeps in game memory.
void run_fight(const KitFightScript& script, void (*prepare)(int frame), const FrameSink& sink) {
    kit_reset();
    KitFight fight(script.fighters[0], script.fighters[1], script.options);
    EXPECT_EQ(fight.ready(), 1);
    fight.press(0, script.words[0]);
    fight.press(1, script.words[1]);
    if (!sink(0, 1)) return;
    for (int frame = 0; frame < PILOT_FRAMES; ++frame) {
        prepare(frame);
        fight.run(1);
        const int done = frame + 1;
        if (!sink(done, done % MARK_EVERY == 0 || done == PILOT_FRAMES)) return;
    }
}

// Both fighters whole until the knock-out frame, where side 1's falls.
void round_prepare(int frame) {
    if (frame == KNOCK_OUT_FRAME) side_view(1)->health = -1;
    if (frame < KNOCK_OUT_FRAME) keep_whole();
}

// A pilot fighter's whole round: its scripted commands against a computer builder fighter,
// then the knock-out and the poses.
void pilot_round(int character, const FrameSink& sink) {
    const KitFightScript script = kit_module_round(character, 12, PILOT_FRAMES);
    run_fight(script, round_prepare, sink);
}

// Two computers on their plain rows: one closes in and attacks, one paces with level waits.
const char* const CLOSER = R"(
    base 0
      plan 1
      if 1 50
        walk 0 40
      else
        attack 0 0x4000
      end
      action 0 6
      command 1
)";
const char* const PACER = R"(
    base 0
      plan 1
      walk 3 12
      @wait
      action 11
      walk 4 6
      command 1
)";

void two_computers(const FrameSink& sink) {
    KitFightScript script;
    std::string error[2];
    script.fighters[0] = kit_fighter_with_script(12, CLOSER, &error[0]);
    script.fighters[1] = kit_fighter_with_script(32, PACER, &error[1]);
    EXPECT_EQ(error[0] + error[1], "");
    script.options.computer[0] = script.options.computer[1] = 1;
    run_fight(
        script, [](int) { keep_whole(); }, sink);
}

// The whole run, marked at the first frame of its title, of its first match's fight and of its
// staff roll (by the frame loop's count); no frame between is reported.
void whole_run_stops(const FrameSink& sink) {
    kit_reset();
    KIT_WHOLE_RUN.setup();
    const KitScreen stops[] = {KIT_SCREEN_TITLE, KIT_SCREEN_FIGHT, KIT_SCREEN_STAFF_ROLL};
    size_t next_stop = 0;
    for (int n = 0; n < WHOLE_RUN_LIMIT && next_stop < 3; ++n) {
        kit_run_frames(1, KIT_WHOLE_RUN.pads);
        if (kit_screen_now() != stops[next_stop]) continue;
        ++next_stop;
        if (!sink(int(kit_loop_frames()), 1)) break;
    }
    EXPECT_EQ(next_stop, 3u) << "the run reached its three stops";
    kit_whole_run_end();
}

// ---------------------------------------------------------------- the modules' scenarios

// A module's scenario. The moves are tokens, each a move number after its kind: s a special
// (state 7) at strengths 0, 1 and 2; S a super (state 8) at levels 0, 1 and 2; t a move run once
// (strength 0: the taunt and the guard counter). Before the kind, j starts the move in the air
// (after a jump's first frames) and c runs it as the computer does (state 8, the module's
// computer steps where it has them); every other move runs as a human's, whoever plays the round.
struct ModuleScenario {
    int fighter, opponent;
    int computer; // bit 0: side 0 is the computer's, bit 1: side 1 is (as the round test plays them)
    const char* moves;
};

enum : int { SIDE0_COMPUTER = 1, SIDE1_COMPUTER = 2 };

// Every registered module, in fighter order. The opponents and the computer sides are those of
// the fighter's round test (game/fighters/modules/tests/module_round_tests.cpp); a fighter whose
// tests fight only a plain builder fighter meets fighter 22 (fighter 22 meets fighter 2). The
// moves are the non-empty entries of the module's move directory, kinds by its answers to the
// computer (supers, air moves) and by its command check (taunt, guard counter).
const ModuleScenario MODULE_SCENARIOS[] = {
    {0, 9, SIDE1_COMPUTER, "s0 s1 s2 js3 S4 S5 t6 t7 s9 S10"},
    {1, 2, 0, "s0 s1 s2 js3 S4 S5 s6 t7 S9 s10 s11 s12 s13 t14"},
    {2, 22, 0, "s0 t1 s2 S3 s4 S5 t6"},
    {3, 22, 0, "s0 s1 S2 S3 t4 S5 t6"},
    {4, 2, SIDE1_COMPUTER, "t0 s1 s2 s3 s4 S5 s6 s7 S8 t9"},
    {5, 22, 0, "s0 s1 s2 s3 s4 js5 s6 s7 S8 S9 S10 s11 s12 t13"},
    {6, 6, SIDE1_COMPUTER, "s0 s1 t2 s3 S4 s5 S6 t7"},
    {7, 22, 0, "s0 s1 t2 s3 S4 s5 S6 S7 s8 s9 t10"},
    {8, 22, 0, "t0 s1 s2 s3 s4 s5 S6 S7 S8 S9 s11 s12 t14"},
    {9, 22, 0, "s0 s1 s2 s3 t4 S5 S6 S7 S8 t9"},
    {10, 22, 0, "s0 s1 s2 s3 s4 s5 S6 s7 s8 s9 t12 s13 S14"},
    {11, 22, SIDE1_COMPUTER, "s1 s2 t3 js4 S5 S6 S7 s10 s11 js12 t13 s14"},
    {12, 22, 0, "s0 s1 s2 s3 t4 js5 S6 S7 s8 s9 t10"},
    {13, 15, 0, "s0 s1 s2 js3 js4 S5 t6 S7 s8 jS9 s10 S11 t12 s13 s14 s15"},
    {14, 22, 0, "s0 s1 s2 s3 s4 s5 S6 S7 s8 s9 t10 s11 s12 S13 t14"},
    {15, 13, 0, "s0 s1 s2 s3 S4 t6 S7 t8 s9 S11 s12 S14 s15 s16 s17 s18"},
    {16, 6, SIDE1_COMPUTER, "t0 s1 s2 s3 s4 S5 S6 s7 s8 s9 t10 s11"},
    {17, 31, 0, "s0 s1 t2 s3 s4 s5 S6 S7 t8"},
    {18, 22, 0, "s0 s1 s2 s3 t4 S5 S6 s7 t9"},
    {19, 0, 0, "S0 s1 s2 s3 s4 s5 t6 S7 S8 s9 t11"},
    {20, 22, 0, "s0 t1 s2 S3 s4 S5 js6 s7 s8 jS9 t10"},
    {21, 6, SIDE0_COMPUTER, "s0 cs0 s1 s2 s3 js4 t5 s6 S7 jS8 s9 S10 t11 s12"},
    {22, 2, 0, "s0 s1 js2 S3 s4 t6 S7 S8 t9"},
    {23, 2, 0, "s0 t1 s2 s3 s4 s5 s6 s7 s8 S9 S10 cS10 t11"},
    {24, 6, SIDE1_COMPUTER, "s0 S1 s2 s3 s4 cs4 s5 s6 s7 s8 cs8 s9 cs9 S10 s11 S12 s13 t14 s15 s16 s17 cs17"},
    {25, 46, 0, "s0 s1 s2 s3 s4 js6 S7 S9 t10 t11"},
    {26, 6, SIDE1_COMPUTER, "s0 js1 t2 S3 s4 s5 s6 s8 s9 S10 s11 s12 t13"},
    {27, 16, 0, "s0 s1 s2 S3 t5 s6 S7 s8 s9 S10 t11"},
    {28, 2, SIDE1_COMPUTER, "s0 s1 s2 s3 s4 s5 t6 S7 S8 S9 t10"},
    {29, 6, 0, "s0 s1 s3 s4 s5 s6 S7 S8 t10 t11"},
    {30, 22, SIDE1_COMPUTER, "t0 s1 S2 s3 s4 s5 s6 s7 s8 S9 s10 S11 t12"},
    {31, 17, 0, "s0 s1 t2 s4 s5 S6 S7 t8"},
    {32, 24, 0, "s0 s1 s2 s3 s4 s5 t6 S7 S8 s9 s10 s11 t12 s13 s14"},
    {33, 6, SIDE1_COMPUTER, "s0 s1 s2 js3 S4 S5 s6 S7 s8 s9 s10 S11 t12"},
    {34, 22, SIDE1_COMPUTER, "s0 s1 s2 S3 S4 t5 s6 s7 S8 t9"},
    {35, 22, 0, "s0 s1 s2 s3 s4 S5 S6 t7 t8"},
    {36, 6, SIDE1_COMPUTER, "s0 s1 js2 js3 s4 S5 jS6 S7 t8 t9 s10"},
    {37, 15, SIDE1_COMPUTER, "s0 s1 s2 s3 s4 S5 S6 S7 t8 S9 t10 s11"},
    {38, 6, SIDE1_COMPUTER, "s0 s1 s2 js3 s4 s5 S6 S7 jS8 t9 t10"},
    {39, 2, SIDE1_COMPUTER, "s0 s1 s2 s3 s4 s5 S6 S7 t8 t9"},
    {40, 22, SIDE1_COMPUTER, "s0 s1 js2 s3 S4 S5 t6 t7"},
    {41, 2, 0, "s0 s1 s2 s3 s4 s5 S6 S7 S8 S9 t10 t11"},
    {42, 36, 0, "s0 s1 s2 s3 s4 S5 S6 S7 t8 t9"},
    {43, 22, 0, "s0 s1 s2 s3 S4 S5 t6 t7"},
    {44, 2, 0, "s0 s1 s2 s3 s4 S5 S6 t7 S8 jS9 t10"},
    {45, 13, SIDE0_COMPUTER, "s0 s1 s2 js3 js4 S5 t6 S7 s8 jS9 s10 S11 S12 s13 s14 s15 s16 s17 t18"},
    {46, 25, 0, "s0 s1 s2 s3 s4 js6 S7 s8 S9 t10 t11 S12 S13 s14 s15 s16 s17"},
    {47, 22, 0, "S0 S1 S2 s3 s4 s5 s6 s7 s9 t10 s11 s12"},
};

enum : int {
    ROUND_FRAMES = 360,           // of the shared round script
    FREE_WAIT_CAP = 120,          // frames a move waits for both sides to stand free
    MOVE_FRAMES_CAP = 150,        // frames a move runs at most before its fighter is stood up
    AIR_START_FRAMES = 6,         // frames of the jump before an air move starts
    POSE_FRAMES = 4 * MARK_EVERY, // after the knock-out
    START_DISTANCE = 28,          // pixels each side stands from the middle as a move starts
    SPECIAL_ANIMATIONS = 110,
    HIT_ROWS = 100,
    BOX_SETS = 16,
    BOX_SET_ROWS = 8,
    OBJECT_ANIMATIONS = 64,
};

// The bank 0 animations the intros, the win poses and the lose poses wait on: they end.
const int ENDING_POSES[] = {36, 42, 43, 44, 45, 46, 47, 48, 49, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90};

// A scenario's fighter: a builder fighter with room for every module's animations and hit rows.
// Its 110 special animations are fourteen frames of 2 that end, cued 1, 2, 1, 3, 0x80 and 4 on
// every second frame from the second (a cue byte 0 between, as the flashes' ends wait for),
// marked 2 and 1 on the third and seventh, and hitting the opponent from the fourth to the sixth;
// 100 hit rows, 16 box sets of 8 rows, 64 object and boxed animations of three frames, and the
// poses end. Its computer paces (PACER).
KitFighter scenario_fighter(int character) {
    KitFighter k = kit_module_fighter(character);
    KitAnimation special;
    special.frames.resize(14);
    for (KitFrame& f : special.frames)
        f.duration = 2;
    const uint8_t cues[][2] = {{1, 1}, {3, 2}, {5, 1}, {7, 3}, {9, 0x80}, {11, 4}};
    for (const auto& c : cues)
        special.frames[c[0]].cue = c[1];
    special.frames[2].mark = 2;
    special.frames[6].mark = 1;
    for (int i = 3; i < 6; ++i)
        special.frames[size_t(i)].attack = 1;
    k.banks[2].assign(SPECIAL_ANIMATIONS, special);
    k.hits.resize(HIT_ROWS, k.hits[1]);
    k.box_sets = BOX_SETS;
    k.box_set_rows = BOX_SET_ROWS;
    k.object_animations.resize(OBJECT_ANIMATIONS, k.object_animations[0]);
    k.boxed_animations = k.object_animations;
    while (k.banks[0].size() < 91)
        k.banks[0].push_back(k.banks[0][0]);
    for (int n : ENDING_POSES) {
        KitAnimation a;
        a.frames.resize(4);
        a.frames[1].cue = 1;
        a.frames[2].mark = 1;
        k.banks[0][size_t(n)] = a;
    }
    const KitCpu cpu = kit_cpu_assemble(PACER);
    EXPECT_EQ(cpu.error, "");
    k.computer = cpu.tables;
    return k;
}

// One move of a scenario's list.
struct MoveToken {
    int move;
    uint8_t r2; // 7 special, 8 super
    int strengths;
    int air, computer;
};

std::vector<MoveToken> parse_moves(const char* text) {
    std::vector<MoveToken> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        MoveToken t = {0, 7, 3, 0, 0};
        size_t i = 0;
        for (; i < word.size() && (word[i] == 'c' || word[i] == 'j'); ++i)
            (word[i] == 'c' ? t.computer : t.air) = 1;
        const char kind = i < word.size() ? word[i] : 0;
        if (kind != 's' && kind != 'S' && kind != 't') {
            ADD_FAILURE() << "a move token of no kind: " << word;
            continue;
        }
        t.r2 = kind == 'S' || t.computer ? 8 : 7;
        t.strengths = kind == 't' ? 1 : 3;
        t.move = atoi(word.c_str() + i + 1);
        out.push_back(t);
    }
    return out;
}

// Whether a side stands free: in play, in the normal state, standing, crouching or walking, on
// the floor.
int stands_free(int side) {
    const FighterView* f = side_view(side);
    return f->state[0] == 1 && f->state[1] == 0 && (f->state[2] == 0 || f->state[2] == 2) && !f->airborne;
}

int in_move(int side) {
    const FighterView* f = side_view(side);
    return f->state[0] == 1 && f->state[1] == 0 && (f->state[2] == 7 || f->state[2] == 8);
}

// The scenario's frames: each one keeps both fighters whole (unless told not to), runs and is
// told to the sink, a mark every MARK_EVERY frames.
class ModuleRun {
  public:
    ModuleRun(KitFight& fight, const FrameSink& sink) : fight_(fight), sink_(sink) { going_ = sink_(0, 1); }
    int going() const { return going_; }

    void frame(int whole = 1) {
        if (!going_) return;
        if (whole) keep_whole();
        fight_.run(1);
        ++frame_;
        going_ = sink_(frame_, frame_ % MARK_EVERY == 0);
    }
    void frames(int n, int whole = 1) {
        for (int i = 0; i < n && going_; ++i)
            frame(whole);
    }
    // Frames until the next mark.
    void to_mark() {
        while (going_ && frame_ % MARK_EVERY != 0)
            frame();
    }

    // One move at one strength: both sides free (or the wait's end), at their places, side 0's
    // gauge full; the move started as its command check (or the computer) starts it; its frames
    // until side 0 leaves it (or the cap's end, where side 0 is stood up); then side 0 is played
    // as its round was again (side0_computer).
    void move(const MoveToken& t, uint8_t strength, int side0_computer) {
        for (int i = 0; i < FREE_WAIT_CAP && going_ && !(both_free() && !side_view(0)->projectiles); ++i)
            frame();
        if (!going_) return;
        FighterView* f = side_view(0);
        if (!stands_free(0)) stand_up(0);
        f->x_fixed = -START_DISTANCE * 0x10000;
        side_view(1)->x_fixed = START_DISTANCE * 0x10000;
        f->meter = int16_t(fighter_meter_maximum(f->groove));
        if (t.air) {
            fight_.hold(0, 1, 2); // up
            frames(AIR_START_FRAMES);
            if (!going_) return;
        }
        start(t, strength);
        for (int i = 0; i < MOVE_FRAMES_CAP && going_ && in_move(0); ++i)
            frame();
        if (!going_) return;
        if (in_move(0)) stand_up(0);
        f->computer = uint8_t(side0_computer);
    }

  private:
    static int both_free() { return stands_free(0) && stands_free(1); }
    void start(const MoveToken& t, uint8_t strength) {
        Fighter* fighter = fight_.record(0);
        FighterView* f = side_view(0);
        // The move's steps are the human's or the computer's by the token, whoever plays side 0's
        // round.
        f->computer = uint8_t(t.computer);
        if (t.computer) {
            // As the computer starts its moves: levels (1, 0, 8, 0), facing the opponent.
            fighter_set_levels(fighter, 1, 0, 8, 0);
            f->attacking = 1;
            f->connected = 0;
            f->crouching = 0;
        } else if (t.r2 == 8) {
            fighter_mark_super_start(fighter);
        } else {
            fighter_mark_special_start(fighter);
        }
        f->faces_right = f->opponent_on_right;
        f->move_number = uint16_t(t.move);
        f->attack_strength = strength;
        cmd_reset_inputs(fighter);
    }
    void stand_up(int side) {
        Fighter* fighter = fight_.record(side);
        fighter_snap_to_floor(fighter);
        side_view(side)->airborne = 0;
        fighter_return_to_stand(fighter);
    }

    KitFight& fight_;
    const FrameSink& sink_;
    int frame_ = 0;
    int going_ = 1;
};

void module_scenario(const ModuleScenario& row, const FrameSink& sink) {
    kit_reset();
    KitFightOptions options = kit_module_fight_options();
    options.module[1] = 1;
    options.computer[0] = row.computer & SIDE0_COMPUTER ? 1 : 0;
    options.computer[1] = row.computer & SIDE1_COMPUTER ? 1 : 0;
    // The match's start as the game makes it: no side won a round yet, so both play their intros.
    options.entering_frame = [] { view(game_state())->winner_side = -1; };
    KitFight fight(scenario_fighter(row.fighter), scenario_fighter(row.opponent), options);
    EXPECT_EQ(fight.ready(), 1) << "fighter " << row.fighter << " against " << row.opponent;
    if (!fight.ready()) return;
    ModuleRun run(fight, sink);
    // The round: the shared script of every command form, with normals and movement between.
    if (!options.computer[0]) {
        const std::vector<uint16_t> commands = kit_module_commands(fight.faces_right(0));
        std::vector<uint16_t> words;
        while (words.size() < size_t(ROUND_FRAMES))
            words.insert(words.end(), commands.begin(), commands.end());
        words.resize(size_t(ROUND_FRAMES));
        fight.press(0, words);
    }
    run.frames(ROUND_FRAMES);
    // Every move at every strength it takes.
    for (const MoveToken& t : parse_moves(row.moves))
        for (int s = 0; s < t.strengths && run.going(); ++s)
            run.move(t, uint8_t(s), options.computer[0]);
    // The knock-out and the poses, from a mark to the scenario's last mark.
    run.to_mark();
    if (!run.going()) return;
    keep_whole();
    side_view(1)->health = -1;
    run.frames(POSE_FRAMES, 0);
}

// ---------------------------------------------------------------- the scenarios and the file

struct Scenario {
    std::string name;
    std::function<void(const FrameSink& sink)> run;
    int fighter; // -1 for the scenarios of no one module
};

std::vector<Scenario> all_scenarios(void) {
    std::vector<Scenario> out = {
        {"Fighter02Round", [](const FrameSink& sink) { pilot_round(2, sink); }, -1},
        {"Fighter06Round", [](const FrameSink& sink) { pilot_round(6, sink); }, -1},
        {"Fighter22Round", [](const FrameSink& sink) { pilot_round(22, sink); }, -1},
        {"TwoComputers", two_computers, -1},
        {"WholeRunStops", whole_run_stops, -1},
    };
    for (const ModuleScenario& row : MODULE_SCENARIOS) {
        char name[32];
        snprintf(name, sizeof name, "Fighter%02d", row.fighter);
        out.push_back({name, [&row](const FrameSink& sink) { module_scenario(row, sink); }, row.fighter});
    }
    return out;
}

const std::vector<Scenario>& scenarios(void) {
    static const std::vector<Scenario> list = all_scenarios();
    return list;
}

// A mark of the file: its frame, hash and digest, and the hashes of the frames since the mark
// before (FRAME_HASH_DIGITS hex digits each, in order; none for a scenario that reports no frame
// between its marks).
struct Line {
    int frame;
    std::string hash, digest, frames;
};

// A frame's hash as the file keeps it: the last digits of the state's hash.
std::string frame_hash(const std::string& hash) {
    return hash.substr(hash.size() - FRAME_HASH_DIGITS);
}

std::string frame_hash_now(void) {
    char text[20];
    snprintf(text, sizeof text, "%016llx", (unsigned long long)kit_state_hash_value());
    return frame_hash(text);
}

// A mark's digest as the file keeps it: whole at a scenario's first mark; after it, "=" and the
// changes from the mark before, runs of "kept.digits" joined by commas (kept the count of digits
// unchanged since the last run, digits the run's new ones).
std::string digest_written(const std::string& before, const std::string& now) {
    if (before.empty() || before.size() != now.size()) return now;
    std::string out = "=";
    size_t last = 0;
    for (size_t i = 0; i < now.size();) {
        if (now[i] == before[i]) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < now.size() && now[end] != before[end])
            ++end;
        if (out.size() > 1) out += ',';
        out += std::to_string(i - last) + "." + now.substr(i, end - i);
        last = i = end;
    }
    return out;
}

// The whole digest from the file's form and the mark before's digest; empty when the form is
// spoilt (the difference is then named by the digest's length).
std::string digest_read(const std::string& before, const std::string& written) {
    if (written.empty() || written[0] != '=') return written;
    std::string out = before;
    size_t at = 0;
    std::istringstream runs(written.substr(1));
    std::string run;
    while (std::getline(runs, run, ',')) {
        const size_t dot = run.find('.');
        if (dot == std::string::npos || dot == 0) return std::string();
        at += size_t(strtoul(run.substr(0, dot).c_str(), nullptr, 10));
        const std::string digits = run.substr(dot + 1);
        if (at + digits.size() > out.size()) return std::string();
        out.replace(at, digits.size(), digits);
        at += digits.size();
    }
    return out;
}

// The committed lines by scenario (comment lines begin with #), their digests whole.
std::map<std::string, std::vector<Line>> committed(void) {
    std::map<std::string, std::vector<Line>> lines;
    std::istringstream in(FIGHTER_STATE_HASHES);
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream fields(text);
        std::string scenario;
        Line line;
        if (std::getline(fields, scenario, '\t') &&
            fields >> line.frame >> line.hash >> line.digest >> line.frames) {
            if (line.frames == "-") line.frames.clear();
            std::vector<Line>& of = lines[scenario];
            line.digest = digest_read(of.empty() ? std::string() : of.back().digest, line.digest);
            of.push_back(line);
        }
    }
    return lines;
}

enum : size_t { FIELDS_SHOWN = 6 };

// Where a scenario first differs between two marks: the frame, and the fields this run changed
// on that frame that differ at the mark (what the file holds of a frame is its hash alone, so
// the fields that differ on the frame itself are not known; those the run changed there and
// that still differ at the mark are where to look), or all it changed there when none does.
struct FirstDifference {
    int frame = -1; // -1: every frame between agrees (the state differs at the mark itself)
    std::vector<std::string> changed;
    int all_changed = 0; // 1: none of them differs at the mark, and changed holds them all
};

// The fields changed from before to now that also differ between the digests at the mark.
std::vector<std::string> changed_and_differing(const std::string& before, const std::string& now,
                                               const std::string& want_at_mark, const std::string& at_mark) {
    if (before.size() != now.size() || want_at_mark.size() != now.size() || at_mark.size() != now.size())
        return kit_digest_differences(before, now, FIELDS_SHOWN);
    std::string only = before;
    for (size_t i = 0; i < now.size(); ++i)
        if (before[i] != now[i] && want_at_mark[i] != at_mark[i]) only[i] = now[i];
    return kit_digest_differences(before, only, FIELDS_SHOWN);
}

// Runs the scenario again from its start to the mark before want (the last that agreed, or none:
// agreed_frame -1), then frame by frame against the file's hashes of the frames before want;
// digest_at_mark is this run's digest at want's frame.
FirstDifference first_difference(const Scenario& scenario, int agreed_frame, const Line& want,
                                 const std::string& digest_at_mark) {
    size_t at = 0;
    FirstDifference found;
    std::string before; // the digest of the frame before
    scenario.run([&](int frame, int mark) {
        if (frame < agreed_frame) return 1;
        if (frame >= want.frame) return 0;
        const KitStateHash state = kit_state_hash();
        if (frame == agreed_frame || mark) {
            before = state.digest;
            return 1;
        }
        if (at + FRAME_HASH_DIGITS > want.frames.size()) return 0;
        if (frame_hash(state.hash) != want.frames.substr(at, FRAME_HASH_DIGITS)) {
            found.frame = frame;
            if (before.empty()) return 0;
            found.changed = changed_and_differing(before, state.digest, want.digest, digest_at_mark);
            if (found.changed.empty()) {
                found.changed = kit_digest_differences(before, state.digest, FIELDS_SHOWN);
                found.all_changed = 1;
            }
            return 0;
        }
        at += FRAME_HASH_DIGITS;
        before = state.digest;
        return 1;
    });
    kit_reset();
    return found;
}

class StateHashes : public ::testing::TestWithParam<Scenario> {};

TEST_P(StateHashes, EveryMarkMatchesTheCommittedHashes) {
    const Scenario& scenario = GetParam();
    const std::vector<Line> lines = committed()[scenario.name];
    ASSERT_FALSE(lines.empty()) << "no committed hashes for " << scenario.name
                                << ": scripts/state-hashes.sh writes them (say in the commit why)";
    size_t i = 0;
    int agreed = -1, differing = -1;
    std::string field, digest_at_mark;
    scenario.run([&](int frame, int mark) {
        if (!mark) return 1;
        if (i >= lines.size()) {
            ADD_FAILURE() << scenario.name << ": frame " << frame << " has no committed hash";
            return 0;
        }
        const Line& want = lines[i];
        if (want.frame != frame) {
            ADD_FAILURE() << scenario.name << ": marked frame " << frame << " where the file has frame "
                          << want.frame;
            return 0;
        }
        const KitStateHash state = kit_state_hash();
        if (want.hash != state.hash) {
            differing = int(i);
            field = kit_digest_difference(want.digest, state.digest);
            digest_at_mark = state.digest;
            return 0;
        }
        agreed = frame;
        ++i;
        return 1;
    });
    kit_reset();
    if (differing < 0) {
        EXPECT_EQ(i, lines.size()) << scenario.name << ": the run ended before the file's last mark";
        return;
    }
    const Line& want = lines[size_t(differing)];
    const FirstDifference first = first_difference(scenario, agreed, want, digest_at_mark);
    std::ostringstream what;
    what << scenario.name;
    if (scenario.fighter >= 0) what << " (fighter " << scenario.fighter << "'s module)";
    what << ": the state first differs from the committed hashes at frame "
         << (first.frame >= 0 ? first.frame : want.frame);
    if (agreed >= 0) what << " (its marks agree to frame " << agreed << ")";
    if (!first.changed.empty()) {
        what << ", where this run changed"
             << (first.all_changed ? "" : ", of what differs at the next mark,");
        for (size_t n = 0; n < first.changed.size(); ++n)
            what << (n ? ", " : " ") << first.changed[n];
    }
    what << "; the first differing field at the mark of frame " << want.frame << ": " << field;
    ADD_FAILURE() << what.str();
}

std::string scenario_name(const ::testing::TestParamInfo<Scenario>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Committed, StateHashes, ::testing::ValuesIn(scenarios()), scenario_name);

// Each module has its scenario, once, in fighter order.
TEST(StateHashScenarios, EveryRegisteredModuleHasOneScenario) {
    uint32_t count = 0;
    fighter_module_list(&count);
    ASSERT_EQ(sizeof MODULE_SCENARIOS / sizeof MODULE_SCENARIOS[0], size_t(count));
    for (uint32_t c = 0; c < count; ++c)
        EXPECT_EQ(MODULE_SCENARIOS[c].fighter, int(c));
}

// Run by scripts/state-hashes.sh alone (never discovered as a test): a scenario's lines into the
// folder VEXA_STATE_HASHES_OUT names, one file a scenario, which the script puts together in
// the scenarios' order.
class StateHashesWriteChild : public ::testing::TestWithParam<Scenario> {};

TEST_P(StateHashesWriteChild, WritesTheScenariosMarks) {
    const Scenario& scenario = GetParam();
    const char* folder = getenv("VEXA_STATE_HASHES_OUT");
    ASSERT_NE(folder, nullptr) << "VEXA_STATE_HASHES_OUT names the folder to write";
    const std::string path = std::string(folder) + "/" + scenario.name + ".tsv";
    FILE* out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr) << path;
    std::string frames, digest;
    scenario.run([&](int frame, int mark) {
        if (!mark) {
            frames += frame_hash_now();
            return 1;
        }
        const KitStateHash state = kit_state_hash();
        fprintf(out, "%s\t%d\t%s\t%s\t%s\n", scenario.name.c_str(), frame, state.hash.c_str(),
                digest_written(digest, state.digest).c_str(), frames.empty() ? "-" : frames.c_str());
        digest = state.digest;
        frames.clear();
        return 1;
    });
    EXPECT_EQ(fclose(out), 0);
    kit_reset();
}

INSTANTIATE_TEST_SUITE_P(Each, StateHashesWriteChild, ::testing::ValuesIn(scenarios()), scenario_name);

// A scenario as the test's output names it.
void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

} // namespace
