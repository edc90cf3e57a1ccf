// The point award panels: each human fighter's awards (first attack, counter hits, reversals,
// parries, combos, guard crushes, finishes and the round-end bonuses) queue in a ring of its
// side's watcher (object kind 4), show as rows of twelve pieces (kind 5) that slide in beside
// the side, hold, pay the points through the flow's groove-point award and fold away, with
// flyers (kind 3) when they pay. All of them live on list 6 from a round's set-up to its end.
#include "game/effects/effect_common.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/hud_objects.h"
#include "game/effects/matchobj.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/log.h"
#include "base/run_words.h"
#include <string.h>

namespace {

enum : uint32_t {
    FLYER_KIND = 3,
    WATCHER_KIND = 4,
    PIECE_KIND = 5,
    LIST = 6,
    // Must stay a power of two, because ring positions are wrapped with RING - 1.
    RING = 16,
    ROWS = 3,
    PIECES = 12,
    KINDS = 43,
    // Marks a fighter with no finish waiting; watcher_finish puts it back once it has taken one.
    NO_FINISH = 255,
};

// Award kinds.
enum : int32_t {
    FIRST_ATTACK = 0,
    COUNTER_HIT = 1,
    REVERSAL = 2,
    COMBO = 3,
    // The size labels a combo row turns into when its count is over: 2 to 10 hits use kinds 4 to
    // 12, and more than 10 use kind 13.
    SIZE_FIRST = 4,
    SIZE_LAST = 13,
    NO_POINTS_LAST = 17,
    SAFE_FALL = 18,
    GUARD_COUNTER = 19,
    PARRY = 20,
    PARRY_OVERSEAS = 21,
    DEFENCE = 22,
    CRUSHED_OTHER = 23,
    CRUSHED_OWN = 24,
    FULL_HEALTH = 25,
    LIFE = 27,
    CLEAN_WIN = 28,
    COMBO_COUNT = 29,
    EXTRA = 30,
    FINISH_FIRST = 31,
    FINISH_ENGLISH_4 = 41,
};

// A row head's states (Object.substate) and the steps of its show (Object.stage).
enum : uint8_t { IDLE = 0, SHOW = 1, LEAVE = 2, UPDATE = 3 };
enum : uint8_t { SLIDE = 0, HOLD = 1, SHRINK = 2 };

// Piece types (Object.number).
enum : uint8_t {
    HEAD = 0,
    LABEL = 1,
    HIT_HUNDREDS = 2,
    HIT_UNITS = 4,
    SIGN_ICON = 5,
    DIGIT_100000 = 6,
    DIGIT_10000 = 7,
    DIGIT_1000 = 8,
    DIGIT_100 = 9,
    TAIL = 10,
    SIGN_FIRST = 11,
};

// Flyer types.
enum : uint8_t { FLYER_PATH = 0, FLYER_FLASH = 4, FLYER_PAID = 5 };

enum : uint32_t { DRAW_SCALED = 0x10, DRAW_SCROLLED = 0x4000 };

// The panel has six digit places, and its last two are one fixed picture.
const int32_t VALUE_LIMIT = 999999;

enum Fault { F_FULL, F_KIND, F_FINISH, F_RATIO, F_TYPE, FAULTS };
int logged[FAULTS];

void fault(Fault f, const char* text, int value) {
    // Each sort of fault is logged once, as the same fault could return every frame.
    if (logged[f]++) return;
    log_line(text, value);
}

GameStateView* game(void) {
    return view(game_state());
}
FighterView* fighter(int side) {
    return view(reinterpret_cast<Fighter*>(gmem_fighter(side)));
}
Fighter* record(int side) {
    return reinterpret_cast<Fighter*>(gmem_fighter(side));
}
int index_of(const void* work) {
    // Anything that is not fighter 1 counts as fighter 0, so callers check work_is_fighter first
    // where the pointer may be something else.
    return work == gmem_fighter(1) ? 1 : 0;
}

Object** score_rows(void) {
    return reinterpret_cast<Object**>(gmem_score_rows());
}
int32_t* score_panel(void) {
    return reinterpret_cast<int32_t*>(gmem_score_panel());
}
int32_t score_shown(void) {
    int32_t v;
    memcpy(&v, gmem_score_shown(), 4);
    return v;
}

// ---- The tables.

int32_t table_i32(const uint8_t* table, uint32_t i) {
    // The typed readers give 0 for a missing table or an index past its end, so a short table
    // leads to a zero bonus or place and not to a read outside it.
    if (!table || game_table_size(table) < 4 * uint64_t(i + 1)) return 0;
    return effect_i32(table + 4 * i);
}
int16_t table_i16(const uint8_t* table, uint32_t i) {
    if (!table || game_table_size(table) < 2 * uint64_t(i + 1)) return 0;
    return effect_i16(table + 2 * i);
}
float table_f32(const uint8_t* table, uint32_t i) {
    if (!table || game_table_size(table) < 4 * uint64_t(i + 1)) return 0.0f;
    return effect_f32(table + 4 * i);
}
int32_t bonus(int32_t i) {
    return table_i32(game_table_point_bonuses(), uint32_t(i));
}

// ---- The watcher of a side and its ring.

ObjectView* watcher_of(int side) {
    Object* w = score_rows()[side & 1];
    // The pointer is tested before it is used and the routine confirms that the object is a
    // watcher. Callers must be ready for null, as before the panels are made.
    if (!w || !gmem_holds(w, sizeof(ObjectView)) || view(w)->routine != WATCHER_KIND) return nullptr;
    return view(w);
}

ObjectView* row_head(ObjectView* watcher, int r) {
    Object* head = watcher->awards_panels[r];
    if (!head || !gmem_holds(head, sizeof(ObjectView)) || view(head)->routine != PIECE_KIND) return nullptr;
    return view(head);
}

// Queues an award on a watcher's ring; kinds 3 and 20-22 update a shown row of the first two
// that shows the same kind instead. A full ring refuses the award and keeps the queued ones.
void queue(ObjectView* w, int32_t kind, int32_t value) {
    if (kind == COMBO || (kind >= PARRY && kind <= DEFENCE)) {
        for (int r = 0; r < 2; ++r) {
            ObjectView* head = row_head(w, r);
            if (head && head->active && head->award_kind == kind) {
                // The award skips the ring: at its next step the row pays its old value and starts
                // again with next_value, so repeated parries do not fill the queue.
                head->substate = UPDATE;
                head->next_value = value;
                return;
            }
        }
    }
    const uint8_t write = w->awards_write & (RING - 1);
    // Equal positions mean an empty ring, so one place must stay free and at most 15 awards wait.
    // With read = 0 and write = 15, the next position is 0 and the award is refused.
    if (((write + 1) & (RING - 1)) == (w->awards_read & (RING - 1))) {
        fault(F_FULL, "points: an award ring is full; award kind %d refused, the queued ones kept", kind);
        return;
    }
    w->awards_groups[write] = uint8_t(kind);
    w->awards_values[write] = value;
    w->awards_write = uint8_t((write + 1) & (RING - 1));
}
void queue_bonus(ObjectView* w, int32_t kind) {
    queue(w, kind, bonus(kind));
}

// One by side, up by one and held at 99.
void count_up(uint8_t* counts, int side) {
    uint8_t& c = counts[side & 1];
    if (c < 99) ++c;
}

// Here f is the opponent the watcher hangs from and s is the fighter of the side that gets the
// award.
void watcher_finish(ObjectView* w, FighterView* f, FighterView* s) {
    GameStateView* g = game();
    int32_t d = s->finish_kind;
    if (d == NO_FINISH) return;
    // Taken at once, so one finish gives one award however long the round goes on.
    s->finish_kind = NO_FINISH;
    if (d == 2 && s->groove >= 3 && s->groove <= 5) d = 3;
    if (d >= 2 && !g->rank_switch) {
        // A computer's finish is counted against the side that suffered it, a player's for the
        // side that made it.
        if (s->computer) {
            count_up(g->finishes_taken, f->side);
        } else {
            count_up(d == 5 ? g->top_finishes : g->super_finishes, s->side);
            if (s->groove == 5) count_up(g->k_groove_finishes, s->side);
        }
    }
    if (d == 1) g->last_finish = 1;
    // Finish d uses kind 31 + d, except that 4 has its own kind in English. For example, d = 2 in
    // groove 4 was raised to 3 above and gives kind 34.
    const int32_t kind = d == 4 && language_english ? FINISH_ENGLISH_4 : FINISH_FIRST + d;
    if (kind >= int32_t(KINDS)) {
        fault(F_FINISH, "points: finish kind %d has no award; none queued", d);
        return;
    }
    queue(w, kind, score_shown());
}

// An edge of a guard crush: 1 the frame the byte becomes set.
int crush_begins(uint8_t* seen, uint8_t now) {
    // The seen byte goes back to 0 when the mark clears, so a second crush counts as a new one.
    const int begins = now && !*seen;
    *seen = now ? 1 : 0;
    return begins;
}

void watcher(Object* object, uint32_t) {
    ObjectView* w = view(object);
    // Without a fighter as parent there is no side to work out, and the watcher does nothing.
    if (!work_is_fighter(w->parent)) return;
    const int f_index = index_of(w->parent);
    FighterView* f = fighter(f_index);
    FighterView* s = fighter(1 - f_index);
    GameStateView* g = game();
    // The first step clears the ring, so an award queued between the watcher's creation and this
    // step would be lost.
    if (w->substate == 0) {
        w->substate = 1;
        memset(w->awards_groups, 0, sizeof w->awards_groups);
        memset(w->awards_values, 0, sizeof w->awards_values);
        w->awards_read = w->awards_write = 0;
    }
    // first_hit holds a side plus one, here compared with the opponent's side. first_award keeps
    // it to one award for this watcher.
    if (!w->first_award && g->first_hit == f->side + 1) {
        queue_bonus(w, FIRST_ATTACK);
        w->first_award = 1;
    }
    // The marks read here are cleared as they are taken; left set, they would queue the same award
    // each frame.
    if (f->counter_hit_display) {
        f->counter_hit_display = 0;
        queue_bonus(w, COUNTER_HIT);
    }
    if (s->guard_counter_mark) {
        // matchobj_colour_effects reads this mark and parry_award too, so their colours can show
        // only if it runs between the setting of a mark and this clearing.
        s->guard_counter_mark = 0;
        int32_t v = 1000;
        if (s->state[2] == 19) v = 500;
        // Tested last on purpose of the order: a negative direction gives -1000 even where state
        // 19 has already chosen 500.
        if (int8_t(s->direction) < 0) v = -1000;
        queue(w, GUARD_COUNTER, v);
    } else if (!s->computer && s->reversal) {
        queue_bonus(w, REVERSAL);
    }
    if (s->parry_award) {
        // The sign tells the two defences apart: positive is a parry, negative the DEFENCE kind.
        const int parried = s->parry_award > 0;
        s->parry_award = 0;
        const int32_t kind = !parried                                    ? DEFENCE
                             : (g->overseas_version || language_english) ? PARRY_OVERSEAS
                                                                         : PARRY;
        queue_bonus(w, kind);
        // When the computer defends this way, its opponent loses 50 groove points directly,
        // without a row. The hook may be unset.
        if (s->computer && effects_hooks.flow_add_groove_points)
            effects_hooks.flow_add_groove_points(record(f_index), -50, REVERSAL);
    }
    if (f->safe_fall_mark) {
        f->safe_fall_mark = 0;
        queue(w, SAFE_FALL, 500);
    }
    if (int8_t(s->counter_mark) != 0) {
        // The byte is read as signed: a positive mark is worth 5000 and a negative one 3000, both
        // under the SAFE_FALL label.
        const int32_t v = int8_t(s->counter_mark) > 0 ? 5000 : 3000;
        s->counter_mark = 0;
        queue(w, SAFE_FALL, v);
    }
    // A guard crush stays marked on its fighter for its whole time: it is awarded as it begins.
    if (crush_begins(&w->crushes_seen[0], f->guard_crushed)) queue_bonus(w, CRUSHED_OTHER);
    if (crush_begins(&w->crushes_seen[1], s->guard_crushed)) queue_bonus(w, CRUSHED_OWN);
    const uint8_t h = f->combo_hits;
    // With hits going 1, 2, 3, 0, the award is queued at 2 with value 0, count rises to 3, and the
    // drop to 0 ends the counting. count keeps the 3, and the value is built up by follow_combo.
    if (h > w->count_shown) {
        w->count_shown = h;
        if (h >= 2 && !w->combo_counting) {
            queue(w, COMBO, 0);
            w->combo_counting = 1;
            w->count = h;
        }
    } else if (h < w->count_shown) {
        w->combo_counting = 0;
        w->count_shown = 0;
    }
    if (w->combo_counting && h > w->count) w->count = h;
    watcher_finish(w, f, s);
}

// ---- The rows.

// The side a row serves (its head's parent is the opponent).
int served_side(const ObjectView* head) {
    return 1 - index_of(head->parent);
}
int row_pays(const ObjectView* head) {
    // Kinds 4 to 17 show a value without paying it. A combo's size label repeats points the combo
    // row has already paid, so paying here would give them twice.
    const int kind = head->award_kind;
    return !(kind >= SIZE_FIRST && kind <= NO_POINTS_LAST) && !game()->rank_switch &&
           !fighter(served_side(head))->computer;
}

// The row's pieces: the eleven objects after its head that hang from it.
int row_pieces(ObjectView* head, ObjectView* pieces[PIECES]) {
    int n = 0;
    pieces[n++] = head;
    // Relies on the pieces following their head in the list without a gap. The walk stops at the
    // first object that is not this head's, so n may be below twelve and callers must check it
    // before indexing.
    Object* o = reinterpret_cast<Object*>(head)->next;
    for (; o && n < int(PIECES); o = o->next) {
        ObjectView* p = view(o);
        if (p->routine != PIECE_KIND || p->parent != reinterpret_cast<uint8_t*>(head)) break;
        pieces[n++] = p;
    }
    return n;
}

// The flyer copies the head's place at this moment and does not follow it afterwards. Null when no
// object is free; the points are paid all the same.
ObjectView* make_flyer(const ObjectView* head, uint8_t type) {
    Object* made = obj_alloc(nullptr, LIST, LINK_END);
    if (!made) return nullptr;
    ObjectView* o = view(made);
    o->routine = FLYER_KIND;
    o->number = type;
    o->row = head->row;
    o->x = head->x;
    o->y = head->y;
    o->z = head->z;
    o->colour[0] = 1.0f;
    for (float& v : o->scale)
        v = 1.0f;
    o->draw_flags = 0x1;
    return o;
}

void pay(ObjectView* head) {
    if (head->awarded || !row_pays(head)) return;
    // Set before paying, so a row told to leave during its shrink does not pay again. start()
    // clears it for the next show.
    head->awarded = 1;
    if (ObjectView* flyer = make_flyer(head, FLYER_PAID)) flyer->item = head->value < 0;
    if (effects_hooks.flow_add_groove_points)
        effects_hooks.flow_add_groove_points(record(served_side(head)), head->value, -1);
}

void show_picture(ObjectView* o, int32_t picture, int shown) {
    matchobj_point_picture(reinterpret_cast<Object*>(o), picture);
    o->active = uint8_t(shown);
}

// The hit digits of a combo row, by the row's hit count.
void show_hits(ObjectView* pieces[PIECES], int n, const ObjectView* head) {
    const int combo = head->award_kind == COMBO;
    const int32_t c = head->count;
    // The digit places depend on how many digits there are, so the number stays aligned. For 12
    // hits the table row is 1, the hundreds are hidden and the other two digits show 1 and 2.
    const uint32_t place_row = c >= 100 ? 0 : c >= 10 ? 1 : 2;
    const int32_t digit[3] = {c / 100 % 10, c / 10 % 10, c % 10};
    const int shown[3] = {c > 99, c > 9, c != 0};
    for (int t = HIT_HUNDREDS; t <= HIT_UNITS && t < n; ++t) {
        ObjectView* p = pieces[t];
        show_picture(p, 240 + digit[t - HIT_HUNDREDS], combo && shown[t - HIT_HUNDREDS] && head->active);
        // follow_head uses this as the digit's x offset in place of the fixed table.
        p->change[0] = table_f32(game_table_point_digit_places(), 3 * place_row + uint32_t(t - HIT_HUNDREDS));
    }
}

// The head's and label's pictures and the value's pieces, in hundreds.
void show_value(ObjectView* pieces[PIECES], int n, ObjectView* head) {
    const int kind = head->award_kind;
    const uint8_t* labels = game_table_point_labels();
    // The label table holds two numbers a kind: the head's picture, then the label's.
    int32_t head_picture = table_i16(labels, 2u * kind);
    if (kind == COMBO) head_picture = head->count < 10 ? 177 : 176;
    show_picture(head, head_picture, 1);
    if (n > LABEL) show_picture(pieces[LABEL], table_i16(labels, 2u * kind + 1), 1);
    const int32_t v = head->value;
    // Negated as unsigned, so that the lowest 32-bit value has a magnitude too.
    const uint32_t magnitude = v < 0 ? 0u - uint32_t(v) : uint32_t(v);
    // The sign takes the place left of the highest digit, but at least four places are kept. For
    // -1500, d is 15: the ten-thousands place shows the minus 232, then come 222 and 226. For
    // 20000, d is 200: that place shows 223 and the sign moves to the hundred-thousands.
    const uint32_t d = magnitude / 100;
    const int32_t sign = v < 0 ? 232 : 231;
    // No amount is shown where row_pays would refuse it, apart from the size labels and the other
    // kinds up to 17.
    const int no_digits = (fighter(served_side(head))->computer || game()->rank_switch) &&
                          !(kind >= SIZE_FIRST && kind <= NO_POINTS_LAST);
    struct Shown {
        int32_t picture;
        int shown;
    } value[PIECES] = {};
    value[SIGN_ICON] = {v < 0 ? 253 : 179, 1};
    value[SIGN_FIRST] = {sign, magnitude >= 100000};
    value[DIGIT_100000] = {d >= 1000 ? int32_t(221 + magnitude / 100000 % 10) : sign, d >= 100};
    value[DIGIT_10000] = {d < 100 ? sign : int32_t(221 + magnitude / 10000 % 10), 1};
    value[DIGIT_1000] = {int32_t(221 + magnitude / 1000 % 10), 1};
    value[DIGIT_100] = {int32_t(221 + magnitude / 100 % 10), 1};
    value[TAIL] = {233, 1};
    for (int t = SIGN_ICON; t <= SIGN_FIRST && t < n; ++t)
        show_picture(pieces[t], value[t].picture, value[t].shown && !no_digits);
    show_hits(pieces, n, head);
}

void hide_row(ObjectView* pieces[PIECES], int n) {
    for (int i = 0; i < n; ++i)
        pieces[i]->active = 0;
}

void place_of(const ObjectView* head, int end, float out[3]) {
    const int side = served_side(head);
    // Rows of the place table go by side, then start or end, then panel row: side 1, panel row 2
    // and the end place give 1 + 8 + 2 = 11.
    const uint32_t row = uint32_t(side + 4 * (head->row % ROWS) + (end ? 2 : 0));
    for (uint32_t k = 0; k < 3; ++k)
        out[k] = table_f32(game_table_point_panel_places(), 3 * row + k);
    if (game()->point_panels_lowered) out[1] -= 1.0f;
}

// A start: the row shows its kind and value from its start place.
void start(ObjectView* head, int32_t kind, int32_t value) {
    ObjectView* pieces[PIECES];
    const int n = row_pieces(head, pieces);
    head->substate = SHOW;
    head->stage = SLIDE;
    head->timer = 0;
    head->count = 0;
    // A new start may pay again, so a caller replacing a shown award has to pay the old one first.
    head->awarded = 0;
    head->award_kind = uint8_t(kind);
    head->value = value;
    float p[3];
    place_of(head, 0, p);
    head->x = p[0];
    head->y = p[1];
    head->z = p[2];
    // The previous show ended shrunk; the flag and the scale of each piece are put back before
    // anything is shown.
    head->draw_flags &= ~DRAW_SCALED;
    for (int i = 0; i < n; ++i)
        for (float& s : pieces[i]->scale)
            s = 1.0f;
    show_value(pieces, n, head);
}

// The next award of the ring, when there is one; else the row rests.
void take_next(ObjectView* head) {
    ObjectView* w = watcher_of(served_side(head));
    if (!w || (w->awards_read & (RING - 1)) == (w->awards_write & (RING - 1))) {
        head->substate = IDLE;
        return;
    }
    const uint8_t read = w->awards_read & (RING - 1);
    const int32_t kind = w->awards_groups[read];
    // The position moves on before the kind is checked, so a bad entry is used up and cannot block
    // those behind it.
    w->awards_read = uint8_t((read + 1) & (RING - 1));
    if (kind >= int32_t(KINDS)) {
        fault(F_KIND, "points: award kind %d is not a kind; not shown", kind);
        head->substate = IDLE;
        return;
    }
    start(head, kind, w->awards_values[read]);
}

// A combo row's hit count follows its watcher's highest count while the combo is counted and
// the round is not decided, each new hit adding its bonus.
void follow_combo(ObjectView* head) {
    ObjectView* w = watcher_of(served_side(head));
    const GameStateView* g = game();
    if (!w || !w->combo_counting || (g->poses_ended == 3 && g->time_up)) return;
    // Catches up in one step when the row appears late, adding each hit's bonus on the way: hit 1
    // takes bonus 3, hit 2 bonus 4, hit 15 and beyond bonus 17.
    while (head->count < w->count) {
        const int32_t h = ++head->count;
        const int32_t i = h <= 1 ? 3 : h <= 15 ? h + 2 : 17;
        // Summed in 64 bits and then clamped, so the total can neither overflow nor outgrow the
        // panel.
        int64_t v = int64_t(head->value) + bonus(i);
        if (v > VALUE_LIMIT) v = VALUE_LIMIT;
        if (v < -VALUE_LIMIT) v = -VALUE_LIMIT;
        head->value = int32_t(v);
    }
}

int combo_runs(const ObjectView* head) {
    const ObjectView* w = watcher_of(served_side(head));
    // While this holds, the row stays up past its hold time, so hits still to come are added
    // before it pays.
    return head->award_kind == COMBO && w && w->combo_counting;
}

void show_step(ObjectView* head, ObjectView* pieces[PIECES], int n) {
    if (head->award_kind == COMBO) {
        const uint8_t before = head->count;
        follow_combo(head);
        // The pictures are set again just when the count has changed.
        if (head->count != before) show_value(pieces, n, head);
    }
    switch (head->stage) {
    case SLIDE: {
        float from[3], to[3];
        place_of(head, 0, from);
        place_of(head, 1, to);
        // The move is added to the head's present place and not worked out from the timer, so the
        // slide depends on start() having put the head at its start place.
        head->x += (to[0] - from[0]) / 6.0f;
        head->y += (to[1] - from[1]) / 6.0f;
        head->z += (to[2] - from[2]) / 6.0f;
        if (++head->timer >= 7) {
            head->stage = HOLD;
            head->timer = 0;
        }
        return;
    }
    case HOLD:
        ++head->timer;
        // The timer goes on during a combo, so a row that has outstayed its hold time pays as soon
        // as the combo ends.
        if (combo_runs(head) || head->timer <= table_i16(game_table_point_hold_times(), head->award_kind))
            return;
        // Paid as the hold ends, when a combo's value is final.
        pay(head);
        head->draw_flags |= DRAW_SCALED;
        head->stage = SHRINK;
        head->timer = 0;
        return;
    case SHRINK: {
        // The height loses a sixth a step and is kept from going below 0; the pieces copy it
        // through follow_head.
        head->scale[1] = head->scale[1] - 1.0f / 6.0f > 0.0f ? head->scale[1] - 1.0f / 6.0f : 0.0f;
        ++head->timer;
        if (head->timer == 5) make_flyer(head, FLYER_FLASH);
        if (head->timer < 7) return;
        // The shrink's end: a combo row comes back as its size label, any other row rests.
        const int hits = head->count;
        // The row returns with the same value under its size label: 2 hits give kind 4, 10 give
        // 12, and 11 or more give 13. Those kinds do not pay, so the points count once.
        if (head->award_kind == COMBO && hits >= 2) {
            start(head, hits > 10 ? SIZE_LAST : hits + 2, head->value);
            return;
        }
        hide_row(pieces, n);
        head->substate = IDLE;
        return;
    }
    default:
        head->stage = SLIDE;
        return;
    }
}

void head_step(ObjectView* head) {
    ObjectView* pieces[PIECES];
    const int n = row_pieces(head, pieces);
    switch (head->substate) {
    case IDLE:
        take_next(head);
        return;
    // A shown row is cut short but still pays, unless it has done so already; the next award is
    // taken in the same step.
    case LEAVE:
        if (head->active) {
            hide_row(pieces, n);
            pay(head);
        }
        take_next(head);
        return;
    case UPDATE:
        // Must come before start(), which overwrites the value and clears the paid mark; the old
        // award would be lost otherwise.
        pay(head);
        start(head, head->award_kind, head->next_value);
        return;
    case SHOW:
        show_step(head, pieces, n);
        return;
    default:
        head->substate = IDLE;
        return;
    }
}

// A piece of types 1-11: at its head's place plus its offset, with the head's scale and
// scaling flag (the hit digits at a quarter of its width and 0.18 of its height).
void follow_head(ObjectView* o) {
    const ObjectView* head = o->parent && gmem_holds(o->parent, sizeof(ObjectView))
                                 ? view(reinterpret_cast<Object*>(o->parent))
                                 : nullptr;
    // Hidden unless the parent really is a row head, since its place, scale and flags are about to
    // be read. The type limit keeps the offset row inside the eleven pieces.
    if (!head || head->routine != PIECE_KIND || head->number != HEAD || o->number > SIGN_FIRST) {
        fault(F_TYPE, "points: a panel piece of type %d has no row; hidden", o->number);
        o->active = 0;
        return;
    }
    const uint8_t* offsets =
        served_side(head) ? game_table_point_piece_offsets_other() : game_table_point_piece_offsets();
    // The head has no offset of its own, so type 1 uses row 0.
    const uint32_t row = o->number - 1u;
    float offset[3];
    for (uint32_t k = 0; k < 3; ++k)
        offset[k] = table_f32(offsets, 3 * row + k);
    const int hit = o->number >= HIT_HUNDREDS && o->number <= HIT_UNITS;
    if (hit) offset[0] = o->change[0];
    o->x = head->x + offset[0];
    o->y = head->y + offset[1];
    o->z = head->z + offset[2];
    const float shape[3] = {0.25f, 0.18f, 1.0f};
    // Multiplied by the head's scale, so the whole row folds together.
    for (int k = 0; k < 3; ++k)
        o->scale[k] = head->scale[k] * (hit ? shape[k] : 1.0f);
    o->draw_flags = (o->draw_flags & ~DRAW_SCALED) | (head->draw_flags & DRAW_SCALED);
    // Works one way: a hidden head hides its pieces, but a shown head does not show them, as
    // show_value decides which are in use.
    if (!head->active) o->active = 0;
}

void piece(Object* object, uint32_t) {
    ObjectView* o = view(object);
    if (o->number == HEAD) {
        if (!work_is_fighter(o->parent)) return;
        head_step(o);
        return;
    }
    follow_head(o);
}

// ---- Flyers.

void flyer(Object* object, uint32_t) {
    ObjectView* o = view(object);
    // t is the step before counting, so the set-up under t == 0 runs once, on the flyer's first
    // step.
    const int t = o->timer++;
    switch (o->number) {
    case FLYER_FLASH:
        if (t == 0) {
            matchobj_point_picture(object, 202);
            o->active = 1;
            o->draw_flags |= DRAW_SCALED | 0x8 | 0x20;
            o->colour[0] = 0.0f;
        }
        // Over its twelve steps the flash grows from scale 1 to 3 and turns by 90, while colour[0]
        // rises for six steps and falls for six.
        for (int k = 0; k < 2; ++k)
            o->scale[k] += 1.0f / 6.0f;
        o->rotation[2] += 7.5f;
        o->colour[0] += t < 6 ? 1.0f / 6.0f : -1.0f / 6.0f;
        if (t + 1 >= 12) obj_free(object);
        return;
    case FLYER_PAID:
        if (t == 0) {
            // Negative awards have their own three pictures, one for each panel row; item was set
            // by pay().
            matchobj_point_picture(object, (o->item ? 250 : 218) + o->row % ROWS);
            o->active = 1;
            o->z = -10.05f;
            o->draw_flags |= DRAW_SCROLLED | 0x20;
        }
        o->scroll_u -= 1.0f / 24.0f;
        // The last eight of the 24 steps take 0.125 each, so colour[0] reaches 0 on the step that
        // frees the flyer. The scroll covers exactly 1 in that time.
        if (t >= 16) o->colour[0] -= 0.125f;
        if (t + 1 >= 24) obj_free(object);
        return;
    default:
        // The path flyer has no maker here; anything else ends at once.
        obj_free(object);
        return;
    }
}

ObjectView* make_piece(int list, const void* parent, uint8_t type) {
    Object* made = obj_alloc(nullptr, list, LINK_END);
    if (!made) return nullptr;
    ObjectView* o = view(made);
    o->routine = PIECE_KIND;
    o->number = type;
    // For a head the parent is a fighter's record, for the other pieces it is their head. piece()
    // and follow_head rely on that difference.
    o->parent = static_cast<uint8_t*>(const_cast<void*>(parent));
    o->colour[0] = 1.0f;
    for (float& v : o->scale)
        v = 1.0f;
    o->draw_flags = 0x1;
    return o;
}

} // namespace

void matchobj_make_point_panels(void) {
    fighter(0)->finish_kind = fighter(1)->finish_kind = NO_FINISH;
    Object** rows = score_rows();
    // Cleared first, so that if an allocation fails below, watcher_of gives null for the side and
    // not an old object.
    rows[0] = rows[1] = nullptr;
    for (int side = 0; side < 2; ++side) {
        Object* made = obj_alloc(nullptr, LIST, LINK_END);
        if (!made) return;
        ObjectView* w = view(made);
        w->routine = WATCHER_KIND;
        // The parent is the opponent, not the fighter being served; served_side turns it round
        // again.
        w->parent = reinterpret_cast<uint8_t*>(record(1 - side));
        w->hud_side = uint8_t(side);
        rows[side] = made;
        for (uint8_t r = 0; r < ROWS; ++r) {
            ObjectView* head = make_piece(LIST, record(1 - side), HEAD);
            if (!head) return;
            head->row = r;
            w->awards_panels[r] = reinterpret_cast<Object*>(head);
            // Each piece is appended straight after its head and the pieces before it. Creating
            // anything else on this list in between would cut the row short for row_pieces.
            for (uint8_t type = LABEL; type < PIECES; ++type) {
                ObjectView* p = make_piece(LIST, head, type);
                if (!p) return;
                if (side && type == SIGN_ICON) {
                    // On the second side the sign's icon is turned about like the head; the other
                    // pieces keep their facing.
                    p->rotation[1] = 180.0f;
                    p->draw_flags |= DRAW_TURN_Y;
                }
            }
            if (side) {
                head->rotation[1] = 180.0f;
                head->draw_flags |= DRAW_TURN_Y;
            }
        }
    }
}

void matchobj_close_point_rows(int32_t side) {
    if (side < 0) return;
    ObjectView* w = watcher_of(side);
    if (!w) return;
    for (int r = 0; r < int(ROWS); ++r) {
        ObjectView* head = row_head(w, r);
        // Resting rows are left alone. A shown one pays and takes the next queued award at its own
        // next step, so queued awards are not thrown away.
        if (head && head->active) head->substate = LEAVE;
    }
}

int32_t matchobj_round_bonus(int32_t side) {
    int32_t* panel = score_panel();
    if (side < 0) return 0;
    FighterView* f = fighter(side & 1);
    const GameStateView* g = game();
    if (f->computer || g->rank_switch) {
        // The panel is cleared as well as the result, so matchobj_queue_round_bonus finds no
        // amounts from an earlier round.
        memset(panel, 0, 5 * sizeof(int32_t));
        return 0;
    }
    const int32_t h = f->health, m = f->max_health;
    const int form = (port_rules & RULE_LIFE_BONUS_FORM) != 0;
    int32_t life = panel[0], full = 0;
    if (h > 0 && h > int32_t(f->danger_health)) {
        // The division comes before the multiplication: with a maximum of 1000 the limit is 250 *
        // 3 = 750. Health up to that, but above the danger level, earns 10000.
        if (h <= m / 4 * 3)
            life = 10000;
        else if (h == m) {
            // Full health pays 50000 of its own; the life part adds 20000 to it, or nothing under
            // the rule's form.
            full = 50000;
            life = form ? 0 : 20000;
        } else if (form) {
            life = 20000;
        }
    } else {
        // Reached at or below the danger level: 30000 with exactly 0 health left, 5000 otherwise.
        life = h == 0 ? 30000 : 5000;
    }
    int32_t combo = 0;
    for (int32_t i = 0; i < f->best_combo; ++i)
        combo += i <= 8 ? 5000 : i <= 16 ? 3000 : 1000;
    if (combo > VALUE_LIMIT) combo = VALUE_LIMIT;
    int32_t clean = 0;
    if (g->rank_keep) {
        // The table has two entries for each ratio extra, the second for a kept mark of 7. With
        // extra 1 and mark 7 the index is 3, and 70000 is added to that entry.
        const uint32_t i = 2u * f->current_ratio_extra + (g->rank_kept_mark == 7 ? 1 : 0);
        if (i >= 8)
            fault(F_RATIO, "points: ratio extra %d has no clean-win bonus; 0 taken", f->current_ratio_extra);
        clean = g->rank_kept_mark * 10000 + (i < 8 ? table_i32(game_table_clean_win_bonuses(), i) : 0);
    }
    panel[0] = life;
    panel[1] = full;
    panel[2] = combo;
    panel[3] = clean;
    panel[4] = 0;
    f->match_bonus = life + full + combo + clean;
    return f->match_bonus;
}

void matchobj_queue_round_bonus(int32_t side, int32_t second) {
    if (side < 0) return;
    ObjectView* w = watcher_of(side);
    if (!w) return;
    // The amounts must already be in the panel, put there by matchobj_round_bonus.
    const int32_t* panel = score_panel();
    const GameStateView* g = game();
    if (!second) {
        // A life row is shown even for 0, except under the rule when the full-health bonus stands
        // in for it.
        if (!((port_rules & RULE_LIFE_BONUS_FORM) && panel[0] == 0 && panel[1])) queue(w, LIFE, panel[0]);
        if (panel[1]) queue(w, FULL_HEALTH, panel[1]);
        if (panel[2]) queue(w, COMBO_COUNT, panel[2]);
    } else {
        if (panel[3]) queue(w, CLEAN_WIN, panel[3]);
        if (panel[4]) queue(w, EXTRA, panel[4]);
        if (g->run_won && g->boss_beaten > 2) queue(w, EXTRA, 300000);
    }
    for (int r = 0; r < int(ROWS); ++r)
        if (ObjectView* head = row_head(w, r)) head->substate = LEAVE;
}

void matchobj_set_finish_points(Fighter* attacker, int32_t points) {
    if (view(attacker)->computer) return;
    // watcher_finish reads this number when it queues the finish, so it must be stored before the
    // watcher takes the finish mark.
    memcpy(gmem_score_shown(), &points, 4);
}

void matchobj_install_point_kinds(void) {
    // The slots are the numbers the makers above store in routine; they must be filled before any
    // such object is stepped.
    ObjectKindTable[FLYER_KIND] = flyer;
    ObjectKindTable[WATCHER_KIND] = watcher;
    ObjectKindTable[PIECE_KIND] = piece;
}
