// The battle HUD's objects. Each piece is an Object whose routine picks a picture of the loaded
// system picture table and sets its fill (a texture scroll or an x scale), blink and place every
// frame from the fighter record it names (Object.namer). Layout and pictures come from
// match_hud_data; pictures come in pairs, the second for side 1.
#include "game/effects/hud_objects.h"
#include "game/effects/effect_common.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/matchobj.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "runtime/gmem_ref.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/log.h"
#include "base/run_words.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

// match_hud_data's parts (byte offsets).
enum : uint32_t {
    // Byte offsets into one packed table, so neighbouring parts bound each other. The 15 places of
    // 12 bytes from 452 end at 632, where the counters' 8 places begin; a further entry in one
    // part would read the next.
    AT_FRAME_PICTURES = 0, // 6 bytes
    AT_SCALE = 8,          // 3 floats; also the guard warning's first colour
    AT_DARK = 20,          // 3 floats: the guard warning's second colour
    AT_END_PICTURES = 32,  // i16 by side x 2 + piece
    AT_GAUGE_FRAMES = 40,  // i16 by groove x 8 + side x 4 + i
    AT_GAUGE_LISTS = 232,  // host pointers by groove
    AT_GAUGE_COUNTS = 280, // bytes by groove
    AT_SEGMENT_X = 336,    // 3 floats
    AT_SEGMENT_FROM = 348, // 3 i16
    AT_LAMP_X = 356,       // floats by side x 3 + lamp
    AT_SPARK_X = 380,      // floats by side x 3 + spark
    AT_GROOVE_MARKS = 410, // i16 by groove x 2 + side
    AT_PLACES = 452,       // 12-byte places: the clock's 3 digits, then the score's 12 pieces
    AT_COUNTER_PLACES = 632,
    AT_MINUS_PLACES = 728, // by the blank digit before the number (3: none)
    AT_POPUP_PLACES = 788, // by display kind
    AT_WIN_MARK_X = 824,   // floats by mark x 2 + side
    AT_TENTH_FRAMES = 848, // i16 by clock speed
    WIN_MARK_ROWS = 3,     // the marks the rows before AT_TENTH_FRAMES hold
    GAUGE_ENTRY_BYTES = 4,
};

enum : int32_t {
    BAR_LIST = 5,
    GAUGE_LIST = 6,
    ROUND_LIST = 6,
    SCORE_LIST = 5, // before list 6, so that a clock penalty's award reaches the pop-ups
    GROOVES = 6,
    NO_GROOVE = 0xFF,
    FRAME_PIECES = 6,
    BAR_PIECES = 5,
    END_PIECE = 4,
    POPUP_KINDS = 3,
    ENDLESS_LIMIT = 3,
    TRAINING = 3,
    SCORE_DIGITS = 7,
    ALWAYS_SHOWN = 4, // the score's last four digits show even as zeros
    PENALTY_FROM = 90,
    PENALTY = -500,
    PENALTY_AWARD = 2,
    GUARD_WARNING = 17,
    SINGLE = 1,
    TEAM = 2,
    GAUGE_KINDS = 12,
    // Animation lengths below are in frames, advanced once per run of the piece that uses them.
    FLICKER_FRAMES = 40,
    LAMP_HALF = 17,
    SPARK_WAIT = 12,
    SPARK_GROWTH = 5,
    SPARK_CYCLE = 34,
    FLAME_WAIT = 8,
    FLAME_FRAMES = 4,
    FLAMES = 6,
    GROW_FRAMES = 8,
    PULSE_TURN = 60,
    MAX_MODE_5_FRAMES = 1080,
    SOUND_MIDDLE = 8,
};

// Draw flags set here.
enum : uint32_t {
    PLACED = 0x1,
    SCALED = 0x10,
    TINTED = 0x400,
    SCROLLED = 0x4000,
    BAR_FLAGS = PLACED | TINTED,
};

const float RED[3] = {1.0f, 0.1875f, 0.0f};
const float WHITE[3] = {1.0f, 1.0f, 1.0f};

// One entry for each sort of failure, used as an index into logged; FAULTS has to stay last
// because it sizes that array.
enum Fault {
    F_FIGHTER,
    F_FRAME,
    F_BAR,
    F_GROOVE,
    F_GAUGE_KIND,
    F_GAUGE_LIST,
    F_PICTURE,
    F_POPUP,
    F_PIECE,
    F_WIN_MARK,
    FAULTS
};
int logged[FAULTS];

// Only the first failure of a sort is written, so a piece failing on every frame cannot flood the
// log. Callers sharing a sort silence each other: a bad score piece logged first hides a later bad
// counter piece. The text must take exactly one int.
void fault(Fault f, const char* text, int value) {
    if (logged[f]++) return;
    log_line(text, value);
}

// ---- match_hud_data.

const uint8_t* data(uint32_t at, uint32_t n) {
    // The sum is made in 64 bits so that a large offset cannot wrap past the size check. Null
    // means a missing or too short table; the readers below turn that into 0.
    const uint8_t* table = game_table_match_hud_data();
    if (!table || game_table_size(table) < uint64_t(at) + n) return nullptr;
    return table + at;
}
uint8_t data_u8(uint32_t at) {
    const uint8_t* p = data(at, 1);
    return p ? *p : 0;
}
int16_t data_i16(uint32_t at) {
    const uint8_t* p = data(at, 2);
    return p ? effect_i16(p) : 0;
}
float data_f32(uint32_t at) {
    const uint8_t* p = data(at, 4);
    return p ? effect_f32(p) : 0.0f;
}
void data_place(uint32_t at, float out[3]) {
    for (uint32_t k = 0; k < 3; ++k)
        out[k] = data_f32(at + 4 * k);
}

GameStateView* game(void) {
    return view(game_state());
}

// ---- Objects and fighters.

// The fighter an object names, or null (logged once) when its namer is not a fighter record.
FighterView* fighter_of(const ObjectView* o) {
    if (!work_is_fighter(o->namer)) {
        fault(F_FIGHTER, "hud: a HUD object of kind %d names no fighter; it shows nothing", int(o->routine));
        return nullptr;
    }
    return view(static_cast<Fighter*>(o->namer));
}

// Folds any nonzero side into 1, because the result is used as a table index and a multiplier.
int side_of(const FighterView* f) {
    return f->side ? 1 : 0;
}

// A picture of the pair: the first for side 0, the second (first + step) for side 1.
int32_t paired(int32_t first, int32_t step, const FighterView* f) {
    return first + (side_of(f) ? step : 0);
}

// Links at the end of its list, so objects made earlier run earlier; several makers below depend
// on that. Alpha and scale start at 1 and the fighter goes into both namer and parent. Null means
// that no object was free.
ObjectView* make(uint32_t kind, int list, const void* fighter) {
    Object* made = obj_alloc(nullptr, list, LINK_END);
    if (!made) return nullptr;
    ObjectView* o = view(made);
    o->routine = kind;
    o->namer = const_cast<void*>(fighter);
    o->parent = static_cast<uint8_t*>(const_cast<void*>(fighter));
    o->colour[0] = 1.0f;
    for (float& s : o->scale)
        s = 1.0f;
    return o;
}

// Marks the object active even if the picture was refused; its model is then null.
void show(ObjectView* o, int32_t picture) {
    matchobj_point_picture(reinterpret_cast<Object*>(o), picture);
    o->active = 1;
}
void hide(ObjectView* o) {
    o->active = 0;
}
void show_if(ObjectView* o, int shown, int32_t picture) {
    if (shown)
        show(o, picture);
    else
        hide(o);
}

// Leaves colour[0], the alpha, as it was and sets the three after it.
void tint(ObjectView* o, const float rgb[3]) {
    o->draw_flags |= TINTED;
    memcpy(&o->colour[1], rgb, 3 * sizeof(float));
}

void set_place(ObjectView* o, uint32_t at) {
    float p[3];
    data_place(at, p);
    o->x = p[0];
    o->y = p[1];
    o->z = p[2];
    o->draw_flags |= PLACED;
}

void table_scale(ObjectView* o) {
    for (uint32_t k = 0; k < 3; ++k)
        o->scale[k] = data_f32(AT_SCALE + 4 * k);
}

// Keeps a fill from drawing backwards below 0 or past its frame above 1.
float within_one(float v) {
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// The bar's empty share as a texture offset: (1 - value / full) x 0.5 (full at 0 reads empty).
float bar_offset(int32_t value, int32_t full) {
    // A value of 300 out of 1200 gives (1 - 0.25) x 0.5 = 0.375. The value is not clamped, so one
    // above full gives a negative offset.
    const float fraction = full > 0 ? float(value) / float(full) : 0.0f;
    return (1.0f - fraction) * 0.5f;
}

int either_super_flash(void) {
    for (int side = 0; side < 2; ++side)
        if (view(reinterpret_cast<Fighter*>(gmem_fighter(side)))->super_flash) return 1;
    return 0;
}

// The score record: byte 0 an award waits to be shown, byte 1 its display kind.
uint8_t* score_record(void) {
    return gmem_score_values();
}

// ---- Kind 10: the frame.

void frame_piece(Object* object, uint32_t) {
    // The picture number is a byte from the table, read again on each run. Piece 4 alone is given
    // a place, slightly off the plane of the others.
    ObjectView* o = view(object);
    if (o->number >= FRAME_PIECES) {
        fault(F_FRAME, "hud: frame piece %d is not a piece; nothing shown", o->number);
        hide(o);
        return;
    }
    show(o, data_u8(AT_FRAME_PICTURES + o->number));
    if (o->number == 4) {
        o->draw_flags |= PLACED;
        o->z = -0.1f;
    }
}

// ---- Kind 11: the life bar, its damage trail, the guard bar, its warning and the end pieces.

void life_bar(ObjectView* o, FighterView* f) {
    // Picture and scroll flag are set on the first run only; later runs change the scroll.
    if (o->substate == 0) {
        o->substate = 1;
        o->draw_flags |= SCROLLED;
        show(o, side_of(f) * 4);
    }
    o->active = 1;
    o->scroll_u = bar_offset(f->health, f->max_health);
    const float fraction = f->max_health > 0 ? float(f->health) / float(f->max_health) : 0.0f;
    // The vertical scroll selects a band of the texture by the share of health left: above three
    // quarters 0, above half -0.005, above a quarter -0.01, else -0.015. A share of exactly 0.75
    // already falls into the second band.
    o->scroll_v = fraction > 0.75f ? 0.0f : fraction > 0.5f ? -0.005f : fraction > 0.25f ? -0.01f : -0.015f;
    if (f->groove == 3 && f->health <= int32_t(f->danger_health)) {
        // The shimmer: a counter (timer) runs 0 to 6 and back (stage: the direction).
        if (o->stage == 0) {
            if (++o->timer >= 6) o->stage = 1;
        } else if (--o->timer <= 0) {
            o->stage = 0;
        }
        // Replaces the band chosen above. Timer 0 gives 0.006 and timer 6 gives -0.012, and a full
        // swing there and back takes 12 frames.
        o->scroll_v = 0.006f - float(o->timer) * 0.003f;
    }
}

// Draws the trail, then moves it towards the health by up to 50 a frame. With health at 700, 820
// goes to 770, 720 and then 700. Health that rises is followed at once. The routine writes the
// fighter's health_shown, so a second trail for the same fighter would double the speed.
void damage_trail(ObjectView* o, FighterView* f) {
    if (o->substate == 0) {
        o->substate = 1;
        o->draw_flags |= SCROLLED;
        // Looked at on the first run only, so a switch changed later leaves an existing trail as
        // it is.
        if (port_switches & SWITCH_TRAIL_TINT) {
            const float grey[3] = {0.75f, 0.75f, 0.75f};
            tint(o, grey);
        }
        show(o, side_of(f) * 4 + 1);
    }
    o->active = 1;
    o->scroll_u = bar_offset(f->health_shown, f->max_health);
    if (f->health_shown - 50 > f->health)
        f->health_shown = int16_t(f->health_shown - 50);
    else
        f->health_shown = f->health;
}

void guard_bar(ObjectView* o, FighterView* f) {
    if (o->substate == 0) {
        o->substate = 1;
        o->draw_flags |= SCROLLED;
        show(o, side_of(f) * 4 + 10);
    }
    o->active = 1;
    // The meter is read as a signed byte; a value below zero draws an empty bar.
    const int32_t guard = int8_t(f->guard_meter) < 0 ? 0 : int8_t(f->guard_meter);
    o->scroll_u = bar_offset(guard, f->guard_meter_max);
}

void guard_warning(ObjectView* o, FighterView* f) {
    matchobj_point_picture(reinterpret_cast<Object*>(o), side_of(f) * 4 + 11);
    o->draw_flags |= TINTED;
    // Shown while the signed meter is under 17, negative values included.
    o->active = int8_t(f->guard_meter) < GUARD_WARNING;
    // Bit 2 of the refresh count changes every 4 refreshes, so the warning alternates between its
    // two colours at that pace.
    const uint32_t at = (game()->refreshes & 4) ? AT_DARK : AT_SCALE;
    for (uint32_t k = 0; k < 3; ++k)
        o->colour[1 + k] = data_f32(at + 4 * k);
}

void end_piece(ObjectView* o, FighterView* f) {
    if (o->substate == 0) {
        o->substate = 1;
        tint(o, WHITE);
    }
    show(o, data_i16(AT_END_PICTURES + 2 * (side_of(f) * 2 + (o->item & 1))));
    // In substate 2 the timer runs 0 to 7: white for the first four frames, red for the next four.
    if (o->substate == 2) {
        tint(o, (o->timer / 4) & 1 ? RED : WHITE);
        o->timer = int16_t((o->timer + 1) & 7);
    }
}

// Object.kind selects the part, matching the numbers given in hud_make_fighter_bars. Without a
// fighter the piece is hidden but kept, and it is looked at again on the next frame.
void bar_piece(Object* object, uint32_t) {
    ObjectView* o = view(object);
    FighterView* f = fighter_of(o);
    if (!f) return hide(o);
    switch (o->kind) {
    case 0:
        return life_bar(o, f);
    case 1:
        return damage_trail(o, f);
    case 2:
        return guard_bar(o, f);
    case 3:
        return guard_warning(o, f);
    case END_PIECE:
        return end_piece(o, f);
    default:
        fault(F_BAR, "hud: bar piece %d is not a piece; nothing shown", o->kind);
        return hide(o);
    }
}

// ---- Kind 13: the gauge maker (its first frame makes the groove's pieces, then it goes).

// The gauge list of a groove (4-byte entries), null when the table gives none inside the data.
const uint8_t* gauge_list(int32_t groove, uint32_t* count) {
    *count = data_u8(AT_GAUGE_COUNTS + groove);
    // The entry is an 8-byte host pointer, copied out with memcpy because the table promises no
    // alignment.
    const uint8_t* p = data(AT_GAUGE_LISTS + 8 * groove, 8);
    if (!p) return nullptr;
    const uint8_t* list;
    memcpy(&list, p, sizeof list);
    if (*count == 0) return nullptr;
    const uint64_t n = uint64_t(*count) * GAUGE_ENTRY_BYTES;
    // The pointer comes from data, so the whole list must lie inside game memory or a game table
    // before it is handed on. The length check covers all entries, which lets the caller index up
    // to count without further tests.
    if (!list || !(gmem_holds_data(list, n) || game_table_room(list) >= n)) {
        fault(F_GAUGE_LIST, "hud: groove %d's gauge list is not in the game's data; no gauge pieces", groove);
        return nullptr;
    }
    return list;
}

// Passes on the fighter, side, character and groove. Number, draw flags and picture are left to
// the caller.
ObjectView* copy_of_maker(uint32_t kind, const ObjectView* maker) {
    ObjectView* o = make(kind, GAUGE_LIST, maker->namer);
    if (!o) return nullptr;
    o->item = maker->item;
    o->character = maker->character;
    o->base_model = maker->base_model;
    return o;
}

void gauge_maker(Object* object, uint32_t) {
    ObjectView* m = view(object);
    // The round's set-up makes the maker before the fighter's first frame gives it its groove,
    // so the groove is the fighter's own when the maker runs.
    if (work_is_fighter(m->namer)) m->base_model = uint8_t(view(static_cast<Fighter*>(m->namer))->groove);
    const uint8_t groove = m->base_model;
    if (groove != NO_GROOVE && groove >= GROOVES)
        fault(F_GROOVE, "hud: groove %d has no gauge; none made", groove);
    // NO_GROOVE gets here without a log line and makes no pieces, since it means a fighter without
    // a gauge. A maker without a fighter does the same.
    if (groove < GROOVES && work_is_fighter(m->namer)) {
        const int side = m->item ? 1 : 0;
        if (ObjectView* mark = copy_of_maker(HUD_GROOVE_MARK_KIND, m)) mark->number = m->number;
        for (int i = 0; i < 4; ++i) {
            // Groove 2, side 1, frame 3 is entry 2 x 8 + 4 + 3 = 23, at byte 40 + 46 = 86. A zero
            // entry means there is no frame in that slot.
            const int16_t picture = data_i16(AT_GAUGE_FRAMES + 2 * (groove * 8 + side * 4 + i));
            if (!picture) continue;
            ObjectView* frame = copy_of_maker(HUD_GAUGE_FRAME_KIND, m);
            if (!frame) break;
            frame->number = uint8_t(i);
            // Set here because the routine of this kind is still, which does nothing.
            show(frame, picture);
        }
        uint32_t count = 0;
        const uint8_t* list = gauge_list(groove, &count);
        for (uint32_t e = 0; list && e < count; ++e) {
            const uint8_t* entry = list + GAUGE_ENTRY_BYTES * e;
            // An unknown kind skips one entry and the list goes on; a failed allocation ends the
            // list, as the next would most likely fail too.
            if (entry[0] >= GAUGE_KINDS) {
                fault(F_GAUGE_KIND, "hud: gauge piece kind %d is not a kind; not made", entry[0]);
                continue;
            }
            ObjectView* piece = copy_of_maker(HUD_GAUGE_FIRST_KIND + entry[0], m);
            if (!piece) break;
            piece->number = entry[1];
            // Bytes 2 and 3 are the draw flags, low byte first. Byte 0 is the kind counted from
            // HUD_GAUGE_FIRST_KIND and byte 1 the piece's number.
            piece->draw_flags = uint16_t(entry[2] | entry[3] << 8);
            // Most gauge routines write the x scale alone, so their y and z scales stay what is
            // set here.
            table_scale(piece);
        }
    }
    // Reached on every path, so a maker runs once whether or not it made anything.
    obj_free(object);
}

// ---- Kind 15: the groove mark.

void groove_mark(Object* object, uint32_t) {
    ObjectView* o = view(object);
    FighterView* f = fighter_of(o);
    if (!f) return hide(o);
    // Read from the fighter again each frame, so the mark follows a change of groove. NO_GROOVE
    // removes the mark for good, while an unknown groove merely hides it.
    const uint8_t groove = uint8_t(f->groove);
    if (groove == NO_GROOVE) return obj_free(object);
    if (groove >= GROOVES) {
        fault(F_GROOVE, "hud: groove %d has no mark; none shown", groove);
        return hide(o);
    }
    show(o, data_i16(AT_GROOVE_MARKS + 2 * (groove * 2 + side_of(f))));
}

// ---- Kind 16: a clock digit.

void clock_digit(Object* object, uint32_t) {
    ObjectView* o = view(object);
    GameStateView* g = game();
    tint(o, g->round_time < 10 ? RED : WHITE);
    // An endless round has one clock piece, which shows this picture instead of digits.
    if (g->time_limit == ENDLESS_LIMIT) return show(o, 196);
    const int32_t t = g->round_time < 0 ? 0 : g->round_time;
    int32_t digit = 0;
    // Tens, then units; a time of 125 would show 2 and 5, the hundreds being dropped.
    if (o->kind == 0)
        digit = t / 10 % 10;
    else if (o->kind == 1)
        digit = t % 10;
    else {
        const int32_t tenth = data_i16(AT_TENTH_FRAMES + 2 * (g->clock_speed & 3));
        // The table value is ten times the frames of one tenth, and taking 1 off moves the change
        // to just after the border. If it were 60, 30 clock frames would give 299 / 60 = 4. A zero
        // entry gives digit 0 instead of a division by zero.
        const int32_t d = tenth > 0 ? (int32_t(g->clock_frames) * 10 - 1) / tenth : 0;
        // The second modulo keeps the digit from 0 to 9 when the quotient is negative: -3 becomes
        // 7.
        digit = (d % 10 + 10) % 10;
    }
    show(o, 40 + digit);
}

// ---- Kinds 17, 20 and 21: what shows an award of the score record; kind 25 clears it.

int award_waits(int32_t* kind) {
    // Leaves the kind unset when it returns 0, so callers read it only after a 1. It does not
    // clear the award, because three pieces have to see the same one in a frame; ratio_mark clears
    // it afterwards.
    const uint8_t* record = score_record();
    if (!record[0]) return 0;
    if (record[1] >= POPUP_KINDS) {
        fault(F_POPUP, "hud: points display kind %d is not a kind; not shown", record[1]);
        return 0;
    }
    *kind = record[1];
    return 1;
}

void points_popup(Object* object, uint32_t) {
    ObjectView* o = view(object);
    int32_t kind;
    if (award_waits(&kind)) {
        o->draw_flags |= SCROLLED;
        show(o, kind == 2 ? 20 : 8);
        o->timer = 16;
        o->scroll_u = 0.0f;
    }
    // The scroll grows by 3/64 a frame to 0.75 after 16 frames, and the 17th puts it back to 0.
    // Timer -1 means at rest. The picture itself stays shown after the sweep.
    if (o->timer >= 0) {
        --o->timer;
        o->scroll_u += 3.0f / 64.0f;
        if (o->timer < 0) o->scroll_u = 0.0f;
    }
}

void award_label(Object* object, uint32_t) {
    ObjectView* o = view(object);
    int32_t kind;
    if (award_waits(&kind)) {
        // A new award of any kind replaces the one shown.
        show(o, 34 + 2 * kind);
        o->timer = 8;
    }
    // Counts in the frame of the award as well, so the label is visible for 8 frames. Holding the
    // timer at -1 keeps it from running down without end while nothing waits.
    if (--o->timer < 0) {
        o->timer = -1;
        hide(o);
    }
}

void award_popup(Object* object, uint32_t) {
    ObjectView* o = view(object);
    int32_t kind;
    if (award_waits(&kind)) {
        show(o, kind == 2 ? 149 : 234);
        // Assigned, not added, so flags from an earlier award are dropped before tint and
        // set_place add theirs.
        o->draw_flags = 0x411;
        const float grey[3] = {0.8f, 0.8f, 0.8f};
        tint(o, grey);
        o->scale[0] = kind == 0 ? 1.4f : 1.0f;
        set_place(o, AT_POPUP_PLACES + 12 * kind);
        // Has to follow set_place, which writes y from the table.
        if (game()->point_panels_lowered) o->y = 64.428f;
        o->timer = 0;
        o->substate = 1;
    }
    if (o->substate != 1) return;
    ++o->timer;
    if (o->timer >= 9) {
        o->substate = 0;
        return hide(o);
    }
    // Width alone pulses: up for three frames, then down for five, and the ninth hides the piece.
    // From 1.0 it reaches 1.15 and ends at 0.9; kind 0 does the same from 1.4.
    o->scale[0] += o->timer <= 3 ? 0.05f : -0.05f;
}

void ratio_mark(Object* object, uint32_t) {
    ObjectView* o = view(object);
    // Comes before the fighter and team tests so that the award is cleared even when the mark is
    // hidden. These objects are made after the pieces that show awards and so run after them; in
    // the other order an award would vanish unseen.
    score_record()[0] = 0;
    FighterView* f = fighter_of(o);
    if (!f || game()->team_mode == TEAM) return hide(o);
    o->draw_flags |= PLACED | SCROLLED;
    show(o, 236);
    o->x = side_of(f) ? 95.85f : -95.85f;
    // One eighth of the texture for each unit: 3 gives 0.375.
    o->scroll_u = float(f->current_ratio_extra) * 0.125f;
}

// ---- Kinds 18 and 19: the score and its pieces.

// The score's seven digits of |points| (most significant first) and how many lead blank: leading
// zeros blank, but the last four always shown.
int score_digits(int32_t points, uint8_t digits[SCORE_DIGITS]) {
    // Negating as unsigned also works for the lowest int32_t, which has no positive counterpart.
    // Digits above the seventh are dropped. For -12345 the digits are 0012345 with 2 blank; for 50
    // they are 0000050, with blank stopped at 3.
    uint32_t magnitude = points < 0 ? 0u - uint32_t(points) : uint32_t(points);
    for (int i = SCORE_DIGITS - 1; i >= 0; --i) {
        digits[i] = uint8_t(magnitude % 10);
        magnitude /= 10;
    }
    int blank = 0;
    while (blank < SCORE_DIGITS - ALWAYS_SHOWN && digits[blank] == 0)
        ++blank;
    return blank;
}

void score_display(Object* object, uint32_t) {
    ObjectView* o = view(object);
    FighterView* f = fighter_of(o);
    if (!f) return;
    GameStateView* g = game();
    // Object.value: the round clock's value last seen; each new lower value below 90 costs.
    if (g->round_time < o->value) {
        // One penalty for each drop seen, even if the clock fell by more than 1. It needs a human
        // player in a normal timed round, with the clock not held and neither fighter in a super
        // flash. The hook is tested last, and a null one means no award.
        if (g->round_time < PENALTY_FROM && !f->computer && !g->rank_switch && g->play_mode != TRAINING &&
            g->time_limit != ENDLESS_LIMIT && g->clock_hold <= 0 && !either_super_flash() &&
            effects_hooks.flow_add_groove_points)
            effects_hooks.flow_add_groove_points(reinterpret_cast<Fighter*>(f), PENALTY, PENALTY_AWARD);
    }
    // Updated even when no penalty was due, so time lost during a flash is not charged later, and
    // a clock set higher for a new round is taken over.
    o->value = g->round_time;
}

void score_piece(Object* object, uint32_t) {
    ObjectView* o = view(object);
    // The parent must lie in game memory before its fields are read; the routine test then makes
    // sure it is a score display and not some other object.
    const ObjectView* display = o->parent && gmem_holds(o->parent, sizeof(ObjectView))
                                    ? view(reinterpret_cast<Object*>(o->parent))
                                    : nullptr;
    if (!display || display->routine != HUD_SCORE_KIND || o->kind >= HUD_SCORE_PIECES) {
        fault(F_PIECE, "hud: score piece %d has no score; nothing shown", o->kind);
        return hide(o);
    }
    // The fighter is taken from the display rather than from the piece, so all pieces show the
    // same score.
    const FighterView* f = fighter_of(display);
    if (!f) return hide(o);
    uint8_t digits[SCORE_DIGITS];
    const int blank = score_digits(f->groove_points, digits);
    const int k = o->kind;
    // The first four digits use the pictures from 21, the last three those from 62. For 12345,
    // piece 2 shows digit 1 as picture 22 and piece 4 digit 3 as picture 65.
    if (k < SCORE_DIGITS) return show_if(o, k >= blank, (k < 4 ? 21 : 62) + digits[k]);
    static const int16_t fixed[4] = {32, 33, 35, 37};
    if (k < 11) return show(o, fixed[k - SCORE_DIGITS]);
    // The minus stands at the place of the blank digit before the number (row 3: none blank).
    set_place(o, AT_MINUS_PLACES + 12 * uint32_t(blank ? blank - 1 : 3));
    show_if(o, f->groove_points < 0, 31);
}

// ---- Kinds 22-24: the training panel, the counters and the win marks.

void training_panel(Object* object, uint32_t) {
    show(view(object), 18);
}

void counter_piece(Object* object, uint32_t) {
    ObjectView* o = view(object);
    FighterView* f = fighter_of(o);
    if (!f || o->number >= HUD_COUNTER_PIECES) {
        if (f) fault(F_PIECE, "hud: counter piece %d is not a piece; nothing shown", o->number);
        return hide(o);
    }
    // Zero hides the whole counter, label included. Piece 0 is the label, with a separate picture
    // for exactly 1.
    const int32_t v = f->ranking_stat_1;
    if (v == 0) return hide(o);
    if (o->number == 0) return show(o, side_of(f) + (v == 1 ? 237 : 104));
    const int32_t digit = o->number == 1 ? v / 100 % 10 : o->number == 2 ? v / 10 % 10 : v % 10;
    // Leading zeros stay hidden: 47 hides the hundreds and shows pictures 244 and 247. Beyond 999
    // the last three digits remain.
    const int shown = o->number == 1 ? v >= 100 : o->number == 2 ? v >= 10 : 1;
    const float colour[3] = {1.0f, 0.78f, 0.0f};
    tint(o, colour);
    show_if(o, shown, 240 + digit);
}

void win_mark(Object* object, uint32_t) {
    ObjectView* o = view(object);
    FighterView* f = fighter_of(o);
    if (!f || game()->team_mode != SINGLE) return hide(o);
    // The places are followed directly by the clock's frame table, so a larger row would read
    // those numbers as a position.
    if (o->item >= WIN_MARK_ROWS) {
        fault(F_WIN_MARK, "hud: win mark %d has no place; not shown", o->item);
        return hide(o);
    }
    o->draw_flags |= PLACED;
    o->x = data_f32(AT_WIN_MARK_X + 4 * (o->item * 2 + side_of(f)));
    // With one round won, mark 0 shows picture 72 and mark 1 picture 73.
    show(o, f->rounds_won >= o->item + 1 ? 72 : 73);
}

// ---- Kinds 289-300: the grooves' gauge pieces.

// The flicker of a full bar: scroll_u = frame x 0.025 for 40 frames, restarted each time it
// fills (timer: frames since).
void flicker(ObjectView* o, int full) {
    o->draw_flags |= SCROLLED;
    if (!full) {
        o->timer = 0;
        o->scroll_u = 0.0f;
        return;
    }
    // Runs from 0 to 0.975 and then rests at 0. The timer stops at 40, so a bar that stays full
    // flickers once; falling below full sets it back.
    o->scroll_u = o->timer < FLICKER_FRAMES ? float(o->timer) * 0.025f : 0.0f;
    if (o->timer < FLICKER_FRAMES) ++o->timer;
}

void level_number(ObjectView* o, const FighterView* f) {
    // A level is 56 meter points. At 120 the level is 2, so side 0 shows picture 80 for number 0
    // and 82 for the other piece, side 1 shows 90 and 92.
    const int32_t level = f->meter / 56;
    if (o->number == 0) return show_if(o, f->meter >= 56, paired(80, 10, f));
    show_if(o, level != 0, paired(80, 10, f) + level);
}

void segment(ObjectView* o, const FighterView* f) {
    // Held at 2 because both segment tables have three entries.
    const uint32_t n = o->number < 3 ? o->number : 2;
    // Each segment starts at its own meter value and covers 56 points. Were that start 56, a meter
    // of 84 would fill it by half; below the start it is empty.
    const float fill = within_one(float(f->meter - data_i16(AT_SEGMENT_FROM + 2 * n)) / 56.0f);
    o->scale[0] = fill;
    o->x = data_f32(AT_SEGMENT_X + 4 * n) * (side_of(f) ? -1.0f : 1.0f);
    show(o, paired(76, 10, f) + int32_t(n));
    flicker(o, fill >= 1.0f);
}

void groove_1_bar(ObjectView* o, const FighterView* f) {
    show(o, paired(96, 7, f));
    o->draw_flags |= SCROLLED;
    o->scroll_u = bar_offset(f->meter, 144);
    if (f->meter >= 144) {
        // A full bar shifts its texture every 5 frames. The timer wraps at 40, a multiple of the
        // 10-frame cycle, so the blink has no uneven beat.
        o->scroll_v = (o->timer / 5) & 1 ? 0.004f : 0.0f;
        o->timer = int16_t((o->timer + 1) % FLICKER_FRAMES);
    } else {
        o->scroll_v = 0.0f;
        o->timer = 0;
    }
}

void groove_2_bar(ObjectView* o, const FighterView* f) {
    const int full = f->meter >= 192;
    show(o, full ? paired(111, 6, f) : paired(110, 6, f));
    o->draw_flags |= SCROLLED;
    if (full)
        flicker(o, 1);
    else {
        // Has to come before the offset is written, because flicker clears scroll_u for a bar that
        // is not full.
        flicker(o, 0);
        o->scroll_u = bar_offset(f->meter, 192);
    }
}

void stock_lamp(ObjectView* o, const FighterView* f, int lamp) {
    o->draw_flags = 0x401;
    o->x = data_f32(AT_LAMP_X + 4 * uint32_t(side_of(f) * 3 + lamp - 1));
    // A lamp stands for 72 points of meter, so at 150 lamps 1 and 2 are lit. The colour below
    // keeps advancing while a lamp is dark, which keeps it in phase with the others when it
    // lights.
    show_if(o, f->meter / 72 >= lamp, 139);
    const int t = o->timer % SPARK_CYCLE;
    // Red climbs by 13/256 for 17 frames and then falls for 17, green with it by 3/256. Setting
    // fixed values at both turns stops the sums from drifting; red would have reached about 1.05
    // at the upper one.
    if (t == 0) {
        o->colour[1] = 0.1875f;
        o->colour[2] = o->colour[3] = 0.0f;
    } else if (t == LAMP_HALF) {
        o->colour[1] = 1.0f;
        o->colour[2] = 0.1875f;
    }
    const float step = t < LAMP_HALF ? 1.0f : -1.0f;
    o->colour[1] += step * 13.0f / 256.0f;
    o->colour[2] += step * 3.0f / 256.0f;
    o->timer = int16_t((t + 1) % SPARK_CYCLE);
}

void stock_spark(ObjectView* o, const FighterView* f, int spark) {
    o->draw_flags = 0x410;
    o->x = data_f32(AT_SPARK_X + 4 * uint32_t(side_of(f) * 3 + spark - 1));
    o->y = game()->point_panels_lowered ? -6.23f : -6.73f;
    show_if(o, f->meter / 72 >= spark, 235);
    const int t = o->timer % SPARK_CYCLE;
    // Size is 0 except on frames 12 to 16 of the 34, where it grows from 0.25 to 1.25. The zero of
    // the frames before is what the growth starts from.
    if (t < SPARK_WAIT || t >= SPARK_WAIT + SPARK_GROWTH)
        o->scale[0] = o->scale[1] = 0.0f;
    else
        o->scale[0] = o->scale[1] = o->scale[0] + 0.25f;
    o->timer = int16_t((t + 1) % SPARK_CYCLE);
}

void groove_4_stock(ObjectView* o, const FighterView* f) {
    if (o->number == 0) return show(o, f->meter > 215 ? paired(137, 10, f) : paired(136, 10, f));
    if (o->number <= 3) return stock_lamp(o, f, o->number);
    // Numbers 4 to 6 become sparks 1 to 3, matching the lamps 1 to 3 and their thresholds.
    if (o->number <= 6) return stock_spark(o, f, o->number - 3);
    hide(o);
}

void groove_4_bar(ObjectView* o, const FighterView* f) {
    if (o->number == 0) {
        // Shows progress towards the next stock: a meter of 100 leaves 28 of 72. At 216 the
        // remainder would be 0 and the bar empty, hence the separate full case.
        o->scale[0] = f->meter >= 216 ? 1.0f : float(f->meter % 72) / 72.0f;
        o->x = side_of(f) ? 2.849f : -2.849f;
        return show(o, paired(134, 10, f));
    }
    if (o->number == 1) return show_if(o, f->max_mode != 0, paired(140, 10, f));
    // The timer bar: Object.value keeps the max mode's frames at its start.
    if (f->max_mode == 0) {
        o->value = 0;
        return hide(o);
    }
    // The largest value seen in this max mode counts as full, so no fixed length is needed. It is
    // cleared above when the mode ends, or the next one would be measured against the old length.
    if (o->value == 0 || f->max_mode > o->value) o->value = f->max_mode;
    o->x = side_of(f) ? 1.135f : -1.135f;
    o->scale[0] = float(f->max_mode) / float(o->value);
    show(o, paired(141, 10, f));
}

void groove_5_mark(ObjectView* o, const FighterView* f) {
    const int in_max = f->max_mode != 0;
    if (!in_max) {
        // Clearing the substate makes the next max mode set up its place, size and pulse afresh.
        o->substate = 0;
        o->draw_flags = 0x11;
        o->x = o->y = o->z = 0.0f;
        o->scale[0] = o->scale[1] = 1.0f;
        return show(o, paired(156, 12, f));
    }
    if (o->substate == 0) {
        o->substate = 1;
        o->timer = 0;
        o->x = side_of(f) ? 7.98f : -7.98f;
        o->y = game()->point_panels_lowered ? -6.63f : -7.13f;
        o->scale[0] = o->scale[1] = 0.85f;
        o->speed[0] = 0.0025f;
    }
    show(o, paired(157, 12, f));
    if (o->timer < GROW_FRAMES) {
        // Eight steps of 0.01875 bring 0.85 to 1, and the last one sets exactly 1 so that the
        // pulse starts from a clean value.
        o->scale[0] = o->scale[1] = o->scale[0] + 0.01875f;
        if (++o->timer == GROW_FRAMES) o->scale[0] = o->scale[1] = 1.0f;
        return;
    }
    o->scale[0] = o->scale[1] = o->scale[0] + o->speed[0];
    // Turns round at timer 68, 128 and so on, 60 frames apart. At 0.0025 a frame the size swings
    // between 1 and 1.15.
    if (++o->timer % PULSE_TURN == GROW_FRAMES % PULSE_TURN) o->speed[0] = -o->speed[0];
}

void groove_5_flames(ObjectView* o, const FighterView* f) {
    if (f->max_mode == 0) {
        o->substate = 0;
        return hide(o);
    }
    // Guards the sound as well as the timer: it plays once at the start of a max mode, with a
    // separate number for each side.
    if (o->substate == 0) {
        o->substate = 1;
        o->timer = 0;
        gsnd_common_sound(118 + side_of(f), SOUND_MIDDLE);
    }
    const int t = o->timer;
    // After the wait the timer loops from 8 to 31, six pictures of four frames. At 15 the picture
    // is (15 - 8) / 4 = 1 past the first.
    o->timer = int16_t(t + 1 < FLAME_WAIT + FLAME_FRAMES * FLAMES ? t + 1 : FLAME_WAIT);
    if (t < FLAME_WAIT) return hide(o);
    show(o, paired(158, 12, f) + (t - FLAME_WAIT) / FLAME_FRAMES);
}

void gauge_piece(Object* object, uint32_t kind) {
    ObjectView* o = view(object);
    FighterView* f = fighter_of(o);
    if (!f) return hide(o);
    // The numbers count from the first gauge kind, and byte 0 of a gauge list entry selects among
    // them. The default case serves the last kind, 300.
    switch (kind) {
    case 289:
        return level_number(o, f);
    case 290:
        return segment(o, f);
    case 291:
        return show_if(o, f->meter >= 144, paired(100, 7, f));
    case 292:
        return groove_1_bar(o, f);
    case 293:
        return show_if(o, f->meter >= 192, paired(113, 6, f));
    case 294:
        return groove_2_bar(o, f);
    case 295:
        return show(o, f->max_mode ? paired(125, 6, f) : paired(124, 6, f));
    case 296:
        o->scale[0] = within_one(float(f->meter) / 100.0f);
        o->x = side_of(f) ? 1.405f : -1.405f;
        return show(o, paired(122, 6, f));
    case 297:
        return groove_4_stock(o, f);
    case 298:
        return groove_4_bar(o, f);
    case 299:
        return o->number == 0 ? groove_5_mark(o, f) : groove_5_flames(o, f);
    default:
        o->scale[0] =
            within_one(f->max_mode ? float(f->max_mode) / float(MAX_MODE_5_FRAMES) : float(f->meter) / 72.0f);
        o->x = side_of(f) ? 1.196f : -1.196f;
        return show(o, paired(154, 12, f));
    }
}

// For objects whose maker has already set picture and flags: they need a routine in the table but
// no change from frame to frame.
void still(Object*, uint32_t) {}

// The loaded system picture table's count: the header kept in loaded-set slot 2.
uint32_t system_picture_count(void) {
    const uint8_t* header;
    // Slots are 8-byte pointers, so slot 2 begins at byte 16. The count is the second 32-bit word
    // of the header. A missing header counts as 0 pictures, which makes matchobj_point_picture
    // refuse every number.
    memcpy(&header, gmem_effect_file_refs() + 16, sizeof header);
    if (!header || !gmem_holds_data(header, 8)) return 0;
    uint32_t count;
    memcpy(&count, header + 4, 4);
    return count;
}

} // namespace

void matchobj_point_picture(Object* object, int32_t n) {
    ObjectView* o = view(object);
    o->picture = uint16_t(n);
    // Cleared before the range test, so that a refused number does not leave the previous
    // picture's model in place.
    o->model = nullptr;
    // The sign is tested before the cast, although a negative number would also turn into a large
    // unsigned one.
    if (n < 0 || uint32_t(n) >= system_picture_count()) {
        fault(F_PICTURE, "hud: picture %d is not in the loaded system pictures; nothing shown", n);
        return;
    }
    o->model = effect_model_of(gmem_system_picture_refs(), uint32_t(n));
}

void hud_make_fighter_bars(Fighter* fighter) {
    const FighterView* f = view(fighter);
    // Six objects: kinds 0 to 3 once each, then two end pieces told apart by item 0 and 1. If the
    // pool runs dry here, the members and the gauge maker are not made either.
    for (uint8_t piece = 0; piece < 6; ++piece) {
        ObjectView* o = make(HUD_BAR_KIND, BAR_LIST, fighter);
        if (!o) return;
        o->kind = piece < END_PIECE ? piece : uint8_t(END_PIECE);
        o->item = piece < END_PIECE ? 0 : uint8_t(piece - END_PIECE);
        o->draw_flags = BAR_FLAGS;
        o->number = f->side;
        table_scale(o);
    }
    // In a team match the member being played counts as well: size 3 with current 1 gives 2.
    const int32_t members =
        game()->team_mode == SINGLE ? 1 : int32_t(f->team_size) - int32_t(f->team_current);
    for (int32_t k = 0; k < members; ++k) {
        for (int32_t i = 0; i < 2; ++i) {
            ObjectView* o = make(HUD_MEMBER_KIND, BAR_LIST, fighter);
            if (!o) return;
            o->draw_flags = PLACED;
            // Two pictures for each member, side 1 starting 6 further on, which leaves room for
            // three members a side. The second member of side 0 uses 52 and 53.
            show(o, 50 + i + side_of(f) * 6 + 2 * k);
        }
    }
    ObjectView* maker = make(HUD_GAUGE_MAKER_KIND, GAUGE_LIST, fighter);
    if (!maker) return;
    maker->number = maker->item = f->side;
    maker->character = f->character;
    maker->base_model = uint8_t(f->groove);
}

void hud_make_frame(void) {
    const uint8_t pieces = game()->rank_switch ? 5 : 6;
    for (uint8_t n = 0; n < pieces; ++n) {
        // No fighter is named, which frame_piece allows because it does not ask for one.
        ObjectView* o = make(HUD_FRAME_KIND, BAR_LIST, nullptr);
        if (!o) return;
        o->number = n;
    }
}

void hud_make_round_objects(void) {
    GameStateView* g = game();
    // Drops an award left from before, which the new pieces would otherwise show on their first
    // frame.
    memset(score_record(), 0, 2);
    ObjectView* o = make(HUD_POINTS_KIND, ROUND_LIST, nullptr);
    if (!o) return;
    o->timer = -1;
    const int digits = g->time_limit == ENDLESS_LIMIT ? 1 : 3;
    for (int k = 0; k < digits; ++k) {
        if (!(o = make(HUD_CLOCK_KIND, ROUND_LIST, nullptr))) return;
        o->kind = uint8_t(k);
        // The single piece of an endless round is given no place from the table.
        if (digits == 3) set_place(o, AT_PLACES + 12 * uint32_t(k));
    }
    const int training = g->play_mode == TRAINING || g->rank_switch;
    if (training) {
        if (!make(HUD_TRAINING_KIND, ROUND_LIST, nullptr)) return;
    } else {
        // With bit 0 of players_in set the score is fighter 0's, otherwise fighter 1's.
        Fighter* shown = reinterpret_cast<Fighter*>(gmem_fighter(1 - (g->players_in & 1)));
        ObjectView* display = make(HUD_SCORE_KIND, SCORE_LIST, shown);
        if (!display) return;
        // Starts at the present time so that the first run does not see a drop and charge for it.
        display->value = g->round_time;
        for (uint8_t k = 0; k < HUD_SCORE_PIECES; ++k) {
            if (!(o = make(HUD_SCORE_PIECE_KIND, SCORE_LIST, shown))) return;
            o->kind = k;
            // Replaces the fighter that make stored, since score_piece looks for its display here.
            // The display comes first in the list and so runs before its pieces.
            o->parent = reinterpret_cast<uint8_t*>(display);
            // The first three places belong to the clock, hence the shift by 3.
            set_place(o, AT_PLACES + 12 * (3u + k));
        }
        if (!(o = make(HUD_LABEL_KIND, ROUND_LIST, shown))) return;
        o->timer = -1;
        if (!(o = make(HUD_POPUP_KIND, ROUND_LIST, shown))) return;
        o->side = view(shown)->side;
    }
    for (int side = 0; side < 2; ++side) {
        Fighter* fighter = reinterpret_cast<Fighter*>(gmem_fighter(side));
        const int f_side = view(fighter)->side ? 1 : 0;
        if (training) {
            for (uint8_t piece = 0; piece < HUD_COUNTER_PIECES; ++piece) {
                if (!(o = make(HUD_COUNTER_KIND, ROUND_LIST, fighter))) return;
                o->number = piece;
                // Places are ordered by piece and then side: piece 2 on side 1 is place 5, at byte
                // 60. When the panels are lowered only the digits take another height, not the
                // label.
                set_place(o, AT_COUNTER_PLACES + 12 * uint32_t(f_side) + 24 * piece);
                if (piece && g->point_panels_lowered) o->y = 60.8f;
            }
        }
        if (g->team_mode == SINGLE) {
            // One mark for each round needed; win_mark hides any past the third.
            for (uint8_t mark = 0; mark < g->single_rounds; ++mark) {
                if (!(o = make(HUD_WIN_MARK_KIND, ROUND_LIST, fighter))) return;
                o->item = mark;
            }
        }
    }
    // Kept last on the round list: these objects clear the award that the pieces made above still
    // have to read.
    for (int side = 0; side < 2; ++side)
        if (!make(HUD_RATIO_KIND, ROUND_LIST, gmem_fighter(side))) return;
}

void hud_install_kinds(void) {
    ObjectKindTable[HUD_FRAME_KIND] = frame_piece;
    ObjectKindTable[HUD_BAR_KIND] = bar_piece;
    ObjectKindTable[HUD_MEMBER_KIND] = still;
    ObjectKindTable[HUD_GAUGE_MAKER_KIND] = gauge_maker;
    ObjectKindTable[HUD_GAUGE_FRAME_KIND] = still;
    ObjectKindTable[HUD_GROOVE_MARK_KIND] = groove_mark;
    ObjectKindTable[HUD_CLOCK_KIND] = clock_digit;
    ObjectKindTable[HUD_POINTS_KIND] = points_popup;
    ObjectKindTable[HUD_SCORE_KIND] = score_display;
    ObjectKindTable[HUD_SCORE_PIECE_KIND] = score_piece;
    ObjectKindTable[HUD_LABEL_KIND] = award_label;
    ObjectKindTable[HUD_POPUP_KIND] = award_popup;
    ObjectKindTable[HUD_TRAINING_KIND] = training_panel;
    ObjectKindTable[HUD_COUNTER_KIND] = counter_piece;
    ObjectKindTable[HUD_WIN_MARK_KIND] = win_mark;
    ObjectKindTable[HUD_RATIO_KIND] = ratio_mark;
    // All gauge kinds share one routine, which tells them apart by the kind number it is passed.
    for (uint32_t k = HUD_GAUGE_FIRST_KIND; k <= HUD_GAUGE_LAST_KIND; ++k)
        ObjectKindTable[k] = gauge_piece;
}
