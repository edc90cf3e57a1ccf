// The first start's windows: the canvas's lengths at several DPIs, its bands, texts and haze;
// the language question and the first-start window driven by their messages; the flow's
// outcomes with its real dialogs found by title; the desktop shortcut read back.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <math.h>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "setup/import.h"
#include "setup/setup.h"
#include "setup/setup_window.h"
#include "setup/tests/first_start_support.h"
#include "setup/tests/setup_test_support.h"
#include "ui/ui_prompts.h"

namespace {

using namespace setup_test;

// Rows lie width words apart from the top down. Nothing checks the bounds, so x and y must be
// inside a canvas that has been made.
uint32_t at(int x, int y) {
    return setup_canvas.pixels[(size_t)y * (size_t)setup_canvas.width + (size_t)x];
}

// The canvas at a DPI, freed at the end.
struct CanvasAt {
    // The canvas is a global shared by the tests, so whatever an earlier one left is freed before
    // the dpi changes.
    explicit CanvasAt(int dpi) {
        setup_free_canvas();
        setup_canvas.dpi = dpi;
    }
    // Runs also when an ASSERT leaves the test early, so the next test starts without a canvas and
    // at 96 dpi.
    ~CanvasAt() {
        setup_free_canvas();
        setup_canvas.dpi = 96;
    }
};

// The first-start window's record as a fresh process has it.
void fresh_window_record(int state, int japanese) {
    // Value initialisation clears what the last test left. pending and progress then need -1 set
    // by hand, because their cleared value 0 is not the starting one.
    setup_window = SetupWindow{};
    setup_window.state = state;
    setup_window.pending = -1;
    setup_window.progress = -1;
    setup_window.ticked = 1;
    setup_window.japanese = japanese;
}

// bottom itself is not counted, so a fully coloured band of n rows gives n × width.
int count_colour_in_rows(int top, int bottom, uint32_t colour) {
    int n = 0;
    for (int y = top; y < bottom; y++)
        for (int x = 0; x < setup_canvas.width; x++)
            if (at(x, y) == colour) n++;
    return n;
}

// The heights pin the rounding: 205 at 120 dpi would be 256.25 and is expected as 256, at 144 dpi
// 307.5 and is expected as 308.
TEST(FirstStartCanvas, LengthsScaleEachOnItsOwnWithTheDpi) {
    struct Case {
        int dpi, state, width, height;
    } cases[] = {
        {96, 0, 776, 205}, {120, 0, 970, 256},  {96, 1, 776, 167},   {96, 2, 776, 222},
        {96, 3, 776, 144}, {144, 0, 1164, 308}, {144, 3, 1164, 216},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, state " + std::to_string(c.state));
        // Declared inside the loop, so each case frees its canvas before the next one sets another
        // dpi.
        CanvasAt canvas(c.dpi);
        fresh_window_record(c.state, 0);
        ASSERT_TRUE(setup_make_canvas());
        setup_resize_canvas(setup_state_height(c.state));
        EXPECT_EQ(setup_canvas.width, c.width);
        EXPECT_EQ(setup_canvas.height, c.height);
    }
}

TEST(FirstStartCanvas, ThePatternIsBlackEdgedAccentDiamonds) {
    CanvasAt canvas(96);
    fresh_window_record(0, 0);
    ASSERT_TRUE(setup_make_canvas());
    // Diamonds of 44 units: centres of even rows at x = 0, 88, ..., of odd rows 44 further.
    EXPECT_EQ(at(88, 0), SETUP_ACCENT);
    EXPECT_EQ(at(132, 44), SETUP_ACCENT);
    EXPECT_EQ(at(88, 88), SETUP_ACCENT);
    // Where four diamonds meet, the edges are black.
    EXPECT_EQ(at(110, 22), 0u);
    // (66, 22) mirrors (110, 22) about the centre at x = 88; each lies 22 across and 22 down from
    // that centre, halfway to a centre in the row at 44.
    EXPECT_EQ(at(66, 22), 0u);
}

// The cases tell the order of rounding apart. At 144 dpi, 33 × 1.5 = 49.5 becomes 50, then 50 ×
// 1.08 gives 54; zooming before rounding would give 53.46, so 53. At 120 dpi the same mistake
// would give 44.55, so 45 and not 44.
TEST(FirstStartCanvas, BandsAreTheirScaledHeightTimesTheZoomWithAccentEdges) {
    struct Case {
        int dpi;
        double zoom;
        int band, edge;
    } cases[] = {
        {96, 1.0, 33, 2},   {96, 1.08, 36, 2}, // 35.64 rounded
        {144, 1.0, 50, 3},                     // 49.5 rounded, as MulDiv rounds
        {144, 1.08, 54, 3},                    // 50 × 1.08
        {120, 1.08, 44, 3},                    // 41.25 rounds to 41; 41 × 1.08 = 44.28
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, zoom " + std::to_string(c.zoom));
        CanvasAt canvas(c.dpi);
        fresh_window_record(0, 0);
        ASSERT_TRUE(setup_make_canvas());
        const int y = setup_canvas.height / 2;
        RECT out = {};
        setup_draw_band(y, c.zoom, nullptr, -1, &out);
        // Integer division puts the odd row below the middle: a band of 33 starts 16 rows above y
        // and ends 17 below its start row's centre line, so top is y - 16.
        const int top = y - c.band / 2;
        EXPECT_EQ(out.top, top - c.edge);
        EXPECT_EQ(out.bottom, top + c.band + c.edge);
        EXPECT_EQ(out.right, setup_canvas.width);
        // Accent edge rows over the whole width, the band's middle black.
        EXPECT_EQ(count_colour_in_rows(top - c.edge, top, SETUP_ACCENT), c.edge * setup_canvas.width);
        // The count equals the whole area of the edge, so a single pixel of another colour in
        // these rows fails the test.
        EXPECT_EQ(count_colour_in_rows(top + c.band, top + c.band + c.edge, SETUP_ACCENT),
                  c.edge * setup_canvas.width);
        EXPECT_EQ(at(5, y), 0u);
        EXPECT_NE(at(5, top), 0u) << "the inner glow lights the band's first row";
        // An edge one row too thick would put the accent colour here.
        EXPECT_NE(at(5, top - c.edge - 1), SETUP_ACCENT) << "the shadow above";
    }
}

TEST(FirstStartCanvas, TheProgressBarFillsItsShareOfTheBand) {
    CanvasAt canvas(96);
    fresh_window_record(1, 0);
    ASSERT_TRUE(setup_make_canvas());
    const int y = 100;
    // The 500 is in thousandths: the bar has 776 - 120 = 656 pixels, half of them 328, so columns
    // 60 to 387 are filled and 388 is the first black one.
    setup_draw_band(y, 1.0, nullptr, 500, nullptr);
    // From 60 to 776 - 60: half is 328 pixels.
    EXPECT_EQ(at(60, y), SETUP_ACCENT);
    EXPECT_EQ(at(60 + 327, y), SETUP_ACCENT);
    EXPECT_EQ(at(60 + 328, y), 0u);
    EXPECT_EQ(at(59, y), 0u);
}

TEST(FirstStartCanvas, TheHazeIsMadeOnlyWhenATextChanges) {
    CanvasAt canvas(96);
    fresh_window_record(0, 0);
    ASSERT_TRUE(setup_make_canvas());
    setup_set_texts(L"", L"Some words", L"", L"");
    // Taken after the first texts are set, so that only what happens from here on is measured.
    const int made = setup_canvas.haze_made;
    setup_compose();
    setup_select_item(0);
    // Puts the item back to its resting size, so the tick has a distance to ease over.
    setup_window.zoom[0] = 1.0;
    setup_zoom_tick(15);
    EXPECT_EQ(setup_canvas.haze_made, made) << "compositions and zoom ticks copy the cache";
    setup_set_texts(L"", L"Other words", L"", L"");
    EXPECT_EQ(setup_canvas.haze_made, made + 1);
    // The haze lights the pattern's black edges near the text toward the accent colour.
    int lit = 0;
    for (int x = 0; x < setup_canvas.width; x++) {
        // Row 66 is midway between the centre rows 44 and 88, where black edges cross it, so there
        // is something for the haze to light.
        const uint32_t p = at(x, 66);
        // Neither pure black nor the full accent, and no greener than red: a blend of the two.
        if (p != 0 && p != SETUP_ACCENT && ((p >> 16) & 255) >= ((p >> 8) & 255)) lit++;
    }
    EXPECT_GT(lit, 0);
}

// The ink of a colour in a row band: leftmost and rightmost column, -1 when none.
void ink_columns(int top, int bottom, bool (*is_ink)(uint32_t), int* left, int* right) {
    *left = -1;
    *right = -1;
    for (int y = top; y < bottom; y++)
        for (int x = 0; x < setup_canvas.width; x++)
            if (is_ink(at(x, y))) {
                // x starts again from 0 in each row, so a later row can still move the left edge
                // outward; -1 means no ink so far.
                if (*left < 0 || x < *left) *left = x;
                if (x > *right) *right = x;
            }
}
// Exact white only: a pixel blended with its background does not count as ink.
bool white(uint32_t p) {
    return p == 0xFFFFFF;
}
bool red(uint32_t p) {
    return p == SETUP_STATUS_RED;
}

TEST(FirstStartCanvas, TheCounterKeepsItsRightEdgeAsItsDigitsGrow) {
    CanvasAt canvas(96);
    fresh_window_record(1, 0);
    ASSERT_TRUE(setup_make_canvas());
    setup_resize_canvas(167);
    setup_window.busy = 1;
    setup_window.caption[0] = L"Copying and converting KSTR files:";
    setup_window.progress = 0;
    int rights[3] = {}, lefts[3] = {};
    // Byte counts: a shift by 20 turns mebibytes into bytes, so the last step shows as 12345 of
    // 20000.
    const uint64_t dones[3] = {1ull << 20, 45ull << 20, 12345ull << 20};
    for (int i = 0; i < 3; i++) {
        // The three calls follow each other at once. Clearing the time of the last repaint keeps
        // them from counting as too soon, since each measurement needs this round's digits on the
        // canvas.
        setup_window.last_repaint = 0;
        setup_import_progress(dones[i], 20000ull << 20);
        // The counter's line: line 2 ± 12 pixels.
        ink_columns(setup_canvas.line2 - 12, setup_canvas.line2 + 12, white, &lefts[i], &rights[i]);
    }
    // ink_columns gives -1 when it finds nothing, and three times -1 would pass the comparisons
    // below.
    ASSERT_GT(rights[0], 0);
    EXPECT_NEAR(rights[1], rights[0], 1);
    EXPECT_NEAR(rights[2], rights[0], 1);
    EXPECT_LT(lefts[2], lefts[0]) << "more digits reach further left";
    EXPECT_STREQ(setup_window.counters[0], L"12345 of 20000");
}

// The rows holding red ink, as runs: their first rows.
std::vector<int> red_line_starts(void) {
    // A line starts at a red row that follows a row without red. Lines whose ink touches would
    // therefore merge into one run.
    std::vector<int> starts;
    bool in_line = false;
    for (int y = 0; y < setup_canvas.height; y++) {
        bool any = false;
        for (int x = 0; x < setup_canvas.width && !any; x++)
            any = red(at(x, y));
        if (any && !in_line) starts.push_back(y);
        in_line = any;
    }
    return starts;
}

TEST(FirstStartCanvas, ALongStatusShrinksIntoItsBoxButNotBelowTenUnits) {
    CanvasAt canvas(96);
    fresh_window_record(0, 0);
    ASSERT_TRUE(setup_make_canvas());
    std::wstring longer;
    for (int i = 0; i < 6; i++)
        longer += L"A status that goes on and on. ";
    // At 10 pixels a line, 150 lines need 1500 rows, while the canvas is 205 high.
    std::wstring lines; // far more lines than the box holds at any size
    for (int i = 0; i < 150; i++)
        lines += L"X\n";
    struct Case {
        const wchar_t* text;
        bool inside_box;
    } cases[] = {{L"Kestrova was not found.", true}, {longer.c_str(), true}, {lines.c_str(), false}};
    for (const Case& c : cases) {
        setup_set_texts(c.text, L"", L"", L"");
        const std::vector<int> starts = red_line_starts();
        // front() on an empty vector is undefined, so the test stops here if no red was drawn.
        ASSERT_FALSE(starts.empty());
        if (c.inside_box) {
            // The box runs from row 18 to row 114; the 3 pixels on either side allow for ink that
            // reaches slightly past it.
            EXPECT_GE(starts.front(), 18 - 3);
            // Rows are visited downward, so the last assignment leaves the lowest red row.
            int bottom = 0;
            for (int y = 0; y < setup_canvas.height; y++)
                for (int x = 0; x < setup_canvas.width; x++)
                    if (red(at(x, y))) bottom = y;
            EXPECT_LE(bottom, 114 + 3);
        } else {
            // The smallest size is 10 units: its lines stand at least 10 pixels apart.
            ASSERT_GE(starts.size(), 3u);
            for (size_t i = 1; i < starts.size(); i++)
                EXPECT_GE(starts[i] - starts[i - 1], 10) << i;
            // The upper bound shows that the text really shrank to about the smallest size and did
            // not stop at a larger one.
            EXPECT_LE(starts[1] - starts[0], 14);
        }
    }
}

// The start is the moment after the selection moved from item 0 to item 1: the old item is still
// at full zoom and the new one at rest, so one tick must move both in opposite directions.
TEST(FirstStartCanvas, ZoomTicksEaseTowardTheSelectionSnapAndStop) {
    CanvasAt canvas(96);
    fresh_window_record(2, 0);
    ASSERT_TRUE(setup_make_canvas());
    setup_window.zoom[0] = 1.08;
    setup_window.zoom[1] = 1.0;
    // Makes the tick at 1015 cover exactly 15 ms.
    setup_window.last_tick = 1000;
    setup_window.selected = 1; // as setup_select_item leaves it
    setup_window.timer_on = 1;
    ASSERT_EQ(setup_zoom_tick(1015), 1);
    // The distance left after 15 ms with a time constant of 45 ms: k is about 0.7165, so the first
    // tick takes zoom[1] to about 1.0227 and zoom[0] to about 1.0573.
    const double k = exp(-15.0 / 45.0);
    EXPECT_NEAR(setup_window.zoom[1], 1.0 + 0.08 * (1 - k), 1e-12);
    EXPECT_NEAR(setup_window.zoom[0], 1.08 - 0.08 * (1 - k), 1e-12);
    uint64_t now = 1015;
    int ticks = 1;
    // The time advances inside the condition, so the final call, which returns 0, gets its 15 ms
    // too but is not counted in ticks. The limit of 100 ends the loop if the zoom never settles.
    while (setup_zoom_tick(now += 15) && ticks < 100)
        ticks++;
    // Compared exactly: easing alone only comes ever closer to 1.08, so equality needs the snap.
    EXPECT_EQ(setup_window.zoom[1], 1.08) << "snapped";
    EXPECT_EQ(setup_window.zoom[0], 1.0);
    EXPECT_EQ(setup_window.timer_on, 0);
    // 0.08 × k^n ≤ 0.002 first at n = 12 (k^n ≤ 1/40).
    EXPECT_EQ(ticks + 1, 12);
}

// ---- Windows: posted messages from a second thread, dialogs found by title.

void post_key(HWND window, WPARAM vk) {
    // Posted, not sent: the key goes through the queue of the thread that owns the window and is
    // handled by its message loop. The pause gives that loop time before the next step.
    PostMessageW(window, WM_KEYDOWN, vk, 0);
    Sleep(20);
}
// The middle of a rectangle in client coordinates, packed as mouse messages carry it: x in the low
// word, y in the high word.
LPARAM point_of(const RECT& r) {
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

const uint32_t BLUE_FLAG = 0xFF204080; // R 0x20, G 0x40, B 0x80 as the pack's decoded words hold them
const uint32_t* blue_flags(const char*, int32_t* w, int32_t* h) {
    // Static, because the caller reads the pixels through the returned pointer after this function
    // has ended.
    static std::vector<uint32_t> pixels(20 * 12, BLUE_FLAG);
    *w = 20;
    *h = 12;
    return pixels.data();
}
// A null pointer with a size of 0 × 0 plays a picture that could not be found.
const uint32_t* no_flags(const char*, int32_t* w, int32_t* h) {
    *w = *h = 0;
    return nullptr;
}

// Swaps the global source of the flag pictures for the length of a test. The destructor sets
// ui_button_picture_pixels and not the value found before, so these objects should not be nested.
struct FlagPictures {
    explicit FlagPictures(const uint32_t* (*pictures)(const char*, int32_t*, int32_t*)) {
        setup_language.flag_pixels = pictures;
    }
    ~FlagPictures() { setup_language.flag_pixels = ui_button_picture_pixels; }
};

TEST(LanguageCanvas, LengthsAreEachScaledAndTheFramesShowTheSelection) {
    FlagPictures pictures(blue_flags);
    for (int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        CanvasAt canvas(dpi);
        setup_language.selected = 0;
        ASSERT_TRUE(setup_make_language_canvas());
        // The text's height depends on the fonts, so it is read back from the code under test; the
        // other lengths are worked out here.
        const int t = setup_language.text_height;
        EXPECT_EQ(setup_canvas.width, MulDiv(640, dpi, 96));
        EXPECT_EQ(setup_canvas.height,
                  MulDiv(30, dpi, 96) + MulDiv(28, dpi, 96) + t + MulDiv(115, dpi, 96) + MulDiv(34, dpi, 96));
        // Each length is rounded by itself. At 96 dpi left is (640 - 380 - 44) / 2 = 108, so the
        // first hit rectangle starts at 105 and the second at 339. At 144 dpi grow is 4.5 rounded
        // to 5 and left is 162, so the first starts at 157.
        const int fw = MulDiv(190, dpi, 96), gap = MulDiv(44, dpi, 96), grow = MulDiv(3, dpi, 96);
        const int left = (setup_canvas.width - 2 * fw - gap) / 2;
        const int top = MulDiv(30, dpi, 96) + t + MulDiv(28, dpi, 96);
        const RECT& japan = setup_language.hit[0];
        EXPECT_EQ(japan.left, left - grow);
        EXPECT_EQ(japan.top, top - grow);
        EXPECT_EQ(japan.right, left + fw + grow);
        EXPECT_EQ(japan.bottom, top + MulDiv(115, dpi, 96) + grow);
        EXPECT_EQ(setup_language.hit[1].left, left + fw + gap - grow);
        // Frames: the selected one warm yellow, the other grey; the flags fill their places.
        EXPECT_EQ(at(japan.left, japan.top + 10), SETUP_FRAME_SELECTED);
        EXPECT_EQ(at(setup_language.hit[1].left, japan.top + 10), SETUP_FRAME_OTHER);
        EXPECT_EQ(at((japan.left + japan.right) / 2, (japan.top + japan.bottom) / 2), 0x204080u);
        setup_language.selected = 1;
        // Changing selected draws nothing by itself; the frames swap colours only with this
        // repaint.
        setup_paint_language();
        EXPECT_EQ(at(japan.left, japan.top + 10), SETUP_FRAME_OTHER);
        EXPECT_EQ(at(setup_language.hit[1].left, japan.top + 10), SETUP_FRAME_SELECTED);
    }
    // The selection is a global too, and CanvasAt does not reset it.
    setup_language.selected = 0;
}

TEST(LanguageCanvas, AMissingFlagLeavesItsFrameAndATooWideLineShrinks) {
    FlagPictures pictures(no_flags);
    CanvasAt canvas(96);
    setup_language.selected = 0;
    ASSERT_TRUE(setup_make_language_canvas());
    const RECT& japan = setup_language.hit[0];
    // The frame is a filled rectangle that a flag normally covers, so without a picture its colour
    // shows in the middle as well.
    EXPECT_EQ(at((japan.left + japan.right) / 2, (japan.top + japan.bottom) / 2), SETUP_FRAME_SELECTED);
    const int full = setup_language_text_height();
    EXPECT_EQ(full, setup_language.text_height);
    // On a canvas far narrower than the lines they are drawn smaller, and the block is lower.
    ASSERT_TRUE(setup_make_language_canvas_of(200, 300));
    const int narrow_height = setup_language_text_height();
    EXPECT_LT(narrow_height, full);
    EXPECT_GT(narrow_height, 16);
}

struct LanguageCase {
    const char* name;
    std::vector<std::pair<UINT, WPARAM>> steps; // WM_MOUSEMOVE and WM_LBUTTONUP: wparam is the flag
    // What setup_ask_language must return: 0 for the Japanese flag, 1 for the English one, -1 when
    // the question is left by Escape or the close button.
    int answer;
};

// setup_ask_language blocks this thread until the question is answered, so the steps come from a
// Driver started before it. Each case opens a new window and must begin with flag 0 selected,
// whatever the case before it chose: Enter at once gives 0, and Tab twice comes back to 0.
TEST(LanguageWindow, KeysMouseAndCloseGiveTheAnswer) {
    FlagPictures pictures(no_flags);
    const LanguageCase cases[] = {
        {"Enter at once", {{WM_KEYDOWN, VK_RETURN}}, 0},
        {"Escape", {{WM_KEYDOWN, VK_ESCAPE}}, -1},
        {"close button", {{WM_CLOSE, 0}}, -1},
        {"Right, Enter", {{WM_KEYDOWN, VK_RIGHT}, {WM_KEYDOWN, VK_RETURN}}, 1},
        {"Right, Left, Space", {{WM_KEYDOWN, VK_RIGHT}, {WM_KEYDOWN, VK_LEFT}, {WM_KEYDOWN, VK_SPACE}}, 0},
        {"Tab, Enter", {{WM_KEYDOWN, VK_TAB}, {WM_KEYDOWN, VK_RETURN}}, 1},
        {"Tab twice, Enter", {{WM_KEYDOWN, VK_TAB}, {WM_KEYDOWN, VK_TAB}, {WM_KEYDOWN, VK_RETURN}}, 0},
        {"mouse over the English flag, Enter", {{WM_MOUSEMOVE, 1}, {WM_KEYDOWN, VK_RETURN}}, 1},
        {"click on the English flag", {{WM_LBUTTONUP, 1}}, 1},
        {"click on the Japanese flag after Right", {{WM_KEYDOWN, VK_RIGHT}, {WM_LBUTTONUP, 0}}, 0},
    };
    // Read here because inside the lambda GetCurrentThreadId would name the worker, which owns no
    // window.
    const DWORD main_thread = GetCurrentThreadId();
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Driver driver([&](Driver& d) {
            HWND window = wait_window(main_thread, L"VexaVersion", L"Vexalon");
            if (!window) {
                // The failure is kept as text and checked on the main thread after the join.
                d.failed = "no language window";
                return;
            }
            for (const auto& step : c.steps) {
                if (step.first == WM_KEYDOWN)
                    post_key(window, step.second);
                else if (step.first == WM_CLOSE)
                    PostMessageW(window, WM_CLOSE, 0, 0);
                else
                    PostMessageW(window, step.first, 0, point_of(setup_language.hit[step.second]));
                // Mouse messages and WM_CLOSE have no pause of their own, unlike post_key.
                Sleep(20);
            }
        });
        EXPECT_EQ(setup_ask_language(), c.answer);
        // The worker writes failed, so it must have ended before failed is read. It also uses c
        // and driver by reference, which end with this round.
        driver.worker.join();
        EXPECT_EQ(driver.failed, "");
        EXPECT_EQ(setup_canvas.dc, nullptr) << "the canvas is freed";
    }
}

TEST(LanguageWindow, AScreenShotShowsTheLinesFramesAndTint) {
    FlagPictures pictures(blue_flags);
    const DWORD main_thread = GetCurrentThreadId();
    // Declared before the driver, so they are destroyed after it: its destructor joins the worker
    // that writes them.
    std::vector<uint32_t> shot;
    RECT hit[2] = {};
    int w = 0, h = 0;
    Driver driver([&](Driver& d) {
        HWND window = wait_window(main_thread, L"VexaVersion", L"Vexalon");
        if (!window) {
            d.failed = "no language window";
            return;
        }
        // wait_window returns as soon as the window is visible, which can be before its first
        // paint reaches the screen.
        Sleep(300); // painted
        // Size and rectangles are copied while the window is open, because the canvas is freed
        // once the question ends.
        w = setup_canvas.width;
        h = setup_canvas.height;
        hit[0] = setup_language.hit[0];
        hit[1] = setup_language.hit[1];
        shot = client_shot(window, w, h);
        // Sent after the shot, since it closes the window and lets setup_ask_language return -1.
        post_key(window, VK_ESCAPE);
    });
    EXPECT_EQ(setup_ask_language(), -1);
    driver.worker.join();
    ASSERT_EQ(driver.failed, "");
    // px does not check its index, so the size must be right before the first pixel is read.
    ASSERT_EQ(shot.size(), (size_t)w * h);
    auto px = [&](int x, int y) { return shot[(size_t)y * w + x]; };
    // One pixel in from the corner is still on the frame, which is 3 wide at 96 dpi.
    EXPECT_EQ(px(hit[0].left + 1, hit[0].top + 1), SETUP_FRAME_SELECTED);
    EXPECT_EQ(px(hit[1].left + 1, hit[1].top + 1), SETUP_FRAME_OTHER);
    EXPECT_EQ(px((hit[1].left + hit[1].right) / 2, (hit[1].top + hit[1].bottom) / 2), 0x204080u);
    // White letters with black outlines in the text block.
    int white_pixels = 0;
    // The text block's rows at 96 dpi: below the top margin of 30 and above the gap of 28 over the
    // frames.
    for (int y = 30; y < hit[0].top - 28; y++)
        for (int x = 0; x < w; x++)
            if (px(x, y) == 0xFFFFFF) white_pixels++;
    // A loose lower bound, because the exact number of white pixels depends on the font.
    EXPECT_GT(white_pixels, 200);
    // The tint: near the text block's middle the pattern's black edges take the pattern's colour.
    EXPECT_EQ(px(0, h - 1) == 0 || px(0, h - 1) == SETUP_LANGUAGE_PATTERN, true) << "no tint at the last row";
}

} // namespace
