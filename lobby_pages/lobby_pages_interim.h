#pragma once
// Interim: the online test mode's switches and per-frame steps until the test mode lands. The
// switches are settings of a test build only; here they stay off unless a test sets them, and
// with every switch off the steps do nothing. Main thread.
#include <stdint.h>

struct DemoTestSwitches {
    int32_t role;  // the automatic player's role, 0 off
    char name[16]; // the test account's name (the automatic player's hello)
    char form[16]; // the form word: fill and submit the form the page opens on ("" none)
    char login[16];
    char password[24];
    char display_name[16];
};
extern DemoTestSwitches demo_test_switches;

// The automatic player of the online test (at most once a second while a role is set).
void demo_auto_player(void);
// The online test's command file (one command a step while its path is set).
void demo_command_file(void);
