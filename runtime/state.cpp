#include "runtime/state.h"
#include "runtime/game.h"
#include <stdlib.h>
#include <string.h>

StateStream state_stream_for_file(FILE* file, int writing) {
    StateStream stream = {file, writing ? 1 : 0, file ? 1 : 0, nullptr};
    return stream;
}

StateStream state_stream_for_buffer(StateBuffer* buffer, int writing) {
    StateStream stream = {nullptr, writing ? 1 : 0, buffer ? 1 : 0, buffer};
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

static int buffer_transfer(StateStream* stream, void* address, size_t n) {
    StateBuffer* buffer = stream->buffer;
    if (stream->writing) {
        if (!buffer_reserve(buffer, n)) return 0;
        memcpy(buffer->data + buffer->length, address, n);
        buffer->length += n;
        return 1;
    }
    if (buffer->read_position > buffer->length || n > buffer->length - buffer->read_position) return 0;
    memcpy(address, buffer->data + buffer->read_position, n);
    buffer->read_position += n;
    return 1;
}

void state_stream_bytes(StateStream* stream, void* address, size_t n) {
    if (!stream->ok || n == 0) return;
    int done;
    if (stream->buffer) {
        done = buffer_transfer(stream, address, n);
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
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        memcpy(&word, page + i, 8);
        if (word) return 0;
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
