// The lobby pages' widgets and the focus highlight.
#include "lobby_pages/lobby_widgets.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "lobby_pages/lobby_cards.h"
#include "lobby_pages/lobby_draw.h"
#include "lobby_pages/lobby_pages.h"
#include "lobby_pages/lobby_ranks.h"
#include "lobby_pages/lobby_text.h"
#include "ui/ui_canvas.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"

// The initialiser is positional and lobbypage_widgets_reset_for_tests repeats it, so a field added
// to or moved in LobbyFocus means changing both lists.
LobbyFocus lobbypage_focus_state = {0, {}, 0, 0, 0, 0, 0, 1, 0, 0, 0, -1, {}, {}, {}, 0};
// When it is later than the page's own state change, lobbypage_focus starts the highlight's 170 ms
// fade here.
uint64_t lobbypage_card_closed_ms;

namespace {

// Page units to list pixels: with an origin of 100 and a scale of 1.5, x = 40 lands at 160.
double px_x(const UiCanvas* c, double x) {
    return c->origin_x + x * c->scale;
}
double px_y(const UiCanvas* c, double y) {
    return c->origin_y + y * c->scale;
}

} // namespace

// Progress from 0 to 1 since start; a start of 0 means nothing is running and gives 1. With start
// 1000, now 1085 and a duration of 170 it gives 0.5. Until it reaches 1 each call also asks for
// animation through lobbypage_animate.
double lobbypage_fade(uint64_t start, double duration_ms) {
    if (!start) return 1;
    const uint64_t now = lobbypage_frame.now;
    // The times are unsigned, so a start later than now would wrap to a huge age; the test makes
    // it 0 instead.
    const double t = now > start ? (double)(now - start) / duration_ms : 0;
    if (t < 1) lobbypage_animate();
    return lobbypage_clamp01(t);
}

// A primary button returns early and ignores selected and the other flags. Otherwise selection
// wins over both red and disabled.
void lobbypage_button(const UiCanvas* canvas, double x, double y, double w, double h, double text_size,
                      const char* text, int selected, int flags) {
    const char* label = lobbypage_tr(text);
    if (flags & LOBBY_BUTTON_PRIMARY) {
        ui_button_box(canvas, x, y, w, h, 0);
        const double width = lobbypage_text_width(label, text_size, UI_STYLE_REGULAR, 0);
        // The dot and label are centred as one group, with 20 units ahead of the label for the
        // dot. For x = 0, w = 300 and a label 100 wide, left is 90, the dot sits at 95 and the
        // text starts at 110.
        const double left = x + w / 2 - (width + 20) / 2;
        // A pulse of 0, like a missing view, means full strength rather than an invisible dot.
        const int pulse =
            lobbypage_frame.view && lobbypage_frame.view->pulse ? lobbypage_frame.view->pulse : 255;
        ui_glow_dot(canvas, left + 5, y + h / 2, pulse);
        lobbypage_text_on(canvas, text_size, UI_STYLE_REGULAR, label, left + 20, y + h / 2, LOBBY_WHITE, 255,
                          UI_ALIGN_LEFT, UI_SHADOW_DARK, 0);
        lobbypage_restore_clip();
        return;
    }
    // Inside a card this only records the box; lobbypage_focus draws it later and moves it under
    // the label drawn below.
    if (selected)
        lobbypage_selected_row(canvas, 5, x, y, w, h, 0);
    else
        ui_row_box(canvas, x, y, w, h, 0);
    lobbypage_restore_clip();
    const uint32_t colour = selected                     ? LOBBY_WHITE
                            : (flags & LOBBY_BUTTON_RED) ? LOBBY_RED
                                                         : LOBBY_WARM_WHITE;
    const uint32_t alpha = (flags & LOBBY_BUTTON_DISABLED) && !selected ? 102 : 255;
    lobbypage_text_on(canvas, text_size, UI_STYLE_REGULAR, label, x + w / 2, y + h / 2, colour, alpha,
                      UI_ALIGN_CENTRE, selected ? UI_SHADOW_WARM : UI_SHADOW_DARK, 0);
}

void lobbypage_draw_selected_row(const UiCanvas* canvas, double x, double y, double w, double h) {
    ui_row_box(canvas, x, y, w, h, 1);
    ui_gem(canvas, x - 1, y + h / 2 + 1, 18);
    lobbypage_restore_clip();
}

// Outside a card the highlight is drawn at once. Inside one it is only noted, and lobbypage_focus
// draws it after the content, so that it can glide between rows. There is one slot: a second
// selected row before that call replaces the first.
void lobbypage_selected_row(const UiCanvas* canvas, int kind, double x, double y, double w, double h,
                            double y_offset) {
    LobbyFocus& f = lobbypage_focus_state;
    if (!f.in_card) {
        lobbypage_draw_selected_row(canvas, x, y + y_offset, w, h);
        return;
    }
    f.pending = 1;
    f.canvas = *canvas;
    f.x = x;
    // y is kept apart from y_offset because lobbypage_focus compares only x, y, w and h. A changed
    // offset therefore moves the highlight directly and starts no new glide.
    f.y = y;
    f.w = w;
    f.h = h;
    f.y_offset = y_offset;
    f.kind = kind;
    f.alpha = 1;
}

// To be called once the card's panel is drawn and before its content: the vertex count taken here
// is where lobbypage_focus later inserts the highlight, above the panel and below the text.
void lobbypage_focus_card_begins(void) {
    LobbyFocus& f = lobbypage_focus_state;
    f.in_card = 1;
    f.card_position = lobbypage_frame.list ? lobbypage_frame.list->vertex_count : 0;
}

// Draws the highlight noted by lobbypage_selected_row, so it has to run after the card's content.
// It uses up both the pending row and the card mark, and a second call without a new row draws
// nothing.
void lobbypage_focus(void) {
    LobbyFocus& f = lobbypage_focus_state;
    const LobbyDraw& d = lobbypage_frame;
    const int was_card = f.in_card;
    // Cleared before the early return, so a card without a selected row does not leave later rows
    // outside it waiting to be drawn.
    f.in_card = 0;
    if (!f.pending || !d.view) return;
    f.pending = 0;
    const LobbyPageView* v = d.view;
    // Packs what identifies the place into one number: kind needs to stay below 16, the two flags
    // 0 or 1, tab below 4 and card below 32, or neighbours overlap. Kind 5 on tab 1 of card 2,
    // with the rest 0, gives 5 + 64 + 512 = 581. Two places with equal keys would glide into each
    // other instead of jumping.
    const int key = f.kind + 16 * v->room_settings_shown + 32 * v->not_friends_tab + 64 * v->tab +
                    256 * v->card + 8192 * v->page_state;
    // The later of the two events counts, so closing a card fades the page's highlight in again
    // even if the page state changed long ago. With a card open there is no fade.
    const uint64_t since = lobbypage_frame_record.state_changed_ms > lobbypage_card_closed_ms
                               ? lobbypage_frame_record.state_changed_ms
                               : lobbypage_card_closed_ms;
    const double fade = v->card == LOBBY_CARD_NONE ? lobbypage_fade(since, 170) : 1;
    const double rect[4] = {f.x, f.y, f.w, f.h};
    if (lobbypage_card_animation.closing_redraw) {
        // A closing card's copy: its box where it was, fading with the copy, and the live
        // highlight's glide untouched.
        const int32_t from = d.list->vertex_count;
        // The list already carries the copy's reduced opacity, so the highlight multiplies into it
        // and the same value is put back afterwards.
        const double copy = 1 - d.list->opacity_loss;
        ui_list_set_opacity(d.list, copy * f.alpha * fade);
        lobbypage_draw_selected_row(&f.canvas, f.x, f.y + f.y_offset, f.w, f.h);
        ui_list_set_opacity(d.list, copy);
        if (was_card && f.card_position < from) ui_list_move_back(d.list, f.card_position, from);
        return;
    }
    if (key != f.last_key) {
        // Another card or page: the highlight jumps.
        memcpy(f.start, rect, sizeof rect);
        memcpy(f.current, rect, sizeof rect);
        memcpy(f.target, rect, sizeof rect);
        // 0 marks that no glide is running, which makes t 1 below and shows the target at once.
        f.start_ms = 0;
        f.last_key = key;
    } else if (memcmp(rect, f.target, sizeof rect) != 0) {
        // Another row of the same card: it glides from where it stands now.
        memcpy(f.start, f.current, sizeof f.current);
        memcpy(f.target, rect, sizeof rect);
        // A clock of 0 would read as no glide, hence the 1.
        f.start_ms = d.now ? d.now : 1;
    }
    // The glide lasts 90 ms. start stays fixed while it runs, and shown is worked out anew from
    // start and target each time, so frame rate does not change the path.
    const double t = f.start_ms ? lobbypage_fade(f.start_ms, 90) : 1;
    const int moving = t < 1;
    const double e = ui_ease_out(t);
    const double* target = f.target;
    double shown[4];
    for (int i = 0; i < 4; i++)
        shown[i] = f.start[i] + (target[i] - f.start[i]) * e;
    const int32_t from = d.list->vertex_count;
    ui_list_set_opacity(d.list, d.opacity * f.alpha * fade);
    // The selected row in a card has drawn no box of its own, so while the highlight is still on
    // its way the target gets a plain one; otherwise its text would stand on the bare panel.
    if (moving) ui_row_box(&f.canvas, target[0], target[1] + f.y_offset, target[2], target[3], 0);
    lobbypage_draw_selected_row(&f.canvas, shown[0], shown[1] + f.y_offset, shown[2], shown[3]);
    ui_list_set_opacity(d.list, d.opacity);
    // Kept so that a change in mid-glide continues from the visible place: halfway in eased
    // progress from y = 100 to 154 the box is at 127, and the next glide starts there.
    memcpy(f.current, shown, sizeof shown);
    // Under the card's content: the highlight's vertices go in front of what followed the panel.
    if (was_card && f.card_position < from) ui_list_move_back(d.list, f.card_position, from);
}

// x is the field's centre and y its top, including the label when there is one. The view's cursor
// and selection count characters, and bytes_per_character turns them into byte offsets, so it must
// fit the text's encoding.
double lobbypage_field(const UiCanvas* canvas, double x, double y, double width, const char* label,
                       const char* text, int bytes_per_character, int selected, double text_size, int error) {
    const LobbyDraw& d = lobbypage_frame;
    if (label) {
        char caps[96];
        lobbypage_copy_cut(caps, 95, lobbypage_tr(label));
        // Only ASCII letters are raised; the bytes of multi-byte UTF-8 letters lie outside a to z
        // and pass unchanged.
        for (char* p = caps; *p; ++p)
            if (*p >= 'a' && *p <= 'z') *p = (char)(*p - 'a' + 'A');
        lobbypage_text_on(canvas, 14, UI_STYLE_REGULAR, caps, x, y + 7, LOBBY_DIM, 255, UI_ALIGN_CENTRE,
                          UI_SHADOW_DARK, 0.14);
        // The label takes 22 units, so a labelled field's box and text sit that much lower than an
        // unlabelled one's.
        y += 22;
    }
    const double left = x - width / 2, right = x + width / 2;
    const double s = canvas->scale;
    if (selected) {
        ui_button_box(canvas, left, y, width, 44, 0);
        ui_rounded_box(canvas->list, px_x(canvas, left + 2), px_y(canvas, y + 2), px_x(canvas, right - 2),
                       px_y(canvas, y + 42), 2 * s, ui_rgba(LOBBY_INK, 217), ui_rgba(LOBBY_INK, 217), 0);
    } else {
        ui_rounded_box(canvas->list, px_x(canvas, left), px_y(canvas, y), px_x(canvas, right),
                       px_y(canvas, y + 44), 3 * s, ui_rgba(0xFFC83C, 9), ui_rgba(0xFFC83C, 9), 0);
        ui_rounded_outline(canvas->list, px_x(canvas, left), px_y(canvas, y), px_x(canvas, right),
                           px_y(canvas, y + 44), 3 * s, s,
                           error ? ui_rgba(0xE8261C, 179) : ui_rgba(LOBBY_AMBER, 87));
    }
    lobbypage_restore_clip();
    text = lobbypage_str(text);
    double size = text_size;
    const double full = lobbypage_text_width(text, size, UI_STYLE_REGULAR, 0);
    // Long text shrinks to leave 12 units on each side: at width 300, text 345 wide at size 24 is
    // drawn at 24 * 276 / 345 = 19.2. Testing full keeps empty text from dividing by zero in a
    // very narrow field.
    if (full > width - 24 && full > 0) size = size * (width - 24) / full;
    const double middle = y + 22;
    const double w = lobbypage_text_width(text, size, UI_STYLE_REGULAR, 0);
    if (selected && d.view && d.view->typing) {
        // Left-aligned from the centred text's left edge, so it looks the same as the idle field
        // while giving the caret and selection a known start to measure from.
        const double start = x - w / 2;
        lobbypage_text_on(canvas, size, UI_STYLE_REGULAR, text, start, middle, LOBBY_WHITE, 255,
                          UI_ALIGN_LEFT, UI_SHADOW_DARK, 0);
        const int length = (int)strlen(text);
        // Character offset to byte offset, held within the text so that text + a below cannot
        // leave the string. With 3 bytes per character and 9 bytes of text, offset 2 gives 6 and
        // offset 4 gives 9.
        auto clip = [&](int offset) {
            const int b = offset * bytes_per_character;
            return b < 0 ? 0 : b > length ? length : b;
        };
        char piece[512];
        auto width_to = [&](int bytes) {
            lobbypage_copy_cut(piece, bytes < 511 ? bytes : 511, text);
            return lobbypage_text_width(piece, size, UI_STYLE_REGULAR, 0);
        };
        const int a = clip(d.view->selection_start), b = clip(d.view->selection_end);
        if (b > a) {
            // Both edges are measured before piece takes the selected text, because width_to
            // overwrites the same buffer. The gold box covers the white text already drawn, and
            // the selected part is then written again in dark.
            const double x0 = start + width_to(a), x1 = start + width_to(b);
            ui_fill_rect(canvas->list, px_x(canvas, x0), px_y(canvas, middle - 0.6 * size), px_x(canvas, x1),
                         px_y(canvas, middle + 0.6 * size), ui_rgba(LOBBY_GOLD, 255));
            lobbypage_copy_cut(piece, b - a < 511 ? b - a : 511, text + a);
            lobbypage_text_on(canvas, size, UI_STYLE_REGULAR, piece, x0, middle, LOBBY_INK, 255,
                              UI_ALIGN_LEFT, UI_SHADOW_NONE, 0);
        } else {
            // An empty or reversed selection ends here: the caret stands 2 units after the text
            // that precedes the cursor.
            const double cx = start + width_to(clip(d.view->cursor)) + 2;
            ui_fill_rect(canvas->list, px_x(canvas, cx), px_y(canvas, middle - 11), px_x(canvas, cx + 2),
                         px_y(canvas, middle + 11), ui_rgba(LOBBY_GOLD, 255));
        }
    } else {
        lobbypage_text_on(canvas, size, UI_STYLE_REGULAR, text, x, middle, LOBBY_WHITE, 255, UI_ALIGN_CENTRE,
                          UI_SHADOW_DARK, 0);
    }
    return width;
}

void lobbypage_ellipsis(const char* text, double size, int style, double max_width, char* out, int out_size) {
    lobbypage_ellipsis_spaced(text, size, style, 0, max_width, out, out_size);
}

// Drops one letter at a time from the end and measures again with the mark included, until the
// result fits. It stops at one byte or less, so for a very small max_width the result can still be
// wider.
void lobbypage_ellipsis_spaced(const char* text, double size, int style, double spacing, double max_width,
                               char* out, int out_size) {
    if (out_size <= 0) return;
    text = lobbypage_str(text);
    int n = (int)strlen(text);
    if (n > out_size - 1) n = out_size - 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 letter. If the first byte left out is one of
    // these, the cut is inside a letter and moves back to its start: cutting the two-byte C3 A9
    // after one byte gives n = 0.
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80)
        --n;
    snprintf(out, (size_t)out_size, "%.*s", n, text);
    while (n > 1 && lobbypage_text_width(out, size, style, spacing) > max_width) {
        do
            --n;
        while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80);
        // Room for the three bytes of the mark, never cutting a letter.
        while (n > 0 && (n > out_size - 4 || ((unsigned char)text[n] & 0xC0) == 0x80))
            --n;
        snprintf(out, (size_t)out_size, "%.*s\xE2\x80\xA6", n, text);
    }
}

// Gets the width from the same key_cap callback that draws, here with no list. Size goes in as
// pixels and the result is divided back to page units; without a callback it is 0.
double lobbypage_action_key_width(int key, double size) {
    const LobbyDraw& d = lobbypage_frame;
    if (!d.view || !d.view->key_cap) return 0;
    return d.view->key_cap(nullptr, key, 0, 0, size * d.canvas.scale) / d.canvas.scale;
}

double lobbypage_action_key(int key, double x, double y, double size) {
    const LobbyDraw& d = lobbypage_frame;
    if (!d.view || !d.view->key_cap) return 0;
    const UiCanvas& c = d.canvas;
    return d.view->key_cap(d.list, key, px_x(&c, x), px_y(&c, y), size * c.scale) / c.scale;
}

void lobbypage_key_row(double x, double y, double w, int key, const char* text, double text_size) {
    const LobbyDraw& d = lobbypage_frame;
    ui_row_box(&d.canvas, x, y, w, 54, 0);
    lobbypage_restore_clip();
    const char* label = lobbypage_tr(text);
    // Measured at 34, the size lobbypage_action_key draws with below; the two must stay equal or
    // the row is no longer centred. With w = 400, a cap of 34 and a label of 100, the cap starts
    // at x + 127 and the label at x + 173.
    const double cap = d.view && d.view->key_cap
                           ? d.view->key_cap(nullptr, key, 0, 0, 34 * d.canvas.scale) / d.canvas.scale
                           : 0;
    const double label_w = lobbypage_text_width(label, text_size, UI_STYLE_REGULAR, 0);
    const double start = x + w / 2 - (cap + 12 + label_w) / 2;
    lobbypage_action_key(key, start, y + 27, 34);
    lobbypage_text(text_size, UI_STYLE_REGULAR, label, start + cap + 12, y + 27, LOBBY_WARM_WHITE,
                   lobbypage_alpha(255), UI_ALIGN_LEFT, UI_SHADOW_DARK, 0);
}

void lobbypage_column_head(const char* text, double x, double y, int align) {
    lobbypage_text(14, UI_STYLE_REGULAR, lobbypage_tr(text), x, y, LOBBY_DIM, lobbypage_alpha(255), align,
                   UI_SHADOW_DARK, 0.16);
}

void lobbypage_latency_text(int latency, char* out, int size) {
    // A negative latency stands for no value and shows as a dash.
    if (latency < 0)
        snprintf(out, (size_t)size, "\xE2\x80\x94");
    else
        snprintf(out, (size_t)size, "%d ms", latency);
}

// Selection comes first, then dim, then quality: 80 is still green, 81 to 150 warm white, 151 and
// up orange. A negative latency skips the grading and keeps the plain colour.
uint32_t lobbypage_latency_colour(int latency, int selected, int dim, int by_quality) {
    if (selected) return LOBBY_WHITE;
    if (dim) return LOBBY_DIM;
    if (by_quality && latency >= 0)
        return latency <= 80 ? LOBBY_GREEN : latency <= 150 ? LOBBY_WARM_WHITE : LOBBY_ORANGE;
    return LOBBY_WARM_WHITE;
}

// The number ends at right_x, and the marks sit at fixed distances left of it, so they stay in
// column whatever the number's width.
void lobbypage_latency(double right_x, double y, int latency, int wifi, int cgnat, int selected, int dim,
                       int by_quality) {
    char text[24];
    lobbypage_latency_text(latency, text, sizeof text);
    lobbypage_text(24, UI_STYLE_REGULAR, text, right_x, y,
                   lobbypage_latency_colour(latency, selected, dim, by_quality), lobbypage_alpha(255),
                   UI_ALIGN_RIGHT, selected ? UI_SHADOW_WARM : UI_SHADOW_DARK, 0);
    if (wifi) {
        const uint32_t colour = selected ? LOBBY_WHITE : dim ? LOBBY_DIM : LOBBY_MUTED;
        // The mark in page units about its design centre.
        const double cx = (right_x - 100.5) / 1.125, cy = (y + 9.48) / 1.125;
        // Radii and thicknesses take the same divisor as the centre; changing it in one place
        // alone would distort or shift the mark.
        const double k = 1 / 1.125;
        for (double r : {5.7, 11.02, 16.34})
            lobbypage_ring(cx, cy, r * k, 2.66 * k, 2, colour);
        lobbypage_ring(cx, cy - 0.38 * k, 0.95 * k, 2.28 * k, 0, colour);
    }
    if (cgnat) {
        // The tag's right edge, moved further left when the wifi mark is there: for right_x = 1000
        // it is 868 with the mark and 900 without.
        const double end = (wifi ? right_x - 120 : right_x - 88) - 12;
        const double w = lobbypage_text_width("CGNAT", 13, UI_STYLE_BOLD, 0.06) + 12;
        lobbypage_tag("CGNAT", end - w, y, LOBBY_MUTED, selected ? 170 : 179, 1);
    }
}

// First number in the window of 13 pips shown when count is 16 or more, with filled in the middle
// where possible. Of 20, filled 10 shows 4 to 16, filled 2 shows 1 to 13 and filled 19 shows 8 to
// 20.
int lobbypage_pips_first(int filled, int count) {
    if (count < 16) return 1;
    int f = filled - 6;
    if (f > count - 12) f = count - 12;
    if (f < 1) f = 1;
    return f;
}

// The discs are painted over one another, so radii must run from largest to smallest for all three
// to show. The centre and radii go to the list as they are, without a canvas scale.
void lobbypage_vs_disc(double cx, double cy, const double radii[3]) {
    UiDrawList* list = lobbypage_frame.list;
    const uint32_t white = ui_rgba(LOBBY_WHITE, 255), dark = ui_rgba(0x1C1306, 255);
    ui_soft_disc(list, cx, cy, radii[0], white, white, 0.5, white);
    ui_soft_disc(list, cx, cy, radii[1], dark, dark, 0.5, dark);
    ui_soft_disc(list, cx, cy, radii[2], ui_rgba(0xFFF07A, 255), ui_rgba(LOBBY_GOLD, 255), 0.45,
                 ui_rgba(LOBBY_AMBER, 255));
}

void lobbypage_pips(const UiCanvas* canvas, double x, double y, int filled, int count, int marked,
                    uint32_t colour) {
    const LobbyDraw& d = lobbypage_frame;
    if (count <= 0) return;
    if (count < 16) {
        // Pips stand 24 apart, centred on x: five of them run from x - 48 to x + 48.
        const double x0 = x - (count - 1) * 12.0;
        for (int i = 1; i <= count; i++)
            lobbypage_pip(canvas, x0 + (i - 1) * 24, y, 8, colour, i <= filled, i == marked);
        return;
    }
    const int f = lobbypage_pips_first(filled, count);
    // The window's middle pip is 34 left of x, which makes room for the count at x + 150.
    const double x0 = x - 34 - 6 * 24;
    for (int j = 0; j < 13; j++) {
        double a = 1;
        // An end fades only where pips are hidden beyond it: 0.25, 0.5, 0.75 coming in on the
        // left, and the reverse going out on the right.
        if (f > 1 && j < 3) a = 0.25 * (j + 1);
        if (f + 12 < count && j >= 10) a = 0.25 * (13 - j);
        ui_list_set_opacity(d.list, d.opacity * a);
        const int n = f + j;
        lobbypage_pip(canvas, x0 + j * 24, y, 8, colour, n <= filled, n == marked);
    }
    // The opacity set in the loop stays on the list, so it is put back before the label and
    // whatever is drawn next.
    ui_list_set_opacity(d.list, d.opacity);
    char label[24];
    snprintf(label, sizeof label, "%d/%d", filled, count);
    lobbypage_text_on(canvas, 17, UI_STYLE_ITALIC, label, x0 + 12 * 24 + 40, y, LOBBY_WARM_WHITE, 255,
                      UI_ALIGN_LEFT, UI_SHADOW_DARK, 0);
}

// Puts both globals back to their starting values, so a highlight or fade from one test does not
// carry into the next.
void lobbypage_widgets_reset_for_tests(void) {
    lobbypage_focus_state = LobbyFocus{0, {}, 0, 0, 0, 0, 0, 1, 0, 0, 0, -1, {}, {}, {}, 0};
    lobbypage_card_closed_ms = 0;
}
