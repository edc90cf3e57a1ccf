#pragma once
// What the durable write's tests look for in the log.
#include "shell/tests/host_fixtures.h"
#include <string>

// Lines of the log since the reader's mark that begin with "file: " (the durable write's own).
inline int file_lines(const LogReader& log) {
    const std::string text = "\n" + log.since();
    int n = 0;
    for (size_t at = text.find("\nfile: "); at != std::string::npos; at = text.find("\nfile: ", at + 1))
        ++n;
    return n;
}
