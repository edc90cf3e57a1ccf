#pragma once
// The game's sound interface: the console game's sound library, as native code. A request
// names an entry of a request table and becomes a chain of 32-bit command words
// (SoundCommand) handed to the sound glue (snd_queue_message, sound/snd_glue.h). The library's
// records live in the game memory (SoundPortRecord, SoundState, the music handle), so states,
// rollback and the state-by-name tables see them. The console's sound-memory image and the
// driver's set-up are sound/snd_image.h; the fighters' and objects' small request routines
// are sound/gsnd_fighter.h.
//
// Everything here runs on the main thread, inside the game's frame or in the port's menus; it
// touches only the game memory and the glue and never waits.
#include <stddef.h>
#include <stdint.h>

struct Fighter;
struct Object;

// The 32-bit sound command word: status in bits 0-7 (0xA0-0xAF requests and system commands,
// 0xB0-0xBF a control change on channel low nibble + 1), data 1 in bits 8-15, data 2 in bits
// 16-23, port in bits 24-27, bits 28-31 zero.
typedef uint32_t SoundCommand;

enum : uint32_t {
    GSND_PORTS = 8,                // SoundPortRecords, one a port
    GSND_COMMON_ENTRIES = 161,     // entries of the common request table
    GSND_LAST_REQUEST = 160,       // the highest entry number a request may name
    GSND_LAST_LEVEL_REQUEST = 144, // the highest a level or stage-pan request may name
    GSND_CHAIN_END = 255,          // SoundRequestEntry.next of a chain's last entry
    GSND_NO_PAN = 255,             // SoundRequestEntry.pan: no pan word
    GSND_CALLER_PAN = 254,         // SoundRequestEntry.pan: the pan index the caller gives
    GSND_DEFAULT_LEVEL = 255,      // SoundRequestEntry.level: sound_default_level
    GSND_MUSIC_TRACKS = 37,
    GSND_CENTRE_PAN = 8, // the pan index of the middle
};

// Kinds of gsnd_request: the high nibble is the port whose request table is used and to which
// the pan and level words go; the low nibble the port whose fade record is reset, 1 there
// selecting the common table instead.
enum : int {
    GSND_KIND_COMMON = 0x11,
    GSND_KIND_STAGE = 0x22,
    GSND_KIND_SCENE = 0x33, // also the first fighter's own bank
    GSND_KIND_SECOND_FIGHTER = 0x44,
    GSND_KIND_SECOND_SHARED = 0x34, // the second fighter when both fighters use one bank
};

// One entry of a request table (the game's static data): 8 bytes.
struct SoundRequestEntry {
    uint8_t kind_class; // 1, 2 or 3; never read
    uint8_t status;     // 0xA9 (0xA8 in one entry of the common table)
    uint8_t group;      // the sequence group: data 1 of the start word
    uint8_t number;     // the sequence number: data 2 of the start word
    uint8_t channel;    // 1-16, of the pan and level words
    uint8_t level;      // index into sound_levels, or GSND_DEFAULT_LEVEL
    uint8_t pan;        // GSND_NO_PAN, GSND_CALLER_PAN, else a pan index in the low nibble
    uint8_t next;       // the next entry of the chain in the same table, or GSND_CHAIN_END
};
static_assert(sizeof(SoundRequestEntry) == 8, "SoundRequestEntry");

// The sound request record of a port in the game memory (gmem_sound_requests holds 8 of them,
// index = port).
struct SoundPortRecord {
    const uint8_t* table; // the request table of the port's bank, in the static tables; null none
    uint32_t file;        // file index of the bank loaded on the port
    float fade_step;      // per frame
    float level;          // 0-127
    uint8_t level_sent;
    uint8_t ceiling;
    uint8_t bank; // the bank handle (the answer of snd_bank_loaded)
    uint8_t reserved;
};
static_assert(sizeof(SoundPortRecord) == 24 && offsetof(SoundPortRecord, fade_step) == 12 &&
                  offsetof(SoundPortRecord, level_sent) == 20,
              "SoundPortRecord");

// Command builders. The word is code + (port & 0xF) << 24 (plus the channel for
// gsnd_channel_command) with the value added by the code's encoding; it is queued and 0 is
// returned, or -2 without queueing for a code the builder does not know. A code of
// gsnd_command whose bits 8-15 are zero is queued as it is (it may carry its own bits 16-23).
int gsnd_command(int port, uint32_t code, int value);
int gsnd_channel_command(int port, int channel, uint32_t code, int value);

// Plays the chain that starts at entry number (at most 160) of the kind's table, with the pan
// index (0-15) for entries that take the caller's pan, as side 0 or 1 (side 1 turns the start
// status 0xA9 into 0xAA). Nothing while SoundState.silent is set.
void gsnd_request(int kind, int number, int pan, int side);

// The channel volume of every entry of a chain (number at most 144) from sound_levels[level],
// on port kind & 0xF.
void gsnd_request_level(int kind, int number, int level);

// The pan index (0-15, 8 the middle) of a position on the stage against camera 0; for an
// Object, its float x.
int gsnd_pan_from_x(int16_t x);
int gsnd_object_pan(const Object* object);

// The music handle: the GameRef of the console library's music record in the game memory.
uint32_t snd_game_music_handle(void);

// Requests by kind. Each does nothing while Settings.sound_effects is 0.
void gsnd_fighter_sound(const Fighter* fighter, int n);        // own bank, at the fighter
void gsnd_fighter_common_sound(const Fighter* fighter, int n); // common bank, at the fighter
void gsnd_common_sound(int n, int pan);
void gsnd_scene_sound(int n, int pan);
void gsnd_stage_sound(int n);
void gsnd_stage_object_sound(const Object* object, int n); // at the object's pan under run flag 2
void gsnd_scene_sound_level(int n, int level);
void gsnd_stage_sound_level(int n, int level);
void gsnd_stage_sound_pan(int n, int pan);
void gsnd_menu_sound(int n); // the port's menus and the lobby pages: 144 move, 145 change, ...

// Requests of animations and shots: pan from the object's whole x, side from its side byte.
void gsnd_object_anim_sound(const Object* object, int code);
void gsnd_side_sound(const Object* object, int n);
void gsnd_side_bank_sound(const Object* object, int n);
void gsnd_common42(const Object* object);

// Banks by kind: each releases the ports it replaces, loads the bank's file into a sound load
// spot, has it built on its port and keeps file, handle and request table in the port's record.
void gsnd_boot(void); // once, in the game's start-up frame: the driver, the common bank, the ports
void gsnd_load_select_bank(void);
void gsnd_load_continue_bank(void);
void gsnd_load_opening_bank(void);
void gsnd_load_scene_bank(int n); // 0-3
void gsnd_load_stage_bank(void);  // by gmem_stage_number, 0-10
void gsnd_load_fighter_banks(void);

// 1 when port 2 holds the current stage's bank, else 0.
int gsnd_stage_bank_loaded(void);

// The place and size (10 bytes) of port 2's fade fields, for the game's list of memory ranges.
uint8_t* gsnd_stage_fade_range(uint32_t* size);

// Music.
void gsnd_music_play(int track); // 0-36; nothing while music is off, held or silent
void gsnd_music_stop(void);
int gsnd_music_finished(void);
// The console sound library's music record named by a GameRef: gsnd_handle_set_byte sets its
// byte at +109 to value and returns the record (null for a reference to nothing);
// gsnd_handle_state gives its signed 16-bit word at +96, -1 once the music has ended (0 for a
// reference to nothing or a record outside the game memory).
uint8_t* gsnd_handle_set_byte(uint32_t reference, int value);
int gsnd_handle_state(uint32_t reference);
void gsnd_music_level(int level); // 0-127, at most the track's ceiling; ends a fade
void gsnd_music_full(void);
void gsnd_music_mute(void);
void gsnd_music_fade_out(int frames);
void gsnd_music_fade_in(int frames);
void gsnd_music_fade_step(void); // once a frame, from the game's main loop

// Stops and output mode.
void gsnd_silence(void);
void gsnd_stop_all_kind1(void);
void gsnd_stop_all_kind3(void);
void gsnd_set_output_mode(int stereo);
