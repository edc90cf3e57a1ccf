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
uint8_t* model_at(uint32_t n) {
    return file_table() + 4 * KIT_STAGE_PICTURES + MODEL_ROOM * n;
}
uint8_t* rows_area(void) {
    return model_at(KIT_STAGE_PICTURES);
}

void put_ref(uint8_t* at, const void* target) {
    const GameRef ref = ref_of(target);
    memcpy(at, &ref, 4);
}

void put_pointer(std::vector<uint8_t>& table, int stage, const void* rows) {
    memcpy(table.data() + 8 * stage, &rows, 8);
}

void put_elements(KitStage& stage, int32_t byte, const void* bytes, size_t n) {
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
    s.data = kit_table_bytes("stage_data");
    memset(s.data.data(), 0, s.data.size());
    return s;
}

int kit_stage_add(KitStage& stage, uint8_t type, uint8_t picture, std::array<float, 3> place, uint8_t key,
                  uint8_t group, int16_t timer) {
    KitStagePart p;
    p.type = type;
    p.picture = picture;
    p.place = uint8_t(stage.places.size());
    p.key = key;
    p.group = group;
    p.timer = timer;
    stage.places.push_back(place);
    stage.parts.push_back(p);
    return int(stage.parts.size()) - 1;
}

KitStage kit_stage_standard(int stage) {
    KitStage s = kit_stage_empty(stage);
    const std::vector<uint8_t> types = types_of(stage);
    for (size_t i = 0; i < types.size(); ++i)
        kit_stage_add(s, types[i], uint8_t(10 + i), {10.0f * float(i), 0.0f, 0.0f});
    return s;
}

void kit_stage_bytes(KitStage& stage, int32_t first, std::initializer_list<int> values) {
    int32_t at = first;
    for (int v : values) {
        const uint8_t b = uint8_t(v);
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
    put_elements(stage, byte, row, sizeof row);
}

int kit_put_stage(const KitStage& stage) {
    if (stage.stage < 0 || stage.stage >= int(STAGE_COUNT)) return 0;
    if (!kit_fill_table("stage_data", stage.data.data(), stage.data.size())) return 0;
    // The model file.
    put_ref(file_head(), file_table());
    const std::vector<uint8_t> model = kit_one_strip_model(4);
    for (uint32_t n = 0; n < KIT_STAGE_PICTURES; ++n) {
        memset(model_at(n), 0, MODEL_ROOM);
        memcpy(model_at(n), model.data(),
               model.size() < size_t(MODEL_ROOM) ? model.size() : size_t(MODEL_ROOM));
        put_ref(file_table() + 4 * n, model_at(n));
    }
    // The rows, and the tables' pointers to them (the other stages' stay as they are).
    uint8_t* at = rows_area();
    uint8_t* part_rows = at;
    for (const KitStagePart& p : stage.parts) {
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
        std::vector<uint8_t> bytes = kit_table_bytes(t.name);
        put_pointer(bytes, stage.stage, t.rows);
        kit_fill_table(t.name, bytes.data(), bytes.size());
    }
    std::vector<uint8_t> counts = kit_table_bytes("stage_effect_counts");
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
    obj_free_list(7);
    stage_spawn_effects();
}

const uint8_t* kit_stage_model(uint32_t n) {
    return n < KIT_STAGE_PICTURES ? model_at(n) : nullptr;
}

std::vector<Object*> kit_stage_parts(void) {
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    std::vector<Object*> out;
    for (Object* o = lists->first[7]; o && out.size() < 300; o = view(o)->next)
        out.push_back(o);
    return out;
}
