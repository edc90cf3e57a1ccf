#pragma once
// The HUD's and the point panels' tests' common ground: a system picture table of plain models
// placed in the unpack scratch (loaded-set slot 2), the grooves' gauge lists put where
// match_hud_data's pointers reach them, and the objects of a list by kind.
#include "effects_fixture.h"
#include "game/effects/hud_objects.h"
#include "runtime/gmem_places.h"
#include "runtime/gmem_ref.h"
#include "runtime/objects.h"
#include <vector>

// A system picture table of count entries: entry n's model is the 16 bytes at models + 16n.
inline void hud_put_system_pictures(uint32_t count) {
    uint8_t* header = gmem_unpack_scratch() + 0x100000;
    uint8_t* table = header + 16;
    uint8_t* models = table + 4 * count;
    const GameRef table_ref = gmem_ref_of_plain(table);
    memcpy(header, &table_ref, 4);
    memcpy(header + 4, &count, 4);
    for (uint32_t n = 0; n < count; ++n) {
        const GameRef ref = gmem_ref_of_plain(models + 16 * n);
        memcpy(table + 4 * n, &ref, 4);
    }
    memcpy(gmem_effect_file_refs() + 16, &header, sizeof header);
}
inline const uint8_t* hud_model_of(int32_t n) {
    uint8_t* header;
    memcpy(&header, gmem_effect_file_refs() + 16, sizeof header);
    uint32_t count;
    memcpy(&count, header + 4, 4);
    return header + 16 + 4 * count + 16 * n;
}

// The grooves' gauge piece lists (kind index, number, draw flags), as the HUD's data gives them,
// written into game memory with match_hud_data's six pointers set to them.
inline void hud_put_gauge_lists(void) {
    struct Entry {
        uint8_t kind, number;
        uint16_t flags;
    };
    std::vector<std::vector<Entry>> lists = {
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 17}, {1, 1, 17}, {1, 2, 17}},
        {{2, 0, 0}, {3, 0, 17}},
        {{4, 0, 0}, {5, 0, 17}},
        {{6, 0, 0}, {7, 0, 17}},
        {},
        {{11, 0, 17}, {10, 0, 0}, {10, 1, 0}},
    };
    for (uint8_t n = 0; n < 7; ++n)
        lists[4].push_back({8, n, 0});
    for (uint8_t n = 0; n < 3; ++n)
        lists[4].push_back({9, n, 17});
    std::vector<uint8_t> hud = kit_table_bytes("match_hud_data");
    uint8_t* place = gmem_unpack_scratch() + 0x180000;
    for (size_t g = 0; g < lists.size(); ++g) {
        uint8_t* list = place + 64 * g;
        memcpy(list, lists[g].data(), 4 * lists[g].size());
        memcpy(hud.data() + 232 + 8 * g, &list, sizeof list);
        hud[280 + g] = uint8_t(lists[g].size());
    }
    kit_fill_table("match_hud_data", hud.data(), hud.size());
}

inline std::vector<ObjectView*> hud_objects(int list, uint32_t kind) {
    std::vector<ObjectView*> out;
    const LayerObjects* lists = reinterpret_cast<LayerObjects*>(gmem_layer_objects());
    int n = 0;
    for (Object* o = lists->first[list]; o && n < 300; o = o->next, ++n)
        if (view(o)->routine == kind) out.push_back(view(o));
    return out;
}
