#pragma once
// The game's text printing, as the main loop uses it. Main thread (the game's fiber).

// Renders the glyphs asked for since the last pass into their pictures; once a pass,
// before the draw layers, while the glyphs-changed byte is set.
void text_glyph_refresh(void);

// Prepares the glyph cache at start-up (the start-up files' last step): the font file loaded
// into load slot 6 and the cache's record put in place.
void text_glyph_cache_init(void);
