// State by name: the region list and the field tables, the lines and their address forms,
// applying lines, and the state hash's rules.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <algorithm>
#include <string.h>
#include <string>
#include <vector>

#include "replays/replay_text.h"
#include "replays/statename.h"
#include "runtime/game.h"
#include "runtime/game_data.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/run_words.h"
#include "shell/tests/window_test_support.h"
#include "sound/snd_glue.h"

namespace {

// Checks the text and hash forms of the game state against live game memory. Before a test the
// fixture reserves and clears that memory, puts the ordinary rules in force and builds the field
// tables, which the writing and applying calls rely on. Tests then set fields through typed
// records, turn them into lines or a hash, often wipe the memory, and apply the lines to see the
// same values return. Memory, port_rules and the log are shared by the whole process, so a test
// counts only the messages logged after its own mark.
class StateByName : public ::testing::Test {
  protected:
    // The order matters: the reservation must succeed before the memory is cleared, and a failed
    // ASSERT here keeps the test's body from running. The log mark comes last, so that messages
    // from building the tables are not counted as the test's own.
    void SetUp() override {
        ASSERT_EQ(gmem_reserve(), 1);
        memset(gmem_base(), 0, GMEM_COMMITTED);
        port_rules = RULES_ORDINARY;
        statename_build_tables();
        mark = test_log_mark();
    }
    // port_rules is a global that the hash test changes within its loop; putting it back keeps a
    // changed rule out of the tests that follow, even when one stops early.
    void TearDown() override { port_rules = RULES_ORDINARY; }
    std::string log() const { return test_log_since(mark); }
    static std::string text() {
        size_t n = 0;
        // The caller owns the returned buffer and releases it with free, so it is copied into a
        // string by its length first.
        char* t = statename_text(&n);
        std::string s(t, n);
        free(t);
        return s;
    }
    // The line of a region's field in the live text.
    static std::string line_of(const std::string& all, const std::string& name) {
        // The newline before the name and the equals sign after it make the match exact: P1.drawn
        // finds neither a longer field name that begins the same nor the end of another name.
        const std::string key = "\n" + name + "=";
        // The first line of the text has no newline before it, so it is compared without the key's
        // own; there the position is 0, while elsewhere it is that of the newline, which is
        // stepped over below.
        size_t at = all.compare(0, key.size() - 1, key.substr(1)) == 0 ? 0 : all.find(key);
        if (at == std::string::npos) return "";
        if (at != 0) at += 1;
        // The line comes back without its newline. If none follows, the length computed from npos
        // is larger than what is left and substr stops at the end of the text.
        return all.substr(at, all.find('\n', at) - at);
    }
    // statename_copy writes into the caller's buffer, which must hold statename_copy_size() bytes.
    static std::vector<uint8_t> copy() {
        std::vector<uint8_t> c(statename_copy_size());
        statename_copy(c.data());
        return c;
    }
    size_t mark = 0;
};

// Other tests reach regions by position, so the order is pinned as well as the names: fighters at
// 0 and 1, shots at 2 to 33, objects at 34 to 333, then the rest, 354 in all.
TEST_F(StateByName, RegionsAndTablesAreTheRuntimesOwn) {
    const StateRegion* r = statename_regions();
    std::vector<std::string> names;
    for (int i = 0; i < int(STATE_REGION_COUNT); ++i)
        names.push_back(r[i].name);
    std::vector<std::string> expected = {"P1", "P2"};
    for (int i = 0; i < 32; ++i)
        expected.push_back("S" + std::to_string(i));
    for (int i = 0; i < 300; ++i)
        expected.push_back("O" + std::to_string(i));
    for (const char* n : {"G", "B", "C", "R", "T"})
        expected.push_back(n);
    for (int i = 0; i < 6; ++i)
        expected.push_back("K" + std::to_string(i));
    for (int i = 0; i < 4; ++i)
        expected.push_back("Q" + std::to_string(i));
    for (const char* n : {"L", "F", "M", "W", "A"})
        expected.push_back(n);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(statename_copy_size(), 141571u);
    // The match set-up is the tail of the copy: 141462 + 109 = 141571, the full size checked
    // above.
    EXPECT_EQ(statename_match_setup_offset(), 141462u);
    EXPECT_EQ(statename_match_setup_size(), 109u);
    uint32_t sum = 0;
    // The audio region takes no room in the copy, so its size is left out of the sum.
    for (int i = 0; i < int(STATE_REGION_COUNT); ++i)
        if (r[i].kind != STATE_AUDIO) sum += r[i].size;
    EXPECT_EQ(sum, 141571u);
    // The number of fields in each record's table, in the order of the RECORD_ values. Adding,
    // removing or splitting a field in a record changes its number here.
    const uint32_t counts[RECORD_COUNT] = {402, 108, 58, 54, 155, 52, 22, 2, 32, 10, 4, 7, 103, 6, 3, 6};
    for (int t = 0; t < int(RECORD_COUNT); ++t)
        EXPECT_EQ(records_field_tables[t].count, counts[t]) << records_field_tables[t].record;
    // Two fighters come before the shots, and 2 + 32 = 34 regions before the objects.
    EXPECT_EQ(r[2].table, &records_field_tables[RECORD_SHOT]);
    EXPECT_EQ(r[34].table, &records_field_tables[RECORD_OBJECT]);
}

// Only the part after the last dot is looked at, so a gap inside a nested record counts as well as
// one at the top level.
bool is_gap(const char* name) {
    const char* dot = strrchr(name, '.');
    const char* last = dot ? dot + 1 : name;
    return strcmp(last, "gap_first") == 0 || strncmp(last, "gap_after_", 10) == 0;
}

// Each table is what the table rules make of its record's field list: the list is the table
// without its gaps, with its removed fields and with its arrays folded back.
TEST_F(StateByName, TheTableRulesMakeEveryTableFromItsList) {
    // Works backwards and then forwards: the finished table is folded into the list it should come
    // from, the list is run through the two making steps, and the result must equal the table
    // field by field.
    for (int t = 0; t < int(RECORD_COUNT); ++t) {
        const RecordFieldTable& table = records_field_tables[t];
        SCOPED_TRACE(table.record);
        std::vector<StateField> listed;
        bool files_added = false;
        for (uint32_t i = 0; i < table.count; ++i) {
            const RecordField& f = table.fields[i];
            if (strncmp(f.name, "element[", 8) == 0) continue; // comes back from the gap before it
            // The fields of the file entries fold into one listed field of 768 bytes from byte 16,
            // which is 32 entries of 24 bytes. The flag lets the first of them add it and the
            // others add nothing.
            if (strncmp(f.name, "files[", 6) == 0) {
                if (!files_added) listed.push_back(StateField{"files", 16, 768, RECORD_FIELD_MIXED});
                files_added = true;
                continue;
            }
            if (is_gap(f.name)) continue;
            StateField s = {};
            snprintf(s.name, sizeof s.name, "%s", f.name);
            s.offset = f.offset;
            s.size = f.size;
            s.kind = f.kind;
            listed.push_back(s);
        }
        // These single bytes are listed but have no field in the finished tables, so the making
        // step has to remove them by name. The same holds for the Fighter byte below.
        if (strcmp(table.record, "GameState") == 0) {
            listed.push_back(StateField{"replay", 69, 1, RECORD_FIELD_MIXED});
            listed.push_back(StateField{"countdown_entries", 77, 1, RECORD_FIELD_MIXED});
        }
        if (strcmp(table.record, "Fighter") == 0)
            listed.push_back(StateField{"ranking_place_b", 1586, 1, RECORD_FIELD_MIXED});
        // A listed field that overlaps one before it is dropped; a field beyond the record is not taken.
        listed.push_back(
            StateField{"overlapping", listed.empty() ? 0 : listed[0].offset, 1, RECORD_FIELD_MIXED});
        // Starts at the first byte past the record's end.
        listed.push_back(StateField{"beyond", table.size, 4, RECORD_FIELD_MIXED});
        // The array is larger than the finished table because expanding the arrays adds fields in
        // place, in the same storage the first step filled. Both steps are told its capacity.
        std::vector<StateField> made(table.count + 64);
        int n = statename_make_table(table.record, table.size, listed.data(), int(listed.size()), made.data(),
                                     int(made.size()));
        ASSERT_GT(n, 0);
        n = statename_expand_arrays(table.record, made.data(), n, int(made.size()));
        // Has to stop the test on a mismatch, since the loop below uses n to index the table's own
        // fields.
        ASSERT_EQ(n, int(table.count));
        for (int i = 0; i < n; ++i) {
            EXPECT_STREQ(made[i].name, table.fields[i].name) << i;
            EXPECT_EQ(made[i].offset, table.fields[i].offset) << made[i].name;
            EXPECT_EQ(made[i].size, table.fields[i].size) << made[i].name;
            EXPECT_EQ(made[i].kind, table.fields[i].kind) << made[i].name;
        }
    }
}

// Counts how many fields cover each byte of a record: more than one is an overlap, none is a byte
// that the text cannot carry.
TEST_F(StateByName, OnlyTheRemovedFieldsAndTheArraysHolesNameNoByte) {
    std::vector<std::string> unnamed;
    for (int t = 0; t < int(RECORD_COUNT); ++t) {
        const RecordFieldTable& table = records_field_tables[t];
        std::vector<int> named(table.size);
        for (uint32_t i = 0; i < table.count; ++i)
            for (uint32_t b = table.fields[i].offset; b < table.fields[i].offset + table.fields[i].size; ++b)
                named[b]++;
        for (uint32_t b = 0; b < table.size; ++b) {
            EXPECT_LE(named[b], 1) << table.record << " " << b;
            // File entries are 24 bytes long from byte 16, and bytes 4 to 7 of an entry have no
            // name: 20 to 23 in the first, 44 to 47 in the second. They are left out here so that
            // the list below stays short.
            const bool file_entry_hole =
                strcmp(table.record, "FileQueue") == 0 && b >= 16 && (b - 16) % 24 >= 4 && (b - 16) % 24 < 8;
            if (!named[b] && !file_entry_hole)
                unnamed.push_back(std::string(table.record) + " " + std::to_string(b));
        }
    }
    // The order is that of the record tables and then of the bytes, so moving a record among the
    // RECORD_ values changes this list too.
    EXPECT_EQ(unnamed, (std::vector<std::string>{"Fighter 1586", "GameState 69", "GameState 77", "Battle 100",
                                                 "Battle 101", "Battle 102", "Battle 103"}));
}

TEST_F(StateByName, BattleLinesNameTheElementsAndShotsStopAt496) {
    const std::string all = text();
    std::vector<std::string> battle;
    // Searching for the newline with the prefix keeps to line starts; the three characters skipped
    // are the newline, the B and the dot.
    for (size_t at = all.find("\nB."); at != std::string::npos; at = all.find("\nB.", at + 1))
        battle.push_back(all.substr(at + 3, all.find('=', at) - at - 3));
    std::vector<std::string> elements;
    for (const std::string& name : battle)
        if (name.rfind("element[", 0) == 0) elements.push_back(name);
    ASSERT_EQ(elements.size(), 12u);
    EXPECT_EQ(elements.front(), "element[0].presses");
    EXPECT_EQ(elements.back(), "element[3].count");
    const RecordFieldTable& b = records_field_tables[RECORD_BATTLE];
    // True for a field that shares a byte with 100 to 103, the four Battle bytes that no field may
    // name.
    for (uint32_t i = 0; i < b.count; ++i)
        EXPECT_FALSE(b.fields[i].offset < 104 && b.fields[i].offset + b.fields[i].size > 100)
            << b.fields[i].name;
    const StateRegion* regions = statename_regions();
    // Regions 2 to 33 are the 32 shots.
    for (int k = 2; k < 34; ++k) {
        ASSERT_EQ(regions[k].size, 496u);
        for (uint32_t i = 0; i < regions[k].table->count; ++i)
            EXPECT_LE(regions[k].table->fields[i].offset + regions[k].table->fields[i].size, 496u);
    }
}

TEST_F(StateByName, APointerInAMixedFieldIsANoteThatReadsBack) {
    // The area "player" begins at 0x3E3B0; "drawn" is P1's 12-byte mixed field at 72.
    Fighter* p1 = reinterpret_cast<Fighter*>(gmem_fighter(0));
    void* target = gmem_base() + 0x3E3B0 + 16;
    // The pointer takes eight bytes and so fills the first two 32-bit words of the field; the
    // third gets a plain value, to show that both kinds live side by side.
    memcpy(p1->drawn, &target, 8);
    p1->drawn[2] = 0xA1B2C3D4;
    const std::string line = line_of(text(), "P1.drawn");
    // The pointer's eight bytes are written as zeros and its place goes into the note: offset 0, a
    // star for a host pointer, then the name. The last word stays in the digits, low byte first,
    // so A1B2C3D4 reads D4C3B2A1.
    EXPECT_EQ(line, "P1.drawn=0000000000000000D4C3B2A1@0*=M.player+16");
    // Cleared so that the values checked below can only have come from the line.
    memset(p1->drawn, 0, sizeof p1->drawn);
    int missing = 0;
    EXPECT_EQ(statename_apply_line(line.c_str(), &missing), 1);
    void* back;
    memcpy(&back, p1->drawn, 8);
    EXPECT_EQ(back, target);
    EXPECT_EQ(p1->drawn[2], 0xA1B2C3D4u);
    EXPECT_EQ(missing, 0);
}

TEST_F(StateByName, WordsOfEachKindAreWrittenByTheirKind) {
    // A reference inside plain bytes stays bytes; inside a mixed field it is a note.
    const uint32_t reference = 0x7E000010;
    memcpy(gmem_side_routes(0), &reference, 4);
    const std::string all = text();
    // Seventeen characters are the nine of "W.routes=" and eight digits, the reference's four
    // bytes with the low one first.
    EXPECT_EQ(line_of(all, "W.routes").substr(0, 17), "W.routes=1000007E");
    EXPECT_EQ(line_of(all, "W.routes").find('@'), std::string::npos);
    Fighter* p2 = reinterpret_cast<Fighter*>(gmem_fighter(1));
    p2->routine = 0x7E001010;
    // A four-byte reference has no star in its note, unlike a host pointer. The area card_state
    // begins at 0x1000, so 0x1010 is 16 bytes into it.
    EXPECT_EQ(line_of(text(), "P2.routine"), "P2.routine=00000000@0=M.card_state+16");
    // An array of pointers: zero, a small number, an address.
    void* words[3] = {nullptr, reinterpret_cast<void*>(0x1F), gmem_base() + 0x3E3B0 + 16};
    memcpy(p2->hurt_box_tables, words, sizeof words);
    const std::string line = line_of(text(), "P2.hurt_box_tables");
    EXPECT_EQ(line, "P2.hurt_box_tables=*0,#1F,M.player+16");
    // Filled with a value other than zero, so that the null entry has to be written and not merely
    // left alone.
    memset(p2->hurt_box_tables, 0xEE, sizeof p2->hurt_box_tables);
    EXPECT_EQ(statename_apply_line(line.c_str(), nullptr), 1);
    EXPECT_EQ(memcmp(p2->hurt_box_tables, words, sizeof words), 0);
}

TEST_F(StateByName, AddressFormsReadBack) {
    char text[STATE_ADDRESS_TEXT];
    const uint32_t place = uint32_t(game_table_names[1].address - gmem_const_image()); // music_names
    struct Case {
        uint32_t value;
        const char* text;
    } cases[] = {
        {0x7E000000 | (0x3E3B0 + 0x6B0 + 4), "M.player+1716"},
        {0x7E000000 | 0x1860048, "M.current_matrix+64"}, // an area's end still names it
        {0x7E000800, "7E000800"},                        // before the first area
        {0x7C000000 | (place + 7), "T.music_names+7"},
        {0x60000000 | 3u << 21 | 100, "F.font+100"},
        {0x12345678, "12345678"},
    };
    // The top bits tell the kinds apart: 7E for game memory, 7C for the constant image, 60 for a
    // file, whose number sits from bit 21 up with the offset below it. In the first case 0x6B0 + 4
    // = 1716, since the offset is counted from the start of the whole area. A value that fits no
    // name is written as eight hexadecimal digits and read back from them.
    for (const Case& c : cases) {
        statename_address_text(c.value, text);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(statename_address_parse(text), c.value) << c.text;
    }
    // A constant table without a name of its own reads back through its hexadecimal form.
    int unnamed = -1;
    // The size must be over 4 so that the address two bytes in, used below, still lies inside the
    // table.
    for (int i = 0; i < int(GAME_TABLE_COUNT) && unnamed < 0; ++i)
        if (!game_table_names[i].name[0] && game_table_names[i].size > 4) unnamed = i;
    ASSERT_GE(unnamed, 0);
    const uint32_t constant =
        0x7C000000 | uint32_t(game_table_names[unnamed].address - gmem_const_image() + 2);
    statename_address_text(constant, text);
    EXPECT_EQ(text[0] == 'T', false) << text;
    EXPECT_EQ(statename_address_parse(text), constant);
    // An unknown name gives 0 and one log message, not a failure of the parse.
    EXPECT_EQ(statename_address_parse("M.nowhere_at_all+4"), 0u);
    EXPECT_EQ(test_count(log(), "state by name: M.nowhere_at_all+4 names nothing in this build"), 1);
}

TEST_F(StateByName, NotesPastALinesRoomAreCutWithTheirLine) {
    // A made-up mixed field of 400 bytes full of references: far more notes than a line holds.
    std::vector<uint8_t> region(400);
    // 400 bytes hold 100 references, each to a different place, so each asks for a note of its
    // own.
    for (uint32_t i = 0; i < 400; i += 4) {
        const uint32_t reference = 0x7E000000 | (0x1244000 + i); // inside spot_group_8_second_at_3456k
        memcpy(&region[i], &reference, 4);
    }
    const RecordField field = {"many_places", 0, 400, RECORD_FIELD_MIXED};
    ReplayText t = {};
    statename_write_line(&t, "X", &field, region.data());
    const std::string line(t.data, t.length);
    replay_text_free(&t);
    const size_t notes = line.find('@');
    ASSERT_NE(notes, std::string::npos);
    // All 800 digits are zero because a reference's bytes are blanked when it is recognised, even
    // where its note no longer fits.
    EXPECT_EQ(line.substr(0, notes), "X.many_places=" + std::string(800, '0'));
    EXPECT_LE(line.size() - notes - 1, size_t(STATE_NOTES_MAX)); // the notes and the line's end
    // The cut falls close to the limit, less than 64 characters under it, so the room is used up
    // before notes are dropped.
    EXPECT_GT(line.size() - notes, size_t(STATE_NOTES_MAX) - 64);
    EXPECT_EQ(test_count(log(), "state by name: X.many_places names more places than a line holds"), 1);
}

TEST_F(StateByName, MissingFieldsAreCountedAndLongLinesSkipped) {
    std::string lines;
    for (int i = 0; i < 25; ++i)
        lines += "G.no_field_" + std::to_string(i) + "=00\n";
    // An unknown region counts as missing just as an unknown field does: 25 + 1 = 26. The log
    // stops at 20 messages while the count goes on.
    lines += "Z9.mode=00\n";
    int missing = 0;
    EXPECT_EQ(statename_apply_text(lines.c_str(), &missing), 0);
    EXPECT_EQ(missing, 26);
    EXPECT_EQ(test_count(log(), "state by name: no field "), 20);
    // A line of 8,192 characters or more is never applied; one shorter is.
    GameState* g = game_state();
    std::string long_line = "G.mode=01020304";
    // Pads the line to exactly STATE_LINE_MAX characters, newline not counted, which is the
    // shortest length that is refused.
    long_line += std::string(STATE_LINE_MAX - long_line.size(), '0');
    EXPECT_EQ(statename_apply_text((long_line + "\n").c_str(), &missing), 0);
    EXPECT_EQ(g->mode[0], 0);
    // One character less and the line is applied; the surplus zeros after the first digits do not
    // disturb the mode bytes checked below.
    long_line.pop_back();
    EXPECT_EQ(statename_apply_text((long_line + "\n").c_str(), &missing), 1);
    EXPECT_EQ(g->mode[0], 1);
    EXPECT_EQ(g->mode[3], 4);
}

// Fills the regions' bytes with a pattern of the seed (no word of it is an address).
void fill_regions(uint32_t seed) {
    uint8_t* addresses[STATE_REGION_COUNT];
    uint32_t sizes[STATE_REGION_COUNT];
    const int n = statename_region_list(addresses, sizes, STATE_REGION_COUNT);
    uint32_t x = seed;
    for (int k = 0; k < n; ++k) {
        // The match set-up region is passed over here, and the routes and the training record are
        // filled directly below. A region with a null address is passed over too, as the inner
        // loop then never runs.
        uint8_t* bytes = statename_regions()[k].kind == STATE_MATCH_SETUP ? nullptr : addresses[k];
        for (uint32_t i = 0; bytes && i < sizes[k]; ++i) {
            x = x * 1664525u + 1013904223u;
            bytes[i] = uint8_t(x >> 24) & 0x3F; // never the top byte of an address or a reference
        }
    }
    // These bytes are not masked. With the seeds used here, 3 and 7, the highest is 7 + 79 = 86
    // (0x56), still below the top bytes of references.
    for (int i = 0; i < 80; ++i)
        gmem_side_routes(0)[i] = uint8_t(seed + i);
    for (int i = 0; i < 27; ++i)
        gmem_training()[i] = uint8_t(seed * 3 + i);
}

TEST_F(StateByName, TheTextPutsBackEveryNamedByte) {
    fill_regions(7);
    // Objects 3 and 250 in the awards layout, host pointers and references in fields.
    reinterpret_cast<Object*>(gmem_object(3))->routine = 4;
    // Object 250 lies in the side pool, which begins at 220, and object 3 before it, so the awards
    // layout is tried in both parts.
    reinterpret_cast<Object*>(gmem_object(250))->routine = 4;
    reinterpret_cast<Object*>(gmem_object(9))->prev = reinterpret_cast<Object*>(gmem_object(8));
    reinterpret_cast<Fighter*>(gmem_fighter(0))->opponent = reinterpret_cast<Fighter*>(gmem_fighter(1));
    reinterpret_cast<Fighter*>(gmem_fighter(1))->routine = 0x7E000000 | 0x17A058;
    snprintf(snd_music_state()->music_name, SND_MUSIC_NAME_SIZE, "TRACK_07");
    const std::vector<uint8_t> before = copy();
    const std::string all = text();
    // Copy, text and hash are all taken before the memory is wiped; they are what the restored
    // state is held against.
    const uint64_t hash = statename_hash_live();
    memset(gmem_base(), 0, GMEM_COMMITTED);
    // The music name lives outside the game memory, so clearing that memory does not reach it.
    memset(snd_music_state()->music_name, 0, SND_MUSIC_NAME_SIZE);
    // The layouts decide which table an object's lines are found in: both are looked in.
    int missing = 0;
    const int applied = statename_apply_text(all.c_str(), &missing);
    EXPECT_EQ(missing, 0);
    // One applied line for each newline: no line was skipped and none was left without its
    // newline. The lower bound after it keeps a nearly empty text from passing.
    EXPECT_EQ(applied, int(std::count(all.begin(), all.end(), '\n')));
    EXPECT_GT(applied, 22000);
    EXPECT_EQ(statename_hash_live(), hash);
    EXPECT_EQ(text(), all);
    EXPECT_STREQ(snd_music_state()->music_name, "TRACK_07");
    const std::vector<uint8_t> after = copy();
    // Every byte but those no field names.
    size_t differ = 0;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) ++differ;
    EXPECT_LE(differ, 3u + 4u + 32u * 4u);
}

TEST_F(StateByName, TheHashLeavesOutWhatDoesNotDecideAMatch) {
    GameState* g = game_state();
    const uint64_t plain = statename_hash_live();
    g->new_unlocks = 9;
    reinterpret_cast<uint8_t*>(g->unlock_flags_kept)[3] = 1;
    EXPECT_EQ(statename_hash_live(), plain);

    // Play mode 3 counts the training record and not the routes; 0 the other way round.
    struct Case {
        uint8_t play_mode;
        bool training_counts, routes_count;
    } cases[] = {{3, true, false}, {0, false, true}, {2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.play_mode));
        // The play mode changes which parts count, so the hash to compare with is taken again
        // after it is set.
        g->play_mode = c.play_mode;
        const uint64_t h = statename_hash_live();
        gmem_training()[5] ^= 1;
        EXPECT_EQ(statename_hash_live() != h, c.training_counts);
        // Flipping the same bit again restores the byte, so that the routes are tested from the
        // state h was taken of.
        gmem_training()[5] ^= 1;
        gmem_side_routes(1)[7] ^= 1;
        EXPECT_EQ(statename_hash_live() != h, c.routes_count);
        gmem_side_routes(1)[7] ^= 1;
    }

    // Under the side pool's rule its objects, the stage's effects and list 7's ends do not count.
    LayerObjects* layers = reinterpret_cast<LayerObjects*>(gmem_layer_objects());
    StageScreen* screen = reinterpret_cast<StageScreen*>(gmem_stage_screen());
    // The same changes are made with the rule on and then off: with it the hash must stay equal to
    // h, without it the hash must differ.
    for (uint32_t rules : {uint32_t(RULES_ORDINARY), uint32_t(RULES_ORDINARY & ~RULE_SIDE_POOL)}) {
        port_rules = rules;
        const bool side_pool = rules & RULE_SIDE_POOL;
        SCOPED_TRACE(side_pool);
        const uint64_t h = statename_hash_live();
        // 220 is the first object of the side pool and 299, changed next, the last; 219 further
        // down is the last one before it. Together they pin both edges of the pool.
        gmem_object(220)[40] ^= 1;
        EXPECT_EQ(statename_hash_live() == h, side_pool);
        gmem_object(299)[399] ^= 1;
        EXPECT_EQ(statename_hash_live() == h, side_pool);
        reinterpret_cast<uint8_t*>(screen->effects)[3] ^= 1;
        EXPECT_EQ(statename_hash_live() == h, side_pool);
        layers->count[7] ^= 1;
        layers->first[7] = reinterpret_cast<Object*>(gmem_object(221));
        layers->last[7] = reinterpret_cast<Object*>(gmem_object(222));
        EXPECT_EQ(statename_hash_live() == h, side_pool);
        gmem_object(219)[40] ^= 1; // the objects before the side pool always count
        EXPECT_NE(statename_hash_live(), h);
        layers->count[6] ^= 1;
        // The changes above pile up and are not undone one by one, so the memory is cleared before
        // the next rule is tried.
        memset(gmem_base(), 0, GMEM_COMMITTED);
    }
}

TEST_F(StateByName, TheLiveHashIsTheHashOfAFreshCopy) {
    fill_regions(3);
    reinterpret_cast<Object*>(gmem_object(12))->routine = 4;
    reinterpret_cast<Object*>(gmem_object(12))->next = reinterpret_cast<Object*>(gmem_object(13));
    // 0 counts the routes, 3 the training record and 2 neither, so the live hash and the copy's
    // hash are compared in each of these cases.
    for (uint8_t play_mode : {0, 2, 3}) {
        game_state()->play_mode = play_mode;
        const std::vector<uint8_t> c = copy();
        EXPECT_EQ(statename_hash_live(), statename_hash_state(c.data())) << int(play_mode);
        // The side routes begin two bytes into the copy's match set-up.
        EXPECT_EQ(c[statename_match_setup_offset() + 2], gmem_side_routes(0)[0]);
    }
    // One byte of a copy's field changes its hash.
    std::vector<uint8_t> c = copy();
    const uint64_t h = statename_hash_state(c.data());
    // P1 comes first in the copy and takes 1712 bytes, so P2 starts at 1712; 404 is the field's
    // offset within the fighter.
    c[1712 + 404] ^= 1; // P2.health
    EXPECT_NE(statename_hash_state(c.data()), h);
}

} // namespace
