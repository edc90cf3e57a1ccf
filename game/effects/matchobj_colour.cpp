// The fighters' colour effects: each frame's choice of an effect kind for each fighter (stun,
// counter hit, parry, max mode, ...), and the recolouring of its palettes by the kind's blend of
// 15-bit colours with an effect colour, into the palette table the frame uploads.
#include "game/effects/matchobj.h"
#include "game/effects/effects_hooks.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/log.h"
#include <string.h>

namespace {

// gmem_colour_ramp_state: the frame counter, then a record a side.
struct ColourSide {
    uint8_t current;  // the kind shown
    uint8_t previous; // the kind of the frame before
    uint8_t held;     // frames the current kind is still held
    uint8_t asked;    // the kind asked for this frame
};
struct ColourRamp {
    // Counted up once a call of matchobj_colour_effects. The pulse and flash colours take their
    // phase from it, so both sides change in step.
    int32_t frames;
    ColourSide side[2];
};
// ramp() lays this struct straight over the game memory block, so the size must stay 4 + 2 * 4 =
// 12 bytes.
static_assert(sizeof(ColourRamp) == 12, "ColourRamp");

// A row of palette_effect_kinds.
struct EffectKind {
    uint16_t colour;
    uint8_t blend;
    uint8_t function;
};
// matchobj_colour_apply steps through the table by sizeof(EffectKind), so padding or a new field
// here would shift each row after the first.
static_assert(sizeof(EffectKind) == 4, "EffectKind");

// Several unrelated sets share this enum, so values repeat: 1 is BLEND_DIM in a row's blend and
// FROM_PULSE in its function. Compare each with its own field.
enum : int32_t {
    BLEND_SHADE = 0,
    BLEND_DIM = 1,
    BLEND_HALF = 2,
    BLEND_MULTIPLY = 3,
    BLEND_SCREEN = 4,
    BLEND_INVERT = 5,
    BLEND_TINT = 6,
    FROM_ROW = 0,
    FROM_PULSE = 1,
    FROM_FLASH = 2,
    FROM_HOLD = 3,
    KIND_COUNTER_HIT = 5,
    KIND_PARRY = 6,
    KIND_JUST_DEFEND = 7,
    KIND_MAX_MODE_5 = 9,
    KIND_MAX_MODE_4 = 10,
    KIND_STUNNED = 11,
    KIND_DIZZY = 12,
    KIND_GUARD_COUNTER = 13,
    STUN_SHOWN_STUNNED = 5,
    STUN_SHOWN_DIZZY = 6,
    ATTRACT_FLAGS = 64,
    OPAQUE = 0x8000,
    FLASH_COLOUR = 0xB184,
    COLOURS = 16,
    COLOUR_SET_BYTES = 192, // a colour's six palettes in the graphics record's entry 2
    SECOND_PALETTE_AT = 96, // its second half, the second palette of the fighters that have one
    GRAPHICS_PALETTES = 2,  // the graphics record's entry of the palettes
    GRAPHICS_ENTRIES = 16,
};

// The fighters that draw with a second palette, in the slot after their own.
const uint8_t SECOND_PALETTE_FIGHTERS[] = {8, 17, 31, 39, 42, 43};

ColourRamp* ramp(void) {
    return reinterpret_cast<ColourRamp*>(gmem_colour_ramp_state());
}

// For shift 10 the mask also drops bit 15, so the opaque bit does not leak into the top channel.
int32_t channel(uint16_t colour, int shift) {
    return (colour >> shift) & 31;
}
// The fraction is cut off, not rounded, and the result is clamped to five bits: 20.8 gives 20,
// 31.9 gives 31 and anything below zero gives 0.
int32_t to_channel(float value) {
    const int32_t c = int32_t(value);
    return c < 0 ? 0 : c > 31 ? 31 : c;
}

int has_second_palette(const FighterView* f) {
    for (uint8_t n : SECOND_PALETTE_FIGHTERS)
        if (f->character == n) return 1;
    return 0;
}

// The effect colour of a row's colour function for a side.
uint16_t effect_colour(const EffectKind& row, int32_t side) {
    // Taken as unsigned so that the remainders below stay non-negative after the counter wraps.
    const uint32_t n = uint32_t(ramp()->frames);
    switch (row.function) {
    // An 80-frame triangle wave: c climbs from 0 to 11 over 40 frames, then the same climb is
    // subtracted. At n = 50, b is 10 and c is 3 on the falling half, so low is 16 and middle is
    // 18; the top channel stays at 28.
    case FROM_PULSE: {
        const uint32_t b = n % 40, c = 3 * b / 10;
        const int rising = (n / 40) % 2 == 0;
        const uint32_t low = rising ? c + 7 : 19 - c, middle = rising ? c + 9 : 21 - c;
        return uint16_t(OPAQUE | 28u << 10 | middle << 5 | low);
    }
    // Bit 3 of the counter swaps the two colours each eight frames: the flash colour for n = 0 to
    // 7, black for 8 to 15.
    case FROM_FLASH:
        return uint16_t(((n >> 3) & 1) ? OPAQUE : FLASH_COLOUR);
    case FROM_HOLD: {
        const ColourSide& s = ramp()->side[side];
        // While an effect is still asked for, the colour is black. Once it is only held, grey
        // brightens as the hold runs out: held = 7 gives 9 * 1.9375 = 17.4, so 17, and held = 0
        // gives 31.
        if (s.asked) return OPAQUE;
        const uint32_t grey = uint32_t(to_channel(float(16 - int32_t(s.held)) * 1.9375f));
        return uint16_t(OPAQUE | grey << 10 | grey << 5 | grey);
    }
    default:
        return row.colour;
    }
}

// The palettes of the fighter's colour in use (its graphics record's entry 2), or null.
const uint16_t* colour_palettes(const FighterView* f) {
    const uint8_t* graphics = static_cast<const uint8_t*>(f->graphics);
    // The whole entry table must lie in game memory before the palette pointer is read out of it.
    if (!graphics || !gmem_holds(graphics, GRAPHICS_ENTRIES * 8)) return nullptr;
    const uint8_t* palettes;
    memcpy(&palettes, graphics + 8 * GRAPHICS_PALETTES, sizeof palettes);
    const uint8_t* set = palettes ? palettes + COLOUR_SET_BYTES * size_t(f->colour_in_use) : nullptr;
    if (!set || !gmem_holds_data(set, COLOUR_SET_BYTES)) return nullptr;
    return reinterpret_cast<const uint16_t*>(set);
}

} // namespace

uint16_t matchobj_blend_colour(int32_t blend, uint16_t p, uint16_t e) {
    // Bit 15 of p cannot disturb the lower bits: 0x8000 gives 0xFFFF after the 16-bit cut and
    // 0xFFFF gives 0x8000, so each channel becomes 31 minus itself.
    if (blend == BLEND_INVERT) return uint16_t(uint16_t(0x7FFF - p) | OPAQUE);
    const float lightness = float(channel(p, 0) + channel(p, 5) + channel(p, 10)) / 3.0f;
    uint16_t out = OPAQUE;
    for (int shift = 0; shift <= 10; shift += 5) {
        const int32_t pc = channel(p, shift), ec = channel(e, shift);
        // Shade runs from the effect colour on a black pixel to white on a white one; dim runs
        // from black to the effect colour. With ec = 16 and lightness 10, shade is 20.8 and dim is
        // 5.2, and BLEND_HALF averages the cut values: (20 + 5) / 2 = 12.
        const float shade = float(ec) + float(31 - ec) * lightness / 31.0f;
        const float dim = float(ec) * lightness / 31.0f;
        int32_t c = 0;
        switch (blend) {
        case BLEND_SHADE:
            c = to_channel(shade);
            break;
        case BLEND_DIM:
            c = to_channel(dim);
            break;
        case BLEND_HALF:
            c = (to_channel(shade) + to_channel(dim)) / 2;
            break;
        case BLEND_MULTIPLY:
            c = to_channel(float(pc) / 31.0f * float(ec));
            break;
        case BLEND_SCREEN:
            c = to_channel(float(ec) + float(31 - ec) * float(pc) / 31.0f);
            break;
        // Here the effect channel acts as a saturation: 0 gives the pixel's grey, 31 gives back
        // its own channel.
        case BLEND_TINT:
            c = to_channel(lightness + (float(pc) - lightness) / 31.0f * float(ec));
            break;
        default:
            break;
        }
        out = uint16_t(out | c << shift);
    }
    return out;
}

void matchobj_palette_blend(const uint16_t* source, int32_t slot, int32_t blend, uint16_t colour) {
    if (blend < 0 || blend >= COLOUR_BLENDS) {
        static int logged;
        if (!logged++) log_line("colour effects: no blend function %d; nothing recoloured", int(blend));
        return;
    }
    if (slot < 0 || slot >= int32_t(PALETTE_BLOCKS)) {
        static int logged;
        if (!logged++) log_line("colour effects: no palette slot %d; nothing recoloured", int(slot));
        return;
    }
    PaletteBlock* block = &game_palette_blocks()[slot];
    // Colour 0 is written as plain 0, without the opaque bit that the blend sets on the other
    // fifteen.
    block->colours[0] = 0;
    for (int32_t c = 1; c < COLOURS; ++c) {
        uint16_t p;
        memcpy(&p, source + c, 2);
        block->colours[c] = matchobj_blend_colour(blend, p, colour);
    }
    // Set after the sixteen colours are written, to mark the block for upload. Colours are always
    // blended from the source palette and not from the block, so calling this each frame does not
    // pile one effect on another.
    block->pending = 1;
}

void matchobj_colour_reset(void) {
    memset(ramp(), 0, sizeof(ColourRamp));
}

void matchobj_colour_apply(Fighter* fighter, int32_t kind) {
    const uint8_t* table = game_table_palette_effect_kinds();
    if (kind < 0 || kind >= COLOUR_EFFECT_KINDS ||
        uint64_t(kind + 1) * sizeof(EffectKind) > game_table_size(table)) {
        static int logged;
        if (!logged++) log_line("colour effects: no effect kind %d; nothing recoloured", int(kind));
        return;
    }
    EffectKind row;
    memcpy(&row, table + sizeof(EffectKind) * uint32_t(kind), sizeof row);
    if (row.function >= COLOUR_FUNCTIONS) {
        static int logged;
        if (!logged++) log_line("colour effects: no colour function %u; nothing recoloured", row.function);
        return;
    }
    const FighterView* f = view(fighter);
    const uint16_t* palettes = colour_palettes(f);
    if (!palettes) {
        static int logged;
        if (!logged++) log_line("colour effects: a fighter without palettes; nothing recoloured");
        return;
    }
    const uint16_t colour = effect_colour(row, f->side & 1);
    matchobj_palette_blend(palettes, f->palette_slot, row.blend, colour);
    // The pointer counts 16-bit colours, so the byte offset 96 is halved to 48. The second palette
    // goes to the next slot with the same blend and colour.
    if (has_second_palette(f))
        matchobj_palette_blend(palettes + SECOND_PALETTE_AT / 2, f->palette_slot + 1, row.blend, colour);
}

void matchobj_colour_effects(void) {
    ColourRamp* r = ramp();
    // Added as unsigned, since a signed overflow would be undefined.
    r->frames = int32_t(uint32_t(r->frames) + 1);
    const GameStateView* game = view(game_state());
    for (int i = 0; i < 2; ++i) {
        Fighter* fighter = reinterpret_cast<Fighter*>(gmem_fighter(i));
        FighterView* f = view(fighter);
        const FighterView* other = view(reinterpret_cast<Fighter*>(gmem_fighter(1 - i)));
        // The record is chosen by the fighter's side, not by the loop index, and effect_colour
        // must look it up in the same way.
        ColourSide& s = r->side[f->side & 1];
        s.previous = s.current;
        // During the other fighter's super flash the hold does not count down and no palette is
        // touched, so the effect resumes where it stopped.
        if (!f->active || other->super_flash) continue;

        const uint8_t shown = f->stun_effect_shown;
        int32_t kind = 0, hold = 0;
        if (shown == STUN_SHOWN_STUNNED) {
            kind = KIND_STUNNED;
            // Being stunned breaks into a running hold by setting the shown kind directly; the
            // other kinds wait for the hold below.
            s.current = KIND_STUNNED;
        } else if (f->counter_hit == 1) {
            kind = KIND_COUNTER_HIT;
            hold = 4;
        } else if (shown >= 1 && shown <= 4) {
            kind = shown;
        } else if (f->parry_award == 1 || f->parry_award == -1) {
            kind = f->parry_award == 1 ? KIND_PARRY : KIND_JUST_DEFEND;
            hold = f->parry_award == 1 ? 6 : 8;
            // Under these flags the mark is used up here. Otherwise it is left for the point
            // watcher, which clears it when it queues the award; clearing it here in general could
            // lose that award.
            if (game->mode_flags == ATTRACT_FLAGS) f->parry_award = 0;
        } else if (f->guard_counter_mark == 1) {
            kind = KIND_GUARD_COUNTER;
            hold = 8;
        } else if (shown != STUN_SHOWN_DIZZY && f->max_mode) {
            kind = f->groove == 5 ? KIND_MAX_MODE_5 : f->groove == 4 ? KIND_MAX_MODE_4 : 0;
        } else {
            kind = shown == STUN_SHOWN_DIZZY ? KIND_DIZZY : 0;
        }
        s.asked = uint8_t(kind);
        // A kind asked for during a hold is not remembered: it shows only if it is still asked for
        // once the hold has ended. A hold of 4 keeps the counter hit for five frames, the one that
        // sets it and four that count down.
        if (s.held > 0) {
            --s.held;
        } else {
            s.current = uint8_t(kind);
            s.held = uint8_t(hold);
        }
        // The palette is rebuilt each frame, as the effect colour may change with the counter. The
        // fighter's plain palette is loaded back just on the frame the effect ends, when previous
        // is still set.
        if (s.current != 0)
            matchobj_colour_apply(fighter, s.current);
        else if (s.previous != 0)
            effects_hooks.fighter_load_palette(fighter);
    }
}
