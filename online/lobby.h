#pragma once
// The lobby client: one WebSocket to the lobby server ("/lobby" on the lobby address of the run,
// else the built-in one), a receive thread that hands each message to the dispatcher
// (online/lobby_state.h), a send queue with a thread of its own, reconnection with the saved
// session after a break, the keep-alive, and the saved account.
#include <stddef.h>
#include <stdint.h>

// The program's version text (VEXA_VERSION_TEXT of version.h), sent to the lobby; never fails.
const char* lobby_version_text(void);
// The build text shown by the pages and written into replay heads and reports: the same text.
const char* lobby_build_text(void);

// The hellos. Each keeps the login (and keep: whether a new session token is saved for
// signing in automatically), formats its hello and connects. A login, name, password or code
// holding a tab, a line break or another control character (or a login or name holding ':')
// is refused with one log line and nothing is contacted: 0; else 1. Main thread.
int lobby_hello_signin(const char* login, const char* password, int keep);
int lobby_hello_register(const char* login, const char* password, const char* display_name, int keep);
int lobby_hello_recover(const char* login, const char* recovery_code, const char* new_password, int keep);
// Signs in with the saved session (the account file is read first when it was not yet read).
int lobby_hello_session(void);
// The online test mode's made-up player; keep is 0.
int lobby_hello_test(const char* name);

// Connects as user_name (for the log) with the pending hello: disconnects an earlier
// connection first, clears the lobby state (then connecting), opens the UDP socket, starts
// the router's port mapping, the receive thread and the UDP thread. An address the run names
// that cannot be read ends the connection at once (state 3 "no_server") and contacts nothing.
// Main thread.
void lobby_connect(const char* user_name);
// Sends what waits (at most 1 s), closes the WebSocket (status 1000), waits for the
// connection's threads (3 s each), closes the UDP socket, releases the port mapping and clears
// the lobby state (then off). Nothing when no connection was made. Main thread.
void lobby_disconnect(void);

// Formats one message (printf; texts from outside only as "%s" arguments) and queues it: 1
// queued, 0 dropped (1 MB already waiting), -1 not sent (longer than 16,447 bytes, a
// formatting error, or the queue never started). Any thread; the lobby lock may be held.
int lobby_send(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

// LobbyState.connection (online/lobby_state.h), under the lobby lock: 0 off, 1 connecting, 2 in
// the lobby, 3 ended with a reason. Any thread.
int lobby_connection_state(void);

// 1 when the address's host is "127.0.0.1" or "localhost" (any case).
int lobby_is_local(void);
// 1 when the default route's adapter is a Wi-Fi one.
int lobby_is_wifi(void);
// Ends the connection's state with a reason (state 3), under the lobby lock.
void lobby_end(const char* reason);

// The saved account ("online_account.bin" in the save folder, sealed for the user).
// Reads and unseals the file; a missing, unreadable or foreign file changes nothing.
void lobby_account_read(void);
// Seals and writes the file durably (a failed write leaves the old one), or deletes it when
// no login is kept. Never under the lobby lock. 1 when done.
int lobby_account_write(void);
// 1 when a session token is kept for signing in automatically (the file is read first when
// it was not yet read); copies the saved login and display name (16 bytes each, may be null).
int lobby_saved_account(char* login_out, char* name_out);
// Copies the session token (empty when there is none) under the lobby lock.
void lobby_session_token(char* out, size_t size);

// The HTTP requests on the lobby's host. The status, or -1 when no answer came (also for a
// plain address whose host is not this computer). get: the body (at most size bytes, not
// terminated) and its length. post: the answer (at most answer_size - 1 bytes, terminated).
// Block the calling thread.
int lobby_http_get(const char* path, void* buffer, size_t size, size_t* length);
int lobby_http_post(const char* path, const char* content_type, const void* body, size_t body_length,
                    char* answer, size_t answer_size);

// The newest published version: the check runs on a thread of its own.
void lobby_update_check_start(void);
// 0 running or not asked, 1 known (the newest version text copied, empty when none), 255
// failed.
int lobby_update_check_result(char* buffer, size_t size);

// The replay writer's word that a set's match was written (match number 0 is ignored): it is
// uploaded when the lobby asked for it within 10 minutes. Any thread.
void lobby_replay_written(uint32_t random_start, int match_number, const char* path);
// The two rings the upload pairs: the lobby's asks and the written replays.
enum LobbyUploadRing { LOBBY_UPLOAD_ASKS = 0, LOBBY_UPLOAD_WRITTEN = 1 };
// Adds a record to a ring and starts any upload now due.
void lobby_replay_upload_start(int ring, uint32_t random_start, int match_number, const char* set_id,
                               const char* path);
