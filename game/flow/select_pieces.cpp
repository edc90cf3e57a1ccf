// The quick selection's pieces: every picture of the screen but the back pictures is an object
// of kind 37 on list 5, made once when the screen opens from quick_object_plans and run every
// frame by the list. A piece watches the sides' records and the work record and shows, hides,
// places or tints itself; none changes the selection.
#include "game/flow/flow.h"
#include "runtime/gmath.h"
#include "game/flow/flow_views.h"
#include "game/flow/scene.h"
#include "game/flow/screens.h"
#include "game/flow/select.h"
#include "online/online_words.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/run_words.h"
#include <algorithm>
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
enum : uint32_t { PIECE_FLAGS = 0x1, TINT_FLAG = 0x400, ALPHA_FLAG = 0x20 };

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

int32_t selection_kind(void) {
    return select_work()->kind;
}

FighterView* side_view(int32_t side) {
    return flow_fighter(side & 1);
}

int selecting(int32_t side) {
    return (select_work()->sides >> (side & 1)) & 1;
}

// The pulse between two colour rows: the steps in Object.change (red, green, blue) and the
// first select word (alpha, as float bits), the count in Object.timer, its length in
// Object.second_timer.
void pulse_start(ObjectView* o, uint32_t from, uint32_t to, int32_t frames) {
    const uint8_t* colours = game_table_quick_colours();
    if (uint64_t(std::max(from, to) + 1) * COLOUR_BYTES > game_table_size(colours) || frames <= 0) {
        scene_log_once(&g_logged_colour, "select: a colour row past quick_colours; the colour kept");
        return;
    }
    float a[4], b[4];
    memcpy(a, colours + COLOUR_BYTES * size_t(from), 16);
    memcpy(b, colours + COLOUR_BYTES * size_t(to), 16);
    memcpy(o->colour, a, 16);
    for (int k = 0; k < 3; ++k)
        o->change[k] = (b[k + 1] - a[k + 1]) / float(frames);
    float alpha_step = 0.0f;
    if (a[0] < 1.0f || b[0] < 1.0f) {
        alpha_step = (b[0] - a[0]) / float(frames);
        o->draw_flags |= ALPHA_FLAG;
    }
    memcpy(&o->select_values[1], &alpha_step, 4);
    o->draw_flags |= TINT_FLAG;
    o->timer = int16_t(frames);
    o->second_timer = int16_t(frames);
}

void pulse(ObjectView* o) {
    float alpha_step;
    memcpy(&alpha_step, &o->select_values[1], 4);
    o->colour[0] += alpha_step;
    for (int k = 0; k < 3; ++k)
        o->colour[k + 1] += o->change[k];
    if (--o->timer > 0) return;
    for (int k = 0; k < 3; ++k)
        o->change[k] = -o->change[k];
    alpha_step = -alpha_step;
    memcpy(&o->select_values[1], &alpha_step, 4);
    o->timer = o->second_timer > 0 ? o->second_timer : 1;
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

// 2 (and 26, 27): item 0 the mode title (its picture by the selection kind, 5 units to the left
// in kinds 0 and 1); item 1 the plate of team sizes, shown in kinds 0 and 1 only.
void piece_mode_title(Object* object) {
    ObjectView* o = as_view(object);
    static const int32_t TITLES[6] = {0, 1, 2, 3, 4, 75};
    const int32_t kind = selection_kind();
    int32_t base;
    memcpy(&base, &o->select_values[0], 4);
    if (o->substate == 0) {
        o->substate = 1;
        if (kind <= 1) o->x -= 5.0f;
    }
    o->picture = uint16_t(base + (kind < 6 ? TITLES[kind] : 0));
    o->model = scene_picture_model(gmem_system_picture_refs(), o->picture);
    o->active = 1;
}
void piece_size_plate(Object* object) {
    ObjectView* o = as_view(object);
    static const int32_t PLATES[4] = {0, 1, -1, 2};
    const uint8_t members = flow_game()->team_members;
    int32_t base;
    memcpy(&base, &o->select_values[0], 4);
    const int32_t add = members < 4 ? PLATES[members] : -1;
    if (add >= 0) {
        o->picture = uint16_t(base + add);
        o->model = scene_picture_model(gmem_system_picture_refs(), o->picture);
    }
    o->active = add >= 0 && selection_kind() <= 1;
}
void piece_title_or_plate(Object* object) {
    if (as_view(object)->kind == 0)
        piece_mode_title(object);
    else if (as_view(object)->kind == 1)
        piece_size_plate(object);
}

// 12: the side's plate, tinted with the side's row: shown while the side selects or is in, or
// in training.
void piece_side_plate(Object* object) {
    ObjectView* o = as_view(object);
    const int32_t side = o->kind & 1;
    const GameStateView* g = flow_game();
    colour_row(o, uint32_t(1 + side));
    o->draw_flags |= TINT_FLAG;
    o->active = selecting(side) || ((g->players_in >> side) & 1) || g->play_mode == PLAY_TRAINING;
}

// 13: a training picture (training only), at place row 3 when chosen_by bit 0 is set.
void piece_training(Object* object) {
    ObjectView* o = as_view(object);
    const GameStateView* g = flow_game();
    if (o->substate == 0 && (g->chosen_by & 1)) {
        float p[3];
        place_row(game_table_quick_object_places(), 3, p);
        o->x = p[0];
        o->y = p[1];
        o->z = p[2];
    }
    o->substate = 1;
    o->active = g->play_mode == PLAY_TRAINING;
}

// 24: shown while the side's cursor kind is 5 (the handicap).
void piece_handicap_still(Object* object) {
    ObjectView* o = as_view(object);
    o->active = cursor_kind(o->kind & 1) == CURSOR_HANDICAP;
}

// 5: the stage picture, shown while either side is at cursor kind 3; it grows in height by
// 1/16 a frame for 15 frames from the scale of quick_vectors row 7. Item 1 shows the stage as
// a cell of the stage atlas (stage 11, the random stage, has a cell of its own); item 0 swings
// between white and dark grey over 32 frames.
void piece_stage(Object* object) {
    ObjectView* o = as_view(object);
    const int shown = cursor_kind(0) == CURSOR_STAGE || cursor_kind(1) == CURSOR_STAGE;
    if (!shown) {
        o->active = 0;
        o->substate = 0;
        return;
    }
    if (o->substate == 0) {
        o->substate = 1;
        place_row(game_table_quick_vectors(), 7, o->scale);
        o->stage = 0;
        if (o->kind == 0) pulse_start(o, 0, 3, 32);
    } else if (o->stage < 15) {
        ++o->stage;
        o->scale[1] += 1.0f / 16.0f;
    }
    const uint8_t stage = gmem_stage_number()[0];
    if (o->kind == 1) {
        o->scroll_u = float(stage % 2) * 126.0f / 256.0f;
        o->scroll_v = float(stage / 2) * 42.0f / 256.0f;
    } else if (!select_work()->confirmed[0] && !select_work()->confirmed[1]) {
        pulse(o);
    }
    o->active = 1;
}

// 25: the side's grid cursor, at the place of the cell under it plus its sub-position turned
// by the angle 0xE001; white for 24 frames, then toward the side's row over 10, toward black
// over 8 and back to white over 12. Shown while the side picks fighters (stage below 3).
void piece_cursor(Object* object) {
    ObjectView* o = as_view(object);
    const int32_t side = o->kind & 1;
    const FighterView* f = side_view(side);
    o->active = selecting(side) && cursor_kind(side) == CURSOR_FIGHTERS && f->state[0] < 3;
    float p[3];
    place_row(game_table_quick_positions(), select_work()->choice[side], p);
    const int32_t* position = select_cursor_position(side);
    const float a = float(position[1] - 24) / 4.0f, b = float(position[0] - 24) / 4.0f;
    const BinaryAngle t = 0xE001;
    const float c = gmath_cos(t), s = gmath_sin(t);
    o->x = p[0] + (a * c - b * s);
    o->y = p[1] + (a * s + b * c);
    o->z = p[2];
    // The colour cycle: Object.stage is its phase, Object.timer its count.
    if (o->substate == 0) {
        o->substate = 1;
        o->stage = 0;
        colour_row(o, 0);
        o->draw_flags |= TINT_FLAG;
        o->timer = 24;
        return;
    }
    static const struct { int32_t to, frames; } PHASES[4] = {{0, 24}, {-1, 10}, {5, 8}, {0, 12}};
    if (o->timer <= 0) {
        o->stage = uint8_t((o->stage + 1) % 4);
        const int32_t to = PHASES[o->stage].to < 0 ? 17 + side : PHASES[o->stage].to;
        const int32_t from = o->stage == 0 ? 0 : o->stage == 1 ? 0 : o->stage == 2 ? 17 + side : 5;
        if (o->stage == 0) {
            colour_row(o, 0);
            o->timer = int16_t(PHASES[0].frames);
            o->draw_flags |= TINT_FLAG;
        } else {
            pulse_start(o, uint32_t(from), uint32_t(to), PHASES[o->stage].frames);
        }
        return;
    }
    if (o->stage == 0) {
        --o->timer;
        return;
    }
    const int16_t count = o->timer;
    pulse(o);
    if (count <= 1) o->timer = 0; // one swing a phase, then the next phase
}

// A swing between two colour rows over `frames`, started on the piece's first run.
void swing(ObjectView* o, uint32_t from, uint32_t to, int32_t frames) {
    if (!(o->draw_flags & TINT_FLAG) || o->second_timer != frames) {
        pulse_start(o, from, to, frames);
        return;
    }
    pulse(o);
}

// The fighter a side shows for its member being picked: under the cursor, or the roll on a
// random cell or while the random-cell word is set.
int32_t pointed_fighter(int32_t side) {
    const FighterView* f = side_view(side);
    const int32_t choice = select_work()->choice[side];
    if (choice == QUICK_RANDOM_A || choice == QUICK_RANDOM_B ||
        select_random_word(reinterpret_cast<Fighter*>(gmem_fighter(side))))
        return select_work()->roll[side];
    return f->character;
}

// 1: a side panel (item mod 2 = side), shown while the side selects or is in the game; items
// 2-3 are hidden in training for a side that did not choose.
void piece_side_panel(Object* object) {
    ObjectView* o = as_view(object);
    const int32_t side = o->kind & 1;
    const GameStateView* g = flow_game();
    int shown = selecting(side) || ((g->players_in >> side) & 1);
    if (o->kind >= 2 && o->kind <= 3 && g->play_mode == PLAY_TRAINING && !((g->chosen_by >> side) & 1))
        shown = 0;
    o->active = shown;
}

// 7: a team member's face (item / 3 = side, item mod 3 = member) as a cell of the face atlas,
// at cursor kinds 1 and 6: picked members in full colour, the member being picked tinted with a
// swing between white and grey.
void piece_face(Object* object) {
    ObjectView* o = as_view(object);
    const int32_t side = (o->kind / 3) & 1, member = o->kind % 3;
    const FighterView* f = side_view(side);
    const int32_t kind = cursor_kind(side);
    o->active = 0;
    if (kind != CURSOR_FIGHTERS && kind != CURSOR_DONE) return;
    int32_t fighter = -1;
    if (member < f->team_size && member < 3) {
        fighter = f->team[member];
        o->draw_flags &= ~TINT_FLAG;
    } else if (member == f->team_size && kind == CURSOR_FIGHTERS && !select_work()->confirmed[side]) {
        const int finish_offered =
            select_work()->choice[side] == QUICK_FINISH && flow_game()->team_members == 0 && f->team_size > 0;
        if (!finish_offered) fighter = pointed_fighter(side);
        swing(o, 0, 4, 32);
    }
    if (fighter < 0 || fighter >= QUICK_FINISH) return;
    const uint8_t* cells = game_table_quick_face_cells();
    const int32_t cell = uint64_t(fighter) < game_table_size(cells) ? cells[fighter] : 0;
    o->scroll_u = float(cell / 16) * 85.0f / 256.0f;
    o->scroll_v = float(cell % 16) * 16.0f / 256.0f;
    o->active = 1;
}

// 8: a label by cursor kind (item mod 16 = its kind, item / 16 = side), shown while that side
// selects at that kind (kind 3: either side); a swing between white and grey, the tint off while
// the side's choice is confirmed.
void piece_label(Object* object) {
    ObjectView* o = as_view(object);
    const int32_t side = (o->kind / 16) & 1, kind = o->kind % 16;
    int shown = selecting(side) && cursor_kind(side) == kind;
    if (kind == CURSOR_STAGE) shown = cursor_kind(0) == CURSOR_STAGE || cursor_kind(1) == CURSOR_STAGE;
    o->active = shown;
    if (!shown) return;
    swing(o, 0, 4, 32);
    if (select_work()->confirmed[side]) o->draw_flags &= ~TINT_FLAG;
}

// 17: a member's portrait (item / 3 = side, item mod 3 = member) from the portrait atlas:
// picture base + fighter / 16 (side 1's 8, 9, 18, 25, 35 and 47 three pictures lower), the
// fighter's cell by fighter mod 16; picture 19 (empty) without a fighter.
void piece_portrait(Object* object) {
    ObjectView* o = as_view(object);
    const int32_t side = (o->kind / 3) & 1, member = o->kind % 3;
    const FighterView* f = side_view(side);
    int32_t base;
    memcpy(&base, &o->select_values[0], 4);
    int32_t fighter = -1;
    if (member < f->team_size && member < 3)
        fighter = f->team[member];
    else if (member == f->team_size && cursor_kind(side) == CURSOR_FIGHTERS)
        fighter = pointed_fighter(side);
    if (fighter < 0 || fighter >= QUICK_FINISH) {
        o->picture = 19;
    } else {
        int32_t picture = base + fighter / 16;
        if (side == 1 && (fighter == 8 || fighter == 9 || fighter == 18 || fighter == 25 || fighter == 35 ||
                          fighter == 47))
            picture -= 3;
        o->picture = uint16_t(picture);
        o->scroll_u = float(fighter % 4) * 64.0f / 256.0f;
        o->scroll_v = float((fighter % 16) / 4) * 64.0f / 256.0f;
    }
    o->model = scene_picture_model(gmem_system_picture_refs(), o->picture);
    o->active = 1;
}

// 18: a picked member's mark on the grid (item / 2 = side, item mod 2 = member) at that
// member's cell while the side picks (stage at most 2); never with same_character_setting.
void piece_member_mark(Object* object) {
    ObjectView* o = as_view(object);
    const int32_t side = (o->kind / 2) & 1, member = o->kind % 2;
    const FighterView* f = side_view(side);
    o->active = 0;
    if (flow_game()->same_character_setting || member >= f->team_size || f->state[0] > 2 ||
        cursor_kind(side) != CURSOR_FIGHTERS || f->team[member] >= QUICK_FINISH)
        return;
    float p[3];
    place_row(game_table_quick_positions(), f->team[member], p);
    o->x = p[0];
    o->y = p[1];
    o->z = p[2];
    swing(o, 0, 8, 32);
    o->active = 1;
}

// 20: item 0 swings between grey and white while a side picks fighters, grey otherwise; item 1
// is grey, tinted while nobody picks.
void piece_grid_shade(Object* object) {
    ObjectView* o = as_view(object);
    const int picking = select_someone_picking();
    o->active = 1;
    if (o->kind == 0) {
        if (picking) {
            swing(o, 4, 0, 32);
        } else {
            colour_row(o, GREY_ROW);
            o->second_timer = 0;
        }
        return;
    }
    colour_row(o, GREY_ROW);
    if (picking)
        o->draw_flags &= ~TINT_FLAG;
    else
        o->draw_flags |= TINT_FLAG;
}

// Row `from` + (row `to` - row `from`) x (1 - c / 8), or row `to` when c < 1.
void flash_colour(ObjectView* o, uint32_t from, uint32_t to, int32_t c) {
    const uint8_t* colours = game_table_quick_colours();
    if (uint64_t(std::max(from, to) + 1) * COLOUR_BYTES > game_table_size(colours)) return;
    float a[4], b[4];
    memcpy(a, colours + COLOUR_BYTES * size_t(from), 16);
    memcpy(b, colours + COLOUR_BYTES * size_t(to), 16);
    const float f = c < 1 ? 1.0f : 1.0f - float(c) / 8.0f;
    for (int k = 0; k < 4; ++k)
        o->colour[k] = a[k] + (b[k] - a[k]) * f;
}

int short_flash(void) {
    const int32_t kind = selection_kind();
    return (kind == 1 || kind == 3) && (port_switches & SWITCH_SHORT_CONFIRM);
}

// The confirm flash of the panels: when the side's confirmed becomes 1 the panel turns white
// and counts the confirm wait (or `frames` when given); each frame the count falls, with the
// short flash from white to the flash row in 8 frames, otherwise the flash row and white every
// 2 frames. The last seen confirmed byte is the third select word, the count Object.count.
// 1 while the flash runs (or has run while the side stays confirmed).
int confirm_flash(ObjectView* o, int32_t side, uint32_t flash_row, int32_t frames = -1) {
    const uint8_t confirmed = select_work()->confirmed[side];
    if (confirmed && !o->select_values[2]) {
        colour_row(o, 0);
        o->draw_flags |= TINT_FLAG;
        o->count = uint8_t(frames >= 0 ? frames : select_confirm_wait());
    }
    o->select_values[2] = confirmed;
    if (!confirmed) return 0;
    if (o->count > 0) {
        --o->count;
        if (short_flash())
            flash_colour(o, 0, flash_row, o->count - 1);
        else if ((o->count / 2) % 2)
            colour_row(o, flash_row);
        else
            colour_row(o, 0);
        if (o->count == 0) colour_row(o, flash_row);
    }
    return 1;
}

// 4: the side's groove picture (item = side): picture base + team_groove, swinging between
// the groove's row and white over 32 frames, started anew when the groove changes; shown while
// the side selects at cursor kind 0; the confirm flash toward the groove's row.
void piece_groove(Object* object) {
    ObjectView* o = as_view(object);
    const int32_t side = o->kind & 1;
    const FighterView* f = side_view(side);
    const uint8_t groove = uint8_t(f->team_groove % 6);
    int32_t base;
    memcpy(&base, &o->select_values[0], 4);
    o->active = selecting(side) && cursor_kind(side) == CURSOR_GROOVE;
    if (!o->active) return;
    if (o->picture != uint16_t(base + groove) || !(o->draw_flags & TINT_FLAG)) {
        o->picture = uint16_t(base + groove);
        o->model = scene_picture_model(gmem_system_picture_refs(), o->picture);
        pulse_start(o, 9u + groove, 0, 32);
    }
    if (!confirm_flash(o, side, 9u + groove)) pulse(o);
}

// 6: by item / 16: 0 a handicap gauge segment (item / 8 = side, item mod 8 = segment), shown at
// cursor kind 5 while the side's level is at least segment + 1, tinted with the side's row; 1
// the handicap frame (item mod 16 = side), swinging between white and black from the side's
// first frame at kind 5, the confirm flash toward black, then black until the screen ends.
void piece_handicap(Object* object) {
    ObjectView* o = as_view(object);
    if (o->kind / 16 == 0) {
        const int32_t side = (o->kind / 8) & 1, segment = o->kind % 8;
        o->active = cursor_kind(side) == CURSOR_HANDICAP && select_work()->choice[side] >= segment + 1;
        colour_row(o, uint32_t(1 + side));
        o->draw_flags |= TINT_FLAG;
        return;
    }
    const int32_t side = o->kind & 1;
    if (cursor_kind(side) == CURSOR_HANDICAP) o->substate = 1;
    o->active = o->substate != 0;
    if (!o->active) return;
    if (!confirm_flash(o, side, 5)) {
        if (o->substate == 1 && !(o->draw_flags & TINT_FLAG)) pulse_start(o, 0, 5, 32);
        pulse(o);
    }
}

// 11: the grid frame of each side (item = side): swinging between white and dark grey once
// the side is at cursor kind 1; on each confirm the flash toward dark grey for the side's
// action_timer frames, then back to swinging while it stays at kind 1; the tint off once the
// side leaves kind 1.
void piece_grid_frame(Object* object) {
    ObjectView* o = as_view(object);
    const int32_t side = o->kind & 1;
    if (cursor_kind(side) != CURSOR_FIGHTERS) {
        o->draw_flags &= ~TINT_FLAG;
        o->select_values[2] = 0;
        return;
    }
    o->active = 1;
    if (confirm_flash(o, side, 3, side_view(side)->action_timer)) return;
    swing(o, 0, 3, 32);
}

// 15: by item / 16, the ratio step's frames (item mod 16 = side x 3 + member), each shown at
// cursor kind 2 for members below the side's team size: 0 a member frame swinging between white
// and black with the confirm flash, black after it and hidden when the side leaves kind 2; 1 a
// frame tinted with the side's row; 2 a plain frame.
void piece_ratio_frame(Object* object) {
    ObjectView* o = as_view(object);
    const int32_t which = o->kind / 16, side = ((o->kind % 16) / 3) & 1, member = (o->kind % 16) % 3;
    o->active = cursor_kind(side) == CURSOR_RATIO && member < side_view(side)->team_size;
    if (!o->active) {
        o->select_values[2] = 0;
        return;
    }
    if (which == 0) {
        if (!confirm_flash(o, side, 5)) swing(o, 0, 5, 32);
    } else if (which == 1) {
        colour_row(o, uint32_t(1 + side));
        o->draw_flags |= TINT_FLAG;
    }
}

// 19: training only (freed otherwise), by item / 16, shown at cursor kind 4: 0 the training
// ratio panel with the confirm flash toward black; 1 and 2 the ratio picture (base +
// ratio_choice).
void piece_training_ratio(Object* object) {
    ObjectView* o = as_view(object);
    if (flow_game()->play_mode != PLAY_TRAINING) {
        o->active = 0;
        obj_free(object);
        return;
    }
    const int32_t side = select_work()->sides & 1 ? 0 : 1;
    o->active = cursor_kind(side) == CURSOR_TRAINING_RATIO;
    if (!o->active) return;
    if (o->kind / 16 == 0) {
        confirm_flash(o, side, 5);
        return;
    }
    int32_t base;
    memcpy(&base, &o->select_values[0], 4);
    o->picture = uint16_t(base + select_work()->ratio_choice[side]);
    o->model = scene_picture_model(gmem_system_picture_refs(), o->picture);
}

// 3: the side's grid highlight (item mod 2 = side, item / 2 = layer 0-2: layer 1 tinted with
// the side's row 6 or 7, layers 0 and 2 white with alpha). It sits on the random cell under the
// cursor, else on the random-cell word's cell, else on the finish cell while it is offered under
// the cursor, else on the cell of character (of the last picked member once the team is
// complete); 9 frames of cos(a) for a = 18, 36 ... 162 degrees (the white layers' alpha, a
// factor on the side's row for layer 1), then 10 frames of the plain colour, over and over.
// Shown while the side picks fighters (stage below 3).
void piece_highlight(Object* object) {
    ObjectView* o = as_view(object);
    const int32_t side = o->kind & 1, layer = o->kind / 2;
    Fighter* record = reinterpret_cast<Fighter*>(gmem_fighter(side));
    const FighterView* f = view(record);
    const SelectWork* w = select_work();
    o->active = selecting(side) && cursor_kind(side) == CURSOR_FIGHTERS && f->state[0] < 3;
    if (!o->active) return;
    int32_t cell = f->character;
    const int32_t word = select_random_word(record);
    if (w->choice[side] == QUICK_RANDOM_A || w->choice[side] == QUICK_RANDOM_B)
        cell = w->choice[side];
    else if (word)
        cell = word;
    else if (w->choice[side] == QUICK_FINISH && flow_game()->team_members == 0 && f->team_size > 0)
        cell = QUICK_FINISH;
    else if (cell == 0xFF && f->team_size > 0 && f->team_size <= 3)
        cell = f->team[f->team_size - 1];
    float p[3];
    place_row(game_table_quick_positions(), uint32_t(cell), p);
    o->x = p[0];
    o->y = p[1];
    const int32_t t = o->timer >= 0 && o->timer < 19 ? o->timer : 0;
    o->timer = int16_t((t + 1) % 19);
    float v = 1.0f;
    if (t < 9) {
        const float degrees = 18.0f * float(t + 1);
        v = gmath_cos(BinaryAngle(degrees * 65536.0f / 360.0f + 0.5f));
    }
    if (layer == 1) {
        colour_row(o, uint32_t(6 + side));
        for (int k = 1; k < 4; ++k)
            o->colour[k] *= v;
    } else {
        colour_row(o, 0);
        o->colour[0] = v;
        o->draw_flags |= ALPHA_FLAG;
    }
    o->draw_flags |= TINT_FLAG;
}

// Byte n of a table of bytes, or none (-1) past it (logged once).
int32_t table_byte(const uint8_t* table, uint32_t n) {
    if (uint64_t(n) < game_table_size(table)) return table[n];
    scene_log_once(&g_logged_place, "select: a ratio piece's entry past its table; not shown");
    return -1;
}

// The ratio pictures' and marks' entry of (team size, ratio choice, member) in their tables: nine
// by team size 1-3, three by choice, one by member, as quick_ratios; -1 for none.
int32_t ratio_entry(const FighterView* f, int32_t side, int32_t member) {
    const int32_t size = f->team_size, choice = select_work()->ratio_choice[side];
    if (size < 1 || size > 3 || member >= size || choice > 2) return -1;
    return 9 * (size - 1) + 3 * choice + member;
}

// 9: by item / 16, shown while the side's cursor kind is 2: 0 the ratio panel (item mod 16 =
// side) with the confirm flash toward black; 1 a ratio picture (item mod 16 = side x 3 + member),
// placed at the quick_ratio_places row of quick_ratio_place_of, turned by the quick_vectors row of
// quick_ratio_turn_of and pictured by its base picture plus quick_ratio_pictures; 2 a ratio mark
// (as 1) at the quick_ratio_mark_places row of quick_ratio_marks, 61 units to the right for side
// 1, hidden for -1. Pictures and marks show for the side's members only.
void piece_ratio_panel(Object* object) {
    ObjectView* o = as_view(object);
    const int32_t which = o->kind / 16;
    const int32_t side = which == 0 ? o->kind & 1 : ((o->kind % 16) / 3) & 1, member = (o->kind % 16) % 3;
    o->active = cursor_kind(side) == CURSOR_RATIO && which <= 2;
    if (!o->active) {
        o->select_values[2] = 0;
        return;
    }
    if (which == 0) {
        confirm_flash(o, side, 5);
        return;
    }
    const int32_t entry = ratio_entry(side_view(side), side, member);
    if (entry < 0) {
        o->active = 0;
        return;
    }
    float p[3];
    if (which == 1) {
        const int32_t row = table_byte(game_table_quick_ratio_place_of(), uint32_t(entry));
        const int32_t turn = table_byte(game_table_quick_ratio_turn_of(), uint32_t(entry));
        const int32_t picture = table_byte(game_table_quick_ratio_pictures(), uint32_t(entry));
        if (row < 0 || turn < 0 || picture < 0) {
            o->active = 0;
            return;
        }
        place_row(game_table_quick_ratio_places(), uint32_t(row), p);
        place_row(game_table_quick_vectors(), uint32_t(turn), o->rotation);
        int32_t base;
        memcpy(&base, &o->select_values[0], 4);
        o->picture = uint16_t(base + picture);
        o->model = scene_picture_model(gmem_system_picture_refs(), o->picture);
    } else {
        const int32_t mark = table_byte(game_table_quick_ratio_marks(), uint32_t(entry));
        if (mark < 0 || int8_t(mark) < 0) {
            o->active = 0;
            return;
        }
        place_row(game_table_quick_ratio_mark_places(), uint32_t(mark), p);
        p[0] += 61.0f * float(side);
    }
    o->x = p[0];
    o->y = p[1];
    o->z = p[2];
}

// 1 while the side holds the arrow's direction (0 up, 1 down).
int arrow_held(int32_t side, int32_t direction) {
    const Pad* pad = scene_side_console_pad(side);
    return pad && (pad->held & (direction ? 0x2 : 0x1));
}

// A jumping up or down arrow's jump, every frame while it may show: pushed, it jumps from its
// place and starts again while held; not pushed, it ends its jump back at its place and hides.
void arrow_jump(Object* object, int32_t direction, int pushed) {
    options_arrow_stage(object, pushed, 0, direction ? -1.0f : 1.0f);
}

// 10: the groove list's up and down arrows (item / 16 = side, item mod 2 = direction, (item mod
// 16) / 2 = 1 the jumping arrow), shown at cursor kind 0 while the side has not confirmed; the
// still arrows only while the groove does not spin; the jumping arrow is pushed while its
// direction is held and the groove does not spin.
void piece_groove_arrow(Object* object) {
    ObjectView* o = as_view(object);
    const int32_t side = (o->kind / 16) & 1, direction = o->kind % 2, jumping = (o->kind % 16) / 2 == 1;
    const int spinning = select_work()->roll[side] != 0;
    o->active =
        cursor_kind(side) == CURSOR_GROOVE && !select_work()->confirmed[side] && (jumping || !spinning);
    if (!o->active || !jumping) return;
    arrow_jump(object, direction, !spinning && arrow_held(side, direction));
}

// 16: the stage step's up and down arrows (item / 16 = side, item mod 2 = direction, the jumping
// ones pushed while their direction is held), shown at cursor kind 3 until confirmed.
void piece_stage_arrow(Object* object) {
    ObjectView* o = as_view(object);
    const int32_t side = (o->kind / 16) & 1, direction = o->kind % 2, jumping = (o->kind % 16) / 2 == 1;
    o->active = cursor_kind(side) == CURSOR_STAGE && !select_work()->confirmed[side];
    if (!o->active || !jumping) return;
    arrow_jump(object, direction, arrow_held(side, direction));
}

// 1 while the side holds the arrow's direction (0 left, 1 right).
int arrow_held_across(int32_t side, int32_t direction) {
    const Pad* pad = scene_side_console_pad(side);
    return pad && (pad->held & (direction ? 0x8 : 0x4));
}

// 23: the left and right arrows of the ratio, training ratio and handicap steps (item / 16 =
// side, item mod 2 = direction, (item mod 16) / 2 = 1 the jumping arrow, pushed while its
// direction is held): the ratio steps' until the side confirms, the handicap's by the side's
// arrow word (bit 0 left, bit 1 right). Each step places them anew from quick_arrow_places:
// rows side x 2 + direction for the ratio steps, 4 + side x 2 + direction for the handicap.
// Object.substate is the set of places taken (0 none, 1 the ratio steps', 2 the handicap's).
void piece_step_arrow(Object* object) {
    ObjectView* o = as_view(object);
    const int32_t side = (o->kind / 16) & 1, direction = o->kind % 2, jumping = (o->kind % 16) / 2 == 1;
    const int32_t kind = cursor_kind(side);
    int32_t set = 0, shown = 0;
    if (kind == CURSOR_RATIO || kind == CURSOR_TRAINING_RATIO) {
        set = 1;
        shown = !select_work()->confirmed[side];
    } else if (kind == CURSOR_HANDICAP) {
        set = 2;
        shown = (select_arrow_word(reinterpret_cast<Fighter*>(gmem_fighter(side))) >> direction) & 1;
    }
    if (set != o->substate) {
        o->substate = uint8_t(set);
        o->stage = 0; // a jump starts again from the new place
        if (set) {
            float p[3];
            place_row(game_table_quick_arrow_places(), uint32_t(4 * (set - 1) + 2 * side + direction), p);
            o->x = p[0];
            o->y = p[1];
            o->z = p[2];
        }
    }
    o->active = shown;
    if (!shown || !jumping) return;
    options_arrow_stage(object, arrow_held_across(side, direction), direction ? 1.0f : -1.0f, 0);
}

typedef void (*PieceRoutine)(Object*);
const PieceRoutine SelectPieceTypes[PIECE_TYPES] = {
    piece_still,          // 0
    piece_side_panel,     // 1
    piece_title_or_plate, // 2
    piece_highlight,      // 3
    piece_groove,         // 4
    piece_stage,          // 5
    piece_handicap,       // 6
    piece_face,           // 7
    piece_label,          // 8
    piece_ratio_panel,    // 9
    piece_groove_arrow,   // 10
    piece_grid_frame,     // 11
    piece_side_plate,     // 12
    piece_training,       // 13
    piece_cover,          // 14
    piece_ratio_frame,    // 15
    piece_stage_arrow,    // 16
    piece_portrait,       // 17
    piece_member_mark,    // 18
    piece_training_ratio, // 19
    piece_grid_shade,     // 20
    piece_hidden,         // 21
    piece_special_cover,  // 22
    piece_step_arrow,     // 23
    piece_handicap_still, // 24
    piece_cursor,         // 25
    piece_mode_title,     // 26
    piece_size_plate,     // 27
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
