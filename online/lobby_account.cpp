// The saved account: "online_account.bin" in the save folder, sealed with the data protection
// API for the current user. It holds the login, the display name and, when the player signs
// in automatically, the session token; never a password.
#include <windows.h>
#include <dpapi.h>

#include <stdio.h>
#include <string.h>

#include "online/lobby.h"
#include "online/lobby_internal.h"
#include "online/lobby_parse.h"
#include "base/cfg.h"
#include "base/file.h"
#include "base/log.h"

enum {
    ACCOUNT_TEXT_MAX = 199,  // login, name and token with their two line feeds
    ACCOUNT_FILE_MAX = 2048, // the sealed file read at most
};

// Reads and writes of the file never overlap (they would share its ".new").
static SRWLOCK file_lock = SRWLOCK_INIT;

// snprintf returns the length the whole path needs, so n equal to size already means a cut path,
// and the answer is 0.
static int account_path(char* out, size_t size) {
    const int n = snprintf(out, size, "%s\\online_account.bin", port_settings.saves_folder);
    return n > 0 && size_t(n) < size;
}

void lobby_account_read(void) {
    lobby_lock();
    // Set before any step that can fail, so a missing or unreadable file is not read again by each
    // lobby_saved_account.
    lobby_account.read = 1;
    lobby_unlock();
    char path[FILE_PATH_MAX];
    if (!account_path(path, sizeof path)) return;
    AcquireSRWLockExclusive(&file_lock);
    uint8_t sealed[ACCOUNT_FILE_MAX];
    size_t length = 0;
    FILE* file = fopen(path, "rb");
    if (file) {
        length = fread(sealed, 1, sizeof sealed, file);
        fclose(file);
    }
    ReleaseSRWLockExclusive(&file_lock);
    // The file is closed by now; the pointer just tells whether it had been opened.
    if (!file || length == 0) return;
    DATA_BLOB in = {DWORD(length), sealed}, out = {};
    // Forbidding the user interface makes a call that would need a prompt fail instead. On success
    // Windows allocates out.pbData, which has to go back through LocalFree.
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        log_line("online: the saved account could not be opened (error %lu): signing in starts empty",
                 GetLastError());
        return;
    }
    char text[ACCOUNT_TEXT_MAX + 1];
    // Cut to 199 bytes, which leaves room for the terminator the searches below need.
    const size_t n = out.cbData < DWORD(ACCOUNT_TEXT_MAX) ? out.cbData : size_t(ACCOUNT_TEXT_MAX);
    memcpy(text, out.pbData, n);
    text[n] = 0;
    // Wiped before it is freed, since LocalFree does not clear the token from memory.
    lobby_wipe(out.pbData, out.cbData, "unsealed account");
    LocalFree(out.pbData);
    // Two line feeds split the text into three: "maren", "Maren" and "12ab" become login, name and
    // token, and keep becomes 1. An empty third part gives keep 0. Without a second line feed the
    // account in memory stays as it was.
    char* first = strchr(text, '\n');
    char* second = first ? strchr(first + 1, '\n') : nullptr;
    if (second) {
        *first = *second = 0;
        lobby_lock();
        lobby_copy_text(lobby_account.login, sizeof lobby_account.login, text);
        lobby_copy_text(lobby_account.name, sizeof lobby_account.name, first + 1);
        lobby_copy_text(lobby_account.token, sizeof lobby_account.token, second + 1);
        lobby_account.keep = lobby_account.token[0] != 0;
        lobby_unlock();
    }
    lobby_wipe(text, sizeof text, "account text");
}

// A file that is already gone counts as removed, so removing twice gives 1 both times.
int lobby_account_remove(void) {
    char path[FILE_PATH_MAX];
    if (!account_path(path, sizeof path)) return 0;
    AcquireSRWLockExclusive(&file_lock);
    const int removed = DeleteFileA(path) || GetLastError() == ERROR_FILE_NOT_FOUND;
    ReleaseSRWLockExclusive(&file_lock);
    if (!removed) log_line("online: the saved account could not be removed (error %lu)", GetLastError());
    return removed;
}

// Works on a copy, so that the lobby lock is not held while Windows seals the text and the disk is
// written. An empty login means there is nothing to keep, and the file is removed.
int lobby_account_write(void) {
    LobbyAccount account;
    lobby_lock();
    account = lobby_account;
    lobby_unlock();
    if (!account.login[0]) {
        lobby_wipe(&account, sizeof account, "account copy");
        return lobby_account_remove();
    }
    char path[FILE_PATH_MAX];
    char text[ACCOUNT_TEXT_MAX + 1];
    // Without keep the third part is empty but both line feeds are still written, because
    // lobby_account_read takes nothing from a text with fewer than two.
    const int n = snprintf(text, sizeof text, "%s\n%s\n%s", account.login, account.name,
                           account.keep ? account.token : "");
    lobby_wipe(&account, sizeof account, "account copy");
    if (n < 0 || !account_path(path, sizeof path)) {
        lobby_wipe(text, sizeof text, "account text");
        return 0;
    }
    DATA_BLOB in = {DWORD(n), reinterpret_cast<BYTE*>(text)}, out = {};
    const BOOL sealed = CryptProtectData(&in, L"Vexa online account", nullptr, nullptr, nullptr,
                                         CRYPTPROTECT_UI_FORBIDDEN, &out);
    // Fetched at once, before the wiping or another call can change the thread's last error.
    const DWORD error = GetLastError();
    lobby_wipe(text, sizeof text, "account text");
    if (!sealed) {
        log_line("online: the account could not be sealed (error %lu): the saved one stays", error);
        return 0;
    }
    AcquireSRWLockExclusive(&file_lock);
    const int written = file_write_whole(path, out.pbData, out.cbData);
    ReleaseSRWLockExclusive(&file_lock);
    LocalFree(out.pbData);
    if (!written) log_line("online: the account file could not be written: the saved one stays");
    return written;
}

int lobby_saved_account(char* login_out, char* name_out) {
    lobby_lock();
    const int read = lobby_account.read;
    lobby_unlock();
    // Called between two holds of the lobby lock, because the reading takes that lock itself.
    if (!read) lobby_account_read();
    lobby_lock();
    // Copies the full LOBBY_NAME_SIZE bytes however short the name is, so the caller's buffer must
    // have that size.
    if (login_out) memcpy(login_out, lobby_account.login, LOBBY_NAME_SIZE);
    if (name_out) memcpy(name_out, lobby_account.name, LOBBY_NAME_SIZE);
    // keep alone is not enough: keep_login sets it when a hello is made, when there may be no
    // token yet.
    const int kept = lobby_account.keep && lobby_account.token[0];
    lobby_unlock();
    return kept;
}

void lobby_session_token(char* out, size_t size) {
    if (!out || size == 0) return;
    lobby_lock();
    snprintf(out, size, "%s", lobby_account.token);
    lobby_unlock();
}
