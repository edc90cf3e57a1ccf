#pragma once
// Interim: the online test mode's switches until the test mode lands. They are settings of a
// test build only; here they stay off unless a test sets them. Main thread.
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
