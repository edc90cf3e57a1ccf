#pragma once
// The state stream: the one serializer behind save-state files, rollback states and replay
// snapshots. Every state part is one routine that both writes and reads through it, asking
// state_stream_writing for its direction, so a part can never write one layout and read
// another.
//
// A stream lives for one transfer and is made on the caller's stack, over either an open
// file or a StateBuffer. Once a transfer fails, ok drops to 0 and every later transfer on
// the stream does nothing; the caller looks at ok once, at the end. Main thread only.

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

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
    FILE* file;          // used when buffer is null
    int writing;         // 1 writing, 0 reading
    int ok;              // 1 until the first failure
    StateBuffer* buffer; // or null
};

enum : uint32_t {
    STATE_PAGE = 4096, // the unit of state_stream_pages
};

// A stream over an open file ("wb" to write, "rb" to read); the caller closes the file.
StateStream state_stream_for_file(FILE* file, int writing);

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
