// The players' pad words into the game: the frame's counters, the controllers read into the
// Pad and PadPort records, the pads bound to the fighters, and the players' button layouts.
#include "game/effects/effects_hooks.h"
#include "game/effects/matchobj.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/log.h"
#include "base/run_words.h"
#include <string.h>

// One flag a player, from bit 22 of the pad word; the flag has no place in the game's 16-bit
// button word.
uint8_t matchobj_pad_extras[2];

namespace {

enum : uint32_t {
    PLAYER_PADS = 2,
    PORTS = 4,
    ASSIGNED_PAD = 4, // pad i + 4 holds player i's game buttons
    // A radius of 80, squared to avoid a root. The test is strict, so a stick at exactly 80 still
    // counts as centred.
    STICK_RADIUS_SQUARED = 6400,
    TRIGGER_FULL = 255,
    LAYOUT_ROWS = 32, // Settings: a 16-byte layout row a pad from this byte
    LAYOUT_ROW_BYTES = 16,
    ATTACK_BUTTONS = 6,
    PAD_BITS_RECORD = 16, // gmem_pad_button_bits: the six attack buttons' words, then 4 bytes
    EXTRA_FLAG = 1u << 22,
    FIGHT_MODE = 2,
};

// The port's word: the d-pad, Start, the second start button, the triggers' buttons.
enum : uint32_t {
    WORD_START = 1u << 3,
    WORD_DPAD_SHIFT = 4,
    WORD_SECOND_START = 1u << 11,
    WORD_RIGHT_TRIGGER = 1u << 16,
    WORD_LEFT_TRIGGER = 1u << 17,
};

// The game's buttons.
enum : uint16_t {
    GAME_DIRECTIONS = 0x000F,
    GAME_TAUNT = 0x4000,
    GAME_START = 0x8000,
};

// The attacks: the game's bit and the port's bits that give it.
struct AttackBits {
    uint16_t game;
    uint32_t word;
};
// Two attacks have two sources each, a button or a trigger: bit 16 gives 0x0040 just as bit 0
// does, and bit 17 gives 0x0400 just as bit 8 does.
const AttackBits ATTACKS[ATTACK_BUTTONS] = {
    {0x0010, 1u << 2},  {0x0020, 1u << 1}, {0x0040, (1u << 16) | (1u << 0)},
    {0x0100, 1u << 10}, {0x0200, 1u << 9}, {0x0400, (1u << 17) | (1u << 8)},
};

// The game-button masks by layout index, and the attack buttons in the layout's order.
const uint16_t pad_button_masks[PAD_LAYOUTS] = {0x0100, 0x0200, 0x0400, 0x0010, 0x0020, 0x0040,
                                                0x0700, 0x0070, 0x0110, 0x0220, 0x0440, 0x8010};
// The same order as the first six masks above, so a layout of 0, 1, 2, 3, 4, 5 leaves the buttons
// as they are.
const uint16_t LAYOUT_BUTTONS[ATTACK_BUTTONS] = {0x0100, 0x0200, 0x0400, 0x0010, 0x0020, 0x0040};

Pad* pad(int32_t i) {
    return reinterpret_cast<Pad*>(gmem_pad(i));
}
PadPort* port(int32_t i) {
    return reinterpret_cast<PadPort*>(gmem_pad_ports() + sizeof(PadPort) * uint32_t(i));
}

// The stick's direction: the octant of its angle from up.
uint16_t stick_direction(int16_t x, int16_t y) {
    const BinaryAngle a = gmath_atan2(float(x), float(y));
    const uint8_t* directions = game_table_stick_directions();
    // Adding half an octant centres each direction on its angle, and the mask wraps the last half
    // back to up: 0xF800 + 0x1000 = 0x10800, shifted by 13 gives 8, masked gives 0.
    const uint32_t octant = ((uint32_t(a) + 0x1000) >> 13) & 7;
    if (game_table_size(directions) < 2 * (octant + 1)) return 0;
    int16_t d;
    memcpy(&d, directions + 2 * octant, 2);
    return uint16_t(d);
}

// A fight runs for the side of bit b: mode bytes 0, 2 and 3 all 2 and b in players_in.
int fighting(uint32_t b) {
    const GameState* game = game_state();
    return game->mode[0] == FIGHT_MODE && game->mode[2] == FIGHT_MODE && game->mode[3] == FIGHT_MODE &&
           (game->players_in & b);
}

} // namespace

uint16_t game_pad_buttons(uint32_t word, int16_t stick_x, int16_t stick_y) {
    uint16_t buttons = uint16_t((word >> WORD_DPAD_SHIFT) & GAME_DIRECTIONS);
    // Computed in 64 bits, as two squares of -32768 add up to 2^31, one more than a 32-bit int
    // holds.
    const int64_t radius = int64_t(stick_x) * stick_x + int64_t(stick_y) * stick_y;
    // The d-pad wins; the stick is read just when no direction is held on it.
    if (buttons == 0 && radius > STICK_RADIUS_SQUARED) buttons = stick_direction(stick_x, stick_y);
    for (const AttackBits& attack : ATTACKS)
        if (word & attack.word) buttons |= attack.game;
    if (word & WORD_START) buttons |= GAME_START;
    return buttons;
}

void game_pad_port_update(int32_t i, const GamePadReading* reading) {
    if (i < 0 || i >= int32_t(PLAYER_PADS)) return;
    PadPort* p = port(i);
    Pad* record = pad(i);
    // Saved before connected is changed, so a controller arriving or leaving shows as a difference
    // between the two for one update.
    p->was_connected = p->connected;
    uint32_t word = 0;
    uint16_t buttons = 0;
    // A null reading means no controller. The word and the buttons stay 0, so everything below
    // sees nothing held.
    if (!reading) {
        p->connected = 0;
        p->six_buttons = 0;
        matchobj_pad_extras[i] = 0;
        record->right_trigger = record->left_trigger = 0;
        record->stick_x = record->stick_y = 0;
    } else {
        word = reading->word;
        p->connected = 1;
        p->six_buttons = reading->six_buttons ? 1 : 0;
        matchobj_pad_extras[i] = (word & EXTRA_FLAG) ? 1 : 0;
        // Must be copied before held is replaced below, as the pressed and released edges come
        // from this pair.
        record->held_before = record->held;
        record->right_trigger = (word & WORD_RIGHT_TRIGGER) ? uint16_t(TRIGGER_FULL) : uint16_t(0);
        record->left_trigger = (word & WORD_LEFT_TRIGGER) ? uint16_t(TRIGGER_FULL) : uint16_t(0);
        record->stick_x = uint16_t(reading->stick_x);
        record->stick_y = uint16_t(reading->stick_y);
        buttons = game_pad_buttons(word, reading->stick_x, reading->stick_y);
    }
    if (port_rules & RULE_TAUNT_BUTTON) {
        if (fighting(1u << i)) {
            // In a fight the first start button becomes the taunt and the second becomes Start.
            // The Start bit that game_pad_buttons set has to go first, or one press would both
            // taunt and start.
            buttons &= uint16_t(~GAME_START);
            if (word & WORD_START) buttons |= GAME_TAUNT;
            if (word & WORD_SECOND_START) buttons |= GAME_START;
        } else if (word & WORD_SECOND_START) {
            buttons |= GAME_START;
        }
    }
    const uint16_t before = record->held_before;
    record->held = buttons;
    // Edges are taken after the start buttons are remapped, so a taunt gets its own press and
    // release.
    record->pressed = uint16_t(buttons & ~before);
    record->released = uint16_t(~buttons & before);
}

void game_pads_update(void) {
    for (uint32_t i = 0; i < PORTS; ++i) {
        // The last two ports are not read; they are marked unconnected each time.
        if (i >= PLAYER_PADS) {
            PadPort* p = port(int32_t(i));
            p->was_connected = p->connected;
            p->connected = 0;
            p->six_buttons = 0;
            continue;
        }
        uint32_t word = 0;
        int32_t x = 0, y = 0, six = 0;
        // A failed read is passed on as a null reading, so an unplugged controller releases its
        // buttons.
        if (effects_hooks.host_pad_read(int32_t(i), &word, &x, &y, &six)) {
            const GamePadReading reading = {word, int16_t(x), int16_t(y), six};
            game_pad_port_update(int32_t(i), &reading);
        } else {
            game_pad_port_update(int32_t(i), nullptr);
        }
    }
}

int game_pad_frame(void) {
    GameState* game = game_state();
    ++game->refreshes;
    uint32_t words[2];
    memcpy(words, gmem_frame_words(), sizeof words);
    // The first word counts down and rests at 0; the second counts up without a stop.
    if (words[0] != 0) --words[0];
    ++words[1];
    memcpy(gmem_frame_words(), words, sizeof words);
    game_pads_update();
    return 0;
}

void game_bind_pads(void) {
    for (int32_t side = 0; side < 2; ++side)
        view(reinterpret_cast<Fighter*>(gmem_fighter(side)))->console_pad = pad(side);
    // The mapping reads pads 0 and 1 and fills pads 4 and 5. Fighters therefore get the raw pad as
    // console_pad and the one with their layout applied as pad.
    pad_map_buttons(0);
    pad_map_buttons(1);
    for (int32_t side = 0; side < 2; ++side)
        view(reinterpret_cast<Fighter*>(gmem_fighter(side)))->pad = pad(side + int32_t(ASSIGNED_PAD));
    if (game_state()->play_mode == 3) effects_hooks.training_pad_step();
}

void game_clear_assigned_pads(void) {
    // As pad_map_buttons takes its previous state from held, a button still down at the next
    // mapping counts as newly pressed.
    pad(ASSIGNED_PAD)->held = 0;
    pad(ASSIGNED_PAD + 1)->held = 0;
}

int matchobj_pad_extra(int32_t side) {
    return matchobj_pad_extras[side & 1];
}

void pad_clear_button_bits(int32_t i) {
    if (i < 0 || i >= int32_t(PLAYER_PADS)) return;
    memset(gmem_pad_button_bits(i), 0, PAD_BITS_RECORD);
}

void pad_map_buttons(int32_t i) {
    if (i < 0 || i >= int32_t(PLAYER_PADS)) {
        static int logged;
        if (!logged++) log_line("pads: no player pad %d to map", int(i));
        return;
    }
    // The raw pad must have been updated for the frame before this runs; the mapping works on its
    // held buttons and makes its own edges.
    const uint16_t held = pad(i)->held;
    uint16_t bits[ATTACK_BUTTONS];
    for (uint32_t k = 0; k < ATTACK_BUTTONS; ++k)
        bits[k] = uint16_t(held & LAYOUT_BUTTONS[k]);
    uint8_t* record = gmem_pad_button_bits(i);
    memcpy(record, bits, sizeof bits);
    // The record's last 4 bytes are cleared too, so nothing old is left behind the six words.
    memset(record + sizeof bits, 0, PAD_BITS_RECORD - sizeof bits);

    uint16_t layout[ATTACK_BUTTONS];
    memcpy(layout, gmem_settings() + LAYOUT_ROWS + LAYOUT_ROW_BYTES * uint32_t(i), sizeof layout);
    uint16_t buttons = 0;
    for (uint32_t k = 0; k < ATTACK_BUTTONS; ++k) {
        if (!bits[k]) continue;
        if (layout[k] < PAD_LAYOUTS) {
            // Masks are joined, so several buttons may share one and a single button may give
            // three attacks: with layout[0] = 7, holding 0x0100 gives 0x0070.
            buttons |= pad_button_masks[layout[k]];
        } else {
            static int logged;
            if (!logged++) log_line("pads: no button layout %u; the button gives nothing", layout[k]);
        }
    }
    // Start and the directions pass whatever the layout says, and the taunt just under its rule.
    // Raw attack bits are left out, or a remapped button would also give its old attack.
    const uint16_t keep =
        uint16_t(GAME_START | GAME_DIRECTIONS | ((port_rules & RULE_TAUNT_BUTTON) ? GAME_TAUNT : 0));
    buttons |= uint16_t(held & keep);
    Pad* assigned = pad(i + int32_t(ASSIGNED_PAD));
    // Edges come from the mapped word, not the raw one, so two buttons mapped to the same attack
    // make one press while they overlap.
    const uint16_t old = assigned->held;
    assigned->held_before = old;
    assigned->held = buttons;
    assigned->pressed = uint16_t(buttons & ~old);
    assigned->released = uint16_t(old & ~buttons);
}
