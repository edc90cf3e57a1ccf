/*
 * Keeps one player's inputs in a ring with contiguous frame numbers and fills gaps at the front
 * with predictions. add_input shifts the user's frame by the delay, pads or drops through
 * advance_queue_head, then stores. get_input serves from the ring until a frame is missing, then
 * enters prediction mode, which is on while _prediction.frame is not NullFrame. Each stored input
 * is then compared with the prediction; a mismatch sets _first_incorrect_frame, and
 * reset_prediction must run before get_input may be called again.
 */
#include "rollnet/input_queue.h"

#include <stdarg.h>
#include <stdio.h>

#include "rollnet/network/log.h"

#define QUEUE_CHECK(condition)                                                                               \
    do {                                                                                                     \
        if (!(condition)) check_failed(#condition, __LINE__);                                                \
    } while (0)

// A member, so that the failure line carries this queue's id.
void InputQueue::check_failed(const char* condition, int line) {
    rollnet_component_check_failed("input q", id, condition, "rollnet\\input_queue", line);
}

void InputQueue::log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    rollnet_log_component_v("input q", id, format, args);
    va_end(args);
}

void InputQueue::init(int queue_id, int input_size) {
    id = queue_id;
    // The delay goes back to 0 too, so set_frame_delay belongs after init.
    _head = _tail = _length = frame_delay = 0;
    first_frame = true;
    _last_user_added_frame = _first_incorrect_frame = last_frame_requested = _last_added_frame =
        GameInput::NullFrame;
    // Sets the size that each later input must match; erase leaves it alone.
    _prediction.init(GameInput::NullFrame, nullptr, input_size);
    for (GameInput& slot : _inputs)
        slot.init(0, nullptr, input_size);
}

int InputQueue::last_frame_it_can_take() const {
    // Stored frames are contiguous, so the ring is full once the last stored frame is
    // INPUT_QUEUE_LENGTH - _length frames further on; a user frame is stored delay later.
    int last_stored = _last_added_frame + (INPUT_QUEUE_LENGTH - _length);
    // Empty queue, delay 2: -1 + 128 - 2 = 125. User frame 125 is stored as 127, the 128th entry,
    // as padding took frames 0 and 1.
    return last_stored - frame_delay;
}

void InputQueue::discard_confirmed_frames(int frame) {
    QUEUE_CHECK(frame >= 0);
    // Frames after the last requested one have not been handed out yet, so they stay in the ring.
    if (last_frame_requested != GameInput::NullFrame && last_frame_requested < frame)
        frame = last_frame_requested;
    log("discarding confirmed frames up to %d (last_added:%d length:%d [head:%d tail:%d]).\n", frame,
        _last_added_frame, _length, _head, _tail);
    // Nothing newer remains, so the ring is emptied by moving the tail; the slots keep their
    // content, and get_input can still predict from the newest one.
    if (frame >= _last_added_frame) {
        _tail = _head;
        _length = 0;
    } else {
        // The + 1 discards frame itself as well: with tail frame 5 and frame 7, offset is 3 and
        // the new tail holds frame 8.
        int offset = frame - _inputs[_tail].frame + 1;
        log("difference of %d frames.\n", offset);
        QUEUE_CHECK(offset >= 0);
        _tail = (_tail + offset) % INPUT_QUEUE_LENGTH;
        _length -= offset;
    }
    log("after discarding, new tail is %d (frame:%d).\n", _tail, _inputs[_tail].frame);
    QUEUE_CHECK(_length >= 0);
}

// Leaves prediction mode and forgets the error; stored inputs stay, so the next get_input looks in
// the ring again. frame is only checked and logged.
void InputQueue::reset_prediction(int frame) {
    QUEUE_CHECK(_first_incorrect_frame == GameInput::NullFrame || frame <= _first_incorrect_frame);
    log("resetting all prediction errors back to frame %d.\n", frame);
    _prediction.frame = GameInput::NullFrame;
    _first_incorrect_frame = GameInput::NullFrame;
    last_frame_requested = GameInput::NullFrame;
}

bool InputQueue::get_input(int requested_frame, GameInput* input) {
    log("requesting input frame %d.\n", requested_frame);
    // Nobody may read past a wrong prediction: the session rolls back to it first.
    QUEUE_CHECK(_first_incorrect_frame == GameInput::NullFrame);
    // Read by discard_confirmed_frames as its limit and by add_delayed_input_to_queue to decide
    // when prediction mode may end.
    last_frame_requested = requested_frame;
    // Holds for frame 0 on a fresh queue because init stamps the slots with frame 0.
    QUEUE_CHECK(requested_frame >= _inputs[_tail].frame);

    if (_prediction.frame == GameInput::NullFrame) {
        // Contiguous frames make the distance from the tail frame an index; an offset of _length
        // or more has not arrived yet.
        int offset = requested_frame - _inputs[_tail].frame;
        if (offset < _length) {
            offset = (offset + _tail) % INPUT_QUEUE_LENGTH;
            QUEUE_CHECK(_inputs[offset].frame == requested_frame);
            *input = _inputs[offset];
            log("returning confirmed frame number %d.\n", input->frame);
            return true;
        }
        if (requested_frame == 0) {
            log("basing new prediction frame from nothing, you're client wants frame 0.\n");
            _prediction.erase();
        } else if (_last_added_frame == GameInput::NullFrame) {
            log("basing new prediction frame from nothing, since we have no frames yet.\n");
            _prediction.erase();
        } else {
            log("basing new prediction frame from previously added frame (queue entry:%d, frame:%d).\n",
                previous_frame(_head), _inputs[previous_frame(_head)].frame);
            _prediction = _inputs[previous_frame(_head)];
        }
        // Becomes the first frame still lacking real input, not the requested one: after frame 5
        // it is 6 even if 8 was asked for. The erased cases go from -1 to 0.
        _prediction.frame++;
    }

    QUEUE_CHECK(_prediction.frame >= 0);
    *input = _prediction;
    input->frame = requested_frame;
    log("returning prediction frame number %d (%d).\n", input->frame, _prediction.frame);
    return false;
}

void InputQueue::add_input(GameInput& input) {
    log("adding input frame number %d to queue.\n", input.frame);
    QUEUE_CHECK(_last_user_added_frame == GameInput::NullFrame || input.frame == _last_user_added_frame + 1);
    // Moves on even when the input is dropped below, so the next user frame still passes the
    // check.
    _last_user_added_frame = input.frame;

    int new_frame = advance_queue_head(input.frame);
    if (new_frame != GameInput::NullFrame) add_delayed_input_to_queue(input, new_frame);
    input.frame = new_frame;
}

void InputQueue::add_delayed_input_to_queue(const GameInput& input, int frame_number) {
    log("adding delayed input frame number %d to queue.\n", frame_number);
    QUEUE_CHECK(input.size == _prediction.size);
    QUEUE_CHECK(_last_added_frame == GameInput::NullFrame || frame_number == _last_added_frame + 1);
    QUEUE_CHECK(frame_number == 0 || _inputs[previous_frame(_head)].frame == frame_number - 1);

    _inputs[_head] = input;
    // The copy carries the user's frame, or the repeated input's when padding, so it is stamped
    // anew.
    _inputs[_head].frame = frame_number;
    _head = (_head + 1) % INPUT_QUEUE_LENGTH;
    _length++;
    first_frame = false;
    _last_added_frame = frame_number;

    if (_prediction.frame != GameInput::NullFrame) {
        QUEUE_CHECK(frame_number == _prediction.frame);
        // Only bits are compared, as input.frame may be the undelayed number. Later mismatches do
        // not replace the first.
        if (_first_incorrect_frame == GameInput::NullFrame && !_prediction.equal(input, true)) {
            log("frame %d does not match prediction.  marking error.\n", frame_number);
            _first_incorrect_frame = frame_number;
        }
        // Predicting from 6 with 8 requested last: matching inputs 6 and 7 move the prediction to
        // 8, and a matching 8 ends the mode. After a mismatch it stays on until reset_prediction.
        if (_prediction.frame == last_frame_requested && _first_incorrect_frame == GameInput::NullFrame) {
            log("prediction is correct!  dumping out of prediction mode.\n");
            _prediction.frame = GameInput::NullFrame;
        } else {
            _prediction.frame++;
        }
    }
    QUEUE_CHECK(_length <= INPUT_QUEUE_LENGTH);
}

int InputQueue::advance_queue_head(int frame) {
    log("advancing queue head to frame %d.\n", frame);
    // Before the first store the slot behind the head is an init slot stamped 0, which would give
    // 1 instead of 0.
    int expected_frame = first_frame ? 0 : _inputs[previous_frame(_head)].frame + 1;
    frame += frame_delay;

    // Delay lowered from 3 to 1 after user frame 10 went in as 13: user frame 11 maps to 12 while
    // 14 is expected, so it is dropped, as is 12; 13 fits again.
    if (expected_frame > frame) {
        // The delay was lowered: this input's frame is already taken.
        log("Dropping input frame %d (expected next frame to be %d).\n", frame, expected_frame);
        return GameInput::NullFrame;
    }
    // Delay raised from 1 to 3 after user frame 10 went in as 11: user frame 11 maps to 14, so 12
    // and 13 are padded first. Each padding frame takes a ring entry and is checked against the
    // prediction.
    while (expected_frame < frame) {
        // The delay was raised: repeat the newest input over the frames it skips.
        log("Adding padding frame %d to account for change in frame delay.\n", expected_frame);
        GameInput& last_frame = _inputs[previous_frame(_head)];
        add_delayed_input_to_queue(last_frame, expected_frame);
        expected_frame++;
    }
    QUEUE_CHECK(frame == 0 || frame == _inputs[previous_frame(_head)].frame + 1);
    return frame;
}
