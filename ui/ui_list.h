#pragma once
// The UI toolkit's draw lists: their life (begin, staleness, what the renderer draws), the
// quad writer every shape goes through, the packed colours and the filled rectangle; and the
// texture hooks through which the toolkit keeps its pictures (its letters' and pictures'
// sheet in id 0) on the card. Main thread only.
#include <stdint.h>

struct UiDrawList;
struct UiVertex;

// ---- List life.

// Starts new content in list for a canvas of width x height pixels; what is drawn into it
// afterwards replaces the previous content. Complete, current content goes aside into the
// list's kept copy first (buffers swapped, nothing copied), so the renderer keeps showing it
// while a redraw still waits for letters. The list becomes the current list.
void ui_list_begin(UiDrawList* list, int32_t width, int32_t height);

// 1 when the list was begun in an older sheet generation, or when it waits for letters and
// letters were drawn into the sheet since it was begun: its owner must draw it again. 0 for
// a null list.
int ui_list_is_stale(const UiDrawList* list);

// What the renderer shows of list this frame: the list itself when complete and current; when
// it waits for letters, its kept copy if that holds vertices and is current; else null.
const UiDrawList* ui_list_to_draw(const UiDrawList* list);

// n new vertices at the end of list, drawn with picture slot (0 the sheet, 1-127 a picture's
// own texture): the last command grows when it has the same slot, else a new one starts.
// Null (nothing changed) when the arrays cannot grow.
UiVertex* ui_list_push(UiDrawList* list, int32_t picture, int32_t n);

// One corner of a quad: position in canvas pixels and shape coordinates.
struct UiCorner {
    double x, y, u, v;
};

// Writes one quad (corners top-left, top-right, bottom-right, bottom-left) as two triangles
// (0, 1, 2) and (0, 2, 3): clipped when the list's clip is on (axis-aligned quads only, no
// transform), its colours faded by the list's fade, positions through the list's transform.
// params are the four shape parameter words; kind a UiShapeKind.
void ui_emit_quad(UiDrawList* list, int32_t picture, const UiCorner corners[4], const uint32_t params[4],
                  uint32_t colour1, uint32_t colour2, uint32_t kind);

// ---- Colours and shapes.

// A packed premultiplied colour (0xAARRGGBB) of rgb (0xRRGGBB) at alpha 0-255: each byte of
// rgb | 0xFF000000 becomes (byte x alpha + 127) / 255, so the alpha byte is alpha exactly.
uint32_t ui_rgba(uint32_t rgb, uint32_t alpha);

// Fills x0..x1 x y0..y1 (canvas pixels) with antialiased edges in a packed premultiplied
// colour. Nothing when the colour's alpha is 0 or the rectangle is empty.
void ui_fill_rect(UiDrawList* list, double x0, double y0, double x1, double y1, uint32_t colour);

// ---- The renderer's texture operations for the toolkit's picture slots 0-127: create makes
// a w x h texture cleared to transparent black (1 on success), update uploads w x h tightly
// packed BGRA pixels at (x, y) into a created texture, destroy lets one go.
struct UiTextureHooks {
    int (*create)(int32_t id, int32_t w, int32_t h);
    void (*update)(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* pixels);
    void (*destroy)(int32_t id);
};

// Installed by the renderer when it opens; null hooks (no textures made) until then.
void ui_set_texture_hooks(const UiTextureHooks* hooks);
const UiTextureHooks* ui_texture_hooks(void);

// The sheet's generation: it grows by one at every restart of the letters' and pictures'
// sheet, which puts every draw list out of date.
uint32_t ui_generation(void);
