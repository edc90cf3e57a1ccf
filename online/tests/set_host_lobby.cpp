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

#include "online/lobby.h"
#include "online/lobby_page.h"
#include "online/lobby_ui.h"
#include "online/online_menu.h"
#include "online/tests/lobby_dump.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "shell/cfg.h"
#include "shell/log.h"

namespace {

void frame(void) {
    lobby_page_update();
    lobby_build_card_items();
    Sleep(16);
}

int first_of_kind(int kind) {
    for (int i = 0; i < online_menu.item_count && i < LOBBY_ITEMS_MAX; i++)
        if (online_menu.items[i].kind == kind) return i;
    return -1;
}

// "\t" and "\n" written out in a script line stand for the tab and Enter.
std::string unescaped(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 't' || s[i + 1] == 'n')) {
            out += s[i + 1] == 't' ? '\t' : '\r';
            i++;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string rest_of(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    const size_t start = rest.find_first_not_of(' ');
    return start == std::string::npos ? "" : rest.substr(start);
}

bool wait_for_file(const std::string& path, std::string* text) {
    for (int i = 0; i < 30000 / 16; i++) {
        std::ifstream in(path);
        if (in && std::getline(in, *text) && !text->empty()) return true;
        frame();
    }
    return false;
}

// ---- Steps of the friend requests', invitations' and replays card's runs.

// The name of a person (105) or friend (139) row; null for other items.
const char* row_name(const OnlineCardItem& item) {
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
    const DWORD end = GetTickCount() + DWORD(seconds) * 1000;
    for (;;) {
        if (done()) return true;
        if ((int32_t)(GetTickCount() - end) >= 0) return false;
        frame();
    }
}

bool is_social_step(const std::string& word) {
    return word == "row" || word == "sounds" || word == "rows" || word == "note" || word == "touch" ||
           word == "await";
}

std::string social_step(const std::string& word, std::istringstream& in) {
    if (word == "row") {
        int kind = 0;
        in >> kind;
        const std::string name = rest_of(in);
        int at = -1;
        const bool listed = frames_until(
            [&] {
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
    } else if (word == "sounds") {
        // The notification sounds come from data\ASSETS\sounds.pak in the host's own folder.
        snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s",
                 port_settings.saves_folder);
        reinterpret_cast<Settings*>(gmem_settings())->sound_effects = 1;
    } else if (word == "rows") {
        int rows = 0;
        in >> rows;
        const LobbyReplaysCard& c = lobby_replays_card;
        const bool came =
            frames_until([&] { return online_menu.card == 29 && c.complete && c.row_count == rows; }, 30);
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
        lobby_page_on_buttons((uint32_t)strtoul(bits.c_str(), nullptr, 0));
    } else if (word == "type") {
        for (char c : unescaped(rest_of(in)))
            lobby_page_type_char((unsigned char)c);
    } else if (word == "field") {
        int kind = 0;
        in >> kind;
        const std::string text = rest_of(in);
        const int at = first_of_kind(kind);
        if (at < 0) return "no item of kind " + std::to_string(kind);
        *lobby_selection() = at;
        if (!lobby_focus_item_field(0)) return "no field at kind " + std::to_string(kind);
        for (char c : text)
            lobby_field_type_char((unsigned char)c);
    } else if (word == "item") {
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
        lobby_send("%s", unescaped(rest_of(in)).c_str());
    } else if (is_social_step(word)) {
        return social_step(word, in);
    } else {
        return "unknown step \"" + word + "\"";
    }
    return "";
}

// The step as logged: what is typed into a password or the recovery code is not.
std::string shown_step(const std::string& line) {
    for (const char* secret : {"field 127 ", "field 128 ", "field 130 "})
        if (line.rfind(secret, 0) == 0) return std::string(secret) + "*";
    return line;
}

void log_dump(int number, const std::string& line) {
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
    int number = 0, result = 0;
    for (std::string line; std::getline(script, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        number++;
        const std::string failed = step(line);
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
