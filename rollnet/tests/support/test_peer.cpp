/*
 * Drives one side of a rollback session with the test game and keeps what the tests check. The
 * session knows only plain function pointers, so each slot has its own static functions, which
 * find their TestPeer through the slots table. A new frame comes from refresh and a repeated one
 * from on_advance; both go through run_frame, which fetches the inputs, steps the game and tells
 * the session to move on. start must succeed before refresh or idle is called.
 */
#include "rollnet/tests/support/test_peer.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

namespace {

TestPeer* slots[TEST_PEER_SLOTS] = {};

int64_t ticks() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

// Adds the ticks of its life to a counter: what the game's own work costs.
struct GameTimer {
    explicit GameTimer(int64_t* total) : sum(total), start(ticks()) {}
    ~GameTimer() { *sum += ticks() - start; }
    int64_t* sum;
    int64_t start;
};

// A slot without a peer (a session started by hand in a test) keeps nothing and hears nothing.
template <int N> struct Trampolines {
    static bool begin(const char*) { return true; }
    static bool save(uint8_t** b, int32_t* l, int32_t* c, int32_t f) {
        return slots[N] && slots[N]->on_save(b, l, c, f);
    }
    static bool load(uint8_t* b, int32_t l) { return slots[N] && slots[N]->on_load(b, l); }
    static bool log(const char*, uint8_t*, int32_t) { return true; }
    static void free(void* b) {
        if (slots[N]) slots[N]->on_free(b);
    }
    static bool advance(int32_t flags) { return slots[N] && slots[N]->on_advance(flags); }
    static bool on_event(SessionEvent* e) { return slots[N] && slots[N]->on_event(e); }
    static SessionCallbacks callbacks() {
        return SessionCallbacks{begin, save, load, log, free, advance, on_event};
    }
};

} // namespace

// A template argument has to be a constant, so the switch turns the run-time slot into one of the
// four instances.
SessionCallbacks test_peer_callbacks(int slot) {
    switch (slot) {
    case 0:
        return Trampolines<0>::callbacks();
    case 1:
        return Trampolines<1>::callbacks();
    case 2:
        return Trampolines<2>::callbacks();
    default:
        return Trampolines<3>::callbacks();
    }
}

int test_start_bare_session(RollnetSession** session, const RollnetTransport& transport, int slot) {
    rollnet_set_transport(&transport);
    SessionCallbacks cb = test_peer_callbacks(slot);
    int r = rollnet_start_session(session, &cb, "vexa", 2, 4, 0);
    rollnet_set_transport(nullptr);
    return r;
}

TestPeer::~TestPeer() {
    close();
}

// The slot is filled before the session starts, so callbacks made during the start already find
// this peer. A later failure leaves session and slot in place for close or the destructor.
int TestPeer::start(int slot_index, const RollnetTransport& transport, const TestPeerOptions& options) {
    slot = slot_index;
    slots[slot] = this;
    test_game_init(&state);
    script = ScriptedInput(options.seed);
    if (!input) input = [this](int frame) { return script.input_for(frame); };

    int r = test_start_bare_session(&session, transport, slot);
    if (r) return r;
    if ((r = rollnet_set_disconnect_timeout(session, options.disconnect_timeout))) return r;
    if ((r = rollnet_set_disconnect_notify_start(session, options.disconnect_notify_start))) return r;

    SessionPlayer local = {};
    local.size = sizeof local;
    local.type = SESSION_PLAYER_LOCAL;
    local.player_num = options.local_player;
    if ((r = rollnet_add_player(session, &local, &local_handle))) return r;

    SessionPlayer remote = {};
    remote.size = sizeof remote;
    remote.type = SESSION_PLAYER_REMOTE;
    // Player numbers are 1 and 2, so 3 - 1 gives 2 and 3 - 2 gives 1.
    remote.player_num = 3 - options.local_player;
    snprintf(remote.address, sizeof remote.address, "%s", options.remote_ip);
    remote.port = options.remote_port;
    if ((r = rollnet_add_player(session, &remote, &remote_handle))) return r;
    return rollnet_set_frame_delay(session, local_handle, options.frame_delay);
}

void TestPeer::close() {
    // The session closes while the slot still names this peer, so buffers it hands back reach
    // on_free. A second close finds nothing to do.
    if (session) rollnet_close_session(session);
    session = nullptr;
    // Another peer may have taken the slot since; its entry must stay.
    if (slot >= 0 && slots[slot] == this) slots[slot] = nullptr;
}

void TestPeer::idle() {
    rollnet_idle(session, 0);
}

int TestPeer::refresh(int frame_limit) {
    rollnet_idle(session, 0);
    // Idle comes first, so a time-sync event of 3 frames that arrives in it holds this refresh and
    // the next two.
    if (wait_frames > 0) {
        wait_frames--;
        return -1;
    }
    if (frame_limit >= 0 && state.frame >= frame_limit) return -1;
    uint32_t word = input(state.frame);
    int r = rollnet_add_local_input(session, local_handle, &word, sizeof word);
    if (r >= 0 && r < 16) refusals[r]++;
    // A refused input leaves state.frame alone, and the next refresh asks for the same frame
    // again.
    if (r != ROLLNET_OK) return r;
    run_frame();
    return 0;
}

void TestPeer::run_frame() {
    uint32_t inputs[2] = {};
    int32_t flags = 0;
    last_sync_result = rollnet_synchronize_input(session, inputs, sizeof inputs, &flags);
    if (last_sync_result != ROLLNET_OK) return;
    {
        // The timer's block ends before rollnet_advance_frame, since a save made during that call
        // has its own timer in on_save and would count twice.
        GameTimer timer(&game_ticks);
        int frame = state.frame;
        test_game_step(&state, inputs);
        if (frame >= static_cast<int>(records.size())) records.resize(static_cast<size_t>(frame) + 1024);
        // A frame run again overwrites its record, so the last run is what remains; the checksum
        // is of the state after the step.
        records[frame] = FrameRecord{true, {inputs[0], inputs[1]}, flags, test_game_checksum(&state)};
    }
    rollnet_advance_frame(session);
}

int TestPeer::confirmed_frame() const {
    int32_t frame = -1;
    rollnet_get_confirmed_frame(session, &frame);
    return frame;
}

bool TestPeer::has_event(int code) const {
    return first_event(code) != nullptr;
}

int TestPeer::count_events(int code) const {
    int n = 0;
    for (const PeerEvent& e : events)
        n += e.event.code == code;
    return n;
}

// The pointer goes into events and is good only until another event is added.
const PeerEvent* TestPeer::first_event(int code) const {
    for (const PeerEvent& e : events)
        if (e.event.code == code) return &e;
    return nullptr;
}

bool TestPeer::on_save(uint8_t** buffer, int32_t* length, int32_t* checksum, int32_t frame) {
    GameTimer timer(&game_ticks);
    saves++;
    if (fail_save_frames.count(frame)) {
        *buffer = nullptr;
        *length = 0;
        return false;
    }
    uint8_t* copy = static_cast<uint8_t*>(malloc(sizeof state));
    memcpy(copy, &state, sizeof state);
    live_buffers++;
    *buffer = copy;
    *length = sizeof state;
    *checksum = static_cast<int32_t>(test_game_checksum(&state));
    return true;
}

bool TestPeer::on_load(uint8_t* buffer, int32_t length) {
    GameTimer timer(&game_ticks);
    loads++;
    if (!buffer || length != sizeof state) return false;
    // Read before the copy replaces it: at frame 12, loading frame 9 gives a depth of 3.
    int current = state.frame;
    memcpy(&state, buffer, sizeof state);
    rollbacks++;
    if (current - state.frame > max_rollback_depth) max_rollback_depth = current - state.frame;
    return true;
}

void TestPeer::on_free(void* buffer) {
    GameTimer timer(&game_ticks);
    frees++;
    // live_buffers counts only real copies, so a null leaves it unchanged.
    if (!buffer) {
        null_frees++;
        return;
    }
    live_buffers--;
    ::free(buffer);
}

bool TestPeer::on_advance(int32_t flags) {
    (void)flags;
    frames_run_again++;
    run_frame();
    return true;
}

bool TestPeer::on_event(SessionEvent* event) {
    events.push_back(PeerEvent{*event, state.frame, clock ? clock() : GetTickCount()});
    if (event->code == ROLLNET_EVENT_TIMESYNC) {
        wait_frames += event->words[0];
        timesync_waits++;
    }
    return true;
}
