// The super-move flash: the pieces of kind 64 that grow round a fighter while the game holds
// for a super move (Fighter.super_flash), the flash of a custom combo's start, and the
// after-image tint.
#include "game/effects/effect_common.h"
#include "game/effects/effects.h"
#include "game/effects/stage.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "base/log.h"
#include "sound/gsnd_fighter.h"
#include <stddef.h>
#include <string.h>

namespace {

// Builds and runs short-lived picture objects whose size, brightness and turn follow key curves
// chosen by the object's number. The entry functions decide which numbers to make, and
// effect_flash_piece sets each piece beside its parent. From then on flash_routine drives it: it
// reads the curves from ROWS, advances timer, then lets own_step apply the rules of that number.
// Life is kept in substate (0 new, 1 running, 2 to be freed) and, for delayed numbers, in stage (0
// set up, 1 waiting, 2 playing). A piece also depends on the fighters' super_flash: once neither
// has it set, its next run frees it.
enum : uint32_t {
    FLASH_KIND = 64,
    FLASH_NUMBERS = 10,
    OBJECT_BYTES = 400, // an Object's record: Fighter places past it are not the work's own
    SHOT_BYTES = 0x1F0,
    SHOTS = 32,
};

// The flash piece table: picture, life, the x and y scale curves and the brightness curve.
struct FlashRow {
    uint16_t picture;
    int16_t life;
    // A key pairs a value in sixteenths with a time in runs, so {24, 0}, {48, 15} takes a scale
    // from 1.5 to 3.0. The counts nx, ny and nb must match the keys filled in, since unused places
    // hold zeros.
    EffectKey x[3], y[3], brightness[4];
    uint8_t nx, ny, nb;
};
const FlashRow ROWS[FLASH_NUMBERS] = {
    {134, 15, {{24, 0}, {48, 15}}, {{24, 0}, {48, 15}}, {{16, 0}, {0, 15}}, 2, 2, 2},
    {147, 60, {{48, 0}, {24, 30}, {24, 60}}, {{48, 0}, {24, 30}, {24, 60}}, {{16, 0}, {16, 60}}, 3, 3, 2},
    {148, 10, {{24, 0}, {144, 20}}, {{24, 0}, {144, 20}}, {{16, 15}, {0, 20}}, 2, 2, 2},
    {140, 30, {{24, 0}, {96, 15}, {96, 30}}, {{57, 0}, {57, 15}, {0, 30}}, {{16, 0}, {16, 60}}, 3, 3, 2},
    {139, 30, {{124, 0}, {14, 30}}, {{124, 0}, {14, 30}}, {{0, 0}, {16, 7}, {16, 30}}, 2, 2, 3},
    {132, 16, {{96, 0}, {0, 16}}, {{96, 0}, {0, 16}}, {{16, 0}, {16, 16}}, 2, 2, 2},
    {147, 14, {{0, 0}, {48, 14}}, {{0, 0}, {48, 14}}, {{16, 0}, {16, 12}, {0, 14}}, 2, 2, 3},
    {134, 16, {{24, 0}, {240, 16}}, {{24, 0}, {240, 16}}, {{16, 0}, {16, 12}, {0, 16}}, 2, 2, 3},
    {202, 15, {{96, 0}, {12, 15}}, {{96, 0}, {12, 15}}, {{0, 0}, {16, 4}, {16, 15}}, 2, 2, 3},
    {139,
     30,
     {{163, 0}, {86, 20}, {12, 30}},
     {{163, 0}, {86, 20}, {12, 30}},
     {{0, 0}, {16, 7}, {16, 20}, {0, 30}},
     3,
     3,
     4},
};
// Starting turns of number 3 by piece_index, with 65536 to a full turn, so 0x8000 is half a turn.
const uint32_t BASE_TURNS[6] = {0xC001, 0x1555, 0x6AAB, 0xD556, 0x2AAB, 0x8000};
// Effect_turn_16 makes 4 into 4551, or 25 degrees. The two rows run opposite ways, one for pieces
// 0 to 2 and one for the rest.
const EffectKey SWAY[2][2] = {{{0, 0}, {4, 30}}, {{4, 0}, {0, 30}}};
const EffectKey TURN[2][2] = {{{0, 0}, {57, 40}}, {{57, 0}, {0, 40}}};
const int16_t LONG_DELAYS[8] = {0, 8, 16, 24, 32, 30, 35, 40}; // numbers 4 and 9

// Gives the runs a piece waits in stage 1. Staggering by piece_index makes the pieces of one
// number start in turn: number 0 waits 0, 6, 12 and 18.
int16_t delay_of(const ObjectView* o) {
    const uint8_t v = o->piece_index;
    switch (o->number) {
    case 0:
        return int16_t(v < 4 ? 6 * v : 0);
    case 7:
        return 16;
    case 8:
        return int16_t(v < 4 ? 8 * v : 0);
    case 3:
        return 5;
    default:
        return v < 8 ? LONG_DELAYS[v] : 0;
    }
}

int either_holds(void) {
    return view(reinterpret_cast<Fighter*>(gmem_fighter(0)))->super_flash ||
           view(reinterpret_cast<Fighter*>(gmem_fighter(1)))->super_flash;
}

// Stage 1 of a delayed number: 1 on the run the delay ends.
int delay_step(ObjectView* o) {
    // The routine has already advanced timer on this run; putting it back to 0 keeps the curves at
    // their start until the wait is over.
    o->timer = 0;
    // A delay of 5 waits through five runs, as second_timer falls to 0, and the sixth run starts
    // the piece.
    if (--o->second_timer >= 0) return 0;
    o->active = 1;
    o->stage = 2;
    return 1;
}

void own_step(ObjectView* o, const FlashRow& row) {
    const int32_t n = o->number;
    const uint8_t parent_faces_right = o->parent ? work_byte(o->parent, WORK_FACES_RIGHT) : 0;
    switch (n) {
    case 1:
        // Number 1 has no end of its own: its curve time runs 0 to 59 and begins again, and the
        // piece lasts until super_flash is clear on both fighters. The added 1024 makes a full
        // turn in 64 runs.
        if (o->timer >= row.life) o->timer = 0;
        o->effect_turn = (o->effect_turn + 1024) & 0xFFFFu;
        return;
    case 2:
    case 5:
    case 6:
        // Timer is already advanced here, so a life of 10 plays curve times 0 to 10. Substate 2
        // leaves the freeing to the next run, so nothing later in this run touches a freed object.
        if (o->timer > row.life) o->substate = 2;
        return;
    case 3:
        if (o->stage == 0) {
            o->second_timer = delay_of(o);
            o->effect_turn = o->piece_index < 6 ? BASE_TURNS[o->piece_index] : 0;
            o->active = 0;
            o->stage = 1;
        } else if (o->stage == 1) {
            delay_step(o);
        } else {
            const int32_t half = o->piece_index < 3 ? 0 : 1;
            const uint32_t base = o->piece_index < 6 ? BASE_TURNS[o->piece_index] : 0;
            // Timer - 1 is the time the scale and brightness were read at on this run, which keeps
            // the turn in step with them.
            const int32_t s = stage_key_track(reinterpret_cast<const int16_t*>(SWAY[half]), o->timer - 1, 2);
            o->effect_turn = (base + effect_turn_16(s)) & 0xFFFFu;
            // Cycles through four neighbouring pictures, 140 to 143 for number 3.
            effect_set_picture(o, uint32_t(o->base_model + (o->timer & 3)));
            if (o->timer > row.life) o->substate = 2;
        }
        return;
    default: // the delayed numbers 0, 4, 7, 8, 9
        if (o->stage == 0) {
            o->active = 0;
            o->second_timer = delay_of(o);
            if (n == 4 || n == 9) {
                o->effect_turn = 0;
                o->draw_group = 5;
            }
            if (n == 8) o->effect_turn = 0;
            o->stage = 1;
        } else if (o->stage == 1) {
            delay_step(o);
        } else {
            if (n == 4 || n == 9) {
                if (parent_faces_right) {
                    o->draw_flags |= DRAW_TURN_Y;
                    o->rotation[1] = 180.0f;
                }
                // A parent facing right takes the track backwards, from 57 to 0 instead of 0 to
                // 57, to go with the half turn about y set above.
                const int32_t t = stage_key_track(
                    reinterpret_cast<const int16_t*>(TURN[parent_faces_right ? 1 : 0]), o->timer - 1, 2);
                o->effect_turn = effect_turn_16(t);
            }
            if (o->timer > row.life) o->substate = 2;
        }
        return;
    }
}

void flash_routine(Object* object, uint32_t) {
    static int logged;
    ObjectView* o = view(object);
    // The range test on number must come before ROWS is indexed below.
    if (!either_holds() || o->substate >= 2 || o->number >= FLASH_NUMBERS) {
        if (o->number >= FLASH_NUMBERS && !logged++)
            log_line("effects: a flash piece of number %u; freed", o->number);
        obj_free(object);
        return;
    }
    const FlashRow& row = ROWS[o->number];
    if (o->substate == 0) {
        o->timer = 0;
        o->substate = 1;
        // Delayed numbers have this undone by stage 0 of own_step later in the same run, so they
        // stay inactive through their wait.
        o->active = 1;
        o->base_model = uint8_t(row.picture);
        effect_set_picture(o, row.picture);
    }
    // The curves are read before timer advances, so the first run shows time 0.
    o->scale[0] = effect_keys_value(row.x, row.nx, o->timer);
    o->scale[1] = effect_keys_value(row.y, row.ny, o->timer);
    effect_set_brightness(o, effect_keys_value(row.brightness, row.nb, o->timer));
    ++o->timer;
    own_step(o, row);
}

// The bytes of the work's own record: a fighter's whole, a shot's or an Object's.
size_t record_bytes(const void* work) {
    if (work_is_fighter(work)) return sizeof(FighterView);
    const uint8_t* first = gmem_shot(0);
    const uint8_t* p = static_cast<const uint8_t*>(work);
    // Shots lie in one block of SHOTS records, so the address alone tells a shot from an Object.
    if (p >= first && p < first + SHOTS * SHOT_BYTES) return SHOT_BYTES;
    return OBJECT_BYTES;
}

// The fighter fields a super's start reads and clears, at their Fighter places; a shot's or an
// Object's record ends before some of them, which then read as 0 and are not written.
struct StartFields {
    uint8_t* connected;
    int8_t* contact;
    int8_t groove;
    uint8_t strength;
};
StartFields start_fields(Fighter* work) {
    FighterView* f = view(work);
    const size_t n = record_bytes(work);
    StartFields s{nullptr, nullptr, 0, 0};
    // Each field is tested by its own offset, because a shorter record may hold some and not
    // others. Groove and strength are copied as values; a missing groove of 0 leads flash_pieces
    // to its ordinary branch.
    if (offsetof(FighterView, connected) < n) s.connected = &f->connected;
    if (offsetof(FighterView, contact) < n) s.contact = &f->contact;
    if (offsetof(FighterView, groove) < n) s.groove = f->groove;
    if (offsetof(FighterView, attack_strength) < n) s.strength = f->attack_strength;
    return s;
}

void flash_pieces(Fighter* parent, int32_t dx, int32_t dy, const StartFields& s) {
    if (s.connected) *s.connected = 0;
    if (s.contact) *s.contact = 0;
    for (int32_t v = 0; v < 4; ++v)
        effect_flash_piece(parent, dx, dy, 0, v);
    effect_flash_piece(parent, dx, dy, 1, 0);
    // Grooves 3 to 5 make 13 pieces in all with a strength and 7 without. Other grooves make 6,
    // plus 3 at strength 1 or 6 at strength 2.
    if (s.groove >= 3 && s.groove <= 5) {
        if (s.strength != 0) {
            for (int32_t v = 0; v < 4; ++v) {
                effect_flash_piece(parent, dx, dy, 9, v);
                effect_flash_piece(parent, dx, dy, 8, v);
            }
        } else {
            effect_flash_piece(parent, dx, dy, 4, 0);
            effect_flash_piece(parent, dx, dy, 8, 0);
        }
    } else {
        effect_flash_piece(parent, dx, dy, 2, 0);
        const int32_t extra = s.strength == 1 ? 3 : s.strength == 2 ? 6 : 0;
        for (int32_t v = 0; v < extra; ++v)
            effect_flash_piece(parent, dx, dy, 3, v);
    }
    gsnd_common96_97(parent);
}

} // namespace

void effect_flash_piece(Fighter* parent, int32_t dx, int32_t dy, int32_t number, int32_t piece_index) {
    ObjectView* o = effect_new(parent, FLASH_KIND, EFFECT_LIST);
    if (!o) return;
    const FighterView* p = view(parent);
    o->active = 0;
    o->number = uint8_t(number);
    o->piece_index = uint8_t(piece_index);
    o->draw_group = 0;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(p);
    // Starting two bytes before the whole part brings the 16-bit fraction along;
    // effect_place_mirrored then writes the whole parts with the offset.
    memcpy(&o->place_x, bytes + WORK_WHOLE_X - 2, 4);
    memcpy(&o->place_y, bytes + WORK_WHOLE_Y - 2, 4);
    o->depth_fixed = p->depth_fixed;
    effect_place_mirrored(o, parent, dx, dy);
    o->scale[0] = o->scale[1] = o->scale[2] = 1.0f;
    o->faces_right = work_byte(parent, WORK_FACES_RIGHT);
    o->effect_turn = 0;
    o->draw_flags = 0x440;
    effect_set_white(o);
    o->blend_source = BLEND_SOURCE_ALPHA;
    o->blend_destination = BLEND_ONE;
}

void effect_super_flash(Fighter* fighter, int32_t dx, int32_t dy) {
    flash_pieces(fighter, dx, dy, start_fields(fighter));
    const FighterView* f = view(fighter);
    // After-images are left out while custom combo time remains or when cancel_kind is 1.
    if (f->custom_combo_time == 0 && f->cancel_kind != 1) effect_after_images(fighter, 0);
}

void effect_super_flash_object(Fighter* work, int32_t dx, int32_t dy) {
    // Works for shots and Objects too, so it reads no fighter field beyond those start_fields has
    // checked against the record's length.
    flash_pieces(work, dx, dy, start_fields(work));
}

void effect_custom_combo_flash(Fighter* parent, int32_t dx, int32_t dy) {
    effect_flash_piece(parent, dx, dy, 5, 0);
    effect_flash_piece(parent, dx, dy, 6, 0);
    // Number 7 waits 16 runs and becomes active on its 18th, the same run on which number 5, with
    // a life of 16, is freed.
    effect_flash_piece(parent, dx, dy, 7, 0);
    gsnd_own64(parent);
    gsnd_common98(parent);
}

void effect_after_image_tint(Object* object, uint32_t colour) {
    ObjectView* o = view(object);
    o->draw_flags |= DRAW_TINT;
    // The colour is packed 0xRRGGBB and colour[0] is left alone: 0xFF8000 gives 1.0, about 0.5 and
    // 0.
    o->colour[1] = float((colour >> 16) & 0xFF) / 255.0f;
    o->colour[2] = float((colour >> 8) & 0xFF) / 255.0f;
    o->colour[3] = float(colour & 0xFF) / 255.0f;
}

void effect_install_flash_kind(void) {
    ObjectKindTable[FLASH_KIND] = flash_routine;
}
