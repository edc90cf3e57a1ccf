#pragma once
// What the renderer asks of the UI toolkit's draw lists, and the texture hooks through which
// the toolkit keeps its pictures (its letters' sheet in id 0) on the card. Main thread only.
#include <stdint.h>

struct UiDrawList;

// The content of a list to draw in the current frame: the list itself when its generation is
// the current one; while it is being redrawn, its kept copy of the last complete content when
// that copy holds vertices and carries the current generation; otherwise null.
const UiDrawList* ui_list_current(const UiDrawList* list);

// The renderer's texture operations for the toolkit's picture ids 0-127: create makes a w x h
// texture cleared to transparent black (1 on success), update uploads w x h tightly packed
// BGRA pixels at (x, y) into a created texture, destroy lets one go.
struct UiTextureHooks {
    int (*create)(int32_t id, int32_t w, int32_t h);
    void (*update)(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* pixels);
    void (*destroy)(int32_t id);
};

// Installed by the renderer when it opens; null hooks until then.
void ui_set_texture_hooks(const UiTextureHooks* hooks);
const UiTextureHooks* ui_texture_hooks(void);

// The draw lists' generation number: it changes when the glyph sheet is rebuilt.
uint32_t ui_generation(void);
