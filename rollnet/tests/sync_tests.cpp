// Saved states, the prediction barrier and rollback in the synchronization layer.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rollnet/network/log.h"
#include "rollnet/sync.h"

namespace {

// A host for one Sync: its state is the frame number, saved as a 4-byte buffer.
struct SyncHost {
    // Sync reads this array in place: a test changes a player's status here after make_sync.
    ConnectStatus status[ROLLNET_MAX_PLAYERS];
    Sync* sync = nullptr;
    int state_frame = 0;
    std::vector<int> saved, loaded;
    int advances = 0, frees = 0, null_frees = 0;
    std::vector<int> fail_saves;
    // In the order the frames ran, with frames run again added at the end.
    std::vector<uint32_t> inputs_seen[2];
};

// The callbacks take no context argument, so they find their host here; one Sync can be tested at
// a time.
SyncHost* host = nullptr;

bool host_save(uint8_t** buffer, int32_t* length, int32_t* checksum, int32_t frame) {
    // Noted before the failure check, so saved also lists the frames whose save fails.
    host->saved.push_back(frame);
    for (int f : host->fail_saves)
        if (f == frame) return false;
    int* copy = static_cast<int*>(malloc(sizeof(int)));
    *copy = host->state_frame;
    *buffer = reinterpret_cast<uint8_t*>(copy);
    *length = sizeof(int);
    *checksum = frame;
    return true;
}
bool host_load(uint8_t* buffer, int32_t) {
    host->state_frame = *reinterpret_cast<int*>(buffer);
    host->loaded.push_back(host->state_frame);
    return true;
}
void host_free(void* buffer) {
    host->frees++;
    host->null_frees += buffer == nullptr;
    free(buffer);
}
void run_frame() {
    uint32_t values[2];
    host->sync->synchronize_inputs(values, sizeof values);
    host->inputs_seen[0].push_back(values[0]);
    host->inputs_seen[1].push_back(values[1]);
    // Raised before increment_frame, which saves the next frame: host_save then stores that
    // frame's number, and host_load gets it back.
    host->state_frame++;
    host->sync->increment_frame();
}
bool host_advance(int32_t) {
    host->advances++;
    run_frame();
    return true;
}
bool host_begin(const char*) {
    return true;
}
bool host_event(SessionEvent*) {
    return true;
}

// A Sync of two players with 4-byte inputs over the host h.
Sync* make_sync(SyncHost& h) {
    for (ConnectStatus& s : h.status)
        s = ConnectStatus::connected_at(-1);
    host = &h;
    Sync* sync = new Sync(h.status);
    h.sync = sync;
    SyncConfig config = {};
    config.callbacks =
        SessionCallbacks{host_begin, host_save, host_load, nullptr, host_free, host_advance, host_event};
    config.num_prediction_frames = SYNC_PREDICTION_FRAMES;
    config.num_players = 2;
    config.input_size = 4;
    sync->init(config);
    return sync;
}

class SyncTest : public testing::Test {
  protected:
    SyncTest() { sync = make_sync(h); }
    ~SyncTest() override {
        // The Sync hands its buffers back as it is deleted, and host_free needs host for that.
        delete sync;
        host = nullptr;
    }

    // The local player (queue 0) adds word, then the frame runs.
    bool local_frame(uint32_t word) {
        GameInput in;
        in.init(-1, reinterpret_cast<const uint8_t*>(&word), 4);
        // At the prediction barrier the input is refused and the frame does not run, so the frame
        // count stays.
        if (!sync->add_local_input(0, in)) return false;
        run_frame();
        return true;
    }
    void remote(int frame, uint32_t word) {
        GameInput in;
        in.init(frame, reinterpret_cast<const uint8_t*>(&word), 4);
        sync->add_remote_input(1, in);
    }

    SyncHost h;
    Sync* sync = nullptr;
};

} // namespace

TEST_F(SyncTest, TheFirstInputSavesFrameZeroAndEachFrameSavesTheNext) {
    GameInput in;
    uint32_t word = 1;
    in.init(-1, reinterpret_cast<const uint8_t*>(&word), 4);
    ASSERT_TRUE(sync->add_local_input(0, in));
    EXPECT_EQ(h.saved, (std::vector<int>{0}));
    run_frame();
    ASSERT_TRUE(local_frame(2));
    EXPECT_EQ(h.saved, (std::vector<int>{0, 1, 2}));
}

TEST_F(SyncTest, TheRingKeepsTheTenNewestStates) {
    for (int f = 0; f < 8; f++)
        ASSERT_TRUE(local_frame(0));
    for (int f = 0; f < 8; f++)
        remote(f, 0);
    // Frames 8 and 9 would be stopped by the barrier of 8 unless something is confirmed: with
    // frame 2 they are 6 and 7 ahead.
    sync->set_last_confirmed_frame(2);
    ASSERT_TRUE(local_frame(0));
    ASSERT_TRUE(local_frame(0));
    ASSERT_EQ(sync->get_frame_count(), 10);
    // Ten frames save states 0 to 10, eleven for ten slots, so only frame 0's is replaced.
    EXPECT_EQ(h.frees, 1) << "frame 0's state was handed back for frame 10's";
    EXPECT_EQ(h.null_frees, 0);
    EXPECT_TRUE(sync->adjust_simulation(2));
    EXPECT_EQ(h.loaded, (std::vector<int>{2}));
    // Frames 2 to 9 run again to get back to frame 10.
    EXPECT_EQ(h.advances, 8);
}

TEST_F(SyncTest, LoadingTheCurrentFrameDoesNothing) {
    for (int f = 0; f < 3; f++)
        ASSERT_TRUE(local_frame(0));
    // Frame 3 is where the simulation already stands, so there is nothing to load or repeat.
    EXPECT_TRUE(sync->adjust_simulation(3));
    EXPECT_TRUE(h.loaded.empty());
    EXPECT_EQ(h.advances, 0);
}

TEST_F(SyncTest, AWrongPredictionRollsBackAndRunsTheFramesAgain) {
    for (int f = 0; f < 5; f++)
        ASSERT_TRUE(local_frame(10));
    remote(0, 0);
    remote(1, 0); // as predicted
    EXPECT_TRUE(sync->check_simulation());
    EXPECT_TRUE(h.loaded.empty());
    remote(2, 77); // frames 2 to 4 ran on zeros
    size_t saves_before = h.saved.size();
    EXPECT_TRUE(sync->check_simulation());
    EXPECT_EQ(h.loaded, (std::vector<int>{2}));
    EXPECT_EQ(h.advances, 3);
    // The three frames save states 3, 4 and 5; the loaded state 2 is not saved again.
    EXPECT_EQ(h.saved.size() - saves_before, 3u);
    EXPECT_EQ(sync->get_frame_count(), 5);
    // The frames run again saw the real input, and the prediction after it.
    EXPECT_EQ(std::vector<uint32_t>(h.inputs_seen[1].end() - 3, h.inputs_seen[1].end()),
              (std::vector<uint32_t>{77, 77, 77}));
}

TEST_F(SyncTest, ThePredictionBarrierNeedsConfirmations) {
    for (int f = 0; f < 8; f++)
        ASSERT_TRUE(local_frame(0)) << f;
    EXPECT_FALSE(local_frame(0)) << "frame 8 with nothing confirmed";
    sync->set_last_confirmed_frame(0);
    EXPECT_FALSE(local_frame(0)) << "8 - 0 is still 8 frames ahead";
    for (int f = 0; f < 2; f++)
        remote(f, 0);
    // 8 - 1 is 7, the first distance under the limit of 8.
    sync->set_last_confirmed_frame(1);
    EXPECT_TRUE(local_frame(0));
}

// The library's log is written in the current folder: the test runs in a fresh one.
TEST_F(SyncTest, AnInputRefusedAtTheBarrierIsLogged) {
    char base[MAX_PATH], folder[MAX_PATH], previous[MAX_PATH];
    GetTempPathA(sizeof base, base);
    // Process id and tick count give the folder a name of its own, because CreateDirectoryA fails
    // on one that exists.
    snprintf(folder, sizeof folder, "%srollnet-sync-%lu-%lu", base, GetCurrentProcessId(), GetTickCount());
    ASSERT_TRUE(CreateDirectoryA(folder, nullptr));
    GetCurrentDirectoryA(sizeof previous, previous);
    SetCurrentDirectoryA(folder);
    SetEnvironmentVariableA("rollnet.log", "1");
    Sleep(2 * ROLLNET_LOG_SWITCH_REFRESH_MS + 8); // the switch is read again after this
    for (int f = 0; f < 8; f++)
        ASSERT_TRUE(local_frame(0)) << f;
    EXPECT_FALSE(local_frame(0));
    // Put back before the log is checked, since a failed ASSERT leaves the test at once and later
    // tests can share the process.
    SetEnvironmentVariableA("rollnet.log", nullptr);
    SetCurrentDirectoryA(previous);
    std::ifstream in(std::string(folder) + "\\log-" + std::to_string(GetCurrentProcessId()) + ".log");
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    const std::string line = "Rejecting input: reached prediction barrier.\n";
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "one line for the one refusal";
}

TEST_F(SyncTest, SmallConfirmedFramesOnlyStoreTheValue) {
    for (int f = 0; f < 3; f++)
        ASSERT_TRUE(local_frame(0));
    for (int confirmed : {-1, 0}) {
        sync->set_last_confirmed_frame(confirmed);
        EXPECT_EQ(sync->get_last_confirmed_frame(), confirmed);
        // Each pass goes back to frame 0 and runs three frames again, so the second value is also
        // tested from frame 3.
        EXPECT_TRUE(sync->adjust_simulation(0)) << "frame 0's inputs are still there";
    }
}

TEST_F(SyncTest, ADisconnectedPlayerGivesZerosAfterItsLastFrame) {
    for (int f = 0; f <= 101; f++)
        remote(f, 5);
    h.status[1].set_disconnected(true);
    // Frame 101's input has arrived, but it lies after the last frame 100 and must not be used.
    h.status[1].set_last_frame(100);
    uint8_t bytes[8];
    for (int f = 0; f < 102; f++) {
        uint32_t word = 9;
        GameInput in;
        in.init(-1, reinterpret_cast<const uint8_t*>(&word), 4);
        // Confirming the frame before keeps the distance at 1, so 102 frames can run despite the
        // barrier of 8.
        if (f >= 8) sync->set_last_confirmed_frame(f - 1);
        ASSERT_TRUE(sync->add_local_input(0, in));
        // The fill shows that Sync really writes the zeros: bytes left alone would read
        // 0xEEEEEEEE.
        memset(bytes, 0xEE, sizeof bytes);
        int flags = sync->synchronize_inputs(bytes, sizeof bytes);
        uint32_t values[2];
        memcpy(values, bytes, 8);
        if (f <= 100) {
            EXPECT_EQ(flags, 0) << f;
            EXPECT_EQ(values[1], 5u) << f;
        } else {
            // Bit 1 stands for queue 1, the disconnected player.
            EXPECT_EQ(flags, 2);
            EXPECT_EQ(values[1], 0u);
        }
        EXPECT_EQ(values[0], 9u);
        sync->increment_frame();
    }
}

TEST_F(SyncTest, AStateTheHostCouldNotKeepStopsTheRollbackCleanly) {
    h.fail_saves = {2};
    for (int f = 0; f < 5; f++)
        ASSERT_TRUE(local_frame(0));
    remote(0, 0);
    remote(1, 0);
    remote(2, 1); // wrong from frame 2, whose state is missing
    // The rollback needs state 2 and fails before it loads or runs anything, so the game stays at
    // frame 5.
    EXPECT_FALSE(sync->check_simulation());
    EXPECT_EQ(sync->state_lost_frame(), 2);
    EXPECT_TRUE(h.loaded.empty()) << "nothing half-loaded";
    EXPECT_EQ(h.advances, 0);
    EXPECT_FALSE(sync->in_rollback());
    // The wrong prediction is no longer pending, though it was not repaired.
    EXPECT_EQ(sync->get_first_incorrect_frame(1), -1);
}

TEST(SyncDestroy, EverySlotGoesBackToTheHostNullOnesToo) {
    SyncHost h;
    Sync* sync = make_sync(h);
    uint32_t word = 0;
    GameInput in;
    in.init(-1, reinterpret_cast<const uint8_t*>(&word), 4);
    ASSERT_TRUE(sync->add_local_input(0, in));
    // The input saved state 0 and the two frames save 1 and 2; the second frame runs without a
    // local input.
    run_frame();
    run_frame(); // three states saved
    // host must still be set here, because the destructor calls host_free for each slot: 3 with
    // states and the rest null.
    delete sync;
    EXPECT_EQ(h.frees, SYNC_SAVED_FRAMES);
    EXPECT_EQ(h.null_frees, SYNC_SAVED_FRAMES - 3);
    host = nullptr;
}
