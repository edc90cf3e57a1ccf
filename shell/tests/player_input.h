#pragma once
// A player's keys and clicks, as the X server's XTEST gives them (xdotool, as scripts/player.sh
// sends them): the window is focused first, since typed input reaches only the focused window,
// and the input then comes from the X side, where Wine takes it as a player's. Never a window
// message. Each call runs xdotool through the Unix shell and waits for it; folder is a folder of
// the test's own that receives the command's status file. False when xdotool failed.
#include <windows.h>
#include <string>

// The X window that Wine made for a top-level window (0 when none).
unsigned long player_x_window(HWND window);
// Focuses the window and presses the keys (xdotool's key names, e.g. "Down Return alt+F4"), each
// held hold_ms (0.12 s) and let go, delay_ms apart.
bool player_keys(HWND window, const std::string& keys, const std::string& folder, int delay_ms = 250,
                 int hold_ms = 120);
// Focuses the window and types the text (letters, digits and the like).
bool player_type(HWND window, const std::string& text, const std::string& folder);
// Moves the pointer to the point of the window's client area and clicks the left button there.
bool player_click(HWND window, int x, int y, const std::string& folder);
