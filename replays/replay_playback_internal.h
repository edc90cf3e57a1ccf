#pragma once
// Between the recorders and the playback: the match-begins hook hands the playback, or the
// online set's recording, its entry.

// At the entry of a replay being played back: takes the entry (logs its set-up, compares its
// "[first]" lines) and answers 1; 0 when no playback waits for its entry.
int replay_playback_take_entry(void);

// While an online set is recorded: adds the set's next match entry (at the last set frame
// stored) and answers 1; 0 when no set is recorded.
int replay_set_match_entry(void);
