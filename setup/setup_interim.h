#pragma once
// Interim: the first-start windows' stand-in until they land (the language question, the
// first-start window, the shortcut offer). Tests set the answers and see the calls; nothing
// here shows a window or touches a file.

struct SetupInterim {
    void (*trace)(const char* call); // told every call's name, when set
    int language_answer;             // setup_ask_language's answer (0 Japanese, 1 English, < 0 closed)
    int first_start_answer;          // setup_first_start's answer (0: the import did not finish)
};
extern SetupInterim setup_interim;
