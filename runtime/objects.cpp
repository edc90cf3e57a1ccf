/*
 * Hands out objects and shots from fixed pools in game memory, runs them, collects them for
 * drawing and clears the fighters. A record leaves a free list through obj_alloc or
 * obj_alloc_shot, is linked into a live list, run through ObjectKindTable by its routine word,
 * gathered by obj_draw_table_build and put back by a free. The pools must be initialised before
 * the first allocation, because that is what chains the free lists. Under a rule bit the objects
 * from SIDE_POOL_FIRST on form a separate side pool, which serves one list. Bad indices, modes and
 * addresses are logged and refused rather than followed.
 */
#include "runtime/objects.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "runtime/runtime_hooks.h"
#include "base/log.h"
#include "base/run_words.h"
#include <string.h>

// Indexed by a record's routine word. Entry 0 is not called, since run_kind accepts kinds from 1
// up, and a null entry counts as no kind.
ObjectRoutine ObjectKindTable[OBJECT_KINDS];

// These counts keep the log short: a missing kind and a bad draw group are reported once each, bad
// records eight times.
static uint32_t g_no_kind_count;
static uint32_t g_bad_record_count;
static uint32_t g_bad_group_count;

// ---------------------------------------------------------------- records and links

// The link words are read and written as bytes: one routine serves objects and shots alike.
static void* prev_of(const void* record) {
    void* p;
    memcpy(&p, static_cast<const uint8_t*>(record) + 8, sizeof p);
    return p;
}
static void* next_of(const void* record) {
    void* p;
    memcpy(&p, static_cast<const uint8_t*>(record) + 16, sizeof p);
    return p;
}
static void set_prev(void* record, void* p) {
    memcpy(static_cast<uint8_t*>(record) + 8, &p, sizeof p);
}
static void set_next(void* record, void* p) {
    memcpy(static_cast<uint8_t*>(record) + 16, &p, sizeof p);
}
// The ends are declared as Object or Shot pointers but reach here as void**. Copying the bytes
// avoids reading them through a pointer of the wrong type.
static void* load_end(void** slot) {
    void* p;
    memcpy(&p, slot, sizeof p);
    return p;
}
static void store_end(void** slot, void* p) {
    memcpy(slot, &p, sizeof p);
}

static LayerObjects* layers(void) {
    return reinterpret_cast<LayerObjects*>(gmem_layer_objects());
}
static ShotPool* shot_pool(void) {
    return reinterpret_cast<ShotPool*>(gmem_shot_buckets());
}
// SidePool is laid over the memory that starts at the match entry word, so that word and the side
// pool's free list share one struct.
static SidePool* side_pool(void) {
    return reinterpret_cast<SidePool*>(gmem_match_entry_word());
}
static Object* object_at(int i) {
    return reinterpret_cast<Object*>(gmem_object(i));
}
static Shot* shot_at(int i) {
    return reinterpret_cast<Shot*>(gmem_shot(i));
}
static DrawTable* draw_table(void) {
    return reinterpret_cast<DrawTable*>(gmem_sprite3d_state());
}
static Fighter* fighter_at(int i) {
    return reinterpret_cast<Fighter*>(gmem_fighter(i));
}

static int rule_side_pool(void) {
    return (port_rules & RULE_SIDE_POOL) != 0;
}

// The index of a record in a pool of count records of stride bytes, or -1 when the address is
// not the start of one of them.
static int pool_index(const void* record, const uint8_t* first, uint32_t stride, uint32_t count) {
    uintptr_t at = uintptr_t(record), base = uintptr_t(first);
    if (at < base || at - base >= uintptr_t(stride) * count || (at - base) % stride) return -1;
    return int((at - base) / stride);
}
static int object_index(const void* record) {
    return pool_index(record, gmem_object(0), OBJECT_STRIDE, OBJECT_COUNT);
}
static int shot_index(const void* record) {
    return pool_index(record, gmem_shot(0), SHOT_STRIDE, SHOT_COUNT);
}

static void report_bad_record(const char* what, const void* record) {
    if (g_bad_record_count++ < 8)
        log_line("objects: %s of a record outside its pool (%p, frame %llu): nothing done", what, record,
                 (unsigned long long)app_loop_frames());
}

// Modes 2 and 3 link beside a neighbour, which must exist.
static int link_mode_ok(int mode, const void* neighbour) {
    if (mode >= LINK_FRONT && mode <= LINK_END) return 1;
    if ((mode == LINK_AFTER || mode == LINK_BEFORE) && neighbour) return 1;
    log_line("objects: no link of mode %d%s (frame %llu): nothing taken", mode,
             mode == LINK_AFTER || mode == LINK_BEFORE ? " without a neighbour" : "",
             (unsigned long long)app_loop_frames());
    return 0;
}

// Links a record that is in no list yet. For the two neighbour modes the neighbour must belong to
// the list whose ends are passed, since one of those ends may be moved.
void obj_link(void** first, void** last, void* neighbour, void* record, int mode) {
    if (!link_mode_ok(mode, neighbour)) return;
    switch (mode) {
    case LINK_FRONT: {
        void* head = load_end(first);
        // In an empty list the record becomes both ends and its own link words are not written, so
        // they must already be null. The allocators see to that by zeroing the record first.
        if (!head) {
            store_end(first, record);
            store_end(last, record);
            return;
        }
        set_prev(record, nullptr);
        set_next(record, head);
        set_prev(head, record);
        store_end(first, record);
        return;
    }
    case LINK_END: {
        void* tail = load_end(last);
        if (!tail) {
            store_end(first, record);
            store_end(last, record);
            return;
        }
        set_next(record, nullptr);
        set_prev(record, tail);
        set_next(tail, record);
        store_end(last, record);
        return;
    }
    case LINK_AFTER: {
        set_prev(record, neighbour);
        void* after = next_of(neighbour);
        // Behind the last record the list's end moves too; otherwise the follower's prev has to be
        // turned to the new record. Putting X after A in A, B gives A, X, B with the end still at
        // B.
        if (!after) {
            set_next(record, nullptr);
            set_next(neighbour, record);
            store_end(last, record);
        } else {
            set_next(record, after);
            set_prev(after, record);
            set_next(neighbour, record);
        }
        return;
    }
    default: { // LINK_BEFORE
        set_next(record, neighbour);
        void* before = prev_of(neighbour);
        set_prev(record, before);
        // No record before the neighbour means that it was the first, so the list's first end
        // moves to the new record.
        if (!before) {
            set_prev(neighbour, record);
            store_end(first, record);
        } else {
            set_next(before, record);
            set_prev(neighbour, record);
        }
        return;
    }
    }
}

// Takes a record out of a list; its own prev and next words stay as they were.
static void unlink(void** first, void** last, void* record) {
    void* prev = prev_of(record);
    void* next = next_of(record);
    if (!prev) {
        store_end(first, next);
        if (next)
            set_prev(next, nullptr);
        else
            store_end(last, nullptr);
    } else if (next) {
        set_next(prev, next);
        set_prev(next, prev);
    } else {
        store_end(last, prev);
        set_next(prev, nullptr);
    }
}

// Takes the first record of a free list (linked through +8); null when it is empty.
static void* take_free(void** first, void** last, uint16_t* count) {
    // The count, not a null link, tells when a free list is empty. append_free leaves the new
    // tail's +8 word as it was, so the first end can hold an old link once the last record is
    // taken.
    if (*count == 0) return nullptr;
    void* record = load_end(first);
    if (!record) return nullptr;
    store_end(first, prev_of(record));
    // A null last end is what makes the next append_free set the first end afresh.
    if (--*count == 0) store_end(last, nullptr);
    return record;
}

// Appends a record to the end of a free list. The record's own link words are kept; appending
// to an empty list sets its first end.
static void append_free(void** first, void** last, uint16_t* count, void* record) {
    void* tail = load_end(last);
    // The old tail's +8 word is overwritten here, so a leftover link in it lasts no longer than
    // its time as tail.
    if (tail)
        set_prev(tail, record);
    else
        store_end(first, record);
    store_end(last, record);
    ++*count;
}

static void** list_first(int list) {
    return reinterpret_cast<void**>(&layers()->first[list]);
}
static void** list_last(int list) {
    return reinterpret_cast<void**>(&layers()->last[list]);
}

static int list_ok(int list, const char* what) {
    if (list >= 0 && list < int(OBJECT_LISTS)) return 1;
    log_line("objects: %s of list %d, which does not exist (frame %llu)", what, list,
             (unsigned long long)app_loop_frames());
    return 0;
}

// ---------------------------------------------------------------- objects

int obj_side_pool_active(void) {
    return rule_side_pool() && side_pool()->active;
}

// Goes by the rule and the index, without asking whether the side pool is active.
int obj_is_side_object(int index) {
    return rule_side_pool() && index >= int(SIDE_POOL_FIRST);
}

// Returns a zeroed object linked into the list, or null when an argument is refused or no object
// is free, so callers must test the result.
Object* obj_alloc(Object* neighbour, int list, int mode) {
    if (!list_ok(list, "an allocation") || !link_mode_ok(mode, neighbour)) return nullptr;
    LayerObjects* lo = layers();
    SidePool* side = side_pool();
    Object* object = nullptr;
    // The side pool's list draws on the side pool first. When that is empty, a running net session
    // gets null and the main pool is left alone; otherwise the main free list is tried.
    if (list == int(SIDE_POOL_LIST) && obj_side_pool_active()) {
        if (side->free_count)
            object = static_cast<Object*>(take_free(reinterpret_cast<void**>(&side->free_first),
                                                    reinterpret_cast<void**>(&side->free_last),
                                                    &side->free_count));
        else if (*runtime_hooks.netset_session_running)
            return nullptr;
    }
    if (!object)
        object = static_cast<Object*>(take_free(reinterpret_cast<void**>(&lo->free_first),
                                                reinterpret_cast<void**>(&lo->free_last), &lo->free_count));
    if (!object) return nullptr;
    ++lo->count[list];
    // Zeroing has to come after take_free, which reads the +8 word, and before obj_link, which
    // relies on null links in an empty list.
    memset(object, 0, sizeof(Object));
    // obj_free finds the object's list and count through this byte, so it must keep matching the
    // list the object is in.
    object->layer = uint8_t(list);
    obj_link(list_first(list), list_last(list), neighbour, object, mode);
    return object;
}

// Returns an unlinked object to the side pool (objects 220 on, while it is active) or to the
// end of the main free list.
static void return_object(Object* object, int index) {
    if (obj_side_pool_active() && index >= int(SIDE_POOL_FIRST)) {
        SidePool* side = side_pool();
        // Ends the side free list with a null link; in the main list the old word is kept.
        set_prev(object, nullptr);
        append_free(reinterpret_cast<void**>(&side->free_first), reinterpret_cast<void**>(&side->free_last),
                    &side->free_count, object);
        return;
    }
    LayerObjects* lo = layers();
    append_free(reinterpret_cast<void**>(&lo->free_first), reinterpret_cast<void**>(&lo->free_last),
                &lo->free_count, object);
}

// An address that is not the start of a pool record, or a layer that names no list, is logged and
// nothing changes.
void obj_free(Object* object) {
    int index = object_index(object);
    if (index < 0) {
        report_bad_record("a free", object);
        return;
    }
    int list = object->layer;
    if (!list_ok(list, "a free")) return;
    unlink(list_first(list), list_last(list), object);
    --layers()->count[list];
    return_object(object, index);
}

// Frees from the front. The count is not lowered step by step but set to 0 at the end.
void obj_free_list(int list) {
    if (!list_ok(list, "a free")) return;
    Object* object = layers()->first[list];
    // A list never holds more than the pool: a longer walk is a list spoilt into a ring.
    for (uint32_t n = 0; object && n < OBJECT_COUNT; ++n) {
        int index = object_index(object);
        // A foreign address ends the walk, since its link words can't be followed; the list is
        // still emptied below.
        if (index < 0) {
            report_bad_record("a list's free", object);
            break;
        }
        Object* next = static_cast<Object*>(next_of(object));
        unlink(list_first(list), list_last(list), object);
        return_object(object, index);
        object = next;
    }
    LayerObjects* lo = layers();
    lo->first[list] = nullptr;
    lo->last[list] = nullptr;
    lo->count[list] = 0;
    // Done even when the list was already empty, so the generation moves on with each call for
    // this list.
    if (list == int(SIDE_POOL_LIST)) {
        side_pool()->in_use = 0;
        ++*runtime_hooks.roll_list7_generation;
    }
}

// Chains objects first to last (inclusive) through their +8 words, the last one ending it.
static void chain_objects(int first, int last) {
    for (int i = first; i < last; ++i)
        set_prev(object_at(i), object_at(i + 1));
    set_prev(object_at(last), nullptr);
}

// Sets the ends and the count and nothing more; the objects must have been chained by
// chain_objects.
static void side_pool_fill(SidePool* side) {
    side->free_first = object_at(SIDE_POOL_FIRST);
    side->free_last = object_at(OBJECT_COUNT - 1);
    side->free_count = SIDE_POOL_SIZE;
}

// Drops every object at once without unlinking, so object pointers held elsewhere no longer mean
// anything afterwards.
void obj_pool_init(void) {
    int apart = rule_side_pool();
    memset(gmem_object(0), 0, size_t(OBJECT_STRIDE) * OBJECT_COUNT);
    // With the side pool starting at 220, the main pool ends at 219 and has 220 free objects;
    // without the rule it takes in the whole array.
    int main_last = apart ? int(SIDE_POOL_FIRST) - 1 : int(OBJECT_COUNT) - 1;
    chain_objects(0, main_last);
    if (apart) chain_objects(SIDE_POOL_FIRST, OBJECT_COUNT - 1);
    LayerObjects* lo = layers();
    memset(lo->first, 0, sizeof lo->first);
    memset(lo->last, 0, sizeof lo->last);
    memset(lo->count, 0, sizeof lo->count);
    lo->free_first = object_at(0);
    lo->free_last = object_at(main_last);
    lo->free_count = uint16_t(main_last + 1);
    SidePool* side = side_pool();
    // The flag records how the pool was really split, and obj_alloc and return_object go by it.
    side->active = uint8_t(apart);
    side->in_use = 0;
    if (apart) {
        side_pool_fill(side);
    } else {
        side->free_first = nullptr;
        side->free_last = nullptr;
        side->free_count = 0;
    }
    ++*runtime_hooks.roll_list7_generation;
}

// Starts the side pool and its list afresh while the main pool and the other lists stay as they
// are. Does nothing while the side pool is inactive.
void obj_side_pool_reset(void) {
    if (!obj_side_pool_active()) return;
    memset(gmem_object_link(), 0, 16);
    memset(gmem_object(SIDE_POOL_FIRST), 0, size_t(OBJECT_STRIDE) * SIDE_POOL_SIZE);
    chain_objects(SIDE_POOL_FIRST, OBJECT_COUNT - 1);
    LayerObjects* lo = layers();
    lo->first[SIDE_POOL_LIST] = nullptr;
    lo->last[SIDE_POOL_LIST] = nullptr;
    lo->count[SIDE_POOL_LIST] = 0;
    SidePool* side = side_pool();
    side_pool_fill(side);
    // The effects are spawned again after the refill, so that there are free objects for them to
    // take.
    if (side->in_use) runtime_hooks.stage_spawn_effects();
}

// Describes memory rather than copying it: each entry is a live address and a size in bytes. The
// caller's table needs room for OBJECT_REGIONS entries, and that number is returned.
int obj_side_pool_regions(ObjectRegion* table) {
    LayerObjects* lo = layers();
    uint8_t* side = gmem_match_entry_word();
    const ObjectRegion regions[OBJECT_REGIONS] = {
        {gmem_object(SIDE_POOL_FIRST), size_t(OBJECT_STRIDE) * SIDE_POOL_SIZE},
        {reinterpret_cast<uint8_t*>(&lo->first[SIDE_POOL_LIST]), 8},
        {reinterpret_cast<uint8_t*>(&lo->last[SIDE_POOL_LIST]), 8},
        {reinterpret_cast<uint8_t*>(&lo->count[SIDE_POOL_LIST]), 2},
        {side + offsetof(SidePool, match_entry_word), 2},
        {side + offsetof(SidePool, free_first), 8},
        {side + offsetof(SidePool, free_last), 8},
        {side + offsetof(SidePool, free_count), 2},
        {gmem_stage_screen() + 60, 16},
        {gmem_sound_requests() + 60, 10},
        {gmem_object_link(), 16},
    };
    memcpy(table, regions, sizeof regions);
    return int(OBJECT_REGIONS);
}

// Runs a record's kind; a routine word that names no kind is skipped and reported once a run.
static void run_kind(Object* record) {
    // Shots come through here as Object pointers, so their routine word must lie at the same place
    // as an object's. The kind is passed on as well, which lets one function serve several kinds.
    uint32_t kind = record->routine;
    if (kind >= 1 && kind < OBJECT_KINDS && ObjectKindTable[kind]) {
        ObjectKindTable[kind](record, kind);
        return;
    }
    if (g_no_kind_count++ == 0) log_line("an object's routine of no kind: %u", kind);
}

// The next link is read after the object has run. obj_free leaves the +16 word alone, so an object
// that frees itself still leads on, provided its record isn't allocated again during that run.
void obj_run_list(int list) {
    if (!list_ok(list, "a run")) return;
    for (Object* object = layers()->first[list]; object; object = static_cast<Object*>(next_of(object)))
        run_kind(object);
}

// ---------------------------------------------------------------- shots

static int shot_list_ok(uint8_t list_byte) {
    if ((list_byte & 0x7F) == 0) return 1;
    log_line("objects: no shot list %u (frame %llu)", list_byte & 0x7Fu,
             (unsigned long long)app_loop_frames());
    return 0;
}

// Zeroes and chains the whole pool, dropping any live shots. The last shot needs no link written,
// as the memset left its +8 word null.
void obj_shot_pool_init(void) {
    memset(gmem_shot(0), 0, size_t(SHOT_STRIDE) * SHOT_COUNT);
    for (uint32_t i = 0; i + 1 < SHOT_COUNT; ++i)
        set_prev(shot_at(i), shot_at(i + 1));
    ShotPool* pool = shot_pool();
    pool->free_first = shot_at(0);
    pool->free_last = shot_at(SHOT_COUNT - 1);
    pool->first = nullptr;
    pool->last = nullptr;
    pool->count = 0;
    pool->free_count = SHOT_COUNT;
}

// Follows obj_alloc's order of check, take, zero and link, with a single pool and no fallback.
// Null means a refused argument or no free shot.
Shot* obj_alloc_shot(Shot* neighbour, uint8_t list_byte, int mode) {
    if (!shot_list_ok(list_byte) || !link_mode_ok(mode, neighbour)) return nullptr;
    ShotPool* pool = shot_pool();
    Shot* shot = static_cast<Shot*>(take_free(reinterpret_cast<void**>(&pool->free_first),
                                              reinterpret_cast<void**>(&pool->free_last), &pool->free_count));
    if (!shot) return nullptr;
    ++pool->count;
    memset(shot, 0, sizeof(Shot));
    // The whole byte is kept, top bit included.
    shot->fighter_mark = list_byte;
    obj_link(reinterpret_cast<void**>(&pool->first), reinterpret_cast<void**>(&pool->last), neighbour, shot,
             mode);
    return shot;
}

// Needs no list lookup as obj_free does, because live shots share one list.
void obj_free_shot(Shot* shot) {
    if (shot_index(shot) < 0) {
        report_bad_record("a shot's free", shot);
        return;
    }
    ShotPool* pool = shot_pool();
    unlink(reinterpret_cast<void**>(&pool->first), reinterpret_cast<void**>(&pool->last), shot);
    --pool->count;
    append_free(reinterpret_cast<void**>(&pool->free_first), reinterpret_cast<void**>(&pool->free_last),
                &pool->free_count, shot);
}

Shot* obj_first_shot(uint8_t list_byte) {
    return shot_list_ok(list_byte) ? shot_pool()->first : nullptr;
}

void obj_run_shots(uint8_t list_byte) {
    // A refused list byte gives a null first shot, so nothing runs. As in obj_run_list, the next
    // link is read after the run.
    for (Shot* shot = obj_first_shot(list_byte); shot; shot = static_cast<Shot*>(next_of(shot)))
        run_kind(reinterpret_cast<Object*>(shot));
}

// ---------------------------------------------------------------- draw table

void obj_draw_table_clear(void) {
    memset(draw_table()->counts, 0, sizeof draw_table()->counts);
}

// Appends a record to its draw group unless the group is full.
static void draw_table_add(DrawTable* table, void* record, uint8_t group) {
    if (group >= DRAW_GROUPS) {
        if (g_bad_group_count++ == 0)
            log_line("objects: a record in draw group %u, which does not exist (frame %llu): not drawn",
                     group, (unsigned long long)app_loop_frames());
        return;
    }
    // A record that finds its group full is dropped without a log line. The build adds fighters,
    // then shots, then objects, and sorts afterwards, so it is the late comers that are lost,
    // whatever their draw order.
    if (table->counts[group] >= DRAW_GROUP_SIZE) return;
    table->entries[group][table->counts[group]++] = record;
}

// Rebuilds the table from the live lists, taking active records alone. It holds plain pointers, so
// it has to be built again after records are freed.
void obj_draw_table_build(void) {
    DrawTable* table = draw_table();
    obj_draw_table_clear();
    for (int player = 0; player < int(FIGHTER_COUNT); ++player) {
        Fighter* fighter = fighter_at(player);
        if (fighter->active) draw_table_add(table, fighter, fighter->draw_group);
    }
    // The walks never go further than a pool holds, so a list spoilt into a ring still ends.
    Shot* shot = shot_pool()->first;
    for (uint32_t n = 0; shot && n < SHOT_COUNT; ++n, shot = static_cast<Shot*>(next_of(shot)))
        if (shot->active) draw_table_add(table, shot, shot->draw_group);
    // Lists from DRAWN_LISTS on are not gathered.
    for (int list = 0; list < int(DRAWN_LISTS); ++list) {
        Object* object = layers()->first[list];
        for (uint32_t n = 0; object && n < OBJECT_COUNT; ++n, object = static_cast<Object*>(next_of(object)))
            if (object->active) draw_table_add(table, object, object->draw_group);
    }
    obj_draw_table_sort();
}

// The draw order of a drawn record: the signed byte at +0xA3 of fighters, shots and objects.
static int8_t draw_order_of(const void* record) {
    return static_cast<const Object*>(record)->draw_order;
}

// Puts higher orders first. The byte is signed, so -1 comes after 0.
void obj_draw_table_sort(void) {
    DrawTable* table = draw_table();
    for (uint32_t group = 0; group < DRAW_GROUPS; ++group) {
        // The count is held to the group's size so that the loops stay inside its row of entries.
        uint32_t n = table->counts[group] < DRAW_GROUP_SIZE ? uint32_t(table->counts[group])
                                                            : uint32_t(DRAW_GROUP_SIZE);
        void** entries = table->entries[group];
        // The game's exchange sort: equal orders keep their places relative to each other only
        // as this loop leaves them.
        for (uint32_t i = 0; i + 1 < n; ++i)
            for (uint32_t j = i + 1; j < n; ++j)
                if (draw_order_of(entries[i]) < draw_order_of(entries[j])) {
                    void* kept = entries[i];
                    entries[i] = entries[j];
                    entries[j] = kept;
                }
    }
}

// ---------------------------------------------------------------- fighters

void obj_fighter_bind(Fighter* fighter) {
    fighter->character = fighter->next_character;
    fighter->colour_in_use = fighter->next_colour;
    fighter->fighter_mark = 255;
    fighter->graphics = gmem_fighter_aux(fighter->side);
    fighter->palette_slot = fighter->side == 1 ? 8 : 0;
    fighter->opponent = fighter == fighter_at(0) ? fighter_at(1) : fighter_at(0);
}

static int player_ok(int player) {
    if (player == 0 || player == 1) return 1;
    log_line("objects: no player %d", player);
    return 0;
}

// Zeroes the first FIGHTER_CLEARED_BYTES and keeps the rest. The bind then reads side,
// next_character and next_colour as the clearing leaves them.
void obj_fighter_clear(int player) {
    if (!player_ok(player)) return;
    Fighter* fighter = fighter_at(player);
    memset(fighter, 0, FIGHTER_CLEARED_BYTES);
    obj_fighter_bind(fighter);
}

void obj_fighter_reset(int player) {
    if (!player_ok(player)) return;
    Fighter* fighter = fighter_at(player);
    // The whole record goes, next_character and next_colour included, so the bind gives character
    // 0 and colour 0. Side is written back first because the bind depends on it.
    memset(fighter, 0, sizeof(Fighter));
    fighter->side = uint8_t(player);
    obj_fighter_bind(fighter);
}

// ---------------------------------------------------------------- all of it

void obj_free_all(void) {
    for (int list = 0; list < int(SCREEN_TRANSITION_LIST); ++list)
        obj_free_list(list);
    obj_shot_pool_init();
    obj_fighter_clear(0);
    obj_fighter_clear(1);
    obj_draw_table_clear();
}

// Empties every list, the later ones included. The free lists return to index order, so
// allocations after it begin again at object 0 in the main pool, whatever was freed before.
// game_apply_entry relies on it for a fresh start.
void obj_reset_all(void) {
    obj_pool_init();
    obj_shot_pool_init();
    obj_fighter_clear(0);
    obj_fighter_clear(1);
    obj_draw_table_clear();
}
