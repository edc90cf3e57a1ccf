/*
 * Checks and forwards the C-style rollnet_ calls to a session object, and supplies the base-class
 * answers for operations a backend leaves alone. The transport hooks are stored process-wide
 * first, because starting a session validates them and hands them to a new peer-to-peer backend.
 * From then on the caller holds the session pointer and passes it to each call, which tests it for
 * null and returns the session's own result unchanged. Closing deletes the object.
 */
#include "rollnet/rollnet.h"

#include "rollnet/backends/p2p.h"
#include "rollnet/game_input.h"
#include "rollnet/network/log.h"
#include "rollnet/session.h"

namespace {
RollnetTransport transport_hooks = {};
}

// Succeeds at once without waiting, whatever the timeout.
SessionResult RollnetSession::do_poll(int timeout_ms) {
    (void)timeout_ms;
    return ROLLNET_OK;
}
SessionResult RollnetSession::increment_frame() {
    return ROLLNET_OK;
}
SessionResult RollnetSession::chat(const char* text) {
    (void)text;
    return ROLLNET_OK;
}
SessionResult RollnetSession::disconnect_player(PlayerHandle handle) {
    (void)handle;
    return ROLLNET_OK;
}
// Reports success but leaves stats untouched, so a caller sees whatever it stored there
// beforehand.
SessionResult RollnetSession::get_network_stats(SessionStats* stats, PlayerHandle handle) {
    (void)stats;
    (void)handle;
    return ROLLNET_OK;
}
// Fails without writing *frame, so the result must be checked before the value is read.
SessionResult RollnetSession::get_confirmed_frame(int* frame) {
    (void)frame;
    return ROLLNET_ERROR_UNSUPPORTED;
}
// The formatter may consume args, so a caller that needs the list again must take a va_copy first.
SessionResult RollnetSession::logv(const char* format, va_list args) {
    rollnet_log_v(format, args);
    return ROLLNET_OK;
}
SessionResult RollnetSession::set_frame_delay(PlayerHandle handle, int frames) {
    (void)handle;
    (void)frames;
    return ROLLNET_ERROR_UNSUPPORTED;
}
SessionResult RollnetSession::set_disconnect_timeout(int ms) {
    (void)ms;
    return ROLLNET_ERROR_UNSUPPORTED;
}
SessionResult RollnetSession::set_disconnect_notify_start(int ms) {
    (void)ms;
    return ROLLNET_ERROR_UNSUPPORTED;
}

// The struct is copied, so the caller's may go out of scope, but whatever context points to stays
// the caller's to keep alive.
void rollnet_set_transport(const RollnetTransport* transport) {
    transport_hooks = transport ? *transport : RollnetTransport{};
}

// On success the caller owns the new session and must release it with rollnet_close_session. Once
// the pointer argument itself is accepted, *session is nulled, so a refused start never leaves an
// old pointer behind.
SessionResult rollnet_start_session(RollnetSession** session, const SessionCallbacks* cb, const char* game,
                                    int32_t num_players, int32_t input_size, uint16_t local_port) {
    if (!session) return ROLLNET_ERROR_INVALID_REQUEST;
    *session = nullptr;
    // The log callback is not required here, since the session never calls it.
    if (!cb || !cb->begin || !cb->save || !cb->load || !cb->free || !cb->advance || !cb->on_event) {
        rollnet_log("cannot start a session: a callback is missing.\n");
        return ROLLNET_ERROR_INVALID_REQUEST;
    }
    // clock_ms and random32 may stay null because both have system fallbacks.
    if (!transport_hooks.send || !transport_hooks.receive) {
        rollnet_log("cannot start a session: the transport hooks are not set.\n");
        return ROLLNET_ERROR_INVALID_REQUEST;
    }
    // The size limit applies to one player's input: with the documented limit of 18 bytes, 18
    // passes while 0 and 19 are refused.
    if (num_players < 1 || num_players > ROLLNET_MAX_PLAYERS || input_size < 1 ||
        input_size > GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS) {
        rollnet_log("cannot start a session of %d players with %d bytes of input.\n", num_players,
                    input_size);
        return ROLLNET_ERROR_INVALID_REQUEST;
    }
    *session =
        new Peer2PeerBackend(cb, game ? game : "", local_port, num_players, input_size, transport_hooks);
    return ROLLNET_OK;
}

SessionResult rollnet_add_player(RollnetSession* session, const SessionPlayer* player, PlayerHandle* handle) {
    if (!session) return ROLLNET_ERROR_NO_SESSION;
    return session->add_player(player, handle);
}

SessionResult rollnet_add_local_input(RollnetSession* session, PlayerHandle handle, const void* values,
                                      int32_t size) {
    if (!session) return ROLLNET_ERROR_NO_SESSION;
    return session->add_local_input(handle, values, size);
}

SessionResult rollnet_synchronize_input(RollnetSession* session, void* values, int32_t size,
                                        int32_t* disconnect_flags) {
    if (!session) return ROLLNET_ERROR_NO_SESSION;
    return session->sync_input(values, size, disconnect_flags);
}

SessionResult rollnet_advance_frame(RollnetSession* session) {
    if (!session) return ROLLNET_ERROR_NO_SESSION;
    return session->increment_frame();
}

SessionResult rollnet_idle(RollnetSession* session, int32_t timeout_ms) {
    if (!session) return ROLLNET_ERROR_NO_SESSION;
    return session->do_poll(timeout_ms);
}

SessionResult rollnet_get_confirmed_frame(RollnetSession* session, int32_t* frame) {
    if (!session) return ROLLNET_ERROR_NO_SESSION;
    return session->get_confirmed_frame(frame);
}

// The method takes stats before handle, the reverse of this function's order.
SessionResult rollnet_get_network_stats(RollnetSession* session, PlayerHandle handle, SessionStats* stats) {
    if (!session) return ROLLNET_ERROR_NO_SESSION;
    return session->get_network_stats(stats, handle);
}

// No range check happens here; the session's method decides which handles and delays it accepts.
SessionResult rollnet_set_frame_delay(RollnetSession* session, PlayerHandle handle, int32_t frames) {
    if (!session) return ROLLNET_ERROR_NO_SESSION;
    return session->set_frame_delay(handle, frames);
}

SessionResult rollnet_set_disconnect_timeout(RollnetSession* session, int32_t ms) {
    if (!session) return ROLLNET_ERROR_NO_SESSION;
    return session->set_disconnect_timeout(ms);
}

SessionResult rollnet_set_disconnect_notify_start(RollnetSession* session, int32_t ms) {
    if (!session) return ROLLNET_ERROR_NO_SESSION;
    return session->set_disconnect_notify_start(ms);
}

// The caller's pointer dangles afterwards and must not be used or closed again. Don't call this
// from a session callback: the method that invoked it would return into a deleted object.
SessionResult rollnet_close_session(RollnetSession* session) {
    if (!session) return ROLLNET_ERROR_NO_SESSION;
    delete session;
    return ROLLNET_OK;
}
