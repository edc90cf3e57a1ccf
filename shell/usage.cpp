// The usage monitor's thread.
#include "shell/usage.h"

#include <windows.h>
#include <pdh.h>
#include <pdhmsg.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

// Measures processor and graphics load on a background thread and hands the results over through
// two shared integers. usage_start launches the thread once and then only reads those integers, so
// a caller does not wait for a measurement. The thread compares clock readings taken about a
// second apart for the processor figure. For the graphics figure it uses the PDH counters if they
// opened, else the card files, else NVML. The root, processor count and clocks are plain statics
// without locking, which is why they must be set before the thread starts.
static int32_t processor_figure = -1;
static int32_t graphics_figure = -1;
// 0 until one caller claims the start, then 1; it goes back to 0 if the thread cannot be made.
static int32_t started;
static char drm_root[260] = "Z:\\sys\\class\\drm";
static int32_t processors_wanted;

// The counters' formatted array is sized by the system; more than this is not believed.
enum { COUNTER_ARRAY_MAX = 16 << 20, USAGE_CARDS = 8 };

void usage_set_drm_root(const char* root) {
    snprintf(drm_root, sizeof drm_root, "%s", root ? root : "");
}
void usage_set_processors(int32_t count) {
    processors_wanted = count;
}

// 5,000,000 units of process time in 10,000,000 of wall time on 4 processors is 12.5, which adding
// 0.5 and cutting off turns into 13. The cap comes before the cast, so a huge quotient is not
// converted to an integer.
int32_t usage_processor_figure(uint64_t process_time, uint64_t wall_time, int32_t processors) {
    if (!wall_time || processors < 1) return -1;
    double figure = (double)process_time * 100.0 / ((double)wall_time * processors);
    if (figure > 100) return 100;
    return (int32_t)(figure + 0.5);
}

// Reads at most 63 bytes, leaving room for the terminator, and skips leading blanks and line ends.
// A minus sign counts as no number, so -1 can only mean failure.
int32_t usage_read_number_file(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) return -1;
    char text[64];
    size_t n = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[n] = 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        p++;
    if (*p < '0' || *p > '9') return -1;
    int32_t value = 0;
    while (*p >= '0' && *p <= '9') {
        // Further digits are passed over once the value reaches 1000, so a long number cannot
        // overflow: "12345" stops at 1234 and is returned as 100.
        if (value < 1000) value = value * 10 + (*p - '0');
        p++;
    }
    return value > 100 ? 100 : value;
}

static uint64_t filetime_value(const FILETIME& t) {
    return ((uint64_t)t.dwHighDateTime << 32) | t.dwLowDateTime;
}

// Kernel and user time are summed over all threads of the process, so this can grow faster than
// the wall clock; the figure is therefore divided by the processor count.
static uint64_t process_time_now(void) {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
    return filetime_value(kernel) + filetime_value(user);
}

static uint64_t wall_time_now(void) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return filetime_value(now);
}

static UsageClocks clocks = {process_time_now, wall_time_now};

// Each clock is replaced on its own: a null member, like a null struct, brings back the system's
// clock for that one.
void usage_set_clocks(const UsageClocks* replacement) {
    clocks.process_time =
        replacement && replacement->process_time ? replacement->process_time : process_time_now;
    clocks.wall_time = replacement && replacement->wall_time ? replacement->wall_time : wall_time_now;
}

// ---- the graphics card ----

struct GpuCounters {
    PDH_HQUERY query;
    PDH_HCOUNTER counter;
    int used;
    wchar_t pattern[32]; // "pid_<id>_"
};

// Leaves used at 0 on every failure, which sends the thread to the other sources for its whole
// life. The collection made here is the first sample; a utilization percentage needs two, and
// counters_figure takes the next.
static void counters_open(GpuCounters& g) {
    g.used = 0;
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (ntdll && GetProcAddress(ntdll, "wine_get_version")) return; // no such counters under Wine
    if (PdhOpenQueryW(nullptr, 0, &g.query) != ERROR_SUCCESS) return;
    if (PdhAddEnglishCounterW(g.query, L"\\GPU Engine(*)\\Utilization Percentage", 0, &g.counter) !=
            ERROR_SUCCESS ||
        PdhCollectQueryData(g.query) != ERROR_SUCCESS) {
        PdhCloseQuery(g.query);
        return;
    }
    g.used = 1;
}

// Sums the 3D engine instances whose name holds this process's id. The underscore after the id in
// the pattern keeps pid_12_ from matching pid_123_.
static int32_t counters_figure(GpuCounters& g) {
    if (PdhCollectQueryData(g.query) != ERROR_SUCCESS) return -1;
    DWORD size = 0, count = 0;
    PDH_STATUS r = PdhGetFormattedCounterArrayW(g.counter, PDH_FMT_DOUBLE, &size, &count, nullptr);
    // Asked without a buffer, PDH answers PDH_MORE_DATA and the size needed. Any other answer is
    // taken as no load (0), not as a failed measurement (-1).
    if ((DWORD)r != (DWORD)PDH_MORE_DATA || size == 0) return 0;
    if (size > COUNTER_ARRAY_MAX) return -1;
    auto* items = (PDH_FMT_COUNTERVALUE_ITEM_W*)malloc(size);
    if (!items) return -1;
    double sum = 0;
    if (PdhGetFormattedCounterArrayW(g.counter, PDH_FMT_DOUBLE, &size, &count, items) == ERROR_SUCCESS) {
        for (DWORD i = 0; i < count; i++) {
            const wchar_t* name = items[i].szName;
            if (name && wcsstr(name, g.pattern) && wcsstr(name, L"engtype_3D") &&
                items[i].FmtValue.CStatus == 0)
                sum += items[i].FmtValue.doubleValue;
        }
    }
    free(items);
    return sum > 100 ? 100 : (int32_t)(sum + 0.5);
}

struct NvmlUtilization {
    unsigned int gpu; // percent
    unsigned int memory;
};
typedef int(__cdecl* NvmlInit)(void);
typedef int(__cdecl* NvmlHandleByIndex)(unsigned int index, void** device);
typedef int(__cdecl* NvmlUtilizationRates)(void* device, NvmlUtilization* rates);

struct Nvml {
    int tried;
    void* device;
    NvmlUtilizationRates utilization;
};

// The library is looked for once only; after a failure, utilization stays null and each later call
// gives -1 at once. The library stays loaded because the kept function pointer leads into it.
static int32_t nvml_figure(Nvml& n) {
    if (!n.tried) {
        n.tried = 1;
        HMODULE library = LoadLibraryA("nvml.dll");
        if (library) {
            auto init = (NvmlInit)(void*)GetProcAddress(library, "nvmlInit_v2");
            auto by_index =
                (NvmlHandleByIndex)(void*)GetProcAddress(library, "nvmlDeviceGetHandleByIndex_v2");
            auto rates =
                (NvmlUtilizationRates)(void*)GetProcAddress(library, "nvmlDeviceGetUtilizationRates");
            // The order matters: nvmlInit must succeed before a device can be asked for, and
            // utilization is set only when device 0 was obtained.
            if (init && by_index && rates && init() == 0 && by_index(0, &n.device) == 0)
                n.utilization = rates;
        }
    }
    if (!n.utilization) return -1;
    NvmlUtilization u = {};
    return n.utilization(n.device, &u) == 0 ? (int32_t)u.gpu : -1;
}

static int32_t drm_card_figure(int card) {
    char path[400];
    snprintf(path, sizeof path, "%s\\card%d\\device\\gpu_busy_percent", drm_root, card);
    return usage_read_number_file(path);
}

// The Linux kernel's figure: the card found before, else the first of cards 0-7 that gives a
// number (which is then kept).
static int32_t linux_figure(int& card) {
    // If the kept card stops giving a number, the others are not searched again; the -1 makes the
    // thread ask NVML for that round.
    if (card >= 0) return drm_card_figure(card);
    for (int c = 0; c < USAGE_CARDS; c++) {
        int32_t figure = drm_card_figure(c);
        if (figure >= 0) {
            card = c;
            return figure;
        }
    }
    return -1;
}

static DWORD WINAPI usage_thread(void*) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const int32_t processors = processors_wanted > 0 ? processors_wanted : (int32_t)info.dwNumberOfProcessors;
    // The base readings are taken before the first sleep, so the first figure already covers a
    // real interval.
    uint64_t process_before = clocks.process_time(), wall_before = clocks.wall_time();
    GpuCounters counters = {};
    swprintf(counters.pattern, sizeof counters.pattern / sizeof counters.pattern[0], L"pid_%lu_",
             GetCurrentProcessId());
    counters_open(counters);
    int card = -1;
    Nvml nvml = {};
    for (;;) {
        Sleep(1000);
        const uint64_t process_now = clocks.process_time(), wall_now = clocks.wall_time();
        // If the wall clock stood still or was set back, the old figure and the old base stay;
        // this also keeps the unsigned subtraction from wrapping.
        if (wall_now > wall_before) {
            __atomic_exchange_n(
                &processor_figure,
                usage_processor_figure(process_now - process_before, wall_now - wall_before, processors),
                __ATOMIC_ACQ_REL);
            process_before = process_now;
            wall_before = wall_now;
        }
        int32_t graphics;
        if (counters.used) {
            graphics = counters_figure(counters);
        } else {
            graphics = linux_figure(card);
            if (graphics < 0) graphics = nvml_figure(nvml);
        }
        __atomic_exchange_n(&graphics_figure, graphics, __ATOMIC_ACQ_REL);
    }
    return 0;
}

void usage_start(int32_t* processor, int32_t* graphics) {
    int32_t expected = 0;
    // Only the caller that changes 0 to 1 makes the thread, even when several arrive together. The
    // others go straight to the figures, which are -1 until the first round is done.
    if (__atomic_compare_exchange_n(&started, &expected, 1, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
        // The handle is kept for the life of the process.
        static HANDLE thread;
        thread = CreateThread(nullptr, 0, usage_thread, nullptr, 0, nullptr);
        // Gives the claim back, so that a later call tries again.
        if (!thread) __atomic_store_n(&started, 0, __ATOMIC_RELEASE);
    }
    *processor = __atomic_load_n(&processor_figure, __ATOMIC_ACQUIRE);
    *graphics = __atomic_load_n(&graphics_figure, __ATOMIC_ACQUIRE);
}
