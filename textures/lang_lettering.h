#pragma once
// Letterings: one line of the game's text (Shift-JIS) drawn with the program's own fonts at the
// window's real resolution, as a port texture that the game's text printing draws in place of
// its small glyphs. Cached 24 at a time by request and picture scale. Main thread.
#include <stdint.h>

#include "draw/lettering.h"

enum : uint32_t {
    LANG_LETTERING_TEXT = 160, // a text must be shorter
    LANG_LETTERING_RUNS = 4,   // colour runs at most
    LANG_LETTERING_CACHE = 24, // letterings kept
    LANG_LETTERING_IDLE = 120, // loop frames after which a kept lettering is let go first
    LANG_LETTERING_SIDE = 8192 // no lettering picture is wider or higher (pixels)
};

// The lettering of text (shorter than 160 bytes) in colour runs (0 to 4, ascending first bytes;
// none: white) at size (480-line units) of the kind, at the current picture scale (the scale
// belongs to its identity: a new scale makes it anew). 1 with *out filled; 0 for a refused request (a text of
// 160 bytes or more, more than 4 runs) or a lettering that cannot be made.
int lang_draw_lettering(const char* text, const LangColourRun* runs, int32_t run_count, float size,
                        int32_t kind, LangLetteringMetrics* out);

// The black outline under a lettering's text: pixels (bytes R, G, B, A, straight alpha) with
// the text's coverage (0-255 a pixel), width x height, radius r in pixels. Pixels near ink get
// the outline's alpha, their colour darkened to lie over black.
void lang_outline(uint32_t* pixels, const uint8_t* coverage, int32_t width, int32_t height, double radius);

// For tests of the text printing above the letterings: while set, lang_draw_lettering answers
// through the hook and makes nothing. Null restores the letterings.
typedef int (*LangLetteringHook)(const char* text, const LangColourRun* runs, int32_t run_count, float size,
                                 int32_t kind, LangLetteringMetrics* out);
void lang_set_lettering_hook_for_tests(LangLetteringHook hook);

// Frees every cached lettering and its texture (for tests).
void lang_letterings_reset_for_tests(void);
