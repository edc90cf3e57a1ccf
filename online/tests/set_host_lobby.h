#pragma once
// The set test host's lobby driver: runs the lobby logic as the menu does, from a script, and
// logs the state dump (online/tests/lobby_dump.h) after every step. Main thread.
//
// The script has one step a line (blank lines and lines beginning with '#' are skipped):
//   open                       enter the online pages (lobby_page_open)
//   page <state> [kind]        a page state at the first item of the kind (a step the keys
//                              would take on the pages)
//   press <buttons>            MenuButtons (decimal or 0x hexadecimal) for lobby_page_on_buttons
//   type <text>                each character for lobby_page_type_char; "\n" is Enter (13)
//   field <kind> <text>        selects the first item of the kind, focuses its field and types
//                              the text into it with the field's rules
//   item <kind> [index]        performs the item (lobby_item_activate)
//   select <kind>              selects the first item of the kind
//   auto <0|1>                 signing in automatically off or on (as item 131 would)
//   submit                     the form or account card (lobby_card_submit)
//   frames <n>                 n frames (each: lobby_page_update, then the item list rebuilt)
//   until <state> [card] [s]   frames until the page state (and card) are reached, at most s
//                              seconds (default 30); the run fails when they are not
//   mark <path>                writes the room's code to the file at path
//   code <path>                waits for that file (at most 30 s) and types the code in it
//   send <text>                a message sent as it stands ("\t" for a tab)
// and for friend requests, invitations and the replays card:
//   row <kind> <name>          frames until a person (105) or friend (139) row of that name is
//                              listed (at most 30 s), then selects it
//   sounds                     the game's sound effects on, the notification sounds read from
//                              data\ASSETS\sounds.pak in the host's folder
//   rows <n>                   frames until the replays card (29) holds n rows of the lobby's
//                              whole list (at most 30 s); logs the card's rows and window
//   note <text>                frames until the replays card's note reads the text (30 s)
//   touch <path>               writes a file at path
//   await <path>               frames until a file is at path (at most 90 s)
// A step that fails ends the run: "host: lobby: step %d failed: %s" and exit code 5.
// "host: lobby: done" ends a run whose every step passed.

// Runs the script at script_path; the process's exit code.
int set_host_lobby_run(const char* script_path);
