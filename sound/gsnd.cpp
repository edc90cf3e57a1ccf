// The game's sound interface: command builders, request chains, pan and level, bank loading by
// kind, music and its fades, and the boot.
#include "sound/gsnd.h"
#include "runtime/gmem_ref.h"
#include "runtime/files.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/log.h"
#include "base/run_words.h"
#include "sound/gsnd_internal.h"
#include "sound/snd_glue.h"
#include "sound/snd_image.h"
#include <string.h>

namespace {

// How a builder adds the value to the word, in bits 16-22 (16-19 for the nibbles).
enum Encoding : uint8_t { PLAIN, CENTRED, NIBBLE, NIBBLE_LESS_ONE, NO_VALUE };

// Pairs a command code with the way its value is packed. The tables of these also serve as the
// lists of codes the two builders accept, so a new code needs a row before it can be sent.
struct CodeEncoding {
    uint32_t code;
    Encoding encoding;
};

// Codes gsnd_command accepts when bits 8-15 are set; one that is absent is refused with -2 and
// nothing is queued. Words with those bits clear, such as STOP_PORT, skip this table.
const CodeEncoding PORT_CODES[] = {
    {0x1A0, PLAIN},
    {0x4A0, PLAIN},
    {0x9A0, PLAIN},
    {0xAA0, PLAIN},
    {0x10A0, PLAIN},
    {0x19A0, PLAIN},
    {0x1CA0, PLAIN},
    {0x5A0, CENTRED},
    {0x6A0, CENTRED},
    {0x7A0, CENTRED},
    {0x11A0, CENTRED},
    {0x2A0, NO_VALUE},
    {0x3A0, NO_VALUE},
    {0x1BA0, NIBBLE},
    {0x28A0, NIBBLE_LESS_ONE},
    {0x29A0, NIBBLE_LESS_ONE},
    {0x30A0, NIBBLE_LESS_ONE},
};

// Codes gsnd_channel_command accepts. The low nibble of each is 0, because the builder adds the
// channel there.
const CodeEncoding CHANNEL_CODES[] = {
    {0x2AB0, CENTRED}, {0xAB0, CENTRED}, {0x1B0, PLAIN},     {0x2B0, PLAIN},     {0x7B0, PLAIN},
    {0x27B0, PLAIN},   {0x40B0, PLAIN},  {0x41B0, PLAIN},    {0xCB0, NIBBLE},    {0xDB0, NIBBLE},
    {0x2CB0, NIBBLE},  {0x2DB0, NIBBLE}, {0x78B0, NO_VALUE}, {0x7BB0, NO_VALUE},
};

// Control codes of the channel builder that the request chains send.
constexpr uint32_t CHANNEL_VOLUME = 0x7B0, CHANNEL_PAN = 0xAB0, PORT_LEVEL = 0x27B0, PORT_PAN = 0x2AB0;
// Channels are counted from 1, so 16 goes into the word as nibble 15.
constexpr int LEVEL_CHANNEL = 16;

// Whole words with their value already in bits 16-23. Bits 8-15 are 0, so gsnd_command would send
// them without a table lookup and adds just the port.
constexpr uint32_t STOP_ALL_1 = 0x000100A0, STOP_ALL_3 = 0x000300A0, STOP_PORT = 0x001100A0;
constexpr uint32_t OUTPUT_STEREO = 0x000800A0, OUTPUT_MONO = 0x000900A0;
constexpr uint32_t MUSIC_RECORD = 0x18A2; // block offset of the library's music record
// request_pause treats this like handle 0: no record, so no request is sent.
constexpr uint32_t NO_HANDLE = 0xFFFFFFFF;

// Stages 0 to 9 use files 564 to 573 and stage 10 shares 573, since the fighters' files begin at
// 574, one per character.
constexpr int COMMON_FILE = 556, FIRST_STAGE_FILE = 564, LAST_STAGE = 10, FIRST_FIGHTER_FILE = 574;
constexpr int FIGHTERS = 48, SCENE_BANKS = 4;
// The select, scene and first fighter's banks all take SCENE_PORT, so loading one of them replaces
// another.
constexpr int STAGE_PORT = 2, SCENE_PORT = 3, SECOND_FIGHTER_PORT = 4, COMMON_PORT = 1;
constexpr int MUSIC = 2; // the music's place among SoundState's four levels
// A size in bytes, counted from fade_step in the stage port's record; it has to follow that
// record's layout.
constexpr uint32_t STAGE_FADE_FIELDS = 10;
// Names lie in rows of 20 bytes, of which the first 16 are copied.
constexpr uint32_t MUSIC_NAME_ROW = 20, MUSIC_NAME_CHARS = 16;

// Values are masked, not clamped, so one out of range wraps: PLAIN 128 becomes 0. CENTRED takes 64
// as the middle: 64 gives 0, 127 gives 63 and 0 gives 64, which is -64 in seven bits.
// NIBBLE_LESS_ONE maps 1-16 to 0-15.
uint32_t add_value(Encoding encoding, int value) {
    switch (encoding) {
    case PLAIN:
        return uint32_t(value & 0x7F) << 16;
    case CENTRED:
        return uint32_t((value - 64) & 0x7F) << 16;
    case NIBBLE:
        return uint32_t(value & 0xF) << 16;
    case NIBBLE_LESS_ONE:
        return uint32_t((value - 1) & 0xF) << 16;
    case NO_VALUE:
        break;
    }
    return 0;
}

template <size_t N> const CodeEncoding* find_code(const CodeEncoding (&codes)[N], uint32_t code) {
    for (const CodeEncoding& entry : codes)
        if (entry.code == code) return &entry;
    return nullptr;
}

// The range check matters for ports cut from a kind's nibble, which can be as high as 15. Callers
// that pass a fixed port use the result without testing it.
SoundPortRecord* port_record(int port) {
    if (port < 0 || port >= int(GSND_PORTS)) return nullptr;
    return reinterpret_cast<SoundPortRecord*>(gmem_sound_requests()) + port;
}

SoundState* sound_state(void) {
    return reinterpret_cast<SoundState*>(gmem_sound_state());
}

const Settings* settings(void) {
    return reinterpret_cast<const Settings*>(gmem_settings());
}

int effects_on(void) {
    return settings()->sound_effects != 0;
}

// The handle is copied as four bytes, so its place in game memory needs no particular alignment.
uint32_t music_handle(void) {
    uint32_t handle;
    memcpy(&handle, gmem_sound_handle(), 4);
    return handle;
}

void set_music_handle(uint32_t handle) {
    memcpy(gmem_sound_handle(), &handle, 4);
}

// A request table: its entries as the static tables hold them, no more than fit in the table.
struct RequestTable {
    const uint8_t* bytes;
    uint32_t count;
};

// The count comes from the bytes left in the static data after the table, so a walk cannot read
// beyond them. A null table gives 0 entries, and walk_chain then never touches the pointer. The
// count stays 64-bit until it is capped, so the narrowing loses nothing.
RequestTable request_table(const uint8_t* table, uint32_t most) {
    uint64_t count = table ? gsnd_table_bytes_from(table) / sizeof(SoundRequestEntry) : 0;
    if (count > most) count = most;
    return {table, uint32_t(count)};
}

RequestTable common_table(void) {
    return request_table(game_table_system_sound_table(), GSND_COMMON_ENTRIES);
}

// The table of a kind: the common table when its low nibble is 1, else the table of the port
// in its high nibble (none for a port without a record).
RequestTable table_of_kind(int kind) {
    // For example kind 0x34 takes the table of port 3, while its low nibble, 4, names the port
    // whose fade record gsnd_request resets.
    if ((kind & 0xF) == 1) return common_table();
    const SoundPortRecord* record = port_record((kind >> 4) & 0xF);
    return record ? request_table(record->table, UINT32_MAX) : RequestTable{nullptr, 0};
}

// Calls body for each entry of the chain from entry number. A chain ends at GSND_CHAIN_END, at
// a number past its table, or after as many entries as the table holds (a chain that comes
// back on itself).
template <typename Body> void walk_chain(RequestTable table, int number, Body body) {
    // A negative number must be dropped before the cast, which would turn it into a huge index.
    if (number < 0) return;
    uint32_t i = uint32_t(number);
    // The step limit ends loops: in a table of 3 entries where 0 leads to 1 and 1 back to 0, body
    // runs for 0, 1, 0 and the walk stops.
    for (uint32_t steps = 0; i != GSND_CHAIN_END && i < table.count && steps < table.count; ++steps) {
        SoundRequestEntry entry;
        // Copied out because a table is plain bytes and may not be aligned for the entry type.
        memcpy(&entry, table.bytes + sizeof entry * i, sizeof entry);
        body(entry);
        i = entry.next;
    }
}

// The mask keeps the index inside 16 pans, so 16 would wrap to 0, the other end of the row.
// pan_from_float clamps its result to 0-15 for that reason.
int sound_pan(int index) {
    return gsnd_table_s8(game_table_sound_pans(), uint32_t(index) & 0xF);
}

// Seven bits, so a level of 128 reads the row of 0.
int sound_level(int index) {
    return gsnd_table_u8(game_table_sound_levels(), uint32_t(index) & 0x7F);
}

int music_volume(int level) {
    return gsnd_table_s16(game_table_music_volumes(), uint32_t(level) & 0x7F);
}

int fighter_x(const Fighter* fighter) {
    return view(fighter)->x;
}

// An Object's whole x (the high half of its 16.16 place) and its side byte.
int object_whole_x(const Object* object) {
    return view(object)->whole_x;
}

int object_side(const Object* object) {
    return view(object)->side;
}

// Uses the whole part of x only; gsnd_object_pan takes the float x with its fraction.
int object_whole_pan(const Object* object) {
    return gsnd_pan_from_x(int16_t(object_whole_x(object)));
}

int pan_from_float(float x) {
    float camera_x = gsnd_float_at(gmem_camera());
    float v = x - camera_x * 384.0f / 640.0f + 192.0f;
    int16_t place = int16_t(gsnd_truncate(v));
    if (place < 0) place = 0;
    if (place > 383) place = 383;
    return place / 24;
}

// The music fields of SoundState.
float music_level(void) {
    return gsnd_float_at(&sound_state()->levels[MUSIC]);
}
void set_music_level(float level) {
    gsnd_set_float_at(&sound_state()->levels[MUSIC], level);
}
float music_step(void) {
    return gsnd_float_at(&sound_state()->per_frame[MUSIC]);
}
void set_music_step(float step) {
    gsnd_set_float_at(&sound_state()->per_frame[MUSIC], step);
}

// The pause request, sent only once the library has a music record.
void request_pause(int flag) {
    uint32_t handle = music_handle();
    if (handle != 0 && handle != NO_HANDLE) snd_music_pause_request(handle, flag);
}

// One fade step of a level against its ceiling: the stepped level, the step kept or, when it
// ran past 0 or the ceiling, cleared.
float fade_stepped(float level, float* step, int ceiling) {
    // The caller owns the step and must store it back, as a cleared step is what ends the fade.
    float x = level + *step;
    if (x < 0.0f) {
        x = 0.0f;
        *step = 0.0f;
    }
    // Compares whole levels, so a fraction above the ceiling passes: with ceiling 100, level 99.5
    // and step 1 the result is 100.5 and the step is kept; the next call reaches 101.5, returns
    // 100 and clears it.
    if (uint8_t(gsnd_truncate(x)) > ceiling) {
        x = float(ceiling);
        *step = 0.0f;
    }
    return x;
}

void port_fade_step(int port) {
    SoundPortRecord* record = port_record(port);
    float step = record->fade_step;
    float x = fade_stepped(record->level, &step, record->ceiling);
    record->fade_step = step;
    int level = gsnd_truncate(x);
    if (level != record->level_sent) gsnd_channel_command(port, LEVEL_CHANNEL, CHANNEL_VOLUME, level & 0x7F);
}

// Loads a bank's file into a sound load spot and has it built on a port, which keeps the file,
// the bank handle and the request table.
void load_bank(int file, int spot, int port, const uint8_t* table) {
    uint8_t* place = gmem_sound_spot(spot);
    // The file has to be in the spot before snd_bank_loaded is given that memory to build from.
    game_load_file(file, place);
    SoundPortRecord* record = port_record(port);
    record->bank = uint8_t(snd_bank_loaded(place, port));
    record->file = uint32_t(file);
    record->table = table;
    // Requests are dropped while this flag is set, so loading a bank is what lets sounds through
    // again.
    sound_state()->silent = 0;
}

// Counts down and includes both ends: (4, 2) releases 4, 3, then 2.
void release_ports(int from, int to) {
    for (int port = from; port >= to; --port)
        snd_release_port_request(port);
}

int file_number(const uint8_t* table, int i) {
    return gsnd_table_s16(table, uint32_t(i));
}

// Releases the second fighter's port too, though only SCENE_PORT gets a new bank here.
void load_scene_port_bank(const uint8_t* file_table, int i, const uint8_t* table) {
    release_ports(SECOND_FIGHTER_PORT, SCENE_PORT);
    load_bank(file_number(file_table, i), 0, SCENE_PORT, table);
}

// The current stage (the low byte of the stage number, signed), or -1 past stage 10.
int current_stage(void) {
    // Read as a signed byte, so 255 counts as -1 and is rejected like a stage past 10.
    int stage = int8_t(gmem_stage_number()[0]);
    return stage >= 0 && stage <= LAST_STAGE ? stage : -1;
}

// Stage 10 gives 564 + 9 = 573, the file of stage 9; without this it would name the first
// fighter's file.
int stage_file(int stage) {
    return FIRST_STAGE_FILE + (stage == LAST_STAGE ? LAST_STAGE - 1 : stage);
}

} // namespace

// Builds the word as code, port in bits 24-27 and packed value, then queues it: port 3, code
// 0x7A0, value 64 gives 0x030007A0. Returns 0 when queued and -2 for an unknown code.
int gsnd_command(int port, uint32_t code, int value) {
    uint32_t word = code + (uint32_t(port & 0xF) << 24);
    // With bits 8-15 clear the code is already a full command and value is ignored.
    if ((code & 0xFF00) != 0) {
        const CodeEncoding* entry = find_code(PORT_CODES, code);
        if (!entry) return -2;
        word += add_value(entry->encoding, value);
    }
    snd_queue_message(word);
    return 0;
}

// Like gsnd_command, but the channel, counted from 1, fills the low nibble and every code must be
// in the table. Port 3, channel 5, code 0x7B0 and value 90 give 0x035A07B4.
int gsnd_channel_command(int port, int channel, uint32_t code, int value) {
    const CodeEncoding* entry = find_code(CHANNEL_CODES, code);
    if (!entry) return -2;
    uint32_t word = code + (uint32_t(port & 0xF) << 24) + uint32_t((channel - 1) & 0xF);
    snd_queue_message(word + add_value(entry->encoding, value));
    return 0;
}

// Plays a chain of entries. The high nibble of kind is the port that gets pan and level; the low
// nibble selects the fade record to reset, and 1 there also selects the common table. Nothing is
// sent while the silent flag is set or for a number past the last request.
void gsnd_request(int kind, int number, int pan, int side) {
    if (sound_state()->silent || number > int(GSND_LAST_REQUEST)) return;
    int table_port = (kind >> 4) & 0xF;
    SoundPortRecord* fade = port_record(kind & 0xF);
    walk_chain(table_of_kind(kind), number, [&](const SoundRequestEntry& entry) {
        // An entry without a pan leaves the channel's pan as it was, which is why gsnd_menu_sound
        // centres such channels first.
        if (entry.pan != GSND_NO_PAN)
            gsnd_channel_command(table_port, entry.channel, PORT_PAN,
                                 sound_pan(entry.pan == GSND_CALLER_PAN ? pan : entry.pan));
        int level = entry.level == GSND_DEFAULT_LEVEL ? gsnd_table_u8(game_table_sound_default_level(), 0)
                                                      : sound_level(entry.level);
        // Pan and level are queued ahead of the entry's own word, so they precede the sound they
        // apply to.
        gsnd_channel_command(table_port, LEVEL_CHANNEL, PORT_LEVEL, level);
        // The record takes the value read back from the table's port as level and ceiling, and its
        // step is cleared so that an earlier fade does not carry on into this sound.
        if (fade) {
            int value = gsnd_read_port_value(table_port, SND_PORT_LEVEL);
            fade->level_sent = uint8_t(value);
            fade->ceiling = uint8_t(value);
            fade->level = float(value);
            fade->fade_step = 0.0f;
        }
        // Side 1 raises the low byte by one. Status 0x90, side 1, group 2 and number 5 give
        // 0x00050291. Unlike the builders, this adds no port.
        snd_queue_message(uint32_t(entry.status + side) + (uint32_t(entry.group) << 8) +
                          (uint32_t(entry.number) << 16));
    });
}

// Changes the volume on the channels a chain uses, without starting its sounds or touching the
// fade record. The commands go to the port in the low nibble of kind, not the high one.
void gsnd_request_level(int kind, int number, int level) {
    if (sound_state()->silent || number > int(GSND_LAST_LEVEL_REQUEST)) return;
    walk_chain(table_of_kind(kind), number, [&](const SoundRequestEntry& entry) {
        gsnd_channel_command(kind & 0xF, entry.channel, CHANNEL_VOLUME, sound_level(level));
    });
}

int gsnd_pan_from_x(int16_t x) {
    return pan_from_float(float(x));
}

int gsnd_fighter_pan(const Fighter* fighter) {
    return gsnd_pan_from_x(int16_t(fighter_x(fighter)));
}

int gsnd_object_pan(const Object* object) {
    return pan_from_float(gsnd_float_at(&object->x));
}

uint32_t snd_game_music_handle(void) {
    return gmem_ref_of_plain(gmem_base() + MUSIC_RECORD);
}

// When both fighters are the same character only one voice bank is loaded, on SCENE_PORT, so side
// 1 uses that port too. The low nibble stays side + 3, keeping a fade record per side: side 1
// gives 0x34 for equal characters and 0x44 otherwise.
void gsnd_fighter_sound(const Fighter* fighter, int n) {
    if (!effects_on()) return;
    int side = fighter->side;
    int table_port =
        side == 0 || reinterpret_cast<const Fighter*>(gmem_fighter(0))->character == fighter->character
            ? SCENE_PORT
            : SECOND_FIGHTER_PORT;
    gsnd_request((table_port << 4) | (side + 3), n, gsnd_fighter_pan(fighter), side);
}

void gsnd_fighter_common_sound(const Fighter* fighter, int n) {
    if (!effects_on()) return;
    gsnd_request(GSND_KIND_COMMON, n, gsnd_fighter_pan(fighter), fighter->side);
}

void gsnd_common_sound(int n, int pan) {
    if (effects_on()) gsnd_request(GSND_KIND_COMMON, n, pan, 0);
}

void gsnd_scene_sound(int n, int pan) {
    if (effects_on()) gsnd_request(GSND_KIND_SCENE, n, pan, 0);
}

void gsnd_stage_sound(int n) {
    if (effects_on()) gsnd_request(GSND_KIND_STAGE, n, 0, 0);
}

// With bit 0x2 of port_rules clear, pan index 0 is passed whatever the object's place. It affects
// only entries that ask for the caller's pan.
void gsnd_stage_object_sound(const Object* object, int n) {
    if (!effects_on()) return;
    gsnd_request(GSND_KIND_STAGE, n, (port_rules & 0x2) ? gsnd_object_pan(object) : 0, 0);
}

void gsnd_scene_sound_level(int n, int level) {
    if (effects_on()) gsnd_request_level(GSND_KIND_SCENE, n, level);
}

void gsnd_stage_sound_level(int n, int level) {
    if (effects_on()) gsnd_request_level(GSND_KIND_STAGE, n, level);
}

// Moves the pan of the chain's channels without starting anything. Entries with no pan of their
// own are skipped.
void gsnd_stage_sound_pan(int n, int pan) {
    if (!effects_on() || sound_state()->silent || n > int(GSND_LAST_LEVEL_REQUEST)) return;
    walk_chain(table_of_kind(GSND_KIND_STAGE), n, [&](const SoundRequestEntry& entry) {
        if (entry.pan == GSND_NO_PAN) return;
        gsnd_channel_command(STAGE_PORT, entry.channel, CHANNEL_PAN,
                             sound_pan(entry.pan == GSND_CALLER_PAN ? pan : entry.pan));
    });
}

// Walks the chain twice: first to centre the channels of entries that carry no pan, which would
// otherwise keep the pan of an earlier sound, then to play it. The guards of gsnd_request are
// repeated because the first walk sends commands before that function is reached.
void gsnd_menu_sound(int n) {
    if (!effects_on() || sound_state()->silent || n > int(GSND_LAST_REQUEST)) return;
    walk_chain(common_table(), n, [](const SoundRequestEntry& entry) {
        if (entry.pan == GSND_NO_PAN)
            gsnd_channel_command(COMMON_PORT, entry.channel, PORT_PAN, sound_pan(GSND_CENTRE_PAN));
    });
    gsnd_request(GSND_KIND_COMMON, n, GSND_CENTRE_PAN, 0);
}

// The code's range picks the bank and its low byte the request: 0x302A plays request 42 from the
// bank of the object's side, 0x102A request 42 of the common bank. Codes outside both ranges play
// nothing.
void gsnd_object_anim_sound(const Object* object, int code) {
    if (!effects_on()) return;
    int side = object_side(object);
    if (code >= 0x1000 && code <= 0x1FFF)
        gsnd_request(GSND_KIND_COMMON, code & 0xFF, object_whole_pan(object), side);
    else if (code >= 0x3000 && code <= 0x3FFF)
        gsnd_request(side == 0 ? GSND_KIND_SCENE : GSND_KIND_SECOND_FIGHTER, code & 0xFF,
                     object_whole_pan(object), side);
}

void gsnd_side_sound(const Object* object, int n) {
    if (effects_on()) gsnd_request(GSND_KIND_COMMON, n, object_whole_pan(object), object_side(object));
}

// Picks the bank by side alone and, unlike gsnd_fighter_sound, does not compare characters. That
// is why gsnd_load_fighter_banks gives port 4 a table even when both are equal.
void gsnd_side_bank_sound(const Object* object, int n) {
    if (!effects_on()) return;
    int side = object_side(object);
    gsnd_request(side == 0 ? GSND_KIND_SCENE : GSND_KIND_SECOND_FIGHTER, n, object_whole_pan(object), side);
}

void gsnd_common42(const Object* object) {
    gsnd_side_sound(object, 42);
}

// The console sound library's music record named by a GameRef.
enum : uint32_t {
    MUSIC_RECORD_FLAG = 109,
    MUSIC_RECORD_STATE = 96,
};

// Writes only if game memory holds the record up to this byte. The record is returned even when
// nothing was written, so a non-null result does not prove the write.
uint8_t* gsnd_handle_set_byte(uint32_t reference, int value) {
    uint8_t* record = deref(reference);
    if (record && gmem_holds(record, MUSIC_RECORD_FLAG + 1)) record[MUSIC_RECORD_FLAG] = uint8_t(value);
    return record;
}

// Gives 0 for a reference that does not resolve, so gsnd_music_finished, which waits for -1, never
// takes a missing record for ended music.
int gsnd_handle_state(uint32_t reference) {
    const uint8_t* record = deref(reference);
    if (!record || !gmem_holds(record, MUSIC_RECORD_STATE + 2)) return 0;
    int16_t state;
    memcpy(&state, record + MUSIC_RECORD_STATE, 2);
    return state;
}

void gsnd_boot(void) {
    uint8_t* driver = load_spot(0);
    if (driver) {
        game_load_file(0, driver);
        gsnd_driver_init(driver, 0);
    }
    load_bank(COMMON_FILE, 0, COMMON_PORT, game_table_system_sound_table());
    // Runs after the common bank's load and leaves bank and table alone, so port 1 can play at
    // once, though its file number goes back to 0.
    for (int port = 0; port < int(GSND_PORTS); ++port) {
        SoundPortRecord* record = port_record(port);
        record->file = 0;
        record->fade_step = 0.0f;
        record->level = 127.0f;
        record->level_sent = 127;
        record->ceiling = 127;
    }
    SoundState* state = sound_state();
    memset(state->ceilings, 127, sizeof state->ceilings);
    memset(state->levels_sent, 127, sizeof state->levels_sent);
    // Clears from levels to the end of the struct. A field that needs another starting value must
    // lie before levels or be set after this line.
    memset(reinterpret_cast<uint8_t*>(state) + offsetof(SoundState, levels), 0,
           sizeof(SoundState) - offsetof(SoundState, levels));
    state->silent = 0;
    // The handle is 0 while the ports are set up, then names the music record, whose flag byte is
    // set last.
    set_music_handle(0);
    gsnd_setup_ports(0, 1, 0);
    uint32_t handle = snd_game_music_handle();
    set_music_handle(handle);
    if (handle != 0) gsnd_handle_set_byte(handle, 1);
}

void gsnd_load_select_bank(void) {
    load_scene_port_bank(game_table_select_sounds_file(), 0, game_table_select_sound_table());
}

void gsnd_load_continue_bank(void) {
    load_scene_port_bank(game_table_after_match_sounds_file(), 0, game_table_after_match_sound_table());
}

void gsnd_load_opening_bank(void) {
    load_scene_port_bank(game_table_menu_sounds_file(), 0, game_table_menu_sound_table());
}

void gsnd_load_scene_bank(int n) {
    // Checked before anything is released, so a bad number leaves the loaded banks in place.
    if (n < 0 || n >= SCENE_BANKS) {
        log_line("sound: no scene bank %d", n);
        return;
    }
    load_scene_port_bank(game_table_scene_sounds_files(), n,
                         gsnd_table_pointer(game_table_scene_sound_tables(), n));
}

// Also releases ports 4 and 3, so the fighters' banks have to be loaded after the stage's.
// gsnd_load_fighter_banks stops at port 3 and leaves the stage port alone.
void gsnd_load_stage_bank(void) {
    int stage = current_stage();
    if (stage < 0) {
        log_line("sound: no sound bank for stage %d", int8_t(gmem_stage_number()[0]));
        return;
    }
    release_ports(SECOND_FIGHTER_PORT, STAGE_PORT);
    load_bank(stage_file(stage), 0, STAGE_PORT, gsnd_table_pointer(game_table_stage_sound_tables(), stage));
}

void gsnd_load_fighter_banks(void) {
    int first = reinterpret_cast<const Fighter*>(gmem_fighter(0))->character;
    int second = reinterpret_cast<const Fighter*>(gmem_fighter(1))->character;
    release_ports(SECOND_FIGHTER_PORT, SCENE_PORT);
    const uint8_t* voices = game_table_voice_tables();
    if (first < FIGHTERS)
        load_bank(FIRST_FIGHTER_FILE + first, 0, SCENE_PORT, gsnd_table_pointer(voices, first));
    else
        log_line("sound: no voice bank for fighter %d", first);
    if (second >= FIGHTERS) {
        log_line("sound: no voice bank for fighter %d", second);
        return;
    }
    // The second bank goes into spot 1, because spot 0 holds the first fighter's file. For equal
    // characters nothing is loaded and port 4 gets only the table.
    if (second != first)
        load_bank(FIRST_FIGHTER_FILE + second, 1, SECOND_FIGHTER_PORT, gsnd_table_pointer(voices, second));
    else
        port_record(SECOND_FIGHTER_PORT)->table = gsnd_table_pointer(voices, second);
}

// The table is compared as well as the file because stages 9 and 10 share file 573.
int gsnd_stage_bank_loaded(void) {
    int stage = current_stage();
    if (stage < 0) return 0;
    const SoundPortRecord* record = port_record(STAGE_PORT);
    return record->file == uint32_t(stage_file(stage)) &&
           record->table == gsnd_table_pointer(game_table_stage_sound_tables(), stage);
}

// Hands out a pointer into the live record, so writes through it change the stage port's fade
// directly. size may be null.
uint8_t* gsnd_stage_fade_range(uint32_t* size) {
    if (size) *size = STAGE_FADE_FIELDS;
    return reinterpret_cast<uint8_t*>(&port_record(STAGE_PORT)->fade_step);
}

// Does nothing when music is off, held or silenced, or when the track has no file. Otherwise it
// names the track, lifts any pause and sets full level.
void gsnd_music_play(int track) {
    const GameState* game = reinterpret_cast<const GameState*>(gmem_game_state());
    if (!settings()->music || (game && game->music_held) || sound_state()->silent) return;
    if (track < 0 || track >= int(GSND_MUSIC_TRACKS)) return;
    int file = file_number(game_table_music_files(), track);
    const uint8_t* names = game_table_music_names();
    // The whole row must lie in the table: file 3 needs 4 * 20 = 80 bytes.
    if (file < 0 || uint64_t(file + 1) * MUSIC_NAME_ROW > gsnd_table_bytes_from(names)) return;
    // One byte longer than the copy and zeroed, so a name that fills all 16 characters still ends
    // in 0.
    char name[MUSIC_NAME_CHARS + 1] = {};
    memcpy(name, names + MUSIC_NAME_ROW * uint32_t(file), MUSIC_NAME_CHARS);
    uint32_t handle = music_handle();
    snd_music_set_name(handle, name);
    snd_music_pause_request(handle, 0);
    // Raised before the level is set, since gsnd_music_level cuts the level to this ceiling.
    sound_state()->ceilings[MUSIC] = 127;
    gsnd_music_level(127);
}

void gsnd_music_stop(void) {
    snd_music_stop_request(music_handle());
}

int gsnd_music_finished(void) {
    uint32_t handle = music_handle();
    return handle != 0 && gsnd_handle_state(handle) == -1;
}

// Sets the level at once and cancels a running fade by clearing the step. The clamped level, not
// its table volume, is what gets recorded for later fades.
void gsnd_music_level(int level) {
    SoundState* state = sound_state();
    if (level > state->ceilings[MUSIC]) level = state->ceilings[MUSIC];
    snd_music_level_request(music_handle(), music_volume(level));
    state->levels_sent[MUSIC] = uint8_t(level);
    set_music_level(float(level));
    set_music_step(0.0f);
}

void gsnd_music_full(void) {
    gsnd_music_level(127);
}

// After a mute or silence: nothing sent, the level at full, so the next fade step sends the
// ceiling's level again.
static void music_level_reset(void) {
    sound_state()->levels_sent[MUSIC] = 0;
    set_music_level(127.0f);
    set_music_step(0.0f);
}

void gsnd_music_mute(void) {
    request_pause(0);
    gsnd_music_level(0);
    // Has to come after gsnd_music_level, which records level 0 itself and would undo the reset.
    music_level_reset();
}

// Spreads the present level over frames calls of the fade step: 127 over 50 gives -2.54 a call.
// frames is a divisor and must not be 0. At level 0 the step would be 0, so -1 is used and the
// next fade step clears it.
void gsnd_music_fade_out(int frames) {
    float step = -(music_level() / float(frames));
    set_music_step(step == 0.0f ? -1.0f : step);
}

// Starts from the present level, not from 0: level 27 with ceiling 127 over 50 frames gives 2 a
// call. Already at the ceiling, the step becomes 1 and is cleared by the next fade step.
void gsnd_music_fade_in(int frames) {
    float step = (float(sound_state()->ceilings[MUSIC]) - music_level()) / float(frames);
    set_music_step(step == 0.0f ? 1.0f : step);
}

void gsnd_music_fade_step(void) {
    // While the hold byte is set no fade moves, the ports' included; the steps are kept and go on
    // afterwards.
    if (gmem_match_hold()[0]) return;
    SoundState* state = sound_state();
    float step = music_step();
    float x = fade_stepped(music_level(), &step, state->ceilings[MUSIC]);
    set_music_step(step);
    int level = gsnd_truncate(x);
    // A request goes out only when the whole level changes, so a step of 0.25 sends about one in
    // four calls.
    if (level != state->levels_sent[MUSIC]) snd_music_level_request(music_handle(), music_volume(level));
    set_music_level(x);
    state->levels_sent[MUSIC] = uint8_t(level);
    port_fade_step(1);
    port_fade_step(3);
    port_fade_step(4);
}

// Stops ports 1, 3 and 4, but only turns down channels 14 to 16 of the stage port and zeroes its
// record, so no fade brings it back. The music is paused and set to 0. The silent flag is not set,
// so later requests still go through.
void gsnd_silence(void) {
    static const int STOPPED_PORTS[] = {1, 3, 4}, STAGE_CHANNELS[] = {14, 15, 16};
    for (int port : STOPPED_PORTS)
        gsnd_command(port, STOP_PORT, 0);
    for (int channel : STAGE_CHANNELS)
        gsnd_channel_command(STAGE_PORT, channel, CHANNEL_VOLUME, 0);
    SoundPortRecord* stage = port_record(STAGE_PORT);
    stage->fade_step = 0.0f;
    stage->level = 0.0f;
    stage->level_sent = 0;
    request_pause(1);
    gsnd_music_level(0);
    music_level_reset();
    snd_queue_message(STOP_ALL_1);
}

void gsnd_stop_all_kind1(void) {
    snd_queue_message(STOP_ALL_1);
}

void gsnd_stop_all_kind3(void) {
    snd_queue_message(STOP_ALL_3);
}

// Any nonzero argument counts as stereo and is noted as exactly 1 in game memory before the
// command is queued.
void gsnd_set_output_mode(int stereo) {
    gmem_sound_stereo_noted()[0] = stereo ? 1 : 0;
    snd_queue_message(stereo ? OUTPUT_STEREO : OUTPUT_MONO);
}
