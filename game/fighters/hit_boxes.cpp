// Boxes and hit detection: box placement, the attack test, shot clashes and reflections, and
// the pushing apart of the two fighters. Box data are read in place from the fighters' loaded
// files; every row chosen by a byte of the data is checked to lie in the game's data first.
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit.h"
#include "game/fighters/hit_common.h"
#include "runtime/anim.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "runtime/shims.h"
#include "base/log.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

// Places boxes from the fighters' loaded files in the world and decides which attacks, shots and
// bodies meet. hit_select_box_set points a record at its tables; the frame's attack index and the
// current hurt-box set row then pick boxes, which place and overlaps compare. A strike is only
// recorded here, in boxes_touched, contacts, hit and hit_by, while clashes, reflections and pushes
// change the records at once. The collides field ties the tests together: strikes and clashes need
// it to be exactly 1, and shot_loses_hit raises it, so a spent shot drops out until the field is
// set back.
enum : uint8_t {
    FIGHTER_MARK = 0xFF,
    REFLECTOR_BIT = 0x80,
    CLASH_SOUND = 42,
    REFLECT_OWN_SOUND = 43,
    REFLECT_OWN_CHARACTER = 25,
};

// Copied with memcpy because rows of file data need not be aligned for a 16-bit read.
int16_t i16_at(const uint8_t* p) {
    int16_t v;
    memcpy(&v, p, 2);
    return v;
}
int32_t i32_at(const uint8_t* p) {
    int32_t v;
    memcpy(&v, p, 4);
    return v;
}

// A box of a table by its index (index 0 is never asked for), or null outside the data.
const uint8_t* box_of(const void* table, uint32_t index, int* logged, const char* what) {
    if (!table) return nullptr;
    // The index is widened before the multiplication, so a large one cannot wrap round to an
    // address inside the data.
    const uint8_t* box = static_cast<const uint8_t*>(table) + uint64_t(HIT_BOX_BYTES) * index;
    if (!gmem_holds_data(box, HIT_BOX_BYTES)) {
        once(logged, what, int(index));
        return nullptr;
    }
    return box;
}

// The work's current hurt-box set row, or null outside the data.
const uint8_t* hurt_set_of(const Fighter* work) {
    static int bad;
    const uint8_t* set = static_cast<const uint8_t*>(fv(work)->hurt_boxes);
    if (!set) return nullptr;
    if (!gmem_holds_data(set, HIT_HURT_SET_BYTES)) {
        once(&bad, "a hurt-box set row outside the fighter's data", 0);
        return nullptr;
    }
    return set;
}

// A box's centre placed by its owner: dx mirrored when the owner faces right.
struct Centre {
    int16_t x, y;
};
Centre place(const Fighter* owner, const uint8_t* box) {
    const FighterView* o = fv(owner);
    const int16_t dx = i16_at(box), dy = i16_at(box + 2);
    // The sum is cut back to 16 bits. With x 100 and dx 20 the centre is 80 for an owner facing
    // right and 120 for one facing left.
    return {int16_t(o->x + (o->faces_right ? -dx : dx)), int16_t(o->y + dy)};
}

// |a - b| as the unsigned 16-bit magnitude of a 16-bit difference.
uint16_t magnitude(int16_t a, int16_t b) {
    // The difference wraps at 16 bits before its sign is taken: 30000 and -30000 give -5536, so
    // the result is 5536. Negating in 32 bits lets -32768 become 32768, which still fits the
    // unsigned result.
    const int16_t d = int16_t(a - b);
    return uint16_t(d < 0 ? -int32_t(d) : d);
}

// Both axes overlap, touching edges included.
int overlaps(Centre a, const uint8_t* box_a, Centre b, const uint8_t* box_b) {
    // Half sizes are added in 32 bits so that large ones cannot overflow. Centres at 100 and 130
    // with half widths 10 and 20 give 30 <= 30, which counts as a touch.
    const int32_t width = int32_t(i16_at(box_a + 4)) + i16_at(box_b + 4);
    const int32_t height = int32_t(i16_at(box_a + 6)) + i16_at(box_b + 6);
    return int32_t(magnitude(a.x, b.x)) <= width && int32_t(magnitude(a.y, b.y)) <= height;
}

// The order here is both x words, then both y words; the contacts records of hit_test_attack use
// x, y, x, y instead.
void put_words(Fighter* record, Centre attack, Centre hurt) {
    uint16_t* words = gmem_contact_point(record);
    const uint16_t values[4] = {uint16_t(attack.x), uint16_t(hurt.x), uint16_t(attack.y), uint16_t(hurt.y)};
    memcpy(words, values, sizeof values);
}

// A shot loses one hit of a clash or a reflection.
void shot_loses_hit(Fighter* shot) {
    FighterView* s = fv(shot);
    // From 1 this goes to 2, which fails the "collides is 1" tests, so the shot can neither strike
    // nor clash again until it is reset.
    ++s->collides;
    // A shot that goes on keeps its health and state; only its attack is marked spent, which
    // hit_test_attack refuses.
    if (s->goes_on) {
        s->connected = 253;
        s->attack_spent = 1;
        return;
    }
    s->health = int16_t(s->health - 1);
    s->state[0] = 1;
    s->state[1] = 1;
    s->connected = 254;
    // Health counts the hits left after the present one: at 0 this hit takes it to -1 and the shot
    // moves to state (2, 0). A set projectile_live_a ends the shot whatever its health.
    if (s->health < 0 || s->projectile_live_a) {
        s->health = -1;
        s->state[0] = 2;
        s->state[1] = 0;
        s->projectile_live_a = 0;
    }
}

// A body box of a fighter's current hurt-box set, or null.
const uint8_t* body_box(const Fighter* fighter) {
    static int bad;
    const uint8_t* set = hurt_set_of(fighter);
    // Byte 3 of the set row picks the body box; bytes 0 to 2 pick the hurt boxes. Index 0 means
    // there is none, so such a fighter is not pushed.
    if (!set || set[3] == 0) return nullptr;
    return box_of(fv(fighter)->body_boxes, set[3], &bad, "a body box outside the fighter's data");
}

int being_thrown(const FighterView* f) {
    return f->throw_role || (f->state[0] == 1 && f->state[1] == 2 && f->state[2] == 3);
}

void move_x(FighterView* f, int32_t by) {
    f->x = int16_t(f->x + by);
}

// The push of one fighter (this) against the other.
void push(Fighter* self, Fighter* other) {
    FighterView* t = fv(self);
    FighterView* o = fv(other);
    const uint8_t* tb = body_box(self);
    const uint8_t* ob = body_box(other);
    if (!tb || !ob || being_thrown(t) || being_thrown(o)) return;
    const int32_t ty = int32_t(t->y) + i16_at(tb + 2), oy = int32_t(o->y) + i16_at(ob + 2);
    const int32_t vertical = oy > ty ? oy - ty : ty - oy;
    // Boxes that just touch vertically do not push, unlike in overlaps, where touching edges
    // count.
    if (vertical >= int32_t(i16_at(tb + 6)) + i16_at(ob + 6)) return;
    const int32_t tdx = i16_at(tb), odx = i16_at(ob);
    const int32_t tx = t->x + (t->faces_right ? -tdx : tdx), ox = o->x + (o->faces_right ? -odx : odx);
    // g is the signed distance from this box's centre to the other's. Centres 100 and 130 with
    // half widths of 20 each give g 30 and an overlap of 40 - 30 = 10.
    const int32_t g = ox - tx;
    const int32_t overlap = int32_t(i16_at(tb + 4)) + i16_at(ob + 4) - (g < 0 ? -g : g);
    // An overlap of exactly 0 passes: both are marked as pushing though neither moves.
    if (overlap < 0) return;
    t->pushing = 1;
    o->pushing = 1;
    // A fighter at a wall stays put and the other takes the whole overlap, toward larger x for
    // at_wall 1 and smaller x otherwise. With both at a wall, self is the one that moves, so the
    // caller's argument order matters.
    if (t->at_wall && o->at_wall) {
        move_x(t, o->at_wall == 1 ? overlap : -overlap);
    } else if (t->at_wall) {
        move_x(o, t->at_wall == 1 ? overlap : -overlap);
    } else if (o->at_wall) {
        move_x(t, o->at_wall == 1 ? overlap : -overlap);
    } else {
        // Each takes half, rounded down: an overlap of 11 moves both by 5 and leaves 1 for a later
        // frame.
        const int32_t half = overlap / 2;
        // Self goes right only when both its box centre and its position say so. In the other
        // cases, equal centres included, it goes left, so the pair still separates.
        if (g < 0 && t->x >= o->x) {
            move_x(t, half);
            move_x(o, -half);
        } else {
            move_x(t, -half);
            move_x(o, half);
        }
    }
}

// Player 0 pushes against player 1 by the walls and facings, else player 1 against player 0.
int player_0_pushes(const FighterView* p0, const FighterView* p1) {
    // With only one fighter at a wall, push moves the other one in either order. The choice made
    // here matters when both are at a wall, and player 0's wall and facing are then looked at
    // first.
    if (p0->at_wall == 0) {
        if (p1->at_wall == 0) return 1;
        if (p1->at_wall == 1) return !p1->faces_right;
        return p1->faces_right != 0;
    }
    if (p0->at_wall == 1) return !p0->faces_right;
    return p0->faces_right != 0;
}

} // namespace

const uint8_t* hit_first_hurt_box(const Fighter* shot) {
    static int bad;
    const uint8_t* set = hurt_set_of(shot);
    if (!set || set[0] == 0) return nullptr;
    return box_of(fv(shot)->hurt_box_tables[0], set[0], &bad, "a shot's hurt box outside its data");
}

uint8_t hit_frame_byte(const Fighter* work, uint32_t at) {
    const uint8_t* frame = static_cast<const uint8_t*>(fv(work)->frame);
    // The check covers one whole frame record, so at must be below ANIM_FIGHTER_FRAME. The 0 given
    // without a frame reads as no attack and as unhittable.
    if (!frame || !gmem_holds_data(frame, ANIM_FIGHTER_FRAME)) return 0;
    return frame[at];
}

const uint8_t* hit_data_row(const Fighter* work, uint32_t index) {
    static int bad;
    const uint8_t* table = static_cast<const uint8_t*>(fv(work)->hit_data);
    if (!table) return nullptr;
    const uint8_t* row = table + uint64_t(HIT_DATA_BYTES) * index;
    if (!gmem_holds_data(row, HIT_DATA_BYTES)) {
        once(&bad, "a hit data row outside the fighter's data", int(index));
        return nullptr;
    }
    return row;
}

const uint8_t* hit_current_row(const Fighter* work) {
    const uint8_t index = hit_frame_byte(work, HIT_FRAME_ATTACK);
    // Index 0 means no attack, so row 0 of the table is not reached from a frame.
    return index ? hit_data_row(work, index) : nullptr;
}

Fighter* hit_owner(Fighter* work) {
    if (!hit_is_shot(work)) return work;
    // The mask keeps the side within the two fighter records whatever the byte holds.
    return reinterpret_cast<Fighter*>(gmem_fighter(fv(work)->owner_side & 1));
}

int hit_in_box_file(int side, const void* p, uint64_t n) {
    const int32_t distance = fighter_place_distance(side) + int32_t(fighter_file_offsets[2]);
    const int spot = gmem_spot_by_distance(distance);
    if (spot < 0) return 0;
    const LoadSpot& s = gmem_load_spots[spot];
    // The range runs from the start of file 2 to the end of the load spot that holds it.
    const uint8_t* begin = gmem_base() + s.place + uint32_t(distance - s.distance);
    const uint8_t* end = gmem_base() + s.place + s.size;
    const uint8_t* q = static_cast<const uint8_t*>(p);
    // q <= end is tested first so that the difference cannot be negative when it is made unsigned.
    // Comparing the bytes left with n also avoids forming q + n, which could overflow.
    return q >= begin && q <= end && uint64_t(end - q) >= n;
}

namespace {

// Row `row` of box set `set` of the work's box block made its current boxes. The block, its
// set table, the row and the three places the row names must lie in the box file of the
// work's fighter (a shot's owner): a set, a row or an offset outside it changes nothing
// (logged once).
void select_box_set(Fighter* work, int32_t set, int32_t row_number) {
    static int bad;
    FighterView* w = fv(work);
    void* const* graphics = static_cast<void* const*>(w->graphics);
    if (!graphics || !gmem_holds_data(graphics + HIT_BOX_GRAPHICS, sizeof(void*))) {
        once(&bad, "a box block without its graphics record", set);
        return;
    }
    // A shot uses data from its owner's files, so the range checks need the owner's side.
    const int side = fighter_side_of(hit_owner(work));
    const uint8_t* block = static_cast<const uint8_t*>(graphics[HIT_BOX_GRAPHICS]);
    // The four bytes of the table offset must be checked before the next step reads them.
    if (!block || !hit_in_box_file(side, block + HIT_SET_TABLE_AT, 4) || set < 0 || row_number < 0) {
        once(&bad, "a box set outside the box block", set);
        return;
    }
    // Offsets are added in 64 bits and each result is checked before it is read. For set 2, row 1,
    // the entry lies 8 bytes into the set table, and the row 12 bytes past the place that entry
    // names.
    const uint8_t* entry = block + int64_t(i32_at(block + HIT_SET_TABLE_AT)) + 4ll * set;
    if (!hit_in_box_file(side, entry, 4)) {
        once(&bad, "a box set outside the box block", set);
        return;
    }
    const uint8_t* row = block + int64_t(i32_at(entry)) + int64_t(HIT_BOX_SET_BYTES) * row_number;
    if (!hit_in_box_file(side, row, HIT_BOX_SET_BYTES)) {
        once(&bad, "a box set row outside the box block", row_number);
        return;
    }
    const uint8_t* sets = block + int64_t(i32_at(row));
    const uint8_t* boxes = block + int64_t(i32_at(row + 4));
    const uint8_t* hits = block + int64_t(i32_at(row + 8));
    // Only the first row of each table is proved to lie in the file; box_of and hit_data_row check
    // the later rows when they are picked.
    if (!hit_in_box_file(side, sets, HIT_HURT_SET_BYTES) || !hit_in_box_file(side, boxes, HIT_BOX_BYTES) ||
        !hit_in_box_file(side, hits, HIT_DATA_BYTES)) {
        once(&bad, "a box set row naming a table outside the box file", row_number);
        return;
    }
    // The three pointers are written together after the last check, so a refused row leaves the
    // old set whole. Hurt-box tables 1 and 2 are not touched.
    w->hurt_box_sets = const_cast<uint8_t*>(sets);
    w->hurt_box_tables[0] = const_cast<uint8_t*>(boxes);
    w->hit_data = const_cast<uint8_t*>(hits);
}

} // namespace

void hit_select_box_set(Fighter* work, int32_t n) {
    select_box_set(work, n, 0);
}

void hit_select_box_set_row(Fighter* work, int32_t n) {
    // A negative health word is refused as a set number and leaves the boxes as they were.
    select_box_set(work, fv(work)->health, n);
}

int hit_hold_freeze_tick(Fighter* work) {
    FighterView* w = fv(work);
    // A count of 3 gives 1 on three calls, then 0; the test before the decrement keeps it from
    // wrapping below zero.
    if (!w->hold_freeze) return 0;
    --w->hold_freeze;
    return 1;
}

int hit_is_shot(const Fighter* work) {
    return fv(work)->fighter_mark != FIGHTER_MARK;
}

int hit_can_be_hit(Fighter* victim) {
    const FighterView* v = fv(victim);
    return v->collides == 1 && !v->throw_role && !v->invulnerable && !v->activation_invulnerable_time &&
           !v->invulnerable_time && !v->strike_invulnerable_time && !v->dizzied &&
           hit_frame_byte(victim, HIT_FRAME_HURT_SET) != 0;
}

void hit_test_attack(Fighter* attacker, Fighter* victim) {
    static int bad_box;
    FighterView* a = fv(attacker);
    FighterView* v = fv(victim);
    // Cleared before the early returns, so each refusal reads as no touch. The victim's hit and
    // hit_by keep their old values on a miss.
    a->boxes_touched = 0;
    const uint8_t index = hit_frame_byte(attacker, HIT_FRAME_ATTACK);
    if (index == 0) return;
    const uint8_t* row = hit_data_row(attacker, index);
    if (!row) return;
    // The limit byte is signed: 2 admits juggle counts 0 to 2 and refuses 3, while 0xFF is -1 and
    // refuses even 0. An attacker in a custom combo skips the limit.
    if (v->airborne && v->juggle_free_time == 0 && int8_t(row[HIT_JUGGLE_LIMIT]) < int32_t(v->juggle_count) &&
        a->custom_combo_time == 0)
        return;
    if (a->collides != 1 || a->attack_spent || a->throw_role || !hit_can_be_hit(victim)) return;
    if (a->hits_any_frame == 0 && hit_frame_byte(victim, HIT_FRAME_DEFENCE) == HIT_DEFENCE_UNTOUCHABLE)
        return;
    // The same hit id does not strike a victim twice while hit_id_taken still holds it. Shots are
    // exempt.
    if (!hit_is_shot(attacker) && row[HIT_ID] == v->hit_id_taken) return;
    const uint8_t* set = hurt_set_of(victim);
    if (!set) return;
    // A HitData row begins with its attack box, so the row serves as a Box here and in overlaps.
    const Centre attack = place(attacker, row);
    for (uint32_t k = 0; k < 3; ++k) {
        if (set[k] == 0) continue;
        const uint8_t* box =
            box_of(v->hurt_box_tables[k], set[k], &bad_box, "a hurt box outside the fighter's data");
        if (!box) continue;
        const Centre hurt = place(victim, box);
        // Written before the overlap test, so these words end up with the last box examined, even
        // if it missed.
        put_words(victim, attack, hurt);
        if (!overlaps(attack, row, hurt, box)) continue;
        // Bit k stands for hurt box k: touching boxes 0 and 2 gives 5. Entries of contacts and
        // contact_distance for clear bits may be left from earlier tests.
        a->boxes_touched = uint8_t(a->boxes_touched | (1u << k));
        const uint16_t record[4] = {uint16_t(attack.x), uint16_t(attack.y), uint16_t(hurt.x),
                                    uint16_t(hurt.y)};
        memcpy(reinterpret_cast<uint8_t*>(v->contacts) + 8 * k, record, 8);
        v->contact_distance[k] = uint16_t(magnitude(attack.y, hurt.y) + magnitude(attack.x, hurt.x));
    }
    if (a->boxes_touched) {
        v->hit = const_cast<uint8_t*>(row);
        v->hit_by = attacker;
    }
}

int hit_boxes_touch(Fighter* work, const void* box_a, Fighter* other, const void* box_b) {
    const uint8_t* a = static_cast<const uint8_t*>(box_a);
    const uint8_t* b = static_cast<const uint8_t*>(box_b);
    if (!a || !b || !gmem_holds_data(a, HIT_BOX_BYTES) || !gmem_holds_data(b, HIT_BOX_BYTES)) return 0;
    const Centre ca = place(work, a), cb = place(other, b);
    // The centres are stored even when the boxes turn out not to overlap.
    put_words(other, ca, cb);
    return overlaps(ca, a, cb, b);
}

void hit_push_fighters(void) {
    Fighter* p0 = fighter_of_side(0);
    Fighter* p1 = fighter_of_side(1);
    FighterView* f0 = fv(p0);
    FighterView* f1 = fv(p1);
    f0->pushing = 0;
    f1->pushing = 0;
    // A fighter with pass_through becomes the other in push, so with both at a wall it stays and
    // its opponent moves. Player 0's flag wins if both are set.
    if (f0->pass_through)
        push(p1, p0);
    else if (f1->pass_through)
        push(p0, p1);
    else if (player_0_pushes(f0, f1))
        push(p0, p1);
    else
        push(p1, p0);
    // Both flags are cleared after use, so a request lasts for one run only.
    f0->pass_through = 0;
    f1->pass_through = 0;
}

void hit_shot_clash(Fighter* a, Fighter* b) {
    const FighterView* sa = fv(a);
    const FighterView* sb = fv(b);
    const int a_reflects = (sa->projectile_marks[0] & REFLECTOR_BIT) != 0;
    const int b_reflects = (sb->projectile_marks[0] & REFLECTOR_BIT) != 0;
    // Reflection needs exactly one reflector and a mark of exactly 1 on the other shot. Two
    // reflectors, or a shot with another mark, simply cost each side a hit.
    if (a_reflects && !b_reflects && sb->projectile_marks[0] == 1) {
        hit_shot_reflect(a, b);
        return;
    }
    if (b_reflects && !a_reflects && sa->projectile_marks[0] == 1) {
        hit_shot_reflect(b, a);
        return;
    }
    shot_loses_hit(a);
    shot_loses_hit(b);
    gsnd_common_sound(CLASH_SOUND, gsnd_pan_from_x(sa->x));
}

void hit_shot_reflect(Fighter* reflector, Fighter* shot) {
    FighterView* r = fv(reflector);
    FighterView* s = fv(shot);
    Fighter* owner = reinterpret_cast<Fighter*>(gmem_fighter(r->owner_side & 1));
    Fighter* opponent = fighter_other(owner);
    FighterView* o = fv(owner);
    FighterView* p = fv(opponent);
    // The counts move with the shot; neither is taken past its range (an uncounted shot, or a
    // loaded state, can carry any byte).
    if (o->projectiles < 0xFF) ++o->projectiles;
    o->counter_mark = 0xFF;
    if (p->projectiles) --p->projectiles;
    o->projectile = shot;
    // The opponent's pointer is cleared only if it names this shot; a pointer to another of its
    // shots stays.
    if (p->projectile == shot) p->projectile = nullptr;
    // The shot returns at one and a half times its speed: a raw 1000 becomes -1500. The 64-bit
    // product keeps large speeds from overflowing before the division.
    s->speed_x = Fixed16(int32_t(int64_t(int32_t(s->speed_x)) * -15 / 10));
    // Negated as unsigned because negating the smallest 32-bit value as signed would overflow.
    s->accel_x = Fixed16(int32_t(0u - uint32_t(int32_t(s->accel_x))));
    // With the new side, hit_owner credits the shot to the reflecting fighter, and hit_clash_shots
    // no longer pairs it with its reflector.
    s->owner_side = r->owner_side;
    s->faces_right = r->faces_right;
    s->collides = 1;
    // A mark of 0 is not the 1 that hit_shot_clash asks for, so a second reflector cannot take
    // this shot back while the mark stays.
    s->projectile_marks[0] = 0;
    s->state[0] = 1;
    s->projectile_taken = 1;
    s->custom_combo_time = r->custom_combo_time;
    if (o->character == REFLECT_OWN_CHARACTER)
        gsnd_fighter_sound(owner, REFLECT_OWN_SOUND);
    else
        gsnd_common_sound(CLASH_SOUND, gsnd_pan_from_x(r->x));
    shot_loses_hit(reflector);
}

void hit_clash_shots(void) {
    Fighter* list[SHOT_COUNT];
    uint32_t n = 0;
    Shot* shot = obj_first_shot(SHOT_LIST_BYTE);
    // The bound ends the walk even if the links form a loop, and keeps list from being overrun.
    for (uint32_t i = 0; shot && i < SHOT_COUNT; ++i) {
        Fighter* as_fighter = reinterpret_cast<Fighter*>(shot);
        if (fv(as_fighter)->active) list[n++] = as_fighter;
        shot = reinterpret_cast<Shot*>(fv(as_fighter)->next);
    }
    for (uint32_t i = 0; i < n; ++i) {
        // Each pair comes up in both orders, but a clash raises collides and a reflection makes
        // the sides equal, so the second visit is skipped.
        for (uint32_t j = 0; j < n; ++j) {
            if (i == j) continue;
            Fighter* a = list[i];
            Fighter* b = list[j];
            const FighterView* sa = fv(a);
            const FighterView* sb = fv(b);
            // One invulnerable shot may still clash; the pair is passed over only when both are.
            if (sa->owner_side == sb->owner_side || (sa->invulnerable && sb->invulnerable)) continue;
            // Read afresh for each pair, because an earlier clash in this same pass may have
            // changed either shot.
            if (sa->collides != 1 || sb->collides != 1 || sa->state[0] != 1 || sb->state[0] != 1) continue;
            const uint8_t* ba = hit_first_hurt_box(a);
            const uint8_t* bb = hit_first_hurt_box(b);
            if (!ba || !bb) continue;
            if (overlaps(place(a, ba), ba, place(b, bb), bb)) hit_shot_clash(a, b);
        }
    }
}
