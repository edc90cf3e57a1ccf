/*
 * Declares the abstract base class through which a caller drives a session without knowing its
 * concrete type. Adding players, adding local input and synchronizing input are pure virtual, so a
 * concrete session must supply them; the rest it may override or inherit. Outcomes come back as a
 * SessionResult, data through pointer parameters.
 */
#pragma once
// The operations every rollback session offers; the rollnet_ functions forward to them. The
// peer-to-peer session (backends/p2p.h) is the one implementation.

#include <stdarg.h>

#include "rollnet/rollnet.h"

class RollnetSession {
  public:
    // Virtual, so that deleting a session through this base runs the derived destructor.
    virtual ~RollnetSession() = default;
    virtual SessionResult do_poll(int timeout_ms);
    virtual SessionResult add_player(const SessionPlayer* player, PlayerHandle* handle) = 0;
    virtual SessionResult add_local_input(PlayerHandle handle, const void* values, int size) = 0;
    virtual SessionResult sync_input(void* values, int size, int* disconnect_flags) = 0;
    virtual SessionResult increment_frame();
    virtual SessionResult chat(const char* text);
    virtual SessionResult disconnect_player(PlayerHandle handle);
    virtual SessionResult get_network_stats(SessionStats* stats, PlayerHandle handle);
    virtual SessionResult get_confirmed_frame(int* frame);
    virtual SessionResult logv(const char* format, va_list args);
    virtual SessionResult set_frame_delay(PlayerHandle handle, int frames);
    virtual SessionResult set_disconnect_timeout(int ms);
    virtual SessionResult set_disconnect_notify_start(int ms);
};
