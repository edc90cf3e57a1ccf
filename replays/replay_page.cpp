// The REPLAYS page: the Recent and Saved lists of replay files (newest first, four rows at a
// time), the heads read as rows come into view, the shown results kept in shown.txt, the card
// and the delete card, copies among the saved and deletion (its drawing is replay_page_draw.cpp).
// The menu's input driver hands it the presses, runs its fades and reads one head ahead a
// refresh. Main thread.
#include "replays/replay_page.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "base/cfg.h"
#include "base/file.h"
#include "base/log.h"
#include "replays/replays_hooks.h"

// Lists replay files, lets one be picked, copied, marked or deleted, and hands the picked path to
// the caller, with this one object holding the page's state. A load gathers paths alone;
// replay_page_settle_view then fixes the selection and window and reads the heads of the rows in
// view, so it has to follow a load before rows are used. replay_page_input works on the selected
// entry and opens the cards. Entries live in one array that a load replaces and a dropped file
// shifts, so an entry pointer must not be kept across either.
ReplayPageState replay_page;

namespace {

enum : uint32_t {
    IN_UP = 0x1,
    IN_DOWN = 0x2,
    IN_LEFT = 0x4,
    IN_RIGHT = 0x8,
    IN_CONFIRM = 0x10,
    IN_BACK = 0x20,
    IN_RESULT = 0x40,
    IN_DELETE = 0x100,
    IN_SAVE = 0x200,
    // Two bits under one name: a press with either one set switches the list.
    IN_TAB = 0x400 | 0x2000,
    IN_SETTINGS = 0x1000,
    MENU_PAGE = 15, // the menu's REPLAYS page
    SOUND_MOVE = 144,
    SOUND_CONFIRM = 146,
    SOUND_BACK = 147,
};
const int FACES = 48;
const char EXTENSION[] = ".vexareplay";

char* g_shown;    // shown.txt as read for the current load, null when not read yet
// Kept apart from g_shown because a missing file leaves that null too; without this flag the file
// would be tried again for each head read.
int g_shown_read; // it was read (or found missing) since the load

void folder_of(int tab, char* out, size_t size) {
    snprintf(out, size, tab ? "%s\\replays\\saved" : "%s\\replays", port_settings.saves_folder);
}

void shown_path(char* out, size_t size) {
    snprintf(out, size, "%s\\replays\\shown.txt", port_settings.saves_folder);
}

const char* file_name_of(const char* path) {
    const char* slash = strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

// The whole of a small text file, NUL-terminated (null when missing or above 1 MB).
char* read_text(const char* path, size_t* n) {
    // Binary mode keeps CR and LF as they are on disk, so the byte count is exact and a rewrite
    // does not change line ends.
    FILE* f = fopen(path, "rb");
    if (!f) return nullptr;
    enum { MOST = 1 << 20 };
    char* text = static_cast<char*>(malloc(MOST + 1));
    // One byte more than the limit is asked for, so a file that is too large shows as got > MOST
    // instead of being silently cut. An accepted file has at most MOST bytes, which leaves room
    // for the NUL in the MOST + 1 buffer.
    const size_t got = text ? fread(text, 1, MOST + 1, f) : 0;
    fclose(f);
    if (!text || got > MOST) {
        free(text);
        return nullptr;
    }
    text[got] = 0;
    if (n) *n = got;
    return text;
}

void forget_shown(void) {
    free(g_shown);
    g_shown = nullptr;
    g_shown_read = 0;
}

// Each line of text (CR and LF end lines, at most 259 characters kept of one) to each.
template <typename Each> void each_line(const char* text, Each each) {
    // Null text gives no lines. After a line the whole run of CR and LF is skipped, so an empty
    // line reaches each only when the text starts with a line end; callers still have to test for
    // it.
    const char* p = text;
    while (p && *p) {
        const size_t n = strcspn(p, "\r\n");
        char line[REPLAY_PAGE_PATH_SIZE];
        const size_t kept = n < sizeof line - 1 ? n : sizeof line - 1;
        memcpy(line, p, kept);
        line[kept] = 0;
        each(line);
        p += n;
        while (*p == '\r' || *p == '\n')
            ++p;
    }
}

// Reads shown.txt on the first question after a load and answers from memory after that. The match
// is on the bare file name without regard to case, so a recent replay and its saved copy of the
// same name share one mark.
int listed_as_shown(const char* name) {
    if (!g_shown_read) {
        char path[MAX_PATH];
        shown_path(path, sizeof path);
        g_shown = read_text(path, nullptr);
        g_shown_read = 1;
    }
    int found = 0;
    each_line(g_shown, [&](const char* line) {
        if (line[0] && _stricmp(line, name) == 0) found = 1;
    });
    return found;
}

int exists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

ReplayPageState& page(void) {
    return replay_page;
}

int tab_now(void) {
    return page().list_kind ? 1 : 0;
}

// The English text goes through the translation hook, and the result is copied into the page
// state, cut to fit.
void show_message(const char* english) {
    ReplayPageState& p = page();
    snprintf(p.message, sizeof p.message, "%s", replays_hooks.menu_translate(english));
    p.notice = 1;
    p.notice_until = uint32_t(replays_hooks.menu_now_ms() + REPLAY_PAGE_MESSAGE_MS);
}

int compare_paths(const void* a, const void* b) {
    // Negated for descending order. No time is compared: with one folder per list the file name
    // decides, so newest first depends on names that sort by time.
    return -strcmp(static_cast<const ReplayListEntry*>(a)->path,
                   static_cast<const ReplayListEntry*>(b)->path);
}

// Null when the list is empty or the selection is out of range. The pointer goes into the entries
// array and is dead after a reload or once settling removes an entry.
ReplayListEntry* selected_entry(void) {
    ReplayPageState& p = page();
    const int s = p.selected[tab_now()];
    return s >= 0 && s < p.count ? &p.entries[s] : nullptr;
}

void reload(void) {
    replay_list_load(tab_now());
    replay_page_settle_view();
}

// Resets the cards, message and choice, but leaves list_kind, selected and first_visible alone, so
// the page comes back on the tab and row they hold. A nonzero transition makes replay_page_input
// ignore presses until it is cleared.
void open_with(int transition) {
    ReplayPageState& p = page();
    replays_hooks.menu_open(MENU_PAGE);
    *replays_hooks.menu_state_ctx_replays = 1;
    p.card_open = p.delete_card = 0;
    p.view_choice = p.delete_button = 0;
    p.message[0] = 0;
    p.notice = 0;
    p.busy = 0;
    p.chosen[0] = 0;
    p.transition = transition;
    p.transition_frames = 0;
    p.open = 1;
    // The count is taken before settling, so the log line may include files that are then dropped
    // for an unreadable head.
    const int n = replay_list_load(tab_now());
    replay_page_settle_view();
    log_line("replays page: %d %s replays", n, tab_now() ? "saved" : "recent");
}

} // namespace

// ---- The list.

void replay_page_free_list(void) {
    // Drops the cached shown.txt together with the entries, so the next load sees the file as it
    // is then. The selection is kept and has to be clamped again by settling.
    ReplayPageState& p = page();
    free(p.entries);
    p.entries = nullptr;
    p.count = p.capacity = 0;
    p.next_read = 0;
    forget_shown();
}

// Fills the entries with paths only and returns how many there are, 0 when nothing matches. Heads
// stay unread, and the saved and shown flags stay 0 until replay_list_read_heads gets to an entry.
int replay_list_load(int tab) {
    ReplayPageState& p = page();
    replay_page_free_list();
    p.list_kind = tab ? 1 : 0;
    char folder[MAX_PATH], pattern[MAX_PATH + 16];
    folder_of(tab, folder, sizeof folder);
    snprintf(pattern, sizeof pattern, "%s\\*%s", folder, EXTENSION);
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(pattern, &found);
    if (h == INVALID_HANDLE_VALUE) return 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (p.count >= REPLAY_LIST_MAX) break;
        if (p.count == p.capacity) {
            // Capacity grows 0, 32, 96, 224 and so on. If realloc fails the old block is still
            // valid, so the list simply ends with what it has.
            const int grown = p.capacity * 2 + 32;
            void* more = realloc(p.entries, sizeof(ReplayListEntry) * size_t(grown));
            if (!more) break;
            p.entries = static_cast<ReplayListEntry*>(more);
            p.capacity = grown;
        }
        ReplayListEntry& e = p.entries[p.count];
        memset(&e, 0, sizeof e);
        const int n = snprintf(e.path, sizeof e.path, "%s\\%s", folder, found.cFileName);
        // In a do-while, continue goes on to FindNextFileA, so the search moves forward; the count
        // has not been raised, and the next file reuses this slot.
        if (n <= 0 || size_t(n) >= sizeof e.path) continue; // a path too long to open again
        ++p.count;
    } while (FindNextFileA(h, &found));
    FindClose(h);
    if (p.count > 1) qsort(p.entries, size_t(p.count), sizeof(ReplayListEntry), compare_paths);
    p.next_read = 0;
    return p.count;
}

// Reads the heads still missing in rows first up to but not including end, and fills the shown and
// saved flags. A file whose head cannot be read leaves the list but stays on disk. Returns 1 if
// any entry was removed, which tells the caller that rows moved and the selection may need
// clamping.
int replay_list_read_heads(int tab, ReplayListEntry* entries, int32_t* count, int first, int end) {
    if (!entries || !count) return 0;
    int removed = 0;
    if (first < 0) first = 0;
    for (int i = first; i < end && i < *count;) {
        ReplayListEntry& e = entries[i];
        if (e.head_read) {
            ++i;
            continue;
        }
        if (!replay_check_setup_of_file(e.path, &e.head)) {
            memmove(&entries[i], &entries[i + 1], sizeof(ReplayListEntry) * size_t(*count - i - 1));
            --*count;
            // The end moves with the entries, so the pass stays on the files it was asked for.
            // With rows 0 to 4 and row 1 dropped, end becomes 3, and the file that slides into row
            // 3 is left for another call. The index stays, since the next file now sits at i.
            --end;
            removed = 1;
            continue;
        }
        e.head_read = 1;
        e.shown = listed_as_shown(file_name_of(e.path));
        if (tab) {
            e.saved = 1;
        } else {
            char saved[MAX_PATH + 32];
            snprintf(saved, sizeof saved, "%s\\replays\\saved\\%s", port_settings.saves_folder,
                     file_name_of(e.path));
            e.saved = exists(saved);
        }
        ++i;
    }
    return removed;
}

void replay_page_settle_view(void) {
    ReplayPageState& p = page();
    const int tab = tab_now();
    // A removal pulls new rows into view and may leave the selection past the end, so both are
    // worked out again until a pass removes nothing. A repeated round means at least one entry
    // went, so REPLAY_LIST_MAX rounds cover a full list.
    for (int rounds = 0; rounds < REPLAY_LIST_MAX; ++rounds) {
        int& s = p.selected[tab];
        int& first = p.first_visible[tab];
        // The order matters for an empty list: this gives -1, and the next line brings it back to
        // 0.
        if (s > p.count - 1) s = p.count - 1;
        if (s < 0) s = 0;
        if (first > s) first = s;
        // Scrolls just far enough to show the selection on the last row. With four rows, first 2
        // and selection 7, first becomes 4 and rows 4 to 7 show.
        if (s >= first + REPLAY_PAGE_ROWS) first = s - REPLAY_PAGE_ROWS + 1;
        // The last window start that leaves no blank rows: 6 for ten entries, 0 for four or fewer.
        const int lowest = p.count - REPLAY_PAGE_ROWS > 0 ? p.count - REPLAY_PAGE_ROWS : 0;
        if (first > lowest) first = lowest;
        if (first < 0) first = 0;
        if (!replay_list_read_heads(tab, p.entries, &p.count, first, first + REPLAY_PAGE_ROWS)) break;
    }
    if (p.next_read > p.count) p.next_read = p.count;
}

// ---- Saving, shown results, deleting.

int replay_save_copy(ReplayListEntry* entry) {
    if (!entry) return 2;
    if (entry->saved) return 1;
    char folder[MAX_PATH], target[MAX_PATH + 32];
    folder_of(1, folder, sizeof folder);
    // The result is ignored because the call also fails when the folder is already there; a folder
    // that is really missing shows up as a failed write below.
    CreateDirectoryA(folder, nullptr);
    snprintf(target, sizeof target, "%s\\%s", folder, file_name_of(entry->path));
    size_t n = 0;
    char* bytes = nullptr;
    {
        FILE* f = fopen(entry->path, "rb");
        if (f) {
            bytes = static_cast<char*>(malloc(REPLAY_FILE_MAX + 1));
            n = bytes ? fread(bytes, 1, REPLAY_FILE_MAX + 1, f) : 0;
            fclose(f);
        }
    }
    // The read asked for one byte above the limit, so a file over REPLAY_FILE_MAX is refused here
    // rather than saved cut short.
    const int ok = bytes && n <= REPLAY_FILE_MAX && file_write_whole_new(target, bytes, n);
    free(bytes);
    if (!ok) return 2;
    entry->saved = 1;
    return 0;
}

// Flips the entry's mark and brings shown.txt in line with it. The cached text is dropped first,
// since it would be out of date after the write; the next head read loads it again.
void replay_toggle_shown(ReplayListEntry* entry) {
    if (!entry) return;
    forget_shown();
    char path[MAX_PATH];
    shown_path(path, sizeof path);
    const char* name = file_name_of(entry->path);
    size_t n = 0;
    char* text = read_text(path, &n);
    if (!entry->shown) {
        // Appended: the old lines kept as they were, the name and a line end after them.
        const size_t add = strlen(name) + 1;
        // Room for the old text, the name with its line end, and one more line end in case the old
        // text lacks its last. Text "a" and name "b" give "a\nb\n", which is 1 + 2 + 1 bytes.
        char* out = static_cast<char*>(malloc(n + add + 1));
        if (out) {
            if (text) memcpy(out, text, n);
            size_t at = n;
            if (at && out[at - 1] != '\n' && out[at - 1] != '\r') out[at++] = '\n';
            memcpy(out + at, name, add - 1);
            at += add - 1;
            out[at++] = '\n';
            file_write_whole(path, out, at);
            free(out);
        }
    } else {
        // Rewritten without every line naming it, whatever its case, and without empty lines.
        char* out = static_cast<char*>(malloc(n + 2));
        size_t at = 0;
        if (out) {
            each_line(text, [&](const char* line) {
                if (!line[0] || _stricmp(line, name) == 0) return;
                const size_t k = strlen(line);
                memcpy(out + at, line, k);
                at += k;
                out[at++] = '\n';
            });
            file_write_whole(path, out, at);
            free(out);
        }
    }
    free(text);
    entry->shown = !entry->shown;
}

// Returns 1 when deleted, 0 on failure or a null path. Only this file goes: its name stays in
// shown.txt, and a copy in the other folder is untouched.
int replay_delete_file(const char* path) {
    return path && DeleteFileA(path) ? 1 : 0;
}

// ---- Texts.

void replay_format_date(const ReplayHead* head, int english, char* out, size_t size) {
    static const char* const MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A Windows file time: 100 ns units from 1601.
    const uint64_t units = head->played;
    const uint64_t from_1970 = 116444736000000000ull;
    // Comparing first keeps the unsigned subtraction from wrapping; a time at or before 1970
    // becomes 0. A value 864000000000 units past the base gives 86400 seconds, one day. The result
    // is then shown in local time.
    const __time64_t when = units > from_1970 ? __time64_t((units - from_1970) / 10000000ull) : 0;
    struct tm t = {};
    // A failed conversion leaves all fields zero, which prints as "Jan 0, 00:00" in English.
    if (_localtime64_s(&t, &when) != 0) memset(&t, 0, sizeof t);
    const int month = t.tm_mon >= 0 && t.tm_mon < 12 ? t.tm_mon : 0;
    if (english)
        snprintf(out, size, "%s %d, %02d:%02d", MONTHS[month], t.tm_mday, t.tm_hour, t.tm_min);
    else
        snprintf(out, size, "%d\xE6\x9C\x88%d\xE6\x97\xA5 %d:%02d", month + 1, t.tm_mday, t.tm_hour,
                 t.tm_min);
}

void replay_mode_text(const ReplayHead* head, int english, char* out, size_t size) {
    // The set kind wins over the online flag, which counts only when set is neither 1 nor 2. Set 2
    // with team_kind 1 gives "Ranked Play // 3 on 3" in English.
    const char* kind = head->set == 2   ? "Ranked Play"
                       : head->set == 1 ? "Room"
                       : head->online   ? "Online"
                                        : "Versus";
    static const char* const TEAMS[3] = {"Ratio Match", "3 on 3", "Single Match"};
    // Keeps a value from the file inside the table; anything out of range reads as the first
    // entry.
    const int team = head->team_kind >= 0 && head->team_kind <= 2 ? head->team_kind : 0;
    if (english)
        snprintf(out, size, "%s // %s", kind, TEAMS[team]);
    else
        snprintf(out, size, "%s / %s", replays_hooks.menu_translate(kind),
                 replays_hooks.menu_translate(TEAMS[team]));
}

// Leaves out empty unless set is 1 or 2 and the match number is above 0. With set_ft 2 and
// set_match 3 the English line is "First to 2, Match 3"; a set_ft of 0 or less takes the endless
// wording.
void replay_set_line(const ReplayHead* head, int english, char* out, size_t size) {
    // Written before any test, so size must be at least 1 and the caller gets a valid string on
    // the early return too.
    out[0] = 0;
    if ((head->set != 1 && head->set != 2) || head->set_match <= 0) return;
    if (head->set_ft > 0)
        snprintf(out, size,
                 english ? "First to %d, Match %d"
                         : "%d\xE6\x9C\xAC\xE5\x85\x88\xE5\x8F\x96 \xE7\xAC\xAC%d\xE8\xA9\xA6\xE5\x90\x88",
                 head->set_ft, head->set_match);
    else
        snprintf(out, size,
                 english ? "Endless, Match %d"
                         : "\xE3\x82\xA8\xE3\x83\xB3\xE3\x83\x89\xE3\x83\xAC\xE3\x82\xB9 "
                           "\xE7\xAC\xAC%d\xE8\xA9\xA6\xE5\x90\x88",
                 head->set_match);
}

// A side without a name becomes "1P" or "2P"; any nonzero side means the second player.
void replay_side_name(const ReplayHead* head, int side, char* out, size_t size) {
    const int s = side ? 1 : 0;
    if (head->players[s][0])
        snprintf(out, size, "%s", head->players[s]);
    else
        snprintf(out, size, "%dP", s + 1);
}

void replay_row_title(const ReplayListEntry* entry, int english, char* out, size_t size) {
    char a[32], b[32], date[48];
    replay_side_name(&entry->head, 0, a, sizeof a);
    replay_side_name(&entry->head, 1, b, sizeof b);
    replay_format_date(&entry->head, english, date, sizeof date);
    snprintf(out, size, "%s vs %s \xC2\xB7 %s", a, b, date);
}

// ---- Opening and closing.

void replay_page_open(void) {
    open_with(0);
}
void replay_page_open_plain(void) {
    // Taken before open_with and put back after it, so opening the page leaves the prompt setting
    // as it was.
    const int prompts = *replays_hooks.menu_state_pad_prompts;
    open_with(0);
    *replays_hooks.menu_state_pad_prompts = prompts;
}
void replay_page_open_faded(void) {
    open_with(1);
}

// Also drops a choice not yet taken, so replays_page_take_chosen has to be called before closing.
void replay_page_close(void) {
    ReplayPageState& p = page();
    p.open = 0;
    p.busy = 0;
    p.chosen[0] = 0;
    p.card_open = p.delete_card = 0;
    p.transition = 0;
    replay_page_free_list();
    // The menu's own open flag is cleared only while the menu still carries the replays context,
    // so a menu opened for something else is not shut from here.
    if (*replays_hooks.menu_state_ctx_replays) {
        *replays_hooks.menu_state_ctx_replays = 0;
        *replays_hooks.menu_state_open = 0;
    }
}

int replay_page_active(void) {
    // The menu closes the page at the end of its leaving fade (its context cleared): the page's
    // own flag alone would outlive it.
    return replays_hooks.menu_is_open() && *replays_hooks.menu_state_ctx_replays && page().open ? 1 : 0;
}

// Gives a choice out once, then null until the next one. The text is in a static buffer that the
// next choice taken overwrites. busy stays set, so presses remain ignored until the page is opened
// again or closed.
const char* replays_page_take_chosen(void) {
    static char chosen[REPLAY_PAGE_PATH_SIZE];
    ReplayPageState& p = page();
    if (!p.chosen[0]) return nullptr;
    snprintf(chosen, sizeof chosen, "%s", p.chosen);
    p.chosen[0] = 0;
    return chosen;
}

void replay_page_prefetch_pictures(void (*want)(const char* name)) {
    if (!want) return;
    want("DM04TEX_00");
    want("DM02ETEX_00");
    want("DM17TEX_00");
    for (int f = 0; f < FACES; ++f) {
        if (f == 13) continue;
        char name[16];
        // The number is in hexadecimal: 10 gives "PL0A_FAC_02" and 47 gives "PL2F_FAC_02". The
        // buffer is local to the loop, so want must copy a name it needs later.
        snprintf(name, sizeof name, "PL%02X_FAC_02", f);
        want(name);
    }
}

// ---- Input.

uint32_t replay_page_input(uint32_t presses) {
    ReplayPageState& p = page();
    if (!p.open || p.transition || p.busy) return 0;
    ReplayListEntry* e = selected_entry();
    if (p.delete_card) {
        if (presses & (IN_LEFT | IN_RIGHT)) {
            p.delete_button = !p.delete_button;
            replays_hooks.menu_play_sound(SOUND_MOVE);
        } else if ((presses & IN_CONFIRM) && p.delete_button == 0 && e) {
            const int deleted = replay_delete_file(e->path);
            // Must log before reload, which frees the array that e points into.
            log_line("replays page: %s %s", e->path, deleted ? "deleted" : "could not be deleted");
            p.delete_card = 0;
            p.card_open = 0;
            reload();
            if (!deleted) show_message("The replay could not be deleted.");
            replays_hooks.menu_play_sound(SOUND_CONFIRM);
        } else if (presses & (IN_CONFIRM | IN_BACK)) {
            p.delete_card = 0;
            replays_hooks.menu_play_sound(SOUND_BACK);
        }
        return 0;
    }
    if (p.card_open) {
        if (presses & (IN_UP | IN_DOWN)) {
            p.view_choice = !p.view_choice;
            replays_hooks.menu_play_sound(SOUND_MOVE);
        } else if (presses & IN_BACK) {
            p.card_open = 0;
            replays_hooks.menu_play_sound(SOUND_BACK);
        } else if ((presses & IN_CONFIRM) && e) {
            replays_hooks.menu_play_sound(SOUND_CONFIRM);
            // Choice 1 toggles the shown result and keeps the card open; choice 0 hands the path
            // over for watching and sets busy, which blocks further presses.
            if (p.view_choice) {
                replay_toggle_shown(e);
            } else {
                log_line("replays page: %s chosen to watch", e->path);
                snprintf(p.chosen, sizeof p.chosen, "%s", e->path);
                p.busy = 1;
            }
        }
        return 0;
    }
    if (presses & IN_SETTINGS) {
        replays_hooks.menu_play_sound(SOUND_CONFIRM);
        replays_hooks.menu_set_page(0, 0);
        return 0;
    }
    if (presses & IN_BACK) {
        // Leaving only starts a fade; the page stays open, and presses are ignored while
        // transition is nonzero.
        p.transition = 3;
        p.transition_frames = 0;
        replays_hooks.menu_play_sound(SOUND_BACK);
        return 0;
    }
    if (presses & IN_TAB) {
        // Flipped before reload, which picks the folder from it. Each tab has its own selection
        // and window start, so going back returns to the former row, clamped to the new count.
        p.list_kind = !p.list_kind;
        p.message[0] = 0;
        p.notice = 0;
        reload();
        replays_hooks.menu_play_sound(SOUND_MOVE);
        return 0;
    }
    if ((presses & (IN_UP | IN_DOWN)) && p.count > 1) {
        int& s = p.selected[tab_now()];
        // Wraps both ways. Adding count - 1 steps up without a negative remainder: of five rows,
        // up from 0 gives 4 % 5 = 4, and down from 4 gives 5 % 5 = 0.
        s = (s + ((presses & IN_UP) ? p.count - 1 : 1)) % p.count;
        replay_page_settle_view();
        replays_hooks.menu_play_sound(SOUND_MOVE);
        return 0;
    }
    if (!e) return 0;
    if (presses & IN_CONFIRM) {
        p.card_open = 1;
        p.view_choice = 0;
        replays_hooks.menu_play_sound(SOUND_CONFIRM);
    } else if (presses & IN_DELETE) {
        p.delete_card = 1;
        // Starts on the button that does not delete, so a second confirm press alone removes
        // nothing.
        p.delete_button = 1;
        replays_hooks.menu_play_sound(SOUND_CONFIRM);
    } else if (presses & IN_RESULT) {
        replay_toggle_shown(e);
        replays_hooks.menu_play_sound(SOUND_CONFIRM);
    } else if ((presses & IN_SAVE) && tab_now() == 0) {
        const int r = replay_save_copy(e);
        show_message(r == 0 ? "Saved." : r == 1 ? "Already saved." : "The replay could not be saved.");
        replays_hooks.menu_play_sound(r == 0 ? SOUND_CONFIRM : SOUND_BACK);
    }
    return 0;
}
