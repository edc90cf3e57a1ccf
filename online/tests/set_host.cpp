// The set test host: a program that plays an online set as the frame loop's glue does, with the
// real lobby client and the real online set, around a small scripted game that lives in the
// game memory (so that the rollback keeping works on real write-watched pages).
//
//   online_set_host <folder> <name> <lobby address> [options]
//     --delay N        the [online] delay setting (default -1, dynamic)
//     --frames N       stop after N refreshes of running frames (default 3000)
//     --fast PERMILLE  the frame clock this much faster (a skew between two programs)
//     --no-session     never start the rollback session (the other side then gives up)
//     --leave-at F     leave the set (staying in the room) at set frame F
//     --killed-at F    end the process abruptly at set frame F, as if it were killed
//     --room create|join  make room 1 of the lobby, or join it, once in the lobby
//     --ready          say ready in the room 2 s on (two ready players get their set from the lobby)
//     --watch-file     ask the lobby to watch the room's set once <folder>\watch.txt exists
//     --bench          log the set's own time per refresh and the datagrams sent (the online
//                      benchmark reads the "host: bench:" line)
//     --lobby SCRIPT   run the lobby logic from the script instead (online/tests/set_host_lobby.h);
//                      the pages' sounds pack is then <folder>\data\ASSETS\sounds.pak
//     --stall-after N MS  while watching, stand still once N frames have run (counted from the
//                      first the watcher ran, wherever its feed let it start) until the feeds reach
//                      400 frames past it, at most MS milliseconds (on a loaded machine the players'
//                      frames come slower than the clock); the host then runs unpaced while far
//                      behind, as the loop does with nothing presented
//     --dump-entries   with state checks on, write the state's lines after each frame that entered a
//                      match and the next to <folder>\state_<set frame>.txt (a test shows where
//                      hosts differ)
//     --port-buttons   the first controller presses the port's own buttons too (pause, restart, the
//                      training shortcut and the word's unused bits) and the second one a button of
//                      its own; each frame run the first time logs the two words it ran with
//     --other-buttons-at F  the own word of set frames F to F + 2 also holds a button of the other
//                      side's test mask (the test players' check sees it)
//
// The folder receives port.log (the set's lines; with state checks on, the checksums of every
// kept state and the state hash after every frame run), online_inputs.txt and udp_port.txt (the shared
// socket's port, once connected).
//
// The game: each frame folds both players' words into eight pages and fights a match: side 1's
// bit 0x10 hurts side 2 and side 2's hurts side 1; a match ends at a knock-out or after 240
// frames, shows its round end and its winner's quote screen, and the next begins from a set-up
// record made from its match entry, through the game flow's own match set-up (as a watcher's
// first match begins from the relayed set-up: a game that never ran the flow's set-up would
// enter its matches with fields that the flow sets left as they were).
#include <winsock2.h>
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "menus/menu_game.h"
#include "online/lobby.h"
#include "online/lobby_udp.h"
#include "online/netset.h"
#include "online/netset_internal.h"
#include "online/netset_test_settings.h"
#include "online/roll.h"
#include "online/tests/online_test_support.h"
#include "online/tests/set_host_lobby.h"
#include "replays/replay.h"
#include "replays/statename.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/match.h"
#include "runtime/records.h"
#include "runtime/runtime_hooks.h"
#include "shell/app.h"
#include "shell/app_connect.h"
#include "base/cfg.h"
#include "shell/host.h"
#include "base/log.h"
#include "base/run_words.h"

int netset_fighting_phase(void);

namespace {

enum : uint32_t { GAME_AREA = 0x1200000, PAGES = 8 };

struct TestMatch {
    uint32_t phase, frames, matches;
    int32_t health[2];
};

TestMatch* match_record() {
    return reinterpret_cast<TestMatch*>(gmem_base() + GAME_AREA);
}

int64_t counter() {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart;
}

// The time spent in the game's frames and how many ran (the benchmark takes them out of the
// set's time).
int64_t g_game_ticks;
uint32_t g_game_frames;

// The set's datagrams sent (the benchmark's bytes and packets).
int64_t g_sent_bytes, g_sent_packets;
void datagram_sent(const uint8_t*, int length, const sockaddr_in*) {
    g_sent_bytes += length;
    g_sent_packets++;
}

void set_health(int side, int32_t value) {
    reinterpret_cast<Fighter*>(gmem_fighter(side))->health = uint16_t(int16_t(value));
}

int g_state_checks;
std::string g_folder;
int g_dump_entries, g_entered;
// 1 while the host runs the refresh's new frame: the set frame has moved past it by then (the
// frames run again inside the refresh run at their own set frame).
int g_new_frame;

void game_frame_body();
// The game's top-level task: one frame of the test game, on its fiber.
void game_frame() {
    const int64_t start = counter();
    game_frame_body();
    g_game_ticks += counter() - start;
    g_game_frames++;
}

// With state checks on, the state hash after each frame, taken at the frame's scene pass: past
// the top-level task and a set-up record applied after it (a watcher's first frame applies the
// relayed set-up there). The last one logged for a set frame is the one that stands.
void (*g_scene_pass)(void);
void frame_checked() {
    if (g_scene_pass) g_scene_pass();
    if (!g_state_checks || netset_state() != NETSET_RUNNING) return;
    const uint32_t frame = netset_set_frame() - uint32_t(g_new_frame);
    log_line("host: state hash at set frame %u: %016llx", frame, (unsigned long long)statename_hash_live());
    if (g_dump_entries && g_entered > 0) {
        g_entered--;
        size_t length = 0;
        char* text = statename_text(&length);
        const std::string path = g_folder + "\\state_" + std::to_string(frame) + ".txt";
        if (FILE* f = text ? fopen(path.c_str(), "wb") : nullptr) {
            fwrite(text, 1, length, f);
            fclose(f);
        }
        free(text);
    }
}

// Every match starts from what its entry record holds, as the game's matches do, so that a
// watcher who comes in at a match's entry runs the same frames: the game's own pages begin
// empty and the fight at full health.
void match_entered(const MatchEntryRecord* entry) {
    GameState* g = game_state();
    TestMatch& m = *match_record();
    for (uint32_t k = 0; k < PAGES; ++k)
        *reinterpret_cast<uint32_t*>(gmem_base() + GAME_AREA + (k + 1) * 4096 + 64 * k) = 0;
    g->mode[0] = 1;
    g->mode[1] = 1;
    g->mode[2] = 2;
    g->mode[3] = 2;
    g->phase[0] = 4;
    g->time_up = 0;
    g->last_round_side = 0;
    g->winner_side = 255;
    m.health[0] = m.health[1] = 100;
    m.phase = 1;
    m.frames = 0;
    set_health(0, 100);
    set_health(1, 100);
    g_entered = 2; // this frame's state and the next one's
    app_on_match_entry(entry);
}

void game_frame_body() {
    GameState* g = game_state();
    TestMatch& m = *match_record();
    const uint32_t w1 = host_pad_words.frame_input[0], w2 = host_pad_words.frame_input[1];
    for (uint32_t k = 0; k < PAGES; ++k) {
        uint32_t* acc = reinterpret_cast<uint32_t*>(gmem_base() + GAME_AREA + (k + 1) * 4096 + 64 * k);
        *acc = *acc * 0x9E3779B1u + ((w1 + k) ^ (w2 << 1)) + m.frames;
    }
    switch (m.phase) {
    case 0: { // a match begins as a set-up record starts it (a watcher's first match does the same)
        static MatchEntryRecord entry;
        static MatchSetupRecord setup;
        game_make_entry(&entry);
        game_entry_to_setup(&entry, &setup);
        game_apply_match_setup(&setup);
        return;
    }
    case 1: // the fight
        if (w1 & 0x10) m.health[1] -= 1;
        if (w2 & 0x10) m.health[0] -= 1;
        if (++m.frames >= 240 || m.health[0] < 0 || m.health[1] < 0) {
            g->time_up = 1;
            g->last_round_side = m.health[0] >= m.health[1] ? 1 : 2;
            g->phase[0] = 5;
            m.phase = 2;
            m.frames = 0;
        }
        break;
    case 2: // the round's end shows
        if (++m.frames >= 20) {
            g->mode[3] = 3;
            g->winner_side = uint8_t(g->last_round_side - 1);
            m.phase = 3;
            m.frames = 0;
        }
        break;
    case 3: // the winner's quote screen
        if (++m.frames >= 30) {
            g->mode[2] = 0;
            g->mode[3] = 0;
            m.phase = 4;
            m.frames = 0;
            m.matches++;
        }
        break;
    default: // between matches
        if (++m.frames >= 10) m.phase = 0;
        break;
    }
    set_health(0, m.health[0]);
    set_health(1, m.health[1]);
}

void start_game() {
    gmem_reserve();
    game_delete_fiber();
    game_set_main_loop_place(MAIN_LOOP_NOT_STARTED);
    memset(gmem_base(), 0, GMEM_COMMITTED);
    port_rules = RULES_ORDINARY;
    runtime_hooks.flow_attract = nullptr;
    game_run_frame();
    game_run_frame();
    game_state()->mode[0] = 1;
    memset(gmem_frame_words(), 0, 4);
    runtime_hooks.flow_attract = game_frame;
    g_scene_pass = runtime_hooks.draw_run_scene_pass;
    runtime_hooks.draw_run_scene_pass = frame_checked;
    game_set_match_entry_hook(match_entered);
}

// The largest frame stretch the set asked for in the fighting phase and outside it.
double g_stretch_fighting, g_stretch_other;

// How far both feeds reach while watching (the smaller side's complete frame).
uint32_t feeds_reach() {
    uint32_t complete[2];
    netset_watch_complete(complete);
    return complete[0] < complete[1] ? complete[0] : complete[1];
}

// While watching, what the set's frames show of the feed: each start of running (after the
// buffer filled) and each change of far behind, with how far the feeds reached before and after
// the refresh (the feeds grow on the lobby's thread meanwhile).
void note_watching(int ran, uint32_t reach_before) {
    static int ran_before, far_before;
    if (!netset_is_watching()) return;
    const uint32_t reach = feeds_reach(), frame = netset_set_frame() - uint32_t(ran);
    if (ran && !ran_before)
        log_line("host: watching: frames run from set frame %u with the feeds complete to %u (%u before)",
                 frame, reach, reach_before);
    ran_before = ran;
    const int behind = netset_watch_far_behind();
    if (behind != far_before)
        log_line("host: watching: far behind %s after set frame %u with the feeds complete to %u (%u before)",
                 behind ? "on" : "off", frame, reach, reach_before);
    far_before = behind;
}

// Each side's presses: side 1 hits two frames in three, side 2 one frame in five, with other
// buttons changing now and then.
uint32_t script(int side, uint32_t frame) {
    if (side == 1) return (frame % 3 ? 0x10u : 0) | ((frame / 7) % 2 ? 0x4u : 0);
    return (frame % 5 == 0 ? 0x10u : 0) | ((frame / 11) % 2 ? 0x100u : 0);
}

// With --port-buttons: what the first controller presses beside the script, outside the bits that
// travel, and what the second controller presses (the own side's word holds both controllers').
int g_port_buttons;
uint32_t port_buttons(uint32_t frame) {
    return (frame % 4 == 0 ? 0x800u : 0) | (frame % 6 == 1 ? 0x100000u : 0) |
           (frame % 9 == 2 ? 0x200000u : 0) | (frame % 10 == 3 ? 0x07800000u : 0);
}
uint32_t second_controller(uint32_t frame) {
    return frame % 8 == 5 ? 0x8u : 0;
}

// With --other-buttons-at: the first set frame whose own word gets a button of the other side's.
int g_other_buttons_at = -1;
uint32_t other_buttons(uint32_t set_frame, uint32_t word) {
    const uint32_t at = uint32_t(g_other_buttons_at);
    if (set_frame < at || set_frame > at + 2) return word;
    const uint32_t other = netset_test_side_mask(3 - netset.side);
    return word | (other & (0u - other)); // its lowest button
}

// The set's session and, once it runs, its recording, as the glue begins them (its match
// entries are what a late watcher starts from).
void start_session_and_recording() {
    netset_start_session();
    if (netset_state() == NETSET_RUNNING) {
        char names[2][16];
        int32_t shown = 0;
        netset_names(names[0], names[1], &shown);
        replay_set_begin(names[0], names[1]);
    }
}

// The game's frame the refresh let run, with the presses it gave.
void run_game_frame(const uint32_t words[2]) {
    host_pad_words.frame_input[0] = words[0];
    host_pad_words.frame_input[1] = words[1];
    g_new_frame = 1;
    game_run_frame();
    g_new_frame = 0;
}

} // namespace

void set_host_enter_set(void) {
    // Out of training, as the glue's entry takes the game into the set's versus start: the test
    // game's matches then begin as the other player's do.
    game_state()->mode[0] = 1;
    game_state()->play_mode = 0;
}

void set_host_leave_set(void) {
    // The game's menu task, as the glue's leaving puts the game there (never its title, which
    // would end waiting in training).
    game_state()->mode[0] = 3;
}

void set_host_start_session(void) {
    start_session_and_recording();
}

double set_host_refresh(const char* own_name) {
    char names[2][16];
    int32_t shown = 0;
    netset_names(names[0], names[1], &shown);
    const int own = strcmp(own_name, names[0]) == 0 ? 1 : 2;
    uint32_t words[2] = {script(own, netset_set_frame()), 0};
    netset_frame_started(counter());
    if (netset_refresh(words, 1)) {
        run_game_frame(words);
        netset_after_frame();
    }
    return netset_frame_stretch();
}

namespace {

// Training as the lobby's white fade enters it: the game's mode and play mode say it trains.
void enter_training(int32_t) {
    GameState* g = game_state();
    g->mode[0] = 2;
    g->play_mode = 3;
    log_line("host: lobby: training entered");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: online_set_host <folder> <name> <lobby address> [options]\n");
        return 2;
    }
    const std::string folder = argv[1];
    g_folder = folder;
    int delay = -1, frames_max = 3000, fast = 0, no_session = 0, leave_at = -1, killed_at = -1, bench = 0;
    int ready = 0, watch_file = 0, stall_after = -1, stall_ms = 0;
    std::string room, lobby_script;
    for (int i = 4; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--delay" && i + 1 < argc) delay = atoi(argv[++i]);
        if (a == "--frames" && i + 1 < argc) frames_max = atoi(argv[++i]);
        if (a == "--fast" && i + 1 < argc) fast = atoi(argv[++i]);
        if (a == "--no-session") no_session = 1;
        if (a == "--bench") bench = 1;
        if (a == "--room" && i + 1 < argc) room = argv[++i];
        if (a == "--ready") ready = 1;
        if (a == "--watch-file") watch_file = 1;
        if (a == "--leave-at" && i + 1 < argc) leave_at = atoi(argv[++i]);
        if (a == "--killed-at" && i + 1 < argc) killed_at = atoi(argv[++i]);
        if (a == "--lobby" && i + 1 < argc) lobby_script = argv[++i];
        if (a == "--dump-entries") g_dump_entries = 1;
        if (a == "--port-buttons") g_port_buttons = 1;
        if (a == "--other-buttons-at" && i + 1 < argc) g_other_buttons_at = atoi(argv[++i]);
        if (a == "--stall-after" && i + 2 < argc) {
            stall_after = atoi(argv[++i]);
            stall_ms = atoi(argv[++i]);
        }
    }
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    log_open((folder + "\\port.log").c_str());
    snprintf(port_settings.saves_folder, sizeof port_settings.saves_folder, "%s", folder.c_str());
    snprintf(port_settings.logs_folder, sizeof port_settings.logs_folder, "%s", folder.c_str());
    snprintf(port_settings.lobby_address, sizeof port_settings.lobby_address, "%s", argv[3]);
    port_settings.stun_host[0] = 0;
    port_settings.online_delay = delay;
    online_test::loopback_settings();
    app_connect_layers();
    start_game();
    if (!lobby_script.empty()) {
        // The pages' sounds pack (data\ASSETS\sounds.pak) is looked for in the host's folder.
        snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s", folder.c_str());
        menu_game_hooks.enter_training = enter_training;
        return set_host_lobby_run(lobby_script.c_str());
    }

    if (!lobby_hello_test(argv[2])) return 3;
    for (int i = 0; i < 1000 && lobby_connection_state() != 2; ++i)
        Sleep(10);
    if (lobby_connection_state() != 2) {
        log_line("host: the lobby was not reached");
        return 4;
    }
    for (int i = 0; i < 500 && lobby_udp_port() == 0; ++i)
        Sleep(10);
    if (FILE* f = fopen((folder + "\\udp_port.txt").c_str(), "w")) {
        fprintf(f, "%d\n", lobby_udp_port());
        fclose(f);
    }
    log_line("host: in the lobby as %s", argv[2]);
    if (room == "create") lobby_send("create\t1\t1\t3\t0\t0\t0\t0");
    if (room == "join") lobby_send("join\t1");
    const std::string watch_path = folder + "\\watch.txt";

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const double period = double(frequency.QuadPart) / 60.0 * (1000.0 - fast) / 1000.0;
    double due = double(counter()) + period;
    int running_refreshes = 0, ended = 0, ran = 0;
    const uint64_t waited_since = GetTickCount64();
    // The benchmark's sums: the set's and session's own time in the refreshes and after the
    // frames, apart for the refreshes that ran frames again.
    int64_t own_ticks = 0, rerun_own_ticks = 0, first_running = 0, last_running = 0;
    int reruns = 0, rerun_frames = 0;
    if (bench) netset_test_hooks.sent = datagram_sent;
    if (g_other_buttons_at >= 0) netset_test_hooks.own_word = other_buttons;
    g_state_checks = getenv("VEXA_ONLINE_TEST_CHECKS") && atoi(getenv("VEXA_ONLINE_TEST_CHECKS")) != 0;
    int passes = 0;
    while (!ended) {
        log_flush_if_due(); // as the frame loop does: the tests read the log while it runs
        if (++passes % 120 == 0)
            log_line("host: pass %d, state %d, set frame %u, %d frames run", passes, netset_state(),
                     netset_set_frame(), ran);
        static uint64_t pass_end = GetTickCount64();
        if (GetTickCount64() - pass_end > 200)
            log_line("host: %llu ms between passes", GetTickCount64() - pass_end);
        // Ready once the lobby has had time to hear this program's address (the "set" carries it).
        if (ready && passes == 120) lobby_send("ready\t1");
        if (watch_file && GetFileAttributesA(watch_path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            watch_file = 0;
            lobby_send("watch");
            log_line("host: asked to watch the room's set");
        }
        uint64_t t0 = GetTickCount64();
        const int s = netset_update();
        if (GetTickCount64() - t0 > 100)
            log_line("host: the pass's update took %llu ms", GetTickCount64() - t0);
        netset_waiting_countdown(); // as the HUD asks once a frame
        if (s == 2) {
            ended = 1;
            break;
        }
        if (netset_state() == NETSET_MET && !no_session) start_session_and_recording();
        double stretch = 0;
        if (netset_state() == NETSET_RUNNING) {
            char names[2][16];
            int32_t shown = 0;
            netset_names(names[0], names[1], &shown);
            const int own = std::string(argv[2]) == names[0] ? 1 : 2;
            const int frame_now = int(netset_set_frame());
            if (frame_now == leave_at) {
                leave_at = -1;
                netset_leave(1);
                continue;
            }
            if (ran == stall_after && netset_is_watching()) {
                stall_after = -1;
                log_line("host: standing still at set frame %d, %d frames after the first run", frame_now,
                         ran);
                const uint64_t still_from = GetTickCount64();
                while (feeds_reach() <= uint32_t(frame_now) + 400 &&
                       GetTickCount64() - still_from < uint64_t(stall_ms))
                    Sleep(10);
                log_line("host: stood still for %llu ms: the feeds complete to %u",
                         (unsigned long long)(GetTickCount64() - still_from), feeds_reach());
                due = double(counter());
            }
            if (frame_now == killed_at) {
                log_line("host: killed at set frame %d", frame_now);
                TerminateProcess(GetCurrentProcess(), 9);
            }
            // Both local controllers count for the own side: the script presses on the first.
            uint32_t words[2] = {script(own, netset_set_frame()), 0};
            if (g_port_buttons) {
                words[0] |= port_buttons(netset_set_frame());
                words[1] = second_controller(netset_set_frame());
            }
            netset_frame_started(counter());
            t0 = GetTickCount64();
            const int64_t own_start = counter(), game_before = g_game_ticks;
            const uint32_t frames_before = g_game_frames;
            if (!first_running) first_running = own_start;
            const uint32_t reach_before = feeds_reach();
            const int runs = netset_refresh(words, 1);
            note_watching(runs, reach_before);
            const int64_t refresh_own = counter() - own_start - (g_game_ticks - game_before);
            const int again = int(g_game_frames - frames_before);
            if (GetTickCount64() - t0 > 100)
                log_line("host: the refresh took %llu ms", GetTickCount64() - t0);
            if (runs) {
                if (g_port_buttons)
                    log_line("host: words at set frame %u: %X %X", netset_set_frame() - 1, words[0],
                             words[1]);
                t0 = GetTickCount64();
                run_game_frame(words);
                if (GetTickCount64() - t0 > 100)
                    log_line("host: the game's frame took %llu ms", GetTickCount64() - t0);
                t0 = GetTickCount64();
                const int64_t after_start = counter();
                netset_after_frame();
                own_ticks += counter() - after_start;
                if (GetTickCount64() - t0 > 100)
                    log_line("host: after the frame took %llu ms", GetTickCount64() - t0);
                ran++;
            }
            own_ticks += refresh_own;
            if (again > 0) {
                reruns++;
                rerun_frames += again;
                rerun_own_ticks += refresh_own;
            }
            last_running = counter();
            stretch = netset_frame_stretch();
            double& largest = netset_fighting_phase() ? g_stretch_fighting : g_stretch_other;
            if (stretch > largest) largest = stretch;
            if (++running_refreshes >= frames_max) break;
            if (GetTickCount64() - t0 > 100)
                log_line("host: the running pass took %llu ms", GetTickCount64() - t0);
        } else if (netset_state() == NETSET_NONE && GetTickCount64() - waited_since > 60000) {
            break;
        }
        due += period * (1.0 + stretch);
        const uint64_t sleep_from = GetTickCount64();
        if (due < double(counter()) - 10 * period) due = double(counter()); // far behind: no catching up
        if (netset_watch_far_behind()) due = double(counter());             // nothing presented: unpaced
        for (;;) {
            const double left = due - double(counter());
            if (left <= 0) break;
            const double ms = left * 1000.0 / double(frequency.QuadPart);
            Sleep(ms > 2 ? DWORD(ms - 1) : 0);
        }
        if (GetTickCount64() - sleep_from > 100)
            log_line("host: the pacing slept %llu ms (stretch %f)", GetTickCount64() - sleep_from, stretch);
        pass_end = GetTickCount64();
    }
    if (bench) {
        const double ms = 1000.0 / double(frequency.QuadPart);
        log_line("host: bench: %d refreshes, %.4f ms of the set's own time each; %d ran frames again (%.2f "
                 "each), %.4f ms each; %lld bytes in %lld datagrams sent over %.2f s",
                 running_refreshes, running_refreshes ? double(own_ticks) * ms / running_refreshes : 0.0,
                 reruns, reruns ? double(rerun_frames) / reruns : 0.0,
                 reruns ? double(rerun_own_ticks) * ms / reruns : 0.0, (long long)g_sent_bytes,
                 (long long)g_sent_packets, double(last_running - first_running) * ms / 1000.0);
        const RollTimes t = roll_times();
        log_line("host: bench nodes: %llu allocated, %u in use",
                 (unsigned long long)roll_counts().nodes_allocated, roll_counts().nodes_in_use);
        log_line(
            "host: bench parts: %u keeps %.4f ms: host %.4f, watch %.4f, walk %.4f, copy %.4f, table %.4f, "
            "textures %.4f; %llu pages compared, %llu copied, %llu watched again; %u restores %.4f ms: "
            "host %.4f, watch %.4f, walk %.4f, copy %.4f, textures %.4f; %llu pages compared, %llu "
            "copied; %u frees %.4f ms; %u sound filter calls %.4f ms",
            t.keeps, t.keep_ms, t.keep_host_ms, t.keep_watch_ms, t.keep_walk_ms, t.keep_copy_ms,
            t.keep_table_ms, t.keep_textures_ms, (unsigned long long)t.keep_pages_compared,
            (unsigned long long)t.keep_copies, (unsigned long long)t.keep_pages_watched_again, t.restores,
            t.restore_ms, t.restore_host_ms, t.restore_watch_ms, t.restore_walk_ms, t.restore_copy_ms,
            t.restore_textures_ms, (unsigned long long)t.restore_pages_compared,
            (unsigned long long)t.restore_copies, t.frees, t.free_ms, t.sound_calls, t.sound_ms);
    }
    log_line("host: the largest stretch %.6f of a frame in the fighting phase, %.6f outside it",
             g_stretch_fighting, g_stretch_other);
    log_line("host: done (%s, %d frames run)", ended ? "the set ended" : "stopped", ran);
    lobby_disconnect();
    return 0;
}
