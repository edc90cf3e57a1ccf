#pragma once
// The online lobby page: what the window hands it.

// A typed character for the page's focused text field (13 = Enter submits); 1 when taken.
// Main thread.
int lobby_page_type_char(int character);

// The online lobby page, as the frame loop opens and asks it (main thread).
int lobby_page_is_open(void);
void lobby_page_open(void);
// 1 when the port's pages show the online page and it is ready for a set.
int lobby_page_ready(void);
void lobby_page_slide_in(void);
