// The frame loop's online glue: into a set the players met for, out of it when it is over.
#include "shell/online_glue.h"

#include <string.h>

#include "draw/paint.h"
#include "draw/text.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow.h"
#include "game/flow/scene.h"
#include "game/flow/screens.h"
#include "lobby_pages/lobby_pages.h"
#include "menus/menu.h"
#include "menus/menu_main.h"
#include "online/lobby.h"
#include "lobby_pages/lobby_page.h"
#include "online/netset.h"
#include "replays/replay.h"
#include "game/training/training.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/match.h"
#include "runtime/state.h"
#include "shell/host.h"
#include "base/log.h"
#include "shell/loop.h"
#include "shell/loop_internal.h"
#include "base/run_words.h"
#include "sound/gsnd.h"
#include "sound/snd.h"

OnlineGlue app_online_glue;

enum {
    SETTINGS_SIZE = 132,
    ENTRY_WAIT_PASSES = 300, // a set met while the menu stays open is entered after these
    LOST_PANEL_FRAMES = 43,
};
static_assert(sizeof(OnlineGlue::settings) == SETTINGS_SIZE, "the Settings record is kept whole");

void app_online_request_reset(void) {
    app_online_glue.reset_requested = 1;
}

// The console clock's base goes in through its state part, which takes a non-zero base as
// the one in force.
static void set_console_clock_base(uint64_t base) {
    uint8_t bytes[sizeof base];
    memcpy(bytes, &base, sizeof base);
    StateBuffer buffer = {bytes, sizeof bytes, sizeof bytes, 0};
    StateStream stream = state_stream_for_buffer(&buffer, 0);
    host_state_clock_base(&stream);
}

static void enter_set(OnlineGlue& g) {
    g.entry_pending = 0;
    g.ready_count = 0;
    const int kind = netset_game_type();
    memcpy(g.settings, gmem_settings(), SETTINGS_SIZE);
    g.settings_saved = 1;
    flow_reset_settings();
    training_settings_init();
    // Both players' programs make the same record from the set's shared count.
    static VersusStart start;
    const int arcade = netset_arcade_select();
    flow_versus_start_new(&start, kind == 1 ? 2 : kind == 2 ? 1 : 0, arcade, netset_random_start());
    char names[2][16];
    netset_names(names[0], names[1], &g.first_to);
    flow_versus_start_apply(&start);
    memcpy(g.entry_random, start.random, sizeof g.entry_random);
    // What the title leaves in game memory depends on how long each program showed it: the
    // blinking prompt's count and the glyph cache's bank and slots. Both are set as a screen's
    // set-up sets them, so that both players' game memory is the same from the set's first frame.
    flow_attract_prompt_reset();
    text_glyph_cache_reset(3);
    // The score digits keep what the last ranking or win screen shown wrote: the attract's
    // rankings on one side only, or a last set's win screen that one side ran past the frames
    // both confirmed.
    ranking_digits_clear();
    // The match frames count every selection frame too: as a set closes each side has run a few
    // frames past those both confirmed, and the attract's fights count theirs. The count starts
    // again as a fight's start starts it.
    game_state()->match_frames = 0;
    // A set left during a fight leaves what each side's last frames made on its own guesses of
    // the other's buttons: the fighters' colour effects (their frame count and kinds) and the
    // pads' attack button bits. Both are cleared, as a round's set-up clears the colour effects
    // and a frame with no attack button held leaves the bits.
    matchobj_colour_reset();
    for (int pad = 0; pad < 2; pad++)
        pad_clear_button_bits(pad);
    netset_apply_kept_team();
    set_console_clock_base(ONLINE_CLOCK_BASE);
    snd_stop_game_sounds();
    log_line("online: the set entered (%s, %s select)",
             kind == 1   ? "3 on 3"
             : kind == 2 ? "single"
                         : "ratio",
             arcade ? "arcade" : "quick");
}

void app_online_first_frame(void) {
    if (!app_online_glue.settings_saved) return; // no set entered here (a watched set)
    memcpy(gmem_random_state(), app_online_glue.entry_random, sizeof app_online_glue.entry_random);
}

static void leave_set(OnlineGlue& g) {
    const int left = netset_was_left(), lost = netset_count_ran_out(), by_request = netset_left_room();
    replay_set_end(1); // the set is over when the glue leaves it
    netset_reset_counters();
    g.first_to = 0;
    app_end_unseen();
    if (g.settings_saved) memcpy(gmem_settings(), g.settings, SETTINGS_SIZE);
    g.settings_saved = 0;
    flow_enter_menu();
    snd_stop_game_sounds();
    if (by_request) return;
    netset_clear_count_ran_out();
    lobby_page_open();
    lobby_page_hold_ready();
    menu_play_random_music();
    if (!((left || lost) && netset_panels_open())) lobby_page_fade_in();
}

// A set lost to the waiting dialog closes the game's panels first; 1 while they close.
static int lost_set_panels(OnlineGlue& g, int* s) {
    if (*s == 2 && netset_count_ran_out() && !g.lost) {
        g.lost = 1;
        g.lost_frame = app_loop_frames();
        paint_set_panel_mode(1);
        scene_start_fade(0, 40, 6);
        gsnd_music_fade_out(32);
        gsnd_stop_all_kind3();
        log_line("frame %u: online: the set lost to the waiting dialog's count: the panels closing",
                 (unsigned)app_loop_frames());
        *s = 0;
    }
    if (!g.lost) return 0;
    if (app_panels_closing() || app_loop_frames() < g.lost_frame + LOST_PANEL_FRAMES) {
        *s = 0;
        return 1;
    }
    g.lost = 0;
    netset_panels_capture();
    log_line("frame %u: online: the panels closed: back to the room", (unsigned)app_loop_frames());
    *s = 2;
    return 0;
}

void app_online_step(void) {
    OnlineGlue& g = app_online_glue;
    int s = netset_update();
    lost_set_panels(g, &s);
    if (s == 2 && !netset_left_room() && !netset_was_left() && !netset_count_ran_out()) {
        netset_fade_start();
        s = 0;
    }
    if (netset_fade_step()) s = 2;
    if (s == 1) g.entry_pending = 1;
    if (g.entry_pending) {
        g.ready_count = lobby_page_is_white() ? g.ready_count + 1 : 0;
        const int menu_open = menu_is_open();
        if (g.ready_count >= 2 || !menu_open || g.entry_pending > ENTRY_WAIT_PASSES)
            enter_set(g);
        else
            g.entry_pending++;
    } else if (s == 2) {
        leave_set(g);
    }
    netset_panels_step();
    if (g.reset_requested && netset_state() == 0) {
        g.reset_requested = 0;
        app_loop.soft_reset_request = 1;
    }
    if (netset_state() == NETSET_MET && !g.entry_pending) {
        netset_start_session();
        if (netset_state() == NETSET_RUNNING) {
            char names[2][16];
            int32_t shown_first_to = 0;
            netset_names(names[0], names[1], &shown_first_to);
            names[0][15] = names[1][15] = 0;
            replay_set_begin(names[0], names[1]);
            replay_on_match_entry(0); // the set's first match entry, made at once
        }
    }
}
