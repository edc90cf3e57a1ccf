// Interim: the updater's window until it is built. A run asked for a window runs as one
// without it (its texts go to the standard output); the picture modes write nothing.
#include "updater/upd.h"

int upd_run_with_window(void) {
    return upd_run_without_window();
}

int upd_show_notes_window(void) {
    printf("patch notes:\n%s\n", upd_run.notes ? upd_run.notes : "");
    return 0;
}

int upd_render_pictures(void) {
    return 1;
}
