#pragma once
// The stage-data builder: a stage's tables (its part rows, place and turn rows), the stage_data
// block the stage routines read at their element offsets, and the stage's model file of flat
// pictures, put where the game reads them.
//
//   KitStage stage = kit_stage_standard(7);      // stage 7's fixture: parts, rows, data
//   kit_stage_i16(stage, 4054, {0, 1, 2, 3});    // elements of stage_data as a test wants them
//   kit_put_stage(stage);                         // tables, block, models, the stage number
//   stage_spawn_effects();                        // the parts made from them
//
// Element offsets are those of the routines: an element of the type written (byte i, i16 at
// byte 2i, float and int at byte 4i). The rows are the game's static data, which the kit keeps in
// the stage models' load spot after the model file (no fight loads that far); the tables hold
// host pointers to them. Place and turn row 0 are zero (a part with index 0 keeps draw flags 0x1
// and 0xE clear). Main thread only.
#include <array>
#include <initializer_list>
#include <stdint.h>
#include <vector>

struct Object;

enum : uint32_t {
    KIT_STAGE_PICTURES = 128, // pictures 0-127 of the model file, each a flat model of its own
};

struct KitStagePart {
    uint8_t picture = 0, place = 0, turn = 0, type = 0, key = 0, group = 0;
    int16_t timer = 0;
};

struct KitStage {
    int stage = 0;
    std::vector<KitStagePart> parts;
    std::vector<std::array<float, 3>> places{{0, 0, 0}};
    std::vector<std::array<float, 3>> turns{{0, 0, 0}};
    std::vector<uint8_t> data; // the whole stage_data block, of its table's size
};

// An empty stage (no parts, stage_data all zero) of that number.
KitStage kit_stage_empty(int stage);
// A stage's fixture: one part for each type its routine runs (part i of type types[i], picture
// 10 + i, place row i + 1 at (10 i, 0, 0), no turn), and stage_data filled at every element
// offset the stage's routine reads: keys rising from 0, picture steps, byte lists counting up,
// rows (base + 10 i, 1 + i, -2 - i). No loop of the routines walks to a terminator row: every
// row count is fixed or comes from a count byte, which the fixture gives.
KitStage kit_stage_standard(int stage);
// A part added with a place (and turn) row of its own; returns its index.
int kit_stage_add(KitStage& stage, uint8_t type, uint8_t picture, std::array<float, 3> place, uint8_t key = 0,
                  uint8_t group = 0, int16_t timer = 0);

// stage_data elements from an element offset.
void kit_stage_bytes(KitStage& stage, int32_t first, std::initializer_list<int> values);
void kit_stage_i16(KitStage& stage, int32_t first, std::initializer_list<int> values);
void kit_stage_i32(KitStage& stage, int32_t first, std::initializer_list<int32_t> values);
void kit_stage_floats(KitStage& stage, int32_t first, std::initializer_list<float> values);
// Three floats at a byte offset (the "rows at byte N").
void kit_stage_row(KitStage& stage, int32_t byte, float x, float y, float z);

// Writes the stage: stage_effect_counts (its row the parts' number), the three row tables'
// pointers, stage_data, the model file with gmem_effect_file_refs' first pointer at it, and the
// stage number (MatchSetup.match_stage's low byte). 0 when the stage is not 0-10 or its data is
// not stage_data's size.
int kit_put_stage(const KitStage& stage);
// The model file's first pointer again (a scene set-up clears it) and the parts made afresh: list
// 7 emptied, then stage_spawn_effects.
void kit_stage_respawn(void);
// The model of picture n of the kit's file (null past it).
const uint8_t* kit_stage_model(uint32_t n);
// The parts of list 7, in order.
std::vector<Object*> kit_stage_parts(void);
