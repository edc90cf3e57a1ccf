// The patch notes a start finds newer than the version last seen, kept for the PATCH NOTES
// page.
#include "menus/menu.h"

#include <string.h>

static char g_notes[MENU_PATCH_NOTES_MAX + 1];

// The first line of text at or after from that begins with "## ", or null.
static const char* next_heading(const char* text, const char* from) {
    for (const char* p = from; *p; p++) {
        if ((p == text || p[-1] == '\n') && strncmp(p, "## ", 3) == 0) return p;
    }
    return nullptr;
}

// Whether the heading at line names version: the text after "## " up to the line's end,
// trailing blanks and CR left out.
static bool heading_names(const char* line, const char* version) {
    const char* name = line + 3;
    size_t n = strcspn(name, "\r\n");
    while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\t'))
        n--;
    return strlen(version) == n && strncmp(name, version, n) == 0;
}

int menu_take_new_patch_notes(const char* text, const char* version_seen) {
    if (!text) return 0;
    const char* seen = version_seen ? version_seen : "";
    const char* first = next_heading(text, text);
    if (!first || heading_names(first, seen)) return 0;
    const char* end = nullptr;
    if (seen[0])
        for (const char* h = next_heading(text, first + 3); h && !end; h = next_heading(text, h + 3))
            if (heading_names(h, seen)) end = h;
    size_t n = end ? (size_t)(end - first) : strlen(first);
    if (n > MENU_PATCH_NOTES_MAX) n = MENU_PATCH_NOTES_MAX;
    memcpy(g_notes, first, n);
    g_notes[n] = 0;
    return 1;
}

const char* menu_new_patch_notes(void) {
    return g_notes;
}
