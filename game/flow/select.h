#pragma once
// The selection screens of game mode 1: the quick selection (one flat screen: groove, fighters
// on a diamond grid, ratio, and the stage and handicap in versus and training) and the full
// selection (three pages: the groove page, a free pointer over a board of fighter cells, the
// ratio page). The game's fiber only, one frame a call; all state is in GameMemory: the work
// record at gmem_select_state (its bytes mean different things on the two screens, and each
// screen clears what it uses at its set-up), the pointer area at gmem_test_select_state and
// the sides' Fighter records.
//
// Every byte these routines read from GameMemory or the game's tables (steps, kinds, cells,
// rows, indexes, pad pointers) is checked before use: out of range nothing runs, with one log
// line a kind of fault a run.
#include <stddef.h>
#include <stdint.h>

struct Fighter;
struct Object;
struct Pad;

// ---- The quick selection's reading of the work record (32 bytes at gmem_select_state).
struct SelectWork {
    uint8_t step;             // the screen step 0-4
    uint8_t unused_1[3];      // cleared at the start
    uint8_t side_step[2];     // the side's index in its row of pick steps
    uint8_t choice[2];        // the grid value under the cursor, or the handicap level
    uint8_t unused_8[6];      //
    uint8_t cursor[2][2];     // per side: column, row of the grid cell under the cursor
    uint8_t groove_cursor[2]; //
    uint8_t confirmed[2];     // 1 while the side's last choice is confirmed or done
    uint8_t ratio_choice[2];  //
    uint8_t members_to_pick;  // 0: the ratio rule (1 to 3 members)
    uint8_t roll_timer[2];    //
    uint8_t unused_27;        //
    uint8_t sides;            // bit 0 side 0, bit 1 side 1: the sides selecting
    uint8_t roll[2];          // the side's random pick (the groove pick's spin switch)
    uint8_t kind;             // the selection kind: 0 arcade, 1 versus, 2 play mode 1, 3 training
};
static_assert(sizeof(SelectWork) == 32 && offsetof(SelectWork, cursor) == 14 &&
                  offsetof(SelectWork, members_to_pick) == 24 && offsetof(SelectWork, kind) == 31,
              "SelectWork");
SelectWork* select_work(void);

// The full selection's reading of the same 32 bytes.
struct SelectFullWork {
    uint8_t page_step;      // 0-11
    uint8_t unused_1;       //
    uint8_t side_steps[4];  // bytes 4 and 5: each side's step of the running page
    uint8_t picks[2];       // members picked so far
    uint8_t done_mask;      //
    uint8_t last_pick_mask; // 1 while the groove page is up
    uint16_t frames;        // the page's frame count
    int16_t wait;           //
    uint8_t cursor[2][2];   // per side: board column, row
    uint8_t cleared_18[2];  // cleared when the character page starts
    uint8_t status[2];      // 0 picking, 1 confirming, 2 made, 3 moving on, 255 not started
    uint8_t cleared_22[2];  //
    uint8_t ratio_done;     // 48 once the ratio page has ended
    uint8_t roll_timer[2];  //
    uint8_t groove_ended;   // 1 once the groove page has ended; 255 after the finish
    uint8_t joining;        // players_joining when the screen began
    uint8_t random_index[2];
    uint8_t unused_31;
};
static_assert(sizeof(SelectFullWork) == 32 && offsetof(SelectFullWork, frames) == 10 &&
                  offsetof(SelectFullWork, status) == 20 && offsetof(SelectFullWork, random_index) == 29,
              "SelectFullWork");
SelectFullWork* select_full_work(void);

// The pointer area (904 bytes at gmem_test_select_state): the full selection's board, pad
// copies, pointers and maps. The quick selection's cursor sub-positions (gmem_select_cursors)
// are its bytes 168-183, where the full selection keeps its pointers.
struct SelectPointers {
    uint8_t board[128];      // 8 rows of 16 cells
    uint8_t pad_copy[2][20]; // each side's Pad of the previous frame
    int32_t pointer[2][2];   // per side: x, y (pixels); the quick cursors' sub-position (x, y)
    uint8_t values[360];     // 20 columns x 18 rows of 32-pixel cells
    uint8_t kinds[360];
};
static_assert(sizeof(SelectPointers) == 904 && offsetof(SelectPointers, pointer) == 168, "SelectPointers");
SelectPointers* select_pointers(void);

// The colour-edit window of a side (6 bytes a side in GameState's bytes 388-399).
struct SelectColourEdit {
    uint8_t frames; // frames left; 0 closed
    uint8_t member;
    uint16_t group;    // 0x700 punches, 0x70 kicks
    uint16_t gathered; // the group's buttons gathered
};
static_assert(sizeof(SelectColourEdit) == 6, "SelectColourEdit");
enum : uint32_t { SELECT_COLOUR_EDIT_PLACE = 388 }; // byte of GameState
SelectColourEdit* select_colour_edit(int32_t side);

enum : int32_t {
    SELECT_PIECE_KIND = 37, // object kind of the quick selection's pieces (list 5)
    QUICK_GRID_SIZE = 12,
    QUICK_NO_CELL = 52,
    QUICK_FINISH = 48,
    QUICK_RANDOM_A = 49,
    QUICK_RANDOM_B = 50,
    // Cursor kinds (the word at Fighter.speed_y's place).
    CURSOR_GROOVE = 0,
    CURSOR_FIGHTERS = 1,
    CURSOR_RATIO = 2,
    CURSOR_STAGE = 3,
    CURSOR_TRAINING_RATIO = 4,
    CURSOR_HANDICAP = 5,
    CURSOR_DONE = 6,
    CURSOR_RESET = 7,
};

// ---- The quick selection (game mode 1 with GameState.quick_select_setting set).

// By mode[3]: 0 the start, 1 the screen's steps, 2 on to the battle (mode[2] 1 becomes 2) and
// the faces loaded unless parts_kept. 1 on the frame the screen ends, else 0.
int flow_select_screen(void);
// The side's current pick routine from its row.
void select_side_step(Fighter* fighter);
// A side back to the start of its selection (its start cell, team, colours, words).
void select_reset_side(Fighter* fighter, int32_t side);
// The common confirm: decide sound, stage + 1, action_timer the confirm wait, confirmed 1.
void pick_confirm(Fighter* fighter);
// 9 frames in kinds 1 and 3 (with the short-confirm switch), else 32.
int32_t select_confirm_wait(void);
// The words of a side's record the screens read: the cursor kind (at speed_y), the random cell
// the cursor rests on (at accel_x) and the handicap arrows (at accel_y).
int32_t select_cursor_kind(const Fighter* fighter);
void select_set_cursor_kind(Fighter* fighter, int32_t kind);
int32_t select_random_word(const Fighter* fighter);
void select_set_random_word(Fighter* fighter, int32_t cell);
int32_t select_arrow_word(const Fighter* fighter);
void select_set_arrow_word(Fighter* fighter, int32_t arrows);
// 1 when the side's pick routine now is pick_done.
int select_side_is_done(int32_t side);

// ---- The grid and its cursors.
// The quick_grid value at (row, column); 52 outside the 12 x 12 grid.
int32_t select_grid_cell(int32_t row, int32_t column);
// The side's cursor on the first cell (row by row) holding value, its choice = value: 1 found.
int select_find_cell(int32_t side, int32_t value);
// From the cursor up to 12 cells by (row step, column step), stopping at a 52 cell, to the
// first selectable fighter: 1 when the cursor was put there.
int select_walk_cell(int32_t side, int32_t row_step, int32_t column_step);
// The side's starting cell (quick_characters' byte, else the side's start cell or near it).
void select_cursor_start(int32_t side);
// The side's pickable set over cell values, bit n of out[n / 32].
void select_pickable(const Fighter* fighter, uint32_t out[2]);
// One frame of the side's cursor on Pad.held of its pad.
void select_move_cursor(Fighter* fighter);
// The roll on the random cells (one random draw a roll, every 4 frames).
void select_random_roll(Fighter* fighter);
// The cursor's move after a pick.
void select_cursor_next(Fighter* fighter);
// The colour for member n of the side: the wanted one, else the lowest free 0-7 (0 when all
// are used).
int32_t select_free_colour(const Fighter* fighter, int32_t member, int32_t colour);
// The cursor's sub-position (0-47 on the column (x) and row (y) axes).
int32_t* select_cursor_position(int32_t side);
// The console pad of the record's side when it is one of the pad records, else null.
const Pad* select_side_pad(const Fighter* fighter);

// ---- The colour of a pick button and the colour-edit hooks (shared by both screens; the
// hooks act only under RULE_COLOUR_EDIT).
// 0x100 0, 0x200 1, 0x400 2, 0x10 3, 0x20 4, 0x40 5, 0x700 6, 0x70 7, anything else 0.
int32_t select_full_button_colour(uint32_t buttons);
// First colour from wanted upward (mod 8) that no earlier member of the side on the same
// fighter and no member of the other side on the same fighter wears; 0 for an empty member.
int32_t select_full_free_colour(int32_t side, int32_t member, int32_t wanted);
// Two or more buttons, all punches: 0x700; all kicks: 0x70; else the mask.
uint32_t select_buttons_filter(uint32_t mask);
void select_colour_edit_clear(int32_t side);
// A single punch or kick opens the window for 3 frames and answers its group; several buttons
// are answered as they are; 0 without the run flag or buttons.
uint32_t select_colour_edit_open(int32_t side, int32_t member, uint32_t buttons);
// The buttons of the group gathered: the group once two are, closing the window; else the
// window counts down (0).
uint32_t select_colour_edit_step(int32_t side, uint32_t buttons);

// ---- The full selection (game mode 1 with the quick selection setting off).
// By mode[3]: 0 the set-up, 1 the pages (or the challenger while a player joins), 2 the finish
// that hands the teams to battle mode; above 2 nothing (logged once).
void flow_full_selection(void);
// mode[3] 1: the page step by work byte 0 and the pad copies while the joining sides are those
// the screen began with; otherwise the challenger sequence with its list and layers.
void select_full_run(void);

// ---- The full selection's board and pointers.
enum : int32_t {
    SELECT_BOARD_COLUMNS = 16,
    SELECT_BOARD_ROWS = 8,
    SELECT_MAP_COLUMNS = 20, // of 32-pixel cells
    SELECT_MAP_ROWS = 18,
    SELECT_FIGHTERS = 48,
    SELECT_RANDOM_A = 48,
    SELECT_END_A = 49,
    SELECT_RANDOM_B = 50,
    SELECT_END_B = 51,
    SELECT_VALUES = 52, // board values 0-51 have a place
    SELECT_EMPTY = 128,
    SELECT_OUTSIDE = 255,
};
extern const uint8_t select_row_centres[SELECT_BOARD_ROWS];
extern const uint8_t select_random_order[SELECT_FIGHTERS];
// The board's value at (column, row); 255 (outside) off the 16 x 8 board.
int32_t select_board_value(int32_t column, int32_t row);
// 1 when fighter v is among the side's members picked so far.
int select_among_picks(const Fighter* fighter, int32_t v);
// The board from select_full_grid (unselectable fighters empty, and the end cells in single
// team mode or with team_members set), the maps from select_pointer_values and _kinds, and the
// cell edits that close the corners left without fighters or end cells.
void select_make_full_grid(void);
// One frame of the side's pointer on Pad.held of its pad (4 pixels), resolved; the value under it.
int32_t select_pointer_move(Fighter* fighter);
// The side's pointer moved (in direction 0-7) out of the closed parts of the cells: bounded
// to 38 lookups; kinds outside 1-14 rest; a point outside the map is clamped into it.
void select_pointer_resolve(int32_t side, int32_t direction);
// The value map's byte under the side's pointer (the left cell's in the closed half of kinds
// 13 and 14).
int32_t select_pointer_value(int32_t side);
// The board cursor along its row to a fighter not yet picked (one lap at most), a new roll on
// a random cell; the member being picked is the value under it.
void select_cursor_after_pick(Fighter* fighter);
// The side's random index on to the next selectable fighter not picked (one lap at most).
void select_next_random(Fighter* fighter);
// One frame of the side's member steps on the character page (work bytes 4/5, 13 steps: enter;
// pick, confirm, settle three times; end; nothing; the picks the page clock makes).
void select_full_member_step(Fighter* fighter);
// The screen's set-up (mode[3] 0): the scene, the joining sides' teams, the work record, a lone
// side's opponent or the stage, the files queued when parts are kept.
void select_full_setup(void);
// Each side's Pad copied into the pointer area, for the next frame's "pressed before".
void select_full_copy_pads(void);
// The groove page's steps (page steps 0-3: set-up, opening, the grooves, the page's end): 1 when
// one ran. Each side up and down through the six grooves; an attack button, Start or the page
// clock at 0 confirms.
int select_full_groove_page(void);
// The character page's steps (page steps 4-8: the change to the page, its set-up, the opening,
// the member steps of both sides, the page's end): 1 when one ran.
int select_full_character_page(void);
// The ratio page's steps (page steps 9-11: the change to the page, the page's own step until its
// ratio done byte is 48, the screen's end that moves mode[3] on): 1 when one ran.
int select_full_ratio_page(void);
// The screen's end (mode[3] 2): team orders, battle mode from its set-up, the joining sides in,
// the computer side's colours, and the members and ratio extras that fixed team sizes give.
void select_full_finish(void);

// ---- The quick selection's pieces (object kind 37 on list 5).
// Kind 37's routine: the routine of the piece's type (Object.number; 28 types).
void select_piece(Object* object, uint32_t kind);
// One piece a quick_object_plans row up to its negative row (or the table's end), each run
// once at once; stops at the first object not had.
void select_spawn_pieces(void);
// 1 when a selecting side has cursor kind 1 past its first stage.
int select_someone_picking(void);
