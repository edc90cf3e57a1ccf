// A fighter's files: loading, the patch list, binding the graphics record and the data tables,
// the palettes; the spawn at a round's first frame and the common set-up.
//
// The four files of a side lie in four load spots (the side's place and the three blocks at
// 0x150000, 0x15A000 and 0x167000 from it), each reached through its own spot: every offset
// and length read from the files is bounded by the spot that holds its file.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/cpu.h"
#include "game/fighters/fighters_hooks.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_sprite.h"
#include "runtime/files.h"
#include "game/fighters/fighter_views.h"
#include "runtime/anim.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/log.h"
#include "base/run_words.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

// Brings a side's four files into memory, turns their offset lists into bounded pointers and
// prepares the fighter for a round. Files are either loaded straight into the side's place or
// queued, for that place or for the shared one at distance 0 that fighter_copy_preloaded works
// with. Binding has to follow loading: it fills the side's graphics pointers, which the palette
// load and fighter_setup read later. fighter_spawn runs at the start of a round and calls
// fighter_setup for the tables, abilities, meter and maximum health before it picks the health to
// start with. An offset that leaves its file gives a null pointer or is skipped, with one log
// line.
const uint32_t fighter_file_offsets[FIGHTER_FILES] = {0, 0x150000, 0x15A000, 0x167000};
// Raised only around the training refill in fighter_setup and dropped right after it.
uint32_t meter_cues_silent;

namespace {

enum : int32_t {
    PLACE_BASE = 0x200000,
    PLACE_STEP = 0x180000,
    START_X = 100,
    PLAY_VERSUS = 2,
    PLAY_TRAINING = 3,
    MODE_FLAGS_DEMO = 64,
    BOX_BLOCK_TABLES = 5, // three hurt-box tables, the body boxes, the hit data
    BOX_LIST_ENTRY = 2,   // the box file's header entry of the list the set-up binds
    COMPUTER_TABLES = 8,
    PATCH_KIND = 1,
    GUARD_METER = 48,
    GUARD_METER_PARRY = 38,
};

uint32_t u32_at(const uint8_t* at) {
    uint32_t v;
    memcpy(&v, at, 4);
    return v;
}

// One log line for each kind of bad data a run meets.
void once(int* logged, const char* text, int value) {
    if (!(*logged)++) log_line("fighters: %s (%d); left out", text, value);
}

// A file of a side: its host place and the bytes its spot holds from there.
struct FileSpot {
    uint8_t* place;
    uint32_t size;
};
// The wanted distance may fall inside a spot rather than at its start, so the size is what remains
// from there to the spot's end. No spot gives a null place, which in_file refuses.
FileSpot file_spot(int side, int part) {
    const int32_t distance = fighter_place_distance(side) + int32_t(fighter_file_offsets[part]);
    const int spot = gmem_spot_by_distance(distance);
    if (spot < 0) return {nullptr, 0};
    const LoadSpot& s = gmem_load_spots[spot];
    const uint32_t at = uint32_t(distance - s.distance);
    return {gmem_base() + s.place + at, s.size - at};
}

// The place at offset o of a file, with n bytes there, or null.
uint8_t* in_file(const FileSpot& file, uint64_t o, uint64_t n) {
    if (!file.place || o + n > file.size) return nullptr;
    return file.place + o;
}

// The entry i of the u32 offset list at the head of a file, as a place of that file.
uint8_t* listed(const FileSpot& file, uint32_t i, int* logged, const char* what) {
    const uint8_t* entry = in_file(file, 4ull * i, 4);
    if (!entry) return nullptr;
    uint8_t* at = in_file(file, u32_at(entry), 1);
    if (!at) once(logged, what, int(i));
    return at;
}

void** graphics_of(Fighter* fighter) {
    return reinterpret_cast<void**>(gmem_fighter_aux(fighter_side_of(fighter)));
}

// The patch list's entries of kind 1 for a fighter, stored into its place. The record holds
// 512 bytes: entries past it are not read.
void apply_patches(Fighter* fighter, int character) {
    static int outside;
    const uint8_t* list = gmem_mode_history();
    // The length is stored high byte first and counts the 4 bytes ahead of the entries, so 4 or
    // less means an empty list.
    const uint32_t length = uint32_t(list[0]) << 8 | list[1];
    if (length <= 4) return;
    // Rounds up to whole entries of 6 bytes: a length of 16 gives 11 / 6 + 1 = 2, and a length of
    // 17 gives 3.
    uint32_t entries = (length - 5) / 6 + 1;
    const uint32_t room = (FIGHTER_PATCH_RECORD - 4) / 6;
    if (entries > room) entries = room;
    const int side = fighter_side_of(fighter);
    for (uint32_t i = 0; i < entries; ++i) {
        // An entry is the kind, the character, the new byte and a 24-bit offset, high byte first.
        const uint8_t* e = list + 4 + 6 * i;
        if (e[0] != PATCH_KIND || e[1] != character) continue;
        const uint32_t offset = uint32_t(e[3]) << 16 | uint32_t(e[4]) << 8 | e[5];
        uint8_t* at = nullptr;
        // The offset counts from the side's place, and the first file whose spot holds it takes
        // the byte. Offset 0x150010 is tried in file 0 first; if that spot ends before it, it
        // becomes byte 0x10 of file 1.
        for (int part = 0; part < int(FIGHTER_FILES) && !at; ++part) {
            const uint32_t start = fighter_file_offsets[part];
            if (offset >= start) at = in_file(file_spot(side, part), offset - start, 1);
        }
        if (at)
            *at = e[2];
        else
            once(&outside, "a patch outside the fighter's place", int(offset));
    }
}

// A pointer of a per-character speed table (8-byte host pointers into the constant image).
void* speed_row(const uint8_t* table, uint32_t index) {
    static int bad;
    void* row;
    memcpy(&row, table + 8 * index, 8);
    if (row && !gmem_holds_data(row, 1)) {
        once(&bad, "a speed table outside the game's data", int(index));
        return nullptr;
    }
    return row;
}

int character_of(Fighter* fighter) {
    return fv(fighter)->character;
}

int won_last_round(Fighter* fighter) {
    return game_state_view()->winner_side == fighter_side_of(fighter);
}

// Percent of a value, toward zero.
int32_t percent(int32_t value, int32_t n) {
    return value * n / 100;
}

void set_float3(float* to, float v) {
    to[0] = to[1] = to[2] = v;
}

// The rows below are filled by position, so the order of these members must match the order of the
// columns.
struct GrooveAbilities {
    uint8_t dash_type, can_small_jump, has_air_guard, has_safe_fall, has_tactical_recovery, roll_type,
        has_parry, has_just_defend, has_counter_attack, has_counter_movement;
};
// Indexed by groove, 0 to 5. Only row 2 has the parry and only row 5 the just defend, which gives
// those two their smaller guard meters in fighter_guard_meter_reset.
const GrooveAbilities groove_abilities[6] = {
    {1, 0, 1, 0, 1, 1, 0, 0, 1, 0},     {1, 0, 0, 1, 0, 1, 0, 0, 1, 0},   {1, 1, 0, 0, 1, 0, 1, 0, 0, 0},
    {255, 1, 0, 0, 1, 255, 0, 0, 1, 0}, {255, 1, 0, 1, 0, 1, 0, 0, 1, 1}, {255, 1, 0, 1, 0, 0, 0, 1, 0, 0},
};

// The full gauge of a groove, as the meter setting 1 gives it.
void fill_meter(Fighter* fighter, int training_form) {
    FighterView* f = fv(fighter);
    switch (f->groove) {
    case 0:
        fighter_meter_add(fighter, 168);
        break;
    case 1:
        fighter_meter_add(fighter, 144);
        break;
    case 2:
        fighter_meter_add(fighter, 192);
        break;
    case 3:
        // A meter already at 100 gets nothing added, but the full check still runs.
        if (f->meter != 100) fighter_meter_add(fighter, 100);
        fighter_meter_check_full(fighter);
        break;
    case 4:
        // With max mode on, the training form raises the meter directly and plays the two sounds
        // itself instead of going through fighter_meter_add. A meter already at 216 or more is
        // left alone and stays silent.
        if (!training_form || f->max_mode == 0) {
            fighter_meter_add(fighter, 216);
        } else if (f->meter < 216) {
            f->meter = 216;
            gsnd_common112_114_side(fighter);
            gsnd_common116_side(fighter);
        }
        break;
    case 5:
        if (f->meter != 72) fighter_meter_add(fighter, 72);
        fighter_meter_check_full(fighter);
        break;
    default:
        break;
    }
}

// The five box tables of the list that header entry `entry` of a box file names (null where the
// list or a table lies outside the file).
void box_tables_of(const FileSpot& boxes, uint32_t entry, void** found) {
    static int bad_list;
    const uint8_t* tables = listed(boxes, entry, &bad_list, "a box table list outside its file");
    if (!tables) return;
    // Two bases are in play: the five entries are read from the start of the list, but the offsets
    // they hold count from the start of the box file.
    const FileSpot list = {const_cast<uint8_t*>(tables), uint32_t(boxes.size - (tables - boxes.place))};
    for (uint32_t i = 0; i < BOX_BLOCK_TABLES; ++i) {
        const uint8_t* at = in_file(list, 4ull * i, 4);
        found[i] = at ? in_file(boxes, u32_at(at), 1) : nullptr;
        if (!found[i]) once(&bad_list, "a box table outside its file", int(i));
    }
}

// The order is that of the list in the file: three hurt-box tables, then the body boxes, then the
// hit data.
void bind_box_tables(FighterView* f, void* const* found) {
    for (int i = 0; i < 3; ++i)
        f->hurt_box_tables[i] = found[i];
    f->body_boxes = found[3];
    f->hit_data = found[4];
}

// File 2 supplies the moves and boxes, file 1 the animation banks. Header entries 0 and 1 of the
// box file lead straight to their tables, while entry 2 leads to a further list of five. A table
// that can't be found is stored as null.
void setup_tables(Fighter* fighter) {
    static int bad_block;
    FighterView* f = fv(fighter);
    const int side = fighter_side_of(fighter);
    const FileSpot boxes = file_spot(side, 2), animations = file_spot(side, 1);
    uint8_t* moves = listed(boxes, 0, &bad_block, "a move table outside its file");
    uint8_t* sets = listed(boxes, 1, &bad_block, "a hurt-box set table outside its file");
    f->move_table = moves;
    f->move = moves;
    f->hurt_box_sets = sets;
    f->hurt_boxes = sets;
    void* found[BOX_BLOCK_TABLES] = {};
    box_tables_of(boxes, BOX_LIST_ENTRY, found);
    bind_box_tables(f, found);
    f->animation_banks = listed(animations, 0, &bad_block, "an animation bank table outside its file");
    // Has to follow the binding above, which sets this fighter's hit data.
    battle_view()->last_hit[side] = f->hit_data;
}

} // namespace

// Switches to another box list, all or nothing: the result is 1 only when all five tables were
// found, and otherwise the tables already bound stay in use. A header entry of 0 counts as no
// list.
int fighter_bind_box_tables(Fighter* fighter, uint32_t entry) {
    static int missing;
    const FileSpot boxes = file_spot(fighter_side_of(fighter), 2);
    const uint8_t* header = in_file(boxes, 4ull * entry, 4);
    if (!header || u32_at(header) == 0) {
        once(&missing, "a box file without the box table list asked for", int(entry));
        return 0;
    }
    void* found[BOX_BLOCK_TABLES] = {};
    box_tables_of(boxes, entry, found);
    for (void* table : found)
        if (!table) return 0;
    bind_box_tables(fv(fighter), found);
    return 1;
}

// Side 0 starts at 0x200000 and side 1 at 0x380000. The last file offset, 0x167000, is below the
// step, so each file of side 0 begins before side 1's place.
int32_t fighter_place_distance(int side) {
    return PLACE_BASE + PLACE_STEP * (side & 1);
}

int fighter_file_number(int character, int part) {
    static int bad;
    if (character < 0 || character >= int(FIGHTER_CHARACTERS) || part < 0 || part >= int(FIGHTER_FILES)) {
        once(&bad, "a fighter number past the file table", character);
        return -1;
    }
    // The table has one block of 48 two-byte numbers for each part: character 5, part 2 is entry 5
    // + 96 = 101, at byte 202.
    uint16_t n;
    memcpy(&n, game_table_fighter_file_numbers() + 2 * (character + 48 * part), 2);
    return n;
}

// A part without a file number or a spot is skipped and the others are still loaded. Nothing is
// bound here.
void fighter_load_files_now(Fighter* fighter, int32_t character) {
    const int side = fighter_side_of(fighter);
    for (int part = 0; part < int(FIGHTER_FILES); ++part) {
        const int file = fighter_file_number(character, part);
        const FileSpot spot = file_spot(side, part);
        if (file >= 0 && spot.place) game_load_file(file, spot.place);
    }
}

void fighter_load_character_files(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int side = fighter_side_of(fighter);
    f->character = f->next_character;
    // The data place and the palette slot must be set before the binding at the end, which copies
    // the one into the sprite record and queues the palettes to the other.
    f->data_place = gmem_fighter_load_spot(side);
    f->fighter_mark = 255;
    f->graphics = graphics_of(fighter);
    f->palette_slot = int16_t(side ? 8 : 0);
    fighter_load_files_now(fighter, f->next_character);
    fighter_bind_loaded_data(fighter);
}

// Only queues the files, so binding has to wait until they have arrived. Flag 1 drops the side's
// distance and uses the bare file offsets, the same for both sides; otherwise part 1 of side 1
// goes to 0x380000 + 0x150000 = 0x4D0000.
void fighter_queue_character_files(Fighter* fighter, int32_t character, int32_t flag) {
    const int side = fighter_side_of(fighter);
    for (int part = 0; part < int(FIGHTER_FILES); ++part) {
        const int file = fighter_file_number(character, part);
        if (file < 0) continue;
        const int32_t distance =
            (flag == 1 ? 0 : fighter_place_distance(side)) + int32_t(fighter_file_offsets[part]);
        if (uint8_t* place = load_spot(distance)) game_queue_file(file, place);
    }
}

void fighter_copy_preloaded(Fighter* fighter) {
    const int32_t place = fighter_place_distance(fighter_side_of(fighter));
    for (uint32_t part = 0; part < FIGHTER_FILES; ++part)
        gmem_copy_spot_data(place + int32_t(fighter_file_offsets[part]), int32_t(fighter_file_offsets[part]));
}

// Turns a table of offsets from its own start into references, in place. The first entry does
// double duty: it is the offset of the first item and, as the items follow the table, also the
// table's length in bytes.
void fighter_relocate_table(uint8_t* table, uint32_t room) {
    static int bad_length, bad_entry;
    if (!table || room < 4) return;
    const uint32_t length = u32_at(table);
    if (length >= GREF_SPOT) return; // relocated already: its entries are references
    // A length of 12 means three entries; 10 is refused as no whole number of entries. A refused
    // table is left unchanged.
    if (length == 0 || length % 4 || length > room) {
        once(&bad_length, "a table length past its file", int(length));
        return;
    }
    const GameRef base = ref_of(table);
    if (!base) return;
    for (uint32_t i = 0; i < length / 4; ++i) {
        uint32_t entry = u32_at(table + 4 * i);
        // An offset outside the room becomes 0 instead of a reference to memory beyond the file.
        if (entry >= room) {
            once(&bad_entry, "a table entry past its file", int(entry));
            entry = 0;
        } else {
            entry += base;
        }
        memcpy(table + 4 * i, &entry, 4);
    }
}

void fighter_bind_loaded_data(Fighter* fighter) {
    static int bad_file, bad_palette;
    FighterView* f = fv(fighter);
    const int side = fighter_side_of(fighter);
    // Patches go in before any list is read, so a patched offset or colour counts in everything
    // bound below.
    apply_patches(fighter, f->next_character);
    apply_patches(fighter, f->next_character);
    // The record's slots: 0 to 3 are the tables of file 0, 4 is null, 5 to 7 are the starts of
    // files 1 to 3, and 8 to 15 are the computer tables of file 3. fighter_load_palette relies on
    // slot 2 and fighter_setup on slots 8 to 11.
    void** graphics = graphics_of(fighter);
    const FileSpot file0 = file_spot(side, 0), computer = file_spot(side, 3);
    for (uint32_t i = 0; i < 4; ++i)
        graphics[i] = listed(file0, i, &bad_file, "a graphics table outside its file");
    graphics[4] = nullptr;
    if (const uint8_t* palettes = static_cast<uint8_t*>(graphics[2])) {
        const uint64_t at =
            uint64_t(palettes - file0.place) + uint64_t(FIGHTER_PALETTE_BYTES) * f->colour_in_use;
        // The whole block of the chosen colour must lie in the file, not just its first byte;
        // otherwise no palette is queued.
        if (const uint8_t* colour = in_file(file0, at, FIGHTER_PALETTE_BYTES))
            fighters_hooks.scene_queue_palettes(reinterpret_cast<const uint16_t*>(colour), f->palette_slot,
                                                6);
        else
            once(&bad_palette, "a colour past the fighter's palettes", f->colour_in_use);
    }
    for (int part = 1; part < int(FIGHTER_FILES); ++part)
        graphics[4 + part] = file_spot(side, part).place;
    for (uint32_t i = 0; i < COMPUTER_TABLES; ++i)
        graphics[8 + i] = listed(computer, i, &bad_file, "a computer table outside its file");
    // Only the first two graphics tables hold offsets to turn into references, and this must be
    // done before fighter_sprite_bind receives them.
    for (int i = 0; i < 2; ++i) {
        uint8_t* table = static_cast<uint8_t*>(graphics[i]);
        if (table) fighter_relocate_table(table, uint32_t(file0.size - (table - file0.place)));
    }
    uint8_t* record = gmem_sprite3d_slots() + FIGHTER_SPRITE_SLOT_BYTES * side;
    FighterSprites* sprites = reinterpret_cast<FighterSprites*>(record);
    sprites->place = f->data_place;
    sprites->cache = gmem_side_tile_slots(side);
    fighter_sprite_bind(record, static_cast<uint8_t*>(graphics[0]), static_cast<uint8_t*>(graphics[1]));
}

// For these characters fighter_load_palette also queues the second half of the colour block, into
// the slot after the fighter's own.
int fighter_has_second_palette(int character) {
    switch (character) {
    case 8:
    case 17:
    case 31:
    case 39:
    case 42:
    case 43:
        return 1;
    default:
        return 0;
    }
}

// Needs the graphics pointers that fighter_bind_loaded_data filled; without a palette table it
// does nothing.
void fighter_load_palette(Fighter* fighter) {
    static int bad;
    FighterView* f = fv(fighter);
    const FileSpot file0 = file_spot(fighter_side_of(fighter), 0);
    const uint8_t* palettes = static_cast<uint8_t*>(graphics_of(fighter)[2]);
    // A pointer below the file's place would make the subtraction below wrap to a huge offset.
    if (!palettes || palettes < file0.place) return;
    const uint64_t at = uint64_t(palettes - file0.place) + uint64_t(FIGHTER_PALETTE_BYTES) * f->colour_in_use;
    const uint8_t* colour = in_file(file0, at, FIGHTER_PALETTE_BYTES);
    if (!colour) {
        once(&bad, "a colour past the fighter's palettes", f->colour_in_use);
        return;
    }
    fighters_hooks.scene_queue_palettes(reinterpret_cast<const uint16_t*>(colour), f->palette_slot, 1);
    if (fighter_has_second_palette(f->character))
        fighters_hooks.scene_queue_palettes(
            reinterpret_cast<const uint16_t*>(colour + FIGHTER_PALETTE_BYTES / 2), f->palette_slot + 1, 1);
}

void fighter_place_at_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The shift is done unsigned because the start can be negative: -100 becomes -6553600 in 16.16
    // form.
    f->x_fixed = int32_t(uint32_t(fighter_side_of(fighter) ? START_X : -START_X) << 16);
    f->depth_fixed = 0;
    f->floor_y = 0;
    f->y_fixed = 0;
}

void fighter_spawn(Fighter* fighter) {
    FighterView* f = fv(fighter);
    GameStateView* game = game_state_view();
    BattleView* battle = battle_view();
    const int side = fighter_side_of(fighter);
    f->y_fixed = int32_t(uint32_t(uint16_t(f->floor_y)) << 16);
    fighter_reset_action_state(fighter);
    f->collides = 1;
    // Levels (1, 7) are the intro, whose first step decides whether it is played or skipped.
    fighter_set_levels(fighter, 1, 7, 0, 0);
    // Must come before the health and the animation below: it computes max_health and binds the
    // animation banks.
    fighter_setup(fighter);
    matchobj_pick_play_group();
    fighter_place_at_start(fighter);
    reinterpret_cast<uint8_t*>(&battle->action_started)[side] = 0;
    reinterpret_cast<uint8_t*>(&battle->back_held_time)[side] = 0;
    // Three bytes for each side, so side 1 clears bytes 3 to 5 and leaves the other side's marks
    // alone.
    memset(reinterpret_cast<uint8_t*>(battle->side_marks) + 3 * side, 0, 3);
    for (int i = 0; i < 4; ++i)
        battle->side_round_times[4 * side + i] = uint16_t(game->round_time);
    f->dizzied = 0;
    f->combo_hits = 0;
    f->round_result = 0;
    const int won = won_last_round(fighter);
    // The winner of the last round goes on with the health carried over for it, anyone else starts
    // full. Team mode 1 overrides this with full health for both.
    f->health = won ? f->next_health : f->max_health;
    if (game->team_mode == 1) f->health = f->max_health;
    f->health_shown = f->health;
    // In versus the life setting replaces that health, except for a winner while single_rounds is
    // 0, who keeps what was carried over.
    if (game->play_mode == PLAY_VERSUS && !(won && game->single_rounds == 0)) {
        // The setting counts eighths, and the division comes first: a maximum of 1001 with a
        // setting of 6 gives 125 * 6 = 750.
        const int16_t life = int16_t(f->max_health / 8 * game->versus_life[side]);
        f->health = f->health_shown = f->refill_most_versus = life;
    }
    if (game->play_mode == PLAY_TRAINING) fighters_hooks.training_spawn_hook(fighter);
    anim_set_fighter(fighter, 0, 0);
    // Replaces the intro with standing. The second reset is needed because fighter_setup left
    // in_intro set.
    if (game->training_round_started) {
        f->y_fixed = int32_t(uint32_t(uint16_t(f->floor_y)) << 16);
        fighter_set_levels(fighter, 1, 0, 0, 0);
        fighter_reset_action_state(fighter);
        f->crouching = 0;
        anim_set_fighter(fighter, 0, 0);
    }
}

// The order matters in several places: the abilities come before the guard meter, max mode is
// cleared before the meter is filled, and the percentages are applied before max_health is stored.
// It needs files that are already bound.
void fighter_setup(Fighter* fighter) {
    FighterView* f = fv(fighter);
    GameStateView* game = game_state_view();
    const int side = fighter_side_of(fighter);
    const int c = character_of(fighter);
    // A character number past the tables gets null speed rows and zero limits instead of reading
    // beyond them.
    const int known = c < int(FIGHTER_CHARACTERS);
    f->groove_picked = f->team_groove;
    f->current_ratio_extra = f->next_ratio_extra;
    setup_tables(fighter);
    f->look_mark = known ? game_table_character_look_marks()[c] : 0;
    set_float3(f->scale, 1.0f);
    f->jump_speeds = known ? speed_row(game_table_character_jump_speeds(), c) : nullptr;
    f->walk_speeds = known ? speed_row(game_table_character_walk_speeds(), c) : nullptr;
    const uint8_t* moves = game_table_character_move_speeds();
    f->dash_speeds = known ? speed_row(moves, c) : nullptr;
    // One table holds three blocks of 48 pointers, for dash, roll and run: character 14 uses
    // entries 14, 62 and 110.
    f->roll_speeds = known ? speed_row(moves, 48 + c) : nullptr;
    f->run_speeds = known ? speed_row(moves, 96 + c) : nullptr;
    f->hit = nullptr;
    cpu_clear_choices(fighter);
    BattleView* battle = battle_view();
    battle->attack_record[side] = 0;
    reinterpret_cast<uint16_t*>(&battle->attack_record[2])[side] = 0;
    void** graphics = graphics_of(fighter);
    // Takes the first four computer tables from slots 8 to 11 of the graphics record.
    for (int i = 0; i < 4; ++i)
        f->computer_scripts[i] = graphics[8 + i];
    f->y_fixed = int32_t(uint32_t(uint16_t(f->floor_y)) << 16);
    fighter_reset_action_state(fighter);
    f->object_side = uint8_t(side);
    f->owner_side = uint8_t(side);
    // Side 0 stands on the left and gets 1 in both fields, side 1 gets 0, so the two start face to
    // face.
    f->opponent_on_right = f->faces_right = uint8_t(side ^ 1);
    f->armed = f->knockout_stage = f->attack_posture = 0;
    f->knockout_timer = 0;
    f->crouching = 0;
    f->thrown_turn = 0;
    f->attack_strength = f->attack_is_kick = 0;
    f->held_for_moves = 0;
    f->animation_number = 0;
    f->animation_bank = 0;
    f->guard_meter_mode_seen = 0;
    f->effect_turn = 0;
    f->draw_mark = 1;
    f->draw_mode = 9;
    set_float3(f->tint, 1.0f);
    const float rate = 1.0f;
    // The field receives the bits of the float 1.0, not the integer 1.
    memcpy(&f->animation_rate, &rate, 4);
    cmd_reset_inputs(fighter);
    f->dash_forward = f->dash_back = 0;
    f->jump_kind = 0;
    // A picked groove above 5 has no row, so the groove and abilities the fighter already had stay
    // in force, also for the meter choice below.
    if (f->groove_picked <= 5) {
        f->groove = f->groove_picked;
        const GrooveAbilities& g = groove_abilities[f->groove_picked];
        f->dash_type = g.dash_type;
        f->can_small_jump = g.can_small_jump;
        f->has_air_guard = g.has_air_guard;
        f->has_safe_fall = g.has_safe_fall;
        f->has_tactical_recovery = g.has_tactical_recovery;
        f->roll_type = g.roll_type;
        f->has_parry = g.has_parry;
        f->has_just_defend = g.has_just_defend;
        f->has_counter_attack = g.has_counter_attack;
        f->has_counter_movement = g.has_counter_movement;
        f->chain_ground = c == 14;
        f->chain_air = 0;
        f->can_special_cancel = f->can_super_cancel = 0;
    }
    const int won = won_last_round(fighter);
    // Grooves 3 and 5 keep their meter only after a win, except that groove 5 also keeps it when
    // bit 0 of the team mode is set. The others always carry it over.
    switch (f->groove) {
    case 3:
        f->meter = won ? f->meter_kept : 0;
        break;
    case 5:
        f->meter = (won || (game->team_mode & 1)) ? f->meter_kept : 0;
        break;
    default:
        f->meter = f->meter_kept;
        break;
    }
    // Cleared before any filling, because fill_meter reads it for groove 4.
    f->max_mode = 0;
    // Setting 1 fills the meter in any play mode; setting 2 does so only in training with the rule
    // switched on.
    if (game->meter_setting[side] == 1) {
        fill_meter(fighter, 0);
    } else if (game->meter_setting[side] == 2 && game->play_mode == PLAY_TRAINING &&
               (port_rules & RULE_TRAINING_METER_FILL)) {
        meter_cues_silent = 1;
        fill_meter(fighter, 1);
        meter_cues_silent = 0;
    }
    f->stun_effect = f->stun_effect_shown = 0;
    f->reversal = f->reversal_window = 0;
    if (game->mode_flags == MODE_FLAGS_DEMO) fill_meter(fighter, 1);
    // Has to follow the abilities, since the parry and the just defend decide the guard meter's
    // maximum.
    fighter_guard_meter_reset(fighter);
    // Set after the action reset above, which clears it.
    f->in_intro = 1;
    f->stun_limit = known ? game_table_character_stun_limits()[c] : 0;
    f->character_mark = known ? game_table_character_marks()[c] : 0;
    int16_t health = 0;
    if (known) memcpy(&health, game_table_character_health() + 2 * c, 2);
    int32_t max = health;
    // These cuts apply to human players only, so the computer keeps the table's full health for
    // the same characters.
    if (!f->computer) {
        if (c == 45) max = percent(max, 50);
        if (c == 46) max = percent(max, 60);
        if (c == 15 || c == 31) max = percent(max, 80);
    }
    // Works on the value already cut above, dropping the fraction each time. A human character 15
    // with 10000 in the table falls to 8000, and an extra of 3 then raises it to 11200. An extra
    // of 1 changes the health only in team mode 2.
    switch (f->current_ratio_extra) {
    case 0:
        max = percent(max, 80);
        break;
    case 1:
        if (game->team_mode == 2) max = percent(max, 80);
        break;
    case 2:
        max = percent(max, 117);
        break;
    case 3:
        max = percent(max, 140);
        break;
    default:
        break;
    }
    f->max_health = int16_t(max);
    // Thirty percent of the final maximum: 3360 for 11200.
    f->danger_health = int16_t(percent(f->max_health, 30));
    if (game->mode_flags == MODE_FLAGS_DEMO) f->health = f->danger_health;
    f->in_chain = 0;
    if (known) {
        // Four bytes for each character, two ground throws and then two air throws, punch before
        // kick.
        const uint8_t* throws = game_table_character_throws() + 4 * c;
        f->throw_punch = throws[0];
        f->throw_kick = throws[1];
        f->air_throw_punch = throws[2];
        f->air_throw_kick = throws[3];
    }
    f->impacts = 0;
    f->projectiles = 0;
    // The character's own set-up comes last, so it finds the common fields already filled.
    fighter_call_setup(fighter);
}
