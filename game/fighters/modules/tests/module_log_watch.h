#pragma once
// The log lines a module test counts: the port log opened in a temporary file (so that its ring
// keeps the lines), a mark line written when the watch begins, and how often a text appears in
// the log after that mark. Main thread only.
#include "base/log.h"
#include <windows.h>
#include <stdio.h>
#include <string>

inline void module_test_open_log(void) {
    if (log_file_path()[0]) return;
    char temp[MAX_PATH], path[MAX_PATH + 64];
    GetTempPathA(sizeof temp, temp);
    snprintf(path, sizeof path, "%smodule_tests_%lu.log", temp, GetCurrentProcessId());
    log_open(path);
}

struct LogWatch {
    std::string mark;
    explicit LogWatch(const char* name) : mark(std::string("module test: ") + name) {
        module_test_open_log();
        log_line("%s", mark.c_str());
    }
    int count(const char* text) const {
        static char ring[65536];
        log_ring_read(ring, sizeof ring);
        const std::string lines(ring);
        size_t at = lines.rfind(mark);
        if (at == std::string::npos) return -1;
        int n = 0;
        while ((at = lines.find(text, at + 1)) != std::string::npos)
            ++n;
        return n;
    }
};
