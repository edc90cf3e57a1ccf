// Named pictures: the read-ahead thread, the pages' reads and the port pictures.
#include "textures/tex_named.h"
#include "draw/renderer.h"
#include "base/log.h"
#include "textures/tex.h"
#include "textures/tex_replace.h"
#include <windows.h>
#include <wincodec.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Pages list the names they will want, and a low-priority thread then reads and decodes them in
// list order. A later request takes the finished pixels or, when there are none, decodes on the
// spot. Each record's state, changed under g_lock once the thread runs, decides which side
// supplies a picture. Names must be listed before tex_named_pictures_start, because the list is
// fixed from then on. Port pictures sit on top of the same request path and remember their outcome
// by name.
TexNamedState tex_named;
static CRITICAL_SECTION g_lock; // the wanted records once the thread started
// Not zero from just before the thread is created until its last step; the tests' wait polls it.
static volatile LONG g_thread_running;

// The set's path of a named picture: an entry of the pack, else a PNG file of the folder; 0
// when the set has neither or the path does not fit.
static int picture_path(const char* name, char* path, size_t size) {
    const char* pack = tex_pak_path();
    const char* folder = tex_replacement_folder();
    int n = 0;
    // An open pack hides the folder completely: a name missing from the pack is not looked for
    // among the PNG files.
    if (pack)
        n = snprintf(path, size, "%s::%s", pack, name);
    else if (folder[0])
        n = snprintf(path, size, "%s\\%s.png", folder, name);
    // snprintf returns the length it wanted, so a cut path is refused: with 600 bytes, 599
    // characters still fit and 600 do not.
    return n > 0 && size_t(n) < size;
}

void tex_want_named_picture(const char* name) {
    TexNamedState& s = tex_named;
    // Refusing names after the start lets the thread walk the names and the count without the
    // lock; only state, picture and size need it.
    if (s.started || s.wanted_count >= TEX_NAMED_PICTURES || !name || strlen(name) > TEX_NAMED_NAME_MAX)
        return;
    for (int32_t i = 0; i < s.wanted_count; ++i)
        if (strcmp(s.wanted[i].name, name) == 0) return;
    TexNamedPicture& w = s.wanted[s.wanted_count++];
    w = TexNamedPicture{};
    memcpy(w.name, name, strlen(name) + 1);
}

static DWORD WINAPI read_ahead(void*) {
    TexNamedState& s = tex_named;
    const double started = paint_clock_ms();
    // Without a factory the records stay NOT_READ, and each caller then decodes for itself.
    IWICImagingFactory* factory = tex_thread_imaging_factory_open();
    if (factory) {
        int32_t decoded = 0;
        for (int32_t i = 0; i < s.wanted_count; ++i) {
            TexNamedPicture& w = s.wanted[i];
            // The lock is held only to look at or change a record, not while decoding, so a page
            // asking for a picture does not wait for a whole decode.
            EnterCriticalSection(&g_lock);
            const int32_t state = w.state;
            LeaveCriticalSection(&g_lock);
            if (state != TEX_NAMED_NOT_READ) continue;
            char path[600];
            uint32_t* picture = nullptr;
            uint32_t width = 0, height = 0;
            if (picture_path(w.name, path, sizeof path)) {
                size_t size = 0;
                uint8_t* bytes = tex_read_file(path, &size);
                if (bytes) picture = tex_decode_picture(factory, bytes, size, &width, &height);
                free(bytes);
            }
            EnterCriticalSection(&g_lock);
            // The state is checked again because a caller may have claimed the record while this
            // thread was decoding.
            if (w.state == TEX_NAMED_NOT_READ) {
                if (picture) {
                    w.picture = picture;
                    w.width = int32_t(width);
                    w.height = int32_t(height);
                    w.state = TEX_NAMED_READY;
                    picture = nullptr;
                    ++decoded;
                } else {
                    // A failed read is also marked TAKEN, which sends a later request to its own
                    // read.
                    w.state = TEX_NAMED_TAKEN;
                }
            }
            LeaveCriticalSection(&g_lock);
            free(picture); // claimed by a caller meanwhile
        }
        log_line("pictures: %d of the pages' own (the faces, the grooves' and the ratios' sheets) read and "
                 "decoded "
                 "ahead in %.0f ms on a thread of their own, %d asked for",
                 decoded, paint_clock_ms() - started, s.wanted_count);
    }
    tex_thread_imaging_factory_close(factory);
    // This comes after the last use of the records and the lock, so a count of zero means the
    // thread no longer touches them.
    InterlockedDecrement(&g_thread_running);
    return 0;
}

void tex_named_pictures_start(void) {
    TexNamedState& s = tex_named;
    if (s.started || s.wanted_count == 0 || (!tex_pak_path() && !tex_replacement_folder()[0])) return;
    InitializeCriticalSection(&g_lock);
    // Stays set even if the thread cannot be created: the lock exists by then, and callers find
    // NOT_READ records and decode them themselves.
    s.started = 1;
    InterlockedIncrement(&g_thread_running);
    // Created suspended so that the lower priority applies before the first picture is read.
    HANDLE thread = CreateThread(nullptr, 0, read_ahead, nullptr, CREATE_SUSPENDED, nullptr);
    if (!thread) {
        InterlockedDecrement(&g_thread_running);
        return;
    }
    SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
    ResumeThread(thread);
    // Closing the handle does not end the thread.
    CloseHandle(thread);
}

uint32_t* tex_read_named_picture(const char* name, int32_t* width, int32_t* height) {
    TexNamedState& s = tex_named;
    *width = *height = 0;
    s.last_from_read_ahead = 0;
    s.last_ms = 0;
    if (!name) return nullptr;
    const double started = paint_clock_ms();
    if (s.started) {
        uint32_t* picture = nullptr;
        EnterCriticalSection(&g_lock);
        for (int32_t i = 0; i < s.wanted_count; ++i) {
            TexNamedPicture& w = s.wanted[i];
            if (strcmp(w.name, name) != 0) continue;
            if (w.state == TEX_NAMED_READY) {
                const size_t pixels = size_t(w.width) * size_t(w.height);
                // A picture of 512 x 512 is exactly 262144 pixels, so it is copied and stays READY
                // for further requests. One of 1024 x 512 is given away without a copy, and the
                // next request for it decodes the file again.
                if (pixels > size_t(TEX_NAMED_HANDED_OVER)) {
                    picture = w.picture;
                    w.picture = nullptr;
                    w.state = TEX_NAMED_TAKEN;
                } else if ((picture = static_cast<uint32_t*>(malloc(pixels * 4)))) {
                    memcpy(picture, w.picture, pixels * 4);
                }
                if (picture) {
                    *width = w.width;
                    *height = w.height;
                }
            } else if (w.state == TEX_NAMED_NOT_READ) {
                w.state = TEX_NAMED_TAKEN; // this caller reads it: the thread must not store it
            }
            // Names are listed once, so the first match settles it. If the copy found no memory,
            // picture is still null and the direct read below is tried.
            break;
        }
        LeaveCriticalSection(&g_lock);
        if (picture) {
            s.last_from_read_ahead = 1;
            s.last_ms = paint_clock_ms() - started;
            return picture;
        }
    }
    char path[600];
    uint32_t w = 0, h = 0;
    uint32_t* picture = picture_path(name, path, sizeof path) ? tex_decode_file(path, &w, &h) : nullptr;
    if (picture) {
        *width = int32_t(w);
        *height = int32_t(h);
    }
    s.last_ms = paint_clock_ms() - started;
    return picture;
}

uint32_t tex_port_picture(const char* name) {
    // Leaves before taking a record, so a request made while replacements are off does not fix the
    // answer at 0.
    if (!name || !paint_replacements_active()) return 0;
    TexPortPicture* record = nullptr;
    // Records hold names cut to 31 characters: a longer name is looked up by its cut form, so
    // that it finds its own record again instead of taking (and pinning) another one.
    for (TexPortPicture& p : tex_named.port) {
        if (p.name[0] && strncmp(p.name, name, TEX_PORT_PICTURE_NAME_MAX) == 0) {
            // A failure is remembered like a success, so a missing picture is not read again at
            // each call.
            if (p.texture_word || p.failed) return p.texture_word;
            record = &p;
            break;
        }
    }
    if (!record)
        for (TexPortPicture& p : tex_named.port)
            if (!p.name[0]) {
                record = &p;
                break;
            }
    if (!record) return 0;
    int32_t width = 0, height = 0;
    uint32_t* picture = tex_read_named_picture(name, &width, &height);
    // Port pictures keep the file's row order (unlike the game's replaced textures).
    const uint32_t word = picture ? tex_make_port_texture(picture, width, height, 1) : 0;
    snprintf(record->name, sizeof record->name, "%s", name);
    record->texture_word = word;
    record->failed = word == 0;
    log_line("textures: the port's picture %s %s", name, picture ? "made" : "not in the pack");
    free(picture);
    return word;
}

int tex_named_wait_for_tests(uint32_t timeout_ms) {
    // Exchanging 0 for 0 only reads the counter atomically. With a timeout of 25 it sleeps at 0,
    // 10 and 20 and gives up at 30.
    for (uint32_t waited = 0; InterlockedCompareExchange(&g_thread_running, 0, 0) != 0; waited += 10) {
        if (waited >= timeout_ms) return 0;
        Sleep(10);
    }
    return 1;
}

// The thread must have ended first, as the lock is deleted and the records it works on are
// cleared.
void tex_named_reset_for_tests(void) {
    TexNamedState& s = tex_named;
    for (int32_t i = 0; i < s.wanted_count; ++i)
        free(s.wanted[i].picture);
    if (s.started) DeleteCriticalSection(&g_lock);
    memset(&s, 0, sizeof s);
}
