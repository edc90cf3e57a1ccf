// The install with undo: each replaced file is first moved to its ".old" name, each download
// then onto its target; any rename that does not succeed within its tries puts everything back,
// so the folder holds either the whole new version or the old one.
#include "updater/upd.h"

enum : int { TRIES = 50, PAUSE_MS = 100 };

static void utf8(const wchar_t* wide, char* out, size_t capacity) {
    if (!WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, (int)capacity, nullptr, nullptr)) out[0] = 0;
}

// Moves from onto to (replacing), trying TRIES times: true when it moved; else logs why.
static bool move_with_tries(const wchar_t* from, const wchar_t* to) {
    DWORD error = 0;
    for (int i = 0; i < TRIES; i++) {
        if (MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        error = GetLastError();
        if (i + 1 < TRIES) upd_run.sleep_ms(PAUSE_MS);
    }
    char a[3 * MAX_PATH], b[3 * MAX_PATH];
    utf8(from, a, sizeof a);
    utf8(to, b, sizeof b);
    upd_log("could not rename %s to %s (error %lu)", a, b, error);
    return false;
}

struct Paths {
    wchar_t target[UPD_PATH_MAX + UPD_NAME_MAX + 16];
    wchar_t download[UPD_PATH_MAX + UPD_NAME_MAX + 16];
    wchar_t old[UPD_PATH_MAX + UPD_NAME_MAX + 16];
    explicit Paths(const UpdFile& f) {
        upd_local_path(f.name, "", target, sizeof target / sizeof target[0]);
        upd_local_path(f.name, UPD_DOWNLOAD_SUFFIX, download, sizeof download / sizeof download[0]);
        upd_local_path(f.name, UPD_KEPT_SUFFIX, old, sizeof old / sizeof old[0]);
    }
};

void upd_undo_install(void) {
    for (int i = 0; i < upd_run.file_count; i++) {
        UpdFile& f = upd_run.files[i];
        const Paths p(f);
        if (f.installed) {
            DeleteFileW(p.target);
            f.installed = 0;
        }
        if (f.old_kept) {
            if (move_with_tries(p.old, p.target)) {
                f.old_kept = 0;
            } else {
                // The ".old" stays: it is the only copy of the file the game had.
                upd_run.undo_incomplete = 1;
                upd_log("%s: kept as its .old file, which could not be put back", f.name);
            }
        }
    }
}

static bool in_use(void) {
    upd_undo_install();
    upd_fail("a file is in use");
    return false;
}

bool upd_install(void) {
    upd_status(upd_text("Installing version %s..."), upd_run.newest);
    for (int i = 0; i < upd_run.file_count; i++) {
        UpdFile& f = upd_run.files[i];
        if (!f.to_download) continue;
        const Paths p(f);
        if (GetFileAttributesW(p.target) != INVALID_FILE_ATTRIBUTES) {
            if (!move_with_tries(p.target, p.old)) return in_use();
            f.old_kept = 1;
        }
        if (!move_with_tries(p.download, p.target)) return in_use();
        f.installed = 1;
    }
    for (int i = 0; i < upd_run.file_count; i++) {
        UpdFile& f = upd_run.files[i];
        if (!f.old_kept) continue;
        const Paths p(f);
        if (DeleteFileW(p.old)) f.old_kept = 0;
    }
    upd_log("version %s installed", upd_run.newest);
    return true;
}
