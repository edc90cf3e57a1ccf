// The ranking board of the attract sequence and the win screen: a frame, headings and rows that
// roll into view like a drum, each row a name, a seven-digit score and its tail. Every piece is an
// object of kind 6 on list 5 with a picture of the system picture table; letters and digits are
// cells of one glyph sheet chosen by texture scroll.
#include "game/effects/matchobj.h"
#include "game/effects/effects_hooks.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/log.h"
#include <string.h>

namespace {

// Makes the board's pieces and steps them. Fixed pieces come from a setup table, a score row is
// one chain hung from its first letter, and the five-row marks stand alone; one step routine
// serves them all, picking its action by Object.kind. The second phase byte of the game state
// steers them: it can pause rows, swaps heading pictures for table letters and ends the marks when
// it is zero. A row's life is carried by its head, whose substate the other pieces read to know
// when to free themselves. The routine must be installed in the kind table before these objects
// are stepped.
enum : int32_t {
    DISPLAY_LIST = 5,
    SETUP_ROWS = 25,
    SETUP_ROW_BYTES = 6,
    SETUP_TYPES = 8,
    SETUP_TURNS = 5,
    FIVE_ROWS = 5,
    LETTERS = 48,
    BLANK = 255,
    DIGITS = 7,
    TILTS = 9,
    TILT_FRAMES = 32,
    KINDS = 3,
    HEAD_PICTURE = 39,
    TAIL_PICTURE = 46,
    COPY_TAIL_PICTURE = 57,
    ZERO_CELL = 15,
    RANK_MARK_PICTURE = 28,
};

// Byte 55 of a piece: what it is.
enum : uint8_t {
    STATIC = 0,
    PICTURE = 1,
    GLOW = 2,
    HEADING_LETTER = 3,
    HEAD = 4,
    LETTER = 5,
    DIGIT = 6,
    TAIL = 7,
    RANK_MARK = 8,
    LABEL = 9,
    SHINE = 10,
    // The three COPY_ styles form a second set laid over a row whose record has a nonzero byte 4;
    // they use the same letters and digits but blink through blink_colour.
    COPY_LETTER = 11,
    COPY_DIGIT = 12,
    COPY_TAIL = 13,
    HEADING = 14,
};

// Nine CELL steps make 63/64, so a row of nine glyphs fits the sheet's width. 32 frames of
// TILT_SPEED turn 5.55, a third of HEAD_TURN.
const float CELL = 0.109375f, EIGHTH = 0.125f, TILT_SPEED = 0.1734375f, HEAD_TURN = -16.65f;
const float HEAD_TINT[3] = {1.0f, 0.784f, 0.0f}, HEADING_TINT[3] = {1.0f, 0.165f, 0.0f};
// The 3D drawer's draw-flag bits used here: the texture scroll and the turns about x, y and z.
const uint32_t TEXTURE_SCROLL = 0x4000, TURNS = 0x2 | 0x4 | 0x8;
// Picture 46 is skipped here, and 57 in the copy's list below, because those numbers are the
// pictures of the two tails.
const int32_t DIGIT_PICTURES[DIGITS] = {42, 43, 44, 45, 47, 48, 49};
const int32_t COPY_DIGIT_PICTURES[DIGITS] = {53, 54, 55, 56, 58, 59, 60};

enum Fault { FAULT_KIND, FAULT_STYLE, FAULT_ROW, FAULT_MARKS, FAULTS };
// One counter for each fault: the pieces are stepped frame after frame, so an unguarded message
// would repeat for as long as the bad state lasts.
int g_logged[FAULTS];

// The text is a format string and the value its one argument; a text without a placeholder simply
// leaves the value unused.
void fault(Fault f, const char* text, int value) {
    if (g_logged[f]++) return;
    log_line(text, value);
}

// An entry past the table's size reads as 0 instead of touching memory beyond it. The copy through
// memcpy is needed because the tables are plain bytes with no promise of float alignment.
float table_float(const uint8_t* table, uint32_t i) {
    float v = 0.0f;
    if (uint64_t(i + 1) * 4 <= game_table_size(table)) memcpy(&v, table + 4 * size_t(i), 4);
    return v;
}
// Point p is three floats in a row: point 2 takes floats 6, 7 and 8. Each float is bounds-checked
// on its own, so a cut-off point gets zeros for what is lacking.
void table_point(const uint8_t* table, uint32_t p, float out[3]) {
    for (uint32_t k = 0; k < 3; ++k)
        out[k] = table_float(table, 3 * p + k);
}
void set_place(ObjectView* o, const float p[3]) {
    o->x = p[0];
    o->y = p[1];
    o->z = p[2];
}

GameStateView* game(void) {
    return view(game_state());
}
// Screen word n: the signed 16-bit word at byte 2n of GameState.screen (n 0-7).
int16_t screen_word(int32_t n) {
    int16_t w;
    memcpy(&w, game()->screen + 2 * n, 2);
    return w;
}

// The ranking table of the current kind, or null for a kind past the three played tables.
uint8_t* kind_table(void) {
    // The kind is checked before the hook is called, since only 0 to 2 are accepted as table
    // numbers here; callers must take null as "make nothing".
    const uint8_t kind = game()->ranking_kind;
    if (kind >= KINDS) {
        fault(FAULT_KIND, "effects: ranking kind %d is not a kind; no board", kind);
        return nullptr;
    }
    return effects_hooks.rankings_table(kind);
}

// Picture number and model have to change together, because the model is looked up from the number
// once, here, and not by the step routine.
void show_picture(ObjectView* o, int32_t picture) {
    o->picture = uint16_t(picture);
    o->model = effects_hooks.scene_picture_model(gmem_system_picture_refs(), picture);
}

// Code 11 is column 2, row 1, which gives u 0.21875 and v 0.109375. A blank (255) lands far
// outside the sheet, so the callers hide such a piece.
void set_cell(ObjectView* o, int32_t code) {
    o->scroll_u = float(code % 9) * CELL;
    o->scroll_v = float(code / 9) * CELL;
}

// Moves the scroll on a circle of radius 1/16 of the texture. The present angle is used first and
// then advanced in place, so the caller must keep the stored value for the next frame.
void circle(ObjectView* o, int16_t* angle) {
    const BinaryAngle a = matchobj_degree_angle(*angle);
    o->scroll_u = gmath_sin(a) / 16.0f;
    o->scroll_v = gmath_cos(a) / 16.0f;
    *angle = int16_t(*angle + 512);
}

// Read as signed because the row heads tell three cases apart: zero, positive and negative. The
// other pieces test the byte only for being nonzero.
int phase_byte(void) {
    return int8_t(game()->phase[1]);
}

// The row head a piece hangs from (itself for a head).
ObjectView* head_of(ObjectView* o) {
    return o->parent ? reinterpret_cast<ObjectView*>(o->parent) : o;
}

// 1 when the piece's row has ended (its head at step 2 or past): the piece is freed.
int row_ended(Object* object, ObjectView* o) {
    // Works because a head stays allocated for one more step after it reaches substate 2, so the
    // parent pointer is still good here. On a result of 1 the object is gone and the caller must
    // return without touching it.
    if (head_of(o)->substate < 2) return 0;
    o->active = 0;
    obj_free(object);
    return 1;
}

// Offsets from the table are added to the corner of cell 15, column 6 of row 1 (u 0.65625, v
// 0.109375). The digit must be 0 to 9; piece_step frees other values before calling.
void digit_cell(ObjectView* o, uint8_t digit) {
    const uint8_t* frames = game_table_ranking_digit_frames();
    o->scroll_u = float(ZERO_CELL % 9) * CELL + table_float(frames, 2u * digit);
    o->scroll_v = float(ZERO_CELL / 9) * CELL + table_float(frames, 2u * digit + 1);
}

// The blinking copy's colour: white, the channels falling 1/16 a frame, reversing every 16.
void blink_colour(ObjectView* o) {
    // From white, calls 1 to 16 bring the channels from 1 to 0 and calls 17 to 32 bring them back.
    // Sixteenths are exact in binary floats, so the cycle does not drift. Channel 0 is left alone.
    if (o->timer % 16 == 0) o->change[0] = o->timer % 32 == 0 ? -0.0625f : 0.0625f;
    for (int k = 1; k < 4; ++k)
        o->colour[k] += o->change[0];
    ++o->timer;
}

// A head lives through nine stretches of 32 unpaused frames, 288 in all. Within a stretch it turns
// evenly; at the end of each the turn is replaced by the table's value, so small sums of error
// never build up.
void head_step(Object* object, ObjectView* o) {
    if (o->substate == 0) {
        float p[3];
        table_point(game_table_ranking_row_start(), 0, p);
        set_place(o, p);
        o->rotation[0] = HEAD_TURN;
        o->speed[0] = TILT_SPEED;
        o->timer = TILT_FRAMES;
        o->second_timer = 0;
        // A blank is 255, which is -1 as a signed byte, so the head is hidden; it must still be
        // stepped, because the rest of the row takes its timing and colour from it.
        o->active = int8_t(o->item) >= 0;
        // 0x4400 is TEXTURE_SCROLL together with 0x400, the bit that ratio_page.cpp calls TINT;
        // without them the cell and the colour set below would have no flag.
        o->draw_flags |= 0x4400;
        memcpy(&o->colour[1], HEAD_TINT, sizeof HEAD_TINT);
        set_cell(o, o->item);
        o->substate = 1;
        return;
    }
    if (o->substate >= 2) {
        // Its pieces saw the end on the frame before.
        o->active = 0;
        obj_free(object);
        return;
    }
    const int phase = phase_byte();
    // A positive phase holds all rows; a negative one holds rows 6 and up while rows 1 to 5 go on.
    // A held row keeps its timer, so it resumes where it stopped.
    if (phase > 0 || (phase < 0 && o->number >= 6)) return;
    o->rotation[0] += o->speed[0];
    if (--o->timer > 0) return;
    o->timer = TILT_FRAMES;
    if (o->second_timer >= 0 && o->second_timer < TILTS)
        o->rotation[0] = table_float(game_table_ranking_row_tilts(), uint32_t(o->second_timer));
    if (++o->second_timer >= TILTS) o->substate = 2;
}

// Has two looks. With the phase byte at zero it is an ornament circling on its own picture;
// otherwise it is a letter cell, taken from the ranking table or, outside the window of rows, run
// through the alphabet sheet.
void heading_letter_step(ObjectView* o) {
    if (o->substate == 0) {
        o->draw_flags |= TEXTURE_SCROLL;
        o->timer = 0;
        o->second_timer = 3;
        o->substate = 1;
    }
    if (!game()->phase[1]) {
        show_picture(o, 51 + o->base_model);
        // The angle lives in Object.value between frames and goes through a local because circle
        // works on a 16-bit angle in place.
        int16_t angle = int16_t(o->value);
        circle(o, &angle);
        o->value = angle;
        return;
    }
    show_picture(o, o->base_model);
    // Screen word 6 scrolls the window and the piece's item is its line in it. With word 6 at 3
    // and item 4 the row is 9.
    const int32_t row = screen_word(6) + o->item + 2;
    int32_t c = o->timer;
    if (row >= 0 && row <= 29) {
        // The board's own table (Object.namer); rows past it are the following tables' rows of
        // the one block, read no further than the block's end.
        const uintptr_t block = uintptr_t(effects_hooks.rankings_table(0)), table = uintptr_t(o->namer);
        const uintptr_t at = uintptr_t(row) * RANKING_RECORD_BYTES + o->number;
        // Written with subtractions after the first two tests have passed, so no sum can wrap
        // around. A byte outside the block becomes cell 0 instead of being read.
        const int inside = table >= block && table - block < RANKING_BLOCK_BYTES &&
                           at < RANKING_BLOCK_BYTES - (table - block);
        c = inside ? static_cast<const uint8_t*>(o->namer)[at] : 0;
    } else if (--o->second_timer < 0) {
        o->second_timer = 3;
        o->timer = int16_t((o->timer + 1) % 48);
    }
    // The sheet is eight by eight: cell 47 is column 7, row 5, or u 0.875 and v 0.625. The second
    // remainder keeps a large table byte on the sheet.
    o->scroll_u = float(c % 8) * EIGHTH;
    o->scroll_v = float(c / 8 % 8) * EIGHTH;
}

void glow_step(ObjectView* o) {
    if (o->substate == 0) {
        o->draw_flags |= TEXTURE_SCROLL;
        o->speed[0] = o->speed[1] = 1.0f / 256.0f;
        o->substate = 1;
        return;
    }
    // The same row sum as in heading_letter_step, so glow and letters change over on the same
    // line. Inside rows 0 to 29 the row itself picks the cell; outside, the piece circles using
    // its timer as the angle.
    const int32_t f = screen_word(6) + o->item + 2;
    if (game()->phase[1] && f >= 0 && f <= 29) {
        show_picture(o, o->item + 8);
        o->scroll_u = float(f % 8) * EIGHTH;
        o->scroll_v = float(f / 8) * EIGHTH;
        return;
    }
    show_picture(o, o->item + 3);
    circle(o, &o->timer);
}

// A five-row piece's place: row byte 53 of the table, 4 to the left with byte 54.
void five_row_place(ObjectView* o, const uint8_t* table) {
    // An item of 5 or more, a blank among them, reads no point and stays at the origin. The shift
    // for the variant is applied after that, to either case.
    float p[3] = {0.0f, 0.0f, 0.0f};
    if (o->item < FIVE_ROWS) table_point(table, o->item, p);
    if (o->option_row) p[0] -= 4.0f;
    set_place(o, p);
}

// Object.number is the mark type that matchobj_ranking_mark stored: type 4 blinks, and the rest
// swell and brighten in a loop. The type must be set before the first step, since place and colour
// are chosen once.
void shine_step(ObjectView* o) {
    if (o->substate == 0) {
        o->substate = 1;
        o->timer = 0;
        five_row_place(o, o->number == 4 ? game_table_ranking_blinking_places()
                                         : game_table_ranking_shine_places());
        static const float STARTS[3][3] = {{1.0f, 0.168f, 0.0f}, {0.0f, 0.235f, 1.0f}, {1.0f, 1.0f, 1.0f}};
        const int which = o->number == 1 ? 0 : o->number == 2 ? 1 : 2;
        memcpy(&o->colour[1], STARTS[which], sizeof STARTS[which]);
        memcpy(o->speed, STARTS[which], sizeof STARTS[which]);
        // change[0] is the size of a scale step and change[1] its direction, 1 or -1.
        o->change[0] = o->number == 1 ? 0.025f : 0.0125f;
        o->change[1] = 1.0f;
    }
    if (o->number == 4) {
        // Shown on alternate pairs of frames for 4 frames, then hidden for 64.
        const int32_t t = o->timer % 68;
        o->active = t < 4 && (t / 2) % 2 == 0;
        ++o->timer;
        return;
    }
    // Over 16 frames type 1 grows by 0.4 and the others by 0.2, while each colour channel gains
    // its own starting value; the next 16 frames undo both, because only the sign flips.
    for (int k = 0; k < 3; ++k) {
        o->scale[k] += o->change[0] * o->change[1];
        o->colour[1 + k] += o->speed[k] / 16.0f * o->change[1];
    }
    if (++o->timer % 16 == 0) o->change[1] = -o->change[1];
}

// The substate is sampled before the step so that one-time work runs once. Branches that free the
// object return or break without using it again.
void piece_step(Object* object, ObjectView* o) {
    const int first = o->substate == 0;
    switch (o->kind) {
    case STATIC:
        break;
    case PICTURE:
        if (first) show_picture(o, o->base_model);
        o->substate = 1;
        break;
    case GLOW:
        glow_step(o);
        break;
    case HEADING_LETTER:
        heading_letter_step(o);
        break;
    case HEAD:
        head_step(object, o);
        break;
    case LETTER:
        if (row_ended(object, o)) return;
        o->active = int8_t(o->item) >= 0;
        o->draw_flags |= 0x4400;
        // Copied on each step so the letters follow the head's colour; the 12 bytes are channels 1
        // to 3, and channel 0 stays the piece's own.
        memcpy(&o->colour[1], &head_of(o)->colour[1], 12);
        set_cell(o, o->item);
        o->substate = 1;
        break;
    case DIGIT:
    case COPY_DIGIT:
        // ranking_digits marks leading places with 255, so those pieces are made with the row and
        // dropped on their first step.
        if (o->item > 9) {
            // A blank (or no digit at all) shows nothing.
            o->active = 0;
            obj_free(object);
            return;
        }
        if (row_ended(object, o)) return;
        o->draw_flags |= TEXTURE_SCROLL;
        digit_cell(o, o->item);
        if (o->kind == COPY_DIGIT) blink_colour(o);
        o->substate = 1;
        break;
    case TAIL:
    case COPY_TAIL:
        if (row_ended(object, o)) return;
        if (o->kind == COPY_TAIL) blink_colour(o);
        o->substate = 1;
        break;
    case COPY_LETTER:
        if (row_ended(object, o)) return;
        o->active = o->item != BLANK;
        set_cell(o, o->item);
        blink_colour(o);
        o->substate = 1;
        break;
    case RANK_MARK:
    case LABEL:
    case SHINE:
        // These styles have no head to end them; the phase byte returning to zero is what frees
        // them.
        if (!game()->phase[1]) {
            o->active = 0;
            obj_free(object);
            return;
        }
        if (o->kind == RANK_MARK) {
            // The mark unfolds upward in scale: y is 0.125 after the first step and 1 after the
            // eighth, when the timer runs out.
            if (first) {
                five_row_place(o, game_table_ranking_rank_places());
                o->scale[0] = 1.0f;
                o->scale[1] = 0.0f;
                o->scale[2] = 1.0f;
                o->timer = 8;
            }
            if (o->timer > 0) {
                --o->timer;
                o->scale[1] += 0.125f;
            }
            o->substate = 1;
        } else if (o->kind == LABEL) {
            if (first) five_row_place(o, game_table_ranking_label_places());
            o->substate = 1;
        } else {
            shine_step(o);
        }
        break;
    case HEADING:
        if (!first) break;
        o->substate = 1;
        if (o->item) {
            // A kind without a table of its own falls back to 0, which keeps both lookups below
            // inside their first three entries.
            const uint8_t kind = game()->ranking_kind < KINDS ? game()->ranking_kind : 0;
            int32_t model;
            memcpy(&model, game_table_ranking_heading_models() + 4 * kind, 4);
            show_picture(o, model);
            // The board gave every setup piece the turn flags; a heading picture is drawn without
            // them, so a turn from the setup table has no effect on it.
            o->draw_flags &= ~TURNS;
            float p[3];
            table_point(game_table_ranking_heading_places(), kind, p);
            set_place(o, p);
        } else {
            memcpy(&o->colour[1], HEADING_TINT, sizeof HEADING_TINT);
        }
        break;
    default:
        fault(FAULT_STYLE, "effects: ranking piece style %d is not a style; nothing done", o->kind);
        break;
    }
}

void ranking_object(Object* object, uint32_t) {
    piece_step(object, view(object));
}

// A run's mark byte (bits 0-6 the boss result, bit 7 a run never continued) as a mark type: 4 for
// a run never continued (its variant 1 when it also has a boss result), else the result xor 3.
uint8_t mark_type(int32_t m, uint8_t* variant) {
    *variant = (m & 0x80) && (m & 0x7F) != 0;
    // Without bit 7, results 0, 1, 2 and 3 become types 3, 2, 1 and 0. 0x80 gives type 4 with
    // variant 0, and 0x82 gives type 4 with variant 1.
    return m & 0x80 ? uint8_t(4) : uint8_t((m ^ 3) & 0xFF);
}

// Letters past the 48 of the code table turn into blanks, so the table is not read beyond its end.
uint8_t letter_code(uint8_t letter) {
    return letter < LETTERS ? game_table_ranking_letter_codes()[letter] : uint8_t(BLANK);
}

} // namespace

// Scales 360 degrees to 65536 and rounds to the nearest unit, the same way for both signs, then
// wraps to one turn: 90 gives 16384 and -90 gives 49152. The 64-bit product holds for any 32-bit
// input.
BinaryAngle matchobj_degree_angle(int32_t degrees) {
    const int64_t n = int64_t(degrees) * 65536;
    const int64_t rounded = n >= 0 ? (n + 180) / 360 : -((-n + 180) / 360);
    return BinaryAngle(uint64_t(rounded) & 0xFFFF);
}

void matchobj_ranking_board(void) {
    uint8_t* table = kind_table();
    if (!table) return;
    const uint8_t* rows = game_table_ranking_setup_entries();
    for (int32_t r = 0; r < SETUP_ROWS; ++r) {
        // A setup row is a 16-bit picture, then number, item and kind. Number also picks the place
        // and item the turn, so a piece's role and its position are tied together in the table.
        const uint8_t* row = rows + SETUP_ROW_BYTES * r;
        Object* object = obj_alloc(nullptr, DISPLAY_LIST, LINK_END);
        // With the pool empty the board stays partly built, and the back pictures are still asked
        // for.
        if (!object) break;
        ObjectView* o = view(object);
        uint16_t picture;
        memcpy(&picture, row, 2);
        o->routine = RANKING_KIND;
        o->active = 1;
        o->base_model = uint8_t(picture);
        o->picture = picture;
        o->model = effects_hooks.scene_picture_model(gmem_system_picture_refs(), picture);
        o->number = row[2];
        o->item = row[3];
        o->kind = row[4];
        o->draw_flags |= 0xF;
        if (row[2] < SETUP_TYPES) {
            float p[3];
            table_point(game_table_ranking_setup_places(), row[2], p);
            set_place(o, p);
        }
        if (row[3] < SETUP_TURNS) table_point(game_table_ranking_setup_turns(), row[3], o->rotation);
        // Heading letters read their text through this pointer, so the table must stay in place
        // while the board lives.
        o->namer = table;
    }
    effects_hooks.scene_spawn_back_pictures();
}

// Passing the last piece made as the one to follow keeps a row together and in order on the list,
// the head first. Null is returned when the pool is empty, and callers stop there.
Object* matchobj_ranking_piece(Object* head, Object* after, int32_t code, int32_t picture, int32_t style) {
    Object* object = obj_alloc(after, DISPLAY_LIST, after ? LINK_AFTER : LINK_END);
    if (!object) return nullptr;
    ObjectView* o = view(object);
    o->routine = RANKING_KIND;
    o->item = code < 0 ? uint8_t(BLANK) : uint8_t(code);
    o->base_model = uint8_t(picture);
    show_picture(o, picture);
    o->kind = uint8_t(style);
    if (head) {
        ObjectView* h = view(head);
        o->number = h->number;
        o->namer = h->namer;
        // The piece holds a plain pointer to its head, so a head may not be freed before its
        // pieces; row_ended and head_step keep that order between them.
        o->parent = reinterpret_cast<uint8_t*>(head);
        o->parent_matrix = h->drawn_matrix;
        o->draw_flags |= 0x1000;
    }
    return object;
}

void matchobj_ranking_row(int32_t n) {
    uint8_t* table = kind_table();
    if (!table) return;
    if (n < 1 || n > int32_t(RANKING_RECORDS)) {
        fault(FAULT_ROW, "effects: ranking row %d is not a row; nothing made", n);
        return;
    }
    // Rows count from 1, records from 0. Of a record this code uses byte 4 (blinking copy), byte 7
    // (mark), bytes 8 to 10 (letters) and bytes 12 to 15 (score).
    uint8_t* record = table + RANKING_RECORD_BYTES * (n - 1);
    Object* head = matchobj_ranking_piece(nullptr, nullptr, letter_code(record[8]), HEAD_PICTURE, HEAD);
    if (!head) return;
    ObjectView* h = view(head);
    // Number and record must be set before further pieces are made, because matchobj_ranking_piece
    // copies both from the head.
    h->number = uint8_t(n);
    h->namer = record;
    h->draw_flags |= 3;
    Object* last = head;
    // The loops stop as soon as a piece cannot be made, leaving a shorter row. A full row is 11
    // pieces, or 22 with its blinking copy.
    for (int k = 1; k < 3 && last; ++k)
        last = matchobj_ranking_piece(head, last, letter_code(record[8 + k]), HEAD_PICTURE + k, LETTER);
    int32_t score;
    memcpy(&score, record + 12, 4);
    // The digits go to a shared buffer that is read twice below, for the row and for its copy;
    // nothing in between may write that buffer.
    ranking_digits(score, DIGITS);
    const uint8_t* digits = gmem_announcer_state();
    for (int k = 0; k < DIGITS && last; ++k)
        last = matchobj_ranking_piece(head, last, digits[k], DIGIT_PICTURES[k], DIGIT);
    if (last) last = matchobj_ranking_piece(head, last, 0, TAIL_PICTURE, TAIL);
    if (!record[4]) return;
    for (int k = 0; k < 3 && last; ++k)
        last = matchobj_ranking_piece(head, last, letter_code(record[8 + k]), HEAD_PICTURE + k, COPY_LETTER);
    for (int k = 0; k < DIGITS && last; ++k)
        last = matchobj_ranking_piece(head, last, digits[k], COPY_DIGIT_PICTURES[k], COPY_DIGIT);
    if (last) matchobj_ranking_piece(head, last, 0, COPY_TAIL_PICTURE, COPY_TAIL);
}

Object* matchobj_ranking_mark(int32_t style, int32_t m, int32_t index) {
    uint8_t variant;
    const uint8_t type = mark_type(m, &variant);
    // A label's picture differs by type (35 to 38 for types 0 to 3, 82 for type 4), while a shine
    // has one picture for type 4 and one for the rest.
    const int32_t picture = style == LABEL ? (type == 4 ? 82 : type + 35) : (type == 4 ? 83 : 38);
    Object* object = matchobj_ranking_piece(nullptr, nullptr, index, picture, style);
    if (!object) return nullptr;
    ObjectView* o = view(object);
    o->number = type;
    o->option_row = variant;
    o->active = 1;
    return object;
}

void matchobj_ranking_marks(const uint8_t* record, int32_t n) {
    const uintptr_t block = reinterpret_cast<uintptr_t>(effects_hooks.rankings_table(0));
    const uintptr_t at = reinterpret_cast<uintptr_t>(record) - block;
    // The pointer must be the first byte of one of the block's eight tables. The order test comes
    // first because the difference wraps when the pointer lies below the block.
    if (reinterpret_cast<uintptr_t>(record) < block || at >= RANKING_TABLE_BYTES * 8u ||
        at % RANKING_TABLE_BYTES) {
        fault(FAULT_MARKS, "effects: ranking marks asked of something not a ranking table; none made", 0);
        return;
    }
    for (int32_t i = 0; i < FIVE_ROWS; ++i) {
        // The five lines end at row n: for n 12 they are entries 7 to 11. For n 3 the first two
        // come out as -2 and -1 and are skipped, and the others keep their lower places.
        const int32_t entry = n - FIVE_ROWS + i;
        if (entry < 0 || entry >= int32_t(RANKING_RECORDS)) continue;
        const uint8_t m = record[RANKING_RECORD_BYTES * size_t(entry) + 7];
        uint8_t variant;
        const uint8_t type = mark_type(m, &variant);
        Object* mark = matchobj_ranking_piece(nullptr, nullptr, i, RANK_MARK_PICTURE + type, RANK_MARK);
        if (!mark) return;
        view(mark)->number = type;
        view(mark)->active = 1;
        if (!matchobj_ranking_mark(LABEL, m, i) || !matchobj_ranking_mark(SHINE, m, i)) return;
    }
}

// Takes digits from the highest place down and blanks those before the first nonzero one: 12345 in
// seven places is two blanks, then 1 2 3 4 5. The sign is dropped, and a value too long for the
// count loses its upper digits.
void ranking_digits(int32_t value, int32_t count) {
    uint8_t* out = gmem_announcer_state();
    if (count < 0) count = 0;
    if (count > DIGITS) count = DIGITS;
    // Widened before negating, since the lowest 32-bit value has no positive counterpart in 32
    // bits.
    int64_t v = value < 0 ? -int64_t(value) : int64_t(value);
    int64_t d = 1;
    for (int k = 1; k < count; ++k)
        d *= 10;
    int seen = 0;
    for (int k = 0; k < count; ++k, d /= 10) {
        const uint8_t digit = uint8_t((v / d) % 10);
        seen |= digit != 0;
        out[k] = seen ? digit : uint8_t(BLANK);
    }
    if (value != 0) return;
    // A zero reads 0.000: four 0s in the last places of seven, else a single 0 in the third.
    if (count == DIGITS)
        for (int k = 3; k < DIGITS; ++k)
            out[k] = 0;
    else if (count >= 3)
        out[2] = 0;
}

// Fills with 0, not with the blank code, so pieces made from the buffer now would show zeros.
void ranking_digits_clear(void) {
    memset(gmem_announcer_state(), 0, DIGITS);
}

// Objects store just the kind number; the stepper finds the routine through this table entry.
void matchobj_install_ranking_kind(void) {
    ObjectKindTable[RANKING_KIND] = ranking_object;
}
