#pragma once
// The letterings' kinds and records: made by the textures' letterings (textures/lang_lettering.h)
// and asked for by the drawing's text printing through draw_hooks.
#include <stdint.h>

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
