// The quick selection's pieces: every picture of the screen but the back pictures is an object
// of kind 37 on list 5, made once when the screen opens from quick_object_plans and run every
// frame by the list. A piece watches the sides' records and the work record and shows, hides,
// places or tints itself; none changes the selection.
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/scene.h"
#include "game/flow/screens.h"
#include "game/flow/select.h"
#include "online/online_words.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include <string.h>

namespace {

enum : int32_t {
    SCREEN_LIST = 5,
    PIECE_TYPES = 28,
    PLAN_BYTES = 4,
    PLACE_BYTES = 12,
    COLOUR_BYTES = 16,
    GREY_ROW = 4,
};
enum : uint32_t { PIECE_FLAGS = 0x1, TINT_FLAG = 0x400 };

int g_logged_type, g_logged_place, g_logged_colour;

ObjectView* as_view(Object* object) {
    return view(object);
}

// Row p of a table of three floats (zero past the table, logged once).
void place_row(const uint8_t* table, uint32_t p, float out[3]) {
    memset(out, 0, 12);
    if (uint64_t(p + 1) * PLACE_BYTES > game_table_size(table)) {
        scene_log_once(&g_logged_place, "select: a piece's place past its table; at the origin");
        return;
    }
    memcpy(out, table + PLACE_BYTES * size_t(p), 12);
}

void colour_row(ObjectView* o, uint32_t row) {
    const uint8_t* colours = game_table_quick_colours();
    if (uint64_t(row + 1) * COLOUR_BYTES > game_table_size(colours)) {
        scene_log_once(&g_logged_colour, "select: a colour row past quick_colours; the colour kept");
        return;
    }
    memcpy(o->colour, colours + COLOUR_BYTES * size_t(row), COLOUR_BYTES);
}

int32_t cursor_kind(int32_t side) {
    return select_cursor_kind(reinterpret_cast<Fighter*>(gmem_fighter(side & 1)));
}

// ---- The piece types built so far.

// 0: a still picture, always shown.
void piece_still(Object* object) {
    as_view(object)->active = 1;
}

// 14: a cover over a fighter's grid cell, freed at once when its fighter can be picked.
void piece_cover(Object* object) {
    ObjectView* o = as_view(object);
    if (flow_character_selectable(o->kind)) {
        o->active = 0;
        obj_free(object);
        return;
    }
    float p[3];
    place_row(game_table_quick_positions(), o->kind, p);
    o->x = p[0];
    o->y = p[1];
    o->z = p[2];
    colour_row(o, GREY_ROW);
    if (select_someone_picking())
        o->draw_flags &= ~TINT_FLAG;
    else
        o->draw_flags |= TINT_FLAG;
    o->active = 1;
}

// 21: a still that is never shown.
void piece_hidden(Object* object) {
    as_view(object)->active = 0;
}

// 22: the covers over the special cells: the finish cell's (item 48) in fixed team sizes or in
// training, where the finish cell is never offered; those of the random cells stay hidden.
void piece_special_cover(Object* object) {
    ObjectView* o = as_view(object);
    const GameStateView* g = flow_game();
    colour_row(o, GREY_ROW);
    if (select_someone_picking())
        o->draw_flags &= ~TINT_FLAG;
    else
        o->draw_flags |= TINT_FLAG;
    o->active = o->kind == QUICK_FINISH && (g->team_members || g->play_mode == PLAY_TRAINING);
}

// The types not built yet show nothing.
void piece_not_built(Object* object) {
    as_view(object)->active = 0;
}

typedef void (*PieceRoutine)(Object*);
const PieceRoutine SelectPieceTypes[PIECE_TYPES] = {
    piece_still,     piece_not_built, piece_not_built, piece_not_built, piece_not_built,     piece_not_built,
    piece_not_built, piece_not_built, piece_not_built, piece_not_built, piece_not_built,     piece_not_built,
    piece_not_built, piece_not_built, piece_cover,     piece_not_built, piece_not_built,     piece_not_built,
    piece_not_built, piece_not_built, piece_not_built, piece_hidden,    piece_special_cover, piece_not_built,
    piece_not_built, piece_not_built, piece_not_built, piece_not_built,
};

} // namespace

void select_piece(Object* object, uint32_t) {
    const uint8_t type = view(object)->number;
    if (type >= PIECE_TYPES) {
        scene_log_once(&g_logged_type, "select: a piece type past the 28; nothing runs");
        return;
    }
    SelectPieceTypes[type](object);
}

void select_spawn_pieces(void) {
    const uint8_t* plans = game_table_quick_object_plans();
    const uint64_t rows = game_table_size(plans) / PLAN_BYTES;
    for (uint64_t r = 0; r < rows; ++r) {
        const uint8_t* row = plans + PLAN_BYTES * r;
        if (int8_t(row[0]) < 0) return;
        Object* object = obj_alloc(nullptr, SCREEN_LIST, LINK_END);
        if (!object) return;
        ObjectView* o = view(object);
        o->routine = SELECT_PIECE_KIND;
        o->number = row[1];
        o->kind = row[2];
        const int32_t picture = row[0];
        memcpy(o->select_values, &picture, 4);
        float p[3];
        place_row(game_table_quick_object_places(), row[3], p);
        o->x = p[0];
        o->y = p[1];
        o->z = p[2];
        o->picture = uint16_t(picture);
        o->draw_flags = PIECE_FLAGS;
        o->model = scene_picture_model(gmem_system_picture_refs(), picture);
        o->active = 0;
        select_piece(object, SELECT_PIECE_KIND);
    }
}

int select_someone_picking(void) {
    const SelectWork* w = select_work();
    const auto picking = [](int32_t side) {
        return cursor_kind(side) == CURSOR_FIGHTERS &&
               view(reinterpret_cast<Fighter*>(gmem_fighter(side)))->state[0] > 0;
    };
    if (w->sides == 3) return picking(0) || picking(1);
    if (w->sides & 1) return picking(0);
    if (w->sides & 2) return picking(1);
    return 0;
}
