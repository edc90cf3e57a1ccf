#pragma once
// The watching of a replay, a record of the frame loop that the replay viewer (a lower layer)
// reads and writes too: its storage is in the base library, so both reach it without the
// viewer linking the loop. Main thread only.
#include <stdint.h>

#include "replays/replay.h"

struct ReplaySnapshot;

// The watching of a replay chosen on the REPLAYS page, shared by the frame loop and the
// replay viewer: each reads and writes the fields named for it.
struct ReplayWatch {
    int32_t watching;        // a replay chosen on the REPLAYS page is being watched
    int32_t playback;        // 0 none, 1 the replay's buttons drive the frames, 2 over
    int32_t panels;          // 0 none, 1 closing over the REPLAYS page, 2 closing while leaving, 3 opening
    char path[260];          // the chosen replay
    uint32_t rules;          // the replay's recorded rules word
    int32_t language_before; // the game's language flag before the replay changed it, -1 none
    uint32_t end_frame;      // the playback frame where the watched replay was found to end, 0 none
    int32_t held_at_end;
    int32_t leaving;
    uint64_t leave_frame; // the loop frame at which leaving began
    uint32_t seek_target; // seeking: frames run unseen up to here (0 none)
    uint32_t seek_limit;
    int32_t running_unseen;      // frames run without drawing: seeking, or the online set's catch-up
    int32_t unseen_saved_skip;   // paint_skip when the unseen run began
    int32_t speed_step;          // 0-6; 2 is 1.0x
    int64_t watch_start;         // the counter when watching began
    int32_t reached_first_shown; // for the HUD and the training hooks while playback is 1
    int32_t overlays_shown;
    // The takeover: who took over (0 none, 1 or 2), its countdown (frames, 120 at its start)
    // and whether its first frame is next; and what it keeps to start again.
    int32_t takeover;
    int32_t takeover_countdown;
    int32_t takeover_started;
    ReplaySnapshot* snapshot; // the takeover's, freed with roll_free_snapshot
    uint8_t* training_saved;  // the training hooks' state (3152 bytes), the loop's, or null
    uint8_t recorder_position[56];
    int32_t language_saved;
    int32_t speed_step_saved;
    uint32_t takeover_frame; // the playback frame it began at
    ReplayHead head;         // the watched replay's head, read when its playback starts
};
extern ReplayWatch replay_watch;
