/*
 * Stores both sides' frame advantages in a ring of 40 slots and turns the gap between their
 * averages into a number of frames for this side to wait.
 */
#include "rollnet/timesync.h"

#include "rollnet/network/log.h"

namespace {
int recommendation_count = 0; // only numbers the log lines
}

void TimeSync::advance_frame(const GameInput& input, int local_advantage, int remote_advantage) {
    int slot = input.frame % TIMESYNC_FRAME_WINDOW_SIZE;
    // The remainder keeps the sign of the frame, so frame -1 gives -1 and lands in slot 39.
    if (slot < 0) slot += TIMESYNC_FRAME_WINDOW_SIZE;
    local[slot] = local_advantage;
    remote[slot] = remote_advantage;
}

int TimeSync::recommend_frame_wait_duration() {
    int local_sum = 0, remote_sum = 0;
    for (int i = 0; i < TIMESYNC_FRAME_WINDOW_SIZE; i++) {
        local_sum += local[i];
        remote_sum += remote[i];
    }
    float advantage = static_cast<float>(local_sum) / static_cast<float>(TIMESYNC_FRAME_WINDOW_SIZE);
    float remote_advantage = static_cast<float>(remote_sum) / static_cast<float>(TIMESYNC_FRAME_WINDOW_SIZE);
    recommendation_count++;

    // Not ahead, or both sides think the other one is.
    if (advantage >= remote_advantage) return 0;

    // The gap is positive here, so adding 0.5 before the cut rounds to nearest: -6 against 6 gives
    // 6.5, cut to 6.
    int sleep_frames = static_cast<int>(((remote_advantage - advantage) * 0.5f) + 0.5f);
    rollnet_log("iteration %d:  sleep frames is %d\n", recommendation_count, sleep_frames);
    if (sleep_frames < TIMESYNC_MIN_FRAME_ADVANTAGE) return 0;
    return sleep_frames < TIMESYNC_MAX_FRAME_ADVANTAGE ? sleep_frames : TIMESYNC_MAX_FRAME_ADVANTAGE;
}
