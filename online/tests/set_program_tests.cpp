// Two VEXA+.exe as built, each in a program folder of its own (a kit-made game folder, English
// settings, the packs it ships), against the stand-in lobby on loopback, driven as two players
// drive them: keys typed through the X server into the window after it is clicked to the front
// (the two windows lie over each other), the account forms typed. They register, meet through
// ranked play, play a set over the test line's loss and delay with every kept state's checksum
// logged, and one leaves it from the pause menu; a second set is ended by the other program's
// process being killed. In the sets both programs press at once, their windows in front or not:
// their online test players (random presses on one side, the fixed script on the other, each side
// only its own buttons) stand in for the controls, so that each side's guesses of the other's
// buttons are often wrong and both put states back. Each program's port.log, its inputs trace and
// the command file's state lines show what each player saw.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/tests/test_files.h"
#include "game/testkit/kit.h"
#include "online/tests/online_test_support.h"
#include "shell/tests/player_input.h"
#include "shell/tests/window_test_support.h"
#include "version.h"

namespace {

using online_test::Lobby;

const char* const LINE_SETTINGS[][2] = {{"VEXA_ONLINE_TEST_CHECKS", "1"},
                                        {"VEXA_ONLINE_TEST_LOSS", "10"},
                                        {"VEXA_ONLINE_TEST_DELAY", "25"},
                                        {"VEXA_ONLINE_TEST_JITTER", "30"},
                                        {"VEXA_ONLINE_TEST_SPIKES", "60"},
                                        // Rollnet's handshake sends a lost request again after
                                        // two seconds, and a set whose handshake is not done in
                                        // ten ends unreached: at a tenth lost, now and then. The
                                        // loss begins with the set's frames.
                                        {"VEXA_ONLINE_TEST_LOSS_ONCE_RUNNING", "1"},
                                        {"VEXA_ONLINE_TEST_LOG", "1"},
                                        {"VEXA_ONLINE_TEST_COMMANDS", "commands.txt"}};

// A player's program: its folder, process and window.
// The state line's row kinds of the account forms.
enum { ROW_LOGIN = 126, ROW_TO_CREATE_ACCOUNT = 132 };

struct Player {
    const char *login, *password, *name;
    test_files::TempFolder folder{"set-program"};
    PROCESS_INFORMATION process = {};
    HWND window = nullptr;

    ~Player() {
        if (process.hProcess) {
            if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(process.hProcess, 99);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    std::string log() const { return test_files::without_cr(test_files::read(folder / "logs\\port.log")); }
    // The log's last lines (a failure's message).
    std::string tail() const {
        const std::string all = log();
        return all.substr(all.size() > 6000 ? all.size() - 6000 : 0);
    }
    int count(const std::string& text) const {
        const std::string all = log();
        int n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            n++;
        return n;
    }
    bool wait_for(const std::string& text, unsigned ms, int n = 1) const {
        return online_test::wait_until([&] { return count(text) >= n; }, ms);
    }
    // Waits at most ms for text to be logged in the set that began at the n-th "runs the set's
    // frames" line (a frame run again logs its checksum again: the sets' lines are told apart by
    // where they are, not by their count).
    bool wait_in_set(const std::string& text, int set, unsigned ms) const {
        return online_test::wait_until(
            [&] {
                const std::string all = log();
                size_t at = 0;
                for (int n = 0; n < set && at != std::string::npos; n++) {
                    at = all.find("online: Rollnet runs the set's frames", n ? at + 1 : 0);
                }
                if (at != std::string::npos && all.find(text, at) != std::string::npos) return true;
                Sleep(200); // the log is read whole: not too often
                return false;
            },
            ms);
    }
    // A click in the window's corner until the window is in front (the other lies over it; the
    // test shares the programs' desktop). The program reads the keyboard only while in front: a
    // key pressed as it comes there could be missed, so the keys wait a second.
    bool front() const {
        for (int click = 0; click < 3; click++) {
            if (!player_click(window, 8, 8, folder.path)) return false;
            if (online_test::wait_until([&] { return GetForegroundWindow() == window; }, 5000)) {
                Sleep(1000);
                return true;
            }
        }
        return false;
    }
    // The player's keys (xdotool's names) into the focused window, each held 0.3 s: the program
    // reads the keys once a pass, and on a loaded machine a pass can outlast a shorter press.
    // The menus and the game repeat a held direction only after 24 passes and 36 frames.
    bool keys(const std::string& names, int delay_ms = 350, int hold_ms = 300) const {
        return player_keys(window, names, folder.path, delay_ms, hold_ms);
    }
    bool hold(const std::string& name, double seconds) const {
        char command[128];
        snprintf(command, sizeof command, "xdotool keydown %s && sleep %.2f && xdotool keyup %s",
                 name.c_str(), seconds, name.c_str());
        return player_keys(window, "", folder.path) && test_files::run_unix(command, folder.path, 30000) == 0;
    }
    bool type(const std::string& text) const { return player_type(window, text, folder.path); }
    // The online page's state line, as the command file's "log" writes it once asked for.
    std::string state() const {
        const int before = count("online test: screen ");
        std::string commands = test_files::read(folder / "commands.txt");
        test_files::write(folder / "commands.txt", commands + "log\n");
        if (!wait_for("online test: screen ", 20000, before + 1)) return "";
        const std::string all = log();
        size_t at = all.rfind("online test: screen ");
        return all.substr(at, all.find('\n', at) - at);
    }
    // A look at the window as the X screen shows it: the picture's bytes (a picture shown since
    // another look differs from it) and the port's menu as it shows: its rows (each a line of
    // light letters at the list's left, in the design units of the 1440 x 1080 page fitted to the
    // window's height) and the one lit (its fill warm at the row's right).
    struct Look {
        std::string rgb;
        int rows = 0, lit = -1;
        // The pause menu's list: three or four rows, one of them lit.
        bool menu() const { return (rows == 3 || rows == 4) && lit >= 0; }
    };
    Look look() const {
        Look l;
        RECT client = {};
        POINT origin = {0, 0};
        if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin)) return l;
        const int w = client.right, h = client.bottom;
        const std::string shot = folder / "look.rgb";
        char command[512];
        snprintf(command, sizeof command,
                 "xwd -root -silent | convert xwd:- -crop %dx%d+%ld+%ld +repage -depth 8 rgb:'%s'", w, h,
                 origin.x, origin.y, test_files::unix_path(shot).c_str());
        if (w <= 0 || h <= 0 || test_files::run_unix(command, folder.path, 30000) != 0) return l;
        l.rgb = test_files::read(shot);
        if (l.rgb.size() != size_t(w) * size_t(h) * 3) return l;
        const auto at = [&](int x, int y) {
            return reinterpret_cast<const uint8_t*>(&l.rgb[(size_t(y) * size_t(w) + size_t(x)) * 3]);
        };
        const double unit = h / 1080.0, centre = w / 2.0;
        const int letters_from = std::max(int(centre - 285 * unit), 0),
                  letters_to = std::min(int(centre - 210 * unit), w),
                  fill_x = std::min(int(centre + 270 * unit), w - 1);
        int start = -1;
        for (int y = 0; y <= h; y++) {
            bool letters = false;
            for (int x = letters_from; y < h && x < letters_to && !letters; x++) {
                const uint8_t* p = at(x, y);
                letters = p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
            if (letters && start < 0) start = y;
            if (!letters && start >= 0) {
                if (y - start >= int(8 * unit)) {
                    const uint8_t* fill = at(fill_x, (start + y) / 2);
                    if (fill[0] > 70 && fill[0] > fill[1] + 40) l.lit = l.rows;
                    l.rows++;
                }
                start = -1;
            }
        }
        return l;
    }
    // The state line's page (screen), card and selected row's kind (-1 each when not read).
    struct Page {
        int screen = -1, card = -1, row = -1;
        std::string line;
    };
    Page page() const {
        Page p;
        p.line = state();
        sscanf(p.line.c_str(), "online test: screen %d card %d friends %*d row %d", &p.screen, &p.card,
               &p.row);
        return p;
    }
    // The time between the frames the set gave Rollnet (its trace's S lines, one a frame read):
    // the set's frame pacing, of the trace the last set wrote.
    std::string pacing() const {
        std::istringstream in(test_files::read(folder / "logs\\online_inputs.txt"));
        double last = -1, sum = 0, squares = 0, longest = 0;
        int gaps = 0;
        for (std::string line; std::getline(in, line);) {
            double ms = 0;
            if (sscanf(line.c_str(), "S %lf", &ms) != 1) continue;
            if (last >= 0) {
                const double gap = ms - last;
                sum += gap, squares += gap * gap, gaps++;
                longest = std::max(longest, gap);
            }
            last = ms;
        }
        if (gaps == 0) return "no frames";
        const double mean = sum / gaps;
        char text[160];
        snprintf(text, sizeof text,
                 "%d frames; time between frames: mean %.3f ms, deviation %.3f ms, longest %.3f ms", gaps + 1,
                 mean, sqrt(std::max(0.0, squares / gaps - mean * mean)), longest);
        return text;
    }
    // The states put back in the last set its trace holds (its B lines): how many times, and the
    // deepest in frames.
    std::pair<int, int> put_back() const {
        std::istringstream in(test_files::read(folder / "logs\\online_inputs.txt"));
        int times = 0, deepest = 0;
        for (std::string line; std::getline(in, line);) {
            unsigned frame = 0;
            int depth = 0;
            if (sscanf(line.c_str(), "B %*f %u %d", &frame, &depth) != 2) continue;
            times++;
            deepest = std::max(deepest, depth);
        }
        return {times, deepest};
    }
    // The own words the last set gave Rollnet (its trace's S lines): how many, how many pressed
    // something, how many differ from the word before, and the different words.
    struct Presses {
        int given = 0, pressing = 0, changes = 0;
        size_t different = 0;
    };
    Presses presses() const {
        std::istringstream in(test_files::read(folder / "logs\\online_inputs.txt"));
        Presses p;
        std::vector<unsigned> words;
        for (std::string line; std::getline(in, line);) {
            unsigned frame = 0, word = 0;
            if (sscanf(line.c_str(), "S %*f %u %X 0", &frame, &word) != 2) continue;
            p.given++;
            p.pressing += word != 0;
            p.changes += !words.empty() && words.back() != word;
            words.push_back(word);
        }
        std::sort(words.begin(), words.end());
        p.different = size_t(std::unique(words.begin(), words.end()) - words.begin());
        return p;
    }
    // Each set frame's checksum, the last logged (a frame run again after a rollback logs its
    // own again), of the set that began at the n-th "runs the set's frames" line (1 the first).
    std::map<int, std::string> checksums(int set) const {
        std::map<int, std::string> out;
        std::istringstream in(log());
        int begun = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.find("online: Rollnet runs the set's frames") != std::string::npos) begun++;
            int frame = 0;
            char value[16] = "";
            if (begun == set &&
                sscanf(line.c_str(), "online: checksum at set frame %d: %15s", &frame, value) == 2)
                out[frame] = value;
        }
        return out;
    }
    // The set frame the n-th set's frames were confirmed to as it closed (-1 when not said).
    int confirmed(int set) const {
        std::istringstream in(log());
        int seen = 0, frame = -1;
        for (std::string line; std::getline(in, line);)
            if (sscanf(line.c_str(), "online: the set's frames confirmed to set frame %d", &frame) == 1 &&
                ++seen == set)
                return frame;
        return -1;
    }
};

// The folder's files (but for the logs and the command file) and their bytes.
std::map<std::string, std::string> saved_files(const std::string& folder, const std::string& under = "") {
    std::map<std::string, std::string> files;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\" + under + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return files;
    do {
        const std::string name = found.cFileName, relative = under + name;
        if (name == "." || name == ".." || relative == "logs" || relative == "commands.txt") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            for (const auto& f : saved_files(folder, relative + "\\"))
                files.insert(f);
        } else {
            files[relative] = test_files::read(folder + "\\" + relative);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return files;
}

// The program folder as the player has it, and the program started there with the lobby's
// address given on its command line.
void start(Player& p, const Lobby& lobby) {
    const std::string program = p.folder / "VEXA+.exe";
    ASSERT_TRUE(
        CopyFileA(test_files::built_path(VEXA_BIN_FROM_TESTS, "VEXA+.exe").c_str(), program.c_str(), FALSE));
    CreateDirectoryA((p.folder / "data").c_str(), nullptr);
    CreateDirectoryA((p.folder / "data\\ASSETS").c_str(), nullptr);
    for (const char* name : {"fonts.pak", "icons.pak", "sounds.pak", "patch_notes.txt", "patch_notes_ja.txt"})
        ASSERT_TRUE(CopyFileA(
            test_files::built_path(VEXA_BIN_FROM_TESTS, (std::string("data\\ASSETS\\") + name).c_str())
                .c_str(),
            (p.folder / (std::string("data\\ASSETS\\") + name)).c_str(), FALSE))
            << name;
    ASSERT_TRUE(test_files::write(p.folder / "vexa.ini",
                                  "[game]\nversion = english\nshortcut_asked = 1\nnotes_seen "
                                  "= " VEXA_VERSION_TEXT "\n"));
    ASSERT_TRUE(test_files::write(p.folder / "commands.txt", ""));
    {
        KitDisc disc(p.folder / "disc");
        disc.put_start_up_files();
    }
    std::string line =
        "\"" + program + "\" \"" + (p.folder / "disc") + "\" --no-finish --online-server " + lobby.address();
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    ASSERT_TRUE(CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               p.folder.path.c_str(), &startup, &p.process));
}

// A key pressed, as a player presses it, until the page shows what it should: on a loaded
// machine a press now and then comes while the page takes none, and the player presses again
// (at most three times). The presses that were not taken are counted.
int g_presses_again;
bool press_until(const Player& p, const char* key, const std::function<bool()>& shown) {
    for (int press = 0; press < 3; press++) {
        if (press) g_presses_again++;
        if (!p.keys(key)) return false;
        if (online_test::wait_until(shown, 8000)) return true;
    }
    return false;
}

// The player leaves the set from the port's pause menu, looking at it: the pause button held a
// second, then up or down a row at a time until the row before the last ("Return to Room"; "Quit
// Game" is the last) is lit, Return, and Yes on the question (Left onto it from No, Return). The
// menu's list, taken as it opens, begins with "Command List" during a fight. On a loaded machine
// the program stalls now and then, missing a press, or runs its passes back to back as it
// catches up, drawing none of them, and repeats a held one; the picture on the screen is then
// seconds old. So the player presses a row's key only briefly, waits for a picture shown after
// the press to tell where the menu went, and takes the row only once pictures shown since show
// it lit still.
void leave_from_the_pause_menu(Player& p) {
    const std::string left = "online: the set left for the room (the turn passed on)";
    ASSERT_TRUE(p.front());
    ASSERT_TRUE(p.hold("4", 1.6)) << "the pause button";
    ASSERT_TRUE(p.wait_for("the pause button opened the port's menu (an online set)", 10000)) << p.log();
    std::string seen;  // each look at the menu: its lit row and rows
    std::string since; // the picture when the last key was pressed ("" none since)
    ULONGLONG pressed_at = 0, target_since = 0;
    int questions = 0, expected = -1;
    const ULONGLONG began = GetTickCount64();
    while (GetTickCount64() - began < 180000) {
        const Player::Look l = p.look();
        const ULONGLONG now = GetTickCount64();
        // Nothing is read from the picture of the press's moment, unless no other came for 15 s.
        if (!since.empty() && l.rgb == since && now - pressed_at < 15000) {
            Sleep(200);
            continue;
        }
        since.clear();
        if (!l.menu()) {
            // The question, a page opened by mistake, or a picture not shown yet.
            target_since = 0;
            Sleep(300);
            continue;
        }
        seen += " " + std::to_string(l.lit) + "/" + std::to_string(l.rows);
        if (expected >= 0 && l.lit != expected) g_presses_again++;
        expected = -1;
        const int target = l.rows - 2;
        if (l.lit != target) {
            target_since = 0;
            const bool up = l.lit > target;
            expected = (l.lit + (up ? -1 : 1) + l.rows) % l.rows;
            ASSERT_TRUE(p.keys(up ? "Up" : "Down", 350, 150));
            since = p.look().rgb;
            pressed_at = GetTickCount64();
            continue;
        }
        if (!target_since) target_since = now;
        if (now - target_since < 1500) {
            Sleep(300);
            continue;
        }
        // Return to Room lit for a while: taken, then Yes on the question. Left moves between its
        // No and Yes: when Return to Room's Return or the question's Return was lost, the next
        // try takes the player back here or on to Yes.
        ASSERT_LT(++questions, 5) << "the question never answered Yes:" << seen << "\n" << p.tail();
        ASSERT_TRUE(p.keys("Return")) << "Return to Room";
        for (int answer = 0; answer < 3; answer++) {
            Sleep(1200);
            ASSERT_TRUE(p.keys("Left"));
            Sleep(800);
            ASSERT_TRUE(p.keys("Return")) << "Yes";
            if (p.wait_for(left, 8000)) return;
            if (p.look().menu()) break; // back on the menu (the question's No)
        }
        target_since = 0;
        since = p.look().rgb;
        pressed_at = GetTickCount64();
    }
    FAIL() << "never left from the pause menu (the lit row and rows of each look:" << seen << ")\n"
           << p.tail();
}

// From the title to the online pages, and an account made on its form, as the player types it.
void sign_up(Player& p) {
    p.window = test_process_window(p.process.dwProcessId, "vexaport", nullptr, 60000);
    ASSERT_NE(p.window, nullptr) << p.name;
    ASSERT_TRUE(p.wait_for("menu: its letters made ahead", 120000)) << p.log();
    ASSERT_TRUE(p.front());
    // Start: during the attract's scenes the first one brings the title, the next the menu.
    for (int press = 0; press < 3 && !p.count("main menu: drawn at"); press++) {
        ASSERT_TRUE(p.hold("Return", 0.5)) << "Start";
        p.wait_for("main menu: drawn at", 6000);
    }
    ASSERT_TRUE(p.wait_for("main menu: drawn at", 1000)) << p.log();
    Sleep(2500); // the mode select opened and its list made
    // Each group of keys after a click to the front: a window that shows or wakes takes the
    // keyboard now and then.
    ASSERT_TRUE(p.front());
    ASSERT_TRUE(p.keys("Down Right Return")) << "ONLINE";
    ASSERT_TRUE(p.wait_for("online test: build [", 30000)) << p.log();
    // The page takes keys once its list is made: on a loaded machine its letters take a while.
    ASSERT_TRUE(online_test::wait_until([&] { return p.page().screen == 0; }, 30000)) << "the sign-in page";
    Sleep(2500);
    ASSERT_TRUE(p.front());
    // Down (or Up, past it) until Create Account is the selected row, each press seen to move
    // the selection.
    const std::vector<int> rows = {ROW_LOGIN, 127, 151, 131, ROW_TO_CREATE_ACCOUNT, 133};
    const auto place = [&](int row) { return std::find(rows.begin(), rows.end(), row) - rows.begin(); };
    for (int moves = 0;; moves++) {
        const Player::Page at = p.page();
        if (at.row == ROW_TO_CREATE_ACCOUNT) break;
        ASSERT_LT(moves, 12) << at.line;
        const char* key = place(at.row) < place(ROW_TO_CREATE_ACCOUNT) ? "Down" : "Up";
        ASSERT_TRUE(press_until(p, key, [&] { return p.page().row != at.row; })) << key << ": " << at.line;
    }
    ASSERT_TRUE(press_until(p, "Return", [&] { return p.page().screen == 1; })) << "Create Account";
    Sleep(2500);
    // Enter takes each field in turn and, after the last, sends the form. The first Return takes
    // the login field; that shows nowhere, but its letters do: typed into it, the Return after
    // them moves on to the password. Typed while it was not taken, they are lost and that Return
    // takes it.
    ASSERT_TRUE(p.front());
    ASSERT_TRUE(p.keys("Return"));
    ASSERT_EQ(p.page().row, ROW_LOGIN) << "the Return that took the login field moved on";
    const char* texts[] = {p.login, p.password, p.password, p.name};
    for (int field = 0, tries = 0; field < 4;) {
        ASSERT_TRUE(p.type(texts[field]));
        ASSERT_TRUE(p.keys("Return"));
        if (field == 3) break; // the form sent
        const Player::Page at = p.page();
        if (field == 0 && at.row == ROW_LOGIN) {
            ASSERT_LT(++tries, 3) << "the login field never took the keys";
            g_presses_again++;
            continue;
        }
        ASSERT_EQ(at.row, ROW_LOGIN + field + 1) << at.line;
        field++;
    }
    ASSERT_TRUE(p.wait_for(std::string("online: signed in as ") + p.name + " (login " + p.login + ")", 30000))
        << p.log();
}

// Ranked play (F), waiting in the lobby (Enter), for each player in turn; the offer accepted on
// each (Enter). A player still searching from the last set stops first (F), unless the next
// offer is up already.
void meet(Player& first, Player& second, const Lobby& lobby, int set) {
    // The stand-in numbers its offers from 100.
    const std::string offer = " match " + std::to_string(99 + set) + " ";
    auto shows = [](const Player& p, const std::string& text) {
        return p.state().find(text) != std::string::npos;
    };
    for (Player* p : {&first, &second}) {
        ASSERT_TRUE(p->front());
        if (shows(*p, offer)) continue;
        if (shows(*p, " seeking 1 ")) {
            ASSERT_TRUE(press_until(*p, "f", [&] { return shows(*p, " seeking 0 "); })) << "Stop";
        }
        ASSERT_TRUE(press_until(*p, "f", [&] { return shows(*p, " card 19 "); })) << "Ranked Play";
        ASSERT_TRUE(press_until(*p, "Return", [&] {
            const std::string state = p->state();
            return state.find(" seeking 1 ") != std::string::npos || state.find(offer) != std::string::npos;
        })) << "Wait in the Global Lobby";
    }
    for (Player* p : {&first, &second}) {
        ASSERT_TRUE(online_test::wait_until([&] { return shows(*p, offer); }, 30000))
            << p->name << ": the offer";
        ASSERT_TRUE(p->front());
        const int answers = lobby.count_prefix("match_answer\t");
        ASSERT_TRUE(press_until(*p, "Return", [&] { return lobby.count_prefix("match_answer\t") > answers; }))
            << "Accept";
    }
    // On a failure, the lobby's connections and what they said of their matches.
    const auto lobby_side = [&] {
        std::string said;
        for (const online_test::Event& e : lobby.events())
            if (e.kind == "open" || e.kind == "close" ||
                (e.kind == "message" && (e.text.rfind("match", 0) == 0 || e.text.rfind("seek", 0) == 0 ||
                                         e.text.rfind("abandon", 0) == 0)))
                said += "\n    " + std::to_string(e.conn) + " " + e.kind + " " + e.text;
        return said;
    };
    for (Player* p : {&first, &second})
        ASSERT_TRUE(p->wait_for("online: Rollnet runs the set's frames", 60000, set))
            << p->name << "; the lobby's connections:" << lobby_side() << "\n"
            << p->log();
}

// Both sides' checksums of the set compared on every frame both logged up to the frame both had
// confirmed as it closed: every frame from 0 is there on both sides and agrees. Returns the
// frames compared.
int compare_checksums(const Player& a, const Player& b, int set, int up_to) {
    const std::map<int, std::string> sums[2] = {a.checksums(set), b.checksums(set)};
    int compared = 0, missing = 0, differing = 0;
    for (int frame = 0; frame <= up_to; frame++) {
        const auto x = sums[0].find(frame), y = sums[1].find(frame);
        if (x == sums[0].end() || y == sums[1].end()) {
            if (++missing <= 5) ADD_FAILURE() << "set frame " << frame << " has no checksum on a side";
            continue;
        }
        if (x->second != y->second && ++differing <= 5)
            ADD_FAILURE() << "set frame " << frame << ": " << x->second << " and " << y->second;
        compared++;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(differing, 0);
    return compared;
}

TEST(SetPrograms, TwoProgramsPlayASetThatAgreesOnEveryFrameAndAKilledOneLeavesTheOtherInTheLobby) {
    DesktopTestLock desktop; // the windows take the front and are typed into
    online_test::Place place;
    Lobby lobby;
    ASSERT_TRUE(lobby.start_lobby(place.folder));
    ASSERT_TRUE(lobby.control("/update", VEXA_VERSION_TEXT)) << "the stand-in publishes this version";
    // The lobby answers the programs' pings, as a lobby does: one that says nothing for 15 s of a
    // set has each program make its connection again, and an offer made to a connection that a
    // program then made again is never answered on it.
    ASSERT_TRUE(lobby.control("/pong?on=1"));
    for (const auto& setting : LINE_SETTINGS)
        online_test::set_env(setting[0], setting[1]);
    Player a{"tamsin", "larkspur-7", "Tamsin"}, b{"orrin", "brackwater3", "Orrin"};
    // One after the other: a window that shows takes the keyboard from the other's form. Tamsin's
    // test player presses at random, Orrin's plays its script.
    online_test::set_env("VEXA_ONLINE_TEST_PLAYERS", "1");
    ASSERT_NO_FATAL_FAILURE(start(a, lobby));
    ASSERT_NO_FATAL_FAILURE(sign_up(a));
    online_test::set_env("VEXA_ONLINE_TEST_PLAYERS", "2");
    ASSERT_NO_FATAL_FAILURE(start(b, lobby));
    ASSERT_NO_FATAL_FAILURE(sign_up(b));
    for (const auto& setting : LINE_SETTINGS)
        online_test::set_env(setting[0], nullptr);
    online_test::set_env("VEXA_ONLINE_TEST_PLAYERS", nullptr);

    // The first set: played for a while, then Orrin leaves it from the pause menu.
    ASSERT_NO_FATAL_FAILURE(meet(b, a, lobby, 1));
    for (Player* p : {&a, &b})
        EXPECT_TRUE(p->wait_for("online: checksum at set frame 600:", 240000)) << p->name;
    ASSERT_NO_FATAL_FAILURE(leave_from_the_pause_menu(b));
    EXPECT_TRUE(b.wait_for("online: the set left for the room (the turn passed on)", 20000)) << b.log();
    EXPECT_TRUE(a.wait_for("online: the set ended early (the other player left)", 30000)) << a.log();
    for (Player* p : {&a, &b})
        EXPECT_TRUE(p->wait_for("online: the set's frames confirmed to set frame", 30000)) << p->name;
    const int confirmed = std::min(a.confirmed(1), b.confirmed(1));
    ASSERT_GT(confirmed, 600);
    const int compared = compare_checksums(a, b, 1, confirmed);
    printf("figures: the first set: %d set frames compared of the %d both confirmed from set frame 0 "
           "(no warm-up left out); confirmed to %d and %d as it closed\n",
           compared, confirmed + 1, a.confirmed(1), b.confirmed(1));
    // Both back on the lobby's home page (screen 4), with no card or, as ranked play goes on
    // searching, the next offer's (18).
    for (Player* p : {&a, &b})
        EXPECT_TRUE(online_test::wait_until(
            [&] {
                const std::string state = p->state();
                return state.find("online test: screen 4 card 0 ") != std::string::npos ||
                       state.find("online test: screen 4 card 18 ") != std::string::npos;
            },
            30000))
            << p->name << ": " << p->state();
    // Each program's frame pacing through the first set, its presses and the states it put back,
    // from its trace (written anew each set).
    for (const Player* p : {&a, &b}) {
        SCOPED_TRACE(p->name);
        printf("figures: %s's first set: %s\n", p->name, p->pacing().c_str());
        const Player::Presses pressed = p->presses();
        EXPECT_GT(pressed.pressing, pressed.given * 8 / 10) << "pressing on most frames";
        EXPECT_GT(pressed.changes, pressed.given / 6) << "the words change often";
        EXPECT_GE(pressed.different, 8u);
        const auto [times, deepest] = p->put_back();
        EXPECT_GT(times, 0) << "states put back";
        printf("figures: %s's first set: %d own words given, %d pressing, %zu different, changing %d times; "
               "states put back %d times, the deepest %d frames back\n",
               p->name, pressed.given, pressed.pressing, pressed.different, pressed.changes, times, deepest);
        EXPECT_EQ(p->count("TEST FAILED"), 0) << "each side's buttons kept apart";
    }

    // The second set: Tamsin's program is killed while it runs. Orrin's shows the waiting
    // dialog, whose count runs out, and goes back to the lobby; nothing of its files is lost.
    Sleep(5000); // ranked play's next offer, when the lobby makes one
    ASSERT_NO_FATAL_FAILURE(meet(a, b, lobby, 2));
    for (Player* p : {&a, &b})
        EXPECT_TRUE(p->wait_in_set("online: checksum at set frame 300:", 2, 240000)) << p->name;
    const std::map<std::string, std::string> before = saved_files(b.folder.path);
    ASSERT_TRUE(TerminateProcess(a.process.hProcess, 9));
    WaitForSingleObject(a.process.hProcess, 10000);
    // The second set agrees too, up to the frames both had confirmed: Tamsin's log says nothing
    // more once killed, but a frame runs only with the frames 8 before it confirmed.
    const int last_run = a.checksums(2).empty() ? -1 : a.checksums(2).rbegin()->first;
    // The waiting dialog counts the silence down from 5 while the set holds its frames.
    for (const char* count : {"online: the waiting dialog at 5 (", "online: the waiting dialog at 1 ("})
        EXPECT_TRUE(b.wait_for(count, 30000)) << count;
    EXPECT_TRUE(
        b.wait_for("online: the set ended early (nothing heard for 6 seconds: the waiting dialog's count "
                   "ran out)",
                   30000))
        << b.log();
    EXPECT_TRUE(b.wait_for("online: the panels closed: back to the room", 30000)) << b.log();
    const int second = std::min(b.confirmed(2), last_run - 9);
    ASSERT_GT(second, 280);
    const int compared_second = compare_checksums(a, b, 2, second);
    printf("figures: the second set: %d set frames compared of the %d both confirmed from set frame 0 "
           "(Orrin's confirmed to %d as it closed; Tamsin ran to %d when killed)\n",
           compared_second, second + 1, b.confirmed(2), last_run);
    EXPECT_TRUE(online_test::wait_until(
        [&] { return b.state().find("online test: screen 4 card 0 ") != std::string::npos; }, 30000))
        << b.state();
    const std::map<std::string, std::string> after = saved_files(b.folder.path);
    EXPECT_TRUE(before.count("data\\PORT_SAVES\\online_account.bin")) << "the account file";
    // The account file is sealed anew at each write (the lobby's session is made again after its
    // connection was quiet during the set): what it holds is kept, its bytes need not be.
    const std::string account = "data\\PORT_SAVES\\online_account.bin";
    for (const auto& [name, bytes] : before) {
        const auto now = after.find(name);
        if (name == account) {
            EXPECT_TRUE(now != after.end()) << name << " lost";
            EXPECT_EQ(online_test::unseal_file(b.folder / account)
                          .rfind(std::string(b.login) + "\n" + b.name + "\n", 0),
                      0u)
                << "the account file holds the login and the name";
            continue;
        }
        EXPECT_TRUE(now != after.end() && now->second == bytes) << name << " lost or changed";
    }
    printf("figures: Orrin's %zu files (settings, account, saves) as they were before the other side was "
           "killed\n",
           before.size());

    printf("figures: presses the pages did not take and the players pressed again: %d\n", g_presses_again);
    for (const Player* p : {&a, &b})
        EXPECT_EQ(p->count("TEST FAILED"), 0) << p->name << ": each side's buttons kept apart in both sets";

    // Orrin closes the game as a player does: it ends with 0 and says how its frames went.
    ASSERT_TRUE(b.keys("alt+F4"));
    DWORD code = 99;
    if (WaitForSingleObject(b.process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(b.process.hProcess, &code);
    EXPECT_EQ(code, 0u);
    const std::string log = b.log();
    for (size_t at = log.find("\nwindow: "); at != std::string::npos; at = log.find("\nwindow: ", at + 1))
        if (log.find("time between frames", at) < log.find('\n', at + 1))
            printf("figures: Orrin's run: %s\n", log.substr(at + 1, log.find('\n', at + 1) - at - 1).c_str());
}

} // namespace
