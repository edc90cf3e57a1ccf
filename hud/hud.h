#pragma once
// The HUD: what the window, the keyboard and the frame clock ask of its chat line and its
// FPS counter. Main thread only.
#include <math.h>
#include <stdint.h>

#include "menus/menus_hooks.h"
#include "online/netset.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_field.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"

// ---- The chat (hud/hud_chat.cpp): the window procedure's keys and characters. Each answers 1
// when the chat took the key or character. Main thread.

// The first look at a key press (not a repeat; the keypad's Enter comes as 269): the chat key
// opens the input box during a set, and closes it while typing unless it types a character.
// When it answers 1 the window procedure drops the character the key would bring.
int hud_chat_toggle_key(int key);
// Later key presses while typing: the history's scroll (arrows, Page Up and Down), else the
// text field's keys (copying allowed).
int hud_chat_key(int key);
// Typed characters while typing: Esc closes, Enter sends, Backspace, ASCII 32-126 typed; any
// other character is taken and ignored. 0 when not typing.
int hud_chat_char(int character);
// 1 while the input box is open.
int hud_chat_is_typing(void);

// ---- The HUD's panels: one placed overlay slot each, redrawn only when what it shows changed.

// One placed overlay slot (0-21) of the HUD: its list, whether it is shown, the content key and
// window height of its last drawing, and the band picture hud_draw_band keeps.
struct HudPanel {
    UiDrawList list;
    int32_t shown;
    int32_t key;
    int32_t height;
    UiPicture band;
    int32_t band_length;
    int32_t band_key;
};
enum {
    HUD_PANELS = 22,
    HUD_SLOT_FPS = 14,
    HUD_SLOT_SPEED = 18,
    HUD_BANNER_FRAMES = 120,
    HUD_FPS_GRAPH = 120,
    HUD_FPS_RING = 512
};
extern HudPanel hud_panels[HUD_PANELS];

// 1 when the caller must rebuild the slot's list now (shown, and the key, the height or the
// list's staleness changed); 0 to keep it. Not shown: a shown slot is hidden.
int hud_panel_needs_redraw(int slot, int shown, int32_t key, int32_t height);

// The per-pass driver after the game's frame, with the window's client height (nothing at all
// below 64): the data panels, the FPS counter and the corner panel.
void hud_run_frame(int height);

// Shows text (its first 63 characters) in the corner panel for 120 frames of hud_run_frame,
// replacing a banner shown before: the length written.
int hud_show_banner(const char* text);

// The corner panel's banner and the frames it is still shown for.
struct HudCorner {
    char banner[64];
    int32_t banner_frames;
    int32_t rank_height; // -1: the rank panel is drawn again after a banner
    int32_t rank_shown;
    UiDrawList list;
};
extern HudCorner hud_corner;

// The FPS counter's figures: frames shown in the last second, the ring of the last 120 frame
// times (ms) and the count noted since the counter was switched on, the usage percentages
// (-1 none); beside them the 512 cumulative times (ms since the first noted frame).
struct HudFpsRecord {
    int32_t fps;
    float graph[HUD_FPS_GRAPH];
    int32_t graph_count;
    int32_t cpu, gpu;
    double ring[HUD_FPS_RING];
    int32_t noted;
};
extern HudFpsRecord hud_fps;

// Notes one shown picture's time since the previous one (ms); with [display] fps_counter off
// the counts restart.
void hud_fps_note_frame(double ms);

// The corner list of count lines (styles 0 gold, 1 blue, 2 grey) for a window height, handed
// to paint's corner layer.
void hud_corner_panel_draw(const char* const* texts, const int* styles, int count, int height);
// The FPS panel into slot 14 for a window height.
void hud_fps_panel_draw(int height, const HudFpsRecord* record);

// Switches beside the settings that no setting turns on: the rank panel without [display]
// rank_panel, and the timing log ("hud: the %s panel took %.2f ms" for a data panel that took
// more than 0.5 ms, timed by the toolkit's clock, ui_letters_clock).
extern int32_t hud_rank_panel_on;
extern int32_t hud_timing_log;
// The rank panel into the corner list for a window height (each frame while it is on and the
// game's state exists; drawn again only when its figures change).
void hud_rank_panel(int height);

// The data panels hud_run_frame runs in this order, each with the window height: the hitboxes,
// the frame data, the attack data, the inputs, the dummy recorder ("tape"), the online panels
// and the chat.
void hud_hitbox_panel(int height);
void hud_frame_data_panel(int height);
void hud_attack_data_panel(int height);
void hud_recorder_panel(int height);
void hud_online_panels(int height);
void hud_chat_panel(int height);

// ---- Text and band helpers shared by the panels. Texts are UTF-8, at most 127 units, shown in
// capitals unless hud_keep_case is set (names and chat text); colours 0xBBGGRR.

// A colour's red and blue bytes swapped: 0xRRGGBB as 0xBBGGRR, and back.
inline uint32_t hud_swap_rb(uint32_t colour) {
    return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}
// v to the nearest whole pixel.
inline int hud_px(double v) {
    return int(floor(v + 0.5));
}

// While set, the helpers keep the texts' letter case.
extern int32_t hud_keep_case;
// The alpha (0-255) of the texts and shadows hud_draw_text draws.
extern int32_t hud_alpha;
// The font hud_draw_text draws with; a panel sets it and puts the previous one back.
extern UiFont hud_font;

// text as UTF-16 into out (most + 1 units), at most most units and never half a surrogate
// pair, in capitals unless hud_keep_case is set: the count.
int hud_text_wide(const char* text, wchar_t* out, int most);
// The advance width in whole pixels, rounded up (list unused: measuring only).
int hud_text_width(UiDrawList* list, UiFont font, const char* text);
// Face 0 at size, or the Japanese face at 0.9 of it when the language is Japanese;
// supersampled below 28 pixels.
UiFont hud_label_font(int size);
// Draws text with hud_font in the rectangle: left-aligned, centred (flags 1) or right-aligned
// (flags 2), vertically centred on its line height; a black shadow at the offset (0: none).
void hud_draw_text(UiDrawList* list, const UiRect* rect, const char* text, uint32_t bgr, int flags,
                   int shadow);
// As hud_draw_text, moved so that hud_font's ink middle meets font's when their faces differ.
void hud_draw_text_baseline(UiDrawList* list, const UiRect* rect, UiFont font, const char* text, uint32_t bgr,
                            int flags, int shadow);
// Half of the ink's top and bottom of the digits (the Japanese face: a Japanese sample), or
// half the line height when nothing has ink yet.
double hud_font_ink_middle(UiFont font);
// length alphas of a band centred on centre: peak over the plateau (percent of each side),
// easing to 0 at the ends. The array is the helper's own, valid until its next call.
const uint8_t* hud_band_profile(int length, int centre, int peak, int plateau_percent);
// Draws a band of the alphas (one a pixel column of the panel's canvas) in the colour from
// top to bottom, its picture made again only when the width or the alphas changed.
void hud_draw_band(HudPanel* panel, const uint8_t* alphas, uint32_t bgr, int top, int bottom);

// Draws a picture one pixel tall stretched over the rectangle, sampled along its row's middle.
void hud_draw_row_picture(UiDrawList* list, UiPicture picture, double x0, double y0, double x1, double y1);

// Told every text hud_draw_text draws (after the case is settled: the text as given), with its
// colour 0xBBGGRR, its rectangle and hud_font; for tests. Null: nothing is told.
extern void (*hud_text_watch)(const char* text, uint32_t bgr, const UiRect* rect, UiFont font);

// 1 while a training panel is shown: in a training fight with its [training] switch on, or
// over a replay fight whose overlays are allowed with its [replay_overlays] switch on. overlay
// is the switches' index: 0 frame data, 1 attack data, 2 inputs, 3 hitboxes.
int hud_training_panel_shown(int overlay);

// ---- The frame data panel (slot 1): both fighters' last 80 frames as coloured cells with
// marks and run lengths, and six figures per fighter. Its cell drawing also serves the HELP
// page's legend. Scales are the drawing's x (the panel's: window height / 2123 x 0.9).

// The frame cells' pictures of one cell size (HudFrameIcons, menus/menus_hooks.h).
// Remakes the three pictures (freeing the old ones) only when the cell size changed; sets
// hud_pixel_scale to scale either way.
void hud_frame_icons_prepare(HudFrameIcons* icons, int cell_width, int cell_height, double scale);
// One cell at (x, y) of width x height: the kind's fill (0-13; above 13 as 0), then the marks'
// stripes, landing bar and contact frame.
void hud_frame_cell_draw(UiDrawList* list, const HudFrameIcons* icons, int x, int y, int width, int height,
                         double scale, int kind, int marks);
// The cell's six stripes in colour (packed premultiplied) for the pairs in groups: 4 all six,
// else 1 the top pair, 8 the middle, 2 the bottom (combinations add).
void hud_cell_stripes(UiDrawList* list, int x, int y, int width, int height, double scale, uint32_t colour,
                      int groups);

// A picture of width x height premultiplied 0xAARRGGBB words, pixel (x, y) = pixel(x, y,
// width, height), registered with ui_picture_add (0 when that fails or a size is not positive).
UiPicture hud_picture_from_pixels(int width, int height,
                                  uint32_t (*pixel)(int x, int y, int width, int height));
// The scale the pixel functions below draw at (set by hud_frame_icons_prepare).
extern double hud_pixel_scale;
uint32_t hud_pixel_frozen_hatch(int x, int y, int width, int height);
uint32_t hud_pixel_cancel_triangle(int x, int y, int width, int height);
uint32_t hud_pixel_red_dot(int x, int y, int width, int height);

// Sample cells for the HELP page at (x, y): cells holds per_row x rows entries of 3 bytes
// (kind, marks' low byte, a character to print or 0), row after row.
void hud_frame_strip_sample(UiDrawList* list, int x, int y, int cell_height, const uint8_t* cells,
                            int per_row, int rows);
// The size hud_frame_strip_sample draws.
void hud_frame_strip_sample_size(int cell_height, int per_row, int rows, int* width, int* height);

// 1 while the frame data panel is shown, with the fractions of the game picture's height it
// covers (0.796 to about 0.890); else 0 and nothing written.
int hud_frame_data_area(double* top, double* bottom);

// The Japanese text of one of the HUD's 30 English labels while the language is Japanese;
// else (or for a text not in the table) the text itself.
const char* hud_translate_label(const char* english);

// ---- The hitbox panel (slot 0, over the whole game picture): the current frame's boxes on a
// 1280 x 960 canvas, projected from the game's fight coordinates. Game records are read through
// hud_game_hooks; every pointer found in them is checked before use.

// One box in canvas pixels; colours 0xBBGGRR; alpha 0 draws no fill.
struct HudBox {
    int32_t left, top, right, bottom;
    uint32_t fill, outline;
    int32_t alpha;
};
enum { HUD_BOXES = 64 };
// The frame's boxes, in the order they are drawn; a frame's boxes past 64 are dropped.
struct HudBoxList {
    HudBox boxes[HUD_BOXES];
    int32_t count;
};
extern HudBoxList hud_boxes;

// A fight point on the canvas: 1 and the point, or 0 when the projection's records are not there
// or give a W of 0 or no whole-number point (the box is then skipped).
int hud_project_point(double x, double y, int32_t* out_x, int32_t* out_y);
// Adds the rectangle between two fight points (nothing once the list holds 64 or when a corner
// does not project).
void hud_push_box(double x1, double y1, double x2, double y2, uint32_t fill, int32_t alpha, uint32_t outline);
// Adds a box entry (x offset, y offset, half width, half height: i16 each) about a fighter's or
// shot's position, its x offset turned with the record's facing; nothing for a null entry.
void hud_push_fighter_box(const uint8_t* record, const uint8_t* entry, uint32_t fill, int32_t alpha,
                          uint32_t outline);
// Adds an active fighter's body boxes, its hurt boxes (when its frame has them) and its attack box.
void hud_push_fighter_boxes(const uint8_t* record);
// Fills the rectangle clipped to the canvas in a 0xBBGGRR colour at alpha (0: nothing).
void hud_box_fill(UiDrawList* list, const UiRect* rect, uint32_t bgr, int32_t alpha);

// ---- The 640 x 480 design space: positions given for the game picture as if it were
// 640 x 480 (pixels = design x * x + offset, design y * y); text sizes are design units of
// the height.
struct HudScale640 {
    double x, y, offset;
};
// The scale of a game picture of width x height (offset 0).
HudScale640 hud_scale_640(int32_t width, int32_t height);
// One line of text in runs: units below U+0250 in face 0 at size, others in the Japanese face at
// 0.9 of it when japanese (else face 0 too); at most 159 units, centred on x with the second
// font's line centred on y, all runs on one baseline; a black shadow at alpha 170 first. rgb is
// 0xRRGGBB, drawn opaque.
void hud_text_runs_640(UiDrawList* list, const HudScale640* scale, int japanese, double size, double x,
                       double y, const char* text, uint32_t rgb);
// Fills the four-cornered shape (design units) as two triangles in a packed colour.
void hud_quad_640(UiDrawList* list, const HudScale640* scale, const double xs[4], const double ys[4],
                  uint32_t colour);
// One text in face at size (design units), at most 63 units, in capitals unless the case is kept,
// squeezed to maximum width when that is above 0 and smaller; alignment 0 begins at x, 1 is
// centred on x, 2 ends at x; y is the text's middle; opaque 0xBBGGRR, with a black shadow of
// max(1, size * y / 24) pixels when shadow is set. The drawn width in design units.
double hud_text_640(UiDrawList* list, const HudScale640* scale, int face, double size, double x, double y,
                    const char* text, uint32_t bgr, int alignment, int shadow, double maximum_width);
// The width of such a text in design units.
double hud_text_width_640(const HudScale640* scale, int face, double size, const char* text);

// ---- The speed text (slot 18) of the training's blind test of the logic speed.

// The texts of the blind test's state into the two buffers: 1 when there is a speed text (the
// test runs, or its speed is shown), the second the no-variable-refresh note when the frame
// loop found none (else empty); 0 with both empty otherwise.
int hud_speed_texts(char* first, int first_size, char* second, int second_size);
// The driver's speed text step: slot 18 over the whole game picture, drawn again only when the
// texts, the language or the matchmaking notice's hiding of the second text change.
void hud_speed_text_panel(int height);

// ---- Notices over the game picture.

// 1 while training's matchmaking search is on and the lobby's last state says it searches.
int hud_waiting_for_match(void);
// 1 while a match offer card is shown over training.
int hud_match_offer_open(void);
// The frame loop's notices; each draws nothing when the window height is below 64.
// "Freeze Frame" at the picture's right edge while frozen (slot 19).
void hud_freeze_frame_panel(int height, int frozen);
// "FINDING AN OPPONENT" at the picture's bottom while training waits for a match and nothing
// else takes its place (the over-picture layer); hidden once otherwise.
void hud_finding_opponent_panel(void);
// The countdown of a replay takeover (slot 20): the frames left before control is handed over
// of total; hidden at 0 frames left.
void hud_takeover_panel(int height, int frames_left, int total);
// The reset key's hint while a takeover runs (slot 21), above the frame data panel when that is
// shown; not shown when the restart action has no binding.
void hud_reset_hint_panel(int height, int takeover_running);
// Draws (with a list) or measures the hint with the label "Reset" and the restart action's
// binding at (x, y) with the unit size: the width, 0 when neither player binds the action.
int hud_reset_hint_draw(UiDrawList* list, int x, int y, int unit);
// The hint's content key: the prompt mode + 2000 x the pad binding + 2 x the key binding.
int32_t hud_reset_hint_key(void);
// One key hint through the menus' key-hint bar (the start-up sets it as hud_game_hooks.reset_hint):
// the width of the hint for pad, key and label at the unit size, drawn at (x, y) into list when
// one is given (a list just begun: it and the menus' draw list change places meanwhile, the
// letters it waits for counted on it). Main thread.
int hud_reset_hint(UiDrawList* list, int32_t pad, const char* key, const char* label, int x, int y, int unit,
                   int japanese);
// Writes overlay layer 0's picture to "training_panels.raw" (width u32, height u32, the 32-bit
// pixels): 1 when written.
int hud_save_panels_picture(void);
// Forgets the matchmaking notice's drawing (for tests).
void hud_notices_reset_for_tests(void);

// ---- The input display panels (slots 3 and 17): each side's input log, newest at the top.

// A picture of the input icons: its size, its pixels (straight alpha 0xAARRGGBB, owned), two
// centring offsets the panels leave at 0, and its registered picture (0 none).
struct HudIcon {
    int32_t width, height;
    uint32_t* pixels;
    int32_t offset_x, offset_y;
    UiPicture picture;
};
// The 15 pictures of the pack in the panel's order (lp, mp, hp, lk, mk, hk, the eight directions
// from right turning through down, start) and the neutral marker; a picture missing from the
// pack stays empty.
enum { HUD_INPUT_ICONS = 16 };
extern HudIcon hud_input_icons[HUD_INPUT_ICONS];
// Player 1's panel, then player 2's.
void hud_input_panels(int height);
// One side's panel (slot 3 at the picture's left edge, 17 mirrored at its right edge).
void hud_input_panel(int height, int side);
// face at size (the Japanese face 3 at 0.9 of it), supersampled below 28 pixels.
UiFont hud_input_font(int face, int size);
// A size x size copy of width x height straight-alpha pixels by area averaging (colours
// weighted by alpha; a fully transparent area gives transparent black). Frees what out held.
void hud_icon_scale(HudIcon* out, const uint32_t* pixels, int width, int height, int size);
// A white disc of radius with a dark rim rim wide, centred in a size x size icon.
void hud_make_neutral_icon(HudIcon* out, int size, double radius, double rim);
// Registers the icon's pixels (premultiplied on the way) as its picture, replacing the old one.
void hud_icon_register(HudIcon* icon);
// Draws the icon's picture at (x, y) at its own size, tinted by the 0xBBGGRR colour.
void hud_icon_draw(UiDrawList* list, int x, int y, const HudIcon* icon, uint32_t bgr);

// ---- The attack data panel (slot 2) and the dummy recorder panel (slot 4).
struct TrainingAttackData;

// The four value texts of a side's attack data (damage, combo damage, stun, attack type): "-"
// where there is nothing to show.
void hud_attack_data_texts(const TrainingAttackData* record, char texts[4][40]);
// The height of the attack data panel's last list (the recorder sits below it).
extern int32_t hud_attack_data_height;
// The recorder's state (0 none, 1 recording, 2 recorded, 3 playing) and its time in frames
// (never negative), from the training record and the recording's display words.
int hud_recorder_state(int32_t* frames);
// The record (a red dot with a dark rim) or play (a light triangle with a dark outline) icon of
// (size + 1) x (size + 1) pixels, made again only when the size or the pen width changed.
UiPicture hud_recorder_icon(int play, int size, int pen);

// Forgets every panel, the banner and the FPS figures (for tests; lists' buffers are kept).
void hud_reset_for_tests(void);

// ---- The frame loop's calls of the HUD (main thread).

// The HUD's step once a pass: nothing of its own yet (hud_trace is told).
void hud_pass_step(void);

// 1 while the HUD's online overlay (the chat's input box) is open, else 0; no effect.
int hud_online_overlay_open(void);

// Told "hud_pass_step" at each pass step and "hud_online_panels" at each pass of the online
// panels; for tests of the frame loop's order. Null: nothing is told.
extern void (*hud_trace)(const char* call);

// ---- The online panels (hud/hud_online.cpp): during an online set or a set's watched replay,
// the score panel (slot 5), a status line under each side (slots 8 and 9), the line-quality
// line (slot 10), the waiting or restart notice (slot 11) and the white flash (slot 12).

// One item of a status line: its line (0-2), its icon (-1 none, 0 packet loss, 1 unstable
// latency), its text (UTF-8, empty for none) and its colour (0xBBGGRR).
struct HudStatusItem {
    int32_t line;
    int32_t icon;
    char text[32];
    uint32_t colour;
};
enum { HUD_STATUS_ITEMS = 9, HUD_SLOT_SCORE = 5, HUD_SLOT_CHAT = 15 };

// The ping and rollback depth the score panel shows (-1 none) and the frames since they were
// taken: a ping that moves little is shown unchanged for up to 60 frames.
struct HudPingShown {
    int32_t ping, depth, frames;
};
extern HudPingShown hud_ping_shown;

// The score panel with the record when present (the ping and depth as shown).
void hud_score_panel(int height, int present, const NetScoreInfo* record, int ping_shown, int depth_shown);
// A panel of item lines into slot (8, 9 or 10): alignment 0 left, 1 centred, 2 right; y per
// mille of the picture's height with the vertical alignment; size in 480ths of the picture.
void hud_status_lines_panel(int slot, const HudStatusItem* items, int count, int alignment, int y_per_mille,
                            int valign, int size, int height);
// The side lines' items of side 0 or 1 (at most HUD_STATUS_ITEMS): the count.
int hud_side_status_items(int side, HudStatusItem* items);
// The line-quality line's items: the count (the chat's key reads whether it has any).
int hud_line_quality_items(HudStatusItem* items);
// The notice of the awaited opponent or the server's restart (slot 11).
void hud_online_notice_panel(int height);
// The named icon of the icons pack scaled to size x size, white edged in black outline pixels
// wide, in a picture 2 (ceil(outline) + 1) larger each way; empty when the icon is missing or
// the size is 0. Not registered as a picture.
void hud_outlined_icon(HudIcon* out, const char* name, int size, double outline);
// Forgets the status icons (for tests; hud_reset_for_tests calls it).
void hud_online_reset_for_tests(void);

// ---- The chat panel (slot 15, hud/hud_chat.cpp).

enum { HUD_CHAT_LINES = 50, HUD_CHAT_TEXT = 101, HUD_CHAT_PIECES = 300 };
struct HudChatLine {
    char sender[16];
    char text[HUD_CHAT_TEXT];
    uint32_t arrival; // ms of the tick count
};
// One wrapped piece of a line: the line's index on its first piece, its complement on the
// following ones; its bytes [start, end) (end -1: the text's end).
struct HudChatPiece {
    int32_t line, start, end;
};
// The chat's history, cleared whole when a set begins or ends.
struct HudChatHistory {
    int32_t typing;
    int32_t identity; // netset_is_playing as last seen
    char typed[HUD_CHAT_TEXT];
    UiTextCursor cursor;
    int32_t count;
    HudChatLine lines[HUD_CHAT_LINES]; // oldest first
    int32_t scroll;
    int32_t piece_count;
    HudChatPiece pieces[HUD_CHAT_PIECES];
};
extern HudChatHistory hud_chat;

// Reads the set's state and its received lines; the chat panel calls it first each pass.
void hud_chat_receive(void);
// Appends a line (the oldest dropped when 50 are held), the sender cut to 15 bytes and the text
// to 100, arriving now; logs it.
void hud_chat_add_line(const char* sender, const char* text);
// A line's alpha at an age in ms: 255 to 4 s, fading over the fifth second, 0 from 5 s.
int hud_chat_line_alpha(uint32_t age);
// Cuts text into pieces no wider than first (the first piece) and other (the rest), each ending
// after its last space when it has one, else inside the word; at least one character a piece.
// starts gets each piece's first byte: the count (at most most).
int hud_wrap_text(UiFont font, const char* text, double first, double other, int32_t* starts, int most);
// Draws text in hud_font centred between top and bottom, invisible itself, with a black glow
// of glow pixels at alpha behind its letters: x + its width.
double hud_draw_backed_text(UiDrawList* list, double x, double top, double bottom, const char* text,
                            double glow, int alpha);
