#pragma once
// The program's version text (VEXA_VERSION_TEXT of version.h), sent to the lobby; never fails.
const char* lobby_version_text(void);

// The lobby's events shown over training take their step, once a pass.
void lobby_events_over_training(void);
// 0 off, 1 connecting, 2 in the lobby, 3 ended with a reason.
int lobby_connection_state(void);
