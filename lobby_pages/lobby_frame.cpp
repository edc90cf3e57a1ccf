// The lobby pages' frame: the view gathered from the lobby logic's records, the page layout
// (backdrop, panel, page body, cards, message line, white cover), the frame's transition
// record, the masked passwords and the white fade that opens and closes the pages.
#include "lobby_pages/lobby_pages.h"

#include <math.h>
#include <string.h>

#include "lobby_pages/lobby_cards.h"
#include "lobby_pages/lobby_draw.h"
#include "lobby_pages/lobby_home.h"
#include "lobby_pages/lobby_list.h"
#include "lobby_pages/lobby_widgets.h"
#include "lobby_pages/lobby_text.h"
#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "menus/menu_main.h"
#include "menus/menu_game.h"
#include "menus/menu_lobby.h"
#include "menus/menu_list.h"
#include "menus/menu_pages.h"
#include "menus/menu_state.h"
#include "menus/menu_text.h"
#include "menus/menu_translate.h"
#include "lobby_pages/lobby_page.h"
#include "online/lobby_internal.h"
#include "online/lobby_udp.h"
#include "online/nat.h"
#include "lobby_pages/lobby_ui.h"
#include "online/online_menu.h"
#include "base/log.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_fonts.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"

// Gathers the lobby's records into one view each frame, draws the page from it and runs the white
// fade around the pages. lobby_page_frame builds the card items, fills g_view and then draws plain
// white, the replays card or the whole page. lobbypage_draw must set up lobbypage_frame before a
// drawer runs, because the helpers read their list, scale, opacity and view from it. The fade is a
// state machine of its own: entering sets state 1 and leaving state 3, and lobby_page_fade_step
// moves it on by one step a call.
LobbyFrameRecord lobbypage_frame_record = {-1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
LobbyWhiteFade lobby_white_fade = {0, 0, 0, 13, 0};

namespace {

// Overlay levels a fade step takes when nothing else is set: from 255 to 0 in 20 steps.
constexpr int REST_STEP = 13;
constexpr int MASK_CHARACTERS = 66;
// Room for 66 marks of three bytes, 198, and the closing zero; raise it together with
// MASK_CHARACTERS.
constexpr int MASK_SIZE = 200;

int g_animating;
// Two buffers used in turn, so two masked passwords can be held at once; a third call overwrites
// the first.
char g_masks[2][MASK_SIZE];
int g_next_mask;
int g_state_framed = -1; // the page state of the frame before

LobbyPageView g_view;

} // namespace

LobbyDraw lobbypage_frame;

const char* lobbypage_tr(const char* english) {
    if (!english) return "";
    const LobbyPageView* view = lobbypage_frame.view;
    // Once lobbypage_draw has cleared the view, a call gets the English text back untranslated.
    return view && view->translate ? view->translate(english) : english;
}

void lobbypage_restore_clip(void) {
    const LobbyDraw& d = lobbypage_frame;
    const UiRect clip = {d.clip[0], d.clip[1], d.clip[2], d.clip[3]};
    ui_list_set_clip(d.list, &clip);
}

void lobbypage_restore_list_clip(const UiRect& clip) {
    ui_list_set_clip(lobbypage_frame.list, &clip);
}

uint32_t lobbypage_alpha(double alpha) {
    const double a = alpha * lobbypage_frame.opacity;
    // Both ends are cut off before the cast, so a negative value never reaches the unsigned type.
    // 255 at opacity 0.5 is 127.5 and gives 128.
    return a <= 0 ? 0 : a >= 255 ? 255 : (uint32_t)(a + 0.5);
}

int lobbypage_is_animating(void) {
    return g_animating;
}

void lobbypage_animate(void) {
    g_animating = 1;
}

const char* lobbypage_mask_password(const char* text) {
    char* out = g_masks[g_next_mask];
    g_next_mask ^= 1;
    int n = 0, at = 0;
    // One mark a character: the continuation bytes of a UTF-8 sequence are not counted.
    for (const unsigned char* p = (const unsigned char*)lobbypage_str(text); *p && n < MASK_CHARACTERS; ++p) {
        // A two-byte letter such as C3 A9 gives one mark: the first byte writes it, the second is
        // skipped here.
        if ((*p & 0xC0) == 0x80) continue;
        out[at++] = (char)0xE2;
        out[at++] = (char)0x97;
        out[at++] = (char)0x8F;
        // Counts characters while the write position moves by three, so the limit of 66 is in
        // marks, not bytes.
        ++n;
    }
    out[at] = 0;
    return out;
}

void lobbypage_hint_sizes(int32_t height, int32_t* size, int32_t* lettering) {
    // Integer steps, each cut down: height 1080 gives 45, size 33 and lettering 24. Below 360 the
    // base stays at 14, which gives 10 and 7.
    const int32_t c = (height / 24 > 14 ? height / 24 : 14) * 3 / 4;
    *size = c;
    *lettering = c * 3 / 4;
}

// ---- Layout.

namespace {

// Compares the view with what the last call recorded. A new page state goes first, so a tab that
// changes in the same frame starts no switch.
void record_transitions(const LobbyPageView* view, uint64_t now) {
    LobbyFrameRecord& r = lobbypage_frame_record;
    r.frames++;
    if (view->page_state != r.last_state) {
        r.state_before = r.last_state;
        r.last_state = view->page_state;
        r.state_changed_ms = now;
        r.switch_ms = 0; // a change of page state cancels a running switch
    } else if (view->tab != r.last_tab || view->friends_tab != r.last_friends) {
        r.old_tab = r.last_tab;
        r.old_friends = r.last_friends;
        // Moving to a higher tab, or within one tab to the higher friends_tab, gives 1; the way
        // back gives -1.
        r.switch_direction =
            view->tab > r.last_tab || (view->tab == r.last_tab && view->friends_tab > r.last_friends) ? 1
                                                                                                      : -1;
        // Zero means that no switch is running, so a clock reading of 0 is stored as 1.
        r.switch_ms = now ? now : 1;
    }
    // Stored after either branch; otherwise a tab that changed along with the page state would
    // start a switch one frame later.
    r.last_tab = view->tab;
    r.last_friends = view->friends_tab;
}

void draw_message_line(void) {
    const LobbyPageView* v = lobbypage_frame.view;
    const char* text = lobbypage_str(v->message);
    if (!text[0]) return;
    if (v->page_state == LOBBY_PAGE_HOME || v->page_state == LOBBY_PAGE_ROOM) {
        // The range test relies on the order of the card numbers: a card added between these two
        // hides the message line as well.
        if (v->card == LOBBY_CARD_DELETE_ACCOUNT ||
            (v->card >= LOBBY_CARD_ACCOUNT && v->card <= LOBBY_CARD_UPDATE))
            return;
        lobbypage_text(18, UI_STYLE_REGULAR, text, 720, 1068, v->message_is_error ? 0xFF6B5E : 0xFFC46B,
                       lobbypage_alpha(255), UI_ALIGN_CENTRE, UI_SHADOW_DARK, 0);
    } else if (v->page_state == LOBBY_PAGE_OVER_GAME) {
        lobbypage_notice_text(text, 1, 23, 56, 824, v->message_is_error ? 0xE4483C : 0xFEC70A, 2, 0, 0);
    }
}

} // namespace

void lobbypage_frame_begin(UiDrawList* list, double left, double top, double width, double height,
                           const LobbyPageView* view) {
    const double z = view->zoom > 0 ? view->zoom : 1;
    // A page is 960 units high at zoom 1, so 1080 pixels give 1.125 pixels a unit.
    const double s = height / 960 * z;
    LobbyDraw& d = lobbypage_frame;
    // Clears everything from the frame before, the canvas shift included, so each field needed
    // must be set below.
    d = LobbyDraw{};
    d.list = list;
    d.view = view;
    d.frame_left = d.left = left;
    d.frame_top = d.top = top;
    d.width = width;
    d.height = height;
    d.scale = s;
    // The small subtraction takes a whole quotient down by one: 1800 / 1.125 is 1600 and gives
    // 1599, while 1920 / 1.125 gives 1706. At 1440 the result 1279 is raised to 1280.
    const double units = floor(width / s - 0.000001);
    d.page_width = units < 1280 ? 1280 : (int32_t)units;
    d.opacity = 1 - lobbypage_clamp01(view->panel_fade);
    d.now = menu_now_ms();
    d.lobby_now = lobby_clock_ms();
    lobbypage_measure_faces();
    // Rounded outwards, left and top down and right and bottom up, so a page with fractional edges
    // keeps its border pixels.
    d.clip[0] = (int32_t)floor(left);
    d.clip[1] = (int32_t)floor(top);
    d.clip[2] = (int32_t)ceil(left + width);
    d.clip[3] = (int32_t)ceil(top + height);
    // Needs both the list and the four clip values set above.
    lobbypage_restore_clip();
    // A page of 1920 x 1080 gets a box 1440 wide starting 240 pixels in. A page narrower than its
    // box keeps the box width and starts at its own left edge.
    d.box_width = (double)((int64_t)height * 4 / 3);
    d.box_left = width > d.box_width ? left + (width - d.box_width) / 2 : left;
    ui_canvas_begin(&d.canvas, list, d.box_left, top, d.box_width, height, 1.0, view->japanese);
}

void lobbypage_draw(UiDrawList* list, double left, double top, double width, double height,
                    const LobbyPageView* view, int32_t* bottom) {
    // Cleared before the drawers run; lobbypage_animate sets it again when one of them needs
    // another frame.
    g_animating = 0;
    lobbypage_frame_begin(list, left, top, width, height, view);
    LobbyDraw& d = lobbypage_frame;
    const double s = d.scale;
    const int over_game = view->page_state == LOBBY_PAGE_OVER_GAME;
    // Taken before the transitions are recorded, so that a page over the game can put the record
    // back at the end and leave no page change behind.
    const LobbyFrameRecord kept = lobbypage_frame_record;
    record_transitions(view, d.now);

    if (!over_game) lobbypage_fill_rect(0, 0, d.page_width, 960, 0, 150);
    if (view->page_state == LOBBY_PAGE_HOME || view->page_state == LOBBY_PAGE_ROOM) {
        const int before = lobbypage_frame_record.state_before;
        // Between the home and the room page the panel stays solid. Coming from another state it
        // follows the fade: a panel_fade of 0.25 gives 191.
        const double a = before == LOBBY_PAGE_HOME || before == LOBBY_PAGE_ROOM
                             ? 255
                             : floor(255 * (1 - lobbypage_clamp01(view->panel_fade)) + 0.5);
        ui_list_set_alpha(list, (uint32_t)a);
        ui_panel(&d.canvas, 40, 106, 1360, 950, 0);
        ui_list_set_alpha(list, 255);
        lobbypage_restore_clip();
    }
    ui_list_set_opacity(list, d.opacity);
    lobbypage_draw_page_body();
    lobbypage_draw_cards();
    draw_message_line();
    // Back to full before the white cover, which must hide the page at its own strength and not at
    // the page's opacity.
    ui_list_set_opacity(list, 1);
    lobbypage_restore_clip();
    if (view->white_overlay > 0)
        lobbypage_fill_rect(0, 0, d.page_width, 960, 0xFFFFFF,
                            (uint32_t)(view->white_overlay > 255 ? 255 : view->white_overlay));
    ui_list_set_clip(list, nullptr);
    if (over_game) lobbypage_frame_record = kept;
    // The two parts are rounded separately: at scale 1.125 they are 27 and 977, so the bottom is
    // 1004 pixels below the top.
    if (bottom) *bottom = (int32_t)(top + floor(s * 24 + 0.5) + floor(s * 868 + 0.5));
    // The view belongs to the caller, so the pointer is not kept past the draw.
    d.view = nullptr;
}

// ---- The frame of page 14.

void lobby_page_fill_view(LobbyPageView* v) {
    const MenuState& m = menu_state;
    const OnlineMenuState& o = online_menu;
    const LobbyUiState& u = lobby_ui;
    // Fields set only under a condition below, such as offer_fraction and searching_phase, rely on
    // this zero. panel_fade also starts at 0 here and is set by lobby_page_frame.
    memset(v, 0, sizeof *v);
    v->page_state = o.lobby_state;
    v->card = o.card;
    v->lobby = &lobby_ui_snapshot;
    v->items = o.items;
    v->item_count = o.item_count < 0                   ? 0
                    : o.item_count > ONLINE_CARD_ITEMS ? ONLINE_CARD_ITEMS
                                                       : o.item_count;
    int selected = m.selection;
    if (selected >= v->item_count) selected = v->item_count - 1;
    // An empty list makes the selection -1 above, and this turns it into 0, so check item_count
    // before using selected as an index.
    v->selected = selected < 0 ? 0 : selected;
    v->people_order = u.people_order;
    v->people_order_count = u.people_order_count;
    v->room_order = u.room_order;
    v->room_order_count = u.room_order_count;
    v->account_shown = u.display_name[0] ? u.display_name : u.login;
    v->join_password = u.join_password;
    v->subject = u.subject;
    // The room password belongs to the room page and to the create-room card over the home page.
    v->room_password =
        o.lobby_state == LOBBY_PAGE_ROOM || o.card == LOBBY_CARD_CREATE_ROOM ? u.room_password : "";
    v->typing = m.field_text != nullptr;
    v->cursor = o.field_cursor.cursor;
    // The cursor may stand on either side of the anchor: anchor 7 and cursor 3 give the selection
    // 3 to 7.
    v->selection_start =
        o.field_cursor.anchor < o.field_cursor.cursor ? o.field_cursor.anchor : o.field_cursor.cursor;
    v->selection_end =
        o.field_cursor.anchor < o.field_cursor.cursor ? o.field_cursor.cursor : o.field_cursor.anchor;
    // A message shows only on the page state it was set for and does not follow the player to
    // another page.
    v->message = u.message_page_state == o.lobby_state ? u.message : "";
    v->card_message = u.card_message;
    v->message_is_error = u.message_is_error;
    v->translate = menu_translate;
    v->japanese = menu_japanese();
    v->first_player = u.set_names[0];
    v->second_player = u.set_names[1];
    v->set_first_to = u.set_first_to;
    v->white_overlay = lobby_white_fade.overlay;
    v->input_delay = u.input_delay;
    v->login = o.card == LOBBY_CARD_ACCOUNT ? lobby_ui_snapshot.login : u.login;
    v->password = u.password;
    v->password_again = u.password_again;
    v->display_name = u.display_name;
    v->recovery_code = u.recovery_code;
    v->recovery_code_shown = lobby_ui_snapshot.recovery_code;
    v->automatic_sign_in = u.automatic_sign_in;
    // The lobby's deadlines are ticks of the lobby client's clock.
    const uint64_t now = lobby_clock_ms();
    v->renaming_allowed = lobby_ui_snapshot.rename_allowed_at <= now;
    // Compares by order: page states numbered below the home page show no restart countdown.
    v->restart_seconds = o.lobby_state >= LOBBY_PAGE_HOME ? lobby_restart_seconds() : 0;
    v->room_code = u.room_code;
    v->find_name = u.find_name;
    v->results_shown = u.results_shown;
    v->friends_only = u.friends_only;
    v->friends_tab = u.friends_tab;
    v->friend_order = u.friend_order;
    v->friend_order_count = u.friend_order_count;
    v->host = u.host;
    v->relation = u.relation;
    v->friend_request_name = u.friend_request_name;
    const LobbyOffer& offer = lobby_ui_snapshot.offer;
    const int offered = offer.state == LOBBY_OFFER_OFFERED || offer.state == LOBBY_OFFER_ANSWERED_YES;
    // Rounded up, so 4200 ms left shows 5 and the last millisecond still shows 1. Testing the
    // deadline first keeps the unsigned difference from wrapping.
    v->offer_seconds = offered && offer.deadline > now ? (int32_t)((offer.deadline - now + 999) / 1000) : 0;
    v->zoom = 1;
    v->tab = o.tab;
    v->room_settings_shown = u.room_settings_shown;
    v->not_friends_tab = !u.friends_tab;
    v->ready_offered = u.ready_offered;
    v->own_ready = u.own_ready;
    v->spectate_offered = u.spectate_offered;
    v->not_a_member = u.not_a_member;
    v->skip_offered = u.skip_offered;
    v->watch_offered = u.watch_offered;
    v->hold_progress = o.hold_progress;
    const int searching = o.lobby_state == LOBBY_PAGE_HOME && lobby_ui_snapshot.seeking;
    const int pulsing = searching || o.card == LOBBY_CARD_OFFER || o.card == LOBBY_CARD_SET_STARTING ||
                        o.lobby_state == LOBBY_PAGE_CONNECTING;
    v->pulse = pulsing ? menu_pulse_alpha() : 255;
    // The last test keeps the divisor above zero. First seen at 10000 with the deadline at 30000,
    // the clock at 15000 gives 0.75.
    if (offered && offer.deadline > now && offer.deadline > u.offer_first_seen)
        v->offer_fraction = (double)(offer.deadline - now) / (double)(offer.deadline - u.offer_first_seen);
    // Runs from 0 towards 1 every 1700 ms and starts over: 2550 ms after the start it is 0.5.
    if (searching && now >= u.search_started)
        v->searching_phase = (double)((now - u.search_started) % 1700) / 1700;
    v->new_room_settings = &u.new_room;
    v->key_cap = menu_draw_action_key;
    // The set-starting screen over a page a card has dimmed (the level it left, held while the
    // screen shows) leaves out its own dimming.
    v->set_start_undimmed =
        o.card == LOBBY_CARD_SET_STARTING && lobbypage_card_animation.dim > LOBBY_DIM_SHOWN;
}

// Hands out the one view that lobby_page_frame refills, so a kept pointer shows the newest frame's
// values.
const LobbyPageView* lobby_page_view(void) {
    return &g_view;
}

namespace {

// Leaving the room's page forgets the room's leaving mark and its typed password, wiped.
void leave_room_page_step(void) {
    const int state = online_menu.lobby_state;
    // True only in the first frame after the room page, because g_state_framed takes the new state
    // right below.
    if (g_state_framed == LOBBY_PAGE_ROOM && state != LOBBY_PAGE_ROOM) {
        lobby_actions.leaving_room = 0;
        lobby_wipe(lobby_ui.room_password, sizeof lobby_ui.room_password, "the room password field");
    }
    g_state_framed = state;
}

} // namespace

void lobby_page_frame(void) {
    MenuDrawState& d = menu_draw_state;
    // Comes before the view is filled, which takes over the item list and its count.
    lobby_build_card_items();
    leave_room_page_step();
    LobbyPageView* v = &g_view;
    lobby_page_fill_view(v);
    // Writes the limited selection back to the menu, so a list that has shrunk leaves no index
    // past its end. An empty list leaves the menu's selection alone.
    if (menu_state.page == MENU_PAGE_ONLINE && v->item_count > 0) menu_state.selection = v->selected;

    double x, y, w, h;
    menu_game_rect(&x, &y, &w, &h);
    int32_t hint_size, lettering;
    lobbypage_hint_sizes((int32_t)h, &hint_size, &lettering);
    ui_font(v->japanese ? 3 : 2, -lettering, 0); // the hints' lettering, made before they are measured
    KeyHint hints[MENU_HINTS];
    const int count = menu_online_key_hints(hints, MENU_HINTS);
    v->hints_width = count > 0 ? menu_hints_width(hints, count, hint_size) : 0;

    const int fading = lobby_white_fade.state != 0;
    // While the online page lies underneath, panel_fade keeps the 0 from the fill and the page is
    // drawn at full opacity.
    if (d.online_underneath)
        d.online_last_page = v->page_state;
    else
        v->panel_fade = 1 - menu_online_page_fade(v->page_state, fading);

    // In these two states the page itself is not drawn: the white rises or falls over what the
    // list already holds.
    if (lobby_white_fade.state == 1 || lobby_white_fade.state == 4) {
        const int a = lobby_white_fade.overlay;
        if (a > 0)
            ui_fill_rect(&d.list, x, y, x + w, y + h, ui_rgba(0xFFFFFF, (uint32_t)(a > 255 ? 255 : a)));
        g_animating = 0;
    } else if (v->card == LOBBY_CARD_REPLAYS) {
        // A player's replays: the REPLAYS page's list drawer in place of the page.
        ui_list_set_opacity(&d.list, 1 - lobbypage_clamp01(v->panel_fade));
        lobbypage_replays_card(&d.list, x, y, w, h, v);
        ui_list_set_opacity(&d.list, 1);
        const int a = v->white_overlay;
        if (a > 0)
            ui_fill_rect(&d.list, x, y, x + w, y + h, ui_rgba(0xFFFFFF, (uint32_t)(a > 255 ? 255 : a)));
        g_animating = 0;
    } else {
        lobbypage_draw(&d.list, x, y, w, h, v, nullptr);
    }
    // A waiting ghost starts only in a frame that lacked no letters. The slot and the panel share
    // one clock reading, and -1 then marks that none is waiting.
    if (d.online_pending_ghost >= 0 && d.list.missing_letters == 0) {
        MenuGhostSlot& g = d.ghosts[d.online_pending_ghost];
        g.active = 1;
        g.moment = menu_now_ms();
        d.online_panel_ms = g.moment;
        d.online_pending_ghost = -1;
    }
    // Only ever raised here, so a request made elsewhere in the menu is not lost.
    if (g_animating) d.animating = 1;
}

// ---- The white fade.

namespace {

int everybody_measured(const LobbyState* s) {
    const int count = s->people_count < 0                  ? 0
                      : s->people_count > LOBBY_PEOPLE_MAX ? LOBBY_PEOPLE_MAX
                                                           : s->people_count;
    for (int i = 0; i < count; ++i) {
        const LobbyPerson& p = s->people[i];
        // The own entry is passed over, so a list holding nobody else counts as measured.
        if (strcmp(p.name, s->own_name) == 0) continue;
        if (p.latency < 0) return 0;
    }
    return 1;
}

// Keeps the screen white while the lobby gets ready, counting from the moment full white was
// reached.
void hold_step(LobbyWhiteFade& f, uint64_t now) {
    const LobbyState* s = &lobby_ui_snapshot;
    const int page = online_menu.lobby_state;
    const uint64_t held = now - f.since;
    // Ends at once on page states up to LOBBY_PAGE_FORGOT_PASSWORD, which relies on their order,
    // or when the connection has ended; 3000 ms is the limit for everything else.
    int end = held >= 3000 || page <= LOBBY_PAGE_FORGOT_PASSWORD || s->connection == LOBBY_ENDED;
    // With people listed, the wait ends when each of the others has a latency, or at 1500 ms
    // without them. An empty list waits for the 3000 ms.
    if (!end && (page == LOBBY_PAGE_HOME || page == LOBBY_PAGE_ROOM) && s->people_count > 0)
        end = held >= 1500 || everybody_measured(s);
    if (end) {
        f.target = 0;
        f.state = 0;
    }
}

} // namespace

void lobby_page_fade_step(void) {
    LobbyWhiteFade& f = lobby_white_fade;
    const uint64_t now = menu_now_ms();
    const int step = f.step > 0 ? f.step : REST_STEP;
    if (f.overlay != f.target) {
        const int gap = f.target - f.overlay;
        // A gap smaller than the step goes straight to the target, so the overlay cannot overshoot
        // and swing around it.
        f.overlay = (gap < 0 ? -gap : gap) < step ? f.target : f.overlay + (gap < 0 ? -step : step);
        menu_state.redraw = 1;
    } else if (f.state == 0) {
        // Reset only once the overlay has arrived, so the fade after the hold still runs at the 5
        // that lobby_page_enter set.
        f.step = REST_STEP;
    }
    switch (f.state) {
    case 1:
        // Waits for full white, so the hold and the new music begin behind the cover.
        if (f.overlay >= 255) {
            f.state = 2;
            f.since = now;
            menu_play_random_music();
        }
        break;
    case 2:
        hold_step(f, now);
        break;
    case 3:
        if (f.overlay >= 255) {
            f.state = 4;
            f.target = 0;
            // A waiting training match closes the pages here and drops the white at once, skipping
            // state 4. Otherwise the lobby is disconnected under the white, which then fades out.
            if (training_match_state.waiting) {
                if (menu_game_hooks.enter_training) menu_game_hooks.enter_training(1);
                lobby_close_pages();
                f.state = 0;
                f.overlay = 0;
                log_line("online: matchmaking: training entered from the lobby");
            } else {
                menu_lobby_disconnect();
                if (menu_game_hooks.music_play) menu_game_hooks.music_play(29);
            }
        }
        break;
    case 4:
        // The pages stay open until the white has gone, since lobby_page_frame draws it.
        if (f.overlay <= 0) {
            lobby_close_pages();
            f.state = 0;
        }
        break;
    default:
        break;
    }
}

void lobby_page_enter(void) {
    nat_firewall_check_start();
    lobby_page_open();
    LobbyWhiteFade& f = lobby_white_fade;
    f.state = 1;
    f.overlay = 0;
    f.target = 255;
    // Steps of 5 reach 255 in 51 calls.
    f.step = 5;
}

// Starts at full white and runs down. State and step are left alone, so the speed is whatever step
// was last set.
void lobby_page_fade_in(void) {
    lobby_white_fade.overlay = 255;
    lobby_white_fade.target = 0;
    menu_state.redraw = 1;
}

void lobby_page_leave(void) {
    menu_play_sound(MENU_SOUND_BACK);
    menu_state.field_text = nullptr;
    LobbyWhiteFade& f = lobby_white_fade;
    // The overlay is not reset, so leaving during a fade goes on from the level already shown.
    f.state = 3;
    f.target = 255;
    f.step = 5;
}

int lobby_page_is_open(void) {
    return menu_is_open() && online_menu.page_open;
}

int lobby_page_is_white(void) {
    return lobby_page_is_open() && lobby_white_fade.overlay >= 255;
}

void lobby_pages_reset_for_tests(void) {
    // Back to the starting values, so the next frame counts as a change of page state.
    lobbypage_frame_record = LobbyFrameRecord{-1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
    lobby_white_fade = LobbyWhiteFade{0, 0, 0, REST_STEP, 0};
    g_animating = 0;
    g_next_mask = 0;
    g_state_framed = -1;
    lobbypage_widgets_reset_for_tests();
    lobbypage_cards_reset_for_tests();
    lobbypage_home_reset_for_tests();
    lobbypage_drawing_frozen = 0;
    lobbypage_slide_rows = 0;
}
