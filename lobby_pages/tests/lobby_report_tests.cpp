// The report form over the game: its lines, its visible lines, its option rows and thumbnail.
#include <string>
#include <vector>

#include "lobby_pages/lobby_report.h"
#include "lobby_pages/tests/lobby_fixture.h"
#include "ui/ui_picture.h"

namespace {

class LobbyReport : public LobbyPagesTest {
  protected:
    void SetUp() override {
        LobbyPagesTest::SetUp();
        view = LobbyPageView{};
        view.page_state = LOBBY_PAGE_OVER_GAME;
        view.card = LOBBY_CARD_REPORT;
        view.items = items;
        view.item_count = 6;
        view.selected = 0;
        view.zoom = 0.75;
        view.report_options = options;
    }
    void draw_form() { draw(view); }
    // The texts drawn at size 20 (the text box's lines), in order.
    std::vector<std::string> box_lines() const {
        std::vector<std::string> out;
        for (const LobbyTextRun& r : seen())
            if (r.size == 20) out.push_back(r.text);
        return out;
    }
    OnlineCardItem items[6] = {{145, 0}, {146, 0}, {147, 0}, {148, 0}, {149, 0}, {150, 0}};
    int32_t options[3] = {1, 1, 1};
};

TEST_F(LobbyReport, LinesSplitAtWordsNewlinesAndCodePoints) {
    begin();
    std::string long_word;
    for (int i = 0; i < 70; i++)
        long_word += "\xC3\xA9"; // two bytes each
    struct Case {
        std::string text;
        double width;
        std::vector<std::string> lines; // each with its separator
    } cases[] = {
        {"", 300, {}},
        {"\n", 300, {"\n"}},
        {"one two\n\nthree", 2000, {"one two\n", "\n", "three"}},
        {"aaaa bbbb cccc", lobbypage_text_width("aaaa bbbb", 20, 0, 0) + 1, {"aaaa bbbb ", "cccc"}},
    };
    for (const Case& c : cases) {
        int32_t starts[LOBBY_REPORT_LINES], lengths[LOBBY_REPORT_LINES];
        const int n = lobbypage_report_lines(c.text.c_str(), c.width, starts, lengths, LOBBY_REPORT_LINES);
        std::vector<std::string> got;
        for (int i = 0; i < n; i++)
            got.push_back(c.text.substr(starts[i], lengths[i]));
        EXPECT_EQ(got, c.lines) << c.text;
    }
    // A 70-character word wider than the box: several lines, each cut on a code point, covering
    // the word with nothing lost.
    int32_t starts[LOBBY_REPORT_LINES], lengths[LOBBY_REPORT_LINES];
    const double width = 300;
    const int n = lobbypage_report_lines(long_word.c_str(), width, starts, lengths, LOBBY_REPORT_LINES);
    ASSERT_GT(n, 1);
    int covered = 0;
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(starts[i], covered);
        EXPECT_EQ(lengths[i] % 2, 0) << "line " << i << " ends inside a character";
        EXPECT_LE(lobbypage_text_width(long_word.substr(starts[i], lengths[i]).c_str(), 20, 0, 0), width);
        covered += lengths[i];
    }
    EXPECT_EQ(covered, (int)long_word.size());
}

TEST_F(LobbyReport, FourLinesShowTheLastOnesOrTheCursorsLineWhileTyping) {
    const std::string text = "l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8";
    view.report_text = text.c_str();
    view.cursor = 4; // on the second line
    draw_form();
    EXPECT_EQ(box_lines(), (std::vector<std::string>{"l5", "l6", "l7", "l8"})) << "not typing: the last four";
    view.typing = 1;
    draw_form();
    EXPECT_EQ(box_lines(), (std::vector<std::string>{"l2", "l3", "l4", "l5"}));
    view.cursor = 22; // the last line's
    draw_form();
    EXPECT_EQ(box_lines(), (std::vector<std::string>{"l5", "l6", "l7", "l8"}));
}

TEST_F(LobbyReport, AnUnavailableOptionReadsNoneInGreyWithoutChevrons) {
    draw_form();
    const int chevrons_all = count_kind(UI_SHAPE_LINE);
    options[1] = -1;
    view.selected = 2; // even when its item is the selected one
    draw_form();
    const LobbyTextRun* none = find("None");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->colour, 0x7F7564u);
    EXPECT_EQ(none->alpha, 166u);
    const LobbyTextRun* label = find("Last Match's Replay");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->colour, 0x7F7564u);
    EXPECT_EQ(find("Yes")->colour, 0xF4ECDDu) << "the others are not selected";
    EXPECT_LT(count_kind(UI_SHAPE_LINE), chevrons_all);
}

TEST_F(LobbyReport, ASelectedOptionRowDrawsOneGemTheHighlights) {
    // A gem's heart: its inner diamond from pale to full gold.
    auto gems = [&] { return quads_of(ui_rgba(0xFFF07A, 255)); };
    view.selected = 0; // the text box: no row highlighted
    draw_form();
    const int without = gems();
    view.selected = 1; // the Screenshot row
    draw_form();
    EXPECT_EQ(gems(), without + 1);
}

TEST_F(LobbyReport, NoForTheScreenshotVeilsTheThumbnailButKeepsIt) {
    const uint32_t pixels[4] = {0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030};
    view.report_picture = ui_picture_add(2, 2, pixels);
    ASSERT_NE(view.report_picture, 0);
    const uint32_t veil = ui_rgba(0, 170);
    draw_form();
    const int pictures = count_kind(UI_SHAPE_PICTURE);
    EXPECT_GE(pictures, 1);
    EXPECT_EQ(count_kind(UI_SHAPE_RECTANGLE, veil), 0);
    options[0] = 0;
    draw_form();
    EXPECT_EQ(count_kind(UI_SHAPE_PICTURE), pictures);
    EXPECT_EQ(count_kind(UI_SHAPE_RECTANGLE, veil), 1);
    EXPECT_NE(find("No"), nullptr);
    ui_picture_free(view.report_picture);
}

TEST_F(LobbyReport, TheMessageTakesRoomAboveTheBoxInItsColour) {
    view.report_text = "x";
    draw_form();
    double box_y = 0;
    for (size_t i = 0; i < seen().size(); i++)
        if (seen()[i].size == 20) box_y = seen()[i].y;
    view.report_message = "Write what happened first.";
    view.message_is_error = 1;
    draw_form();
    const LobbyTextRun* m = find("Write what happened first.");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->colour, 0xFF6B5Eu);
    EXPECT_EQ(m->size, 16);
    view.message_is_error = 0;
    draw_form();
    EXPECT_EQ(find("Write what happened first.")->colour, 0xFFD200u);
    double moved = 0;
    for (size_t i = 0; i < seen().size(); i++)
        if (seen()[i].size == 20) moved = seen()[i].y;
    // The popup grows by the message's height and stays centred: the box moves down by half of it.
    EXPECT_GT(moved, box_y);
}

} // namespace
