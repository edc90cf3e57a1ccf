#pragma once
// What the start-up gives the base library of the layers above it.

// Sets the base library's parts that upper layers own: the log's address masking (the issue
// reports), the settings' training sides and reversals (the training) and monitor list (the
// menus), the crash report's version text (the lobby) and game memory (the runtime), and the
// importer's file table (the runtime's data module).
// app_main calls it first; a test program that looks at one of these without app_main calls it
// in its set-up. Main thread, before any other thread logs; calling it again changes nothing.
void app_connect_base(void);
