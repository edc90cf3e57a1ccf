// Reading back the port log for the tests of the game memory's log lines.
#include "base/tests/test_files.h"
#include "runtime/tests/gmem_test_support.h"
#include "base/log.h"
#include <windows.h>
#include <stdio.h>
#include <string>

// Keeps a byte offset into the log file, shared by the mark and the reader: the mark sets it to
// the current size, and each read starts there and moves it to the new end.
static long g_read_to;

static void open_log_once(void) {
    if (log_file_path()[0]) return;
    char temp[MAX_PATH], folder[MAX_PATH + 32];
    GetTempPathA(sizeof temp, temp);
    // Process id and tick count keep the folders of separate runs apart.
    snprintf(folder, sizeof folder, "%sgmem_tests_%lu_%lu", temp, GetCurrentProcessId(), GetTickCount());
    CreateDirectoryA(folder, nullptr);
    std::string path = std::string(folder) + "\\port.log";
    log_open(path.c_str());
}

static std::string log_text(void) {
    // Lines still buffered wouldn't be in the file yet, so flush before reading.
    log_flush();
    return test_files::read(log_file_path());
}

void test_log_mark(void) {
    open_log_once();
    g_read_to = long(log_text().size());
}

std::vector<std::string> test_log_lines_since_mark(void) {
    std::string text = log_text();
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = size_t(g_read_to); i < text.size(); i++) {
        if (text[i] == '\n') {
            lines.push_back(line);
            // Dropping carriage returns lets tests compare plain text.
            line.clear();
        } else if (text[i] != '\r') {
            line += text[i];
        }
    }
    g_read_to = long(text.size());
    return lines;
}
