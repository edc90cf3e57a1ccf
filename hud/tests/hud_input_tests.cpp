// The input display panels: rows from an input log the tests fill, their icons, numbers,
// dark red rows and the delay line, mirrored for player 2; the icon helpers.
#include "ui/tests/ui_fixture.h"
#include "base/cfg.h"
#include "hud/hud.h"
#include "hud/hud_game.h"
#include "ui/pak.h"
#include "ui/ui_prompts.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// Fills two input logs by hand, draws the panels and reads the result back from three places: the
// quads in the panels' draw lists, the texts caught by the text watch and the placements caught by
// the layer hook. A test writes entries, calls the panel, then picks out quads row by row and
// tells their icons by picture coordinates. The logs and recordings are globals, as the hooks are
// lambdas without captures, so SetUp empties them before a test. Later tests also change the
// version, delay and language between draws, and the last one calls the icon helpers directly.
TrainingInputLog g_logs[2];
int g_training;
struct Placed {
    int slot, shown, anchor, position;
};
// A draw only adds to this list, so a test clears it before counting the placements of one step.
std::vector<Placed> g_placed;
// The rectangle is copied from the watch's pointer, so it can be checked after the draw. Colours
// come as 0xBBGGRR: the grey 0xA0A0AC is recorded as 0xACA0A0.
struct Text {
    std::string text;
    uint32_t bgr;
    UiRect rect;
};
std::vector<Text> g_texts;

// Every pack picture decodes to a 6 x 6 opaque square.
uint32_t* square_decode(const uint8_t*, size_t, uint32_t* width, uint32_t* height) {
    *width = *height = 6;
    uint32_t* p = static_cast<uint32_t*>(calloc(36, 4));
    // calloc leaves the pixels at zero, which is fully transparent; all bits set makes them opaque
    // white.
    for (int i = 0; i < 36; i++)
        p[i] = 0xFFFFFFFFu;
    return p;
}

constexpr int HEIGHT = 2123; // x = 1: the panel's sizes are its design numbers as they stand
// Row i starts at G + i * T, so row 1 covers 65 to 126, and 20 rows with G above and below come to
// 20 * 61 + 2 * 4 = 1228. Buttons stand V = 59 apart in boxes of H = 53, which leaves 6 between
// them.
constexpr int T = 61, N = 8, H = 53, F = 14, G = 4, V = 59;

// The corners are the extremes of the quad's six vertices; u, v and the colour come from its first
// vertex alone, which is what icon_of compares.
struct Quad {
    float x0, y0, x1, y1, u, v;
    uint32_t colour;
};
std::vector<Quad> picture_quads(const UiDrawList* list) {
    std::vector<Quad> out;
    // The list is read as groups of six vertices, two triangles to a quad; i + 5 keeps an
    // incomplete last group from being read past the end.
    for (int i = 0; i + 5 < list->vertex_count; i += 6) {
        const UiVertex* v = list->vertices + i;
        // The first vertex decides for the whole group, so other shapes are passed over six
        // vertices at a time and the grouping stays in step.
        if ((v->flags & UI_VERTEX_SHAPE_MASK) != UI_SHAPE_PICTURE) continue;
        Quad q{v->x, v->y, v->x, v->y, v->u, v->v, v->colour1};
        for (int k = 1; k < 6; k++) {
            q.x0 = fminf(q.x0, v[k].x), q.x1 = fmaxf(q.x1, v[k].x);
            q.y0 = fminf(q.y0, v[k].y), q.y1 = fmaxf(q.y1, v[k].y);
        }
        out.push_back(q);
    }
    return out;
}

// Turns the build's relative path into an absolute one under the test program's folder, with
// backslashes to match the separator added here.
std::string bin_folder(void) {
    std::string relative = VEXA_BIN_FROM_TESTS;
    for (char& c : relative)
        if (c == '/') c = '\\';
    return test_files::program_folder() + "\\" + relative;
}

class HudInput : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ui_fonts_reset_for_tests();
        ui_font_files::place_test_faces();
        hud_reset_for_tests();
        // Kept before the next statement overwrites it; TearDown copies it back, so later tests
        // see the folder they started with.
        snprintf(saved, sizeof saved, "%s", port_settings.program_folder);
        snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s",
                 bin_folder().c_str());
        ui_prompts_reset_for_tests();
        ui_prompt_hooks = UiPromptHooks{square_decode, [] { return 0; }};
        for (TrainingInputLog& log : g_logs)
            log = TrainingInputLog{};
        // entry() does not touch the version, so a test that changes a log already drawn raises it
        // itself.
        g_logs[0].version = g_logs[1].version = 1;
        g_training = 1;
        g_placed.clear();
        g_texts.clear();
        hud_game_hooks = HudGameHooks{};
        hud_game_hooks.set_placed_layer = [](int32_t slot, UiDrawList*, int shown, int32_t anchor,
                                             int32_t position, int32_t) {
            g_placed.push_back({slot, shown, anchor, position});
        };
        hud_game_hooks.training_mode_active = [] { return g_training; };
        hud_game_hooks.training_input_log = [](int side) -> const TrainingInputLog* {
            return &g_logs[side & 1];
        };
        hud_text_watch = [](const char* text, uint32_t bgr, const UiRect* rect, UiFont) {
            g_texts.push_back({text, bgr, *rect});
        };
        port_settings.training_overlays[2] = 1;
        port_settings.input_delay = 0;
        port_settings.japanese = 0;
        ui_letters_frame_begin(0);
    }
    void TearDown() override {
        ui_letters_frame_begin(1);
        hud_text_watch = nullptr;
        hud_game_hooks = HudGameHooks{};
        ui_prompts_reset_for_tests();
        ui_prompt_hooks = UiPromptHooks{};
        snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s", saved);
        port_settings.training_overlays[2] = 0;
        port_settings.input_delay = 0;
        UiTest::TearDown();
    }
    // Row 0 is the newest entry and higher numbers are older. The count only grows to cover i, so
    // writing entry 1 alone gives a count of 2 with entry 0 left as it was.
    static void entry(int side, int i, int32_t buttons, int32_t held, int mark = 0) {
        g_logs[side].entries[i] = {buttons, held, held, mark, 0};
        if (g_logs[side].count < i + 1) g_logs[side].count = i + 1;
    }
    static const UiDrawList& list_of(int side) { return hud_panels[side ? 17 : 3].list; }
    // The icon a quad shows, by its picture coordinates: its index, -1 none.
    static int icon_of(const Quad& q) {
        // Draws every loaded icon into a scratch list and compares the first vertex's picture
        // coordinates with the quad's. Position and size play no part, so the same check works for
        // player 2's mirrored rows.
        for (int k = 0; k < HUD_INPUT_ICONS; k++) {
            if (!hud_input_icons[k].picture) continue;
            UiDrawList probe{};
            ui_list_begin(&probe, 8, 8);
            hud_icon_draw(&probe, 0, 0, &hud_input_icons[k], 0xFFFFFF);
            const bool same =
                probe.vertex_count > 0 && probe.vertices[0].u == q.u && probe.vertices[0].v == q.v;
            // Freed before the return, so a match does not leak the scratch list.
            ui_free_list(&probe);
            if (same) return k;
        }
        return -1;
    }
    // The quads of row i (icons only: not the bands, which span the list).
    static std::vector<Quad> row_icons(int side, int i) {
        // A quad belongs to row i when it lies wholly between G + i * T and the next row's top.
        // The bands start at x = 0, so x0 > 0 leaves them out.
        std::vector<Quad> out;
        const float top = float(G + i * T);
        for (const Quad& q : picture_quads(&list_of(side)))
            if (q.x0 > 0 && q.y0 >= top && q.y1 <= top + T) out.push_back(q);
        return out;
    }
    char saved[sizeof port_settings.program_folder];
};

} // namespace

TEST_F(HudInput, AnEmptyLogDrawsOnlyTheBandAtItsFullHeight) {
    // Both logs have a count of 0, yet the lists keep the height of 20 rows, 1228, so the panel
    // does not change size as entries arrive.
    hud_input_panels(HEIGHT);
    ASSERT_EQ(g_placed.size(), 2u);
    EXPECT_EQ(g_placed[0].slot, 3);
    EXPECT_EQ(g_placed[0].anchor, 4);
    EXPECT_EQ(g_placed[1].slot, 17);
    EXPECT_EQ(g_placed[1].anchor, 5);
    EXPECT_EQ(g_placed[0].position, 190);
    for (int side = 0; side < 2; side++) {
        const std::vector<Quad> quads = picture_quads(&list_of(side));
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].y1, 20 * T + 2 * G);
        EXPECT_EQ(list_of(side).canvas_height, 20 * T + 2 * G) << "no delay line without a delay";
    }
    EXPECT_TRUE(g_texts.empty());
    // Outside training the slots are hidden.
    g_training = 0;
    // Without this the two placements of the first draw would still be counted, and g_placed[0]
    // would be the shown one.
    g_placed.clear();
    hud_input_panels(HEIGHT);
    ASSERT_EQ(g_placed.size(), 2u);
    EXPECT_EQ(g_placed[0].shown, 0);
}

// Two direction bits together have an icon of their own and must be matched before either bit
// alone: 0x1 | 0x8 gives 13, not 12 or 6. With all four bits set the pair 0x1 | 0x8 wins, so 13
// again, and with none set the neutral marker 15 is drawn.
TEST_F(HudInput, EachEntryShowsItsDirectionByTheFirstRuleThatMatches) {
    struct Case {
        int32_t buttons;
        int icon;
    } cases[] = {
        {0x1 | 0x8, 13}, {0x1 | 0x4, 11}, {0x2 | 0x8, 7}, {0x2 | 0x4, 9}, {0x1, 12},
        {0x2, 8},        {0x8, 6},        {0x4, 10},      {0, 15},        {0x1 | 0x2 | 0x4 | 0x8, 13}};
    int i = 0;
    for (const Case& c : cases)
        entry(0, i++, c.buttons, 1);
    hud_input_panels(HEIGHT);
    for (int k = 0; k < i; k++) {
        const std::vector<Quad> icons = row_icons(0, k);
        ASSERT_EQ(icons.size(), 1u) << k;
        EXPECT_EQ(icon_of(icons[0]), cases[k].icon) << std::hex << cases[k].buttons;
        // The number column is as wide as "0000" whatever the number shown, so the icons line up
        // in all rows.
        EXPECT_EQ(icons[0].x0, N + hud_text_width(nullptr, ui_font(0, -40, 0), "0000") + F);
        // The neutral marker in grey, the directions in white.
        EXPECT_EQ(icons[0].colour, cases[k].icon == 15 ? ui_rgba(0xA0A0AC, 255) : 0xFFFFFFFFu);
    }
}

TEST_F(HudInput, HeldCountsStopAtNineThousandNineHundredNinetyNineAndOlderRowsAreGrey) {
    entry(0, 0, 0, 12000);
    entry(0, 1, 0, 37);
    entry(1, 0, 0, 5);
    // Only entries 0 and 1 were written; the other 18 rows are zeroed entries, and each still
    // draws a number. A count of 99 taken as it stands would read past the log.
    g_logs[0].count = 99; // bounded by the 20 entries
    hud_input_panels(HEIGHT);
    ASSERT_EQ(g_texts.size(), 21u); // 20 rows of player 1, one of player 2
    EXPECT_EQ(g_texts[0].text, "9999");
    EXPECT_EQ(g_texts[0].bgr, 0xFFFFFFu);
    EXPECT_EQ(g_texts[1].text, "37");
    EXPECT_EQ(g_texts[1].bgr, 0xACA0A0u);
    // The column's inner edge: the margin N plus four digits. Player 1's numbers lie in 0 to m,
    // player 2's in w - m to w.
    const int m = N + hud_text_width(nullptr, ui_font(0, -40, 0), "0000");
    EXPECT_EQ(g_texts[0].rect.left, 0);
    EXPECT_EQ(g_texts[0].rect.right, m);
    const int w = list_of(0).canvas_width;
    // Player 1 is drawn first, so player 2's single text is the last one recorded.
    const Text& p2 = g_texts.back();
    EXPECT_EQ(p2.text, "5");
    EXPECT_EQ(p2.rect.left, w - m) << "player 2's numbers at the right edge";
    EXPECT_EQ(p2.rect.right, w);
}

TEST_F(HudInput, PlayerTwosRowsMirrorPlayerOnesAndHeldButtonsAreFaint) {
    // 0x100 is LP and 0x10 is LK. Entry 1 holds LP already, so in entry 0 only LK is a new press.
    const int32_t lp_lk = 0x100 | 0x10;
    for (int side = 0; side < 2; side++) {
        entry(side, 0, lp_lk | 0x8000 | 0x8, 3); // LP, LK, start, right
        entry(side, 1, 0x100, 8);                // LP held from before
    }
    hud_input_panels(HEIGHT);
    const std::vector<Quad> a = row_icons(0, 0), b = row_icons(1, 0);
    ASSERT_EQ(a.size(), 4u);
    ASSERT_EQ(b.size(), 4u);
    const int w = list_of(0).canvas_width;
    EXPECT_EQ(list_of(1).canvas_width, w);
    // Both lists are filled in this order, so a[k] and b[k] are the same button although player
    // 2's stand at mirrored places.
    const int order[4] = {6, 0, 3, 14}; // right, LP, LK, start
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(icon_of(a[k]), order[k]);
        EXPECT_EQ(icon_of(b[k]), order[k]);
    }
    // Boxes of h: the direction's, then the buttons V apart; mirrored about the list's middle.
    const float m = float(N + hud_text_width(nullptr, ui_font(0, -40, 0), "0000"));
    // After the number column come a gap F, the direction's box H and another gap F; the first
    // button starts there.
    const float b0 = m + 2 * F + H;
    EXPECT_EQ(a[1].x0, b0);
    EXPECT_EQ(a[2].x0, b0 + V);
    EXPECT_EQ(a[3].x1, b0 + 2 * V + H) << "start right-aligned in its box";
    // Start is wider than its box: 53 + 53 / 8 = 59. Right-aligned, it reaches 6 to the left,
    // exactly the space between two boxes, so it touches LK's box without covering it.
    EXPECT_EQ(a[3].x1 - a[3].x0, H + H / 8);
    EXPECT_EQ(b[0].x1, w - a[0].x0);
    // The boxes are mirrored but the buttons still read LP, LK, start from left to right, so for
    // player 2 start is the one next to the direction.
    EXPECT_EQ(b[1].x1, w - b0 - 2 * V) << "the first button furthest from the edge";
    EXPECT_EQ(b[3].x1, w - b0);
    // LP held from the older entry: faint; the new ones opaque.
    EXPECT_EQ(a[1].colour, ui_rgba(0xFFFFFF, 128));
    EXPECT_EQ(a[2].colour, 0xFFFFFFFFu);
    // Index 0 of this row is the neutral marker, as entry 1 has no direction; index 1 is LP.
    EXPECT_EQ(row_icons(0, 1)[1].colour, 0xFFFFFFFFu) << "the oldest entry has nothing older";
}

// Marked rows next to each other share one band: marks 1, 1, 0 give a single band from 4 to 126,
// which is two rows of 61. Marks 1, 0, 1 give two bands, at 4 and 126.
TEST_F(HudInput, RowsWhosePairCameOnDifferentFramesAreDarkRed) {
    struct Case {
        int marks[3];
        int bands; // dark red runs drawn
    } cases[] = {{{0, 0, 0}, 0}, {{1, 0, 0}, 1}, {{1, 1, 0}, 1}, {{1, 0, 1}, 2}};
    for (const Case& c : cases) {
        hud_reset_for_tests();
        for (int i = 0; i < 3; i++)
            entry(0, i, 0x110, 2, c.marks[i]);
        g_logs[0].version++;
        hud_input_panel(HEIGHT, 0);
        int bands = 0;
        const int w = list_of(0).canvas_width;
        for (const Quad& q : picture_quads(&list_of(0))) {
            // A band spans the full width but starts below the top; the panel's own background
            // also spans it and starts at 0, so y0 == 0 is left out.
            if (q.x0 != 0 || q.x1 != w || q.y0 == 0) continue;
            bands++;
            const int first = int(q.y0 - G) / T;
            EXPECT_EQ(c.marks[first], 1);
            EXPECT_EQ(int(q.y1 - q.y0) % T, 0);
        }
        EXPECT_EQ(bands, c.bands) << c.marks[0] << c.marks[1] << c.marks[2];
    }
}

TEST_F(HudInput, TheDelayLineIsPlayerOnesInTrainingAndTheKeyRedrawsOnlyOnChange) {
    port_settings.input_delay = 2;
    hud_input_panels(HEIGHT);
    // The delay line adds one more row under the 20, from 1228 to 1289, and only in player 1's
    // list.
    EXPECT_EQ(list_of(0).canvas_height, 20 * T + 2 * G + T);
    EXPECT_EQ(list_of(1).canvas_height, 20 * T + 2 * G);
    ASSERT_EQ(g_texts.size(), 1u);
    EXPECT_EQ(g_texts[0].text, "2F OF DELAY");
    EXPECT_EQ(g_texts[0].rect.left, N);
    EXPECT_EQ(g_texts[0].rect.top, 20 * T + 2 * G);
    g_placed.clear();
    hud_input_panels(HEIGHT);
    EXPECT_TRUE(g_placed.empty()) << "unchanged logs keep their lists";
    port_settings.input_delay = 3;
    hud_input_panels(HEIGHT);
    // Player 2's list has no delay line, so a new delay leaves slot 17 as it is.
    ASSERT_EQ(g_placed.size(), 1u);
    EXPECT_EQ(g_placed[0].slot, 3);
    g_logs[1].version++;
    hud_input_panels(HEIGHT);
    // g_placed was not cleared since the last step, so the new placement is the second one.
    ASSERT_EQ(g_placed.size(), 2u);
    EXPECT_EQ(g_placed[1].slot, 17);
    // Japanese: the label in its own face, the figure after it.
    port_settings.japanese = 1;
    port_settings.input_delay = 1;
    g_texts.clear();
    hud_input_panel(HEIGHT, 0);
    // Put back before the assertions, since a failed ASSERT leaves the test at once.
    port_settings.japanese = 0;
    ASSERT_EQ(g_texts.size(), 2u);
    EXPECT_EQ(g_texts[0].text, "入力遅延");
    EXPECT_EQ(g_texts[1].text, "1F");
    EXPECT_GT(g_texts[1].rect.left, N);
}

TEST_F(HudInput, AMissingPictureLeavesItsSlotEmptyButTheNeutralMarkerIsAlwaysThere) {
    // Set before the first draw, which is when the icons are needed. Pictures 0 to 14 come from
    // the decoder and stay 0; icon 15 is made in code and does not depend on it.
    ui_prompt_hooks.decode_picture = [](const uint8_t*, size_t, uint32_t*, uint32_t*) -> uint32_t* {
        return nullptr;
    };
    entry(0, 0, 0x100 | 0x8, 1);
    entry(0, 1, 0, 1);
    hud_input_panel(HEIGHT, 0);
    for (int k = 0; k < 15; k++)
        EXPECT_EQ(hud_input_icons[k].picture, 0) << k;
    EXPECT_TRUE(row_icons(0, 0).empty());
    const std::vector<Quad> neutral = row_icons(0, 1);
    ASSERT_EQ(neutral.size(), 1u);
    EXPECT_EQ(icon_of(neutral[0]), 15);
}

TEST_F(HudInput, IconsAreScaledByAreaWeightedByAlphaAndTheMarkerIsAWhiteDiscWithARim) {
    // 2 x 2 to 1 x 1: a transparent pixel carries no colour; alpha averaged.
    const uint32_t four[4] = {0xFF0000FFu, 0x00FF0000u, 0x800000FFu, 0x00000000u};
    HudIcon icon{};
    hud_icon_scale(&icon, four, 2, 2, 1);
    ASSERT_EQ(icon.width, 1);
    // The alphas 255, 0, 128 and 0 add up to 383, and 383 / 4 = 95. The colour stays pure 0xFF, as
    // the pixel with 0xFF0000 has alpha 0 and so no weight.
    EXPECT_EQ(icon.pixels[0], uint32_t((255 + 128) / 4) << 24 | 0xFF);
    const uint32_t clear[4] = {0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu};
    hud_icon_scale(&icon, clear, 2, 2, 1);
    EXPECT_EQ(icon.pixels[0], 0u) << "no weight: no division";
    hud_icon_scale(&icon, four, 2, 2, 4); // larger: each target pixel takes at least one source
    // Enlarged from 2 to 4, the first target pixel takes the first source pixel and the last takes
    // the clear last one.
    EXPECT_EQ(icon.pixels[0], 0xFF0000FFu);
    EXPECT_EQ(icon.pixels[15], 0u);
    free(icon.pixels);

    HudIcon marker{};
    // Size 21 puts the centre at (10, 10). The disc has radius 7 and the rim is 2 thick, so it
    // ends at 9; the corner, about 14 away, stays clear.
    hud_make_neutral_icon(&marker, 21, 7, 2);
    ASSERT_EQ(marker.width, 21);
    EXPECT_EQ(marker.pixels[10 * 21 + 10], 0xFFFFFFFFu) << "the centre";
    const uint32_t rim = marker.pixels[10 * 21 + 10 + 8]; // r = 8: past the disc, in the rim
    EXPECT_EQ(rim >> 24, 0xFFu);
    EXPECT_EQ(rim & 0xFF, 0u);
    EXPECT_EQ(marker.pixels[0], 0u) << "the corner";
    free(marker.pixels);
}
