#pragma once
// The poll the session pumps: it waits on its handles (never long: the session pumps with a
// timeout of 0), then runs its message, periodic and loop sinks. In this library only loop
// sinks are registered: the UDP layer first, then each remote peer endpoint. Single-threaded.

#include <stdint.h>

#include "rollnet/network/ring_buffer.h"

class IPollSink {
  public:
    virtual ~IPollSink() = default;
    // Each hook returns false to have the pump report "finished".
    virtual bool on_handle_poll(void* cookie) {
        (void)cookie;
        return true;
    }
    virtual bool on_msg_poll(void* cookie) {
        (void)cookie;
        return true;
    }
    virtual bool on_periodic_poll(void* cookie, uint32_t last_fired) {
        (void)cookie;
        (void)last_fired;
        return true;
    }
    virtual bool on_loop_poll(void* cookie) {
        (void)cookie;
        return true;
    }
};

enum {
    POLL_MAX_HANDLES = 64,
    POLL_MAX_SINKS = 16, // slots of each sink list; it holds one fewer
};

class Poll {
  public:
    // clock_ms: the session's clock (null for the system's), with its context.
    Poll(uint32_t (*clock_ms)(void*), void* clock_context);
    ~Poll();
    Poll(const Poll&) = delete;
    Poll& operator=(const Poll&) = delete;

    void register_handle(IPollSink* sink, void* handle, void* cookie = nullptr);
    void register_msg_loop(IPollSink* sink, void* cookie = nullptr);
    void register_loop(IPollSink* sink, void* cookie = nullptr);
    void register_periodic(IPollSink* sink, int interval_ms, void* cookie = nullptr);

    // True when a sink asked to finish (the session does not look).
    bool pump(int timeout_ms);

  private:
    struct SinkEntry {
        IPollSink* sink;
        void* cookie;
    };
    struct PeriodicEntry {
        IPollSink* sink;
        void* cookie;
        int interval;
        uint32_t last_fired;
    };

    uint32_t now() const;
    int compute_wait_time(uint32_t elapsed) const;

    uint32_t (*clock)(void*);
    void* clock_context;
    uint32_t start_time = 0;
    bool started = false;
    int handle_count = 0;
    void* handles[POLL_MAX_HANDLES] = {};
    SinkEntry handle_sinks[POLL_MAX_HANDLES] = {};
    StaticBuffer<SinkEntry, POLL_MAX_SINKS> msg_sinks;
    StaticBuffer<SinkEntry, POLL_MAX_SINKS> loop_sinks;
    StaticBuffer<PeriodicEntry, POLL_MAX_SINKS> periodic_sinks;
};
