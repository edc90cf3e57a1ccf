// The update's work: the server's list of the newest version's files, the comparison with the
// game folder, the checked downloads, the install and the notes.
#include "updater/upd.h"
#include "online/lobby_address.h"

#include <bcrypt.h>
#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <winhttp.h>

// ---- HTTP.

static HINTERNET g_session, g_connection;
// Set by upd_http_connect from the server's address and read by upd_http_get, where it decides
// whether a request is opened with WINHTTP_FLAG_SECURE.
static int g_secure;

// Returns 1 with the host, port and secure flag filled in, or 0 for a refused address. The outputs
// are written after the last check, so a refusal leaves the caller's values as they were.
int upd_server_address(const char* address, char* host, size_t host_capacity, int* port, int* secure) {
    LobbyAddress read;
    if (lobby_read_address(address, LOBBY_ADDRESS_HTTP, &read)) return 0;
    // Plain requests go to this computer only.
    if (read.plain && strcmp(read.host, "127.0.0.1") != 0 && _stricmp(read.host, "localhost") != 0) return 0;
    // The >= keeps a place for the terminating zero: a host of 10 characters needs a capacity of
    // 11. A longer host is refused, since a cut one would name another computer.
    if (strlen(read.host) >= host_capacity) return 0;
    snprintf(host, host_capacity, "%s", read.host);
    *port = read.port;
    *secure = !read.plain;
    return 1;
}

// The connection is closed before the session it was opened from. Both handles end as null, so a
// second call does nothing and the next upd_http_connect opens new ones.
void upd_http_close(void) {
    if (g_connection) WinHttpCloseHandle(g_connection);
    if (g_session) WinHttpCloseHandle(g_session);
    g_connection = g_session = nullptr;
}

bool upd_http_connect(void) {
    // An open connection is reused: when upd_run_update comes to the notes, fetch_text calls this
    // again and gets the connection the manifest came through.
    if (g_connection) return true;
    char host[LOBBY_ADDRESS_MAX + 1];
    int port = 0;
    if (!upd_server_address(upd_run.server, host, sizeof host, &port, &g_secure)) {
        upd_log("the server's address %s is refused", upd_run.server);
        upd_fail("no connection to the server");
        return false;
    }
    g_session = WinHttpOpen(L"VEXA+-update", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, 0);
    // Windows before 8.1 does not know the automatic proxy type and fails the first open, so the
    // older default type is tried next.
    if (!g_session)
        g_session = WinHttpOpen(L"VEXA+-update", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                WINHTTP_NO_PROXY_BYPASS, 0);
    // A redirect answer stands as the request's answer and is never followed: the address it
    // names (another host, plain HTTP anywhere) was never held to the server address's rules.
    const DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    // A session that cannot be given this policy is not used at all: it is closed and nulled, the
    // next block is skipped, and the run ends as one without a connection.
    if (g_session &&
        !WinHttpSetOption(g_session, WINHTTP_OPTION_REDIRECT_POLICY, (void*)&never, sizeof never)) {
        upd_log("the requests could not be kept from following redirects (error %lu)", GetLastError());
        WinHttpCloseHandle(g_session);
        g_session = nullptr;
    }
    if (g_session) {
        // The four times are for resolving the name, connecting, sending and receiving, in
        // milliseconds. A notes run gives up sooner, waiting 10 seconds for data where an update
        // waits 60.
        if (upd_run.notes_run)
            WinHttpSetTimeouts(g_session, 5000, 5000, 5000, 10000);
        else
            WinHttpSetTimeouts(g_session, 10000, 10000, 30000, 60000);
        wchar_t whost[LOBBY_ADDRESS_MAX + 1];
        MultiByteToWideChar(CP_UTF8, 0, host, -1, whost, LOBBY_ADDRESS_MAX + 1);
        g_connection = WinHttpConnect(g_session, whost, (INTERNET_PORT)port, 0);
    }
    // Reached with a null session as well as with a session whose connect failed; upd_http_close
    // copes with both.
    if (!g_connection) {
        upd_http_close();
        upd_fail("no connection to the server");
        return false;
    }
    return true;
}

// Sends a GET and waits for the answer's headers; the body stays unread for read_some. Null means
// no answer came, and the status is then 0. An answer such as 404 still gives a request, so
// callers check the status as well and hand the request to upd_http_done.
void* upd_http_get(const char* path, unsigned long* status) {
    *status = 0;
    if (!g_connection) return nullptr;
    wchar_t wpath[UPD_REQUEST_MAX + 32];
    // The conversion returns 0 when the path does not fit, so a path that is too long fails here
    // and is not sent cut short.
    if (!MultiByteToWideChar(CP_UTF8, 0, path, -1, wpath, UPD_REQUEST_MAX + 32)) return nullptr;
    HINTERNET request = WinHttpOpenRequest(g_connection, L"GET", wpath, nullptr, WINHTTP_NO_REFERER,
                                           WINHTTP_DEFAULT_ACCEPT_TYPES, g_secure ? WINHTTP_FLAG_SECURE : 0);
    if (!request) return nullptr;
    DWORD code = 0, size = sizeof code;
    if (!WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request, nullptr) ||
        !WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &code, &size, WINHTTP_NO_HEADER_INDEX)) {
        WinHttpCloseHandle(request);
        return nullptr;
    }
    // This is just a line for the log. The code goes back to the caller as it is, and the callers
    // take 302 like other answers that are not 200.
    if (code >= 300 && code <= 399)
        upd_log("%s: the server answered %lu, a redirect, which is not followed", path, code);
    *status = code;
    return request;
}

// Null is accepted, so callers can end a request that was never opened without a check of their
// own.
void upd_http_done(void* request) {
    if (request) WinHttpCloseHandle(static_cast<HINTERNET>(request));
}

// Reads up to capacity bytes of the body into buffer: the count, or -1 when the read failed.
static long long read_some(void* request, char* buffer, size_t capacity) {
    size_t filled = 0;
    // WinHttpReadData may give fewer bytes than asked for, so the loop goes on until the buffer is
    // full or a read of 0 bytes marks the body's end. A result below capacity therefore means the
    // end was reached, and 0 means that nothing was left.
    while (filled < capacity) {
        DWORD got = 0;
        if (!WinHttpReadData(static_cast<HINTERNET>(request), buffer + filled, (DWORD)(capacity - filled),
                             &got))
            return -1;
        if (got == 0) break;
        filled += got;
    }
    return (long long)filled;
}

char* upd_http_read_all(void* request, size_t limit, size_t* length) {
    *length = 0;
    // One byte more than the limit holds the terminating zero when the body fills it. Reading
    // stops at limit, so a longer body comes back cut there. The caller frees the text.
    char* text = static_cast<char*>(malloc(limit + 1));
    if (!text) return nullptr;
    const long long n = read_some(request, text, limit);
    if (n < 0) {
        free(text);
        return nullptr;
    }
    text[n] = 0;
    *length = (size_t)n;
    return text;
}

// ---- The manifest.

const char* upd_json_find(const char* text, const char* key) {
    // A null text gives null, and quoted() turns that into -1, so the two can be nested without a
    // check between them.
    if (!text || !key) return nullptr;
    const size_t n = strlen(key);
    // This is a search and not a JSON parser: each quote mark is tried as the start of the quoted
    // key, whatever the nesting. With the key name, the text "name": "a.txt" gives a pointer to
    // the quote before a.txt. Which entry is found depends on where text starts, so
    // upd_parse_manifest moves its start forward.
    for (const char* p = strchr(text, '"'); p; p = strchr(p + 1, '"')) {
        // strncmp stops at the text's end, so the character after the key is read only when the
        // whole key matched.
        if (strncmp(p + 1, key, n) != 0 || p[1 + n] != '"') continue;
        const char* v = p + 2 + n;
        while (*v == ' ' || *v == '\t' || *v == '\r' || *v == '\n' || *v == ':')
            v++;
        return v;
    }
    return nullptr;
}

// A quoted string value of 1 to max characters without '"' ... '\\': its length, else -1.
static int quoted(const char* v, char* out, size_t max) {
    if (!v || *v != '"') return -1;
    size_t n = 0;
    for (const char* p = v + 1; *p != '"'; p++, n++) {
        // The end of the text, a backslash or one character too many refuses the value. Escapes
        // are not decoded. The check stands before the write, so out needs max + 1 bytes and no
        // more.
        if (!*p || *p == '\\' || n >= max) return -1;
        out[n] = *p;
    }
    out[n] = 0;
    return n == 0 ? -1 : (int)n;
}

// Backslash, colon and percent are not in the set, nor is anything outside ASCII, so a name cannot
// carry a drive letter or a stream name. Of the characters let through, upd_file_request_path
// escapes '+' and the space.
static bool allowed_char(char c) {
    return c == ' ' || c == '+' || c == '-' || c == '.' || c == '_' || c == '/' || (c >= '0' && c <= '9') ||
           (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A part of a path Windows would take for a device, or whose trailing dots it would drop.
static bool part_is_refused(const char* part, size_t n) {
    if (n == 0 || part[n - 1] == '.' || part[n - 1] == ' ') return true;
    // Only what stands before the first dot counts, because Windows can take a name such as
    // nul.txt for the device too.
    size_t stem = 0;
    while (stem < n && part[stem] != '.')
        stem++;
    char base[8] = "";
    // No device name checked here is longer than four characters, so a part like config.ini, with
    // a stem of 6, passes at once. The limit also keeps the copy within base.
    if (stem > 4) return false;
    for (size_t i = 0; i < stem; i++)
        base[i] = (char)toupper((unsigned char)part[i]);
    base[stem] = 0;
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char* d : devices)
        if (strcmp(base, d) == 0) return true;
    // Refuses COM1 to COM9 and LPT1 to LPT9 with or without an extension: com3.dat is refused,
    // COM0 and COMA pass.
    if (stem == 4 && (strncmp(base, "COM", 3) == 0 || strncmp(base, "LPT", 3) == 0) && base[3] >= '1' &&
        base[3] <= '9')
        return true;
    return false;
}

// A name from the list becomes a path under the game folder, so it must not lead out of it. No
// part may start with a dot, which rules out "..", the name may not start with a slash, and three
// slashes allow at most four parts.
bool upd_name_is_valid(const char* name) {
    const size_t n = strlen(name);
    if (n == 0 || n > UPD_NAME_MAX) return false;
    if (name[0] == ' ' || name[0] == '.' || name[0] == '/' || name[n - 1] == ' ' || name[n - 1] == '/')
        return false;
    int slashes = 0;
    for (size_t i = 0; i < n; i++) {
        if (!allowed_char(name[i])) return false;
        if (name[i] != '/') continue;
        if (++slashes > 3) return false;
        // Both neighbours exist, because the checks above have already refused a slash as the
        // first or last character.
        const char next = name[i + 1];
        if (next == ' ' || next == '.' || next == '/' || name[i - 1] == ' ') return false;
    }
    // Walks the parts between slashes. For data/a.pak, 10 characters long, it checks 0 to 4 and 5
    // to 10; start then becomes 11 and the loop ends.
    for (size_t start = 0; start <= n;) {
        size_t end = start;
        while (end < n && name[end] != '/')
            end++;
        if (part_is_refused(name + start, end - start)) return false;
        start = end + 1;
    }
    return true;
}

// Whether name, or a folder on its way, is other's name with suffix added (ignoring case, as
// the folder does).
static bool is_name_with(const char* name, const char* other, const char* suffix) {
    // If name is shorter than other, the first comparison already differs at name's end, so name +
    // n is never read past it. The '/' case catches a folder: data/a.old/b needs a folder
    // data/a.old, just where the install would keep the replaced data/a.
    const size_t n = strlen(other), k = strlen(suffix);
    return _strnicmp(name, other, n) == 0 && _strnicmp(name + n, suffix, k) == 0 &&
           (name[n + k] == 0 || name[n + k] == '/');
}

// Whether two names of the list would share a file on disk: the same name but for case, or one
// where the install keeps the other's replaced file (".old") or writes its download (".download").
static bool names_meet(const char* a, const char* b) {
    if (_stricmp(a, b) == 0) return true;
    static const char* const suffixes[] = {UPD_KEPT_SUFFIX, UPD_DOWNLOAD_SUFFIX};
    // Tried both ways round, since either of the two names may come first in the list.
    for (const char* suffix : suffixes)
        if (is_name_with(a, b, suffix) || is_name_with(b, a, suffix)) return true;
    return false;
}

// Empties the list, so that no later loop works on entries of a refused manifest, and returns
// false for the parser to pass on.
static bool damaged(void) {
    upd_run.file_count = 0;
    upd_fail("the server's list of files is damaged");
    return false;
}

// Fills upd_run.files and upd_run.file_count from the text, and upd_run.newest as the last step,
// so a damaged list leaves the earlier version text in place. One bad entry refuses the whole
// list.
bool upd_parse_manifest(const char* text) {
    upd_run.file_count = 0;
    char version[UPD_VERSION_MAX + 1];
    if (quoted(upd_json_find(text, "version"), version, UPD_VERSION_MAX) < 0) return damaged();
    // The search for names starts here, so a "name" that stands before the list is not taken for a
    // file.
    const char* p = upd_json_find(text, "files");
    if (!p) return damaged();
    for (;;) {
        const char* name = upd_json_find(p, "name");
        if (!name) break;
        if (upd_run.file_count >= (int)UPD_FILES_MAX) return damaged();
        // The entry is filled in its place but does not count until file_count goes up below, so
        // the clash check compares it with finished entries and not with itself.
        UpdFile& f = upd_run.files[upd_run.file_count];
        f = UpdFile{};
        if (quoted(name, f.name, UPD_NAME_MAX) < 0 || !upd_name_is_valid(f.name)) return damaged();
        const char* size = upd_json_find(name, "size");
        const char* digest = upd_json_find(name, "sha256");
        // The size must be a bare number: a quoted or negative one is refused at its first
        // character.
        if (!size || !digest || *size < '0' || *size > '9') return damaged();
        uint64_t value = 0;
        for (; *size >= '0' && *size <= '9'; size++) {
            const unsigned d = (unsigned)(*size - '0');
            // Checked before the multiplication, which would wrap silently. After
            // 1844674407370955161 a digit 5 still passes and gives the largest 64-bit value, while
            // a 6 lowers the limit to 1844674407370955160 and is refused.
            if (value > (UINT64_MAX - d) / 10) return damaged(); // past 64 bits
            value = value * 10 + d;
        }
        f.size = value;
        // The digest is later compared by strcmp with the lower-case hex of Sha256::hex, so the
        // list has to give it in lower case too.
        if (quoted(digest, f.sha256, 64) != 64) return damaged();
        // Each new name is held against the ones before it, so by the end of the list every pair
        // has been compared once.
        for (int i = 0; i < upd_run.file_count; i++) {
            if (!names_meet(upd_run.files[i].name, f.name)) continue;
            upd_log("the list names both %s and %s, which share a file on disk", upd_run.files[i].name,
                    f.name);
            return damaged();
        }
        upd_run.file_count++;
        // The next search starts at this digest's value and so finds the following entry's name.
        // For this to pair up rightly, "name" must stand before its own "size" and "sha256" in the
        // text.
        p = digest;
    }
    if (upd_run.file_count == 0) return damaged();
    snprintf(upd_run.newest, sizeof upd_run.newest, "%s", version);
    return true;
}

// ---- The files.

void upd_local_path(const char* name, const char* suffix, wchar_t* out, size_t capacity) {
    // The 16 extra characters take the suffix and the terminating zero. The name data/a.pak with
    // the suffix .old ends up as data\a.pak.old under the game folder.
    char relative[UPD_NAME_MAX + 16];
    snprintf(relative, sizeof relative, "%s%s", name, suffix);
    for (char* c = relative; *c; c++)
        if (*c == '/') *c = '\\';
    wchar_t folder[UPD_PATH_MAX + 1] = L"", rest[UPD_NAME_MAX + 16] = L"";
    MultiByteToWideChar(CP_UTF8, 0, upd_run.folder, -1, folder, UPD_PATH_MAX + 1);
    MultiByteToWideChar(CP_UTF8, 0, relative, -1, rest, UPD_NAME_MAX + 16);
    _snwprintf(out, capacity, L"%ls\\%ls", folder, rest);
    // _snwprintf writes no terminating zero when the text fills the buffer, so one is put there by
    // hand.
    out[capacity - 1] = 0;
}

// One object makes one digest: open() must have returned true before add() and hex(), and hex()
// finishes the hash, so it is called once and last. The destructor releases whatever open() got,
// even when it failed halfway.
struct Sha256 {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool open() {
        // These calls return 0 for success, and the && keeps the hash from being created on a
        // provider that did not open.
        return BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0 &&
               BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0;
    }
    void add(const void* bytes, size_t n) { BCryptHashData(hash, (PUCHAR)bytes, (ULONG)n, 0); }
    void hex(char out[65]) {
        unsigned char digest[32] = {};
        BCryptFinishHash(hash, digest, 32, 0);
        // Each step writes two digits and a zero that the next step overwrites; the last zero
        // lands on out[64], hence the 65 characters.
        for (int i = 0; i < 32; i++)
            snprintf(out + 2 * i, 3, "%02x", digest[i]);
    }
    ~Sha256() {
        // The hash goes before the provider it was created from.
        if (hash) BCryptDestroyHash(hash);
        if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

static char* g_block; // the one download and digest buffer

static char* block(void) {
    // Allocated at the first use and then kept for later files. A failed allocation leaves it
    // null, so callers check the result, and the next call tries again.
    if (!g_block) g_block = static_cast<char*>(malloc(UPD_BLOCK));
    return g_block;
}

// Compares the size first, which costs no reading, and hashes only a file whose size fits. A file
// that is missing or cannot be read counts as not current and is downloaded.
bool upd_file_is_current(const UpdFile* file) {
    wchar_t path[UPD_PATH_MAX + UPD_NAME_MAX + 16];
    upd_local_path(file->name, "", path, sizeof path / sizeof path[0]);
    // The comparison runs before the wait for an open game, so another process may hold the file.
    // Sharing reading, writing and deleting lets this open succeed next to such handles.
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size = {};
    bool same = GetFileSizeEx(h, &size) && (uint64_t)size.QuadPart == file->size;
    Sha256 sha;
    char* buffer = block();
    // The hash is opened only for a file of the right size; any failure clears same, so hex()
    // below is not reached without an open hash.
    if (same && (!buffer || !sha.open())) same = false;
    while (same) {
        DWORD got = 0;
        if (!ReadFile(h, buffer, UPD_BLOCK, &got, nullptr)) same = false;
        // A successful read of 0 bytes is the end of the file and leaves same true; a failed read
        // has cleared it.
        if (!same || got == 0) break;
        sha.add(buffer, got);
    }
    CloseHandle(h);
    if (!same) return false;
    char digest[65];
    sha.hex(digest);
    return strcmp(digest, file->sha256) == 0;
}

// Builds the address path for a file and keeps its slashes: data/a b+.pak gives
// /update/file/data/a%20b%2B.pak. The buffer out must hold UPD_REQUEST_MAX bytes.
void upd_file_request_path(const char* name, char* out) {
    size_t n = (size_t)snprintf(out, UPD_REQUEST_MAX, "/update/file/");
    // The 4 is an escape of three characters and the terminating zero. A path with no room for
    // that is cut at this point.
    for (const char* c = name; *c && n + 4 <= UPD_REQUEST_MAX; c++) {
        if (*c == '+') {
            memcpy(out + n, "%2B", 3);
            n += 3;
        } else if (*c == ' ') {
            memcpy(out + n, "%20", 3);
            n += 3;
        } else {
            out[n++] = *c;
        }
    }
    out[n] = 0;
}

// Makes the folders on the way to a file of the folder.
static void make_folders_for(const char* name) {
    char part[UPD_NAME_MAX + 1];
    // Makes the outer folder first: for data/ASSETS/x it is data, then data/ASSETS. The result is
    // not looked at, since the call also fails for a folder that exists; a folder that is really
    // lacking shows up when the file is created in it.
    for (const char* slash = strchr(name, '/'); slash; slash = strchr(slash + 1, '/')) {
        snprintf(part, sizeof part, "%.*s", (int)(slash - name), name);
        wchar_t path[UPD_PATH_MAX + UPD_NAME_MAX + 16];
        upd_local_path(part, "", path, sizeof path / sizeof path[0]);
        CreateDirectoryW(path, nullptr);
    }
}

// Writes to the name with UPD_DOWNLOAD_SUFFIX, so the game's own file stays untouched. On true the
// download lies there with its size and digest checked; on false it has been deleted and upd_fail
// has the reason. The progress text needs upd_run.bytes_to_download to be set before.
bool upd_download_file(UpdFile* file) {
    char request_path[UPD_REQUEST_MAX];
    upd_file_request_path(file->name, request_path);
    unsigned long status = 0;
    void* request = upd_http_get(request_path, &status);
    if (!request) {
        upd_fail("no connection to the server");
        return false;
    }
    // Checked before a file is created, so the text of an error page does not land on the disk.
    if (status != 200) {
        upd_log("%s: the server answered %lu", file->name, status);
        upd_http_done(request);
        upd_fail("a file came damaged");
        return false;
    }
    make_folders_for(file->name);
    wchar_t target[UPD_PATH_MAX + UPD_NAME_MAX + 16];
    upd_local_path(file->name, UPD_DOWNLOAD_SUFFIX, target, sizeof target / sizeof target[0]);
    // CREATE_ALWAYS empties a download left over from an earlier run.
    HANDLE out =
        CreateFileW(target, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    char* buffer = block();
    Sha256 sha;
    if (out == INVALID_HANDLE_VALUE || !buffer || !sha.open()) {
        // The file may have been created although the buffer or the hash failed. It was opened
        // without sharing, so it has to be closed before it can be deleted.
        if (out != INVALID_HANDLE_VALUE) {
            CloseHandle(out);
            DeleteFileW(target);
        }
        upd_http_done(request);
        upd_fail("a file could not be written");
        return false;
    }
    uint64_t count = 0;
    const char* failure = nullptr;
    // Rounded up, so 1048577 bytes show as 2 MB; the downloaded figure below is rounded down.
    const unsigned long long total_mb = (upd_run.bytes_to_download + 1048575) / 1048576;
    for (;;) {
        const long long n = read_some(request, buffer, UPD_BLOCK);
        if (n < 0) {
            failure = "no connection to the server";
            break;
        }
        if (n == 0) break;
        // count is for this file alone, while upd_run.bytes_downloaded runs on over all files for
        // the progress text.
        count += (uint64_t)n;
        if (count > file->size) { // more than the list says: never let it fill the disk
            upd_log("%s: came more than the manifest's %llu bytes", file->name,
                    (unsigned long long)file->size);
            failure = "a file came damaged";
            break;
        }
        DWORD written = 0;
        // A write of fewer bytes than given counts as a failure even when the call itself reports
        // success.
        if (!WriteFile(out, buffer, (DWORD)n, &written, nullptr) || written != (DWORD)n) {
            failure = "a file could not be written";
            break;
        }
        sha.add(buffer, (size_t)n);
        upd_run.bytes_downloaded += (uint64_t)n;
        upd_status(upd_text("Downloading version %s: %s (%llu of %llu MB)"), upd_run.newest, file->name,
                   (unsigned long long)(upd_run.bytes_downloaded / 1048576), total_mb);
    }
    upd_http_done(request);
    // Flushed before the file is called good, so that a write error still held back by the system
    // shows here.
    if (!failure && !FlushFileBuffers(out)) failure = "a file could not be written";
    CloseHandle(out);
    if (!failure) {
        char digest[65];
        sha.hex(digest);
        // A body that ends early is no failure in the loop above, since read_some just returns 0.
        // The count and the digest catch it here.
        if (count != file->size || strcmp(digest, file->sha256) != 0) {
            upd_log("%s: came %llu bytes, %s (the manifest: %llu, %s)", file->name, (unsigned long long)count,
                    digest, (unsigned long long)file->size, file->sha256);
            failure = "a file came damaged";
        }
    }
    if (failure) {
        DeleteFileW(target);
        upd_fail(failure);
        return false;
    }
    upd_log("%s: downloaded, %llu bytes, checked", file->name, (unsigned long long)count);
    return true;
}

// Moves a file only when it is in the old place and the new place is empty, so a second run does
// nothing and no file is overwritten. It runs before the comparison, so a moved file can count as
// current and need no download. A failed move is logged and the update goes on.
void upd_move_old_files(void) {
    static const char* const moves[][2] = {{"SDL3.dll", "data/ASSETS/SDL3.dll"},
                                           {"data/textures.pak", "data/ASSETS/textures.pak"}};
    for (const auto& m : moves) {
        wchar_t from[UPD_PATH_MAX + UPD_NAME_MAX + 16], to[UPD_PATH_MAX + UPD_NAME_MAX + 16];
        upd_local_path(m[0], "", from, sizeof from / sizeof from[0]);
        upd_local_path(m[1], "", to, sizeof to / sizeof to[0]);
        if (GetFileAttributesW(from) == INVALID_FILE_ATTRIBUTES ||
            GetFileAttributesW(to) != INVALID_FILE_ATTRIBUTES)
            continue;
        make_folders_for(m[1]);
        if (MoveFileExW(from, to, MOVEFILE_WRITE_THROUGH))
            upd_log("moved %s to %s", m[0], m[1]);
        else
            upd_log("could not move %s to %s (error %lu)", m[0], m[1], GetLastError());
    }
}

// Goes over the whole list, also over files that were not downloaded; deleting a file that is not
// there simply fails.
static void delete_downloads(void) {
    for (int i = 0; i < upd_run.file_count; i++) {
        wchar_t path[UPD_PATH_MAX + UPD_NAME_MAX + 16];
        upd_local_path(upd_run.files[i].name, UPD_DOWNLOAD_SUFFIX, path, sizeof path / sizeof path[0]);
        DeleteFileW(path);
    }
}

// The manifest's body: manifest2, or manifest when that is not there; null after a failure.
static char* fetch_manifest(void) {
    // The body is allocated here and freed by upd_run_update after parsing. Each path that returns
    // null has called upd_fail first.
    unsigned long status = 0;
    size_t length = 0;
    void* request = upd_http_get("/update/manifest2", &status);
    if (!request) {
        upd_fail("no connection to the server");
        return nullptr;
    }
    if (status == 200) {
        char* body = upd_http_read_all(request, UPD_MANIFEST_MAX, &length);
        upd_http_done(request);
        if (!body) upd_fail("no connection to the server");
        if (body) upd_move_old_files();
        return body;
    }
    upd_http_done(request);
    // Only a 404 leads on to the other address. Any other answer ends the run, so that a passing
    // server error is not taken for a missing manifest2.
    if (status != 404) {
        upd_log("/update/manifest2: the server answered %lu", status);
        upd_fail("no connection to the server");
        return nullptr;
    }
    request = upd_http_get("/update/manifest", &status);
    if (!request || status != 200) {
        // The request is closed first; the next line looks only at whether the pointer was null
        // and does not use the handle.
        upd_http_done(request);
        upd_fail(request && status == 404 ? "nothing is published yet" : "no connection to the server");
        return nullptr;
    }
    char* body = upd_http_read_all(request, UPD_MANIFEST_MAX, &length);
    upd_http_done(request);
    if (!body) upd_fail("no connection to the server");
    return body;
}

// Used for each return once a connection has been tried, so that no path leaves the handles open.
static int finish(int result) {
    upd_http_close();
    return result;
}

// Returns 1 when the game is updated or already current, else 0. The order matters: the list is
// read and compared first, all downloads are checked before the install starts, and the notes come
// last.
int upd_run_update(void) {
    if (!upd_run.folder_is_game) {
        upd_fail("the game is not in this folder");
        return 0;
    }
    if (upd_run.wait_id) {
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, upd_run.wait_id);
        upd_status("%s", upd_text("Waiting for the game to close..."));
        if (process) {
            // A game given by wait_id gets 30 seconds to close. When the process cannot be opened
            // it is taken as gone, and the run goes on.
            const DWORD waited = WaitForSingleObject(process, 30000);
            CloseHandle(process);
            if (waited != WAIT_OBJECT_0) {
                upd_fail("the game did not close");
                return 0;
            }
        }
    }
    upd_status("%s", upd_text("Looking for the newest version..."));
    if (!upd_http_connect()) return finish(0);
    char* manifest = fetch_manifest();
    if (!manifest) return finish(0);
    const bool usable = upd_parse_manifest(manifest);
    // The parser has copied what it needs into upd_run, so the body can go.
    free(manifest);
    if (!usable) return finish(0);
    upd_log("the newest version: %s, %d files (the player's: %s)", upd_run.newest, upd_run.file_count,
            upd_run.from[0] ? upd_run.from : "?");
    upd_run.bytes_to_download = upd_run.bytes_downloaded = 0;
    int to_download = 0;
    for (int i = 0; i < upd_run.file_count; i++) {
        UpdFile& f = upd_run.files[i];
        f.to_download = !upd_file_is_current(&f);
        if (f.to_download) {
            to_download++;
            upd_run.bytes_to_download += f.size;
        }
        upd_log("  %-28s %s", f.name, f.to_download ? "to download" : "the same");
    }
    // Needs a known version of the player's that equals the newest, and no file to download. If
    // the files match but the version differs or is not known, the run goes on without download or
    // install and still fetches the notes.
    if (upd_run.from[0] && strcmp(upd_run.from, upd_run.newest) == 0 && to_download == 0) {
        upd_log("the game is up to date");
        upd_run.up_to_date = 1;
        return finish(1);
    }
    // Without a process to wait for, the open game is looked for by itself. This wait has no time
    // limit and looks every half second.
    if (!upd_run.wait_id && upd_game_is_running()) {
        upd_status("%s", upd_text("Waiting for the game to close..."));
        upd_log("the game is open: waiting for it to close");
        while (upd_game_is_running())
            upd_run.sleep_ms(500);
    }
    for (int i = 0; i < upd_run.file_count; i++) {
        if (!upd_run.files[i].to_download) continue;
        // One failed file removes the downloads of all the others. Nothing has been installed at
        // this point, so the game's files are still the old ones.
        if (!upd_download_file(&upd_run.files[i])) {
            delete_downloads();
            return finish(0);
        }
    }
    // The notes' result is not checked: an update without notes still counts as done.
    if (to_download > 0 && !upd_install()) return finish(0);
    upd_fetch_notes();
    upd_log("patch notes shown: %u characters", upd_run.notes ? (unsigned)strlen(upd_run.notes) : 0u);
    return finish(1);
}
