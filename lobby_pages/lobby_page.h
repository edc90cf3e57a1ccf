#pragma once
// The online lobby page: what the window hands it.

// A typed character while the online page is shown: a digit of the menu's number field being
// typed, else for the focused field (13 Enter, 27 Escape, 8 Backspace); 1 when taken (every
// character while a field is focused). Main thread.
int lobby_page_type_char(int character);

// Opens the online page (the online page flag set). Main thread.
void lobby_page_open(void);
