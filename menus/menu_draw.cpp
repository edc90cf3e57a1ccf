// The menu's frame drawing: whether the list must be drawn again, the opening and closing
// fades, the page dispatch, the cross-fade of a card leaving, the ghosts of pages just left,
// the online pages' panel fade, the window-off hint and the menu drawn ahead of its opening.
#include "draw/renderer.h"
#include "menus/menu_draw.h"

#include <math.h>
#include <string.h>

#include "menus/menu.h"
#include "menus/menu_game.h"
#include "menus/menu_list.h"
#include "menus/menu_pages.h"
#include "menus/menu_text.h"
#include "menus/menu_translate.h"
#include "online/online_menu.h"
#include "base/cfg.h"
#include "menus/menu_shell.h"
#include "menus/menus_hooks.h"
#include "replays/replay_page_state.h"
#include "ui/ui_canvas.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"

// Produces the menu's draw list for a frame, and reuses the last one when nothing has changed.
// menu_draw_frame settles the fades, then menu_draw_page picks the page's drawing, which writes
// into menu_draw_state.list. Anything still moving sets the animating flag, and that makes the
// next frame draw again. Cards and ghosts are made by changing menu_state or the list for a
// moment, drawing, and putting them back, so those steps must stay paired. The same drawing also
// runs ahead of the menu's opening, into a separate list.
MenuDrawState menu_draw_state = {};

namespace {

const double FADE_MS = 180, CARD_FADE_MS = 170, GHOST_MS = 260;

// While set, no snapshot is taken and no ghosts are shown, so ahead drawing cannot disturb the
// layers on screen.
int g_ahead; // the menu is being drawn ahead of its opening

// A card is drawn over another page, so that page has to be drawn first.
int is_card(int page) {
    return page == MENU_PAGE_CONFIRM || page == MENU_PAGE_COUNTER_SKILL;
}

// The game's white screen fade over the option screen: its level.
int game_white_level(void) {
    const uint8_t* request = menu_game_port_request();
    if (!menu_state.ctx_options_screen || !request) return 0;
    int32_t count = 0, kind = 0;
    uint32_t colour = 0;
    // The request is read as three 32-bit values at bytes 0, 4 and 8; copying them out makes no
    // demand on its alignment.
    memcpy(&count, request, 4);
    memcpy(&kind, request + 4, 4);
    memcpy(&colour, request + 8, 4);
    // Only an active request of kind 0 or 1 in pure white counts. The top byte is the level:
    // 0x80FFFFFF gives 128, while 0x80000000 gives 0.
    if (count == 0 || (kind != 0 && kind != 1) || (colour & 0xFFFFFF) != 0xFFFFFF) return 0;
    return (int)(colour >> 24);
}

// Rounds to the nearest whole step and clamps, so 127.5 becomes 128. The alpha stays on the list
// for whatever is drawn next, which is why callers set it back to 255.
void set_alpha(double alpha_0_255) {
    double a = floor(alpha_0_255 + 0.5);
    ui_list_set_alpha(&menu_draw_state.list, (uint32_t)(a < 0 ? 0 : a > 255 ? 255 : a));
}

// The dimming under a card, faded by the list's alpha.
void fill_dim(void) {
    double x, y, w, h;
    menu_game_rect(&x, &y, &w, &h);
    ui_fill_rect(&menu_draw_state.list, x, y, x + w, y + h, ui_rgba(0x060402, 153));
}

// A panel's fade-in from a moment: invisible for 80 ms, then in over 100 ms.
double panel_fade_from(uint64_t moment) {
    // 130 ms after the moment this is (130 - 80) / 100 = 0.5, and from 180 ms on it stays at 1.
    double x = (menu_ms_since(moment) - 80) / 100;
    if (x < 0) x = 0;
    if (x > 1) x = 1;
    // Asks for another frame even during the invisible 80 ms; otherwise the fade would never
    // start.
    if (x < 1) menu_draw_state.animating = 1;
    return ui_ease_cubic_bezier(0, 0, 0.58, 1, x);
}

// HELP, COMMAND LIST and PATCH NOTES (with drawings of their own), else a canvas page.
void draw_page_of_its_own(int width, int height, double x, double y, double w, double h) {
    switch (menu_state.page) {
    case MENU_PAGE_HELP:
        menu_draw_help_page(x, y, w, h);
        break;
    case MENU_PAGE_COMMAND_LIST:
        menu_cmdlist_page_draw(x, y, w, h);
        break;
    case MENU_PAGE_PATCH_NOTES:
        menu_notes_page_draw(x, y, w, h);
        break;
    default:
        menu_draw_canvas_page(width, height);
        break;
    }
}

// Draws one page as it is now, with its items built, into the menu's list.
void draw_page_body(int width, int height) {
    // The page drawings read the items from menu_state, so these must be built for the current
    // page first.
    menu_build_items();
    double x, y, w, h;
    menu_game_rect(&x, &y, &w, &h);
    draw_page_of_its_own(width, height, x, y, w, h);
}

} // namespace

// Gives the rectangle of the game's picture in the list's own pixels, which the menu is laid out
// in. Needs ui_list_begin to have set the list's size.
void menu_game_rect(double* x, double* y, double* w, double* h) {
    const UiDrawList& list = menu_draw_state.list;
    int32_t ww = 0, wh = 0;
    paint_window_size(&ww, &wh);
    // The window's real picture rectangle is used only when the list was begun at the window's
    // size; at another size it would not match.
    if (ww == list.canvas_width && wh == list.canvas_height && ww > 0 && wh > 0) {
        int32_t rx, ry, rw, rh;
        paint_game_picture_rect(&rx, &ry, &rw, &rh);
        *x = rx, *y = ry, *w = rw, *h = rh;
        return;
    }
    // Drawn for a size paint does not show (ahead, or a test): the 4:3 picture centred in it.
    int32_t rw = list.canvas_height * 4 / 3, rh = list.canvas_height;
    // The height decides unless the picture would be too wide. 1920 x 1080 gives 1440 x 1080 at x
    // 240; 1000 x 1000 would need a width of 1333, so it becomes 1000 x 750 at y 125.
    if (rw > list.canvas_width) {
        rw = list.canvas_width;
        rh = list.canvas_width * 3 / 4;
    }
    *x = (list.canvas_width - rw) / 2;
    *y = (list.canvas_height - rh) / 2;
    *w = rw;
    *h = rh;
}

// ---- Time.

double menu_ms_since(uint64_t moment) {
    // A moment of 0 means it was not set. The huge age makes every fade counted from it already
    // finished.
    if (!moment) return 1e9;
    const uint64_t now = menu_now_ms();
    // The subtraction is unsigned, so a moment later than now would wrap to an enormous age; it
    // counts as 0 instead.
    return now >= moment ? (double)(now - moment) : 0;
}

// Runs from 0 to 1 over the duration; a duration of 0 is finished at once. Reading an unfinished
// progress also sets animating, so a caller keeps the frames coming simply by asking.
double menu_progress(uint64_t moment, double duration_ms) {
    double p = duration_ms > 0 ? menu_ms_since(moment) / duration_ms : 1;
    if (p < 0) p = 0;
    if (p >= 1) return 1;
    menu_draw_state.animating = 1;
    return p;
}

// The online and replay pages and a hidden window have no closing fade, so for them the menu is
// gone at once.
int menu_is_closing(void) {
    const MenuDrawState& d = menu_draw_state;
    const MenuState& m = menu_state;
    return d.closing_ms && menu_ms_since(d.closing_ms) < FADE_MS && m.page != MENU_PAGE_ONLINE &&
           m.page != MENU_PAGE_REPLAYS && !m.window_off;
}

int menu_needs_drawing(void) {
    return menu_state.open || report_card_is_open() || menu_is_closing();
}

// The pages that menu_draw_page sends through menu_draw_canvas_page. A new page number must be
// added here or be handled in menu_draw_page itself, or it ends up logged as unknown.
int menu_page_uses_canvas(void) {
    const int p = menu_state.page;
    return (p >= 0 && p <= 7) || (p >= 9 && p <= 12) || (p >= 16 && p <= 20) ||
           p == MENU_PAGE_ANALOG_DEADZONES;
}

// ---- Panel fade, veil, cover.

double menu_panel_fade_in(void) {
    const uint64_t t = menu_state.crossfade_time;
    return t ? panel_fade_from(t) : 1;
}

// Leaves the fade's alpha on the list, so it belongs after the veil and before the panel, and the
// caller puts back 255.
void menu_apply_panel_fade(void) {
    if (menu_state.crossfade_time) set_alpha(menu_panel_fade_in() * 255);
}

void menu_draw_veil(double x, double y, double w, double h) {
    const MenuState& m = menu_state;
    UiDrawList* list = &menu_draw_state.list;
    ui_fill_rect(list, x, y, x + w, y + h, ui_rgba(0, m.ctx_options_screen || m.ctx_patch_notes ? 128 : 97));
    // Marks where the vertices after the veil begin. menu_online_page_fade passes the kept list's
    // split on when it copies a page into a ghost.
    list->split = list->vertex_count;
}

// Opacity and alpha go to full first, so that the menu's own fade does not weaken the cover.
// Afterwards the opacity returns to the menu's value and the alpha stays at 255.
void menu_draw_white_cover(int level) {
    if (level <= 0) return;
    UiDrawList* list = &menu_draw_state.list;
    double x, y, w, h;
    menu_game_rect(&x, &y, &w, &h);
    ui_list_set_opacity(list, 1);
    ui_list_set_alpha(list, 255);
    ui_fill_rect(list, x, y, x + w, y + h, ui_rgba(0xFFFFFF, (uint32_t)(level > 255 ? 255 : level)));
    ui_list_set_opacity(list, menu_draw_state.opacity);
}

// ---- The canvas pages.

static void draw_cpu_picker(void) {
    const MenuState& m = menu_state;
    // The slide takes 260 ms and the fade 220 ms, so the card is fully opaque shortly before it
    // comes to rest. It starts 16 units away and e brings that to 0.
    const double e = ui_ease_out(menu_progress(m.cpu_picker_time, 260));
    const double a = menu_progress(m.cpu_picker_time, 220);
    set_alpha(a * 255);
    fill_dim();
    ui_set_canvas_shift(0, 16 * (1 - e));
    double x, y, w, h;
    menu_game_rect(&x, &y, &w, &h);
    UiCanvas c;
    ui_canvas_begin(&c, &menu_draw_state.list, x, y, w, h, 1.25, menu_japanese());
    ui_panel(&c, 500, 473, 440, 134, 1);
    char title[MENU_TITLE_SIZE];
    menu_title_case(menu_translate("CPU DIFFICULTY"), title, sizeof title);
    ui_page_title(&c, 500, 473, 440, title, 1);
    ui_row_box(&c, 555, 537, 330, 44, 1);
    ui_chevron(&c, 571.5, 559, 12, 2, 1, 0xFFFFFF, 255);
    ui_chevron(&c, 868.5, 559, 12, 2, 0, 0xFFFFFF, 255);
    const uint8_t* training = menu_game_training();
    const int level = training ? training[MENU_CPU_DIFFICULTY_ROW] : 0;
    // Levels count from 0, so level 0 lights one star and level 7 all eight. Without training data
    // one star is lit.
    for (int i = 0; i < 8; i++)
        ui_star(&c, 632.5 + 25 * i, 559, 22, i <= level);
    ui_set_canvas_shift(0, 0);
    set_alpha(255);
}

// Draws a list-like page, or a card with the page it belongs to underneath. For a card, menu_state
// is switched to the lower page, its items are built and drawn, and then the card's own page,
// selection and items are put back before the card is drawn on top.
void menu_draw_canvas_page(int, int) {
    MenuState& m = menu_state;
    MenuDrawState& d = menu_draw_state;
    double x, y, w, h;
    menu_game_rect(&x, &y, &w, &h);
    // Without an opening time the card stands in place at full strength.
    const double e = m.card_open_time ? ui_ease_out(menu_progress(m.card_open_time, 260)) : 1;
    const double a = m.card_open_time ? menu_progress(m.card_open_time, 220) : 1;
    if (m.page == MENU_PAGE_COUNTER_SKILL) {
        const int selection = m.selection;
        m.page = m.counter_side ? MENU_PAGE_PLAYER_SETTINGS : MENU_PAGE_DUMMY_SETTINGS;
        menu_build_items();
        // The row underneath that opened the card is found by its index, counter_side * 16: 0 for
        // side 0 and 16 for side 1. If no item matches, the first row is marked.
        m.selection = 0;
        for (int i = 0; i < m.item_count; i++)
            if (m.items[i].kind == MENU_ITEM_SKILL && m.items[i].index == m.counter_side * 16)
                m.selection = i;
        menu_draw_veil(x, y, w, h);
        menu_draw_list_page(x, y, w, h);
        m.page = MENU_PAGE_COUNTER_SKILL;
        m.selection = selection;
        // Built again because the items still belong to the page underneath.
        menu_build_items();
        set_alpha(a * 255);
        fill_dim();
        ui_set_canvas_shift(0, 16 * (1 - e));
        // Tells the page drawing that it is making a card; cleared straight after so that ordinary
        // pages are not affected.
        d.card_panel = 1;
        menu_draw_list_page(x, y, w, h);
        d.card_panel = 0;
        ui_set_canvas_shift(0, 0);
        set_alpha(255);
        return;
    }
    if (m.page == MENU_PAGE_CONFIRM) {
        // The question being asked decides which page lies underneath and which row is marked
        // there. Cases that set only the row keep the settings page.
        int under = MENU_PAGE_SETTINGS, at = 0;
        switch (m.confirm_state) {
        case MENU_CONFIRM_RESTORE_DEFAULTS:
            under = MENU_PAGE_INPUT, at = m.restore_row;
            break;
        case MENU_CONFIRM_CLEAR_RANKINGS:
            under = MENU_PAGE_OPTIONS, at = menu_item_on_page(MENU_PAGE_OPTIONS, MENU_ITEM_ARCADE_RANKING);
            break;
        case MENU_CONFIRM_SAVE_SLOT:
            under = MENU_PAGE_STATE_SLOTS, at = m.state_slot;
            break;
        case MENU_CONFIRM_UPDATE_FOUND:
        case MENU_CONFIRM_NO_UPDATES:
        case MENU_CONFIRM_UNREACHABLE:
        case MENU_CONFIRM_UPDATE_FAILED:
            under = MENU_PAGE_OPTIONS, at = menu_item_on_page(MENU_PAGE_OPTIONS, MENU_ITEM_CHECK_FOR_UPDATES);
            break;
        case MENU_CONFIRM_QUIT:
            at = menu_item_on_page(MENU_PAGE_SETTINGS, MENU_ITEM_QUIT_GAME);
            break;
        case MENU_CONFIRM_RETURN_TO_ROOM:
            at = menu_item_on_page(MENU_PAGE_SETTINGS, MENU_ITEM_RETURN_TO_ROOM);
            break;
        default:
            at = menu_item_on_page(MENU_PAGE_SETTINGS, MENU_ITEM_RETURN_TO_TITLE);
            break;
        }
        // The first row is saved as well, since drawing the page underneath may scroll it to suit
        // another selection.
        const int selection = m.selection, first_row = m.first_row;
        m.page = under;
        m.selection = at;
        menu_build_items();
        menu_draw_veil(x, y, w, h);
        if (under == MENU_PAGE_INPUT)
            menu_draw_input_page(x, y, w, h);
        else
            menu_draw_list_page(x, y, w, h);
        m.page = MENU_PAGE_CONFIRM;
        m.selection = selection;
        m.first_row = first_row;
        menu_build_items();
        set_alpha(a * 255);
        fill_dim();
        ui_set_canvas_shift(0, 16 * (1 - e));
        menu_draw_confirmation(x, y, w, h);
        ui_set_canvas_shift(0, 0);
        set_alpha(255);
        return;
    }
    // A snapshot holds the page without veil or fade: the live page draws its own veil, and
    // menu_snapshot_page keeps the fade's value apart, in the ghost's opacity.
    if (!d.snapshotting) {
        menu_draw_veil(x, y, w, h);
        menu_apply_panel_fade();
    }
    switch (m.page) {
    case MENU_PAGE_REVERSALS:
        menu_reversals_draw(x, y, w, h);
        break;
    case MENU_PAGE_INPUT:
        menu_draw_input_page(x, y, w, h);
        break;
    case MENU_PAGE_CHOOSE_A_MOVE:
        menu_choose_move_draw(x, y, w, h);
        break;
    default:
        menu_draw_list_page(x, y, w, h);
        break;
    }
    set_alpha(255);
    // The picker comes after the alpha is back at 255, because it runs a fade of its own over the
    // finished page.
    if (m.page == MENU_PAGE_DUMMY_SETTINGS && m.cpu_picker) draw_cpu_picker();
}

// With the window off, the game stays in view under a light dimming, and only the hint for
// bringing the window back is shown, centred on 720.
void menu_draw_window_off(void) {
    const MenuState& m = menu_state;
    UiDrawList* list = &menu_draw_state.list;
    double x, y, w, h;
    menu_game_rect(&x, &y, &w, &h);
    ui_fill_rect(list, x, y, x + w, y + h, ui_rgba(0, 64));
    set_alpha(menu_progress(m.window_off_time, 180) * 255);
    UiCanvas c;
    ui_canvas_begin(&c, list, x, y, w, h, 1, menu_japanese());
    const KeyHint hint = {input_prompt_pad_button(4), menu_prompt_key(4), "Window on", 0, 0};
    const double width = menu_key_and_label_width(&c, &hint, 28, 18, 8);
    menu_draw_key_and_label(&c, &hint, 720 - width / 2, 1032, 28, 18, 8, MENU_ROW_TEXT, UI_SHADOW_NONE);
    set_alpha(255);
}

// ---- The page dispatch.

void menu_draw_page(int width, int height, int white) {
    MenuState& m = menu_state;
    MenuDrawState& d = menu_draw_state;
    // The order of these tests matters: a hidden window wins over every page, and the online and
    // replay pages are handed to their own drawing before any items are built.
    if (m.window_off) {
        menu_draw_window_off();
        return;
    }
    if (m.page == MENU_PAGE_ONLINE) {
        menus_hooks.lobby_page_frame();
        return;
    }
    if (m.page == MENU_PAGE_REPLAYS) {
        if (menus_hooks.replay_page_draw) menus_hooks.replay_page_draw();
        return;
    }
    // The lobby is drawn first as a backdrop. Page and selection are lent to it for that one call,
    // with online_underneath telling it that it is not the page in front.
    if (m.ctx_online_pages && !m.crt_picker) {
        const int page = m.page, selection = m.selection;
        m.page = MENU_PAGE_ONLINE;
        m.selection = online_menu.selection;
        d.online_underneath = 1;
        menus_hooks.lobby_page_frame();
        m.page = page;
        m.selection = selection;
        d.online_underneath = 0;
    }
    menu_build_items();
    // The CRT picker shows its preview in place of the display page, without veil or cover.
    if (m.crt_picker && m.page == MENU_PAGE_DISPLAY) {
        menu_draw_crt_preview();
        return;
    }
    double x, y, w, h;
    menu_game_rect(&x, &y, &w, &h);
    if (menu_page_uses_canvas()) {
        // For 170 ms after a card closes, the page now in front is drawn normally and the old card
        // once more on top. If another card is in front, the old one is dropped.
        if (m.card_close_time && menu_ms_since(m.card_close_time) < CARD_FADE_MS && !is_card(m.page)) {
            const double e = ui_ease_out(menu_progress(m.card_close_time, CARD_FADE_MS));
            menu_draw_canvas_page(width, height);
            set_alpha((1 - e) * 255);
            fill_dim();
            // The card moves up to 10 units away as it fades: with e at 0.5 it is shifted by 5 and
            // has half its alpha.
            ui_set_canvas_shift(0, 10 * e);
            const int page = m.page, selection = m.selection, state = m.confirm_state;
            // The closed card can only be drawn from menu_state, so its page, selection and
            // question are lent back and the items built for it; all of them are restored below.
            m.page = m.card_prev_page;
            m.selection = m.card_prev_selection;
            m.confirm_state = m.card_prev_state;
            menu_build_items();
            if (m.page == MENU_PAGE_CONFIRM) {
                menu_draw_confirmation(x, y, w, h);
            } else {
                d.card_panel = 1;
                menu_draw_list_page(x, y, w, h);
                d.card_panel = 0;
            }
            m.page = page;
            m.selection = selection;
            m.confirm_state = state;
            menu_build_items();
            ui_set_canvas_shift(0, 0);
            set_alpha(255);
        } else {
            menu_draw_canvas_page(width, height);
        }
        // Comes last, so that the game's white fade also covers the cards.
        menu_draw_white_cover(white);
        return;
    }
    if (m.page == MENU_PAGE_HELP || m.page == MENU_PAGE_COMMAND_LIST || m.page == MENU_PAGE_PATCH_NOTES) {
        // The veil goes down before the fade's alpha is set, so the background stays dimmed while
        // only the panel fades in.
        menu_draw_veil(x, y, w, h);
        menu_apply_panel_fade();
        draw_page_of_its_own(width, height, x, y, w, h);
        set_alpha(255);
        return;
    }
    menu_log_unknown(MENU_TABLE_PAGE, m.page);
}

// ---- Ghosts.

static int ghost_slot(void) {
    // Takes a free slot if there is one, else the slot with the oldest moment, whose ghost is
    // nearest its end.
    MenuDrawState& d = menu_draw_state;
    int slot = -1;
    for (int i = 0; i < MENU_GHOSTS && slot < 0; i++)
        if (!d.ghosts[i].active) slot = i;
    if (slot >= 0) return slot;
    slot = 0;
    for (int i = 1; i < MENU_GHOSTS; i++)
        if (d.ghosts[i].moment < d.ghosts[slot].moment) slot = i;
    return slot;
}

// The lists change places, so that both keep their buffers.
static void swap_lists(UiDrawList* a, UiDrawList* b) {
    UiDrawList t = *a;
    *a = *b;
    *b = t;
}

// Draws the page being left once more into a ghost's list. It reads menu_state, so it has to be
// called before the page changes.
void menu_snapshot_page(void) {
    MenuDrawState& d = menu_draw_state;
    // Needs the size of an earlier frame. With nothing drawn yet there is no page on screen to
    // leave behind.
    if (d.drawn_width < 64 || d.drawn_height < 64 || g_ahead) return;
    const int slot = ghost_slot();
    MenuGhostSlot& g = d.ghosts[slot];
    // The highlight's position and timing are saved because drawing the page may move them, and
    // the live page carries on from them.
    const int key = d.highlight_key;
    const double from = d.highlight_from, to = d.highlight_to;
    const uint64_t moment = d.highlight_moment;
    // Taken before the redraw: a page left halfway through its fade-in leaves a ghost that starts
    // from that strength.
    const double opacity = menu_panel_fade_in();
    // The page drawings write only to menu_draw_state.list, so the ghost's list is put there for
    // the drawing and changed back afterwards.
    swap_lists(&d.list, &g.list);
    ui_list_begin(&d.list, d.drawn_width, d.drawn_height);
    d.snapshotting = 1;
    draw_page_body(d.drawn_width, d.drawn_height);
    d.snapshotting = 0;
    swap_lists(&d.list, &g.list);
    d.highlight_key = key;
    d.highlight_from = from;
    d.highlight_to = to;
    d.highlight_moment = moment;
    g.active = 1;
    g.moment = menu_now_ms();
    g.page = menu_state.page;
    g.opacity = opacity;
}

// Hands the live ghosts to paint as layers, oldest first. The call is made with a count of 0 too,
// so that layers from an earlier frame do not stay.
void menu_show_ghosts(int height) {
    MenuDrawState& d = menu_draw_state;
    if (g_ahead) return;
    int order[MENU_GHOSTS], count = 0;
    for (int i = 0; i < MENU_GHOSTS; i++) {
        MenuGhostSlot& g = d.ghosts[i];
        if (!g.active) continue;
        if (menu_ms_since(g.moment) >= GHOST_MS) {
            g.active = 0;
            continue;
        }
        // A ghost with letters missing is skipped but stays active, so it can still appear if they
        // arrive within its 260 ms.
        if (g.list.missing_letters > 0) continue;
        int at = count++;
        // An insertion sort by moment: ghosts 0, 1, 2 with moments 300, 100, 200 come out in the
        // order 1, 2, 0.
        while (at > 0 && d.ghosts[order[at - 1]].moment > g.moment) {
            order[at] = order[at - 1];
            at--;
        }
        order[at] = i;
    }
    UiDrawList* lists[MENU_GHOSTS];
    float blur[MENU_GHOSTS], offsets[MENU_GHOSTS], opacities[MENU_GHOSTS];
    for (int k = 0; k < count; k++) {
        MenuGhostSlot& g = d.ghosts[order[k]];
        const double p = menu_progress(g.moment, GHOST_MS);
        lists[k] = &g.list;
        blur[k] = 0;
        // The ghost slides by 10 units of a 1080-high picture, so by 10 pixels at height 1080 and
        // 20 at 2160.
        offsets[k] = (float)(ui_ease_cubic_bezier(0, 0, 0.58, 1, p) * height * 10 / 1080);
        // The ghost's own strength carries on from where its page stood. Online ghosts leave out
        // the menu's opacity, as the online page is drawn at 1.
        opacities[k] = (float)((1 - ui_ease_cubic_bezier(0.2, 0.5, 0.4, 1, p)) * g.opacity *
                               (g.page == MENU_PAGE_ONLINE ? 1 : d.opacity));
    }
    paint_set_layer_pictures(count, lists, blur, offsets, opacities);
}

// Returns how strongly the online page's panel is drawn, and turns the previous sub-page into a
// ghost when the sub-page changes. Call it on each drawing, since it also records the sub-page for
// the next comparison.
double menu_online_page_fade(int sub_page, int hold) {
    MenuDrawState& d = menu_draw_state;
    const UiDrawList* kept = d.list.kept;
    // A ghost is made only from a kept copy that has content and belongs to the current
    // generation. Held changes and those to or from the over-game page make none.
    if (d.online_last_page >= 0 && d.online_last_page != sub_page && !hold &&
        sub_page != LOBBY_PAGE_OVER_GAME && d.online_last_page != LOBBY_PAGE_OVER_GAME && kept &&
        kept->vertex_count > 0 && kept->generation == ui_generation() && d.drawn_width >= 64 &&
        d.drawn_height >= 64) {
        const int slot = ghost_slot();
        MenuGhostSlot& g = d.ghosts[slot];
        ui_list_copy_from(&g.list, kept, kept->split);
        g.page = MENU_PAGE_ONLINE;
        g.opacity = 1;
        // Left inactive, so menu_show_ghosts passes over it while it is pending;
        // online_pending_ghost remembers the slot.
        g.active = 0;
        d.online_pending_ghost = slot;
        d.online_panel_ms = 0;
    }
    d.online_last_page = sub_page;
    // The new panel stays invisible while the ghost is pending. After that its fade counts from
    // online_panel_ms, or is full when that is 0.
    if (d.online_pending_ghost >= 0) return 0;
    return d.online_panel_ms ? panel_fade_from(d.online_panel_ms) : 1;
}

// ---- The frame.

static void clear_page_marks(void) {
    // Drops ghosts and fades that belong to an earlier showing, so they cannot turn up in the next
    // one.
    MenuDrawState& d = menu_draw_state;
    for (MenuGhostSlot& g : d.ghosts)
        g.active = 0;
    menu_state.crossfade_time = 0;
    d.online_panel_ms = 0;
}

// Returns the list to show, or null when neither the menu nor the report card is up or the size is
// under 64 either way. The list belongs to menu_draw_state and is rewritten by later frames.
UiDrawList* menu_draw_frame(int width, int height) {
    if (menu_loop_trace && !menu_draw_state.redraw_guard) menu_loop_trace("menu_draw_frame");
    MenuState& m = menu_state;
    MenuDrawState& d = menu_draw_state;
    int white = game_white_level();
    // The menu's own leaving fade and the game's share one cover, and the stronger of the two
    // wins.
    const int leaving = m.leave_fade > 255 ? 255 : m.leave_fade;
    if (leaving > white) white = leaving;
    const int active = (m.open || report_card_is_open() || menu_is_closing()) && width >= 64 && height >= 64;
    if (!active) {
        d.shown = 0;
        d.closing_ms = 0;
        // An ahead drawing stops here, before the marks and layers of the real menu are cleared.
        if (g_ahead) return nullptr;
        clear_page_marks();
        paint_set_layer_pictures(0, nullptr, nullptr, nullptr, nullptr);
        return nullptr;
    }
    if (!d.shown) {
        d.shown = 1;
        // Reopened during the closing fade, the menu goes on from the opacity it had, not from 0,
        // so it does not blink.
        d.start_opacity = d.closing_ms && menu_ms_since(d.closing_ms) < FADE_MS ? d.opacity : 0;
        d.closing_ms = 0;
        // Opened afresh: nothing of an older showing may stand in while letters are missing,
        // neither the kept copy nor the content the next drawing would keep in its place.
        if (d.start_opacity <= 0) {
            d.list.vertex_count = 0;
            ui_list_drop_kept(&d.list);
        }
        d.opening_ms = menu_now_ms();
        d.highlight_key = -1;
        m.card_open_time = m.card_close_time = 0;
        clear_page_marks();
    }
    // Nothing changed and nothing moves, so the list of the last frame is still right. Any new
    // state that alters the picture must set redraw or animating, or it will not show.
    if (white == d.white_level && !m.redraw && !d.animating && width == d.drawn_width &&
        height == d.drawn_height && !ui_list_is_stale(&d.list))
        return &d.list;
    // Cleared before the drawing because the drawing sets it again wherever a fade is unfinished;
    // once none is, the frames become reusable.
    d.animating = 0;
    d.white_level = white;
    d.drawn_width = width;
    d.drawn_height = height;
    m.redraw = 0;
    ui_list_begin(&d.list, width, height);
    if (m.open) {
        // The rest of the way to 1 is spread over 180 ms: reopened at 0.4, the menu is at 0.4 +
        // 0.6 * 0.5 = 0.7 after 90 ms.
        d.opacity = m.page == MENU_PAGE_ONLINE || m.page == MENU_PAGE_REPLAYS
                        ? 1
                        : d.start_opacity + (1 - d.start_opacity) * menu_progress(d.opening_ms, FADE_MS);
        ui_list_set_opacity(&d.list, d.opacity);
        menu_draw_page(width, height, white);
        ui_list_set_opacity(&d.list, 1);
    } else if (menu_is_closing()) {
        d.animating = 1;
        // Scaled by the opacity at closing, so a menu closed at 0.8 is at 0.5 * 0.8 = 0.4 after 90
        // ms instead of jumping to full first.
        d.opacity = (1 - menu_progress(d.closing_ms, FADE_MS)) * d.opacity_at_close;
        ui_list_set_opacity(&d.list, d.opacity);
        menu_draw_page(width, height, 0);
        ui_list_set_opacity(&d.list, 1);
    }
    if (report_card_is_open()) menus_hooks.report_card_draw();
    menu_show_ghosts(height);
    // While letters are still missing in a fresh opening, the fade's clock is restarted, so the
    // fade is not used up before the text can be seen.
    if (m.open && d.list.missing_letters > 0 && menu_ms_since(d.opening_ms) < FADE_MS && d.start_opacity <= 0)
        d.opening_ms = menu_now_ms();
    // The generation moved on during the drawing, so this list is already out of date and is drawn
    // again at once. Setting redraw gets past the early return, and the guard limits this to one
    // extra pass.
    if (ui_generation() != d.list.generation && !d.redraw_guard) {
        d.passes_again++;
        d.redraw_guard = 1;
        m.redraw = 1;
        menu_draw_frame(width, height);
        d.redraw_guard = 0;
    }
    return &d.list;
}

// Hands over the chosen replay once: the name is copied out and the choice cleared, so the next
// call gives null. The text stays valid until another choice is taken.
const char* menu_take_chosen_replay(void) {
    MenuDrawState& d = menu_draw_state;
    if (!replay_page.chosen[0]) return nullptr;
    menu_copy_text(d.chosen_replay, (int)sizeof d.chosen_replay - 1, replay_page.chosen);
    replay_page.chosen[0] = 0;
    return d.chosen_replay;
}

// Puts the drawing state back to its start without touching the lists' contents. The -1 values
// mean no highlight, no last online page and no pending ghost.
void menu_draw_reset_for_tests(void) {
    MenuDrawState& d = menu_draw_state;
    d.drawn_width = d.drawn_height = 0;
    d.animating = d.white_level = d.shown = 0;
    d.opening_ms = d.closing_ms = 0;
    d.opacity = d.start_opacity = d.opacity_at_close = 0;
    d.highlight_key = -1;
    d.highlight_moment = 0;
    for (MenuGhostSlot& g : d.ghosts) {
        g.active = 0;
        g.moment = 0;
        g.page = 0;
        g.opacity = 0;
    }
    d.online_panel_ms = 0;
    d.online_last_page = d.online_pending_ghost = -1;
    d.snapshotting = d.online_underneath = d.card_panel = d.redraw_guard = 0;
    d.chosen_replay[0] = 0;
}

// ---- Drawing the menu ahead of its opening: every page, its ways and rows in both
// languages, into a list nobody shows, so that their letters are in the sheet first.

namespace {

// Kept between calls, so its buffers can serve every page drawn ahead.
UiDrawList g_ahead_list;

// Sets the context a way of a page stands for: page 0 way 1 a training fight, 2 an arcade or
// versus fight, 3 an online set, 4 a watched replay; page 7 its card's sub-state.
void ahead_context(int page, int way) {
    MenuState& m = menu_state;
    // All contexts are cleared first, so that each way stands alone and does not add to what the
    // real menu had set.
    m.ctx_training_fight = m.ctx_arcade_game = m.ctx_arcade_fight = m.ctx_versus_game = m.ctx_versus_fight =
        0;
    m.ctx_online_set = m.ctx_replay = m.ctx_training_select = 0;
    if (page == MENU_PAGE_SETTINGS) {
        if (way == 1) m.ctx_training_fight = 1;
        if (way == 2) m.ctx_arcade_game = m.ctx_arcade_fight = 1;
        if (way == 3) m.ctx_online_set = m.ctx_versus_fight = 1;
        if (way == 4) m.ctx_replay = 1;
    }
    if (page == MENU_PAGE_CONFIRM) m.confirm_state = way;
}

int ahead_menu_open(void) {
    return menu_state.open;
}

// Builds the page's items in a borrowed menu_state only to count them. At least 1 is returned, so
// a page without items is still drawn once.
int ahead_rows(int page, int way) {
    static MenuState saved;
    saved = menu_state;
    const int japanese = port_settings.japanese;
    menu_state.open = 1;
    menu_state.page = page;
    menu_state.selection = 0;
    ahead_context(page, way);
    menu_build_items();
    const int rows = menu_state.item_count > 0 ? menu_state.item_count : 1;
    menu_state = saved;
    port_settings.japanese = japanese;
    return rows;
}

void ahead_draw(int page, int way, int row, int japanese, int width, int height) {
    static MenuState saved_menu;
    static MenuDrawState saved_draw;
    // Both states are copied whole, because building and drawing a page write to many fields of
    // them.
    saved_menu = menu_state;
    saved_draw = menu_draw_state;
    const int saved_language = port_settings.japanese;
    port_settings.japanese = japanese;
    g_ahead = 1;
    MenuState& m = menu_state;
    m.open = 1;
    m.page = page;
    m.selection = row;
    m.first_row = 0;
    // Each of these would send menu_draw_page to other content or add an overlay, and the zero
    // times below make every fade count as finished, so the page is drawn at full alpha.
    m.window_off = m.crt_picker = m.cpu_picker = m.capturing = 0;
    m.card_open_time = m.card_close_time = m.crossfade_time = 0;
    m.field_text = nullptr;
    m.ctx_online_pages = m.ctx_options_screen = m.ctx_patch_notes = m.ctx_replays = 0;
    ahead_context(page, way);
    // The real list is set aside during the drawing, so what is on screen keeps its contents.
    swap_lists(&menu_draw_state.list, &g_ahead_list);
    ui_list_begin(&menu_draw_state.list, width, height);
    menu_draw_state.highlight_key = -1;
    menu_draw_page(width, height, 0);
    swap_lists(&menu_draw_state.list, &g_ahead_list);
    g_ahead = 0;
    // Everything but the lists' buffers goes back as it was.
    UiDrawList list = menu_draw_state.list;
    menu_draw_state = saved_draw;
    menu_draw_state.list = list;
    menu_state = saved_menu;
    port_settings.japanese = saved_language;
}

const UiMenuAheadHooks AHEAD_HOOKS = {ahead_menu_open, ahead_rows, ahead_draw};

} // namespace

// Until this has run, the ahead drawing has no hooks from the menu to call.
void menu_connect(void) {
    ui_set_menu_ahead_hooks(&AHEAD_HOOKS);
}
