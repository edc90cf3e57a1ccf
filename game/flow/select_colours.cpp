// The colour a pick button gives and the colour-edit hooks both selection screens share: a
// single punch or kick opens a window of 3 frames in which a second button of its group
// re-colours the member with the group's colour. The hooks act only under RULE_COLOUR_EDIT.
//
// The window lives in GameState's bytes 388-399 (6 bytes a side), in the match half that every
// state carries and that no other record uses; the side pool's record is not touched.
#include "game/flow/flow_views.h"
#include "game/flow/select.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/run_words.h"
#include <string.h>

namespace {

enum : uint32_t {
    PUNCHES = 0x700,
    KICKS = 0x70,
    WINDOW_FRAMES = 3,
};

int acting(void) {
    return (port_rules & RULE_COLOUR_EDIT) != 0;
}

int bits(uint32_t v) {
    int n = 0;
    for (; v; v &= v - 1)
        ++n;
    return n;
}

} // namespace

SelectColourEdit* select_colour_edit(int32_t side) {
    uint8_t* g = reinterpret_cast<uint8_t*>(game_state());
    return reinterpret_cast<SelectColourEdit*>(g + SELECT_COLOUR_EDIT_PLACE + 6 * (side & 1));
}

int32_t select_full_button_colour(uint32_t buttons) {
    switch (buttons) {
    case 0x100:
        return 0;
    case 0x200:
        return 1;
    case 0x400:
        return 2;
    case 0x10:
        return 3;
    case 0x20:
        return 4;
    case 0x40:
        return 5;
    case PUNCHES:
        return 6;
    case KICKS:
        return 7;
    default:
        return 0;
    }
}

int32_t select_full_free_colour(int32_t side, int32_t member, int32_t wanted) {
    if (member < 0 || member > 2) return 0;
    const FighterView* f = flow_fighter(side & 1);
    const FighterView* o = flow_fighter((side & 1) ^ 1);
    const uint8_t me = f->team[member];
    if (me == 0xFF) return 0;
    uint32_t used = 0;
    for (int32_t i = 0; i < member; ++i)
        if (f->team[i] == me && f->colour[i] < 8) used |= 1u << f->colour[i];
    for (int32_t i = 0; i < 3; ++i)
        if (o->team[i] == me && o->colour[i] < 8) used |= 1u << o->colour[i];
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t c = (wanted + k) & 7;
        if (!(used & (1u << c))) return c;
    }
    return wanted & 7;
}

uint32_t select_buttons_filter(uint32_t mask) {
    if (!acting() || bits(mask) < 2) return mask;
    if (!(mask & ~PUNCHES)) return PUNCHES;
    if (!(mask & ~KICKS)) return KICKS;
    return mask;
}

void select_colour_edit_clear(int32_t side) {
    if (!acting()) return;
    memset(select_colour_edit(side), 0, sizeof(SelectColourEdit));
}

uint32_t select_colour_edit_open(int32_t side, int32_t member, uint32_t buttons) {
    if (!acting() || !buttons) return 0;
    if (bits(buttons) != 1) return buttons;
    const uint32_t group = (buttons & PUNCHES) ? uint32_t(PUNCHES) : (buttons & KICKS) ? uint32_t(KICKS) : 0u;
    if (!group) return buttons;
    SelectColourEdit* w = select_colour_edit(side);
    w->frames = WINDOW_FRAMES;
    w->member = uint8_t(member);
    w->group = uint16_t(group);
    w->gathered = uint16_t(buttons);
    return group;
}

uint32_t select_colour_edit_step(int32_t side, uint32_t buttons) {
    if (!acting()) return 0;
    SelectColourEdit* w = select_colour_edit(side);
    if (!w->frames) return 0;
    const uint32_t group = w->group == PUNCHES || w->group == KICKS ? uint32_t(w->group) : 0u;
    w->gathered = uint16_t(w->gathered | (buttons & group));
    if (group && bits(w->gathered & group) >= 2) {
        w->frames = 0;
        return group;
    }
    if (--w->frames == 0) w->gathered = 0;
    return 0;
}
