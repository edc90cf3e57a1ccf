#pragma once
// The game's shared records: their layouts as C++ structs, their homes in GameMemory, the
// run-time table of their fields (for state by name) and the table of the game memory's named
// areas.
//
// The structs come from runtime/records.tsv (records_structs.h is made from it at build
// time; read the table for the fields). Every member is the field of the same name at the
// table's offset; a static_assert holds each record's size and each field's offset. Where the
// table names an element of an array of records ("element[2].timer" in Battle, "files[7].to"
// in FileQueue), the struct holds that array, so the table's name is also the C++ expression
// that reaches the field (battle->element[2].timer). Bytes that no field names are unnamed
// padding. Host pointers are 8-byte pointer members; Fixed16 positions, signed draw orders
// and float matrices are typed as such; other words are unsigned integers of the width their
// offset and size allow.
//
// The records live in GameMemory at the homes below, except MatchSetup and Audio, which state
// by name gathers from elsewhere on each use. Only the main thread (and the game's fiber)
// touches the records; the tables are constant and may be read from any thread.

#include <stddef.h>
#include <stdint.h>

#include "runtime/gmem.h"
#include "records_structs.h" // made from runtime/records.tsv by tools/gen_records.py
// The game code's further names of the same bytes: <Record>View and view(record), made from
// runtime/record_views.tsv (read it for the names and the kinds of record that use them).
#include "records_views.h"

// Block offsets of the records in GameMemory. A record that repeats has a stride (bytes from
// one to the next) and a count.
enum : uint32_t {
    OBJECT_HOME = 0x1D000, // the object pool
    OBJECT_STRIDE = 400,
    OBJECT_COUNT = 300,
    LAYER_OBJECTS_HOME = 0x3A4C0,
    SHOT_HOME = 0x3A588,
    SHOT_STRIDE = 496,
    SHOT_COUNT = 32,
    FIGHTER_HOME = 0x3E3B0, // player 1, then player 2
    FIGHTER_STRIDE = 0x6B0,
    FIGHTER_COUNT = 2,
    PAD_PORT_HOME = 0xDB008,
    PAD_PORT_STRIDE = 4,
    PAD_PORT_COUNT = 4,
    SETTINGS_HOME = 0xDB018, // its last 4 bytes are the first 4 of the training area (0xDB098)
    PAD_HOME = 0xE027C,
    PAD_STRIDE = 20,
    PAD_COUNT = 8,
    GAME_STATE_HOME = 0xE0320,
    STAGE_SCREEN_HOME = 0xE0848,
    FILE_QUEUE_HOME = 0x171378,
    BATTLE_HOME = 0x17A058,
    SOUND_STATE_HOME = 0x17C4C8,
    RANDOM_STATE_HOME = 0x17C5A0,
};

static_assert(OBJECT_STRIDE == sizeof(Object) && sizeof(ObjectAwards) == sizeof(Object), "Object");
static_assert(SHOT_STRIDE == sizeof(Shot), "Shot");
static_assert(FIGHTER_STRIDE == sizeof(Fighter), "Fighter");
static_assert(PAD_PORT_STRIDE == sizeof(PadPort), "PadPort");
static_assert(PAD_STRIDE == sizeof(Pad), "Pad");
static_assert(OBJECT_HOME % alignof(Object) == 0 && SHOT_HOME % alignof(Shot) == 0 &&
                  FIGHTER_HOME % alignof(Fighter) == 0 && PAD_PORT_HOME % alignof(PadPort) == 0 &&
                  SETTINGS_HOME % alignof(Settings) == 0 && PAD_HOME % alignof(Pad) == 0 &&
                  GAME_STATE_HOME % alignof(GameState) == 0 &&
                  STAGE_SCREEN_HOME % alignof(StageScreen) == 0 &&
                  LAYER_OBJECTS_HOME % alignof(LayerObjects) == 0 &&
                  FILE_QUEUE_HOME % alignof(FileQueue) == 0 && BATTLE_HOME % alignof(Battle) == 0 &&
                  SOUND_STATE_HOME % alignof(SoundState) == 0 &&
                  RANDOM_STATE_HOME % alignof(RandomState) == 0,
              "every record's home suits its alignment");

// Kinds of a field, as state by name treats its bytes.
enum : int8_t {
    RECORD_FIELD_BYTES = -1,   // plain bytes
    RECORD_FIELD_MIXED = 0,    // any aligned word may hold a host pointer or a game reference
    RECORD_FIELD_POINTERS = 2, // an array of 8-byte host pointers
};

// One field of a record. name is the table's name (at most 63 characters; array elements as
// "files[3].to"); offset and size are in bytes.
struct RecordField {
    const char* name;
    uint16_t offset;
    uint16_t size;
    int8_t kind;
};

// The fields of one record, by offset (the larger first where two begin together). The
// fields never overlap; bytes between them belong to no field.
struct RecordFieldTable {
    const char* record; // the struct's name: "Fighter", "Shot", "ObjectAwards", ...
    uint32_t size;      // the record's bytes
    const RecordField* fields;
    uint32_t count;
};

// Indexed by RecordId. ObjectAwards is the layout of an Object whose routine word is 4.
extern const RecordFieldTable records_field_tables[RECORD_COUNT];

// One named area of GameMemory: [offset, offset + size) in block offsets.
struct MemoryArea {
    const char* name; // at most 63 characters, letters, digits and "_"
    uint32_t offset;
    uint32_t size;
};

enum : uint32_t { MEMORY_AREA_COUNT = 415 };

// The named areas, sorted by offset; areas never overlap, and bytes between them belong to
// no area.
struct MemoryAreaTable {
    const MemoryArea* rows;
    uint32_t count;
};

extern const MemoryAreaTable records_memory_areas;
