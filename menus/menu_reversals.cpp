// The move choices of CHOOSE A MOVE by category, the texts that name a reversal row's move and
// the widest of them, for the pages' fighter and groove. Main thread.
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "menus/menu_game.h"
#include "menus/menu_list.h"
#include "menus/menu_pages.h"
#include "menus/menu_replays.h"
#include "menus/menu_state.h"
#include "menus/menu_text.h"
#include "menus/menu_translate.h"
#include "records_views.h"
#include "base/cfg.h"
#include "game/training/training.h"
#include "ui/ui_command.h"

// Builds the list of moves a reversal can be set to and turns a stored row back into text by
// looking up its move id in that same list. menu_move_choices clears the caller's table and passes
// it to one builder per category, which reads the fighter's command list, the hooks and the label
// tables below. menu_reversal_text reruns the builder for the row's kind, so an id no longer
// offered reads as "Do nothing". Both depend on the fighter and groove held here, where a negative
// value follows the game. The widest-text pass borrows the fighter override and caches its result,
// because naming a row rebuilds its whole category.
MenuReversalPages menu_reversal_pages = {-1, -1};

namespace {

// Three punches by strength, then three kicks, so an index is the strength (0-2) plus 3 for a
// kick; command_moves relies on this order.
const char* const BUTTONS_EN[6] = {"LP", "MP", "HP", "LK", "MK", "HK"};
const char* const BUTTONS_JA[6] = {"弱P", "中P", "強P", "弱K", "中K", "強K"};
const char* const NORMALS_EN[6] = {"Light Punch", "Medium Punch", "Heavy Punch",
                                   "Light Kick",  "Medium Kick",  "Heavy Kick"};
const char* const NORMALS_JA[6] = {"弱パンチ", "中パンチ", "強パンチ", "弱キック", "中キック", "強キック"};
const char* const STANCES_EN[2] = {"Standing", "Crouching"};
const char* const STANCES_JA[2] = {"立ち", "しゃがみ"};
// The direction prefixes: forward and back, then their down-diagonal pair.
const char* const PREFIXES[4] = {"Forward +", "Back +", "Down-forward +", "Down-back +"};
// Indexed by basic action id, so the order must not change: basic_actions renames ids 3 and 8 by
// groove and gives variants to 5-7, 9 and 10. The English texts are the keys given to
// menu_translate.
const char* const BASIC_ACTIONS[11] = {"Do nothing", "Walk forward",  "Walk back",    "Dash",
                                       "Back dash",  "Vertical jump", "Forward jump", "Backward jump",
                                       "Roll",       "HP throw",      "HK throw"};
const char* const JUMP_VARIANTS[3] = {"Normal", "High", "Small"};
const char* const THROW_VARIANTS[2] = {"Forward", "Back"};
const char* const LEVELS_FIRST[3] = {"Lv1", "Lv2", "Lv3"};
const char* const LEVELS_OTHER[3] = {"Lv1", "Lv2", "MAX"};

// An index outside 0-5 falls back to the light punch, so a bad action byte cannot read past the
// tables.
const char* button_name(int button) {
    if (button < 0 || button > 5) button = 0;
    return menu_japanese() ? BUTTONS_JA[button] : BUTTONS_EN[button];
}

// Japanese joins the two parts without a space ("立ち弱P"), English with one ("Standing LP").
const char* join_format(void) {
    return menu_japanese() ? "%s%s" : "%s %s";
}

// The prefix of an extra action: forward or back by its direction group, the down-diagonal
// pair for form 2 (and for form 3 when a variant other than the first is chosen).
const char* prefix_of(const int8_t* action, int variant) {
    // Form 3 depends on the stance variant: variant 0 gives "Forward +", variant 1 "Down-forward
    // +" when action[1] is 1.
    const bool diagonal = action[3] == 2 || (action[3] == 3 && variant != 0);
    return menu_translate(PREFIXES[(diagonal ? 2 : 0) + (action[1] == 1 ? 0 : 1)]);
}

// UTF-16 text as UTF-8 in out (size bytes with its end), cut at a whole character.
void wide_to_utf8(const wchar_t* text, int units, char* out, int size) {
    // n counts the bytes written. size must be at least 1, since the closing zero is stored even
    // when no character fits.
    int n = 0;
    for (int i = 0; i < units; i++) {
        uint32_t c = uint16_t(text[i]);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units && uint16_t(text[i + 1]) >= 0xDC00 &&
            uint16_t(text[i + 1]) < 0xE000) {
            // Joins a surrogate pair and skips its second half: D83D DE00 gives 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (uint16_t(text[i + 1]) - 0xDC00);
            i++;
        } else if (c >= 0xD800 && c < 0xE000) {
            // A surrogate without its partner becomes the replacement character, which keeps the
            // output valid UTF-8.
            c = 0xFFFD;
        }
        char bytes[4];
        int length;
        if (c < 0x80) {
            bytes[0] = char(c), length = 1;
        } else if (c < 0x800) {
            bytes[0] = char(0xC0 | (c >> 6)), bytes[1] = char(0x80 | (c & 0x3F)), length = 2;
        } else if (c < 0x10000) {
            bytes[0] = char(0xE0 | (c >> 12)), bytes[1] = char(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = char(0x80 | (c & 0x3F)), length = 3;
        } else {
            bytes[0] = char(0xF0 | (c >> 18)), bytes[1] = char(0x80 | ((c >> 12) & 0x3F));
            bytes[2] = char(0x80 | ((c >> 6) & 0x3F)), bytes[3] = char(0x80 | (c & 0x3F)), length = 4;
        }
        // Stops before a character that would not fit whole beside the closing zero, so a sequence
        // is never split.
        if (n + length > size - 1) break;
        memcpy(out + n, bytes, size_t(length));
        n += length;
    }
    out[n] = 0;
}

// A move's name: the text of its name span's pieces, at most 95 units.
void move_label(const CommandList* list, const CommandMove& move, char* out, int size) {
    wchar_t units[96];
    int n = 0;
    for (int i = 0; i < move.name.count && n < 95; i++) {
        const int p = move.name.first + i;
        if (p < 0 || p >= list->piece_count || p >= COMMAND_PIECES_MAX) break;
        const CommandPiece& piece = list->pieces[p];
        // Symbol pieces have no text to copy, and a piece whose span leaves the pool is skipped
        // rather than read.
        if (piece.symbol >= 0 || piece.first < 0 || piece.length <= 0 ||
            piece.first + piece.length > COMMAND_POOL_UNITS)
            continue;
        for (int k = 0; k < piece.length && n < 95; k++)
            units[n++] = list->pool[piece.first + k];
    }
    wide_to_utf8(units, n, out, size);
}

// The labels are kept as pointers, so they must outlive the choice; the callers pass the static
// tables. count should be at most 3, as variant_count takes it unclamped. final set means the
// labels are already in the language shown and must not be translated again.
void set_variants(MoveChoice& c, const char* const* labels, int count, int final) {
    c.variant_count = count;
    for (int i = 0; i < count && i < 3; i++)
        c.variants[i] = labels[i];
    c.variants_final = final;
}

// Ids 0-5 are the plain buttons with a stance variant; the fighter's extra actions follow as 6 +
// k. menu_reversal_text undoes this numbering, so the two must change together.
int normals(int fighter, MoveChoice* out) {
    int n = 0;
    const bool japanese = menu_japanese();
    for (int b = 0; b < 6; b++) {
        MoveChoice& c = out[n++];
        menu_copy_text(c.label, sizeof c.label - 1, japanese ? NORMALS_JA[b] : NORMALS_EN[b]);
        c.id = b;
        set_variants(c, japanese ? STANCES_JA : STANCES_EN, 2, 1);
    }
    // Runs until the hook has no further action or the table is full; with the hook unset only the
    // six plain buttons are offered.
    for (int k = 0; n < MENU_MOVE_CHOICES; k++) {
        const int8_t* action = menu_replays_hooks.training_extra_action
                                   ? menu_replays_hooks.training_extra_action(fighter, k)
                                   : nullptr;
        if (!action) break;
        MoveChoice& c = out[n++];
        // The label shows the form with variant 0; menu_reversal_text composes the prefix again
        // for the variant actually stored.
        snprintf(c.label, sizeof c.label, join_format(), prefix_of(action, 0), button_name(action[2]));
        c.id = 6 + k;
        if (action[3] == 3) set_variants(c, japanese ? STANCES_JA : STANCES_EN, 2, 1);
        c.variants_final = 1;
    }
    return n;
}

// Appends to choices that menu_move_choices has already zeroed: variant_count is counted up from 0
// and never reset here.
int command_moves(int fighter, int groove, int supers, MoveChoice* out) {
    const CommandList* list = menu_cmdlist_build(fighter);
    if (!list) return 0;
    int n = 0;
    const int moves = list->move_count < 0                   ? 0
                      : list->move_count > COMMAND_MOVES_MAX ? COMMAND_MOVES_MAX
                                                             : list->move_count;
    const bool japanese = menu_japanese();
    for (int e = 0; e < moves && n < MENU_MOVE_CHOICES; e++) {
        const CommandMove& move = list->moves[e];
        // A kind of 0 or more marks a super, so this one test splits the list between categories 2
        // and 3.
        if ((move.kind >= 0) != (supers != 0)) continue;
        if (menu_replays_hooks.training_move_is_situational &&
            menu_replays_hooks.training_move_is_situational(list, e))
            continue;
        // Unlike the situational test above, an unset hook here rejects the move, so no command
        // moves are offered without it.
        if (!menu_replays_hooks.training_motion_usable ||
            !menu_replays_hooks.training_motion_usable(fighter, e))
            continue;
        MoveChoice& c = out[n++];
        move_label(list, move, c.label, sizeof c.label);
        // The id is the move's index in the command list, not its place among the choices, so
        // skipped moves do not shift the ids.
        c.id = e;
        c.move_index = e;
        if (!supers) {
            int kick = 0;
            const int bits = menu_replays_hooks.training_strengths_of
                                 ? menu_replays_hooks.training_strengths_of(list, e, &kick)
                                 : 7;
            const char* const* names = japanese ? BUTTONS_JA : BUTTONS_EN;
            // Variants are packed, so a variant number counts only the strengths offered: bits 5
            // (binary 101) for a punch gives variant 0 = LP and variant 1 = HP.
            for (int s = 0; s < 3; s++)
                if (bits & (1 << s)) c.variants[c.variant_count++] = names[s + (kick ? 3 : 0)];
            c.variants_final = 1;
        } else {
            int levels[3] = {0, 0, 0};
            int count = menu_replays_hooks.training_super_levels
                            ? menu_replays_hooks.training_super_levels(groove, move.kind, levels)
                            : 0;
            if (count > 3) count = 3;
            // Only the third level's name differs: "Lv3" for groove 0, "MAX" for the others.
            // variants_final stays 0, so these names go through menu_translate when shown.
            const char* const* names = groove == 0 ? LEVELS_FIRST : LEVELS_OTHER;
            for (int i = 0; i < count; i++)
                if (levels[i] >= 0 && levels[i] <= 2) c.variants[c.variant_count++] = names[levels[i]];
        }
    }
    return n;
}

int basic_actions(int groove, MoveChoice* out) {
    int ids[16];
    int count = menu_replays_hooks.training_basic_actions
                    ? menu_replays_hooks.training_basic_actions(groove, ids)
                    : 0;
    if (count > 11) count = 11;
    int n = 0;
    for (int i = 0; i < count; i++) {
        const int id = ids[i];
        if (id < 0 || id > 10) continue;
        MoveChoice& c = out[n++];
        const char* label = BASIC_ACTIONS[id];
        if (id == 3 && training_groove_runs(groove)) label = "Run";
        if (id == 8 && groove == 3) label = "Dodge";
        menu_copy_text(c.label, sizeof c.label - 1, menu_translate(label));
        c.id = id;
        // The small jump is last in the table, so leaving it out for a groove without it does not
        // renumber "Normal" and "High".
        if (id >= 5 && id <= 7) set_variants(c, JUMP_VARIANTS, training_groove_small_jump(groove) ? 3 : 2, 0);
        if (id == 9 || id == 10) set_variants(c, THROW_VARIANTS, 2, 0);
    }
    return n;
}

} // namespace

// The override wins when it is 0 or more; otherwise the fighter of the side in the low bit of
// chosen_by is used. No fighter, or a number of 48 and up, gives 0.
int menu_reversal_fighter(void) {
    int fighter = menu_reversal_pages.fighter;
    if (fighter < 0) {
        const uint8_t* game = menu_game_state();
        const int side = game ? reinterpret_cast<const GameStateView*>(game)->chosen_by & 1 : 0;
        const uint8_t* f = menu_game_fighter(side);
        fighter = f ? reinterpret_cast<const FighterView*>(f)->character : 0;
    }
    return fighter >= 48 ? 0 : fighter;
}

int menu_reversal_groove(void) {
    int groove = menu_reversal_pages.groove;
    if (groove < 0) {
        const uint8_t* game = menu_game_state();
        const int side = game ? reinterpret_cast<const GameStateView*>(game)->chosen_by & 1 : 0;
        const uint8_t* f = menu_game_fighter(side);
        groove = f ? reinterpret_cast<const FighterView*>(f)->groove : 0;
    }
    return groove < 0 ? 0 : groove;
}

// The open tab of the REVERSALS page serves as the situation. Without the hook the result is one
// shared empty row, so it is never null from that path.
ReversalRow* menu_reversal_row(int row) {
    return menu_training_reversal_entry(menu_reversal_fighter(), menu_state.reversal_tab, row);
}

// out must hold MENU_MOVE_CHOICES entries, since all of them are cleared whatever the category
// returns. The categories 1-4 are the same numbers as a ReversalRow's kind.
int menu_move_choices(int category, MoveChoice* out) {
    if (!out) return 0;
    for (int i = 0; i < MENU_MOVE_CHOICES; i++) {
        memset(&out[i], 0, sizeof out[i]);
        out[i].move_index = -1;
    }
    const int fighter = menu_reversal_fighter(), groove = menu_reversal_groove();
    switch (category) {
    case 1:
        return normals(fighter, out);
    case 2:
        return command_moves(fighter, groove, 0, out);
    case 3:
        return command_moves(fighter, groove, 1, out);
    case 4:
        return basic_actions(groove, out);
    default:
        return 0;
    }
}

void menu_reversal_text(const ReversalRow* row, char* out, int size) {
    if (!out || size <= 0) return;
    // Static and overwritten by the next call, so found is valid only within this one; this holds
    // on a single thread.
    static MoveChoice choices[MENU_MOVE_CHOICES];
    const int count = row && row->kind >= 1 && row->kind <= 4 ? menu_move_choices(row->kind, choices) : 0;
    const MoveChoice* found = nullptr;
    for (int i = 0; i < count && !found; i++)
        if (choices[i].id == row->move) found = &choices[i];
    if (!found) {
        snprintf(out, size_t(size), "%s", menu_translate("Do nothing"));
        return;
    }
    const int variant = row->variant < 0 ? 0 : row->variant;
    if (row->kind == 1 && found->id < 6) {
        // Plain buttons read stance first, and the low bit picks it: button 2 with variant 1 gives
        // "Crouching HP".
        const char* stance = (menu_japanese() ? STANCES_JA : STANCES_EN)[variant & 1];
        snprintf(out, size_t(size), join_format(), stance, button_name(found->id));
        return;
    }
    if (row->kind == 1) {
        const int8_t* action =
            menu_replays_hooks.training_extra_action
                ? menu_replays_hooks.training_extra_action(menu_reversal_fighter(), found->id - 6)
                : nullptr;
        if (action) {
            snprintf(out, size_t(size), join_format(), prefix_of(action, variant), button_name(action[2]));
            return;
        }
    }
    if (found->variant_count > 0) {
        // The remainder keeps a stored variant in range when the move now offers fewer: variant 2
        // of two strengths shows variant 0. With roll_cancel set the result looks like "<label>
        // (MP) + RC", and menu_reversal_text_parts cuts it at the " (".
        const char* name = found->variants[variant % found->variant_count];
        if (!name) name = "";
        const bool rc = row->roll_cancel != 0;
        snprintf(out, size_t(size), "%s (%s)%s%s", found->label,
                 found->variants_final ? name : menu_translate(name), rc ? " + " : "", rc ? "RC" : "");
        return;
    }
    snprintf(out, size_t(size), "%s", found->label);
}

void menu_reversal_row_text(int row, char* out, int size) {
    menu_reversal_text(menu_reversal_row(row), out, size);
}

namespace {
struct WidestCache {
    int valid;
    int japanese;
    UiFont font;
    int width, fighter, row;
};
WidestCache widest_cache;
} // namespace

int menu_reversal_widest_text(int* fighter_out, int* row_out) {
    WidestCache& w = widest_cache;
    const int japanese = menu_japanese();
    if (!w.valid || w.japanese != japanese || w.font != menu_pixel_text.font) {
        // The loop below overwrites the fighter override to reach every fighter, so the old value
        // is kept and must be put back before returning.
        const int kept = menu_reversal_pages.fighter;
        w = WidestCache{1, japanese, menu_pixel_text.font, 0, 0, 0};
        // A table separate from the one in menu_reversal_text, which is rewritten by each call
        // below while this one is still being walked.
        static MoveChoice choices[MENU_MOVE_CHOICES];
        char text[256];
        for (int f = 0; f < 48; f++) {
            menu_reversal_pages.fighter = f;
            for (int category = 1; category <= 4; category++) {
                const int count = menu_move_choices(category, choices);
                for (int i = 0; i < count; i++) {
                    const int variants = choices[i].variant_count > 0 ? choices[i].variant_count : 2;
                    for (int v = 0; v < variants; v++)
                        for (int rc = 0; rc <= (category == 2 ? 1 : 0); rc++) {
                            ReversalRow row = {
                                1, int8_t(category), int8_t(choices[i].id), int8_t(v), int8_t(rc), 0, 0};
                            menu_reversal_text(&row, text, sizeof text);
                            const int width = menu_text_width(text);
                            // Only a strictly wider text replaces the best, so the first of equals
                            // stays. row holds the move's id, which is what row_out returns.
                            if (width > w.width) w.width = width, w.fighter = f, w.row = row.move;
                        }
                }
            }
        }
        menu_reversal_pages.fighter = kept;
    }
    if (fighter_out) *fighter_out = w.fighter;
    if (row_out) *row_out = w.row;
    return w.width;
}

void menu_reversal_widest_forget(void) {
    // Clearing the flag is enough: the next menu_reversal_widest_text measures everything again.
    widest_cache.valid = 0;
}

// Takes the wider of a slot text with 4.5 sizes of room and the delay and count texts side by side
// with their gaps. The texts are measured in menu_pixel_text's font, so that must already match
// size.
int menu_reversal_value_width(int size) {
    char text[128];
    snprintf(text, sizeof text, menu_translate("Slot %d"), 5);
    const double slot = menu_text_width(text) + 4.5 * size;
    char delay[128], count[128];
    snprintf(delay, sizeof delay, menu_translate("Delay: %dF"), 30);
    snprintf(count, sizeof count, menu_translate("Count: %d"), 30);
    // The gaps are whole-number divisions: at size 20 they add 20 + 10 + 6 = 36, against 90 for
    // the slot.
    const double rows = menu_text_width(delay) + menu_text_width(count) + size + size / 2 + size / 3;
    return int(slot > rows ? slot : rows);
}
