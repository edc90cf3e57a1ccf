// The lobby tests' state dump (lobby_dump.h).
#include "online/tests/lobby_dump.h"

#include <string.h>

#include <mutex>

#include "menus/menu_game.h"
#include "online/lobby_test.h"
#include "lobby_pages/lobby_ui.h"
#include "base/cfg.h"
#include "base/run_words.h"

namespace {

// Sounds and texts are separate lists, so each keeps its own order but a dump can't tell whether a
// sound came before a message. Hold the lock for both.
struct Recorded {
    std::mutex lock;
    std::vector<int> sounds;
    std::vector<std::string> sent;
};
Recorded recorded;

// What lobby_dump_start replaced. The values mean something only while active is 1.
struct Kept {
    int active = 0;
    void (*sent)(const char*, size_t) = nullptr;
    void (*hello)(const char*) = nullptr;
    void (*sound)(int) = nullptr;
    int32_t menu_sounds = 0;
    uint64_t loop_frames = 0;
};
Kept kept;

// The text is copied by its length, so it needs no ending zero.
void on_sent(const char* text, size_t length) {
    std::lock_guard<std::mutex> hold(recorded.lock);
    recorded.sent.emplace_back(text, length);
}

// Hellos join the same list as messages, which keeps the order between the two.
void on_hello(const char* text) {
    std::lock_guard<std::mutex> hold(recorded.lock);
    recorded.sent.emplace_back(text);
}

void on_sound(int id) {
    std::lock_guard<std::mutex> hold(recorded.lock);
    recorded.sounds.push_back(id);
}

// The message with its tabs shown, and every field after the first masked when the message
// carries a secret (a hello's password, code or token, or the account password).
std::string shown_message(const std::string& m) {
    // Each kind ends in its tab, so only a whole first field matches. With 2 shown, "signin", tab,
    // "ann", tab, "pw" keeps "signin" and "ann" and turns "pw" into "**".
    static const struct {
        const char* kind;
        int shown; // fields shown, the kind's own included
    } secret[] = {{"signin\t", 2},  {"register\t", 2}, {"recover\t", 2},
                  {"session\t", 1}, {"delete\t", 1},   {"show_recovery\t", 1}};
    // Higher than any field number, so a message of no listed kind stays unmasked.
    int keep_fields = 1 << 30;
    for (const auto& s : secret)
        if (m.rfind(s.kind, 0) == 0) keep_fields = s.shown;
    std::string out;
    int field = 0;
    for (char c : m) {
        if (c == '\t') {
            out += "\\t";
            field++;
            continue;
        }
        out += field >= keep_fields ? '*' : c;
    }
    return out;
}

// The menu state is read without a lock, hence on the main thread; only the recorded lists need
// one.
LobbyDump take(bool forget) {
    LobbyDump d;
    d.page_state = online_menu.lobby_state;
    d.card = online_menu.card;
    // Clamped before it bounds the loop: a count of -1 gives an empty item list.
    const int n = online_menu.item_count < 0                 ? 0
                  : online_menu.item_count > LOBBY_ITEMS_MAX ? LOBBY_ITEMS_MAX
                                                             : online_menu.item_count;
    for (int i = 0; i < n; i++)
        d.items += (i ? " " : "") + std::to_string(online_menu.items[i].kind) + ":" +
                   std::to_string(online_menu.items[i].index);
    d.selection = *lobby_selection();
    // A message left from another page state is skipped, and the dump keeps its empty defaults.
    if (lobby_ui.message_page_state == online_menu.lobby_state) {
        d.message = lobby_ui.message;
        d.message_error = lobby_ui.message_is_error;
    }
    d.card_message = lobby_ui.card_message;
    // Copying and clearing share one hold, so a message arriving meanwhile lands in the next dump
    // instead of being lost.
    std::lock_guard<std::mutex> hold(recorded.lock);
    d.sounds = recorded.sounds;
    d.sent = recorded.sent;
    if (forget) {
        recorded.sounds.clear();
        recorded.sent.clear();
    }
    return d;
}

} // namespace

// Tests compare this text literally, such as "page 4 card 0", so wording and line order matter.
// The sounds line is written even with no sounds.
std::string LobbyDump::text() const {
    std::string s = "page " + std::to_string(page_state) + " card " + std::to_string(card) + "\n";
    s += "items " + items + "\nselection " + std::to_string(selection) + "\n";
    s += "message \"" + message + "\"" + (message_error ? " error" : "") + "\n";
    s += "card message \"" + card_message + "\"\nsounds";
    for (int id : sounds)
        s += " " + std::to_string(id);
    s += "\n";
    for (const std::string& m : sent)
        s += "sent " + shown_message(m) + "\n";
    return s;
}

void lobby_dump_start(void) {
    // A second start without a stop must not save the recorder's own hooks as the ones to put
    // back.
    if (!kept.active) {
        kept.sent = lobby_test_hooks.sent;
        kept.hello = lobby_test_hooks.hello;
        kept.sound = menu_game_hooks.sound;
        kept.menu_sounds = port_settings.menu_sounds;
        kept.loop_frames = app_counters.loop_frames;
        kept.active = 1;
    }
    lobby_test_hooks.sent = on_sent;
    lobby_test_hooks.hello = on_hello;
    menu_game_hooks.sound = on_sound;
    port_settings.menu_sounds = 1;
    // Only a zero count is raised; a running count stays as it is.
    if (app_counters.loop_frames == 0) app_counters.loop_frames = 1;
    std::lock_guard<std::mutex> hold(recorded.lock);
    recorded.sounds.clear();
    recorded.sent.clear();
}

void lobby_dump_stop(void) {
    // Without a start, the kept hooks are still null and would overwrite the real ones.
    if (!kept.active) return;
    lobby_test_hooks.sent = kept.sent;
    lobby_test_hooks.hello = kept.hello;
    menu_game_hooks.sound = kept.sound;
    port_settings.menu_sounds = kept.menu_sounds;
    // Frames counted since the start are dropped along with the raised count.
    app_counters.loop_frames = kept.loop_frames;
    kept.active = 0;
}

LobbyDump lobby_dump(void) {
    return take(true);
}

LobbyDump lobby_dump_peek(void) {
    return take(false);
}
