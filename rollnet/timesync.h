#pragma once
// Frame-advantage windows of one peer endpoint: recommends how many frames the local side
// should wait so that the two sides meet in the middle. Single-threaded.

#include "rollnet/game_input.h"

enum {
    TIMESYNC_FRAME_WINDOW_SIZE = 40,
    TIMESYNC_MIN_FRAME_ADVANTAGE = 3, // smaller waits are not worth a visible pause
    TIMESYNC_MAX_FRAME_ADVANTAGE = 9,
};

class TimeSync {
  public:
    virtual ~TimeSync() = default;

    // Called for every local input queued for sending while the endpoint runs.
    void advance_frame(const GameInput& input, int local_advantage, int remote_advantage);

    // 0, or TIMESYNC_MIN_FRAME_ADVANTAGE to TIMESYNC_MAX_FRAME_ADVANTAGE frames.
    int recommend_frame_wait_duration();

  private:
    int local[TIMESYNC_FRAME_WINDOW_SIZE] = {};
    int remote[TIMESYNC_FRAME_WINDOW_SIZE] = {};
};
