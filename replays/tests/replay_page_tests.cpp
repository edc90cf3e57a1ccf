// The REPLAYS page: its lists newest first, heads read as rows come into view, shown.txt, copies
// among the saved, deletion, the rows' texts, the scroll bar, the card's round lines, the delete
// card, the fades and the faces' pictures.
#include <gtest/gtest.h>

#include <windows.h>
#include <string.h>

#include <string>
#include <vector>

#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "menus/menu_state.h"
#include "replays/replay_page.h"
#include "replays/replay_setup.h"
#include "replays/replay_test_seams.h"
#include "replays/tests/replay_test_support.h"
#include "replays/tests/scripted_match.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "runtime/match.h"
#include "base/cfg.h"
#include "shell/app_connect.h"
#include "base/log.h"
#include "base/run_words.h"
#include "base/tests/test_files.h"
#include "shell/tests/window_test_support.h"
#include "ui/ui_canvas.h"
#include "ui/ui_list.h"

namespace {

using namespace replay_test;

// Bytes of a whole replay file for a head. The body's one line of words starts with the head's own
// frame count, so head and body agree on the length whatever a test puts in the head. The setup
// comes from the scripted match with the fixed argument 3.
std::string replay_of(const ReplayHead& h) {
    MatchSetupRecord setup;
    scripted_setup(&setup, 3);
    Container c;
    c.head = head_text(h);
    c.body = body_text(setup, std::to_string(h.frames) + " 0 0\n");
    return container_bytes(c);
}

// For tests that need a well-formed file more than particular contents. The result counts as
// decided even with winner 0, so a test that needs other head fields fills a ReplayHead and calls
// replay_of itself.
std::string a_replay(uint32_t frames, int winner = 0) {
    ReplayHead h = local_head(frames);
    h.winner = winner;
    h.decided = 1;
    return replay_of(h);
}

// The texts the page's drawing drew, as its watch told them.
struct Drawn {
    std::string text;
    double size, x, y;
    uint32_t colour;
    int32_t align;
};
// Global because the page's watch is a plain function pointer with no place for a test's own data.
// Texts stay in drawing order, and the round lines' test relies on that order.
std::vector<Drawn> g_drawn;
// Copies the text into a std::string, so a Drawn stays readable after the call whatever the page
// does with its own buffer.
void watch(const ReplayPageText* t) {
    g_drawn.push_back(Drawn{t->text, t->size, t->x, t->y, t->colour, t->align});
}
// Compares y exactly, without a tolerance. That works because the positions asked for are whole
// numbers, such as 264 + 250 + 44 = 558; a position with a rounded fraction could miss its texts.
std::vector<Drawn> drawn_at(double y) {
    std::vector<Drawn> out;
    for (const Drawn& d : g_drawn)
        if (d.y == y) out.push_back(d);
    return out;
}
// The first text drawn that reads text (at x, when given).
const Drawn* drawn_text(const std::string& text, double x = -1) {
    // A negative x means any place. The pointer leads into g_drawn, so it holds only until the
    // next draw() clears the vector; look the text up again after drawing.
    for (const Drawn& d : g_drawn)
        if (d.text == text && (x < 0 || d.x == x)) return &d;
    return nullptr;
}

struct ReplayPage : testing::Test {
    TestFolder folder;
    // Where the log stood when the test began. log() reads from here, so counts of log lines leave
    // out those of earlier tests.
    size_t mark = 0;
    void SetUp() override {
        mark = test_log_mark();
        // The page finds its replays under the saves folder, so this must point at the test's own
        // folder before a list is loaded.
        snprintf(port_settings.saves_folder, sizeof port_settings.saves_folder, "%s", folder.path.c_str());
        // The recent folder is made first because the saved one lies inside it, and
        // CreateDirectoryA makes just the last folder of a path.
        CreateDirectoryA(recent().c_str(), nullptr);
        CreateDirectoryA(saved().c_str(), nullptr);
        // Page and menu state are globals that outlive a test. Without the reset, a selection, a
        // message or an open card would carry over into the next one.
        replay_page = ReplayPageState{};
        menu_state = MenuState{};
        app_connect_menu_game(); // the menus reach the page through their record
        language_english = 1;
    }
    // Runs after a failed ASSERT too, when the page may still be open, so it closes the page
    // itself instead of counting on the test having done so.
    void TearDown() override {
        replay_page_text_watch_for_tests(nullptr);
        g_drawn.clear();
        replay_page_close();
        menu_state = MenuState{};
    }
    // One frame of the page drawn into the menu's list, its texts watched.
    void draw(void) {
        // Starts empty so that drawn_text finds texts of this frame alone; a text from the frame
        // before would otherwise pass for one still drawn.
        g_drawn.clear();
        replay_page_text_watch_for_tests(watch);
        // The canvas size sets the units of the positions the tests expect: 720 is the middle
        // across, and a card is centred down the page with (1080 - height) / 2.
        ui_list_begin(&menu_draw_state.list, 1440, 1080);
        replay_page_draw();
        replay_page_text_watch_for_tests(nullptr);
    }
    std::string recent(void) const { return folder.path + "\\replays"; }
    std::string saved(void) const { return folder.path + "\\replays\\saved"; }
    std::string shown(void) const { return recent() + "\\shown.txt"; }
    void put(const std::string& name, const std::string& bytes, bool in_saved = false) const {
        test_files::write((in_saved ? saved() : recent()) + "\\" + name, bytes);
    }
    // File names in the list's own order, cut after the last backslash so that expectations need
    // not know the temporary folder.
    std::vector<std::string> listed(void) const {
        std::vector<std::string> names;
        for (int i = 0; i < replay_page.count; ++i) {
            const std::string p = replay_page.entries[i].path;
            names.push_back(p.substr(p.rfind('\\') + 1));
        }
        return names;
    }
    std::string log(void) const { return test_log_since(mark); }
};

// The files are written in an order that differs from the expected one, so the test shows that the
// names, and not the times of writing, decide. Within the same second the higher suffix comes
// first: -002 before -001.
TEST_F(ReplayPage, NewestFirstAndASameSecondTieByItsSuffix) {
    const std::string r = a_replay(10);
    for (const char* name : {"20250101-120000-001.vexareplay", "20250101-115959-999.vexareplay",
                             "20250102-000000-000.vexareplay", "20250101-120000-002.vexareplay"})
        put(name, r);
    // This file and the folder below bear later dates than the real replays, so either one would
    // stand at the top of the list if it were let in.
    put("20250103-000000-000.txt", r); // another kind of file
    CreateDirectoryA((recent() + "\\20250104-000000-000.vexareplay").c_str(), nullptr); // a folder
    EXPECT_EQ(replay_list_load(0), 4);
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"20250102-000000-000.vexareplay", "20250101-120000-002.vexareplay",
                                        "20250101-120000-001.vexareplay", "20250101-115959-999.vexareplay"}));
    // The other list has its own folder, which is empty here: the four recent replays must not
    // show up in it.
    EXPECT_EQ(replay_list_load(1), 0);
}

TEST_F(ReplayPage, AFileWithNoReplayDropsOutWhenItsRowComesIntoView) {
    const std::string r = a_replay(10);
    for (int i = 0; i < 6; ++i) {
        // Names run from 20250101 to 20250106. The file that is no replay gets the earliest, which
        // puts it at index 5, below the four rows first in view.
        char name[48];
        snprintf(name, sizeof name, "2025010%d-000000-000.vexareplay", i + 1);
        put(name, i == 0 ? std::string("VEXARPLY but no replay") : r); // the oldest is none
    }
    replay_page_open();
    EXPECT_EQ(replay_page.count, 6) << "only the four rows in view are read";
    EXPECT_EQ(test_count(log(), "replays page: 6 recent replays"), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(replay_page.entries[i].head_read, 1);
    // Bringing entry 5 into view has its head read, which fails, and the entry goes. The selection
    // then falls back from 5 to 4, the new last entry, and the view starts at 1 so that rows 1 to
    // 4 fill it.
    replay_page.selected[0] = 5;
    replay_page_settle_view();
    EXPECT_EQ(replay_page.count, 5);
    EXPECT_EQ(replay_page.selected[0], 4);
    EXPECT_EQ(replay_page.first_visible[0], 1);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(replay_page.entries[i].head_read, 1);
    // The menu's driver's read ahead: one entry a call, removed as well.
    put("20241231-000000-000.vexareplay", "nothing");
    // Dropping an entry leaves its file on the disk, so a fresh load lists it again: five replays,
    // the earlier bad file at index 5 and the new, still older one at index 6.
    replay_list_load(0);
    int32_t count = replay_page.count;
    ASSERT_EQ(count, 7) << "both files that are no replay listed again";
    // Works on the count handed in, here a local copy. The call at index 5 drops an entry, answers
    // 1 and takes the count from 7 to 6; the call at index 0 meets a good replay and answers 0.
    EXPECT_EQ(replay_list_read_heads(0, replay_page.entries, &count, 5, 6), 1);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(replay_list_read_heads(0, replay_page.entries, &count, 0, 1), 0);
}

TEST_F(ReplayPage, ShownResultsAreAppendedAndHiddenWhereverAndHoweverTheyWereListed) {
    put("20250101-000000-001.vexareplay", a_replay(10));
    // Mixes what a file edited by hand may hold: both kinds of line end, other letter case, an
    // empty line, the same name twice and a last line without its end.
    test_files::write(shown(), "other.vexareplay\r\n20250101-000000-001.VEXAREPLAY\r\n\r\nfirst\n"
                               "20250101-000000-001.vexareplay");
    replay_page_open();
    // A reference into the page's array, so the toggles and the key press below show through it.
    // After the list is loaded again the test goes back to entries[0].
    ReplayListEntry& e = replay_page.entries[0];
    EXPECT_EQ(e.shown, 1) << "compared without case";
    replay_toggle_shown(&e);
    EXPECT_EQ(e.shown, 0);
    // Hiding takes out both mentions, whatever their case. The rewriting also drops the empty line
    // and ends each line with a bare newline, while the other names keep their order.
    EXPECT_EQ(test_files::read(shown()), "other.vexareplay\nfirst\n");
    replay_toggle_shown(&e);
    EXPECT_EQ(e.shown, 1);
    // The name is added at the end, spelled as the file itself is, not as the old line had it.
    EXPECT_EQ(test_files::read(shown()), "other.vexareplay\nfirst\n20250101-000000-001.vexareplay\n");
    // Shown by the result key, as the page's input gives it; read back when the list loads.
    replay_page_input(0x40);
    EXPECT_EQ(e.shown, 0);
    replay_list_load(0);
    replay_page_settle_view();
    EXPECT_EQ(replay_page.entries[0].shown, 0);
    // The folder must be left without a shown.txt.new beside the list once the toggles are done.
    EXPECT_FALSE(test_files::exists(shown() + ".new"));
}

TEST_F(ReplayPage, SaveGivesItsMessagesAndDeleteRemovesOnlyTheFile) {
    const std::string r = a_replay(10);
    put("20250101-000000-001.vexareplay", r);
    put("20250101-000000-002.vexareplay", r);
    // Marks the replay that is deleted further down, to show that deletion leaves its line in
    // shown.txt alone.
    test_files::write(shown(), "20250101-000000-002.vexareplay\n");
    replay_page_open();
    ASSERT_EQ(replay_page.count, 2);
    // The newest entry, -002, is selected on opening, so it is the one copied. The copy must match
    // byte for byte.
    replay_page_input(0x200);
    EXPECT_STREQ(replay_page.message, "Saved.");
    EXPECT_EQ(test_files::read(saved() + "\\20250101-000000-002.vexareplay"), r);
    replay_page_input(0x200);
    EXPECT_STREQ(replay_page.message, "Already saved.");
    // The clock runs on between the key press and this check, so 50 ms of slack are allowed.
    // Pressed at 1000 and checked at 1010, the notice must last to at least 960 plus the message's
    // time.
    EXPECT_GE(replay_page.notice_until, uint32_t(menu_now_ms() + REPLAY_PAGE_MESSAGE_MS - 50));
    // A copy that cannot be written: the saved folder is a file.
    replay_page_input(0x2); // to the other entry
    // RemoveDirectoryA takes only an empty folder, so the copy saved above must go first. The
    // plain file then put under the folder's name makes any copy into it fail.
    DeleteFileA((saved() + "\\20250101-000000-002.vexareplay").c_str());
    ASSERT_TRUE(RemoveDirectoryA(saved().c_str()));
    test_files::write(saved(), "a file");
    // Clears the entry's mark so that the key press goes on to try the copy instead of answering
    // that it is already saved.
    replay_page.entries[replay_page.selected[0]].saved = 0;
    replay_page_input(0x200);
    EXPECT_STREQ(replay_page.message, "The replay could not be saved.");
    // Restores the folder with a copy of -002, so that the deletion below can be seen to spare the
    // saved copy.
    DeleteFileA(saved().c_str());
    CreateDirectoryA(saved().c_str(), nullptr);
    test_files::write(saved() + "\\20250101-000000-002.vexareplay", r);
    // Delete: the card opens on Keep; left to Delete and confirm.
    replay_page.selected[0] = 0; // the newest, -002
    replay_page_input(0x100);
    EXPECT_EQ(replay_page.delete_card, 1);
    // Button 1 is Keep and 0 is Delete. Opening on Keep means that a confirm pressed once too
    // often deletes nothing, as the end of this test checks.
    EXPECT_EQ(replay_page.delete_button, 1);
    replay_page_input(0x4);
    replay_page_input(0x10);
    EXPECT_EQ(replay_page.delete_card, 0);
    EXPECT_FALSE(test_files::exists(recent() + "\\20250101-000000-002.vexareplay"));
    EXPECT_TRUE(test_files::exists(saved() + "\\20250101-000000-002.vexareplay"));
    EXPECT_EQ(test_files::read(shown()), "20250101-000000-002.vexareplay\n");
    EXPECT_EQ(replay_page.count, 1);
    EXPECT_EQ(test_count(log(), "-002.vexareplay deleted"), 1);
    // Keep closes the card and deletes nothing.
    replay_page_input(0x100);
    replay_page_input(0x10);
    EXPECT_EQ(replay_page.delete_card, 0);
    EXPECT_EQ(replay_page.count, 1);
}

TEST_F(ReplayPage, TheCardChoosesAReplayToWatch) {
    put("20250101-000000-001.vexareplay", a_replay(10));
    replay_page_open();
    replay_page_input(0x10);
    EXPECT_EQ(replay_page.card_open, 1);
    // Moves to the card's second button and back, so that the confirm after it falls on choice 0,
    // which is watching.
    replay_page_input(0x2);
    EXPECT_EQ(replay_page.view_choice, 1);
    replay_page_input(0x1);
    replay_page_input(0x10);
    EXPECT_EQ(replay_page.busy, 1);
    const char* chosen = replays_page_take_chosen();
    // Stops the test here on null, since building a std::string from a null pointer is undefined.
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(std::string(chosen), recent() + "\\20250101-000000-001.vexareplay");
    EXPECT_EQ(replays_page_take_chosen(), nullptr) << "once";
    EXPECT_EQ(test_count(log(), "-001.vexareplay chosen to watch"), 1);
}

TEST_F(ReplayPage, TheRowsTexts) {
    ReplayHead h = local_head(10);
    // A set of 2 reads as ranked and 1 as a room; with 0, online decides between Online and
    // Versus. Team kinds 0 and 7 both read Ratio Match.
    const struct {
        int set, online, team_kind;
        const char* english;
        const char* japanese_first;
    } modes[] = {
        {2, 1, 0, "Ranked Play // Ratio Match", nullptr},
        {1, 1, 1, "Room // 3 on 3", nullptr},
        {0, 1, 2, "Online // Single Match", nullptr},
        {0, 0, 7, "Versus // Ratio Match", nullptr},
    };
    for (const auto& m : modes) {
        h.set = m.set;
        h.online = m.online;
        h.team_kind = m.team_kind;
        char out[96];
        replay_mode_text(&h, 1, out, sizeof out);
        EXPECT_STREQ(out, m.english);
        // The Japanese text is checked by its separator alone. The two searches are independent: "
        // // " does not contain " / ", because no single slash in it has a space on both sides.
        replay_mode_text(&h, 0, out, sizeof out);
        EXPECT_NE(strstr(out, " / "), nullptr) << out;
        EXPECT_EQ(strstr(out, " // "), nullptr) << out;
    }
    // 2025-06-07 08:09 UTC as a Windows file time (the tests' zone is UTC).
    h.played = (uint64_t(1749283740) * 10000000ull) + 116444736000000000ull;
    char date[48];
    replay_format_date(&h, 1, date, sizeof date);
    EXPECT_STREQ(date, "Jun 7, 08:09");
    replay_format_date(&h, 0, date, sizeof date);
    // The month and day signs are spelled as UTF-8 bytes. The literal is split before the 7
    // because a hex escape takes in every hex digit that follows, so \x88 and 7 together would be
    // read as one number. The hour has no leading zero here, unlike the English form.
    EXPECT_STREQ(date, "6\xE6\x9C\x88"
                       "7\xE6\x97\xA5 8:09");
    // An empty name falls back to the side's label, 1P or 2P, each side on its own.
    h.players[0][0] = 0;
    snprintf(h.players[1], sizeof h.players[1], "Mira");
    char name[32];
    replay_side_name(&h, 0, name, sizeof name);
    EXPECT_STREQ(name, "1P");
    replay_side_name(&h, 1, name, sizeof name);
    EXPECT_STREQ(name, "Mira");
    h.players[1][0] = 0;
    replay_side_name(&h, 1, name, sizeof name);
    EXPECT_STREQ(name, "2P");
    char line[64];
    h.set = 1;
    h.set_ft = 3;
    h.set_match = 2;
    replay_set_line(&h, 1, line, sizeof line);
    EXPECT_STREQ(line, "First to 3, Match 2");
    // A first-to of 0 stands for a set without end. With set 0 there is no line at all, even
    // though the match number is still 2.
    h.set_ft = 0;
    replay_set_line(&h, 1, line, sizeof line);
    EXPECT_STREQ(line, "Endless, Match 2");
    h.set = 0;
    replay_set_line(&h, 1, line, sizeof line);
    EXPECT_STREQ(line, "");
    ReplayListEntry e = {};
    // Takes over the head as the steps above left it: the second name is empty, so the title shows
    // 2P, and the date is still the one set earlier.
    e.head = h;
    snprintf(e.head.players[0], sizeof e.head.players[0], "Ode");
    char title[128];
    replay_row_title(&e, 1, title, sizeof title);
    EXPECT_STREQ(title, "Ode vs 2P \xC2\xB7 Jun 7, 08:09");
}

// A name table entry: 8 codes, each a character's code less 32.
void put_name(int fighter, const char* name) {
    uint8_t* entry = gmem_name_table() + 8 * fighter;
    // Code 0 is a space, since 0 + 32 is a space's code, so clearing the entry pads shorter names.
    // TOVIN fills five bytes, T as 84 - 32 = 52, and leaves three spaces; an eight-letter name
    // fills the entry with no end mark.
    memset(entry, 0, 8);
    for (int i = 0; i < 8 && name[i]; ++i)
        entry[i] = uint8_t(name[i] - 32);
}

TEST_F(ReplayPage, TheCardDrawsARoundLineForEachRoundOfItsHeadOnceTheResultIsShown) {
    // The name table lies in this memory, so it must be reserved before put_name writes to it.
    ASSERT_EQ(gmem_reserve(), 1);
    put_name(4, "ZORAVEK");
    put_name(5, "MILDRA");
    put_name(8, "TOVIN");
    put_name(9, "QUELL");
    ReplayHead h = local_head(600);
    h.winner = 1;
    h.decided = 1;
    h.rounds = 3;
    h.round[0] = ReplayRound{{4, 5}, 1}; // side 1, drawn on the left, won
    h.round[1] = ReplayRound{{4, 9}, 2}; // side 2 won
    h.round[2] = ReplayRound{{8, 9}, 0}; // a draw
    put("20250101-000000-001.vexareplay", replay_of(h));
    replay_page_open();
    replay_page_input(0x10); // the card
    ASSERT_EQ(replay_page.card_open, 1);
    draw();
    EXPECT_EQ(drawn_text("W"), nullptr) << "the result hidden: no round lines";
    // The height gives the result away no more than the texts do: while it is hidden, a card with
    // three rounds is as high as one with none.
    EXPECT_DOUBLE_EQ(replay_card_height(&replay_page.entries[0]), 408);
    ASSERT_NE(drawn_text("View Replay"), nullptr);
    EXPECT_DOUBLE_EQ(drawn_text("View Replay")->y, (1080 - 408) / 2 + 408 - 120);
    replay_page_input(0x2);  // to the result button
    replay_page_input(0x10); // shown
    ASSERT_EQ(replay_page.entries[0].shown, 1);
    draw();
    // Three rounds give 420 + 132 = 552, so the card's top is at 264 and the round lines are at
    // 558, 602 and 646.
    const double height = replay_card_height(&replay_page.entries[0]);
    EXPECT_DOUBLE_EQ(height, 420 + 3 * 44);
    const double top = (1080 - height) / 2;
    const uint32_t W = 0xFFD200, OTHER = 0x7F7564;
    // The winner's mark alone takes the bright colour; a loser's mark and both marks of a draw
    // share the dull one.
    const struct {
        const char *left, *right, *left_mark, *right_mark;
        uint32_t left_colour, right_colour;
    } lines[3] = {{"ZORAVEK", "MILDRA", "W", "L", W, OTHER},
                  {"ZORAVEK", "QUELL", "L", "W", OTHER, W},
                  {"TOVIN", "QUELL", "D", "D", OTHER, OTHER}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::vector<Drawn> at = drawn_at(top + 250 + 44 * (i + 1));
        // Must stop the test on another count, since the checks below index all five. They come in
        // drawing order: left name, right name, left mark, dash, right mark.
        ASSERT_EQ(at.size(), 5u) << "two names, two marks and the dash";
        EXPECT_EQ(at[0].text, lines[i].left);
        EXPECT_DOUBLE_EQ(at[0].x, 478);
        EXPECT_EQ(at[0].align, UI_ALIGN_LEFT);
        EXPECT_EQ(at[1].text, lines[i].right);
        EXPECT_DOUBLE_EQ(at[1].x, 962);
        EXPECT_EQ(at[1].align, UI_ALIGN_RIGHT);
        EXPECT_EQ(at[2].text, lines[i].left_mark);
        EXPECT_DOUBLE_EQ(at[2].x, 690);
        EXPECT_EQ(at[2].colour, lines[i].left_colour);
        EXPECT_EQ(at[3].text, "-");
        EXPECT_DOUBLE_EQ(at[3].x, 720);
        EXPECT_EQ(at[4].text, lines[i].right_mark);
        EXPECT_DOUBLE_EQ(at[4].x, 750);
        EXPECT_EQ(at[4].colour, lines[i].right_colour);
        for (const Drawn& d : at)
            EXPECT_EQ(d.size, 19);
    }
    // The buttons keep their distance of 120 from the card's lower edge, so they move from 624 to
    // 264 + 552 - 120 = 696.
    EXPECT_DOUBLE_EQ(drawn_text("View Replay")->y, top + height - 120) << "the buttons under the lines";
    // Each round adds 44 units; a card never outgrows the screen's 1080.
    ReplayListEntry e = replay_page.entries[0];
    // The first round adds 56, going from 408 to 464, and later ones 44 each. Fifteen lines give
    // exactly 1080, so 24 rounds are held at that height.
    const struct {
        int rounds, shown;
        double height;
    } cases[] = {{0, 1, 408}, {1, 1, 464}, {2, 1, 508}, {3, 0, 408}, {24, 1, 420 + 15 * 44}};
    for (const auto& c : cases) {
        e.head.rounds = c.rounds;
        e.shown = c.shown;
        EXPECT_DOUBLE_EQ(replay_card_height(&e), c.height) << c.rounds << " rounds, shown " << c.shown;
    }
}

TEST_F(ReplayPage, TheDeleteCardIsAConfirmationCardWithItsDangerousButtonRed) {
    put("20250101-000000-001.vexareplay", a_replay(10));
    replay_page_open();
    replay_page_input(0x100);
    ASSERT_EQ(replay_page.delete_card, 1);
    draw();
    const Drawn* title = drawn_text("Delete this replay?");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->colour, 0xFFD200u);
    EXPECT_DOUBLE_EQ(title->x, 720);
    // The buttons' texts are centred at 628 and 812, each 92 from the card's middle at 720.
    const Drawn* del = drawn_text("Delete", 553 + 75);
    const Drawn* keep = drawn_text("Keep", 737 + 75);
    ASSERT_TRUE(del && keep) << "the buttons at 553 and 737";
    EXPECT_EQ(del->colour, 0xFF6B5Eu) << "the dangerous first button";
    EXPECT_EQ(keep->colour, 0xFFFFFFu) << "Keep selected";
    EXPECT_DOUBLE_EQ(del->y, keep->y);
    // Builds the expected line with the page's own function, since the names and the date depend
    // on the head that local_head gives.
    char line[160];
    replay_row_title(&replay_page.entries[0], 1, line, sizeof line);
    ASSERT_NE(drawn_text(line), nullptr) << "the row's title under the title";
    EXPECT_EQ(drawn_text(line)->colour, 0xB9AE98u);
}

TEST_F(ReplayPage, TheScrollBarTheDeleteCardAndTheFacesHalvings) {
    double top = 0, bottom = 0;
    // Four entries fit the four rows, so there is nothing to scroll and no thumb. With five, the
    // thumb takes 4/5 of the 718 units between 196 and 914, and first row 1 is already the lowest
    // place.
    EXPECT_EQ(replay_page_thumb(4, 0, &top, &bottom), 0);
    ASSERT_EQ(replay_page_thumb(5, 0, &top, &bottom), 1);
    EXPECT_DOUBLE_EQ((bottom - top) / (914 - 196), 4.0 / 5);
    EXPECT_DOUBLE_EQ(top, 196);
    ASSERT_EQ(replay_page_thumb(5, 1, &top, &bottom), 1);
    EXPECT_DOUBLE_EQ(bottom, 914);
    // The width is the largest of 520, the title plus 80 and the line plus 60: a title of 400 with
    // a line of 600 gives 660. A line under the title adds 32 to the height of 152.
    const struct {
        double title, line;
        int has_line;
        double w, h;
    } cards[] = {{100, 100, 1, 520, 184},
                 {500, 100, 1, 580, 184},
                 {400, 600, 1, 660, 152 + 32},
                 {450, 0, 0, 530, 152}};
    for (const auto& c : cards) {
        double w = 0, h = 0;
        replay_delete_card_size(c.title, c.line, c.has_line, &w, &h);
        EXPECT_DOUBLE_EQ(w, c.w);
        EXPECT_DOUBLE_EQ(h, c.h);
    }
    // Halves while the result stays at least as wide as the drawn size, four times at most. 256
    // for 64 goes to 128, then 64, so 2; for 65 it stops at 128, so 1. 4096 for 10 stops at the
    // limit, at 256.
    const struct {
        int32_t width;
        double size;
        int k;
    } halvings[] = {{256, 48, 2}, {256, 64, 2}, {256, 65, 1}, {40, 48, 0}, {4096, 10, 4}, {96, 48, 1}};
    for (const auto& c : halvings)
        EXPECT_EQ(replay_page_halvings(c.width, c.size), c.k) << c.width << " " << c.size;
}

// The fades of the menu's driver: 25 refreshes a step; the page draws a white veil over itself.
TEST_F(ReplayPage, EachFadeStepLastsTwentyFiveRefreshesAndMissingFacesAreLoggedFourTimes) {
    for (int i = 0; i < 3; ++i) {
        char name[48];
        snprintf(name, sizeof name, "2025010%d-000000-000.vexareplay", i + 1);
        put(name, a_replay(10 + i));
    }
    replay_page_open_faded();
    ASSERT_EQ(replay_page.transition, 1);
    ASSERT_EQ(menu_state.ctx_replays, 1);
    // Records the refresh at which each change comes. The loop runs ten refreshes past the second
    // step, so an extra change soon after it would show up as a third number.
    std::vector<int> changes;
    int last = replay_page.transition;
    for (int r = 1; r <= 60; ++r) {
        menu_update();
        if (replay_page.transition != last) changes.push_back(r);
        last = replay_page.transition;
    }
    EXPECT_EQ(changes, (std::vector<int>{25, 50}));
    EXPECT_EQ(replay_page.transition, 0);
    EXPECT_EQ(replay_page_active(), 1);
    // Drawn: the rows' faces (six fighters, none in a pack here) are plain squares, and the
    // missing pictures are logged four times at most.
    ui_list_begin(&menu_draw_state.list, 1440, 1080);
    replay_page_draw();
    // The second drawing shows that the limit on log lines holds across frames and does not start
    // afresh with each one.
    replay_page_draw();
    EXPECT_GT(menu_draw_state.list.command_count, 0);
    EXPECT_EQ(test_count(log(), "is not in the pictures' pack"), 4);
    // Back: white over the page, then white clearing, and the menu closes the page.
    replay_page_input(0x20);
    // Closing takes two steps as well, so the 50 refreshes below are 2 times 25, after which both
    // the page and the menu must be closed.
    EXPECT_EQ(replay_page.transition, 3);
    for (int r = 0; r < 50; ++r)
        menu_update();
    EXPECT_EQ(replay_page_active(), 0);
    EXPECT_EQ(menu_is_open(), 0);
}

} // namespace
