// The replay playback bar: its places in a 1280 x 960 design space scaled to the game picture's
// height, its shapes, times, round marks, hints and the banner of a playback that left its
// recording, drawn into a list of its own shown as placed overlay entry 16. Main thread.
#include "replays/page/replay_bar.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "base/cfg.h"
#include "base/run_words.h"
#include "draw/renderer.h"
#include "menus/menu_draw.h"
#include "menus/menu_text.h"
#include "replays/page/replay_page_hooks.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_prompts.h"
#include "ui/ui_shapes.h"

// Turns a playback's facts into the bar's picture, made again on each call of replay_bar_draw.
// That call takes the picture's size and the HUD panel's place, has replay_bar_layout work out
// positions in design units, and fills g_list through Place, which converts them to pixels. Hints
// take a detour through the menus' drawing state, which hint_line borrows and puts back. The
// finished list is handed to paint by address, and a call with the bar off takes it away again.
void (*replay_bar_text_watch)(const char* utf8);

namespace {

// The colours carry no alpha, which is given to ui_rgba separately.
enum : uint32_t {
    GOLD = 0xFCC412,
    BOX = 0x08080C,
    TRACK = 0x46464C,
    LIGHT = 0xF0F0F0,
    GREY = 0x8C8C92,
    BOX_ALPHA = 196,
    // The frame step's hint shows both directions of the pad.
    PAD_LEFT_RIGHT = PAD_LEFT | PAD_RIGHT,
};

const double DESIGN_WIDTH = 1280, DESIGN_HEIGHT = 960;
// The box spans 170 to 1110 and the track 270 to 1010. The times drawn at 256 and 1024 stand 14
// units off the track's ends, so they have to move with it.
const double LEFT = 170, RIGHT = 1110, TRACK_LEFT = 270, TRACK_LENGTH = 740;

// Paint and the caller receive this list's address, so it must outlive the call that fills it.
UiDrawList g_list;

// Design units to the list's pixels: the game picture's height over 960, centred across.
struct Place {
    double scale, left;
    double x(double v) const { return left + v * scale; }
    double y(double v) const { return v * scale; }
};

// Returns the length without the terminator, which the -1 makes the conversion count. Text too
// long for the buffer gives an empty string and 0 rather than a cut one, so size must be at least
// 1.
int wide(const char* text, wchar_t* out, int size) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, out, size);
    if (n <= 0) {
        out[0] = 0;
        return 0;
    }
    return n - 1;
}

int font_face(int english) {
    return english ? 2 : 3;
}

// Text in list pixels: align 0 left at x, 1 centred, 2 right-aligned at x; y its middle.
void text(UiDrawList* list, const Place& p, const char* utf8, double x, double y, double size,
          uint32_t colour, int align, int english, double spacing = 0) {
    // The watcher is told before the conversion, so it also hears of a text that then turns out
    // too long to draw.
    if (replay_bar_text_watch) replay_bar_text_watch(utf8);
    wchar_t w[128];
    const int n = wide(utf8, w, 128);
    if (!n) return;
    const UiFont font = ui_font(font_face(english), int(size * p.scale + 0.5), 0);
    const double gap = spacing * p.scale;
    // n letters have n - 1 gaps between them; counting one more would push centred and
    // right-aligned text to the left.
    const double width = ui_text_advance(font, w, n) + gap * (n - 1);
    double pen = p.x(x) - (align == 1 ? width / 2 : align == 2 ? width : 0);
    const double top = p.y(y) - ui_font_line_height(font) / 2.0;
    if (gap == 0) {
        ui_draw_text_wide(list, font, w, n, pen, top, ui_rgba(colour, 255), 0, 0);
        return;
    }
    // Spaced text goes out one UTF-16 unit at a time, the pen moving on by the returned advance
    // and the gap.
    for (int i = 0; i < n; ++i)
        pen += ui_draw_text_wide(list, font, w + i, 1, pen, top, ui_rgba(colour, 255), 0, 0) + gap;
}

// A square box whose corner radius is half its side comes out as a circle. Centre and radius are
// list pixels, so callers scale them first.
void disc(UiDrawList* list, double cx, double cy, double r, uint32_t colour) {
    const uint32_t c = ui_rgba(colour, 255);
    ui_rounded_box(list, cx - r, cy - r, cx + r, cy + r, r, c, c, 0);
}

// The hints drawn through the menus' hint bar into the bar's list (its own list set aside
// meanwhile) in face 2 (3 in Japanese) at two thirds of the line's size.
void hint_line(UiDrawList* list, const KeyHint* hints, int count, double x, double y, double size) {
    // The language comes from the global setting here, while the banner follows the playback
    // facts.
    const int english = language_english ? 1 : 0;
    MenuPixelText& t = menu_pixel_text;
    const UiFont saved_font = t.font;
    const uint32_t saved_colour = t.colour;
    const double saved_effect = t.effect;
    t.font = ui_font(font_face(english), int(size * 2 / 3 + 0.5), 0);
    t.colour = ui_rgba(LIGHT, 255);
    t.effect = 0;
    const int s = int(size + 0.5);
    // Measured at the size it is drawn with, so that half the width taken off x centres the line.
    const int width = menu_hints_width(hints, count, s);
    // The lists change places by value. What the drawing changes is then in the menus' copy, so it
    // must be copied back to the caller's list before the menus' own returns; otherwise the hints
    // would be lost.
    UiDrawList menus_own = menu_draw_state.list;
    menu_draw_state.list = *list;
    menu_draw_hints(hints, count, int(x - width / 2.0 + 0.5), int(y - s / 2.0 + 0.5), s);
    *list = menu_draw_state.list;
    menu_draw_state.list = menus_own;
    t.font = saved_font;
    t.colour = saved_colour;
    t.effect = saved_effect;
}

} // namespace

// Counts 60 frames to a second and drops the rest: 5,940 frames give 5940 / 3600 = 1 and 99 % 60 =
// 39, so "1:39".
void replay_bar_time_text(uint32_t frames, char* out, int size) {
    snprintf(out, size_t(size), "%u:%02u", frames / 3600, (frames / 60) % 60);
}

void replay_bar_layout(const PlaybackBarFacts* facts, int has_bottom, double bottom_top, double bottom_second,
                       ReplayBarLayout* out) {
    ReplayBarLayout& l = *out;
    // Everything starts at zero, so the played end, marks and banner read as absent unless set
    // below.
    l = ReplayBarLayout{};
    if (has_bottom) {
        // The box ends 4 units above the panel's top: a fraction of 0.9 gives 0.9 * 960 - 4 = 860,
        // and the box's top is then 780.
        l.bottom = bottom_top * DESIGN_HEIGHT - 4;
        l.hidden_hint_y = bottom_second * DESIGN_HEIGHT + 2;
        l.hidden_hint_size = 22;
    } else {
        l.bottom = 844;
        l.hidden_hint_y = 828;
        l.hidden_hint_size = 26;
    }
    l.top = l.bottom - 80;
    l.track_y = l.top + 19;
    l.played_shown = facts->total > 0;
    if (l.played_shown) {
        // A playback past its recorded end stays at the end of the track. Within it, 1,485 of
        // 5,940 frames gives 270 + 740 * 0.25 = 455.
        const uint32_t shown = facts->current < facts->total ? facts->current : facts->total;
        l.played_right = TRACK_LEFT + TRACK_LENGTH * double(shown) / double(facts->total);
    }
    // Held between 0 and REPLAY_ROUNDS, the number of places in mark_x.
    const int rounds = facts->round_count < 0                    ? 0
                       : facts->round_count > int(REPLAY_ROUNDS) ? int(REPLAY_ROUNDS)
                                                                 : facts->round_count;
    // Without a total there is nothing to divide by, so no marks are placed.
    if (facts->total > 0) {
        l.marks = rounds;
        for (int i = 0; i < rounds; ++i)
            l.mark_x[i] = TRACK_LEFT + TRACK_LENGTH * double(facts->round_starts[i]) / double(facts->total);
    }
    l.banner = facts->differing_round > 0;
}

// The records point into this function's static buffers, so they hold until the next call, which
// overwrites the texts. The caller's array needs room for REPLAY_BAR_HINTS records.
int replay_bar_hint_list(int paused, const char* speed_text, KeyHint* hints) {
    // A tab separates the keys of one hint; the escaped bytes are the left and right arrows in
    // UTF-8.
    static char seek_keys[64], jump_keys[96];
    snprintf(seek_keys, sizeof seek_keys, "%s\t%s", ui_prompt_key_text(5, "Delete"),
             "\xE2\x86\x90\xE2\x86\x92");
    snprintf(jump_keys, sizeof jump_keys, "%s\t%s\t%s", ui_prompt_key_text(5, "Delete"),
             ui_prompt_key_text(12, "Insert"), ui_prompt_key_text(7, ""));
    static char speed_keys[64], round_keys[64];
    snprintf(speed_keys, sizeof speed_keys, "%s\t%s", ui_prompt_key_text(12, "Insert"),
             ui_prompt_key_text(7, ""));
    snprintf(round_keys, sizeof round_keys, "%s\t%s", ui_prompt_key_text(13, "A"),
             ui_prompt_key_text(10, ""));
    static char pause_key[32], hide_key[32], exit_key[32];
    snprintf(pause_key, sizeof pause_key, "%s", ui_prompt_key_text(8, "Enter"));
    snprintf(hide_key, sizeof hide_key, "%s", ui_prompt_key_text(6, "Home"));
    snprintf(exit_key, sizeof exit_key, "%s", ui_prompt_key_text(9, "Esc"));
    // A null speed becomes an empty label, and one too long for the buffer is cut.
    static char speed[REPLAY_BAR_SPEED_TEXT];
    snprintf(speed, sizeof speed, "%s", speed_text ? speed_text : "");
    const KeyHint list[REPLAY_BAR_HINTS] = {
        {PAD_A, pause_key, paused ? "Play" : "Pause", 0, 0},
        {PAD_LEFT_RIGHT, "\xE2\x86\x90\xE2\x86\x92", "Frame step", 0, 0},
        {PAD_X, seek_keys, "Seek", PAD_LEFT_RIGHT, 0},
        {PAD_X, jump_keys, "5 seconds", PAD_LB, PAD_RB},
        {PAD_LB, speed_keys, speed, PAD_RB, 0},
        {PAD_LT, round_keys, "Round", PAD_RT, 0},
        {PAD_Y, hide_key, "Hide", 0, 0},
        {PAD_B, exit_key, "Exit", 0, 0},
    };
    memcpy(hints, list, sizeof list);
    return REPLAY_BAR_HINTS;
}

void replay_bar_hints(UiDrawList* list, int paused, const char* speed_text, double x, double y, double size) {
    KeyHint hints[REPLAY_BAR_HINTS];
    const int n = replay_bar_hint_list(paused, speed_text, hints);
    hint_line(list, hints, n, x, y, size);
}

// Asks for the same key number and pad button as the visible bar's "Hide" hint, so the two must
// change together.
void replay_bar_show_hint(UiDrawList* list, double x, double y, double size) {
    static char key[32];
    snprintf(key, sizeof key, "%s", ui_prompt_key_text(6, "Home"));
    const KeyHint hint = {PAD_Y, key, "Show overlay", 0, 0};
    hint_line(list, &hint, 1, x, y, size);
}

UiDrawList* replay_bar_draw(const PlaybackBarFacts* facts, int on) {
    if (!on || !facts) {
        paint_set_placed_layer(REPLAY_BAR_LAYER, nullptr, 0, 3, 0, 0);
        return nullptr;
    }
    int32_t px = 0, py = 0, pw = 0, ph = 0;
    paint_game_picture_rect(&px, &py, &pw, &ph);
    // With no picture size yet, the design size is used, which gives a scale of 1 and no offset.
    if (pw <= 0 || ph <= 0) {
        pw = 1280;
        ph = 960;
    }
    Place p;
    // Height alone sets the scale, and the width left over is split evenly: 1920 x 1080 gives
    // 1.125 and (1920 - 1440) / 2 = 240. A picture narrower than 4:3 gives a negative left.
    p.scale = ph / DESIGN_HEIGHT;
    p.left = (pw - DESIGN_WIDTH * p.scale) / 2;
    double top = 0, second = 0;
    // The call goes straight through the table, so the HUD must have filled it before a bar is
    // drawn.
    const int has_bottom = replay_page_hooks.hud_frame_data_area(&top, &second);
    ReplayBarLayout l;
    replay_bar_layout(facts, has_bottom, top, second, &l);
    ui_list_begin(&g_list, pw, ph);
    UiDrawList* list = &g_list;
    const int english = facts->english ? 1 : 0;
    // A hidden bar shows its one hint and nothing else, so the banner is left out too.
    if (facts->hidden) {
        replay_bar_show_hint(list, p.x(640), p.y(l.hidden_hint_y), l.hidden_hint_size * p.scale);
    } else {
        if (l.banner) {
            char banner[160];
            snprintf(
                banner, sizeof banner,
                english
                    ? "PLAYBACK DIFFERS FROM THE RECORDING FROM ROUND %d"
                    : "\xE3\x83\xA9\xE3\x82\xA6\xE3\x83\xB3\xE3\x83\x89%d\xE3\x81\x8B\xE3\x82\x89\xE8\xA8\x98"
                      "\xE9\x8C\xB2\xE3\x81\xA8\xE7\x95\xB0\xE3\x81\xAA\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x99",
                facts->differing_round);
            // The spacing of 3 makes text() place the banner letter by letter.
            text(list, p, banner, 640, l.top - 40, english ? 24 : 22, GOLD, 1, english, 3);
        }
        // Later shapes cover earlier ones: box, gold edge, track, played part, round marks, and
        // last the head, which stays visible on top of a mark.
        ui_fill_rect(list, p.x(LEFT), p.y(l.top), p.x(RIGHT), p.y(l.bottom), ui_rgba(BOX, BOX_ALPHA));
        ui_fill_rect(list, p.x(LEFT), p.y(l.top), p.x(RIGHT), p.y(l.top + 3), ui_rgba(GOLD, 255));
        const double g = l.track_y;
        ui_fill_rect(list, p.x(TRACK_LEFT), p.y(g - 2.5), p.x(TRACK_LEFT + TRACK_LENGTH), p.y(g + 2.5),
                     ui_rgba(TRACK, 255));
        if (l.played_shown)
            ui_fill_rect(list, p.x(TRACK_LEFT), p.y(g - 2.5), p.x(l.played_right), p.y(g + 2.5),
                         ui_rgba(GOLD, 255));
        for (int i = 0; i < l.marks; ++i) {
            disc(list, p.x(l.mark_x[i]), p.y(g), 7 * p.scale, LIGHT);
            char number[12];
            snprintf(number, sizeof number, "%d", i + 1);
            text(list, p, number, l.mark_x[i], g + 9, 14, LIGHT, 1, 1);
        }
        // Without a total the head rests at the start of the track.
        const double head = l.played_shown ? l.played_right : TRACK_LEFT;
        // The black disc is 1.5 units larger in radius than the gold one and shows as a rim around
        // it.
        disc(list, p.x(head), p.y(g), (9.5 + 1.5) * p.scale, 0x000000);
        disc(list, p.x(head), p.y(g), 9.5 * p.scale, GOLD);
        char now[16], total[16];
        // The time is not held to the total, so it can run on while the head stands at the end.
        replay_bar_time_text(facts->current, now, sizeof now);
        replay_bar_time_text(facts->total, total, sizeof total);
        text(list, p, now, 256, g, 19, LIGHT, 2, 1);
        text(list, p, total, 1024, g, 19, GREY, 0, 1);
        // The hint functions take list pixels, unlike text(), so position and size are converted
        // here.
        replay_bar_hints(list, facts->paused, facts->speed, p.x(640), p.y(l.top + 47), 24 * p.scale);
    }
    paint_set_placed_layer(REPLAY_BAR_LAYER, list, 1, 3, 0, 0);
    return list;
}
