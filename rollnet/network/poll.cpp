/*
 * Runs the registered sinks from a single pump call. A pump waits on the handles no longer than
 * the nearest periodic deadline, then calls the signalled handle's sink, the message sinks, the
 * periodic sinks that are due and the loop sinks, in that order. It returns true once a sink has
 * returned false. Periodic times count from the first pump, not from construction.
 */
#include "rollnet/network/poll.h"

#include "rollnet/network/platform.h"

#define POLL_CHECK(condition) ROLLNET_CHECK_IN("", "rollnet\\network\\poll", condition)

Poll::Poll(uint32_t (*clock_ms)(void*), void* context) : clock(clock_ms), clock_context(context) {
    // Every wait needs a handle to wait on; this one is never signalled.
    handles[handle_count++] = rollnet_event_create();
}

Poll::~Poll() {
    // Slot 0 is the event made by the constructor; handles given to register_handle are not closed
    // here.
    rollnet_event_close(handles[0]);
}

uint32_t Poll::now() const {
    return clock ? clock(clock_context) : rollnet_clock_ms();
}

void Poll::register_handle(IPollSink* sink, void* handle, void* cookie) {
    POLL_CHECK(handle_count < POLL_MAX_HANDLES - 1);
    handles[handle_count] = handle;
    // Stored at the handle's own index, so the index a wait returns finds the sink. Slot 0 has
    // none, hence the test for signalled > 0.
    handle_sinks[handle_count] = SinkEntry{sink, cookie};
    handle_count++;
}

void Poll::register_msg_loop(IPollSink* sink, void* cookie) {
    msg_sinks.push_back(SinkEntry{sink, cookie});
}

void Poll::register_loop(IPollSink* sink, void* cookie) {
    loop_sinks.push_back(SinkEntry{sink, cookie});
}

void Poll::register_periodic(IPollSink* sink, int interval_ms, void* cookie) {
    // pump divides by the interval.
    POLL_CHECK(interval_ms > 0);
    periodic_sinks.push_back(PeriodicEntry{sink, cookie, interval_ms, 0});
}

int Poll::compute_wait_time(uint32_t elapsed) const {
    int wait = -1;
    for (int i = 0; i < periodic_sinks.size(); i++) {
        const PeriodicEntry& e = periodic_sinks[i];
        // The signed cast turns an overdue deadline negative: last_fired 200, interval 100 and
        // elapsed 330 give -30, which becomes 0.
        int remaining = static_cast<int>(e.last_fired + static_cast<uint32_t>(e.interval) - elapsed);
        if (remaining < 0) remaining = 0;
        if (wait == -1 || remaining < wait) wait = remaining;
    }
    return wait;
}

bool Poll::pump(int timeout_ms) {
    bool finished = false;
    if (!started) {
        start_time = now();
        started = true;
    }
    uint32_t elapsed = now() - start_time;
    int max_wait = compute_wait_time(elapsed);
    // Timeout 50 with 20 ms to the next deadline waits 20; a negative timeout also yields to the
    // deadline.
    if (max_wait != -1 && (timeout_ms < 0 || max_wait < timeout_ms)) timeout_ms = max_wait;

    // With only the never-signalled event to wait on and no time to wait, there is nothing
    // to ask the system (a wait costs tens of microseconds under Wine).
    int signalled =
        handle_count == 1 && timeout_ms == 0 ? -1 : rollnet_wait_any(handles, handle_count, timeout_ms);
    if (signalled > 0)
        finished = !handle_sinks[signalled].sink->on_handle_poll(handle_sinks[signalled].cookie) || finished;

    // The call stands left of ||, so each sink runs even when finished is already true.
    for (int i = 0; i < msg_sinks.size(); i++)
        finished = !msg_sinks[i].sink->on_msg_poll(msg_sinks[i].cookie) || finished;

    for (int i = 0; i < periodic_sinks.size(); i++) {
        PeriodicEntry& e = periodic_sinks[i];
        // elapsed was taken before the wait, so a deadline reached during the wait fires on the
        // next pump.
        if (static_cast<uint32_t>(e.interval) + e.last_fired <= elapsed) {
            // Rounds down to a multiple of the interval: at 330 with interval 100 it becomes 300,
            // so missed periods give one call and the next is due at 400.
            e.last_fired = (elapsed / static_cast<uint32_t>(e.interval)) * static_cast<uint32_t>(e.interval);
            finished = !e.sink->on_periodic_poll(e.cookie, e.last_fired) || finished;
        }
    }

    for (int i = 0; i < loop_sinks.size(); i++)
        finished = !loop_sinks[i].sink->on_loop_poll(loop_sinks[i].cookie) || finished;
    return finished;
}
