#pragma once
// Between the recorder and the playback: the match-begins hook hands the playback its entry.

// At the entry of a replay being played back: takes the entry (logs its set-up, compares its
// "[first]" lines) and answers 1; 0 when no playback waits for its entry.
int replay_playback_take_entry(void);
