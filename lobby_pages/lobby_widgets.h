#pragma once
// The lobby pages' widgets: buttons and rows, the focus highlight that glides from row to row
// and is drawn under a card's content, typed fields with cursor and selection, name
// shortening, the fade timer, key caps, column heads, latency badges and pip rows. Positions
// are design units of the page canvas; they draw into the frame set up by lobbypage_draw.
// Main thread.
#include <stdint.h>

#include "ui/ui_canvas.h"

// The widgets' colours (0xRRGGBB).
enum : uint32_t {
    LOBBY_WARM_WHITE = 0xF4ECDD,
    LOBBY_MUTED = 0xB9AE98,
    LOBBY_DIM = 0x7F7564,
    LOBBY_GOLD = 0xFFD200,
    LOBBY_AMBER = 0xF2B11C,
    LOBBY_RED = 0xFF6B5E,
    LOBBY_GREEN = 0x7EDB9A,
    LOBBY_ORANGE = 0xFFB648,
    LOBBY_INK = 0x0A0702,
    LOBBY_WHITE = 0xFFFFFF,
};

// lobbypage_button's flags.
enum { LOBBY_BUTTON_RED = 1, LOBBY_BUTTON_DISABLED = 2, LOBBY_BUTTON_PRIMARY = 4 };

// 1 for a start of 0, else (now - start) / duration clamped to 0..1; another frame is asked
// for while below 1.
double lobbypage_fade(uint64_t start, double duration_ms);
// A button or a menu row with its label.
void lobbypage_button(const UiCanvas* canvas, double x, double y, double w, double h, double text_size,
                      const char* text, int selected, int flags);
// The selected row's box: drawn at once outside a card, recorded for lobbypage_focus inside one.
void lobbypage_selected_row(const UiCanvas* canvas, int kind, double x, double y, double w, double h,
                            double y_offset);
void lobbypage_draw_selected_row(const UiCanvas* canvas, double x, double y, double w, double h);
// Draws the pending focus highlight under the card's content; at the end of every card and page.
void lobbypage_focus(void);
// Marks that a card's (or a list's) content follows: its highlight goes under it, at the
// list's vertex position now.
void lobbypage_focus_card_begins(void);
// When the last page change or card closing happened (the highlight fades in after it).
extern uint64_t lobbypage_card_closed_ms;
// A typed field centred on x: its label (or none) above it; bytes_per_character 3 for masked
// passwords. The width drawn.
double lobbypage_field(const UiCanvas* canvas, double x, double y, double width, const char* label,
                       const char* text, int bytes_per_character, int selected, double text_size, int error);
// The text cut with "…" to fit max_width at size and style (translated by the caller).
void lobbypage_ellipsis(const char* text, double size, int style, double max_width, char* out, int out_size);
// The same for a text drawn with letter spacing (fractions of the size).
void lobbypage_ellipsis_spaced(const char* text, double size, int style, double spacing, double max_width,
                               char* out, int out_size);
// A key cap's width in design units at a height, without drawing it (0 without a drawer).
double lobbypage_action_key_width(int key, double size);
// A key cap of the view's key-cap drawer in design units: its width (0 without a drawer).
double lobbypage_action_key(int key, double x, double y, double size);
// A row with a key cap and a label, centred as one group.
void lobbypage_key_row(double x, double y, double w, int key, const char* text, double text_size);
// A list column's title.
void lobbypage_column_head(const char* text, double x, double y, int align);
// The latency badge of a row, right-aligned on x: "—" or "%d ms", the Wi-Fi mark, the CGNAT tag.
void lobbypage_latency(double right_x, double y, int latency, int wifi, int cgnat, int selected, int dim,
                       int by_quality);
// The badge's text and colour.
void lobbypage_latency_text(int latency, char* out, int size);
uint32_t lobbypage_latency_colour(int latency, int selected, int dim, int by_quality);
// A row of progress pips centred on x (a window of 13 and "%d/%d" from 16 pips on).
void lobbypage_pips(const UiCanvas* canvas, double x, double y, int filled, int count, int marked,
                    uint32_t colour);
// The first pip a row of count pips with filled filled shows (1 for short rows).
int lobbypage_pips_first(int filled, int count);
// The VS disc's face about the pixel centre: soft discs of the three radii (pixels), white, the
// dark 0x1C1306, and gold 0xFFF07A to 0xFFD200 with an 0xF2B11C edge.
void lobbypage_vs_disc(double cx, double cy, const double radii[3]);

// The focus highlight's state, for tests.
struct LobbyFocus {
    int32_t pending;
    UiCanvas canvas; // the card's canvas the highlight belongs to
    double x, y, w, h, y_offset, alpha;
    int32_t kind;
    int32_t in_card;
    int32_t card_position;                  // the list's vertex count after the card's panel
    int32_t last_key;                       // -1 none
    double start[4], current[4], target[4]; // x, y, w, h
    uint64_t start_ms;
};
extern LobbyFocus lobbypage_focus_state;
void lobbypage_widgets_reset_for_tests(void);
