// The game's messages from a synthetic message file: lines laid out in the line bands or stepped
// by 24, the winning side's fighter's name put in at a name mark (the rest of the line dropped)
// with its colour range, the pending message record, files whose offsets lead nowhere; line
// spreading; and the letterings drawn over the first glyph picture.
#include "draw/tests/text_fixture.h"
#include "runtime/game.h"
#include "runtime/records.h"
#include "base/run_words.h"
#include "textures/lang_lettering.h"
#include <string>

namespace {

// Checks how the game's messages are looked up, laid out and drawn, without any real font: a hook
// stands in for the lettering maker, records what it is asked for and hands back fixed measures.
// SetUp fills the game's name tables and copies a synthetic message file into game memory, so a
// test calls a text function and then compares two records, the lettering requests (text, colour
// runs, size, kind) and the captured sprites. Both records grow until they are cleared, so a test
// that draws more than once calls fresh_capture or counts what has built up.
struct Lettering {
    std::string text;
    std::vector<LangColourRun> runs;
    float size;
    // The tests see 1 for English message lines, 2 for Japanese ones and 3 for names.
    int32_t kind;
};

// One list serves the hook and the tests. SetUp empties it, and within a test it keeps growing, so
// index 0 is the first request since SetUp.
std::vector<Lettering>& letterings(void) {
    static std::vector<Lettering> made;
    return made;
}

// Every lettering is 10 wide a byte, 30 high, with a margin of 5 and letters 14 high.
int make_lettering(const char* text, const LangColourRun* runs, int32_t count, float size, int32_t kind,
                   LangLetteringMetrics* out) {
    // The text and runs are copied because the pointers belong to the caller and need not stay
    // valid after this returns.
    letterings().push_back({text, std::vector<LangColourRun>(runs, runs + count), size, kind});
    // Static because the metrics carry a pointer to this array out of the function. Every
    // lettering shares it, with byte i at 10 x i.
    static float positions[200];
    for (int i = 0; i < 200; ++i)
        positions[i] = 10.0f * float(i);
    // Bytes are counted, not characters: "FIRST" gives 10 x 5 + 10 = 60 wide, and a two-byte
    // Shift-JIS character adds 20.
    const float length = float(strlen(text));
    *out = LangLetteringMetrics{
        0x38000042u, 10.0f * length + 10.0f, 30.0f,    5.0f, 15.0f, 14.0f, 10.0f * length,
        5.0f,        5.0f + 10.0f * length,  positions};
    return 1;
}

// A message file: {u32 index offset, u32 line-count offset}, the line counts, the index, each
// message's list of line offsets, then the lines.
std::vector<uint8_t> message_file(const std::vector<std::vector<std::string>>& messages) {
    // Offsets are written after the space for them is reserved, as the file grows. SetUp's three
    // messages put the counts 3, 1, 3 at 8 to 10, the index at 12 and the first list at 24; its
    // three offsets take 12 bytes, so "FIRST" starts at 36 and the next line at 42.
    std::vector<uint8_t> b(8, 0);
    // Takes b.data() anew on each call, since the resizes in between can move the buffer; memcpy
    // also copes with lists that start at unaligned offsets, as those after the first message may.
    auto put = [&](size_t at, uint32_t v) { memcpy(b.data() + at, &v, 4); };
    const uint32_t counts = 8;
    for (const auto& m : messages)
        b.push_back(uint8_t(m.size()));
    // Rounds up to a multiple of 4 so that the index is aligned: 11 bytes become 12.
    b.resize((b.size() + 3) & ~size_t(3), 0);
    const uint32_t index = uint32_t(b.size());
    b.resize(b.size() + 4 * messages.size(), 0);
    put(0, index);
    put(4, counts);
    for (size_t m = 0; m < messages.size(); ++m) {
        const uint32_t list = uint32_t(b.size());
        put(index + 4 * m, list);
        b.resize(b.size() + 4 * messages[m].size(), 0);
        for (size_t j = 0; j < messages[m].size(); ++j) {
            // The offset is noted before the text is appended, while the size of b is still where
            // the line will start.
            put(list + 4 * j, uint32_t(b.size()));
            b.insert(b.end(), messages[m][j].begin(), messages[m][j].end());
            b.push_back(0);
        }
    }
    return b;
}

class Messages : public TextTest {
  protected:
    void SetUp() override {
        TextTest::SetUp();
        // The language is a global, so its old value is kept here for TearDown to put back.
        english_before = language_english;
        language_english = 1;
        letterings().clear();
        lang_set_lettering_hook_for_tests(make_lettering);
        for (const uint8_t* t : {game_table_member_marks(), game_table_name_end(), game_table_name_styles(),
                                 game_table_character_marks(), game_table_full_width_names()})
            keep(t, 480);
        // Three two-byte marks in entries of 4 bytes. The one used in message 0, 0x81 0x98, is
        // entry 1, which goes with team[1] set below.
        const uint8_t marks[12] = {0x81, 0x97, 0, 0, 0x81, 0x98, 0, 0, 0x81, 0x99, 0, 0};
        fill(game_table_member_marks(), marks, sizeof marks);
        fill(game_table_name_end(), "!", 2);
        const uint8_t styles[2] = {0, 2};
        fill(game_table_name_styles(), styles, 2);
        std::vector<uint8_t> character_marks(48, 0);
        character_marks[7] = 1;
        fill(game_table_character_marks(), character_marks.data(), character_marks.size());
        // Entries are 12 bytes long and character 7's starts at 84; the Japanese test expects
        // these four bytes as the name.
        std::vector<uint8_t> full_width(12 * 8, 0);
        memcpy(full_width.data() + 12 * 7, "\x82\x71\x82\x78", 4);
        fill(game_table_full_width_names(), full_width.data(), full_width.size());
        // The name table holds letters less 32, so 'Z' (0x5A) is stored as 0x3A; the drawn name
        // has the 32 added back.
        const uint8_t zor[8] = {'Z' - 32, 'O' - 32, 'R' - 32, 0, 0, 0, 0, 0};
        memcpy(gmem_name_table() + 8 * 7, zor, 8);
        gmem_set_game_state_ref();
        // Side 1 wins and member 1 of its team is character 7, which leads to the "ZOR" entry
        // written at 8 x 7.
        game_state()->winner_side = 1;
        reinterpret_cast<Fighter*>(gmem_fighter(1))->team[1] = 7;
        make_cache(FontBuilder{});
        // The literal is split after \x98 because a hex escape takes in every hex digit that
        // follows, and "CD" would become part of it.
        const std::vector<uint8_t> file = message_file({{"FIRST",
                                                         "AB\x81\x98"
                                                         "CD",
                                                         "THIRD"},
                                                        {"ONE"},
                                                        {"L0", "L1", "L2"}});
        memcpy(gmem_demo_messages(), file.data(), file.size());
    }
    void TearDown() override {
        language_english = english_before;
        TextTest::TearDown();
    }
    // The letterings made for message lines (not the measuring ones).
    static std::vector<Lettering> lines() {
        // Filtering goes by the text alone, so a test message must not have a line that is just
        // "H" or that one Japanese character, or it would be missing here.
        std::vector<Lettering> out;
        for (const Lettering& l : letterings())
            if (l.text != "H" && l.text != "\x8A\xBF") out.push_back(l);
        return out;
    }
    int32_t english_before = 0;
};

TEST_F(Messages, LinesAreSpreadInTheirBandWithTheWinnersNameAtItsMark) {
    const SpritePictureTable* table = draw_picture_table();
    // The drawer borrows picture 2352's record for a lettering: the texture word is in place
    // during the draw and the old one must be back afterwards. It is saved here for the check at
    // the end.
    const uint32_t word_before = table->records[table->index[2352]].words[3];
    text_show_message_in_box(0, 1, 1); // box 1: (120, 346)

    const std::vector<Lettering> made = lines();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].text, "FIRST");
    EXPECT_EQ(made[1].text, "ABZOR!") << "the name and its end in place of the mark; the rest dropped";
    EXPECT_EQ(made[2].text, "THIRD");
    EXPECT_EQ(made[0].kind, 1) << "English: font 1";
    EXPECT_EQ(made[0].size, 25.0f) << "20 rows x 1.25";
    ASSERT_EQ(made[0].runs.size(), 1u);
    EXPECT_EQ(made[0].runs[0].colour, text_style_colour(1));
    ASSERT_EQ(made[1].runs.size(), 3u);
    // The name starts at byte 2, after "AB", and the last run at 2 + 3 + 1 = 6, past the "!". As 6
    // is also the length of the text, the end mark shares the name's colour and the last run
    // covers no byte.
    const LangColourRun runs[3] = {{0, text_style_colour(1)}, {2, 0xE60000}, {6, text_style_colour(1)}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(made[1].runs[i].first, runs[i].first) << i;
        EXPECT_EQ(made[1].runs[i].colour, runs[i].colour) << i;
    }

    float ys[3];
    // The expected places come from the same spreading function, which has its own test below;
    // this test checks the band passed to it, 331.78 to 425.05 for box 1.
    text_spread_lines(3, 346.0f - 14.22f, 346.0f + 79.05f, 14.0f, 24.0f, ys);
    const std::vector<TextSprite> drawn = text_sprites();
    ASSERT_EQ(drawn.size(), 3u);
    for (int j = 0; j < 3; ++j) {
        const TextSprite& s = drawn[j];
        const float width = 10.0f * float(made[j].text.size()) + 10.0f;
        EXPECT_EQ(s.texture_word, 0x38000042u) << "the lettering's texture for the draw";
        EXPECT_EQ(s.y, ys[j] - 5.0f) << j;
        // The centre is 200 right of the box's x, 120 + 200 = 320. "FIRST" is 60 wide, so its
        // sprite starts at 320 - 32.5 = 287.5.
        EXPECT_EQ(s.x, 320.0f - (5.0f + width) * 0.5f) << j;
        EXPECT_EQ(s.inverse_depth, 0.5f);
        EXPECT_EQ(s.width, width) << "the lettering's own size on picture 2352's 32 x 32";
        EXPECT_EQ(s.height, 30.0f);
        EXPECT_EQ(s.filter, 1);
    }
    EXPECT_EQ(table->records[table->index[2352]].words[3], word_before) << "and the picture's own after";
}

TEST_F(Messages, EachBoxPlacesItsMessageWhereTheShippedTableSays) {
    // The boxes' places {x, y}; the ending's rows, for one, are shown in box 1.
    const struct {
        int32_t box;
        float x, y, above, below; // y's line band
    } cases[] = {{0, 120, 64, 9.55f, 83.72f},   {1, 120, 346, 14.22f, 79.05f}, {2, 180, 64, 9.55f, 83.72f},
                 {3, 180, 346, 14.22f, 79.05f}, {4, 60, 64, 9.55f, 83.72f},    {5, 60, 346, 14.22f, 79.05f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        // Starts the capture again so that the single sprite counted below belongs to this box.
        fresh_capture();
        text_show_message_in_box(1, c.box, 0); // "ONE", 40 wide and its margin of 5
        float y;
        // A single line goes to the middle of its band: box 0 runs from 54.45 to 147.72, middle
        // 101.085, and the 5 of margin puts the sprite's top at 96.085.
        text_spread_lines(1, c.y - c.above, c.y + c.below, 14.0f, 24.0f, &y);
        ASSERT_EQ(text_sprites().size(), 1u);
        EXPECT_EQ(text_sprites()[0].x, c.x + 200.0f - (5.0f + 40.0f) * 0.5f);
        EXPECT_EQ(text_sprites()[0].y, y - 5.0f);
    }
}

TEST_F(Messages, OutsideTheBandsLinesStepBy24AndTheTallBandIsItsOwn) {
    // With a place given there is no band to fill: the three lines' sprites start at 105, 129 and
    // 153.
    const TextPlace place = {10.0f, 100.0f, 3.0f};
    text_show_message(2, 0, &place);
    ASSERT_EQ(text_sprites().size(), 3u);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(text_sprites()[j].y, 100.0f + 24.0f * float(j) + 10.0f - 5.0f) << j;

    fresh_capture();
    // The tall variant's band for box 3 runs from 331.29 to 424.06, where the ordinary one runs
    // from 331.78 to 425.05.
    text_show_message_tall(2, 3, 0); // box 3: (180, 346)
    float ys[3];
    text_spread_lines(3, 346.0f - 14.71f, 346.0f + 78.06f, 14.0f, 24.0f, ys);
    ASSERT_EQ(text_sprites().size(), 3u);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(text_sprites()[j].y, ys[j] - 5.0f) << j;
}

TEST_F(Messages, JapaneseTakesTheFullWidthNameAndFontTwo) {
    // The same message as in the English test, so a difference in name, font or size comes from
    // the language alone. The size here is 20, without the 1.25 of English.
    language_english = 0;
    text_show_message_in_box(0, 0, 2);
    const std::vector<Lettering> made = lines();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[1].text, "AB\x82\x71\x82\x78!");
    EXPECT_EQ(made[1].kind, 2);
    EXPECT_EQ(made[1].size, 20.0f);
}

TEST_F(Messages, ThePendingMessageIsShownOnce) {
    uint8_t* record = gmem_message_state();
    // Byte 0 is the message, byte 1 the box and byte 3 the flag that it is waiting. Showing it
    // clears the flag, which is why the second call below adds no line.
    const uint8_t pending[4] = {1, 4, 0, 1};
    memcpy(record, pending, 4);
    text_show_pending_message();
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].text, "ONE");
    EXPECT_EQ(text_sprites()[0].x, 60.0f + 200.0f - (5.0f + 40.0f) * 0.5f) << "box 4";
    EXPECT_EQ(record[3], 0);
    text_show_pending_message();
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(Messages, OffsetsThatLeadOutOfTheFileDrawNothing) {
    struct Case {
        uint32_t at, value;
    };
    // The first case spoils the line-count offset, the others the index offset. 0xFFFFFFF0 is so
    // near the top of 32 bits that adding 16 wraps to 0, so a bounds check on a wrapped sum would
    // let it through.
    const Case cases[] = {{4, 0x7FFFFFFF}, {0, 0xFFFFFFF0}, {0, 0x4FFE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A good file is copied in again for each case, so that one offset is wrong at a time.
        const std::vector<uint8_t> file = message_file({{"FIRST"}});
        memcpy(gmem_demo_messages(), file.data(), file.size());
        memcpy(gmem_demo_messages() + c.at, &c.value, 4);
        text_show_message_in_box(0, 0, 0);
        EXPECT_TRUE(lines().empty());
    }
    text_show_message_in_box(0, 6, 0);
    text_show_message_in_box(0, -1, 0);
    EXPECT_TRUE(lines().empty()) << "no such box";
}

TEST_F(Messages, LinesAreSpreadBetweenTheirBounds) {
    struct Case {
        int32_t n;
        float low, high, h, limit;
        std::vector<float> ys;
    };
    // The results are line middles. In the first case three lines of 20 leave 40 spare; two gaps
    // of 4 leave 32, so 16 above, and the first middle is 100 + 16 + 10 = 126. In the last the gap
    // is about 38.53 and the margin 51.23, giving 56.23 and 104.77.
    const Case cases[] = {
        {3, 100, 200, 20, 24, {126, 150, 174}}, // the gap held to 24 - 20
        {1, 100, 200, 20, 24, {150}},
        // spare 141: gap 141 x 44 / 161 (below the limit), margin (141 - gap) / 2
        {2,
         0,
         161,
         10,
         100,
         {5.0f + (141.0f - 141.0f * 44.0f / 161.0f) / 2.0f,
          15.0f + (141.0f + 141.0f * 44.0f / 161.0f) / 2.0f}},
    };
    for (const Case& c : cases) {
        std::vector<float> out(c.n);
        text_spread_lines(c.n, c.low, c.high, c.h, c.limit, out.data());
        for (int i = 0; i < c.n; ++i)
            EXPECT_NEAR(out[i], c.ys[i], 1e-3f) << c.n << " " << i;
    }
}

TEST_F(Messages, LetteringsOfNamesAreMeasuredByTheHeightOfH) {
    // The screen shift is added to the sprite's place, 2 across and 1 down, as the expected x and
    // y below show.
    const float shift[2] = {2.0f, 1.0f};
    memcpy(gmem_screen_shift(), shift, sizeof shift);
    EXPECT_EQ(text_draw_lettering("ZOR", 609.33f, 1, 100.0f, 13.58f, 100.0f), 1);
    ASSERT_EQ(letterings().size(), 2u);
    EXPECT_EQ(letterings()[0].text, "H");
    EXPECT_EQ(letterings()[0].size, 20.0f);
    EXPECT_EQ(letterings()[1].kind, 3);
    // The size is found by proportion: "H" at size 20 is 14 high, so letters 13.58 high need 13.58
    // x 20 / 14 = 19.4. This is why "H" must be requested first.
    EXPECT_EQ(letterings()[1].size, 13.58f * 20.0f / 14.0f);
    ASSERT_EQ(text_sprites().size(), 1u);
    // The ink of "ZOR" ends 5 + 30 = 35 into its picture, so the sprite starts at 609.33 + 2 - 35
    // = 576.33.
    EXPECT_EQ(text_sprites()[0].x, 609.33f + 2.0f - 35.0f) << "right-aligned at the ink's right";
    EXPECT_EQ(text_sprites()[0].y, 100.0f + 1.0f - 5.0f);
    EXPECT_EQ(text_sprites()[0].colour >> 24, 0xFFu) << "opaque";

    lang_set_lettering_hook_for_tests(nullptr);
    EXPECT_EQ(text_draw_lettering("ZOR", 33.56f, 0, 100.0f, 13.58f, 100.0f), 0) << "no lettering made";
    // Without the hook's 14 the height is three quarters of the font's size: 18.75 for font 1 and
    // 15 for font 2.
    EXPECT_EQ(text_lettering_height(1), 25.0f * 0.75f);
    EXPECT_EQ(text_lettering_height(2), 20.0f * 0.75f);
}

} // namespace
