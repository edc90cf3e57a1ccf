#pragma once
#include <stdint.h>

// The program's version text (VEXA_VERSION_TEXT of version.h), sent to the lobby; never fails.
const char* lobby_version_text(void);

// The lobby's events shown over training take their step, once a pass.
void lobby_events_over_training(void);
// 0 off, 1 connecting, 2 in the lobby, 3 ended with a reason.
int lobby_connection_state(void);

// Told by a replay writer (any thread) of a written replay of an online set's match: the set's
// random start, the match's number in the set and the file's path; a match number of 0 is
// ignored.
void lobby_replay_written(uint32_t random_start, int match_number, const char* path);
