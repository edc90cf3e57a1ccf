// The selection fixture (see kit_select.h).
#include "game/testkit/kit_select.h"
#include "game/effects/matchobj.h"
#include "game/effects/select_objects.h"
#include "game/flow/flow.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include <string.h>

namespace {

// Brings a selection page to its starting state without the game's own flow, then steps it a frame
// at a time. kit_select_begin comes first, because it empties the object pool and the page's work
// area and fills both sides' records. A test then writes pad words and calls kit_select_frame,
// which moves the clock or the ratio page on and runs the page's objects. The clock lives in the
// game state's screen bytes, where set_clock and clock both reach it.
enum : uint32_t { JOINING_BYTE = 28, CLOCK_WORD = 3 };

// Writes bytes 6 and 7 of screen; the value is cut to 16 bits, so it should not exceed 32767.
void set_clock(int32_t value) {
    const int16_t w = int16_t(value);
    memcpy(view(game_state())->screen + 2 * CLOCK_WORD, &w, 2);
}
int16_t clock(void) {
    int16_t w;
    memcpy(&w, view(game_state())->screen + 2 * CLOCK_WORD, 2);
    return w;
}

} // namespace

void kit_select_begin(const KitSelect& select) {
    obj_pool_init();
    select_install_kinds();
    GameStateView* g = view(game_state());
    SelectPageWork* w = select_page_work();
    memset(w, 0, sizeof *w);
    w->page_step = uint8_t(select.page);
    g->players_in = g->players_joining = 0;
    for (int side = 0; side < 2; ++side) {
        const KitSelectSide& s = select.side[side];
        // One bit for each side: side 0 alone gives 1, side 1 alone 2, both 3.
        g->players_joining |= uint8_t(s.joining ? 1 << side : 0);
        g->players_in |= uint8_t(s.in_game ? 1 << side : 0);
        FighterView* f = view(reinterpret_cast<Fighter*>(gmem_fighter(side)));
        Pad* pad = reinterpret_cast<Pad*>(gmem_pad(side));
        memset(pad, 0, sizeof *pad);
        f->side = uint8_t(side);
        f->player_bit = uint8_t(1 << side);
        f->console_pad = pad;
        f->team_size = s.team_size;
        memcpy(f->team, s.team, 3);
        f->team[3] = 255;
        f->team_groove = s.groove;
        f->character = s.character;
        memcpy(f->ratio_extra, s.extras, 3);
    }
    // Has to follow the loop, which builds the joining mask copied here.
    reinterpret_cast<uint8_t*>(w)[JOINING_BYTE] = g->players_joining;
    g->quick_select_setting = 0;
    g->team_members = select.team_members;
    if (select.page == KIT_GROOVE_PAGE) {
        // A negative clock asks for the page's default; 0 is a real value, a clock already run
        // out.
        set_clock(select.clock >= 0 ? select.clock : 1200);
        w->last_pick_mask = 1;
        select_make_groove_screen();
        select_make_groove_list();
        select_make_markers();
        select_make_groove_clock();
        effect_select_opening_objects();
    } else if (select.page == KIT_CHARACTER_PAGE) {
        set_clock(select.clock >= 0 ? select.clock : 3600);
        const uint8_t cursors[2][2] = {{1, 5}, {14, 2}};
        const int32_t pointers[2][2] = {{96, 224}, {512, 384}};
        uint8_t* area = gmem_test_select_state();
        for (int side = 0; side < 2; ++side) {
            w->status[side] = 255;
            memcpy(w->cursor[side], cursors[side], 2);
            // Two 32-bit numbers for each side: bytes 168 to 175 for side 0, 176 to 183 for side
            // 1.
            memcpy(area + 168 + 8 * side, pointers[side], 8);
        }
        select_make_character_screen();
        select_make_character_clock();
        effect_select_opening_objects();
    } else if (select.clock >= 0) {
        set_clock(select.clock);
    }
}

void kit_select_frame(void) {
    SelectPageWork* w = select_page_work();
    // The ratio page runs its own step and this clock is left alone; elsewhere it stops at 0 and
    // never goes negative.
    if (w->page_step == KIT_RATIO_PAGE)
        ratio_screen_step();
    else if (clock() > 0)
        set_clock(clock() - 1);
    // The objects run after the clock has moved, so they see this frame's value, and before the
    // frame count goes up.
    obj_run_list(SELECT_LIST);
    ++w->frames;
}

void kit_select_frames(int n) {
    for (int i = 0; i < n; ++i)
        kit_select_frame();
}

// kit_select_frame does not clear these words, so call this again with 0 to end a press.
void kit_select_pad(int side, uint16_t pressed, uint16_t repeat, uint16_t held) {
    Pad* pad = reinterpret_cast<Pad*>(gmem_pad(side & 1));
    pad->pressed = pressed;
    pad->repeat = repeat;
    pad->held = held;
}

std::vector<Object*> kit_select_pieces(uint32_t kind) {
    std::vector<Object*> pieces;
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    for (Object* o = lists->first[SELECT_LIST]; o; o = view(o)->next)
        if (uint32_t(view(o)->routine) == kind) pieces.push_back(o);
    return pieces;
}

void kit_select_enter_game(const KitSelect& select) {
    kit_select_begin(select);
    GameStateView* g = view(game_state());
    // Written after kit_select_begin, which leaves the mode flags and mode levels to this
    // function.
    g->mode_flags = MODE_FLAGS_GAME;
    const uint8_t mode[4] = {2, 1, 1, 1}; // the game task past its match set-up
    memcpy(g->mode, mode, 4);
    view(reinterpret_cast<Settings*>(gmem_settings()))->quick_select = 0;
}
