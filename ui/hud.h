#pragma once
// The HUD: what the window, the keyboard and the frame clock ask of its chat line and its
// FPS counter. Main thread only.

// The open chat's keys. Each answers 1 when the chat took the key or character.
// hud_chat_key_down sees the settings' chat key (the keypad's Enter comes as 269), which
// opens or sends the chat line; hud_chat_key sees the chat's history keys (up and down);
// hud_chat_char sees typed characters (Esc, Return, text).
int hud_chat_key_down(int key);
int hud_chat_key(int key);
int hud_chat_char(int character);

// 1 while the chat line is open.
int hud_chat_open(void);

// Notes one shown frame's time on screen (ms) for the FPS counter.
void hud_fps_note_frame(double ms);
