#pragma once
// The rollback session: two players' programs run the same game frames in lock step over
// UDP while each side plays its own input at once. The session predicts the other side's
// input, keeps a saved state of each recent frame through the host's callbacks, and when a
// real input proves a prediction wrong it loads the earlier state and runs the frames again.
//
// Everything (functions, callbacks, hooks) runs on the caller's thread; the session takes no
// lock. The host's calling order, every refresh once event ROLLNET_EVENT_RUNNING has come:
//   rollnet_idle (timeout 0) - may load a state and run frames again through `advance`;
//   rollnet_add_local_input for the local handle (a non-zero result holds this refresh);
//   rollnet_synchronize_input; the game frame runs; rollnet_advance_frame.
// Those three pair exactly once a frame.

#include <stdint.h>

#include "rollnet/connect_status.h"

struct sockaddr_in;
class RollnetSession;

typedef int32_t PlayerHandle; // the player number: 1 for the first queue, 2 for the second

// Results of every rollnet_ function.
typedef int32_t SessionResult;
enum {
    ROLLNET_OK = 0,
    ROLLNET_ERROR_NO_SESSION = 1,
    ROLLNET_ERROR_INVALID_PLAYER_HANDLE = 2,
    ROLLNET_ERROR_PLAYER_OUT_OF_RANGE = 3,
    ROLLNET_ERROR_PREDICTION_THRESHOLD = 4, // the input is refused for now
    ROLLNET_ERROR_UNSUPPORTED = 5,
    ROLLNET_ERROR_NOT_SYNCHRONIZED = 6,
    ROLLNET_ERROR_IN_ROLLBACK = 7,
    ROLLNET_ERROR_PLAYER_DISCONNECTED = 9,
    ROLLNET_ERROR_INVALID_REQUEST = 10, // a bad argument: an address, a size, a count
    ROLLNET_ERROR_STATE_LOST = 11,      // a rollback needed a state the host could not keep
};

// Event codes of SessionEvent; the words' meanings follow each code.
enum {
    ROLLNET_EVENT_CONNECTED = 1000,     // word 0: player handle
    ROLLNET_EVENT_SYNCHRONIZING = 1001, // word 0: handle, 1: round trips done, 2: needed
    ROLLNET_EVENT_SYNCHRONIZED = 1002,  // word 0: handle
    ROLLNET_EVENT_RUNNING = 1003,       // every peer is synchronized: frames may run
    ROLLNET_EVENT_DISCONNECTED = 1004,  // word 0: handle
    ROLLNET_EVENT_TIMESYNC = 1005,      // word 0: frames to wait (3 to 9)
    ROLLNET_EVENT_INTERRUPTED = 1006,   // word 0: handle, 1: ms left before disconnection
    ROLLNET_EVENT_RESUMED = 1007,       // word 0: handle
    ROLLNET_EVENT_STATE_LOST = 1008,    // word 0: the frame that could not be loaded
};

struct SessionEvent {
    int32_t code;
    int32_t words[3];
};

enum { SESSION_PLAYER_LOCAL = 0, SESSION_PLAYER_REMOTE = 1 };

struct SessionPlayer {
    int32_t size;       // sizeof(SessionPlayer)
    int32_t type;       // SESSION_PLAYER_LOCAL or SESSION_PLAYER_REMOTE
    int32_t player_num; // 1-based
    char address[32];   // remote: dotted IPv4 text, NUL-terminated
    uint16_t port;      // remote: host byte order
};

// The host's side of the session, copied when the session starts.
struct SessionCallbacks {
    // Once, at the end of rollnet_start_session.
    bool (*begin)(const char* game);
    // Keep the current game state in a buffer of the host's making; return false (or a null
    // buffer) when it could not be kept: the session then never rolls back to that frame.
    bool (*save)(uint8_t** buffer, int32_t* length, int32_t* checksum, int32_t frame);
    // Make a kept state the current one.
    bool (*load)(uint8_t* buffer, int32_t length);
    // Never called by this session.
    bool (*log)(const char* filename, uint8_t* buffer, int32_t length);
    // The session no longer needs that kept state (called with null for empty slots too).
    void (*free)(void* buffer);
    // Run exactly one game frame now with the inputs rollnet_synchronize_input gives, then
    // call rollnet_advance_frame. Called only while frames are run again after a rollback.
    bool (*advance)(int32_t flags);
    bool (*on_event)(SessionEvent* event);
};

struct SessionStats {
    int32_t pending_inputs; // local inputs sent and not yet acknowledged by that peer
    int32_t receive_queue;  // always 0
    int32_t round_trip_ms;
    int32_t kbytes_per_s;     // sent, as of the last statistics pass
    int32_t local_advantage;  // frames the peer is estimated to be ahead of this side
    int32_t remote_advantage; // the same as the peer reported it
};

// The transport replaces the socket: every rollback packet leaves through send and arrives
// through receive, and the session's timers read clock. The hooks are set process-wide and
// copied into each session when it starts, so sessions started with different hooks (and
// contexts) run side by side.
struct RollnetTransport {
    void* context;
    // Send one packet to the destination (family, port and address in network order).
    void (*send)(void* context, const uint8_t* bytes, int32_t length, const sockaddr_in* destination);
    // Copy one waiting packet (at most capacity bytes) and fill in its source; return its
    // length, or 0 or less when nothing waits. Called until it returns 0 or less each poll.
    int32_t (*receive)(void* context, uint8_t* buffer, int32_t capacity, sockaddr_in* source);
    // Milliseconds; null for the system's millisecond clock (timeGetTime).
    uint32_t (*clock_ms)(void* context);
    // Four random bytes for the session's magic and handshake numbers; null for the system's
    // cryptographic random source. A seeded source makes a test's run the same every time.
    uint32_t (*random32)(void* context);
};

// Sets the hooks the next sessions copy; send and receive must be set before
// rollnet_start_session. A null pointer clears them.
void rollnet_set_transport(const RollnetTransport* transport);

// Creates a peer-to-peer session (1 to ROLLNET_MAX_PLAYERS players, 1 to 18 bytes of input
// each). The local port is not used: the transport replaces the socket. Fails with
// ROLLNET_ERROR_INVALID_REQUEST for missing callbacks or hooks and counts out of range.
SessionResult rollnet_start_session(RollnetSession** session, const SessionCallbacks* callbacks,
                                    const char* game, int32_t num_players, int32_t input_size,
                                    uint16_t local_port);

// Adding the remote player starts the handshake. A remote address must be a dotted IPv4
// address that is neither 0.0.0.0, broadcast nor multicast (else ROLLNET_ERROR_INVALID_REQUEST).
SessionResult rollnet_add_player(RollnetSession* session, const SessionPlayer* player, PlayerHandle* handle);
SessionResult rollnet_add_local_input(RollnetSession* session, PlayerHandle handle, const void* values,
                                      int32_t size);
// All players' inputs of the current frame, player 1 first; bit i of *disconnect_flags
// (may be null) is set when player i + 1 is disconnected for this frame (its bytes are zero).
SessionResult rollnet_synchronize_input(RollnetSession* session, void* values, int32_t size,
                                        int32_t* disconnect_flags);
SessionResult rollnet_advance_frame(RollnetSession* session);
SessionResult rollnet_idle(RollnetSession* session, int32_t timeout_ms);
// The last confirmed frame as the latest poll computed it (-1 before the first).
SessionResult rollnet_get_confirmed_frame(RollnetSession* session, int32_t* frame);
SessionResult rollnet_get_network_stats(RollnetSession* session, PlayerHandle handle, SessionStats* stats);
// 0 to ROLLNET_MAX_FRAME_DELAY frames.
SessionResult rollnet_set_frame_delay(RollnetSession* session, PlayerHandle handle, int32_t frames);
SessionResult rollnet_set_disconnect_timeout(RollnetSession* session, int32_t ms);
SessionResult rollnet_set_disconnect_notify_start(RollnetSession* session, int32_t ms);
SessionResult rollnet_close_session(RollnetSession* session);

enum { ROLLNET_MAX_FRAME_DELAY = 20 };
