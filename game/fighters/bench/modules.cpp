// The written fighter modules' cost: for each registered module, a 3,600-frame fight through
// battle mode of a builder fighter of that number (kit_module_fighter: special animations whose
// frames carry cues and marks, so that its moves run their steps) playing its own commands in a
// loop, the teleports' two-button forms, fighter 42's commands, the five-press sequence, fighter
// 23's commands and those of fighters 40, 44, 29, 28, 5, 3, 19 and 32 after them (a pair of
// buttons held, a motion ended by the taunt button), then those of fighters 27, 21, 33, 8 and
// 38, against a computer, beside the same fight of an engine-only pair (builder fighters on
// their plain rows, whatever modules take their numbers, with the common attacks). Prints mean,
// 99th percentile and worst of one fight frame and of nine frames back to back, in
// microseconds; asserts nothing.
#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include "game/flow/flow.h"
#include "game/testkit/kit.h"
#include "game/testkit/kit_fight.h"
#include "base/bench/bench_smoke.h"
#include "game/testkit/kit_module.h"
#include "runtime/bench/bench_timing.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include <algorithm>
#include <numeric>
#include <stdio.h>
#include <vector>

namespace {

enum : int {
    FRAMES = 3600,
    RUNS_OF_NINE = 400,
    WARM_UP = 120,
};

void report(const char* who, const char* what, std::vector<double> us) {
    const double mean = std::accumulate(us.begin(), us.end(), 0.0) / double(us.size());
    const double worst = *std::max_element(us.begin(), us.end());
    printf("%-14s %-26s mean %8.2f us   99th percentile %8.2f us   worst %8.2f us\n", who, what, mean,
           bench_percentile(us, 0.99), worst);
}

// The modules' commands, then the teleports' two-button forms and the five-press sequence
// (light punch, light punch, forward, light kick, heavy punch), each word held 3 frames.
std::vector<uint16_t> bench_commands(int faces_right) {
    std::vector<uint16_t> words = kit_module_commands(faces_right);
    for (const char* m : {"n", "f d df+PP", "n", "f d df+KK", "n", "b d db+PP", "n", "b d db+KK", "n"}) {
        const std::vector<uint16_t> w = kit_motion(m, faces_right, 3);
        words.insert(words.end(), w.begin(), w.end());
    }
    // Fighter 42's run, its catching stance and supers 5 and 6.
    for (const char* m : {"d db b+P", "n", "b db d df f+K", "n", "d b db f+P", "n", "f b db d df f+P", "n"}) {
        const std::vector<uint16_t> w = kit_motion(m, faces_right, 3);
        words.insert(words.end(), w.begin(), w.end());
    }
    const uint16_t forward = faces_right ? 4 : 8;
    for (uint16_t press : {uint16_t(0x100), uint16_t(0x100), forward, uint16_t(0x10), uint16_t(0x400)}) {
        words.insert(words.end(), 3, press);
        words.insert(words.end(), 3, uint16_t(0));
    }
    // Fighter 23's commands the list above lacks: the grab of presses (its nine steps, then
    // presses for its phases), the leaping grab, the dash, the stance and the held punch (held).
    for (const char* m : {"f df d db b df d db b+P", "n+LP", "n", "n+LK", "n", "n+LP", "n", "n+LK", "n",
                          "d df f d df+P", "n", "f d df+P", "n", "b db d df f+K", "n", "d db b+P", "n+LP"}) {
        const std::vector<uint16_t> w = kit_motion(m, faces_right, 3);
        words.insert(words.end(), w.begin(), w.end());
    }
    // Fighters 40, 44, 29 and 28's supers and specials the lists above lack: the catching super,
    // the top supers, the hop into a rise, the leap grab, the growing shot, the lunge and the hop
    // kick.
    for (const char* m :
         {"d df f df d db+P", "n", "d db b d db+P", "n", "d db b d db+K", "n", "d df f df d db+K", "n",
          "f b db d df f+P", "n", "b d db+K", "n", "f df d db b+K", "n"}) {
        const std::vector<uint16_t> w = kit_motion(m, faces_right, 3);
        words.insert(words.end(), w.begin(), w.end());
    }
    // Fighters 17's and 31's commands the lists above lack: the running and command grabs and the
    // supers.
    for (const char* m :
         {"f df d db b+K", "n", "f df d db b f+P", "n", "d df f df d db+P", "n", "d db b db d df+P", "n"}) {
        const std::vector<uint16_t> w = kit_motion(m, faces_right, 3);
        words.insert(words.end(), w.begin(), w.end());
    }
    // Fighter 19's catching grab and charged lunge; fighter 32's charge supers and a pair of
    // punches held 80 frames; a motion ended by the taunt button.
    for (const char* m : {"f b f+P", "n", "charge db f+K", "n", "charge b f b f+P", "n", "charge b f b f+K",
                          "n", "qcf+T", "n"}) {
        const std::vector<uint16_t> w = kit_motion(m, faces_right, 3);
        words.insert(words.end(), w.begin(), w.end());
    }
    words.insert(words.end(), 80, uint16_t(0x300));
    words.insert(words.end(), 3, uint16_t(0));
    // Fighter 27's commands the lists above lack: the rush super, the jumping kick, the kick
    // with its follow-up (down, up and a kick during it) and the held discharge.
    for (const char* m :
         {"d df f d df+K", "n", "f d df+K", "n", "d df f+K", "d u+K", "n", "d df f d df+P", "n"}) {
        const std::vector<uint16_t> w = kit_motion(m, faces_right, 3);
        words.insert(words.end(), w.begin(), w.end());
    }
    // Fighter 21's commands the lists above lack: the double tap, the charges, the running super,
    // the launcher, and heavy kick held 12 frames (the stance it leads into while held).
    for (const char* m : {"n d n d+K", "n", "charge b f+K", "n", "charge d u+P", "n", "d b db f+K", "n",
                          "d df f d df+K", "n"}) {
        const std::vector<uint16_t> w = kit_motion(m, faces_right, 3);
        words.insert(words.end(), w.begin(), w.end());
    }
    for (const char* m : {"n+HK", "n"}) {
        const std::vector<uint16_t> w = kit_motion(m, faces_right, 12);
        words.insert(words.end(), w.begin(), w.end());
    }
    // Fighter 33's commands the lists above lack: the rising leap, the volley and the slide, the
    // long leap and the taunt-ended ones (Start is the taunt in a fight): the dashes and the
    // taunt super.
    for (const char* m : {"f d df+P", "n", "d df f d df+P", "n", "d db b d db+K", "n", "qcf+S", "n", "qcb+S",
                          "n", "d df f d df f+S", "n"}) {
        const std::vector<uint16_t> w = kit_motion(m, faces_right, 3);
        words.insert(words.end(), w.begin(), w.end());
    }
    // Fighter 8's charges the lists above lack: the claw dash, the somersault kick, the super
    // dive, the super rush and the super grab.
    for (const char* m : {"charge d u+P", "n", "charge db f+K", "n", "charge db df db u+K", "n",
                          "charge b f b f+K", "n", "charge b f b f+P", "n"}) {
        const std::vector<uint16_t> w = kit_motion(m, faces_right, 3);
        words.insert(words.end(), w.begin(), w.end());
    }
    // Fighters 7's and 20's commands the lists above lack: the charged hop, rush and dash, the
    // charged wall dive, the rising glide super and the air super (from a jump).
    for (const char* m : {"charge b f+K", "n", "charge b f b f+K", "n", "charge b f b f+P", "n",
                          "charge d u+P", "n", "d db b db d df+K", "n", "u", "d db b d db+P", "n"}) {
        const std::vector<uint16_t> w = kit_motion(m, faces_right, 3);
        words.insert(words.end(), w.begin(), w.end());
    }
    // Fighter 12's commands the lists above lack: the jump with its follow-ups, the glide super,
    // the rising super, and the air dive from a jump.
    for (const char* m :
         {"db d df uf+P", "n", "d df f d df+K", "n", "d db b d db+K", "n", "u", "d db b+K", "n"}) {
        const std::vector<uint16_t> w = kit_motion(m, faces_right, 3);
        words.insert(words.end(), w.begin(), w.end());
    }
    // Fighter 43's kick (move 3), which the lists above lack.
    for (const char* m : {"qcf+K", "n"}) {
        const std::vector<uint16_t> w = kit_motion(m, faces_right, 3);
        words.insert(words.end(), w.begin(), w.end());
    }
    // Fighter 38's commands the lists above lack: the dash, and the swinging super with its
    // follow-up inside it.
    for (const char* m : {"qcf+K", "n", "f df d db b df d db b+P", "n", "qcb+HP", "n"}) {
        const std::vector<uint16_t> w = kit_motion(m, faces_right, 3);
        words.insert(words.end(), w.begin(), w.end());
    }
    // Fighter 5's commands the lists above lack: the teleport from a jump, the rider of move 1
    // and the taunt (in the air after a jump).
    for (const char* m : {"u", "n", "f d df+PP", "n", "f df d db b+P", "n", "u", "n+T", "n"}) {
        const std::vector<uint16_t> w = kit_motion(m, faces_right, 3);
        words.insert(words.end(), w.begin(), w.end());
    }
    // Fighter 3's leaping kicks: down-back charged, then down-forward, down-back, up-back + a kick.
    const std::vector<uint16_t> charged = kit_motion("db", faces_right, 62);
    words.insert(words.end(), charged.begin(), charged.end());
    for (const char* m : {"df db ub+K", "n"}) {
        const std::vector<uint16_t> w = kit_motion(m, faces_right, 3);
        words.insert(words.end(), w.begin(), w.end());
    }
    return words;
}

// One fight of first against a computer second; its frames timed.
int fight_and_report(const char* who, const KitFighter& first, const KitFighter& second, int common_attacks) {
    kit_reset();
    KitFightOptions options;
    options.computer[1] = 1;
    options.common_attacks = common_attacks;
    options.module[0] = !common_attacks; // the engine-only pair plays its plain rows
    options.fight_frames_cap = FRAMES * 2;
    KitFight fight(first, second, options);
    if (!fight.ready()) {
        printf("%s: the fight did not start\n", who);
        return 1;
    }
    const std::vector<uint16_t> words = bench_commands(fight.faces_right(0));
    size_t step = 0;
    auto frame = [&] {
        reinterpret_cast<Pad*>(gmem_pad(4))->held = words[step++ % words.size()];
        view(game_state())->time_limit = 3;                      // no clock: the round goes on
        fight.fighter(1)->health = fight.fighter(1)->max_health; // nor does a knock-out end it
        fight.fighter(0)->health = fight.fighter(0)->max_health;
        flow_fight();
    };
    for (int i = 0; i < WARM_UP; ++i)
        frame();
    const int frames = bench_count(FRAMES, 20), runs_of_nine = bench_count(RUNS_OF_NINE, 2);
    std::vector<double> one;
    one.reserve(size_t(frames));
    int moves = 0;
    for (int i = 0; i < frames; ++i) {
        const double t0 = bench_now_us();
        frame();
        one.push_back(bench_now_us() - t0);
        moves += fight.fighter(0)->state[2] >= 7 && fight.fighter(0)->state[2] <= 8;
    }
    std::vector<double> nine;
    nine.reserve(size_t(runs_of_nine));
    for (int i = 0; i < runs_of_nine; ++i) {
        const double t0 = bench_now_us();
        for (int k = 0; k < 9; ++k)
            frame();
        nine.push_back(bench_now_us() - t0);
    }
    report(who, "one fight frame", one);
    report(who, "nine frames back to back", nine);
    printf("%-14s %d of %d frames in a special or super\n", who, moves, frames);
    return 0;
}

// Fighter 14 on frames of the kind its data has: special animations of eight frames whose first
// cue has bit 7 (its rising moves, throws and leaps take off there) and whose fourth carries a
// mark (its flashes), the dash's frames without a body box (it passes the opponent), and every
// frame naming one of its followers' fourteen patterns (byte 12), so that they run all of them.
KitFighter fighter14_with_patterns(void) {
    KitFighter k = kit_module_fighter(14);
    k.banks[2] = kit_animations(60, 8, 2);
    for (KitAnimation& a : k.banks[2]) {
        a.frames[1].cue = 0x81;
        a.frames[3].cue = 2;
        a.frames[3].mark = 2;
        a.frames[5].cue = 4;
    }
    k.hurt_sets.push_back(KitHurtSet{});
    for (int n : {18, 57})
        for (KitFrame& f : k.banks[2][size_t(n)].frames)
            f.hurt_set = uint8_t(k.hurt_sets.size() - 1);
    for (int bank : {0, 2})
        for (size_t n = 0; n < k.banks[size_t(bank)].size(); ++n)
            for (size_t i = 0; i < k.banks[size_t(bank)][n].frames.size(); ++i)
                k.banks[size_t(bank)][n].frames[i].tail[0] = uint8_t((n + i) % 14);
    return k;
}

} // namespace

int main() {
    int failed = 0;
    failed += fight_and_report("engine only", kit_fighter_standard(12), kit_fighter_standard(32), 1);
    uint32_t count = 0;
    const FighterModuleLine* modules = fighter_module_list(&count);
    for (uint32_t i = 0; i < count; ++i) {
        char who[32];
        snprintf(who, sizeof who, "fighter %u", unsigned(modules[i].character));
        // The module's own normals (attacks 30 and up) as the first standard attack with a cue
        // on every frame: an attack without its animation never ends, and one whose steps wait
        // on its cues (fighter 5's slide) never goes on; the fighter would stand in it for the
        // whole fight.
        KitFighter fighter = kit_module_fighter(modules[i].character);
        KitAnimation own = fighter.banks[3][0];
        for (KitFrame& frame : own.frames)
            frame.cue = 1;
        fighter.banks[3].resize(60, own);
        failed += fight_and_report(who, fighter, kit_fighter_standard(32), 0);
    }
    failed +=
        fight_and_report("fighter 14 (patterns)", fighter14_with_patterns(), kit_fighter_standard(32), 0);
    kit_reset();
    return failed ? 1 : 0;
}
