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
//   rows <n>                   frames until the replays card (29) holds n rows of the lobby's
//                              whole list (at most 30 s); logs the card's rows and window
//   note <text>                frames until the replays card's note reads the text (30 s)
//   touch <path>               writes a file at path
//   await <path>               frames until a file is at path (at most 90 s)
// A step that fails ends the run: "host: lobby: step %d failed: %s" and exit code 5.
// "host: lobby: done" ends a run whose every step passed.
//
// The room's set, ranked play and training:
//   effects <0|1>              the game's sound effects (Settings.sound_effects) off or on
//   members <n> [s]            frames until the room has n members, at most s seconds (30)
//   closed [s]                 frames until the online pages are closed (a set's frames run, or
//                              training), at most s seconds (30)
//   shown <state> [card] [s]   frames until the pages are shown in the page state (and card),
//                              at most s seconds (60: a set may be played meanwhile)
//   address [s]                frames until this program's address was sent to the lobby (a
//                              set's other player needs it), at most s seconds (30)
//   wait <ms>                  frames for that many milliseconds of the lobby's tick
// Every frame runs the online set as the frame loop and its glue do: a met set is entered once
// the set-starting card is white (at once with the menu closed, at the latest after 300
// frames), its frames run at 60 a second with the test game's presses, and after its end the
// pages open again in the room or the lobby home ("host: lobby: the set entered", "host:
// lobby: the set over, the pages open again").
// Training is the test game's mode and play mode ("host: lobby: training entered").

// Runs the script at script_path; the process's exit code.
int set_host_lobby_run(const char* script_path);

// The test game's side of the driver's set (set_host.cpp): the game out of training as the set
// is entered and in its menu task once the set is over; the session started with the set's
// recording once the players met; one refresh of the running set with the script's presses for
// the own side (own_name: the lobby's own name), its game frame run when the set lets it, and
// the frame stretch the set asks for.
void set_host_enter_set(void);
void set_host_leave_set(void);
void set_host_start_session(void);
double set_host_refresh(const char* own_name);
