// The win screen (battle mode 3): the winner's layout of pictures on keyed tracks, the groove
// points or the ranking figure, and the winner's quote typed out in one or two lines; then the
// next match, the match flow, game over or the mini-boss announcement. Also the quote fetched
// again in the other language when the player switches it while the game runs.
//
// The quote file lies in the win-quote load spot: every offset read from it is checked against
// the spot (and, for the other language's file, against that file's size) before use; a quote
// that does not lie wholly inside gets no lines, with one log line a run.
#include "game/flow/screens.h"
#include "game/flow/story.h"
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/scene.h"
#include "draw/draw2d.h"
#include "draw/front_end.h"
#include "draw/layers.h"
#include "draw/lights.h"
#include "draw/text.h"
#include "game/effects/matchobj.h"
#include "online/online_words.h"
#include "runtime/files.h"
#include "runtime/game_tables.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/log.h"
#include "base/run_words.h"
#include "sound/gsnd.h"
#include "textures/lang.h"
#include <stdint.h>
#include <string.h>

// Steps the win screen through phase[0]: scene_win_screen runs one step a frame, then for steps 1
// to 4 prints the quote, runs the part objects and queues their layer. Step 0 makes the parts,
// then scene_quote_choose stores the winner's quote in the QuoteState in game memory, from which
// scene_quote_type copies it out bit by bit. The parts go through scene_win_part and
// WIN_PART_STEPS, timed by the same scene_clock as the typing. quote_text lies outside the game
// memory and keeps the lines for printing in both languages, so scene_quote_state_loaded must
// rebuild it after a state is loaded.
QuoteText quote_text = {-1, 0, 0, 0, 0, {}};

namespace {

// Words n of the screen bytes lie at byte 2n. The clock stands still at QUOTE_CLOCK through step 2
// and goes on in step 3, so a time above 120, such as RIBBON_CLOCK, is reached in step 3 and
// counts from the end of the quote wait.
enum : int32_t {
    CLOCK_WORD = 3,      // screen bytes 6-7
    QUOTE_WAIT_WORD = 4, // screen bytes 8-9
    LEAVE_WAIT_WORD = 5, // screen bytes 10-11
    QUOTE_CLOCK = 120,
    QUOTE_FRAMES = 900,
    QUOTE_END_WAIT = 4,
    AFTER_MUSIC_CLOCK = 300,
    AFTER_LEAVE_CLOCK = 350,
    AFTER_MUSIC = 28,
    LONE_RUN_MUSIC = 21,
    WIN_MUSIC_FIRST = 18,
    LEAVE_FADE_FRAMES = 30,
    LEAVE_WAIT = 39,
    OPEN_FRAMES = 32,
    TYPE_WAIT = 4,
    TYPE_STEP_BYTES = 2,
    WIN_ENTRIES = 55,
    WIN_BARS = 16,
    WIN_PARTS = 18,
    PARTS_GONE_CLOCK = 300,
    RIBBON_CLOCK = 308,
    MARK_FADE_CLOCK = 59,
    MARK_FADE_FRAMES = 30,
    NO_TURN_ROW = 255,
    FIGHTERS = 48,
    QUOTES = 8,
    PAD_ATTACKS = 0x770,
};
const uint32_t WIN_QUOTE_SPOT_BYTES = 0x74000; // the win-quote load spot

// Row counts of the tables and tracks. row_of checks a row against both the count given here and
// the table's real size.
enum : uint32_t {
    KEY_LISTS = 9,
    PLACE_TRACKS = 27,
    TURN_TRACKS = 5,
    MEMBER_PLACES = 25,
    BAR_ROWS = 8,
    SLIDE_ROWS = 4,
    RIBBON_ROWS = 3,
};

void clock_set(int32_t v) {
    flow_set_screen_word(CLOCK_WORD, v);
}

// ---- The quote file.

uint32_t u32_at(const uint8_t* file, uint32_t size, uint64_t offset, int* ok) {
    uint32_t v = 0;
    // The offset is 64 bits wide, so a sum made from large 32-bit file words cannot wrap past the
    // check. ok is cleared on failure and not set on success, which lets a chain of reads share
    // one flag that is tested at the end.
    if (offset + 4 > size) {
        *ok = 0;
        return 0;
    }
    memcpy(&v, file + offset, 4);
    return v;
}

// A quote of a file of size bytes: its entry's offset, its line count and its lines (null past
// the file) with their lengths (at most LANG_TEXT_MAX, cut at the file's end). 0 when a table
// or the entry lies outside the file.
struct QuoteLines {
    uint32_t entry;
    int32_t count;
    const char* line[2];
    int32_t length[2];
};

// The lines of the entry at offset entry (entry + 8 inside the file).
void entry_texts(const uint8_t* file, uint32_t size, QuoteLines* out) {
    // The flag is not looked at here: both callers have already made sure that entry + 8 lies
    // inside the file.
    int ok = 1;
    for (int i = 0; i < 2; ++i) {
        const uint32_t at = u32_at(file, size, uint64_t(out->entry) + 4 * uint64_t(i), &ok);
        // The line stays null with length 0 because the callers clear the struct beforehand;
        // line_used later takes null as no line.
        if (at >= size) continue; // an empty line
        out->line[i] = reinterpret_cast<const char*>(file + at);
        // strnlen must not run off the file when the text has no closing zero. In a file of 1000
        // bytes a text at 990 gets 10 bytes of room at most.
        const uint32_t room = size - at < LANG_TEXT_MAX ? size - at : uint32_t(LANG_TEXT_MAX);
        out->length[i] = int32_t(strnlen(out->line[i], room));
    }
}

// The offset of the entry of quote n of character c, or -1 when a table lies outside the file.
int64_t entry_offset(const uint8_t* file, uint32_t size, int32_t c, int32_t n) {
    // Three steps of offsets, all counted from the file's start: word 0 gives the table by
    // character, its word c the table by quote, and that table's word n the entry. For c = 3 and n
    // = 2 the reads are at quotes + 12 and by_quote + 8. The result is 64 bits wide so that -1
    // cannot be taken for an offset.
    int ok = 1;
    const uint32_t quotes = u32_at(file, size, 0, &ok);
    const uint32_t by_quote = u32_at(file, size, uint64_t(quotes) + 4 * uint64_t(c), &ok);
    const uint32_t entry = u32_at(file, size, uint64_t(by_quote) + 4 * uint64_t(n), &ok);
    return ok ? int64_t(entry) : -1;
}

// Fills out and returns 1, or returns 0 with the caller expected to show nothing. A null file and
// a number of -1, as quote_number_byte gives on failure, are refused here, so callers may pass
// both on unchecked. The line count is returned as read; callers still have to refuse values other
// than 1 and 2.
int quote_lines(const uint8_t* file, uint32_t size, int32_t c, int32_t n, QuoteLines* out) {
    memset(out, 0, sizeof *out);
    if (!file || c < 0 || c >= FIGHTERS || n < 0 || n >= QUOTES) return 0;
    int ok = 1;
    const int64_t entry = entry_offset(file, size, c, n);
    const uint32_t counts = u32_at(file, size, 4, &ok);
    const uint32_t count_row = u32_at(file, size, uint64_t(counts) + 4 * uint64_t(c), &ok);
    if (entry < 0 || !ok || uint64_t(count_row) + uint64_t(n) >= size || uint64_t(entry) + 8 > size) return 0;
    out->entry = uint32_t(entry);
    out->count = file[count_row + n];
    entry_texts(file, size, out);
    return 1;
}

// A byte of the file's third table (8 + c against, 56 + c next member), or -1.
int32_t quote_number_byte(const uint8_t* file, uint32_t size, uint32_t at) {
    int ok = 1;
    const uint32_t table = u32_at(file, size, 8, &ok);
    if (!ok || uint64_t(table) + at >= size) return -1;
    return file[table + at];
}

const uint8_t* game_quote_file(void) {
    return game_win_quotes_area();
}

// ---- The winner.

int32_t winner_side(void) {
    return flow_game()->winner_side ? 1 : 0;
}
FighterView* winner(void) {
    return flow_fighter(winner_side());
}
// The character at position p of the fighter's team order, or 255.
uint8_t member_at(const FighterView* f, int32_t p) {
    // The lookup takes two steps, position to slot and slot to character, and each index is
    // checked against 4 before it is used.
    if (p < 0 || p > 3) return 255;
    const uint8_t slot = f->team_order[p];
    return slot < 4 ? f->team[slot] : 255;
}
uint8_t current_character(const FighterView* f) {
    return member_at(f, f->team_current);
}
uint8_t next_member(const FighterView* f) {
    const int32_t size = f->team_size;
    // Guards the remainder below against a division by zero. With a team of 3 the member after
    // position 2 is the one at position 0.
    if (size <= 0) return 255;
    return member_at(f, (f->team_current + 1) % size);
}

// The held attack buttons as a quote number (8 heavy punch, 9 heavy kick), -1 for none held,
// -2 for a set that picks nothing.
int32_t held_choice(void) {
    static const struct {
        uint16_t held;
        int8_t n;
    } SETS[] = {{0x100, 0}, {0x200, 1}, {0x010, 2}, {0x020, 3}, {0x300, 4},
                {0x030, 5}, {0x110, 6}, {0x220, 7}, {0x400, 8}, {0x040, 9}};
    const Pad* pad = scene_side_console_pad(winner_side());
    // The mask drops the other buttons before the comparison, which asks for an exact match: 0x300
    // gives 4, while 0x500 is in no row and gives -2. A null pad counts as nothing held.
    const uint16_t held = pad ? uint16_t(pad->held & PAD_ATTACKS) : 0;
    if (!held) return -1;
    for (const auto& s : SETS)
        if (held == s.held) return s.n;
    return -2;
}

// These four take a plain numbered quote as winners, and as next member they turn a two-speaker
// quote into a plain one (see next in scene_quote_choose).
int own_quote_fighter(uint8_t c) {
    return c == 15 || c == 31 || c == 45 || c == 46;
}

} // namespace

QuoteState* scene_quote_state(void) {
    return reinterpret_cast<QuoteState*>(gmem_match_end_flag());
}

// Settles the kind and the number of the quote. Kind 0 is shared with the next team member, kind 1
// is said against team_character, kind 2 is a plain number. The result goes to the QuoteState for
// typing and to quote_text for a later language switch. It reads the quote file, so that file must
// be in its spot before the call.
void scene_quote_choose(void) {
    static int logged;
    QuoteState* q = scene_quote_state();
    GameStateView* g = flow_game();
    const FighterView* w = winner();
    const uint8_t a = current_character(w);
    // This draw is made even when a held button then replaces it, so the buttons do not alter the
    // count of draws up to here. A held set that picks nothing (-2) leaves the random n in place.
    int32_t n = matchobj_random() & 7;
    const int32_t held = held_choice();
    if (held >= 0) n = held;
    int32_t kind = 2, number = n & 7, other = 0;
    // The number comes from the file's third table. If that byte lies outside the file the number
    // is -1, which quote_lines refuses, and the screen then shows no quote.
    auto against = [&]() {
        kind = 1;
        other = g->team_character;
        number = quote_number_byte(game_quote_file(), WIN_QUOTE_SPOT_BYTES, 8 + uint32_t(other));
    };
    auto next = [&]() {
        const uint8_t m = next_member(w);
        // The quote becomes a plain one of the winner's own, numbered by the low three bits of the
        // next member: 15 and 31 give 7, 45 gives 5, 46 gives 6.
        if (own_quote_fighter(m)) {
            kind = 2;
            number = m & 7;
            return;
        }
        kind = 0;
        other = m;
        number = quote_number_byte(game_quote_file(), WIN_QUOTE_SPOT_BYTES, 56 + uint32_t(m));
    };
    auto as_13 = [&]() {
        // With n = 8 the choice is made: no random bit is drawn.
        if (n == 8 || (matchobj_random() & 1))
            against();
        else
            number = n & 7;
    };
    if (a == 13) {
        as_13();
    } else if (own_quote_fighter(a)) {
        // The mask folds the choices 8 and 9 onto quotes 0 and 1.
        number = n & 7;
    } else if (w->team_size > 1 && g->team_mode != 1) {
        if (n == 8) {
            against();
        } else if (n == 9) {
            // Button choice 9 asks for the next member, which needs a team; a lone winner with 9
            // held goes through as_13 instead and may get quote 9 & 7 = 1.
            next();
        } else if (held == -1) {
            // With nothing held, one draw picks among the three kinds. A held set from 0 to 7, or
            // one that picks nothing, skips this and keeps the plain number n & 7 set above.
            switch (matchobj_random() % 3) {
            case 1:
                against();
                break;
            case 0:
                next();
                break;
            default:
                number = n & 7;
                break;
            }
        }
    } else if (held != -1) {
        // A lone winner gets the quote against the opponent only while something is held; with
        // nothing held the plain random number stands.
        as_13();
    }
    q->quote_kind = int16_t(kind);
    q->other_character = int16_t(other);
    QuoteLines lines{};
    if (!quote_lines(game_quote_file(), WIN_QUOTE_SPOT_BYTES, a, number, &lines) ||
        (lines.count != 1 && lines.count != 2)) {
        // Character 255 stands for no member found, and that case is left out of the log.
        if (a < FIGHTERS)
            scene_log_once(&logged, "win screen: the quote file holds no quote for the winner; none shown");
        // A null entry stops scene_quote_print. scene_quote_type still runs through its states
        // with two empty lines and sets done, so the screen can be left as usual.
        q->entry = nullptr;
        q->line_count = 0;
    } else {
        q->entry = game_quote_file() + lines.entry;
        q->line_count = int16_t(lines.count);
    }
    // Kept for scene_quote_language_refresh, which looks up the same character and number in the
    // other file. -1 for the character means there is no quote to fetch.
    quote_text.quote_character = a < FIGHTERS ? a : -1;
    quote_text.quote_number = number >= 0 && number < QUOTES ? number : 0;
    quote_text.quote_language = language_english;
    quote_text.switched_ready = 0;
}

namespace {

const int32_t TYPED_BASE[2] = {0, 80};
const int32_t TYPED_ROOM[2] = {80, 84};

int has_second_line(const QuoteState* q) {
    return q->quote_kind == 0 || q->line_count == 2;
}

// 1 when p is a byte of the win-quote spot.
int in_spot(const uint8_t* p) {
    // The addresses are compared as integers because ordering pointers into unrelated memory has
    // no defined result, and p may be stray bytes of a loaded state. Subtracting only after at >=
    // start keeps the difference from wrapping.
    const uintptr_t start = uintptr_t(game_quote_file()), at = uintptr_t(p);
    return p && at >= start && at - start < WIN_QUOTE_SPOT_BYTES;
}

// The quote's lines through its entry in the win-quote spot, from the game memory alone (a
// state loaded in a fresh program types and shows the same lines). 0 when the quote has no
// lines or its entry does not lie inside the spot (and out then holds no line).
int game_lines(const QuoteState* q, QuoteLines* out) {
    memset(out, 0, sizeof *out);
    if (q->line_count < 1 || q->line_count > 2 || !in_spot(q->entry)) return 0;
    const uint8_t* file = game_quote_file();
    out->entry = uint32_t(q->entry - file);
    // in_spot vouches for the first byte alone; entry_texts reads two offsets of 4 bytes, so the
    // eight bytes are checked here.
    if (uint64_t(out->entry) + 8 > WIN_QUOTE_SPOT_BYTES) return 0;
    out->count = q->line_count;
    entry_texts(file, WIN_QUOTE_SPOT_BYTES, out);
    return 1;
}

// 1 when line i of the quote's lines (game_lines) is typed and shown: line 1 only for a
// second speaker or a second line.
int line_used(const QuoteState* q, const QuoteLines& lines, int i) {
    return (i == 0 || has_second_line(q)) && lines.line[i];
}

// The game's own lines copied for printing (QuoteText's second half).
void keep_game_lines(const QuoteState* q, const QuoteLines& lines) {
    // The buffer has four places of 512 bytes: the other language's lines at 0 and 512, the game's
    // lines at 1024 and 1536. Clearing first removes the rest of a longer earlier line.
    memset(quote_text.buffer + 1024, 0, 1024);
    for (int i = 0; i < 2; ++i)
        if (line_used(q, lines, i))
            memcpy(quote_text.buffer + 1024 + 512 * i, lines.line[i], size_t(lines.length[i]));
}

// Line i's next byte to write: inside the line's room of typed_text (a longer line is typed on
// with nothing more kept there).
void sync_out(QuoteState* q, int i) {
    const int32_t kept = q->typed[i] < TYPED_ROOM[i] - 1 ? q->typed[i] : TYPED_ROOM[i] - 1;
    q->lines[i].line_out = reinterpret_cast<uint8_t*>(q->typed_text) + TYPED_BASE[i] + kept;
}

// Types line i on until 2 bytes or a space are copied; 1 when the line is complete. The bytes
// come from the line's source in the loaded quote file (line_in); a source outside the
// win-quote spot (a state's stray bytes) completes the line with nothing more copied.
int type_some(QuoteState* q, int i) {
    static int logged;
    int32_t copied = 0;
    // Each pass either raises typed by one or marks the line complete, so repeated calls come to
    // an end; complete_lines relies on that.
    while (q->typed[i] < q->line_length[i] && copied < TYPE_STEP_BYTES) {
        if (!in_spot(q->lines[i].line_in)) {
            scene_log_once(&logged,
                           "win screen: a quote line's source lies outside the quote file; the line ends");
            // Marking the line complete, and not just stopping, keeps complete_lines from looping
            // for good on a source that will not become readable.
            q->typed[i] = q->line_length[i];
            break;
        }
        const char ch = char(*q->lines[i].line_in++);
        // typed goes on counting past the room, since it also measures progress against
        // line_length and drives what line_view shows; only the copy in typed_text is cut.
        if (q->typed[i] < TYPED_ROOM[i] - 1) q->typed_text[TYPED_BASE[i] + q->typed[i]] = ch;
        q->typed[i] = int16_t(q->typed[i] + 1);
        ++copied;
        // The space itself is copied and ends the step, so "ab cd" comes out as "ab", then " ",
        // then "cd".
        if (ch == ' ') break;
    }
    sync_out(q, i);
    return q->typed[i] >= q->line_length[i];
}

void complete_lines(QuoteState* q) {
    for (int i = 0; i < 2; ++i)
        while (!type_some(q, i)) {
        }
    q->done = 1;
}

} // namespace

void scene_quote_type(void) {
    QuoteState* q = scene_quote_state();
    if (scene_clock() < QUOTE_CLOCK) return;
    if (q->typing == 0) {
        memset(q->typed_text, 0, sizeof q->typed_text);
        q->typing = 1;
        q->typing_wait = 0;
        q->typed[0] = q->typed[1] = 0;
        q->line_length[0] = q->line_length[1] = 0;
        // Left uninitialised on purpose of game_lines, which clears it before its first check;
        // when it returns 0 both lines are null and get length 0.
        QuoteLines lines;
        game_lines(q, &lines); // none: no line is used
        keep_game_lines(q, lines);
        for (int i = 0; i < 2; ++i) {
            const int used = line_used(q, lines, i);
            if (used) q->line_length[i] = int16_t(lines.length[i]);
            q->lines[i].line_in = used ? reinterpret_cast<const uint8_t*>(lines.line[i]) : nullptr;
            sync_out(q, i);
        }
    }
    switch (q->typing) {
    case 1:
    case 2:
        // The press types out both lines within this call and sets done in the same frame, so
        // state 4 finds nothing left to do on later frames.
        if (flow_win_screen_pressed()) {
            q->typing = 4;
            complete_lines(q);
            break;
        }
        if (--q->typing_wait > 0) break;
        // The next step comes on the fourth call after this one, so typing runs at up to two bytes
        // every four frames: 20 bytes without a space take ten steps.
        q->typing_wait = TYPE_WAIT;
        if (type_some(q, q->typing - 1)) q->typing = uint8_t(q->typing + 1);
        break;
    case 3:
        q->done = 1;
        break;
    case 4:
        complete_lines(q);
        break;
    default:
        break;
    }
}

namespace {

// A cut of n bytes of a Shift-JIS text back to whole characters.
int32_t whole_characters(const char* text, int32_t n) {
    int32_t i = 0;
    while (i < n) {
        const uint8_t b = uint8_t(text[i]);
        // Bytes 0x81-0x9F and 0xE0-0xFC open a two-byte character. Cutting two such characters at
        // n = 3 gives 2: the second would end at 4, so it is left off whole.
        const int32_t w = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
        if (i + w > n) break;
        i += w;
    }
    return i;
}

// The area a line is lettered in: centred between left and right, its height spread between top
// and bottom.
struct Box {
    float left, right, top, bottom;
};

// Prints the first visible bytes of a line at the place the whole line would take. x and y do more
// than place it: in the lettered path they also pick the box and the line's index, so the numbers
// passed by scene_quote_print and the tests here must be changed together.
void print_line(const char* whole, int32_t whole_length, int32_t visible, int32_t x, int32_t y) {
    char shown[512];
    // Capped at 511 so that the closing zero still fits into shown.
    const int32_t n = visible < 511 ? visible : 511;
    memcpy(shown, whole, size_t(n));
    shown[n] = 0;
    if (!language_english && !(port_switches & SWITCH_QUOTE_LETTERING)) {
        text_set_scale(13.0f / float(GLYPH_SIDE));
        // Centres the line as if 40 bytes were the full width, 10 units a byte: 40 bytes start at
        // x, 30 bytes start 50 further right. The whole length is used, so the line stays put
        // while it is typed.
        text_draw_at(shown, float(x + 5 * (40 - whole_length)), float(y), 0.0f);
        return;
    }
    // 108 is the first speaker of a shared quote, 154 the second, and the remaining box serves a
    // single speaker at 122.
    const Box box = x == 108   ? Box{47.13f, 549.21f, 280.19f, 343.69f}
                    : x == 154 ? Box{98.23f, 601.3f, 356.58f, 420.6f}
                               : Box{57.05f, 582.95f, 342.7f, 421.08f};
    // 352 or 354 is the upper and 386 or 388 the lower of two lines in one box. The other heights,
    // 300, 372 and 380, belong to lines alone in their box, which also covers both halves of a
    // shared quote.
    const int32_t lines = y == 352 || y == 354 || y == 386 || y == 388 ? 2 : 1;
    const int32_t index = y == 386 || y == 388 ? 1 : 0;
    const int32_t font = language_english ? 1 : 2;
    const float height = text_lettering_height(font);
    float ys[2] = {0, 0};
    text_spread_lines(lines, box.top, box.bottom, height, 34.0f, ys);
    const GlyphCache* cache = text_glyph_cache();
    const TextColourRange colour{0, text_style_colour(cache ? cache->style : 0)};
    // The whole line is laid out while the visible text is its beginning, so that typing does
    // not move it.
    text_draw_message_line(whole, &colour, 1, n, (box.left + box.right) / 2.0f, ys[index], 0.0f,
                           language_english ? 466.0f : 0.0f, font);
}

// A character past the fighters or past the table gets mark 0, so the colour sums built from it
// still yield a style.
uint8_t mark_of(uint8_t c) {
    if (c >= FIGHTERS || game_table_size(game_table_character_marks()) <= c) return 0;
    return game_table_character_marks()[c];
}

// Line i's whole text, its length and its visible bytes.
void line_view(const QuoteState* q, int i, const char** text, int32_t* length, int32_t* visible) {
    const char* game = quote_text.buffer + 1024 + 512 * i;
    const int32_t game_length = q->line_length[i];
    if (!quote_text.switched_ready) {
        *text = game;
        *length = game_length;
        *visible = q->typed[i];
        return;
    }
    const char* other = quote_text.buffer + 512 * i;
    const int32_t other_length = int32_t(strnlen(other, 511));
    int32_t share = other_length;
    // The other language's text keeps pace with the typing of the game's line: with 20 of 40 bytes
    // typed, a text of 60 shows 30. Once done is set, or when the game's line is empty, it is
    // shown whole.
    if (!q->done && game_length > 0) share = int32_t(int64_t(q->typed[i]) * other_length / game_length);
    *text = other;
    *length = other_length;
    *visible = whole_characters(other, share);
}

} // namespace

// Draws whichever lines line_view yields, the game's or the switched ones, and changes no quote
// state. Colours go in pairs by mark c, 2c + 6 and 2c + 7, so mark 2 has 10 and 11; fighter 39 has
// exceptions to this.
void scene_quote_print(void) {
    const QuoteState* q = scene_quote_state();
    // While typing is 0 keep_game_lines has not run for this quote, and the buffer may still hold
    // an earlier one.
    if (scene_clock() < QUOTE_CLOCK || !q->entry || q->typing == 0) return;
    const FighterView* w = winner();
    const uint8_t a = current_character(w);
    const int32_t c = mark_of(a);
    const char* text;
    int32_t length, visible;
    if (q->quote_kind == 0) {
        const uint8_t m = next_member(w);
        text_set_colour(a == 39 && (m == 8 || m == 39) ? 11 : 2 * c + 6);
        line_view(q, 0, &text, &length, &visible);
        print_line(text, length, visible, 108, 300);
        int32_t second = 2 * mark_of(m) + 7;
        // When 39 speaks second the colour depends on the first speaker, who is the index into the
        // table; a first speaker past the table leaves the usual sum.
        if (m == 39 && a < FIGHTERS && game_table_size(game_table_fighter39_quote_styles()) > a)
            second = game_table_fighter39_quote_styles()[a];
        text_set_colour(second);
        line_view(q, 1, &text, &length, &visible);
        print_line(text, length, visible, 154, 380);
        return;
    }
    // The two languages may break the same quote into different numbers of lines, so the count
    // must come from the file whose text is shown.
    const int32_t lines = quote_text.switched_ready ? quote_text.switched_lines : q->line_count;
    text_set_colour(2 * c + 7);
    line_view(q, 0, &text, &length, &visible);
    if (lines != 2) {
        print_line(text, length, visible, 122, 372);
        return;
    }
    const int own = q->quote_kind == 2;
    // A plain quote's two lines sit two units lower than those of a quote against the opponent.
    print_line(text, length, visible, 122, own ? 354 : 352);
    text_set_colour(a == 39 ? 10 : 2 * c + 6);
    line_view(q, 1, &text, &length, &visible);
    print_line(text, length, visible, 122, own ? 388 : 386);
}

// Fetches the chosen quote in the language now in force when that differs from the one the game's
// file was loaded in. On success switched_ready turns line_view to the fetched text; typing goes
// on with the game's lines underneath.
void scene_quote_language_refresh(void) {
    if (quote_text.quote_character < 0) return;
    // Cleared before the checks, so that a switch back to the first language, or a file without
    // this quote, falls back to the game's own lines.
    quote_text.switched_ready = 0;
    if (language_english == quote_text.quote_language) return;
    if (language_english) {
        uint8_t teams[8];
        memcpy(teams, flow_fighter(0)->team, 4);
        memcpy(teams + 4, flow_fighter(1)->team, 4);
        lang_note_win_quote_fighters(teams, 8);
    }
    uint32_t size = 0;
    const uint8_t* file = lang_win_quote_file(language_english, &size);
    QuoteLines lines;
    if (!quote_lines(file, size, quote_text.quote_character, quote_text.quote_number, &lines) ||
        (lines.count != 1 && lines.count != 2))
        return;
    // Only the first half is cleared. The second half holds the game's lines, which are needed
    // again when the player switches back.
    memset(quote_text.buffer, 0, 1024);
    for (int i = 0; i < lines.count; ++i)
        if (lines.line[i]) memcpy(quote_text.buffer + 512 * i, lines.line[i], size_t(lines.length[i]));
    quote_text.switched_lines = lines.count;
    quote_text.switched_ready = 1;
}

void scene_quote_text_reset(void) {
    memset(&quote_text, 0, sizeof quote_text);
    // Zero is a valid character number, so the cleared struct needs -1 here to mean that no quote
    // is chosen.
    quote_text.quote_character = -1;
}

void scene_quote_state_loaded(void) {
    quote_text.switched_ready = 0;
    // QuoteText is the host's and no state carries it: which quote the loaded state shows and
    // its game lines for printing come again from the game memory (the quote's entry in the
    // loaded file, looked up among the winner's quotes).
    const QuoteState* q = scene_quote_state();
    const uint8_t* file = game_quote_file();
    const uint8_t a = current_character(winner());
    // Filled only if the character is in range. Otherwise number stays -1 and the function returns
    // before lines is read.
    QuoteLines lines;
    int32_t number = -1;
    if (a < FIGHTERS && game_lines(q, &lines))
        for (int32_t n = 0; n < QUOTES && number < 0; ++n)
            if (entry_offset(file, WIN_QUOTE_SPOT_BYTES, a, n) == int64_t(lines.entry)) number = n;
    if (number < 0) {
        quote_text.quote_character = -1;
        memset(quote_text.buffer + 1024, 0, 1024);
        return;
    }
    // Another quote than the one chosen here: the language its file was loaded in is not known,
    // so that the next switch fetches the quote in whichever language is then in force.
    if (quote_text.quote_character != a || quote_text.quote_number != number) quote_text.quote_language = -1;
    quote_text.quote_character = a;
    quote_text.quote_number = number;
    keep_game_lines(q, lines);
}

// ---- The parts.

namespace {

ObjectView* as_view(Object* o) {
    return view(o);
}

// Returns the row's address, or null when the row is past the given count or the table is shorter
// than expected. Callers then keep the value the object already had.
const uint8_t* row_of(const uint8_t* table, uint32_t rows, uint32_t row, uint32_t size) {
    static int logged;
    if (row >= rows || game_table_size(table) < uint64_t(row + 1) * size) {
        scene_log_once(&logged, "win screen: a row past its table; nothing read");
        return nullptr;
    }
    return table + size_t(row) * size;
}
int float_at(const uint8_t* table, uint32_t rows, uint32_t row, float* out) {
    const uint8_t* p = row_of(table, rows, row, 4);
    if (p) memcpy(out, p, 4);
    return p != nullptr;
}

// The part's number picks the track. If no value can be had the part stays where it was.
void key_place(Object* object) {
    ObjectView* o = as_view(object);
    float v[3];
    if (scene_key_track(object, game_table_win_place_track(), PLACE_TRACKS, o->number, 3, v)) {
        o->x = v[0];
        o->y = v[1];
        o->z = v[2];
    }
}
void key_turn(Object* object) {
    scene_key_turn_in(object, game_table_win_turn_track(), TURN_TRACKS);
}
// Scale keys come from the same table as the turn keys, so a change to that table touches both.
void key_scale(Object* object) {
    scene_key_scale_in(object, game_table_win_turn_track(), TURN_TRACKS);
}

// The model belongs to the picture, so the two must change together; setting picture alone would
// leave the old model in use.
void set_picture(ObjectView* o, uint32_t picture) {
    o->picture = uint16_t(picture);
    o->model = scene_picture_model(gmem_system_picture_refs(), int32_t(o->picture));
}

int start_part(Object* object) {
    return scene_key_part_start(object);
}
// At the end of the last segment of a list closed by a negative word: 1.
int past_keys(ObjectView* o) {
    // The timers being equal marks the end of the current segment, and the word after it decides:
    // negative ends the part, 0 holds it (held_keys), and otherwise the keys go on. An unreadable
    // word counts as neither.
    if (o->second_timer != o->timer) return 0;
    int16_t after;
    return scene_key_at(o->key_list, int32_t(o->key) + 1, &after) && after < 0;
}
// At the end of the last segment of a list closed by 0: 1.
int held_keys(ObjectView* o) {
    if (o->second_timer != o->timer) return 0;
    int16_t after;
    return scene_key_at(o->key_list, int32_t(o->key) + 1, &after) && after == 0;
}

typedef void (*PartStep)(Object* object);

void moving_start(Object* object) {
    if (!start_part(object)) return;
    key_place(object);
    key_turn(object);
}
void moving_run(Object* object) {
    ObjectView* o = as_view(object);
    // The segment has to be found before place and turn are taken from it; past_keys then judges
    // that same segment.
    scene_key_find(object, o->key_list);
    key_place(object);
    key_turn(object);
    // The object is only made inactive and stays allocated, unlike the title and scroll parts,
    // which free themselves at this point.
    if (past_keys(o)) o->active = 0;
}

// Each row of the table is an 8-byte pointer to a track. The pointer comes from data, so its first
// 12 bytes are tested for reading before three floats are copied.
int first_element(const uint8_t* table, uint32_t rows, uint32_t row, float out[3]) {
    const uint8_t* entry = row_of(table, rows, row, 8);
    if (!entry) return 0;
    const uint8_t* track;
    memcpy(&track, entry, sizeof track);
    if (!scene_key_readable(track, 12)) return 0;
    memcpy(out, track, 12);
    return 1;
}
void still_start(Object* object) {
    if (!start_part(object)) return;
    ObjectView* o = as_view(object);
    float v[3];
    if (first_element(game_table_win_place_track(), PLACE_TRACKS, o->number, v)) {
        o->x = v[0];
        o->y = v[1];
        o->z = v[2];
    }
    // Item 255 means no turn. For other items an unreadable row leaves the rotation as it was.
    if (o->item == NO_TURN_ROW)
        o->rotation[0] = o->rotation[1] = o->rotation[2] = 0.0f;
    else if (first_element(game_table_win_turn_track(), TURN_TRACKS, o->item, v))
        memcpy(o->rotation, v, sizeof v);
}
void still_run(Object* object) {
    ObjectView* o = as_view(object);
    scene_key_find(object, o->key_list);
}

// Waits for its timer, which make_parts sets to 88, then spawns once. It frees itself in the same
// call, so it needs no second step.
void back_pictures(Object* object) {
    if (scene_clock() < as_view(object)->timer) return;
    scene_spawn_back_pictures();
    obj_free(object);
}
void nothing(Object*) {}

// Bars with number 0 lie at x = 3 with a height from the table and end at clock 67; those with
// number 1 take x from the table and end at 65. Starts are staggered but the end is shared, so the
// last bar of side 0 has only the frames from 63 to 67.
void bar_start(Object* object) {
    ObjectView* o = as_view(object);
    if (scene_clock() < o->timer) return;
    const int32_t side = o->number ? 1 : 0;
    o->active = 1;
    // The part raises its own substate here because it does not go through start_part; without
    // this bar_run would not be reached.
    o->substate = uint8_t(o->substate + 1);
    set_picture(o, uint32_t(63 + side));
    float v = 0.0f;
    if (side == 0) {
        o->x = 3.0f;
        if (float_at(game_table_win_bar_heights(), BAR_ROWS, o->item, &v)) o->y = v;
        o->value = 67;
    } else {
        if (float_at(game_table_win_bar_places(), BAR_ROWS, o->item, &v)) o->x = v;
        o->y = -2.0f;
        o->value = 65;
    }
    o->z = -5.0f;
    o->scale[0] = o->scale[1] = o->scale[2] = 1.0f;
    o->second_timer = int16_t(o->value - o->timer); // the countdown of end - start frames
}
void bar_run(Object* object) {
    ObjectView* o = as_view(object);
    const int32_t frames = o->value - o->timer;
    // The clock test matters when a press in step_pose jumps the clock to 119: the bar goes at
    // once. The test of frames keeps the division below from meeting zero.
    if (--o->second_timer < 0 || scene_clock() >= o->value || frames <= 0) {
        obj_free(object);
        return;
    }
    // Side 0 shrinks in scale[1] and side 1 in scale[0], by an equal share a frame: a bar of 4
    // frames loses 0.25 each time.
    o->scale[o->number ? 0 : 1] -= 1.0f / float(frames);
}

// Decides which of the member parts 5 to 8 stay, from the team's size and the quote's kind. The
// choice is made here and not in make_parts because step_set_up makes the parts before it chooses
// the quote.
void member_start(Object* object) {
    ObjectView* o = as_view(object);
    if (scene_clock() < o->timer) return;
    const FighterView* w = winner();
    const int32_t part = o->kind;
    const int32_t kind = scene_quote_state()->quote_kind;
    int keep = 0;
    int32_t offset = 0, row = 0;
    if (w->team_size <= 1 || flow_game()->team_mode == 1) {
        keep = part == 5;
    } else if (kind == 1 || kind == 2) {
        // One speaker: a part 5 stays if its number is 2, and beside it comes part 6 for a team of
        // two or part 7 for a team of three. Those two shift to other pictures and to the next row
        // of places.
        if (part == 5) keep = o->number == 2;
        if (part == 6 && w->team_size == 2) keep = 1, offset = 2, row = 1;
        if (part == 7 && w->team_size == 3) keep = 1, offset = 3, row = 1;
    } else {
        // Two speakers: part 8 stays beside the kept member part.
        keep = !(part == 5 || (part == 7 && w->team_size == 2) || (part == 6 && w->team_size == 3));
    }
    if (!keep) {
        obj_free(object);
        return;
    }
    if (!start_part(object)) return;
    o = as_view(object);
    o->draw_flags |= 0x10;
    set_picture(o, uint32_t(o->figure_picture) + uint32_t(offset));
    // Changed only after start_part has succeeded. This step runs again each frame until then, and
    // an earlier change would add up.
    o->number = uint8_t(o->number + row);
    float place[3];
    const uint8_t* p = row_of(game_table_win_member_places(), MEMBER_PLACES, o->number, 12);
    if (p) {
        memcpy(place, p, 12);
        o->x = place[0];
        o->y = place[1];
        o->z = place[2];
    }
    key_scale(object);
}
void member_run(Object* object) {
    ObjectView* o = as_view(object);
    // Returning before the search keeps the part in its last segment, with its scale as it stands.
    if (held_keys(o)) return;
    scene_key_find(object, o->key_list);
    key_scale(object);
    if (past_keys(o)) obj_free(object);
}

void scroll_row_show(ObjectView* o) {
    const uint8_t* rows = game_table_win_scroll_rows();
    scene_scroll_row_show(reinterpret_cast<Object*>(o), rows, uint32_t(game_table_size(rows)));
}
void scroll_row_start(Object* object) {
    if (!start_part(object)) return;
    ObjectView* o = as_view(object);
    o->draw_flags |= 0x4000;
    o->stage = 0;
    scroll_row_show(o);
    key_place(object);
}
void scroll_row_run(Object* object) {
    ObjectView* o = as_view(object);
    scroll_row_show(o);
    scene_key_find(object, o->key_list);
    key_place(object);
    if (past_keys(o)) obj_free(object);
}

int players_in(void) {
    return flow_game()->players_in != 0;
}

void title_start(Object* object) {
    if (!players_in()) {
        obj_free(object);
        return;
    }
    ObjectView* o = as_view(object);
    if (scene_clock() < o->timer) return;
    // A shared quote moves the part to the next row of the place track. The timer is tested first
    // because this step repeats until the clock gets there, and the number would otherwise grow by
    // one a frame.
    if (scene_quote_state()->quote_kind == 0) o->number = uint8_t(o->number + 1);
    if (!start_part(object)) return;
    key_place(object);
}
void title_run(Object* object) {
    ObjectView* o = as_view(object);
    scene_key_find(object, o->key_list);
    key_place(object);
    if (past_keys(o)) obj_free(object);
}
void rank_title_run(Object* object) {
    ObjectView* o = as_view(object);
    if (flow_game()->rank_switch)
        set_picture(o, winner()->ranking_stat_1 < 2 ? uint32_t(o->figure_picture) + 1 : 69u);
    title_run(object);
}

void show_digit(ObjectView* o, int32_t d) {
    // A value outside 0 to 9 hides the digit, which is how digit_run blanks a place by passing -1.
    o->active = d >= 0 && d <= 9;
    // The digits lie side by side in one picture, 0.0546875 apart: digit 3 scrolls to 0.1640625.
    if (o->active) o->scroll_v = float(d) * 0.0546875f;
}
void digit_run(Object* object) {
    ObjectView* o = as_view(object);
    const FighterView* w = winner();
    if (flow_game()->rank_switch) {
        const int32_t v = w->ranking_stat_1;
        if (o->item > 2) {
            obj_free(object);
            return;
        }
        // Items 0, 1 and 2 are hundreds, tens and units. Leading zeros are hidden below: 7 shows
        // its units alone, while 105 keeps the zero in the middle.
        const int32_t d = o->item == 0 ? v / 100 % 10 : o->item == 1 ? v / 10 % 10 : v % 10;
        show_digit(o, d);
        if ((o->item == 0 && v < 100) || (o->item == 1 && v < 10)) o->active = 0;
    } else if (o->item == 0) {
        o->active = w->groove_points < 0;
        // Ten digit widths, the cell behind the 9. It is active only for negative points, whose
        // size alone is turned into digits in step_set_up.
        o->scroll_v = 0.546875f;
    } else if (o->item <= 7) {
        const uint8_t digit = gmem_announcer_state()[o->item - 1];
        show_digit(o, digit == 255 ? -1 : digit);
    }
    title_run(object);
}
void digit_start(Object* object) {
    title_start(object);
    ObjectView* o = as_view(object);
    if (o->substate) o->draw_flags |= 0x4000;
}

// Turns degrees into units of 65536 to the full turn, rounded by the added half: 90 degrees become
// 16384.
float sine_of(int32_t degrees) {
    const BinaryAngle angle = BinaryAngle(draw_float_to_int(float(degrees) * 65536.0f / 360.0f + 0.5f));
    return gmath_sin(angle);
}
float cosine_of(int32_t degrees) {
    const BinaryAngle angle = BinaryAngle(draw_float_to_int(float(degrees) * 65536.0f / 360.0f + 0.5f));
    return gmath_cos(angle);
}

void ribbon_start(Object* object) {
    ObjectView* o = as_view(object);
    if (!start_part(object)) return;
    o->draw_flags |= 0x4001;
    float z;
    if (float_at(game_table_win_ribbon_depths(), RIBBON_ROWS, o->number, &z)) o->z = z;
    // With the factor 16 in ribbon_run this gives a radius of 1/16 for the circle the texture
    // scroll moves on.
    o->speed[0] = o->speed[1] = 1.0f / 256.0f;
    o->value = 0;
    o->stage = 0;
    o->active = 0;
}
void ribbon_run(Object* object) {
    ObjectView* o = as_view(object);
    const int16_t t = scene_clock();
    if (t < RIBBON_CLOCK) {
        o->active = 0;
    } else if (o->stage < 17) {
        // For its first 17 frames from RIBBON_CLOCK the ribbon flickers, shown on about one frame
        // in four. Each of these frames takes a draw from matchobj_random, the same source the
        // quote choice uses.
        o->active = (matchobj_random() & 3) == 0;
        o->stage = uint8_t(o->stage + 1);
    } else {
        o->active = 1;
    }
    // The angle is in degrees: 512 is one full turn and 152 more, so the scroll jumps around its
    // circle from frame to frame.
    o->value += 512;
    o->scroll_u = 16.0f * o->speed[0] * sine_of(o->value);
    o->scroll_v = 16.0f * o->speed[1] * cosine_of(o->value);
}

void rising_start(Object* object) {
    ObjectView* o = as_view(object);
    if (!start_part(object)) return;
    o->draw_flags |= 0x1;
    o->z = -10.0f;
    o->value = 0;
}
void rising_run(Object* object) {
    ObjectView* o = as_view(object);
    o->value += 512;
    // The constant part makes the steady rise; the sine adds a sway of up to 0.5 either way.
    o->y += 0.1171875f + 16.0f * 0.03125f * sine_of(o->value);
}

void slide_start(Object* object) {
    ObjectView* o = as_view(object);
    if (!start_part(object)) return;
    float z;
    // Numbers 17 to 20 stand for rows 0 to 3. The subtraction is unsigned, so a smaller number
    // becomes a huge row that row_of refuses, and z stays as it was.
    if (float_at(game_table_win_slide_depths(), SLIDE_ROWS, uint32_t(o->number) - 17, &z)) o->z = z;
}
void slide_run(Object* object) {
    ObjectView* o = as_view(object);
    float d;
    if (float_at(game_table_win_slide_distances(), SLIDE_ROWS, uint32_t(o->number) - 17, &d))
        o->y += d / 480.0f;
}

void mark_start(Object* object) {
    moving_start(object);
}
void mark_run(Object* object) {
    ObjectView* o = as_view(object);
    moving_run(object);
    const int16_t t = scene_clock();
    if (t >= MARK_FADE_CLOCK) {
        o->draw_flags |= 0x400;
        if (t == MARK_FADE_CLOCK) o->colour[1] = o->colour[2] = o->colour[3] = 1.0f;
        if (t < MARK_FADE_CLOCK + MARK_FADE_FRAMES) {
            // Over the 30 frames from clock 59 to 88 the three values fall from 1 to about 0.9,
            // 0.3 and 0. colour[0] is left alone.
            o->colour[1] -= 0.0033333f;
            o->colour[2] -= 0.0233333f;
            o->colour[3] -= 0.0333333f;
        }
    }
}

struct PartRow {
    PartStep steps[2];
    uint8_t count;
};
// WinPartSteps: by part number, its steps (a start step, then a run step) and their count.
const PartRow WIN_PART_STEPS[WIN_PARTS] = {
    {{moving_start, moving_run}, 2},         // 0 moving
    {{still_start, still_run}, 2},           // 1 still
    {{back_pictures, nothing}, 1},           // 2 back pictures
    {{nothing, nothing}, 0},                 // 3
    {{bar_start, bar_run}, 2},               // 4 bar
    {{member_start, member_run}, 2},         // 5-8 members
    {{member_start, member_run}, 2},         //
    {{member_start, member_run}, 2},         //
    {{member_start, member_run}, 2},         //
    {{scroll_row_start, scroll_row_run}, 2}, // 9 scroll row
    {{title_start, title_run}, 2},           // 10 title
    {{title_start, rank_title_run}, 2},      // 11 title in rank switch
    {{digit_start, digit_run}, 2},           // 12 digit
    {{ribbon_start, ribbon_run}, 2},         // 13 ribbon
    {{rising_start, rising_run}, 2},         // 14 rising
    {{slide_start, slide_run}, 2},           // 15 slide
    {{mark_start, mark_run}, 2},             // 16 mark
    {{nothing, nothing}, 0},                 // 17
};

} // namespace

// Called for each win part: frees it or runs the step its substate points at. A start step moves
// substate on once the part has begun. When substate reaches the row's count nothing more is run,
// so the kinds with count 0 just stay in the list.
void scene_win_part(Object* object, uint32_t) {
    static int logged;
    ObjectView* o = as_view(object);
    const int16_t t = scene_clock();
    // Kinds below 13 are cleared away after clock 300, before the ribbons come in at 308; kinds
    // from 13 up stay until the objects are freed as a whole.
    if (t < 0 || (o->kind < 13 && t > PARTS_GONE_CLOCK)) {
        obj_free(object);
        return;
    }
    if (o->kind >= WIN_PARTS) {
        scene_log_once(&logged, "win screen: a part number past the part table; it does nothing");
        return;
    }
    const PartRow& row = WIN_PART_STEPS[o->kind];
    if (o->substate < row.count) row.steps[o->substate](object);
}

// ---- The screen's steps.

namespace {

int player_in_arcade(void) {
    const GameStateView* g = flow_game();
    return g->players_in && !g->versus_game;
}

Object* new_part(void) {
    Object* object = obj_alloc(nullptr, SCREEN_PART_LIST, LINK_END);
    if (!object) return nullptr;
    ObjectView* o = as_view(object);
    o->routine = WIN_PART_KIND;
    // Parts begin inactive; their start steps decide when they appear.
    o->active = 0;
    o->key = 0;
    return object;
}

// Builds the parts from entries of 8 bytes: picture in 0-1, number in 2, item in 3, key list in 4,
// kind in 5 and start clock in 6-7. Then come 16 bars and the part that spawns the back pictures.
// It stops quietly when the table ends or no object is to be had.
void make_parts(void) {
    const uint8_t* entries = game_table_win_entries();
    const uint8_t* lists = game_table_win_object_data();
    for (int32_t row = 0; row < WIN_ENTRIES; ++row) {
        if (game_table_size(entries) < uint64_t(row + 1) * 8) break;
        const uint8_t* e = entries + 8 * row;
        Object* object = new_part();
        if (!object) break;
        ObjectView* o = as_view(object);
        uint16_t picture;
        int16_t start;
        memcpy(&picture, e, 2);
        memcpy(&start, e + 6, 2);
        // Holds the low byte alone, to which member_start and rank_title_run add their offsets;
        // set_picture gets the full 16 bits.
        o->figure_picture = uint8_t(picture);
        set_picture(o, picture);
        o->number = e[2];
        o->item = e[3];
        const int16_t* keys = nullptr;
        // An entry whose list index lies past the table keeps a null key list.
        if (e[4] < KEY_LISTS && game_table_size(lists) >= uint64_t(e[4] + 1) * 8)
            memcpy(&keys, lists + 8 * e[4], 8);
        o->key_list = keys;
        o->kind = e[5];
        o->timer = o->versus_timer = start;
        o->draw_flags |= 0xF;
    }
    for (int32_t i = 0; i < WIN_BARS; ++i) {
        Object* object = new_part();
        if (!object) break;
        ObjectView* o = as_view(object);
        o->kind = 4;
        o->item = uint8_t(i & 7);
        o->number = uint8_t(i >> 3);
        o->draw_flags |= 0x11;
        // Eight bars a side, started three frames apart: i = 10 is bar 2 of side 1 and starts at
        // 40 + 6 = 46.
        o->timer = int16_t(3 * (i & 7) + (i < 8 ? 42 : 40));
    }
    if (Object* object = new_part()) {
        as_view(object)->kind = 2;
        as_view(object)->timer = 88;
    }
}

void step_set_up(void) {
    // The step repeats with nothing done until the files have arrived. What follows frees the old
    // objects and asks for new sets, so it must run once; phase[0] moves on further down.
    if (game_files_pending()) return;
    GameStateView* g = flow_game();
    scene_reset_palette_requests();
    scene_reset_graphics();
    obj_free_all();
    stage_reset_cameras(CAMERAS_ONLY);
    scene_set_background_colour(0);
    draw_set_scene_lights(0);
    draw_set_scene_fog(0);
    const int no_continue = !(g->continues_allowed && player_in_arcade());
    // Either the sets are already in memory and are put in place, or they are loaded. Both ways
    // see to the win-quote file, which scene_quote_choose reads at the end of this step.
    if (g->parts_kept) {
        game_move_win_quote_area();
        scene_place_set(8);
        scene_place_set(7);
        if (no_continue) {
            scene_place_set(22);
            gsnd_load_continue_bank();
        }
        if (player_in_arcade()) {
            game_queue_group(6);
            game_queue_group(0);
            game_queue_team_faces(1 << (1 - winner_side()));
        } else if (g->quick_continue_setting) {
            game_queue_group(6);
        }
    } else {
        scene_load_set(8);
        scene_place_set(7);
        if (no_continue) {
            scene_load_set(22);
            gsnd_load_continue_bank();
        }
        game_load_win_quotes();
    }
    g->phase[0] = 1;
    clock_set(0);
    flow_set_screen_word(QUOTE_WAIT_WORD, 0);
    g->draw_flag = 1;
    if (!g->players_in || g->versus_game) g->name_entry_held = 1;
    scene_start_fade(0, OPEN_FRAMES, FADE_PANELS_OPEN);
    make_parts();
    FighterView* w = winner();
    // The points' size (a state may hold the most negative word, whose negation overflows).
    const int64_t points = w->groove_points;
    ranking_digits(int32_t(points < 0 ? (-points > INT32_MAX ? INT32_MAX : -points) : points), 7);
    // True when exactly one side has a player: 1 and 2 stand for one side each, and the value also
    // tells below whose stages_cleared counts.
    const int32_t lone = g->players_in == 1 || g->players_in == 2;
    if (lone && g->play_mode == PLAY_ARCADE && flow_fighter(g->players_in == 1 ? 0 : 1)->stages_cleared == 4)
        gsnd_music_play(LONE_RUN_MUSIC);
    else
        gsnd_music_play(WIN_MUSIC_FIRST + matchobj_random() % 3);
    QuoteState* q = scene_quote_state();
    q->done = 0;
    // Makes scene_quote_type start afresh with its line pointers and counters; with an old value
    // it would go on with the previous quote.
    q->typing = 0;
    scene_quote_choose();
    text_glyph_cache_reset(0);
}

void step_pose(void) {
    GameStateView* g = flow_game();
    clock_set(scene_clock() + 1);
    if (scene_fade_frames_left() != 0) return;
    // A press sets the clock one short of QUOTE_CLOCK, so the next frame's count reaches it and
    // the quote begins. Presses during the opening fade are not looked at.
    if (flow_win_screen_pressed()) clock_set(QUOTE_CLOCK - 1);
    if (scene_clock() < QUOTE_CLOCK) return;
    g->phase[0] = 2;
    flow_set_screen_word(QUOTE_WAIT_WORD, QUOTE_FRAMES);
    if (player_in_arcade()) g->draw_flag = 0;
    if (!g->mini_boss_match) return;
    FighterView* human = flow_fighter(g->players_in == 1 ? 0 : 1);
    // Bit 0 of run_flags remembers that the announcement was made, so a later win in the same
    // state goes on to the quote as usual.
    if (human->run_flags & 1) return;
    human->run_flags = uint8_t(human->run_flags | 1);
    g->phase[0] = 5;
    g->draw_flag = 1;
    g->logic_paused = 0;
    reinterpret_cast<uint8_t*>(&g->logic_paused)[1] = 0;
}

void step_quote(void) {
    GameStateView* g = flow_game();
    const QuoteState* q = scene_quote_state();
    // Tested before scene_quote_type runs, so a press that completes the typing cannot also cut
    // the wait in that frame. The wait set to 4 here is below zero four frames later.
    if (q->done && flow_win_screen_pressed()) flow_set_screen_word(QUOTE_WAIT_WORD, QUOTE_END_WAIT);
    flow_set_screen_word(QUOTE_WAIT_WORD, flow_screen_word(QUOTE_WAIT_WORD) - 1);
    if (flow_screen_word(QUOTE_WAIT_WORD) < 0) {
        // With a player in, step 3 follows. Otherwise steps 3 and 4 are skipped and the mode bytes
        // are changed right here.
        if (g->players_in) {
            g->phase[0] = 3;
        } else {
            g->mode[3] = 0;
            g->phase[0] = 0;
            g->rank_kept_mark = 0;
            g->mode[2] = g->continues_allowed ? 3 : 5;
        }
    }
    scene_quote_type();
}

void step_after(void) {
    GameStateView* g = flow_game();
    // The clock resumes from 120, where it stood during the quote, so this step lasts up to 230
    // frames unless a press ends it.
    clock_set(scene_clock() + 1);
    if (scene_clock() == AFTER_MUSIC_CLOCK) gsnd_music_play(AFTER_MUSIC);
    if (flow_win_screen_pressed() || scene_clock() >= AFTER_LEAVE_CLOCK) {
        g->phase[0] = 4;
        g->phase[1] = 0;
        g->draw_flag = 1;
        return;
    }
    scene_quote_type();
}

// phase[1] takes it through three stages: start the closing fade, wait 40 frames, then clear up
// and hand over. The clearing waits so that the objects stay in place until the fade has run.
void step_leave(void) {
    GameStateView* g = flow_game();
    switch (g->phase[1]) {
    case 0:
        if (online_match && !online_set_over)
            scene_start_fade(FADE_WHITE, LEAVE_FADE_FRAMES, FADE_OUT);
        else
            scene_start_fade(0, 0, FADE_PANELS_CLOSE);
        flow_set_screen_word(LEAVE_WAIT_WORD, LEAVE_WAIT);
        g->phase[1] = 1;
        break;
    case 1:
        flow_set_screen_word(LEAVE_WAIT_WORD, flow_screen_word(LEAVE_WAIT_WORD) - 1);
        if (flow_screen_word(LEAVE_WAIT_WORD) < 0) g->phase[1] = 2;
        break;
    case 2: {
        FighterView* w = winner();
        // Puts the team back into its plain order, slot n at position n.
        w->team_order[0] = 0;
        w->team_order[1] = 1;
        w->team_order[2] = 2;
        obj_free_all();
        if (online_match) {
            flow_restart_for_side(online_reselect ? -1 : winner_side());
        } else {
            g->mode[3] = 0;
            g->phase[0] = 0;
        }
        g->phase[1] = 0;
        // Bytes 6 to 11 are the clock and the two waits. With the clock at 0, scene_quote_print,
        // which still runs after this step, draws nothing.
        memset(g->screen + 6, 0, 6);
        g->draw_flag = 1;
        gsnd_music_stop();
        break;
    }
    default:
        break;
    }
}

// Runs and queues its own lists, with the screen parts first and list 8 after the challenger
// screen, which is why scene_win_screen returns straight after it.
void step_announcement(void) {
    obj_run_list(SCREEN_PART_LIST);
    draw_queue_layer(1);
    *gmem_screen_request() = 0;
    flow_challenger_win_screen();
    obj_run_list(8);
    draw_queue_layer(11);
}

void step_event(void) {
    if (event_scene()) flow_game()->phase[0] = 4;
}

} // namespace

void scene_win_screen(void) {
    static int logged;
    GameStateView* g = flow_game();
    const uint8_t step = g->phase[0];
    if (step >= 1 && step <= 3) {
        // While the logic is paused, steps 1 to 3 do nothing at all: no count, no typing, and no
        // parts run or queued.
        if (g->logic_paused) return;
        if (!g->players_in || g->versus_game) {
            g->name_entry_held = 1;
            g->draw_flag = 1;
        } else {
            g->draw_flag = 0;
        }
    }
    switch (step) {
    case 0:
        step_set_up();
        return;
    case 1:
        step_pose();
        break;
    case 2:
        step_quote();
        break;
    case 3:
        step_after();
        break;
    case 4:
        step_leave();
        break;
    case 5:
        step_announcement();
        return;
    case 6:
        step_event();
        return;
    default:
        scene_log_once(&logged, "win screen: a screen step past the step table; it does nothing");
        return;
    }
    // Reached after steps 1 to 4 only. The step comes first so that print and parts work with this
    // frame's clock and typed text.
    scene_quote_print();
    obj_run_list(SCREEN_PART_LIST);
    draw_queue_layer(1);
}
