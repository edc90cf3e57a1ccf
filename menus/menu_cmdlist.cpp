// The command list: a fighter's row of the move tables (English in code page 932, Japanese in
// UTF-8) turned into pieces of text and notation symbols grouped into spans, one list kept
// until another fighter or language is asked for. Main thread; no allocation.
#include "menus/menu_cmdlist.h"

#include <windows.h>
#include <string.h>
#include <wchar.h>
#include <wctype.h>

#include "menus/menu_list.h"
#include "menus/menu_pages.h"
#include "ui/ui_letters.h"

// The move tables: 48 rows by fighter, each a list ended by an entry without a name. The
// fighters' rows are not written yet: every row is an empty list.
static const CommandListEntry NO_MOVES[1] = {{nullptr, nullptr, nullptr, 0}};
const CommandListEntry* const command_list_english[CMDLIST_FIGHTERS] = {
    NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES,
    NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES,
    NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES,
    NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES,
    NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES};
const CommandListEntry* const command_list_japanese[CMDLIST_FIGHTERS] = {
    NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES,
    NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES,
    NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES,
    NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES,
    NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES, NO_MOVES};

// Zeroed at start, so `built` is 0 and the first menu_cmdlist_build does the work.
// menu_cmdlist_append_span writes here directly instead of taking a list.
CommandList menu_cmdlist;
// Index 0 stands for English and 1 for Japanese; an entry that is set takes the place of the
// built-in table.
const CommandListEntry* const* menu_cmdlist_tables_for_tests[2] = {nullptr, nullptr};

namespace {

// Blank means a space, a comma or the ideographic comma. The ideographic space needs no test for
// decoded text, since decode turns it into a plain one.
bool blank_unit(wchar_t c) {
    return c == L' ' || c == L',' || c == 0x3001;
}

// Returns the number of UTF-16 units written, at most max, without a terminator; make_token adds
// that.
int decode(const uint8_t* bytes, int count, int japanese, wchar_t* out, int max) {
    if (count <= 0) return 0;
    // The call returns 0 when the output does not fit, not a shortened text, which is why a second
    // attempt follows.
    int n = MultiByteToWideChar(japanese ? CP_UTF8 : 932, 0, reinterpret_cast<const char*>(bytes), count, out,
                                max);
    if (n <= 0) {
        // Too long for the token: decode whole and keep what fits.
        wchar_t whole[1024];
        const int all = MultiByteToWideChar(japanese ? CP_UTF8 : 932, 0, reinterpret_cast<const char*>(bytes),
                                            count < 1024 ? count : 1024, whole, 1024);
        n = all < 0 ? 0 : all < max ? all : max;
        wmemcpy(out, whole, size_t(n));
    }
    for (int i = 0; i < n; i++) {
        // Full-width ASCII becomes plain ASCII, for instance 0xFF21 becomes 0x41, "A". Later tests
        // for slashes and brackets then work on both languages' decoded text.
        if (out[i] >= 0xFF01 && out[i] <= 0xFF5E) out[i] = wchar_t(out[i] - 0xFF01 + 0x21);
        if (out[i] == 0x3000) out[i] = L' ';
    }
    return n;
}

// Kinds: 0 is a notation symbol, 1 a plain run of bytes below 0x80, 2 decoded text, 3 a separator
// between alternatives. Text beyond CMDLIST_TOKEN_UNITS is cut, and the terminator at text[length]
// needs one unit more than that.
CommandToken make_token(int kind, const wchar_t* text, int length, int symbol = 0) {
    CommandToken t{};
    t.kind = kind;
    t.symbol = symbol;
    if (length > CMDLIST_TOKEN_UNITS) length = CMDLIST_TOKEN_UNITS;
    if (length > 0) wmemcpy(t.text, text, size_t(length));
    t.length = length;
    t.text[length] = 0;
    return t;
}

// Finds the last word, ignoring blanks after it: "Press hold, " gives start 6 and length 4. Text
// that is all blank gives length 0.
int last_word(const wchar_t* text, int length, int* start) {
    int end = length;
    while (end > 0 && blank_unit(text[end - 1]))
        end--;
    int s = end;
    while (s > 0 && !blank_unit(text[s - 1]))
        s--;
    *start = s;
    return end - s;
}

// Compares the whole word without regard to case, so "Holds" is not "hold".
bool word_is(const wchar_t* w, int n, const wchar_t* word) {
    const int k = int(wcslen(word));
    if (n != k) return false;
    for (int i = 0; i < n; i++)
        if (towlower(w[i]) != towlower(word[i])) return false;
    return true;
}

// Gives the half-open range without blanks at either end; for text that is all blank both ends are
// equal.
void trim(const wchar_t* text, int length, int* from, int* to) {
    int a = 0, b = length;
    while (a < b && blank_unit(text[a]))
        a++;
    while (b > a && blank_unit(text[b - 1]))
        b--;
    *from = a, *to = b;
}

} // namespace

// Returns 0 and changes nothing when the array is full or `at` is out of range. The token must not
// be a reference into the same array, because the memmove would shift it before it is copied.
int menu_cmdlist_insert_token(CommandToken* tokens, int* count, int at, const CommandToken& token) {
    if (*count >= CMDLIST_TOKENS || at < 0 || at > *count) return 0;
    memmove(&tokens[at + 1], &tokens[at], sizeof(CommandToken) * size_t(*count - at));
    tokens[at] = token;
    (*count)++;
    return 1;
}

// Appends to what `tokens` already holds, so the caller sets the count to 0 for a fresh start; a
// null text adds nothing. Text between two 0xFF bytes is decoded, other bytes from 0x80 up are
// symbols, and the rest are plain runs.
void menu_cmdlist_tokenize(const uint8_t* text, int japanese, CommandToken* tokens, int* count) {
    if (!text) return;
    for (int i = 0; text[i] && *count < CMDLIST_TOKENS;) {
        const uint8_t b = text[i];
        // Tested before the symbol range, which 0xFF would otherwise fall into.
        if (b == 0xFF) {
            int j = i + 1;
            while (text[j] && text[j] != 0xFF)
                j++;
            wchar_t units[CMDLIST_TOKEN_UNITS + 1];
            const int n = decode(text + i + 1, j - i - 1, japanese, units, CMDLIST_TOKEN_UNITS);
            if (n > 0) tokens[(*count)++] = make_token(2, units, n);
            // Steps past the closing 0xFF; if there is none, stops on the terminating zero so the
            // loop ends there.
            i = text[j] ? j + 1 : j;
        } else if (b >= 0x80) {
            const int nibble = b & 0x0F;
            // The low four bits choose: 11 becomes a word instead of a symbol, 0 to 10 a symbol,
            // and 12 to 15 produce nothing.
            if (nibble == 11) {
                const wchar_t* word = japanese ? L"\x30BF\x30E1" : L" Charge ";
                tokens[(*count)++] = make_token(2, word, int(wcslen(word)));
            } else if (nibble < 11) {
                // Clears bits 0x80 and 0x10, so 0x85 and 0x95 both give symbol 5.
                tokens[(*count)++] = make_token(0, L"", 0, b & 0x6F);
            }
            i++;
        } else {
            wchar_t units[CMDLIST_TOKEN_UNITS + 1];
            int n = 0;
            while (text[i] && text[i] < 0x80) {
                // A run too long for a token is still consumed to its end; the surplus is dropped
                // rather than starting another token.
                if (n < CMDLIST_TOKEN_UNITS) units[n++] = wchar_t(text[i]);
                i++;
            }
            tokens[(*count)++] = make_token(1, units, n);
        }
    }
}

// Returns where a closing verb phrase begins, or -1. "Jump, hold down" gives 6, the start of
// "hold", so a caller can cut the text there.
int menu_cmdlist_hold_split(const wchar_t* text, int length) {
    int start;
    int n = last_word(text, length, &start);
    if (n == 0) return -1;
    const wchar_t* w = text + start;
    auto word_before = [&](int at, int* before_start) { return last_word(text, at, before_start); };
    // A single L, M or H counts only after other text; alone at index 0 it falls through to -1.
    if (n == 1 && start > 0 && (towupper(w[0]) == L'L' || towupper(w[0]) == L'M' || towupper(w[0]) == L'H'))
        return start;
    if (word_is(w, n, L"down")) {
        int s2;
        const int n2 = word_before(start, &s2);
        // "down" counts only together with the "hold" before it; by itself it may be a direction
        // or plain prose.
        if (n2 && word_is(text + s2, n2, L"hold")) return s2;
        return -1;
    }
    if (word_is(w, n, L"hold") || word_is(w, n, L"charge")) return start;
    if (word_is(w, n, L"press")) {
        int s2;
        const int n2 = word_before(start, &s2);
        // An adverb in "ly" belongs to the phrase: "then rapidly press" is cut at 5, before
        // "rapidly", not at "press".
        if (n2 > 2 && towlower(text[s2 + n2 - 2]) == L'l' && towlower(text[s2 + n2 - 1]) == L'y') return s2;
        return start;
    }
    return -1;
}

// Tells whether the text is nothing but a hold instruction, first by an exact, case-sensitive word
// list and then, for English, by the phrase rules.
int menu_cmdlist_is_hold_word(const wchar_t* text, int length, int english) {
    int a, b;
    trim(text, length, &a, &b);
    static const wchar_t* const WORDS[] = {L"Charge", L"Press",  L"Hold",   L"L",      L"M",
                                           L"H",      L"\x5F31", L"\x4E2D", L"\x5F37", L"\x30BF\x30E1"};
    for (const wchar_t* w : WORDS)
        if (int(wcslen(w)) == b - a && !wcsncmp(text + a, w, size_t(b - a))) return 1;
    // The phrase must reach back to the first non-blank unit: "hold down" passes with a split at
    // 0, while "then hold" splits at 5 and fails.
    return english && b > a && menu_cmdlist_hold_split(text, length) >= 0 &&
           menu_cmdlist_hold_split(text, length) <= a;
}

// Guesses whether text between symbols belongs to the command or is a remark. Blank text counts as
// part of the command, so it does not end one.
int menu_cmdlist_is_command_text(const wchar_t* text, int length) {
    int a, b;
    trim(text, length, &a, &b);
    if (a == b) return 1;
    int paren = 0, wide_paren = 0;
    bool japanese = false;
    for (int i = a; i < b; i++) {
        const wchar_t c = text[i];
        if (c == L'"' || c == 0x201C || c == 0x201D || c == 0x300C || c == 0x300D || c == L'/') return 0;
        paren += c == L'(' ? 1 : c == L')' ? -1 : 0;
        wide_paren += c == 0xFF08 ? 1 : c == 0xFF09 ? -1 : 0;
        if (c > 0x2FFF) japanese = true;
    }
    // Opening and closing brackets must balance within the token; a remark that continues in
    // another token fails here.
    if (paren || wide_paren) return 0;
    const int n = b - a;
    if (japanese) {
        // Japanese has no spaces to count words by, so length decides: up to 7 units pass, and
        // longer text passes only if it begins with the word for "button".
        if (n > 7 && !(n >= 3 && !wcsncmp(text + a, L"\x30DC\x30BF\x30F3", 3))) return 0;
        if (n > 1 && (text[b - 1] == 0x5F8C || text[b - 1] == 0x3067)) return 0;
        return 1;
    }
    int words = 0;
    for (int i = a; i < b; i++)
        if (!blank_unit(text[i]) && (i == a || blank_unit(text[i - 1]))) words++;
    // Up to two words pass, and three or four if the first letter is small: "then press it"
    // passes, "Hits while standing" does not.
    return words <= 2 || (words <= 4 && iswlower(text[a]));
}

// Picks out short Japanese text ending in the character for "after" when a symbol still follows
// before `end`. menu_cmdlist_is_command_text refuses that ending, so without this exception the
// layout would cut the command in the middle.
int menu_cmdlist_is_after_suffix(const CommandToken* tokens, int at, int end) {
    const CommandToken& t = tokens[at];
    if (t.kind != 2) return 0;
    int a, b;
    trim(t.text, t.length, &a, &b);
    const int n = b - a;
    if (n < 2 || n > 7 || t.text[b - 1] != 0x5F8C) return 0;
    if (wcschr(t.text, L'(') || wcschr(t.text, L')')) return 0;
    bool japanese = false;
    for (int i = a; i < b; i++)
        if (t.text[i] > 0x2FFF) japanese = true;
    if (!japanese) return 0;
    for (int i = at + 1; i < end; i++)
        if (tokens[i].kind == 0) return 1;
    return 0;
}

// Tokenizes command and continuation into one array, then reworks it in a fixed order: join, split
// at slashes, separate verb phrases, tidy spaces. Tidying comes last because the earlier steps
// create new token borders.
void menu_cmdlist_tokenize_entry(const CommandListEntry* entry, int japanese, CommandToken* tokens,
                                 int* count) {
    *count = 0;
    menu_cmdlist_tokenize(reinterpret_cast<const uint8_t*>(entry->command), japanese, tokens, count);
    // The continuation's first token, if any, sits at this index, with the command's last token
    // just before it.
    const int first_continued = *count;
    menu_cmdlist_tokenize(reinterpret_cast<const uint8_t*>(entry->continuation), japanese, tokens, count);
    // The continuation joins the command.
    if (first_continued > 0 && *count > first_continued && tokens[first_continued].kind == 2) {
        CommandToken& c = tokens[first_continued];
        int s = 0;
        while (s < c.length && blank_unit(c.text[s]))
            s++;
        const wchar_t* w = c.text + s;
        const int rest = c.length - s;
        const bool japanese_or = rest >= 3 && !wcsncmp(w, L"\x307E\x305F\x306F", 3);
        // The "or" has to be a whole word, ended by a space or the end of the text, so "orb" is
        // not taken for it.
        const bool english_or = !japanese && rest >= 2 && towlower(w[0]) == L'o' && towlower(w[1]) == L'r' &&
                                (rest == 2 || w[2] == L' ');
        if (japanese_or || english_or) {
            // The separator goes in front and the word itself stays in the text. The insertion
            // moves the tokens, so `c` and `w` no longer refer to the continuation afterwards.
            menu_cmdlist_insert_token(tokens, count, first_continued, make_token(3, L"", 0));
        } else if (tokens[first_continued - 1].kind == 2 &&
                   !menu_cmdlist_is_hold_word(c.text, c.length, !japanese) &&
                   !(rest > 0 && (w[0] == L'(' || w[0] == L'['))) {
            CommandToken& before = tokens[first_continued - 1];
            // One space is added when neither side has one: "Close" and "range" become "Close
            // range".
            if (before.length > 0 && c.length > 0 && before.text[before.length - 1] != L' ' &&
                c.text[0] != L' ' && before.length < CMDLIST_TOKEN_UNITS)
                before.text[before.length++] = L' ';
            for (int i = 0; i < c.length && before.length < CMDLIST_TOKEN_UNITS; i++)
                before.text[before.length++] = c.text[i];
            before.text[before.length] = 0;
            memmove(&tokens[first_continued], &tokens[first_continued + 1],
                    sizeof(CommandToken) * size_t(*count - first_continued - 1));
            (*count)--;
        }
    }
    // Slashes.
    for (int i = 0; i < *count; i++) {
        CommandToken& t = tokens[i];
        if (t.kind != 2 || *count > 94) continue;
        const wchar_t* slash = wcschr(t.text, L'/');
        if (!slash) continue;
        const int at = int(slash - t.text);
        // The rest is copied before the token is cut, since both use the same text buffer. "A/B"
        // becomes "A", " / " and "B".
        const CommandToken after = make_token(2, t.text + at + 1, t.length - at - 1);
        t.length = at;
        t.text[at] = 0;
        menu_cmdlist_insert_token(tokens, count, i + 1, make_token(3, L" / ", 3));
        if (after.length > 0) menu_cmdlist_insert_token(tokens, count, i + 2, after);
        // With the loop's own step this lands on the text after the slash, so "A/B/C" is split a
        // second time.
        i += 1;
    }
    // English: a verb phrase before a symbol stands alone.
    if (!japanese)
        for (int i = 0; i + 1 < *count && *count < CMDLIST_TOKENS; i++) {
            CommandToken& t = tokens[i];
            if (t.kind != 2) continue;
            int next = i + 1;
            // A plain run of nothing but spaces may stand between the phrase and its symbol.
            if (tokens[next].kind == 1) {
                bool spaces = true;
                for (int k = 0; k < tokens[next].length; k++)
                    spaces = spaces && tokens[next].text[k] == L' ';
                if (spaces) next++;
            }
            if (next >= *count || tokens[next].kind != 0) continue;
            int length = t.length;
            while (length > 0 && t.text[length - 1] == L' ')
                length--;
            const int cut = menu_cmdlist_hold_split(t.text, length);
            // 0 means the phrase already stands alone and -1 that there is none; neither needs a
            // cut. "Close, hold " gives 7 and becomes "Close, " and "hold ", so the layout can
            // take the second part into the command.
            if (cut <= 0) continue;
            const CommandToken tail = make_token(2, t.text + cut, t.length - cut);
            t.length = cut;
            t.text[cut] = 0;
            menu_cmdlist_insert_token(tokens, count, i + 1, tail);
            i++;
        }
    // Tidying.
    for (int i = 0; i < *count; i++) {
        CommandToken& t = tokens[i];
        if (t.kind != 1 && t.kind != 2) continue;
        int o = 0;
        for (int k = 0; k < t.length; k++) {
            // Drops a space that is followed by a space or a comma, so "A  , B" becomes "A, B".
            // Writing in place works because `o` never passes `k`.
            if (t.text[k] == L' ' && k + 1 < t.length && (t.text[k + 1] == L' ' || t.text[k + 1] == L','))
                continue;
            t.text[o++] = t.text[k];
        }
        t.length = o;
        t.text[o] = 0;
        // The following plain run brings its own space, so those at the end of this text go; one
        // unit is always left.
        if (t.kind == 2 && i + 1 < *count && tokens[i + 1].kind == 1 && tokens[i + 1].length > 0 &&
            tokens[i + 1].text[0] == L' ') {
            while (t.length > 1 && t.text[t.length - 1] == L' ')
                t.length--;
            t.text[t.length] = 0;
        }
        // Text that starts with a letter or digit right after a symbol gets a space in front, if
        // the token has room, so that the two do not touch.
        if (t.kind == 2 && i > 0 && tokens[i - 1].kind == 0 && t.length > 0 && iswalnum(t.text[0]) &&
            t.length < CMDLIST_TOKEN_UNITS) {
            wmemmove(t.text + 1, t.text, size_t(t.length));
            t.text[0] = L' ';
            t.text[++t.length] = 0;
        }
    }
}

// Copies tokens start to end - 1 into the shared list as pieces. A symbol piece carries its
// number, a text piece -1 with an offset and length in the pool. The list's language has to be set
// beforehand, since it decides on the half-width folding.
void menu_cmdlist_append_span(CommandSpan* span, const CommandToken* tokens, int start, int end,
                              int trim_all) {
    CommandList& l = menu_cmdlist;
    auto blank = [](const CommandToken& t) {
        if (t.kind == 0) return false;
        for (int k = 0; k < t.length; k++)
            if (!blank_unit(t.text[k])) return false;
        return true;
    };
    // Blank tokens at both ends produce no pieces, so a range of nothing but blanks leaves the
    // span empty.
    while (start < end && blank(tokens[start]))
        start++;
    while (end > start && blank(tokens[end - 1]))
        end--;
    for (int i = start; i < end && l.piece_count < COMMAND_PIECES_MAX; i++) {
        const CommandToken& t = tokens[i];
        CommandPiece& p = l.pieces[l.piece_count];
        if (t.kind == 0) {
            p = CommandPiece{t.symbol, 0, 0};
        } else {
            int a = 0, b = t.length;
            // Only the outer edges are trimmed; blanks between tokens inside the range are kept as
            // spacing.
            if (i == start)
                while (a < b && blank_unit(t.text[a]))
                    a++;
            // Spaces at the end always go, but commas only with trim_all; the command is appended
            // without it and keeps a closing comma.
            if (i == end - 1)
                while (b > a && (t.text[b - 1] == L' ' || (trim_all && blank_unit(t.text[b - 1]))))
                    b--;
            const int n = b - a;
            // When the pool is full the piece is still recorded, with length 0, so nothing is
            // written past the end.
            if (l.pool_fill + n > COMMAND_POOL_UNITS) {
                p = CommandPiece{-1, l.pool_fill, 0};
            } else {
                wmemcpy(l.pool + l.pool_fill, t.text + a, size_t(n));
                if (l.language) ui_fold_halfwidth(l.pool + l.pool_fill, n);
                p = CommandPiece{-1, l.pool_fill, n};
                l.pool_fill += n;
            }
        }
        if (span->count == 0) span->first = l.piece_count;
        span->count++;
        l.piece_count++;
    }
}

// Sorts one move's tokens into note, command and bracket around the first symbol; the command
// grows outwards from there in both directions.
void menu_cmdlist_layout(const CommandToken* tokens, int start, int end, CommandMove* move) {
    int symbol = -1;
    for (int i = start; i < end && symbol < 0; i++)
        if (tokens[i].kind == 0) symbol = i;
    // Without a symbol there is no command to show, and the whole text becomes the note.
    if (symbol < 0) {
        menu_cmdlist_append_span(&move->note, tokens, start, end, 1);
        return;
    }
    const int english = !menu_cmdlist.language;
    // Goes back over plain runs and hold words, so "hold" directly before a symbol is part of the
    // command while "Close" before it is left to the note.
    int begin = symbol;
    while (begin > start &&
           (tokens[begin - 1].kind == 1 ||
            (tokens[begin - 1].kind == 2 &&
             menu_cmdlist_is_hold_word(tokens[begin - 1].text, tokens[begin - 1].length, english))))
        begin--;
    int stop = end, bracket = -1;
    for (int i = symbol + 1; i < end; i++) {
        const CommandToken& t = tokens[i];
        if (t.kind != 2) continue;
        int a, b;
        trim(t.text, t.length, &a, &b);
        // Text enclosed in square brackets, with at least one unit inside, ends the command and
        // gets a span of its own.
        if (b - a > 2 && t.text[a] == L'[' && t.text[b - 1] == L']') {
            stop = i, bracket = i;
            break;
        }
        // The first text that reads as a remark ends the command, even if more symbols follow it.
        if (!menu_cmdlist_is_command_text(t.text, t.length) &&
            !menu_cmdlist_is_after_suffix(tokens, i, end)) {
            stop = i;
            break;
        }
    }
    menu_cmdlist_append_span(&move->note, tokens, start, begin, 1);
    const int before = move->note.count;
    menu_cmdlist_append_span(&move->command, tokens, begin, stop, 0);
    int rest = stop;
    if (bracket >= 0) {
        menu_cmdlist_append_span(&move->bracket, tokens, bracket, bracket + 1, 1);
        rest = bracket + 1;
    }
    if (before > 0 && rest < end && menu_cmdlist.pool_fill < COMMAND_POOL_UNITS) {
        const CommandToken space = make_token(2, L" ", 1);
        // The joining space is one piece of its own between the two parts.
        CommandList& l = menu_cmdlist;
        if (l.piece_count < COMMAND_PIECES_MAX) {
            l.pool[l.pool_fill] = space.text[0];
            l.pieces[l.piece_count] = CommandPiece{-1, l.pool_fill++, 1};
            move->note.count++;
            l.piece_count++;
        }
    }
    menu_cmdlist_append_span(&move->note, tokens, rest, end, 1);
}

// Returns the one shared list, rebuilt only when fighter or language differs from the last call.
// The next rebuild overwrites it, so the pointer's contents last only until then. A fighter out of
// range is treated as 0.
const CommandList* menu_cmdlist_build(int fighter) {
    if (fighter < 0 || fighter >= CMDLIST_FIGHTERS) fighter = 0;
    const int japanese = menu_japanese();
    CommandList& l = menu_cmdlist;
    if (l.built && l.fighter == fighter && l.language == japanese) return &l;
    // Clears the counts, spans and pool fill in one go, and `built` with them; CommandList must
    // stay plain data for this.
    memset(&l, 0, sizeof l);
    l.fighter = fighter;
    l.language = japanese;
    const CommandListEntry* const* tables[2] = {command_list_english, command_list_japanese};
    const CommandListEntry* const* table =
        menu_cmdlist_tables_for_tests[japanese] ? menu_cmdlist_tables_for_tests[japanese] : tables[japanese];
    const CommandListEntry* entries = table[fighter];
    // One work array serves the name, the command and the label in turn; append_span has copied
    // each result into the list before the next use.
    static CommandToken tokens[CMDLIST_TOKENS];
    for (int e = 0; entries && entries[e].name && l.move_count < COMMAND_MOVES_MAX; e++) {
        const CommandListEntry& entry = entries[e];
        CommandMove& move = l.moves[l.move_count++];
        move.kind = int32_t(entry.kind);
        int count = 0;
        menu_cmdlist_tokenize(reinterpret_cast<const uint8_t*>(entry.name), japanese, tokens, &count);
        menu_cmdlist_append_span(&move.name, tokens, 0, count, 1);
        menu_cmdlist_tokenize_entry(&entry, japanese, tokens, &count);
        int split = -1;
        for (int i = 0; i < count; i++) {
            if (tokens[i].kind != 3) continue;
            bool before = false, after = false;
            for (int k = 0; k < i; k++)
                before = before || tokens[k].kind == 0;
            for (int k = i + 1; k < count; k++)
                after = after || tokens[k].kind == 0;
            // Only the first separator with a symbol on both sides divides the move into two
            // commands. A slash within a remark, with no symbol before it, does not.
            if (split < 0 && before && after) {
                split = i;
                continue;
            }
            // Any other separator turns back into ordinary text, and the empty one from an "or"
            // becomes a single space.
            tokens[i].kind = 2;
            if (tokens[i].length == 0) tokens[i] = make_token(2, L" ", 1);
        }
        menu_cmdlist_layout(tokens, 0, split < 0 ? count : split, &move);
        // The alternative is taken whole, without being sorted into note, command and bracket.
        if (split >= 0) menu_cmdlist_append_span(&move.alternative, tokens, split + 1, count, 1);
    }
    int count = 0;
    static const uint8_t MAX_EN[] = {0xFF, 'L', 'v', '3', 0x81, 0x95, 'M',  'A',
                                     'X',  ' ', 'o', 'n', 'l',  'y',  0xFF, 0};
    static const char MAX_JA[] = "\xFFLv3\xEF\xBC\x86MAX\xE5\xB0\x82\xE7\x94\xA8\xFF";
    // The label passes through the same steps as a move's name, after the moves, so it uses the
    // pieces and pool units they have left.
    menu_cmdlist_tokenize(japanese ? reinterpret_cast<const uint8_t*>(MAX_JA) : MAX_EN, japanese, tokens,
                          &count);
    menu_cmdlist_append_span(&l.max_label, tokens, 0, count, 1);
    // Set last, once moves and label are complete; from here on the same request returns early.
    l.built = 1;
    return &l;
}
