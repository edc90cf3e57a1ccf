#pragma once
// The UI toolkit's draw lists: their life (begin, staleness, what the renderer draws), the
// list's drawing state (clip, transform, opacity, tint, edge fade), reordering and copying,
// the quad writer every shape goes through, the packed colours; and the texture hooks through
// which the toolkit keeps its pictures (its letters' and pictures' sheet in slot 0) on the
// card.
//
// How an owner uses a list: keep one UiDrawList (zero-initialised) for the whole run; each
// frame, when its own content changed or ui_list_is_stale answers 1, call ui_list_begin and
// draw everything again with the shape writers (ui_shapes.h), the letterings (ui_letters.h),
// the pictures (ui_picture.h) or the page kit (ui_canvas.h); otherwise leave the list alone:
// the renderer draws the same vertices again. Hand the list itself to paint; paint shows
// ui_list_to_draw of it. Lists are never freed (their arrays only grow).
//
// Main thread only: owners draw and paint reads on the main thread.
#include <stdint.h>

struct UiDrawList;
struct UiVertex;

// ---- List life.

// Starts new content in list for a canvas of width x height pixels; what is drawn into it
// afterwards replaces the previous content. Complete, current content goes aside into the
// list's kept copy first (buffers swapped, nothing copied), so the renderer keeps showing it
// while a redraw still waits for letters. Clip, transform, tint, opacity, edge fade and split
// are reset. The list becomes the current list, the one letters not yet in the sheet are
// charged to.
void ui_list_begin(UiDrawList* list, int32_t width, int32_t height);

// 1 when the list was begun in an older sheet generation, or when it waits for letters and
// letters were drawn into the sheet since it was begun: its owner must draw it again. 0 for
// a null list.
int ui_list_is_stale(const UiDrawList* list);

// What the renderer shows of list this frame: the list itself when complete and current; when
// it waits for letters, its kept copy if that holds vertices and is current; else null.
const UiDrawList* ui_list_to_draw(const UiDrawList* list);

// Empties the kept copy (no effect without one), so that a list waiting for letters shows
// nothing rather than older content: for a page opened afresh.
void ui_list_drop_kept(UiDrawList* list);

// Counts one letter that is not in the sheet yet on the list begun last (nothing before any
// list was begun); the lettering code calls it while a text is drawn.
void ui_list_count_missing_letter(void);

// Forgets the list begun last and the growth line's once-a-run mark (for tests, whose lists
// do not live for the run).
void ui_list_reset_for_tests(void);

// ---- The list's drawing state: it applies to everything written after the call, until
// changed or until the next ui_list_begin.

// A clip rectangle in canvas pixels.
struct UiRect {
    int32_t left, top, right, bottom;
};

// Clips later axis-aligned quads to rect (copied); null turns the clip off. Quads written
// while the transform is on, and quads that are not axis-aligned rectangles, are not clipped.
void ui_list_set_clip(UiDrawList* list, const UiRect* rect);

// Passes later positions through a row-major 3 x 3 projective matrix (nine doubles, copied):
// X = (m0 x + m1 y + m2) / W, Y = (m3 x + m4 y + m5) / W, W = m6 x + m7 y + m8, W kept in the
// vertex for the renderer. Null turns it off.
void ui_list_set_transform(UiDrawList* list, const double* matrix);

// The list's opacity 0..1 (values outside are clamped): later colours are scaled by it.
void ui_list_set_opacity(UiDrawList* list, double opacity);

// A per-widget alpha 0-255 (above 255 counts as 255) combined with the list's opacity: later
// colours are scaled by alpha / 255 x the opacity.
void ui_list_set_alpha(UiDrawList* list, uint32_t alpha);

// Mixes every pixel of the list (all of it, when drawn) towards rgb (0xRRGGBB) by alpha
// 0-255; alpha 0 changes nothing.
void ui_list_set_tint(UiDrawList* list, uint32_t rgb, uint32_t alpha);

// The edge fade of a scrolled area, in canvas pixels: quads written while it is switched on
// (ui_list_edge_fade_on) fade out above top + top_length towards top and below
// bottom - bottom_length towards bottom. Negative lengths count as 0 (no fade at that edge).
void ui_list_set_edge_fade(UiDrawList* list, double top, double top_length, double bottom,
                           double bottom_length);
void ui_list_edge_fade_on(UiDrawList* list, int on);

// ---- Reordering and copying.

// Makes dst a copy of src's vertices from index from (below 0 counts as 0) to the end, with
// their picture slots; dst takes src's canvas size, generation, letters stamp and edge-fade
// numbers, and its drawing state, missing letters and split become 0. With from = src's
// split it copies src's upper part.
void ui_list_copy_from(UiDrawList* dst, const UiDrawList* src, int32_t from);

// Moves the vertices [b, end) in front of [a, b): order [0, a), [b, end), [a, b). Nothing
// when a < 0, b <= a or b >= end. Used to draw something after its foreground and still put
// it underneath.
void ui_list_move_back(UiDrawList* list, int32_t a, int32_t b);

// Moves the vertices [a, end) to the front: order [a, end), [0, a). Nothing when a <= 0 or
// a >= end.
void ui_list_send_to_back(UiDrawList* list, int32_t a);

// ---- Writing.

// n new vertices at the end of list, drawn with picture slot (0 the sheet, 1-127 a picture's
// own texture): the last command grows when it has the same slot, else a new one starts.
// Null (nothing changed, the content so far kept) when the arrays cannot grow; that is
// logged once a run.
UiVertex* ui_list_push(UiDrawList* list, int32_t picture, int32_t n);

// One corner of a quad: position in canvas pixels and shape coordinates.
struct UiCorner {
    double x, y, u, v;
};

// Writes one quad (corners top-left, top-right, bottom-right, bottom-left) as two triangles
// (0, 1, 2) and (0, 2, 3): clipped when the list's clip is on (axis-aligned quads only, no
// transform; u, v follow the cut), its colours faded by the list's fade, positions through
// the list's transform, flagged for the edge fade while it is on. params are the four shape
// parameter words; kind a UiShapeKind. Every shape, letter and picture goes through here.
void ui_emit_quad(UiDrawList* list, int32_t picture, const UiCorner corners[4], const uint32_t params[4],
                  uint32_t colour1, uint32_t colour2, uint32_t kind);

// colour as the list's fade leaves it: each byte x (255 - fade) / 255, rounded. ui_emit_quad
// applies it to both colours; writers that carry a colour in a parameter word apply it there.
uint32_t ui_list_faded(const UiDrawList* list, uint32_t colour);

// ---- Colours. Every colour a writer takes is a packed premultiplied word 0xAARRGGBB (in
// memory blue, green, red, alpha), each colour byte already multiplied by alpha / 255.

// A packed premultiplied colour of rgb (0xRRGGBB) at alpha 0-255 (above counts as 255): each
// byte of rgb | 0xFF000000 becomes (byte x alpha + 127) / 255, so the alpha byte is alpha
// exactly.
uint32_t ui_rgba(uint32_t rgb, uint32_t alpha);

// A 0xBBGGRR value (as Windows' COLORREF holds it) as opaque 0xFFRRGGBB.
uint32_t ui_colour_from_bgr(uint32_t bgr);

// Each byte of a + (b - a) x t, rounded to the nearest and clamped to 0-255.
uint32_t ui_colour_mix(uint32_t a, uint32_t b, double t);

// ---- The renderer's texture operations for the toolkit's picture slots 0-127: create makes
// (or remakes) a w x h texture cleared to transparent black (1 on success), update uploads
// w x h tightly packed BGRA pixels at (x, y) into a created texture, destroy lets one go.
// Slot 0 is the letters' and pictures' sheet (4096 x 4096), 1-127 pictures' own textures.
struct UiTextureHooks {
    int (*create)(int32_t id, int32_t w, int32_t h);
    void (*update)(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* pixels);
    void (*destroy)(int32_t id);
};

// Installed by the renderer when it opens (the record must stay valid while installed); null
// hooks (no textures made) until then.
void ui_set_texture_hooks(const UiTextureHooks* hooks);
const UiTextureHooks* ui_texture_hooks(void);

// The sheet's generation: it grows by one at every restart of the letters' and pictures'
// sheet, which puts every draw list out of date.
uint32_t ui_generation(void);
