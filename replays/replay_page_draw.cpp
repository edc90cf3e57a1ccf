// The REPLAYS page's drawing: the list drawer that both the page and the online pages' list of a
// lobby player's replays draw through (rows, tabs or title, scroll bar, key hints, message line
// and the replay's card with its round lines), the two-button confirmation card, the faces'
// pictures and the page's fades. Main thread.
#include "replays/replay_page.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/log.h"
#include "base/run_words.h"
#include "draw/text.h"
#include "replays/replay_test_seams.h"
#include "replays/replays_hooks.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "textures/tex_named.h"
#include "ui/ui_canvas.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"
#include "ui/ui_shapes.h"

namespace {

// Colours are plain RGB without alpha; ui_rgba or the text call adds the opacity where each is
// drawn.
enum : uint32_t {
    YELLOW = 0xFFD200,
    GREY = 0xB9AE98,
    GREEN = 0x3FD877,
    RED = 0xFF6B5E,
    LIGHT = 0xF4ECDD,
    WHITE = 0xFFFFFF,
    DIM = 0x7F7564,
};
// Caps the log at four missing-picture lines, limits fighters to numbers 0 to 47, and gives each
// fighter eight codes in the name table.
const int MISSING_LINES = 4, FACES = 48, NAME_CODES = 8;
const double FADE_STEP = REPLAY_PAGE_FADE_STEP;
// The track spans exactly the four rows: the first starts at 196, the last at 196 + 3 * 182 = 742,
// and with its height of 172 it ends at 914.
const double TRACK_TOP = 196, TRACK_BOTTOM = 914;
// The largest card is 420 + 44 * 15 = 1080, the full height of the design space, so raising
// LINE_STEP or REPLAY_CARD_LINES pushes it off the canvas.
const double CARD_WIDTH = 600, CARD_PLAIN = 408, CARD_WITH_LINES = 420, LINE_STEP = 44;

int g_missing_logged; // missing pictures logged so far
// Null unless a watch was set through replay_page_text_watch_for_tests.
void (*g_text_watch)(const ReplayPageText* text);

// The English text is the lookup key and also the fallback: without a translate hook it is drawn
// as it stands.
const char* translate(const char* english) {
    return replays_hooks.menu_translate ? replays_hooks.menu_translate(english) : english;
}

// Reports a text in design units, before the canvas scales it. The struct lives on the stack, so a
// watcher that keeps anything must copy it during the call.
void told(const char* t, double size, double x, double y, uint32_t colour, int align) {
    if (!g_text_watch) return;
    const ReplayPageText seen = {t, size, x, y, colour, align};
    g_text_watch(&seen);
}

// Returns what ui_text gives, which callers use as the drawn width in design units to place
// whatever follows on the same line.
double text(const UiCanvas* c, double size, int style, const char* t, double x, double y, uint32_t colour,
            int align, double spacing = 0) {
    told(t, size, x, y, colour, align);
    return ui_text(c, size, style, t, x, y, colour, 255, align, UI_SHADOW_DARK, spacing);
}

// Goes through told like text does, so that a watch sees labels too; text drawn by calling ui_text
// directly would escape it.
double label(const UiCanvas* c, double size, int style, const char* t, double x, double y, uint32_t colour) {
    told(t, size, x, y, colour, UI_ALIGN_CENTRE);
    return ui_label_centred(c, size, style, t, x, y, colour, 255);
}

// Finds any non-ASCII character, since every byte of a multi-byte UTF-8 character is 0x80 or
// above. The bytes are read as unsigned because a signed char would never reach 0x80. Null counts
// as empty.
int has_high_bytes(const char* t) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(t ? t : ""); *p; ++p)
        if (*p >= 0x80) return 1;
    return 0;
}

// A face: its picture made from the named picture, premultiplied and halved to its size; made
// again only when the halving count changes. A missing one is a plain square.
struct Face {
    // An empty name marks a free slot; slots are never given back.
    char name[16];
    UiPicture picture;
    int halvings; // -1 not made
    int missing;
};
// face asks for one name per fighter from 0 to 47, at most 48 names, so its requests always find a
// slot.
Face g_faces[FACES + 2];

// Returns the cached picture for name at about size_px pixels, or 0 when there is none, in which
// case face draws a square. The slot keeps ownership of the picture, so callers must not free it.
UiPicture face_picture(const char* name, double size_px) {
    Face* slot = nullptr;
    for (Face& f : g_faces) {
        if (strcmp(f.name, name) == 0) {
            slot = &f;
            break;
        }
        // Remembers the first free slot but keeps searching, as a slot already holding the name
        // takes precedence.
        if (!f.name[0] && !slot) slot = &f;
    }
    if (!slot) return 0;
    if (!slot->name[0]) {
        snprintf(slot->name, sizeof slot->name, "%s", name);
        slot->halvings = -1;
    }
    // A failed read is remembered for good, so a missing picture costs one attempt and not one
    // every frame.
    if (slot->missing) return 0;
    int32_t w = 0, h = 0;
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    // The pixels are fetched before the cache is tested because the halving count depends on the
    // picture's width. The buffer belongs to this function, and every path below frees it.
    uint32_t* pixels = tex_read_named_picture(name, &w, &h);
    // Both values are copied right after the read, while tex_named still describes this picture.
    const double read_ms = tex_named.last_ms;
    const int ahead = tex_named.last_from_read_ahead;
    if (!pixels || w <= 0 || h <= 0) {
        free(pixels);
        slot->missing = 1;
        if (g_missing_logged < MISSING_LINES) {
            ++g_missing_logged;
            log_line("replays page: %s is not in the pictures' pack", name);
        }
        return 0;
    }
    const int k = replay_page_halvings(w, size_px);
    // A change of window size that leaves the halving count the same keeps the picture; drawing
    // stretches it to the exact size.
    if (slot->picture && slot->halvings == k) {
        free(pixels);
        return slot->picture;
    }
    // w and h are passed by address and come back as the halved size, which ui_picture_add below
    // needs to match the pixels.
    ui_picture_premultiply_halve(reinterpret_cast<uint8_t*>(pixels), &w, &h, k, 0);
    // Noted before the old picture is replaced, so only the first making is logged and not a
    // remake after a change of size.
    const int first = !slot->picture;
    if (slot->picture) ui_picture_free(slot->picture);
    // If adding fails, picture stays 0 and the cache test above fails on the next call, so it is
    // tried again.
    slot->picture = ui_picture_add(w, h, pixels);
    slot->halvings = k;
    free(pixels);
    QueryPerformanceCounter(&t1);
    if (first && slot->picture)
        log_line("replays page: %s made ready in the frame that first shows it: %.1f ms (%.1f of them %s)",
                 name, double(t1.QuadPart - t0.QuadPart) * 1000.0 / double(f.QuadPart), read_ms,
                 ahead ? "taking its pixels, decoded ahead"
                       : "reading its PNG from the pack and decoding it");
    return slot->picture;
}

// Draws a square face with its top left corner at x, y in design units. Fighter 13 has a picture
// name of its own; the others use two hex digits, so fighter 10 gives PL0A_FAC_02.
void face(const UiCanvas* c, int fighter, double x, double y, double size) {
    char name[16];
    if (fighter == 13)
        snprintf(name, sizeof name, "DM17TEX_00");
    else
        snprintf(name, sizeof name, "PL%02X_FAC_02", fighter & 0xFF);
    const double px = size * c->scale;
    // The range is checked only here, so a number outside it still formats a harmless name above
    // but gets the plain square.
    const UiPicture picture = fighter >= 0 && fighter < FACES ? face_picture(name, px) : 0;
    const double x0 = c->origin_x + x * c->scale, y0 = c->origin_y + y * c->scale;
    if (picture)
        ui_draw_picture(c->list, picture, x0, y0, x0 + px, y0 + px, 0xFFFFFFFF, 0);
    else
        ui_fill_rect(c->list, x0, y0, x0 + px, y0 + px, ui_rgba(0x3A3024, 255));
}

// Takes two corners in design units, not a width and height, and turns them into screen pixels.
void rect(const UiCanvas* c, double x0, double y0, double x1, double y1, uint32_t colour, uint32_t alpha) {
    ui_fill_rect(c->list, c->origin_x + x0 * c->scale, c->origin_y + y0 * c->scale,
                 c->origin_x + x1 * c->scale, c->origin_y + y1 * c->scale, ui_rgba(colour, alpha));
}

// Draws up to three faces from the outer edge towards the middle. From the left, x = 486 puts them
// at 486, 542 and 598; from the right, x = 1010 puts their left edges at 954, 898 and 842.
void team(const UiCanvas* c, const ReplayHeadSide& side, double x, double y, int right) {
    for (int m = 0; m < 3; ++m) {
        // order names the member shown in each place; a value outside 0 to 3 falls back to the
        // place itself, so the team index stays in range.
        const int member = side.order[m] >= 0 && side.order[m] < 4 ? side.order[m] : m;
        const int fighter = side.team[member];
        // A negative fighter is an empty place: it leaves a gap and the others do not close up.
        if (fighter < 0) continue;
        face(c, fighter, right ? x - 56.0 * (m + 1) : x + 56.0 * m, y, 48);
    }
}

// A fighter's name from the game's name table (the game's language), its trailing spaces cut;
// empty for a fighter outside the table or before the game's memory exists.
void fighter_name(int fighter, char* out, size_t size) {
    out[0] = 0;
    // out is already an empty string here, so each refusal leaves a valid text. The buffer must
    // hold at least 17 bytes, which is what round_line passes.
    if (fighter < 0 || fighter >= int(NAME_TABLE_NAMES) || !gmem_base() || size < 17) return;
    text_decode_name_plain(gmem_name_table() + NAME_CODES * fighter, out);
    size_t n = strlen(out);
    while (n > 0 && out[n - 1] == ' ')
        out[--n] = 0;
}

// The round lines a card shows: the result shown and the head's rounds, at most REPLAY_CARD_LINES.
int card_lines(const ReplayListEntry& e) {
    // Used for both the card's height and its drawing, so the two agree on the number of lines.
    // The head's count is held first to the size of its round array, then to what the card can
    // show.
    if (!e.shown) return 0;
    const int rounds = e.head.rounds < 0                    ? 0
                       : e.head.rounds > int(REPLAY_ROUNDS) ? int(REPLAY_ROUNDS)
                                                            : e.head.rounds;
    return rounds < int(REPLAY_CARD_LINES) ? rounds : int(REPLAY_CARD_LINES);
}

// The "WINNER" tag, when the result is shown, beside the winning side's name (the names a and b
// of size name_size at left_x, left-aligned, and right_x, right-aligned).
void winner_tag(const UiCanvas* c, const ReplayListEntry& e, int english, const char* a, const char* b,
                double name_size, double left_x, double right_x, double gap, double y) {
    // Nothing is drawn while the result is hidden, as the tag would give it away, nor when winner
    // names neither side.
    if (!e.shown || (e.head.winner != 0 && e.head.winner != 1)) return;
    const char* winner = english ? "WINNER" : "\xE5\x8B\x9D\xE8\x80\x85";
    // The name is measured at the size and style it is drawn with, so the tag starts exactly gap
    // units past its inner end.
    const double w = ui_text_width(c, name_size, 1, e.head.winner ? b : a, 0);
    if (e.head.winner == 0)
        text(c, 16, 1, winner, left_x + w + gap, y, YELLOW, UI_ALIGN_LEFT);
    else
        text(c, 16, 1, winner, right_x - w - gap, y, YELLOW, UI_ALIGN_RIGHT);
}

// Draws one row whose top is at y; all other heights are offsets from it. title is nonzero for the
// online pages' list.
void draw_row(const UiCanvas* c, const ReplayListEntry& e, double y, int selected, int english, int title) {
    ui_row_box(c, 58, y, 1324, 172, selected);
    if (selected) ui_gem(c, 70, y + 87, 10);
    char a[32], b[32], mode[80], set[64], date[48], second[160];
    replay_side_name(&e.head, 0, a, sizeof a);
    replay_side_name(&e.head, 1, b, sizeof b);
    text(c, 40, 1, a, 93, y + 58, WHITE, UI_ALIGN_LEFT);
    text(c, 40, 1, b, 1347, y + 58, WHITE, UI_ALIGN_RIGHT);
    winner_tag(c, e, english, a, b, 40, 93, 1347, 14, y + 50);
    team(c, e.head.sides[0], 570 - 84, y + 64, 0);
    team(c, e.head.sides[1], 870 + 140, y + 64, 1);
    text(c, 40, 1, "VS", 714, y + 84, YELLOW, UI_ALIGN_CENTRE);
    replay_mode_text(&e.head, english, mode, sizeof mode);
    text(c, 18, 0, mode, 93, y + 112, GREY, UI_ALIGN_LEFT);
    replay_set_line(&e.head, english, set, sizeof set);
    replay_format_date(&e.head, english, date, sizeof date);
    // The separator appears only when there is a set line, so a replay without one shows the bare
    // date.
    snprintf(second, sizeof second, "%s%s%s", set, set[0] ? (english ? " // " : " / ") : "", date);
    text(c, 18, 0, second, 1347, y + 112, GREY, UI_ALIGN_RIGHT);
    // Only a titled list marks saved entries; the page's own lists pass no title.
    if (title && e.saved) label(c, 16, 1, translate("Saved"), 714, y + 30, GREEN);
    if (!replay_same_rules(&e.head)) label(c, 16, 1, translate("Different version"), 714, y + 30, RED);
}

// One round of the card: both fighters' names and the marks of side 1 (left) and side 2 (right)
// from side 1's result (1 side 1 won, 2 side 2 won, anything else a draw).
void round_line(const UiCanvas* c, const ReplayRound& r, double y) {
    char left[17], right[17];
    fighter_name(r.characters[0], left, sizeof left);
    fighter_name(r.characters[1], right, sizeof right);
    text(c, 19, 0, left, 478, y, LIGHT, UI_ALIGN_LEFT);
    text(c, 19, 0, right, 962, y, LIGHT, UI_ALIGN_RIGHT);
    // Starts as a draw, so any result other than 1 or 2 needs no case of its own.
    const char* marks[2] = {"D", "D"};
    uint32_t colours[2] = {DIM, DIM};
    if (r.result == 1 || r.result == 2) {
        const int winner = r.result - 1;
        marks[winner] = "W", colours[winner] = YELLOW;
        // The other side loses and keeps the dim colour. With result 2, winner is 1, so the line
        // reads L - W with the right mark yellow.
        marks[winner ^ 1] = "L";
    }
    text(c, 19, 1, marks[0], 690, y, colours[0], UI_ALIGN_CENTRE);
    text(c, 19, 1, "-", 720, y, DIM, UI_ALIGN_CENTRE);
    text(c, 19, 1, marks[1], 750, y, colours[1], UI_ALIGN_CENTRE);
}

void draw_card(const UiCanvas* c, const ReplayListEntry& e, int choice, int english) {
    const int lines = card_lines(e);
    const double h = replay_card_height(&e);
    // Centres the card in the 1080 high design space: three rounds make it 420 + 132 = 552 high,
    // with its top at 264.
    const double y = (1080 - h) / 2;
    ui_panel(c, 420, y, CARD_WIDTH, h, 1);
    char a[32], b[32], mode[80], date[48], line[160];
    replay_side_name(&e.head, 0, a, sizeof a);
    replay_side_name(&e.head, 1, b, sizeof b);
    text(c, 28, 1, a, 450, y + 60, WHITE, UI_ALIGN_LEFT);
    text(c, 28, 1, b, 990, y + 60, WHITE, UI_ALIGN_RIGHT);
    winner_tag(c, e, english, a, b, 28, 450, 990, 12, y + 56);
    text(c, 32, 1, "VS", 720, y + 130, YELLOW, UI_ALIGN_CENTRE);
    team(c, e.head.sides[0], 450, y + 160, 0);
    team(c, e.head.sides[1], 990, y + 160, 1);
    replay_mode_text(&e.head, english, mode, sizeof mode);
    replay_format_date(&e.head, english, date, sizeof date);
    snprintf(line, sizeof line, "%s \xC2\xB7 %s", mode, date);
    text(c, 18, 0, line, 720, y + 250, GREY, UI_ALIGN_CENTRE);
    // The lines step down from the mode line at y + 250. The card grows by the same step, so the
    // first button, at y + h - 120, stays 50 units below the last line.
    for (int i = 0; i < lines; ++i)
        round_line(c, e.head.round[i], y + 250 + LINE_STEP * (i + 1));
    // The second button names what pressing it would do, the opposite of the current state.
    const char* labels[2] = {translate("View Replay"), translate(e.shown ? "Hide Result" : "Show Result")};
    for (int i = 0; i < 2; ++i) {
        const double by = y + h - 120 + 46.0 * i;
        if (choice == i) ui_button_box(c, 560, by - 20, 320, 40, 0);
        text(c, 21, 1, labels[i], 720, by, choice == i ? WHITE : LIGHT, UI_ALIGN_CENTRE);
    }
}

// Draws the line of key hints under the rows. e is the selected entry or null, and null gives the
// "Show Result" wording.
void key_hints(const UiCanvas* c, const ReplayListView* v, const ReplayListEntry* e) {
    struct Hint {
        int action;
        const char* label;
    } hints[3];
    int n = 0;
    hints[n++] = {2, translate(e && e->shown ? "Hide Result" : "Show Result")};
    // Saving is offered on the Recent tab only, and deleting only on the page's own lists. At most
    // three hints result, which is the size of the array.
    if (v->tab == 0) hints[n++] = {3, translate("Save")};
    if (!v->title) hints[n++] = {8, translate("Delete")};
    // Each key's cap and its label, centred as a line.
    const double key_h = 22 * c->scale, gap = 8, space = 28;
    // key_cap works in pixels, so its width is divided by the scale to add up with the text
    // widths. Without the hook the caps take no room and the labels still centre.
    auto cap = [&](UiDrawList* list, int action, double x, double y) {
        return v->key_cap ? v->key_cap(list, action, x, y, key_h) / c->scale : 0;
    };
    // The first pass only measures, with a null list, because the starting x depends on the whole
    // width. The drawing pass must use the same sizes and gaps, or the line drifts off centre.
    double total = 0;
    for (int i = 0; i < n; ++i)
        total += cap(nullptr, hints[i].action, 0, 0) + gap + ui_text_width(c, 18, 0, hints[i].label, 0) +
                 (i + 1 < n ? space : 0);
    double x = 720 - total / 2;
    for (int i = 0; i < n; ++i) {
        x += cap(c->list, hints[i].action, c->origin_x + x * c->scale, c->origin_y + 1029 * c->scale) + gap;
        x += text(c, 18, 0, hints[i].label, x, 1029 + 6, GREY, UI_ALIGN_LEFT) + space;
    }
}

void tabs_or_title(const UiCanvas* c, const ReplayListView* v) {
    if (v->title) {
        // The measured width sets the length of the yellow underline, so it matches the title.
        const double w = ui_text_width(c, 30, 1, v->title, 0);
        label(c, 30, 1, v->title, 720, 146, WHITE);
        rect(c, 720 - w / 2, 167, 720 + w / 2, 169, YELLOW, 255);
        return;
    }
    const char* tabs[2] = {translate("Recent"), translate("Saved")};
    for (int i = 0; i < 2; ++i) {
        const double x = i ? 840 : 600;
        label(c, 30, 1, tabs[i], x, 146, i == v->tab ? WHITE : GREY);
        if (i == v->tab) ui_separator(c, x - 60, x + 60, 168);
    }
    if (!v->key_cap) return;
    // The tab keys before and after the tabs.
    const double cap = 30 * c->scale;
    // The cap before the tabs is measured first so that it can end at 600 - 90 = 510 and grow
    // leftwards. Its width is already in pixels, hence subtracted after scaling.
    const double cap_w = v->key_cap(nullptr, 4, 0, 0, cap);
    v->key_cap(c->list, 4, c->origin_x + (600 - 90) * c->scale - cap_w, c->origin_y + 146 * c->scale, cap);
    v->key_cap(c->list, 5, c->origin_x + (840 + 90) * c->scale, c->origin_y + 146 * c->scale, cap);
}

} // namespace

// Null turns the watch off again.
void replay_page_text_watch_for_tests(void (*watch)(const ReplayPageText* text)) {
    g_text_watch = watch;
}

// The thumb covers the share of the track that the visible rows have in the list. With 10 entries
// from row 3 the span of 718 gives 196 + 215.4 = 411.4 to 196 + 502.6 = 698.6. When it returns 0,
// top and bottom are left untouched.
int replay_page_thumb(int count, int first, double* top, double* bottom) {
    if (count <= REPLAY_PAGE_ROWS) return 0;
    if (first < 0) first = 0;
    // Keeps the thumb within the track: 10 entries with first 9 count as first 6, and the bottom
    // lands on 914.
    if (first > count - REPLAY_PAGE_ROWS) first = count - REPLAY_PAGE_ROWS;
    const double span = TRACK_BOTTOM - TRACK_TOP;
    *top = TRACK_TOP + span * first / count;
    *bottom = TRACK_TOP + span * (first + REPLAY_PAGE_ROWS) / count;
    return 1;
}

void replay_delete_card_size(double title_width, double line_width, int has_line, double* width,
                             double* height) {
    // At least 520 wide, growing to the wider of the two texts with its margin: a title of 500
    // asks for 580, a line of 560 for 620, so the card is 620.
    double w = 520;
    if (title_width + 80 > w) w = title_width + 80;
    if (line_width + 60 > w) w = line_width + 60;
    *width = w;
    *height = has_line ? 184 : 152;
}

// Halves only while the result still covers size, so the picture is never shrunk below what the
// screen needs. 256 wide for 48 pixels goes to 128, then 64, and stops at 2, as 32 would be too
// small.
int replay_page_halvings(int32_t width, double size) {
    int k = 0;
    double w = width;
    while (k < 4 && w / 2 >= size) {
        w /= 2;
        ++k;
    }
    return k;
}

// A null entry, a hidden result or a head without rounds gives the plain height of 408; two rounds
// give 420 + 88 = 508.
double replay_card_height(const ReplayListEntry* entry) {
    const int lines = entry ? card_lines(*entry) : 0;
    return lines > 0 ? CARD_WITH_LINES + LINE_STEP * lines : CARD_PLAIN;
}

void replay_page_frame(UiDrawList* list, double x, double y, double width, double height,
                       const ReplayListView* v, double* out_x, double* out_y, double* out_size) {
    UiCanvas c;
    // Sets the canvas's origin and scale, so it must come before the out values are handed over
    // and before anything is drawn.
    ui_canvas_begin(&c, list, x, y, width, height, 1.0, v->english ? 0 : 1);
    if (out_x) *out_x = c.origin_x;
    if (out_y) *out_y = c.origin_y;
    if (out_size) *out_size = c.scale;
    // The veil covers the whole pixel rectangle, including any part outside the fitted design
    // space.
    ui_fill_rect(list, x, y, x + width, y + height, ui_rgba(0x000000, 170));
    const char* page_title = v->english ? "REPLAYS" : "\xE3\x83\xAA\xE3\x83\x97\xE3\x83\xAC\xE3\x82\xA4";
    const double tw = text(&c, 38, 1, page_title, 40, 56, YELLOW, UI_ALIGN_LEFT);
    char count[32];
    if (v->english)
        snprintf(count, sizeof count, v->count == 1 ? "%d replay" : "%d replays", v->count);
    else
        snprintf(count, sizeof count, "%d\xE4\xBB\xB6", v->count);
    text(&c, 20, 0, count, 40 + tw + 16, 60, GREY, UI_ALIGN_LEFT);
    ui_panel(&c, 40, 106, 1360, 950, 0);
    tabs_or_title(&c, v);
    const int first = v->first_visible;
    for (int r = 0; r < REPLAY_PAGE_ROWS && first + r < v->count; ++r) {
        const ReplayListEntry& e = v->entries[first + r];
        // An entry whose head is not read yet leaves its place empty, and the rows below keep
        // their positions.
        if (!e.head_read) continue;
        draw_row(&c, e, 196 + 182.0 * r, first + r == v->selection, v->english, v->title != nullptr);
    }
    if (v->count == 0 && !v->list_coming)
        label(&c, 24, 0, translate(v->tab ? "No saved replays yet." : "No replays yet."), 720, 578, GREY);
    double top = 0, bottom = 0;
    if (replay_page_thumb(v->count, first, &top, &bottom)) {
        rect(&c, 1388, TRACK_TOP, 1392, TRACK_BOTTOM, 0x3A3024, 255);
        rect(&c, 1388, top, 1392, bottom, YELLOW, 255);
    }
    // Null for an empty list or a selection out of range; the card is then not drawn even if
    // card_open is set.
    const ReplayListEntry* e =
        v->selection >= 0 && v->selection < v->count ? &v->entries[v->selection] : nullptr;
    key_hints(&c, v, e);
    if (v->message && v->message[0]) label(&c, 18, 0, v->message, 720, 984, YELLOW);
    // Drawn last so that the card lies over the rows, the hints and the message.
    if (v->card_open && e) draw_card(&c, *e, v->card_button, v->english);
}

void ui_confirm_card(UiDrawList* list, double x, double y, double width, double height, const char* title,
                     const char* line, const char* first, const char* second, int selected,
                     int first_dangerous) {
    title = title ? title : "";
    line = line ? line : "";
    const char* labels[2] = {first ? first : "", second ? second : ""};
    // Texts of Latin letters only are drawn in the Latin faces; any other letter asks for the
    // Japanese canvas, which draws Latin runs in the Latin faces too.
    const int japanese = has_high_bytes(title) || has_high_bytes(line) || has_high_bytes(labels[0]) ||
                         has_high_bytes(labels[1]);
    UiCanvas c;
    ui_canvas_begin(&c, list, x, y, width, height, 1.0, japanese);
    ui_fill_rect(list, x, y, x + width, y + height, ui_rgba(0x000000, 160));
    double w = 0, h = 0;
    // Measured with the same sizes, styles and letter spacing as the drawing below; otherwise the
    // card would not fit its texts.
    replay_delete_card_size(ui_text_width(&c, 28, 1, title, 0.05), ui_text_width(&c, 17, 0, line, 0),
                            line[0] != 0, &w, &h);
    const double top = (1080 - h) / 2;
    ui_panel(&c, 720 - w / 2, top, w, h, 1);
    text(&c, 28, 1, title, 720, top + 44, YELLOW, UI_ALIGN_CENTRE, 0.05);
    if (line[0]) text(&c, 17, 0, line, 720, top + 82, GREY, UI_ALIGN_CENTRE);
    // Two buttons 150 wide, at 553 to 703 and 737 to 887, lie evenly around the centre at 720.
    const double bx[2] = {553, 737};
    for (int i = 0; i < 2; ++i) {
        const double by = top + h - 66;
        if (selected == i) {
            ui_button_box(&c, bx[i], by, 150, 44, 0);
            ui_gem(&c, bx[i] + 12, by + 22, 10);
        }
        // A dangerous first button stays red even when selected; the box and gem show the
        // selection.
        const uint32_t colour = i == 0 && first_dangerous ? RED : selected == i ? WHITE : LIGHT;
        text(&c, 21, 1, labels[i], bx[i] + 75, by + 22, colour, UI_ALIGN_CENTRE);
    }
}

void replay_page_draw(void) {
    ReplayPageState& p = replay_page;
    UiDrawList* list = replays_hooks.menu_draw_state_list;
    const int32_t w = list->canvas_width, h = list->canvas_height;
    // Without a canvas size there is nothing to fit the page to.
    if (w <= 0 || h <= 0) return;
    const int english = language_english ? 1 : 0;
    const int t = p.transition;
    // Held at the fade's length, so extra frames in a state cannot push the opacity outside 0 to
    // 255.
    const double step =
        p.transition_frames > REPLAY_PAGE_FADE_STEP ? REPLAY_PAGE_FADE_STEP : p.transition_frames;
    // States 1 and 3 rise to white, 2 and 4 fall from it: after 10 of 25 frames the opacity is 102
    // or 153.
    const double fade = (t == 1 || t == 3)   ? step * 255 / FADE_STEP
                        : (t == 2 || t == 4) ? 255 - step * 255 / FADE_STEP
                                             : 0;
    // In states 1 and 4 the page is not on screen, so only the white layer is drawn over the menu.
    if (t != 1 && t != 4) {
        // The notice is expired here, while drawing, so it does not run out during states 1 and 4.
        if (p.notice && uint32_t(replays_hooks.menu_now_ms()) >= p.notice_until) p.notice = 0;
        const int tab = p.list_kind ? 1 : 0;
        ReplayListView v = {};
        v.tab = tab;
        v.entries = p.entries;
        v.count = p.count;
        v.selection = p.selected[tab];
        v.first_visible = p.first_visible[tab];
        v.card_open = p.card_open;
        v.english = english;
        v.message = p.notice ? p.message : "";
        v.card_button = p.view_choice;
        v.key_cap = replays_hooks.menu_draw_action_key;
        replay_page_frame(list, 0, 0, w, h, &v, nullptr, nullptr, nullptr);
        const int s = p.selected[tab];
        // The selection is checked again because the delete card reads the entry directly, and the
        // list may be empty.
        if (p.delete_card && s >= 0 && s < p.count) {
            char line[160];
            replay_row_title(&p.entries[s], english, line, sizeof line);
            ui_confirm_card(list, 0, 0, w, h, translate("Delete this replay?"), line, translate("Delete"),
                            translate("Keep"), p.delete_button, 1);
        }
    }
    // Painted last so that the white covers the page and its cards alike.
    if (fade > 0) ui_fill_rect(list, 0, 0, w, h, ui_rgba(0xFFFFFF, uint32_t(fade)));
}
