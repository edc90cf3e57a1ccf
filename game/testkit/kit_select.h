#pragma once
// The selection fixture: the full selection's pages as its screen leaves them at a page's
// start, for the tests of the pages' 3D pieces (object kinds 38-44), with no disc, pictures or
// screen steps around them. The test then advances the page frame by frame as the full
// selection would (the page's step on the ratio page, the selection timer on the other two,
// object list 5, the frame count):
//
//   kit_reset();
//   KitSelect select;
//   select.page = KIT_RATIO_PAGE;
//   select.side[1].team_size = 3;                 // and team, groove, extras, joining ...
//   kit_select_begin(select);
//   kit_select_pad(1, 0, 0x8);                    // side 1 holds 0x8 (the pad record stays)
//   kit_select_frames(10);
//   kit_select_pieces(38)                         // the page's pieces of a kind, in list order
//
// For the determinism check the game itself runs the page: a scenario's pad script calls
// kit_select_enter_game(select) at a loop frame after the start-up (frame 7 or later), which
// does what kit_select_begin does and sets the game on the full selection's run at that page.
#include <stdint.h>
#include <vector>

struct Object;

// The full selection's page steps at which the fixture starts its pages.
enum : int { KIT_GROOVE_PAGE = 1, KIT_CHARACTER_PAGE = 6, KIT_RATIO_PAGE = 10 };

struct KitSelectSide {
    int joining = 1; // its bit in GameState.players_joining
    int in_game = 0; // its bit in GameState.players_in
    uint8_t team_size = 1;
    uint8_t team[3] = {0, 255, 255};
    uint8_t groove = 0;            // Fighter.team_groove
    uint8_t character = 0;         // Fighter.character
    uint8_t extras[3] = {1, 1, 1}; // Fighter.ratio_extra
};

struct KitSelect {
    int page = KIT_RATIO_PAGE;
    KitSelectSide side[2];
    uint8_t team_members = 0; // GameState.team_members
    int clock = -1;           // the selection timer (screen word 3); -1: the page's own (1200, 3600)
};

// The pool (with the pieces' routines installed), the work record (cleared, at the page's step), GameState
// and both sides' Fighter records as the page's start has them; on the groove and character pages their
// makers run (the ratio page makes its own pieces in its first step). Both sides' console pads are pad
// records 0 and 1, cleared.
void kit_select_begin(const KitSelect& select);
// One frame of the page, as the full selection runs it.
void kit_select_frame(void);
void kit_select_frames(int n);
// A side's pad record (it stays until set again).
void kit_select_pad(int side, uint16_t pressed, uint16_t repeat = 0, uint16_t held = 0);
// The objects of list 5 whose routine is kind, in list order.
std::vector<Object*> kit_select_pieces(uint32_t kind);
// kit_select_begin, and the game on the full selection's run at that page (game mode 1 of a
// game, the full selection, the screen's joining byte = players_joining).
void kit_select_enter_game(const KitSelect& select);
