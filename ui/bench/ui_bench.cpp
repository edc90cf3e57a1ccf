// The toolkit's costs: letters made into the sheet per millisecond (by GDI, and by DirectWrite
// where it is offered), writing a page of 2,000 quads into a draw list, and a sheet restart
// that puts 1,000 sheet pictures back. The renderer's texture operations are stand-ins that
// copy the pixels (as its staging copy would), so the figures are the toolkit's own.
#include "base/bench/bench_smoke.h"
#include "ui/bench/bench_hooks.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_dwrite.h"
#include "ui/ui_fonts.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"
#include "ui/ui_shapes.h"
#include "ui/ui_sheet.h"
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// Takes a reading of ui_letters_clock and turns the clock's difference into milliseconds, so start
// must come from that same clock.
double ms_since(int64_t start) {
    return ui_letters_ms(ui_letters_clock() - start);
}

// Sorts its own copy, so the caller's rounds keep their order. An even count gives the upper of
// the two middle values: 200 rounds give v[100], the 101st smallest. The list must hold at least
// one value.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Letters of a lettering made at once, each new: letters a millisecond.
double letters_per_ms(int face, int size, uint16_t first, int count) {
    // Both resets come before the font is asked for, so that letters left by an earlier run are
    // not found ready and counted as made.
    ui_letters_reset_for_tests();
    ui_sheet_reset_for_tests();
    ui_letters_frame_begin(0);
    const UiFont font = ui_font(face, size, 0);
    UiDrawList list = {};
    ui_list_begin(&list, 256, 256);
    // The clock starts once the font and the list are there, so their set-up stays out of the
    // figure.
    const int64_t start = ui_letters_clock();
    // One call a letter, each with a code of its own: first 0x21 and count 300 run from 0x21 to
    // 0x14C. They are all drawn at the same place, as only the making counts.
    for (int i = 0; i < count; ++i) {
        const wchar_t code = wchar_t(first + i);
        ui_draw_text_wide(&list, font, &code, 1, 0, 0, 0xFFFFFFFFu, 0, 0);
    }
    // The time is taken before the list's buffers are freed, which keeps the freeing out of it.
    const double ms = ms_since(start);
    free(list.vertices);
    free(list.commands);
    return count / ms;
}

void letters(const char* drawn_by) {
    printf("letters made (%s):\n", drawn_by);
    printf("  menu face, 24 px, %d Latin letters and signs: %.1f a millisecond\n", 300,
           letters_per_ms(0, -24, 0x21, 300));
    // The same run as letters_per_ms, but with a 2 px black outline, which that function always
    // leaves at 0. The lambda is called on the spot and gives the rate to printf.
    printf("  menu face, 24 px with a 2 px outline: %.1f a millisecond\n", [] {
        ui_letters_reset_for_tests();
        ui_sheet_reset_for_tests();
        ui_letters_frame_begin(0);
        const UiFont font = ui_font(0, -24, 0);
        UiDrawList list = {};
        ui_list_begin(&list, 256, 256);
        const int64_t start = ui_letters_clock();
        for (int i = 0; i < 300; ++i) {
            const wchar_t code = wchar_t(0x21 + i);
            ui_draw_text_wide(&list, font, &code, 1, 0, 0, 0xFFFFFFFFu, 2.0, 0xFF000000u);
        }
        const double ms = ms_since(start);
        free(list.vertices);
        free(list.commands);
        return 300 / ms;
    }());
    printf("  Japanese face, 20 px, 2,000 kanji: %.1f a millisecond\n", letters_per_ms(3, -20, 0x4E00, 2000));
    // These codes, 0x5000 to 0x51F3, lie within the range of the line before (0x4E00 to 0x55CF).
    // They are made anew all the same, by the resets in letters_per_ms and at another size.
    printf("  Japanese face, 48 px, 500 kanji: %.1f a millisecond\n", letters_per_ms(3, -48, 0x5000, 500));
}

} // namespace

int main() {
    const int fonts = bench_hooks::start();
    printf("faces: %ls, second %ls, Japanese %ls (%d fonts from the built pack)\n", ui_menu_face_name(),
           ui_second_face_name(), ui_japanese_face_name(), fonts);

    // DirectWrite is barred for the first pass, so the figures under "GDI" are GDI's even where
    // DirectWrite is offered. The second pass resets its state and allows it before asking whether
    // it is there.
    ui_dwrite_allow(0);
    letters("GDI");
    ui_dwrite_reset_for_tests();
    ui_dwrite_allow(1);
    if (ui_dwrite_available())
        letters("DirectWrite");
    else
        printf("letters made (DirectWrite): not offered here\n");

    // A page of 2,000 quads: rectangles, rounded boxes, outlines and lines.
    {
        // One list serves all the rounds and is freed after the last, so later rounds write into a
        // list that has already held a page.
        UiDrawList list = {};
        std::vector<double> times;
        const int rounds = bench_count(200, 2);
        for (int round = 0; round < rounds; ++round) {
            const int64_t start = ui_letters_clock();
            ui_list_begin(&list, 1920, 1080);
            for (int i = 0; i < 500; ++i) {
                // 25 columns 70 apart and 20 rows 50 apart: the last, i = 499, starts at x = 1680,
                // y = 950 and ends by 1740.5 and 998, inside the 1920 x 1080 picture.
                const double x = (i % 25) * 70.0, y = (i / 25) * 50.0;
                ui_fill_rect(&list, x + 0.25, y, x + 60.5, y + 4, 0xFF808080u);
                ui_rounded_box(&list, x, y + 5, x + 60, y + 40, 6, 0xFF302010u, 0xFF100804u, 1);
                ui_rounded_outline(&list, x, y + 5, x + 60, y + 40, 6, 1.5, 0xFFF2B11Cu);
                ui_line(&list, x, y + 45, x + 60, y + 48, 2, 0xFFFFD200u);
            }
            times.push_back(ms_since(start));
        }
        // Six vertices make a quad, so the count printed is what the list really holds, not the
        // 2,000 aimed at.
        printf("a page of %d quads written: median %.3f ms, slowest %.3f ms (%d rounds)\n",
               list.vertex_count / 6, median(times), *std::max_element(times.begin(), times.end()),
               int(times.size()));
        // The kept record has buffers of its own; they go before the record that points to them.
        if (list.kept) {
            free(list.kept->vertices);
            free(list.kept->commands);
            free(list.kept);
        }
        free(list.vertices);
        free(list.commands);
    }

    // A restart that puts 1,000 sheet pictures of 48 x 48 back.
    {
        // Starts from an empty sheet, so that the letters of the runs above take no part in the
        // restart's cost.
        ui_letters_reset_for_tests();
        ui_sheet_reset_for_tests();
        std::vector<uint32_t> pixels(48 * 48, 0xFF336699u);
        int added = 0;
        // Only the pictures that were taken (an answer other than 0) are counted, and that count
        // is printed with the times.
        for (int i = 0; i < 1000; ++i)
            added += ui_picture_add(48, 48, pixels.data()) != 0;
        std::vector<double> times;
        const int rounds = bench_count(50, 2);
        for (int round = 0; round < rounds; ++round) {
            const int64_t start = ui_letters_clock();
            ui_sheet_restart();
            times.push_back(ms_since(start));
        }
        printf("a sheet restart putting %d pictures of 48 x 48 back: median %.3f ms, slowest %.3f ms (%d "
               "rounds)\n",
               added, median(times), *std::max_element(times.begin(), times.end()), int(times.size()));
        ui_pictures_reset_for_tests();
    }
    return 0;
}
