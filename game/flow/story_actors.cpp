// The story scenes' actors, object kinds 280-286 (one a script, 282 the second script's falling
// pieces): pictures moved by their own key lists, and a few special movers by type.
//
// Actor lists and key lists are the game's data, tables of host addresses of row lists (the
// actor lists by the script's variant, the key lists by number); a list without its end row ends
// at its table's end, logged once a run. An actor whose list ends is hidden and freed.
#include "game/flow/story.h"
#include "game/flow/story_rows.h"
#include "game/flow/flow_views.h"
#include "game/flow/scene.h"
#include "game/flow/screens.h"
#include "draw/text.h"
#include "runtime/game_tables.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include <string.h>

namespace {

enum : uint32_t {
    // A key row is 8 bytes: 0-1 the signed frame count (negative ends the list), 2 the place row,
    // 3 the size row, 4 the turn row, 5 the colour row, 6 the snap flag, 7 the value for
    // Object.active.
    KEY_ROW = 8,
    ACTOR_ROW = 4,
    HIDDEN_ACTOR_ROW = 8,
    PLACE_ROW = 12,
    COLOUR_ROW = 16,
    PIECES = 15,
    NAME_BYTES = 8,
    PLAYING = 2,
};
// P_COLOUR and P_ALPHA both read the colour table through key byte 5. Under interpolation P_COLOUR
// moves all four floats and P_ALPHA only colour[0]; a snap copies the whole row for either.
enum : uint32_t { P_PLACE = 1, P_SIZE = 2, P_TURN = 4, P_COLOUR = 8, P_ALPHA = 16 };

// A null table means the script has no such property, and row_of then answers false without
// logging. Only boss_glow reads the two masks from here; the other routines pass their own to
// keyed, so a change to a mask here does not reach them.
struct ActorTables {
    int32_t script;
    uint8_t* (*actors)(void);
    uint8_t* (*keys)(void);
    uint8_t* (*places)(void);
    uint8_t* (*sizes)(void);
    uint8_t* (*turns)(void);
    uint8_t* (*colours)(void);
    uint32_t snap, interpolated; // P_* properties a key sets
};

// Indexed by kind minus STORY_ACTOR_KIND, so the order must match story_install_kinds. Entry 2,
// the falling pieces, has no tables and repeats STORY_SECOND, which is why the search by script in
// story_spawn_actors has to step over it.
const ActorTables TABLES[7] = {
    {STORY_SCENE, game_table_scene_actors, game_table_scene_actor_keys, game_table_scene_places,
     game_table_scene_sizes, nullptr, game_table_scene_colours, P_PLACE | P_SIZE | P_COLOUR,
     P_SIZE | P_COLOUR},
    {STORY_SECOND, game_table_second_actors, game_table_second_actor_keys, game_table_second_places,
     game_table_second_sizes, nullptr, game_table_second_colours, P_PLACE | P_SIZE | P_COLOUR,
     P_PLACE | P_SIZE | P_ALPHA},
    {STORY_SECOND, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0},
    {STORY_HIDDEN, game_table_hidden_actors, game_table_hidden_actor_keys, game_table_hidden_places,
     game_table_hidden_sizes, game_table_hidden_turns, game_table_hidden_colours,
     P_PLACE | P_SIZE | P_TURN | P_COLOUR, P_PLACE | P_SIZE | P_TURN | P_COLOUR},
    {STORY_BOSS_A, game_table_fighter45_actors, game_table_fighter45_actor_keys, game_table_fighter45_places,
     game_table_fighter45_sizes, nullptr, game_table_fighter45_colours, P_PLACE | P_SIZE | P_COLOUR,
     P_PLACE | P_SIZE | P_COLOUR},
    {STORY_BOSS_B, game_table_fighter25_actors, game_table_fighter25_actor_keys, game_table_fighter25_places,
     nullptr, nullptr, game_table_fighter25_colours, P_PLACE | P_COLOUR, P_PLACE | P_COLOUR},
    {STORY_ENDING, game_table_ending_actors, game_table_ending_actor_keys, game_table_ending_places, nullptr,
     nullptr, nullptr, 0, 0},
};

int g_logged_rows, g_logged_keys, g_logged_type;

// The subtraction is unsigned, so a kind below 280 wraps to a huge number and takes entry 0 like
// one above 286. Kind 283 gives 3, the hidden script's entry.
const ActorTables& tables_of(const Object* object) {
    uint32_t k = uint32_t(object->routine) - STORY_ACTOR_KIND;
    return TABLES[k < 7 ? k : 0];
}
// Copied bytewise because rows are plain byte pointers with no promise of 2-byte alignment.
int16_t s16_at(const uint8_t* p) {
    int16_t v;
    memcpy(&v, p, 2);
    return v;
}
uint8_t script_step(void) {
    return flow_game()->phase[3];
}

// Copies one row of width bytes to out, which must have room for it: three floats for PLACE_ROW,
// four for COLOUR_ROW. On false out is untouched, so a property whose row is missing keeps its
// last value.
bool row_of(uint8_t* (*table)(void), int32_t i, uint32_t width, void* out) {
    const uint8_t* row = table ? scene_row(scene_rows(table(), width), i) : nullptr;
    if (!row) {
        if (table)
            scene_log_once(&g_logged_rows,
                           "story actors: a place, size, turn or colour row lies past its table");
        return false;
    }
    memcpy(out, row, width);
    return true;
}

// The key index: Object.key for the hidden script's actors, Object.value for the others.
int32_t key_index(const ObjectView* o) {
    return o->routine == STORY_ACTOR_KIND + 3 ? o->key : o->value;
}
// Object.key is one byte, so a hidden actor's index wraps past 255, while Object.value holds a
// full int. Code that needs the index of either sort has to go through this pair.
void set_key_index(ObjectView* o, int32_t i) {
    if (o->routine == STORY_ACTOR_KIND + 3)
        o->key = uint8_t(i);
    else
        o->value = i;
}

// The list is chosen by Object.item, which spawn_one takes from byte 1 of the actor row. Null
// means no key table, a negative index or a row past the table; only the last is logged.
const uint8_t* key_row(const ObjectView* o, int32_t i) {
    const ActorTables& t = tables_of(reinterpret_cast<const Object*>(o));
    if (!t.keys) return nullptr;
    const uint8_t* row = scene_row(scene_rows_by_address(t.keys(), o->item, KEY_ROW), i);
    if (!row && i >= 0)
        scene_log_once(&g_logged_keys, "story actors: a key list runs to its table's end; ended there");
    return row;
}

// The properties of the current key: a snap key sets them, others interpolate those whose row
// changed from the previous key's.
void apply_key(ObjectView* o, uint32_t snap_props, uint32_t lerp_props) {
    // Called every frame of a key, not just on its first, so a snap key rewrites its properties
    // each frame. Movers that add an offset must therefore do it after this call.
    const ActorTables& t = tables_of(reinterpret_cast<Object*>(o));
    const int32_t i = key_index(o);
    const uint8_t* row = key_row(o, i);
    if (!row) return;
    const uint8_t* previous = i > 0 ? key_row(o, i - 1) : nullptr;
    // Key 0 has no previous row to start from, so it snaps whatever its flag says.
    const bool snap = row[6] != 0 || !previous;
    const uint32_t props = snap ? snap_props : lerp_props;
    // With a 20-frame key the timer runs from 20 to 1, so done goes from 0 to 19: the key begins
    // exactly on the old row and its last frame shows 19/20 of the way to the new one.
    const int32_t frames = s16_at(row), done = frames - o->timer;
    struct Prop {
        uint32_t bit;
        uint8_t* (*table)(void);
        int at;
        float* value;
        uint32_t width;
    };
    // Each entry ties a property to its table, its index byte in the key row and the floats it
    // fills. The place entry writes three floats from &o->x, so x, y and z must stay adjacent in
    // ObjectView.
    const Prop list[] = {{P_PLACE, t.places, 2, &o->x, PLACE_ROW},
                         {P_SIZE, t.sizes, 3, o->scale, PLACE_ROW},
                         {P_TURN, t.turns, 4, o->rotation, PLACE_ROW},
                         {P_COLOUR | P_ALPHA, t.colours, 5, o->colour, COLOUR_ROW}};
    for (const Prop& p : list) {
        if (!(props & p.bit)) continue;
        if (snap) {
            row_of(p.table, row[p.at], p.width, p.value);
            continue;
        }
        // Row numbers are compared, not contents. An unchanged property is left alone, so whatever
        // an actor's own routine wrote there stays.
        if (previous[p.at] == row[p.at]) continue;
        float from[4], to[4];
        if (!row_of(p.table, previous[p.at], p.width, from) || !row_of(p.table, row[p.at], p.width, to))
            continue;
        if (p.bit == P_PLACE || p.bit == P_SIZE || p.bit == P_TURN) {
            scene_lerp_point(from, to, frames, done, p.value);
        } else if (props & P_COLOUR) {
            scene_lerp_four(from, to, frames, done, p.value);
            // Only the scene script's actors gain these flags, on their first interpolated colour
            // change; nothing in their routine takes them off again.
            if (o->routine == STORY_ACTOR_KIND) o->draw_flags |= 0x420;
        } else {
            p.value[0] = scene_lerp(from[0], to[0], frames, done);
        }
    }
}

// Callers return straight after this, and keyed passes the news on as false; the object must not
// be used once it is freed.
void hide_and_free(Object* object) {
    view(object)->active = 0;
    obj_free(object);
}

// The common key stepping while the script plays: false once the actor's list ended (the actor
// is then freed).
bool keyed(Object* object, uint32_t snap_props, uint32_t lerp_props) {
    ObjectView* o = view(object);
    // Answering true while the script is not playing freezes the keys, yet lets the caller's own
    // motion after this call carry on.
    if (script_step() != PLAYING) return true;
    const uint8_t* row = key_row(o, key_index(o));
    // The current row is tested before the countdown as well, because first_key accepts an end
    // row: a list that starts with its end is freed here on the first playing frame.
    if (!row || s16_at(row) < 0) {
        hide_and_free(object);
        return false;
    }
    o->timer = int16_t(o->timer - 1);
    // A key reached from here with 3 frames shows timers 3, 2 and 1, then moves on. A key of 0
    // frames still lasts one frame, since the timer is only tested again on the next call.
    if (o->timer <= 0) {
        set_key_index(o, key_index(o) + 1);
        row = key_row(o, key_index(o));
        // Only for the hidden script: entering a key whose colour row is 0 adds flag 0x20, which
        // stays on for the rest of the actor's life.
        if (o->routine == STORY_ACTOR_KIND + 3 && row && row[5] == 0) o->draw_flags |= 0x20;
        if (!row || s16_at(row) < 0) {
            hide_and_free(object);
            return false;
        }
        o->timer = s16_at(row);
        // Active is taken from the key only when the key changes, so a routine that hides its
        // actor keeps it hidden until the next key.
        o->active = row[7];
    }
    apply_key(o, snap_props, lerp_props);
    return true;
}

// The timer and active are loaded whatever props holds; props only choose which rows are copied.
// The key index is not touched, so the actor must still be at key 0.
void first_key(ObjectView* o, uint32_t props) {
    const uint8_t* row = key_row(o, 0);
    if (!row) return;
    o->timer = s16_at(row);
    o->active = row[7];
    const ActorTables& t = tables_of(reinterpret_cast<Object*>(o));
    if (props & P_PLACE) row_of(t.places, row[2], PLACE_ROW, &o->x);
    if (props & P_SIZE) row_of(t.sizes, row[3], PLACE_ROW, o->scale);
    if (props & P_TURN) row_of(t.turns, row[4], PLACE_ROW, o->rotation);
    if (props & P_COLOUR) row_of(t.colours, row[5], COLOUR_ROW, o->colour);
}

// Picture number and model must change together, so every picture change here goes through this.
// The model is looked up with the full signed number, while the field keeps 16 bits of it.
void set_picture(ObjectView* o, int32_t picture) {
    o->picture = uint16_t(picture);
    o->model = scene_picture_model(gmem_system_picture_refs(), picture);
}

FighterView* winner(void) {
    // Any winner_side other than 1 counts as side 0.
    return flow_fighter(flow_game()->winner_side == 1 ? 1 : 0);
}

// An index past the table's size gives 0, so a short table yields list 0, picture 0 or a wait of 0
// instead of a read beyond its end.
uint8_t table_byte(const uint8_t* table, uint32_t i) {
    return game_table_size(table) > i ? table[i] : 0;
}

// ---- Spawning.

Object* spawn_one(int32_t kind, int list, int mode, const uint8_t* row, uint32_t row_number) {
    // Fills only what all scripts share. The caller still has to set number, kind and draw_flags
    // and load the first key, which works only after routine and item are set here, as they choose
    // the key list.
    Object* object = obj_alloc(nullptr, list, mode);
    if (!object) return nullptr;
    ObjectView* o = view(object);
    o->routine = uint32_t(kind);
    o->item = uint8_t(int8_t(row[1]));
    o->scene_actor = int32_t(row_number);
    o->scale[0] = o->scale[1] = o->scale[2] = 1.0f;
    for (float& c : o->colour)
        c = 1.0f;
    set_picture(o, int8_t(row[0]));
    return object;
}

void spawn_pieces(void) {
    for (uint32_t i = 0; i < PIECES; ++i) {
        Object* object = obj_alloc(nullptr, 4, LINK_END);
        if (!object) return;
        ObjectView* o = view(object);
        o->routine = STORY_ACTOR_KIND + 2;
        // The kinds run 9 to 13 and repeat: piece 0 gets 9, piece 4 gets 13, piece 5 gets 9 again.
        // The kind is the first picture and later the piece's offset in the picture cycle.
        o->kind = uint8_t(i % 5 + 9);
        set_picture(o, o->kind);
        const uint8_t* places = game_table_second_piece_places();
        const uint8_t* at = scene_row(scene_rows(places, PLACE_ROW), int32_t(i));
        if (at) memcpy(&o->x, at, PLACE_ROW);
        memcpy(o->story_home, &o->x, PLACE_ROW);
        o->scale[0] = o->scale[1] = o->scale[2] = 1.0f;
        o->draw_flags = 1;
        o->active = 1;
    }
}

} // namespace

void story_spawn_actors(int32_t script) {
    int32_t kind = -1;
    for (int32_t k = 0; k < 7; ++k)
        if (k != 2 && TABLES[k].script == script) kind = STORY_ACTOR_KIND + k;
    if (kind < 0) return;
    const ActorTables& t = TABLES[kind - STORY_ACTOR_KIND];
    // The boss scripts have a single actor list, so they use variant 0. For the others the variant
    // picks the list and, in the second and ending scripts, also the bit tested in each row.
    const uint32_t variant =
        script == STORY_BOSS_A || script == STORY_BOSS_B ? 0 : uint32_t(story_variant(script));
    const uint32_t width = script == STORY_HIDDEN ? HIDDEN_ACTOR_ROW : ACTOR_ROW;
    const SceneRows rows = scene_rows_by_address(t.actors(), variant, width);
    for (uint32_t n = 0;; ++n) {
        const uint8_t* row = scene_row(rows, int32_t(n));
        if (!row) {
            // A null first row means this variant has no list at all, which is accepted silently;
            // only a list that runs out without its end row is logged.
            if (rows.first)
                scene_log_once(&g_logged_rows, "story actors: an actor list runs to its table's end");
            break;
        }
        if (int8_t(row[0]) < 0) break;
        int list = 3, mode = LINK_FRONT;
        // Bytes 2 and 3 are type and index for the scene and boss scripts. The other cases replace
        // both, because their rows use these bytes for a variant mask or a layer number.
        uint8_t type = row[2], index = row[3];
        switch (script) {
        case STORY_SCENE:
            list = int8_t(row[0]) == 54 ? 6 : 3;
            break;
        case STORY_SECOND:
            // Byte 2 is a mask of variants: 0x05 spawns the actor in variants 0 and 2. A skipped
            // row still counts in n, so scene_actor stays the row's number in the list.
            if (!(row[2] & (1u << variant))) continue;
            list = table_byte(game_table_second_actor_layers(), row[3]);
            type = index = 0;
            break;
        case STORY_HIDDEN:
            list = table_byte(game_table_hidden_actor_layers(), row[3]);
            mode = LINK_END;
            type = row[4];
            index = row[5];
            break;
        case STORY_BOSS_A:
            list = 5;
            break;
        case STORY_BOSS_B:
            // Byte 3 does double duty here: non-zero moves the actor to list 6, and it is also
            // kept as Object.kind.
            list = row[3] ? 6 : 5;
            break;
        default:
            if (!(row[2] & (1u << variant))) continue;
            list = int8_t(row[0]) != 0 ? 3 : 6;
            mode = LINK_END;
            type = index = 0;
            break;
        }
        Object* object = spawn_one(kind, list, mode, row, n);
        // The first failed allocation ends the list; actors already made stay, and the second
        // script still tries its pieces.
        if (!object) break;
        ObjectView* o = view(object);
        o->number = type;
        o->kind = index;
        // For the scene script this holds the row's first byte, not a key index; its index is in
        // Object.value.
        if (script == STORY_SCENE) o->key = uint8_t(row[0]);
        switch (script) {
        case STORY_SECOND:
            o->draw_flags = 0x31;
            first_key(o, P_PLACE | P_SIZE | P_COLOUR);
            break;
        case STORY_HIDDEN:
            o->draw_flags = 0x41F;
            first_key(o, P_PLACE | P_SIZE | P_TURN | P_COLOUR);
            break;
        case STORY_BOSS_A:
            o->draw_flags = 0x421;
            first_key(o, P_PLACE | P_COLOUR);
            // The first key's place is kept as the rest position. The wobbles and shakes are
            // computed from it each frame, so they do not add up into a drift.
            memcpy(o->story_home, &o->x, PLACE_ROW);
            break;
        case STORY_BOSS_B:
            o->draw_flags = 0x421;
            first_key(o, P_PLACE | P_COLOUR);
            memcpy(o->story_home, &o->x, PLACE_ROW);
            break;
        case STORY_ENDING:
            o->draw_flags = 1;
            first_key(o, P_PLACE);
            break;
        default:
            first_key(o, 0); // the scene's actors set themselves up on their first frame
            o->substate = 0;
            break;
        }
    }
    if (script == STORY_SECOND) spawn_pieces();
}

// ---- Kind 280, the scene script.

namespace {

void scene_first_frame(ObjectView* o) {
    const ActorTables& t = TABLES[0];
    const uint8_t* key = key_row(o, 0);
    switch (o->number) {
    case 0:
        first_key(o, P_PLACE | P_SIZE | P_COLOUR);
        o->draw_flags = 0x411;
        break;
    case 1: {
        row_of(game_table_spinner_places, o->kind, PLACE_ROW, &o->x);
        memcpy(o->story_home, &o->x, PLACE_ROW);
        row_of(game_table_spinner_speed, 0, PLACE_ROW, o->speed);
        // For the spinner, count is the colour row that tints it and rotation[1] the degrees added
        // to rotation[0] each frame: at 18 a full turn takes 20 frames.
        o->count = table_byte(game_table_spinner_rows(), o->kind);
        o->rotation[0] = float(table_byte(game_table_spinner_turns(), o->kind)) * 18.0f;
        o->rotation[1] = 18.0f;
        o->draw_flags = 0x403;
        o->second_timer = table_byte(game_table_spinner_waits(), o->kind);
        break;
    }
    case 2: {
        row_of(game_table_fall_speed, 0, PLACE_ROW, o->speed);
        // Kinds 4 and up reuse the four places, so kind 5 falls along the path of kind 1.
        row_of(game_table_fall_places, o->kind % 4, PLACE_ROW, &o->x);
        memcpy(o->story_home, &o->x, PLACE_ROW);
        // Home is saved before this shift. The actor starts 280 frames down its path, but its
        // later falls begin at the top.
        for (int i = 0; i < 3; ++i)
            (&o->x)[i] += 280.0f * o->speed[i];
        o->draw_flags = 0x401;
        if (key) row_of(t.colours, key[5], COLOUR_ROW, o->colour);
        // Kinds 0-3 have done 280 of the 600 frames of a fall, so 320 are left. Kinds 4 and up
        // wait 20 frames hidden, then start from the top. The two waves restart at frames 20 and
        // 320, half a cycle apart.
        o->second_timer = int16_t(o->kind >= 4 ? 20 : 320);
        if (o->kind >= 4) o->active = 0;
        o->count = uint8_t(6 * o->kind);
        break;
    }
    case 3: {
        const FighterView* w = winner();
        if (o->kind >= w->team_size) {
            o->active = 0;
            break;
        }
        // The table has four entries for each team size, starting at size 1: size 3, member 1
        // reads 12 + 1 - 4 = 9. A team size of 0 never gets here, as the test above catches every
        // kind.
        const uint8_t place = table_byte(game_table_member_places(), 4u * w->team_size + o->kind - 4);
        row_of(t.places, place, PLACE_ROW, &o->x);
        o->draw_flags = 0x401;
        break;
    }
    case 4:
        o->parent = reinterpret_cast<uint8_t*>(gmem_fighter(flow_game()->winner_side == 1 ? 1 : 0));
        o->draw_flags = 0x4401;
        // Each letter takes the place row of key 0 plus its own number, so a name's places must be
        // consecutive rows. The later keys step with P_COLOUR only and leave the place alone.
        if (key) row_of(t.places, key[2] + o->kind, PLACE_ROW, &o->x);
        break;
    case 5:
        o->draw_flags = 1;
        first_key(o, P_PLACE);
        break;
    case 6:
        o->draw_flags = 0x401;
        first_key(o, P_PLACE | P_COLOUR);
        break;
    default:
        break;
    }
}

// Letter i of a decoded name, with the name codes' escapes: ^Z a backslash, ^Y a caret, a caret
// and another letter that letter + 60. 0 when the name (count codes) is shorter.
int32_t name_letter(const char* text, int32_t count, int32_t i) {
    // The count is of name codes, while the text may hold two characters for one code, so the loop
    // counts letters and not characters. In "A^ZB" letter 1 is the backslash and letter 2 is B. A
    // caret at the very end stands for itself.
    if (i >= count) return 0;
    int32_t n = 0;
    for (int32_t at = 0; text[at]; ++at) {
        int32_t c = uint8_t(text[at]);
        if (c == '^' && text[at + 1]) {
            const int32_t next = uint8_t(text[++at]);
            c = next == 'Z' ? '\\' : next == 'Y' ? '^' : next + 60;
        }
        if (n++ == i) return c;
    }
    return 0;
}

void scene_name_letter(ObjectView* o) {
    const uint8_t* line = story_line_row(STORY_SCENE);
    // Byte 1 of the current line is the team member counted from 1. With 0 or less, or no line,
    // the letter shown before is left as it is; a member past 4 becomes 255 and hides the letter.
    const int32_t s = line ? line[1] : 0;
    if (s <= 0) return;
    const FighterView* w = winner();
    const uint8_t c = s - 1 < 4 ? w->team[s - 1] : 255;
    int32_t letter = 0;
    if (c < 48) {
        // Room for 8 codes of up to two characters each and the final zero: 8 x 2 + 1 = 17.
        char text[17] = {};
        const int32_t count = text_decode_name(gmem_name_table() + NAME_BYTES * c, text);
        letter = name_letter(text, count, o->kind);
    }
    if (!letter) {
        o->active = 0;
        return;
    }
    // The font is a grid with cells of 1/16. Letter 65 is column 1 and row 4 - 2 = 2, so u is
    // 0.0625 and v 0.125. The row is kept as a signed 4-bit number: letter 160 gives 8, which
    // becomes -8 and v -0.5.
    o->scroll_u = float(letter & 15) * 0.0625f;
    o->scroll_v = float(int32_t(int8_t(uint8_t(((letter >> 4) - 2) << 4)) >> 4)) * 0.0625f;
}

} // namespace

void scene_actor_scene(Object* object, uint32_t) {
    ObjectView* o = view(object);
    // Steps past play free the actor here, since keyed by itself would only stop its keys.
    if (script_step() > PLAYING) {
        obj_free(object);
        return;
    }
    // The set-up takes a whole frame and does not wait for play, so the keys and the special
    // motion start on the next call at the earliest.
    if (o->substate == 0) {
        o->substate = 1;
        scene_first_frame(o);
        return;
    }
    switch (o->number) {
    case 0:
        keyed(object, P_PLACE | P_SIZE | P_COLOUR, P_SIZE | P_COLOUR);
        return;
    case 1: {
        // The key's own red, green and blue are kept in Object.change; the colour shown is
        // worked from them each frame, so a key that sets no colour keeps showing the same one.
        for (int i = 1; i < 4; ++i)
            o->colour[i] = o->change[i - 1];
        if (!keyed(object, P_COLOUR, P_COLOUR)) return;
        for (int i = 1; i < 4; ++i)
            o->change[i - 1] = o->colour[i];
        float row[4];
        if (row_of(TABLES[0].colours, o->count, COLOUR_ROW, row))
            for (int i = 1; i < 4; ++i)
                o->colour[i] = o->change[i - 1] * row[i];
        for (int i = 0; i < 3; ++i)
            (&o->x)[i] += o->speed[i];
        o->rotation[0] += o->rotation[1];
        if (o->rotation[0] > 360.0f) o->rotation[0] -= 360.0f;
        o->second_timer = int16_t(o->second_timer - 1);
        // After its first wait from the table each spinner returns home every 180 frames, the turn
        // running on without a break.
        if (o->second_timer <= 0) {
            memcpy(&o->x, o->story_home, PLACE_ROW);
            o->second_timer = 180;
        }
        return;
    }
    case 2: {
        if (!keyed(object, P_COLOUR, P_COLOUR)) return;
        for (int i = 0; i < 3; ++i)
            (&o->x)[i] += o->speed[i];
        const uint8_t* pictures = game_table_fall_pictures();
        // The picture changes every 8 frames, a cycle of 32. The byte count wraps at 256, which is
        // 8 whole cycles, so the wrap does not show.
        set_picture(o, table_byte(pictures, (o->count / 8u) % 4u));
        o->count = uint8_t(o->count + 1);
        o->second_timer = int16_t(o->second_timer - 1);
        if (o->second_timer <= 0) {
            memcpy(&o->x, o->story_home, PLACE_ROW);
            // This is where the second wave, hidden since its set-up, comes into view.
            o->active = 1;
            o->second_timer = 600;
        }
        return;
    }
    case 3:
        // Tested before keyed on purpose: a key change would set active from the key and show a
        // member the team does not have.
        if (o->kind >= winner()->team_size) {
            o->active = 0;
            return;
        }
        keyed(object, P_COLOUR, P_COLOUR);
        return;
    case 4:
        if (!keyed(object, P_COLOUR, P_COLOUR)) return;
        scene_name_letter(o);
        return;
    case 5:
        if (!keyed(object, 0, 0)) return;
        // y is set outright to 0 or 2, two frames each, so the height from the key's place is lost
        // while x and z remain.
        if (o->active) o->y = 2.0f * float((o->count / 2) & 1);
        o->count = uint8_t(o->count + 1);
        return;
    case 6:
        keyed(object, 0, 0);
        return;
    default:
        scene_log_once(&g_logged_type, "story actors: a scene actor of no type; it stands still");
        return;
    }
}

void scene_actor_second(Object* object, uint32_t) {
    ObjectView* o = view(object);
    if (!keyed(object, P_PLACE | P_SIZE | P_COLOUR, P_PLACE | P_SIZE | P_ALPHA)) return;
    // Only picture 14 sways: rotation[2] switches between 0 and 8 every two frames. The second
    // script has no turn table, so no key overwrites it.
    if (o->picture != 14) return;
    if (!o->stage) {
        o->stage = 1;
        o->draw_flags |= 8;
    }
    o->rotation[2] = 8.0f * float((o->count / 2) & 1);
    o->count = uint8_t(o->count + 1);
}

void scene_actor_piece(Object* object, uint32_t) {
    ObjectView* o = view(object);
    // A restarted piece still moves this frame, so it shows y 38 first and reaches -40 on its 40th
    // frame. By then x has drifted 4 to the right of home, which is why x is reset too. There is
    // no key list, and nothing in this routine frees a piece.
    if (!(o->y > -40.0f)) {
        o->x = o->story_home[0];
        o->y = 40.0f;
    }
    o->x += 0.1f;
    o->y -= 2.0f;
    // Adding the piece's kind shifts its cycle through pictures 9-13: with count 0, kind 9 shows
    // 13 and kind 10 shows 9.
    set_picture(o, (o->count + o->kind) % 5 + 9);
    o->count = uint8_t((o->count + 1) % 5);
}

void scene_actor_hidden(Object* object, uint32_t) {
    ObjectView* o = view(object);
    const uint32_t all = P_PLACE | P_SIZE | P_TURN | P_COLOUR;
    if (o->number >= 5) return;
    if (!keyed(object, all, all)) return;
    // While key 2 runs, the place that keyed has just set is replaced by a slide between two rows
    // chosen by kind: rows 2 to 3 for kind 0, 4 to 5 for kind 1.
    if (o->number == 2 && o->key == 2) {
        const uint8_t* row = key_row(o, 2);
        float from[3], to[3];
        if (row && row_of(game_table_hidden_places, 2 * o->kind + 2, PLACE_ROW, from) &&
            row_of(game_table_hidden_places, 2 * o->kind + 3, PLACE_ROW, to))
            scene_lerp_point(from, to, s16_at(row), s16_at(row) - o->timer, &o->x);
    } else if (o->number == 3) {
        o->draw_flags |= 0x10;
        o->scale[0] = o->scale[1] = o->scale[2] = 1.0f;
        const uint8_t* pulses = game_table_hidden_pulses();
        // The pulse moves on every two frames through four 32-bit percentages: timer 7 gives entry
        // 3 at byte 12, and a value of 120 there means scale 1.2. If the table is too short the
        // scale of 1 set above stands.
        const uint32_t at = 4u * uint32_t(gmath_mod(o->timer / 2, 4));
        if (game_table_size(pulses) >= at + 4) {
            int32_t v;
            memcpy(&v, pulses + at, 4);
            o->scale[0] = o->scale[1] = float(v) * 0.01f;
        }
    }
}

namespace {

// Glows A and B of boss A: a repeating scale cycle and colour cycle after a start delay; glow B's
// durations halve after its first scale cycle (Object.stage 1 from then on).
void boss_glow(Object* object, bool b) {
    ObjectView* o = view(object);
    const ActorTables& t = TABLES[4];
    if (o->substate == 0) {
        o->substate = 1;
        o->draw_flags = 0x451;
        o->blend_source = 4;
        o->blend_destination = 1;
        row_of(t.colours, 3, COLOUR_ROW, o->colour);
        row_of(t.sizes, 2, PLACE_ROW, o->scale);
        // Glow A's copies start 30 frames apart: kind 0 at once, kind 2 after 60. The delay only
        // counts down from key 2 on.
        o->second_timer = int16_t(b ? 30 : 30 * o->kind);
    }
    // The keys step all along (the list's end frees the glow); only key 2 is keyed.
    if (!keyed(object, 0, 0)) return;
    if (o->value < 2) return;
    // During key 2 this still runs under the cycles below, which overwrite its colour and scale
    // once the delay is over; the place is what lasts.
    if (o->value == 2) apply_key(o, t.snap, t.interpolated);
    if (o->second_timer > 0) {
        o->second_timer = int16_t(o->second_timer - 1);
        return;
    }
    // The colour phases add up to the scale cycle: 20 + 10 + 30 = 60 for A, 52 + 8 + 60 = 120 for
    // B, and 26 + 4 + 30 = 60 for B halved. Keep the sums equal or growth and fading drift apart.
    const int32_t half = b && o->stage ? 2 : 1;
    const int32_t scale_frames = (b ? 120 : 60) / half;
    const int32_t down = (b ? 52 : 20) / half, hold = (b ? 8 : 10) / half, back = (b ? 60 : 30) / half;
    float from[4], to[4];
    if (row_of(t.sizes, 2, PLACE_ROW, from) && row_of(t.sizes, b ? 4 : 3, PLACE_ROW, to))
        scene_lerp_point(from, to, scale_frames, o->story_frame_a, o->scale);
    // Scale jumps back to its start here instead of shrinking. The stage set for B takes effect
    // next frame, as this frame's durations are already worked out, so the colour count also wraps
    // at 120 and both halve together.
    if (++o->story_frame_a >= scale_frames) {
        o->story_frame_a = 0;
        if (b) o->stage = 1;
    }
    float c3[4], c0[4];
    if (row_of(t.colours, 3, COLOUR_ROW, c3) && row_of(t.colours, 0, COLOUR_ROW, c0)) {
        const int32_t f = o->story_frame_b;
        if (f < down)
            scene_lerp_four(c3, c0, down, f, o->colour);
        else if (f < down + hold)
            memcpy(o->colour, c0, sizeof c0);
        else
            scene_lerp_four(c0, c3, back, f - down - hold, o->colour);
    }
    if (++o->story_frame_b >= down + hold + back) o->story_frame_b = 0;
}

} // namespace

void scene_actor_boss_a(Object* object, uint32_t) {
    ObjectView* o = view(object);
    const uint32_t props = P_PLACE | P_COLOUR | P_SIZE;
    switch (o->number) {
    case 0:
        keyed(object, props, props);
        return;
    case 1: {
        if (!keyed(object, props, props)) return;
        if (o->value == 1) {
            const uint8_t* pulses = game_table_fighter45_pulses();
            // The table holds signed hundredths, one for every two frames of the countdown: -5
            // puts y 0.05 below home. It has to follow keyed, which may have just written the
            // key's y.
            o->y = float(int8_t(table_byte(pulses, uint32_t(o->timer / 2) & 7))) * 0.01f + o->story_home[1];
        }
        return;
    }
    case 2: {
        // Keys 0-2 keyed, the later ones only stepped (the list's end frees it); from key 2 on
        // the wobble sets x.
        if (!keyed(object, 0, 0)) return;
        if (o->value <= 2) apply_key(o, props, props);
        if (o->value < 2) return;
        // Eight offsets in turn, each held for its own number of frames from the table; the
        // offsets are signed thousandths added to home x.
        o->second_timer = int16_t(o->second_timer - 1);
        if (o->second_timer <= 0) {
            o->count = uint8_t((o->count + 1) & 7);
            o->second_timer = table_byte(game_table_fighter45_wobble_frames(), o->count);
        }
        o->x =
            float(int8_t(table_byte(game_table_fighter45_wobbles(), o->count))) * 0.001f + o->story_home[0];
        return;
    }
    case 3:
    case 4:
        boss_glow(object, o->number == 4);
        return;
    case 5: {
        // The flicker: colour 6 and size 6 to begin; the steps through every key, key 0 holding
        // colour 5, keys 1-2 keyed; after key 2 the colour goes from colour 6 to 7 and back, 30
        // frames each way (story_frame_a counts the 60); from key 2 on x shakes with the key's
        // countdown.
        const ActorTables& t = TABLES[4];
        if (o->substate == 0) {
            o->substate = 1;
            o->draw_flags = 0x411;
            row_of(t.colours, 6, COLOUR_ROW, o->colour);
            row_of(t.sizes, 6, PLACE_ROW, o->scale);
        }
        if (!keyed(object, 0, 0)) return;
        if (o->value == 0) {
            row_of(t.colours, 5, COLOUR_ROW, o->colour);
        } else if (o->value <= 2) {
            apply_key(o, props, props);
        } else {
            float c6[4], c7[4];
            const int32_t f = o->story_frame_a;
            if (row_of(t.colours, 6, COLOUR_ROW, c6) && row_of(t.colours, 7, COLOUR_ROW, c7)) {
                if (f < 30)
                    scene_lerp_four(c6, c7, 30, f, o->colour);
                else
                    scene_lerp_four(c7, c6, 30, f - 30, o->colour);
            }
            o->story_frame_a = int16_t((f + 1) % 60);
        }
        if (o->value >= 2) o->x = 0.2f * float((o->timer / 2) & 1) + o->story_home[0];
        return;
    }
    case 6:
        // The shiver: a countdown of 30 frames (second_timer), not keyed.
        if (o->substate == 0) o->substate = 1, o->second_timer = 30;
        if (o->second_timer > 0) {
            // The offset alternates between 0 and 0.2 every two frames and is 0 on the last one,
            // so the actor comes to rest at home. This type has no key stepping, so no list end
            // frees it here.
            o->y = 0.2f * float(((o->second_timer - 1) / 2) & 1) + o->story_home[1];
            o->second_timer = int16_t(o->second_timer - 1);
        }
        return;
    default:
        scene_log_once(&g_logged_type, "story actors: a boss actor of no type; it stands still");
        return;
    }
}

void scene_actor_boss_b(Object* object, uint32_t) {
    ObjectView* o = view(object);
    // These actors are freed both when the script leaves and when its step is back at 0.
    if (script_step() == 0 || script_step() == 3) {
        hide_and_free(object);
        return;
    }
    const uint32_t props = P_PLACE | P_COLOUR;
    switch (o->number) {
    case 0:
        keyed(object, props, props);
        return;
    case 1:
        if (o->substate == 0) {
            o->substate = 1;
            o->draw_flags |= 0x10;
            o->scale[0] = o->scale[1] = 0;
            o->scale[2] = 1;
            o->change[0] = o->change[1] = 0.125f;
        }
        if (!keyed(object, props, props)) return;
        if (o->value == 3) {
            // Boss B has no size table, so the scale is free for this: it grows by an eighth a
            // frame from 0 and passes full size after 8 frames if key 3 lasts longer.
            o->scale[0] += 0.125f;
            o->scale[1] += 0.125f;
            if (o->timer == 1) o->colour[3] = 0;
        } else if (o->value > 3) {
            // Written after keyed so that it wins over the key's colour. The flicker alternates
            // each frame between 1.0 and 0.9, with colour[2] following at 0.18 and 0.162.
            o->colour[3] = 0;
            o->colour[1] = (o->timer & 1) ? 1.0f : 0.9f;
            o->colour[2] = o->colour[1] * 0.18f;
        }
        return;
    case 2:
        if (!keyed(object, props, props)) return;
        // The picture advances on two frames and holds for two: timers 5 and 4 step it, 3 and 2 do
        // not. It runs through pictures 0-7.
        if (((o->timer / 2) & 1) == 0) {
            o->count = uint8_t((o->count + 1) & 7);
            set_picture(o, o->count);
        }
        return;
    case 3: {
        if (o->substate == 0) {
            o->substate = 1;
            o->draw_flags |= 0xA;
        }
        if (!keyed(object, props, props)) return;
        // Count covers only half a wave, 0 to 179 degrees, because a byte cannot reach 360; stage
        // flips the sign for the other half. The sine itself is the turn, so it stays between -1
        // and 1.
        const float sine = scene_sine_degrees(float(o->count));
        const float v = o->stage ? -sine : sine;
        o->rotation[0] = v;
        o->rotation[2] = v;
        o->count = uint8_t(o->count + 1);
        if (o->count >= 180) {
            o->count = 0;
            o->stage = uint8_t(!o->stage);
        }
        return;
    }
    default:
        scene_log_once(&g_logged_type, "story actors: a boss actor of no type; it stands still");
        return;
    }
}

void scene_actor_ending(Object* object, uint32_t) {
    // With no properties to set, the place loaded at spawning stays and the keys only time when
    // the actor is shown, hidden and freed.
    keyed(object, 0, 0);
}

// The offsets are fixed by other code: tables_of uses them as TABLES indices, and key_index takes
// offset 3 to be the hidden script's actors.
void story_install_kinds(void) {
    ObjectKindTable[STORY_ACTOR_KIND] = scene_actor_scene;
    ObjectKindTable[STORY_ACTOR_KIND + 1] = scene_actor_second;
    ObjectKindTable[STORY_ACTOR_KIND + 2] = scene_actor_piece;
    ObjectKindTable[STORY_ACTOR_KIND + 3] = scene_actor_hidden;
    ObjectKindTable[STORY_ACTOR_KIND + 4] = scene_actor_boss_a;
    ObjectKindTable[STORY_ACTOR_KIND + 5] = scene_actor_boss_b;
    ObjectKindTable[STORY_ACTOR_KIND + 6] = scene_actor_ending;
}
