#pragma once
// Letterings: one line of the game's text (Shift-JIS) drawn with the program's own fonts at the
// window's real resolution, as a port texture that the game's text printing draws in place of
// its small glyphs. Cached 24 at a time by request and picture scale. Main thread.
#include <stdint.h>

enum : uint32_t {
    LANG_LETTERING_TEXT = 160, // a text must be shorter
    LANG_LETTERING_RUNS = 4,   // colour runs at most
    LANG_LETTERING_CACHE = 24, // letterings kept
    LANG_LETTERING_IDLE = 120, // loop frames after which a kept lettering is let go first
    LANG_LETTERING_SIDE = 8192 // no lettering picture is wider or higher (pixels)
};

// The kinds of lettering.
enum : int32_t {
    LANG_LETTERING_PLAIN = 0,    // the menus' face, upright, proportional (any other value too)
    LANG_LETTERING_SECOND = 1,   // the second face of the fonts pack
    LANG_LETTERING_JAPANESE = 2, // the Japanese face, every byte half the font height wide
    LANG_LETTERING_NAME = 3,     // the menus' face in italic, stretched, spaced, black outline
};

// The characters from byte first (up to the next run's first byte) in colour 0xRRGGBB.
struct LangColourRun {
    uint32_t first;
    uint32_t colour;
};

// A lettering's measures, in the units of a 480-line picture (pixels divided by the picture
// scale); every x is from the picture's left edge, margin included.
struct LangLetteringMetrics {
    uint32_t texture;    // a port texture (tex_make_port_texture_flat) of straight-alpha RGBA
    float width, height; // the whole picture
    float margin;        // the empty border on every side
    float middle;        // the y of the line through the middle of the letters
    float letter_height; // cap height (the Japanese kind: the height of its kanji)
    float advance;       // where the text ends, trailing spaces not counted
    float ink_left;      // the first column with ink (the margin when none has)
    float ink_right;     // one past the last column with ink (the margin when none has)
    // For each byte k of the text, 0 to its length inclusive: the first column with ink at or
    // after the start of the character that holds byte k (that start when no column after it
    // has ink); for k = the length, the end of the last character, trailing spaces included.
    // Valid until the lettering's cache record is given to another request.
    const float* positions;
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
