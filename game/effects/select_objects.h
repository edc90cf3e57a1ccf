#pragma once
// The selection screens' 3D pieces: the full selection's groove page (object kinds 39-43), its
// character page (kind 44) and its ratio page (kind 38), every piece an Object on list 5 with a
// picture of the system picture table. The pages' set-ups make them once (the makers in
// game/effects/matchobj.h); then ObjectKindTable runs each piece once a frame from list 5 and
// the full selection frees them all at the next page. Game fiber only.
//
// What the pieces read lives in GameMemory: the selection work record (SelectPageWork at
// gmem_select_state, owned by the full selection), the sides' Fighter records, GameState's
// players_in / players_joining / team_members and the selection timer (screen word 3), the
// pointer area (gmem_test_select_state) and the word state (gmem_select_word_state). Every
// byte of them that indexes a table is checked: past its table the piece keeps its place and
// picture, with one log line a table a run.
#include <stddef.h>
#include <stdint.h>

struct Fighter;
struct Object;
struct ObjectView;
struct FighterView;

enum : uint32_t {
    SELECT_LIST = 5,
    RATIO_KIND = 38,
    GROOVE_PIECE_KIND = 39,
    GROOVE_LIST_KIND = 40,
    MARKER_KIND = 41,
    CLOCK_KIND = 42,
    OPENING_KIND = 43,
    CHARACTER_PIECE_KIND = 44,
    RATIO_DONE_ENDED = 48, // the ratio done mask once the page has ended
};

// The selection work record as the pieces read it (32 bytes at gmem_select_state). The full
// selection's set-up clears what it uses; the ratio page's own bytes (2-5, 24-26) are cleared
// when the page begins.
struct SelectPageWork {
    uint8_t page_step;      // the full selection's page step
    uint8_t unused_1;       //
    uint8_t ratio_step;     // the ratio page's step 0-3
    uint8_t unused_3;       //
    uint8_t side_steps[2];  // per side: the page's side step
    uint8_t member_step[2]; // per side: the member being picked (3 once all are)
    uint8_t done_mask;      // a bit per side: the side has finished the page
    uint8_t last_pick_mask; // a bit per side: the side has picked its last member
    uint16_t frames;        // the page's frame count, counted up after the objects ran
    int16_t timer;          // the page wait; the ratio page's timer (and its closing wait)
    uint8_t cursor[2][2];   // per side: board column, row
    uint8_t cleared_18[2];  //
    uint8_t status[2];      // 0 picking, 1 confirming, 2 made, 3 moving on, 255 not started
    uint8_t choice[2];      // per side: the ratio choice 0-2
    uint8_t ratio_done;     // a bit per side; RATIO_DONE_ENDED once the page has ended
    uint8_t press_lock[2];  // per side: the ratio page's press lock
    uint8_t unused_27[5];   //
};
static_assert(sizeof(SelectPageWork) == 32 && offsetof(SelectPageWork, frames) == 10 &&
                  offsetof(SelectPageWork, choice) == 22 && offsetof(SelectPageWork, press_lock) == 25,
              "SelectPageWork");
SelectPageWork* select_page_work(void);

// ---- The ratio page (kind 38).
// The object of row `row` of ratio_entries (framed: of ratio_framed_entries) at the list's end,
// hidden; null when the pool is empty or the row is not in its table.
Object* ratio_entry_object(int32_t row, int framed);
// Each side's member panels, companions, labels, choice cursors and frames.
void ratio_member_objects(void);
// A side's done mark.
void ratio_done_mark(int32_t side);
// A side's choice as the page begins (a team of one 0; a human side keeps its own; the
// computer's follows its members' extras).
void ratio_start_choice(Fighter* fighter);
// Kind 38's routine, by the piece's type (Object.kind).
void ratio_object_step(Object* object, uint32_t kind);

// ---- The groove and character pages (kinds 39-44).
// Makes `count` pieces of kind `kind` from 4-byte rows {picture, number, piece_index, side};
// stops when the pool is empty or the rows run past their table.
void select_make_pieces(uint32_t kind, const uint8_t* rows, int32_t count, const char* name);
void select_groove_piece_step(Object* object, uint32_t kind);
void select_groove_list_step(Object* object, uint32_t kind);
void select_marker_step(Object* object, uint32_t kind);
void select_clock_step(Object* object, uint32_t kind);
void select_opening_step(Object* object, uint32_t kind);
void select_character_piece_step(Object* object, uint32_t kind);

// Installs the routines of kinds 38-44.
void select_install_kinds(void);

// ---- Inside the effects: what the pieces share.
FighterView* select_side_fighter(int32_t side);
int select_side_joins(int32_t side); // its bit in GameState.players_joining
int select_side_in(int32_t side);    // its bit in GameState.players_in
// Object.picture = n and Object.model = the model of entry n of the system picture table (null
// when the table does not hold it).
void select_set_picture(ObjectView* o, int32_t n);
// Row `row` of a table of three floats into out; 0 (out untouched, logged once for the table)
// when the row is not in it.
int select_point(const uint8_t* table, uint32_t row, float out[3], const char* name);
// Element i of a table of floats / bytes; 0 when it is not in the table (logged once).
float select_float(const uint8_t* table, uint32_t i, const char* name);
int32_t select_byte(const uint8_t* table, uint32_t i, const char* name);
// One log line for a table (or a kind of fault) a run.
void select_fault(const char* name, const char* what);
// The Object a host pointer names, when it is one of the pool's; else null.
ObjectView* select_object_at(const void* p);
// sin and cos of an angle in degrees (the game's table sine).
float select_sin(float degrees);
float select_cos(float degrees);
// Place and turn of a piece from three floats.
void select_place(ObjectView* o, const float p[3]);
void select_turn(ObjectView* o, const float t[3]);
// A side's console pad, when the fighter's pointer names one of the pad records; else null.
const struct Pad* select_side_pad(int32_t side);
// The flight over n frames: the place set to `from`, the step (to - from) / n in Object.speed,
// the target in select_to, the countdown in second_timer; with turns also the turn from
// `turn_from` towards `turn_to` (Object.change, select_turn_to).
void select_fly(ObjectView* o, const float from[3], const float to[3], int32_t n);
void select_fly_turn(ObjectView* o, const float turn_from[3], const float turn_to[3], int32_t n);
// One frame of a flight: the countdown falls, the steps are added while it is above 0 and at 0
// the targets are taken exactly. 1 while the flight runs (after this frame), 0 once it has landed.
int select_fly_step(ObjectView* o, int turns);
// The side's groove (Fighter.team_groove) when it is 0-5, else -1 (logged once).
int32_t select_side_groove(int32_t side);
// A piece of a side that takes no part (its Object.character's bit clear in players_joining)
// frees itself on the first frame at or after `start` on which it runs before it has started:
// 1 when it was freed.
int select_freed_at_start(Object* object, ObjectView* o, int32_t start);
