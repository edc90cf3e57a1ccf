#pragma once
// The online lobby pages: the frame the menu draws page 14 with, the page-wide transitions
// (the black backdrop, the panel fade, the tab switch and the white fade of opening and
// closing), and what the frame loop, the start-up and the lobby logic ask of them. Pages
// never change the lobby logic's state: they draw from a LobbyPageView. Main thread.
#include <stdint.h>

#include "lobby_pages/lobby_page_view.h"

struct UiDrawList;

// ---- Start-up.

// Adds the names of every picture the pages show (the 48 rank faces) to the pictures read
// ahead; before the menus' pictures are read.
void lobbypage_want_faces(void (*want)(const char* name));

// ---- The frame.

// Per frame while menu page 14 is shown: rebuilds the card's items, fills the view and draws
// it into the menu's list (only the white cover while entering or closing), with the menu's
// panel fade and ghost marks. Called by the menu's drawing.
void lobby_page_frame(void);
// The view the last lobby_page_frame filled (valid until the next one).
const LobbyPageView* lobby_page_view(void);
// Fills a view from the lobby logic's records (lobby_ui, online_menu, the snapshot) and the
// menu's selection as lobby_page_frame does, before its hints width and panel fade: zoom 1,
// the menus' translation and language.
void lobby_page_fill_view(LobbyPageView* view);
// Draws one frame of the view into list on the pixel rectangle (left, top, width, height);
// *bottom (may be null) receives the pixel row below the page content.
void lobbypage_draw(UiDrawList* list, double left, double top, double width, double height,
                    const LobbyPageView* view, int32_t* bottom);
// 1 when a page element asked for another frame during the last lobbypage_draw.
int lobbypage_is_animating(void);
// Marks that the drawing in progress needs another frame.
void lobbypage_animate(void);
// The text shown for a password: one U+25CF a character, at most 66. The result lives in one
// of two buffers used in turn, so two masked texts may be held at once.
const char* lobbypage_mask_password(const char* text);
// The key-hint bar's sizes for a picture height in pixels: the bar's size C and its lettering.
void lobbypage_hint_sizes(int32_t height, int32_t* size, int32_t* lettering);

// The frame's transition record: what was drawn last and the tab switch running.
struct LobbyFrameRecord {
    int32_t last_state, state_before; // page states drawn last and before it (-1 none)
    uint64_t state_changed_ms;
    int32_t last_tab, last_friends;
    uint64_t switch_ms; // 0 no switch running
    int32_t old_tab, old_friends, switch_direction;
    uint32_t frames;
};
extern LobbyFrameRecord lobbypage_frame_record;

// ---- The white fade (fade states: 0 none, 1 entering, 2 holding white, 3 leaving, 4 back
// from white before the pages close).

struct LobbyWhiteFade {
    int32_t state;
    int32_t overlay; // 0-255, drawn over everything
    int32_t target;
    int32_t step;   // per frame; 13 at rest
    uint64_t since; // when the white hold began
};
extern LobbyWhiteFade lobby_white_fade;

// From the main menu: the firewall check, the online page opened, the fade in to white.
void lobby_page_enter(void);
// Back from a set or the main menu: the page shows at once and the white fades out.
void lobby_page_fade_in(void);
// The back sound, no focused field, the fade to white that closes the pages.
void lobby_page_leave(void);
// The overlay moved towards its target, then the fade state stepped; once a frame by the
// lobby logic's per-frame update.
void lobby_page_fade_step(void);
// The menu is open on the online page (the white cover full, for the second).
int lobby_page_is_open(void);
int lobby_page_is_white(void);

// Forgets the frame record and the fade (for tests).
void lobby_pages_reset_for_tests(void);
