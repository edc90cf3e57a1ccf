// The patch notes: the server's sections cut out for the player, and their RTF for the window's
// rich-text control (headings, sub-headings, bullets and bold lead words).
#include "updater/upd.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

// The faces the RTF names: the first (titles), the second (the notes' text) and the Japanese.
wchar_t upd_faces[3][32] = {L"Bahnschrift SemiBold Condensed", L"Bahnschrift SemiBold Condensed",
                            L"Yu Gothic UI"};

// RTF_MAX is the size of the output buffer in bytes with its terminating zero. LINES_MAX counts
// lines that are not empty; those after it are left out.
enum : size_t { RTF_MAX = 0x61000, LINES_MAX = 2048 };

// Puts a trimmed copy in upd_run.notes, which is null afterwards if nothing but blanks was given
// or memory ran out. The earlier notes are freed before the copy, so text must not point into
// them.
static void keep_notes(const char* text, size_t n) {
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\r' || text[n - 1] == '\n'))
        n--;
    free(upd_run.notes);
    upd_run.notes = nullptr;
    if (n == 0) return;
    if (n > UPD_NOTES_MAX) n = UPD_NOTES_MAX;
    upd_run.notes = static_cast<char*>(malloc(n + 1));
    if (!upd_run.notes) return;
    memcpy(upd_run.notes, text, n);
    upd_run.notes[n] = 0;
}

// The notes text of the run's language from the server, or null.
static char* fetch_text(void) {
    // Leaves the connection open: upd_fetch_notes_for closes it itself, and in an update finish()
    // does. The caller frees the text.
    if (!upd_http_connect()) return nullptr;
    unsigned long status = 0;
    void* request = upd_http_get(upd_run.japanese ? "/update/notes?lang=ja" : "/update/notes", &status);
    char* text = nullptr;
    size_t length = 0;
    if (request && status == 200) text = upd_http_read_all(request, UPD_NOTES_MAX, &length);
    upd_http_done(request);
    return text;
}

// Keeps the section of one version, from its heading up to the next one. True needs both the
// heading found and a copy kept.
bool upd_fetch_notes_for(const char* version) {
    char* text = fetch_text();
    upd_http_close();
    if (!text) return false;
    char heading[UPD_VERSION_MAX + 8];
    snprintf(heading, sizeof heading, "## %s", version);
    const size_t n = strlen(heading);
    const char* found = nullptr;
    for (const char* p = strstr(text, heading); p; p = strstr(p + 1, heading)) {
        // The heading must be a whole line: looking for "## 1.2" must not stop at "## 1.2.1", nor
        // inside "### 1.2". Testing p == text first avoids reading before the text's start.
        const char after = p[n];
        if ((p == text || p[-1] == '\n') && (after == 0 || after == '\n' || after == '\r')) {
            found = p;
            break;
        }
    }
    if (found) {
        const char* next = strstr(found + n, "\n## ");
        keep_notes(found, next ? (size_t)(next + 1 - found) : strlen(found));
    }
    free(text);
    return found && upd_run.notes;
}

// Keeps what is new to the player: with sections 1.3, 1.2 and 1.1 in this order and a player on
// 1.1, the notes are 1.3 and 1.2. This relies on the newest section standing first. Without a
// known version, or when its heading is not found, just the first section is kept.
void upd_pick_notes(const char* text) {
    const char* start = text ? strstr(text, "## ") : nullptr;
    if (!start) return;
    const char* end = nullptr;
    if (upd_run.from[0]) {
        char heading[UPD_VERSION_MAX + 8];
        // The leading line feed keeps the first section from matching itself. A player already on
        // that version therefore gets this section and not an empty text.
        snprintf(heading, sizeof heading, "\n## %s", upd_run.from);
        const size_t n = strlen(heading);
        // The character after the heading is checked so that a search for 1.1 does not end at
        // 1.10.
        for (const char* p = strstr(start, heading); p && !end; p = strstr(p + 1, heading))
            if (p[n] == '\n' || p[n] == '\r' || p[n] == ' ') end = p + 1;
    }
    if (!end) {
        const char* next = strstr(start, "\n## ");
        end = next ? next + 1 : start + strlen(start);
    }
    keep_notes(start, (size_t)(end - start));
}

// When no text comes, upd_run.notes stays as it was.
void upd_fetch_notes(void) {
    char* text = fetch_text();
    if (text) upd_pick_notes(text);
    free(text);
}

// ---- RTF.

struct Rtf {
    char* out;
    size_t length;
};
// The one output that append() writes to. upd_notes_to_rtf allocates it, so upd_rtf_printf and
// upd_rtf_text work only between that and the hand-over at its end.
static Rtf g_rtf;

static void append(const char* piece, size_t n) {
    // A piece is dropped whole, so a control word is not cut in the middle. The >= keeps a byte
    // for the terminating zero.
    if (g_rtf.length + n >= RTF_MAX) return; // what does not fit is dropped
    memcpy(g_rtf.out + g_rtf.length, piece, n);
    g_rtf.length += n;
    g_rtf.out[g_rtf.length] = 0;
}

// Meant for control words, as nothing is escaped here; the notes' own text goes through
// upd_rtf_text. A piece is cut at 299 characters.
void upd_rtf_printf(const char* format, ...) {
    char piece[300];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the full text would have had, which can be more than piece
    // holds, so the length is limited below.
    const int n = vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    if (n > 0) append(piece, (size_t)n < sizeof piece ? (size_t)n : sizeof piece - 1);
}

void upd_rtf_text(const wchar_t* text, size_t length) {
    for (size_t i = 0; i < length; i++) {
        const wchar_t c = text[i];
        char piece[16];
        // These three characters are RTF's own syntax and need a backslash to appear as text.
        if (c == L'\\' || c == L'{' || c == L'}') {
            piece[0] = '\\';
            piece[1] = (char)c;
            append(piece, 2);
        } else if (c >= 32 && c <= 127) {
            piece[0] = (char)c;
            append(piece, 1);
        } else if (c == L'\t') {
            append(" ", 1);
        } else if (c >= 128) {
            const int n = snprintf(piece, sizeof piece, "\\u%d?", (int)(int16_t)(uint16_t)c);
            append(piece, (size_t)n);
        }
    }
}

static void rtf_wide(const wchar_t* text) {
    upd_rtf_text(text, wcslen(text));
}

// A UTF-8 text of the table in UTF-16 (at most capacity - 1 units).
static void wide_of(const char* text, wchar_t* out, size_t capacity) {
    // A text that does not fit or cannot be converted becomes empty.
    if (!MultiByteToWideChar(CP_UTF8, 0, text, -1, out, (int)capacity)) out[0] = 0;
    out[capacity - 1] = 0;
}

static bool is_colon(wchar_t c) {
    // The second is the full-width colon used in Japanese text.
    return c == L':' || c == L'\xFF1A';
}

static bool space_or_tab(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// A short line ending in a colon: a sub-heading (trimmed bounds in *from, *to).
static bool is_sub_heading(const wchar_t* line, size_t* from, size_t* to) {
    size_t a = 0, b = wcslen(line);
    while (a < b && space_or_tab(line[a]))
        a++;
    while (b > a && space_or_tab(line[b - 1]))
        b--;
    // Takes 2 to 40 characters with the colon counted, so a lone colon does not pass; a leading
    // '-' marks a bullet, even one that ends in a colon. The bounds still include the colon.
    if (b - a < 2 || b - a > 40 || line[a] == L'-' || !is_colon(line[b - 1])) return false;
    *from = a;
    *to = b;
    return true;
}

static bool is_heading(const wchar_t* line) {
    return wcslen(line) >= 3 && wcsncmp(line, L"## ", 3) == 0;
}

// Cuts the notes into lines, then writes each as a heading, sub-heading, bullet or plain
// paragraph. Returns an allocated text for the caller to free, or null without notes or memory.
char* upd_notes_to_rtf(void) {
    if (!upd_run.notes) return nullptr;
    const int units = MultiByteToWideChar(CP_UTF8, 0, upd_run.notes, -1, nullptr, 0);
    if (units <= 0) return nullptr;
    wchar_t* text = static_cast<wchar_t*>(malloc((size_t)units * sizeof(wchar_t)));
    // The entries point into text, so text has to live until the last line is written.
    wchar_t** lines = static_cast<wchar_t**>(malloc(LINES_MAX * sizeof(wchar_t*)));
    g_rtf.out = static_cast<char*>(malloc(RTF_MAX));
    g_rtf.length = 0;
    if (!text || !lines || !g_rtf.out) {
        free(text);
        free(lines);
        free(g_rtf.out);
        g_rtf.out = nullptr;
        return nullptr;
    }
    g_rtf.out[0] = 0;
    MultiByteToWideChar(CP_UTF8, 0, upd_run.notes, -1, text, units);
    size_t count = 0;
    // Cuts the lines in place by writing zeros over the line feeds and trailing blanks. Empty
    // lines are left out, as the paragraphs carry their own spacing. Leading blanks stay, because
    // the second bullet level is known by them.
    for (wchar_t* p = text; p && count < LINES_MAX;) {
        wchar_t* feed = wcschr(p, L'\n');
        if (feed) *feed = 0;
        size_t n = wcslen(p);
        while (n > 0 && (p[n - 1] == L'\r' || p[n - 1] == L' '))
            p[--n] = 0;
        if (n > 0) lines[count++] = p;
        p = feed ? feed + 1 : nullptr;
    }
    const bool ja = upd_run.japanese != 0;
    const int body_font = ja ? 2 : 0, title_font = ja ? 2 : 1, body_size = ja ? 20 : 23;
    upd_rtf_printf("{\\rtf1\\ansi\\deff0{\\fonttbl");
    // The order differs from upd_faces: \f0 is the text face, \f1 the title face and \f2 the
    // Japanese one, which is what body_font and title_font count on.
    const wchar_t* faces[3] = {upd_faces[1], upd_faces[0], upd_faces[2]};
    for (int f = 0; f < 3; f++) {
        upd_rtf_printf("{\\f%d\\fnil%s ", f, f == 2 ? "\\fcharset128" : "");
        rtf_wide(faces[f]);
        upd_rtf_printf(";}");
    }
    upd_rtf_printf("{\\f3\\fnil Segoe UI Symbol;}}");
    // The empty entry before the first colour is number 0, so \cf1 is the light grey of the text,
    // \cf2 the yellow of headings, \cf3 white for sub-headings and lead words, and \cf4 the darker
    // yellow of the bullet marks.
    upd_rtf_printf(
        "{\\colortbl;\\red222\\green222\\blue222;\\red255\\green206\\blue48;\\red255\\green255\\blue255;"
        "\\red214\\green166\\blue10;}");
    upd_rtf_printf("\\viewkind4\\uc1\\pard\\sa0\\sb%d\\f%d\\fs%d\\cf1", 180, body_font, body_size);
    bool first = true;
    for (size_t i = 0; i < count; i++) {
        const wchar_t* line = lines[i];
        size_t a = 0, b = 0;
        if (is_heading(line)) {
            wchar_t version[61];
            // wcsncpy adds no zero when the version has 60 characters or more, so the next line
            // sets one.
            wcsncpy(version, line + 3, 60);
            version[60] = 0;
            wchar_t format[64], heading[160];
            wide_of(upd_text("Changelist for version %s:"), format, 64);
            wchar_t* mark = wcsstr(format, L"%s");
            // The format is the table's: its one "%s" is put in place by hand.
            heading[0] = 0;
            if (mark) {
                *mark = 0;
                // Joins the part before the mark, the version and the part after it: version 1.2
                // gives "Changelist for version 1.2:", and the loop below takes the colon off.
                _snwprintf(heading, 160, L"%ls%ls%ls", format, version, mark + 2);
            } else {
                _snwprintf(heading, 160, L"%ls", format);
            }
            heading[159] = 0;
            size_t n = wcslen(heading);
            while (n > 0 && is_colon(heading[n - 1]))
                heading[--n] = 0;
            // Spacing is in twentieths of a point and font size in half points. The first
            // paragraph gets no space above, so the notes start at the top.
            upd_rtf_printf("\\pard\\sb%d\\sa%d\\f%d\\fs%d\\cf2\\b ", first ? 0 : 330, 60, title_font,
                           ja ? 30 : 36);
            rtf_wide(heading);
            upd_rtf_printf("\\b0\\par\n");
        } else if (is_sub_heading(line, &a, &b)) {
            size_t na = 0, nb = 0;
            const bool last = i + 1 >= count;
            // A sub-heading with nothing under it is left out: at the end, or right before another
            // heading or sub-heading. The continue also leaves first as it was, so a heading after
            // it can still be the first.
            if (last || is_heading(lines[i + 1]) || is_sub_heading(lines[i + 1], &na, &nb)) continue;
            upd_rtf_printf("\\pard\\sb%d\\sa%d\\f%d\\fs%d\\cf3\\b ", 210, 60, title_font, ja ? 23 : 27);
            // The 1 leaves out the closing colon.
            upd_rtf_text(line + a, b - a - 1);
            upd_rtf_printf("\\b0\\par\n");
        } else {
            const int level = wcsncmp(line, L"  - ", 4) == 0 ? 2 : (wcsncmp(line, L"- ", 2) == 0 ? 1 : 0);
            const wchar_t* rest = line + (level == 2 ? 4 : (level == 1 ? 2 : 0));
            while (space_or_tab(*rest))
                rest++;
            size_t n = wcslen(rest);
            while (n > 0 && (rest[n - 1] == L'\t' || rest[n - 1] == L'\n' || rest[n - 1] == L'\r' ||
                             rest[n - 1] == L' '))
                n--;
            if (level == 0) {
                upd_rtf_printf("\\pard\\li0\\fi0\\sb0\\sa%d\\f%d\\fs%d\\cf1 ", 60, body_font, body_size);
            } else {
                const int indent = level == 2 ? 720 : 360;
                // The negative first-line indent hangs the mark to the left of the text: level 1
                // puts it at 360 - 240 = 120 and the text at the tab stop 360, where wrapped lines
                // start too. Level 2 uses 480 and 720, with a hollow diamond for the filled one.
                upd_rtf_printf("\\pard\\li%d\\fi%d\\tx%d\\sb0\\sa%d{\\f3\\fs%d\\cf4 %s}\\tab ", indent, -240,
                               indent, 60, ja ? 15 : 18, level == 2 ? "\\u9671?" : "\\u9670?");
                upd_rtf_printf("\\f%d\\fs%d", body_font, body_size);
                size_t lead = 0;
                if (level == 1) {
                    // Looks for a short lead ending in a colon near the line's start: "Fix: x"
                    // gives a lead of 4, colon included. An ASCII colon needs a space after it, so
                    // 12:30 does not count. A full stop ends the search, as the colon would then
                    // belong to a later sentence.
                    for (size_t k = 1; k < 29 && k < n; k++) {
                        if (rest[k] == L'.' || rest[k] == L'\x3002') break;
                        if (rest[k] == L'\xFF1A' || (rest[k] == L':' && k + 1 < n && rest[k + 1] == L' ')) {
                            lead = k + 1;
                            break;
                        }
                    }
                }
                if (lead) {
                    upd_rtf_printf("{\\cf3\\b ");
                    upd_rtf_text(rest, lead);
                    upd_rtf_printf("}");
                    rest += lead;
                    n -= lead;
                }
                upd_rtf_printf("\\cf1 ");
            }
            upd_rtf_text(rest, n);
            upd_rtf_printf("\\par\n");
        }
        first = false;
    }
    upd_rtf_printf("}");
    free(text);
    free(lines);
    char* out = g_rtf.out;
    // The buffer now belongs to the caller, so the shared pointer is cleared.
    g_rtf.out = nullptr;
    return out;
}
