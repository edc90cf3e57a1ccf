#pragma once

// The program's main routine: start-up in its fixed order, the run, shutdown. Returns the
// process's exit code: 0 for a normal end and for the ends another program or the user asked
// for, 1 when the game's files are missing or the first-start import did not finish.
int app_main(int argc, char** argv);

// 1 when the running program's own file name (its module path after the last backslash)
// equals name, compared without regard to case; 0 when the path cannot be read.
int app_exe_has_name(const char* name);

struct MatchEntryRecord;
// The match-entry hook (set by start-up): logs the live texture count and starts or notes
// the match's recording.
void app_on_match_entry(const MatchEntryRecord* entry);

// Shows one of the two fatal start-up messages (the game's files missing, no Vulkan): a box
// with the error icon and the title "Vexalon", owned by owner (null: none), and waits until
// it is closed. Every fatal box goes through this pointer; test programs replace it.
extern void (*app_fatal_message)(void* owner, const char* text);

// The folder of the game's disc files chosen at start-up.
const char* app_game_folder(void);
