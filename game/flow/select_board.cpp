// The full selection's board of fighter cells and each side's free pointer over it: the board
// made from the game's grid, the pointer's moves resolved against the kind map so that it rests
// only in the cells' open parts, the value under it, where the board cursor goes after a pick
// and the walk through the random order.
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/screens.h"
#include "game/flow/select.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include <string.h>

// The column toward which a board row is searched after a pick.
const uint8_t select_row_centres[SELECT_BOARD_ROWS] = {0, 11, 10, 8, 7, 5, 4, 0};
// The fighters a random cell rolls through.
const uint8_t select_random_order[SELECT_FIGHTERS] = {
    22, 34, 40, 41, 17, 25, 39, 38, 43, 19, 18, 16, 23, 29, 42, 20, 4,  27, 26, 30, 11, 5,  46, 31,
    21, 28, 14, 12, 7,  24, 2,  36, 8,  32, 0,  1,  3,  35, 37, 6,  13, 9,  44, 47, 33, 10, 15, 45};

namespace {

enum : int32_t {
    CELL = 32,
    STEP = 4,
    MAP_WIDTH = SELECT_MAP_COLUMNS * CELL,
    MAP_HEIGHT = SELECT_MAP_ROWS * CELL,
    // A row and a column of cells: a resolve that has not come to rest by then never will.
    RESOLVE_LOOKUPS = SELECT_MAP_COLUMNS + SELECT_MAP_ROWS,
};

int g_logged_outside;
int g_logged_kind;
int g_logged_resolve;
int g_logged_cursor;

// A table's byte, 0 past its end (the shipped image has them zero-filled or short).
uint8_t table_byte(const uint8_t* table, uint32_t at) {
    return at < game_table_size(table) ? table[at] : 0;
}

int32_t clamp(int32_t v, int32_t low, int32_t high) {
    return v < low ? low : v > high ? high : v;
}

// The point kept inside the maps (a state may hold any words).
// 1 when it was outside.
int clamp_point(int32_t* p) {
    // The largest x and y kept are one below the map's size, so that dividing by CELL gives a
    // column and a row that exist. map_cell and the table reads that follow it depend on this.
    const int32_t x = clamp(p[0], 0, MAP_WIDTH - 1), y = clamp(p[1], 0, MAP_HEIGHT - 1);
    if (x == p[0] && y == p[1]) return 0;
    p[0] = x;
    p[1] = y;
    return 1;
}

void clamp_outside_point(int32_t* p) {
    if (clamp_point(p))
        scene_log_once(&g_logged_outside, "select: a pointer outside the board's map is kept at its edge");
}

// Row-major index of the cell under the point, which must be clamped first. The point (96, 224) is
// in column 3 of row 7; a negative or too large part would name another cell or none.
int32_t map_cell(const int32_t* p) {
    return (p[1] / CELL) * SELECT_MAP_COLUMNS + p[0] / CELL;
}

int32_t min_of(int32_t a, int32_t b) {
    return a < b ? a : b;
}
int32_t max_of(int32_t a, int32_t b) {
    return a > b ? a : b;
}

int is_direction(int32_t d, int32_t a, int32_t b) {
    return d == a || d == b;
}

// The resting kinds 9-12: the point moved into the cell's open triangle (unchanged when it is
// there already).
void rest_in(int32_t kind, int32_t direction, int32_t cx, int32_t cy, int32_t* p) {
    // The offsets inside the cell, 0 to 31 each. Kinds 9 and 11 are split where hi equals lo,
    // kinds 10 and 12 where lo + hi is 31.
    int32_t lo = p[0] - cx, hi = p[1] - cy;
    const int32_t mid = (lo + hi) / 2;
    // The x offset at which the point, dropped straight onto the falling diagonal, would land. It
    // depends on hi - lo alone: with lo 5 and hi 11 it is 31 - 37 / 2 = 13 in whole numbers.
    const int32_t r = 31 - (hi - lo + 31) / 2;
    switch (kind) {
    case 9:
        if (hi <= lo) return;
        // The direction picks which offset is kept, so the pointer slides along the diagonal
        // instead of sticking. From lo 10 and hi 14, directions 1 and 2 keep hi and give lo 15,
        // directions 4 and 5 keep lo and give hi 9, and the others start from mid 12 and give 13
        // and 12.
        if (is_direction(direction, 1, 2)) {
            lo = min_of(hi + 1, 31);
        } else if (is_direction(direction, 4, 5)) {
            hi = max_of(lo - 1, 0);
        } else {
            lo = mid + 1;
            hi = lo - 1;
            if (lo > 31) lo = 31, hi = 30;
        }
        break;
    case 10:
        if (lo + hi >= 31) return;
        if (is_direction(direction, 3, 4)) {
            hi = min_of(32 - lo, 31);
        } else if (is_direction(direction, 6, 7)) {
            lo = max_of(30 - hi, 0);
        } else {
            // From lo 5 and hi 11 this gives 13 and 19: the sum is 32, one past the diagonal on
            // the open side, and the difference of 6 is kept.
            lo = max_of(r, 0);
            hi = min_of(32 - lo, 31);
        }
        break;
    case 11:
        if (hi >= lo) return;
        if (is_direction(direction, 0, 1)) {
            hi = min_of(lo + 1, 31);
        } else if (is_direction(direction, 5, 6)) {
            lo = max_of(hi - 1, 0);
        } else {
            lo = mid;
            hi = max_of(mid - 1, 0);
        }
        break;
    default: // 12
        if (lo + hi <= 31) return;
        if (is_direction(direction, 0, 7)) {
            hi = max_of(30 - lo, 0);
        } else if (is_direction(direction, 2, 3)) {
            lo = min_of(32 - hi, 31);
        } else {
            // The open half here is the one with a sum of at most 31. From lo 20 and hi 24, r is
            // 14 and hi becomes 16, a sum of 30.
            lo = max_of(r, 0);
            hi = max_of(30 - lo, 0);
        }
        break;
    }
    // Both offsets are still within 0 to 31, so the point stays in its own cell and
    // select_pointer_value reads that cell's value.
    p[0] = cx + lo;
    p[1] = cy + hi;
}

// An edit is a map cell, its new value and its new kind: {103, 1, 10} gives cell 103 the value 1
// and the kind 10. The cell index is not checked here.
void edit_cells(const uint16_t (*edits)[3], size_t count) {
    SelectPointers* p = select_pointers();
    for (size_t i = 0; i < count; ++i) {
        p->values[edits[i][0]] = uint8_t(edits[i][1]);
        p->kinds[edits[i][0]] = uint8_t(edits[i][2]);
    }
}

} // namespace

int32_t select_board_value(int32_t column, int32_t row) {
    if (column < 0 || row < 0 || column >= SELECT_BOARD_COLUMNS || row >= SELECT_BOARD_ROWS)
        return SELECT_OUTSIDE;
    return select_pointers()->board[row * SELECT_BOARD_COLUMNS + column];
}

// Looks at the fighter's own side only. The bound is the number of finished picks, at most 3, so
// the team entry select_cursor_after_pick writes for the pick in progress does not count.
int select_among_picks(const Fighter* fighter, int32_t v) {
    const FighterView* f = view(fighter);
    const int32_t n = min_of(select_full_work()->picks[f->side & 1], 3);
    for (int32_t i = 0; i < n; ++i)
        if (f->team[i] == v) return 1;
    return 0;
}

void select_make_full_grid(void) {
    SelectPointers* p = select_pointers();
    const GameStateView* g = flow_game();
    const int no_end = g->team_mode == 1 || g->team_members != 0;
    const uint8_t* grid = game_table_select_full_grid();
    // The array sizes in bytes serve as the element counts here and below, which holds as long as
    // the elements are single bytes.
    for (uint32_t i = 0; i < sizeof p->board; ++i) {
        uint8_t v = table_byte(grid, i);
        // Only values below SELECT_FIGHTERS name a fighter, so the other board values skip the
        // question of being selectable.
        if (v < SELECT_FIGHTERS && !flow_character_selectable(v)) v = SELECT_EMPTY;
        if (no_end && (v == SELECT_END_A || v == SELECT_END_B)) v = SELECT_EMPTY;
        p->board[i] = v;
    }
    const uint8_t* values = game_table_select_pointer_values();
    const uint8_t* kinds = game_table_select_pointer_kinds();
    // One index fills both arrays, so kinds must be at least as long as values.
    for (uint32_t i = 0; i < sizeof p->values; ++i) {
        p->values[i] = table_byte(values, i);
        p->kinds[i] = table_byte(kinds, i);
    }
    // The board's corners close up where the fighters or end cells next to them are gone.
    static const uint16_t WITHOUT_15_45[][3] = {{82, 128, 1}, {102, 128, 1}, {63, 128, 3}, {83, 128, 3},
                                                {103, 1, 10}, {64, 128, 3},  {84, 48, 10}};
    static const uint16_t WITHOUT_31_46[][3] = {{294, 50, 12}, {314, 128, 4}, {275, 18, 9}, {295, 128, 2},
                                                {315, 128, 4}, {276, 128, 2}, {296, 128, 2}};
    static const uint16_t WITHOUT_ENDS[][3] = {{65, 128, 3},  {85, 48, 11},  {66, 128, 3}, {86, 33, 10},
                                               {292, 34, 12}, {312, 128, 4}, {293, 50, 9}, {313, 128, 4}};
    // The edits come after the copy above, which would overwrite them. Both fighters of a pair
    // must be gone before their corner closes. The three lists share no cell, so their order among
    // themselves does not matter.
    if (!flow_character_selectable(15) && !flow_character_selectable(45))
        edit_cells(WITHOUT_15_45, sizeof WITHOUT_15_45 / sizeof WITHOUT_15_45[0]);
    if (!flow_character_selectable(31) && !flow_character_selectable(46))
        edit_cells(WITHOUT_31_46, sizeof WITHOUT_31_46 / sizeof WITHOUT_31_46[0]);
    if (no_end) edit_cells(WITHOUT_ENDS, sizeof WITHOUT_ENDS / sizeof WITHOUT_ENDS[0]);
}

// Pushes the side's pointer from cell to cell until it reaches one where it may rest. The
// direction uses the numbers in the MOVES table of select_pointer_move and matters only for kinds
// 5, 7 and 9 to 12.
void select_pointer_resolve(int32_t side, int32_t direction) {
    int32_t* p = select_pointers()->pointer[side & 1];
    clamp_outside_point(p);
    const uint8_t* kinds = select_pointers()->kinds;
    // The kind is read again after a push because the neighbour may push too. In a kind 1 cell at
    // column 2, x 70 becomes 96, the first x of column 3, with y unchanged, and column 3's kind
    // decides next.
    for (int32_t lookups = 0; lookups < RESOLVE_LOOKUPS; ++lookups) {
        const int32_t cell = map_cell(p);
        const int32_t kind = kinds[cell];
        const int32_t cx = (cell % SELECT_MAP_COLUMNS) * CELL, cy = (cell / SELECT_MAP_COLUMNS) * CELL;
        const int32_t lo = p[0] - cx, hi = p[1] - cy;
        switch (kind) {
        case 1:
            p[0] = cx + 32;
            break;
        case 2:
            p[0] = cx - 1;
            break;
        case 3:
            p[1] = cy + 32;
            break;
        case 4:
            p[1] = cy - 1;
            break;
        case 5:
            // The direction decides first, then the half of the cell. For another direction, lo 20
            // and hi 15 leave toward higher x since 15 is at least 11, while lo 5 and hi 15 leave
            // toward lower y since 15 is below 26.
            if (is_direction(direction, 1, 2) || (!is_direction(direction, 4, 5) && hi >= 31 - lo))
                p[0] = cx + 32;
            else
                p[1] = cy - 1;
            break;
        case 6:
            // Kinds 6 and 8 go by the half of the cell alone.
            if (hi >= lo)
                p[0] = cx + 32;
            else
                p[1] = cy + 32;
            break;
        case 7:
            if (is_direction(direction, 0, 1) || (!is_direction(direction, 5, 6) && 31 - lo < hi))
                p[1] = cy + 32;
            else
                p[0] = cx - 1;
            break;
        case 8:
            if (hi >= lo)
                p[0] = cx - 1;
            else
                p[1] = cy - 1;
            break;
        case 9:
        case 10:
        case 11:
        case 12:
            rest_in(kind, direction, cx, cy, p);
            return;
        // The whole cell is open, so the point stays as it is; select_pointer_value splits these
        // two kinds between two values.
        case 13:
        case 14:
            return;
        default:
            scene_log_once(&g_logged_kind,
                           "select: a pointer cell of no known kind holds the pointer where it is");
            return;
        }
        // A push off the map's edge moves nothing more: the pointer rests against it.
        if (clamp_point(p)) return;
    }
    scene_log_once(&g_logged_resolve,
                   "select: a pointer's cells send it back and forth: it rests where it is");
}

int32_t select_pointer_value(int32_t side) {
    int32_t* p = select_pointers()->pointer[side & 1];
    clamp_outside_point(p);
    const SelectPointers* s = select_pointers();
    int32_t cell = map_cell(p);
    const int32_t lo = p[0] % CELL, hi = p[1] % CELL;
    const int32_t kind = s->kinds[cell];
    // Kinds 13 and 14 are shared: the half on the low x side belongs to the cell on the left. In
    // kind 14, lo 5 and hi 20 give 11 >= 5 and read the left cell; lo 20 and hi 20 read their own.
    const int left = (kind == 13 && hi >= lo) || (kind == 14 && 31 - hi >= lo);
    // In column 0 the index before this one would be the end of the row before, or -1 for cell 0.
    if (left && cell % SELECT_MAP_COLUMNS > 0) --cell;
    return s->values[cell];
}

// Makes at most one move a call and returns the value under the pointer even when nothing is held.
// A missing pad counts as nothing held.
int32_t select_pointer_move(Fighter* fighter) {
    const int32_t side = view(fighter)->side & 1;
    const Pad* pad = select_side_pad(fighter);
    const int32_t held = pad ? pad->held & 0xF : 0;
    static const struct {
        int32_t held, dx, dy, direction;
    } MOVES[8] = {{0x5, -STEP, STEP, 3}, {0x6, -STEP, -STEP, 5}, {0x9, STEP, STEP, 1}, {0xA, STEP, -STEP, 7},
                  {0x4, -STEP, 0, 0},    {0x8, STEP, 0, 4},      {0x1, 0, STEP, 2},    {0x2, 0, -STEP, 6}};
    // The first entry whose bits are all held wins, so the diagonals must stand before the single
    // directions: held 0x5 would otherwise match 0x4 and move along x only.
    for (const auto& m : MOVES)
        if ((held & m.held) == m.held) {
            int32_t* p = select_pointers()->pointer[side];
            p[0] += m.dx;
            p[1] += m.dy;
            select_pointer_resolve(side, m.direction);
            break;
        }
    return select_pointer_value(side);
}

void select_next_random(Fighter* fighter) {
    const FighterView* f = view(fighter);
    const int32_t side = f->side & 1;
    SelectFullWork* w = select_full_work();
    const int same = flow_game()->same_character_setting != 0;
    int32_t at = w->random_index[side];
    // One lap of the order: with no fighter left to offer the index stays.
    for (int32_t k = 0; k < SELECT_FIGHTERS; ++k) {
        // The index advances before the test, so the present fighter is offered last, at the end
        // of the lap. From index 0 the first one tried is fighter 34.
        at = at + 1 >= SELECT_FIGHTERS ? 0 : at + 1;
        const int32_t n = select_random_order[at];
        if (flow_character_selectable(n) && (same || !select_among_picks(fighter, n))) {
            w->random_index[side] = uint8_t(at);
            return;
        }
    }
}

void select_cursor_after_pick(Fighter* fighter) {
    FighterView* f = view(fighter);
    const int32_t side = f->side & 1;
    SelectFullWork* w = select_full_work();
    int32_t column = w->cursor[side][0], row = w->cursor[side][1];
    // This must come before the lookup in select_row_centres, which the row indexes directly.
    if (column >= SELECT_BOARD_COLUMNS || row >= SELECT_BOARD_ROWS) {
        scene_log_once(&g_logged_cursor, "select: a board cursor outside the board stays where it is");
        return;
    }
    const auto is_random = [](int32_t v) { return v == SELECT_RANDOM_A || v == SELECT_RANDOM_B; };
    if (!flow_game()->same_character_setting && !is_random(select_board_value(column, row))) {
        // In row 1 the centre is 11: column 9 walks up, while columns 11 and 12 walk down.
        const int32_t step = column < select_row_centres[row] ? 1 : -1;
        // One lap of the row: a row with no fighter left keeps the cursor where it was.
        for (int32_t k = 0; k <= SELECT_BOARD_COLUMNS; ++k) {
            const int32_t v = select_board_value(column, row);
            // The cursor's own cell is tested first, so it stays put when its value is still free.
            // A value below SELECT_VALUES that is no fighter also ends the walk.
            if (v < SELECT_VALUES && !(v < SELECT_FIGHTERS && select_among_picks(fighter, v))) break;
            if (k == SELECT_BOARD_COLUMNS) {
                column = w->cursor[side][0];
                break;
            }
            // Adding the column count keeps the remainder from going negative when column 0 steps
            // down.
            column = (column + step + SELECT_BOARD_COLUMNS) % SELECT_BOARD_COLUMNS;
        }
        w->cursor[side][0] = uint8_t(column);
    }
    // Read again because the walk may have ended on a random cell, which then starts its roll
    // here.
    int32_t v = select_board_value(column, row);
    if (is_random(v)) {
        w->roll_timer[side] = 3;
        // Scatters the start of the roll: index 0 becomes 21, and select_next_random then begins
        // with entry 22, fighter 46.
        w->random_index[side] = uint8_t((w->random_index[side] * 7 + 21) % SELECT_FIGHTERS);
        select_next_random(fighter);
    }
    // The slot after the finished picks, never past index 3. On a random cell it holds the cell's
    // own value, not the fighter rolled.
    const int32_t member = min_of(w->picks[side], 3);
    f->team[member] = uint8_t(v);
    *gmem_screen_request() |= f->player_bit;
}
