// The save-state slots' side files and the descriptions the slot page shows.
#include "menus/tests/menu_fixture.h"

#include <regex>

#include "records_views.h"
#include "runtime/game.h"

namespace {

// Works on real files under the saves folder: a slot is a .state file in "states" with a .txt side
// file of the same name. One test feeds side files to menu_state_describe, another has
// menu_state_write_note make them from game memory and then describes the result.
class StateSlotFiles : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        // CreateDirectoryA makes one level at a time, so the saves folder has to come before
        // "states" inside it.
        CreateDirectoryA(port_settings.saves_folder, nullptr);
        CreateDirectoryA(states().c_str(), nullptr);
    }
    std::string states() { return std::string(port_settings.saves_folder) + "\\states"; }
    std::string name(int fighter) {
        // Room for 16 characters and the terminator.
        char out[17];
        menu_fighter_name(fighter, out);
        return out;
    }
};

TEST_F(StateSlotFiles, TheSideFileDescribesTheSlot) {
    struct Case {
        const char* side; // null: no side file
        std::string text, description;
    };
    // Taken from the game's own table, so the expected texts hold whatever these fighters are
    // called.
    const std::string a = name(5), b = name(6);
    // After the date come mode, play mode, two further mode numbers, stage, round and both
    // fighters. Stage and round count from 0: "2 0 2 2 1 1 5 6" is match 2 and round 2. Fighters
    // are named just when the third and fourth numbers are both 2, and training leaves out the
    // round.
    const Case cases[] = {
        {"2026-12-07 10:11\n1 0 0 0 0 0 0 0\n", "12/7 10:11   Title and demonstration",
         "Title and demonstration"},
        {"2026-12-07 10:11\n3 0 0 0 0 0 0 0\n", "12/7 10:11   Menus", "Menus"},
        {"2026-12-07 10:11\n0 0 0 0 0 0 0 0\n", "12/7 10:11   Start-up", "Start-up"},
        {"2026-12-07 10:11\n2 0 2 2 1 1 5 6\n", "12/7 10:11   Arcade, match 2",
         "Arcade, match 2: " + a + " vs " + b + ", round 2"},
        {"2026-12-07 10:11\n2 3 2 2 0 4 5 6\n", "12/7 10:11   Training", "Training: " + a + " vs " + b},
        {"2026-12-07 10:11\n2 9 2 2 0 0 5 6\n", "12/7 10:11   ?", "?: " + a + " vs " + b + ", round 1"},
        {"2026-12-07 10:11\n2 200 2 1 0 0 5 6\n", "12/7 10:11   ?", "?: before the fight"},
        {"2026-12-07 10:11\n2 0 2 1 0 0 5 6\n", "12/7 10:11   Arcade, match 1",
         "Arcade, match 1: before the fight"},
        {"2026-12-07 10:11\n2 2 3 0 0 0 5 6\n", "12/7 10:11   Versus", "Versus: after the fight"},
        {"2026-12-07 10:11\n2 2 2 3 0 0 5 6\n", "12/7 10:11   Versus", "Versus: after the fight"},
        {"2026-12-07 10:11\n2 2 4 0 0 0 5 6\n", "12/7 10:11   Versus", "Versus: ending"},
        {"2026-12-07 10:11\n2 2 5 0 0 0 5 6\n", "12/7 10:11   Versus", "Versus: game over"},
        {"2026-12-07 10:11\n2 2 1 0 0 0 5 6\n", "12/7 10:11   Versus", "Versus: character select"},
        {"2026-12-07 10:11\n2 2 2 2 0 0 -3 48\n", "12/7 10:11   Versus", "Versus: ? vs ?, round 1"},
        {"2026-12-07 10:11\n2 2 2 2 0 0 5\n", "12/7 10:11", ""}, // fewer than eight numbers
        {"2026-12-07 10:11\n", "12/7 10:11", ""},
    };
    const std::string state = states() + "\\slot3.state", side = states() + "\\slot3.txt";
    char text[96], description[160];
    EXPECT_EQ(menu_state_describe(3, text, sizeof text, description, sizeof description), 0)
        << "no state: empty";
    // The state file alone decides whether the slot is filled; its content plays no part in the
    // description.
    ASSERT_TRUE(test_files::write(state, "state"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        ASSERT_TRUE(test_files::write(side, c.side));
        ASSERT_EQ(menu_state_describe(3, text, sizeof text, description, sizeof description), 1);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(description, c.description);
    }
    // Without a side file (or with a first line that is no date) the state file's date shows.
    const std::regex date("[0-9]{1,2}/[0-9]{1,2} [0-9]{2}:[0-9]{2}");
    // The cast gives both entries of the list one type. The second case has valid numbers but no
    // date, so the date must come from the state file.
    for (const char* broken : {(const char*)nullptr, "no date here\n2 2 2 2 0 0 5 6\n"}) {
        DeleteFileA(side.c_str());
        if (broken) {
            ASSERT_TRUE(test_files::write(side, broken));
        }
        ASSERT_EQ(menu_state_describe(3, text, sizeof text, description, sizeof description), 1);
        // The date ends at the three spaces before the description. Without them find gives npos,
        // and substr takes the whole text.
        EXPECT_TRUE(std::regex_match(std::string(text).substr(0, std::string(text).find("   ")), date))
            << text;
    }
    // Short buffers are cut, never overrun.
    char small[6];
    // Six bytes hold five characters and the terminator. The description's buffer is passed as 4
    // bytes although it is larger.
    ASSERT_EQ(menu_state_describe(3, small, sizeof small, description, 4), 1);
    EXPECT_EQ(strlen(small), 5u);
}

TEST_F(StateSlotFiles, TheSideFileIsWrittenFromTheGameAfterASave) {
    GameStateView* g = view(game_state());
    g->mode[0] = 2, g->play_mode = 3, g->mode[2] = 2, g->mode[3] = 2;
    g->stage = 0xFF, g->round = 1; // the match number is a signed byte
    view(reinterpret_cast<Fighter*>(gmem_fighter(0)))->character = 5;
    // Does not fit a signed byte: 200 - 256 = -56, the last number expected in the file. In the
    // same way the stage 0xFF is written as -1.
    view(reinterpret_cast<Fighter*>(gmem_fighter(1)))->character = 200;
    menu_state_write_note(4);
    const std::string text = test_files::read(states() + "\\slot4.txt");
    const std::regex form("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}\n2 3 2 2 -1 1 5 -56\n");
    EXPECT_TRUE(std::regex_match(text, form)) << text;
    EXPECT_FALSE(test_files::exists(states() + "\\slot4.txt.new")) << "written whole and moved";
    // Slot 0 is the quick save, and its file is named "quick" instead of by number.
    menu_state_write_note(0);
    EXPECT_TRUE(test_files::exists(states() + "\\quick.txt"));
    menu_state_write_note(9); // no such slot: nothing
    EXPECT_FALSE(test_files::exists(states() + "\\slot9.txt"));
    // Described as written: a training fight names both fighters and no round.
    ASSERT_TRUE(test_files::write(states() + "\\slot4.state", "state"));
    char line[96], description[160];
    ASSERT_EQ(menu_state_describe(4, line, sizeof line, description, sizeof description), 1);
    // The -56 is read back as a fighter outside the table and shown as "?", so a strange value in
    // memory still gives a readable line.
    EXPECT_EQ(std::string(description), "Training: " + name(5) + " vs ?");
}

TEST_F(StateSlotFiles, FighterNamesComeFromTheGamesTableWithinItsRange) {
    // -1 and 48 lie outside the table, and 127 and -128 are the ends of a signed byte, the range a
    // fighter number in a side file can have.
    for (int fighter : {-1, 48, 127, -128})
        EXPECT_EQ(name(fighter), "?") << fighter;
    const std::string first = name(0);
    EXPECT_FALSE(first.empty());
    EXPECT_NE(first.back(), ' ') << "trailing spaces removed";
}

} // namespace
