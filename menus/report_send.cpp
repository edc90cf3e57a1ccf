// The report's screenshot, attachments, logs and upload.
#include "menus/report.h"

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "menus/menu_game.h"
#include "menus/menu_shell.h"
#include "online/lobby.h"
#include "base/cfg.h"
#include "base/crash.h"
#include "base/log.h"

// Prepares a report's parts and posts them as one multipart form, with two background threads. One
// scales the window's picture into g_shot and sets its ready flag; the other owns a ReportJob,
// builds the body from it, posts it and publishes a result. The caller's thread starts both, polls
// them through report_thumbnail_take and report_send_result, and joins a thread before it reuses
// what that thread touches. report_send_start copies the image and the logs into the job, so
// dropping the screenshot afterwards does not disturb an upload.
int (*report_post_for_tests)(const char* path, const char* content_type, const void* body, size_t length,
                             char* answer, size_t answer_size);
// Called between the wiping and the freeing of a text, so a test can check that the bytes are
// already zero.
void (*report_body_freed_for_tests)(const void* bytes, size_t size);

namespace {

// A window larger than this on a side is not taken (no such window is made).
const int WINDOW_SIDE_MAX = 16384;

// While its thread runs, the thread alone touches the pixel buffers and the thumbnail; other code
// checks ready or joins the thread first. window is given up as soon as scaling ends, while scaled
// lives until the screenshot is dropped.
struct Screenshot {
    uint32_t* window; // the window's pixels until the thread is done with them
    int window_width, window_height;
    int crop_x, crop_y, crop_w, crop_h;
    uint8_t* scaled; // width x height, rows of stride bytes
    int width, height, stride;
    uint32_t thumb[REPORT_THUMB_WIDTH * REPORT_THUMB_HEIGHT];
    std::atomic<int> ready;
    int taken; // the thumbnail was handed out
    HANDLE thread;
};
Screenshot g_shot;

// Filled on the caller's thread, then handed to the send thread, which frees it. It is allocated
// zeroed, so a part that was not wanted or could not be made stays null and is left out.
struct ReportJob {
    char* text;
    char where[48];
    int japanese;
    int replay;
    uint8_t* shot; // a copy of the scaled image, or null
    int shot_width, shot_height, shot_stride;
    char* log; // the masked logs, or null
    size_t log_length;
};

HANDLE g_send_thread;
// 0 while nothing is finished, 1 after a successful send, -1 after a failure. g_reason is written
// before it and read only once it is not 0.
std::atomic<int> g_result{0};
char g_reason[REPORT_REASON_SIZE];

// ---- The screenshot.

// The mean of a box's pixels sampled on a grid of at most 4 x 4.
void scale_image(Screenshot& s) {
    for (int oy = 0; oy < s.height; oy++) {
        // One box ends where the next begins, so no row is skipped between boxes: 1080 rows into
        // 720 give output row 0 the source row 0, and output row 1 the rows 1 and 2.
        int y0 = (int)((int64_t)oy * s.crop_h / s.height),
            y1 = (int)((int64_t)(oy + 1) * s.crop_h / s.height);
        // Keeps at least one sample in the box, so n below is never 0 in the divisions.
        if (y1 <= y0) y1 = y0 + 1;
        // A quarter of the box rounded up, hence at most four steps: a box of 10 rows gets step 3
        // and reads rows 0, 3, 6 and 9; a box of 4 gets step 1.
        const int step_y = (y1 - y0 + 3) / 4;
        uint8_t* row = s.scaled + (size_t)oy * (size_t)s.stride;
        for (int ox = 0; ox < s.width; ox++) {
            int x0 = (int)((int64_t)ox * s.crop_w / s.width),
                x1 = (int)((int64_t)(ox + 1) * s.crop_w / s.width);
            if (x1 <= x0) x1 = x0 + 1;
            const int step_x = (x1 - x0 + 3) / 4;
            uint32_t b = 0, g = 0, r = 0, n = 0;
            for (int y = y0; y < y1; y += step_y) {
                // x and y count from the crop's corner, while a source row is as long as the whole
                // window.
                const uint32_t* src = s.window + (size_t)(s.crop_y + y) * (size_t)s.window_width + s.crop_x;
                for (int x = x0; x < x1; x += step_x) {
                    const uint32_t p = src[x];
                    b += p & 0xFF;
                    g += (p >> 8) & 0xFF;
                    r += (p >> 16) & 0xFF;
                    n++;
                }
            }
            // Blue, green, red in this order is the 24-bit layout that report_jpeg declares to the
            // encoder.
            row[ox * 3] = (uint8_t)(b / n);
            row[ox * 3 + 1] = (uint8_t)(g / n);
            row[ox * 3 + 2] = (uint8_t)(r / n);
        }
    }
}

// Each thumbnail pixel is the mean of its box of scaled pixels; a box is at least one pixel,
// so a picture narrower or lower than the thumbnail repeats its pixels.
void make_thumbnail(Screenshot& s) {
    for (int ty = 0; ty < REPORT_THUMB_HEIGHT; ty++) {
        int y0 = ty * s.height / REPORT_THUMB_HEIGHT, y1 = (ty + 1) * s.height / REPORT_THUMB_HEIGHT;
        if (y1 <= y0) y1 = y0 + 1;
        for (int tx = 0; tx < REPORT_THUMB_WIDTH; tx++) {
            int x0 = tx * s.width / REPORT_THUMB_WIDTH, x1 = (tx + 1) * s.width / REPORT_THUMB_WIDTH;
            if (x1 <= x0) x1 = x0 + 1;
            // These boxes are read in full, not sampled on a grid, so the sums are wide.
            uint64_t b = 0, g = 0, r = 0, n = 0;
            for (int y = y0; y < y1; y++) {
                const uint8_t* row = s.scaled + (size_t)y * (size_t)s.stride;
                for (int x = x0; x < x1; x++) {
                    b += row[x * 3];
                    g += row[x * 3 + 1];
                    r += row[x * 3 + 2];
                    n++;
                }
            }
            // Packed with alpha in the top byte and set opaque, since the scaled image carries no
            // alpha.
            s.thumb[ty * REPORT_THUMB_WIDTH + tx] =
                0xFF000000u | (uint32_t)(r / n) << 16 | (uint32_t)(g / n) << 8 | (uint32_t)(b / n);
        }
    }
}

// Also called directly by report_screenshot_prepare when no thread can be made, so it must not
// depend on running on its own thread.
DWORD WINAPI report_scale_thread(void*) {
    Screenshot& s = g_shot;
    scale_image(s);
    make_thumbnail(s);
    free(s.window);
    s.window = nullptr;
    // Comes last: whoever sees 1 may read the scaled image and the thumbnail.
    s.ready.exchange(1);
    return 0;
}

// After this no thread uses g_shot. Calling it again does nothing, as the handle is cleared.
void wait_for_scaling(void) {
    if (!g_shot.thread) return;
    WaitForSingleObject(g_shot.thread, INFINITE);
    CloseHandle(g_shot.thread);
    g_shot.thread = nullptr;
}

// ---- Files and the log.

bool ends_with_ci(const char* name, const char* end) {
    const size_t n = strlen(name), e = strlen(end);
    // The length test comes first, or a name shorter than the ending would be read from before its
    // start.
    return n >= e && _stricmp(name + n - e, end) == 0;
}

// Replaces every case-insensitive match of what (longer than min_length) by with, in place;
// with is never longer than what.
void replace_ci(char* text, const char* what, size_t min_length, const char* with) {
    const size_t n = what ? strlen(what) : 0, w = strlen(with);
    // A missing or short name is left alone, because replacing it would also hit ordinary words in
    // the log; with a min_length of 5 a name needs six characters.
    if (n <= min_length || w > n) return;
    char* read = text;
    char* write = text;
    while (*read) {
        if (_strnicmp(read, what, n) == 0) {
            // The writing place never passes the reading place, as with is no longer than what:
            // replacing the 8 characters of C:\Games by <game> leaves write two behind read.
            memcpy(write, with, w);
            write += w;
            read += n;
        } else {
            *write++ = *read++;
        }
    }
    *write = 0;
}

// Returns 0 and leaves out untouched for a null or empty path or a file that cannot be queried.
int file_time(const char* path, FILETIME* out) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!path || !path[0] || !GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
    *out = data.ftLastWriteTime;
    return 1;
}

// A growing text; a failed growth marks it failed and keeps what it holds.
struct Text {
    // Once something was added, bytes[length] is 0 and capacity has room for that terminator, so
    // the content can be used as a string.
    char* bytes;
    size_t length, capacity;
    int failed;
};
void text_add(Text& t, const void* bytes, size_t n) {
    if (t.failed) return;
    if (t.length + n + 1 > t.capacity) {
        size_t capacity = t.capacity ? t.capacity : 4096;
        // Doubles from 4096 until the content and its terminator fit: 5000 bytes need 5001 and get
        // 8192.
        while (capacity < t.length + n + 1)
            capacity *= 2;
        char* grown = (char*)malloc(capacity);
        if (!grown) {
            t.failed = 1;
            return;
        }
        if (t.bytes) {
            // Copied by hand and not with realloc, which may release the old block with its
            // content still in it.
            memcpy(grown, t.bytes, t.length);
            SecureZeroMemory(t.bytes, t.capacity);
            free(t.bytes);
        }
        t.bytes = grown;
        t.capacity = capacity;
    }
    memcpy(t.bytes + t.length, bytes, n);
    t.length += n;
    t.bytes[t.length] = 0;
}
void text_add(Text& t, const char* s) {
    text_add(t, s, strlen(s));
}
// Wipes and frees: the body may hold the session token.
void text_free(Text& t) {
    if (t.bytes) {
        SecureZeroMemory(t.bytes, t.capacity);
        if (report_body_freed_for_tests) report_body_freed_for_tests(t.bytes, t.capacity);
        free(t.bytes);
    }
    t = Text{};
}

void add_file_end(Text& t, const char* header, const char* path, size_t limit) {
    size_t length = 0;
    uint8_t* bytes = report_read_file_end(path, limit, 1, &length);
    // A file that cannot be read leaves no header behind either; an empty one still gets its
    // header.
    if (!bytes) return;
    text_add(t, header);
    text_add(t, bytes, length);
    free(bytes);
}

// ---- The upload.

void add_field(Text& body, const char* boundary, const char* name, const char* value) {
    // head holds just the delimiter and the part's header. The value is added on its own, so a
    // long text is not cut by this buffer.
    char head[160];
    snprintf(head, sizeof head, "--%s\r\nContent-Disposition: form-data; name=\"%s\"\r\n\r\n", boundary,
             name);
    text_add(body, head);
    text_add(body, value);
    text_add(body, "\r\n");
}

void add_file(Text& body, const char* boundary, const char* name, const char* file_name, const char* type,
              const void* bytes, size_t length) {
    char head[256];
    snprintf(
        head, sizeof head,
        "--%s\r\nContent-Disposition: form-data; name=\"%s\"; filename=\"%s\"\r\nContent-Type: %s\r\n\r\n",
        boundary, name, file_name, type);
    text_add(body, head);
    text_add(body, bytes, length);
    text_add(body, "\r\n");
}

// The screenshot at the first quality that fits, logged; null when none fits.
uint8_t* encode_shot(const ReportJob& job, size_t* size_out) {
    static const float qualities[] = {0.85f, 0.70f, 0.55f, 0.40f};
    size_t size = 0;
    for (float q : qualities) {
        uint8_t* jpeg = report_jpeg(job.shot, job.shot_width, job.shot_height, job.shot_stride, q, &size);
        if (!jpeg) {
            // Makes the log tell the two failures apart: 0 KB when the encoder failed, the last
            // size when even the lowest quality was too big.
            size = 0;
            break;
        }
        if (size <= REPORT_SHOT_BYTES_MAX) {
            log_line("report: the screenshot made (%u KB)", (unsigned)(size / 1024));
            *size_out = size;
            return jpeg;
        }
        free(jpeg);
    }
    log_line("report: the screenshot could not be made (%u KB)", (unsigned)(size / 1024));
    return nullptr;
}

void publish(int result, const char* reason) {
    // The reason must be in place before the result is set, because the other thread reads it as
    // soon as it sees a result.
    snprintf(g_reason, sizeof g_reason, "%s", reason);
    g_result.exchange(result);
}

// Takes null and half-filled jobs too, since the missing parts are null.
void job_free(ReportJob* job) {
    if (!job) return;
    free(job->text);
    free(job->shot);
    free(job->log);
    free(job);
}

DWORD WINAPI report_send_thread(void* argument) {
    ReportJob* job = (ReportJob*)argument;
    // COM is set up for each thread. Holding it here keeps it alive between the several encodings
    // of one screenshot; the matching CoUninitialize is due only when this succeeded.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Twelve fixed characters and two groups of eight hex digits make 28. The form's content type
    // below must name the same text, without the dashes that lead each delimiter.
    char boundary[48];
    snprintf(boundary, sizeof boundary, "vexa-report-%08lx%08lx", (unsigned long)GetTickCount(),
             (unsigned long)(((uint32_t)rand() << 16) ^ (uint32_t)rand() ^ GetCurrentThreadId()));
    Text body{};
    add_field(body, boundary, "text", job->text);
    add_field(body, boundary, "version", lobby_version_text());
    add_field(body, boundary, "language", job->japanese ? "ja" : "en");
    add_field(body, boundary, "where", job->where);
    char token[256];
    lobby_session_token(token, sizeof token);
    // Without a session the report still goes out, just with no token part.
    if (token[0]) add_field(body, boundary, "token", token);
    // Clears this copy now; the one inside the body is wiped by text_free.
    SecureZeroMemory(token, sizeof token);
    if (job->shot) {
        size_t size = 0;
        uint8_t* jpeg = encode_shot(*job, &size);
        if (jpeg) add_file(body, boundary, "shot", "shot.jpg", "image/jpeg", jpeg, size);
        free(jpeg);
    }
    if (job->replay) {
        char path[MAX_PATH + 32];
        size_t length = 0;
        // The replay is looked up again at sending, so it may be another than the one seen when
        // the card opened. The 0 asks for the whole file or nothing, as opposed to a log's end.
        uint8_t* replay = report_newest_replay(path, sizeof path)
                              ? report_read_file_end(path, REPORT_REPLAY_BYTES_MAX, 0, &length)
                              : nullptr;
        if (replay)
            add_file(body, boundary, "replay", "replay.vexareplay", "application/octet-stream", replay,
                     length);
        free(replay);
    }
    if (job->log)
        add_file(body, boundary, "log", "log.txt", "text/plain; charset=utf-8", job->log, job->log_length);
    // The last delimiter carries two more dashes, which end the form.
    char end[64];
    snprintf(end, sizeof end, "--%s--\r\n", boundary);
    text_add(body, end);

    // Stays -1 when the body ran out of memory; nothing is posted then and the result is
    // "unreached".
    int status = -1;
    char answer[201] = "";
    if (!body.failed) {
        char type[96];
        snprintf(type, sizeof type, "multipart/form-data; boundary=%s", boundary);
        status = report_post_for_tests
                     ? report_post_for_tests("/report", type, body.bytes, body.length, answer, sizeof answer)
                     : lobby_http_post("/report", type, body.bytes, body.length, answer, sizeof answer);
    }
    log_line("report: sent (%u KB): %d %.60s", (unsigned)(body.length / 1024), status, answer);
    // Both go before the result is published, so once the caller sees a result the body with its
    // token is already wiped. The log line above still needs the body's length.
    text_free(body);
    job_free(job);
    // A status of 200 is not enough: another answer than one beginning with "ok" counts as a
    // failure.
    if (status == 200 && strncmp(answer, "ok", 2) == 0)
        publish(1, "");
    else if (status == 429)
        publish(-1, "too_many");
    else if (status == 413)
        publish(-1, "too_big");
    else
        publish(-1, "unreached");
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

// Blocks until the upload has ended, however long the request takes.
void wait_for_send(void) {
    if (!g_send_thread) return;
    WaitForSingleObject(g_send_thread, INFINITE);
    CloseHandle(g_send_thread);
    g_send_thread = nullptr;
}

} // namespace

// Owns pixels from the call on: a refusal frees them, otherwise the scaling thread does. Returns 1
// once scaling has been started or done.
int report_screenshot_prepare(uint32_t* pixels, int width, int height) {
    report_screenshot_drop();
    Screenshot& s = g_shot;
    if (!pixels || width <= 0 || height <= 0 || width > WINDOW_SIDE_MAX || height > WINDOW_SIDE_MAX) {
        free(pixels);
        return 0;
    }
    int32_t x = 0, y = 0, w = 0, h = 0;
    if (menu_game_hooks.game_picture_rect) menu_game_hooks.game_picture_rect(&x, &y, &w, &h);
    // The game's rectangle is used only when it lies wholly inside the window; with no hook w and
    // h stay 0 and the whole window is taken.
    if (w > 0 && h > 0 && x >= 0 && y >= 0 && x + w <= width && y + h <= height) {
        s.crop_x = x, s.crop_y = y, s.crop_w = w, s.crop_h = h;
    } else {
        s.crop_x = 0, s.crop_y = 0, s.crop_w = width, s.crop_h = height;
    }
    // A picture is scaled down but never up.
    s.width = s.crop_w < REPORT_SHOT_WIDTH_MAX ? s.crop_w : REPORT_SHOT_WIDTH_MAX;
    // Keeps the proportions, rounded to the nearest row: a crop of 1920 x 1080 at width 1280 gives
    // 720. A very wide, flat crop could round to 0, hence the minimum of one row.
    s.height = (int)(((int64_t)s.crop_h * s.width + s.crop_w / 2) / s.crop_w);
    if (s.height < 1) s.height = 1;
    // Rounds the row up to a multiple of four bytes: 5 pixels take 15 bytes and get 16.
    s.stride = (s.width * 3 + 3) & ~3;
    s.scaled = (uint8_t*)malloc((size_t)s.stride * (size_t)s.height);
    if (!s.scaled) {
        free(pixels);
        return 0;
    }
    s.window = pixels;
    s.window_width = width;
    s.window_height = height;
    s.taken = 0;
    s.ready.store(0);
    // Everything the thread reads has to be set before this line, the cleared ready flag included.
    s.thread = CreateThread(nullptr, 0, report_scale_thread, nullptr, 0, nullptr);
    if (!s.thread) report_scale_thread(nullptr);
    return 1;
}

void report_screenshot_drop(void) {
    // The thread may still be reading window and writing scaled, so it has to end before either is
    // freed.
    wait_for_scaling();
    Screenshot& s = g_shot;
    free(s.window);
    free(s.scaled);
    s.window = nullptr;
    s.scaled = nullptr;
    s.width = s.height = s.stride = 0;
    s.ready.store(0);
    s.taken = 0;
}

int report_thumbnail_take(uint32_t* out) {
    Screenshot& s = g_shot;
    // Hands out each screenshot's thumbnail once. Because ready is tested first, the wait below
    // covers only the thread's last few steps and does not hold up a frame.
    if (s.taken || !s.scaled || !s.ready.load()) return 0;
    wait_for_scaling();
    memcpy(out, s.thumb, sizeof s.thumb);
    s.taken = 1;
    return 1;
}

// The image still belongs to g_shot and is valid until the next drop or prepare. On null the three
// outputs are left as they were.
const uint8_t* report_scaled_image(int* width, int* height, int* stride) {
    Screenshot& s = g_shot;
    if (!s.scaled || !s.ready.load()) return nullptr;
    wait_for_scaling();
    *width = s.width;
    *height = s.height;
    *stride = s.stride;
    return s.scaled;
}

int report_newest_replay(char* path_out, size_t size) {
    if (size) path_out[0] = 0;
    char pattern[MAX_PATH + 32];
    // snprintf returns the length it needed, so a value not below the buffer's size means the path
    // was cut and would name another place.
    if (snprintf(pattern, sizeof pattern, "%s\\replays\\*.vexareplay", port_settings.saves_folder) >=
        (int)sizeof pattern)
        return 0;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(pattern, &found);
    if (h == INVALID_HANDLE_VALUE) return 0;
    char best[MAX_PATH] = "";
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        // Checked again because a wildcard can also match a file's short 8.3 name.
        if (!ends_with_ci(found.cFileName, ".vexareplay")) continue;
        // A high size word means 4 GB or more. Files that are too big are passed over here, so a
        // smaller one with a lower name can still be chosen.
        if (found.nFileSizeHigh || found.nFileSizeLow > REPORT_REPLAY_BYTES_MAX) continue;
        // Newest means the greatest name compared byte by byte, not the latest file time, so it
        // relies on names that sort by age.
        if (strcmp(found.cFileName, best) > 0) snprintf(best, sizeof best, "%s", found.cFileName);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    if (!best[0]) return 0;
    if (snprintf(path_out, size, "%s\\replays\\%s", port_settings.saves_folder, best) >= (int)size) {
        if (size) path_out[0] = 0;
        return 0;
    }
    return 1;
}

int report_has_replay(void) {
    char path[MAX_PATH + 32];
    return report_newest_replay(path, sizeof path);
}

// With tail set, a file over limit gives its last limit bytes; without it, such a file gives null.
// The caller frees the result, which has a 0 after its length bytes.
uint8_t* report_read_file_end(const char* path, size_t limit, int tail, size_t* length_out) {
    *length_out = 0;
    if (!path || !path[0]) return nullptr;
    // Sharing is allowed for writing and deleting, so a log that is still open for writing can be
    // read.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size;
    uint8_t* bytes = nullptr;
    if (GetFileSizeEx(file, &size) && size.QuadPart >= 0 && (tail || (uint64_t)size.QuadPart <= limit)) {
        const size_t n = (uint64_t)size.QuadPart > limit ? limit : (size_t)size.QuadPart;
        LARGE_INTEGER at;
        // A file of 200000 bytes with a limit of 122880 is read from offset 77120.
        at.QuadPart = size.QuadPart - (LONGLONG)n;
        bytes = (uint8_t*)malloc(n + 1);
        DWORD got = 0;
        // An empty file succeeds without a read. A short read, as when the file shrinks meanwhile,
        // fails the whole call.
        if (bytes && SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
            (n == 0 || (ReadFile(file, bytes, (DWORD)n, &got, nullptr) && got == n))) {
            bytes[n] = 0;
            *length_out = n;
        } else {
            free(bytes);
            bytes = nullptr;
        }
    }
    CloseHandle(file);
    return bytes;
}

// Joins this session's log, its last lines from memory when needed, the previous session's log and
// a recent crash report. The caller frees the result; null means that nothing was found or that
// memory ran out on the way.
char* report_log_collect(size_t* length_out) {
    *length_out = 0;
    Text t{};
    size_t length = 0;
    uint8_t* file_part = report_read_file_end(log_file_path(), 122880, 1, &length);
    if (file_part) {
        text_add(t, "==== this session's log (port.log, its end) ====\n");
        text_add(t, file_part, length);
        const int stopped = strstr((const char*)file_part, "log: 20,000 lines") != nullptr;
        free(file_part);
        // The lines in memory are added when the part read comes within about 1 KB of the 122880
        // limit, or when the file has the line-limit note: a short log without the note goes in
        // alone.
        if (length > 121855 || stopped) {
            static char ring[33792];
            const size_t n = log_ring_read(ring, sizeof ring);
            text_add(t, "\n==== its last lines (kept in memory) ====\n");
            text_add(t, ring, n);
        }
    }
    add_file_end(t, "\n==== the session before's log (port.1.log, its end) ====\n", log_previous_path(),
                 92160);
    // The crash report only when it is newer than the log two sessions back (or that is gone).
    FILETIME crash_time, old_time;
    if (file_time(crash_report_path(), &crash_time)) {
        // Puts ".2" before the extension, so port.log becomes port.2.log. A dot that belongs to a
        // folder's name does not count, and the ".2" then goes at the end.
        char older[MAX_PATH + 8] = "";
        const char* current = log_file_path();
        const char* dot = strrchr(current, '.');
        const char* slash = strrchr(current, '\\');
        if (dot && (!slash || dot > slash))
            snprintf(older, sizeof older, "%.*s.2%s", (int)(dot - current), current, dot);
        else
            snprintf(older, sizeof older, "%s.2", current);
        if (!file_time(older, &old_time) || CompareFileTime(&crash_time, &old_time) > 0)
            add_file_end(t, "\n==== the last crash (crash.log) ====\n", crash_report_path(), 40960);
    }
    if (t.failed || !t.bytes) {
        text_free(t);
        return nullptr;
    }
    *length_out = t.length;
    return t.bytes;
}

// The shell's answer wins; a missing hook or a null or empty folder falls back to the setting.
const char* shell_game_folder(void) {
    const char* folder = menu_shell_hooks.game_folder ? menu_shell_hooks.game_folder() : nullptr;
    return folder && folder[0] ? folder : port_settings.game_folder;
}

// Paths go before names: if the user name were replaced first, a home folder containing it would
// no longer match. The text can only get shorter in these replacements, so its length has to be
// taken again afterwards.
void report_log_mask(char* text) {
    if (!text) return;
    replace_ci(text, shell_game_folder(), 5, "<game>");
    replace_ci(text, getenv("USERPROFILE"), 5, "<home>");
    replace_ci(text, getenv("USERNAME"), 5, "<user>");
    replace_ci(text, getenv("COMPUTERNAME"), 3, "<pc>");
    report_mask_addresses(text);
}

uint8_t* report_jpeg(const uint8_t* pixels, int width, int height, int stride, float quality,
                     size_t* size_out) {
    *size_out = 0;
    if (!pixels || width <= 0 || height <= 0 || stride < width * 3) return nullptr;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IWICImagingFactory* factory = nullptr;
    IStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    IPropertyBag2* options = nullptr;
    uint8_t* out = nullptr;
    // The chain stops at the first failure and leaves the later interfaces null, which is why each
    // release at the end tests its pointer.
    bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IWICImagingFactory, (void**)&factory)) &&
              SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) &&
              SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder)) &&
              SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
              SUCCEEDED(encoder->CreateNewFrame(&frame, &options));
    if (ok) {
        PROPBAG2 option = {};
        option.pstrName = (LPOLESTR)L"ImageQuality";
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_R4;
        value.fltVal = quality;
        // SetPixelFormat may answer with a different format that the encoder prefers. The pixels
        // would then be misread, so anything but 24-bit BGR is a failure.
        WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
        // The quality has to be in the options before the frame is initialized with them, and the
        // frame is committed before the encoder.
        ok = SUCCEEDED(options->Write(1, &option, &value)) && SUCCEEDED(frame->Initialize(options)) &&
             SUCCEEDED(frame->SetSize((UINT)width, (UINT)height)) &&
             SUCCEEDED(frame->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR) &&
             SUCCEEDED(
                 frame->WritePixels((UINT)height, (UINT)stride, (UINT)(stride * height), (BYTE*)pixels)) &&
             SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    }
    if (ok) {
        // The stream's own size is used because the memory block behind it can be larger than the
        // JPEG.
        STATSTG stat;
        HGLOBAL global = nullptr;
        if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) &&
            SUCCEEDED(GetHGlobalFromStream(stream, &global)) && stat.cbSize.QuadPart > 0 &&
            stat.cbSize.QuadPart < 0x10000000) {
            const size_t n = (size_t)stat.cbSize.QuadPart;
            const void* bytes = GlobalLock(global);
            out = bytes ? (uint8_t*)malloc(n) : nullptr;
            if (out) {
                // The block belongs to the stream and goes with its release, so the caller gets a
                // copy to free.
                memcpy(out, bytes, n);
                *size_out = n;
            }
            if (bytes) GlobalUnlock(global);
        }
    }
    if (options) options->Release();
    if (frame) frame->Release();
    if (encoder) encoder->Release();
    if (stream) stream->Release();
    if (factory) factory->Release();
    // Comes after the releases, since the interfaces must not outlive COM on this thread.
    if (SUCCEEDED(com)) CoUninitialize();
    return out;
}

void report_send_start(const char* text, int shot, int replay, int log, int japanese, const char* where) {
    // There is one result and one reason, so an earlier upload has to end before they are cleared
    // for the new one.
    wait_for_send();
    // Sending right after opening would otherwise find the image not ready and leave the
    // screenshot out.
    wait_for_scaling();
    g_result.store(0);
    g_reason[0] = 0;
    ReportJob* job = (ReportJob*)calloc(1, sizeof(ReportJob));
    if (job) job->text = _strdup(text ? text : "");
    if (!job || !job->text) {
        job_free(job);
        // A failure to start is published like a failed upload, so the caller learns of it through
        // report_send_result.
        publish(-1, "unreached");
        return;
    }
    snprintf(job->where, sizeof job->where, "%s", where ? where : "");
    job->japanese = japanese;
    job->replay = replay;
    int w = 0, h = 0, stride = 0;
    const uint8_t* image = shot ? report_scaled_image(&w, &h, &stride) : nullptr;
    if (image) {
        job->shot = (uint8_t*)malloc((size_t)stride * (size_t)h);
        if (job->shot) {
            // Closing the card frees g_shot's image while the upload may still run, hence the
            // copy. If there is no memory for it the report goes without a screenshot.
            memcpy(job->shot, image, (size_t)stride * (size_t)h);
            job->shot_width = w, job->shot_height = h, job->shot_stride = stride;
        }
    }
    if (log && log_file_path()[0]) {
        // Lines still buffered must reach the file before it is read back.
        log_flush();
        job->log = report_log_collect(&job->log_length);
        report_log_mask(job->log);
        // Masking changed the length, and the old one would send stale bytes after the end of the
        // text.
        if (job->log) job->log_length = strlen(job->log);
    }
    g_send_thread = CreateThread(nullptr, 0, report_send_thread, job, 0, nullptr);
    if (!g_send_thread) {
        // With no thread to take the job over, it still belongs to this function.
        job_free(job);
        publish(-1, "unreached");
    }
}

int report_send_result(char* reason_out, size_t size) {
    int expected = 0;
    // Swapping 0 for 0 changes nothing and serves as an atomic read: expected takes the current
    // value. A result therefore stays readable until the next report_send_start clears it.
    g_result.compare_exchange_strong(expected, 0);
    if (expected != 0 && reason_out && size) snprintf(reason_out, size, "%s", g_reason);
    return expected;
}

void report_send_wait(void) {
    wait_for_send();
}
