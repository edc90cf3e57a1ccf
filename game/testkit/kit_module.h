#pragma once
// The helpers of the fighter modules' test fixture (KitModuleTest, game/testkit/kit_module_test.h,
// tells how a module's test uses them). Main thread only, like the game.
#include "game/testkit/kit.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_fighter.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include <stdint.h>
#include <vector>

// The options of a two-fighter harness fight in which side 0 plays its module.
KitFightOptions kit_module_fight_options(void);

// A builder fighter of number character for a module's scripted round: its 60 special
// animations (five frames of 3 that end) carry cue bits 1, 2 and 4 and a mark of 2 on their
// middle frames, so that a module's steps that wait on cues, marks and ends go on; 16 object and
// 16 boxed animations of three frames.
KitFighter kit_module_fighter(int character);
// The scripted round's words for side 0 (directions by facing): every command form the modules
// know (motions, charges, a circle, a mash's presses), with normals and movement between them,
// each held 3 frames.
std::vector<uint16_t> kit_module_commands(int faces_right);
// A harness fight's script (kit_module_fight_options): side 0 the fighter playing its module,
// its meter set to meter before the first fight frame, side 1 builder fighter 12 on its plain
// row; no words yet (kit_script_append).
KitFightScript kit_module_fight_script(const KitFighter& fighter, uint16_t meter);
// A scripted round through battle mode: the module fighter of number character (playing its
// module) against a computer builder fighter of number opponent on its plain row; side 0 plays
// kit_module_commands over and over for frames fight frames, and both fighters' health is made
// whole before every fight frame, so that the round never ends. For the determinism check
// (kit_fight_check_twice, kit_fight_check_save_load) and the committed state hashes.
KitFightScript kit_module_round(int character, int opponent, int frames);

// The fixture's set-up after kit_reset: the object and shot pools emptied and the modules
// registered.
void kit_module_begin(void);
// Both records reset, side 0 the fighter (playing its module) and side 1 the builder fighter of
// number opponent (on its plain row), both loaded without a disc and standing (levels
// (1, 0, 0, 0)); side 0 faces right with its opponent on the right.
void kit_module_load(const KitFighter& fighter, int opponent);
// The screen's scroll 0 and its edges (the shots' in-view test).
void kit_module_screen(int16_t left, int16_t right);
// Side 0's six button words for one frame, facing right with the opponent on the right (raw, by
// facing and by position agree), from the held word and the last frame's (its pressed word
// before given).
void kit_module_buttons(uint16_t held, uint16_t before, uint16_t pressed_before);
// The shot records of a kind (a variant of it, or any with -1), in list order.
std::vector<Fighter*> kit_module_shots(uint32_t kind, int variant);
// The effect objects of a kind on the effects' list 3.
int kit_module_effects(uint32_t kind);

// Side 0's levels (1, 0, r2, r3), move number and strength.
void kit_module_start_move(uint8_t r2, uint16_t move, uint8_t strength, uint8_t r3);
// A slot of side 0 a frame at a time while its levels stay (1, 0, r2) (at most frames); returns
// the frames run.
int kit_module_run_while_in_move(void (*slot)(Fighter*), int frames);
// Feeds side 0's command check a frame at a time with the held words (the other words made from
// them as kit_module_buttons does, held_for_moves the held word); stops once a special or super
// began.
void kit_module_feed_held(const std::vector<uint16_t>& held, void (*check)(Fighter*));
// A fight of the module fighter (side 0, groove 0 and the meter given) against builder fighter
// 12 in which side 0 presses the motion (kit_motion, by its facing): runs a frame at a time
// until r2 is 7 or 8 (a special or a super began) or frames have run, and gives r2 and the move
// number then (the move number starts at 0xFFFF, none); ready 0 when the fight did not start.
struct KitStartedMove {
    int ready;
    uint8_t r2;
    uint16_t move;
};
KitStartedMove kit_module_motion_starts(const KitFighter& fighter, const char* motion, uint16_t meter,
                                        int frames);
// One frame of a shot's (or an object's) kind routine, by its Object.routine word; a kind
// without a routine runs nothing.
void kit_module_run_kind(void* record);

// The image's quick sine table (zero without the console's data) filled as one turn of 256 sines
// (65536 = 1.0), for the modules whose objects swing, circle or fly by angle; 1 when it was
// filled.
int kit_fill_quick_sines(void);
