// The REPLAYS page: the Recent and Saved lists of replay files (newest first, four rows at a
// time), the heads read as rows come into view, the shown results kept in shown.txt, the card
// and the delete card, copies among the saved, deletion, and the page's drawing. The menu's
// input driver hands it the presses, runs its fades and reads one head ahead a refresh. Main
// thread.
#include "replays/replay_page.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "runtime/gmem.h"
#include "base/cfg.h"
#include "base/file.h"
#include "base/log.h"
#include "base/run_words.h"
#include "replays/replays_hooks.h"
#include "textures/tex_named.h"
#include "ui/ui_canvas.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"
#include "ui/ui_shapes.h"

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
    IN_TAB = 0x400 | 0x2000,
    IN_SETTINGS = 0x1000,
    MENU_PAGE = 15, // the menu's REPLAYS page
    SOUND_MOVE = 144,
    SOUND_CONFIRM = 146,
    SOUND_BACK = 147,
    YELLOW = 0xFFD200,
    GREY = 0xB9AE98,
    GREEN = 0x3FD877,
    RED = 0xFF6B5E,
    LIGHT = 0xF4ECDD,
    WHITE = 0xFFFFFF,
    DIM = 0x7F7564,
};
const int MISSING_LINES = 4, FACES = 48;
const double FADE_STEP = REPLAY_PAGE_FADE_STEP;
const char EXTENSION[] = ".vexareplay";
const double TRACK_TOP = 196, TRACK_BOTTOM = 914;

char* g_shown;        // shown.txt as read for the current load, null when not read yet
int g_shown_read;     // it was read (or found missing) since the load
int g_missing_logged; // missing pictures logged so far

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
    FILE* f = fopen(path, "rb");
    if (!f) return nullptr;
    enum { MOST = 1 << 20 };
    char* text = static_cast<char*>(malloc(MOST + 1));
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

void show_message(const char* english) {
    ReplayPageState& p = page();
    snprintf(p.message, sizeof p.message, "%s", replays_hooks.menu_translate(english));
    p.notice = 1;
    p.notice_until = uint32_t(replays_hooks.menu_now_ms() + REPLAY_PAGE_MESSAGE_MS);
}

int compare_paths(const void* a, const void* b) {
    return -strcmp(static_cast<const ReplayListEntry*>(a)->path,
                   static_cast<const ReplayListEntry*>(b)->path);
}

ReplayListEntry* selected_entry(void) {
    ReplayPageState& p = page();
    const int s = p.selected[tab_now()];
    return s >= 0 && s < p.count ? &p.entries[s] : nullptr;
}

void reload(void) {
    replay_list_load(tab_now());
    replay_page_settle_view();
}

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
    const int n = replay_list_load(tab_now());
    replay_page_settle_view();
    log_line("replays page: %d %s replays", n, tab_now() ? "saved" : "recent");
}

} // namespace

// ---- The list.

void replay_page_free_list(void) {
    ReplayPageState& p = page();
    free(p.entries);
    p.entries = nullptr;
    p.count = p.capacity = 0;
    p.next_read = 0;
    forget_shown();
}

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
            const int grown = p.capacity * 2 + 32;
            void* more = realloc(p.entries, sizeof(ReplayListEntry) * size_t(grown));
            if (!more) break;
            p.entries = static_cast<ReplayListEntry*>(more);
            p.capacity = grown;
        }
        ReplayListEntry& e = p.entries[p.count];
        memset(&e, 0, sizeof e);
        const int n = snprintf(e.path, sizeof e.path, "%s\\%s", folder, found.cFileName);
        if (n <= 0 || size_t(n) >= sizeof e.path) continue; // a path too long to open again
        ++p.count;
    } while (FindNextFileA(h, &found));
    FindClose(h);
    if (p.count > 1) qsort(p.entries, size_t(p.count), sizeof(ReplayListEntry), compare_paths);
    p.next_read = 0;
    return p.count;
}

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
    for (int rounds = 0; rounds < REPLAY_LIST_MAX; ++rounds) {
        int& s = p.selected[tab];
        int& first = p.first_visible[tab];
        if (s > p.count - 1) s = p.count - 1;
        if (s < 0) s = 0;
        if (first > s) first = s;
        if (s >= first + REPLAY_PAGE_ROWS) first = s - REPLAY_PAGE_ROWS + 1;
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
    const int ok = bytes && n <= REPLAY_FILE_MAX && file_write_whole_new(target, bytes, n);
    free(bytes);
    if (!ok) return 2;
    entry->saved = 1;
    return 0;
}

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
    const __time64_t when = units > from_1970 ? __time64_t((units - from_1970) / 10000000ull) : 0;
    struct tm t = {};
    if (_localtime64_s(&t, &when) != 0) memset(&t, 0, sizeof t);
    const int month = t.tm_mon >= 0 && t.tm_mon < 12 ? t.tm_mon : 0;
    if (english)
        snprintf(out, size, "%s %d, %02d:%02d", MONTHS[month], t.tm_mday, t.tm_hour, t.tm_min);
    else
        snprintf(out, size, "%d\xE6\x9C\x88%d\xE6\x97\xA5 %d:%02d", month + 1, t.tm_mday, t.tm_hour,
                 t.tm_min);
}

void replay_mode_text(const ReplayHead* head, int english, char* out, size_t size) {
    const char* kind = head->set == 2   ? "Ranked Play"
                       : head->set == 1 ? "Room"
                       : head->online   ? "Online"
                                        : "Versus";
    static const char* const TEAMS[3] = {"Ratio Match", "3 on 3", "Single Match"};
    const int team = head->team_kind >= 0 && head->team_kind <= 2 ? head->team_kind : 0;
    if (english)
        snprintf(out, size, "%s // %s", kind, TEAMS[team]);
    else
        snprintf(out, size, "%s / %s", replays_hooks.menu_translate(kind),
                 replays_hooks.menu_translate(TEAMS[team]));
}

void replay_set_line(const ReplayHead* head, int english, char* out, size_t size) {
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

int replay_page_thumb(int count, int first, double* top, double* bottom) {
    if (count <= REPLAY_PAGE_ROWS) return 0;
    if (first < 0) first = 0;
    if (first > count - REPLAY_PAGE_ROWS) first = count - REPLAY_PAGE_ROWS;
    const double span = TRACK_BOTTOM - TRACK_TOP;
    *top = TRACK_TOP + span * first / count;
    *bottom = TRACK_TOP + span * (first + REPLAY_PAGE_ROWS) / count;
    return 1;
}

void replay_delete_card_size(double title_width, double line_width, int has_line, double* width,
                             double* height) {
    double w = 520;
    if (title_width + 80 > w) w = title_width + 80;
    if (line_width + 60 > w) w = line_width + 60;
    *width = w;
    *height = has_line ? 184 : 152;
}

int replay_page_halvings(int32_t width, double size) {
    int k = 0;
    double w = width;
    while (k < 4 && w / 2 >= size) {
        w /= 2;
        ++k;
    }
    return k;
}

// ---- Opening and closing.

void replay_page_open(void) {
    open_with(0);
}
void replay_page_open_plain(void) {
    const int prompts = *replays_hooks.menu_state_pad_prompts;
    open_with(0);
    *replays_hooks.menu_state_pad_prompts = prompts;
}
void replay_page_open_faded(void) {
    open_with(1);
}

void replay_page_close(void) {
    ReplayPageState& p = page();
    p.open = 0;
    p.busy = 0;
    p.chosen[0] = 0;
    p.card_open = p.delete_card = 0;
    p.transition = 0;
    replay_page_free_list();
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
        p.transition = 3;
        p.transition_frames = 0;
        replays_hooks.menu_play_sound(SOUND_BACK);
        return 0;
    }
    if (presses & IN_TAB) {
        p.list_kind = !p.list_kind;
        p.message[0] = 0;
        p.notice = 0;
        reload();
        replays_hooks.menu_play_sound(SOUND_MOVE);
        return 0;
    }
    if ((presses & (IN_UP | IN_DOWN)) && p.count > 1) {
        int& s = p.selected[tab_now()];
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

// ---- Drawing.

namespace {

// A face: its picture made from the named picture, premultiplied and halved to its size; made
// again only when the halving count changes. A missing one is a plain square.
struct Face {
    char name[16];
    UiPicture picture;
    int halvings; // -1 not made
    int missing;
};
Face g_faces[FACES + 2];

UiPicture face_picture(const char* name, double size_px) {
    Face* slot = nullptr;
    for (Face& f : g_faces) {
        if (strcmp(f.name, name) == 0) {
            slot = &f;
            break;
        }
        if (!f.name[0] && !slot) slot = &f;
    }
    if (!slot) return 0;
    if (!slot->name[0]) {
        snprintf(slot->name, sizeof slot->name, "%s", name);
        slot->halvings = -1;
    }
    if (slot->missing) return 0;
    int32_t w = 0, h = 0;
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    uint32_t* pixels = tex_read_named_picture(name, &w, &h);
    const double read_ms = tex_named.last_ms;
    const int ahead = tex_named.last_from_read_ahead;
    if (!pixels || w <= 0 || h <= 0) {
        free(pixels);
        slot->missing = 1;
        if (g_missing_logged < MISSING_LINES) {
            ++g_missing_logged;
            log_line("replays page: %s is not in the pictures' pack", name);
        }
        return 0;
    }
    const int k = replay_page_halvings(w, size_px);
    if (slot->picture && slot->halvings == k) {
        free(pixels);
        return slot->picture;
    }
    ui_picture_premultiply_halve(reinterpret_cast<uint8_t*>(pixels), &w, &h, k, 0);
    const int first = !slot->picture;
    if (slot->picture) ui_picture_free(slot->picture);
    slot->picture = ui_picture_add(w, h, pixels);
    slot->halvings = k;
    free(pixels);
    QueryPerformanceCounter(&t1);
    if (first && slot->picture)
        log_line("replays page: %s made ready in the frame that first shows it: %.1f ms (%.1f of them %s)",
                 name, double(t1.QuadPart - t0.QuadPart) * 1000.0 / double(f.QuadPart), read_ms,
                 ahead ? "taking its pixels, decoded ahead"
                       : "reading its PNG from the pack and decoding it");
    return slot->picture;
}

void face(const UiCanvas* c, int fighter, double x, double y, double size) {
    char name[16];
    if (fighter == 13)
        snprintf(name, sizeof name, "DM17TEX_00");
    else
        snprintf(name, sizeof name, "PL%02X_FAC_02", fighter & 0xFF);
    const double px = size * c->scale;
    const UiPicture picture = fighter >= 0 && fighter < FACES ? face_picture(name, px) : 0;
    const double x0 = c->origin_x + x * c->scale, y0 = c->origin_y + y * c->scale;
    if (picture)
        ui_draw_picture(c->list, picture, x0, y0, x0 + px, y0 + px, 0xFFFFFFFF, 0);
    else
        ui_fill_rect(c->list, x0, y0, x0 + px, y0 + px, ui_rgba(0x3A3024, 255));
}

void rect(const UiCanvas* c, double x0, double y0, double x1, double y1, uint32_t colour, uint32_t alpha) {
    ui_fill_rect(c->list, c->origin_x + x0 * c->scale, c->origin_y + y0 * c->scale,
                 c->origin_x + x1 * c->scale, c->origin_y + y1 * c->scale, ui_rgba(colour, alpha));
}

void team(const UiCanvas* c, const ReplayHeadSide& side, double x, double y, int right) {
    for (int m = 0; m < 3; ++m) {
        const int member = side.order[m] >= 0 && side.order[m] < 4 ? side.order[m] : m;
        const int fighter = side.team[member];
        if (fighter < 0) continue;
        face(c, fighter, right ? x - 56.0 * (m + 1) : x + 56.0 * m, y, 48);
    }
}

void draw_row(const UiCanvas* c, const ReplayListEntry& e, double y, int selected, int english, int title) {
    ui_row_box(c, 58, y, 1324, 172, selected);
    if (selected) ui_gem(c, 70, y + 87, 10);
    char a[32], b[32], mode[80], set[64], date[48], second[160];
    replay_side_name(&e.head, 0, a, sizeof a);
    replay_side_name(&e.head, 1, b, sizeof b);
    ui_text(c, 40, 1, a, 93, y + 58, WHITE, 255, 0, 0, 0);
    ui_text(c, 40, 1, b, 1347, y + 58, WHITE, 255, 2, 0, 0);
    if (e.shown && (e.head.winner == 0 || e.head.winner == 1)) {
        const char* winner = english ? "WINNER" : "\xE5\x8B\x9D\xE8\x80\x85";
        const double w = ui_text_width(c, 40, 1, e.head.winner ? b : a, 0);
        if (e.head.winner == 0)
            ui_text(c, 16, 1, winner, 93 + w + 14, y + 50, YELLOW, 255, 0, 0, 0);
        else
            ui_text(c, 16, 1, winner, 1347 - w - 14, y + 50, YELLOW, 255, 2, 0, 0);
    }
    team(c, e.head.sides[0], 570 - 84, y + 64, 0);
    team(c, e.head.sides[1], 870 + 140, y + 64, 1);
    ui_text(c, 40, 1, "VS", 714, y + 84, YELLOW, 255, 1, 0, 0);
    replay_mode_text(&e.head, english, mode, sizeof mode);
    ui_text(c, 18, 0, mode, 93, y + 112, GREY, 255, 0, 0, 0);
    replay_set_line(&e.head, english, set, sizeof set);
    replay_format_date(&e.head, english, date, sizeof date);
    snprintf(second, sizeof second, "%s%s%s", set, set[0] ? (english ? " // " : " / ") : "", date);
    ui_text(c, 18, 0, second, 1347, y + 112, GREY, 255, 2, 0, 0);
    if (title && e.saved)
        ui_label_centred(c, 16, 1, replays_hooks.menu_translate("Saved"), 714, y + 30, GREEN, 255);
    if (!replay_same_rules(&e.head))
        ui_label_centred(c, 16, 1, replays_hooks.menu_translate("Different version"), 714, y + 30, RED, 255);
}

void draw_card(const UiCanvas* c, const ReplayListEntry& e, int choice, int english) {
    int matches = 0; // the set's matches a head lists: none in this build's heads
    const double h = 420 + (e.shown ? 44.0 * matches : 0);
    const double y = (1080 - h) / 2;
    ui_panel(c, 420, y, 600, h, 1);
    char a[32], b[32], mode[80], date[48], line[160];
    replay_side_name(&e.head, 0, a, sizeof a);
    replay_side_name(&e.head, 1, b, sizeof b);
    ui_text(c, 28, 1, a, 450, y + 60, WHITE, 255, 0, 0, 0);
    ui_text(c, 28, 1, b, 990, y + 60, WHITE, 255, 2, 0, 0);
    if (e.shown && (e.head.winner == 0 || e.head.winner == 1)) {
        const char* winner = english ? "WINNER" : "\xE5\x8B\x9D\xE8\x80\x85";
        const double w = ui_text_width(c, 28, 1, e.head.winner ? b : a, 0);
        if (e.head.winner == 0)
            ui_text(c, 16, 1, winner, 450 + w + 12, y + 56, YELLOW, 255, 0, 0, 0);
        else
            ui_text(c, 16, 1, winner, 990 - w - 12, y + 56, YELLOW, 255, 2, 0, 0);
    }
    ui_text(c, 32, 1, "VS", 720, y + 130, YELLOW, 255, 1, 0, 0);
    team(c, e.head.sides[0], 450, y + 160, 0);
    team(c, e.head.sides[1], 990, y + 160, 1);
    replay_mode_text(&e.head, english, mode, sizeof mode);
    replay_format_date(&e.head, english, date, sizeof date);
    snprintf(line, sizeof line, "%s \xC2\xB7 %s", mode, date);
    ui_text(c, 18, 0, line, 720, y + 250, GREY, 255, 1, 0, 0);
    const char* labels[2] = {replays_hooks.menu_translate("View Replay"),
                             replays_hooks.menu_translate(e.shown ? "Hide Result" : "Show Result")};
    for (int i = 0; i < 2; ++i) {
        const double by = y + h - 120 + 46.0 * i;
        if (choice == i) ui_button_box(c, 560, by - 20, 320, 40, 0);
        ui_text(c, 21, 1, labels[i], 720, by, choice == i ? WHITE : LIGHT, 255, 1, 0, 0);
    }
}

void draw_delete_card(const UiCanvas* c, const ReplayListEntry& e, int button, int english) {
    rect(c, 0, 0, 1440, 1080, 0x000000, 160);
    const char* title = replays_hooks.menu_translate("Delete this replay?");
    char line[160];
    replay_row_title(&e, english, line, sizeof line);
    double w = 0, h = 0;
    replay_delete_card_size(ui_text_width(c, 28, 1, title, 0.05), ui_text_width(c, 17, 0, line, 0),
                            line[0] != 0, &w, &h);
    const double x = 720 - w / 2, y = (1080 - h) / 2;
    ui_panel(c, x, y, w, h, 1);
    ui_text(c, 28, 1, title, 720, y + 44, YELLOW, 255, 1, 0, 0.05);
    if (line[0]) ui_text(c, 17, 0, line, 720, y + 82, GREY, 255, 1, 0, 0);
    const char* labels[2] = {replays_hooks.menu_translate("Delete"), replays_hooks.menu_translate("Keep")};
    const double bx[2] = {553, 737};
    for (int i = 0; i < 2; ++i) {
        const double by = y + h - 66;
        if (button == i) ui_button_box(c, bx[i], by, 150, 44, 0);
        const uint32_t colour = i == 0 ? RED : button == i ? WHITE : LIGHT;
        ui_text(c, 21, 1, labels[i], bx[i] + 75, by + 22, colour, 255, 1, 0, 0);
    }
}

} // namespace

void replay_page_draw(void) {
    ReplayPageState& p = page();
    int32_t w = 0, h = 0;
    w = replays_hooks.menu_draw_state_list->canvas_width;
    h = replays_hooks.menu_draw_state_list->canvas_height;
    if (w <= 0 || h <= 0) return;
    const int english = language_english ? 1 : 0;
    UiCanvas c;
    ui_canvas_begin(&c, replays_hooks.menu_draw_state_list, 0, 0, w, h, 1.0, english ? 0 : 1);
    const int t = p.transition;
    const double step =
        p.transition_frames > REPLAY_PAGE_FADE_STEP ? REPLAY_PAGE_FADE_STEP : p.transition_frames;
    const double fade = (t == 1 || t == 3)   ? step * 255 / FADE_STEP
                        : (t == 2 || t == 4) ? 255 - step * 255 / FADE_STEP
                                             : 0;
    if (t != 1 && t != 4) {
        ui_fill_rect(c.list, 0, 0, w, h, ui_rgba(0x000000, 170));
        ui_text(&c, 38, 1, english ? "REPLAYS" : "\xE3\x83\xAA\xE3\x83\x97\xE3\x83\xAC\xE3\x82\xA4", 40, 56,
                YELLOW, 255, 0, 0, 0);
        char count[32];
        if (english)
            snprintf(count, sizeof count, p.count == 1 ? "%d replay" : "%d replays", p.count);
        else
            snprintf(count, sizeof count, "%d\xE4\xBB\xB6", p.count);
        const double tw = ui_text_width(
            &c, 38, 1, english ? "REPLAYS" : "\xE3\x83\xAA\xE3\x83\x97\xE3\x83\xAC\xE3\x82\xA4", 0);
        ui_text(&c, 20, 0, count, 40 + tw + 16, 60, GREY, 255, 0, 0, 0);
        ui_panel(&c, 40, 106, 1360, 950, 0);
        const int tab = tab_now();
        const char* tabs[2] = {replays_hooks.menu_translate("Recent"), replays_hooks.menu_translate("Saved")};
        for (int i = 0; i < 2; ++i) {
            const double x = i ? 840 : 600;
            ui_label_centred(&c, 30, 1, tabs[i], x, 146, i == tab ? WHITE : GREY, 255);
            if (i == tab) ui_separator(&c, x - 60, x + 60, 168);
        }
        // The tab keys before and after the tabs.
        const double cap = 30 * c.scale;
        const double cap_w = replays_hooks.menu_draw_action_key(nullptr, 4, 0, 0, cap);
        replays_hooks.menu_draw_action_key(c.list, 4, c.origin_x + (600 - 90) * c.scale - cap_w,
                                           c.origin_y + 146 * c.scale, cap);
        replays_hooks.menu_draw_action_key(c.list, 5, c.origin_x + (840 + 90) * c.scale,
                                           c.origin_y + 146 * c.scale, cap);
        const int first = p.first_visible[tab];
        for (int r = 0; r < REPLAY_PAGE_ROWS && first + r < p.count; ++r) {
            const ReplayListEntry& e = p.entries[first + r];
            if (!e.head_read) continue;
            draw_row(&c, e, 196 + 182.0 * r, first + r == p.selected[tab], english, 0);
        }
        if (p.count == 0)
            ui_label_centred(&c, 24, 0,
                             replays_hooks.menu_translate(tab ? "No saved replays yet." : "No replays yet."),
                             720, 578, GREY, 255);
        double top = 0, bottom = 0;
        if (replay_page_thumb(p.count, first, &top, &bottom)) {
            rect(&c, 1388, TRACK_TOP, 1392, TRACK_BOTTOM, 0x3A3024, 255);
            rect(&c, 1388, top, 1392, bottom, YELLOW, 255);
        }
        const ReplayListEntry* e = selected_entry();
        // The key hints: each key's cap and its label, centred as a line.
        struct Hint {
            int action;
            const char* label;
        } hints[3];
        int n = 0;
        hints[n++] = {2, replays_hooks.menu_translate(e && e->shown ? "Hide Result" : "Show Result")};
        if (tab == 0) hints[n++] = {3, replays_hooks.menu_translate("Save")};
        hints[n++] = {8, replays_hooks.menu_translate("Delete")};
        const double key_h = 22 * c.scale, gap = 8, space = 28;
        double total = 0;
        for (int i = 0; i < n; ++i)
            total += replays_hooks.menu_draw_action_key(nullptr, hints[i].action, 0, 0, key_h) / c.scale +
                     gap + ui_text_width(&c, 18, 0, hints[i].label, 0) + (i + 1 < n ? space : 0);
        double x = 720 - total / 2;
        for (int i = 0; i < n; ++i) {
            x += replays_hooks.menu_draw_action_key(c.list, hints[i].action, c.origin_x + x * c.scale,
                                                    c.origin_y + 1029 * c.scale, key_h) /
                     c.scale +
                 gap;
            x += ui_text(&c, 18, 0, hints[i].label, x, 1029 + 6, GREY, 255, 0, 0, 0) + space;
        }
        if (p.notice && p.message[0]) {
            if (uint32_t(replays_hooks.menu_now_ms()) >= p.notice_until)
                p.notice = 0;
            else
                ui_label_centred(&c, 18, 0, p.message, 720, 984, YELLOW, 255);
        }
        if (p.card_open && e) draw_card(&c, *e, p.view_choice, english);
        if (p.delete_card && e) draw_delete_card(&c, *e, p.delete_button, english);
    }
    if (fade > 0) ui_fill_rect(c.list, 0, 0, w, h, ui_rgba(0xFFFFFF, uint32_t(fade)));
}
