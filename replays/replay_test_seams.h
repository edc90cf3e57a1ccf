#pragma once
// Seams of the replays for tests: none of them is set in the program's own runs.
#include <stdint.h>

struct ReplayJob;

// 0: replay_start_writer finds no thread it can make and runs the job on the caller.
void replay_writer_threads_for_tests(int allowed);
// Called on the writer's thread as a job's writing begins (null: nothing).
void replay_writer_hook_for_tests(void (*hook)(const ReplayJob* job));
// What replay_wait_writers sleeps with (null: Sleep).
void replay_wait_sleep_for_tests(void (*sleep)(unsigned ms));
// The recorder's time checks: a 't' check every REPLAY_TIME_CHECK_FRAMES recorded frames.
void replay_time_checks_for_tests(int on);
// The online set recorder's time checks: a 't' check every REPLAY_TIME_CHECK_FRAMES frames of a
// match.
void replay_set_time_checks_for_tests(int on);
// What the online set's recording holds now: its frames, match entries, check records (the
// first 8 frames and statuses: 0 waiting for its keep, 1 held or copied, 2 done) and pending
// writes (0 none).
struct ReplaySetView {
    uint32_t count;
    int entries;
    uint32_t entry_frames[4];
    int checks;
    uint32_t check_frames[8];
    int check_status[8];
    uint32_t decided_write, left_write;
};
void replay_set_view_for_tests(ReplaySetView* view);
// One text the REPLAYS page's list drawing or a confirmation card drew: the string, its size,
// its place in design units, its colour (0xRRGGBB) and alignment (UI_ALIGN_*).
struct ReplayPageText {
    const char* text;
    double size;
    double x, y;
    uint32_t colour;
    int32_t align;
};
// Told every text the page's drawing draws (null: nothing).
void replay_page_text_watch_for_tests(void (*watch)(const ReplayPageText* text));
