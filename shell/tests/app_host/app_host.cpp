// The game program's start-up and loop for the start-up tests. The start check and the
// housekeeping are the program's own; the stand-ins of the later subsystems answer as
// "app_host.txt" in the working folder says (one "key = value" a line):
//   language = N        the language question's answer (negative: its window closed)
//   first_start = 1     the first-start import finished
//   mode = A.B.C        the game's first three mode bytes, set on every game frame
//   quit_after = N      the window is closed after N game frames
//   no_renderer = 1     the renderer cannot start on the window
//   training = 1        a training fight runs (play mode 3, mode byte 3 2, phase 4)
//   players = N         the game's players-in bits, set on every game frame with play mode 0
//                       (with mode 2: save states are allowed)
//   key = P VK [open]   at loop pass P the key VK goes down (a scan code through the system's
//                       input), and up 3 passes later; "open": it stays down until the port's
//                       menu is open (the key that opens it)
//   shot = P NAME       at loop pass P the window is read back: NAME.png (RGB) and, for the
//                       test's probes, NAME.txt with the menu's layout in window pixels, the
//                       game's frame count and the texts of the replay bar's last drawing ("bar
//                       text ..." lines)
//   close_at = P        the window is closed at loop pass P
//   hud = 1             the training records the HUD's panels read are filled (frames, attack
//                       data, inputs, the dummy recording), and shots' NAME.txt also give the
//                       HUD's slots: "slot N shown x y w h" in window pixels, and the X
//                       screen's copy of the window's client area is kept as NAME_screen.rgb
//   replays_page = P    at loop pass P the game's menu asks for the REPLAYS page
//   watch = P FILE      the game folder "disc" holds the start-up files from the start (as the
//                       game of the loop's recorded replays does: shell/tests/loop_replay_files.h),
//                       at loop pass P the replays' scripted match game is put in place on it and
//                       FILE is chosen on the REPLAYS page to watch
// Every stand-in's call and every fatal message (its line ends shown as '|') go to
// "trace.txt" there, one a line.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <math.h>
#include <string>
#include <vector>

#include "runtime/runtime_hooks.h"
#include "draw/renderer.h"
#include "menus/menu_draw.h"
#include "menus/menu_list.h"
#include "menus/menu_state.h"
#include "replays/replay.h"
#include "replays/page/replay_bar.h"
#include "replays/page/replay_page.h"
#include "replays/replay_watch.h"
#include "game/training/training.h"
#include "base/tests/test_files.h"
#include "replays/tests/scripted_match.h"
#include "game/testkit/kit.h"
#include <string>
#include "shell/tests/test_png.h"
#include "hud/hud.h"
#include "ui/ui_list.h"
#include "menus/report_card.h"
#include "runtime/game.h"
#include "runtime/gmem_places.h"
#include "runtime/records.h"
#include "setup/setup.h"
#include "shell/app.h"
#include "base/cfg.h"
#include "shell/input.h"
#include "shell/window.h"

static FILE* g_trace;
static int g_mode_set;
static int g_players = -1;
static uint8_t g_mode[3];
static int g_quit_after;
static int g_frames;

static void game_task(void);
static void trace(const char* call);

// The first start's windows, answering as the scenario says. They are defined here, so the
// linker takes these in place of the windows of the installation library (whose objects
// holding them are then never linked into this program).
static int g_language_answer = 1;
static int g_first_start_answer = 0;

int setup_ask_language(void) {
    trace("setup_ask_language");
    return g_language_answer;
}

int setup_first_start(const char*, int) {
    trace("setup_first_start");
    return g_first_start_answer;
}

int setup_offer_shortcut(int) {
    trace("setup_offer_shortcut");
    return 1;
}

static int g_hud;
static int g_training; // a training fight: play mode 3, mode byte 3 and phase 4 set every frame

// The port's pages' calls, written to trace.txt. The start-up connects the layers after
// WinMain, so each call also puts the scenario's frames in place of the attract task again.
static void trace(const char* call) {
    runtime_hooks.flow_attract = game_task;
    // A training fight is the scenario's own frames too: the game's task would leave its phase.
    if (g_training) runtime_hooks.flow_game_task = game_task;
    if (!g_trace) return;
    fprintf(g_trace, "%s\n", call);
    fflush(g_trace);
}

// What the scenario does at loop passes.
struct PassEvent {
    int pass;
    int kind; // 0 key down, 1 key up, 2 shot, 3 close, 4 the REPLAYS page asked for, 5 watch
    int vk;
    int until_open; // a key down: the passes wait for the menu to be open
    char name[32];
};
static std::vector<PassEvent> g_events;
static int g_passes;
// The keys sent and not yet taken by the program (see pass_step).
static std::vector<PassEvent> g_sent;

// A key through the system's input, as a scan code (arrows with the E0 prefix).
static void send_key(int vk, int up) {
    // The system hands keys to the front window: another test's window may have taken the front.
    if (app_window.window && GetForegroundWindow() != app_window.window)
        SetForegroundWindow(app_window.window);
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = (WORD)MapVirtualKeyA((UINT)vk, MAPVK_VK_TO_VSC);
    input.ki.dwFlags = KEYEVENTF_SCANCODE | (up ? KEYEVENTF_KEYUP : 0);
    if (vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT)
        input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    SendInput(1, &input, sizeof input);
}

// The texts the replay bar drew this pass so far, and those of its last whole drawing (a pass
// draws the bar once at most).
static std::vector<std::string> g_bar_texts, g_bar_texts_shown;
static void bar_text(const char* utf8) {
    g_bar_texts.push_back(utf8);
}

// The window as read back (blue first) written as an RGB PNG, and the open menu's layout.
static void take_shot(const char* name) {
    int32_t w = 0, h = 0;
    uint32_t* pixels = paint_read_window(&w, &h);
    if (!pixels) {
        trace("shot: no picture");
        return;
    }
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < size_t(w) * h; i++) {
        rgb[i * 3] = uint8_t(pixels[i] >> 16);
        rgb[i * 3 + 1] = uint8_t(pixels[i] >> 8);
        rgb[i * 3 + 2] = uint8_t(pixels[i]);
    }
    free(pixels);
    char path[64];
    snprintf(path, sizeof path, "%s.png", name);
    test_png::write(path, rgb.data(), uint32_t(w), uint32_t(h), 3);
    snprintf(path, sizeof path, "%s.txt", name);
    FILE* probes = fopen(path, "w");
    if (!probes) return;
    double x, y, gw, gh;
    menu_game_rect(&x, &y, &gw, &gh);
    menu_build_items();
    MenuListLayout L;
    menu_list_layout(&L, x, y, gw, gh);
    const UiCanvas& c = L.canvas;
    auto px = [&](double v) { return c.origin_x + c.scale * v; };
    auto py = [&](double v) { return c.origin_y + c.scale * v; };
    double row = L.first_row_y;
    for (int i = 0; i <= menu_state.selection && i < menu_state.item_count; i++) {
        if (menu_state.items[i].gap_before) row += 10;
        if (i < menu_state.selection) row += 44;
    }
    fprintf(probes, "window %d %d\n", w, h);
    fprintf(probes, "picture %.0f %.0f %.0f %.0f\n", x, y, gw, gh);
    fprintf(probes, "panel %.1f %.1f %.1f %.1f\n", px(L.panel_x), py(L.panel_y), px(L.panel_x + L.width),
            py(L.panel_y + L.height));
    fprintf(probes, "title %.1f %.1f %.1f %.1f\n", px(L.panel_x + 24), py(L.panel_y + 14),
            px(L.panel_x + L.width - 24), py(L.panel_y + 50));
    fprintf(probes, "row %.1f %.1f %.1f %.1f\n", px(L.panel_x + 16), py(row), px(L.panel_x + L.width - 16),
            py(row + 36));
    fprintf(probes, "gem %.1f %.1f\n", px(L.panel_x + 15), py(row + 19));
    for (int n : {1, 2, 3, 4, 14, 17, 18}) {
        int32_t sx = 0, sy = 0, sw = 0, sh = 0;
        const int shown =
            paint_overlay_layer(OVERLAY_PLACED_FIRST + uint32_t(n), &sx, &sy, &sw, &sh) != nullptr;
        if (g_hud) fprintf(probes, "slot %d %d %d %d %d %d\n", n, shown, sx, sy, sw, sh);
    }
    if (g_hud) {
        // The X screen's copy of the client area, as a player sees it. The driver puts a
        // presented picture on the X screen from its own thread, so under load the window can
        // still be black for a moment: take the copy again (for up to 5 s) until it shows
        // anything at all.
        POINT origin = {0, 0};
        ClientToScreen(app_window.window, &origin);
        char folder[MAX_PATH];
        GetCurrentDirectoryA(sizeof folder, folder);
        const std::string part = test_files::unix_path(std::string(folder) + "\\" + name + "_screen.part");
        char command[1024];
        snprintf(
            command, sizeof command,
            "for i in $(seq 50); do xwd -root -silent | convert xwd:- -crop %dx%d+%ld+%ld +repage -depth 8 "
            "rgb:- > '%s' || exit 1; [ $(tr -d '\\000' < '%s' | head -c 1 | wc -c) = 1 ] && break; "
            "sleep 0.1; done; mv '%s' '%s.rgb'",
            w, h, origin.x, origin.y, part.c_str(), part.c_str(), part.c_str(),
            part.substr(0, part.size() - 5).c_str());
        if (part.empty() || test_files::run_unix(command, folder, 30000) != 0) trace("shot: no screenshot");
    }
    fprintf(probes, "game frames %llu\n", (unsigned long long)game_frame_count());
    fprintf(probes, "page %d selection %d japanese %d open %d\n", (int)menu_state.page,
            (int)menu_state.selection, (int)port_settings.japanese, (int)menu_state.open);
    const ReplayPageState& r = replay_page;
    fprintf(probes, "replays open %d tab %d count %d card %d delete %d fade %d\n", (int)r.open,
            (int)r.list_kind, (int)r.count, (int)r.card_open, (int)r.delete_card, (int)r.transition);
    int32_t gx = 0, gy = 0, gw2 = 0, gh2 = 0;
    paint_game_picture_rect(&gx, &gy, &gw2, &gh2);
    fprintf(probes, "game picture %d %d %d %d\n", gx, gy, gw2, gh2);
    const ReplayWatch& v = replay_watch;
    fprintf(probes, "viewer watching %d playback %d paused %d frame %u seek %u overlays %d differing %d\n",
            (int)v.watching, (int)v.playback, (int)v.paused, replay_playback_frame(), v.seek_target,
            (int)v.overlays, replay_first_differing_round());
    for (const std::string& t : g_bar_texts_shown)
        fprintf(probes, "bar text %s\n", t.c_str());
    fclose(probes);
}

// The game folder "disc" of a scenario that watches a replay, its start-up files in place
// before the game boots.
static KitDisc* watch_disc(void) {
    static KitDisc* disc;
    if (!disc) {
        char folder[MAX_PATH];
        GetCurrentDirectoryA(sizeof folder, folder);
        disc = new KitDisc(std::string(folder) + "\\disc");
        disc->put_start_up_files();
    }
    return disc;
}

// The scripted match game on the game folder, and the file chosen to watch from the title.
static void watch(const char* file) {
    KitDisc* disc = watch_disc();
    scripted_plan = scripted_default_plan();
    scripted_install(*disc);
    memset(game_state()->mode, 0, 4);
    game_state()->mode[0] = 3;
    snprintf(replay_page.chosen, sizeof replay_page.chosen, "%s", file);
    trace("watch");
}
// The menu as shown has settled: every letter of its list is in the sheet and nothing of it
// moves (fades, the highlight, ghosts), for three passes in a row, so that the window read back
// shows it whole however slowly the machine ran the passes before.
static int menu_settled(void) {
    static int still;
    const MenuDrawState& d = menu_draw_state;
    const int now = !menu_state.open || (d.list.missing_letters == 0 && !d.animating && !menu_state.redraw);
    still = now ? still + 1 : 0;
    return still >= 3;
}

// With the HUD's records filled: every shown HUD slot's list can be drawn as it stands (whole,
// of the sheet's current generation), for three passes in a row.
static int hud_settled(void) {
    static int still;
    int now = 1;
    for (int n : {1, 2, 3, 4, 14, 17}) {
        int32_t x, y, w, h;
        const UiDrawList* shown = paint_overlay_layer(OVERLAY_PLACED_FIRST + uint32_t(n), &x, &y, &w, &h);
        if (!shown || ui_list_to_draw(shown) != shown) now = 0;
    }
    still = now ? still + 1 : 0;
    return !g_hud || still >= 3;
}

// A key sent counts as taken once the program's keyboard holds it (down) or has let it go (up):
// the system hands keys over late when the machine is busy, and the passes must not run past
// them (two presses of a key would run into one). A key that opens the menu is taken once the
// menu is open: the game's frames read the controls as they were held at the frame's moment,
// and while the loop catches up after a slow stretch its passes run faster than the clock, so
// that a key held for a few passes can come and go between two frames' moments unread.
static int taken(const PassEvent& e) {
    if ((input_key_held(e.vk) != 0) != (e.kind == 0)) return 0;
    return !e.until_open || menu_state.open;
}

// Once a loop pass (the HUD's pass step): the scenario's keys, shots and close. A shot waits
// (at most 600 passes) until the menu has settled, and the scenario's passes wait with it; so
// they do for the keys sent until the program took them.
static void pass_step(const char* call) {
    trace(call);
    if (strcmp(call, "hud_pass_step") != 0) return;
    if (!g_bar_texts.empty()) {
        g_bar_texts_shown.swap(g_bar_texts);
        g_bar_texts.clear();
    }
    static int waited;
    const int menu_still = menu_settled(), hud_still = hud_settled();
    const int settled = menu_still && hud_still;
    for (const PassEvent& e : g_sent) {
        if (taken(e) || waited >= 600) continue;
        waited++;
        return;
    }
    g_sent.clear();
    for (const PassEvent& e : g_events) {
        if (e.pass != g_passes + 1 || e.kind != 2 || settled || waited >= 600) continue;
        waited++;
        return;
    }
    waited = 0;
    g_passes++;
    for (const PassEvent& e : g_events) {
        if (e.pass != g_passes) continue;
        if (e.kind == 0 || e.kind == 1) {
            send_key(e.vk, e.kind);
            g_sent.push_back(e);
        }
        if (e.kind == 2) take_shot(e.name);
        if (e.kind == 3) PostMessageA(app_window.window, WM_CLOSE, 0, 0);
        if (e.kind == 4) replays_page_requested = 1;
        if (e.kind == 5) watch(e.name);
    }
}

static void fatal(void*, const char* text) {
    if (!g_trace) return;
    fputs("fatal: ", g_trace);
    for (const char* p = text; *p; p++)
        fputc(*p == '\n' ? '|' : *p, g_trace);
    fputc('\n', g_trace);
    fflush(g_trace);
}

// The HUD's training records: a frame ring of startup, active and recovery runs, both sides'
// attack data, two inputs a side, and the dummy recording for 90 frames.
static void fill_hud_records(void) {
    // The records are the training's own (read-only to the HUD): the host writes them as a
    // gathered fight would have.
    TrainingFrameRing& ring = *const_cast<TrainingFrameRing*>(training_frame_ring());
    ring.version = 1;
    ring.count = 30;
    for (int i = 0; i < 30; i++)
        ring.rows[0][i] = {uint8_t(i < 10 ? 2 : i < 20 ? 3 : 4), 0, 0, 0};
    for (int32_t& f : ring.figures)
        f = TRAINING_NO_FIGURE;
    *const_cast<TrainingAttackData*>(training_attack_data(0)) = {1, 12, 80, 30, 3, 45, 15, 60, 1, 1, 1};
    for (int side = 0; side < 2; side++) {
        TrainingInputLog& log = *const_cast<TrainingInputLog*>(training_input_log(side));
        log.version = 1;
        log.count = 2;
        log.entries[0] = {0x100 | 0x8, 12, 12, 0, 0};
        log.entries[1] = {0, 40, 40, 0, 0};
    }
}

static void game_task(void) {
    g_frames++;
    if (g_mode_set) memcpy(game_state()->mode, g_mode, sizeof g_mode);
    if (g_players >= 0) {
        game_state()->players_in = uint8_t(g_players);
        game_state()->play_mode = 0;
    }
    if (g_training) {
        game_state()->mode[3] = 2;
        game_state()->phase[0] = 4;
        game_state()->play_mode = 3;
        game_state()->chosen_by = 1;
    }
    if (g_hud) {
        uint8_t* training = gmem_training();
        training[2] = 5; // the dummy records, phase 1
        training[24] = 1;
        training[30] = 90;
        training[31] = 0;
    }
    if (g_quit_after && g_frames == g_quit_after) PostMessageA(app_window.window, WM_CLOSE, 0, 0);
}

static int cannot_start(void*) {
    return 0;
}
static const RendererOps NO_RENDERER = {"Vulkan", cannot_start, nullptr, nullptr, nullptr, nullptr,
                                        nullptr,  nullptr,      nullptr, nullptr, nullptr, nullptr,
                                        nullptr,  nullptr,      nullptr, nullptr};

static void read_scenario(void) {
    FILE* file = fopen("app_host.txt", "r");
    if (!file) return;
    char line[200];
    while (fgets(line, sizeof line, file)) {
        char key[64];
        int a = 0, b = 0, c = 0;
        PassEvent event = {};
        char until[8] = "";
        if (sscanf(line, " key = %d %d %7s", &event.pass, &event.vk, until) >= 2) {
            event.until_open = strcmp(until, "open") == 0;
            g_events.push_back(event);
            event.until_open = 0;
            event.pass += 3;
            event.kind = 1;
            g_events.push_back(event);
            continue;
        }
        if (sscanf(line, " shot = %d %31s", &event.pass, event.name) == 2) {
            event.kind = 2;
            g_events.push_back(event);
            continue;
        }
        if (sscanf(line, " close_at = %d", &event.pass) == 1) {
            event.kind = 3;
            g_events.push_back(event);
            continue;
        }
        if (sscanf(line, " watch = %d %31s", &event.pass, event.name) == 2) {
            event.kind = 5;
            watch_disc();
            g_events.push_back(event);
            continue;
        }
        if (sscanf(line, " replays_page = %d", &event.pass) == 1) {
            event.kind = 4;
            g_events.push_back(event);
            continue;
        }
        if (sscanf(line, " %63[a-z_] = %d.%d.%d", key, &a, &b, &c) < 2) continue;
        if (!strcmp(key, "language")) g_language_answer = a;
        if (!strcmp(key, "first_start")) g_first_start_answer = a;
        if (!strcmp(key, "quit_after")) g_quit_after = a;
        if (!strcmp(key, "players")) g_players = a;
        if (!strcmp(key, "training")) g_training = a;
        if (!strcmp(key, "hud") && a) {
            g_hud = 1;
            fill_hud_records();
        }
        if (!strcmp(key, "no_renderer") && a) paint_backend = &NO_RENDERER;
        if (!strcmp(key, "mode")) {
            g_mode_set = 1;
            g_mode[0] = (uint8_t)a;
            g_mode[1] = (uint8_t)b;
            g_mode[2] = (uint8_t)c;
        }
    }
    fclose(file);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    g_trace = fopen("trace.txt", "w");
    read_scenario();
    // The attract task is replaced by the scenario's frames (the boot runs its own two steps
    // first); the game's own calls are not traced. The start-up connects the layers, so the
    // replacement is made again by every traced call of the port's pages (see trace).
    menu_loop_trace = trace;
    replay_bar_text_watch = bar_text;
    if (!g_events.empty()) hud_trace = pass_step;
    app_fatal_message = fatal;
    return app_main(__argc, __argv);
}
