#pragma once
// Named pictures: pictures of the program's own pages found by name in the replacement set
// (its pack, else its PNG folder). The pages name at start what they will want; a thread
// reads and decodes those ahead, so that a page that needs one later takes finished pixels.
// Port pictures turn a named picture into a texture word the game's drawing uses like any
// texture ("splashscreen" for the title scene).
#include <stdint.h>

enum : int32_t {
    TEX_NAMED_PICTURES = 160,
    TEX_NAMED_NAME_MAX = 23,        // longer names are not read ahead
    TEX_NAMED_HANDED_OVER = 262144, // pictures of more pixels are handed over once, not copied
    TEX_PORT_PICTURES = 4,
    TEX_PORT_PICTURE_NAME_MAX = 31,
};

// A wanted name's state.
enum : int32_t {
    TEX_NAMED_NOT_READ = 0,
    TEX_NAMED_READY = 1,
    TEX_NAMED_TAKEN = 2, // handed over, failed, or claimed by a caller that reads it itself
};

struct TexNamedPicture {
    char name[TEX_NAMED_NAME_MAX + 1];
    uint32_t* picture; // bytes R, G, B, A, rows as in the file
    int32_t width, height;
    int32_t state;
};

struct TexPortPicture {
    char name[TEX_PORT_PICTURE_NAME_MAX + 1]; // empty: a free record
    uint32_t texture_word;
    int32_t failed;
};

// The named pictures (the records under the named-pictures lock once the thread started) and
// what the last tex_read_named_picture call did, for the pages' log lines.
struct TexNamedState {
    TexNamedPicture wanted[TEX_NAMED_PICTURES];
    int32_t wanted_count;
    int32_t started;
    int32_t last_from_read_ahead;
    double last_ms;
    TexPortPicture port[TEX_PORT_PICTURES];
};
extern TexNamedState tex_named;

// Adds a name for the read-ahead; ignored once the thread started, beyond 160 names, for a
// name longer than 23 characters or one already listed (case-sensitive). Start-up only.
void tex_want_named_picture(const char* name);

// Starts the read-ahead thread once, after the replacement set was loaded; nothing without
// names or without a pack or PNG folder.
void tex_named_pictures_start(void);

// A new picture (bytes R, G, B, A) of that name that the caller frees, with its size, or null:
// from the read-ahead when it is ready, else read and decoded now. Main thread.
uint32_t* tex_read_named_picture(const char* name, int32_t* width, int32_t* height);

// The texture word (kind 7) of a named picture made into a pinned port texture with all its
// levels, or 0 (no renderer, replacements off, not in the set, or four other names taken). A
// name answers the same word (or 0) for the whole run. Main thread.
uint32_t tex_port_picture(const char* name);

// For tests: waits up to timeout_ms for the read-ahead thread to end (1 when none runs), and
// forgets every name, picture and port picture (textures are not freed).
int tex_named_wait_for_tests(uint32_t timeout_ms);
void tex_named_reset_for_tests(void);
