// The full selection's groove page in 3D: each side's panel (frame, tiles, bar, ability marks,
// caption, done flash; kind 39), the list of grooves with each side's frame and bar (kind 40),
// the groove markers (kind 41), the clocks of both pages (kind 42) and the opening flash of
// both pages (kind 43), with their makers and the common maker of the 4-byte entry rows.
//
// The pieces' bytes: routine the kind, number the behaviour, piece_index the place row, kind
// a second row, character the side, ability the ability row, scene_model the row's picture;
// substate the piece's phase (0 before its start), second_timer the flight's countdown, stage
// a flicker's frames, count the frames since the side was done, select_count a count of its
// own (frames from the start, frames to the next flicker, an alpha's direction), select_seen
// the groove shown, select_value an angle or a scroll, select_tint a table's tint,
// select_scale_step the scale's step.
#include "game/effects/matchobj.h"
#include "game/effects/select_objects.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include <string.h>

namespace {

// Makes the groove page's pieces, the clocks and the opening flash from entry rows, then runs each
// one a frame at a time. The makers store a number in each hidden object, and the step functions
// use it to choose a behaviour. A behaviour typically waits in substate 0 for its start frame,
// sets place and draw flags once, and then flies, grows, flickers or fades in later phases. Pieces
// that follow a side compare its current groove with select_seen to notice a change, and the
// page's done_mask starts their closing effects. Where select_freed_at_start is used it comes
// first, since nothing may touch the object after it returns 1.
enum : int32_t {
    SCREEN_ROWS = 71,
    SCREEN_ROW_BYTES = 8,
    LIST_ROWS = 10,
    GROOVE_CLOCK_ROWS = 6,
    CHARACTER_CLOCK_ROWS = 4,
    OPENING_ROWS = 3,
    MARKERS = 4,
    GROOVES = 6,
    ABILITY_ROWS = 10,
    BLINK_FRAMES = 32,
    CLOCK_WORD = 3,
    // In clock counts, of which 60 make one shown unit: 600 reads 10.0 and stays plain, 599 reads
    // 09.9 and turns red.
    RED_BELOW = 600,
};

// Draw flags.
enum : uint32_t {
    PLACE = 0x01,
    TURN_X = 0x02,
    TURN_Y = 0x04,
    TURN_Z = 0x08,
    SCALE = 0x10,
    // Goes with colour[0], while TINT goes with colour[1] to colour[3]; set_tint therefore leaves
    // the alpha alone.
    ALPHA = 0x20,
    TINT = 0x400,
    SCROLL = 0x4000,
};

const float LIST_GREY = 0.55f;
const float BAR_COLOURS[2][3] = {{1.0f, 0.05f, 0.05f}, {0.0f, 0.45f, 1.0f}};
const float CLOCK_RED[3] = {1.0f, 0.25f, 0.25f};
const float BAR_DEPTH = -12.75f;

SelectPageWork* work(void) {
    return select_page_work();
}
int32_t frames(void) {
    return work()->frames;
}
int side_done(int32_t side) {
    return (work()->done_mask >> (side & 1)) & 1;
}
int32_t side_of(const ObjectView* o) {
    return o->character & 1;
}
int takes_part(const ObjectView* o) {
    return select_side_joins(side_of(o));
}

// 1 once the frame count has reached `start`; on the first such frame the piece is shown and
// its phase becomes 1.
int started(ObjectView* o, int32_t start) {
    // Also 1 in every later phase, so set-up that must happen once belongs behind the caller's own
    // test for substate 0.
    if (o->substate) return 1;
    // Not an exact match, so a piece made after its start frame still starts on its first step.
    if (frames() < start) return 0;
    o->substate = 1;
    o->active = 1;
    return 1;
}

void set_tint(ObjectView* o, float r, float g, float b) {
    o->colour[1] = r;
    o->colour[2] = g;
    o->colour[3] = b;
}
void set_grey(ObjectView* o, float v) {
    set_tint(o, v, v, v);
}

void show(ObjectView* o, int32_t picture) {
    // The model test tries again when an earlier lookup found none; otherwise an unchanged picture
    // costs no table read.
    if (o->picture != picture || !o->model) select_set_picture(o, picture);
}

// A place of a table by row; 0 (the piece keeps its place) when the row is not there.
int table_place(const uint8_t* table, uint32_t row, float out[3], const char* name) {
    return select_point(table, row, out, name);
}

// The blink of a done side's piece: shown; every 4 frames the other way, seven times; from
// the 32nd frame shown for good. count holds the frames since the side was done.
void blink(ObjectView* o) {
    const int32_t k = o->count;
    // Frames 0 to 3 are shown, 4 to 7 hidden, and so on until 28 to 31 hidden; from 32 the piece
    // stays on.
    o->active = k >= BLINK_FRAMES ? 1 : ((k / 4) % 2 == 0);
    // Holding at 255 keeps the count past the blink, so it is not played again.
    if (o->count < 255) ++o->count;
}

uint32_t random_gap(int first) {
    const int32_t r = matchobj_random();
    // The first gap is 30 to 150 frames in steps of 8. Later ones are 80 to 87 or 208 to 215,
    // because the mask leaves only bit 7 and the low three bits random.
    return first ? uint32_t((r & 0x78) + 30) : uint32_t((r & 0x87) | 0x50);
}

// ---- Kind 39: the groove page.

void panel_frame(Object* object, ObjectView* o) {
    if (select_freed_at_start(object, o, 70)) return;
    if (o->substate == 0) {
        if (!started(o, 70)) return;
        float from[3], to[3], turn[3] = {0, 0, 0};
        // Both ends must be there before a flight is set up; with either row missing the piece
        // keeps its place.
        if (table_place(game_table_select_places_from(), o->piece_index, from, "select_places_from") &&
            table_place(game_table_select_places_to(), o->piece_index, to, "select_places_to"))
            select_fly(o, from, to, 30);
        o->draw_flags = PLACE | TINT;
        if (table_place(game_table_select_turns(), o->piece_index, turn, "select_turns")) {
            select_turn(o, turn);
            // Only an axis with a real angle gets its turn flag, so an unturned panel is drawn
            // with place and tint alone.
            if (turn[0] != 0.0f) o->draw_flags |= TURN_X;
            if (turn[1] != 0.0f) o->draw_flags |= TURN_Y;
            if (turn[2] != 0.0f) o->draw_flags |= TURN_Z;
        }
        set_grey(o, 0.0f);
        o->colour[0] = 1.0f;
    }
    // Nothing below runs during the flight. On the landing frame the step returns 0, so a side
    // that is already done starts its flash at once.
    if (select_fly_step(o, 0)) return;
    if (!takes_part(o) || !side_done(side_of(o))) return;
    // Done: white for 8 frames, then down by 0.05 a frame to black on the twentieth.
    const int32_t k = o->count;
    const float v = k < 8 ? 1.0f : 1.0f - 0.05f * float(k - 7);
    // At k = 8 the grey is 0.95 and at k = 27 it reaches 0; later frames would go negative without
    // this clamp.
    set_grey(o, v > 0.0f ? v : 0.0f);
    if (o->count < 255) ++o->count;
}

void tile_flicker_frame(ObjectView* o, int32_t length) {
    // Frames 1 to length - 1 show picture 93 scrolled; on frame `length` its own picture again.
    ++o->stage;
    if (o->stage < length) {
        o->draw_flags |= SCROLL;
        show(o, 93);
        float uv[2] = {0.0f, 0.0f};
        const uint8_t* scrolls = game_table_select_scrolls();
        // Steps through four rows of two floats by the page's frame count, so tiles flickering on
        // the same frame share the same scroll.
        const uint32_t i = uint32_t(frames() & 3);
        if (game_table_size(scrolls) >= (i + 1) * 8)
            memcpy(uv, scrolls + 8 * i, 8);
        else
            select_fault("select_scrolls", "has no such row; no flicker");
        o->scroll_u = uv[0];
        o->scroll_v = uv[1];
    } else {
        o->draw_flags &= ~uint32_t(SCROLL);
        // scene_model still holds the entry row's picture, which is what makes it possible to put
        // the tile's own picture back.
        show(o, o->scene_model);
        o->stage = 0;
    }
}

void tile(Object* object, ObjectView* o) {
    const int32_t start = 70;
    if (select_freed_at_start(object, o, start)) return;
    if (o->substate == 0) {
        if (!started(o, start)) return;
        float from[3], to[3];
        if (table_place(game_table_select_places_from(), o->piece_index, from, "select_places_from") &&
            table_place(game_table_select_places_to(), o->piece_index, to, "select_places_to"))
            select_fly(o, from, to, 30);
        o->draw_flags = PLACE | SCALE | SCROLL;
        o->scale[0] = o->scale[2] = 1.0f;
        o->scale[1] = 0.0f;
        o->select_seen_2 = 1; // the opening flicker runs
    }
    // Flicker, growth and flight overlap here: the first two advance before the flight's early
    // return below, so they go on while the tile is moving.
    const int32_t k = frames() - start; // frames since the start
    if (o->select_seen_2) {
        tile_flicker_frame(o, 18);
        // Stage 0 after the call means the 18-frame opening flicker has just ended; from then on
        // only 8-frame flickers run.
        if (!o->stage) o->select_seen_2 = 0;
    } else if (o->stage) {
        tile_flicker_frame(o, 8);
    }
    // The tile's kind picks its delay in frames. A missing byte reads as 0, so such a tile opens
    // at once instead of staying flat.
    const int32_t wait = select_byte(game_table_select_waits(), o->kind, "select_waits");
    if (k >= wait && o->scale[1] < 1.0f) {
        // Full height takes four frames: 0.25, 0.5, 0.75, 1. SCALE is then dropped, as the piece
        // has its natural size.
        o->scale[1] += 0.25f;
        if (o->scale[1] >= 1.0f) {
            o->scale[1] = 1.0f;
            o->draw_flags &= ~uint32_t(SCALE);
        }
    }
    if (o->substate == 1) {
        if (select_fly_step(o, 0)) return;
        o->substate = 2;
        o->draw_flags &= ~uint32_t(SCALE);
        const int32_t groove = select_side_fighter(side_of(o))->team_groove;
        // Taken on landing, so a groove chosen during the flight counts as already seen and sets
        // off no flicker.
        o->select_seen = uint8_t(groove);
        if (!o->ability) o->select_count = int16_t(random_gap(1));
        return;
    }
    const int32_t groove = select_side_fighter(side_of(o))->team_groove;
    if (groove != o->select_seen) {
        o->select_seen = uint8_t(groove);
        // A flicker under way is cut short and begun again from frame 1, so each change of groove
        // gets its full 8 frames.
        o->stage = 0;
        tile_flicker_frame(o, 8);
    }
    // Only tiles with ability 0 count down to random flickers; for the others the decrement is not
    // even reached.
    if (!o->ability && --o->select_count <= 0) {
        o->select_count = int16_t(random_gap(0));
        // The new gap has been drawn already, so a random flicker that meets a running one is
        // dropped, not put off.
        if (!o->stage && !o->select_seen_2) tile_flicker_frame(o, 8);
    }
}

void grow(ObjectView* o) {
    if (o->scale[1] >= 1.0f) return;
    // Eighths are exact in a float, so the height is exactly 1 on the eighth call.
    o->scale[1] += 0.125f;
    if (o->scale[1] >= 1.0f) {
        o->scale[1] = 1.0f;
        o->draw_flags &= ~uint32_t(SCALE);
    }
}

// The first frame of a piece that grows up from its place once the page's frame 120 came: 0
// while it waits for it.
int begin_growing(ObjectView* o) {
    if (!started(o, 120)) return 0;
    float from[3];
    if (table_place(game_table_select_places_from(), o->piece_index, from, "select_places_from"))
        select_place(o, from);
    o->draw_flags = PLACE | SCALE;
    o->scale[0] = o->scale[2] = 1.0f;
    o->scale[1] = 0.0f;
    return 1;
}

void bar(Object* object, ObjectView* o) {
    if (select_freed_at_start(object, o, 120)) return;
    // begin_growing returns 1 on the start frame and grow follows in the same step, so the first
    // height drawn is 0.125, not 0.
    if (o->substate == 0 && !begin_growing(o)) return;
    grow(o);
}

// 1 when the ability row has the groove; -1 when the row or the groove is not known.
int32_t has_ability(int32_t row, int32_t groove) {
    // One table for each ability, holding a byte for each groove; a byte other than 0 means the
    // groove has the ability.
    static uint8_t* (*const ROWS[ABILITY_ROWS])(void) = {
        game_table_groove_ability_marks_0, game_table_groove_ability_marks_1,
        game_table_groove_ability_marks_2, game_table_groove_ability_marks_3,
        game_table_groove_ability_marks_4, game_table_groove_ability_marks_5,
        game_table_groove_ability_marks_6, game_table_groove_ability_marks_7,
        game_table_groove_ability_marks_8, game_table_groove_ability_marks_9};
    if (row < 0 || row >= ABILITY_ROWS) {
        select_fault("groove_ability_marks", "has no such ability row; the mark keeps its look");
        return -1;
    }
    // select_side_groove gives a negative value for a groove without a row, so there is nothing to
    // look up.
    if (groove < 0) return -1;
    return select_byte(ROWS[row](), uint32_t(groove), "groove_ability_marks") ? 1 : 0;
}

void ability_mark(Object* object, ObjectView* o) {
    if (select_freed_at_start(object, o, 120)) return;
    if (o->substate == 0) {
        if (!begin_growing(o)) return;
        const int32_t groove = select_side_groove(side_of(o));
        o->select_seen = uint8_t(groove < 0 ? 0 : groove);
        // Overrides the showing done by started. A mark that its groove lacks stays hidden but
        // still goes through the growing phase.
        o->active = has_ability(o->ability, groove) == 1;
    }
    const int32_t groove = select_side_groove(side_of(o));
    if (groove < 0) return;
    // While this runs the piece returns early, so another change of groove is noticed only after
    // the eighth frame, by comparison with select_seen.
    if (o->stage) { // moving between the old and the new groove's scale
        o->scale[1] += o->select_scale_step[1];
        if (++o->stage > 8) {
            o->stage = 0;
            // Looked up again rather than trusting the sum, so the mark ends at exactly 1, or at 0
            // and hidden.
            o->scale[1] = has_ability(o->ability, o->select_seen) == 1 ? 1.0f : 0.0f;
            o->active = o->scale[1] > 0.0f;
            o->draw_flags &= ~uint32_t(SCALE);
        }
        return;
    }
    if (o->substate == 1) { // growing as the bar does
        grow(o);
        if (o->scale[1] >= 1.0f) o->substate = 2;
    }
    if (groove == o->select_seen) return;
    const int32_t had = has_ability(o->ability, o->select_seen), has = has_ability(o->ability, groove);
    o->select_seen = uint8_t(groove);
    // select_seen is already updated, so a failed lookup drops this change and is not repeated
    // every frame.
    if (had < 0 || has < 0) return;
    if (!had && !has) {
        o->active = 0;
        return;
    }
    // From the old value to the new in eighths, the new one exact on the eighth frame.
    o->active = 1;
    o->draw_flags |= SCALE;
    o->scale[1] = float(had);
    // Gaining the ability gives steps of 0.125, losing it -0.125. When both grooves have it the
    // step is 0, and the mark stays at full height for the eight frames.
    o->select_scale_step[1] = float(has - had) / 8.0f;
    o->scale[1] += o->select_scale_step[1];
    // The first eighth was added just above, so the count goes on at 2 and passes 8 on the eighth
    // frame, counting this one.
    o->stage = 2;
}

void caption(Object* object, ObjectView* o) {
    if (select_freed_at_start(object, o, 130)) return;
    if (o->substate == 0) {
        if (!started(o, 130)) return;
        o->select_seen = 0; // it begins by showing groove 0
        float from[3], to[3];
        if (table_place(game_table_select_places_from(), o->piece_index, from, "select_places_from") &&
            table_place(game_table_select_places_to(), o->piece_index, to, "select_places_to"))
            select_fly(o, from, to, 10);
        o->draw_flags = PLACE | (o->number == 4 ? uint32_t(SCROLL) : 0u);
        if (o->number == 4)
            o->scroll_v = select_float(game_table_select_groove_scrolls(), 0, "select_groove_scrolls");
    }
    const int32_t groove = select_side_groove(side_of(o));
    // Runs on the start frame too: with a groove other than 0, the 10-frame flight just set is
    // replaced at once by this 8-frame one. Each change flies the caption in again from its first
    // place.
    if (groove >= 0 && groove != o->select_seen) {
        o->select_seen = uint8_t(groove);
        if (o->number == 4)
            o->scroll_v =
                select_float(game_table_select_groove_scrolls(), uint32_t(groove), "select_groove_scrolls");
        float from[3], to[3];
        if (table_place(game_table_select_places_from(), o->piece_index, from, "select_places_from") &&
            table_place(game_table_select_places_to(), o->piece_index, to, "select_places_to"))
            select_fly(o, from, to, 8);
    }
    select_fly_step(o, 0);
}

void done_flash(Object* object, ObjectView* o) {
    if (select_freed_at_start(object, o, 0)) return;
    if (o->substate == 0) {
        // Sets the phase itself instead of calling started, because that would show the flash; it
        // must stay hidden until the side is done.
        o->substate = 1;
        o->active = 0;
        o->draw_flags = 0;
        if (side_of(o) == 1) {
            float from[3];
            if (table_place(game_table_select_places_from(), o->piece_index, from, "select_places_from"))
                select_place(o, from);
            // Side 1 uses the same picture turned half round; side 0 is drawn with no flags and no
            // place of its own.
            o->rotation[2] = 180.0f;
            o->draw_flags = PLACE | TURN_Z;
        }
    }
    if (!side_done(side_of(o))) return;
    // Shown for counts 0 to 9, ten frames. The count then holds at 255 at most, so the flash does
    // not come back.
    o->active = o->count < 10;
    if (o->count < 255) ++o->count;
}

// ---- Kind 40: the groove list.

void list_groove(ObjectView* o) {
    if (o->substate == 0) {
        // An entry belongs to both sides, so it is not freed when one of them does not join.
        if (!started(o, 125)) return;
        float p[3];
        if (table_place(game_table_select_list_places(), o->number, p, "select_list_places"))
            select_place(o, p);
        o->draw_flags = PLACE | TINT;
        o->colour[0] = 1.0f;
    }
    int lit = 0;
    // The joining test keeps a side that is not playing from lighting an entry through the groove
    // in its fighter.
    for (int32_t side = 0; side < 2; ++side)
        lit |= select_side_joins(side) && select_side_fighter(side)->team_groove == o->number;
    set_grey(o, lit ? 1.0f : LIST_GREY);
}

void list_frame(Object* object, ObjectView* o) {
    if (select_freed_at_start(object, o, 125)) return;
    if (o->substate == 0) {
        if (!started(o, 125)) return;
        o->draw_flags = PLACE | ALPHA | TINT;
        o->colour[0] = 1.0f;
        // No groove from 0 to 5 equals 255, so the first frame with a known groove always fetches
        // the place and tint.
        o->select_seen = 255;
        o->select_count = -1; // the alpha falls first
    }
    const int32_t groove = select_side_groove(side_of(o));
    if (groove >= 0 && groove != o->select_seen) {
        o->select_seen = uint8_t(groove);
        float p[3];
        if (table_place(game_table_select_frame_places(), uint32_t(groove), p, "select_frame_places"))
            select_place(o, p);
        // The same three floats are used again, this time as red, green and blue.
        if (table_place(game_table_select_groove_greys(), uint32_t(groove), p, "select_groove_greys"))
            set_tint(o, p[0], p[1], p[2]);
    }
    if (side_done(side_of(o))) {
        o->colour[0] = 1.0f;
        blink(o);
        return;
    }
    // select_count is the direction here, -1 or 1. The alpha takes about 20 frames each way, and
    // the clamps below turn it round at 0 and 1.
    o->colour[0] += 0.05f * float(o->select_count);
    if (o->colour[0] <= 0.0f) {
        o->colour[0] = 0.0f;
        o->select_count = 1;
    } else if (o->colour[0] >= 1.0f) {
        o->colour[0] = 1.0f;
        o->select_count = -1;
    }
}

void list_bar(Object* object, ObjectView* o) {
    if (select_freed_at_start(object, o, 125)) return;
    if (o->substate == 0) {
        if (!started(o, 125)) return;
        o->draw_flags = PLACE | ALPHA | TINT | SCALE | SCROLL;
        o->scale[0] = o->scale[2] = 1.0f;
        o->scale[1] = 0.85f;
        o->colour[0] = 1.0f;
        memcpy(o->colour + 1, BAR_COLOURS[side_of(o)], 12);
        o->select_seen = 255;
        o->select_value = 0.0f;
    }
    const int32_t groove = select_side_groove(side_of(o));
    if (groove >= 0 && groove != o->select_seen) {
        o->select_seen = uint8_t(groove);
        o->x = 0.0f;
        o->y = select_float(game_table_select_cursor_heights(), uint32_t(groove), "select_cursor_heights");
        o->z = BAR_DEPTH;
    }
    // No return follows, unlike in list_frame, so the texture keeps running while the bar blinks.
    if (side_done(side_of(o))) blink(o);
    // The texture runs: n / 256, n up by 2 a frame, back to 0 once past 205.
    o->scroll_u = o->select_value / 256.0f;
    o->select_value += 2.0f;
    // The values used are 0, 2 and so on to 204, so the scroll reaches 204 / 256, about 0.8, and
    // repeats after 103 frames.
    if (o->select_value > 205.0f) o->select_value = 0.0f;
}

// ---- Kind 41: the markers.

void marker(Object* object, ObjectView* o) {
    const int32_t start = 140;
    if (select_freed_at_start(object, o, start)) return;
    if (o->substate == 0) {
        if (!started(o, start)) return;
        const int32_t groove = select_side_groove(side_of(o));
        float from[3] = {0, 0, 0}, to[3] = {0, 0, 0};
        // The result is ignored on purpose of the presets: a missing row leaves zeros here, and
        // white for the tint below.
        table_place(game_table_select_markers_from(), o->number, from, "select_markers_from");
        table_place(game_table_select_markers_to(), o->number, to, "select_markers_to");
        const float y = groove >= 0 ? select_float(game_table_select_marker_heights(), uint32_t(groove),
                                                   "select_marker_heights")
                                    : 0.0f;
        // Both ends take the height of the side's groove in place of the rows' own, so the marker
        // flies in level.
        from[1] = to[1] = y;
        select_fly(o, from, to, 10);
        o->select_seen = uint8_t(groove < 0 ? 0 : groove);
        o->draw_flags = PLACE | TURN_X | TURN_Y | TINT;
        float tint[3] = {1, 1, 1};
        table_place(game_table_select_marker_tints(), o->number, tint, "select_marker_tints");
        memcpy(o->select_tint, tint, 12);
        memcpy(o->colour + 1, tint, 12);
        o->colour[0] = 1.0f;
        if (o->number >= 2) {
            o->draw_flags |= SCALE;
            o->scale[0] = o->scale[1] = o->scale[2] = 1.0f;
        }
        o->select_value = 0.0f;
    }
    // Landing falls straight into phase 2, so a groove changed during the flight is followed from
    // that same frame.
    if (o->substate == 1 && !select_fly_step(o, 0)) o->substate = 2;
    if (o->substate == 2) {
        const int32_t groove = select_side_groove(side_of(o));
        // For a difference of 128 the offsets from the old height are 1, 3, 7, 15, 31, 63, 127 and
        // then 128: the move starts slowly and speeds up. Further changes wait until stage is 0
        // again.
        if (o->stage) {
            // The frame of the change and the six after it add 1/128 ... 1/2 of the difference;
            // the eighth frame takes the new height.
            if (o->stage < 8)
                o->y += o->select_scale_step[1] / float(1 << (8 - o->stage));
            else
                o->y =
                    select_float(game_table_select_marker_heights(), o->select_seen, "select_marker_heights");
            o->stage = uint8_t(o->stage < 8 ? o->stage + 1 : 0);
        } else if (groove >= 0 && groove != o->select_seen) {
            // Must be read before select_seen changes, as that still names the old groove's row.
            const float from =
                select_float(game_table_select_marker_heights(), o->select_seen, "select_marker_heights");
            const float to =
                select_float(game_table_select_marker_heights(), uint32_t(groove), "select_marker_heights");
            o->select_seen = uint8_t(groove);
            o->select_scale_step[1] = to - from;
            o->y = from + o->select_scale_step[1] / 128.0f; // the frame of the change
            o->stage = 2;
        }
    }
    o->select_value += 4.0f;
    if (o->select_value > 360.0f) o->select_value = 0.0f;
    // The first axis turns twice as fast, 8 degrees a frame against 4.
    o->rotation[0] = 2.0f * o->select_value;
    o->rotation[1] = o->select_value;
    if (o->number >= 2) { // the pulse
        // Over seven frames the scale climbs to 1.4375 and the tint falls to an eighth; the eighth
        // frame restores both exactly, so no rounding builds up.
        if (++o->count >= 8) {
            o->count = 0;
            o->scale[0] = o->scale[1] = o->scale[2] = 1.0f;
            memcpy(o->colour + 1, o->select_tint, 12);
        } else {
            for (int k = 0; k < 3; ++k) {
                o->scale[k] += 1.0f / 16.0f;
                o->colour[1 + k] -= o->select_tint[k] / 8.0f;
            }
        }
    }
}

// ---- Kind 43: the opening flash.

void flash_big(ObjectView* o) {
    if (o->substate == 0) {
        if (!started(o, 20)) return;
        const float p[3] = {0.0f, 0.0f, -8.925f};
        select_place(o, p);
        o->draw_flags = PLACE;
        // The start frame already counts, because the phase 1 block below runs in the same step.
        // The picture holds for 40 frames, then fades over 10.
        o->second_timer = 40;
    }
    if (o->substate == 1) {
        if (--o->second_timer <= 0) {
            o->substate = 2;
            o->draw_flags |= ALPHA;
            o->colour[0] = 1.0f;
            o->second_timer = 10;
        }
        return;
    }
    if (o->substate == 2) {
        o->colour[0] -= 0.1f;
        if (--o->second_timer <= 0) {
            o->active = 0;
            o->substate = 3;
        }
    }
}

void flash_ring(Object* object, ObjectView* o) {
    // s is the sum 1 + 2 + ... + n: 210 for 20 frames, 55 for 10. It sizes the scroll steps so
    // that together they come to nearly half a texture.
    const float n = o->number == 1 ? 20.0f : 10.0f, s = n * (n + 1.0f) / 2.0f;
    if (o->substate == 0) {
        o->substate = 1;
        o->active = 1;
        const float p[3] = {0.1965f, 0.2817f, -10.989f};
        select_place(o, p);
        o->draw_flags = PLACE | TINT | SCROLL;
        o->colour[0] = 1.0f;
        set_grey(o, 1.0f);
        o->scroll_u = o->scroll_v = 0.0f;
        o->select_value = n * 0.5f / s;
        o->second_timer = int16_t(n);
    }
    if (o->substate >= 3) return;
    // Sparks come on every fourth page frame while the ring is scrolling or fading; the return
    // above ends them in phase 3.
    if (frames() % 4 == 0) effect_mark_sparks(object);
    if (o->substate == 1) {
        // On each of the countdown's first n - 1 frames the scroll falls by a shrinking step.
        if (o->second_timer > 1) {
            // With n = 10 the steps are 10/110, 9/110 and so on down to 2/110, which add up to
            // 54/110, just under 0.5.
            o->scroll_v -= o->select_value;
            o->select_value -= 0.5f / s;
        }
        if (--o->second_timer <= 0) {
            o->substate = 2;
            o->second_timer = 20;
        }
        return;
    }
    // Twenty steps of 0.05 take the tint from white to black before the ring is hidden.
    for (int k = 1; k < 4; ++k)
        o->colour[k] -= 0.05f;
    if (--o->second_timer <= 0) {
        o->active = 0;
        o->substate = 3;
    }
}

// Row i of a table of rows, or null (logged once) past it.
const uint8_t* entry_row(const uint8_t* table, int32_t i, uint32_t size, const char* name) {
    // The sign is tested before i is widened; a negative index would otherwise become a huge row
    // number.
    if (!table || i < 0 || game_table_size(table) < (uint64_t(i) + 1) * size) {
        select_fault(name, "has no such row; the rest are not made");
        return nullptr;
    }
    return table + size * size_t(i);
}

// A piece of a kind at the list's end with its row's picture; null when the pool is empty.
ObjectView* new_piece(uint32_t kind, int32_t picture) {
    Object* object = obj_alloc(nullptr, SELECT_LIST, LINK_END);
    if (!object) return nullptr;
    ObjectView* o = view(object);
    o->routine = int32_t(kind);
    // Kept apart from the picture now shown: the tiles return to it after a flicker, and the clock
    // adds its digit to it.
    o->scene_model = uint8_t(picture);
    select_set_picture(o, picture);
    // Hidden until its behaviour starts it. The steps read substate 0 as not started, and the
    // makers leave that field as obj_alloc gives it.
    o->active = 0;
    return o;
}

} // namespace

// Each row is four bytes: picture, number, place row and side. A missing row or an empty pool ends
// the loop, and the pieces made so far remain.
void select_make_pieces(uint32_t kind, const uint8_t* rows, int32_t count, const char* name) {
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* row = entry_row(rows, i, 4, name);
        if (!row) return;
        ObjectView* o = new_piece(kind, row[0]);
        if (!o) return;
        o->number = row[1];
        o->piece_index = row[2];
        o->character = row[3];
    }
}

void select_make_groove_screen(void) {
    for (int32_t i = 0; i < SCREEN_ROWS; ++i) {
        // These rows are 8 bytes wide, with the first six used; kind and ability are the two
        // fields the shorter rows do not have.
        const uint8_t* row =
            entry_row(game_table_groove_screen_entries(), i, SCREEN_ROW_BYTES, "groove_screen_entries");
        if (!row) return;
        ObjectView* o = new_piece(GROOVE_PIECE_KIND, row[0]);
        if (!o) return;
        o->number = row[1];
        o->piece_index = row[2];
        o->kind = row[3];
        o->character = row[4];
        o->ability = row[5];
    }
}

void select_make_groove_list(void) {
    select_make_pieces(GROOVE_LIST_KIND, game_table_groove_list_entries(), LIST_ROWS, "groove_list_entries");
}

void select_make_markers(void) {
    static const uint8_t PICTURES[MARKERS] = {18, 18, 103, 103};
    for (int32_t n = 0; n < MARKERS; ++n) {
        ObjectView* o = new_piece(MARKER_KIND, PICTURES[n]);
        if (!o) return;
        o->number = uint8_t(n);
        // Sides alternate, so 0 and 2 follow side 0, and 1 and 3 follow side 1. Numbers 2 and 3
        // are the ones that pulse.
        o->character = uint8_t(n & 1);
    }
}

void select_make_groove_clock(void) {
    select_make_pieces(CLOCK_KIND, game_table_groove_clock_entries(), GROOVE_CLOCK_ROWS,
                       "groove_clock_entries");
}

void select_make_character_clock(void) {
    select_make_pieces(CLOCK_KIND, game_table_character_clock_entries(), CHARACTER_CLOCK_ROWS,
                       "character_clock_entries");
}

void effect_select_opening_objects(void) {
    select_make_pieces(OPENING_KIND, game_table_select_opening_entries(), OPENING_ROWS,
                       "select_opening_entries");
}

void select_groove_piece_step(Object* object, uint32_t) {
    ObjectView* o = view(object);
    // A number is handled by one routine only, and that routine may free the object, so nothing
    // may use it after the switch.
    switch (o->number) {
    case 0:
        panel_frame(object, o);
        break;
    case 1:
        tile(object, o);
        break;
    case 2:
        bar(object, o);
        break;
    case 3:
        ability_mark(object, o);
        break;
    case 4:
    case 5:
        caption(object, o);
        break;
    case 6:
        done_flash(object, o);
        break;
    default:
        select_fault("the groove page's pieces", "have a number without a routine; nothing runs");
        break;
    }
}

void select_groove_list_step(Object* object, uint32_t) {
    ObjectView* o = view(object);
    // Below GROOVES the number is itself the groove that the entry stands for.
    if (o->number < GROOVES)
        list_groove(o);
    else if (o->number == 8)
        list_frame(object, o);
    else if (o->number == 9)
        list_bar(object, o);
    else
        select_fault("the groove list's pieces", "have a number without a routine; nothing runs");
}

void select_marker_step(Object* object, uint32_t) {
    ObjectView* o = view(object);
    // The number is used as a row of the marker tables, so anything past the four markers stops
    // here.
    if (o->number >= MARKERS) {
        select_fault("the groove markers", "have a number without a routine; nothing runs");
        return;
    }
    marker(object, o);
}

void select_clock_step(Object* object, uint32_t) {
    ObjectView* o = view(object);
    if (o->substate == 0) {
        if (frames() < 130) return;
        // Of the clock's pieces only number 4 depends on a side; it is freed when that side does
        // not join, and the rest stay.
        if (o->number == 4 && !takes_part(o)) {
            obj_free(object);
            return;
        }
        started(o, 130);
        float p[3];
        if (table_place(game_table_select_clock_places(), o->piece_index, p, "select_clock_places"))
            select_place(o, p);
        o->draw_flags = PLACE;
        // Not a digit the clock starts from, so the first pass sets a digit picture even when the
        // digit is 0.
        o->select_seen = 255;
    }
    if (o->number < 1 || o->number > 3) return;
    int16_t t;
    memcpy(&t, view(game_state())->screen + 2 * CLOCK_WORD, 2);
    const int32_t v = t > 0 ? t : 0;
    // Number 1 shows tenths, 2 units and 3 tens. For 754 they are 34 / 6 = 5, 12 % 10 = 2 and 754
    // / 600 = 1, read as 12.5.
    const int32_t digit = o->number == 1 ? (v % 60) / 6 : o->number == 2 ? (v / 60) % 10 : v / 600;
    if (digit != o->select_seen) {
        o->select_seen = uint8_t(digit);
        // The digit pictures must follow one another in the picture table, starting with 0 at the
        // row's own picture.
        select_set_picture(o, o->scene_model + digit);
    }
    memcpy(o->colour + 1, CLOCK_RED, 12);
    o->colour[0] = 1.0f;
    // The colour is stored every frame but takes effect through this flag. A negative count shows
    // as 0 and is red as well.
    if (t < RED_BELOW) o->draw_flags |= TINT;
}

void select_opening_step(Object* object, uint32_t) {
    ObjectView* o = view(object);
    // Number 0 is the large flash that waits for frame 20; 1 and 2 are rings that begin on their
    // first step.
    if (o->number == 0)
        flash_big(o);
    else if (o->number <= 2)
        flash_ring(object, o);
    else
        select_fault("the opening flash's pieces", "have a number without a routine; nothing runs");
}
