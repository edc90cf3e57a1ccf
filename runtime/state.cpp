#include "runtime/state.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/runtime_hooks.h"
#include "runtime/state_pointers.h"
#include "base/file.h"
#include "base/log.h"
#include "base/run_words.h"
#include <emmintrin.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

StateStream state_stream_for_file(FILE* file, int writing) {
    StateStream stream = {file, writing ? 1 : 0, file ? 1 : 0, nullptr, nullptr, nullptr};
    return stream;
}

StateStream state_stream_for_writer(FileWriter* writer) {
    StateStream stream = {nullptr, 1, writer ? 1 : 0, nullptr, writer, nullptr};
    return stream;
}

StateStream state_stream_for_buffer(StateBuffer* buffer, int writing) {
    StateStream stream = {nullptr, writing ? 1 : 0, buffer ? 1 : 0, buffer, nullptr, nullptr};
    return stream;
}

void state_buffer_free(StateBuffer* buffer) {
    free(buffer->data);
    *buffer = StateBuffer{};
}

// Makes room for n more bytes at the buffer's length, doubling what the write needs.
static int buffer_reserve(StateBuffer* buffer, size_t n) {
    if (n > SIZE_MAX / 2 - buffer->length) return 0;
    size_t needed = buffer->length + n;
    if (needed <= buffer->capacity) return 1;
    uint8_t* grown = static_cast<uint8_t*>(realloc(buffer->data, 2 * needed));
    if (!grown) return 0;
    buffer->data = grown;
    buffer->capacity = 2 * needed;
    return 1;
}

// Copies n bytes; the host part's many small fields are copied here in place of a library call
// each (the rollback keeping writes and reads the host part at every keep and restore).
__attribute__((optimize("no-tree-loop-distribute-patterns"))) static void
copy_bytes(uint8_t* to, const uint8_t* from, size_t n) {
    if (n > 64) {
        memcpy(to, from, n);
        return;
    }
    for (size_t i = 0; i < n; ++i)
        to[i] = from[i];
}

static int buffer_transfer(StateStream* stream, void* address, size_t n) {
    StateBuffer* buffer = stream->buffer;
    if (stream->writing) {
        if (!buffer_reserve(buffer, n)) return 0;
        copy_bytes(buffer->data + buffer->length, static_cast<const uint8_t*>(address), n);
        buffer->length += n;
        return 1;
    }
    if (buffer->read_position > buffer->length || n > buffer->length - buffer->read_position) return 0;
    copy_bytes(static_cast<uint8_t*>(address), buffer->data + buffer->read_position, n);
    buffer->read_position += n;
    return 1;
}

void state_stream_bytes(StateStream* stream, void* address, size_t n) {
    if (!stream->ok || n == 0) return;
    int done;
    if (stream->counted) {
        *stream->counted += n;
        done = 1;
    } else if (stream->buffer) {
        done = buffer_transfer(stream, address, n);
    } else if (stream->writer) {
        done = file_put(stream->writer, address, n);
    } else if (!stream->file) {
        done = 0;
    } else if (stream->writing) {
        done = fwrite(address, 1, n, stream->file) == n;
    } else {
        done = fread(address, 1, n, stream->file) == n;
    }
    if (!done) stream->ok = 0;
}

static int page_is_zero(const uint8_t* page, size_t n) {
    size_t i = 0;
    // Sixty-four bytes at a time: the rollback keeping writes the sound memory's pages at every
    // keep.
    for (; i + 64 <= n; i += 64) {
        const __m128i* p = reinterpret_cast<const __m128i*>(page + i);
        const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                         _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF) return 0;
    }
    for (; i < n; ++i)
        if (page[i]) return 0;
    return 1;
}

void state_stream_pages(StateStream* stream, void* address, size_t n) {
    uint8_t* bytes = static_cast<uint8_t*>(address);
    for (size_t at = 0; at < n && stream->ok; at += STATE_PAGE) {
        size_t size = n - at < size_t(STATE_PAGE) ? n - at : size_t(STATE_PAGE);
        uint8_t flag = stream->writing ? !page_is_zero(bytes + at, size) : 0;
        state_stream_bytes(stream, &flag, 1);
        if (!stream->ok) break;
        if (flag)
            state_stream_bytes(stream, bytes + at, size);
        else if (!stream->writing)
            memset(bytes + at, 0, size);
    }
}

int state_stream_writing(const StateStream* stream) {
    return stream->writing;
}

void state_stream_place(StateStream* stream) {
    uint32_t place = game_main_loop_place();
    state_stream_bytes(stream, &place, sizeof place);
    if (!stream->writing && stream->ok) game_set_main_loop_place(place);
}

void state_stream_skip(StateStream* stream, size_t n) {
    if (!stream->ok || n == 0) return;
    if (stream->writing) {
        stream->ok = 0;
        return;
    }
    if (StateBuffer* buffer = stream->buffer) {
        if (buffer->read_position > buffer->length || n > buffer->length - buffer->read_position) {
            stream->ok = 0;
            return;
        }
        buffer->read_position += n;
        return;
    }
    uint8_t scratch[STATE_PAGE];
    while (n && stream->ok) {
        size_t part = n < sizeof scratch ? n : sizeof scratch;
        state_stream_bytes(stream, scratch, part);
        n -= part;
    }
}

void state_stream_skip_pages(StateStream* stream, size_t n) {
    for (size_t at = 0; at < n && stream->ok; at += STATE_PAGE) {
        size_t size = n - at < size_t(STATE_PAGE) ? n - at : size_t(STATE_PAGE);
        uint8_t flag = 0;
        state_stream_bytes(stream, &flag, 1);
        if (flag) state_stream_skip(stream, size);
    }
}

// ---------------------------------------------------------------- the host part

typedef void (*StatePart)(StateStream* stream);

// The place a check read, for the refusal's log line.
static uint32_t g_checked_place;

// A state whose fiber stood anywhere but 0, 1 or 2 could never run again: refused.
static void check_place(StateStream* stream) {
    g_checked_place = 0;
    state_stream_bytes(stream, &g_checked_place, sizeof g_checked_place);
    if (stream->ok && g_checked_place > MAIN_LOOP_FRAME_END) stream->ok = 0;
}

// One part of the host part: its transfer, and the check that consumes it without changing
// anything. A part without a check has a fixed size: as many bytes as it writes.
struct HostPart {
    StatePart io;
    StatePart check;
    int file_only; // left out of the rollback keeping's host part
};

// The parts of the layers above, reached through the runtime's hooks.
#define UPPER_PART(name)                                                                                     \
    static void name(StateStream* stream) {                                                                  \
        runtime_hooks.name(stream);                                                                          \
    }
UPPER_PART(host_state_open_files)
UPPER_PART(input_pads_state_io)
UPPER_PART(snd_state_driver_memory)
UPPER_PART(snd_state_driver_memory_check)
UPPER_PART(host_state_pending_callbacks)
UPPER_PART(host_state_timer_count)
UPPER_PART(host_state_clock_base)
UPPER_PART(scene_state_fade_hold)
UPPER_PART(stage_state_shake_camera)
UPPER_PART(texh_state_io)
UPPER_PART(texh_state_check)
#undef UPPER_PART

static const HostPart HOST_PARTS[] = {
    {host_state_open_files, nullptr, 0},
    {input_pads_state_io, nullptr, 0},
    {snd_state_driver_memory, snd_state_driver_memory_check, 0},
    {host_state_pending_callbacks, nullptr, 0},
    {host_state_timer_count, nullptr, 0},
    {game_state_frames, nullptr, 0},
    {host_state_clock_base, nullptr, 0},
    {scene_state_fade_hold, nullptr, 0},
    {stage_state_shake_camera, nullptr, 0},
    {texh_state_io, texh_state_check, 1},
    {state_stream_place, check_place, 0},
};

// The bytes a fixed-size part takes: what it writes now, counted without being copied.
static size_t fixed_part_size(StatePart part) {
    size_t size = 0;
    StateStream out = {nullptr, 1, 1, nullptr, nullptr, &size};
    part(&out);
    return out.ok ? size : SIZE_MAX;
}

static void host_parts(StateStream* stream, int with_textures) {
    for (const HostPart& part : HOST_PARTS)
        if (with_textures || !part.file_only) part.io(stream);
}

// Consumes the host part (and, for a file, the sound module's state after it) as the parts
// would read it, changing nothing. Returns 1 when every part is there and MainLoopPlace can
// start a frame.
static int check_parts(StateBuffer* buffer, int file_form) {
    buffer->read_position = 0;
    StateStream in = state_stream_for_buffer(buffer, 0);
    for (const HostPart& part : HOST_PARTS) {
        if (part.file_only && !file_form) continue;
        if (part.check)
            part.check(&in);
        else
            state_stream_skip(&in, fixed_part_size(part.io));
    }
    if (file_form) runtime_hooks.snd_state_check(&in);
    buffer->read_position = 0;
    return in.ok;
}

void state_stream_host_parts(StateStream* stream) {
    host_parts(stream, 1);
}

// Logs why a checked state was refused.
static void log_refused(const char* what) {
    if (g_checked_place > MAIN_LOOP_FRAME_END)
        log_line("state: %s not loaded at frame %llu: the game stood at the main loop's place %u in it, "
                 "where no frame can start; the game goes on as it was",
                 what, (unsigned long long)app_loop_frames(), g_checked_place);
    else
        log_line("state: %s not loaded at frame %llu: it is cut short or spoilt; the game goes on as it was",
                 what, (unsigned long long)app_loop_frames());
}

int state_save_host(StateBuffer* buffer) {
    if (game_main_loop_place() == MAIN_LOOP_INSIDE_ROUTINE) return 0;
    buffer->length = 0;
    StateStream out = state_stream_for_buffer(buffer, 1);
    host_parts(&out, 0);
    return out.ok;
}

int state_load_host(StateBuffer* buffer) {
    g_checked_place = 0;
    if (!check_parts(buffer, 0)) {
        log_refused("a kept state");
        return 0;
    }
    StateStream in = state_stream_for_buffer(buffer, 0);
    host_parts(&in, 0);
    game_start_afresh();
    return in.ok;
}

// ---------------------------------------------------------------- the save-state file

static const char STATE_MAGIC[8] = {'V', 'E', 'X', 'A', 'S', 'T', 'A', 'T'};

// The header in the stream's direction; reading, 1 only for a state of this build.
static int transfer_header(StateStream* stream) {
    char magic[8];
    uint32_t version = STATE_VERSION, size = GMEM_COMMITTED;
    memcpy(magic, STATE_MAGIC, sizeof magic);
    state_stream_bytes(stream, magic, sizeof magic);
    state_stream_bytes(stream, &version, sizeof version);
    state_stream_bytes(stream, &size, sizeof size);
    return stream->ok && memcmp(magic, STATE_MAGIC, sizeof magic) == 0 && version == STATE_VERSION &&
           size == GMEM_COMMITTED;
}

// The save's contents, written through the durable write. Refused (0) when the pointers
// cannot be tagged: the tagging has said why.
static int write_state(FileWriter* writer, void*) {
    StateStream out = state_stream_for_writer(writer);
    if (!transfer_header(&out) || !gmem_tag_pointers()) return 0;
    state_stream_pages(&out, gmem_base(), GMEM_COMMITTED);
    // The live pointers go back whatever became of the stream.
    gmem_untag_pointers();
    host_parts(&out, 1);
    runtime_hooks.snd_state(&out);
    return out.ok;
}

static int save_file(const char* path) {
    if (strlen(path) >= STATE_PATH_MAX) {
        log_line("state: cannot write %s (a path of more than %u characters)", path, STATE_PATH_MAX - 1);
        return 0;
    }
    if (!file_write_stream(path, write_state, nullptr)) return 0;
    log_line("state: %s %s at frame %llu%s", path, "saved", (unsigned long long)app_loop_frames(), "");
    return 1;
}

// Reads what follows the pages, at most STATE_TAIL_MAX bytes, into a buffer. 0 when the file
// holds more or cannot be read.
static int read_tail(FILE* file, StateBuffer* tail) {
    for (;;) {
        if (tail->capacity - tail->length < STATE_PAGE) {
            size_t grown = tail->capacity ? 2 * tail->capacity : size_t(1) << 20;
            if (grown > STATE_TAIL_MAX + size_t(STATE_PAGE)) grown = STATE_TAIL_MAX + size_t(STATE_PAGE);
            if (grown <= tail->capacity) return 0; // more than a state holds
            uint8_t* data = static_cast<uint8_t*>(realloc(tail->data, grown));
            if (!data) return 0;
            tail->data = data;
            tail->capacity = grown;
        }
        size_t got = fread(tail->data + tail->length, 1, tail->capacity - tail->length, file);
        tail->length += got;
        if (tail->length > STATE_TAIL_MAX) return 0;
        if (got == 0) return !ferror(file);
    }
}

static int load_file(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) {
        log_line("state: cannot %s %s", "read", path);
        return 0;
    }
    StateStream in = state_stream_for_file(file, 0);
    if (!transfer_header(&in)) {
        log_line("state: %s is not a state of this build", path);
        fclose(file);
        return 0;
    }
    uint8_t* staging = static_cast<uint8_t*>(malloc(GMEM_COMMITTED));
    if (!staging) {
        log_line("state: no memory to read %s", path);
        fclose(file);
        return 0;
    }
    g_checked_place = 0;
    state_stream_pages(&in, staging, GMEM_COMMITTED);
    StateBuffer tail = {};
    int clean = in.ok && state_untag_image(staging) && read_tail(file, &tail) && check_parts(&tail, 1);
    fclose(file);
    if (!clean) {
        free(staging);
        state_buffer_free(&tail);
        log_refused(path);
        return 0;
    }
    memcpy(gmem_base(), staging, GMEM_COMMITTED);
    free(staging);
    gmem_mark_all_dirty();
    StateStream parts = state_stream_for_buffer(&tail, 0);
    host_parts(&parts, 1);
    runtime_hooks.snd_state(&parts);
    state_buffer_free(&tail);
    log_line("state: %s %s at frame %llu%s", path, "loaded", (unsigned long long)app_loop_frames(),
             parts.ok ? "" : " (incomplete)");
    return parts.ok;
}

int state_transfer_file(const char* path, int writing) {
    return writing ? save_file(path) : load_file(path);
}

int state_save_file(const char* path) {
    if (game_main_loop_place() == MAIN_LOOP_INSIDE_ROUTINE) {
        log_line(
            "state: not saved at frame %llu: the game is inside a routine that ends frames; a moment later",
            (unsigned long long)app_loop_frames());
        return 0;
    }
    return state_transfer_file(path, 1);
}

int state_load_file(const char* path) {
    if (!state_transfer_file(path, 0)) return 0;
    game_delete_fiber();
    runtime_hooks.app_reapply_language();
    return 1;
}
