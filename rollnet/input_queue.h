#pragma once
// The inputs of one player: applies the player's input delay, keeps the inputs of the last
// INPUT_QUEUE_LENGTH frames, predicts inputs that have not arrived (the newest real input, or
// all zero before any) and remembers the first frame whose real input proved a prediction
// wrong. Owned by the session's Sync; single-threaded.

#include "rollnet/game_input.h"

enum { INPUT_QUEUE_LENGTH = 128 };

class InputQueue {
  public:
    void init(int id, int input_size);

    int get_first_incorrect_frame() const { return _first_incorrect_frame; }
    int get_length() const { return _length; }
    int get_frame_delay() const { return frame_delay; }

    void set_frame_delay(int delay) { frame_delay = delay; }
    void reset_prediction(int frame);
    void discard_confirmed_frames(int frame);

    // The input of frame, confirmed (true) or predicted (false). No wrong prediction may be
    // pending and the frame must still be kept.
    bool get_input(int frame, GameInput* input);

    // input.frame is the user's undelayed frame, one after the previous one; on return it is
    // the frame the input was stored under, or -1 when a lowered delay dropped it.
    void add_input(GameInput& input);

    // The last user frame the ring can still take without overflowing: inputs from outside
    // beyond it must wait until confirmed frames have been discarded.
    int last_frame_it_can_take() const;

  private:
    int advance_queue_head(int frame);
    void add_delayed_input_to_queue(const GameInput& input, int frame);
    void log(const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
    [[noreturn]] void check_failed(const char* condition, int line);

    static int previous_frame(int offset) { return offset == 0 ? INPUT_QUEUE_LENGTH - 1 : offset - 1; }

    int id = 0;
    int _head = 0;
    int _tail = 0;
    int _length = 0;
    bool first_frame = true;
    int _last_user_added_frame = GameInput::NullFrame;
    int _last_added_frame = GameInput::NullFrame;
    int _first_incorrect_frame = GameInput::NullFrame;
    int last_frame_requested = GameInput::NullFrame;
    int frame_delay = 0;
    GameInput _inputs[INPUT_QUEUE_LENGTH] = {};
    GameInput _prediction = {};
};
