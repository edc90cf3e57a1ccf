#pragma once
// The lobby pages' calls of the online test mode (online/test_mode/testmode.h), the layer above
// them, set by its testmode_connect. A field left null (a program without the test mode) is
// skipped, as with every test switch off. Main thread.
#include <stdint.h>

struct LobbyTestModeHooks {
    // The page update's steps, each frame while the online pages are shown: the automatic
    // player, and the command file (while the pages are not leaving).
    void (*testmode_auto_player)(void);
    void (*testmode_command_file)(void);
    // The form word, as the online pages open (lobby_page_open).
    void (*testmode_form)(void);
    // The automatic player's test name while a test role is set, else null: the online pages
    // open with its hello.
    const char* (*testmode_player_name)(void);
    // The test log switch (testmode_switches.test_log): every message and card text shown is
    // logged.
    const int32_t* testmode_test_log;
};
extern LobbyTestModeHooks lobby_testmode_hooks;
