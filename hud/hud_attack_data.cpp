// The attack data panel: for player 1 on the left and player 2 on the right, the damage, the
// combo damage, the stun and the type of their last attacks, the labels in a middle column.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "base/cfg.h"
#include "hud/hud.h"
#include "hud/hud_game.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"

// Turns two attack records, one per player, into four short strings each and lays them out as rows
// on both sides of a shared label column. hud_attack_data_panel gets the records through a hook
// and leaves early unless hud_panel_needs_redraw asks for a redraw. It then measures the labels,
// records the text, puts the band underneath and passes the list to the layer hook. The variable
// here keeps the height of the last list drawn; an early return leaves it unchanged.
int32_t hud_attack_data_height;

namespace {

enum { SLOT = 2 };

// The order must match the indices 0 to 3 that hud_attack_data_texts fills, since label k is drawn
// beside text k.
const char* const LABELS[4] = {"Damage", "Combo damage", "Stun", "Attack type"};

bool has_high_bytes(const char* text) {
    // The cast matters where char is signed: a byte such as 0xE3 would be negative there and never
    // reach 0x80.
    for (const char* p = text; *p; p++)
        if (uint8_t(*p) >= 0x80) return true;
    return false;
}

} // namespace

// Every path fills all four strings, so the caller may pass uninitialised buffers; r must not be
// null.
void hud_attack_data_texts(const TrainingAttackData* r, char texts[4][40]) {
    if (r->damage != 0)
        snprintf(texts[0], 40, "%d (%d%%)", r->damage, r->damage_percent);
    else
        snprintf(texts[0], 40, "-");
    if (r->combo_damage != 0)
        snprintf(texts[1], 40, "%d (%d)", r->combo_damage, r->combo_damage_most);
    else
        snprintf(texts[1], 40, "-");
    // A stun of 0 is still printed once a hit was seen, as "0 / 1000" for a limit of 1000.
    if (r->hit_seen || r->stun != 0)
        snprintf(texts[2], 40, "%d / %d", r->stun, r->stun_limit);
    else
        snprintf(texts[2], 40, "-");
    if (!r->hit_seen) {
        snprintf(texts[3], 40, "-");
        return;
    }
    // Bit 0 is tested first, so a hit_kind of 3 counts as "Low".
    const char* type = hud_translate_label(r->hit_kind & 1 ? "Low" : r->hit_kind & 2 ? "Overhead" : "High");
    // Only the low two bits count: 5 & 3 is 1 and adds "(L)", 0 adds "(H/L)", and 3 adds no
    // bracket.
    const int guard = r->attack_strength & 3;
    if (guard == 3)
        snprintf(texts[3], 40, "%s", type);
    else
        snprintf(texts[3], 40, "%s (%s)", type, guard == 1 ? "L" : guard == 2 ? "H" : "H/L");
}

void hud_attack_data_panel(int height) {
    const TrainingAttackData* r[2] = {nullptr, nullptr};
    if (hud_game_hooks.training_attack_data)
        r[0] = hud_game_hooks.training_attack_data(0), r[1] = hud_game_hooks.training_attack_data(1);
    const int shown = r[0] && r[1] && hud_training_panel_shown(1);
    // The sum is taken unsigned because signed overflow would be undefined. The records are read
    // only when shown has already ruled out null.
    const int32_t key = shown ? int32_t(uint32_t(r[0]->version) + uint32_t(r[1]->version)) : 0;
    if (!hud_panel_needs_redraw(SLOT, shown, key, height)) return;

    char texts[2][4][40];
    hud_attack_data_texts(r[0], texts[0]);
    hud_attack_data_texts(r[1], texts[1]);
    const double f = height / 2123.0;
    const UiFont label_font = hud_label_font(-hud_px(38 * f));
    const int value_size = hud_px(42 * f);
    const UiFont value_font = ui_font(0, -value_size, value_size < 28);
    const UiFont mixed_font = hud_label_font(-value_size); // values holding Japanese text
    const int Q = hud_px(50 * f), T = hud_px(8 * f), inset = hud_px(10 * f),
              shadow = hud_px(3 * f) > 1 ? hud_px(3 * f) : 1;
    int widest = 0;
    for (const char* label : LABELS) {
        const int w = hud_text_width(nullptr, label_font, hud_translate_label(label));
        if (w > widest) widest = w;
    }
    // O is half the label column, P the width of a value column. With a widest label of 230 and
    // hud_px giving 70 and 560, O is 150 and the panel 1420 wide.
    const int O = (widest + hud_px(70 * f)) / 2, P = hud_px(560 * f);
    const int width = 2 * P + 2 * O, list_height = 4 * Q + 2 * T;
    HudPanel& panel = hud_panels[SLOT];
    UiDrawList* list = &panel.list;
    ui_list_begin(list, width > 0 ? width : 1, list_height > 0 ? list_height : 1);
    const UiFont before = hud_font;
    const uint32_t light = hud_swap_rb(0xEBEBF0);
    for (int k = 0; k < 4; k++) {
        const int y = T + k * Q;
        hud_font = label_font;
        const UiRect label_box{P, y, P + 2 * O, y + Q};
        hud_draw_text_baseline(list, &label_box, value_font, hud_translate_label(LABELS[k]),
                               hud_swap_rb(0xFFC80C), 1, shadow);
        for (int side = 0; side < 2; side++) {
            const char* text = texts[side][k];
            // Plain ASCII texts such as "120 (80%)" are drawn whole; only a translated type name
            // is split from its bracket.
            const char* bracket = has_high_bytes(text) ? strstr(text, " (") : nullptr;
            if (!bracket) {
                hud_font = has_high_bytes(text) ? mixed_font : value_font;
                const UiRect box =
                    side == 0 ? UiRect{0, y, P - inset, y + Q} : UiRect{P + 2 * O + inset, y, width, y + Q};
                hud_draw_text(list, &box, text, light, side == 0 ? 2 : 0, shadow);
                continue;
            }
            // The type name in the Japanese-capable font, the bracket in the Latin one on its ink
            // middle, placed as one text.
            char name[40];
            snprintf(name, sizeof name, "%.*s", int(bracket - text), text);
            const int first = hud_text_width(list, mixed_font, name),
                      rest = hud_text_width(list, value_font, bracket);
            // On the left both parts end together at P - inset: with P 560, inset 10 and widths
            // 120 and 60, the name starts at 370 and the bracket ends at 550.
            const int left = side == 0 ? P - inset - first - rest : P + 2 * O + inset;
            hud_font = mixed_font;
            const UiRect name_box{left, y, left + first, y + Q};
            hud_draw_text(list, &name_box, name, light, 0, shadow);
            hud_font = value_font;
            const UiRect rest_box{left + first, y, left + first + rest, y + Q};
            hud_draw_text_baseline(list, &rest_box, mixed_font, bracket, light, 0, shadow);
        }
    }
    hud_font = before;
    // Whatever is recorded after this count is moved to the back, so the band does not cover the
    // text.
    const int32_t drawn = list->vertex_count;
    hud_draw_band(&panel, hud_band_profile(width, width / 2, 205, 45), 0x48160A, 0, list_height);
    ui_list_send_to_back(list, drawn);
    hud_attack_data_height = list_height;
    if (hud_game_hooks.set_placed_layer) hud_game_hooks.set_placed_layer(SLOT, list, 1, 1, 194, 0);
}
