#pragma once
// The UI toolkit: what the frame loop asks of its glyphs and letterings. Main thread.
#include <stdint.h>

// 1: new glyphs of the letterings wait in a queue and are made a few a pass; 0: at once.
void ui_defer_glyphs(int flag);

// The draw lists' generation; it changes when the lists' glyph sheet is rebuilt.
uint32_t ui_generation(void);

// Makes queued glyphs, a few a call.
void ui_glyph_queue_step(void);

// While the menu is closed: makes the menu's letters ahead for a picture size, a few a call;
// 1 while work remains. Nothing below 64 x 64.
int ui_make_menu_letters_ahead(int width, int height);
