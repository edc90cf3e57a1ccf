#pragma once
// The HUD: what the window, the keyboard and the frame clock ask of its chat line and its
// FPS counter. Main thread only.
#include <stdint.h>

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

// ---- The frame loop's calls of the HUD (main thread).

// The HUD's step once a pass.
void hud_pass_step(void);

// 1 while the HUD's online overlay is open, else 0; no effect.
int hud_online_overlay_open(void);

// Draws the HUD panels for the window picture's height (nothing below 64).
void hud_draw_panels(int height);

// The notice while the fight is frozen (frozen 0: none).
void hud_freeze_notice(int height, int frozen);

// A short notice (up to 63 characters) shown for 120 frames.
void hud_show_banner(const char* text);

// A replay takeover's countdown banner (countdown 0: none) and its notice while it runs.
void hud_takeover_banner(int height, int countdown, int total);
void hud_takeover_notice(int height, int running);

// The score panel's record, filled for a watched replay by the frame loop and for an online
// set by the set: both names (15 characters and a NUL each), both sides' win counts, the two
// values of the last mark reached (-1 each when none), the first-to count (-1 none), eight
// bytes of ones and the local side (1 or 2; 0 for a replay).
struct ScorePanelRecord {
    char names[2][16];
    int32_t wins[2];
    int32_t marks[2];
    int32_t first_to;
    uint8_t ones[8];
    int32_t local_side;
};
static_assert(sizeof(ScorePanelRecord) == 64 && __builtin_offsetof(ScorePanelRecord, wins) == 32 &&
                  __builtin_offsetof(ScorePanelRecord, marks) == 40 &&
                  __builtin_offsetof(ScorePanelRecord, first_to) == 48 &&
                  __builtin_offsetof(ScorePanelRecord, ones) == 52,
              "the score panel's record");
