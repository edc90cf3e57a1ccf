#pragma once
// Seams of the replays for tests: none of them is set in the program's own runs.
struct ReplayJob;

// 0: replay_start_writer finds no thread it can make and runs the job on the caller.
void replay_writer_threads_for_tests(int allowed);
// Called on the writer's thread as a job's writing begins (null: nothing).
void replay_writer_hook_for_tests(void (*hook)(const ReplayJob* job));
// What replay_wait_writers sleeps with (null: Sleep).
void replay_wait_sleep_for_tests(void (*sleep)(unsigned ms));
// The recorder's time checks: a 't' check every REPLAY_TIME_CHECK_FRAMES recorded frames.
void replay_time_checks_for_tests(int on);
