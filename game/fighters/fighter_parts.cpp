// The fighters' part objects. Every part kind runs one routine: it follows its parent's draw
// group, draw order and look, then (unless a super flash runs) the step of its step table by
// Object.substate: set-up, main, end, free. The step tables differ in which frame byte names
// the part animation, where the part is drawn and how it takes the parent's look.
//
// Game memory chooses everything here: a kind outside the table, a parent that is not one of
// the two fighters, a frame or an animation table outside the game's memory run nothing (each
// logged once), and a part whose parent changed fighter frees itself.
#include "game/fighters/fighter_parts.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit_common.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "runtime/shims.h"
#include <string.h>

namespace {

enum : uint8_t {
    BEHIND = 0, // the parent's draw order - 1
    FRONT,      // + 1
    FIXED,      // the order the set-up gave
    GROUP_2,    // draw group 2, order 255
    NAMER,      // behind the namer's draw group and order
};
enum : uint8_t {
    LOOK = 1,         // draw flags, colour and scale
    LOOK_X2,          // the same with the scale doubled in x and y
    LOOK_X2_ON_CUE,   // doubled while the part's frame cue is set
    LOOK_X2_OFF_CUE,  // doubled while the part's frame cue is 0
    FLAGS_COLOUR_CUE, // draw flags and colour, the scale doubled while the cue is set
    SCALE_ONLY,
};
enum : uint8_t {
    FADED = 1,     // colour alpha 0.7 and draw flag 0x20 after the look
    FADED_ABOVE_8, // the same for part animations above 8
};
enum : uint32_t {
    TABLES = 26,
    FRAME_BYTES = 20,
    FRAME_CUE_BYTE = 3,
    FIRST_PART_BYTE = 18,
    SECOND_PART_BYTE = 19,
    BOXED_TABLE_AT = 8,   // in the animation block: the offset of the boxed animations' table
    OBJECT_TABLE_AT = 12, // ... and of the object animations' table
    GRAPHICS_ANIMATIONS = 5,
    FLAG_TINT = 0x400,
    FLAG_FADED = 0x20,
    DEPTH_STEP = 0x40000, // 4.0 in 16.16
};

// What a part kind does besides its step table.
struct PartKind {
    uint16_t kind;
    uint8_t table, order, look, fade;
};
const PartKind PART_KINDS[] = {
    {105, 2, BEHIND, LOOK, FADED},
    {112, 0, BEHIND, LOOK, 0},
    {113, 8, BEHIND, LOOK_X2_ON_CUE, 0},
    {118, 0, BEHIND, LOOK, 0},
    {121, 3, BEHIND, LOOK, 0},
    {127, 4, BEHIND, SCALE_ONLY, 0},
    {130, 5, BEHIND, LOOK, 0},
    {131, 7, BEHIND, LOOK, 0},
    {144, 9, BEHIND, LOOK_X2, 0},
    {157, 10, BEHIND, LOOK_X2, 0},
    {158, 11, FRONT, LOOK_X2, 0},
    {169, 8, BEHIND, LOOK_X2_ON_CUE, 0},
    {172, 12, BEHIND, LOOK, 0},
    {175, 13, BEHIND, LOOK_X2, 0}, // number 1 is in front
    {176, 14, NAMER, LOOK_X2, 0},
    {181, 18, BEHIND, LOOK, 0},
    {182, 19, FRONT, LOOK, 0},
    {189, 17, GROUP_2, LOOK, 0},
    {191, 15, BEHIND, LOOK, 0},
    {194, 0, BEHIND, LOOK, 0},
    {196, 18, BEHIND, LOOK, 0},
    {197, 19, FRONT, LOOK, 0},
    {227, 16, BEHIND, FLAGS_COLOUR_CUE, 0},
    {231, 20, BEHIND, LOOK_X2_OFF_CUE, FADED_ABOVE_8},
    {232, 21, FRONT, LOOK, FADED_ABOVE_8},
    {234, 22, FIXED, LOOK, 0},
    {235, 23, FIXED, LOOK, 0},
    {247, 24, FIXED, LOOK, 0},
    {248, 25, FIXED, LOOK, 0},
    {269, 0, BEHIND, LOOK, 0},
    {270, 1, FRONT, LOOK, 0},
};

int g_bad_kind, g_bad_parent, g_bad_frame, g_bad_table, g_bad_namer;

const PartKind* part_kind(uint32_t kind) {
    for (const PartKind& k : PART_KINDS)
        if (k.kind == kind) return &k;
    return nullptr;
}

Fighter* parent_of(const ObjectView* o) {
    for (int side = 0; side < 2; ++side)
        if (o->parent == gmem_fighter(side)) return reinterpret_cast<Fighter*>(gmem_fighter(side));
    return nullptr;
}

// A namer (another part or a fighter) that lies inside the object pool or is a fighter.
Object* namer_of(const ObjectView* o) {
    const uint8_t* n = static_cast<const uint8_t*>(o->namer);
    if (n == gmem_fighter(0) || n == gmem_fighter(1))
        return reinterpret_cast<Object*>(const_cast<uint8_t*>(n));
    const uint8_t* first = gmem_object(0);
    if (n >= first && n < first + uint64_t(OBJECT_STRIDE) * OBJECT_COUNT && (n - first) % OBJECT_STRIDE == 0)
        return reinterpret_cast<Object*>(const_cast<uint8_t*>(n));
    once(&g_bad_namer, "a part whose namer is no object", int(o->routine));
    return nullptr;
}

// Byte at of a record's current animation frame (a fighter's or a namer's), 0 without one.
uint8_t frame_byte(const void* record, uint32_t at) {
    const uint8_t* frame = static_cast<const uint8_t*>(fv(static_cast<const Fighter*>(record))->frame);
    if (!frame) return 0;
    if (!gmem_holds(frame, FRAME_BYTES)) {
        once(&g_bad_frame, "a part's parent frame outside the game's memory", 0);
        return 0;
    }
    return frame[at];
}

void copy_place(ObjectView* o, const FighterView* p) {
    memcpy(&o->place_x, &p->x_fixed, 4);
    memcpy(&o->place_y, &p->y_fixed, 4);
    o->depth_fixed = p->depth_fixed;
}

// The part's own step tables' rules.
struct StepRules {
    uint32_t byte;       // the parent frame's byte naming the animation
    uint8_t freeze_test; // no step while the parent's hold freeze runs
    uint8_t steps;       // 0: shown animations step; held: never
};

StepRules rules_of(uint8_t table, const ObjectView* o) {
    StepRules r{FIRST_PART_BYTE, 1, 1};
    switch (table) {
    case 1:
    case 11:
    case 19:
    case 21:
        r.byte = SECOND_PART_BYTE;
        break;
    case 3:
        r.byte = FRAME_CUE_BYTE;
        break;
    case 12:
        r.steps = 0;
        break;
    case 13:
        r.byte = o->number ? SECOND_PART_BYTE : FIRST_PART_BYTE;
        break;
    case 22:
    case 24:
        r.freeze_test = 0;
        break;
    case 23:
    case 25:
        r.byte = SECOND_PART_BYTE;
        r.freeze_test = 0;
        break;
    default:
        break;
    }
    return r;
}

// The animation a part shows by the named byte of its source's frame: 0 hides it, the same one
// steps on (not during the parent's hold freeze, for tables with the freeze test), another
// starts from its beginning.
void select_animation(Object* part, uint8_t table, const Fighter* parent, const void* source) {
    ObjectView* o = view(part);
    const StepRules r = rules_of(table, o);
    const uint8_t n = frame_byte(source, r.byte);
    if (n == 0) {
        o->active = 0;
        o->option_row = 0;
        return;
    }
    if (n == o->option_row) {
        if (!r.steps) return;
        if (r.freeze_test && fv(parent)->hold_freeze) return;
        anim_step_object(part);
        return;
    }
    const void* kept = table == 12 ? o->animations_kept : nullptr;
    const uint32_t* animations =
        kept ? static_cast<const uint32_t*>(kept) : fighter_object_animations(fv(parent)->graphics);
    if (!animations) return;
    o->option_row = n;
    o->active = 1;
    anim_set_object(part, animations, n);
}

// A part's drawing from its set-up on: drawn, the owner's palette, the given facing, the
// parts' view reach (16, 16, 32, 32) and blend 4/1.
void part_drawing(ObjectView* o, const FighterView* p, uint8_t faces_right) {
    o->draw_mark = 1;
    o->palette_slot = uint16_t(p->palette_slot);
    o->faces_right = faces_right;
    o->view_reach[0] = 16;
    o->view_reach[1] = 16;
    o->view_reach[2] = 32;
    o->view_reach[3] = 32;
    o->blend_source = 4;
    o->blend_destination = 1;
}

void standard_setup(Object* part, uint8_t table, Fighter* parent, const void* source) {
    ObjectView* o = view(part);
    const FighterView* p = fv(parent);
    ++o->substate;
    o->graphics = p->graphics;
    o->option_row = 0;
    select_animation(part, table, parent, source);
    copy_place(o, p);
    part_drawing(o, p, p->faces_right);
}

void setup(Object* part, uint8_t table, Fighter* parent) {
    ObjectView* o = view(part);
    const FighterView* p = fv(parent);
    const void* source = parent;
    if (table == 14) {
        Object* namer = namer_of(o);
        if (!namer) return;
        source = namer;
    }
    standard_setup(part, table, parent, source);
    if (table == 14) copy_place(o, fv(static_cast<const Fighter*>(source)));
    switch (table) {
    case 2:
    case 5:
    case 17:
        o->blend_destination = 5;
        break;
    case 12:
        o->active = 0;
        o->animations_kept = const_cast<uint32_t*>(fighter_object_animations(p->graphics));
        break;
    case 15:
    case 16:
        o->blend_source = 1;
        break;
    case 18:
    case 19:
        o->active = 0;
        break;
    case 22:
    case 23: {
        FighterView* w = view(reinterpret_cast<Fighter*>(part));
        w->speed_x = w->speed_y = w->accel_x = w->accel_y = 0;
        o->depth_fixed = Fixed16(uint32_t(p->depth_fixed) - DEPTH_STEP);
        o->draw_order = int8_t(table == 22 ? 1 : 255);
        o->faces_right = 0;
        if (table == 23) o->draw_flags |= FLAG_TINT;
        break;
    }
    case 24:
    case 25:
        o->draw_order = int8_t(table == 24 ? 255 : 1);
        o->faces_right = 0;
        break;
    default:
        break;
    }
}

// The falling part of table 7: it drops from the parent's shoulder to the floor.
void falling_setup(Object* part, Fighter* parent) {
    ObjectView* o = view(part);
    FighterView* w = view(reinterpret_cast<Fighter*>(part));
    const FighterView* p = fv(parent);
    ++o->substate;
    o->graphics = p->graphics;
    if (const uint32_t* animations = fighter_object_animations(p->graphics))
        anim_set_object(part, animations, 17);
    o->faces_right = p->faces_right;
    float g = 59.0f * o->scale[0];
    if (p->faces_right) g = -g;
    w->x_fixed = Fixed16(uint32_t(p->x_fixed) - uint32_t(int32_t(g * 65536.0f)));
    w->y_fixed = Fixed16(uint32_t(p->y_fixed) + uint32_t(int32_t(99.0f * o->scale[1] * 65536.0f)));
    o->depth_fixed = Fixed16(uint32_t(p->depth_fixed) + DEPTH_STEP);
    w->speed_y = 0x20000;
    w->accel_y = -0x1000;
    w->speed_x = Fixed16(int32_t(g * 1024.0f));
    w->accel_x = 0;
    o->active = 1;
}

void falling_main(Object* part, Fighter* parent) {
    ObjectView* o = view(part);
    FighterView* w = view(reinterpret_cast<Fighter*>(part));
    const int32_t floor = int16_t(gmem_floor_height(parent));
    switch (o->stage) {
    case 0:
        fighter_update_object_move(part);
        if (floor + int32_t(85.0f * o->scale[1]) >= o->whole_y) {
            o->timer = 4;
            o->stage = 1;
        }
        anim_step_object(part);
        break;
    case 1:
        if (--o->timer <= 0) {
            w->speed_y = 0x10000;
            w->accel_y = -0x2000;
            o->stage = 2;
        }
        break;
    case 2:
        fighter_update_object_move(part);
        if (o->whole_y <= floor) {
            o->stage = 3;
            o->whole_y = int16_t(floor);
            o->y_fraction = 0;
            if (const uint32_t* animations = fighter_object_animations(fv(parent)->graphics))
                anim_set_object(part, animations, 18);
        }
        break;
    default:
        anim_step_object(part);
        break;
    }
}

void main_step(Object* part, uint8_t table, Fighter* parent) {
    ObjectView* o = view(part);
    const FighterView* p = fv(parent);
    if (p->character != o->character) {
        obj_free(part);
        return;
    }
    if (table == 7) {
        falling_main(part, parent);
        return;
    }
    const void* source = parent;
    if (table == 14) {
        Object* namer = namer_of(o);
        if (!namer) return;
        source = namer;
    }
    select_animation(part, table, parent, source);
    switch (table) {
    case 4: {
        const int tinted = o->frame_cue == 0;
        o->draw_flags = tinted ? uint32_t(FLAG_TINT) : 0u;
        o->colour[1] = tinted ? 0.6f : 1.0f;
        o->colour[2] = tinted ? 0.3f : 1.0f;
        o->colour[3] = tinted ? 0.6f : 1.0f;
        break;
    }
    case 9:
        if (o->active) {
            if (o->option_row == 13 || o->option_row == 14)
                o->draw_group = 0;
            else
                o->draw_order = int8_t(255);
        }
        break;
    case 13:
    case 14: {
        const uint8_t* owner = static_cast<const uint8_t*>(source);
        if (owner[offsetof(Object, substate)] >= 2) {
            ++o->substate;
            o->active = 0;
        }
        break;
    }
    case 24:
        o->draw_order = int8_t(p->draw_order - 1);
        break;
    case 25:
        o->draw_order = int8_t(p->draw_order + 1);
        break;
    default:
        break;
    }
    o->faces_right = p->faces_right;
    if (table == 14)
        copy_place(o, fv(static_cast<const Fighter*>(source)));
    else
        copy_place(o, p);
}

void follow(Object* part, const PartKind& k, const Fighter* parent) {
    ObjectView* o = view(part);
    const FighterView* p = fv(parent);
    o->draw_group = p->draw_group;
    switch (k.order) {
    case BEHIND:
        o->draw_order = int8_t(p->draw_order - 1);
        break;
    case FRONT:
        o->draw_order = int8_t(p->draw_order + 1);
        break;
    case GROUP_2:
        o->draw_group = 2;
        o->draw_order = int8_t(255);
        break;
    case NAMER:
        if (Object* namer = namer_of(o)) {
            o->draw_group = view(namer)->draw_group;
            o->draw_order = int8_t(view(namer)->draw_order - 1);
        }
        break;
    default:
        break;
    }
    if (k.kind == 175 && o->number) o->draw_order = int8_t(p->draw_order + 1);
    if (k.look != SCALE_ONLY) {
        memcpy(&o->draw_flags, &p->draw_mode, 4);
        memcpy(o->colour, &p->animation_rate, sizeof o->colour);
    }
    if (k.look != FLAGS_COLOUR_CUE || o->frame_cue) memcpy(o->scale, p->scale, sizeof o->scale);
    const int doubled = k.look == LOOK_X2 ||
                        ((k.look == LOOK_X2_ON_CUE || k.look == FLAGS_COLOUR_CUE) && o->frame_cue) ||
                        (k.look == LOOK_X2_OFF_CUE && !o->frame_cue);
    if (doubled) {
        o->scale[0] *= 2.0f;
        o->scale[1] *= 2.0f;
    }
    if (k.fade == FADED || (k.fade == FADED_ABOVE_8 && o->option_row > 8)) {
        o->colour[0] = 0.7f;
        o->draw_flags |= FLAG_FADED;
    }
}

// The part's creation: the fighter's object of its kind with its count byte.
Object* make_part(Fighter* fighter, uint32_t kind, uint8_t count) {
    Object* part = fighter_alloc_owned_object(fighter, kind);
    if (part) view(part)->count = count;
    return part;
}

Object* make_pair(Fighter* fighter, uint32_t first, uint32_t second) {
    Object* part = make_part(fighter, first, 0);
    if (!part) return nullptr;
    Object* other = make_part(fighter, second, 0);
    return other ? other : part;
}

} // namespace

void fighter_part_object(Object* part, uint32_t kind) {
    ObjectView* o = view(part);
    const PartKind* k = part_kind(kind);
    if (!k) {
        once(&g_bad_kind, "a part object of no part kind", int(kind));
        return;
    }
    Fighter* parent = parent_of(o);
    if (!parent) {
        // A parent that is no fighter (a state may carry any pointer): the part goes.
        once(&g_bad_parent, "a part object without a fighter for its parent", int(kind));
        obj_free(part);
        return;
    }
    follow(part, *k, parent);
    if (fighter_super_flash_active()) return;
    const uint8_t table = k->table;
    const int hides = table == 5 || table == 7 || table == 12;
    switch (o->substate) {
    case 0:
        if (table == 7)
            falling_setup(part, parent);
        else
            setup(part, table, parent);
        break;
    case 1:
        main_step(part, table, parent);
        break;
    case 2:
        if (hides)
            obj_step_hide_end(part);
        else
            obj_step_free(part);
        break;
    case 3:
        obj_free(part);
        break;
    default:
        once(&g_bad_kind, "a part object's step past its table", o->substate);
        break;
    }
}

Object* fighter_alloc_owned_object(Fighter* fighter, uint32_t kind) {
    Object* object = obj_alloc(nullptr, 0, LINK_FRONT);
    if (!object) return nullptr;
    ObjectView* o = view(object);
    const FighterView* f = view(fighter);
    o->routine = kind;
    o->parent = reinterpret_cast<uint8_t*>(fighter);
    o->character = f->character;
    o->side = f->side;
    o->collides = 1;
    return object;
}

void fighter_install_part_kinds(void) {
    for (const PartKind& k : PART_KINDS)
        ObjectKindTable[k.kind] = fighter_part_object;
}

Object* fighter_attach_part_kind121(Fighter* fighter) {
    return make_part(fighter, 121, 0);
}
Object* fighter_attach_parts_kind196(Fighter* fighter) {
    return make_pair(fighter, 196, 197);
}
Object* fighter_attach_part_kind113(Fighter* fighter) {
    Object* part = make_part(fighter, 113, 0);
    if (part) view(part)->item = fv(fighter)->side;
    return part;
}
Object* fighter_attach_part_kind112(Fighter* fighter) {
    return make_part(fighter, 112, 0);
}
Object* fighter_attach_parts_kind269(Fighter* fighter) {
    return make_pair(fighter, 269, 270);
}
Object* fighter_attach_part_kind227(Fighter* fighter) {
    return make_part(fighter, 227, 0);
}
Object* fighter_attach_part_kind105(Fighter* fighter) {
    return make_part(fighter, 105, 1);
}
Object* fighter_attach_parts_kind157(Fighter* fighter) {
    return make_pair(fighter, 157, 158);
}
Object* fighter_attach_part_kind144(Fighter* fighter) {
    return make_part(fighter, 144, 0);
}
Object* fighter_attach_part_kind176(Fighter* fighter) {
    return make_part(fighter, 176, 0);
}
Object* fighter_attach_parts_kind175(Fighter* fighter) {
    Object* first = make_part(fighter, 175, 0);
    if (!first) return nullptr;
    Object* second = make_part(fighter, 175, 0);
    if (!second) return first;
    view(second)->number = 1;
    return second;
}
Object* fighter_attach_parts_kind247(Fighter* fighter) {
    return make_pair(fighter, 247, 248);
}
Object* fighter_attach_parts_kind231(Fighter* fighter) {
    return make_pair(fighter, 231, 232);
}
Object* fighter_attach_part_kind189(Fighter* fighter) {
    return make_part(fighter, 189, 0);
}
Object* fighter_attach_part_kind191(Fighter* fighter) {
    return make_part(fighter, 191, 0);
}
Object* fighter_attach_part_kind172(Fighter* fighter) {
    Object* part = make_part(fighter, 172, 0);
    if (part) view(part)->kind = fv(fighter)->side;
    return part;
}
Object* fighter_attach_part_kind130(Fighter* fighter) {
    return make_part(fighter, 130, 1);
}
Object* fighter_attach_part_kind131(Fighter* fighter) {
    return make_part(fighter, 131, 1);
}
Object* fighter_attach_part_kind169(Fighter* fighter) {
    Object* part = make_part(fighter, 169, 0);
    if (part) view(part)->item = fv(fighter)->side;
    return part;
}
Object* fighter_attach_parts_kind234(Fighter* fighter) {
    Object* first = make_part(fighter, 234, 0);
    if (!first) return nullptr;
    view(first)->star_mark = 0;
    Object* second = make_part(fighter, 235, 0);
    if (!second) return first;
    view(second)->star_mark = 0;
    return second;
}
Object* fighter_attach_part_kind127(Fighter* fighter) {
    return make_part(fighter, 127, 0);
}
Object* fighter_attach_part_kind194(Fighter* fighter) {
    return make_part(fighter, 194, 0);
}
Object* fighter_attach_parts_kind181(Fighter* fighter) {
    return make_pair(fighter, 181, 182);
}
Object* fighter_attach_part_kind118(Fighter* fighter) {
    return make_part(fighter, 118, 0);
}

// ---------------------------------------------------------------- the modules' part helpers

namespace {

enum : uint8_t {
    FOLLOW_FIRST_BYTE = 22,  // the step rules of byte 18 without the freeze test
    FOLLOW_SECOND_BYTE = 23, // byte 19, the same
};
int g_bad_owner;

Fighter* owner_of(Object* part) {
    Fighter* owner = parent_of(view(part));
    if (!owner)
        once(&g_bad_owner, "a module's part without a fighter for its owner", int(view(part)->routine));
    return owner;
}

// Frees the part when its owner is gone or plays another character (a team change): 1.
int owner_changed(Object* part, Fighter** owner) {
    *owner = owner_of(part);
    if (*owner && fv(*owner)->character == view(part)->character) return 0;
    obj_free(part);
    return 1;
}

} // namespace

void fighter_init_part_object(Object* part, void (*routine)(Object* part), int8_t order) {
    Fighter* owner = owner_of(part);
    if (!owner) return;
    ObjectView* o = view(part);
    const FighterView* p = fv(owner);
    ++o->substate;
    o->graphics = p->graphics;
    o->option_row = 0;
    if (routine) routine(part);
    copy_place(o, p);
    o->draw_group = p->draw_group;
    o->draw_order = order;
    part_drawing(o, p, 0);
}

void fighter_step_part_object(Object* part, void (*routine)(Object* part), int8_t order_offset) {
    Fighter* owner;
    if (owner_changed(part, &owner)) return;
    if (routine) routine(part);
    ObjectView* o = view(part);
    const FighterView* p = fv(owner);
    o->faces_right = p->faces_right;
    copy_place(o, p);
    o->draw_group = p->draw_group;
    o->draw_order = int8_t(p->draw_order + order_offset);
}

void fighter_part_follow_model1(Object* part) {
    if (Fighter* owner = owner_of(part)) select_animation(part, FOLLOW_FIRST_BYTE, owner, owner);
}

void fighter_part_follow_model2(Object* part) {
    if (Fighter* owner = owner_of(part)) select_animation(part, FOLLOW_SECOND_BYTE, owner, owner);
}

void fighter_part_follow_frame(Object* part) {
    Fighter* owner;
    if (owner_changed(part, &owner)) return;
    select_animation(part, FOLLOW_FIRST_BYTE, owner, owner);
    ObjectView* o = view(part);
    o->faces_right = fv(owner)->faces_right;
    copy_place(o, fv(owner));
}

namespace {

// The animation table at header word at of a graphics record's animation block (entry 5).
const uint32_t* animation_table(const void* graphics, uint32_t at) {
    const uint8_t* block = nullptr;
    if (graphics && gmem_holds(static_cast<const uint8_t*>(graphics) + 8 * GRAPHICS_ANIMATIONS, 8))
        memcpy(&block, static_cast<const uint8_t*>(graphics) + 8 * GRAPHICS_ANIMATIONS, sizeof block);
    if (!block || !gmem_holds(block, at + 4)) {
        once(&g_bad_table, "a part without an animation block", 0);
        return nullptr;
    }
    int32_t offset;
    memcpy(&offset, block + at, 4);
    const uint8_t* table = block + offset;
    if (!gmem_holds(table, 4)) {
        once(&g_bad_table, "an animation table outside the game's memory", offset);
        return nullptr;
    }
    return reinterpret_cast<const uint32_t*>(table);
}

} // namespace

const uint32_t* fighter_object_animations(const void* graphics) {
    return animation_table(graphics, OBJECT_TABLE_AT);
}

const uint32_t* fighter_boxed_animations(const void* graphics) {
    return animation_table(graphics, BOXED_TABLE_AT);
}
