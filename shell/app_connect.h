#pragma once
// What the start-up gives the libraries below it: the parts of upper layers that the base library
// uses, and the calls upward of the runtime, the drawing, the sound, the textures and the game
// flow (their hooks tables: runtime/runtime_hooks.h, draw/draw_hooks.h, sound/sound_hooks.h,
// textures/tex_hooks.h, game/flow/flow_hooks.h).

// Sets the base library's parts that upper layers own: the log's address masking (the issue
// reports), the settings' training sides and reversals (the training) and monitor list (the
// menus), the crash report's version text (the lobby) and game memory (the runtime), and the
// importer's file table (the runtime's data module); then connects the layers (below).
// app_main calls it first; a test program that looks at one of these without app_main calls it
// in its set-up. Main thread, before any other thread logs; calling it again changes nothing.
void app_connect_base(void);

// Sets every field of the lower libraries' hooks tables to the routine (or word) of its name.
// app_connect_base calls it; a test program that runs the game's code without app_main calls it
// before its first test (vexa_test's CONNECTED programs do, in their main), as does the
// game-code test kit's reset. Main thread; calling it again changes nothing.
void app_connect_layers(void);

// Sets the fields of the game's layers' hooks tables (the runtime's, the drawing's, the sound's,
// the textures', the game code's and the training's calls of the game's code) to the routine
// (or word) of its name: each game library's <library>_connect() and the host's routines they
// call (shell/app_connect_game.cpp). app_connect_layers calls it first; a test program of the
// game's layers alone (the game-code test kit's game form) calls it in place of
// app_connect_layers, and links none of the pages. Main thread; calling it again changes
// nothing.
void app_connect_game_layers(void);

// Sets the training's seams of the game's code (game/training/training_game.h): the fighters'
// answers and the drawing of the dummy's display. app_connect_game_layers calls it.
void app_connect_training_game(void);

// Sets what the pages (the menus) call in the layer above them: the controls' menu masks,
// bindings and capture, the prompts' style, the save-state and takeover queries and the blind
// test's request (menus/menu_shell.h), the lobby's disconnection and update check
// (menus/menu_lobby.h), the game's parts through app_connect_menu_game, the lobby pages' picture
// reader (lobby_pages/lobby_faces.h), the HUD's (hud/hud_game.h); and installs the menus'
// drawing ahead of their opening.
// app_main calls it after app_connect_base; a test that drives the menus over the real
// controls calls it in its set-up. Main thread; calling it again changes nothing.
void app_connect_pages(void);

// Sets what the menus call of the game's layers through their record (menus/menu_game.h): the
// game flow's fade hold, rankings, mode select, training entry and rows' checks, the menu
// sounds and music, the training's extra actions and the game picture's rectangle for the
// report. app_connect_pages calls it; a test that drives the menus alone calls it in its set-up.
// Main thread; calling it again changes nothing.
void app_connect_menu_game(void);
