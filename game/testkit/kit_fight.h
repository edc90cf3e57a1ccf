#pragma once
// The two-fighter harness: a fight between two builder fighters, entered through battle mode
// (the fight stage's scene set-up loads both from a kit disc, the round set-up, the intros and
// the round call run as in the game) and driven by per-frame pad words a side. Tests of the
// engine and of every fighter module start here:
//
//   kit_reset();
//   KitFight fight(kit_fighter_standard(6), kit_fighter_standard(32));  // at the fight's first frame
//   fight.press(0, kit_motion("qcf+HP", fight.faces_right(0)));          // side 0's next frames
//   fight.run(30);
//   EXPECT_EQ(fight.fighter(0)->state[2], 7);
//   fight.random_draws(); kit_sound_words();               // what the frames did
//
// Pad words are the engine's buttons with absolute directions (1 up, 2 down, 4 left, 8 right;
// 0x10-0x40 kicks, 0x100-0x400 punches, 0x8000 Start); the harness turns them into the port's
// words that the frame loop reads, with the identity button layout. A side's queued words run
// one a frame; then it holds nothing. One fight at a time (its script is the program's).
#include "game/testkit/kit.h"
#include "game/testkit/kit_fighter.h"
#include "base/run_words.h"
#include <initializer_list>
#include <memory>
#include <stdint.h>
#include <string>
#include <vector>

struct FighterDescriptor;

struct Fighter;
struct FighterView;

// The engine's buttons as the port's word of the frame loop.
uint32_t kit_port_word(uint16_t buttons);

// Per-frame words of a motion, relative to facing (faces_right: forward is right). Tokens,
// separated by spaces, each held for hold frames:
//   directions  n u d f b uf ub df db        (n: nothing held)
//   motions     qcf qcb dp rdp hcf hcb 360   (their directions in order)
//   "dash f" / "dash b"                      (tap, release, tap)
//   "charge b" / "charge d"                  (held for 60 frames)
//   a button after "+" on the last token: LP MP HP LK MK HK, P (light punch), K (light kick),
//   PP KK (two of them), PPP KKK (all three), S (Start), T (taunt), e.g. "qcf+P", "charge b f+K",
//   "360+HP", "dash f", "d+MK".
// A button is pressed on the token's frames and released after them.
std::vector<uint16_t> kit_motion(const char* motion, int faces_right, int hold = 2);

struct KitFightOptions {
    int computer[2] = {0, 0}; // 1: the side is the computer's
    uint8_t groove[2] = {0, 0};
    uint8_t ratio[2] = {1, 1}; // ratio 1 keeps the character's health
    int common_attacks = 0;    // 1: kit_use_common_attacks
    int module[2] = {0, 0};    // 1: the side's fighter number plays its module (kit_use_module)
    int fight_frames_cap = 2000;
    int stage = -1; // 0-10: the fight's stage number (MatchSetup.match_stage), set after the boot
    // The run flags of the whole fight, from the boot on (port_rules before every frame).
    uint32_t rules = RULES_ORDINARY;
    // Called before each frame of entering the fight (the scene's and the round's set-ups run
    // in them), the same in every run: fixtures those set-ups read. Null: none.
    void (*entering_frame)(void) = nullptr;
};

class KitFight {
  public:
    // Boots a fresh program (the caller's kit_reset comes first), puts both fighters on a kit
    // disc and enters battle mode until the fight runs (phase 4) and both fighters stand.
    KitFight(const KitFighter& first, const KitFighter& second,
             const KitFightOptions& options = KitFightOptions());
    ~KitFight();
    KitFight(const KitFight&) = delete;
    KitFight& operator=(const KitFight&) = delete;

    int ready() const { return ready_; } // 1 once the fight runs
    // Words for a side's next frames (appended to what waits).
    void press(int side, const std::vector<uint16_t>& words);
    void hold(int side, uint16_t word, int frames);
    // Game frames with the queued words.
    void run(int frames);
    Fighter* record(int side) const;
    FighterView* fighter(int side) const;
    int faces_right(int side) const;
    // The live shots (records of the shot list with Fighter.active set).
    std::vector<Fighter*> shots() const;
    // matchobj_random draws since the fight began (or the last clear_draws).
    int random_draws() const;
    void clear_draws();

  private:
    int ready_;
};

// The descriptor rows a test runs. After kit_reset every fighter plays its plain row (the kit's
// own: the engine's shared routines alone, its module's slot 4 and an intro that stands at
// once), so that the engine's tests keep testing the engine whatever modules take the builder
// fighters' numbers; a test of a module asks for it (kit_use_module, or KitFightOptions.module),
// and then that fighter number plays the row the modules' registration put in.
// kit_plain_row: a fighter number's plain row (null past 47).
const FighterDescriptor* kit_plain_row(int character);
void kit_use_plain_rows(void);
void kit_use_module(int character);
// For fighters on their plain rows (whose slot 3 is empty, so a ground attack never ends): every
// such row's slot 3 starts the normal attack of the strength at step 0 (bank 3, 18 + strength,
// + 3 for a kick) and then steps it with fighter_attack_step, as the modules do. kit_reset ends
// it.
void kit_use_common_attacks(void);

// A test's own per-frame rule of each fighter, in its frame rules after the gauge's tick (as
// the training's life claim is asked, which the kit wraps): a seam in place of hits and poses
// the test makes itself. Null: none; kit_reset puts the program's claim back.
void kit_fighter_frame_rule(void (*rule)(Fighter* fighter));

// The determinism check on a harness fight: the set-up (fighters, options and the words each
// side gets from the fight's first frame) run twice from a fresh program, or saved after
// save_frame fight frames and loaded into a fresh program for more frames.
struct KitFightScript {
    KitFighter fighters[2];
    KitFightOptions options;
    std::vector<uint16_t> words[2];
    // Called before each fight frame with its number (0 the first scripted frame), in the same
    // place in every run, so that what it writes into game memory is part of the scenario (a
    // loaded state goes on with the saved frame's number). Null: nothing.
    void (*before_frame)(int fight_frame) = nullptr;
    // Called after the fresh program's reset, before the fight is entered (image fixtures such
    // as a stage's tables, which a loaded state does not carry). Null: nothing.
    void (*before_fight)(void) = nullptr;
};
KitCheck kit_fight_check_twice(const KitFightScript& script, int frames);
KitCheck kit_fight_check_save_load(const KitFightScript& script, int save_frame, int more_frames);
// Both checks of a script: twice for frames frames, and through a save at save_frame with
// more_frames after it.
struct KitChecks {
    KitCheck twice, through_save;
};
KitChecks kit_fight_checks(const KitFightScript& script, int frames, int save_frame, int more_frames);
// Words put at the end of a side's script, one list after another:
//   kit_script_append(script, 0, {kit_motion("n", 1, 4), kit_motion("qcf+P", 1)});
void kit_script_append(KitFightScript& script, int side, std::initializer_list<std::vector<uint16_t>> words);

// A side's live shots of a kind (active shot records whose owner_side is the side; kind 0: any
// kind), and its objects of a kind on one list (the side by Object.side).
int kit_live_shots(int side, uint32_t kind);
int kit_live_objects(int side, int list, uint32_t kind);
// Takes every free shot record (or object record of list) out of its pool, so that the next
// allocation fails; returns how many it took. The records stay zero and inactive.
int kit_fill_shot_pool(void);
int kit_fill_object_pool(int list);
