// The usage monitor. Each test starts the monitor's thread, so each needs a process of its
// own (CTest runs every test that way); the figures come once a second, so the tests wait
// for them without asserting how long that took.
#include <gtest/gtest.h>

#include <windows.h>

#include "shell/tests/window_test_support.h"
#include "shell/usage.h"

namespace {

bool under_wine(void) {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Waits (at most 8 s) until the figure read by pick is as wanted.
template <typename Pick> bool figure_becomes(Pick pick, int32_t want) {
    for (int i = 0; i < 800; i++) {
        int32_t cpu, gpu;
        usage_start(&cpu, &gpu);
        if (pick(cpu, gpu) == want) return true;
        Sleep(10);
    }
    return false;
}

TEST(Usage, FiguresFromTimesAndFiles) {
    struct Case {
        uint64_t process, wall;
        int32_t processors, want;
    } cases[] = {{4000, 1000, 8, 50}, {1000, 1000, 8, 13}, {1000, 1000, 1, 100}, {3000, 1000, 2, 100},
                 {0, 1000, 8, 0},     {10, 1000, 8, 0},    {1000, 0, 8, -1},     {1000, 1000, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(usage_processor_figure(c.process, c.wall, c.processors), c.want);

    TestFolder folder;
    struct File {
        const char* text;
        int32_t want;
    } files[] = {{"37\n", 37}, {"  5", 5}, {"100", 100}, {"250", 100}, {"99999999999999", 100},
                 {"", -1},     {"x1", -1}};
    for (const File& f : files) {
        test_write_file(folder.file("busy"), f.text);
        EXPECT_EQ(usage_read_number_file(folder.file("busy").c_str()), f.want) << f.text;
    }
    EXPECT_EQ(usage_read_number_file(folder.file("none").c_str()), -1);
}

TEST(Usage, NoFiguresBeforeTheFirstSecond) {
    int32_t cpu = 0, gpu = 0;
    usage_start(&cpu, &gpu);
    EXPECT_EQ(cpu, -1);
    EXPECT_EQ(gpu, -1);
}

// Clocks that move a fixed step at each reading: four processors' worth of time a second.
uint64_t readings;
uint64_t four_busy_processors(void) {
    return 40000000ull * __atomic_add_fetch(&readings, 1, __ATOMIC_RELAXED);
}
uint64_t one_second_a_reading(void) {
    static uint64_t seconds;
    return 10000000ull * __atomic_add_fetch(&seconds, 1, __ATOMIC_RELAXED);
}

TEST(Usage, FourBusyProcessorsOfEightAreHalf) {
    usage_set_processors(8);
    const UsageClocks clocks = {four_busy_processors, one_second_a_reading};
    usage_set_clocks(&clocks);
    auto processor = [](int32_t cpu, int32_t) { return cpu; };
    EXPECT_TRUE(figure_becomes(processor, 50));
    EXPECT_GE(__atomic_load_n(&readings, __ATOMIC_RELAXED), 2u) << "a reading at the start and one a second";
}

volatile LONG stop_spinning;
DWORD WINAPI spin(void*) {
    volatile uint64_t n = 0;
    while (!stop_spinning)
        n = n + 1;
    return 0;
}

// The system's clocks: busy threads show, and four of them are at most about half of eight
// processors. How much of the machine they get depends on its load, so that is all it says
// (the figure itself is the test above's).
TEST(Usage, BusyThreadsShowInTheSystemsFigure) {
    usage_set_processors(8);
    HANDLE threads[4];
    for (HANDLE& t : threads)
        t = CreateThread(nullptr, 0, spin, nullptr, 0, nullptr);
    int32_t cpu = -1, gpu;
    int32_t figures[2] = {-1, -1};
    for (int i = 0; i < 1000 && figures[1] < 0; i++) {
        usage_start(&cpu, &gpu);
        if (cpu >= 0 && figures[0] < 0) figures[0] = cpu;
        if (cpu >= 0 && figures[0] >= 0 && i % 100 == 99) figures[1] = cpu; // a later second's figure
        Sleep(10);
    }
    stop_spinning = 1;
    WaitForMultipleObjects(4, threads, TRUE, INFINITE);
    for (HANDLE t : threads)
        CloseHandle(t);
    const int32_t best = std::max(figures[0], figures[1]);
    EXPECT_GT(best, 0) << figures[0] << " " << figures[1];
    EXPECT_LE(best, 65) << figures[0] << " " << figures[1];
}

TEST(Usage, UnderWineTheCardsBusyFileIsReadAndItsCardKept) {
    if (!under_wine()) GTEST_SKIP() << "the Linux figure is read only under Wine";
    TestFolder drm;
    CreateDirectoryA(drm.file("card1").c_str(), nullptr);
    CreateDirectoryA(drm.file("card1\\device").c_str(), nullptr);
    test_write_file(drm.file("card1\\device\\gpu_busy_percent"), "37\n");
    usage_set_drm_root(drm.path.c_str());
    auto graphics = [](int32_t, int32_t gpu) { return gpu; };
    EXPECT_TRUE(figure_becomes(graphics, 37));
    // The card found is read again; a card 0 that appears later is not looked at.
    CreateDirectoryA(drm.file("card0").c_str(), nullptr);
    CreateDirectoryA(drm.file("card0\\device").c_str(), nullptr);
    test_write_file(drm.file("card0\\device\\gpu_busy_percent"), "99\n");
    test_write_file(drm.file("card1\\device\\gpu_busy_percent"), "52\n");
    EXPECT_TRUE(figure_becomes(graphics, 52));
}

} // namespace
