// The ratio page of the full selection: each side with a team of two or three shares its ratio
// points among its members by one of three choices (rows of quick_ratios), within a timer; every
// picture of the page is an object of kind 38 on list 5, acting by its type (Object.kind). The
// same kind makes the four rising sparks of the selection's and the versus screen's flashes.
//
// Kind 38's bytes: kind the type, piece_index the side (or a glide row, or a direction),
// number the member, curve_first a variant, timer the start frame (on the page's frame count),
// substate the piece's phase (0 before its start), second_timer a countdown, effect_x the
// picture shown, speed / change the glide's steps, select_shrink / select_turn_shrink the
// slowing glide's step decrease, select_to / select_tint the glide's place and turn targets,
// select_count the frames of a cycle, select_seen the last choice seen (a glide: bit 0 it moves,
// bit 1 it turns), select_seen_2 1 once set up.
#include "game/effects/effects_hooks.h"
#include "game/effects/matchobj.h"
#include "game/effects/select_objects.h"
#include "game/effects/stage.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "runtime/gmem_ref.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/log.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

// Runs the page in two layers that meet in the shared page work record. The screen step builds the
// pieces, then drives the clock and both sides until each has set its done bit, waits, fades and
// marks the page as ended. A side's step turns pad input into a choice and finally writes the
// matching extras to its fighter. Panels, labels and cursors read the choice, the done bits and
// the frame count from the record, so they follow a change without being told. The frame count is
// read here but not advanced.
enum : int32_t {
    ENTRY_BYTES = 10,
    ENTRIES = 22,
    FRAMED_ENTRIES = 4,
    PAGE_TIMER = 1200,
    COUNTED_AFTER = 120, // the timer counts only after this frame of the page
    LATE_WAIT = 40,
    EARLY_END = 160, // both done before frame 120: the page fades at this frame
    FADE_FRAMES = 40,
    FADE_KIND = 6,
    PAN = 8,
    CHOICES = 3,
    MEMBERS = 3,
    FIGHTERS = 48, // the name scrolls' rows
    NO_EXTRA = 255,
    // Any one of these bits ends the choosing. The mask shares no bit with the two direction bits
    // below, so a direction cannot confirm by itself.
    CHOOSE_BUTTONS = 0x8770,
    // The choice's pad bits (the page's "up" and "down").
    CHOICE_BACK = 0x4,
    CHOICE_ON = 0x8,
    SPARKS = 4,
    SPARK_PICTURE = 7,
    SPARK_FRAMES = 8,
    DONE_MARK_FRAME = 55,
    DONE_MARK_FRAMES = 50,
    DONE_GLOW_FRAMES = 50,
    GLOW_PERIOD = 120,
    DONE_GLOW_PERIOD = 8,
    ARROW_CYCLE = 40,
    LIGHT_FRAMES = 2,
    LABEL_FLICKER = 30,
};

// Draw flags.
enum : uint32_t {
    PLACE = 0x01,
    TURNS = 0x0E,
    TURN_Z = 0x08,
    SCALE = 0x10,
    ALPHA = 0x20,
    TINT = 0x400,
    SCROLL = 0x4000,
};

// The numbers come straight from byte 5 of the entry tables, so they cannot be renumbered alone. 3
// and 4 have no routine and end in the fault of ratio_object_step.
enum Type : uint8_t {
    STILL = 0,
    FLASH = 1,
    DIGIT = 2,
    PANEL = 5,
    COMPANION = 6,
    GROWER = 7,
    GLIDE = 8,
    LABEL = 9,
    CURSOR = 10,
    ARROW = 11,
    UP_DOWN = 12,
    ECHO = 13,
    DONE_MARK = 14,
    ARROW_LIGHT = 15,
    SPARK = 16,
    FRAME = 17,
};

// Side steps.
enum : uint8_t { ENTER = 0, WAIT = 1, CHOOSE = 2, FINISH = 3, IDLE = 4 };

// These are side 1's places; side 0 uses the same point with x negated. The slightly different
// depths keep mark and echo off one plane.
const float DONE_MARK_PLACE[3] = {16.914f, 4.457f, -34.997f};
const float ECHO_PLACE[3] = {16.914f, 4.457f, -35.005f};
const float LIGHT_TINTS[2][3] = {{1.0f, 0.168f, 0.0f}, {0.0f, 0.2f, 1.0f}};
const float LABEL_DEPTH = -34.98f;

SelectPageWork* work(void) {
    return select_page_work();
}

ObjectView* as_view(Object* object) {
    return view(object);
}

// The ended value counts as done for both sides, whatever its own bits are; otherwise each side
// has one bit.
int done(int32_t side) {
    const uint8_t mask = work()->ratio_done;
    return mask == RATIO_DONE_ENDED || ((mask >> (side & 1)) & 1);
}

// A side that chooses: joining, with a team other than one.
int choosing(int32_t side) {
    return select_side_joins(side) && select_side_fighter(side)->team_size != 1;
}

// The side whose record the fighter is; -1 (logged once) for another record.
int32_t side_of(const Fighter* fighter) {
    // Compares addresses, so a copy of a fighter record is not accepted. Callers must test for -1
    // before using the result as an index.
    for (int32_t side = 0; side < 2; ++side)
        if (reinterpret_cast<const uint8_t*>(fighter) == gmem_fighter(side)) return side;
    select_fault("the ratio page's fighter", "is not a side's record; nothing done");
    return -1;
}

// The member's extra for a team size and choice; NO_EXTRA outside quick_ratios.
int32_t extra_of(int32_t size, int32_t choice, int32_t member) {
    // Each team size has nine bytes, three for each choice. A team of two with choice 1, member 0,
    // reads byte 9 + 3 + 0 = 12. The range test must come first, as a wrong member would silently
    // read a neighbouring row.
    if (size < 1 || size > 3 || choice < 0 || choice >= CHOICES || member < 0 || member >= MEMBERS) {
        select_fault("quick_ratios", "has no row for the team size or choice; the piece keeps its picture");
        return NO_EXTRA;
    }
    return select_byte(game_table_quick_ratios(), uint32_t((size - 1) * 9 + choice * 3 + member),
                       "quick_ratios");
}

// The choice that the members' extras give (teams of two and three).
int32_t choice_of_extras(const FighterView* f) {
    // The reverse of extra_of, but by a few telling values and not by a search: a change to the
    // rows of quick_ratios has to be matched here. Extras that fit no test still give a choice
    // from 0 to 2.
    if (f->team_size == 2) return f->ratio_extra[0] == 2 ? 1 : f->ratio_extra[0] == 0 ? 2 : 0;
    if (f->ratio_extra[0] != 0) return 0;
    return f->ratio_extra[1] == 1 ? 1 : 2;
}

// A team size outside 1-3 becomes a team of one.
int team_size_known(FighterView* f) {
    // Repairs the record as well as testing it; the 0 tells the caller that the old extras say
    // nothing about the new size.
    if (f->team_size >= 1 && f->team_size <= 3) return 1;
    f->team_size = 1;
    return 0;
}

// A new piece is hidden and stays so until its step routine shows it. The start frame goes in the
// timer, and effect_x records the picture so that show_picture can tell a change.
Object* new_piece(Object* after, uint8_t type, int32_t picture, int32_t start) {
    Object* object = obj_alloc(after, SELECT_LIST, after ? LINK_AFTER : LINK_END);
    if (!object) return nullptr;
    ObjectView* o = as_view(object);
    o->routine = RATIO_KIND;
    o->kind = type;
    o->effect_x = picture;
    select_set_picture(o, picture);
    o->timer = int16_t(start);
    o->draw_flags = PLACE;
    o->active = 0;
    return object;
}

// Place and turn are looked up apart, so a bad row for one leaves that part as it was and still
// applies the other.
void place_row(ObjectView* o, uint32_t place, uint32_t turn) {
    float p[3];
    if (select_point(game_table_ratio_places(), place, p, "ratio_places")) select_place(o, p);
    if (select_point(game_table_ratio_turns(), turn, p, "ratio_turns")) select_turn(o, p);
}

void show_picture(ObjectView* o, int32_t picture) {
    // Step routines ask for their picture again and again; this test spares the model lookup when
    // nothing has changed. It depends on effect_x matching what is really shown.
    if (o->effect_x == picture) return;
    o->effect_x = picture;
    select_set_picture(o, picture);
}

// 1 once the piece's start frame has come; on that frame it is shown.
int started(ObjectView* o) {
    // Any nonzero substate counts as started, which lets types use 2 and above for later phases.
    // The timer must keep the start frame until this has returned 1.
    if (o->substate) return 1;
    if (int32_t(work()->frames) < o->timer) return 0;
    o->substate = 1;
    o->active = 1;
    return 1;
}

// The places of a member's panel or frame, by team size, choice and member.
void member_place(ObjectView* o, const uint8_t* alone, const uint8_t* of_two, const uint8_t* of_three,
                  const char* name) {
    const int32_t side = o->piece_index & 1, member = o->number;
    const FighterView* f = select_side_fighter(side);
    const int32_t choice = work()->choice[side];
    float p[3];
    // For teams of two the table has 12 points, six for each side: side 1, choice 2, member 1 is 1
    // + 6 + 4 = 11. For teams of three it has 18: side 1, choice 2, member 2 is 9 + 6 + 2 = 17.
    int read = 0;
    if (f->team_size == 1)
        read = select_point(alone, uint32_t(side), p, name);
    else if (f->team_size == 2)
        read = select_point(of_two, uint32_t(member + side * 6 + choice * 2), p, name);
    else if (f->team_size == 3)
        read = select_point(of_three, uint32_t(side * 9 + choice * 3 + member), p, name);
    else
        select_fault(name, "has no row for the team size; the piece keeps its place");
    // The point is filled only by a successful read, so without this test an unset value would
    // become the place.
    if (read) select_place(o, p);
}

int32_t member_extra(const ObjectView* o) {
    const int32_t side = o->piece_index & 1;
    return extra_of(select_side_fighter(side)->team_size, work()->choice[side], o->number);
}

// ---- Glides (types 8 and 12).

void glide_set_up(ObjectView* o, int slowing) {
    // Set before anything can fail, so a bad script is reported and the set-up is not tried again.
    // The piece must already stand at its starting place and turn, and its timer must hold the
    // start frame.
    o->select_seen_2 = 1;
    const uint8_t* row = nullptr;
    const uint8_t* scripts = game_table_glide_scripts();
    if (game_table_size(scripts) >= (uint64_t(o->piece_index) + 1) * 3)
        row = scripts + 3 * size_t(o->piece_index);
    else
        select_fault("glide_scripts", "has no such row; the piece stays");
    // Row 0 of the place or turn table means "no movement of that sort", which is also what a
    // missing script falls back to.
    const int32_t place_row = row ? row[0] : 0, turn_row = row ? row[1] : 0, end_row = row ? row[2] : 0;
    const uint8_t* ends = game_table_glide_script_ends();
    // The end frame defaults to the start frame, so without a readable end the length is 0 and
    // glide_step has nothing to do.
    int16_t end = o->timer;
    if (row && game_table_size(ends) >= (uint64_t(end_row) + 1) * 2)
        memcpy(&end, ends + 2 * size_t(end_row), 2);
    else if (row)
        select_fault("glide_script_ends", "has no such row; the piece stays");
    const int32_t d = end - o->timer;
    o->second_timer = int16_t(d > 0 ? d : 0);
    // The targets start as the present place and turn; a part that the script does not move then
    // has a difference of 0 in the step sums below.
    o->select_to[0] = o->x;
    o->select_to[1] = o->y;
    o->select_to[2] = o->z;
    memcpy(o->select_tint, o->rotation, 12); // the turn target
    o->select_seen = 0;
    float p[3];
    if (place_row &&
        select_point(game_table_glide_script_places(), uint32_t(place_row), p, "glide_script_places")) {
        memcpy(o->select_to, p, 12);
        o->select_seen |= 1;
    }
    if (turn_row &&
        select_point(game_table_glide_script_turns(), uint32_t(turn_row), p, "glide_script_turns")) {
        memcpy(o->select_tint, p, 12);
        o->select_seen |= 2;
        o->draw_flags |= TURNS;
    } else if (!turn_row) {
        o->draw_flags &= ~uint32_t(TURNS);
    }
    const float now_place[3] = {o->x, o->y, o->z};
    // At least 1, because a glide of no length would otherwise divide by zero.
    const float n = float(d > 0 ? d : 1);
    // The sum 1 + 2 + ... + n. A slowing glide of 10 units in 4 frames has t 10 and steps of 4, 3,
    // 2 and 1; an even one would take 2.5 each time.
    const float t = n * (n + 1.0f) / 2.0f;
    for (int k = 0; k < 3; ++k) {
        const float dp = o->select_to[k] - now_place[k], dt = o->select_tint[k] - o->rotation[k];
        if (slowing) {
            o->select_shrink[k] = dp / t;
            o->speed[k] = n * o->select_shrink[k];
            o->select_turn_shrink[k] = dt / t;
            o->change[k] = n * o->select_turn_shrink[k];
        } else {
            o->select_shrink[k] = 0.0f;
            o->speed[k] = dp / n;
            o->select_turn_shrink[k] = 0.0f;
            o->change[k] = dt / n;
        }
    }
}

// One frame of a started glide; 1 once it has reached its targets.
int glide_step(ObjectView* o) {
    // Once the countdown is spent it reports arrival on each call and moves nothing, so it may be
    // called after the end.
    if (o->second_timer <= 0) return 1;
    if (--o->second_timer > 0) {
        if (o->select_seen & 1) {
            o->x += o->speed[0];
            o->y += o->speed[1];
            o->z += o->speed[2];
        }
        if (o->select_seen & 2)
            for (int k = 0; k < 3; ++k)
                o->rotation[k] += o->change[k];
        // The shrink comes after the move, so the first step has the full starting speed. An even
        // glide has a shrink of 0 and keeps its speed.
        for (int k = 0; k < 3; ++k) {
            o->speed[k] -= o->select_shrink[k];
            o->change[k] -= o->select_turn_shrink[k];
        }
        return 0;
    }
    // The last frame puts the piece exactly on its target in place of the final step, which
    // removes what rounding the added steps left behind.
    if (o->select_seen & 1) select_place(o, o->select_to);
    if (o->select_seen & 2) select_turn(o, o->select_tint);
    return 1;
}

// ---- The types.

void flash_step(Object* object, ObjectView* o) {
    // Number 0 is held 40 frames and faded in 10. The others skip those phases and go from
    // substate 3, scrolling, to 4, darkening. The set-up falls through into the switch, so the
    // first phase starts on the same frame.
    if (!o->substate) {
        if (!started(o)) return;
        if (o->piece_index == 0) {
            o->second_timer = 40;
        } else {
            const float n = o->piece_index == 1 ? 20.0f : 10.0f, s = n * (n + 1.0f) / 2.0f;
            o->draw_flags |= TINT | SCROLL;
            o->scroll_u = o->scroll_v = 0.0f;
            o->colour[0] = o->colour[1] = o->colour[2] = o->colour[3] = 1.0f;
            // The falling steps add up to half the texture: with n 10, s is 55, the first step is
            // 5/55 and each later one is 0.5/55 less.
            o->speed[0] = n * 0.5f / s;
            o->change[0] = 0.5f / s;
            o->second_timer = int16_t(n);
            o->substate = 3;
        }
    }
    switch (o->substate) {
    case 1: // shown
        if (--o->second_timer <= 0) {
            o->substate = 2;
            o->draw_flags |= ALPHA;
            o->colour[0] = 1.0f;
            o->second_timer = 10;
        }
        return;
    case 2: // fading
        o->colour[0] -= 0.1f;
        if (--o->second_timer <= 0) {
            o->active = 0;
            obj_free(object);
        }
        return;
    default:
        break;
    }
    // Numbers 1 and 2: sparks while it runs, the scroll slowing, then the tint falling.
    if (work()->frames % 4 == 0) effect_mark_sparks(object);
    // The scroll runs negative from 0 to about -0.5 in n frames. effect_mark_sparks reads that
    // same value, so the sparks start farther out as it goes on.
    if (o->substate == 3) {
        o->scroll_v -= o->speed[0];
        o->speed[0] -= o->change[0];
        if (--o->second_timer <= 0) {
            o->substate = 4;
            o->second_timer = 30;
        }
        return;
    }
    // Thirty steps of 1/30 take the white tint to black, after which the object is freed.
    for (int k = 1; k < 4; ++k)
        o->colour[k] -= 1.0f / 30.0f;
    if (--o->second_timer <= 0) {
        o->active = 0;
        obj_free(object);
    }
}

void digit_step(ObjectView* o) {
    if (!started(o)) return;
    const SelectPageWork* w = work();
    // Once both sides are done the timer is reused as the wait before the fade, so the digits must
    // freeze here and not show that count. They also hold at exactly 0.
    if ((w->ratio_done & 3) == 3 || w->ratio_done == RATIO_DONE_ENDED || w->timer == 0) return;
    static const int32_t DIVISORS[3] = {6, 60, 600};
    if (o->piece_index > 2) {
        select_fault("the ratio page's timer digits", "have no such digit; the piece keeps its picture");
        return;
    }
    // With a timer of 754 the divisors 6, 60 and 600 give 125, 12 and 1, so digits 5, 2 and 1:
    // tenths, units and tens at sixty frames to the second. The added 10 keeps the digit from
    // being negative once the timer passes below 0.
    const int32_t digit = ((w->timer / DIVISORS[o->piece_index]) % 10 + 10) % 10;
    show_picture(o, 3 + digit);
}

void name_scroll(ObjectView* o) {
    const FighterView* f = select_side_fighter(o->piece_index);
    const uint32_t member = o->number < 4 ? o->number : 0;
    float uv[2] = {0.0f, 0.0f};
    const uint8_t* scrolls = game_table_ratio_name_scrolls();
    // A row is two floats, eight bytes. The fighter number is tested against both the row count
    // and the table's real size; on failure the scroll becomes 0, 0.
    if (f->team[member] < FIGHTERS && game_table_size(scrolls) >= (uint64_t(f->team[member]) + 1) * 8)
        memcpy(uv, scrolls + 8 * size_t(f->team[member]), 8);
    else
        select_fault("ratio_name_scrolls", "has no row for the fighter; the name keeps its place");
    o->scroll_u = uv[0];
    o->scroll_v = uv[1];
}

void panel_step(ObjectView* o) {
    if (!started(o)) return;
    // The scroll flag doubles as the "not yet set up" mark, since started has already changed the
    // substate by this point.
    const int first = !(o->draw_flags & SCROLL);
    if (first) {
        o->draw_flags |= SCROLL;
        name_scroll(o);
    }
    const int32_t extra = member_extra(o);
    // An extra of 0 shows picture 20 and an extra of 2 picture 18. The name's scroll is set again
    // along with the picture, and with no valid extra both are kept.
    if (extra != NO_EXTRA && o->effect_x != 20 - extra) {
        show_picture(o, 20 - extra);
        name_scroll(o);
    }
    member_place(o, game_table_panel_places_alone(), game_table_panel_places_of_two(),
                 game_table_panel_places_of_three(), "the member panels' places");
}

void companion_step(ObjectView* o) {
    if (!started(o)) return;
    const ObjectView* parent = select_object_at(o->parent);
    if (!parent) {
        select_fault("the ratio panel's companion", "has no panel; it stays");
        return;
    }
    // Panel pictures 17 to 20 have their partners at 21 to 24. The companion was linked right
    // after its panel, and takes its place from it on each step because the panel moves with the
    // choice.
    show_picture(o, parent->picture + 4);
    o->x = parent->x;
    o->y = parent->y;
    o->z = parent->z;
}

void grower_step(ObjectView* o) {
    if (!started(o)) return;
    o->draw_flags |= SCALE;
    // The height reaches full size just before frame 95 whatever the start: from 85, n is 10, the
    // first frame shows 0.1 and frame 94 shows 1. A start at 95 or later is full at once.
    const int32_t n = 95 - o->timer, k = int32_t(work()->frames) - o->timer + 1;
    o->scale[0] = o->scale[2] = 1.0f;
    o->scale[1] = (n <= 0 || k >= n) ? 1.0f : float(k) / float(n);
}

void glide_piece_step(ObjectView* o) {
    // Set up ahead of the start frame, while the piece still stands where the entry table put it;
    // the countdown itself begins only after started.
    if (!o->select_seen_2) glide_set_up(o, o->curve_first == 1);
    if (!started(o)) return;
    glide_step(o);
}

int32_t label_picture(int32_t side, int32_t size, int32_t member, int32_t choice) {
    // The pictures lie without gaps: side 0 has 45, then 46 to 51, then 52 to 60, and side 1 the
    // same from 73. Side 1, three members, member 2, choice 2 gives 80 + 2 + 6 = 88.
    if (size == 1) return side ? 73 : 45;
    if (size == 2) return (side ? 74 : 46) + member + choice * 2;
    return (side ? 80 : 52) + member + choice * 3;
}

void label_step(ObjectView* o) {
    if (!started(o)) return;
    const int32_t side = o->piece_index & 1;
    const int joins = select_side_joins(side);
    // A joining side's label first runs 30 frames on the picture it was made with, its scroll
    // taken from a four-row table by the low two bits of the frame count; then it turns to the
    // choice's picture.
    if (joins && o->select_count < LABEL_FLICKER) {
        ++o->select_count;
        o->draw_flags |= SCROLL;
        float uv[2] = {0.0f, 0.0f};
        const uint8_t* flickers = game_table_number_flickers();
        const uint32_t i = work()->frames & 3;
        if (game_table_size(flickers) >= (i + 1) * 8)
            memcpy(uv, flickers + 8 * i, 8);
        else
            select_fault("number_flickers", "has no such row; no flicker");
        o->scroll_u = uv[0];
        o->scroll_v = uv[1];
        return;
    }
    if (!joins && o->select_seen_2) return; // another side's label is set once
    o->select_seen_2 = 1;
    o->draw_flags &= ~uint32_t(SCROLL);
    const FighterView* f = select_side_fighter(side);
    // Tested before label_picture because that function does no checking and would return some
    // other label's number.
    if (f->team_size < 1 || f->team_size > 3 || work()->choice[side] >= CHOICES) {
        select_fault("the ratio labels' pictures", "have no row for the team size or choice; kept");
        return;
    }
    show_picture(o, label_picture(side, f->team_size, o->number, work()->choice[side]));
    // From here the label's picture carries its own position, so the place given at creation is
    // dropped for the centre.
    o->x = 0.0f;
    o->y = 0.0f;
    o->z = LABEL_DEPTH;
}

// Loops over two brightness keys in the given period. A table too short for them gives a steady 1,
// so the piece stays visible.
float glow(float period, int32_t t) {
    const uint8_t* keys = game_table_piece_glow_keys();
    if (game_table_size(keys) < 8) {
        select_fault("piece_glow_keys", "has no two keys; full brightness");
        return 1.0f;
    }
    float values[2];
    memcpy(values, keys, 8);
    return stage_keys_loop(values, int32_t(period), t, 2);
}

void set_grey(ObjectView* o, float v) {
    o->colour[1] = o->colour[2] = o->colour[3] = v;
}

void cursor_step(Object* object, ObjectView* o) {
    if (!started(o)) return;
    const int32_t side = o->piece_index & 1;
    // Substate 1 follows the choice, 2 glows for 50 frames after the side is done, and 3 leaves
    // the piece as it is. The later phases are tested first so that the choice no longer moves a
    // finished cursor.
    if (o->substate == 3) return; // finished
    if (o->substate == 2) {       // the done glow, then black
        set_grey(o, glow(DONE_GLOW_PERIOD, DONE_GLOW_FRAMES - o->second_timer));
        if (--o->second_timer <= 0) {
            set_grey(o, 0.0f);
            o->substate = 3;
        }
        return;
    }
    if (done(side)) {
        // Variant 1 is the second cursor of the pair: it just stops, so one glow and one echo come
        // from each pair.
        if (o->curve_first == 1) {
            o->substate = 3;
            return;
        }
        o->substate = 2;
        o->second_timer = DONE_GLOW_FRAMES;
        // Linked after the cursor and given it as parent, the echo copies its grey on each step
        // and ends when second_timer, set just above, runs out. If no echo can be made, the cursor
        // still glows.
        Object* echo = new_piece(object, ECHO, 95, 0);
        if (echo) {
            ObjectView* e = as_view(echo);
            const float p[3] = {side ? ECHO_PLACE[0] : -ECHO_PLACE[0], ECHO_PLACE[1], ECHO_PLACE[2]};
            float turn[3];
            if (select_point(game_table_ratio_turns(), 0, turn, "ratio_turns")) select_turn(e, turn);
            select_place(e, p);
            e->draw_flags = PLACE | TINT;
            e->parent = reinterpret_cast<uint8_t*>(object);
            e->piece_index = uint8_t(side);
        }
        set_grey(o, glow(DONE_GLOW_PERIOD, 0));
        return;
    }
    o->draw_flags |= TURN_Z;
    const FighterView* f = select_side_fighter(side);
    const int32_t choice = work()->choice[side] % CHOICES;
    float p[3];
    uint32_t place = uint32_t(side), turn = 0;
    int32_t picture = 61;
    if (f->team_size == 2) {
        picture = choice == 0 ? 62 : 63;
        // For a team of two, choices 1 and 2 share picture 63 and one place and differ by turn
        // row, 0 or 4. For three members the picture alone changes, from 64 to 66.
        if (choice) {
            place = uint32_t(side + 2);
            turn = choice == 1 ? 0 : 4;
        }
    } else if (f->team_size == 3) {
        picture = 64 + choice;
    }
    // Variant 1 uses the matching picture six further on, so 61 to 66 become 67 to 72.
    if (o->curve_first == 1) picture += 6;
    if (select_point(game_table_piece_places(), place, p, "piece_places")) select_place(o, p);
    if (select_point(game_table_ratio_turns(), turn, p, "ratio_turns")) select_turn(o, p);
    show_picture(o, picture);
    if (o->curve_first == 0) {
        o->draw_flags |= TINT;
        // Driven by the page's frame count and not a counter of its own, so all the cursors pulse
        // together.
        set_grey(o, glow(GLOW_PERIOD, work()->frames));
    }
}

void arrow_step(Object* object, ObjectView* o) {
    const int32_t side = o->piece_index & 1;
    if (!choosing(side)) {
        obj_free(object);
        return;
    }
    if (!started(o)) return;
    // Read as signed, because the byte is an offset from the current choice and can be negative.
    // With choice 0 and offset -1 the sum is 2, so a team of two shows picture 36.
    const int32_t c = int8_t(o->curve_first);
    const int32_t base = select_side_fighter(side)->team_size == 2 ? 34 : 37;
    show_picture(o, base + ((work()->choice[side] % CHOICES) + c + 3) % 3);
}

void up_down_step(Object* object, ObjectView* o) {
    // These pieces carry no side of their own; it is told from the picture number, 30 and up being
    // side 1. The entry tables and the list of back pictures below rely on this numbering.
    const int32_t side = o->picture > 29 ? 1 : 0;
    if (!choosing(side)) {
        obj_free(object);
        return;
    }
    if (!o->select_seen_2) {
        glide_set_up(o, 1);
        if (o->curve_first == 1) {
            o->draw_flags |= ALPHA;
            o->colour[0] = 0.9f;
        }
    }
    if (!started(o)) return;
    if (o->substate == 1) {
        if (!glide_step(o)) return;
        o->substate = 2;
        // Kept as the rest position: x is worked out from it on each frame, so the swing cannot
        // wander.
        o->select_value = o->x; // the glide's end x
        o->select_count = 0;
        return;
    }
    if (o->substate != 2) return;
    // The count is zero just when a cycle has ended, with x back at rest, so a finished side's
    // arrow never stops halfway out.
    if (o->select_count == 0 && done(side)) { // tested between cycles
        o->substate = 3;
        return;
    }
    o->select_count = int16_t(o->select_count % ARROW_CYCLE + 1);
    // Half a sine wave over 40 frames: 0.5 out at count 20 and back to 0 at count 40. The sign
    // below sends the pictures listed as back the other way.
    const float swing = 0.5f * select_sin(180.0f * float(o->select_count) / float(ARROW_CYCLE));
    const int back = o->picture == 26 || o->picture == 27 || o->picture == 30 || o->picture == 31;
    o->x = back ? o->select_value - swing : o->select_value + swing;
    if (o->select_count == ARROW_CYCLE) o->select_count = 0;
}

void echo_step(Object* object, ObjectView* o) {
    o->active = 1;
    const ObjectView* parent = select_object_at(o->parent);
    // The cursor's countdown is the echo's lifetime. This is tested before the colour is copied,
    // as the parent may be null.
    if (!parent || parent->second_timer <= 0) {
        o->active = 0;
        obj_free(object);
        return;
    }
    memcpy(o->colour + 1, parent->colour + 1, 12);
}

void done_mark_step(Object* object, ObjectView* o) {
    // The start is a fixed frame and not the timer: a side that does not choose is finished on its
    // first step, and its mark must wait for the page to open. The sound goes with the first shown
    // frame.
    if (work()->frames < DONE_MARK_FRAME) return;
    if (!o->substate) {
        o->substate = 1;
        o->active = 1;
        o->second_timer = DONE_MARK_FRAMES;
        gsnd_scene_sound((o->piece_index & 1) * 4 + 1, PAN);
    }
    if (--o->second_timer <= 0) {
        o->active = 0;
        obj_free(object);
    }
}

void arrow_light_step(Object* object, ObjectView* o) {
    // Here curve_first is the side and piece_index the direction, as page_start sets them.
    const int32_t side = o->curve_first & 1;
    const ObjectView* parent = select_object_at(o->parent);
    if (parent) {
        o->x = parent->x;
        o->y = parent->y;
        o->z = parent->z;
    }
    if (!choosing(side)) {
        obj_free(object);
        return;
    }
    // Remembers the choice found at set-up, so that the starting value does not count as a change
    // and light the arrow.
    if (!o->select_seen_2) {
        o->select_seen_2 = 1;
        o->select_seen = work()->choice[side];
    }
    if (int32_t(work()->frames) < o->timer) return;
    if (done(side)) {
        obj_free(object);
        return;
    }
    const uint8_t choice = work()->choice[side];
    if (choice != o->select_seen) {
        o->select_seen = choice;
        const Pad* pad = select_side_pad(side);
        const uint8_t* ways = game_table_choice_ways();
        uint16_t way = 0;
        if (game_table_size(ways) >= 4)
            memcpy(&way, ways + 2 * (o->piece_index & 1), 2);
        else
            select_fault("choice_ways", "has no two words; no light");
        // Two lights share a side; the one whose direction word matches the pad is lit. A count of
        // 2 shows it on this frame and the next, and the step after hides it.
        if (pad && ((pad->pressed | pad->repeat) & way)) o->count = LIGHT_FRAMES;
    }
    o->active = o->count ? 1 : 0;
    if (o->count) --o->count;
}

void spark_step(Object* object, ObjectView* o) {
    // A spark's timer is its age, not a start frame. It flickers on odd page frames for eight
    // steps, is hidden on the ninth and freed on the tenth. Height gains before speed falls, so
    // the first rise is the full table value.
    if (o->timer < SPARK_FRAMES) {
        o->active = work()->frames & 1;
        o->x += o->speed[0];
        o->y += o->speed[1];
        o->speed[1] += o->change[1];
    } else if (o->timer == SPARK_FRAMES) {
        o->active = 0;
    } else {
        obj_free(object);
        return;
    }
    ++o->timer;
}

void frame_step(ObjectView* o) {
    if (!started(o)) return;
    const int32_t extra = member_extra(o);
    if (extra != NO_EXTRA) show_picture(o, 101 + extra);
    member_place(o, game_table_ratio_places_alone(), game_table_ratio_places_of_two(),
                 game_table_ratio_places_of_three(), "the member frames' places");
}

// ---- The sides.

void finish(int32_t side) {
    // Sets the step for the next frame; the done bit is not set until side_step runs the FINISH
    // case. The mark is made here, once for each side, because each path to FINISH goes through
    // this function.
    SelectPageWork* w = work();
    w->side_steps[side] = FINISH;
    ratio_done_mark(side);
}

void side_step(int32_t side) {
    SelectPageWork* w = work();
    FighterView* f = select_side_fighter(side);
    switch (w->side_steps[side]) {
    case ENTER:
        // WAIT is written first so that finish can replace it for a side that does not choose. A
        // choosing side starts at choice 0 here, whatever page_start left.
        w->side_steps[side] = WAIT;
        if (choosing(side))
            w->choice[side] = 0;
        else
            finish(side);
        break;
    case WAIT:
        if (w->frames > COUNTED_AFTER) w->side_steps[side] = CHOOSE;
        break;
    case CHOOSE: {
        // Must stand before the lock test. The timer goes on below 0 on the next frame, so a side
        // that skipped this frame because of its lock would miss the exact 0. The choice reached
        // so far is kept.
        if (w->timer == 0) {
            finish(side);
            break;
        }
        // After a move one frame is skipped, and input on that frame is not looked at, a confirm
        // press included.
        if (w->press_lock[side]) {
            --w->press_lock[side];
            break;
        }
        const Pad* pad = select_side_pad(side);
        const uint16_t pressed = pad ? pad->pressed : 0,
                       held = pad ? uint16_t(pad->pressed | pad->repeat) : 0;
        int32_t choice = w->choice[side];
        // Tested before the directions, so a frame with both confirms the old choice and does not
        // move it. A side without a pad reads as nothing pressed.
        if (pressed & CHOOSE_BUTTONS) {
            finish(side);
            break;
        }
        if (held & (CHOICE_BACK | CHOICE_ON)) {
            // Back wins when both directions are held. The sum is wrapped below: 0 - 1 becomes 2,
            // and 2 + 1 becomes 0.
            choice += (held & CHOICE_BACK) ? -1 : 1;
            w->press_lock[side] = 1;
            gsnd_scene_sound(side * 4, PAN);
        }
        w->choice[side] = uint8_t((choice % CHOICES + CHOICES) % CHOICES);
        break;
    }
    case FINISH:
        w->side_steps[side] = IDLE;
        w->ratio_done |= uint8_t(1 << side);
        // A side whose bit is already in players_in keeps the extras it has. The size is checked
        // here so that extra_of cannot return its "none" value and have it stored in the fighter.
        if (!(view(game_state())->players_in & f->player_bit) && f->team_size >= 1 && f->team_size <= 3) {
            const int32_t choice = w->choice[side] % CHOICES;
            for (int32_t m = 0; m < MEMBERS; ++m)
                f->ratio_extra[m] = uint8_t(extra_of(f->team_size, choice, m));
        }
        break;
    case IDLE:
        break;
    default:
        select_fault("the ratio page's side steps", "hold a step past the last; nothing runs");
        break;
    }
}

void page_start(void) {
    SelectPageWork* w = work();
    w->timer = PAGE_TIMER;
    w->ratio_step = 1;
    // Both choices must be known before pieces are made, since their steps index tables by them.
    ratio_start_choice(reinterpret_cast<Fighter*>(gmem_fighter(0)));
    ratio_start_choice(reinterpret_cast<Fighter*>(gmem_fighter(1)));
    if (effects_hooks.scene_spawn_back_pictures) effects_hooks.scene_spawn_back_pictures();
    // The first failure ends each loop, because a pool that is empty for one piece will be so for
    // the next.
    int made = 1;
    for (int32_t row = 0; row < ENTRIES && made; ++row)
        made = ratio_entry_object(row, 0) != nullptr;
    for (int32_t i = 0; i < FRAMED_ENTRIES && made; ++i) {
        Object* framed = ratio_entry_object(i, 1);
        // Each framed arrow gets a light linked right behind it and copying its place, turn and
        // start frame. Entries 0 and 1 belong to side 0 and 2 and 3 to side 1, the low bit being
        // the direction.
        Object* light = framed ? new_piece(framed, ARROW_LIGHT, 97 + i, 0) : nullptr;
        if (!light) break;
        const ObjectView* fo = as_view(framed);
        ObjectView* o = as_view(light);
        o->x = fo->x;
        o->y = fo->y;
        o->z = fo->z;
        memcpy(o->rotation, fo->rotation, 12);
        o->timer = fo->timer;
        o->piece_index = uint8_t(i & 1);
        o->curve_first = i >= 2 ? 1 : 0;
        o->colour[0] = 1.0f;
        memcpy(o->colour + 1, LIGHT_TINTS[i >= 2], 12);
        o->draw_flags = PLACE | TINT;
        o->parent = reinterpret_cast<uint8_t*>(framed);
    }
    ratio_member_objects();
}

} // namespace

Object* ratio_entry_object(int32_t row, int framed) {
    const uint8_t* table = framed ? game_table_ratio_framed_entries() : game_table_ratio_entries();
    const char* name = framed ? "ratio_framed_entries" : "ratio_entries";
    // Compares the end of the wanted row with the table's real size, so a short table yields null
    // and not a read past it.
    if (row < 0 || game_table_size(table) < (uint64_t(row) + 1) * ENTRY_BYTES) {
        select_fault(name, "has no such row; nothing made");
        return nullptr;
    }
    // An entry holds a 16-bit picture, then place row, turn row, variant, type and side, with the
    // 16-bit start frame at byte 8. The words are copied out because entries lie at unaligned
    // addresses.
    const uint8_t* e = table + ENTRY_BYTES * size_t(row);
    int16_t picture, start;
    memcpy(&picture, e, 2);
    memcpy(&start, e + 8, 2);
    Object* object = new_piece(nullptr, e[5], picture, start);
    if (!object) return nullptr;
    ObjectView* o = as_view(object);
    place_row(o, e[2], e[3]);
    o->curve_first = e[4];
    o->piece_index = e[6];
    return object;
}

void ratio_member_objects(void) {
    for (int32_t side = 0; side < 2; ++side) {
        const FighterView* f = select_side_fighter(side);
        const int32_t size = f->team_size < MEMBERS ? int32_t(f->team_size) : int32_t(MEMBERS);
        for (int32_t j = 0; j < size; ++j) {
            // Six pieces for each member, each made only if the one before it was. A null in the
            // chain therefore leaves the rest null, and testing the last one tells whether all
            // were made.
            Object* panel = new_piece(nullptr, PANEL, 17, 88);
            Object* companion = panel ? new_piece(panel, COMPANION, 21, 88) : nullptr;
            // The numbers shown during the flicker: 89 for a single fighter, 90 and 91 for two, 92
            // to 94 for three.
            const int32_t label_picture = size == 1 ? 89 : size == 2 ? 90 + j : 92 + j;
            Object* label = companion ? new_piece(nullptr, LABEL, label_picture, 55) : nullptr;
            Object* cursors[2] = {label ? new_piece(nullptr, CURSOR, 61, 55) : nullptr, nullptr};
            cursors[1] = cursors[0] ? new_piece(nullptr, CURSOR, 61, 55) : nullptr;
            Object* frame = cursors[1] ? new_piece(nullptr, FRAME, 101, 88) : nullptr;
            Object* pieces[6] = {panel, companion, label, cursors[0], cursors[1], frame};
            // The pieces that were made get their side and member even when the chain broke, so
            // that their steps work on the right fighter.
            for (Object* piece : pieces) {
                if (!piece) continue;
                ObjectView* o = as_view(piece);
                o->piece_index = uint8_t(side);
                o->number = uint8_t(j);
                place_row(o, 0, 0);
            }
            if (companion) as_view(companion)->parent = reinterpret_cast<uint8_t*>(panel);
            if (label) {
                ObjectView* o = as_view(label);
                place_row(o, side ? 11 : 0, 0);
                o->z = LABEL_DEPTH;
                // Both cursors start on the label's point, and k becomes the variant that
                // cursor_step uses to tell them apart.
                for (int k = 0; k < 2; ++k) {
                    if (!cursors[k]) continue;
                    ObjectView* c = as_view(cursors[k]);
                    c->x = o->x;
                    c->y = o->y;
                    c->z = o->z;
                    c->curve_first = uint8_t(k);
                }
            }
            if (!frame) return; // the pool is empty
        }
    }
}

void ratio_done_mark(int32_t side) {
    Object* object = new_piece(nullptr, DONE_MARK, 96, 0);
    if (!object) return;
    ObjectView* o = as_view(object);
    place_row(o, 0, 0);
    // The place is set after place_row, which is needed here just for the turn; x is mirrored for
    // side 0.
    const float p[3] = {side ? DONE_MARK_PLACE[0] : -DONE_MARK_PLACE[0], DONE_MARK_PLACE[1],
                        DONE_MARK_PLACE[2]};
    select_place(o, p);
    o->piece_index = uint8_t(side & 1);
}

void ratio_start_choice(Fighter* fighter) {
    FighterView* f = view(fighter);
    const int32_t side = side_of(fighter);
    if (side < 0) return;
    SelectPageWork* w = work();
    if (f->team_size == 1) {
        w->choice[side] = 0;
        return;
    }
    // A side that is in play or joining keeps the choice already in the record; what follows is
    // for the remaining sides, whose choice is read back from their extras.
    if (select_side_in(side) || select_side_joins(side)) return;
    // An unusable team size becomes a team of one with its members cleared, so later table lookups
    // by size stay in range.
    if (f->team_size != 2 && f->team_size != 3) {
        f->team_size = 1;
        memset(f->team, 0, sizeof f->team);
        w->choice[side] = 0;
        return;
    }
    w->choice[side] = uint8_t(choice_of_extras(f));
}

int ratio_choice_of(Fighter* fighter) {
    FighterView* f = view(fighter);
    const int32_t side = side_of(fighter);
    if (side < 0) return 0;
    int32_t choice = 0;
    // When the size had to be repaired or the team is a single fighter, the extras are not
    // consulted and the choice is 0. The result is both stored for the side and returned.
    if (team_size_known(f) && f->team_size != 1) choice = choice_of_extras(f);
    work()->choice[side] = uint8_t(choice);
    return choice;
}

void ratio_screen_step(void) {
    SelectPageWork* w = work();
    switch (w->ratio_step) {
    case 0:
        page_start();
        break;
    case 1:
        // Counted before the sides step, so both see the 0 on the very frame it is reached.
        if (w->frames > COUNTED_AFTER) --w->timer;
        side_step(0);
        side_step(1);
        if ((w->ratio_done & 3) == 3) {
            w->ratio_step = 2;
            // The timer now becomes the wait before the fade. Done at frame 120 or later gives 40
            // frames; done at frame 50 gives 110, so the fade still comes at frame 160 and the
            // page is not cut short.
            w->timer =
                int16_t(w->frames >= COUNTED_AFTER ? int32_t(LATE_WAIT) : int32_t(EARLY_END) - w->frames);
        }
        break;
    case 2:
        if (--w->timer <= 0) {
            w->ratio_step = 3;
            if (effects_hooks.scene_start_fade) effects_hooks.scene_start_fade(0, FADE_FRAMES, FADE_KIND);
        }
        break;
    case 3:
        // Without a fade hook the page ends at once. The ended value makes done true for both
        // sides and freezes the timer digits.
        if (!effects_hooks.scene_fade_frames_left || effects_hooks.scene_fade_frames_left() == 0) {
            w->ratio_done = RATIO_DONE_ENDED;
            w->timer = 0;
        }
        break;
    default:
        select_fault("the ratio page's steps", "hold a step past the last; nothing runs");
        break;
    }
}

// Called for each object of this kind. A routine that is passed the Object as well may free it or
// link a new piece behind it, so nothing is touched after the call.
void ratio_object_step(Object* object, uint32_t) {
    ObjectView* o = as_view(object);
    switch (o->kind) {
    case STILL:
        started(o);
        break;
    case FLASH:
        flash_step(object, o);
        break;
    case DIGIT:
        digit_step(o);
        break;
    case PANEL:
        panel_step(o);
        break;
    case COMPANION:
        companion_step(o);
        break;
    case GROWER:
        grower_step(o);
        break;
    case GLIDE:
        glide_piece_step(o);
        break;
    case LABEL:
        label_step(o);
        break;
    case CURSOR:
        cursor_step(object, o);
        break;
    case ARROW:
        arrow_step(object, o);
        break;
    case UP_DOWN:
        up_down_step(object, o);
        break;
    case ECHO:
        echo_step(object, o);
        break;
    case DONE_MARK:
        done_mark_step(object, o);
        break;
    case ARROW_LIGHT:
        arrow_light_step(object, o);
        break;
    case SPARK:
        spark_step(object, o);
        break;
    case FRAME:
        frame_step(o);
        break;
    default:
        select_fault("the ratio page's pieces", "have a type without a routine; nothing runs");
        break;
    }
}

void effect_mark_sparks(Object* owner) {
    // The owner's scroll scales the sparks' sideways places, so with a scroll of 0 they all start
    // on the centre line.
    const float across = view(owner)->scroll_v;
    const uint8_t* refs = gmem_effect_picture_refs();
    for (uint32_t i = 0; i < SPARKS; ++i) {
        Object* object = obj_alloc(nullptr, SELECT_LIST, LINK_END);
        if (!object) return;
        ObjectView* o = as_view(object);
        o->routine = RATIO_KIND;
        o->kind = SPARK;
        const int32_t picture = SPARK_PICTURE + matchobj_random() % 5;
        o->picture = uint16_t(picture);
        o->effect_x = picture;
        // The model stays null unless the picture table exists and holds readable data at that
        // entry.
        o->model = nullptr;
        if (refs && gmem_holds_data(refs + 4 * size_t(picture), 4)) {
            GameRef ref;
            memcpy(&ref, refs + 4 * size_t(picture), 4);
            o->model = deref(ref);
        }
        float p[3] = {0.0f, 0.0f, 0.0f};
        select_point(game_table_select_spark_places(), i, p, "select_spark_places");
        p[0] *= across;
        select_place(o, p);
        o->speed[0] = select_float(game_table_select_spark_drifts(), i, "select_spark_drifts");
        o->speed[1] = select_float(game_table_select_spark_rises(), i, "select_spark_rises");
        // Added to the upward speed on each step by spark_step, which bends the path downward.
        o->change[1] = -0.06f;
        o->timer = 0;
        o->draw_flags = PLACE;
        o->active = 0;
    }
}
