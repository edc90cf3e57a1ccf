#pragma once
// The problem report: address masking for texts that leave the machine or land in logs, and
// the report's attachments and upload.
#include <stddef.h>
#include <stdint.h>

// Rewrites a NUL-terminated text in place. An address may begin only where the character before
// it is not a digit, a hexadecimal letter, '.' or ':' (or at the start):
// - four groups of 1 to 3 digits joined by single dots, followed by neither a digit nor a dot,
//   become "x.x.x.x", except directly after "mode " (a display mode such as "mode 1.2.3.4");
// - otherwise a run of hexadecimal digits and colons of at least 6 characters with at least two
//   colons that holds "::", or has at least three colons and a hexadecimal letter, becomes "x:x".
// Everything else is kept. The text only shrinks. Safe on any thread (no shared state).
void report_mask_addresses(char* text);

// ---- The report's attachments and its upload to the lobby host's "/report".
//
// Main thread, except where a routine says otherwise. Two worker threads: the screenshot's
// scaling (started by report_screenshot_prepare) and the upload (report_send_start). The main
// thread waits for the scaling before it reuses or frees the screenshot's buffers, and for an
// earlier upload before it starts another.
enum {
    REPORT_THUMB_WIDTH = 320,
    REPORT_THUMB_HEIGHT = 240,
    REPORT_SHOT_WIDTH_MAX = 1280,
    REPORT_SHOT_BYTES_MAX = 399360,    // the encoded screenshot's largest size
    REPORT_REPLAY_BYTES_MAX = 1048576, // a larger replay is not attached
    REPORT_REASON_SIZE = 32,
};

// Takes over the window's pixels (32-bit words, blue in the low byte, width x height; freed by
// the scaling thread or at once on failure), crops them to the game picture's rectangle when it
// lies inside them, and starts scaling them to at most 1280 pixels wide and into the 320 x 240
// thumbnail. Earlier screenshot work is dropped first. 1 when the work started; 0 (the pixels
// freed) for no pixels, a size of 0 or less, or no memory.
int report_screenshot_prepare(uint32_t* pixels, int width, int height);
// Waits for the scaling and frees the screenshot (after a send started, its copy is the job's).
void report_screenshot_drop(void);
// Copies the thumbnail (320 x 240 words 0xAARRGGBB, alpha 255) once the scaling is done and
// before it was taken: 1 then, else 0.
int report_thumbnail_take(uint32_t* out);
// The scaled screenshot (24-bit blue-green-red rows of stride bytes) once the scaling is done:
// its pixels, null before or without one.
const uint8_t* report_scaled_image(int* width, int* height, int* stride);

// The newest ".vexareplay" of at most 1 MiB in the save folder's "replays" folder (the greatest
// name: names begin with the date and time): 1 with its path, 0 (path empty) when none.
int report_newest_replay(char* path_out, size_t size);
int report_has_replay(void);

// Starts the upload with copies of text and where: the screenshot when shot is set and one was
// made, the newest replay when replay is set, the masked logs when log is set and a log file is
// open. A send under way is waited for first. The result is read with report_send_result.
void report_send_start(const char* text, int shot, int replay, int log, int japanese, const char* where);
// 0 while sending (or before any), 1 sent, -1 failed with its reason ("too_many", "too_big" or
// "unreached") copied into reason_out (when not 0; reason_out may be null).
int report_send_result(char* reason_out, size_t size);
// Waits for an upload under way (tests, and the program's end).
void report_send_wait(void);

// The logs as sent: this session's log end, the in-memory lines when the file part was cut or
// the log stopped writing, the session before's log end and a newer crash report, each under
// its header line. A new NUL-terminated buffer (free()), its length in *length_out; null when
// nothing could be collected.
char* report_log_collect(size_t* length_out);
// Masks in place, case-insensitively: the run's game folder (when longer than 5 characters) as
// "<game>", USERPROFILE (longer than 5) as "<home>", USERNAME (longer than 5) as "<user>",
// COMPUTERNAME (longer than 3) as "<pc>", then the addresses (report_mask_addresses). Any thread.
void report_log_mask(char* text);
// A file's bytes in a new buffer (free(); NUL after them): with tail, at most its last limit
// bytes; without, the whole file, refused (null) when longer than limit. Null when missing or
// unreadable. Any thread.
uint8_t* report_read_file_end(const char* path, size_t limit, int tail, size_t* length_out);
// Encodes 24-bit blue-green-red rows as a JPEG at quality (0-1): a new buffer (free()) and its
// size; null on any failure. Any thread.
uint8_t* report_jpeg(const uint8_t* pixels, int width, int height, int stride, float quality,
                     size_t* size_out);

// For tests: when set, the upload posts through this in place of the lobby's HTTP client.
extern int (*report_post_for_tests)(const char* path, const char* content_type, const void* body,
                                    size_t length, char* answer, size_t answer_size);
// For tests: when set, told of every upload body (and log text) just before it is freed.
extern void (*report_body_freed_for_tests)(const void* bytes, size_t size);
