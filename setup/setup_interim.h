#pragma once
// Interim: the first-start windows' stand-in until installation and import land. Tests set
// the answers and see the calls; nothing here shows a window or touches a file.

struct SetupInterim {
    void (*trace)(const char* call); // told every call's name, when set
    int update_started;              // setup_check_files_or_update's answer (1: the updater ran)
    int language_answer;             // setup_ask_language's answer (0 Japanese, 1 English, < 0 closed)
    int first_start_answer;          // setup_first_start's answer (0: the import did not finish)
    int files_present;               // -1: look for 1ST_READ.BIN in the folder; else the answer
    int updater_starts;              // setup_start_updater's answer
};
extern SetupInterim setup_interim;
