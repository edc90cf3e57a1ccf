#include "shell/tests/player_input.h"

#include "shell/tests/test_files.h"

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

bool player_keys(HWND window, const std::string& keys, const std::string& folder, int delay_ms) {
    return focused_then(window, "key --delay " + std::to_string(delay_ms) + " " + keys, folder);
}

bool player_type(HWND window, const std::string& text, const std::string& folder) {
    for (char c : text)
        if (c == '\'' || c == '"' || c == '\\' || c == '$' || c == '`') return false;
    return focused_then(window, "type --delay 80 '" + text + "'", folder);
}

bool player_click(HWND window, int x, int y, const std::string& folder) {
    POINT at = {x, y};
    if (!ClientToScreen(window, &at)) return false;
    return focused_then(window,
                        "mousemove --sync " + std::to_string(at.x) + " " + std::to_string(at.y) +
                            " && sleep 0.1 && timeout 20 xdotool click 1",
                        folder);
}
