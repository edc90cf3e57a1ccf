#pragma once
// One side of a rollback set for the tests: a session over the given transport, the test game
// as its callbacks, scripted inputs, and a record of every frame, event and rollback. The
// in-process pairs, the host program and the benchmark all drive sessions through it.

#include <stdint.h>

#include <functional>
#include <set>
#include <vector>

#include "rollnet/rollnet.h"
#include "rollnet/tests/support/test_game.h"

enum { TEST_PEER_SLOTS = 4 }; // sessions that can run at once in one process

struct PeerEvent {
    SessionEvent event;
    int frame;     // the game's frame when it came
    uint32_t time; // the peer's clock
};

struct TestPeerOptions {
    int local_player = 1;
    uint32_t seed = 1;
    int frame_delay = 0;
    const char* remote_ip = "127.0.0.1";
    uint16_t remote_port = 7000;
    int disconnect_timeout = 10000;
    int disconnect_notify_start = 1000;
};

class TestPeer {
  public:
    TestPeer() = default;
    ~TestPeer();
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    // Starts the session in callback slot `slot` with the transport (set process-wide for the
    // start only) and adds both players. Returns the first non-zero result, else 0.
    int start(int slot, const RollnetTransport& transport, const TestPeerOptions& options);
    void close();

    // One refresh of the host: idle, then (unless a time-sync wait or a refusal holds it) add
    // the local input, synchronize, run the frame and advance. Returns the add's result, or
    // -1 when the refresh only waited. A frame_limit of 0 or more stops adding inputs there.
    int refresh(int frame_limit = -1);

    // Only rollnet_idle.
    void idle();

    int confirmed_frame() const;
    bool has_event(int code) const;
    int count_events(int code) const;
    const PeerEvent* first_event(int code) const;

    RollnetSession* session = nullptr;
    PlayerHandle local_handle = 0;
    PlayerHandle remote_handle = 0;
    TestGameState state = {};
    std::vector<FrameRecord> records;
    std::vector<PeerEvent> events;
    std::set<int> fail_save_frames;     // the save of these frames reports failure
    std::function<uint32_t(int)> input; // the local input of a frame; scripted by default
    std::function<uint32_t()> clock;    // for the event times; the system clock by default

    int rollbacks = 0;
    int max_rollback_depth = 0;
    int saves = 0;
    int loads = 0;
    int frees = 0;
    int null_frees = 0;
    int live_buffers = 0;
    int frames_run_again = 0;
    int refusals[16] = {}; // counts of add_local_input results
    int wait_frames = 0;
    int timesync_waits = 0;
    int last_sync_result = 0;
    int64_t game_ticks = 0; // performance-counter ticks spent in the game's own work (steps, copies)

    // Callbacks, reached through the slot's trampolines.
    bool on_save(uint8_t** buffer, int32_t* length, int32_t* checksum, int32_t frame);
    bool on_load(uint8_t* buffer, int32_t length);
    void on_free(void* buffer);
    bool on_advance(int32_t flags);
    bool on_event(SessionEvent* event);

  private:
    void run_frame();

    int slot = -1;
    ScriptedInput script{1};
};

SessionCallbacks test_peer_callbacks(int slot);

// A session of two players with 4-byte inputs over the transport, with the callbacks of
// `slot` (no players added). Returns rollnet_start_session's result.
int test_start_bare_session(RollnetSession** session, const RollnetTransport& transport, int slot);
