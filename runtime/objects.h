#pragma once
// The object and task system: the game's pools of records in GameMemory, kept in doubly
// linked lists and run each frame through ObjectKindTable by their routine word.
//
//   300 Object records (400 bytes) in ten lists (LayerObjects); while the rule RULE_SIDE_POOL
//   is set when the pools are set up, objects 220 to 299 form a side pool that serves list 7;
//   32 shot records (the first 496 bytes of the Fighter layout) in one list, whose list byte
//   is always SHOT_LIST_BYTE.
//
// Records are linked through their +8 (prev) and +16 (next) host pointers; on a free list the
// +8 word links to the next free record. A freed record keeps its prev and next words, so a
// routine may free its own object while its list runs. Exhausted pools give null; callers
// check. Main thread (the game's fiber and the program's code between frames) only.

#include <stddef.h>
#include <stdint.h>

struct Fighter;
struct Object;
struct Shot;

enum : uint32_t {
    OBJECT_LISTS = 10,
    OBJECT_KINDS = 312, // routine words 1 to 311 name a kind; 0 is none
    SIDE_POOL_FIRST = 220,
    SIDE_POOL_SIZE = 80,
    SIDE_POOL_LIST = 7,
    SCREEN_TRANSITION_LIST = 9,
    DRAWN_LISTS = 5, // lists 0 to 4 go into the DrawTable
    SHOT_LIST_BYTE = 0x80,
    DRAW_GROUPS = 8,
    DRAW_GROUP_SIZE = 128,
    FIGHTER_CLEARED_BYTES = 1440, // obj_fighter_clear keeps the choices, side and pads beyond
    OBJECT_REGIONS = 11,
};

// How a record is linked into a list: at its front, at its end, after or before a neighbour.
enum : int { LINK_FRONT = 0, LINK_END = 1, LINK_AFTER = 2, LINK_BEFORE = 3 };

// The shot pool's control record (at gmem_shot_buckets): the ends of the free list and of the
// one shot list, and their counts.
struct ShotPool {
    Shot* free_first;
    Shot* free_last;
    Shot* first;
    Shot* last;
    uint16_t count;
    uint16_t free_count;
    uint8_t unread[4];
};
static_assert(sizeof(ShotPool) == 40 && offsetof(ShotPool, count) == 32, "ShotPool");

// The side pool's record (at gmem_match_entry_word, whose first 16-bit word is the match-entry
// word and not part of the pool).
struct SidePool {
    uint16_t match_entry_word;
    uint8_t active; // 1 when the pools were set up under RULE_SIDE_POOL
    uint8_t in_use; // set by the stage's effects, cleared when list 7 is freed
    uint8_t unread[4];
    Object* free_first;
    Object* free_last;
    uint16_t free_count; // SIDE_POOL_SIZE when full
    uint8_t unread_tail[6];
};
static_assert(sizeof(SidePool) == 32 && offsetof(SidePool, free_first) == 8 &&
                  offsetof(SidePool, free_count) == 24,
              "SidePool");

// The frame's draw table (at gmem_sprite3d_state): 8 draw groups of up to 128 records, then a
// count byte a group. The 3D sprites' floats that follow belong to the drawing side.
struct DrawTable {
    void* entries[DRAW_GROUPS][DRAW_GROUP_SIZE];
    uint8_t counts[DRAW_GROUPS];
};
static_assert(sizeof(DrawTable) == 0x2008 && offsetof(DrawTable, counts) == 0x2000, "DrawTable");

// An object kind's routine, called with the object and its kind.
typedef void (*ObjectRoutine)(Object* object, uint32_t kind);

// The routines of the object kinds, indexed by Object.routine. Slot 0 is none; the game's
// subsystems fill the slots of their kinds; an empty slot runs nothing (and is reported once).
extern ObjectRoutine ObjectKindTable[OBJECT_KINDS];

// A zeroed Object on a list (0 to 9), linked by mode (LINK_*) with the neighbour for
// LINK_AFTER and LINK_BEFORE; null when the pool is empty, or (logged) for a list or mode
// out of range.
Object* obj_alloc(Object* neighbour, int list, int mode);

// Unlinks an object from its list (Object.layer) and returns it to its free list.
void obj_free(Object* object);

// Links a record (an Object or a shot: both link through +8 and +16) into the list whose end
// pointers are *first and *last. A mode out of range links nothing (logged).
void obj_link(void** first, void** last, void* neighbour, void* record, int mode);

// Frees every object of one list; list 7 also clears the side pool's in-use byte and raises
// roll_list7_generation.
void obj_free_list(int list);

// Frees lists 0 to 8, resets the shots and both fighters and empties the DrawTable; list 9
// (the screen transition) survives.
void obj_free_all(void);

// The pools set up afresh, both fighters cleared and bound, the DrawTable emptied.
void obj_reset_all(void);

// All 300 objects zero and free, the ten lists empty, the side pool set up when
// RULE_SIDE_POOL is set; raises roll_list7_generation.
void obj_pool_init(void);

// Runs every object of one list from its first, reading each next pointer after the call.
void obj_run_list(int list);

// A zeroed shot record with the list byte stored and linked by mode; null when none is free or
// (logged) for another list byte or a mode out of range.
Shot* obj_alloc_shot(Shot* neighbour, uint8_t list_byte, int mode);
void obj_free_shot(Shot* shot);
// The first shot of the list, null for none (and for a list byte other than SHOT_LIST_BYTE).
Shot* obj_first_shot(uint8_t list_byte);
void obj_run_shots(uint8_t list_byte);
void obj_shot_pool_init(void);

// The DrawTable: emptied (counts 0); built from the active fighters, shots and objects of the
// drawn lists, each into its draw group (at most 128 a group); sorted, larger draw orders first.
void obj_draw_table_clear(void);
void obj_draw_table_build(void);
void obj_draw_table_sort(void);

// A player's record: cleared (its first FIGHTER_CLEARED_BYTES) and bound; reset (all but
// Fighter.side, which becomes the player) and bound; bound to its choices, graphics record
// and opponent.
void obj_fighter_clear(int player);
void obj_fighter_reset(int player);
void obj_fighter_bind(Fighter* fighter);

// 1 while RULE_SIDE_POOL is set and the side pool is active.
int obj_side_pool_active(void);
// 1 when RULE_SIDE_POOL is set and the object index is 220 or more.
int obj_is_side_object(int index);

// Rebuilds the side pool (the rollback keeping calls it after a load); only while the side
// pool is active.
void obj_side_pool_reset(void);

// A piece of memory that makes up list 7's state.
struct ObjectRegion {
    uint8_t* address;
    size_t length;
};

// Fills the OBJECT_REGIONS regions of list 7's state in a fixed order; returns their number.
int obj_side_pool_regions(ObjectRegion* table);
