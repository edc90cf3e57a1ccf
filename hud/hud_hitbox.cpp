// The hitbox panel: the fighters' body, hurt and attack boxes, the throw ranges the training
// hooks noted and the shots' attack boxes of the current frame, projected as the game's score
// display projects, over the whole game picture.
#include <math.h>
#include <string.h>

#include "hud/hud.h"
#include "hud/hud_game.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"

// Collects rectangles in game coordinates from the two fighters' records, the noted throw boxes
// and the linked list of shots, projects their corners to canvas pixels and draws them into panel
// slot 0. Records are read as raw bytes at fixed offsets, and a pointer found in one is followed
// once the holds hook confirms the bytes behind it. hud_boxes is the shared store: the panel
// empties it, the push functions append to it, and two closing passes read it, fills first and
// outlines second.
HudBoxList hud_boxes;

namespace {

enum { SLOT = 0, CANVAS_W = 1280, CANVAS_H = 960, SHOTS = 32 };

// Fighter record fields (a shot's record shares the first 496 bytes).
enum {
    // Byte offsets. F_HURT_BOX_TABLES is the first of three pointers 8 bytes apart, at 432, 440
    // and 448. Fields past 496, such as the one at 705, must not be read from a shot.
    F_ACTIVE = 2,
    F_X = 86, // the whole part of x_fixed
    F_Y = 90,
    F_FACES_RIGHT = 188,
    F_FRAME = 216,
    F_INVULNERABLE = 400,
    F_INVULNERABLE_TIME = 401,
    F_STRIKE_INVULNERABLE_TIME = 415,
    F_HURT_BOX_TABLES = 432,
    F_BODY_BOXES = 456,
    F_HIT_DATA = 464,
    F_HURT_BOXES = 480,
    F_ACTIVATION_INVULNERABLE_TIME = 705,
    F_NEXT = 16,
    POOL_FIRST = 16,
};

// Colours 0xRRGGBB as the table gives them.
const uint32_t BODY_1 = 0x28E664, BODY_2 = 0x0F8737, HURT_FILL = 0x285AFF, HURT_LINE = 0x4682FF,
               SAFE_FILL = 0xBEBEC8, SAFE_LINE = 0xEBEBF0, ATTACK_FILL = 0xFF1E28, ATTACK_LINE = 0xFF5050;

// Swapping red and blue is its own inverse: 0x28E664 becomes 0x64E628, and hud_box_fill gets the
// first value back by calling it again.
uint32_t bgr_of(uint32_t rgb) {
    return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

bool holds(const void* p, uint64_t n) {
    return p && hud_game_hooks.holds && hud_game_hooks.holds(p, n);
}

// A host pointer stored in a record, or null unless n bytes at it lie in game memory.
const uint8_t* pointer_at(const uint8_t* record, int offset, uint64_t n) {
    const uint8_t* p;
    memcpy(&p, record + offset, sizeof p);
    return holds(p, n) ? p : nullptr;
}

int16_t s16(const uint8_t* p) {
    int16_t v;
    memcpy(&v, p, 2);
    return v;
}

// The entry of index in a table of stride-byte rows, or null when it is outside game memory.
const uint8_t* entry_of(const uint8_t* record, int table_offset, int index, int stride) {
    const uint8_t* table;
    memcpy(&table, record + table_offset, sizeof table);
    if (!table) return nullptr;
    // The check covers the 8 bytes of a box, four 16-bit values, even where rows are wider: hit
    // data row 3 at a stride of 32 starts at byte 96.
    const uint8_t* entry = table + size_t(index) * size_t(stride);
    return holds(entry, 8) ? entry : nullptr;
}

const float* floats_of(uint8_t* (*place)(void), uint64_t count) {
    uint8_t* p = place ? place() : nullptr;
    return p && holds(p, count * 4) ? reinterpret_cast<const float*>(p) : nullptr;
}

// Passed as the redraw key, it differs on each call, because boxes move without any setting
// changing.
int32_t g_calls;

} // namespace

int hud_project_point(double x, double y, int32_t* out_x, int32_t* out_y) {
    const float* s = floats_of(hud_game_hooks.screen_scale, 2);
    const float* m = floats_of(hud_game_hooks.score_matrix, 16);
    const float* v = floats_of(hud_game_hooks.hud_matrix, 16);
    if (!s || !m || !v) return 0;
    // The point is a row vector, multiplied by the score matrix first and the result by the HUD
    // matrix; swapping the two would change the projection.
    const double point[4] = {x * 1.625 + s[0], y * 2 + s[1], -1, 1};
    double a[4], b[4];
    for (int c = 0; c < 4; c++) {
        a[c] = 0;
        for (int r = 0; r < 4; r++)
            a[c] += point[r] * m[r * 4 + c];
    }
    for (int c = 0; c < 4; c++) {
        b[c] = 0;
        for (int r = 0; r < 4; r++)
            b[c] += a[r] * v[r * 4 + c];
    }
    // A state can set the matrices to anything: a W of 0 or a point no integer holds is skipped.
    if (b[3] == 0) return 0;
    const double px = b[0] / b[3] * 2, py = b[1] / b[3] * 2;
    // The bound of 1e9 is below the int32 limit of 2147483647, so the casts below stay defined and
    // the later 2-pixel insets can't overflow.
    if (!isfinite(px) || !isfinite(py) || fabs(px) > 1e9 || fabs(py) > 1e9) return 0;
    *out_x = int32_t(px);
    *out_y = int32_t(py);
    return 1;
}

void hud_push_box(double x1, double y1, double x2, double y2, uint32_t fill, int32_t alpha,
                  uint32_t outline) {
    if (hud_boxes.count >= HUD_BOXES) return;
    int32_t ax, ay, bx, by;
    if (!hud_project_point(x1, y1, &ax, &ay) || !hud_project_point(x2, y2, &bx, &by)) return;
    // A slot is taken after both corners have projected, so a failure leaves no half-filled box.
    // Corners are sorted after projection because a matrix may flip an axis.
    HudBox& b = hud_boxes.boxes[hud_boxes.count++];
    b.left = ax < bx ? ax : bx;
    b.right = ax < bx ? bx : ax;
    b.top = ay < by ? ay : by;
    b.bottom = ay < by ? by : ay;
    b.fill = fill;
    b.outline = outline;
    b.alpha = alpha;
}

void hud_push_fighter_box(const uint8_t* record, const uint8_t* entry, uint32_t fill, int32_t alpha,
                          uint32_t outline) {
    if (!record || !entry) return;
    // An entry holds a centre offset and half sizes, with x stored for a fighter facing left.
    // Offset 10, -40 and halves 20, 30 for a fighter facing right at 200, 0 give centre 190, -40
    // and a box from 170, -70 to 210, -10.
    const int dx = s16(entry), dy = s16(entry + 2), hw = s16(entry + 4), hh = s16(entry + 6);
    const double cx = s16(record + F_X) + (record[F_FACES_RIGHT] ? -dx : dx), cy = s16(record + F_Y) + dy;
    hud_push_box(cx - hw, cy - hh, cx + hw, cy + hh, fill, alpha, outline);
}

void hud_push_fighter_boxes(const uint8_t* f) {
    if (!f || !f[F_ACTIVE]) return;
    const uint8_t* frame = pointer_at(f, F_FRAME, 20);
    const uint8_t* index = pointer_at(f, F_HURT_BOXES, 5);
    if (!frame || !index) return;
    // In index, bytes 0 to 2 pick hurt box rows and bytes 3 and 4 body box rows; 0 means no box.
    const uint8_t* body1 = index[3] ? entry_of(f, F_BODY_BOXES, index[3], 8) : nullptr;
    const uint8_t* body2 = index[4] ? entry_of(f, F_BODY_BOXES, index[4], 8) : nullptr;
    if (body1) hud_push_fighter_box(f, body1, 0, 0, bgr_of(BODY_1));
    // A second body box with the same 8 bytes as the first is left out, since it would cover the
    // first one's outline in the other colour.
    if (body2 && (!index[3] || !body1 || memcmp(body1, body2, 8) != 0))
        hud_push_fighter_box(f, body2, 0, 0, bgr_of(BODY_2));
    if (frame[8]) {
        const bool safe = f[F_INVULNERABLE] || f[F_INVULNERABLE_TIME] || f[F_STRIKE_INVULNERABLE_TIME] ||
                          f[F_ACTIVATION_INVULNERABLE_TIME] || int8_t(frame[13]) == -1;
        for (int k = 0; k < 3; k++) {
            if (!index[k]) continue;
            const uint8_t* e = entry_of(f, F_HURT_BOX_TABLES + 8 * k, index[k], 8);
            hud_push_fighter_box(f, e, bgr_of(safe ? SAFE_FILL : HURT_FILL), 80,
                                 bgr_of(safe ? SAFE_LINE : HURT_LINE));
        }
    }
    if (frame[9])
        hud_push_fighter_box(f, entry_of(f, F_HIT_DATA, frame[9], 32), bgr_of(ATTACK_FILL), 96,
                             bgr_of(ATTACK_LINE));
}

// Takes BGR, clips to the canvas and drops what is empty. Body boxes rely on the alpha test to
// have no fill, and a box 3 pixels wide from 100 has an inner span of 102 to 101, which is dropped
// here.
void hud_box_fill(UiDrawList* list, const UiRect* r, uint32_t bgr, int32_t alpha) {
    if (alpha <= 0) return;
    const int32_t left = r->left > 0 ? r->left : 0, top = r->top > 0 ? r->top : 0;
    const int32_t right = r->right < CANVAS_W ? r->right : CANVAS_W,
                  bottom = r->bottom < CANVAS_H ? r->bottom : CANVAS_H;
    if (right <= left || bottom <= top) return;
    ui_fill_rect(list, left, top, right, bottom, ui_rgba(bgr_of(bgr), uint32_t(alpha > 255 ? 255 : alpha)));
}

void hud_hitbox_panel(int height) {
    const int shown = hud_training_panel_shown(3);
    if (!hud_panel_needs_redraw(SLOT, shown, ++g_calls, height)) return;
    UiDrawList* list = &hud_panels[SLOT].list;
    ui_list_begin(list, CANVAS_W, CANVAS_H);
    hud_boxes.count = 0;
    for (int side = 0; side < 2; side++)
        hud_push_fighter_boxes(hud_game_hooks.fighter ? hud_game_hooks.fighter(side) : nullptr);
    for (int side = 0; side < 2; side++) {
        const TrainingThrowBoxes* t =
            hud_game_hooks.training_throw_boxes ? hud_game_hooks.training_throw_boxes(side) : nullptr;
        const int n = t ? (t->count < 0 ? 0 : t->count > 4 ? 4 : t->count) : 0;
        for (int i = 0; i < n; i++) {
            const int32_t* b = t->boxes[i]; // left, right, top, bottom
            hud_push_box(b[0], b[2], b[1], b[3], bgr_of(ATTACK_FILL), 96, bgr_of(ATTACK_LINE));
        }
    }
    uint8_t* pool = hud_game_hooks.shot_buckets ? hud_game_hooks.shot_buckets() : nullptr;
    const uint8_t* shot = pool && holds(pool, 40) ? pointer_at(pool, POOL_FIRST, 496) : nullptr;
    // At most the pool's 32 shots: a list a state made circular ends there.
    for (int n = 0; shot && n < SHOTS; n++, shot = pointer_at(shot, F_NEXT, 496)) {
        const uint8_t* frame = pointer_at(shot, F_FRAME, 20);
        if (frame && frame[9])
            hud_push_fighter_box(shot, entry_of(shot, F_HIT_DATA, frame[9], 32), bgr_of(ATTACK_FILL), 96,
                                 bgr_of(ATTACK_LINE));
    }

    for (int i = 0; i < hud_boxes.count; i++) {
        const HudBox& b = hud_boxes.boxes[i];
        // Fills stop 2 pixels short of each side to leave room for the outline, and all are drawn
        // before the first outline so that no fill tints another box's edge.
        const UiRect inner{b.left + 2, b.top + 2, b.right - 2, b.bottom - 2};
        hud_box_fill(list, &inner, b.fill, b.alpha);
    }
    for (int i = 0; i < hud_boxes.count; i++) {
        const HudBox& b = hud_boxes.boxes[i];
        // The top and bottom strips own the corners and the side strips run between them: for a
        // box from 200 to 260 down, the sides cover 202 to 258.
        const UiRect edges[4] = {{b.left, b.top, b.right, b.top + 2},
                                 {b.left, b.bottom - 2, b.right, b.bottom},
                                 {b.left, b.top + 2, b.left + 2, b.bottom - 2},
                                 {b.right - 2, b.top + 2, b.right, b.bottom - 2}};
        for (const UiRect& e : edges)
            hud_box_fill(list, &e, b.outline, 255);
    }
    if (hud_game_hooks.set_placed_layer) hud_game_hooks.set_placed_layer(SLOT, list, 1, 3, 0, 0);
}
