// The fighters' move tables checked over all 48 fighters, whatever the tables hold: both
// languages agree entry by entry, every fighter written has a special and a super, every entry
// builds with a name and a command holding a button (and a direction unless it is a mash),
// every Japanese name is Japanese, and every entry has a motion row the reversals can use.
// Fighters whose rows are empty are listed, not checked. A fixture shows each fault is found.
#include "menus/tests/menu_fixture.h"

#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "menus/menu_cmdlist.h"
#include "game/training/training.h"
#include "ui/ui_command.h"

namespace {

// Walks the move tables of both languages fighter by fighter and gathers the faults as text, so
// one run reports them together instead of stopping at the first. check_tables compares the raw
// entries, using notation and has_japanese to look inside the marked strings, then builds each
// fighter's list in each language and inspects its pieces. One test hands it the program's tables;
// the other hands it small made-up ones, spoiled one way at a time, and looks for the exact fault
// text. The table overrides, language setting, built list and motion table are shared globals,
// reset afterwards.
struct TableCheck {
    std::vector<std::string> faults;
    std::vector<int> unchecked; // fighters with no entries
};

// A null row and a row that starts with the nameless end entry both count as 0, and counting stops
// at 64.
int entries_of(const CommandListEntry* row) {
    int n = 0;
    while (row && row[n].name && n < 64)
        n++;
    return n;
}

// The notation bytes of a text (outside its 0xFF word segments), in order.
std::string notation(const char* text) {
    // A plus sign lies below 0x80 and drops out, so "\x93+\x99" gives the bytes 0x93 0x99. The
    // wording drops out too, which lets differently phrased languages compare equal. A null text
    // gives an empty string, so a null continuation equals an empty one.
    std::string out;
    bool words = false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; p++) {
        if (*p == 0xFF)
            words = !words;
        else if (!words && *p >= 0x80)
            out += char(*p);
    }
    return out;
}

// A UTF-8 name holds a character above U+2FFF in its word segments (the 0xFF marks left out).
bool has_japanese(const char* utf8) {
    // The 0xFF marks must go before the conversion: they are invalid in UTF-8 and would become
    // U+FFFD, which is above 0x2FFF and would make a plain English name pass.
    std::string words;
    for (const char* p = utf8; p && *p; p++)
        if (static_cast<unsigned char>(*p) != 0xFF) words += *p;
    wchar_t wide[256] = {};
    // The count includes the terminator. A failed conversion, such as a name too long for the
    // buffer, gives 0 and so answers false.
    const int n = MultiByteToWideChar(CP_UTF8, 0, words.c_str(), -1, wide, 255);
    for (int i = 0; i < n; i++)
        if (wide[i] > 0x2FFF) return true;
    return false;
}

std::string where(int fighter, int entry) {
    return "fighter " + std::to_string(fighter) + " entry " + std::to_string(entry) + ": ";
}

// Slot 0 takes the English tables and slot 1 the Japanese, matching the values of the language
// loop below. The fighter loop leaves a fighter only with continue, so the reset at the end is
// reached; an early return would leave the overrides pointing at the caller's arrays.
TableCheck check_tables(const CommandListEntry* const* english, const CommandListEntry* const* japanese) {
    TableCheck out;
    menu_cmdlist_tables_for_tests[0] = english;
    menu_cmdlist_tables_for_tests[1] = japanese;
    for (int f = 0; f < CMDLIST_FIGHTERS; f++) {
        const int n = entries_of(english[f]), jn = entries_of(japanese[f]);
        // Unequal rows are left here because the entry loop indexes both with the same e and would
        // run past the shorter one's end. This also catches a row empty in one language only, so
        // the test for 0 below means empty in both.
        if (n != jn) {
            out.faults.push_back("fighter " + std::to_string(f) + ": English " + std::to_string(n) +
                                 " entries, Japanese " + std::to_string(jn));
            continue;
        }
        if (n == 0) {
            out.unchecked.push_back(f);
            continue;
        }
        if (n > 17) out.faults.push_back("fighter " + std::to_string(f) + ": more than 17 entries");
        bool special = false, super = false;
        for (int e = 0; e < n; e++) {
            const CommandListEntry &en = english[f][e], &ja = japanese[f][e];
            // Kind -1 marks a special and 0 or more a super. Only the English kind is read, since
            // a differing Japanese one is reported by the next check.
            special |= en.kind == -1;
            super |= en.kind >= 0;
            if (en.kind != ja.kind) out.faults.push_back(where(f, e) + "the kinds differ");
            if (notation(en.command) != notation(ja.command) ||
                notation(en.continuation) != notation(ja.continuation))
                out.faults.push_back(where(f, e) + "the notation differs");
            if (!has_japanese(ja.name))
                out.faults.push_back(where(f, e) + "a Japanese name without Japanese");
            const int8_t* motion = training_motion_table[f][e];
            // The written mark is tested first because an unwritten row of zeros would pass as
            // valid motion numbers. In a written row each of the first two values may be -1 to 23:
            // {1, -1} passes, 30 does not.
            if (!training_motion_written[f][e])
                out.faults.push_back(where(f, e) + "no motion row");
            else if (!(motion[0] == -1 && motion[1] == -1) &&
                     (motion[0] < -1 || motion[0] >= 24 || motion[1] < -1 || motion[1] >= 24))
                out.faults.push_back(where(f, e) + "a motion number out of range");
        }
        if (!special || !super)
            out.faults.push_back("fighter " + std::to_string(f) + ": no special or no super");
        for (int language = 0; language < 2; language++) {
            port_settings.japanese = language;
            // Clearing the list before each build keeps the previous language's or fighter's moves
            // from standing in for this one's.
            menu_cmdlist = CommandList{};
            const CommandList* l = menu_cmdlist_build(f);
            for (int e = 0; e < n && e < l->move_count; e++) {
                const CommandMove& m = l->moves[e];
                bool button = false, direction = false, directions_written = false;
                for (int i = 0; i < m.command.count; i++) {
                    const int symbol = l->pieces[m.command.first + i].symbol;
                    if (symbol < 0) continue;
                    // The low four bits tell the sort of symbol: 9 and 10 are buttons, 0 to 8
                    // directions. So 0x99 and 0x9A count as buttons and 0x93 as a direction.
                    button |= (symbol & 15) == 9 || (symbol & 15) == 10;
                    direction |= (symbol & 15) <= 8;
                }
                // A direction is demanded only if the table's notation has one; a mash such as
                // 0x9A alone needs none. A signed char does not disturb this, as masking keeps the
                // same low bits.
                for (char c : notation(english[f][e].command))
                    directions_written |= (c & 15) <= 8;
                if (m.name.count == 0) out.faults.push_back(where(f, e) + "no name");
                if (!button) out.faults.push_back(where(f, e) + "a command without a button");
                if (directions_written && !direction)
                    out.faults.push_back(where(f, e) + "a command without its direction");
            }
        }
    }
    port_settings.japanese = 0;
    menu_cmdlist_tables_for_tests[0] = menu_cmdlist_tables_for_tests[1] = nullptr;
    menu_cmdlist = CommandList{};
    return out;
}

class MenuCmdlistTables : public MenuTest {
  protected:
    // The fixture test writes fighter 5's motion rows into global tables, which would otherwise
    // carry over into later tests.
    void TearDown() override {
        memset(training_motion_table, 0, sizeof training_motion_table);
        memset(training_motion_written, 0, sizeof training_motion_written);
        MenuTest::TearDown();
    }
};

TEST_F(MenuCmdlistTables, TheProgramsTablesHoldNoFault) {
    const TableCheck c = check_tables(command_list_english, command_list_japanese);
    // Comparing with an empty vector makes a failure print the fault texts, not just a count.
    EXPECT_EQ(c.faults, std::vector<std::string>{});
    std::string unchecked;
    for (int f : c.unchecked)
        unchecked += std::to_string(f) + " ";
    RecordProperty("fighters_not_written", unchecked);
    printf("fighters whose rows are not written (not checked): %s\n", unchecked.c_str());
}

// Fighter 5 of a fixture: a special, a mash and a super, right in both languages; each case
// spoils one thing and the check names it.
TEST_F(MenuCmdlistTables, AFixtureOfGoodRowsPassesAndEachFaultIsFound) {
    struct Rows {
        CommandListEntry en[4], ja[4];
    };
    // A word straight after \xFF must not begin with a hex digit (0-9, A-F, a-f), or the escape
    // would swallow that letter. The nameless last entry ends each row.
    const Rows good = {
        {{"\xFFSpark Toss\xFF", "\x93+\x99", nullptr, -1},
         {"\xFFQuick Kicks\xFF", "\xFFPress\xFF\x9A\xFF rapidly\xFF", nullptr, -1},
         {"\xFFGale Wheel\xFF", "\x93\x93+\x99", nullptr, 0x20},
         {nullptr, nullptr, nullptr, 0}},
        {{"\xFF火花投げ\xFF", "\x93+\x99", nullptr, -1},
         {"\xFF連続蹴り\xFF", "\x9A\xFF連打\xFF", nullptr, -1},
         {"\xFF疾風車\xFF", "\x93\x93+\x99", nullptr, 0x20},
         {nullptr, nullptr, nullptr, 0}},
    };
    // Each spoiler changes a copy of the rows or the global motion table. Where both languages are
    // changed alike, as in "no button", they still agree, so the named fault does not rest on a
    // mismatch.
    struct Case {
        const char* name;
        void (*spoil)(Rows& r);
        void (*spoil_motion)(void);
        const char* fault; // nullptr: none
    } cases[] = {
        {"good", [](Rows&) {}, [] {}, nullptr},
        {"kinds", [](Rows& r) { r.ja[2].kind = 0; }, [] {}, "fighter 5 entry 2: the kinds differ"},
        {"notation", [](Rows& r) { r.ja[0].command = "\xB3+\x99"; }, [] {},
         "fighter 5 entry 0: the notation differs"},
        {"no super", [](Rows& r) { r.en[2].kind = r.ja[2].kind = -1; }, [] {},
         "fighter 5: no special or no super"},
        {"ascii name", [](Rows& r) { r.ja[1].name = "\xFFKicks\xFF"; }, [] {},
         "fighter 5 entry 1: a Japanese name without Japanese"},
        {"no button", [](Rows& r) { r.en[0].command = r.ja[0].command = "\x93"; }, [] {},
         "fighter 5 entry 0: a command without a button"},
        {"counts",
         [](Rows& r) {
             r.ja[2] = CommandListEntry{nullptr, nullptr, nullptr, 0};
         },
         [] {}, "fighter 5: English 3 entries, Japanese 2"},
        {"motion", [](Rows&) {}, [] { training_motion_table[5][1][0] = 30; },
         "fighter 5 entry 1: a motion number out of range"},
        {"no motion", [](Rows&) {}, [] { training_motion_written[5][2] = 0; },
         "fighter 5 entry 2: no motion row"},
    };
    static const CommandListEntry NONE[1] = {{nullptr, nullptr, nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows = good;
        c.spoil(rows);
        // The motion rows are rewritten for each case, undoing the last one's damage: {0, 0}, {1,
        // -1}, {2, -1}. spoil_motion has to run after this loop or its change would be
        // overwritten.
        for (int e = 0; e < 3; e++) {
            const int8_t row[4] = {int8_t(e), int8_t(e == 0 ? e : -1), 0, 0};
            memcpy(training_motion_table[5][e], row, 4);
            training_motion_written[5][e] = 1;
        }
        c.spoil_motion();
        const CommandListEntry* english[CMDLIST_FIGHTERS];
        const CommandListEntry* japanese[CMDLIST_FIGHTERS];
        for (int f = 0; f < CMDLIST_FIGHTERS; f++)
            english[f] = japanese[f] = NONE;
        english[5] = rows.en;
        japanese[5] = rows.ja;
        const TableCheck check = check_tables(english, japanese);
        // All fighters but number 5 have empty rows, 48 - 1 = 47. The "counts" case keeps this
        // number, as a mismatch is a fault and not an unchecked fighter.
        EXPECT_EQ(check.unchecked.size(), 47u);
        if (!c.fault) {
            EXPECT_EQ(check.faults, std::vector<std::string>{});
        } else {
            // The expected text only has to be among the faults: one from the build loop can
            // appear twice, once per language.
            EXPECT_NE(std::find(check.faults.begin(), check.faults.end(), c.fault), check.faults.end())
                << (check.faults.empty() ? "none found" : check.faults[0]);
        }
    }
}

} // namespace
