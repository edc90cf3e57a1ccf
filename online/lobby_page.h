#pragma once
// The online lobby page: what the window hands it.

// A typed character for the page's focused text field (13 = Enter submits); 1 when taken.
// Main thread.
int lobby_page_type_char(int character);

// Opens the online page (the online page flag set). Main thread.
void lobby_page_open(void);
