// The crash tests' child program: each run is a fresh process (the report rotation and the
// program-ended flag are once a run), started in a temporary folder of the test's own.
//
//   crash_child fault <folder>     faults inside the game's memory; the filter writes the report
//   crash_child twice <folder>     writes two reports in one run
//   crash_child path <report>      writes one report to the given path
//   crash_child invalid <folder>   calls the runtime's invalid-parameter handler
//   crash_child vectored <folder>  calls the vectored handler before and after the program ended
//   crash_child log-held <folder>  faults while another thread is stuck inside log_line
//
// In <folder> it writes port.log and, before failing, ring.txt: what the log's ring held.
#include <windows.h>
#include <io.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "runtime/gmem.h"
#include "shell/app_connect.h"
#include "base/crash.h"
#include "base/log.h"
#include "base/tests/test_files.h"

static std::string g_folder;

static void start_log(void) {
    log_open((g_folder + "\\port.log").c_str());
    log_line("test: the child is running");
    log_line("test: the last line before the report");
    static char ring[LOG_RING_READ_SIZE];
    size_t length = log_ring_read(ring, sizeof ring);
    test_files::write(g_folder + "\\ring.txt", std::string(ring, length));
}

__attribute__((noinline)) static void touch_game_memory(uint32_t offset) {
    *reinterpret_cast<volatile uint32_t*>(gmem_base() + offset) = 1;
}

static int fault(void) {
    if (!gmem_reserve()) return 20;
    DWORD old_protection;
    if (!VirtualProtect(gmem_base(), GMEM_PAGE, PAGE_NOACCESS, &old_protection)) return 21;
    start_log();
    touch_game_memory(0x100);
    return 22;
}

// Logs lines for as long as the process lives.
static DWORD WINAPI log_for_ever(void*) {
    for (;;)
        log_line("test: a line from the writer");
}

// Whether stream is open on the file at path.
static bool stream_is_file(FILE* stream, const std::string& path) {
    int descriptor = _fileno(stream);
    HANDLE open =
        descriptor >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)) : INVALID_HANDLE_VALUE;
    HANDLE named = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION a, b;
    bool same = open != INVALID_HANDLE_VALUE && named != INVALID_HANDLE_VALUE &&
                GetFileInformationByHandle(open, &a) && GetFileInformationByHandle(named, &b) &&
                a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
                a.nFileIndexLow == b.nFileIndexLow;
    if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
    return same;
}

// Holds the log file's stream, so that a writer thread stops inside log_line, in its file
// write, holding the log; then faults. Returns test_files::CHILD_LOG_NEVER_HELD when the log
// never showed its lock held (a log without one).
static int fault_while_the_log_is_held(void) {
    if (!gmem_reserve()) return 70;
    DWORD old_protection;
    if (!VirtualProtect(gmem_base(), GMEM_PAGE, PAGE_NOACCESS, &old_protection)) return 71;
    start_log();
    // The runtime gives the first stream a program opens the fourth slot of its table.
    FILE* log_stream = &__iob_func()[3];
    if (!stream_is_file(log_stream, g_folder + "\\port.log")) return 72;
    _lock_file(log_stream);
    HANDLE writer = CreateThread(nullptr, 0, log_for_ever, nullptr, 0, nullptr);
    if (!writer) return 73;
    for (ULONGLONG start = GetTickCount64(); GetTickCount64() - start < 10000;) {
        if (!log_flush_within(0)) touch_game_memory(0x100);
        Sleep(1);
    }
    return test_files::CHILD_LOG_NEVER_HELD;
}

static int twice(void) {
    CONTEXT context;
    RtlCaptureContext(&context);
    if (!crash_write_report(&context, "first report", 0xE0000001, nullptr)) return 30;
    RtlCaptureContext(&context);
    if (!crash_write_report(&context, "second report", 0xE0000002, nullptr)) return 31;
    return 0;
}

static int one_report(void) {
    CONTEXT context;
    RtlCaptureContext(&context);
    return crash_write_report(&context, "only report", 0xE0000003, nullptr) ? 0 : 40;
}

static int invalid(void) {
    start_log();
    _invalid_parameter_handler handler = _get_invalid_parameter_handler();
    if (handler != crash_invalid_parameter) return 50;
    handler(L"buffer != nullptr", L"strcpy_s", L"string.c", 1, 0);
    return 51;
}

static long call_vectored(DWORD code) {
    CONTEXT context;
    RtlCaptureContext(&context);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = code;
    record.ExceptionAddress = reinterpret_cast<void*>(context.Rip);
    EXCEPTION_POINTERS pointers = {&record, &context};
    return crash_vectored_handler(&pointers);
}

static int vectored(void) {
    start_log();
    std::string report = crash_report_path();
    if (call_vectored(EXCEPTION_ACCESS_VIOLATION) != EXCEPTION_CONTINUE_SEARCH) return 60;
    if (test_files::exists(report)) return 61;
    crash_set_program_ended();
    if (call_vectored(0xE06D7363) != EXCEPTION_CONTINUE_SEARCH) return 62;
    if (test_files::exists(report)) return 63;
    if (call_vectored(EXCEPTION_STACK_OVERFLOW) != EXCEPTION_CONTINUE_SEARCH) return 64;
    return test_files::exists(report) ? 0 : 65;
}

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::string mode = argv[1];
    g_folder = argv[2];
    app_connect_base();
    crash_install_handlers();
    if (mode == "path") {
        crash_set_report_path(argv[2]);
        return one_report();
    }
    crash_set_report_path((g_folder + "\\crash.log").c_str());
    if (mode == "fault") return fault();
    if (mode == "twice") return twice();
    if (mode == "invalid") return invalid();
    if (mode == "vectored") return vectored();
    if (mode == "log-held") return fault_while_the_log_is_held();
    return 3;
}
