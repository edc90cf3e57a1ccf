// The stage-data builder: stage tables, the stage_data block and a model file of flat pictures.
#include "game/testkit/kit_stage.h"
#include "game/effects/stage.h"
#include "game/testkit/kit.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "runtime/gmem_ref.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include <string.h>

namespace {

// Builds a stage fixture in memory and installs it where the game looks for stage data. A KitStage
// first collects parts, place and turn rows and a copy of the stage_data block; kit_put_stage then
// writes the block, a model file and the rows into fixed memory and points the game's tables at
// them. The parts themselves are made afterwards by stage_spawn_effects, which kit_stage_respawn
// also calls. There is one fixed area for the file and rows, so putting a second stage overwrites
// the first one's rows.
enum : uint32_t {
    STAGE_MODELS_DISTANCE = 0x500000, // the stage models' load spot
    KIT_AREA = 0x50000,               // where the kit's file and rows begin inside it
    MODEL_ROOM = 0x100,               // bytes a flat model takes, with room
    STAGE_COUNT = 11,
};

uint8_t* kit_area(void) {
    return load_spot(int32_t(STAGE_MODELS_DISTANCE + KIT_AREA));
}

// The file: its head (a reference to the table), the table of KIT_STAGE_PICTURES references,
// then the models.
uint8_t* file_head(void) {
    return kit_area();
}
uint8_t* file_table(void) {
    return kit_area() + 16;
}
// With 128 pictures the table takes 512 bytes, so model 0 starts 528 bytes into the area and model
// 1 at 784.
uint8_t* model_at(uint32_t n) {
    return file_table() + 4 * KIT_STAGE_PICTURES + MODEL_ROOM * n;
}
// Begins where a model numbered 128 would, 33296 bytes into the area, so rows never overlap the
// models.
uint8_t* rows_area(void) {
    return model_at(KIT_STAGE_PICTURES);
}

// References inside the model file are 4 bytes wide, unlike the 8-byte host pointers that
// put_pointer writes in the tables.
void put_ref(uint8_t* at, const void* target) {
    const GameRef ref = ref_of(target);
    memcpy(at, &ref, 4);
}

void put_pointer(std::vector<uint8_t>& table, int stage, const void* rows) {
    memcpy(table.data() + 8 * stage, &rows, 8);
}

void put_elements(KitStage& stage, int32_t byte, const void* bytes, size_t n) {
    // A write that doesn't fit whole is dropped without a sign, so a wrong offset shows only as
    // data that stays unchanged. The negative test comes first because the cast to size_t would
    // turn -1 into a huge number.
    if (byte < 0 || size_t(byte) + n > stage.data.size()) return;
    memcpy(stage.data.data() + byte, bytes, n);
}

// The types each stage's routine runs (its parts made by the table).
std::vector<uint8_t> types_of(int stage) {
    switch (stage) {
    case 0:
        return {0, 1, 2, 3, 4, 5, 6, 7, 9, 13, 14};
    case 1:
        return {0, 1, 2, 3, 4, 5};
    case 2:
        return {0, 1, 2, 3, 4, 6, 9, 10, 11};
    case 3:
        return {0, 1, 2, 3, 4, 5, 6};
    case 4:
        return {0, 1, 3, 4, 6, 7, 8, 9};
    case 5:
        // Type 0 is listed twice, so this stage gets two parts of that type with different
        // pictures and places.
        return {0, 0, 1};
    case 6:
        return {0, 1, 2, 3};
    case 7:
        return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15};
    case 8:
        return {1, 2, 3, 4, 5, 6, 7, 8};
    case 9:
        return {0, 1, 2, 3, 4, 5};
    default:
        return {0};
    }
}

} // namespace

KitStage kit_stage_empty(int stage) {
    KitStage s;
    s.stage = stage;
    // The block takes its size from the game's own table, which is the size kit_put_stage needs;
    // only the contents are cleared.
    s.data = kit_table_bytes("stage_data");
    memset(s.data.data(), 0, s.data.size());
    return s;
}

int kit_stage_add(KitStage& stage, uint8_t type, uint8_t picture, std::array<float, 3> place, uint8_t key,
                  uint8_t group, int16_t timer) {
    KitStagePart p;
    p.type = type;
    p.picture = picture;
    // Taken before the push, so it is the index of the row about to be added. An empty stage
    // already holds zero row 0, so its first part gets place 1. The index is a byte, which leaves
    // room for rows up to 255.
    p.place = uint8_t(stage.places.size());
    p.key = key;
    p.group = group;
    p.timer = timer;
    stage.places.push_back(place);
    stage.parts.push_back(p);
    // The index lets a caller change fields not set here, such as turn, which stays at zero row 0.
    return int(stage.parts.size()) - 1;
}

namespace {

// Keys rising by step from 0 (n floats at float element first).
void ramp(KitStage& s, int32_t first, int n, float step) {
    for (int i = 0; i < n; ++i)
        kit_stage_floats(s, first + i, {step * float(i)});
}

// n bytes counting up from start at byte first (wrapping at 256).
void counting(KitStage& s, int32_t first, int n, int start) {
    for (int i = 0; i < n; ++i)
        kit_stage_bytes(s, first + i, {(start + i) & 0xFF});
}

// n i16 steps of 0, 1, 2, ... wrapping at wrap.
void steps(KitStage& s, int32_t first, int n, int wrap) {
    for (int i = 0; i < n; ++i)
        kit_stage_i16(s, first + i, {i % wrap});
}

// n rows of three floats every stride bytes from byte first: (base + 10 i, 1 + i, -2 - i).
void rows(KitStage& s, int32_t first, int n, int32_t stride, float base) {
    for (int i = 0; i < n; ++i)
        kit_stage_row(s, first + stride * i, base + 10.0f * float(i), 1.0f + float(i), -2.0f - float(i));
}

// The element offsets each stage's routine reads, filled with small recognisable values.
void standard_data(KitStage& s) {
    // Offsets are counted in the unit of the helper called: floats and i32 by 4 bytes, i16 by 2,
    // bytes and rows by 1. Float 299 and byte 1196 are therefore the same spot. Check neighbouring
    // ranges in bytes before making one longer, since a later fill overwrites an earlier one.
    switch (s.stage) {
    case 0:
        kit_stage_floats(s, 78, {0, 1, 0, -1, 0, 0, 0, 0});
        ramp(s, 86, 25, 1.0f);
        ramp(s, 111, 25, 0.5f);
        ramp(s, 140, 22, 1.0f);
        ramp(s, 162, 22, 0.5f);
        ramp(s, 191, 14, 0.25f);
        // Overlaps the ramp before it, which covers floats 191 to 204. Elements 199 to 204 keep
        // the values written here, so the two lines can't change places.
        ramp(s, 199, 16, 0.5f);
        ramp(s, 215, 16, 1.0f);
        ramp(s, 231, 18, 1.0f);
        ramp(s, 249, 18, -1.0f);
        kit_stage_i16(s, 272, {0, 1, 2, 3, 4, 3, 2, 1});
        ramp(s, 299, 32, 1.0f);
        ramp(s, 331, 32, -1.0f);
        kit_stage_i16(s, 368, {0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 4, 3, 2, 1});
        // Pairs of bytes: a number from 40 up, then 10 to 12 with bit 0x40 set on odd pairs. Pair
        // 1 is 41 and 0x4B.
        for (int a = 0; a < 9; ++a)
            kit_stage_bytes(s, 1068 + 2 * a, {40 + a, (10 + a % 3) | (a % 2 ? 0x40 : 0)});
        rows(s, 1088, 9, 12, 0.0f);
        return;
    case 1:
        kit_stage_floats(s, 369, {1.0f, 2.0f, 4.0f, 8.0f});
        return;
    case 2:
        kit_stage_i16(s, 1368, {4, 4});
        for (int p = 0; p < 32; ++p)
            kit_stage_i16(s, 1412 + p, {20});
        steps(s, 1460, 8, 3);
        counting(s, 1936, 5, 2);
        counting(s, 2640, 5, 2);
        rows(s, 2648, 2, 12, 5.0f);
        ramp(s, 685, 3, 1.0f);
        ramp(s, 697, 3, 10.0f);
        ramp(s, 700, 5, 5.0f);
        ramp(s, 714, 16, 0.0625f);
        counting(s, 2752, 34, 0x01);
        return;
    case 3:
        kit_stage_bytes(s, 176, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 4, 5, 6, 7, 8,
                                 7, 6, 5, 4, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
        // Each row holds four rising values 20 apart, and each row starts 10 above the last: row 1
        // is 10, 30, 50, 70.
        for (int k = 0; k < 4; ++k)
            kit_stage_i16(s, 1482 + 4 * k, {10 * k, 10 * k + 20, 10 * k + 40, 10 * k + 60});
        rows(s, 2996, 3, 12, 0.0f);
        kit_stage_bytes(s, 3032, {0, 1, 2, 3, 2, 1});
        return;
    case 4:
        ramp(s, 771, 16, 11.25f);
        ramp(s, 787, 16, -20.0f);
        ramp(s, 803, 16, 5.0f);
        rows(s, 3276, 2, 12, 1.0f);
        return;
    case 5:
        kit_stage_i32(s, 943, {160, 192, 224});
        ramp(s, 882, 8, 0.5f);
        ramp(s, 949, 4, 1.0f);
        ramp(s, 953, 7, 2.0f);
        steps(s, 1780, 4, 3);
        rows(s, 3312, 5, 12, 0.0f); // 3312, then the pivots' turns at 3324
        // Replaces the fifth row of the fill above, which also lies at 3360: (40, 5, -6) becomes
        // (20, 1, -2). It must stay after that fill.
        rows(s, 3360, 1, 12, 20.0f);
        for (int c = 0; c < 5; ++c) // the colours at 3372, 3388 + 16 g and 3436
            kit_stage_floats(s, 3372 / 4 + 4 * c, {1.0f, 0.9f, 0.8f, 0.7f});
        for (int i = 0; i < 10; ++i)
            kit_stage_bytes(s, 3848 + 2 * i, {60 + i, i % 2});
        rows(s, 3868, 2, 12, 100.0f);
        rows(s, 3916, 4, 12, 50.0f);
        ramp(s, 3976 / 4, 10, -100.0f);
        // Records of 32 bytes: a flag byte at 0, two rows of three floats at 4 and 16, and a float
        // at 28. Record 2 starts at 4100 with flag 0, rows (2, 1, -2) and (12, 2, -3), then -100.
        for (int i = 0; i < 24; ++i) {
            kit_stage_bytes(s, 4036 + 32 * i, {i % 2});
            rows(s, 4036 + 32 * i + 4, 2, 12, float(i));
            kit_stage_floats(s, (4036 + 32 * i + 28) / 4, {-50.0f * float(i)});
        }
        // Here the records are 28 bytes with no leading field, so the two rows start at 0 and the
        // float sits at 24.
        for (int i = 0; i < 3; ++i) {
            rows(s, 4804 + 28 * i, 2, 12, 30.0f);
            kit_stage_floats(s, (4804 + 28 * i + 24) / 4, {-10.0f});
        }
        rows(s, 4888, 8, 12, 70.0f); // the type-9 rows at 4888, 4900, ... 4972
        rows(s, 4984, 12, 12, 80.0f);
        for (int g = 0; g < 3; ++g) {
            // The division by 2 turns the byte offset into an i16 element; the rows after it take
            // byte offsets as they are.
            kit_stage_i16(s, (5128 + 28 * g) / 2, {62 + g});
            rows(s, 5128 + 28 * g + 4, 2, 12, 90.0f);
        }
        for (int g = 0; g < 2; ++g) {
            kit_stage_i16(s, (5212 + 28 * g) / 2, {66 + g});
            rows(s, 5212 + 28 * g + 4, 2, 12, 95.0f);
        }
        // These records are 16 bytes, an i16 and one row at 4. The nine of them end at 5412, where
        // the next rows begin.
        for (int r = 0; r < 9; ++r) {
            kit_stage_i16(s, (5268 + 16 * r) / 2, {70 + r});
            rows(s, 5268 + 16 * r + 4, 1, 12, 0.0f);
        }
        rows(s, 5412, 6, 12, 40.0f); // 5412 + 12 g, then the change rows at 5448
        kit_stage_bytes(s, 5484, {2, 2, 1});
        rows(s, 5488, 3, 12, 60.0f);
        return;
    case 6:
        // 64 keys of 5.625 run from 0 to 354.375, one step short of 360.
        ramp(s, 1394, 64, 5.625f);
        ramp(s, 1559, 64, 1.0f);
        ramp(s, 1626, 16, 2.0f);
        ramp(s, 1642, 64, 5.625f);
        ramp(s, 1706, 64, -1.0f);
        ramp(s, 1770, 64, 1.0f);
        ramp(s, 1835, 64, 0.5f);
        kit_stage_bytes(s, 5832, {31, 4, 32, 5, 33, 8, 34, 9});
        counting(s, 6216, 7, 2);
        rows(s, 6224, 1, 12, 3.0f);
        return;
    case 7:
        // Four bytes a row. Row 0 is 78, 2, 6, 4 and row 5 is 91, 2, 6, 4; rows not divisible by 5
        // have 0 as third byte.
        for (int r = 0; r < 16; ++r)
            kit_stage_bytes(s, 7692 + 4 * r, {r % 4 == 0 ? 78 : 86 + r, 2, r % 5 == 0 ? 6 : 0, 4});
        counting(s, 7756, 30, 90);
        rows(s, 7788, 12, 12, -300.0f); // 7788 and 7860 + 12 k
        rows(s, 7932, 4, 12, 0.0f);
        // The first byte starts negative and is stored wrapped: -60 becomes 196. Only three bytes
        // of each four are written, so the fourth stays zero.
        for (int k = 0; k < 6; ++k)
            kit_stage_bytes(s, 7980 + 4 * k, {k * 20 - 60, k % 4, (k + 1) % 4});
        ramp(s, 8004 / 4, 24, 3.0f); // the cranes' three keys of four floats, twice
        kit_stage_bytes(s, 8100, {100, 14, 101, 14, 102, 14, 103, 14});
        steps(s, 4054, 16, 4);
        return;
    case 8:
        // Sixteen bytes, 60 to 75.
        counting(s, 8176, 16, 60);
        // Multiplying by 7 modulo 11 gives 0, 7, 3, 10, 6 and so on: the first eleven values all
        // differ, and then the order repeats.
        for (int n = 0; n < 16; ++n)
            kit_stage_bytes(s, 8200 + n, {(n * 7) % 11});
        kit_stage_i16(s, 4108, {0, 1, 2, 3, 2, 1});
        return;
    case 9:
        // Only the middle value changes, from 1.0 in row 0 to 2.7 in row 17.
        for (int r = 0; r < 18; ++r)
            kit_stage_row(s, 8228 + 12 * r, 1.0f, 1.0f + 0.1f * float(r), 1.0f);
        kit_stage_floats(s, 2111, {0.0f, 1.0f, 0.0f, -1.0f});
        return;
    default:
        // Stage 10 comes here, so its block stays all zero.
        return;
    }
}

} // namespace

KitStage kit_stage_standard(int stage) {
    KitStage s = kit_stage_empty(stage);
    standard_data(s);
    const std::vector<uint8_t> types = types_of(stage);
    for (size_t i = 0; i < types.size(); ++i)
        kit_stage_add(s, types[i], uint8_t(10 + i), {10.0f * float(i), 0.0f, 0.0f});
    return s;
}

void kit_stage_bytes(KitStage& stage, int32_t first, std::initializer_list<int> values) {
    int32_t at = first;
    for (int v : values) {
        const uint8_t b = uint8_t(v);
        // The bounds are checked for each element, so a list that runs over the block's end still
        // writes the elements that fit.
        put_elements(stage, at++, &b, 1);
    }
}

void kit_stage_i16(KitStage& stage, int32_t first, std::initializer_list<int> values) {
    int32_t at = first;
    for (int v : values) {
        const int16_t w = int16_t(v);
        put_elements(stage, 2 * at++, &w, 2);
    }
}

void kit_stage_i32(KitStage& stage, int32_t first, std::initializer_list<int32_t> values) {
    int32_t at = first;
    for (int32_t v : values)
        put_elements(stage, 4 * at++, &v, 4);
}

void kit_stage_floats(KitStage& stage, int32_t first, std::initializer_list<float> values) {
    int32_t at = first;
    for (float v : values)
        put_elements(stage, 4 * at++, &v, 4);
}

void kit_stage_row(KitStage& stage, int32_t byte, float x, float y, float z) {
    const float row[3] = {x, y, z};
    // Checked as one piece of 12 bytes: the row is written whole or not at all.
    put_elements(stage, byte, row, sizeof row);
}

int kit_put_stage(const KitStage& stage) {
    // This test and the next come before the model file, rows and pointers are written, so a
    // refused stage leaves those as they were.
    if (stage.stage < 0 || stage.stage >= int(STAGE_COUNT)) return 0;
    if (!kit_fill_table("stage_data", stage.data.data(), stage.data.size())) return 0;
    // The model file.
    put_ref(file_head(), file_table());
    const std::vector<uint8_t> model = kit_one_strip_model(4);
    // Each picture gets its own copy of the same model. The contents are alike but the addresses
    // differ, so a test can tell which picture a part uses by comparing with kit_stage_model. A
    // model longer than its room is cut.
    for (uint32_t n = 0; n < KIT_STAGE_PICTURES; ++n) {
        memset(model_at(n), 0, MODEL_ROOM);
        memcpy(model_at(n), model.data(),
               model.size() < size_t(MODEL_ROOM) ? model.size() : size_t(MODEL_ROOM));
        put_ref(file_table() + 4 * n, model_at(n));
    }
    // The rows, and the tables' pointers to them (the other stages' stay as they are).
    uint8_t* at = rows_area();
    // The three row groups lie one after the other, each start noted before its loop. The standard
    // stage 7 has 13 parts, so its places begin 104 bytes in and, after 14 place rows, its turns
    // at 272.
    uint8_t* part_rows = at;
    for (const KitStagePart& p : stage.parts) {
        // The timer goes in low byte first: 300, which is 0x012C, becomes 0x2C then 0x01.
        const uint8_t row[8] = {p.picture, p.place, p.turn,           p.type,
                                p.key,     p.group, uint8_t(p.timer), uint8_t(uint16_t(p.timer) >> 8)};
        memcpy(at, row, 8);
        at += 8;
    }
    uint8_t* place_rows = at;
    for (const std::array<float, 3>& r : stage.places) {
        memcpy(at, r.data(), 12);
        at += 12;
    }
    uint8_t* turn_rows = at;
    for (const std::array<float, 3>& r : stage.turns) {
        memcpy(at, r.data(), 12);
        at += 12;
    }
    struct {
        const char* name;
        const void* rows;
    } tables[] = {{"stage_effect_tables", part_rows},
                  {"stage_effect_places", place_rows},
                  {"stage_effect_turns", turn_rows}};
    for (const auto& t : tables) {
        // The table is read back, one pointer changed and the whole written again, which keeps the
        // other stages' pointers.
        std::vector<uint8_t> bytes = kit_table_bytes(t.name);
        put_pointer(bytes, stage.stage, t.rows);
        kit_fill_table(t.name, bytes.data(), bytes.size());
    }
    std::vector<uint8_t> counts = kit_table_bytes("stage_effect_counts");
    // The count is a single byte, so at most 255 parts can be told to the game.
    counts[size_t(stage.stage)] = uint8_t(stage.parts.size());
    kit_fill_table("stage_effect_counts", counts.data(), counts.size());
    uint8_t* file = file_head();
    memcpy(gmem_effect_file_refs(), &file, sizeof file);
    gmem_stage_number()[0] = uint8_t(stage.stage);
    return 1;
}

void kit_stage_respawn(void) {
    uint8_t* file = file_head();
    memcpy(gmem_effect_file_refs(), &file, sizeof file);
    // The old parts go before new ones are made, otherwise both sets would be in the list. Object
    // pointers taken from kit_stage_parts earlier must not be used after this.
    obj_free_list(7);
    stage_spawn_effects();
}

const uint8_t* kit_stage_model(uint32_t n) {
    // The address is fixed, but a model is there only once kit_put_stage has run.
    return n < KIT_STAGE_PICTURES ? model_at(n) : nullptr;
}

std::vector<Object*> kit_stage_parts(void) {
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    std::vector<Object*> out;
    // The limit of 300 ends the walk even if the links form a loop; a longer list is returned cut
    // short.
    for (Object* o = lists->first[7]; o && out.size() < 300; o = view(o)->next)
        out.push_back(o);
    return out;
}
