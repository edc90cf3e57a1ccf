// The record structs and the run-time field tables: both agree with each other, with the
// records' sizes and field counts, and with the places that the object system, the match
// entry and state by name rely on.
#include "runtime/records.h"

#include <gtest/gtest.h>

#include <set>
#include <string.h>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Every field of every struct as the compiler laid it out.
struct MemberLayout {
    RecordId record;
    const char* name;
    size_t offset;
    size_t size;
    bool pointers;
};

// Turns one line of the member list into a row. The member's text becomes the name to look up, so
// a nested one such as element[0].presses must be spelled as the table spells it. The type
// expressions are never evaluated, so no record is built; stripping the array extents makes an
// array of pointers count as pointers.
#define RECORD_MEMBER(id, type, member)                                                                      \
    {id, #member, offsetof(type, member), sizeof(std::declval<type&>().member),                              \
     std::is_pointer_v<std::remove_all_extents_t<decltype(std::declval<type&>().member)>>},
// Holds one row for each RECORD_MEMBER line of the included list, so a field added to a struct and
// its table needs a line there too, or the counts below disagree.
const MemberLayout MEMBERS[] = {
#include "records_members.inc"
};
#undef RECORD_MEMBER

// Searches the record's table by exact name and gives null when no row has it; the tests assert on
// the result before they read it.
const RecordField* find_field(RecordId record, const std::string& name) {
    const RecordFieldTable& table = records_field_tables[record];
    for (uint32_t i = 0; i < table.count; i++)
        if (name == table.fields[i].name) return &table.fields[i];
    return nullptr;
}

// What each record should be, kept by hand next to what the compiler says: struct_size comes from
// sizeof, while size and fields are plain numbers. A size that changes in the struct or the table
// alone therefore fails, and a change to both is still noticed.
struct RecordFacts {
    RecordId record;
    const char* name;
    size_t struct_size;
    uint32_t size;
    uint32_t fields;
};

const RecordFacts RECORDS[] = {
    {RECORD_FIGHTER, "Fighter", sizeof(Fighter), 1712, 402},
    {RECORD_SHOT, "Shot", sizeof(Shot), 496, 108},
    {RECORD_OBJECT, "Object", sizeof(Object), 400, 58},
    {RECORD_OBJECT_AWARDS, "ObjectAwards", sizeof(ObjectAwards), 400, 54},
    {RECORD_GAME_STATE, "GameState", sizeof(GameState), 512, 155},
    {RECORD_BATTLE, "Battle", sizeof(Battle), 264, 52},
    {RECORD_STAGE_SCREEN, "StageScreen", sizeof(StageScreen), 92, 22},
    {RECORD_RANDOM_STATE, "RandomState", sizeof(RandomState), 2, 2},
    {RECORD_SETTINGS, "Settings", sizeof(Settings), 132, 32},
    {RECORD_PAD, "Pad", sizeof(Pad), 20, 10},
    {RECORD_PAD_PORT, "PadPort", sizeof(PadPort), 4, 4},
    {RECORD_LAYER_OBJECTS, "LayerObjects", sizeof(LayerObjects), 200, 7},
    {RECORD_FILE_QUEUE, "FileQueue", sizeof(FileQueue), 784, 103},
    {RECORD_SOUND_STATE, "SoundState", sizeof(SoundState), 44, 6},
    {RECORD_MATCH_SETUP, "MatchSetup", sizeof(MatchSetup), 109, 3},
    {RECORD_AUDIO, "Audio", sizeof(Audio), 56, 6},
};

TEST(RecordTables, EveryRecordHasItsSizeAndFieldCount) {
    ASSERT_EQ(std::size(RECORDS), size_t(RECORD_COUNT));
    for (const RecordFacts& facts : RECORDS) {
        SCOPED_TRACE(facts.name);
        const RecordFieldTable& table = records_field_tables[facts.record];
        EXPECT_STREQ(table.record, facts.name);
        EXPECT_EQ(table.size, facts.size);
        EXPECT_EQ(facts.struct_size, size_t(facts.size));
        EXPECT_EQ(table.count, facts.fields);
    }
}

// The compiler's layout of each struct member equals the run-time table's row of that name,
// every row has its member, and pointer members are exactly the fields of pointer kind.
TEST(RecordTables, StructMembersMatchTheTableRows) {
    std::vector<uint32_t> members_seen(RECORD_COUNT, 0);
    for (const MemberLayout& member : MEMBERS) {
        SCOPED_TRACE(std::string(records_field_tables[member.record].record) + "." + member.name);
        const RecordField* field = find_field(member.record, member.name);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(member.offset, field->offset);
        EXPECT_EQ(member.size, field->size);
        // A mixed field is left unchecked here: only the pure kinds say for certain whether the
        // member is a pointer.
        if (field->kind == RECORD_FIELD_POINTERS) {
            EXPECT_TRUE(member.pointers);
        } else if (field->kind == RECORD_FIELD_BYTES) {
            EXPECT_FALSE(member.pointers);
        }
        members_seen[member.record]++;
    }
    // Every member has found a row by now, so equal counts mean that no row is without a member,
    // provided that the list names each member once. For Shot, 108 members must have been counted.
    for (uint32_t r = 0; r < RECORD_COUNT; r++)
        EXPECT_EQ(members_seen[r], records_field_tables[r].count) << records_field_tables[r].record;
}

// The bytes of each record that no field covers, as [first, last] runs.
std::vector<std::pair<uint32_t, uint32_t>> uncovered_runs(const RecordFieldTable& table) {
    // One flag for each byte of the record. A field reaching past the end marks only the bytes
    // inside it, so no flag is written out of range; the next test reports such a field.
    std::vector<bool> covered(table.size, false);
    for (uint32_t i = 0; i < table.count; i++)
        for (uint32_t b = table.fields[i].offset; b < table.fields[i].offset + table.fields[i].size; b++)
            if (b < table.size) covered[b] = true;
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    for (uint32_t b = 0; b < table.size; b++) {
        if (covered[b]) continue;
        // A byte directly after the last run lengthens it, any other starts a new one: bytes 100
        // to 103 give one run {100, 103}, while 69 and 77 give {69, 69} and {77, 77}. With b at 0
        // there is no run yet, so b - 1 is not evaluated.
        if (!runs.empty() && runs.back().second == b - 1)
            runs.back().second = b;
        else
            runs.push_back({b, b});
    }
    return runs;
}

TEST(RecordTables, FieldsAreOrderedDisjointAndInsideTheirRecord) {
    for (uint32_t r = 0; r < RECORD_COUNT; r++) {
        const RecordFieldTable& table = records_field_tables[r];
        SCOPED_TRACE(table.record);
        std::set<std::string> names;
        // First byte after the fields seen so far. Comparing each offset with it checks order and
        // overlap at once, and a gap is allowed.
        uint32_t end = 0;
        for (uint32_t i = 0; i < table.count; i++) {
            const RecordField& field = table.fields[i];
            SCOPED_TRACE(field.name);
            EXPECT_TRUE(names.insert(field.name).second) << "name used twice";
            EXPECT_LT(strlen(field.name), 64u);
            EXPECT_GE(field.offset, end) << "overlaps or precedes the field before it";
            EXPECT_GT(field.size, 0);
            EXPECT_LE(field.offset + field.size, table.size);
            EXPECT_TRUE(field.kind == RECORD_FIELD_BYTES || field.kind == RECORD_FIELD_MIXED ||
                        field.kind == RECORD_FIELD_POINTERS);
            // Pointers take 8 bytes and lie on 8-byte boundaries, so a field of this kind holds a
            // whole number of them; awards_panels, 24 bytes at 280, is three.
            if (field.kind == RECORD_FIELD_POINTERS) {
                EXPECT_EQ(field.offset % 8, 0);
                EXPECT_EQ(field.size % 8, 0);
            }
            end = field.offset + field.size;
        }
    }
}

// Only the bytes of the fields that state by name leaves out, and the bytes between Battle's
// back_held_time and its elements and inside each file entry, belong to no field.
TEST(RecordTables, OnlyTheKnownBytesBelongToNoField) {
    // The same four bytes are uncovered in each of the 32 entries, 24 bytes apart: 20 to 23 in the
    // first, 44 to 47 in the second, 764 to 767 in the last.
    std::vector<std::pair<uint32_t, uint32_t>> file_queue;
    for (uint32_t i = 0; i < 32; i++)
        file_queue.push_back({20 + 24 * i, 23 + 24 * i});
    // Indexed by record id, so the rows must stand in the order of the RecordId values; the names
    // beside them are only comments. Both ends of a run are included.
    const std::vector<std::pair<uint32_t, uint32_t>> expected[RECORD_COUNT] = {
        /* Fighter */ {{1586, 1586}},
        /* Shot */ {},
        /* Object */ {},
        /* ObjectAwards */ {},
        /* GameState */ {{69, 69}, {77, 77}},
        /* Battle */ {{100, 103}},
        /* StageScreen */ {},
        /* RandomState */ {},
        /* Settings */ {},
        /* Pad */ {},
        /* PadPort */ {},
        /* LayerObjects */ {},
        /* FileQueue */ file_queue,
        /* SoundState */ {},
        /* MatchSetup */ {},
        /* Audio */ {},
    };
    for (uint32_t r = 0; r < RECORD_COUNT; r++)
        EXPECT_EQ(uncovered_runs(records_field_tables[r]), expected[r]) << records_field_tables[r].record;
}

TEST(RecordTables, BattleNamesFourElementsAfterTheUnnamedBytes) {
    const RecordFieldTable& battle = records_field_tables[RECORD_BATTLE];
    uint32_t first = 0;
    while (first < battle.count && strcmp(battle.fields[first].name, "back_held_time") != 0)
        first++;
    // Twelve element rows and thrown_record follow, so row first + 13 must exist before any of
    // them is read. This also fails when back_held_time is not found, as first then equals the
    // count.
    ASSERT_LT(first + 13, battle.count);
    EXPECT_EQ(battle.fields[first].offset + battle.fields[first].size, 100);
    const char* members[3] = {"presses", "timer", "count"};
    const int8_t kinds[3] = {RECORD_FIELD_MIXED, RECORD_FIELD_POINTERS, RECORD_FIELD_POINTERS};
    for (uint32_t e = 0; e < 4; e++) {
        for (uint32_t m = 0; m < 3; m++) {
            // Three rows an element: for e = 2 and m = 1 this is row first + 8, named
            // element[2].timer, at 104 + 48 + 8 = 160. The 104 is the 100 where back_held_time
            // ends plus the four bytes without a name.
            const RecordField& field = battle.fields[first + 1 + 3 * e + m];
            EXPECT_EQ(std::string(field.name), "element[" + std::to_string(e) + "]." + members[m]);
            EXPECT_EQ(field.offset, 104 + 24 * e + 8 * m);
            EXPECT_EQ(field.size, 8);
            EXPECT_EQ(field.kind, kinds[m]);
        }
    }
    EXPECT_STREQ(battle.fields[first + 13].name, "thrown_record");
    EXPECT_EQ(offsetof(Battle, element[3].count), 192u);
    EXPECT_EQ(offsetof(Battle, element) + sizeof(Battle::element), 200u);
}

// The shot layout is the Fighter layout cut at 496 bytes; only byte 167 has another use.
TEST(RecordTables, ShotsAreTheFighterLayoutCutAt496) {
    const RecordFieldTable& shot = records_field_tables[RECORD_SHOT];
    const RecordFieldTable& fighter = records_field_tables[RECORD_FIGHTER];
    ASSERT_LE(shot.count, fighter.count);
    for (uint32_t i = 0; i < shot.count; i++) {
        SCOPED_TRACE(shot.fields[i].name);
        EXPECT_LT(shot.fields[i].offset + shot.fields[i].size - 1, 496);
        EXPECT_EQ(shot.fields[i].offset, fighter.fields[i].offset);
        EXPECT_EQ(shot.fields[i].size, fighter.fields[i].size);
        EXPECT_EQ(shot.fields[i].kind, fighter.fields[i].kind);
        // Same place, size and kind, but the two records name the byte differently, so this is the
        // one row where the names must differ.
        if (shot.fields[i].offset == 167) {
            EXPECT_STREQ(shot.fields[i].name, "projectile_wait");
            EXPECT_STREQ(fighter.fields[i].name, "voice_timer");
        } else {
            EXPECT_STREQ(shot.fields[i].name, fighter.fields[i].name);
        }
    }
    // The first fighter row that Shot does not have must begin at or after the cut, so no fighter
    // field below 496 is missing from Shot. With the counts above this is row 108.
    EXPECT_GE(fighter.fields[shot.count].offset, 496);
}

// Below offset 184 the awards layout is the Object layout (three fields named for their use
// in the awards); from 184 on it has its own fields.
TEST(RecordTables, AwardsLayoutKeepsTheObjectFieldsBelow184) {
    const RecordFieldTable& object = records_field_tables[RECORD_OBJECT];
    const RecordFieldTable& awards = records_field_tables[RECORD_OBJECT_AWARDS];
    uint32_t i = 0;
    for (; i < awards.count && awards.fields[i].offset < 184; i++) {
        SCOPED_TRACE(awards.fields[i].name);
        EXPECT_EQ(awards.fields[i].offset, object.fields[i].offset);
        EXPECT_EQ(awards.fields[i].size, object.fields[i].size);
        EXPECT_EQ(awards.fields[i].kind, object.fields[i].kind);
    }
    // Object's row of the same number must begin exactly at 184, so Object has no further field
    // below that point that the awards layout lacks.
    EXPECT_EQ(object.fields[i].offset, 184);
    struct Tail {
        const char* name;
        uint16_t offset, size;
        int8_t kind;
    };
    // These rows are looked up by name and not by position. They follow on closely: the groups end
    // at 196 + 16 = 212 where the values begin, and the values end at 276 where awards_read sits.
    const Tail tail[] = {
        {"awards_groups", 196, 16, RECORD_FIELD_BYTES},    {"awards_values", 212, 64, RECORD_FIELD_BYTES},
        {"awards_read", 276, 1, RECORD_FIELD_BYTES},       {"awards_write", 277, 1, RECORD_FIELD_BYTES},
        {"awards_panels", 280, 24, RECORD_FIELD_POINTERS},
    };
    for (const Tail& t : tail) {
        const RecordField* field = find_field(RECORD_OBJECT_AWARDS, t.name);
        ASSERT_NE(field, nullptr) << t.name;
        EXPECT_EQ(field->offset, t.offset) << t.name;
        EXPECT_EQ(field->size, t.size) << t.name;
        EXPECT_EQ(field->kind, t.kind) << t.name;
    }
}

// Places that the object system, the match entry and state by name read and write directly.
TEST(RecordTables, FieldsOtherCodeReliesOnAreAtTheirPlaces) {
    // struct_offset comes from the compiler and offset is written out, so the test can hold both
    // the struct and the run-time table to one fixed number.
    struct Place {
        RecordId record;
        const char* name;
        size_t struct_offset;
        uint16_t offset, size;
    };
    // A place that moves breaks code which reads by number, so a failure here calls for a look at
    // those users before the number is changed. The sizes show the shapes: LayerObjects::first is
    // 80 bytes, ten pointers of 8, and count is 20 bytes, ten numbers of 2.
    const Place places[] = {
        {RECORD_FIGHTER, "character", offsetof(Fighter, character), 1, 1},
        {RECORD_FIGHTER, "fighter_mark", offsetof(Fighter, fighter_mark), 3, 1},
        {RECORD_FIGHTER, "colour_in_use", offsetof(Fighter, colour_in_use), 0x39, 1},
        {RECORD_FIGHTER, "palette_slot", offsetof(Fighter, palette_slot), 0xBE, 2},
        {RECORD_FIGHTER, "graphics", offsetof(Fighter, graphics), 0xE8, 8},
        {RECORD_FIGHTER, "opponent", offsetof(Fighter, opponent), 0x448, 8},
        {RECORD_FIGHTER, "entry_state", offsetof(Fighter, entry_state), 0x5A0, 1},
        {RECORD_FIGHTER, "console_pad", offsetof(Fighter, console_pad), 1472, 8},
        {RECORD_FIGHTER, "pad", offsetof(Fighter, pad), 1480, 8},
        {RECORD_FIGHTER, "buttons", offsetof(Fighter, buttons), 1488, 12},
        {RECORD_FIGHTER, "team", offsetof(Fighter, team), 1528, 4},
        {RECORD_FIGHTER, "team_order", offsetof(Fighter, team_order), 1536, 4},
        {RECORD_FIGHTER, "side", offsetof(Fighter, side), 0x624, 1},
        {RECORD_FIGHTER, "next_character", offsetof(Fighter, next_character), 0x626, 1},
        {RECORD_FIGHTER, "data_place", offsetof(Fighter, data_place), 1576, 8},
        {RECORD_FIGHTER, "next_colour", offsetof(Fighter, next_colour), 0x644, 1},
        {RECORD_FIGHTER, "next_ratio_extra", offsetof(Fighter, next_ratio_extra), 0x645, 1},
        {RECORD_OBJECT, "active", offsetof(Object, active), 2, 1},
        {RECORD_OBJECT, "layer", offsetof(Object, layer), 3, 1},
        {RECORD_OBJECT, "prev", offsetof(Object, prev), 8, 8},
        {RECORD_OBJECT, "next", offsetof(Object, next), 16, 8},
        {RECORD_OBJECT, "routine", offsetof(Object, routine), 24, 4},
        {RECORD_OBJECT, "namer", offsetof(Object, namer), 32, 8},
        {RECORD_OBJECT, "draw_group", offsetof(Object, draw_group), 0x38, 1},
        {RECORD_OBJECT, "draw_order", offsetof(Object, draw_order), 0xA3, 1},
        {RECORD_OBJECT_AWARDS, "routine", offsetof(ObjectAwards, routine), 24, 4},
        {RECORD_LAYER_OBJECTS, "free_first", offsetof(LayerObjects, free_first), 0, 8},
        {RECORD_LAYER_OBJECTS, "free_last", offsetof(LayerObjects, free_last), 8, 8},
        {RECORD_LAYER_OBJECTS, "first", offsetof(LayerObjects, first), 16, 80},
        {RECORD_LAYER_OBJECTS, "last", offsetof(LayerObjects, last), 96, 80},
        {RECORD_LAYER_OBJECTS, "count", offsetof(LayerObjects, count), 176, 20},
        {RECORD_LAYER_OBJECTS, "free_count", offsetof(LayerObjects, free_count), 196, 2},
        {RECORD_GAME_STATE, "mode", offsetof(GameState, mode), 0, 4},
        {RECORD_GAME_STATE, "screen", offsetof(GameState, screen), 0x08, 16},
        {RECORD_GAME_STATE, "match_frames", offsetof(GameState, match_frames), 0x1C, 4},
        {RECORD_GAME_STATE, "objects_drawn", offsetof(GameState, objects_drawn), 0x28, 4},
        {RECORD_GAME_STATE, "play_mode", offsetof(GameState, play_mode), 70, 1},
        {RECORD_GAME_STATE, "clock_frames", offsetof(GameState, clock_frames), 0x10E, 2},
        {RECORD_GAME_STATE, "last_logic_frame", offsetof(GameState, last_logic_frame), 0x116, 1},
        {RECORD_GAME_STATE, "extra_countdown", offsetof(GameState, extra_countdown), 0x119, 1},
        {RECORD_GAME_STATE, "extra_every", offsetof(GameState, extra_every), 0x11A, 1},
        {RECORD_GAME_STATE, "not_fighting", offsetof(GameState, not_fighting), 0x13E, 1},
        {RECORD_GAME_STATE, "round_end_kind", offsetof(GameState, round_end_kind), 0x143, 1},
        {RECORD_GAME_STATE, "round_end_flag", offsetof(GameState, round_end_flag), 0x144, 1},
        {RECORD_GAME_STATE, "rank_keep", offsetof(GameState, rank_keep), 0x146, 1},
        {RECORD_BATTLE, "rank", offsetof(Battle, rank), 256, 2},
        {RECORD_BATTLE, "rank_timer", offsetof(Battle, rank_timer), 258, 2},
        {RECORD_STAGE_SCREEN, "effects", offsetof(StageScreen, effects), 60, 16},
        {RECORD_MATCH_SETUP, "match_stage", offsetof(MatchSetup, match_stage), 0, 2},
        {RECORD_MATCH_SETUP, "routes", offsetof(MatchSetup, routes), 2, 80},
        {RECORD_MATCH_SETUP, "training", offsetof(MatchSetup, training), 82, 27},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(std::string(records_field_tables[place.record].record) + "." + place.name);
        const RecordField* field = find_field(place.record, place.name);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->offset, place.offset);
        EXPECT_EQ(field->size, place.size);
        EXPECT_EQ(place.struct_offset, size_t(place.offset));
    }
}

// The types that code of the object system and the draw table depends on.
static_assert(std::is_same_v<decltype(LayerObjects::first), Object* [10]>);
// An element of two bytes is what makes list 7's count lie at 176 + 7 * 2.
static_assert(std::is_same_v<decltype(LayerObjects::count), uint16_t[10]>);
static_assert(std::is_same_v<decltype(Object::next), Object*>);
// The routine is a number and not a function pointer, so it can hold any value, and is looked up
// in a table when the object is run.
static_assert(std::is_same_v<decltype(Object::routine), uint32_t>);
// The sort puts larger orders first, and orders can be negative. As an unsigned byte -3 would read
// as 253 and come before 50 rather than after it.
static_assert(std::is_signed_v<decltype(Object::draw_order)> &&
              std::is_signed_v<decltype(Fighter::draw_order)>);
static_assert(std::is_same_v<decltype(Fighter::opponent), Fighter*>);
static_assert(std::is_same_v<decltype(Fighter::pad), Pad*>);
static_assert(std::is_same_v<decltype(FileQueue::files[0].to), void*>);

} // namespace
