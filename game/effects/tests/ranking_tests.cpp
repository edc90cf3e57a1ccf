// The ranking board's objects: the fixed pieces, a row's pieces and its blinking copy, the
// score digits, the row head's tilts and the pieces' cells.
#include "effects_fixture.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow.h"
#include "runtime/objects.h"
#include <vector>

namespace {

// Starts each test from an emptied object pool with the ranking kind installed, default tables and
// board 0. The tests create pieces through the matchobj_ranking calls, read them back from list 5,
// and step them with obj_run_list(5) where a change over time matters. Both game()->ranking_kind,
// which picks the table, and game()->phase[1], which decides whether marks stay, are shared state
// that must be set before the calls that read them.
class RankingBoard : public EffectsTest {
  protected:
    void SetUp() override {
        EffectsTest::SetUp();
        obj_reset_all();
        matchobj_install_ranking_kind();
        rankings_set_defaults();
        game()->ranking_kind = 0;
    }
    // Walks list 5 in link order, so tests can index the result by position; objects of another
    // routine are passed over, and a style of -1 takes every kind. The pointers lead into the
    // pool, so gather again after a run or reset that may free pieces.
    static std::vector<ObjectView*> pieces(int style = -1) {
        std::vector<ObjectView*> out;
        const LayerObjects* lists = reinterpret_cast<LayerObjects*>(gmem_layer_objects());
        for (Object* o = lists->first[5]; o; o = o->next)
            if (view(o)->routine == RANKING_KIND && (style < 0 || view(o)->kind == style))
                out.push_back(view(o));
        return out;
    }
    // ranking_digits leaves its digits in the announcer bytes. Seven are copied back whatever
    // count is, so places past count show what was there before the call.
    static std::vector<int> digits(int32_t value, int count = 7) {
        ranking_digits(value, count);
        return std::vector<int>(gmem_announcer_state(), gmem_announcer_state() + 7);
    }
    // Rows count from 1 and take 32 bytes, so row(3) starts at byte 64 of table 0. The tests write
    // byte 4 for a new entry, 7 for the run's mark, 8-10 for the name and 12-15 for the score.
    static uint8_t* row(int n) { return rankings_table(0) + 32 * (n - 1); }
};

TEST_F(RankingBoard, TheScoreDigitsBlankTheLeadingZeros) {
    const int B = 255;
    EXPECT_EQ(digits(1234567), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(digits(4560), (std::vector<int>{B, B, B, 4, 5, 6, 0}));
    // Zero keeps four zeros in seven places, although 4560 loses every zero in front of it.
    EXPECT_EQ(digits(0), (std::vector<int>{B, B, B, 0, 0, 0, 0}));
    EXPECT_EQ(digits(-700), (std::vector<int>{B, B, B, B, 7, 0, 0}));
    // The sign is dropped even here, where 32 bits have no positive counterpart: 2147483648 keeps
    // its last seven digits, 7483648.
    EXPECT_EQ(digits(INT32_MIN), (std::vector<int>{7, 4, 8, 3, 6, 4, 8}));
    // The 9s mark the bytes that a count of five must leave alone: the last two read back as 9.
    memset(gmem_announcer_state(), 9, 7);
    EXPECT_EQ(digits(0, 5), (std::vector<int>{B, B, 0, B, B, 9, 9}));
}

TEST_F(RankingBoard, TheBoardIsTwentyFivePiecesAndThreeBackPictures) {
    matchobj_ranking_board();
    const std::vector<ObjectView*> board = pieces();
    ASSERT_EQ(board.size(), 25u);
    EXPECT_EQ(board[0]->kind, 1);
    EXPECT_EQ(board[0]->number, 4);
    EXPECT_FLOAT_EQ(board[0]->z, -150.0f);
    EXPECT_EQ(board[7]->picture, 7);
    EXPECT_FLOAT_EQ(board[7]->rotation[0], 30.0f) << "glyph byte 4 turns 30";
    EXPECT_EQ(board[22]->picture, 27);
    EXPECT_EQ(board[24]->picture, 85);
    EXPECT_EQ(board[24]->kind, 14);
    EXPECT_FLOAT_EQ(board[24]->x, 21.0f);
    EXPECT_EQ(board[24]->namer, rankings_table(0));
    const LayerObjects* lists = reinterpret_cast<LayerObjects*>(gmem_layer_objects());
    int backs = 0;
    // The back pictures run under routine 2, which pieces() passes over, so they are counted
    // straight from the list.
    for (Object* o = lists->first[5]; o; o = o->next)
        backs += view(o)->routine == 2;
    EXPECT_EQ(backs, 3);
    // A kind past the three tables makes nothing.
    obj_reset_all();
    game()->ranking_kind = 3;
    matchobj_ranking_board();
    matchobj_ranking_row(1);
    EXPECT_TRUE(pieces().empty());
}

TEST_F(RankingBoard, ARowIsElevenPiecesAndANewEntryAddsItsBlinkingCopy) {
    const uint8_t name[3] = {2, 0, 1}; // C, A, B
    memcpy(row(1) + 8, name, 3);
    matchobj_ranking_row(1);
    std::vector<ObjectView*> r = pieces();
    ASSERT_EQ(r.size(), 11u);
    // Link order is three letters, seven digits and a closing piece of kind 7. A letter's item is
    // its code plus 32, so C, code 2, gives 34.
    EXPECT_EQ(r[0]->kind, 4);
    EXPECT_EQ(r[0]->item, 34) << "C's cell";
    EXPECT_EQ(r[1]->item, 32);
    EXPECT_EQ(r[2]->item, 33);
    EXPECT_EQ(r[1]->parent, reinterpret_cast<uint8_t*>(r[0]));
    EXPECT_EQ(r[3]->item, 255) << "700000: a blank, then 7, 0, 0, 0, 0, 0";
    EXPECT_EQ(r[4]->item, 7);
    EXPECT_EQ(r[10]->kind, 7);
    obj_reset_all();
    // Byte 4 marks a new entry. The copy follows the eleven plain pieces in the same order, so 11
    // is its first letter, 14 its first digit and 21 its closing piece.
    row(2)[4] = 1;
    matchobj_ranking_row(2);
    r = pieces();
    ASSERT_EQ(r.size(), 22u);
    EXPECT_EQ(r[11]->kind, 11);
    EXPECT_EQ(r[14]->kind, 12);
    EXPECT_EQ(r[14]->picture, 53);
    EXPECT_EQ(r[21]->picture, 57);
    // Rows past the eleven make nothing.
    obj_reset_all();
    matchobj_ranking_row(12);
    matchobj_ranking_row(0);
    EXPECT_TRUE(pieces().empty());
}

TEST_F(RankingBoard, BlankDigitsFreeThemselvesAndTheCellsFollowTheDigits) {
    int32_t score = 4560;
    memcpy(row(3) + 12, &score, 4);
    matchobj_ranking_row(3);
    obj_run_list(5);
    const std::vector<ObjectView*> shown = pieces(6);
    ASSERT_EQ(shown.size(), 4u) << "three blanks freed";
    EXPECT_EQ(shown[0]->item, 4);
    // A cell is 7/64, or 0.109375, each way. Digit 4 works out as 0.65625 - 0.546875 = 0.109375,
    // column 1 of row 2, and digit 0 is column 6 of row 1. That fits digits running on from cell
    // 15 in rows of nine: 15 + 4 = 19 is two rows and one over.
    EXPECT_FLOAT_EQ(shown[0]->scroll_u, 6 * 0.109375f + (-0.65625f + 0.109375f));
    EXPECT_FLOAT_EQ(shown[0]->scroll_v, 2 * 0.109375f);
    EXPECT_FLOAT_EQ(shown[3]->scroll_u, 6 * 0.109375f);
    EXPECT_FLOAT_EQ(shown[3]->scroll_v, 0.109375f);
    // The letters' cells: code c at (c mod 9, c / 9) sevenths of 64.
    const ObjectView* head = pieces(4)[0];
    // Code 32 gives column 5 and row 3, so u is 0.546875 and v is 0.328125.
    EXPECT_FLOAT_EQ(head->scroll_u, float(32 % 9) * 0.109375f);
    EXPECT_FLOAT_EQ(head->scroll_v, float(32 / 9) * 0.109375f);
}

// Tilts come 32 runs apart after the first run, so the ninth falls on run 1 + 9 * 32 = 289. The
// loops add up to that: 1, 32 and 255 runs reach 288 with the row whole, and the next frees the
// pieces under the head. The head itself goes one run later.
TEST_F(RankingBoard, AHeadTiltsNineTimesThenFreesItsRow) {
    matchobj_ranking_row(1);
    obj_run_list(5);
    ASSERT_EQ(pieces().size(), 10u) << "700000: its blank first digit freed";
    EXPECT_FLOAT_EQ(pieces(4)[0]->rotation[0], -16.65f);
    for (int n = 0; n < 32; ++n)
        obj_run_list(5);
    EXPECT_FLOAT_EQ(pieces(4)[0]->rotation[0], -11.1f) << "snapped to the first tilt";
    for (int n = 0; n < 288 - 32 - 1; ++n)
        obj_run_list(5);
    EXPECT_EQ(pieces().size(), 10u);
    obj_run_list(5);
    EXPECT_EQ(pieces().size(), 1u) << "the ninth tilt: the row's pieces go";
    obj_run_list(5);
    EXPECT_TRUE(pieces().empty());
    // Held while the ranking screen's phase byte is positive.
    matchobj_ranking_row(1);
    obj_run_list(5);
    // 400 runs are well past the 290 that emptied the row above, so the unchanged tilt shows that
    // the count is stopped.
    game()->phase[1] = 1;
    for (int n = 0; n < 400; ++n)
        obj_run_list(5);
    EXPECT_EQ(pieces().size(), 10u);
    EXPECT_FLOAT_EQ(pieces(4)[0]->rotation[0], -16.65f);
}

TEST_F(RankingBoard, ANegativeFirstLetterHidesTheRow) {
    // 200 as a signed byte is -56. The head takes the blank code and turns inactive but stays in
    // the list, while the next letter keeps its own active flag at 1.
    row(1)[8] = 200; // no letter: the blank code, read as negative
    matchobj_ranking_row(1);
    obj_run_list(5);
    ASSERT_FALSE(pieces(4).empty());
    EXPECT_EQ(pieces(4)[0]->item, 255);
    EXPECT_EQ(pieces(4)[0]->active, 0);
    EXPECT_EQ(pieces(5)[0]->active, 1);
}

TEST_F(RankingBoard, MarksTakeTheirTypeAndPicture) {
    struct Case {
        int style, m, type, variant, picture;
    };
    // Bit 0x80 gives type 4, with variant 1 when lower bits are set too. Without it the type is 3
    // minus the mark, so 1 gives 2 and 3 gives 0. Style 9 shows picture 35 + type, or 82 for type
    // 4; style 10 shows 38 or 83.
    const Case cases[] = {{9, 0x80, 4, 0, 82}, {9, 0x81, 4, 1, 82}, {10, 0x85, 4, 1, 83},
                          {9, 1, 2, 0, 37},    {10, 2, 1, 0, 38},   {9, 3, 0, 0, 35}};
    for (const Case& c : cases) {
        Object* o = matchobj_ranking_mark(c.style, c.m, 2);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(view(o)->number, c.type) << c.m;
        EXPECT_EQ(view(o)->option_row, c.variant) << c.m;
        EXPECT_EQ(view(o)->picture, c.picture) << c.m;
    }
    // Marks and labels end with the ranking screen.
    game()->phase[1] = 0;
    obj_run_list(5);
    EXPECT_TRUE(pieces().empty());
}

TEST_F(RankingBoard, APageOfFiveGetsRankMarksAndResultMarksFromEachRunsMark) {
    // Byte 7 of entries 5-9: never continued (alone, and with a boss result), results 1, 2 and 0.
    const uint8_t marks[5] = {0x80, 0x83, 1, 2, 0};
    // row() counts from 1 and entries from 0, so entries 5-9 are rows 6-10.
    for (int i = 0; i < 5; ++i)
        row(6 + i)[7] = marks[i];
    game()->phase[1] = 1;
    matchobj_ranking_marks(rankings_table(0), 10);
    struct Want {
        int type, variant, label, shine;
    };
    const Want want[5] = {{4, 0, 82, 83}, {4, 1, 82, 83}, {2, 0, 37, 38}, {1, 0, 36, 38}, {3, 0, 38, 38}};
    std::vector<ObjectView*> all = pieces();
    ASSERT_EQ(all.size(), 15u);
    for (int i = 0; i < 5; ++i) {
        // Each entry makes three pieces in a fixed order, rank mark, label and shine, so entry i
        // starts at 3 * i.
        const ObjectView* const* p = &all[3 * size_t(i)];
        EXPECT_EQ(p[0]->kind, 8);
        EXPECT_EQ(p[0]->item, i) << "its row of the five";
        EXPECT_EQ(p[0]->number, want[i].type) << i;
        EXPECT_EQ(p[0]->picture, 28 + want[i].type) << i;
        EXPECT_EQ(p[1]->kind, 9);
        EXPECT_EQ(p[1]->picture, want[i].label) << i;
        EXPECT_EQ(p[1]->option_row, want[i].variant) << i;
        EXPECT_EQ(p[2]->kind, 10);
        EXPECT_EQ(p[2]->picture, want[i].shine) << i;
        EXPECT_EQ(p[2]->item, i);
    }
    // The rank marks flip in over 8 frames at their rows' places; a shifted label sits 4 left.
    for (int n = 0; n < 10; ++n)
        obj_run_list(5);
    // Index 6 is the third entry's rank mark, two steps of 4.35 below 10.25, so y is 1.55. Index 4
    // is the second entry's label, shifted because its mark 0x83 gives variant 1.
    all = pieces();
    ASSERT_EQ(all.size(), 15u);
    EXPECT_FLOAT_EQ(all[6]->scale[1], 1.0f);
    EXPECT_FLOAT_EQ(all[6]->x, -7.25f);
    EXPECT_FLOAT_EQ(all[6]->y, 10.25f - 4.35f * 2);
    EXPECT_FLOAT_EQ(all[4]->y, -9.25f);
    EXPECT_FLOAT_EQ(all[4]->x, -4.0f);
    game()->phase[1] = 0;
    obj_run_list(5);
    EXPECT_TRUE(pieces().empty()) << "they end with the ranking screen";

    // Entries before the table's first are skipped; anything but a table's start makes nothing.
    game()->phase[1] = 1;
    // The page is the five entries ending at the count, so 3 asks for entries -2 to 2, and three
    // of them exist.
    matchobj_ranking_marks(rankings_table(1), 3);
    all = pieces();
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(all[0]->item, 2) << "entry 0 lands on the third of the five";
    obj_reset_all();
    // The three refusals are a pointer one row into a table, one a whole table (11 * 32 = 352
    // bytes) before the first, and a count whose entries 35-39 lie past the eleven rows.
    matchobj_ranking_marks(rankings_table(0) + 32, 5);
    matchobj_ranking_marks(rankings_table(0) - 352, 5);
    matchobj_ranking_marks(rankings_table(0), 40);
    EXPECT_TRUE(pieces().empty());
}

TEST_F(RankingBoard, TheKindsHeadingIsDrawnWithoutTurnsAndThePlainOneTinted) {
    game()->ranking_kind = 2;
    matchobj_ranking_board();
    obj_run_list(5);
    const std::vector<ObjectView*> headings = pieces(14);
    ASSERT_EQ(headings.size(), 2u);
    EXPECT_EQ(headings[0]->draw_flags & 0xF, 0xFu) << "the plain piece keeps its turns";
    EXPECT_FLOAT_EQ(headings[0]->colour[2], 0.165f);
    EXPECT_EQ(headings[1]->picture, 86) << "kind 2's heading";
    EXPECT_EQ(headings[1]->draw_flags & 0xF, 0x1u) << "placed, never turned";
    EXPECT_FLOAT_EQ(headings[1]->x, 14.0f);
    EXPECT_FLOAT_EQ(headings[1]->z, -148.8f);
}

// The heading letters spell bytes of their own board's table: row (counter + byte 53 + 2), byte
// Object.number. Kinds 1 and 2 read tables 1 and 2, never table 0.
TEST_F(RankingBoard, HeadingLettersReadTheirOwnBoardsTable) {
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        obj_reset_all();
        rankings_set_defaults();
        // Tables differ by 10 at the same place, so a letter read from the wrong table lands on
        // another cell. The largest value is 20 + 30 + 2 = 52.
        for (int t = 0; t < 3; ++t)
            for (int r = 0; r < 11; ++r)
                for (int b = 0; b < 3; ++b)
                    rankings_table(t)[32 * r + b] = uint8_t(10 * t + 3 * r + b); // cells below 64
        game()->ranking_kind = uint8_t(kind);
        game()->phase[1] = 1;
        memset(game()->screen + 12, 0, 2); // the counter
        matchobj_ranking_board();
        obj_run_list(5);
        const std::vector<ObjectView*> letters = pieces(3);
        ASSERT_EQ(letters.size(), 15u);
        for (const ObjectView* o : letters) {
            // With the counter at 0 a letter's row is its item + 2. Kind 1, item 0, number 0 gives
            // 10 + 6 = 16: column 0 of row 2, so u is 0 and v is 0.25.
            const int c = 10 * kind + 3 * (o->item + 2) + o->number;
            EXPECT_FLOAT_EQ(o->scroll_u, float(c % 8) * 0.125f) << int(o->item) << " " << int(o->number);
            EXPECT_FLOAT_EQ(o->scroll_v, float(c / 8) * 0.125f) << int(o->item) << " " << int(o->number);
        }
    }
    game()->phase[1] = 0;
}

TEST_F(RankingBoard, AFullPoolStopsQuietly) {
    // Takes objects on list 3, not 5, until obj_alloc returns null, so the calls below have
    // nothing to build from.
    while (obj_alloc(nullptr, 3, LINK_END)) {
    }
    matchobj_ranking_board();
    matchobj_ranking_row(1);
    matchobj_ranking_marks(rankings_table(0), 5);
    EXPECT_TRUE(pieces().empty());
}

} // namespace
