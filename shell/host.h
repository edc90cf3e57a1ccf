#pragma once
// The host services the console game asks for besides its disc files: the console's date
// and timer, its saves, the controllers' words; and the wiring of the game host at start-up.
// Everything here runs on the main thread (the game's fiber included).

#include <stdint.h>

struct StateStream;

enum : uint32_t {
    HOST_SAVE_PATH = 600,
    HOST_CONSOLE_PAD_BITS = 0x4F0FFF, // the bits the game is handed
    HOST_TIMER_PER_FRAME = 16683,     // console timer counts per loop frame
    HOST_FRAME_100NS = 166667,        // a game frame on the console clock, in 100-ns units
    HOST_PENDING_STATE_SIZE = 2444,
};

// The pad words between the controls and the game. The frame loop writes frame_input each
// refresh (from the controls, a replay or an online set), in the console pad's bits plus the
// port's own; host_pads_to_game reshapes them into current before each game frame.
struct HostPadWords {
    uint32_t frame_input[2]; // player 1, player 2
    uint32_t current[2];     // what the game reads this frame
    uint32_t previous[2];    // current of the frame before
};
extern HostPadWords host_pad_words;

// Fills the console's 9-byte date and time record: year (u16, little-endian), month, day,
// hour, minute, second, day of the week (0 Sunday), 0. The clock runs with the game's
// frames from the local time of the first request. Returns 0.
int host_console_date_time(uint8_t* record);

// The console timer: loop frames x HOST_TIMER_PER_FRAME plus the reads so far.
uint32_t host_timer_read(void);
uint32_t host_timer_diff(uint32_t a, uint32_t b);
uint32_t host_timer_to_units(uint32_t count);

// The folder the game's saves go to (at most HOST_SAVE_PATH - 1 characters); set by
// host_start. Returns 0 (logged, nothing changed) for a longer path.
int host_set_save_folder(const char* path);

// Switches the save folder to path, or back to the folder in force at the first switch when
// path is null, and makes it. Used by the replay player for a replay's own memory card.
void host_use_save_folder(const char* path);

// The save folder in force.
const char* host_save_folder(void);

// The save functions take a save's plain file name (base/file.h's rule); any other name is
// refused with a log line, so that no save reaches a file outside the save folder.

// Reads a save file into buffer (at most capacity bytes); returns the bytes read, 0 when it
// cannot be opened.
uint32_t host_save_read(const char* name, void* buffer, uint32_t capacity);

// Renames a save file to the same name with ".old" appended, replacing an older such copy.
// Returns 1 when it was renamed.
int host_save_keep_old(const char* name);

// Writes a save file durably (base/file.h), making the save folder when it is missing. On
// failure the old save is untouched and no .new file is left. Returns 1 on success.
int host_save_write(const char* name, const void* bytes, uint32_t size);

// Before each game frame: both frame input words reshaped into the game's pad words, and
// Start held for the boot screen that waits for it.
void host_pads_to_game(void);

// The game's controller read: ports 0 and 1 give 1 with their current game pad word (both
// analog values and the flag 0); ports 2 and up give 0 and leave the outputs unwritten.
int host_pad_read(int32_t port, uint32_t* buttons, int32_t* analog_a, int32_t* analog_b, int32_t* flag);

// The pad words' part of a state: the frame input words, then current, then previous.
void input_pads_state_io(StateStream* stream);

// One pending completion callback; no host service queues one, so it returns at once.
void host_run_pending_callback(void);

// The pending callbacks' part of a state: HOST_PENDING_STATE_SIZE bytes, written as zeros;
// reading leaves no callback pending.
void host_state_pending_callbacks(StateStream* stream);

// The console timer's read count's part of a state (8 bytes).
void host_state_timer_count(StateStream* stream);

// The console clock base's part of a state (8 bytes, 100-ns units of local time); a stored
// 0 keeps the base in force.
void host_state_clock_base(StateStream* stream);

// The game host's first start-up step: the game memory, the game folder's files (none means
// that the game's files are missing), the port log, the capture's frame lists. Returns 1, or
// 0 when the memory cannot be reserved or the folder holds no files.
int host_prepare_game(const char* game_folder);

// The rest of the host's start-up: the sound module, the disc read-ahead, the save folder.
void host_start(const char* game_folder);
