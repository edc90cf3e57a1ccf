#pragma once
// The fighter-data builder: the four files of a fighter, made in code, so that the tests of the
// engine and of every fighter module build their fighters here and never poke records by hand.
// The files go into a KitDisc (with their file-table rows and the fighter_file_numbers entries)
// for the real loader, or straight into a side's place as if loaded; the real binding, the
// relocation and the patch list then run on them.
//
//   KitFighter f = kit_fighter_standard(6);   // fighter 6 with the animations the engine starts
//   f.banks[0][20].frames[2].attack = 1;      // ... changed where a test needs it
//   kit_put_fighter(disc, f);                 // its files on the disc, found by its number
//   kit_set_character(6, KitCharacter{});     // its per-character table entries
//
// Layout of the files (offsets from each file's start, all little-endian):
//   file 0 (the side's place): four u32 offsets (tiles, models, palettes, a fourth table),
//     then the tile table and the model table (each u32 offsets from the table's own start,
//     the first one the table's length), the packed tiles, the sprite models, the palettes
//     (192 bytes a colour) and the fourth table's bytes;
//   file 1 (+0x150000): u32 offsets of the bank table (word 0), the boxed animations' table
//     (word 2) and the object animations' table (word 3); the bank table (u32 offsets of each
//     bank's animation table); the animation tables (u32 offsets of each animation's first
//     frame); the 20-byte frames, a looping animation's last frame followed by the u32 offset
//     of the frame it goes on with;
//   file 2 (+0x15A000): u32 offsets of the move table, the hurt-box sets and the list of the
//     five box tables (three hurt-box tables, the body boxes, the hit data), zero words, at
//     +0x1C the box-set table (u32 offsets of arrays of 12-byte BoxSet rows) and, with
//     second_hits, at +0x20 a second list of the five tables;
//   file 3 (+0x167000): eight u32 offsets, then the computer player's eight tables (the
//     computer-script assembler, game/testkit/kit_cpu.h, makes them from a listing).
#include "game/testkit/kit.h"
#include <array>
#include <initializer_list>
#include <stdint.h>
#include <vector>

// A 20-byte animation frame. The builder sets flag 0x80 on a looping animation's last frame and
// 0x40 on the last frame of one that ends.
struct KitFrame {
    uint8_t duration = 4;
    uint8_t flags = 0;
    uint8_t mark = 0; // Fighter.frame_mark: a nudge or a trigger
    uint8_t cue = 0;
    uint16_t model = 0;
    int16_t sound = -1;
    uint8_t hurt_set = 0;             // row of the hurt-box sets
    uint8_t attack = 0;               // row of the hit data; 0 does not attack
    uint8_t move = 0;                 // row of the move table
    int8_t foot = 0;                  // the landing test's foot offset
    std::array<uint8_t, 8> tail = {}; // bytes 12-19: catch kind, the part animations
};

struct KitAnimation {
    std::vector<KitFrame> frames;
    int loop_to = -1; // the frame a loop goes on with; -1: the animation ends
};

// A sprite tile: cells of 8 x 8 4-bit pixels, l across and h down, with the mirroring sizes.
struct KitTile {
    uint8_t width = 1, height = 1; // for mirroring, in 8-pixel cells
    uint8_t across = 1, down = 1;
    std::vector<uint8_t> pixels; // across x down x 32 bytes; empty: a pattern of the tile's number
};
struct KitPiece {
    int16_t x_step = 0, y_step = 0;
    int16_t flags = 0; // bit 15 mirror x, bit 14 mirror y, bits 4 and up a palette offset
    int16_t tile = 0;
};

struct KitBox {
    int16_t dx = 0, dy = 0, half_width = 0, half_height = 0;
};
struct KitHurtSet {
    uint8_t hurt[3] = {0, 0, 0}; // rows of the three hurt-box tables, 0 absent
    uint8_t body = 0;            // row of the body boxes for pushing
    uint8_t throwable = 0;       // row of the body boxes for throws
};
// A 32-byte hit data row.
struct KitHit {
    int16_t dx = 0, dy = 0, half_width = 0, half_height = 0;
    uint8_t damage = 0, stun_class = 0, air_reaction = 0;
    int8_t hit_facing = 0;
    uint8_t stun_points = 0;
    int8_t reaction = 0;
    uint8_t hit_id = 0, hit_sound = 255;
    int8_t freeze_row = -1, meter = 0;
    uint8_t chip = 0, attack_class = 0;
    int8_t spark = -1;
    uint8_t guard_flags = 0, byte22 = 0, no_safe_fall = 0, no_air_guard = 0, juggle_free = 0,
            guard_damage = 0;
    int8_t shake = -1;
    uint8_t tail[4] = {0, 0, 0, 0}; // bytes 28-31 (byte 30: 1 lets the attack be cancelled)
};
static_assert(sizeof(KitHit) == 32, "KitHit");

struct KitFighter {
    int character = 0;
    std::vector<std::vector<KitAnimation>> banks; // bank, then animation number
    // The object animations (the part objects' table, 8-byte frames: duration, flags, mark,
    // cue and model of each KitFrame), by number.
    std::vector<KitAnimation> object_animations;
    // The boxed animations (the shots' table: 20-byte frames with the hurt-box row), by number.
    std::vector<KitAnimation> boxed_animations;
    std::vector<KitTile> tiles;                // by tile number
    std::vector<std::vector<KitPiece>> models; // by model number (at least one piece each)
    int colours = 2;                           // palettes: 192 bytes a colour
    std::vector<uint8_t> palettes;             // empty: a pattern; else colours x 192 bytes
    // The per-character speed rows (Fixed16; the engine negates x for a fighter facing right):
    // the walk (forward, back), the jump rows (straight up, forward, back: speed x, speed y,
    // accel x, accel y), and dash, roll and run rows of four. They go into file 0's fourth
    // table, which kit_point_speeds names in the per-character speed tables.
    int32_t walk[2] = {-0x20000, 0x18000};
    int32_t jump[3][4] = {
        {0, 0x40000, 0, -0x3000}, {-0x20000, 0x40000, 0, -0x3000}, {0x18000, 0x40000, 0, -0x3000}};
    // The dash rows (forward, back) and the run's speed are given for facing right (the engine
    // negates x for a fighter facing left); the roll's entries (forward, back) for facing left.
    int32_t dash[2][4] = {{0x30000, 0x20000, 0, -0x4000}, {-0x28000, 0x18000, 0, -0x4000}};
    int32_t roll[4] = {-0x30000, 0x30000, 0, 0};
    int32_t run[4] = {0x40000, 0, 0, 0};
    std::vector<uint8_t> fourth_table; // bytes after the speed rows
    std::vector<std::array<uint8_t, 4>> moves = {{0, 0, 0, 0}};
    std::vector<KitHurtSet> hurt_sets; // row 0 is the frames' default
    std::vector<KitBox> hurt_boxes[3]; // row 0 unused (index 0 is "absent")
    std::vector<KitBox> body_boxes;    // row 0 unused
    std::vector<KitHit> hits;          // row 0 unused (frames that do not attack)
    int box_sets = 1;                  // box-set numbers, each of box_set_rows rows over the above
    int box_set_rows = 1;
    // A second list of the five box tables (the same hurt boxes and body boxes, these hits),
    // named by a ninth header word of file 2 (at +0x20); empty: file 2 has none.
    std::vector<KitHit> second_hits;
    // The throw-position rows by victim fighter number (0-47), each row chosen by byte 16 of the
    // thrower's frame: dx (i16), dy (i16), facing, in front, the victim's frame, turn. At +0x10
    // of file 2 the offset of the table of 48 offsets (0 for a victim without rows).
    std::vector<std::vector<std::array<uint8_t, 8>>> throw_positions;
    std::vector<std::vector<uint8_t>> computer =
        std::vector<std::vector<uint8_t>>(8, std::vector<uint8_t>(4, 0));
};

// A fighter with what the engine starts: bank 0 of 80 animations (each two frames of 4 that
// loop, model = animation number, hurt set 0), bank 1 of one animation of 8 frames that ends,
// bank 3 of the 30 normal attacks (six frames of 4 that end, hit data row 1 on frames 2 and 3,
// model 40 + number); one 2 x 2 tile a model of one piece; a standing body box and one hurt
// box; one hit data row; the speeds above.
KitFighter kit_fighter_standard(int character);

// count animations of frames frames of duration each, that end; each frame's model is
// first_model plus the animation's number (first_model below 0: model 0), and frame cue_frame
// of each (below 0: none) carries cue 1. The banks and object tables of a module's test fighter:
//   k.banks[2] = kit_animations(38, 3, 2, 200, 1);
std::vector<KitAnimation> kit_animations(int count, int frames, int duration = 4, int first_model = -1,
                                         int cue_frame = -1);

// The four files.
std::vector<std::vector<uint8_t>> kit_fighter_files(const KitFighter& fighter);
// Sprite tile packing as the unpacker reads it (flag bytes before every eight items, highest
// bit first; 0 a literal, 1 a code byte: 2 + (c & 15) bytes from (c >> 4) + 1 back).
std::vector<uint8_t> kit_pack_sprite(const std::vector<uint8_t>& raw);
// A tile's bytes as the file holds them (its four size bytes, then the packed pixels).
std::vector<uint8_t> kit_tile_bytes(const KitTile& tile, int number);
// The unpacked pixels of a tile (its pattern when it has none).
std::vector<uint8_t> kit_tile_pixels(const KitTile& tile, int number);

// The file-table row of part i (0-3) of fighter c, as kit_put_fighter uses it.
int kit_fighter_file_row(int character, int part);
// The fighter's files in the folder with their rows, and its fighter_file_numbers entries.
void kit_put_fighter(KitDisc& disc, const KitFighter& fighter);
// Every fighter an arcade route can bring (the image's route characters, its route bosses and
// its final bosses) and the players' own, each the standard builder fighter on the disc with its
// per-character entries (KitCharacter{}). Each fighter is put once.
void kit_put_route_fighters(KitDisc& disc, std::initializer_list<int> players);
// The files straight into a side's place, as if the loader had read them (1 when they fit).
int kit_put_fighter_loaded(int side, const KitFighter& fighter);

// A side's fighter made without a disc: its files put in place as if loaded, then the engine's
// own load (fighter_load_character_files, its disc reads left out) binds them; its character
// table entries set; spawned when spawn is 1. The records must be reset (obj_fighter_reset).
void kit_load_fighter(int side, const KitFighter& fighter, int spawn = 1);

// The per-character speed tables of the fighter's number pointed at its speed rows in a side's
// place (where its file 0 lies, or will lie once loaded).
void kit_point_speeds(int side, const KitFighter& fighter);

// A fighter's entries in the per-character tables the set-up reads.
struct KitCharacter {
    int16_t health = 12000;
    uint8_t look_mark = 0, mark = 0, stun_limit = 40;
    uint8_t throws[4] = {0, 0, 0, 0};
};
void kit_set_character(int character, const KitCharacter& values);
