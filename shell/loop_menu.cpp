// The frame loop's menu steps: the menu's turn and its actions, the sound hold under the
// menu, the menu's opening and closing, the report card and the menu's layer.
#include "shell/loop.h"
#include "shell/loop_internal.h"

#include "draw/paint.h"
#include "game/flow/flow.h"
#include "game/flow/scene.h"
#include "game/flow/screens.h"
#include "lobby_pages/lobby_pages.h"
#include "menus/menu.h"
#include "menus/menu_main.h"
#include "lobby_pages/lobby_page.h"
#include "online/netset.h"
#include "replays/replay.h"
#include "runtime/files.h"
#include "runtime/game.h"
#include "shell/app_language.h"
#include "base/cfg.h"
#include "base/log.h"
#include "shell/online_glue.h"
#include "shell/pacing.h"
#include "shell/port_buttons.h"
#include "base/run_words.h"
#include "shell/window.h"
#include "sound/snd.h"
#include "textures/tex.h"
#include "hud/hud.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"

void app_set_game_language(int english) {
    language_english = english ? 1 : 0;
    app_reapply_language();
}

void app_show_menu_layer(void) {
    int32_t w = 0, h = 0;
    paint_window_size(&w, &h);
    paint_set_window_layer(menu_draw_frame(w, h), menu_needs_drawing());
}

int app_panels_closing(void) {
    int kind = 0, steps = 0;
    return flow_panel_transition(&kind, &steps) && kind == 6 && steps < 2;
}

static int panels_in_kind_5(void) {
    int kind = 0, steps = 0;
    return flow_panel_transition(&kind, &steps) && kind == 5;
}

static void switch_language(void) {
    ui_letters_frame_begin(0);
    port_settings.english = port_settings.japanese ? 0 : 1;
    app_set_game_language(port_settings.english);
    game_reload_demo_messages();
    scene_quote_language_refresh();
    menu_main_prepare();
    log_line("language: %s, while the game runs", port_settings.english ? "English" : "Japanese");
    loop_memory.defer_glyphs_after_list = 1;
}

static void display_settings_changed(void) {
    tex_switch_replacements(port_settings.hd_pictures);
    app_fit_client_size(loop_memory.window);
    paint_set_integer_scaling(port_settings.integer_scaling);
    paint_set_picture_height(port_settings.picture_height);
    app_refresh_rate(loop_memory.window);
    paint_repaint();
}

// The menu's action bits, in the order they are carried out.
static void carry_out(uint32_t actions) {
    if (actions & MENU_RESULT_QUIT) app_end_run("menu: Quit chosen: the run ends");
    if (actions & MENU_RESULT_LANGUAGE) switch_language();
    if (actions & MENU_RESULT_REPLAY_LIST) {
        if (panels_in_kind_5())
            replay_watch.leave_pending = 1;
        else
            replay_view_leave();
    }
    if (actions & MENU_RESULT_TAKEOVER_P1) app_takeover_begin(0);
    if (actions & MENU_RESULT_TAKEOVER_P2) app_takeover_begin(1);
    if (actions & MENU_RESULT_BACK_TO_REPLAY) replay_takeover_back();
    if (actions & MENU_RESULT_MAIN_MENU) {
        flow_enter_menu();
        snd_stop_game_sounds();
        lobby_page_open();
        menu_play_random_music();
        lobby_page_fade_in();
    }
    if (actions & MENU_RESULT_TO_TITLE) {
        if (netset_state() != 0)
            app_online_request_reset();
        else
            app_loop.soft_reset_request = 1;
    }
    if (actions & MENU_RESULT_SAVE_STATE) app_window.save_slot_request = menu_state_slot() + 1;
    if (actions & MENU_RESULT_LOAD_STATE) app_window.load_slot_request = menu_state_slot() + 1;
    if (actions & MENU_RESULT_SOUND)
        snd_set_volumes(port_settings.music, port_settings.sound_effects, port_settings.mono);
    if (actions & MENU_RESULT_DISPLAY) display_settings_changed();
}

// The menu's list drawn as layer 0, timed.
static void draw_menu_list(LoopPass& p) {
    const int64_t before = app_counter();
    app_show_menu_layer();
    if (loop_memory.defer_glyphs_after_list) {
        loop_memory.defer_glyphs_after_list = 0;
        ui_letters_frame_begin(1);
    }
    const double ms = app_ms(app_counter() - before, p.f);
    if (ms > 2.0) {
        if (app_slow_line_allowed()) log_line("menu: its list made in %.1f ms", ms);
        ui_log_letters("the menu's list");
    }
}

// The replay viewer takes a button as pressed when it was not held the pass before. As the
// menu closes every button counts as held, so that one still down (Back closes the menu and
// is the viewer's leave button too) is taken only once it was released and pressed again.
static void tell_viewer_menu_closed(void) {
    replay_watch.previous_buttons = ~0u;
}

void app_step_menu(LoopPass& p) {
    p.menu_open = menu_is_open();
    p.game_runs = p.menu_open && menu_owns_screen();
    const uint32_t generation = ui_generation();
    if (generation != loop_memory.generation) {
        loop_memory.generation = generation;
        if (p.menu_open && game_started()) {
            if (!p.game_runs) hud_run_frame(app_window_picture_height());
            menu_main_frame();
        }
    }
    uint32_t actions = 0;
    if (p.menu_open) {
        if (p.in_front || menu_background_countdown() > 0) actions = menu_update();
        report_card_frame(p.in_front);
        if (!p.in_front) actions |= (uint32_t)menu_inactive_step();
        if (app_loop.fight_frozen) {
            // The freeze ends with the menu; the sounds it held go on with it.
            app_loop.fight_frozen = 0;
            snd_set_game_frozen(replay_watch.running_unseen);
        }
        carry_out(actions);
    }
    if (!replay_watch.running_unseen && (p.menu_open || netset_state() != NETSET_RUNNING)) draw_menu_list(p);
    // The menu closes itself after its leaving fade, and at once on a state load or at the end
    // of the wait for the game's option screen.
    if (actions & (MENU_RESULT_FADED | MENU_RESULT_CLOSED)) {
        p.menu_open = menu_is_open();
        // The pass goes on to the viewer's buttons before the closing's own step.
        if (!p.menu_open) tell_viewer_menu_closed();
    }
    if (!p.menu_open) {
        const int card_open = report_card_is_open();
        const int visible = menu_needs_drawing();
        if (card_open || card_open != loop_memory.card_open_last) {
            report_card_frame(p.in_front);
            app_show_menu_layer();
        } else if (visible || visible != loop_memory.visible_last) {
            app_show_menu_layer();
        }
        loop_memory.card_open_last = card_open;
        loop_memory.visible_last = visible;
    }
    if (p.menu_open && !p.game_runs) {
        if (hud_online_overlay_open() && netset_state() != 0) app_online_step();
        p.under_menu = 1;
    }
}

void app_step_sound_hold(LoopPass&) {
    const int hold = menu_is_open() && !menu_owns_screen() && !hud_online_overlay_open();
    if (hold == loop_memory.sound_hold) return;
    loop_memory.sound_hold = hold;
    snd_hold_game_sounds(hold);
    log_line("sound: the game's music and sounds %s",
             hold ? "wait (the menu over a game held still)" : "go on");
}

void app_step_menu_change(LoopPass&) {
    const int open = menu_is_open();
    if (open == loop_memory.menu_open_last) return;
    loop_memory.menu_open_last = open;
    if (open) {
        replay_keep_menu_before();
        menu_play_opening_sound();
        return;
    }
    if (app_loop.soft_reset_request || app_window.load_slot_request)
        replay_drop_recording("a state loaded or the game reset from the menu");
    else
        replay_note_menu_changes();
    if (!report_card_is_open()) {
        if (netset_state() == NETSET_RUNNING)
            loop_memory.remembered_frame = app_loop_frames() + 1;
        else if (!menu_needs_drawing())
            paint_set_window_layer(nullptr, 0);
    }
    loop_memory.masks_raise = 1;
    tell_viewer_menu_closed();
}

void app_step_report_card(LoopPass&) {
    if (!app_window.report_card_request) return;
    app_window.report_card_request = 0;
    app_open_report_card();
}

void app_step_layer_forget(LoopPass&) {
    if (!loop_memory.remembered_frame) return;
    const int open = menu_is_open();
    if (!open && app_loop_frames() + 1 == loop_memory.remembered_frame) return;
    if (!open && !report_card_is_open()) paint_set_window_layer(nullptr, 0);
    loop_memory.remembered_frame = 0;
}
