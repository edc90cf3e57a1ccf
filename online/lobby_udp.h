#pragma once
// The connection's UDP socket: everything of a set (the rollback session's packets and the
// set's control packets) and the client's own STUN traffic. The UDP thread reads it, finds the
// public address over STUN and reports it ("address"), measures the line with probes ("edge",
// and the own line during a set), passes the router's NAT state on ("nat") and sends the
// lobby's keep-alive.
#include <stddef.h>
#include <stdint.h>

struct sockaddr_in;

// Sends a datagram on the shared socket; nothing when it is closed. Any thread.
void lobby_udp_send(const void* bytes, int length, const sockaddr_in* address);
// The shared socket's local port, 0 when it is closed.
int lobby_udp_port(void);

// The milliseconds of the performance counter; the one clock of the lobby client's waits
// (tests inject their own, online/lobby_test.h).
uint64_t lobby_clock_ms(void);

// Reports the public address to the lobby ("address") unless it is the one reported last.
// UDP thread.
void lobby_report_address(const char* public_address, unsigned public_port);

// The own line's flags (LOBBY_LINE_*) and loss percentage, judged from the probes during a
// set. Any thread.
enum { LOBBY_LINE_LOSS = 1, LOBBY_LINE_SPIKES = 2, LOBBY_LINE_LARGE_SPIKES = 4 };
int lobby_own_line_flags(void);
int lobby_own_loss(void);

// The STUN side of the UDP thread. nat_send_probe sends the next line probe;
// nat_read_stun_answer takes an address answer (1 when it was one); nat_resolve_stun_server
// finds the STUN host's IPv4 address (port 3478): 1 when it resolved. UDP thread.
void nat_send_probe(void);
int nat_read_stun_answer(const uint8_t* bytes, int length);
int nat_resolve_stun_server(sockaddr_in* out);

// The STUN address answer's reading: bytes, the 12-byte transaction id expected, and the
// mapped address (host order) and port. 1 when it is a binding success for that id with an
// IPv4 XOR-MAPPED-ADDRESS; otherwise 0 and *why says what it lacked.
int nat_stun_mapped_address(const uint8_t* bytes, int length, const uint8_t transaction_id[12],
                            uint32_t* address, uint16_t* port, const char** why);
// Fills the 20-byte binding request with the transaction id.
void nat_stun_request(uint8_t out[20], const uint8_t transaction_id[12]);
