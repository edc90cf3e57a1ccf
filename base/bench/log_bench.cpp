// How many lines a second log_line stores, from 1 and from 8 threads: first while the lines still
// go to the file (below its 20,000-line cap), then past the cap, where they go to the ring only.
#include <windows.h>

#include <stdio.h>
#include <string>
#include <thread>
#include <vector>

#include "base/bench/bench_smoke.h"
#include "base/log.h"

static double seconds_now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) / double(frequency.QuadPart);
}

// A typical line: an area, numbers, a path inside another folder and an address to scrub.
static void write_lines(int writer, int count) {
    for (int i = 0; i < count; i++) {
        log_line("bench: writer %d frame %d loaded C:\\Games\\disc\\STAGE%02d.BIN (%d KB) for 192.168.0.%d",
                 writer, i, i % 40, i % 900, i % 250);
    }
}

static void measure(const char* what, int threads, int total) {
    const double start = seconds_now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; t++)
        workers.emplace_back(write_lines, t, total / threads);
    for (std::thread& w : workers)
        w.join();
    log_flush();
    const double elapsed = seconds_now() - start;
    printf("log_line, %d thread%s, %s: %d lines in %.3f s, %.0f lines/s\n", threads, threads == 1 ? "" : "s",
           what, total, elapsed, total / elapsed);
}

int main() {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string folder = std::string(temp) + "vexa-log-bench-" + std::to_string(GetCurrentProcessId());
    if (!CreateDirectoryA(folder.c_str(), nullptr)) {
        printf("log bench: cannot make %s\n", folder.c_str());
        return 1;
    }
    const std::string path = folder + "\\port.log";
    log_open(path.c_str());
    if (log_file_path()[0] == 0) {
        printf("log bench: cannot open %s\n", path.c_str());
        return 1;
    }

    // 8,000 + 8,000 lines stay below the file's cap.
    const int below = bench_count(8000, 80), past = bench_count(400000, 800);
    measure("to the file and the ring", 1, below);
    measure("to the file and the ring", 8, below);
    write_lines(0, LOG_FILE_LINE_CAP); // past the cap from here on
    measure("to the ring only", 1, past);
    measure("to the ring only", 8, past);

    log_reset_for_tests(); // closes the file, so that the folder can go
    for (const char* name : {"\\port.log", "\\port.1.log", "\\port.2.log"})
        DeleteFileA((folder + name).c_str());
    RemoveDirectoryA(folder.c_str());
    return 0;
}
