#pragma once
// Helpers of the game memory tests: the port log read back from its file.

#include <string>
#include <vector>

// Opens the port log in a fresh temporary folder (unless one is already open) and remembers
// how much of it has been read.
void test_log_mark(void);

// The lines the log received since the last mark, without their line ends; marks again.
std::vector<std::string> test_log_lines_since_mark(void);
