#pragma once
// The test kit's map of the records in GameMemory (its determinism check and its state hashes
// name what differs by it): each region a record of the field tables at its home, with its
// stride and count and the label its instances carry ("P0" the first fighter). Kit-internal.
#include "runtime/records.h"
#include <stdint.h>

struct KitRegion {
    const char* label;
    uint32_t home;
    uint32_t stride; // 0: the record's size
    uint32_t count;
    RecordId record;
};

inline constexpr KitRegion KIT_REGIONS[] = {
    {"P", FIGHTER_HOME, FIGHTER_STRIDE, FIGHTER_COUNT, RECORD_FIGHTER},
    {"S", SHOT_HOME, SHOT_STRIDE, SHOT_COUNT, RECORD_SHOT},
    {"O", OBJECT_HOME, OBJECT_STRIDE, OBJECT_COUNT, RECORD_OBJECT},
    {"G", GAME_STATE_HOME, 0, 1, RECORD_GAME_STATE},
    {"B", BATTLE_HOME, 0, 1, RECORD_BATTLE},
    {"C", STAGE_SCREEN_HOME, 0, 1, RECORD_STAGE_SCREEN},
    {"R", RANDOM_STATE_HOME, 0, 1, RECORD_RANDOM_STATE},
    {"T", SETTINGS_HOME, 0, 1, RECORD_SETTINGS},
    {"K", PAD_HOME, PAD_STRIDE, PAD_COUNT, RECORD_PAD},
    {"Q", PAD_PORT_HOME, PAD_PORT_STRIDE, PAD_PORT_COUNT, RECORD_PAD_PORT},
    {"L", LAYER_OBJECTS_HOME, 0, 1, RECORD_LAYER_OBJECTS},
    {"F", FILE_QUEUE_HOME, 0, 1, RECORD_FILE_QUEUE},
    {"M", SOUND_STATE_HOME, 0, 1, RECORD_SOUND_STATE},
};

// The region's stride: its own, or the record's size.
inline uint32_t kit_region_stride(const KitRegion& r) {
    return r.stride ? r.stride : records_field_tables[r.record].size;
}
