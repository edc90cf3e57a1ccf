// The quick selection's grid of fighter cells (drawn turned by 45 degrees), each side's cursor
// gliding over it in sub-cell steps, the pickable set, the roll on the random cells, where the
// cursor goes after a pick, and the colour a pick takes.
#include "game/effects/matchobj.h"
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/screens.h"
#include "game/flow/select.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

// Keeps one cursor per side as a row and column byte plus an x and y place inside the cell, and
// turns the pad's direction bits into small steps over both. Each frame's move works out the new
// place, crosses into a neighbouring cell when an axis leaves the cell, and then stores the cell's
// value as the side's choice. A pickable choice becomes the fighter record's character; on the
// random cells a timed roll supplies it instead. Every test of what may be picked goes through
// 64-bit sets in which bit n stands for cell value n. After a pick the cursor is sent to another
// pickable cell, which relies on the picked member already being in the team.
enum : int32_t {
    CELL_UNITS = 48,
    CELL_LOW = 0,
    CELL_HIGH = 44,
    STEP = 4,
    FIGHTERS = 48,
    SOUND_MOVE_0 = 144,
    SOUND_MOVE_1 = 149,
};

int g_logged_cursor;

SelectWork* work(void) {
    return select_work();
}

// The grid cell of the side's cursor (column byte, row byte).
void cursor_of(int32_t side, int32_t* row, int32_t* column) {
    *column = work()->cursor[side][0];
    *row = work()->cursor[side][1];
}

// Moves only the two cell bytes. The side's choice is left as it was, so a caller must store the
// new cell's value afterwards, as walk_to and the end of select_move_cursor do.
void put_cursor(int32_t side, int32_t row, int32_t column) {
    work()->cursor[side][0] = uint8_t(column);
    work()->cursor[side][1] = uint8_t(row);
}

// A cursor outside the grid (from a state) reads as no cell.
int32_t cursor_cell(int32_t side) {
    int32_t row, column;
    cursor_of(side, &row, &column);
    if (row >= QUICK_GRID_SIZE || column >= QUICK_GRID_SIZE)
        scene_log_once(&g_logged_cursor, "select: a cursor outside the grid reads as no cell");
    return select_grid_cell(row, column);
}

// Side 0's fighters are 0-15, 32, 33, 35, 36, 37, 44, 45 and 47; side 1's the others.
int in_group(int32_t side, int32_t n) {
    static const uint64_t SIDE_0 = 0xFFFFull | (1ull << 32) | (1ull << 33) | (1ull << 35) | (1ull << 36) |
                                   (1ull << 37) | (1ull << 44) | (1ull << 45) | (1ull << 47);
    // The shift is valid for n from 0 to 63 only; find_first keeps n below FIGHTERS.
    const int zero = int((SIDE_0 >> n) & 1);
    return side == 0 ? zero : !zero;
}

// The first word holds values 0-31 and the second 32-63, so value 35 is bit 3 of w[1]. The second
// word is widened before its shift, as shifting a 32-bit value by 32 is undefined.
uint64_t bits_of(const uint32_t w[2]) {
    return uint64_t(w[0]) | uint64_t(w[1]) << 32;
}

uint64_t pickable_bits(const Fighter* fighter) {
    uint32_t w[2];
    select_pickable(fighter, w);
    return bits_of(w);
}

// Any cell value may be passed in: one outside 0-63 counts as not in the set and never reaches the
// shift, which would be undefined for it.
int in_set(uint64_t set, int32_t v) {
    return v >= 0 && v < 64 && ((set >> v) & 1);
}

void move_sound(int32_t side) {
    gsnd_common_sound(side ? SOUND_MOVE_1 : SOUND_MOVE_0, side + 1);
}

// Asks only whether the cursor may stand there, not whether the cell can be picked. The cursor can
// therefore glide over a fighter that is not selectable; select_move_cursor decides at its end
// whether the cell counts.
int enterable(int32_t row, int32_t column) {
    const int32_t v = select_grid_cell(row, column);
    return v >= 0 && v <= QUICK_RANDOM_B;
}

// A coordinate's crossing on its axis (-1, 0, +1), its place after a crossing into the next
// cell, and its place when the crossing is blocked.
int32_t crossing(int32_t coordinate) {
    // With cells 48 units wide, -4 gives -1, 44 gives 0 and 48 gives +1.
    return coordinate < 0 ? -1 : coordinate >= CELL_UNITS ? 1 : 0;
}
// Moving on past the high edge enters the next cell at 0, and past the low edge at 44, one step
// inside its far edge. This keeps places on multiples of STEP.
int32_t placed(int32_t cross, int32_t coordinate) {
    return cross < 0 ? CELL_HIGH : cross > 0 ? CELL_LOW : coordinate;
}
int32_t held_at_edge(int32_t cross, int32_t coordinate) {
    return cross < 0 ? CELL_LOW : cross > 0 ? CELL_HIGH : coordinate;
}
int32_t into_cell(int32_t coordinate) {
    return coordinate < 0 ? 0 : coordinate >= CELL_UNITS ? CELL_UNITS - 1 : coordinate;
}

// The four one-axis holds: the slide when blocked and the two cells tried at the corner.
struct Slide {
    int32_t held;                      // the direction bits
    int32_t on_x;                      // 1: the slide moves x (the column axis), else y
    int32_t step;                      // the slide's step
    int32_t corner;                    // the slid coordinate's place to turn at
    int32_t try_row[2], try_column[2]; // the cells tried there
};
// Holding two directions moves along one axis only, and a wall across that axis would stop the
// cursor dead. Each row gives the way round for one such hold. The two cells are tried in order,
// the diagonal one first and then the one straight along the slide.
const Slide SLIDES[4] = {
    {0x5, 1, STEP, CELL_HIGH, {-1, 0}, {1, 1}},  // up and left: +column
    {0x6, 0, STEP, CELL_HIGH, {1, 1}, {-1, 0}},  // down and left: +row
    {0xA, 1, -STEP, CELL_LOW, {1, 0}, {-1, -1}}, // down and right: -column
    {0x9, 0, -STEP, CELL_LOW, {-1, -1}, {1, 0}}, // up and right: -row
};

// A blocked one-axis move: the cursor slides toward the far corner, and turns it once there.
void slide_or_turn(int32_t side, const Slide& s, int32_t* x, int32_t* y) {
    int32_t row, column;
    cursor_of(side, &row, &column);
    int32_t* c = s.on_x ? x : y;
    // Up and left against a wall with x at 20 gives 24, 28 and so on to 44; the next call finds x
    // at the corner and tries the turn.
    if (*c != s.corner) {
        *c += s.step;
        // The clamp lets a place that is not a multiple of STEP still reach the corner exactly: 42
        // goes to 46 and is cut to 44. Without it the equality test above could be stepped over.
        if (*c < CELL_LOW) *c = CELL_LOW;
        if (*c > CELL_HIGH) *c = CELL_HIGH;
        return;
    }
    for (int k = 0; k < 2; ++k) {
        const int32_t dr = s.try_row[k], dc = s.try_column[k];
        if (!enterable(row + dr, column + dc)) continue;
        // The offsets serve as crossings for placed: turning by (-1, +1) sets y to 44 and x to 0,
        // while an offset of 0 leaves that coordinate alone. If neither cell can be entered the
        // cursor rests at the corner.
        put_cursor(side, row + dr, column + dc);
        *y = placed(dr, *y);
        *x = placed(dc, *x);
        return;
    }
}

// Keeps cursor and choice in step. The place inside the cell is not touched, so the cursor lands
// at the same sub-position it had before.
void walk_to(int32_t side, int32_t row, int32_t column) {
    put_cursor(side, row, column);
    work()->choice[side] = uint8_t(select_grid_cell(row, column));
}

// The cell of the first fighter of the set, by number, of one side's group (or of all, -1).
int find_first(int32_t side, uint64_t set, int group) {
    // A hit has already moved the cursor, since select_find_cell walks there itself. A fighter in
    // the set but without a cell on the grid is passed over and the next number tried.
    for (int32_t n = 0; n < FIGHTERS; ++n) {
        if (!in_set(set, n)) continue;
        if (group >= 0 && !in_group(group, n)) continue;
        if (select_find_cell(side, n)) return 1;
    }
    return 0;
}

uint64_t selectable_bits(void) {
    uint32_t w[2];
    flow_selectable_mask(w);
    return bits_of(w);
}

uint64_t picked_bits(const FighterView* f) {
    uint64_t picked = 0;
    // At most three members are read, whatever team_size holds, and a member value of 64 or more
    // is left out because it has no bit.
    const int32_t n = f->team_size < 3 ? f->team_size : 3;
    for (int32_t i = 0; i < n; ++i)
        if (f->team[i] < 64) picked |= 1ull << f->team[i];
    return picked;
}

} // namespace

SelectWork* select_work(void) {
    return reinterpret_cast<SelectWork*>(gmem_select_state());
}

// Taken from the same accessor as select_work, so the quick and the full selection lay different
// layouts over one block. A write through one view changes the bytes the other reads.
SelectFullWork* select_full_work(void) {
    return reinterpret_cast<SelectFullWork*>(gmem_select_state());
}

SelectPointers* select_pointers(void) {
    return reinterpret_cast<SelectPointers*>(gmem_test_select_state());
}

// Points at two values: [0] is x, along the columns, and [1] is y, along the rows.
// select_move_cursor writes through it, so the stored pointer must be set before that runs.
int32_t* select_cursor_position(int32_t side) {
    return select_pointers()->pointer[side & 1];
}

const Pad* select_side_pad(const Fighter* fighter) {
    return scene_side_console_pad(view(fighter)->side & 1);
}

int32_t select_grid_cell(int32_t row, int32_t column) {
    // Row and column are tested separately because a column one past the end would otherwise read
    // the first cell of the next row.
    if (row < 0 || column < 0 || row >= QUICK_GRID_SIZE || column >= QUICK_GRID_SIZE) return QUICK_NO_CELL;
    const uint8_t* grid = game_table_quick_grid();
    const uint32_t at = uint32_t(row * QUICK_GRID_SIZE + column);
    // Guards against a table shorter than the full square; the missing cells read as no cell.
    if (at >= game_table_size(grid)) return QUICK_NO_CELL;
    return grid[at];
}

int select_find_cell(int32_t side, int32_t value) {
    // The scan goes row by row, so a value that appears twice is found at its lowest row, then
    // lowest column. When it is absent the cursor and choice stay as they were.
    for (int32_t row = 0; row < QUICK_GRID_SIZE; ++row)
        for (int32_t column = 0; column < QUICK_GRID_SIZE; ++column)
            if (select_grid_cell(row, column) == value) {
                walk_to(side & 1, row, column);
                return 1;
            }
    return 0;
}

// Looks along one line starting at the neighbour, never at the cursor's own cell. Special cells
// and fighters that are not selectable are stepped over, but the first place without a cell ends
// the walk, and the cursor then has not moved.
int select_walk_cell(int32_t side, int32_t row_step, int32_t column_step) {
    side &= 1;
    int32_t row, column;
    cursor_of(side, &row, &column);
    for (int32_t k = 0; k < QUICK_GRID_SIZE; ++k) {
        row += row_step;
        column += column_step;
        const int32_t v = select_grid_cell(row, column);
        if (v == QUICK_NO_CELL) return 0;
        if (v < FIGHTERS && flow_character_selectable(v)) {
            walk_to(side, row, column);
            return 1;
        }
    }
    return 0;
}

void select_cursor_start(int32_t side) {
    side &= 1;
    // Each side has one signed byte: 0xFF05 asks for fighter 5 on side 0 and, as -1, for nobody on
    // side 1.
    const int8_t asked = int8_t(flow_game()->quick_characters >> (8 * side));
    if (asked >= 0 && select_find_cell(side, asked)) return;
    if (side == 0)
        walk_to(side, 1, 4);
    else
        walk_to(side, 7, 10);
    const int32_t v = work()->choice[side];
    if (v < FIGHTERS && flow_character_selectable(v)) return;
    // From its default cell each side first walks the diagonal away from its own corner of the
    // grid: (1, 4) tries (2, 5), while (7, 10) tries (6, 9). A failed walk leaves the cursor in
    // place, so the second walk starts from the same default cell.
    const int32_t d = side == 0 ? 1 : -1;
    if (select_walk_cell(side, d, d) || select_walk_cell(side, 1, -1)) return;
    const uint64_t set = selectable_bits();
    // The last resort is the lowest-numbered selectable fighter of the side's own group, then of
    // either group.
    if (!find_first(side, set, side)) find_first(side, set, -1);
}

void select_pickable(const Fighter* fighter, uint32_t out[2]) {
    const FighterView* f = view(fighter);
    const GameStateView* g = flow_game();
    uint64_t set = selectable_bits();
    // Finishing is offered only when the team size is free and at least one member has been
    // picked, so a team cannot end empty.
    if (g->team_members == 0 && f->team_size > 0) set |= 1ull << QUICK_FINISH;
    set |= (1ull << QUICK_RANDOM_A) | (1ull << QUICK_RANDOM_B);
    // Fighters already in the team drop out unless repeats are allowed. The set therefore changes
    // with every pick and has to be fetched again afterwards.
    if (!g->same_character_setting) set &= ~picked_bits(f);
    out[0] = uint32_t(set);
    out[1] = uint32_t(set >> 32);
}

void select_move_cursor(Fighter* fighter) {
    FighterView* f = view(fighter);
    const int32_t side = f->side & 1;
    const Pad* pad = select_side_pad(fighter);
    if (!pad) return;
    const int32_t held = pad->held & 0xF;
    if (!held) return;
    // The grid is drawn turned, so a single direction moves along both axes and a pair along one:
    // up is y -4 and x +4, up and left is y -4 alone. Holds not listed, such as up with down, move
    // nothing.
    static const struct {
        int32_t held, dy, dx;
    } MOVES[8] = {{0x1, -STEP, STEP}, {0x2, STEP, -STEP}, {0x4, -STEP, -STEP}, {0x8, STEP, STEP},
                  {0x5, -STEP, 0},    {0x9, 0, STEP},     {0x6, 0, -STEP},     {0xA, STEP, 0}};
    int32_t dy = 0, dx = 0, found = 0;
    for (const auto& m : MOVES)
        if (m.held == held) {
            dy = m.dy;
            dx = m.dx;
            found = 1;
        }
    if (!found) return;
    int32_t* position = select_cursor_position(side);
    // A sub-position from a state outside the cell is brought into it first.
    const int32_t x0 = into_cell(position[0]), y0 = into_cell(position[1]);
    // Taken before the cursor moves, because the end of the function needs to know whether a
    // random cell was left.
    const int32_t left_cell = cursor_cell(side);
    int32_t row, column;
    cursor_of(side, &row, &column);
    int32_t x = x0 + dx, y = y0 + dy;
    const int32_t cr = crossing(y), cc = crossing(x);
    // Both axes cross at a corner. From x 44 and y 0, up gives x 48 and y -4, and the cursor
    // enters the diagonal cell at x 0 and y 44. If that is closed, the row neighbour is tried,
    // then the column neighbour, with the blocked axis held at its edge; failing all, both are
    // held.
    if (cr && cc) {
        if (enterable(row + cr, column + cc)) {
            put_cursor(side, row + cr, column + cc);
            y = placed(cr, y);
            x = placed(cc, x);
        } else if (enterable(row + cr, column)) {
            put_cursor(side, row + cr, column);
            y = placed(cr, y);
            x = held_at_edge(cc, x);
        } else if (enterable(row, column + cc)) {
            put_cursor(side, row, column + cc);
            x = placed(cc, x);
            y = held_at_edge(cr, y);
        } else {
            x = held_at_edge(cc, x);
            y = held_at_edge(cr, y);
        }
    } else if (cr || cc) {
        if (enterable(row + cr, column + cc)) {
            put_cursor(side, row + cr, column + cc);
            y = placed(cr, y);
            x = placed(cc, x);
        } else {
            y = held_at_edge(cr, y);
            x = held_at_edge(cc, x);
            // Only the four two-direction holds have a slide. A single direction matches none, but
            // its other axis still moves by its step, so it already glides along the wall.
            for (const Slide& s : SLIDES)
                if (s.held == held) {
                    x = s.on_x ? x0 : x;
                    y = s.on_x ? y : y0;
                    slide_or_turn(side, s, &x, &y);
                }
        }
    }
    position[0] = x;
    position[1] = y;
    const int32_t v = cursor_cell(side);
    work()->choice[side] = uint8_t(v);
    const uint8_t before = f->character;
    const uint64_t set = pickable_bits(fighter);
    // The bound keeps the random cells' values out of character; on those cells select_random_roll
    // fills it in.
    if (in_set(set, v) && v <= QUICK_FINISH) {
        f->character = uint8_t(v);
        select_set_random_word(fighter, 0);
    } else if (!in_set(set, v) && (left_cell == QUICK_RANDOM_A || left_cell == QUICK_RANDOM_B)) {
        // Stepping from a random cell onto one that cannot be picked remembers the random cell, so
        // the roll carries on. Reaching a pickable fighter or the finish cell clears the word.
        select_set_random_word(fighter, left_cell);
    }
    // Compares characters and not cells, so gliding within a cell or onto one that cannot be
    // picked is silent.
    if (f->character != before) move_sound(side);
}

void select_random_roll(Fighter* fighter) {
    FighterView* f = view(fighter);
    const int32_t side = f->side & 1;
    SelectWork* w = work();
    const int32_t choice = w->choice[side];
    if (choice != QUICK_RANDOM_A && choice != QUICK_RANDOM_B && !select_random_word(fighter)) return;
    // After a roll the timer is 4, and the fourth call after that brings it to 0 and rolls again.
    // A timer already at 0 rolls at once.
    if (w->roll_timer[side] > 0) --w->roll_timer[side];
    if (w->roll_timer[side] != 0) return;
    w->roll_timer[side] = 4;
    const int32_t start = matchobj_random() % FIGHTERS;
    const GameStateView* g = flow_game();
    uint64_t set = selectable_bits();
    // When repeats are allowed, fighters already in the team can come up only on frames divisible
    // by 3; on other frames they are left out.
    if (!(g->same_character_setting && g->match_frames % 3 == 0)) set &= ~picked_bits(f);
    int32_t pick = start;
    // Searches upward from the random start and wraps, so 46 is followed by 47, 0, 1. The previous
    // roll is skipped to make the picture change.
    for (int32_t k = 0; k < FIGHTERS; ++k) {
        const int32_t n = (start + k) % FIGHTERS;
        if (in_set(set, n) && n != w->roll[side]) {
            pick = n;
            break;
        }
    }
    w->roll[side] = uint8_t(pick);
    f->character = uint8_t(pick);
    move_sound(side);
}

void select_cursor_next(Fighter* fighter) {
    FighterView* f = view(fighter);
    const int32_t side = f->side & 1;
    SelectWork* w = work();
    const GameStateView* g = flow_game();
    const uint64_t set = pickable_bits(fighter);
    const int32_t here = cursor_cell(side);
    if (here == QUICK_FINISH && w->members_to_pick == 0 && in_set(set, QUICK_FINISH)) {
        f->character = QUICK_FINISH;
        return;
    }
    // The cursor stays where it is on a random cell, while the random word is set, or when the
    // same fighter may be picked again.
    if (here == QUICK_RANDOM_A || here == QUICK_RANDOM_B || select_random_word(fighter) ||
        g->same_character_setting)
        return;
    int32_t row, column;
    cursor_of(side, &row, &column);
    // A step of (+1, +1) raises row + column by 2, so the sign chosen here heads for the middle of
    // the grid from either half.
    const int32_t toward = row + column < QUICK_GRID_SIZE ? 1 : -1;
    static const int32_t NEAR[8][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}, {0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    int32_t found = 0, to_row = row, to_column = column;
    // The first hit wins and later calls do nothing, so the order of the calls below is the order
    // of preference. The set includes the random cells, so the cursor can land on one of them.
    const auto take = [&](int32_t r, int32_t c) {
        const int32_t v = select_grid_cell(r, c);
        if (found || v == QUICK_NO_CELL || !in_set(set, v)) return;
        found = 1;
        to_row = r;
        to_column = c;
    };
    take(row + toward, column + toward);
    for (int k = 0; k < 8; ++k)
        take(row + NEAR[k][0], column + NEAR[k][1]);
    // Along the (+1, +1) diagonal outward and back, then along the (+1, -1) diagonal.
    static const int32_t LINES[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    // Unlike select_walk_cell, these lines run on across places without a cell, out to the grid's
    // full width.
    for (int l = 0; l < 4 && !found; ++l)
        for (int32_t k = 1; k < QUICK_GRID_SIZE && !found; ++k)
            take(row + k * LINES[l][0], column + k * LINES[l][1]);
    if (found) {
        walk_to(side, to_row, to_column);
    } else {
        // Masks off the special cells so that the fallback can end only on a fighter. The side's
        // own group comes before the other one.
        const uint64_t fighters = set & ((1ull << FIGHTERS) - 1);
        if (!find_first(side, fighters, side) && !find_first(side, fighters, side ^ 1)) return;
    }
    // On a random cell character keeps its old value until the roll replaces it.
    if (w->choice[side] <= QUICK_FINISH) f->character = w->choice[side];
}

int32_t select_free_colour(const Fighter* fighter, int32_t member, int32_t colour) {
    const FighterView* f = view(fighter);
    const GameStateView* g = flow_game();
    if (member < 0 || member > 2) return 0;
    const uint8_t me = f->team[member];
    uint32_t used = 0;
    // Without repeats no earlier member can be the same fighter, so only the other side needs
    // checking.
    if (g->same_character_setting)
        for (int32_t i = 0; i < member; ++i)
            if (f->team[i] == me && f->colour[i] < 8) used |= 1u << f->colour[i];
    const FighterView* o = flow_fighter((f->side & 1) ^ 1);
    // The other side counts only when both sides are playing or selecting, and only with the
    // members its team_size covers; a fighter it is still pointing at reserves no colour.
    if ((g->players_in | work()->sides) == 3 && o->team_size > 0) {
        const int32_t n = o->team_size < 3 ? o->team_size : 3;
        for (int32_t i = 0; i < n; ++i)
            if (o->team[i] == me && o->colour[i] < 8) used |= 1u << o->colour[i];
    }
    // The wanted colour is kept when free. With 0 and 2 used, asking for 2 gives 1, the lowest
    // free colour, and so does a value outside 0-7.
    if (colour >= 0 && colour < 8 && !(used & (1u << colour))) return colour;
    for (int32_t c = 0; c < 8; ++c)
        if (!(used & (1u << c))) return c;
    // At most two earlier members and three opponents can mark colours, so one of the eight is
    // always free and the loop above has returned.
    return 0;
}
