#include "shell/tests/player_input.h"

#include "base/tests/test_files.h"

#include <ctype.h>
#include <stdio.h>

#include <algorithm>

unsigned long player_x_window(HWND window) {
    return (unsigned long)(uintptr_t)GetPropA(window, "__wine_x11_whole_window");
}

// xdotool's focus of the window and then the rest of the command line (empty: only the focus).
static bool focused_then(HWND window, const std::string& then, const std::string& folder) {
    const unsigned long x = player_x_window(window);
    if (!x) return false;
    const std::string id = std::to_string(x);
    std::string command = "timeout 20 xdotool windowraise " + id + " windowfocus --sync " + id;
    if (!then.empty()) command += " && sleep 0.1 && timeout 60 xdotool " + then;
    return test_files::run_unix(command, folder, 90000) == 0;
}

bool player_keys(HWND window, const std::string& keys, const std::string& folder, int delay_ms, int hold_ms) {
    // Each key held for a while, as a finger holds it: a press and its release within one frame
    // of the game's would never be seen by its once-a-frame reading of the keyboard.
    std::string presses = "true";
    size_t at = 0;
    while (at < keys.size()) {
        const size_t end = std::min(keys.find(' ', at), keys.size());
        const std::string key = keys.substr(at, end - at);
        at = end + 1;
        if (key.empty()) continue;
        for (char c : key)
            if (!isalnum((unsigned char)c) && c != '+' && c != '_') return false;
        char wait[16], held[16];
        snprintf(wait, sizeof wait, "%.3f", delay_ms / 1000.0);
        snprintf(held, sizeof held, "%.3f", hold_ms / 1000.0);
        presses += " && xdotool keydown " + key + " && sleep " + held + " && xdotool keyup " + key +
                   " && sleep " + wait;
    }
    return focused_then(window, "", folder) &&
           test_files::run_unix("timeout 120 sh -c '" + presses + "'", folder, 150000) == 0;
}

bool player_type(HWND window, const std::string& text, const std::string& folder) {
    for (char c : text)
        if (c == '\'' || c == '"' || c == '\\' || c == '$' || c == '`') return false;
    return focused_then(window, "type --delay 80 '" + text + "'", folder);
}

bool player_click(HWND window, int x, int y, const std::string& folder) {
    POINT at = {x, y};
    if (!ClientToScreen(window, &at)) return false;
    // The pointer comes from one pixel away, so that the window sees it arrive even where the
    // last click left it.
    const std::string from = std::to_string(at.x + 1) + " " + std::to_string(at.y + 1),
                      to = std::to_string(at.x) + " " + std::to_string(at.y);
    return focused_then(window,
                        "mousemove --sync " + from +
                            " && sleep 0.05 && timeout 20 xdotool mousemove --sync " + to +
                            " && sleep 0.1 && timeout 20 xdotool click 1",
                        folder);
}
