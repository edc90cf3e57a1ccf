#pragma once
// The textures' calls of the layers above them: the translated language assets read a file of
// the game disc through the host's disc service and letter with the UI toolkit's fonts; the
// wallpapers draw with its lists and pictures. The textures link the base library, the runtime
// and the drawing; these are the routines they reach upward, named as the routines they stand
// for.
//
// app_connect_base (shell/app_connect.cpp) sets every field; the tests that load the language
// assets or show wallpapers do so through it. Null until then. Main thread; set once before the
// language assets load.
#include <windows.h>
#include <stdint.h>

struct UiDrawList;

struct TexHooks {
    // The disc service (shell/disc.h).
    int (*host_load_whole_file)(const char* name, uint8_t** out_bytes, uint32_t* out_size);

    // The UI toolkit's fonts, lists, shapes and pictures (ui/; a picture is a UiPicture).
    HFONT (*ui_menu_font)(int height, int italic);
    HFONT (*ui_second_font)(int height);
    HFONT (*ui_japanese_font)(int height);
    HBITMAP (*ui_dib_section)(HDC dc, int width, int height, void** bits);
    void (*ui_list_begin)(UiDrawList* list, int32_t width, int32_t height);
    int (*ui_list_is_stale)(const UiDrawList* list);
    uint32_t (*ui_rgba)(uint32_t rgb, uint32_t alpha);
    void (*ui_fill_rect)(UiDrawList* list, double x0, double y0, double x1, double y1, uint32_t colour);
    int32_t (*ui_picture_add)(int32_t width, int32_t height, const uint32_t* pixels);
    void (*ui_picture_free)(int32_t handle);
    void (*ui_draw_picture_quad)(UiDrawList* list, int32_t handle, const double xs[4], const double ys[4],
                                 const double us[4], const double vs[4], uint32_t colour);
};
extern TexHooks tex_hooks;
