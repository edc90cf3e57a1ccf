#pragma once
// The disc file service: the console game's small file interface (open by name, read whole
// 2,048-byte sectors into the game's memory, size in sectors, status, close) answered from
// the game folder and from three in-memory sources that take precedence: the port's own
// English message files, the replacement file shipped in "data\ASSETS" and the read-ahead
// cache, which a background thread fills at start-up with the folder's files, most-needed
// first.
//
// Everything but the read-ahead thread runs on the main thread (the game's fiber included).
// The thread publishes each cache entry by an atomic count once it is complete, and readers
// read that count before they look at entries.

#include <stdint.h>

struct StateStream;

enum : uint32_t {
    HOST_FILE_SLOTS = 32,
    HOST_HANDLE_BASE = 0x7FAD0000, // handle = base + slot; 0 is failure
    HOST_SECTOR = 2048,
    HOST_FILE_NAME = 68,     // a slot's name buffer
    HOST_FILE_NAME_MAX = 63, // longest name opened: what a state keeps of it
    HOST_FOLDER_MAX = 512,   // the game folder's path buffer
    HOST_READ_AHEAD_ENTRIES = 1024,
    HOST_READ_AHEAD_NAME = 16,       // names of 16 characters or more are never cached
    HOST_FILE_BYTES_MAX = 0x1861000, // no file larger than the game's memory is held whole
    HOST_STATE_FILE_SLOT = 84,       // bytes a slot takes in a state
    HOST_FILE_STATUS_OPEN = 1,
    HOST_FILE_STATUS_READ = 3,
    HOST_FILE_STATUS_BAD = 4,
};

// Opens a disc file by name (a plain file name, at most HOST_FILE_NAME_MAX characters);
// returns its handle, or 0 (logged).
uint32_t host_file_open(const char* name);

// Reads count sectors from the file's current sector into the game's memory at destination
// (a GameRef), the last partial sector zero-padded. Stops at the file's end, at a
// destination that does not resolve, and before a sector that would not lie wholly inside
// the game's memory. Returns the sectors read, -1 for a bad handle.
int32_t host_file_read_sectors(uint32_t handle, int32_t count, uint32_t destination);

// host_file_read_sectors with its time added to the statistics.
int32_t host_file_read_timed(uint32_t handle, int32_t count, uint32_t destination);

// The size in sectors, -1 for a bad handle.
int32_t host_file_size_sectors(uint32_t handle);

// 1 after opening, 3 after a read; 4 for a bad handle.
int32_t host_file_status(uint32_t handle);

// Closes the file and frees its slot; a bad handle is ignored.
void host_file_close(uint32_t handle);

// A whole disc file (replacement, read-ahead cache, else the game folder) as a new buffer
// that the caller frees with free(). Returns 1, or 0 with *out_bytes null.
int host_load_whole_file(const char* name, uint8_t** out_bytes, uint32_t* out_size);

// Records the game folder the files are opened from (at most HOST_FOLDER_MAX - 1
// characters). Returns 0 (logged, nothing changed) for a longer path.
int host_set_game_folder(const char* folder);

// Records the game folder and, on its first call only, starts the read-ahead thread over it.
void host_start_read_ahead(const char* folder);

// Stops the read-ahead thread if it was started, waiting for it at most 2,000 ms.
void host_stop_read_ahead(void);

// The read-ahead cache's bytes of a file (name compared without regard to case), or null.
// The bytes stay allocated until the process ends. Any thread.
const uint8_t* host_read_ahead_find(const char* name, uint32_t* out_size);

// The replacement file's bytes for a disc name (without regard to case), or null; the
// replacement is looked for once, beside the program, and kept for the run.
const uint8_t* setup_replacement_file(const char* name, uint32_t* out_size);

// The open-file table's part of a state: HOST_FILE_SLOTS slots of HOST_STATE_FILE_SLOT
// bytes. Reading closes every slot and opens again those that were in use.
void host_state_open_files(StateStream* stream);

// For the frame loop's reports: files opened, and milliseconds spent opening and reading.
struct HostFileStats {
    uint32_t files_opened;
    double ms;
};
HostFileStats host_file_stats(void);
