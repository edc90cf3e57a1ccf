#pragma once
// Interim: the online test mode's per-frame steps until the test mode lands; with every test
// switch off they do nothing. Main thread.

// The automatic player of the online test (at most once a second while a role is set).
void demo_auto_player(void);
// The online test's command file (one command a step while its path is set).
void demo_command_file(void);
