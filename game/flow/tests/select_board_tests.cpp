// The full selection's board and pointers: the board made from the game's grid with its corner
// edits, the pointer's resolve over every cell kind on a small map built here (and over maps
// that never let it rest), the value under it, the cursor after a pick and the random walk.
#include "flow_fixture.h"
#include "game/flow/flow_views.h"
#include "game/flow/select.h"
#include "online/online_words.h"

namespace {

// The tests fill the selection's pointer record by hand, place a pointer or a cursor and call the
// selection code directly. The pointer moves in pixels over a map of 20 by 18 cells, 32 pixels
// each, where a cell has a kind and a value: kinds 1 to 8 push the pointer on, kinds 9 to 14 let
// it rest. The cursor moves over a separate board of 16 columns, and its picks, random index and
// roll timer are in the full selection's work record. The online flag is a global that outlives a
// test, so TearDown clears it.
class SelectBoard : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        // A map where every cell is open: kind 13, value its cell number mod 48.
        for (int i = 0; i < 360; ++i) {
            pointers()->kinds[i] = 13;
            // Values run from 0 to 47 and start again, so cell 104 holds 8 and cell 105 holds 9.
            // Neighbours in a row differ, and a read one cell off shows.
            pointers()->values[i] = uint8_t(i % 48);
        }
        for (int side = 0; side < 2; ++side) {
            fighter(side)->side = uint8_t(side);
            fighter(side)->console_pad = reinterpret_cast<Pad*>(gmem_pad(side));
            // The bits are 1 for side 0 and 2 for side 1, the same bits the tests look for in the
            // screen request after a pick.
            fighter(side)->player_bit = uint8_t(1 << side);
        }
    }
    void TearDown() override {
        online_match = 0;
        FlowTest::TearDown();
    }
    static SelectPointers* pointers() { return select_pointers(); }
    static void kind_at(int column, int row, int kind) {
        pointers()->kinds[row * 20 + column] = uint8_t(kind);
    }
    static void put(int side, int x, int y) {
        pointers()->pointer[side][0] = x;
        pointers()->pointer[side][1] = y;
    }
    static int final_kind(int side) {
        // Pixels become cells by division: (170, 170) is column 5, row 5, index 105. There is no
        // range check, so the pointer must be inside the map, as it is after a resolve.
        const int32_t* p = pointers()->pointer[side];
        return pointers()->kinds[(p[1] / 32) * 20 + p[0] / 32];
    }
    static Fighter* record(int side) { return reinterpret_cast<Fighter*>(gmem_fighter(side)); }
    // A board of one row (row 3) of values; the rest empty.
    static void board_row(const std::vector<uint8_t>& row) {
        // Row 3 starts at index 48. More than 16 values would run on into row 4.
        memset(pointers()->board, SELECT_EMPTY, sizeof pointers()->board);
        for (size_t c = 0; c < row.size(); ++c)
            pointers()->board[3 * 16 + c] = row[c];
    }
};

// Cell (5, 5) is the cell under test, at (160, 160); its neighbours are open.
TEST_F(SelectBoard, EveryKindMovesThePointerOutOfTheClosedPartAndIntoAnOpenCell) {
    // lo is the offset across the cell and hi the offset down. The cell covers 160 to 191, so a
    // plain push lands one pixel over the border, at 192 or 159, and keeps the other coordinate.
    // Kinds 5 to 8 have two ways out and choose by the offsets and the direction.
    const struct {
        int kind, direction, lo, hi, x, y;
    } cases[] = {
        // Pushes to a neighbour.
        {1, 0, 10, 10, 192, 170},
        {2, 0, 10, 10, 159, 170},
        {3, 0, 10, 10, 170, 192},
        {4, 0, 10, 10, 170, 159},
        {5, 1, 10, 5, 192, 165},
        {5, 4, 10, 25, 170, 159},
        {5, 0, 10, 25, 192, 185},
        {5, 0, 10, 5, 170, 159},
        {6, 3, 10, 20, 192, 180},
        {6, 3, 20, 10, 180, 192},
        {7, 0, 10, 5, 170, 192},
        {7, 5, 10, 25, 159, 185},
        {7, 2, 10, 25, 170, 192},
        {7, 2, 10, 5, 159, 165},
        {8, 3, 10, 20, 159, 180},
        {8, 3, 20, 10, 180, 159},
        // Resting triangles: in place when open, else moved inside the cell.
        {9, 0, 20, 10, 180, 170},
        {9, 1, 10, 20, 181, 180},
        {9, 4, 10, 20, 170, 169},
        {9, 0, 10, 20, 176, 175},
        {9, 7, 30, 31, 191, 190},
        {10, 0, 20, 20, 180, 180},
        {10, 3, 5, 10, 165, 187},
        {10, 6, 5, 10, 180, 170},
        {10, 0, 5, 10, 173, 179},
        {11, 0, 10, 20, 170, 180},
        {11, 0, 20, 10, 180, 181},
        {11, 5, 20, 10, 169, 170},
        {11, 2, 20, 10, 175, 174},
        {12, 0, 5, 10, 165, 170},
        {12, 0, 20, 20, 180, 170},
        {12, 2, 20, 20, 172, 180},
        {12, 4, 20, 20, 176, 174},
        {13, 0, 3, 30, 163, 190},
        {14, 5, 30, 3, 190, 163},
    };
    // Kind 9 at lo 10, hi 20 shows how a closed point is moved inside its cell: direction 1 sets
    // lo to hi + 1 (181), direction 4 sets hi to lo - 1 (169), and direction 0 brings both to the
    // middle at 15, with lo one more (176, 175).
    for (const auto& c : cases) {
        kind_at(5, 5, c.kind);
        put(0, 160 + c.lo, 160 + c.hi);
        select_pointer_resolve(0, c.direction);
        EXPECT_EQ(pointers()->pointer[0][0], c.x) << "kind " << c.kind << " direction " << c.direction;
        EXPECT_EQ(pointers()->pointer[0][1], c.y) << "kind " << c.kind << " direction " << c.direction;
        // Wherever the pointer went, it has to end on a kind that lets it rest.
        EXPECT_GE(final_kind(0), 9);
        EXPECT_LE(final_kind(0), 14);
    }
}

TEST_F(SelectBoard, APushLooksTheNewCellUpAgainUntilItRests) {
    // Three cells pushing right, then a resting triangle.
    kind_at(2, 4, 1);
    kind_at(3, 4, 1);
    kind_at(4, 4, 6);
    kind_at(5, 4, 9);
    put(1, 70, 140); // lo 6, hi 12 in cell (2, 4)
    // x goes from 70 to 96, 128 and 160, one cell border at a time, while y stays 140. The offsets
    // are worked out anew in each cell, so the last one sees lo 0 and not the 6 of the start.
    select_pointer_resolve(1, 4);
    // Into (5, 4) at lo 0, hi 12: closed in kind 9, moved by direction 4 to hi = max(lo - 1, 0).
    EXPECT_EQ(pointers()->pointer[1][0], 160);
    // 128 is the top pixel of row 4. Without the lower limit of 0 the pointer would go to 127,
    // into a cell of the row above.
    EXPECT_EQ(pointers()->pointer[1][1], 128);
    EXPECT_EQ(final_kind(1), 9);
}

// In the first case cell (5, 5) pushes to x 192 and cell (6, 5) back to 191, which has no end by
// itself. The resolve must give up at some point and still leave a place inside 640 by 576,
// because callers turn it into a map index without checking.
TEST_F(SelectBoard, MapsThatNeverLetThePointerRestEndInsideTheMap) {
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers; the record
        // reaches them as an argument.
        void (*make)(SelectPointers*);
        int x, y;
    };
    const Case cases[] = {
        {"two cells sending it back and forth",
         [](SelectPointers* p) {
             p->kinds[5 * 20 + 5] = 1;
             p->kinds[5 * 20 + 6] = 2;
         },
         170, 170},
        {"a zero-filled map", [](SelectPointers* p) { memset(p->kinds, 0, sizeof p->kinds); }, 170, 170},
        {"kinds past 14", [](SelectPointers* p) { memset(p->kinds, 200, sizeof p->kinds); }, 170, 170},
        {"a push off the map's edge", [](SelectPointers* p) { memset(p->kinds, 1, sizeof p->kinds); }, 600,
         20},
        {"a point far outside the map from a state", [](SelectPointers*) {}, -5000, 99999},
        {"a point just past the corner", [](SelectPointers*) {}, 640, 576},
    };
    for (const auto& c : cases) {
        // Called by hand to rebuild the open map, since the case before may have overwritten all
        // of its kinds.
        SetUp();
        c.make(pointers());
        put(0, c.x, c.y);
        select_pointer_resolve(0, 2);
        const int32_t* p = pointers()->pointer[0];
        EXPECT_GE(p[0], 0) << c.name;
        EXPECT_LT(p[0], 640) << c.name;
        EXPECT_GE(p[1], 0) << c.name;
        EXPECT_LT(p[1], 576) << c.name;
    }
    // The zero map leaves an inside point where it was; the edge push holds it at the edge.
    SetUp();
    memset(pointers()->kinds, 0, sizeof pointers()->kinds);
    put(0, 170, 171);
    select_pointer_resolve(0, 2);
    EXPECT_EQ(pointers()->pointer[0][0], 170);
    EXPECT_EQ(pointers()->pointer[0][1], 171);
    memset(pointers()->kinds, 1, sizeof pointers()->kinds);
    // From 600 in column 18 the first push goes to 608 in column 19. The next would go to 640,
    // outside the map, so the pointer is held at the last pixel, 639.
    put(0, 600, 20);
    select_pointer_resolve(0, 4);
    EXPECT_EQ(pointers()->pointer[0][0], 639);
    EXPECT_EQ(pointers()->pointer[0][1], 20);
}

TEST_F(SelectBoard, HeldDirectionsMoveFourPixelsWithTheirDirection) {
    // In held, bit 1 is down, 2 up, 4 left and 8 right, so 0x5 moves left and down, by four pixels
    // on each axis. Bits above these four, as in 0x30, move nothing. The map is open at the start
    // point, so the resolve adds nothing to the move.
    const struct {
        uint16_t held;
        int dx, dy;
    } cases[] = {{0x5, -4, 4}, {0x6, -4, -4}, {0x9, 4, 4},  {0xA, 4, -4}, {0x4, -4, 0},
                 {0x8, 4, 0},  {0x1, 0, 4},   {0x2, 0, -4}, {0x0, 0, 0},  {0x30, 0, 0}};
    Pad* pad = reinterpret_cast<Pad*>(gmem_pad(1));
    for (const auto& c : cases) {
        put(1, 200, 200);
        pad->held = c.held;
        const int v = select_pointer_move(record(1));
        EXPECT_EQ(pointers()->pointer[1][0], 200 + c.dx) << std::hex << c.held;
        EXPECT_EQ(pointers()->pointer[1][1], 200 + c.dy) << std::hex << c.held;
        // The move returns the value under the place where the pointer ended, not where it
        // started.
        EXPECT_EQ(v, select_pointer_value(1)) << std::hex << c.held;
    }
    // The direction reaches the resolve: kind 5 pushes a right move down, an up-right one right.
    kind_at(6, 6, 5);
    put(1, 190, 200);
    pad->held = 0x8;
    select_pointer_move(record(1));
    // The move takes the pointer to (194, 200), inside cell (6, 6), and with this direction kind 5
    // puts it out over the top border at y 191.
    EXPECT_EQ(pointers()->pointer[1][1], 191);
    put(1, 190, 200);
    pad->held = 0x9;
    select_pointer_move(record(1));
    // From the same start this goes to (194, 204), and the other direction makes kind 5 put it out
    // over the right border at x 224.
    EXPECT_EQ(pointers()->pointer[1][0], 224);
}

TEST_F(SelectBoard, TheClosedHalfOfKinds13And14ReadsTheLeftCell) {
    // Kind 13 compares lo with hi: (10, 20) and the tie (10, 10) read the cell to the left, and
    // (20, 10) reads its own. Kind 14 goes by the sum: 6 + 25 = 31 still reads the left cell, 10 +
    // 25 = 35 doesn't. Column 0 has nothing to its left, so cell 100 is read itself; one less
    // would be the end of the row above.
    const struct {
        int kind, column, lo, hi, cell;
    } cases[] = {
        {13, 5, 10, 20, 104}, {13, 5, 20, 10, 105}, {13, 5, 10, 10, 104}, {14, 5, 10, 10, 104},
        {14, 5, 10, 25, 105}, {14, 5, 6, 25, 104},  {13, 0, 10, 20, 100}, {9, 5, 10, 20, 105},
    };
    for (const auto& c : cases) {
        // 77 is outside the map's 0 to 47, so a match can only come from this cell.
        pointers()->values[c.cell] = 77;
        kind_at(c.column, 5, c.kind);
        put(0, c.column * 32 + c.lo, 160 + c.hi);
        EXPECT_EQ(select_pointer_value(0), 77) << c.kind << " " << c.lo << "," << c.hi;
        // Value and kind are put back, so the next row starts from the open map again.
        pointers()->values[c.cell] = uint8_t(c.cell % 48);
        kind_at(c.column, 5, 13);
    }
}

TEST_F(SelectBoard, TheBoardLosesUnselectableFightersAndItsCornersCloseUp) {
    // The grid is 8 rows of 16, so indices 16 and 96 are the starts of rows 1 and 6. The 255
    // around them goes to the board unchanged, while a fighter taken out becomes 128.
    std::vector<uint8_t> grid(128, 255);
    const uint8_t row1[] = {50, 15, 45, 31, 46, 7, 51};
    const uint8_t row6[] = {48, 8, 49};
    memcpy(&grid[16], row1, sizeof row1);
    memcpy(&grid[96], row6, sizeof row6);
    ASSERT_EQ(kit_fill_table("select_full_grid", grid.data(), grid.size()), 1);
    // One value and one kind throughout make each cell that an edit touches stand out, and show
    // that the others were left alone.
    std::vector<uint8_t> values(360, 9), kinds(360, 13);
    ASSERT_EQ(kit_fill_table("select_pointer_values", values.data(), values.size()), 1);
    ASSERT_EQ(kit_fill_table("select_pointer_kinds", kinds.data(), kinds.size()), 1);

    struct Expect {
        int cell, value, kind;
    };
    // A cell is row * 20 + column, so 84 is row 4, column 4. In these lists a value of 128 goes
    // with a pushing kind from 1 to 4, and a cell with another value has a resting kind from 9 to
    // 12. The pointer is thus sent on from where a removed fighter was to a cell that still
    // counts.
    const Expect corner_15_45[] = {{82, 128, 1}, {102, 128, 1}, {63, 128, 3}, {83, 128, 3},
                                   {103, 1, 10}, {64, 128, 3},  {84, 48, 10}};
    const Expect corner_31_46[] = {{294, 50, 12}, {314, 128, 4}, {275, 18, 9}, {295, 128, 2},
                                   {315, 128, 4}, {276, 128, 2}, {296, 128, 2}};
    const Expect no_ends[] = {{65, 128, 3},  {85, 48, 11},  {66, 128, 3}, {86, 33, 10},
                              {292, 34, 12}, {312, 128, 4}, {293, 50, 9}, {313, 128, 4}};
    // Two conditions act separately. Online play takes out 15, 45, 31 and 46 with their corners;
    // team mode 1 or a fixed team size takes out 51 and 49 at the row ends. The last case has
    // both, since their cells lie side by side and one edit could spoil the other.
    const struct {
        const char* name;
        int online, team_mode, team_members;
        bool corners, ends_gone;
    } cases[] = {
        {"all fighters, free sizes", 0, 0, 0, false, false},
        {"online (15, 31, 45, 46 out)", 1, 0, 0, true, false},
        {"single team mode", 0, 1, 0, false, true},
        {"fixed sizes online", 1, 0, 2, true, true},
    };
    for (const auto& c : cases) {
        online_match = c.online;
        game()->team_mode = uint8_t(c.team_mode);
        game()->team_members = uint8_t(c.team_members);
        // The call starts again from the three tables, so the third case finds 9 and 13 where the
        // second had its corners edited.
        select_make_full_grid();
        const uint8_t* b = pointers()->board;
        EXPECT_EQ(b[16], 50) << c.name;
        EXPECT_EQ(b[17], c.corners ? 128 : 15) << c.name;
        EXPECT_EQ(b[18], c.corners ? 128 : 45) << c.name;
        EXPECT_EQ(b[19], c.corners ? 128 : 31) << c.name;
        EXPECT_EQ(b[20], c.corners ? 128 : 46) << c.name;
        EXPECT_EQ(b[21], 7) << c.name;
        EXPECT_EQ(b[22], c.ends_gone ? 128 : 51) << c.name;
        EXPECT_EQ(b[96], 48) << c.name;
        EXPECT_EQ(b[98], c.ends_gone ? 128 : 49) << c.name;
        EXPECT_EQ(b[0], 255) << c.name;
        for (const auto& e : corner_15_45) {
            EXPECT_EQ(pointers()->values[e.cell], c.corners ? e.value : 9) << c.name << " " << e.cell;
            EXPECT_EQ(pointers()->kinds[e.cell], c.corners ? e.kind : 13) << c.name << " " << e.cell;
        }
        for (const auto& e : corner_31_46)
            EXPECT_EQ(pointers()->kinds[e.cell], c.corners ? e.kind : 13) << c.name << " " << e.cell;
        for (const auto& e : no_ends) {
            EXPECT_EQ(pointers()->values[e.cell], c.ends_gone ? e.value : 9) << c.name << " " << e.cell;
            EXPECT_EQ(pointers()->kinds[e.cell], c.ends_gone ? e.kind : 13) << c.name << " " << e.cell;
        }
        EXPECT_EQ(pointers()->kinds[0], 13) << c.name;
    }
}

TEST_F(SelectBoard, AfterAPickTheCursorWalksItsRowToAFighterNotYetPicked) {
    FighterView* f = fighter(0);
    SelectFullWork* w = select_full_work();
    // Fighters 1 and 2 count as picked. A column left of 8 walks right; from 8 on the walk goes
    // left and carries on at column 15 after column 0. In the second case it leaves column 10,
    // passes the 1 in column 9 and stops at column 8.
    const struct {
        const char* name;
        std::vector<uint8_t> row;
        int column, picks, same, expect_column;
    } cases[] = {
        // Row 3's centre is column 8: from the left it walks right, passing picked and empty cells.
        {"right toward the centre", {1, 2, 128, 3, 4}, 0, 2, 0, 3},
        {"left from the centre on", {5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 2}, 10, 2, 0, 8},
        {"wrapping left past column 0",
         {1, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 9},
         9,
         2,
         0,
         15},
        {"same fighters allowed: stays", {1, 2, 3}, 0, 2, 1, 0},
        {"a row of picked fighters and empty cells: stays", {1, 2, 128, 255}, 1, 2, 0, 1},
    };
    for (const auto& c : cases) {
        board_row(c.row);
        game()->same_character_setting = uint8_t(c.same);
        w->cursor[0][0] = uint8_t(c.column);
        w->cursor[0][1] = 3;
        w->picks[0] = uint8_t(c.picks);
        f->team[0] = 1;
        f->team[1] = 2;
        *gmem_screen_request() = 0;
        select_cursor_after_pick(record(0));
        EXPECT_EQ(w->cursor[0][0], c.expect_column) << c.name;
        // team[picks] is the place of the coming pick. It takes the value under the cursor even if
        // the cursor stayed, so in the last case it gets 2 once more.
        EXPECT_EQ(f->team[c.picks], pointers()->board[3 * 16 + w->cursor[0][0]]) << c.name;
        EXPECT_EQ(*gmem_screen_request() & 1, 1) << c.name;
    }
    // A cursor outside the board (from a state) stays and touches nothing.
    w->cursor[0][0] = 16;
    // Column 16 of row 3 would be index 64, the first cell of row 4, and row 8 would lie past the
    // grid's 128 cells. Neither may be looked up.
    w->cursor[0][1] = 3;
    select_cursor_after_pick(record(0));
    EXPECT_EQ(w->cursor[0][0], 16);
    w->cursor[0][0] = 2;
    w->cursor[0][1] = 8;
    select_cursor_after_pick(record(0));
    EXPECT_EQ(w->cursor[0][0], 2);
}

// The board's 48 marks the random cell and stands in the team as it is, while random_index says
// which fighter the roll shows. The timer starts at 1 and the index at 5, so neither expected
// value could be left over from before the call.
TEST_F(SelectBoard, OnARandomCellThePickRestartsTheRollFromANewIndex) {
    board_row({48, 1});
    SelectFullWork* w = select_full_work();
    w->cursor[1][0] = 0;
    w->cursor[1][1] = 3;
    w->picks[1] = 1;
    w->random_index[1] = 5;
    w->roll_timer[1] = 1;
    fighter(1)->team[0] = 11; // 5 * 7 + 21 = 56, mod 48 is 8, and the walk steps on to 9 (19)
    select_cursor_after_pick(record(1));
    EXPECT_EQ(w->cursor[1][0], 0);
    EXPECT_EQ(w->roll_timer[1], 3);
    EXPECT_EQ(w->random_index[1], 9);
    EXPECT_EQ(fighter(1)->team[1], 48);
    EXPECT_EQ(*gmem_screen_request() & 2, 2);
}

TEST_F(SelectBoard, TheRandomWalkSkipsPickedAndUnselectableFightersAndStopsAfterOneLap) {
    SelectFullWork* w = select_full_work();
    FighterView* f = fighter(0);
    // The walk looks at the index after the current one first, and goes from 47 back to 0. One
    // call may pass several entries: online from 45 both 46 and 47 are refused, and it ends at 0.
    const struct {
        const char* name;
        int online, same, from, picks, expect;
    } cases[] = {
        {"the next one", 0, 0, 0, 0, 1},
        {"48 wraps to 0", 0, 0, 47, 0, 0},
        {"an index from a state past the order", 0, 0, 200, 0, 0},
        // Index 1 is 34 (picked), 2 is 40.
        {"a picked fighter skipped", 0, 0, 0, 1, 2},
        {"picked but same fighters allowed", 0, 1, 0, 1, 1},
        // Index 14 is 42, 15 is 20 ... 45 (index 47) and 15 (index 46) are out online.
        {"unselectable skipped", 1, 0, 45, 0, 0},
    };
    for (const auto& c : cases) {
        online_match = c.online;
        game()->same_character_setting = uint8_t(c.same);
        w->random_index[0] = uint8_t(c.from);
        w->picks[0] = uint8_t(c.picks);
        // 34 is in the team in each case, but only the first picks entries count as picked. With
        // picks 0 the walk from 0 therefore stops at index 1, and with picks 1 it goes on to 2.
        f->team[0] = 34;
        select_next_random(record(0));
        EXPECT_EQ(w->random_index[0], c.expect) << c.name;
    }
}

} // namespace
