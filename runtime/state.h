#pragma once
// The state stream: the one serializer behind save-state files, rollback states and replay
// snapshots; and the save-state file and the host part of a state built on it. Every state part is one
// routine that both writes and reads through it, asking state_stream_writing for its direction, so a part can
// never write one layout and read another.
//
// A stream lives for one transfer and is made on the caller's stack, over an open file, a
// durable write's writer (base/file.h) or a StateBuffer. Once a transfer fails, ok drops to 0 and every
// later transfer on the stream does nothing; the caller looks at ok once, at the end. Main thread only.

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

struct FileWriter;

// A growing memory buffer of states, owned by its user and kept between transfers (a
// rollback state, a snapshot). Writing appends at length, reading consumes from
// read_position; set length (writing) or read_position (reading) to 0 to start over.
// Zero-initialise before first use; free with state_buffer_free.
struct StateBuffer {
    uint8_t* data;
    size_t capacity;
    size_t length;
    size_t read_position;
};

struct StateStream {
    FILE* file;          // used when buffer and writer are null
    int writing;         // 1 writing, 0 reading
    int ok;              // 1 until the first failure
    StateBuffer* buffer; // or null
    FileWriter* writer;  // or null
    size_t* counted;     // or null; when set, a writing stream only adds up the bytes it is given
};

enum : uint32_t {
    STATE_PAGE = 4096, // the unit of state_stream_pages
    STATE_VERSION = 7,
    STATE_HEADER_SIZE = 16,      // "VEXASTAT", version, memory size
    STATE_TAIL_MAX = 256u << 20, // the most a file may hold after its pages
    STATE_PATH_MAX = 1024,       // the longest path a state is saved to
};

// A stream over an open file ("wb" to write, "rb" to read); the caller closes the file.
StateStream state_stream_for_file(FILE* file, int writing);

// A writing stream through a durable write's writer (inside its FileProducer).
StateStream state_stream_for_writer(FileWriter* writer);

// A stream over a buffer; writing appends at its length, reading starts at its read position.
StateStream state_stream_for_buffer(StateBuffer* buffer, int writing);

// Frees the buffer's bytes and zeroes it.
void state_buffer_free(StateBuffer* buffer);

// Transfers n bytes at address in the stream's direction; nothing when ok is 0 or n is 0.
// A short file transfer, a read past the buffer's length or a failed growth clears ok; a
// read that fails leaves address untouched when the stream is over a buffer.
void state_stream_bytes(StateStream* stream, void* address, size_t n);

// Transfers n bytes as STATE_PAGE-byte pages (the last shorter when n is not a multiple),
// each after a flag byte: 0 for a page of zeros (nothing follows), 1 when its bytes follow.
// Reading fills a 0-flagged page with zeros. Stops at the first failure.
void state_stream_pages(StateStream* stream, void* address, size_t n);

// 1 when the stream writes, 0 when it reads.
int state_stream_writing(const StateStream* stream);

// Transfers the game's MainLoopPlace as 4 bytes.
void state_stream_place(StateStream* stream);

// Consumes n bytes of a reading stream, storing nothing: the check of a part before it is
// read for real. Clears ok when fewer are left.
void state_stream_skip(StateStream* stream, size_t n);

// Consumes the page form of n bytes as state_stream_pages reads it, storing nothing.
void state_stream_skip_pages(StateStream* stream, size_t n);

// The host part of a save-state file, in the file's order: the open files, the pad words, the
// sound memory image, the pending callbacks, the console timer's read count, the game frame
// count, the console clock base (a stored 0 keeps the base in force), the fade hold (the white
// cover the port asked for, kept outside GameMemory), the shake camera switch (ShakeCamera, kept
// outside it too), the texture handles and MainLoopPlace. Reads straight
// into the running program: loads check first (below).
void state_stream_host_parts(StateStream* stream);

// Saves (writing 1) or loads a save-state file:
//   "VEXASTAT", u32 version 7, u32 memory size 0x1861000, the GameMemory pages (pointers
//   tagged, runtime/state_pointers.h), the host part, the sound module's state.
// A save is a durable write (base/file.h): a failed save leaves the old file as it was. A load reads
// and checks the whole file (pages into a copy, pointers untagged on the copy, every part's
// bytes present and MainLoopPlace 0 to 2) before anything of the game changes; a file that is
// cut short or spoilt is refused and the game goes on as it was. Returns 1 on success (logged
// either way).
int state_transfer_file(const char* path, int writing);

// Saves the game to path; refused (logged) while the game is inside a routine that ends frames
// (MainLoopPlace 3): it can be saved a frame later.
int state_save_file(const char* path);

// Loads the game from path; on success the game's fiber is deleted so that the next frame
// starts the main loop afresh at the loaded place. On failure nothing changes.
int state_load_file(const char* path);

// The host part without GameMemory and the texture handles, which the rollback keeping and
// the replay snapshots keep themselves: written into buffer from its start (refused while
// MainLoopPlace is 3), and read back from its start, checked whole before anything changes;
// after a load the next frame starts the main loop afresh (game_start_afresh).
int state_save_host(StateBuffer* buffer);
int state_load_host(StateBuffer* buffer);
