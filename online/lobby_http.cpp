// Plain HTTP requests on the lobby's host: the two request helpers, the check for the newest
// version and the upload of a set's replay the lobby asked for.
#include <windows.h>
#include <winhttp.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "online/lobby.h"
#include "online/lobby_internal.h"
#include "online/lobby_parse.h"
#include "online/lobby_udp.h"
#include "shell/log.h"

namespace {

// One request on the calling thread to the lobby's host: the status, or -1 when no answer came.
int request(const char* method, const char* path, const wchar_t* headers, const void* body,
            size_t body_length, const LobbyHttpTimeouts& t, uint8_t* answer, size_t capacity,
            size_t* length) {
    // Cleared before the early returns, so a -1 leaves no old length with the caller.
    if (length) *length = 0;
    LobbyAddress address;
    if (!lobby_run_address(&address)) return -1;
    // Plain HTTP passes for the two loopback spellings compared here; elsewhere it ends in -1
    // before a connection is tried, because the replay upload carries the session token in its
    // body.
    if (address.plain && strcmp(address.host, "127.0.0.1") != 0 && _stricmp(address.host, "localhost") != 0)
        return -1;
    const int status = lobby_http_request(address.host, address.port, !address.plain, method, path, headers,
                                          body, body_length, t, answer, capacity, length);
    // The 3xx status still goes back to the caller: a 302 makes update_check store 255 and upload
    // report "refused".
    if (status >= 300 && status <= 399)
        log_line("online: %s %s: the lobby answered %d, a redirect, which is not followed", method, path,
                 status);
    return status;
}

// ---- the update check
HANDLE check_thread;
int32_t check_result; // atomic: 0 running or not asked, 1 known, 255 failed
// Under the lobby lock. Empty while check_result is 1 means that the lobby named no version (a
// 404).
char newest[32];

DWORD WINAPI update_check(void*) {
    uint8_t body[63];
    size_t length = 0;
    const int status = lobby_http_get("/update/latest", body, sizeof body, &length);
    char version[32] = "";
    if (status == 200) {
        // The lobby's text is shown and compared: printable characters only, at most 31.
        size_t n = 0;
        // Bytes outside the range are dropped, not replaced: "1.4\r\n" becomes "1.4".
        for (size_t i = 0; i < length && n < sizeof version - 1; i++)
            if (body[i] >= 0x21 && body[i] <= 0x7E) version[n++] = char(body[i]);
        version[n] = 0;
    }
    // A 404 counts as a known answer: version is still empty and the result is 1, not 255.
    if (status == 200 || status == 404) {
        lobby_lock();
        memcpy(newest, version, sizeof newest);
        lobby_unlock();
        log_line("online: the newest published version is %s (this one: %s)", version[0] ? version : "none",
                 lobby_version_text());
        // Stored after newest is filled, with release order, so a reader that loads 1 does not
        // pick up the text of an earlier check.
        __atomic_store_n(&check_result, 1, __ATOMIC_RELEASE);
    } else {
        log_line("online: the newest version not known (the lobby's answer: %d)", status);
        __atomic_store_n(&check_result, 255, __ATOMIC_RELEASE);
    }
    return 0;
}

// ---- the replay upload
enum : uint64_t { UPLOAD_WINDOW_MS = 600000 };

// Serves both rings. When two records pair up, set_id comes from the ask and path from the written
// replay; random_start and match_number must agree. A match_number of 0 marks a slot that is free
// or used up.
struct UploadRecord {
    uint32_t random_start;
    int32_t match_number;
    uint64_t tick;
    char set_id[20];
    char path[700];
};

// The first index is the ring, LOBBY_UPLOAD_ASKS or LOBBY_UPLOAD_WRITTEN. write_index names the
// slot filled next, so a ninth record replaces the oldest of eight.
struct Rings {
    UploadRecord records[2][8];
    int write_index[2];
} rings; // under the lobby lock

// The thread owns the record and frees it at the end. The outcome travels in why: null means sent,
// otherwise it is the reason for the log, and the cleanup is common to both.
DWORD WINAPI upload(void* parameter) {
    UploadRecord* record = static_cast<UploadRecord*>(parameter);
    const char* why = nullptr;
    long size = -1;
    int status = -1;
    char answer[40] = "";
    HANDLE file = CreateFileA(record->path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER file_size = {};
    if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &file_size)) {
        why = "its file could not be read";
    } else {
        // Only for the log, where long has 32 bits on Windows: 3,000,000,000 bytes show as
        // 2147483647. The limits below test the full 64-bit size.
        size = long(file_size.QuadPart > 0x7FFFFFFF ? 0x7FFFFFFF : file_size.QuadPart);
        char token[65];
        lobby_session_token(token, sizeof token);
        if (strlen(token) != 64) {
            why = "no session";
        } else if (file_size.QuadPart > 65536) {
            why = "too big";
        } else if (file_size.QuadPart < 1) {
            why = "its file could not be read";
        } else {
            // The body is the 64 token characters, a newline and the file, so a replay of 1,000
            // bytes makes 1,065. The file is read straight to offset 65, which saves a second
            // buffer.
            const size_t body_length = 65 + size_t(file_size.QuadPart);
            char* body = static_cast<char*>(malloc(body_length));
            DWORD read = 0;
            // A short read counts as a failure too; otherwise the tail of the buffer would be sent
            // uninitialised.
            if (!body || !ReadFile(file, body + 65, DWORD(file_size.QuadPart), &read, nullptr) ||
                read != DWORD(file_size.QuadPart)) {
                why = "its file could not be read";
                size = -1;
            } else {
                memcpy(body, token, 64);
                body[64] = '\n';
                char path[64];
                snprintf(path, sizeof path, "/replay?id=%s", record->set_id);
                status = lobby_http_post(path, "application/octet-stream", body, body_length, answer,
                                         sizeof answer);
                why = status == 200 ? nullptr : status < 0 ? "the lobby was not reached" : "refused";
            }
            if (body) {
                // The token fills just the first 64 bytes; what follows is the replay, which needs
                // no wiping. It must happen before free, while the memory is still owned.
                lobby_wipe(body, 64, "upload token");
                free(body);
            }
        }
        lobby_wipe(token, sizeof token, "session token");
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    char shown[21];
    // The lobby's answer goes to the log in at most 20 bytes, its control characters turned to
    // '?', so it cannot break the log line.
    lobby_copy_text(shown, sizeof shown, answer);
    if (!why)
        log_line("online: match %d's replay sent to the lobby (%ld bytes): %s", record->match_number, size,
                 shown);
    else
        log_line("online: match %d's replay not sent to the lobby (%s; %ld bytes; %d %s)",
                 record->match_number, why, size, status, shown);
    free(record);
    return 0;
}

} // namespace

// Each stage runs only when the one before gave its handle. A failure therefore falls through to
// the closing calls with status still -1, and there is one way out once the session is opened.
int lobby_http_request(const char* host_name, int port, int secure, const char* method, const char* path,
                       const wchar_t* headers, const void* body, size_t body_length,
                       const LobbyHttpTimeouts& t, uint8_t* answer, size_t capacity, size_t* length) {
    if (length) *length = 0;
    // The length is later cast to DWORD, so a larger one is refused here and not cut.
    if (!path || path[0] != '/' || body_length > 0x7FFFFFFF) return -1;
    wchar_t host[LOBBY_ADDRESS_MAX + 1], wide_path[1024], wide_method[8];
    // The -1 converts the terminator as well, and text that does not fit gives 0: a path of 1,024
    // bytes in plain ASCII is refused, not shortened.
    if (!MultiByteToWideChar(CP_UTF8, 0, host_name, -1, host, LOBBY_ADDRESS_MAX + 1) ||
        !MultiByteToWideChar(CP_UTF8, 0, path, -1, wide_path, 1024) ||
        !MultiByteToWideChar(CP_UTF8, 0, method, -1, wide_method, 8))
        return -1;
    int status = -1;
    HINTERNET session = WinHttpOpen(L"VEXA+", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0);
    HINTERNET connect = nullptr, req = nullptr;
    // A redirect answer stands as the answer and is never followed: the address it names was never
    // checked as the host's own was (another host, plain HTTP anywhere).
    const DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    // If the policy cannot be set, nothing is sent: the null session skips all later stages.
    if (session && !WinHttpSetOption(session, WINHTTP_OPTION_REDIRECT_POLICY, (void*)&never, sizeof never)) {
        WinHttpCloseHandle(session);
        session = nullptr;
    }
    if (session) {
        // Set on the session before the request handle is made, because that handle inherits the
        // timeouts.
        WinHttpSetTimeouts(session, t.resolve, t.connect, t.send, t.receive);
        connect = WinHttpConnect(session, host, INTERNET_PORT(port), 0);
    }
    if (connect)
        req = WinHttpOpenRequest(connect, wide_method, wide_path, nullptr, WINHTTP_NO_REFERER,
                                 WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0);
    // A header length of -1 tells WinHTTP to measure the text itself. The body length is given
    // twice, as the part sent now and as the total, so no later write call is needed.
    if (req &&
        WinHttpSendRequest(req, headers ? headers : WINHTTP_NO_ADDITIONAL_HEADERS, headers ? DWORD(-1L) : 0,
                           const_cast<void*>(body), DWORD(body_length), DWORD(body_length), 0) &&
        WinHttpReceiveResponse(req, nullptr)) {
        DWORD code = 0, size = sizeof code;
        if (WinHttpQueryHeaders(req, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                WINHTTP_HEADER_NAME_BY_INDEX, &code, &size, WINHTTP_NO_HEADER_INDEX))
            status = int(code);
        size_t got = 0;
        // WinHTTP hands the body over in pieces, hence the loop. Reading stops at capacity: with
        // 63 bytes of room, a 100-byte body leaves got at 63 and the rest unread. A failed read
        // also ends it, and the status stands with what had come.
        while (status >= 0 && got < capacity) {
            DWORD read = 0;
            if (!WinHttpReadData(req, answer + got, DWORD(capacity - got), &read) || read == 0) break;
            got += read;
        }
        if (length) *length = got;
    }
    if (req) WinHttpCloseHandle(req);
    if (connect) WinHttpCloseHandle(connect);
    if (session) WinHttpCloseHandle(session);
    return status;
}

int lobby_http_get(const char* path, void* buffer, size_t size, size_t* length) {
    return request("GET", path, nullptr, nullptr, 0, LobbyHttpTimeouts{5000, 5000, 5000, 5000},
                   static_cast<uint8_t*>(buffer), size, length);
}

int lobby_http_post(const char* path, const char* content_type, const void* body, size_t body_length,
                    char* answer, size_t answer_size) {
    if (answer && answer_size) answer[0] = 0;
    // Control characters are refused, so the type cannot end its line and start another header.
    if (!content_type || !lobby_text_is_sendable(content_type, 1)) return -1;
    wchar_t headers[300];
    wchar_t type[256];
    if (!MultiByteToWideChar(CP_UTF8, 0, content_type, -1, type, 256)) return -1;
    // At most 255 characters of type, 14 before it, 2 after it and the zero make 272, within the
    // 300.
    swprintf(headers, 300, L"Content-Type: %ls\r\n", type);
    size_t length = 0;
    // One byte is held back for the zero written below: upload's 40-byte answer takes 39 at most.
    const int status =
        request("POST", path, headers, body, body_length, LobbyHttpTimeouts{10000, 10000, 30000, 30000},
                reinterpret_cast<uint8_t*>(answer), answer_size ? answer_size - 1 : 0, &length);
    if (answer && answer_size) answer[length] = 0;
    return status;
}

// check_thread has no lock of its own, so calls must not overlap.
void lobby_update_check_start(void) {
    if (check_thread) {
        // A zero wait only asks whether the thread has ended. While it runs, the new call does
        // nothing and the running check gives the result.
        if (WaitForSingleObject(check_thread, 0) != WAIT_OBJECT_0) return;
        CloseHandle(check_thread);
        check_thread = nullptr;
    }
    // Reset before the thread exists; afterwards it could wipe out a result already stored.
    __atomic_store_n(&check_result, 0, __ATOMIC_RELEASE);
    check_thread = CreateThread(nullptr, 0, update_check, nullptr, 0, nullptr);
    if (!check_thread) {
        log_line("online: the newest version not known (its thread could not start, error %lu)",
                 GetLastError());
        __atomic_store_n(&check_result, 255, __ATOMIC_RELEASE);
    }
}

// buffer is written only for result 1; with 0 or 255 it keeps what it held.
int lobby_update_check_result(char* buffer, size_t size) {
    const int result = __atomic_load_n(&check_result, __ATOMIC_ACQUIRE);
    if (result == 1 && buffer && size) {
        lobby_lock();
        snprintf(buffer, size, "%s", newest);
        lobby_unlock();
    }
    return result;
}

// The ask and the written replay may come in either order: each call stores its record, then looks
// for a pair across both rings. At most one upload starts per call.
void lobby_replay_upload_start(int ring, uint32_t random_start, int match_number, const char* set_id,
                               const char* path) {
    if (ring != LOBBY_UPLOAD_ASKS && ring != LOBBY_UPLOAD_WRITTEN) return;
    UploadRecord* due = nullptr;
    lobby_lock();
    UploadRecord& slot = rings.records[ring][rings.write_index[ring]];
    rings.write_index[ring] = (rings.write_index[ring] + 1) % 8;
    memset(&slot, 0, sizeof slot);
    slot.random_start = random_start;
    slot.match_number = match_number;
    slot.tick = lobby_clock_ms();
    lobby_copy_text(slot.set_id, sizeof slot.set_id, set_id ? set_id : "");
    snprintf(slot.path, sizeof slot.path, "%s", path ? path : "");
    // Read after slot.tick, so the unsigned age of the new record does not wrap below zero. An age
    // of 599,999 ms still counts, 600,000 does not.
    const uint64_t now = lobby_clock_ms();
    for (UploadRecord& ask : rings.records[LOBBY_UPLOAD_ASKS]) {
        if (due) break;
        if (ask.match_number == 0 || now - ask.tick >= UPLOAD_WINDOW_MS) continue;
        for (UploadRecord& written : rings.records[LOBBY_UPLOAD_WRITTEN]) {
            if (written.match_number != ask.match_number || written.random_start != ask.random_start ||
                now - written.tick >= UPLOAD_WINDOW_MS)
                continue;
            // A copy of its own, since the slot can be overwritten once the lock is released while
            // the thread still reads the record.
            due = static_cast<UploadRecord*>(malloc(sizeof(UploadRecord)));
            if (due) {
                *due = written;
                memcpy(due->set_id, ask.set_id, sizeof due->set_id);
            }
            // Each ask and each written replay makes one upload at most.
            ask.match_number = 0;
            written.match_number = 0;
            break;
        }
    }
    lobby_unlock();
    if (!due) return;
    // Started suspended so that the lower priority holds from its first instruction. Once resumed,
    // the thread owns due, which must not be touched here any more.
    HANDLE thread = CreateThread(nullptr, 0, upload, due, CREATE_SUSPENDED, nullptr);
    if (!thread) {
        log_line("online: match %d's replay not sent to the lobby (its thread could not start, error %lu)",
                 due->match_number, GetLastError());
        free(due);
        return;
    }
    SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
    ResumeThread(thread);
    CloseHandle(thread);
}

void lobby_replay_written(uint32_t random_start, int match_number, const char* path) {
    // 0 marks an empty slot, so such a record could never be paired and would only push out an
    // older one.
    if (match_number == 0) return;
    lobby_replay_upload_start(LOBBY_UPLOAD_WRITTEN, random_start, match_number, "", path);
}
