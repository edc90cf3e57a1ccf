// The save-state slots: their file names, the two-line side file written beside each state to
// describe it, and the description the slot page shows. Main thread.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "draw/text.h"
#include "menus/menu.h"
#include "menus/menu_game.h"
#include "menus/menu_pages.h"
#include "menus/menu_state.h"
#include "menus/menu_translate.h"
#include "records_views.h"
#include "base/cfg.h"
#include "base/file.h"

// Turns a slot number into file paths under the saves folder, and turns the files found there into
// the lines the slot page shows. The writer records the local time and eight numbers of the
// running game as text; the describing code parses them back in the same order and words them in
// the current language. The page asks through a cache held in one static structure, which rereads
// the slots together once it is marked invalid. Writing a side file marks it invalid first, so the
// next request goes to the disk.
enum { SIDE_FILE_MAX = 1024 }; // a side file is two short lines: more is not read

// Returns 1 with the path in buffer, or 0 with an empty string there. Slot 0 is the quick state:
// with ".txt" it gives states\quick.txt, while slot 3 gives states\slot3.txt.
int menu_state_path(int slot, const char* extension, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (slot < 0 || slot >= MENU_STATE_SLOTS) return 0;
    const char* saves = port_settings.saves_folder;
    const char* ext = extension ? extension : "";
    int n = slot == 0 ? snprintf(buffer, (size_t)size, "%s\\states\\quick%s", saves, ext)
                      : snprintf(buffer, (size_t)size, "%s\\states\\slot%d%s", saves, slot, ext);
    // snprintf returns the length it wanted without the terminator, so n equal to size already
    // means a cut path. It is refused, since a shortened name could point at another file.
    if (n < 0 || n >= size) {
        buffer[0] = 0;
        return 0;
    }
    return 1;
}

int menu_state_slot(void) {
    return menu_state.state_slot;
}

// The slots' descriptions as the slot page last read them: each slot's two files are read
// again only when the page is entered, the states folder changed (checked at most once a
// second), this program saved a state, or the language changed; reading them on every drawing
// of the page cost more than the page itself.
struct SeenSlots {
    // Zero at start because the object is static, so the first request reads the slots.
    int valid;
    int japanese;
    uint64_t checked_ms;
    DWORD folder_attributes;
    FILETIME folder_written;
    int present[MENU_STATE_SLOTS];
    char text[MENU_STATE_SLOTS][MENU_VALUE_SIZE];
    char help[MENU_STATE_SLOTS][MENU_SLOT_HELP_SIZE];
};
static SeenSlots g_seen;

void menu_state_forget_slots(void) {
    g_seen.valid = 0;
}

void menu_state_write_note(int slot) {
    // Comes before the early returns, so the slots are read again even when no side file gets
    // written.
    menu_state_forget_slots();
    char path[MAX_PATH];
    const uint8_t* game = menu_game_state();
    if (!game || !menu_state_path(slot, ".txt", path, sizeof path)) return;
    const GameStateView* g = reinterpret_cast<const GameStateView*>(game);
    const uint8_t* one = menu_game_fighter(0);
    const uint8_t* two = menu_game_fighter(1);
    // Read as signed: a byte of 255 becomes -1, the number also written for an absent fighter, and
    // menu_fighter_name shows that as "?".
    const int f1 = one ? (int8_t) reinterpret_cast<const FighterView*>(one)->character : -1;
    const int f2 = two ? (int8_t) reinterpret_cast<const FighterView*>(two)->character : -1;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[128];
    // describe() takes these eight numbers by position, and menu_state_describe finds them by the
    // first newline, so both formats must change together.
    const int n = snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d\n%d %d %d %d %d %d %d %d\n",
                           now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, g->mode[0], g->play_mode,
                           g->mode[2], g->mode[3], (int8_t)g->stage, (int8_t)g->round, f1, f2);
    // Written whole through a new file and a move: a failed write leaves the old side file.
    if (n > 0 && n < (int)sizeof text) file_write_whole(path, text, (size_t)n);
}

// The caller's buffer must hold 17 bytes. It gets "?" first, which stays when the number is out of
// range, the table is not there or the name is blank.
void menu_fighter_name(int fighter, char* out) {
    snprintf(out, 17, "?");
    if (fighter < 0 || fighter > 47) return;
    const uint8_t* names = menu_game_place(gmem_name_table);
    if (!names) return;
    char name[17] = "";
    // Table entries are 8 bytes apart, so fighter 5 starts at byte 40.
    text_decode_name(names + 8 * fighter, name);
    name[16] = 0;
    size_t n = strlen(name);
    while (n > 0 && name[n - 1] == ' ')
        name[--n] = 0;
    if (n > 0) snprintf(out, 17, "%s", name);
}

namespace {

// The whole side file (at most SIDE_FILE_MAX bytes), or 0 when it cannot be read.
int read_side_file(int slot, char* text, int size) {
    char path[MAX_PATH];
    text[0] = 0;
    if (!menu_state_path(slot, ".txt", path, sizeof path)) return 0;
    FILE* f = fopen(path, "rb");
    if (!f) return 0;
    // One byte is held back for the terminator. An empty file still returns 1, and its empty text
    // then fails the caller's parsing.
    const size_t n = fread(text, 1, (size_t)size - 1, f);
    fclose(f);
    text[n] = 0;
    return 1;
}

void file_date(const char* state_path, char* out, int size) {
    out[0] = 0;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(state_path, GetFileExInfoStandard, &data)) return;
    FILETIME local;
    SYSTEMTIME t;
    // Local time, to agree with the GetLocalTime stamp in the side file; on failure the date stays
    // empty.
    if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &t)) return;
    snprintf(out, (size_t)size, "%d/%d %02d:%02d", t.wMonth, t.wDay, t.wHour, t.wMinute);
}

// Indexed by the second saved number. The English text is the key given to menu_translate, and the
// length must agree with the bound checked in describe().
const char* const PLAY_MODES[9] = {"Arcade",  "Survival",   "Versus", "Training", "Groove Edit",
                                   "Network", "Color Edit", "Replay", "Option"};

// The description of the eight numbers; the first part (the mode with its match) in head.
void describe(const int v[8], char* head, int head_size, char* whole, int whole_size) {
    const int mode0 = v[0], play = v[1], mode2 = v[2], mode3 = v[3], match = v[4], round = v[5];
    char text[256];
    // Only a first number of 2 carries a match worth detailing; for the others both outputs get
    // the same single phrase.
    if (mode0 != 2) {
        const char* single = mode0 == 1 ? "Title and demonstration" : mode0 == 3 ? "Menus" : "Start-up";
        menu_copy_text(head, head_size - 1, menu_translate(single));
        menu_copy_text(whole, whole_size - 1, menu_translate(single));
        return;
    }
    // Any play mode outside the name list reads "?", never an index before or past the table.
    const char* name = play >= 0 && play < 9 ? menu_translate(PLAY_MODES[play]) : "?";
    int n = snprintf(text, sizeof text, "%s", name);
    // Matches count from 0, so a stored 2 reads "match 3". The translated text is itself the
    // format, so each translation must keep its one %d.
    if (play == 0 && (mode2 == 2 || mode2 == 3) && n >= 0 && n < (int)sizeof text)
        n += snprintf(text + n, sizeof text - (size_t)n, menu_translate(", match %d"), match + 1);
    menu_copy_text(head, head_size - 1, text);
    // After a cut, n is the wanted length, not the stored one. Taking the real length keeps text +
    // n inside the buffer and stops the remaining size from wrapping.
    if (n < 0 || n >= (int)sizeof text) n = (int)strlen(text);
    // A fight is under way: the fighters are named, and the round, also counted from 0, is added
    // except in Training (play mode 3).
    if (mode2 == 2 && mode3 == 2) {
        char one[17], two[17];
        menu_fighter_name(v[6], one);
        menu_fighter_name(v[7], two);
        n += snprintf(text + n, sizeof text - (size_t)n, ": %s vs %s", one, two);
        if (play != 3 && n >= 0 && n < (int)sizeof text)
            snprintf(text + n, sizeof text - (size_t)n, menu_translate(", round %d"), round + 1);
    } else {
        // The tests run in order. With a third number of 2, a fourth of 0 or 1 is before the fight
        // and 3 or more is after it; a third number below 2 falls through to character select.
        const char* phase = mode2 == 2 && mode3 < 2    ? "before the fight"
                            : mode2 == 2 || mode2 == 3 ? "after the fight"
                            : mode2 == 4               ? "ending"
                            : mode2 > 4                ? "game over"
                                                       : "character select";
        snprintf(text + n, sizeof text - (size_t)n, ": %s", menu_translate(phase));
    }
    menu_copy_text(whole, whole_size - 1, text);
}

} // namespace

// Returns 1 when the .state file exists and is not a folder. The side file is optional: without it
// the text is the state file's own date and the description stays empty.
int menu_state_describe(int slot, char* text, int text_size, char* description, int description_size) {
    if (text && text_size > 0) text[0] = 0;
    if (description && description_size > 0) description[0] = 0;
    char path[MAX_PATH];
    if (!menu_state_path(slot, ".state", path, sizeof path)) return 0;
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    char side[SIDE_FILE_MAX];
    char date[64] = "";
    const int has_side = read_side_file(slot, side, sizeof side);
    int y, mo, d, h, mi;
    // Points at the newline itself, hence the + 1 below; it is null when the file has a single
    // line, and then no numbers are read.
    const char* second = has_side ? strchr(side, '\n') : nullptr;
    if (has_side && sscanf(side, "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi) == 5)
        snprintf(date, sizeof date, "%d/%d %02d:%02d", mo, d, h, mi);
    else
        file_date(path, date, sizeof date);
    int v[8];
    char head[128] = "", whole[256] = "";
    if (second && sscanf(second + 1, "%d %d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                         &v[6], &v[7]) == 8)
        describe(v, head, sizeof head, whole, sizeof whole);
    if (description && description_size > 0) menu_copy_text(description, description_size - 1, whole);
    if (text && text_size > 0) {
        char shown[256];
        if (head[0])
            snprintf(shown, sizeof shown, "%s   %s", date, head);
        else
            snprintf(shown, sizeof shown, "%s", date);
        menu_copy_text(text, text_size - 1, shown);
    }
    return 1;
}

// The states folder's attributes and write time (INVALID_FILE_ATTRIBUTES when it is missing).
static void states_folder_stamp(DWORD* attributes, FILETIME* written) {
    *attributes = INVALID_FILE_ATTRIBUTES;
    *written = FILETIME{};
    char folder[MAX_PATH];
    const int n = snprintf(folder, sizeof folder, "%s\\states", port_settings.saves_folder);
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Failing here leaves the defaults set above, so a folder missing at two checks compares equal
    // and causes no rereading.
    if (n <= 0 || n >= (int)sizeof folder || !GetFileAttributesExA(folder, GetFileExInfoStandard, &data))
        return;
    *attributes = data.dwFileAttributes;
    *written = data.ftLastWriteTime;
}

int menu_state_describe_seen(int slot, char* text, int text_size, char* description, int description_size) {
    if (slot < 0 || slot >= MENU_STATE_SLOTS) return 0;
    SeenSlots& seen = g_seen;
    const uint64_t now = menu_now_ms();
    const int japanese = port_settings.japanese ? 1 : 0;
    // A changed language does not wait for the second to pass, as the stored texts are already
    // translated.
    if (seen.valid && (seen.japanese != japanese || now - seen.checked_ms >= 1000)) {
        DWORD attributes;
        FILETIME written;
        states_folder_stamp(&attributes, &written);
        seen.checked_ms = now;
        if (seen.japanese != japanese || attributes != seen.folder_attributes ||
            CompareFileTime(&written, &seen.folder_written) != 0)
            seen.valid = 0;
    }
    if (!seen.valid) {
        // The stamp is taken before the files are read, so a change made during the reading still
        // differs at the next check.
        states_folder_stamp(&seen.folder_attributes, &seen.folder_written);
        for (int i = 0; i < MENU_STATE_SLOTS; i++)
            seen.present[i] =
                menu_state_describe(i, seen.text[i], sizeof seen.text[i], seen.help[i], sizeof seen.help[i]);
        seen.valid = 1;
        seen.japanese = japanese;
        seen.checked_ms = now;
    }
    if (text && text_size > 0) menu_copy_text(text, text_size - 1, seen.text[slot]);
    if (description && description_size > 0)
        menu_copy_text(description, description_size - 1, seen.help[slot]);
    return seen.present[slot];
}
