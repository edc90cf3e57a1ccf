#pragma once
// The synchronization layer of a session: counts the frames the game has run, keeps the game
// state of the last ten frames through the host's save callback, holds one input queue per
// player, hands the game each frame's inputs (real or predicted), and when a real input
// proves a prediction wrong loads the first wrong frame's state and runs the frames again
// through the host's advance callback. Owned by the session; single-threaded.

#include "rollnet/connect_status.h"
#include "rollnet/input_queue.h"
#include "rollnet/rollnet.h"

enum {
    SYNC_PREDICTION_FRAMES = 8,                     // local inputs beyond the last confirmed frame
    SYNC_SAVED_FRAMES = SYNC_PREDICTION_FRAMES + 2, // saved states kept
};

struct SyncConfig {
    SessionCallbacks callbacks;
    int num_prediction_frames;
    int num_players;
    int input_size;
};

class Sync {
  public:
    // connect_status: the session's table (ROLLNET_MAX_PLAYERS words), read for every frame.
    explicit Sync(const ConnectStatus* connect_status) : local_connect_status(connect_status) {}
    virtual ~Sync();

    void init(const SyncConfig& config);

    // False when the input is refused: the frame count is too far past the last confirmed
    // frame. On true, input.frame is the frame it was stored under (-1: dropped).
    bool add_local_input(int queue, GameInput& input);
    void add_remote_input(int queue, GameInput& input);

    // Fills size bytes (at least players x input size) and returns the disconnect flags.
    int synchronize_inputs(void* values, int size);

    // Rolls back to the first wrong prediction, if any. False when the state of that frame
    // was not kept (see state_lost_frame).
    bool check_simulation();
    // Loads frame seek_to and runs the frames up to the current one again. False, with
    // nothing run, when that frame's state was not kept.
    bool adjust_simulation(int seek_to);
    void increment_frame();

    void set_last_confirmed_frame(int frame);
    void set_frame_delay(int queue, int frames);

    int get_frame_count() const { return _framecount; }
    int get_last_confirmed_frame() const { return last_confirmed_frame; }
    bool in_rollback() const { return rolling_back; }
    int get_first_incorrect_frame(int queue) const { return input_queues[queue].get_first_incorrect_frame(); }
    int last_frame_queue_can_take(int queue) const { return input_queues[queue].last_frame_it_can_take(); }
    int get_frame_delay(int queue) const { return input_queues[queue].get_frame_delay(); }
    // The frame a failed rollback needed, -1 while none failed.
    int state_lost_frame() const { return lost_frame; }

  private:
    struct SavedFrame {
        uint8_t* buf;
        int cbuf;
        int frame;
        int checksum;
        bool kept; // the host kept this state: it can be loaded
    };

    void save_current_frame();
    bool load_frame(int frame);
    [[noreturn]] void check_failed(const char* condition, int line);

    SessionCallbacks callbacks = {};
    SavedFrame saved_frames[SYNC_SAVED_FRAMES] = {};
    int saved_head = 0;
    SyncConfig _config = {};
    bool rolling_back = false;
    int last_confirmed_frame = -1;
    int _framecount = 0;
    int max_prediction_frames = 0;
    InputQueue* input_queues = nullptr;
    const ConnectStatus* local_connect_status;
    int lost_frame = -1;
};
