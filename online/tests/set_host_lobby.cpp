// The set test host's lobby driver (set_host_lobby.h).
#include "online/tests/set_host_lobby.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lobby_pages/lobby_pages.h"
#include "menus/menu.h"
#include "menus/menu_state.h"
#include "online/lobby.h"
#include "lobby_pages/lobby_page.h"
#include "online/lobby_test.h"
#include "lobby_pages/lobby_ui.h"
#include "online/netset.h"
#include "online/online_menu.h"
#include "online/tests/lobby_dump.h"
#include "runtime/gmem.h"
#include "runtime/records.h"

#include "base/cfg.h"
#include "base/log.h"

namespace {

// ---- The online set as the frame loop and its glue run it, and the frames' pace.

enum { ENTRY_WAIT_FRAMES = 300 };

// Carries what one frame leaves for the next: set_pass keeps the entry counters and writes
// stretch, and pace, which runs right after it, turns stretch into the length of the frame and
// keeps due for itself.
struct DriverSet {
    int entry_pending; // 0, or frames since the players met
    int ready_count;   // consecutive frames with the set-starting card white
    double stretch;    // what the set's last refresh asked for
    double due;        // the performance counter of the next running frame, 0 none
};
DriverSet driver_set;

void set_pass(void) {
    DriverSet& d = driver_set;
    int s = netset_update();
    netset_waiting_countdown(); // as the HUD asks once a frame
    // The test game leaves the set as soon as the update reports the end, before any fade. The
    // fade turns s into 2 again further down, past this line, so the game isn't told twice.
    if (s == 2) set_host_leave_set();
    // An end that was not caused by a leaving player or the run-out count is put off: s drops to 0
    // here, and the branch that reopens the pages waits until netset_fade_step reports the fade
    // finished.
    if (s == 2 && !netset_left_room() && !netset_was_left() && !netset_count_ran_out()) {
        netset_fade_start();
        s = 0;
    }
    if (netset_fade_step()) s = 2;
    if (s == 1) d.entry_pending = 1;
    if (d.entry_pending) {
        // A pass without the white card puts the count back to 0, so a single white frame between
        // others doesn't build up towards the entry.
        d.ready_count = lobby_page_is_white() ? d.ready_count + 1 : 0;
        // The last condition bounds the wait: entry_pending is 1 on the pass where the players
        // meet and grows by one a pass, so at 301 the set is entered whether or not the card
        // turned white.
        if (d.ready_count >= 2 || !menu_is_open() || d.entry_pending > ENTRY_WAIT_FRAMES) {
            d.entry_pending = 0;
            set_host_enter_set();
            log_line("host: lobby: the set entered");
        } else {
            d.entry_pending++;
        }
    } else if (s == 2) {
        // Read ahead of the counters' reset, so the choice below rests on how the set ended. After
        // a requested leave this pass does not open the pages.
        const int by_request = netset_left_room();
        netset_reset_counters();
        if (!by_request) {
            netset_clear_count_ran_out();
            lobby_page_open();
            lobby_page_hold_ready();
            lobby_page_fade_in();
            log_line("host: lobby: the set over, the pages open again");
        }
    }
    // Cleared on each pass, so a refresh's stretch lasts for one frame and isn't reused when the
    // set is no longer running.
    d.stretch = 0;
    // Held back while the entry is pending, so the session starts only once set_host_enter_set has
    // been called. The state is read again on the next line: if the start already made the set
    // running, its first refresh belongs to this same pass.
    if (netset_state() == NETSET_MET && !d.entry_pending) set_host_start_session();
    if (netset_state() == NETSET_RUNNING) d.stretch = set_host_refresh(lobby_ui_snapshot.own_name);
}

// 16 ms between frames; while the set's frames run, 60 frames a second stretched as the set asks.
void pace(void) {
    DriverSet& d = driver_set;
    if (netset_state() != NETSET_RUNNING) {
        // Forgetting the deadline makes the next running frame count from its own time, not from a
        // set that ended earlier.
        d.due = 0;
        Sleep(16);
        return;
    }
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    const double period = double(frequency.QuadPart) / 60.0;
    // A program more than 10 frames late (about 167 ms) starts over from now. A smaller lag is
    // kept, and the following frames run with little or no wait until it is made up.
    if (d.due == 0 || d.due < double(now.QuadPart) - 10 * period) d.due = double(now.QuadPart);
    // The deadline moves on from the previous deadline, not from now, so oversleeping in one frame
    // doesn't add up over the set. A stretch of 0.02 makes a frame 17.0 ms instead of 16.67.
    d.due += period * (1.0 + d.stretch);
    for (;;) {
        QueryPerformanceCounter(&now);
        const double left = d.due - double(now.QuadPart);
        if (left <= 0) break;
        const double ms = left * 1000.0 / double(frequency.QuadPart);
        // Sleep can return late, so it is asked for at least 1 ms less than is left: with 16.67 ms
        // to go it sleeps 15. The last 2 ms are spent yielding with Sleep(0) and reading the
        // counter again.
        Sleep(ms > 2 ? DWORD(ms - 1) : 0);
    }
}

// This program's address reached the lobby's connection (an "address" sent): the lobby gives
// it to the other player of a set, which cannot meet this one without it.
void (*g_dump_sent)(const char*, size_t);
// Set once and not cleared, so an "address" step passes at once when the address went out during
// an earlier step.
volatile LONG g_address_sent;
void note_sent(const char* text, size_t length) {
    // The 8 characters include the tab, so a longer word that merely begins with "address" doesn't
    // count. The length is tested first because memcmp would otherwise read past a short message.
    if (length >= 8 && memcmp(text, "address\t", 8) == 0) InterlockedExchange(&g_address_sent, 1);
    if (g_dump_sent) g_dump_sent(text, length);
}

// ---- The driver's frame.

// As the program's passes: the log flushed when due (tests read it while the host runs), the
// pages' update while the menu shows them, the matchmaking over training, then the set.
void frame(void) {
    log_flush_if_due();
    if (menu_state.open && menu_state.ctx_online_pages) lobby_page_update();
    lobby_over_training_step();
    // Rebuilt after the update so that the steps, which look items up by kind between frames, find
    // the list matching the state this frame produced.
    lobby_build_card_items();
    set_pass();
    pace();
}

// Searches the list as it was last built and doesn't rebuild it; log_dump does that after each
// step, so a step sees the items its predecessor left. Gives -1 when no item has the kind.
int first_of_kind(int kind) {
    for (int i = 0; i < online_menu.item_count && i < LOBBY_ITEMS_MAX; i++)
        if (online_menu.items[i].kind == kind) return i;
    return -1;
}

// "\t" and "\n" written out in a script line stand for the tab and Enter.
std::string unescaped(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        // A backslash before another character, or at the end of the text, stays as it is. There
        // is no escape for the backslash itself: two of them and an n give one backslash and
        // Enter.
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 't' || s[i + 1] == 'n')) {
            out += s[i + 1] == 't' ? '\t' : '\r';
            i++;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Takes what the earlier reads left of the line, without its leading blanks. If a number before it
// could not be read, the stream has failed and the result is empty.
std::string rest_of(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    const size_t start = rest.find_first_not_of(' ');
    return start == std::string::npos ? "" : rest.substr(start);
}

bool wait_for_file(const std::string& path, std::string* text) {
    // Counts frames, not time: 1875 tries, about 30 seconds at 16 ms each. An empty first line
    // counts as no file yet, so a file that exists but isn't filled is tried again.
    for (int i = 0; i < 30000 / 16; i++) {
        std::ifstream in(path);
        if (in && std::getline(in, *text) && !text->empty()) return true;
        frame();
    }
    return false;
}

// ---- The steps of the room's set, ranked play and training.

// Frames until done() holds, at most the seconds; an empty result when it did, else why_not.
template <class Done> std::string frames_until(Done done, int seconds, const char* why_not) {
    const DWORD end = GetTickCount() + DWORD(seconds > 0 ? seconds : 30) * 1000;
    while (!done()) {
        // The signed difference stays right when GetTickCount wraps around to 0, where comparing
        // the two times directly would not. The condition is tested before the time, so one that
        // comes true in the last frame still passes.
        if ((int32_t)(GetTickCount() - end) >= 0) return why_not;
        frame();
    }
    return "";
}

// 1 when the word is one of these steps, with its result in *result.
int set_step(const std::string& word, std::istringstream& in, std::string* result) {
    std::vector<int> n;
    if (word == "effects") {
        int on = 0;
        in >> on;
        reinterpret_cast<Settings*>(gmem_settings())->sound_effects = on != 0;
    } else if (word == "members") {
        for (int v; in >> v;)
            n.push_back(v);
        // The comma expression stores the reason and returns 1: the word was recognised, so step
        // reports this failure instead of trying the word elsewhere.
        if (n.empty()) return *result = "no member count given", 1;
        const int want = n[0];
        *result = frames_until([&] { return lobby_ui_snapshot.room.member_count == want; },
                               n.size() > 1 ? n[1] : 30, "the room's members did not come");
    } else if (word == "closed") {
        // With no number on the line this 30 stays; an unreadable one becomes 0, which
        // frames_until also takes as 30.
        int seconds = 30;
        in >> seconds;
        *result = frames_until([] { return !lobby_page_shown(); }, seconds, "the pages did not close");
    } else if (word == "shown") {
        for (int v; in >> v;)
            n.push_back(v);
        if (n.empty()) return *result = "no page state given", 1;
        // A card of -1, or any negative number, means that every card will do.
        const int state = n[0], card = n.size() > 1 ? n[1] : -1;
        *result = frames_until(
            [&] {
                return lobby_page_shown() && online_menu.lobby_state == state &&
                       (card < 0 || online_menu.card == card);
            },
            n.size() > 2 ? n[2] : 60, "the pages were not shown so");
    } else if (word == "address") {
        int seconds = 30;
        in >> seconds;
        *result = frames_until([] { return InterlockedCompareExchange(&g_address_sent, 0, 0) != 0; }, seconds,
                               "no address was sent");
    } else if (word == "wait") {
        uint32_t ms = 0;
        in >> ms;
        // The unsigned difference from the start gives the elapsed time even if the tick wraps
        // during the wait.
        const uint32_t from = lobby_tick();
        while (lobby_tick() - from < ms)
            frame();
    } else {
        // Nothing past the word has been read here, so the caller can hand the same stream on to
        // social_step.
        return 0;
    }
    return 1;
}

// ---- Steps of the friend requests', invitations' and replays card's runs.

// The name of a person (105) or friend (139) row; null for other items.
const char* row_name(const OnlineCardItem& item) {
    // The index is held against both the fixed limit and the snapshot's present count, as the item
    // list may have been built before the snapshot changed.
    if (item.kind == 105 && item.index >= 0 && item.index < LOBBY_PEOPLE_MAX &&
        item.index < lobby_ui_snapshot.people_count)
        return lobby_ui_snapshot.people[item.index].name;
    if (item.kind == 139 && item.index >= 0 && item.index < LOBBY_FRIENDS_MAX &&
        item.index < lobby_ui_snapshot.friend_count)
        return lobby_ui_snapshot.friends[item.index].name;
    return nullptr;
}

// Runs frames until done() holds, at most seconds; true when it came to hold.
template <typename Done> bool frames_until(Done done, int seconds) {
    // Unlike the overload with a reason, this one takes the seconds as they are: 0 means one test
    // of the condition and no frame.
    const DWORD end = GetTickCount() + DWORD(seconds) * 1000;
    for (;;) {
        if (done()) return true;
        if ((int32_t)(GetTickCount() - end) >= 0) return false;
        frame();
    }
}

bool is_social_step(const std::string& word) {
    // Must name the same words as the branches of social_step: a word missing here never reaches
    // its branch, and one without a branch there would pass without doing anything.
    return word == "row" || word == "rows" || word == "note" || word == "touch" || word == "await";
}

std::string social_step(const std::string& word, std::istringstream& in) {
    if (word == "row") {
        int kind = 0;
        in >> kind;
        const std::string name = rest_of(in);
        int at = -1;
        const bool listed = frames_until(
            [&] {
                // Rebuilt inside the condition, so the position found belongs to the newest list
                // and is still right when it becomes the selection.
                lobby_build_card_items();
                for (int i = 0; i < online_menu.item_count && i < LOBBY_ITEMS_MAX && at < 0; i++) {
                    const char* n =
                        online_menu.items[i].kind == kind ? row_name(online_menu.items[i]) : nullptr;
                    if (n && name == n) at = i;
                }
                return at >= 0;
            },
            30);
        if (!listed) return "no row of kind " + std::to_string(kind) + " for " + name;
        *lobby_selection() = at;
    } else if (word == "rows") {
        int rows = 0;
        in >> rows;
        const LobbyReplaysCard& c = lobby_replays_card;
        const bool came = frames_until(
            [&] { return online_menu.card == LOBBY_CARD_REPLAYS && c.complete && c.row_count == rows; }, 30);
        // Logged before the failure is returned, so a run that timed out still shows what the card
        // held.
        log_line("host: lobby: replays card: %d rows of %d entries, %s, row %d selected, from row %d",
                 c.row_count, c.entries_taken, c.complete ? "complete" : "not complete", c.selected,
                 c.first_shown);
        if (!came) return "the replays card did not come to " + std::to_string(rows) + " rows";
    } else if (word == "note") {
        const std::string text = rest_of(in);
        const bool shown = frames_until([&] { return text == lobby_replays_card.note; }, 30);
        log_line("host: lobby: replays card note \"%s\"", lobby_replays_card.note);
        if (!shown) return "the replays card's note was not \"" + text + "\"";
    } else if (word == "touch") {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the next step runs.
        std::ofstream(rest_of(in)) << "1\n";
    } else if (word == "await") {
        const std::string path = rest_of(in);
        if (!frames_until([&] { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }, 90))
            return "no file " + path;
    }
    return "";
}

// One step; an empty result when it passed, else why not.
std::string step(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "open") {
        lobby_page_open();
    } else if (word == "page") {
        int state = 0, kind = 0;
        in >> state >> kind;
        lobby_page_state_set(state, kind);
    } else if (word == "press") {
        std::string bits;
        in >> bits;
        // Base 0 lets the prefix choose: 0x10 is 16, 16 is 16, but 010 is read as octal 8.
        lobby_page_on_buttons((uint32_t)strtoul(bits.c_str(), nullptr, 0));
    } else if (word == "type") {
        for (char c : unescaped(rest_of(in)))
            lobby_page_type_char((unsigned char)c);
    } else if (word == "field") {
        int kind = 0;
        in >> kind;
        // Typed as written: unlike "type" and "send", a "\n" in this text stays two characters.
        const std::string text = rest_of(in);
        const int at = first_of_kind(kind);
        if (at < 0) return "no item of kind " + std::to_string(kind);
        *lobby_selection() = at;
        if (!lobby_focus_item_field(0)) return "no field at kind " + std::to_string(kind);
        for (char c : text)
            lobby_field_type_char((unsigned char)c);
    } else if (word == "item") {
        // Numbers left out stay 0, so "item 131" means index 0.
        OnlineCardItem item = {0, 0};
        in >> item.kind >> item.index;
        lobby_item_activate(&item);
    } else if (word == "select") {
        int kind = 0;
        in >> kind;
        const int at = first_of_kind(kind);
        if (at < 0) return "no item of kind " + std::to_string(kind);
        *lobby_selection() = at;
    } else if (word == "auto") {
        int on = 0;
        in >> on;
        lobby_ui.automatic_sign_in = on != 0;
    } else if (word == "submit") {
        lobby_card_submit();
    } else if (word == "frames") {
        int n = 0;
        in >> n;
        for (int i = 0; i < n; i++)
            frame();
    } else if (word == "until") {
        std::vector<int> n;
        for (int v; in >> v;)
            n.push_back(v);
        if (n.empty()) return "no page state given";
        const int state = n[0], card = n.size() > 1 ? n[1] : -1, seconds = n.size() > 2 ? n[2] : 30;
        const DWORD end = GetTickCount() + DWORD(seconds > 0 ? seconds : 30) * 1000;
        for (;;) {
            if (online_menu.lobby_state == state && (card < 0 || online_menu.card == card)) break;
            if ((int32_t)(GetTickCount() - end) >= 0) return "the page state was not reached";
            frame();
        }
    } else if (word == "mark") {
        const std::string path = rest_of(in);
        if (!lobby_ui_snapshot.room.code[0]) return "no room code to write";
        // Written under another name and then renamed, so that a host waiting in a "code" step
        // doesn't read a half-written code. The stream has to be closed first: Windows would
        // refuse to move the open file.
        std::ofstream out(path + ".part");
        out << lobby_ui_snapshot.room.code << "\n";
        out.close();
        if (!MoveFileExA((path + ".part").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
            return "the code could not be written";
    } else if (word == "code") {
        std::string code;
        if (!wait_for_file(rest_of(in), &code)) return "no code came";
        for (char c : code)
            lobby_page_type_char((unsigned char)c);
    } else if (word == "send") {
        // Passed through "%s" so that a percent sign in the script's text isn't taken for a
        // format.
        lobby_send("%s", unescaped(rest_of(in)).c_str());
    } else if (std::string result; set_step(word, in, &result)) {
        return result;
    } else if (is_social_step(word)) {
        return social_step(word, in);
    } else {
        return "unknown step \"" + word + "\"";
    }
    return "";
}

// The step as logged: what is typed into a password or the recovery code is not.
std::string shown_step(const std::string& line) {
    // Each prefix ends in a blank, so kind 1270 would not match 127. "field 127 abc" is logged as
    // "field 127 *".
    for (const char* secret : {"field 127 ", "field 128 ", "field 130 "})
        if (line.rfind(secret, 0) == 0) return std::string(secret) + "*";
    return line;
}

void log_dump(int number, const std::string& line) {
    // The items are rebuilt first because a step can change the page without running a frame, and
    // the dump should show the list that belongs to the new state.
    lobby_build_card_items();
    std::istringstream text(lobby_dump().text());
    log_line("host: lobby: step %d: %s", number, shown_step(line).c_str());
    for (std::string l; std::getline(text, l);)
        log_line("host: lobby: %s", l.c_str());
}

} // namespace

int set_host_lobby_run(const char* script_path) {
    std::ifstream script(script_path);
    if (!script) {
        log_line("host: lobby: no script at %s", script_path);
        return 5;
    }
    lobby_dump_start();
    // Taken after lobby_dump_start, so note_sent replaces the hook in place by then and passes
    // each message on to it; in the other order the dump could lose the sent messages.
    g_dump_sent = lobby_test_hooks.sent;
    lobby_test_hooks.sent = note_sent;
    int number = 0, result = 0;
    for (std::string line; std::getline(script, line);) {
        // Removes the carriage return of a script with Windows line ends, and trailing blanks too,
        // so a step's text cannot end in a space.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // Counts the steps run, not the file's lines: with two comment lines on top, the third
        // line is step 1.
        number++;
        const std::string failed = step(line);
        // Comes before the result is looked at, so a failed step also leaves its state in the log.
        log_dump(number, line);
        if (!failed.empty()) {
            log_line("host: lobby: step %d failed: %s", number, failed.c_str());
            result = 5;
            break;
        }
    }
    if (result == 0) log_line("host: lobby: done");
    lobby_dump_stop();
    lobby_disconnect();
    return result;
}
