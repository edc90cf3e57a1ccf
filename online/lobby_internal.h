#pragma once
// What the lobby client's own modules share (the state and dispatcher, the connection, the
// UDP thread, the account file, the HTTP helpers). Not for other subsystems.
#include <stddef.h>
#include <stdint.h>

#include "online/lobby_address.h"
#include "online/lobby_state.h"

// ---- The lobby lock and what it guards (lobby_state.cpp).
void lobby_lock(void);
void lobby_unlock(void);
extern LobbyState lobby_state;
// The last error word of the lobby ("error", "restart"); the receive thread decides on it
// whether to reconnect.
extern char lobby_last_error[24];
// lobby_dispatch for the receive thread of a connection generation: nothing once it is gone.
void lobby_dispatch_for(uint32_t generation, char* text);
// Clears the record, keeping nothing but the change counter + 1 (or 1 when connecting).
void lobby_state_clear(uint32_t connection);

// The saved account, under the lobby lock (lobby_account.cpp reads and writes the file).
struct LobbyAccount {
    char login[LOBBY_NAME_SIZE];
    char name[LOBBY_NAME_SIZE];
    char token[65];
    int32_t keep; // the token is saved for signing in automatically
    int32_t read; // the file was read (or tried) this run
};
extern LobbyAccount lobby_account;
// Removes the account file (the login is gone). Never under the lobby lock.
int lobby_account_remove(void);

// ---- The connection (lobby_connection.cpp).
// A "welcome" came: the connection is resumable; returns the tick when its reconnection began
// (0 when this is the first welcome of the connection) and forgets it.
uint64_t lobby_connection_welcomed(void);
// "deleted" and "signed_out": the connection ends without reconnecting.
void lobby_connection_no_reconnect(void);
// The kept set messages younger than 60 s, sent again oldest first; their count.
int lobby_resend_kept(void);
void lobby_resend_clear(void);
// The run's lobby address (read once by lobby_connect): 1 when it could be read.
int lobby_run_address(LobbyAddress* out);
// The connection generation a thread works for is still the current one, and no disconnect
// is under way.
int lobby_generation_current(uint32_t generation);
// lobby_send for a connection generation: dropped (-1) when that connection is gone.
int lobby_send_for(uint32_t generation, const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
// The wait before reconnection try attempt (from 0): 200, 1,000, 2,000, 4,000, 8,000 ms, then
// 15,000 ms.
int lobby_reconnect_wait_ms(unsigned attempt);
// The keep-alive's way to make the connection again: closes the WebSocket handle, which ends
// the receive thread's waiting at once.
void lobby_connection_close_socket(void);
// Waits ms on the lobby clock for the handle; 1 when it was signalled.
int lobby_wait_on(void* handle, unsigned ms);
// The tick of the last received message (set by the dispatcher).
void lobby_note_received(void);
uint64_t lobby_last_received(void);

// ---- HTTP (lobby_http.cpp).
struct LobbyHttpTimeouts {
    int resolve, connect, send, receive; // ms
};
// One synchronous WinHTTP request to host:port (secure: HTTPS) on the calling thread: the status,
// or -1 when no answer came. The body read (at most capacity bytes, not terminated) and its
// length. headers: extra "Name: value\r\n" lines, or null. For the lobby's host and the router.
int lobby_http_request(const char* host, int port, int secure, const char* method, const char* path,
                       const wchar_t* headers, const void* body, size_t body_length,
                       const LobbyHttpTimeouts& timeouts, uint8_t* answer, size_t capacity, size_t* length);

// ---- The UDP thread (lobby_udp.cpp).
// The address is found and reported again (a "welcome").
void lobby_udp_address_again(void);
// The "edge" and "nat" values last sent are forgotten (the WebSocket was opened).
void lobby_udp_forget_reports(void);
// The shared socket for lobby_udp_send (INVALID_SOCKET when closed) and its local port.
void lobby_udp_set_socket(uintptr_t socket, int port);
// The UDP thread of a connection generation; socket is the connection's. Returns at a
// disconnect (the stop event).
void lobby_udp_run(uint32_t generation, uintptr_t socket, void* stop_event);

// ---- Refusals: a whole incoming message (or a STUN, NAT-PMP or SSDP answer) not acted on.
// One line with the reason and the kind, at most 20 a connection; the rest are counted.
void lobby_refuse(const char* reason, const char* kind);
void lobby_refusals_reset(void);
// The count past the 20 lines, logged at a disconnect.
void lobby_refusals_report(void);

// Wipes a buffer that held a secret (the compiler may not drop it), then tells the test hook.
void lobby_wipe(void* bytes, size_t length, const char* what);
