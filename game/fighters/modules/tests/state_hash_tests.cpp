// The committed state hashes (data/state_hashes.tsv): a few scenarios run from a fresh program
// and compared, at their marked frames, with the hashes the file keeps: each pilot fighter's
// whole round, two computers' fight (the engine alone) and the headless whole run's stops (the
// title, the first match, the staff roll). A scenario fails at its first differing mark, naming
// the frame and the first differing field. The file is a tripwire: scripts/state-hashes.sh
// rewrites it (the StateHashesWriteChild case, run by that script alone), and a commit that
// changes it says which behaviour changed and why.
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
    FIGHT_FRAMES = 600,
    MARK_EVERY = 60,
    KNOCK_OUT_FRAME = 420, // the rounds' opponent falls here; the poses play out after it
    WHOLE_RUN_LIMIT = 80000,
};

struct Mark {
    int frame;
    KitStateHash state;
};
// Told each mark of a scenario; answers 0 to stop the scenario there.
using MarkSink = std::function<int(const Mark&)>;

FighterView* side_view(int side) {
    return view(reinterpret_cast<Fighter*>(gmem_fighter(side)));
}

// A harness fight of frames fight frames, marked at its first frame and every MARK_EVERY frames
// after; before each frame prepare(frame) writes what the scenario keeps in game memory.
void run_fight(const KitFightScript& script, void (*prepare)(int frame), const MarkSink& sink) {
    kit_reset();
    KitFight fight(script.fighters[0], script.fighters[1], script.options);
    EXPECT_EQ(fight.ready(), 1);
    fight.press(0, script.words[0]);
    fight.press(1, script.words[1]);
    if (!sink(Mark{0, kit_state_hash()})) return;
    for (int frame = 0; frame < FIGHT_FRAMES; ++frame) {
        prepare(frame);
        fight.run(1);
        const int done = frame + 1;
        if ((done % MARK_EVERY == 0 || done == FIGHT_FRAMES) && !sink(Mark{done, kit_state_hash()})) return;
    }
}

// Both fighters whole until the knock-out frame, where side 1's falls.
void round_prepare(int frame) {
    if (frame == KNOCK_OUT_FRAME) side_view(1)->health = -1;
    if (frame >= KNOCK_OUT_FRAME) return;
    for (int side = 0; side < 2; ++side)
        side_view(side)->health = side_view(side)->max_health;
}

void keep_whole(int) {
    for (int side = 0; side < 2; ++side)
        side_view(side)->health = side_view(side)->max_health;
}

// A pilot fighter's whole round: its scripted commands against a computer builder fighter,
// then the knock-out and the poses.
void module_round(int character, const MarkSink& sink) {
    const KitFightScript script = kit_module_round(character, 12, FIGHT_FRAMES);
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

void two_computers(const MarkSink& sink) {
    KitFightScript script;
    std::string error[2];
    script.fighters[0] = kit_fighter_with_script(12, CLOSER, &error[0]);
    script.fighters[1] = kit_fighter_with_script(32, PACER, &error[1]);
    EXPECT_EQ(error[0] + error[1], "");
    script.options.computer[0] = script.options.computer[1] = 1;
    run_fight(script, keep_whole, sink);
}

// The whole run, marked at the first frame of its title, of its first match's fight and of its
// staff roll.
void whole_run_stops(const MarkSink& sink) {
    kit_reset();
    KIT_WHOLE_RUN.setup();
    const KitScreen stops[] = {KIT_SCREEN_TITLE, KIT_SCREEN_FIGHT, KIT_SCREEN_STAFF_ROLL};
    size_t next_stop = 0;
    for (int n = 0; n < WHOLE_RUN_LIMIT && next_stop < 3; ++n) {
        kit_run_frames(1, KIT_WHOLE_RUN.pads);
        if (kit_screen_now() != stops[next_stop]) continue;
        ++next_stop;
        if (!sink(Mark{int(kit_loop_frames()), kit_state_hash()})) break;
    }
    EXPECT_EQ(next_stop, 3u) << "the run reached its three stops";
    kit_whole_run_end();
}

struct Scenario {
    const char* name;
    void (*run)(const MarkSink& sink);
};
const Scenario SCENARIOS[] = {
    {"Fighter02Round", [](const MarkSink& sink) { module_round(2, sink); }},
    {"Fighter06Round", [](const MarkSink& sink) { module_round(6, sink); }},
    {"Fighter22Round", [](const MarkSink& sink) { module_round(22, sink); }},
    {"TwoComputers", two_computers},
    {"WholeRunStops", whole_run_stops},
};

struct Line {
    int frame;
    std::string hash, digest;
};

// The committed lines by scenario (comment lines begin with #).
std::map<std::string, std::vector<Line>> committed(void) {
    std::map<std::string, std::vector<Line>> lines;
    std::istringstream in(FIGHTER_STATE_HASHES);
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream fields(text);
        std::string scenario;
        Line line;
        if (std::getline(fields, scenario, '\t') && fields >> line.frame >> line.hash >> line.digest)
            lines[scenario].push_back(line);
    }
    return lines;
}

class StateHashes : public ::testing::TestWithParam<Scenario> {};

TEST_P(StateHashes, EveryMarkMatchesTheCommittedHashes) {
    const Scenario& scenario = GetParam();
    const std::vector<Line> lines = committed()[scenario.name];
    ASSERT_FALSE(lines.empty()) << "no committed hashes for " << scenario.name
                                << ": scripts/state-hashes.sh writes them (say in the commit why)";
    size_t i = 0;
    scenario.run([&](const Mark& mark) {
        if (i >= lines.size()) {
            ADD_FAILURE() << scenario.name << ": frame " << mark.frame << " has no committed hash";
            return 0;
        }
        const Line& want = lines[i++];
        if (want.frame != mark.frame) {
            ADD_FAILURE() << scenario.name << ": marked frame " << mark.frame << " where the file has frame "
                          << want.frame;
            return 0;
        }
        if (want.hash == mark.state.hash) return 1;
        ADD_FAILURE() << scenario.name << ": the state first differs from the committed hashes at frame "
                      << mark.frame << "; the first differing field: "
                      << kit_digest_difference(want.digest, mark.state.digest) << " (hash " << mark.state.hash
                      << " where the file has " << want.hash << ")";
        return 0;
    });
    EXPECT_EQ(i, lines.size()) << scenario.name << ": the run ended before the file's last mark";
    kit_reset();
}

std::string scenario_name(const ::testing::TestParamInfo<Scenario>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Committed, StateHashes, ::testing::ValuesIn(SCENARIOS), scenario_name);

// Run by scripts/state-hashes.sh alone (never discovered as a test): every scenario's marks
// into the file VEXA_STATE_HASHES_OUT names.
TEST(StateHashesWriteChild, WritesEveryScenariosMarks) {
    const char* path = getenv("VEXA_STATE_HASHES_OUT");
    ASSERT_NE(path, nullptr) << "VEXA_STATE_HASHES_OUT names the file to write";
    FILE* out = fopen(path, "wb");
    ASSERT_NE(out, nullptr) << path;
    fprintf(out, "# The fighter module tests' committed state hashes (state_hash_tests.cpp), written by\n"
                 "# scripts/state-hashes.sh: scenario, frame, hash of the game memory and the host part of\n"
                 "# the state, and the digest that names the first differing field. A commit that changes\n"
                 "# this file says which behaviour changed and why.\n");
    for (const Scenario& scenario : SCENARIOS)
        scenario.run([&](const Mark& mark) {
            fprintf(out, "%s\t%d\t%s\t%s\n", scenario.name, mark.frame, mark.state.hash.c_str(),
                    mark.state.digest.c_str());
            return 1;
        });
    EXPECT_EQ(fclose(out), 0);
    kit_reset();
}

// A scenario as the test's output names it.
void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

} // namespace
