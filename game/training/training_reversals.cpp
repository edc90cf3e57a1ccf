// The dummy's reversals: a row drawn when the dummy gets up, blocks or is hit, its delay, and
// its input steps laid over the dummy's pad word frame by frame; and the helpers the menus'
// choice lists use. The per-side state and the random source live outside the game's memory.
#include <string.h>

#include <string>

#include "game/training/training_game.h"
#include "game/training/training.h"
#include "game/training/training_internal.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "ui/ui_command.h"

namespace {

// Plays stored reversal rows for the training dummy. The hook steps the sides not taken by the
// player: a side goes from idle to armed when a situation with a switched-on row is seen, draws
// one usable row once the fighter can act, waits out its delay, then lays the row's steps over the
// pad word. training_build_steps turns a row into steps, reading the command list and the motion
// table that the menu helpers also consult. The state lasts between frames, so a pad word still
// covered must be put back before the side is stepped again.
enum { STATE_IDLE = 0, STATE_ARMED = 1, STATE_RUNNING = 2, NO_SITUATION = -1 };

struct ReversalState {
    int state;
    // Selects the row list: 0 getting up, 1 blocking, 2 being hit. reset_side leaves it alone.
    int situation;
    ReversalRow row;
    TrainingSteps steps;
    int step;
    int frames_left;
    int delay; // -1 none
    // Guarded contacts in a row. It must survive reset_side, because arming resets the side in the
    // same frame that counted the contact.
    int guarded_contacts;
    // Consecutive frames able to act without a contact.
    int frames_able;
    uint16_t pad_before;
    int active;
};

// Static zeroing gives STATE_IDLE but a delay of 0, not -1. Arming goes through reset_side first,
// so the draw still finds the delay at -1.
ReversalState g_sides[2];
uint32_t g_random;

const uint16_t BUTTON_WORDS[6] = {0x100, 0x200, 0x400, 0x10, 0x20, 0x40};

// Steps a linear congruential generator and takes its upper half, since the low bits of such a
// generator repeat quickly. candidates must be above 0. From the fixed seed, the first draw among
// 3 gives 38896 % 3, index 1.
uint32_t draw_index(int candidates) {
    // Zero marks an unseeded source, so the sequence of draws after training_reversals_forget is
    // repeatable.
    if (g_random == 0) g_random = 388817;
    g_random = g_random * 1103515245u + 12345u;
    return (g_random >> 16) % uint32_t(candidates);
}

// Drops the run but not situation, row, guarded_contacts or frames_able; callers that want the
// block count gone clear it themselves.
void reset_side(ReversalState& s) {
    s.state = STATE_IDLE;
    s.active = 0;
    s.delay = -1;
    s.steps = TrainingSteps{};
    s.step = 0;
    s.frames_left = 0;
}

// Null when there is no pad or gmem_holds_data refuses its two bytes, so callers test the result
// before using it.
uint16_t* pad_words(Fighter* fighter) {
    Pad* pad = view(fighter)->pad;
    if (!pad || !gmem_holds_data(pad, 2)) return nullptr;
    return reinterpret_cast<uint16_t*>(pad);
}

// A hook answer of 5 settles it. Other answers, or no hook, fall through to the state bytes, so
// the hook can widen the test but not narrow it.
bool can_act(Fighter* fighter) {
    const FighterView* f = view(fighter);
    if (training_game_hooks.fighter_in_free_state && training_game_hooks.fighter_in_free_state(fighter) == 5)
        return true;
    return f->state[1] == 0 && f->state[2] == 3 && f->airborne && f->state[3] == 1;
}

// The order of the tests matters: a marked action suppresses every situation, and the state bytes
// for blocking and getting up are settled before the hit reaction is looked at.
int situation_of(Fighter* fighter) {
    const FighterView* f = view(fighter);
    if (training_action_mark(training_side_of(fighter))) return NO_SITUATION;
    if (f->state[1] == 0 && (f->state[2] == 13 || f->state[2] == 18)) return 1;
    if (f->state[1] == 3) return 0;
    if (f->state[1] == 1) {
        // Tested before hit_reaction, so a guarded contact is a block whatever reaction value
        // comes with it.
        if (f->guarded) return 1;
        switch (f->hit_reaction) {
        case 4:
        case 5:
        case 7:
            return 0;
        case 6:
            return NO_SITUATION;
        default:
            return 2;
        }
    }
    return NO_SITUATION;
}

bool any_row_on(int fighter, int situation) {
    for (int r = 0; r < TRAINING_REVERSAL_ROWS; r++)
        if (training_reversal_entry(fighter, situation, r)->on) return true;
    return false;
}

const CommandList* command_list(int fighter) {
    return training_game_hooks.menu_cmdlist_build ? training_game_hooks.menu_cmdlist_build(fighter) : nullptr;
}

// The groove's condition of a super row: for groove 0 the meter of the level the variant asks
// (above 55 for level 1, 112 and 168 for levels 2 and 3, as the game takes a super's level),
// otherwise the groove's own test.
bool groove_allows(Fighter* fighter, const ReversalRow& row, const TrainingSteps& steps) {
    // The steps must already be built from this row, because training_build_steps fills in the
    // level used below.
    if (row.kind != 3) return true;
    const FighterView* f = view(fighter);
    if (f->groove == 0) {
        const int needs[3] = {56, 112, 168};
        // The level counts from 0 here: a meter of 120 passes level 1 (112) and fails level 2
        // (168). A level outside 0-2 is held to the lowest need.
        return f->meter >= needs[steps.level >= 0 && steps.level <= 2 ? steps.level : 0];
    }
    return !training_game_hooks.fighter_meter_allows_super ||
           training_game_hooks.fighter_meter_allows_super(fighter) != 0;
}

// Accepts a strength mark only at the start of the text or after a space, slash, plus or comma. In
// "L/H" both letters pass; in "MP" the M fails because a letter follows it. strength is written
// only on success.
bool text_is_strength(const wchar_t* t, int n, int at, int* strength) {
    const wchar_t c = t[at];
    int s = -1;
    if (c == L'L' || c == 0xFF2C || c == 0x5F31)
        s = 0; // L, full-width L, weak
    else if (c == L'M' || c == 0xFF2D || c == 0x4E2D)
        s = 1; // M, full-width M, medium
    else if (c == L'H' || c == 0xFF28 || c == 0x5F37)
        s = 2; // H, full-width H, strong
    if (s < 0) return false;
    const bool starts =
        at == 0 || t[at - 1] == L' ' || t[at - 1] == L'/' || t[at - 1] == L'+' || t[at - 1] == L',';
    // A letter standing alone: what follows is no further letter.
    const bool alone = at + 1 >= n || !((t[at + 1] >= L'a' && t[at + 1] <= L'z') ||
                                        (t[at + 1] >= L'A' && t[at + 1] <= L'Z'));
    // The following-letter test applies to plain ASCII marks alone; full-width letters and the
    // kanji need just a valid start.
    if (!starts || (s >= 0 && c < 0x80 && !alone)) return false;
    *strength = s;
    return true;
}

} // namespace

// ---- The tables of the fighters' moves (the program's own data; see the notes at each).

// The extra actions: {fighter, direction group (1 forward), button 0-5, form}. The fighters'
// command normals are not written yet: the table holds no rows until they are.
const int8_t training_extra_actions[TRAINING_EXTRA_ACTIONS][4] = {};
int training_extra_action_rows = 0;

// The motion table by fighter and command-list entry: {motion when able to act, motion while
// still stunned (-1 none), entry kind, extra pad bits}, used only where written (the fighters'
// rows are not written yet: every entry refuses until they are).
int8_t training_motion_table[TRAINING_FIGHTERS][48][4];
uint8_t training_motion_written[TRAINING_FIGHTERS][48];

// ---- The helpers of the menus.

int training_basic_actions(int groove, int* out) {
    int n = 0;
    for (int i = 0; i <= 7; i++)
        out[n++] = i;
    if (groove != 2 && groove != 5) out[n++] = 8;
    out[n++] = 9;
    out[n++] = 10;
    return n;
}

// n counts this fighter's rows from 0, not table rows: seen advances only on a fighter match. Null
// means there is no such row.
const int8_t* training_extra_action(int fighter, int n) {
    int seen = 0;
    for (int i = 0; i < training_extra_action_rows && i < TRAINING_EXTRA_ACTIONS; i++)
        if (training_extra_actions[i][0] == fighter && seen++ == n) return training_extra_actions[i];
    return nullptr;
}

// An entry is usable if either of its two motions exists. training_build_steps picks one by
// whether the fighter can act, so it may still refuse a usable entry in one of the two cases.
int training_motion_usable(int fighter, int entry) {
    if (fighter < 0 || fighter >= TRAINING_FIGHTERS || entry < 0 || entry >= 48) return 0;
    const int8_t* motion = training_motion_table[fighter][entry];
    return training_motion_written[fighter][entry] && !(motion[0] == -1 && motion[1] == -1);
}

int training_action_takes_move(int action) {
    return action == 0 || action == 1 || action == 4;
}

int training_groove_runs(int groove) {
    return groove == 2 || groove == 4 || groove == 5;
}

int training_groove_small_jump(int groove) {
    return groove > 1;
}

// Fills out with 0 up to n - 1, so it needs room for 3 values; a set flag cuts the choice to one.
int training_jump_variants(int kind, int flag, int* out) {
    int n = kind == 0 ? 3 : (kind == 3 || kind == 4) ? 2 : 1;
    if (flag) n = 1;
    for (int i = 0; i < n; i++)
        out[i] = i;
    return n;
}

// Writes levels counted from 0 and returns at least 1, which lets training_build_steps take the
// variant modulo the result.
int training_super_levels(int groove, int kind, int* out) {
    // The sign test comes first because -1, the kind of a move that is no super, has bit 0x20 set
    // too.
    if (kind >= 0 && (kind & 0x20)) {
        out[0] = 2;
        return 1;
    }
    switch (groove) {
    case 0:
        out[0] = 0, out[1] = 1, out[2] = 2;
        return 3;
    case 1:
        out[0] = 0;
        return 1;
    case 3:
    case 4:
        out[0] = 0, out[1] = 2;
        return 2;
    default:
        out[0] = 2;
        return 1;
    }
}

// Looks for wording that ties a move to an earlier move or a moment, in the command, note and
// alternative texts. Such a move cannot be played from a standing start, so training_build_steps
// refuses it.
int training_move_is_situational(const CommandList* list, int entry) {
    if (!list || entry < 0 || entry >= list->move_count) return 0;
    const CommandMove& m = list->moves[entry];
    const CommandSpan spans[3] = {m.command, m.note, m.alternative};
    for (const CommandSpan& span : spans)
        for (int i = 0; i < span.count; i++) {
            const int p = span.first + i;
            // An index outside the list ends this span, while a malformed piece further down is
            // merely skipped.
            if (p < 0 || p >= list->piece_count) break;
            const CommandPiece& piece = list->pieces[p];
            if (piece.symbol >= 0 || piece.first < 0 || piece.length <= 0 ||
                piece.first + piece.length > COMMAND_POOL_UNITS)
                continue;
            const wchar_t* t = list->pool + piece.first;
            const std::wstring text(t, size_t(piece.length));
            // The search is case-sensitive. The trailing space keeps "While " and "During " from
            // matching longer words, and lower-case "after" counts only before a quotation mark.
            if (text.find(L"After") != std::wstring::npos || text.find(L"While ") != std::wstring::npos ||
                text.find(L"During ") != std::wstring::npos || text.find(L"after \"") != std::wstring::npos ||
                text.find(L"\x5F8C") != std::wstring::npos ||
                text.find(L"\x4E2D\x306B") != std::wstring::npos)
                return 1;
        }
    return 0;
}

// Returns a mask: 1 weak, 2 medium, 4 strong. Letters are gathered until a button picture claims
// them, so "L/H" followed by picture 9 gives 1 | 4 = 5. A button with no letters before it, or an
// unreadable entry, gives 7. kick reports whether the first button picture is 10.
int training_strengths_of(const CommandList* list, int entry, int* kick) {
    if (kick) *kick = 0;
    if (!list || entry < 0 || entry >= list->move_count) return 7;
    const CommandSpan span = list->moves[entry].command;
    int gathered = 0, allowed = 0;
    bool button_seen = false;
    for (int i = 0; i < span.count; i++) {
        const int p = span.first + i;
        if (p < 0 || p >= list->piece_count) break;
        const CommandPiece& piece = list->pieces[p];
        if (piece.symbol >= 0) {
            const int picture = piece.symbol & 0xF;
            if (picture == 9 || picture == 10) {
                allowed |= gathered ? gathered : 7;
                gathered = 0;
                if (kick && !button_seen) *kick = picture == 10;
                button_seen = true;
            }
            continue;
        }
        if (piece.first < 0 || piece.length <= 0 || piece.first + piece.length > COMMAND_POOL_UNITS) continue;
        const wchar_t* t = list->pool + piece.first;
        const int n = piece.length;
        bool comma = false, slash = false;
        int depth = 0;
        for (int k = 0; k < n; k++) {
            const wchar_t c = t[k];
            if (c == L'(' || c == 0xFF08) depth++;
            if (c == L')' || c == 0xFF09) depth--;
            if (c == L',') comma = true;
            if (c == L'/') slash = true;
            int s;
            // Letters inside parentheses are remarks, not strengths; depth starts afresh with each
            // piece.
            if (depth <= 0 && text_is_strength(t, n, k, &s)) gathered |= 1 << s;
        }
        const std::wstring text(t, size_t(n));
        // Text that leads on to a later part of the command ends the scan, so later buttons do not
        // widen the mask. A slash marks a list of choices and keeps it going.
        if (button_seen && (comma || text.find(L"then") != std::wstring::npos) && !slash) break;
    }
    return allowed ? allowed : 7;
}

// ---- Building the steps.

int training_build_steps(Fighter* fighter, const ReversalRow* row, int able, TrainingSteps* out) {
    *out = TrainingSteps{};
    out->motion = -1;
    // Steps past the fourth are dropped silently, so no branch may need more than four.
    auto add = [out](uint16_t word, int frames) {
        if (out->count < 4) out->steps[out->count++] = {word, uint16_t(frames)};
    };
    const FighterView* f = view(fighter);
    const int groove = f->groove;
    if (!row || row->kind == 0) {
        add(0, 1);
        return 1;
    }
    if (!able && row->kind == 4) return 0;
    if (row->kind == 1) {
        if (row->move < 6) {
            add(uint16_t(BUTTON_WORDS[row->move] | (row->variant ? 2 : 0)), 3);
            return 1;
        }
        if (!able) return 0;
        // Moves 0-5 are plain buttons, so move 6 is the fighter's extra row 0.
        const int8_t* extra = training_extra_action(f->character, row->move - 6);
        if (!extra || extra[2] < 0 || extra[2] > 5) return 0;
        // Form 2 is always down and form 3 only with a variant. A forward row then gives 10 (8 |
        // 2) instead of 8, and the others 6 instead of 4.
        const bool down = extra[3] == 2 || (extra[3] == 3 && row->variant);
        const uint16_t direction = extra[1] == 1 ? (down ? 10 : 8) : (down ? 6 : 4);
        add(uint16_t(direction | BUTTON_WORDS[extra[2]]), 3);
        return 1;
    }
    if (row->kind == 2 || row->kind == 3) {
        const CommandList* list = command_list(f->character);
        const int entry = row->move;
        if (!list || entry >= list->move_count || training_move_is_situational(list, entry)) return 0;
        const int level_field = list->moves[entry].kind;
        // A list kind of -1 marks a move that is no super. Row kind 2 must name one of those and
        // row kind 3 a super, or a stale row would play the wrong sort of move.
        if ((row->kind == 2) != (level_field == -1)) return 0;
        int kick = 0;
        const int strengths = training_strengths_of(list, entry, &kick);
        int strength = 2;
        if (row->kind == 2) {
            int seen = 0;
            for (int s = 0; s < 3; s++)
                if ((strengths >> s) & 1) {
                    // The variant counts allowed strengths, not strengths as such: with mask 5 and
                    // variant 1, weak is passed over, medium is not allowed and strong is chosen.
                    // A variant beyond the mask keeps strong.
                    if (seen == row->variant) {
                        strength = s;
                        break;
                    }
                    seen++;
                }
        } else {
            int levels[3];
            const int n = training_super_levels(groove, level_field, levels);
            const int level = levels[row->variant % n];
            out->level = level;
            // In groove 0 the button strength carries the super's level. Elsewhere strong is used
            // when every strength is allowed, otherwise the weakest allowed one.
            if (groove == 0)
                strength = level;
            else if (strengths == 7)
                strength = 2;
            else
                strength = (strengths & 1) ? 0 : (strengths & 2) ? 1 : 2;
        }
        // Gives the same words as BUTTON_WORDS: a strong punch is 0x100 << 2 = 0x400, a medium
        // kick 0x10 << 1 = 0x20.
        const uint16_t button = uint16_t((kick ? 0x10 : 0x100) << strength);
        const int8_t* motion = training_motion_table[f->character % TRAINING_FIGHTERS][entry % 48];
        if (!training_motion_written[f->character % TRAINING_FIGHTERS][entry % 48]) return 0;
        const int number = able ? motion[0] : motion[1];
        if (number < 0 || number >= 24) return 0;
        uint16_t word = button;
        // Entry kind 1 presses all three buttons of its sort, and kinds 2 and 3 press none; the
        // recognizer is still given a word of its own below.
        if (motion[2] == 1) word = kick ? 0x70 : 0x700;
        if (motion[2] == 2 || motion[2] == 3) word = 0;
        out->command_kind = 1;
        out->motion = number;
        out->recognizer_word = motion[2] == 2 ? 1 : motion[2] == 1 ? (kick ? 0x70 : 0x700) : button;
        if (row->roll_cancel && training_action_takes_move(groove) && able) add(0x110, 1);
        // Taken before the step is added: after a leading 0x110 step the count is 1, so priming
        // waits for the second step.
        out->command_step = out->count;
        // The cast stops a negative table byte from spreading its sign into the button bits of the
        // word.
        add(uint16_t(word | uint8_t(motion[3])), 3);
        return 1;
    }
    // Basic actions.
    switch (row->move) {
    case 0:
        add(0, 1);
        return 1;
    case 1:
        add(4, 30);
        return 1;
    case 2:
        add(8, 30);
        return 1;
    case 3:
        out->command_kind = 3;
        add(4, training_groove_runs(groove) ? 30 : 3);
        return 1;
    case 4:
        out->command_kind = 4;
        add(8, 3);
        return 1;
    case 5:
    case 6:
    case 7: {
        const uint16_t word = row->move == 5 ? 1 : row->move == 6 ? 5 : 9;
        // Variant 1 splits the hold so that its first frame carries command kind 2. Variant 2 taps
        // for one frame and lets go where the groove allows it, and otherwise falls back to the
        // plain 12-frame hold.
        if (row->variant == 1) {
            out->command_kind = 2;
            add(word, 1);
            add(word, 12);
        } else if (row->variant == 2 && training_groove_small_jump(groove)) {
            add(word, 1);
            add(0, 12);
        } else {
            add(word, 12);
        }
        return 1;
    }
    case 8:
        if (groove == 2 || groove == 5) return 0;
        add(0x110, 3);
        return 1;
    case 9:
        add(row->variant == 1 ? 0x408 : 0x404, 3);
        return 1;
    case 10:
        add(row->variant == 1 ? 0x48 : 0x44, 3);
        return 1;
    default:
        return 0;
    }
}

// ---- The per-frame step.

void training_reversal_clear(int side) {
    ReversalState& s = g_sides[side & 1];
    reset_side(s);
    s.guarded_contacts = 0;
}

void training_reversals_clear(void) {
    training_reversal_clear(0);
    training_reversal_clear(1);
}

// Gives the input beneath a laid-over step, so a caller can see what the pad held rather than what
// the reversal wrote.
uint16_t training_reversal_pad(int side, uint16_t word) {
    const ReversalState& s = g_sides[side & 1];
    return s.active ? s.pad_before : word;
}

void training_reversals_forget(void) {
    training_reversals_clear();
    g_random = 0;
}

namespace {

// Draws one usable row of the situation into the side's state; 1 when drawn.
int draw_row(ReversalState& s, Fighter* fighter, int able) {
    const int character = view(fighter)->character;
    int candidates[TRAINING_REVERSAL_ROWS], n = 0;
    bool real_step = false;
    for (int r = 0; r < TRAINING_REVERSAL_ROWS; r++) {
        const ReversalRow* row = training_reversal_entry(character, s.situation, r);
        if (!row->on) continue;
        // A block row waits for its count of guarded contacts in a row: count 3 needs three, while
        // 0 and 1 both mean the first.
        if (s.situation == 1 && s.guarded_contacts < (row->count > 1 ? row->count : 1)) continue;
        TrainingSteps steps;
        if (!training_build_steps(fighter, row, able, &steps) || !groove_allows(fighter, *row, steps))
            continue;
        real_step |= row->kind != 0 && !(row->kind == 4 && row->move == 0);
        candidates[n++] = r;
    }
    // While the fighter cannot act, rows that do nothing are not worth drawing unless a real one
    // stands beside them.
    if (n == 0 || (!able && !real_step)) return 0;
    const int r = candidates[draw_index(n)];
    s.row = *training_reversal_entry(character, s.situation, r);
    training_build_steps(fighter, &s.row, able, &s.steps);
    return 1;
}

// Kind 1 hands the recognizer a motion number; the other kinds pass their word in its place.
// Without the hook the steps still reach the pad, unprimed.
void prime(Fighter* fighter, const TrainingSteps& steps) {
    if (!training_game_hooks.fighter_prime_command || !steps.command_kind) return;
    const int timer = steps.command_kind == 3 || steps.command_kind == 4 ? 4 : 3;
    const int value = steps.command_kind == 1 ? steps.motion : steps.recognizer_word;
    training_game_hooks.fighter_prime_command(fighter, steps.command_kind, value, steps.recognizer_word,
                                              timer);
}

} // namespace

void training_reversal_step(Fighter* fighter) {
    const int side = training_side_of(fighter);
    ReversalState& s = g_sides[side];
    const FighterView* f = view(fighter);
    const bool able = can_act(fighter);
    const bool contact = f->hit != nullptr;
    // A contact that was not guarded breaks the run of blocks.
    if (contact && (f->hit_reaction == 0xFF || f->guarded))
        s.guarded_contacts++;
    else if (contact)
        s.guarded_contacts = 0;
    s.frames_able = able && !contact ? s.frames_able + 1 : 0;
    // More than 30 free frames end a block string, so later blocks count from zero.
    if (s.frames_able > 30 && s.state == STATE_IDLE) s.guarded_contacts = 0;

    if (view(game_state())->phase[0] != 4) {
        reset_side(s);
        return;
    }
    uint16_t* pad = pad_words(fighter);
    // Saved before anything is written, as this is the word the hook puts back.
    s.pad_before = pad ? pad[0] : 0;
    s.active = 0;

    // A running reversal skips this whole part, so a new contact does not re-arm the side until
    // the steps are finished.
    if (s.state != STATE_RUNNING) {
        const int situation = situation_of(fighter);
        // An idle side arms here. An armed one starts over on a fresh contact or a changed
        // situation, which throws away a row already drawn and its delay.
        if (situation != NO_SITUATION && !able &&
            (s.state == STATE_IDLE || contact || situation != s.situation)) {
            reset_side(s);
            s.situation = situation;
            if (any_row_on(f->character, situation)) s.state = STATE_ARMED;
        }
        if (s.state == STATE_ARMED && able && s.delay < 0) {
            if (draw_row(s, fighter, 1)) {
                s.delay = s.row.delay;
            } else {
                reset_side(s);
                return;
            }
        } else if (s.state == STATE_ARMED && !able && situation == NO_SITUATION &&
                   (s.delay >= 0 || !(f->state[1] == 0 && f->state[2] == 3))) {
            // The fighter left the situation without becoming able to act, so the armed row no
            // longer fits. With no row drawn yet, state bytes 0 and 3 are tolerated and the side
            // keeps waiting.
            reset_side(s);
            return;
        }
        if (s.state != STATE_ARMED || s.delay < 0) return;
        // The countdown begins in the frame of the draw: delay 2 returns on that frame and the
        // next, and the first step goes out on the third. Delay 0 goes out at once.
        if (s.delay > 0) {
            s.delay--;
            return;
        }
        // The fighter may have been caught during the delay, so ability is tested again and the
        // steps are rebuilt before they run.
        if (!able || !training_build_steps(fighter, &s.row, 1, &s.steps) || s.steps.count == 0) {
            reset_side(s);
            return;
        }
        // Falls through to the running part, so the first step reaches the pad in this same frame.
        s.state = STATE_RUNNING;
        s.step = 0;
        s.frames_left = s.steps.steps[0].frames;
    }

    // Running: the recognizer primed on the first frame of the step that carries the command,
    // and the step's word over the pad word.
    const TrainingStep& step = s.steps.steps[s.step];
    // frames_left equals the full length only on a step's first frame, so the command is primed
    // once and not on every frame it is held.
    if (s.step == s.steps.command_step && s.frames_left == step.frames) prime(fighter, s.steps);
    uint16_t word = step.word;
    const Fighter* opponent = view(fighter)->opponent;
    const bool opponent_right = opponent && gmem_holds_data(opponent, 128) && view(opponent)->x > f->x;
    // Swaps bits 4 and 8 when the opponent stands at a greater x: 10 becomes 6 and 5 becomes 9.
    // Words with neither bit, or both, stay as they are.
    if (opponent_right && ((word & 0xC) == 4 || (word & 0xC) == 8)) word ^= 0xC;
    if (pad) pad[0] = word;
    s.active = 1;
    if (--s.frames_left <= 0) {
        if (++s.step >= s.steps.count) {
            const bool block = s.situation == 1;
            reset_side(s);
            // The next block reversal has to earn its full count again.
            if (block) s.guarded_contacts = 0;
        } else {
            s.frames_left = s.steps.steps[s.step].frames;
        }
    }
}

// Acts only in a training fight that is not held, and only for dummy actions 0-2.
void training_reversal_hook(void) {
    const GameStateView* g = view(game_state());
    if (g->play_mode != 3 || !(g->mode[0] == 2 && g->mode[1] == 1 && g->mode[2] == 2 && g->mode[3] == 2) ||
        gmem_match_hold()[0] || gmem_training()[TRAINING_DUMMY_ACTION] > 2)
        return;
    for (int side = 0; side < 2; side++) {
        // A set bit marks a side the player chose: with chosen_by 1, side 0 is skipped and side 1
        // is stepped.
        if ((g->chosen_by >> side) & 1) continue;
        Fighter* fighter = training_fighter(side);
        ReversalState& s = g_sides[side];
        // Without this, a pad word not refreshed since the last frame would be saved as input
        // although the reversal wrote it.
        if (s.active)
            if (uint16_t* pad = pad_words(fighter)) pad[0] = s.pad_before;
        training_reversal_step(fighter);
    }
}
