// The frame loop: its set-up, the passes in their fixed order and the end of the run. The
// menu's steps are in loop_menu.cpp, the reset and save-state requests in loop_requests.cpp,
// the replay's steps in loop_replay.cpp.
#include "shell/loop.h"
#include "shell/loop_internal.h"

#include <mmsystem.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "draw/paint.h"
#include "draw/vkr.h"
#include "game/flow/flow.h"
#include "game/flow/menu_words.h"
#include "game/flow/scene.h"
#include "lobby_pages/lobby_pages.h"
#include "menus/menu.h"
#include "menus/menu_main.h"
#include "online/lobby.h"
#include "lobby_pages/lobby_page.h"
#include "online/lobby_test.h"
#include "online/test_mode/testmode.h"
#include "lobby_pages/lobby_ui.h"
#include "online/netset.h"
#include "replays/replay.h"
#include "replays/page/replay_page.h"
#include "game/training/training.h"
#include "runtime/game.h"
#include "runtime/records.h"
#include "shell/app.h"
#include "base/cfg.h"
#include "base/crash.h"
#include "shell/host.h"
#include "shell/input.h"
#include "base/log.h"
#include "shell/online_glue.h"
#include "shell/pacing.h"
#include "shell/port_buttons.h"
#include "base/run_words.h"
#include "shell/window.h"
#include "sound/snd.h"
#include "textures/tex.h"
#include "textures/tex_hd.h"
#include "hud/hud.h"
#include "ui/ui_letters.h"

LoopState app_loop = {};
LoopMemory loop_memory = {};

enum {
    SLOW_LINES_MAX = 300,
    SHOWN_LINES_MAX = 400,
    SHOWN_AFTER_FRAME = 60,
    // One less than the 16 slots of the delay ring: a delay of 15 reads the oldest slot still
    // held, while 16 would land on the slot just written and give no delay.
    INPUT_DELAY_MAX = 15,
};

static const char RENDERER_MISSING[] =
    "The game could not start Vulkan, which it draws with.\n\nPlease install your graphics card's latest "
    "driver (NVIDIA, AMD or Intel) and start the game again.";

// ---- helpers shared by the steps ----

uint8_t* app_game_mode(void) {
    return game_state()->mode;
}

// A frequency of 0 gives 0 instead of a division by zero. At 10,000,000 counts a second, 30,000
// counts give 3.0 ms.
double app_ms(int64_t counts, int64_t f) {
    return f ? (double)counts * 1000.0 / (double)f : 0.0;
}

// A call that returns 1 uses up one line of the budget, so callers put it last in their condition;
// asked before the time test, ordinary quick passes would spend the 300 lines.
int app_slow_line_allowed(void) {
    if (loop_memory.slow_lines >= SLOW_LINES_MAX) return 0;
    loop_memory.slow_lines++;
    return 1;
}

int app_window_picture_height(void) {
    int32_t w = 0, h = 0;
    paint_window_size(&w, &h);
    return h;
}

void app_begin_unseen(void) {
    // A second begin must not save again: paint_skip is already 1 by then, and app_end_unseen
    // would restore that 1 and leave drawing off.
    if (replay_watch.running_unseen) return;
    replay_watch.running_unseen = 1;
    replay_watch.unseen_saved_skip = paint_skip;
    paint_skip = 1;
}

void app_end_unseen(void) {
    if (!replay_watch.running_unseen) return;
    replay_watch.running_unseen = 0;
    paint_skip = replay_watch.unseen_saved_skip;
}

// Hides a button that was already down until it is let go: bits outside the old mask pass, and the
// mask keeps just the bits still down. With mask 110 and word 011 the result is 001 and the mask
// becomes 010; once that button is up, its bit leaves the mask and its next press passes.
uint32_t app_apply_held_mask(uint32_t* mask, uint32_t word) {
    const uint32_t old = *mask;
    *mask = old & word;
    return word & ~old;
}

void app_input_delay_step(InputDelayRing* ring, uint32_t words[2], int player, int delay) {
    // Both words are stored as they came, even with no delay, so the ring already holds the recent
    // past when a delay is switched on. With writes at 20 and a delay of 3, the words go to slot 4
    // and the chosen player gets slot 1, from write 17; the other player's word stays undelayed.
    ring->words[ring->writes % 16][0] = words[0];
    ring->words[ring->writes % 16][1] = words[1];
    if (delay >= 1 && delay <= INPUT_DELAY_MAX && (player == 0 || player == 1))
        words[player] = ring->words[(ring->writes - (uint32_t)delay) % 16][player];
    ring->writes++;
}

static unsigned long long loop_frame(void) {
    return (unsigned long long)app_loop_frames();
}

static void count_loop_frame(void) {
    __atomic_store_n(&app_counters.loop_frames, app_counters.loop_frames + 1, __ATOMIC_RELAXED);
}

// ---- set-up ----

// What Windows calls the storage queries, in the layouts it answers them.
struct StorageQuery {
    DWORD property;
    DWORD kind;
    BYTE extra[4];
};
struct SeekPenaltyAnswer {
    DWORD version;
    DWORD size;
    BYTE incurs_seek_penalty;
};
static_assert(sizeof(SeekPenaltyAnswer) == 12, "the seek-penalty answer is 12 bytes");
enum : DWORD {
    STORAGE_QUERY_PROPERTY = 0x2D1400,
    PROPERTY_DEVICE = 0,
    PROPERTY_SEEK_PENALTY = 7,
    DEVICE_ANSWER_SIZE = 40,
    DEVICE_BUS_TYPE_OFFSET = 28,
    BUS_NVME = 17,
};

static int storage_query(HANDLE volume, DWORD property, void* answer, DWORD size, DWORD* got) {
    StorageQuery query = {property, 0, {0, 0, 0, 0}};
    *got = 0;
    return DeviceIoControl(volume, STORAGE_QUERY_PROPERTY, &query, sizeof query, answer, size, got, nullptr)
               ? 1
               : 0;
}

// The kind of drive that holds path.
static int drive_kind(const char* path) {
    char volume_path[MAX_PATH + 1];
    if (!path || !path[0] || !GetVolumePathNameA(path, volume_path, sizeof volume_path))
        return TEX_DRIVE_UNKNOWN;
    // Goes on with a drive-letter root such as C: alone, since the device name below is built from
    // the letter. A network share or a volume named without a letter starts with a backslash and
    // stays unknown.
    if (volume_path[0] == '\\' || volume_path[1] != ':') return TEX_DRIVE_UNKNOWN;
    char device[8];
    snprintf(device, sizeof device, "\\\\.\\%c:", volume_path[0]);
    // Asks for neither read nor write access, which is enough for the storage queries and needs no
    // administrator's rights. Sharing both ways lets the open succeed while the volume is in use.
    HANDLE volume =
        CreateFileA(device, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (volume == INVALID_HANDLE_VALUE) return TEX_DRIVE_UNKNOWN;
    int kind = TEX_DRIVE_UNKNOWN;
    SeekPenaltyAnswer seek = {};
    DWORD got = 0;
    // A refused or short answer leaves the kind unknown. The seek penalty parts hard drives from
    // SSDs, and the bus type is then asked for an SSD to single out NVMe; should that second query
    // fail, the drive stays an SSD.
    if (storage_query(volume, PROPERTY_SEEK_PENALTY, &seek, sizeof seek, &got) && got >= sizeof seek) {
        kind = seek.incurs_seek_penalty ? TEX_DRIVE_HDD : TEX_DRIVE_SSD;
        uint8_t device_answer[DEVICE_ANSWER_SIZE] = {};
        if (kind == TEX_DRIVE_SSD &&
            storage_query(volume, PROPERTY_DEVICE, device_answer, sizeof device_answer, &got) &&
            got >= DEVICE_BUS_TYPE_OFFSET + 4) {
            DWORD bus;
            memcpy(&bus, device_answer + DEVICE_BUS_TYPE_OFFSET, sizeof bus);
            if (bus == BUS_NVME) kind = TEX_DRIVE_NVME;
        }
    }
    CloseHandle(volume);
    return kind;
}

static void choose_preload(void) {
    const int kind = drive_kind(tex_replacement_source());
    const int setting = port_settings.preload; // 0 auto, 1 hdd, 2 ssd
    // A setting of 1 loads everything before the game and 2 does not. Otherwise the drive decides,
    // and one not known is treated like a hard drive: TEX_DRIVE_UNKNOWN gives 1, TEX_DRIVE_SSD and
    // TEX_DRIVE_NVME give 0.
    const int preload = setting == 1   ? 1
                        : setting == 2 ? 0
                                       : !(kind == TEX_DRIVE_SSD || kind == TEX_DRIVE_NVME);
    tex_replacement_drive = kind;
    tex_preload_chosen = preload;
    // Indexed by the TEX_DRIVE_ value, so the texts must stand in that order, and a new kind needs
    // its text here or the log line reads past the array.
    static const char* const kinds[] = {"a drive not known", "a hard drive", "an SSD", "an NVMe drive"};
    log_line("textures: on %s; %s (Preload on boot: %s)", kinds[kind],
             preload ? "all loaded onto the graphics card before the game starts"
                     : "loaded while the game starts, each uploaded as it is first used",
             setting == 1   ? "HDD"
             : setting == 2 ? "SSD / NVMe"
                            : "Auto");
    tex_hd_pool_start();
}

// The process's power-throttling rules, as SetProcessInformation takes them.
struct PowerThrottling {
    ULONG version;
    ULONG control_mask;
    ULONG state_mask;
};
static_assert(sizeof(PowerThrottling) == 12, "the power-throttling record is 12 bytes");

static void turn_off_throttling(void) {
    typedef BOOL(WINAPI * SetInformation)(HANDLE, int, void*, DWORD);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    // Looked up at run time, because a direct import would keep the program from starting on a
    // Windows whose kernel32 has no such function. A null pointer ends in the log line with
    // ERROR_PROC_NOT_FOUND below.
    SetInformation set = kernel ? reinterpret_cast<SetInformation>(reinterpret_cast<void*>(
                                      GetProcAddress(kernel, "SetProcessInformation")))
                                : nullptr;
    static const struct {
        ULONG control;
        const char* text;
    } rules[] = {{1, "running the game more slowly in the background"},
                 {4, "making the game's timers coarser while it cannot be seen"}};
    const int PROCESS_POWER_THROTTLING = 4;
    for (const auto& rule : rules) {
        // The control mask names the rule being set and the zero state mask turns it off; with
        // both masks zero Windows would decide by itself. The rules go in separate calls, so a
        // Windows that refuses the second can still accept the first.
        PowerThrottling state = {1, rule.control, 0};
        if (set && set(GetCurrentProcess(), PROCESS_POWER_THROTTLING, &state, sizeof state))
            log_line("Windows: turned off, %s", rule.text);
        else
            log_line("Windows: no such rule here (error %lu): %s",
                     set ? GetLastError() : (unsigned long)ERROR_PROC_NOT_FOUND, rule.text);
    }
}

static int g_setup_result;

// Returns -1 when there is no window or renderer, 0 when the run was ended during the splash and 1
// when passes may run. Sound, input, the raised timer period and the freeze watchdog are started
// after both early ways out, which therefore have none of them to undo.
int app_loop_setup(void) {
    testmode_switches_read(); // the online test mode's switches: read once, here
    lobby_test_settings_read();
    loop_memory = LoopMemory{};
    // -1 matches no BEHIND_ value, so the first pass behind another window logs its reason. In the
    // same way in_front_last starts at 1, so a first pass in front does not count as a return and
    // releases no keys.
    loop_memory.behind_choice = -1;
    loop_memory.in_front_last = 1;
    loop_memory.held_last = 0;
    app_loop.held_mask[0] = app_loop.held_mask[1] = 0;
    replay_watch.language_before = -1;
    HWND window = app_create_window(port_settings.window_width, port_settings.window_height, 1);
    loop_memory.window = window;
    paint_set_integer_scaling(port_settings.integer_scaling);
    // Without a window the renderer has nothing to draw on: that is the renderer's failure.
    if (!window || !paint_open_renderer(window, port_settings.picture_height)) {
        app_fatal_message(window, RENDERER_MISSING);
        app_end_run(window ? "renderer: it could not start (its message shown): the run ends"
                           : "window: none to draw on (the renderer's message shown): the run ends");
        return g_setup_result = -1;
    }
    if (port_settings.hd_pictures) choose_preload();
    app_splash(window);
    if (!app_running) return g_setup_result = 0;
    tex_switch_replacements(port_settings.hd_pictures);
    snd_init(nullptr, 1);
    snd_set_volumes(port_settings.music, port_settings.sound_effects, port_settings.mono);
    app_fit_client_size(window);
    app_refresh_rate(window);
    paint_resize();
    // The paint_resize above already took the window's present size, so a request raised while the
    // window was fitted is dropped. Left set, it would make app_step_window_requests resize again
    // on the first pass.
    app_window.resize_request = 0;
    menu_main_prepare();
    ui_letters_frame_begin(1);
    log_line("window: %s, the game's frames on its clock (60 a second), pictures shown %s",
             paint_renderer_name(),
             app_swap_interval() > 0 ? "at the monitor's refreshes (vsync)" : "at once (vsync off)");
    input_start();
    turn_off_throttling();
    // Kept so that app_loop_end calls timeEndPeriod just when this request succeeded; Windows
    // expects the two calls in pairs with the same period.
    loop_memory.timer_raised = timeBeginPeriod(1) == TIMERR_NOERROR;
    loop_memory.f = app_counter_frequency();
    loop_memory.last_shown = app_counter();
    crash_start_freeze_watchdog();
    return g_setup_result = 1;
}

// ---- the steps before the menu ----

void app_step_count(LoopPass& p) {
    __atomic_store_n(&app_counters.passes, app_counters.passes + 1, __ATOMIC_RELAXED);
    // app_loop_pass declares the record without giving it values, so this step must come first:
    // later steps read fields that a skipped step has not set. For one, app_step_shown_statistics
    // takes a zero t_before_game as a pass without the game's steps.
    p = LoopPass{};
    p.f = loop_memory.f ? loop_memory.f : app_counter_frequency();
}

void app_step_between_frames(LoopPass& p) {
    // last_caught_up holds the last pass's clock.unseen. After such a pass the spare-time work is
    // put off, so that it does not slow the loop while it catches up.
    if (!loop_memory.last_caught_up) {
        tex_hd_upload_between_frames(2.0);
        ui_letters_work();
        if (!menu_is_open()) {
            int32_t w = 0, h = 0;
            paint_window_size(&w, &h);
            ui_menu_letters_ahead(w, h);
        }
    }
    p.top = app_counter();
}

void app_step_foreground(LoopPass&) {
    if (app_swap_interval() > 0 && port_settings.borderless)
        app_foreground_pass(loop_memory.window, GetForegroundWindow());
}

static int offline_training_fight(void) {
    return game_state()->play_mode == 3 && training_fight_running() && netset_state() == 0;
}

void app_step_blind_test(LoopPass&) {
    app_blind_test_pass(menu_is_open(),
                        game_state()->play_mode == 3 && netset_state() == 0 && !replay_watch.watching);
}

void app_step_clock(LoopPass& p) {
    app_clock_choose_rate(replay_watch.watching, training_kept.starts, offline_training_fight(),
                          app_blind_test_rate());
    // An unseen run skips app_clock_step and takes the present moment as both start and wake, so
    // the pass shows no lateness. The rate above is still chosen, ready for when the run is seen
    // again.
    if (replay_watch.running_unseen) {
        p.clock.pass_start = app_counter();
        p.clock.wake = p.clock.pass_start;
        return;
    }
    ClockPass pass = {};
    pass.vsync_on = app_swap_interval() > 0;
    pass.windowed_or_composed = !port_settings.borderless || app_composed_by_desktop();
    pass.menu_open = menu_is_open();
    pass.online_playing = netset_state() == NETSET_RUNNING;
    memcpy(pass.game_mode, app_game_mode(), 4);
    app_clock_step(&pass, &p.clock);
}

void app_step_messages(LoopPass& p) {
    PostMessageA(loop_memory.window, WM_NULL, 0, 0);
    MSG message;
    // Empties the queue before the pass goes on; the null window takes the messages of all this
    // thread's windows. The time is measured around each message by itself, so the log can name
    // the slow one.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) app_end_run_on_quit();
        const int64_t before = app_counter();
        TranslateMessage(&message);
        DispatchMessageA(&message);
        const double ms = app_ms(app_counter() - before, p.f);
        if (ms > 1.0 && app_slow_line_allowed())
            log_line("frame %llu: the window's message %04X took %.1f ms", loop_frame(), message.message, ms);
    }
    p.t_messages = app_counter();
}

// The end of a size-move kept in the settings when the window was resized by hand.
static void take_size_move(void) {
    HWND window = loop_memory.window;
    RECT client;
    // The size of a maximised or minimised window, or of one with another mode applied, was not
    // made by dragging and must not replace the stored one. A failed GetClientRect also leaves the
    // settings alone.
    if (app_window.mode_applied != 0 || IsZoomed(window) || IsIconic(window) ||
        !GetClientRect(window, &client))
        return;
    const int w = client.right - client.left, h = client.bottom - client.top;
    if (w == app_window.size_move_width && h == app_window.size_move_height) return;
    // A smaller drag is not kept, so the next start does not open a tiny window. With 1280 x 720
    // noted and stored, a drag to 1600 x 900 passes these tests, is saved, and the menu is rebuilt
    // after the settings hold the new numbers.
    if (w < 320 || h < 240) return;
    if (w == port_settings.window_width && h == port_settings.window_height) return;
    port_settings.window_width = w;
    port_settings.window_height = h;
    cfg_save();
    menu_rebuild();
    log_line("window: made %d x %d by hand: kept in vexa.ini", w, h);
}

void app_step_window_requests(LoopPass&) {
    if (app_window.alt_enter_request) {
        // Each request is cleared before it is carried out, so one raised during the work is not
        // lost. The order counts too: a resize asked for while the window is fitted after
        // Alt+Enter is met by the next test in this same pass.
        app_window.alt_enter_request = 0;
        cfg_write_int(&port_settings.borderless, port_settings.borderless ? 0 : 1);
        cfg_save();
        app_fit_client_size(loop_memory.window);
        app_refresh_rate(loop_memory.window);
    }
    if (app_window.resize_request) {
        app_window.resize_request = 0;
        paint_resize();
    }
    if (app_window.size_move_end_request) {
        app_window.size_move_end_request = 0;
        take_size_move();
    }
}

void app_step_in_front(LoopPass& p) {
    HWND front = GetForegroundWindow();
    if (front == loop_memory.window) {
        p.in_front = 1;
        loop_memory.invisible_front_logged = 0;
    } else if (!front) {
        p.in_front = 0;
        loop_memory.invisible_front_logged = 0;
    } else {
        RECT r;
        // A window in front that is invisible or has an empty rectangle covers nothing, so the
        // game still counts as in front. When the rectangle of a visible window cannot be read,
        // that window is taken to hide the game.
        const bool hides = IsWindowVisible(front) && (!GetWindowRect(front, &r) || !IsRectEmpty(&r));
        p.in_front = hides ? 0 : 1;
        if (hides) {
            loop_memory.invisible_front_logged = 0;
        } else if (!loop_memory.invisible_front_logged) {
            loop_memory.invisible_front_logged = 1;
            char text[300];
            app_describe_window(front, text, sizeof text);
            log_line("frame %llu: an invisible window in front (%s): the game's controls still read",
                     loop_frame(), text);
        }
    }
    // Runs just on the change from behind to in front. Windows sends a key's release to the window
    // with the focus, so a key let go while another window had it can still be noted as down here.
    if (p.in_front && !loop_memory.in_front_last) input_release_stale_keys();
    loop_memory.in_front_last = p.in_front;
}

void app_step_sound_device(LoopPass&) {
    const uint8_t* mode = app_game_mode();
    snd_hold_output_changes(game_started() && netset_state() == NETSET_RUNNING && mode[0] == 2 &&
                            mode[2] == 2 && mode[3] != 3);
}

void app_step_log_flush(LoopPass&) {
    log_flush_if_due();
}

void app_step_hud(LoopPass&) {
    lobby_over_training_step();
    hud_pass_step();
}

// ---- the controls and the online set's and port's steps ----

// While another window hides the game's: which reason holds, in the order they are tested;
// only BEHIND_PLAYS lets the controllers play (the keyboard never does then).
enum { BEHIND_ONLINE, BEHIND_REPLAY, BEHIND_STARTING, BEHIND_TWO_PLAYERS, BEHIND_PLAYS };
static const char* const BEHIND_REASONS[] = {
    "no controls read (online)", "no controls read (a replay)", "no controls read (the game starting)",
    "no controls read (VERSUS, or two players in)", "the controllers still play (the keyboard not)"};

static int behind_choice(void) {
    const int lobby = lobby_connection_state();
    if (netset_state() != 0 || netset_is_watching() || lobby == 1 || lobby == 2) return BEHIND_ONLINE;
    if (replay_watch.watching || replay_watch.playback == 1) return BEHIND_REPLAY;
    if (!game_started()) return BEHIND_STARTING;
    if (!replay_no_two_player_game()) return BEHIND_TWO_PLAYERS;
    return BEHIND_PLAYS;
}

void app_step_controls(LoopPass& p) {
    int behind_plays = 0;
    if (!p.in_front) {
        const int choice = behind_choice();
        behind_plays = choice == BEHIND_PLAYS;
        // Logged when the reason changes, not on each pass. Coming back in front sets the stored
        // choice to -1, so the same reason is logged again the next time the window goes behind.
        if (choice != loop_memory.behind_choice) {
            loop_memory.behind_choice = choice;
            log_line("frame %u: the window behind another: %s", (unsigned)app_loop_frames(),
                     BEHIND_REASONS[choice]);
        }
    } else {
        loop_memory.behind_choice = -1;
    }
    input_set_keyboard_ignored(p.in_front ? 0 : 1);
    // The menu must not be open over a running game, and the window must be in front or the
    // controllers allowed to play from behind. Otherwise both words stay 0, which also empties the
    // held masks further down.
    const int read = !(p.menu_open && p.game_runs) && (p.in_front || behind_plays);
    input_set_controls_wanted(read);
    uint32_t words[2] = {0, 0};
    if (read) {
        const uint8_t* mode = app_game_mode();
        // Modes 1 and 3 are read as menus. The other modes use the clock's read moment, or 0 in an
        // unseen run, for which app_step_clock sets none.
        const int menu_style = game_started() && (mode[0] == 1 || mode[0] == 3);
        for (int player = 0; player < 2; player++)
            words[player] =
                menu_style ? input_read_menu(player, p.in_front, mode[0] == 1)
                           : input_read_frame(player, replay_watch.running_unseen ? 0 : p.clock.read_moment);
    }
    const int card_open = report_card_is_open();
    if (loop_memory.masks_raise || card_open || card_open != loop_memory.card_open_last_controls) {
        // Done on each pass with the report card open and on the first one after it closes. With
        // all bits set, the buttons down now are dropped and stay dropped until they are let go,
        // so the press that closes the card does not reach the game.
        app_loop.held_mask[0] = app_loop.held_mask[1] = ~0u;
        loop_memory.masks_raise = 0;
    }
    loop_memory.card_open_last_controls = card_open;
    for (int player = 0; player < 2; player++)
        p.words[player] = app_apply_held_mask(&app_loop.held_mask[player], words[player]);
    p.t_controls = app_counter();
}

void app_step_online_pause(LoopPass& p) {
    if (netset_state() != NETSET_RUNNING || (p.menu_open && p.game_runs)) {
        loop_memory.pause_passes = 0;
        return;
    }
    if (!((p.words[0] | p.words[1]) & PORT_PAUSE)) {
        loop_memory.pause_passes = 0;
        return;
    }
    // Goes on at exactly the 60th pass in a row with the pause button down, about one second at 60
    // passes a second. The count then runs past 60, so holding on does not open the menu again;
    // one pass without the button starts it anew.
    if (++loop_memory.pause_passes != 60) return;
    NetScoreInfo record = {};
    // Without score information side 1 is assumed. Sides count from 1 and menu_player from 0, so
    // side 2 gives menu_player 1.
    const int side = netset_score_info(&record) ? record.own_side : 1;
    menu_player = side == 2 ? 1 : 0;
    menu_open_pause();
    log_line("frame %u: the pause button opened the port's menu (an online set)",
             (unsigned)app_loop_frames());
}

void app_step_online_refresh(LoopPass& p) {
    if (netset_state() != NETSET_RUNNING) return;
    const int may_run = netset_refresh(p.words, p.in_front);
    const int fade = netset_fade_active();
    if (may_run && !fade) return;
    // Keeps app_step_training_delay and app_step_game_frame from acting on this pass. The clock is
    // stepped back for a held frame in a seen run, while a fade leaves the clock as it is.
    p.set_holds = 1;
    if (!replay_watch.running_unseen && !fade && netset_held_frame()) app_clock_step_back();
}

void app_step_port_buttons(LoopPass& p) {
    if (netset_state() != 0 || netset_fade_active()) return;
    if (replay_watch.watching)
        for (int player = 0; player < 2; player++)
            p.words[player] =
                (p.words[player] & ~PORT_PAUSE) | (input_read_menu(player, p.in_front, 0) & PORT_PAUSE);
    int actions = app_port_buttons(p.words);
    // What app_port_buttons returned is cut down for a watched replay: the menu and the repeated
    // takeover remain, and neither does with a panel open, while leaving or outside playback.
    // PORT_ACT_FREEZE is therefore dropped in both cases.
    if (replay_watch.watching) {
        if (replay_watch.panels != 0 || replay_watch.leaving || replay_watch.playback != 1)
            actions = 0;
        else
            actions &= PORT_ACT_MENU | PORT_ACT_TAKEOVER_AGAIN;
    }
    if (actions & PORT_ACT_TAKEOVER_AGAIN) {
        log_line("replays: the takeover from its frame again (the reset button)");
        app_takeover_restart();
    }
    if (actions & PORT_ACT_MENU) {
        if (replay_watch.watching)
            menu_open_replay_pause();
        else
            menu_open_pause();
        const GameState* state = game_state();
        log_line("frame %u: the pause button opened the port's menu (the game's mode %d.%d.%d.%d, play mode "
                 "%d%s%s)",
                 (unsigned)app_loop_frames(), state->mode[0], state->mode[1], state->mode[2], state->mode[3],
                 state->play_mode, state->versus_game ? ", a versus game" : "",
                 p.in_front ? "" : "; the window behind another");
    }
    if (actions & PORT_ACT_FREEZE) {
        app_loop.fight_frozen = !app_loop.fight_frozen;
        snd_set_game_frozen(app_loop.fight_frozen);
        log_line("frame %u: the fight %s", (unsigned)app_loop_frames(),
                 app_loop.fight_frozen ? "frozen" : "goes on");
    }
}

void app_step_set_unseen(LoopPass&) {
    const int unseen = netset_watch_far_behind() ? 1 : 0;
    // Acts on a change alone. Calling app_end_unseen on each pass that is not far behind would
    // also end an unseen run begun for another reason.
    if (unseen == loop_memory.set_unseen_last) return;
    loop_memory.set_unseen_last = unseen;
    if (unseen)
        app_begin_unseen();
    else
        app_end_unseen();
}

void app_step_rules(LoopPass& p) {
    port_rules = p.replay_drives || p.held ? replay_watch.rules : RULES_ORDINARY;
    if (game_started() && !p.replay_drives && !replay_watch.watching) {
        int32_t value;
        training_poll_requests(&value);
    }
}

void app_step_training_delay(LoopPass& p) {
    // The ring stands still while the fight is frozen or the set holds, so a delay of 3 is still 3
    // game frames after the stop.
    if (app_loop.fight_frozen || p.set_holds) return;
    if (!p.replay_drives) {
        const int delay = training_mode_active() ? cfg_read_int(&port_settings.input_delay) : 0;
        app_input_delay_step(&app_loop.delay_ring, p.words, training_player_side(), delay);
    }
    if (!p.held) replay_pad_hook(p.words[0], p.words[1]);
}

// A watched replay held at its end or by a takeover's countdown.
static int replay_holds(const LoopPass& p) {
    return replay_watch.watching && p.held;
}

void app_step_unseen_change(LoopPass& p) {
    const int unseen = replay_watch.running_unseen;
    if (unseen != loop_memory.unseen_last) {
        loop_memory.unseen_last = unseen;
        snd_set_game_frozen(unseen || replay_holds(p));
        if (!unseen) {
            snd_stop_game_sounds();
            // The unseen passes ran without app_clock_step and showed no picture. Starting the
            // clock and last_shown again from now keeps that stretch from being counted as one
            // very long gap between two pictures.
            app_clock_restart();
            loop_memory.last_shown = app_counter();
        }
    }
    p.t_before_game = app_counter();
    const int64_t start = p.clock.pass_start;
    const double waited = app_ms(p.t_before_game - start, p.f);
    if (waited > 3.0 && app_slow_line_allowed())
        log_line("frame %llu: %.1f ms went by between the controls' reading and the game's frame starting",
                 loop_frame(), waited);
    if (p.menu_open && waited > 1.0 && app_slow_line_allowed())
        log_line(
            "frame %llu: before the game %.2f ms: the window's messages %.2f, to the menu's end %.2f, the "
            "controls %.2f, the rest %.2f",
            loop_frame(), waited, app_ms(p.t_messages - start, p.f), app_ms(p.t_menu_end - p.t_messages, p.f),
            app_ms(p.t_controls - p.t_menu_end, p.f), app_ms(p.t_before_game - p.t_controls, p.f));
}

void app_step_held_change(LoopPass& p) {
    const int held = replay_holds(p);
    if (held == loop_memory.held_last) return;
    loop_memory.held_last = held;
    if (held) {
        snd_set_game_frozen(1);
    } else {
        // The sounds are stopped before the freeze is lifted, so those caught by the hold do not
        // play on. If an unseen run is still under way, the sound stays frozen.
        snd_stop_game_sounds();
        snd_set_game_frozen(replay_watch.running_unseen);
    }
}

// The takeover after its frame: its first frame starts the countdown (or gives the replay
// back when the round ended there); later frames start it again once the round is over.
static void takeover_after_frame(void) {
    if (!replay_watch.takeover) return;
    if (replay_watch.takeover_started) {
        replay_watch.takeover_started = 0;
        if (app_fight_in_phase_4()) {
            // Counted down by app_step_hud_after on held passes: 120 of them, about two seconds at
            // 60 a second.
            replay_watch.takeover_countdown = 120;
        } else {
            log_line("replays: the takeover's round ended on its first frame: back to the replay");
            replay_takeover_back();
        }
    } else if (!app_fight_in_phase_4()) {
        log_line("replays: the takeover's round is over: from its frame again");
        app_takeover_restart();
    }
}

// The training hooks' news after a frame: the settings last left put back, or a changed
// table kept in vexa.ini.
static void training_news(void) {
    if (training_kept.put_in_place != loop_memory.restores_seen) {
        loop_memory.restores_seen = training_kept.put_in_place;
        log_line("training: the settings last left put in place as training starts (vexa.ini)");
    }
    if (training_kept.changed) {
        training_kept.changed = 0;
        static_assert(sizeof port_settings.training_table == sizeof training_kept.slots,
                      "the slots are kept whole");
        memcpy(port_settings.training_table, training_kept.slots, sizeof port_settings.training_table);
        port_settings.training_table_set = 1;
        cfg_save();
        log_line("training: the settings changed, kept in vexa.ini");
    }
}

void app_step_game_frame(LoopPass& p) {
    // Each of these holds leaves ran_frame unset, which later keeps the pass out of the work times
    // and the set's count of lost pictures.
    if (app_loop.fight_frozen || p.held || p.set_holds) return;
    const int unseen_run = replay_watch.running_unseen;
    netset_own_slow(p.clock.unseen && !p.clock.repeated && !unseen_run ? 1 : 0);
    const int busy = unseen_run ? 0 : paint_gpu_busy();
    p.gpu_busy_known = 1;
    // not_drawn decides whether this frame is drawn, while set_not_drawn is what the online set is
    // told and leaves out repeated frames. If the clock marks a frame unseen and repeated and the
    // card is free, not_drawn is 1 and set_not_drawn 0, so no lost picture is reported.
    p.not_drawn = !unseen_run && (p.clock.unseen || busy);
    p.set_not_drawn = !unseen_run && ((p.clock.unseen && !p.clock.repeated) || busy);
    const int32_t skip_before = paint_skip;
    if (p.not_drawn) paint_skip = 1;
    const double paint_before = paint_run_totals.paint_ms, convert_before = tex_counters.convert_ms;
    host_pad_words.frame_input[0] = p.words[0];
    host_pad_words.frame_input[1] = p.words[1];
    app_loop.words[0] = p.words[0];
    app_loop.words[1] = p.words[1];
    const int64_t before = app_counter();
    game_run_frame();
    count_loop_frame();
    const double ms = app_ms(app_counter() - before, p.f);
    // Must be put back before anything calls app_begin_unseen, which saves paint_skip: a 1 left
    // over from this frame would later be restored as the ordinary value and keep drawing off.
    paint_skip = skip_before;
    p.ran_frame = 1;
    if (ms > 1.5 && !unseen_run && app_slow_line_allowed()) {
        const double drawing = paint_run_totals.paint_ms - paint_before;
        log_line(
            "frame %llu: the game's frame %.2f ms: drawing %.2f (textures converted %.2f), the rest %.2f",
            loop_frame(), ms, drawing, tex_counters.convert_ms - convert_before, ms - drawing);
    }
    replay_after_frame_local();
    const int plain_playback = replay_watch.playback == 1 && !replay_watch.leaving && !replay_watch.takeover;
    if (plain_playback) replay_compare_checks();
    if (plain_playback && replay_watch.watching) replay_view_after_frame();
    takeover_after_frame();
    if (game_started()) training_watch_settings();
    training_news();
    if (netset_state() == NETSET_RUNNING) {
        netset_after_frame();
        app_clock_slow_down(netset_frame_stretch());
    }
    netset_panels_watch();
}

void app_step_hud_after(LoopPass& p) {
    const int height = app_window_picture_height();
    if (!app_loop.fight_frozen && !p.held && !p.set_holds) {
        hud_run_frame(height);
        menu_main_frame();
    } else if (!app_loop.fight_frozen && p.set_holds) {
        // The set is held because nothing comes from the other player: the dialog that counts
        // that silence down is drawn on the held passes, though no frame runs.
        hud_online_notice_panel(height);
    }
    hud_freeze_frame_panel(height, app_loop.fight_frozen);
    hud_takeover_panel(height, replay_watch.takeover ? replay_watch.takeover_countdown : 0, 120);
    hud_reset_hint_panel(height, replay_watch.takeover != 0);
    // Goes down after the panel is drawn, so the first held pass shows the full 120. Passes that
    // are not held leave it alone.
    if (replay_watch.takeover && p.held && replay_watch.takeover_countdown > 0)
        replay_watch.takeover_countdown--;
    replay_view_bar();
}

void app_step_page_requests(LoopPass& p) {
    int kind = 0, steps = 0;
    const int quiet = game_started() && !replay_watch.running_unseen && !p.replay_drives && !menu_is_open() &&
                      !replay_watch.watching && replay_watch.panels == 0 &&
                      !flow_panel_transition(&kind, &steps);
    if (quiet) {
        const int options = scene_options_state();
        const uint8_t* mode = app_game_mode();
        if (options) {
            menu_open_options(options == 2);
        } else if (replays_page_requested) {
            replay_page_open_plain();
        } else if (menu_online_request) {
            // The online mode chosen on the game's menu: the lobby pages are entered through
            // their white fade, which starts the menu music once the page is white.
            snd_stop_game_sounds();
            lobby_page_enter();
        } else if (app_loop.patch_notes_waiting && mode[0] == 1 && mode[1] == 5 && mode[2] == 1) {
            app_loop.patch_notes_waiting = 0;
            menu_open_patch_notes();
            if (app_loop.notes_version[0]) {
                snprintf(port_settings.notes_seen, sizeof port_settings.notes_seen, "%s",
                         app_loop.notes_version);
                cfg_save();
            }
        }
    }
    // Cleared on each pass, served or not, so a request made while the loop is not quiet lapses
    // instead of opening a page later. patch_notes_waiting is kept until its branch is taken, so
    // the notes wait for a quiet pass in mode 1.5.1.
    replays_page_requested = 0;
    menu_online_request = 0;
}

void app_step_frame_statistics(LoopPass& p) {
    p.t_after_game = app_counter();
    const uint8_t* mode = app_game_mode();
    if (memcmp(mode, loop_memory.mode_last, 4) != 0) {
        memcpy(loop_memory.mode_last, mode, 4);
        log_line("frame %llu: game mode %d.%d.%d.%d", loop_frame(), mode[0], mode[1], mode[2], mode[3]);
    }
    if (!p.ran_frame) return;
    // Spans more than game_run_frame: the HUD and the page requests also lie between the two
    // moments.
    p.work_ms = app_ms(p.t_after_game - p.t_before_game, p.f);
    loop_memory.work_sum += p.work_ms;
    if (p.work_ms > loop_memory.work_max) loop_memory.work_max = p.work_ms;
    if (p.work_ms > 8.0 && !replay_watch.running_unseen && app_slow_line_allowed())
        log_line("frame %llu took %.1f ms (game mode %d.%d.%d.%d)", loop_frame(), p.work_ms, mode[0], mode[1],
                 mode[2], mode[3]);
}

// ---- the present and its statistics ----

void app_step_present(LoopPass& p) {
    if (replay_watch.running_unseen || netset_no_present()) return;
    // app_step_game_frame did not judge this pass, as with a frozen fight or a skipped game, so
    // whether a picture can go out is decided here.
    if (!p.ran_frame) p.not_drawn = p.clock.unseen || paint_gpu_busy();
    if (p.clock.unseen) {
        PresentPass pass = {1, 0, 0, app_swap_interval()};
        app_present_step(&pass, p.f);
        return;
    }
    if (p.not_drawn) return;
    PresentPass pass = {0, p.clock.chosen_refresh, p.clock.pass_start, app_swap_interval()};
    p.presented = app_present_step(&pass, p.f);
}

void app_step_count_presents(LoopPass& p) {
    app_clock_count_pass(game_started(), replay_watch.running_unseen, p.presented);
    if (p.ran_frame && !replay_watch.running_unseen && !p.set_holds) netset_pictures_lost(p.set_not_drawn);
}

void app_step_shown_statistics(LoopPass& p) {
    if (!p.presented) return;
    const int64_t now = app_counter();
    LoopMemory& m = loop_memory;
    // The first 60 frames and the passes with the menu open stay out of the figures, but
    // last_shown below still moves on with them. The first gap counted after the menu closes thus
    // starts at the last picture shown, not at the one before the menu.
    if (app_loop_frames() > SHOWN_AFTER_FRAME && !menu_is_open()) {
        const double gap = app_ms(now - m.last_shown, p.f);
        m.shown_count++;
        m.gap_sum += gap;
        m.gap_squares += gap * gap;
        if (gap > m.gap_max) m.gap_max = gap;
        // At 60 pictures a second the gap is about 16.7 ms. One of 18 ms counts as over 17.5
        // alone; one of 21 ms counts in both.
        if (gap > 20.0) m.over_20++;
        if (gap > 17.5) m.over_17_5++;
        const double to_present = app_ms(now - p.clock.pass_start, p.f);
        if (gap > 17.5 && m.shown_lines < SHOWN_LINES_MAX) {
            m.shown_lines++;
            double gpu_ms;
            __atomic_load(&vkr_frame_gpu_ms, &gpu_ms, __ATOMIC_RELAXED);
            const double before_game =
                p.t_before_game ? app_ms(p.t_before_game - p.clock.pass_start, p.f) : 0.0;
            // What is left between the game's work and the end of the present: 12 ms since
            // t_before_game with 7 ms of work gives 5 ms. A pass that skipped the game's steps
            // gives 0.
            const double after_game = p.t_before_game ? app_ms(now - p.t_before_game, p.f) - p.work_ms : 0.0;
            log_line(
                "frame %llu shown %.2f ms after the one before: its start woke %.2f ms past its time, its "
                "work to "
                "the present %.2f ms (the one before's %.2f ms): controls and the rest before the game %.2f "
                "(the "
                "late start's wait %.2f), the game %.2f, then to the hand-over (its fixed moment waited for) "
                "%.2f; the hand-over: the commands' turn free %.2f, the window's picture %.2f, the commands "
                "made %.2f, presented %.2f; the card's last frame's drawing %.2f",
                loop_frame(), gap, app_ms(p.clock.pass_start - p.clock.wake, p.f), to_present,
                m.last_logged_to_present, before_game, 0.0, p.work_ms, after_game,
                vkr_hand_over_times.turn_wait_ms, vkr_hand_over_times.acquire_ms,
                vkr_hand_over_times.compose_ms, vkr_hand_over_times.present_ms, gpu_ms);
            m.last_logged_to_present = to_present;
        }
    }
    m.last_shown = now;
}

// ---- the pass and the run ----

void app_loop_pass(void) {
    // One record travels through the steps, each building on what earlier ones left in it, so
    // their order is part of the logic. The clock sets pass_start before the controls are read,
    // the controls fill the words, the port-button and delay steps may change them, and the game's
    // frame takes the result. With under_menu set the game's steps are skipped, but the present
    // still follows.
    LoopPass p;
    app_step_count(p);
    app_step_test_shot_read(p);
    app_step_between_frames(p);
    app_step_foreground(p);
    app_step_blind_test(p);
    app_step_clock(p);
    app_step_messages(p);
    app_step_window_requests(p);
    app_step_in_front(p);
    app_step_sound_device(p);
    app_step_log_flush(p);
    app_step_hud(p);
    app_step_test_screen(p);
    app_step_menu(p);
    if (!p.under_menu) {
        app_step_soft_reset(p);
        app_step_drop_online_requests(p);
        app_step_save_states(p);
        app_step_online(p);
        app_step_replays(p);
        app_step_playback_start(p);
        app_step_replay_end(p);
        app_step_controls(p);
        app_step_online_pause(p);
        app_step_online_refresh(p);
        app_step_port_buttons(p);
        app_step_set_unseen(p);
        app_step_takeover_input(p);
        app_step_replay_input(p);
        app_step_rules(p);
        app_step_training_delay(p);
        app_step_unseen_change(p);
        app_step_held_change(p);
        app_step_game_frame(p);
        app_step_hud_after(p);
        app_step_page_requests(p);
        app_step_frame_statistics(p);
    }
    app_step_sound_hold(p);
    app_step_menu_change(p);
    app_step_report_card(p);
    app_step_layer_forget(p);
    app_step_present(p);
    app_step_test_shots(p);
    app_step_count_presents(p);
    app_step_shown_statistics(p);
    loop_memory.last_caught_up = p.clock.unseen;
}

void app_loop_end(void) {
    // A second call does nothing, so the timer period is not ended twice and the closing report is
    // not repeated.
    if (loop_memory.ended) return;
    loop_memory.ended = 1;
    netset_window_closed();
    if (loop_memory.timer_raised) {
        timeEndPeriod(1);
        loop_memory.timer_raised = 0;
    }
    log_line("the session ended at frame %llu", loop_frame());
    app_clock_log_measure();
    snd_report();
    input_report_late();
    paint_log_statistics();
    app_clock_log_totals();
    const LoopMemory& m = loop_memory;
    if (m.shown_count) {
        const double n = m.shown_count, mean = m.gap_sum / n;
        // The mean of the squares less the square of the mean: gaps of 16 and 18 ms give 290 - 289
        // = 1, a deviation of 1 ms. Rounding can bring nearly equal gaps slightly below 0, hence
        // the test before sqrt.
        const double variance = m.gap_squares / n - mean * mean;
        log_line("window: %d frames; time between frames: mean %.3f ms, deviation %.3f ms, longest %.3f ms, "
                 "%d over "
                 "17.5 ms, %d over 20 ms; game and drawing work per frame: mean %.3f ms, longest %.3f ms",
                 (int)m.shown_count, mean, variance > 0 ? sqrt(variance) : 0.0, m.gap_max, (int)m.over_17_5,
                 (int)m.over_20, m.work_sum / n, m.work_max);
    }
    // On the disk before the process's end, which may not go as planned.
    log_flush();
}

int app_frame_loop(void) {
    const int setup = app_loop_setup();
    // Set-up has already shown its message and ended the run, so this way out skips app_loop_end.
    // A run ended during the splash gives 0 from set-up instead: it runs no pass but still gets
    // the closing steps and returns 1.
    if (setup < 0) return 0;
    if (setup > 0 && testmode_switches.concept_folder[0])
        app_concept_pictures(); // the online test's pictures in place of the game
    else if (setup > 0)
        while (app_running)
            app_loop_pass();
    app_loop_end();
    return 1;
}
