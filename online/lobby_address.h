#pragma once
// The lobby's address: the one reading of it, shared by the WebSocket, the HTTP helpers, the
// start check's hand-off to the updater and the updater's own command line.
#include <stddef.h>

// The built-in lobby address, used when the run names none. The reserved ".invalid" name
// never resolves: no public lobby is configured, so nothing leaves the machine by accident.
constexpr const char LOBBY_DEFAULT_ADDRESS[] = "lobby.vexa-plus.invalid";

// Longest address text accepted, and longest host.
constexpr size_t LOBBY_ADDRESS_MAX = 127;

struct LobbyAddress {
    int plain;      // 1 for "ws://" (plain WebSocket), 0 for TLS
    char host[128]; // 1 to 127 letters, digits, '.' or '-'
    int port;       // 1 to 65535: the given one, else 80 plain or 443 secure
};

// Reads an address: "ws://" at its start means plain WebSocket (port 80), anything else TLS
// (port 443); the host runs from after "://" (or from the start) to the first ':' or '/'; a
// ':' before any '/' gives the port in decimal; a path is ignored. An address that is empty,
// longer than LOBBY_ADDRESS_MAX, or whose host or port is not as above gives 0 with one log
// line (control characters shown as '?'), and *out cleared; 1 otherwise.
int lobby_parse_address(const char* text, LobbyAddress* out);

// The reading itself, without logging: null when text is accepted (with *out filled), else
// the reason it is refused (*out cleared). With LOBBY_ADDRESS_HTTP, "http://" is read as a
// plain address as "ws://" is (the update requests' own form). Any thread; no state.
enum : int { LOBBY_ADDRESS_HTTP = 1 };
const char* lobby_read_address(const char* text, int flags, LobbyAddress* out);

// 1 when text is an address lobby_parse_address accepts, without logging: for callers that
// check an address before handing it to another program.
int lobby_address_is_valid(const char* text);
