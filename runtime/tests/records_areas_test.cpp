// The named areas of the game memory and the records' homes: the areas are sorted and
// disjoint, and every shared place of the memory map begins an area, each record's at its home.
#include "runtime/records.h"

#include <gtest/gtest.h>

#include <ctype.h>
#include <set>
#include <string.h>
#include <string>

namespace {

const MemoryArea* area_at(uint32_t offset) {
    for (uint32_t i = 0; i < records_memory_areas.count; i++)
        if (records_memory_areas.rows[i].offset == offset) return &records_memory_areas.rows[i];
    return nullptr;
}

const MemoryArea* area_named(const char* name) {
    for (uint32_t i = 0; i < records_memory_areas.count; i++)
        if (strcmp(records_memory_areas.rows[i].name, name) == 0) return &records_memory_areas.rows[i];
    return nullptr;
}

TEST(MemoryAreas, RowsAreSortedDisjointUniqueAndInsideTheBlock) {
    ASSERT_EQ(records_memory_areas.count, 415u);
    std::set<std::string> names;
    uint32_t end = 0;
    for (uint32_t i = 0; i < records_memory_areas.count; i++) {
        const MemoryArea& area = records_memory_areas.rows[i];
        SCOPED_TRACE(area.name);
        EXPECT_TRUE(names.insert(area.name).second) << "name used twice";
        size_t length = strlen(area.name);
        EXPECT_GT(length, 0u);
        EXPECT_LT(length, 64u);
        for (size_t c = 0; c < length; c++)
            EXPECT_TRUE(isalnum((unsigned char)area.name[c]) || area.name[c] == '_');
        EXPECT_GT(area.size, 0u);
        if (i > 0) {
            EXPECT_GT(area.offset, records_memory_areas.rows[i - 1].offset);
        }
        EXPECT_GE(area.offset, end) << "overlaps the area before it";
        end = area.offset + area.size;
        EXPECT_LE(end, uint32_t(GMEM_COMMITTED));
    }
}

// Every place that the game memory's map shares between subsystems is where an area begins.
TEST(MemoryAreas, EverySharedPlaceOfTheMemoryMapBeginsAnArea) {
    const uint32_t places[] = {
        0x3000,   0x3018,   0x301C,   0x5000,   0x1D000,  0x3A4C0,  0x3A588,  0x3E388,  0x3E3B0,   0x3F110,
        0x3F210,  0x43000,  0x613FC,  0xDB000,  0xDB004,  0xDB008,  0xDB018,  0xDB098,  0xE0208,   0xE0268,
        0xE027C,  0xE031C,  0xE0320,  0xE0848,  0xE08F8,  0xE08FB,  0xE1104,  0x137748, 0x13C1F0,  0x171378,
        0x1716AC, 0x171720, 0x175908, 0x17A058, 0x17A5C8, 0x17C4C8, 0x17C5A0, 0x1DF808, 0x1860008,
    };
    for (uint32_t place : places)
        EXPECT_NE(area_at(place), nullptr) << std::hex << place;
}

// Each record's home begins the area of its name; the area of a repeated record holds
// exactly its records.
TEST(MemoryAreas, EachRecordsHomeBeginsItsArea) {
    struct Home {
        const char* area;
        uint32_t home;
        uint32_t bytes; // all the records at the home; 0 where the area is named for the first only
    };
    const Home homes[] = {
        {"layer_object", OBJECT_HOME, OBJECT_STRIDE * OBJECT_COUNT},
        {"layer_objects", LAYER_OBJECTS_HOME, sizeof(LayerObjects)},
        {"projectile_object", SHOT_HOME, SHOT_STRIDE * SHOT_COUNT},
        {"player", FIGHTER_HOME, FIGHTER_STRIDE * FIGHTER_COUNT},
        {"pad_ports", PAD_PORT_HOME, PAD_PORT_STRIDE * PAD_PORT_COUNT},
        {"settings", SETTINGS_HOME, 0},
        {"pad", PAD_HOME, PAD_STRIDE * PAD_COUNT},
        {"game_state", GAME_STATE_HOME, 0},
        {"stage_screen", STAGE_SCREEN_HOME, 0},
        {"file_queue", FILE_QUEUE_HOME, sizeof(FileQueue)},
        {"battle", BATTLE_HOME, sizeof(Battle)},
        {"sound_state", SOUND_STATE_HOME, 0},
        {"random_state", RANDOM_STATE_HOME, sizeof(RandomState)},
    };
    for (const Home& home : homes) {
        SCOPED_TRACE(home.area);
        const MemoryArea* area = area_named(home.area);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->offset, home.home);
        if (home.bytes) {
            EXPECT_EQ(area->size, home.bytes);
        }
    }
}

// Eight pads of 20 bytes fill the place up to the GameState reference word.
TEST(MemoryAreas, EightPadsLieBetweenTheirHomeAndTheGameStateReference) {
    EXPECT_EQ(PAD_COUNT, 8u);
    EXPECT_EQ(sizeof(Pad), 20u);
    const MemoryArea* after = area_at(PAD_HOME + PAD_COUNT * PAD_STRIDE);
    ASSERT_NE(after, nullptr);
    EXPECT_STREQ(after->name, "game_state_pointer");
    EXPECT_EQ(after->offset + after->size, uint32_t(GAME_STATE_HOME));
}

// Settings runs 4 bytes into the training area: its byte 130 (training_dummy) is the training
// area's byte 2.
TEST(MemoryAreas, SettingsOverlapsTheTrainingAreaByFourBytes) {
    const MemoryArea* training = area_named("training_state");
    ASSERT_NE(training, nullptr);
    EXPECT_EQ(training->offset, 0xDB098u);
    EXPECT_EQ(SETTINGS_HOME + sizeof(Settings) - training->offset, 4u);
    EXPECT_EQ(SETTINGS_HOME + offsetof(Settings, training_dummy), training->offset + 2);
    EXPECT_EQ(area_named("settings")->offset + area_named("settings")->size, training->offset);
}

// No two records that live in the game memory share a byte, except Settings and the
// training area above.
TEST(MemoryAreas, RecordHomesDoNotOverlap) {
    struct Span {
        const char* name;
        uint32_t first, end;
    };
    const Span spans[] = {
        {"Object", OBJECT_HOME, OBJECT_HOME + OBJECT_STRIDE * OBJECT_COUNT},
        {"LayerObjects", LAYER_OBJECTS_HOME, LAYER_OBJECTS_HOME + uint32_t(sizeof(LayerObjects))},
        {"Shot", SHOT_HOME, SHOT_HOME + SHOT_STRIDE * SHOT_COUNT},
        {"Fighter", FIGHTER_HOME, FIGHTER_HOME + FIGHTER_STRIDE * FIGHTER_COUNT},
        {"PadPort", PAD_PORT_HOME, PAD_PORT_HOME + PAD_PORT_STRIDE * PAD_PORT_COUNT},
        {"Settings", SETTINGS_HOME, SETTINGS_HOME + uint32_t(sizeof(Settings))},
        {"Pad", PAD_HOME, PAD_HOME + PAD_STRIDE * PAD_COUNT},
        {"GameState", GAME_STATE_HOME, GAME_STATE_HOME + uint32_t(sizeof(GameState))},
        {"StageScreen", STAGE_SCREEN_HOME, STAGE_SCREEN_HOME + uint32_t(sizeof(StageScreen))},
        {"FileQueue", FILE_QUEUE_HOME, FILE_QUEUE_HOME + uint32_t(sizeof(FileQueue))},
        {"Battle", BATTLE_HOME, BATTLE_HOME + uint32_t(sizeof(Battle))},
        {"SoundState", SOUND_STATE_HOME, SOUND_STATE_HOME + uint32_t(sizeof(SoundState))},
        {"RandomState", RANDOM_STATE_HOME, RANDOM_STATE_HOME + uint32_t(sizeof(RandomState))},
    };
    for (size_t i = 0; i < std::size(spans); i++) {
        EXPECT_LE(spans[i].end, uint32_t(GMEM_COMMITTED)) << spans[i].name;
        for (size_t j = i + 1; j < std::size(spans); j++)
            EXPECT_TRUE(spans[i].end <= spans[j].first || spans[j].end <= spans[i].first)
                << spans[i].name << " and " << spans[j].name;
    }
}

} // namespace
