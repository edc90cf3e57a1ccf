/*
 * Runs the frame counter, the ring of saved states and the players' input queues as one rollback
 * loop. Local input is stamped with the current frame and queued, synchronize_inputs reads that
 * frame back, and increment_frame moves on and saves the new state. check_simulation finds the
 * earliest wrong prediction; adjust_simulation then loads that state and has the host advance
 * until the counter is back where it was. init must come first, since it creates the queues and
 * stores the callbacks.
 */
#include "rollnet/sync.h"

#include <string.h>

#include "rollnet/network/log.h"

#define SYNC_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) check_failed(#condition, __LINE__);                                                \
    } while (0)

void Sync::check_failed(const char* condition, int line) {
    rollnet_check_failed("", condition, "rollnet\\sync", line);
}

Sync::~Sync() {
    // Every slot goes back to the host, empty ones as null, so that it can count them.
    for (SavedFrame& slot : saved_frames) {
        if (callbacks.free) callbacks.free(slot.buf);
        slot.buf = nullptr;
    }
    delete[] input_queues;
}

void Sync::init(const SyncConfig& config) {
    _config = config;
    callbacks = config.callbacks;
    _framecount = 0;
    rolling_back = false;
    max_prediction_frames = config.num_prediction_frames;
    delete[] input_queues;
    input_queues = new InputQueue[static_cast<size_t>(_config.num_players)];
    for (int i = 0; i < _config.num_players; i++)
        input_queues[i].init(i, _config.input_size);
}

// Passes frame - 1 to the queues, so confirming frame 5 discards through 4, and confirming 0 or -1
// discards nothing.
void Sync::set_last_confirmed_frame(int frame) {
    last_confirmed_frame = frame;
    if (last_confirmed_frame > 0)
        for (int i = 0; i < _config.num_players; i++)
            input_queues[i].discard_confirmed_frames(frame - 1);
}

void Sync::set_frame_delay(int queue, int frames) {
    input_queues[queue].set_frame_delay(frames);
}

bool Sync::add_local_input(int queue, GameInput& input) {
    // With a limit of 8 and nothing confirmed (-1), frame 7 is accepted although 7 - (-1) is
    // already 8, because the first test fails; frame 8 is refused until frame 1 is confirmed.
    if (_framecount >= max_prediction_frames && _framecount - last_confirmed_frame >= max_prediction_frames) {
        rollnet_log("Rejecting input: reached prediction barrier.\n");
        return false;
    }
    // increment_frame saves the frame it arrives at, which is never the starting one, so frame 0
    // is saved here to be available for a rollback.
    if (_framecount == 0) save_current_frame();
    rollnet_log("Sending undelayed local frame %d to queue %d.\n", _framecount, queue);
    input.frame = _framecount;
    input_queues[queue].add_input(input);
    return true;
}

void Sync::add_remote_input(int queue, GameInput& input) {
    input_queues[queue].add_input(input);
}

int Sync::synchronize_inputs(void* values, int size) {
    int disconnect_flags = 0;
    uint8_t* output = static_cast<uint8_t*>(values);
    SYNC_CHECK(size >= _config.num_players * _config.input_size);
    memset(output, 0, static_cast<size_t>(size));
    for (int i = 0; i < _config.num_players; i++) {
        GameInput input;
        // A player whose last frame is 20 still has frame 20 read from the queue; from 21 on the
        // output keeps the zeros of the memset and bit i is set, so player 1 gives flag 2.
        if (local_connect_status[i].disconnected() && _framecount > local_connect_status[i].last_frame()) {
            disconnect_flags |= 1 << i;
        } else {
            input_queues[i].get_input(_framecount, &input);
            memcpy(output + i * _config.input_size, input.bits, static_cast<size_t>(_config.input_size));
        }
    }
    return disconnect_flags;
}

bool Sync::check_simulation() {
    int seek_to = GameInput::NullFrame;
    for (int i = 0; i < _config.num_players; i++) {
        int incorrect = input_queues[i].get_first_incorrect_frame();
        rollnet_log("considering incorrect frame %d reported by queue %d.\n", incorrect, i);
        // Takes the minimum: queues reporting NullFrame, 12 and 9 give 9, and running again from
        // there covers the later error too.
        if (incorrect != GameInput::NullFrame && (seek_to == GameInput::NullFrame || incorrect < seek_to))
            seek_to = incorrect;
    }
    if (seek_to == GameInput::NullFrame) {
        rollnet_log("prediction ok.  proceeding.\n");
        return true;
    }
    return adjust_simulation(seek_to);
}

void Sync::increment_frame() {
    _framecount++;
    save_current_frame();
}

bool Sync::adjust_simulation(int seek_to) {
    int framecount = _framecount;
    int count = _framecount - seek_to;
    rollnet_log("Catching up\n");
    rolling_back = true;

    if (!load_frame(seek_to)) {
        // The frames since seek_to cannot be corrected. Forget the wrong predictions so that
        // nothing trips over them, and let the session tell the host.
        for (int i = 0; i < _config.num_players; i++)
            input_queues[i].reset_prediction(seek_to);
        rolling_back = false;
        lost_frame = seek_to;
        return false;
    }
    SYNC_CHECK(_framecount == seek_to);

    for (int i = 0; i < _config.num_players; i++)
        input_queues[i].reset_prediction(_framecount);
    // Going from frame 12 back to 9 makes 3 calls. Each must lead to exactly one increment_frame,
    // or the check below fails; those increments also save the states anew.
    for (int i = 0; i < count; i++)
        callbacks.advance(0);
    SYNC_CHECK(_framecount == framecount);

    rolling_back = false;
    rollnet_log("---\n");
    return true;
}

bool Sync::load_frame(int frame) {
    if (frame == _framecount) {
        rollnet_log("Skipping NOP.\n");
        return true;
    }
    int slot = -1;
    for (int i = 0; i < SYNC_SAVED_FRAMES; i++) {
        if (saved_frames[i].frame == frame) {
            slot = i;
            break;
        }
    }
    SYNC_CHECK(slot >= 0);
    SavedFrame& state = saved_frames[slot];
    rollnet_log("=== Loading frame info %d (size: %d  checksum: %08x).\n", state.frame, state.cbuf,
                static_cast<unsigned>(state.checksum));
    if (!state.kept) {
        rollnet_log("the state of frame %d was not kept: cannot roll back to it.\n", frame);
        return false;
    }
    callbacks.load(state.buf, state.cbuf);
    _framecount = state.frame;
    // Keeps the loaded slot and lets the next saves overwrite the ones after it, whose states came
    // from the wrong prediction.
    saved_head = (slot + 1) % SYNC_SAVED_FRAMES;
    return true;
}

void Sync::save_current_frame() {
    SavedFrame& state = saved_frames[saved_head];
    if (state.buf) {
        callbacks.free(state.buf);
        state.buf = nullptr;
    }
    state.frame = _framecount;
    state.cbuf = 0;
    state.checksum = 0;
    bool saved = callbacks.save(&state.buf, &state.cbuf, &state.checksum, state.frame);
    // A state that was not kept still fills its slot under its frame number, so load_frame finds
    // it and returns false instead of failing its slot check.
    state.kept = saved && state.buf && state.cbuf > 0;
    rollnet_log("=== Saved frame info %d (size: %d  checksum: %08x).\n", state.frame, state.cbuf,
                static_cast<unsigned>(state.checksum));
    if (!state.kept) rollnet_log("the state of frame %d was not kept.\n", state.frame);
    saved_head = (saved_head + 1) % SYNC_SAVED_FRAMES;
}
