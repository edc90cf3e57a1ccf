#pragma once
// The watching of a replay, a record of the frame loop that the replay viewer (a lower layer)
// reads and writes too: its storage is the replays' own, so both reach it without the viewer
// linking the loop. Main thread only.
#include <stdint.h>

#include "replays/replay.h"

struct ReplaySnapshot;

// The watching of a replay chosen on the REPLAYS page, shared by the frame loop and the
// replay viewer (replays/replay_view.cpp): each reads and writes the fields named for it.
struct ReplayWatch {
    // The loop's part: the choice, the panels, the playback's start and the takeover.
    int32_t watching;        // a replay chosen on the REPLAYS page is being watched
    int32_t playback;        // 0 none, 1 the replay's buttons drive the frames, 2 reading or over
    int32_t panels;          // 0 none, 1 closing over the REPLAYS page, 2 leaving, 3 back at the menu
    char path[260];          // the chosen replay
    uint32_t rules;          // the replay's recorded rules word
    int32_t language_before; // the game's language flag before the replay changed it, -1 none
    int32_t leaving;
    int32_t leave_pending;       // a leave asked while the game's kind-5 panels run: taken once they end
    uint64_t leave_frame;        // the loop frame the leave counts from
    uint32_t seek_target;        // frames run unseen up to here (0 none)
    int32_t running_unseen;      // frames run without drawing: seeking, or the online set's catch-up
    int32_t unseen_saved_skip;   // paint_skip when the unseen run began
    int64_t watch_start;         // the counter when watching began
    int32_t reached_first_shown; // for the HUD and the training hooks while playback is 1
    // The takeover: who took over (0 none, 1 or 2), its countdown (frames, 120 at its start)
    // and whether its first frame is next; and what it keeps to start again.
    int32_t takeover;
    int32_t takeover_countdown;
    int32_t takeover_started;
    ReplaySnapshot* snapshot; // the takeover's, freed with roll_free_snapshot
    uint8_t* training_saved;  // the readouts' snapshot (training_snapshot_size bytes), or null
    uint8_t recorder_position[56];
    int32_t language_saved;
    int32_t speed_step_saved;
    uint32_t takeover_frame; // the playback frame it began at
    ReplayHead head;         // the watched replay's head, read when its playback starts

    // The viewer's part.
    int32_t paused;
    int32_t overlays;       // the overlays toggle (the HUD's training panels over the replay)
    int32_t step;           // one frame to run while paused
    int32_t speed_step;     // 0-6 into the seven speeds; 2 is 1.0x
    uint32_t end_frame;     // the held end (0 none)
    int32_t end_logged;     // the held end's line was written
    uint32_t highest_frame; // the highest frame watched: seeks go no further
    int32_t round_seek;     // the count of known round starts that ends a round seek (0 none)
    uint32_t seek_start_frame;
    double seek_start_ms;                 // the viewer clock when the seek began
    struct ReplaySeekSnapshot* snapshots; // the viewer's, in frame order (owned by the viewer)
    int32_t snapshot_count;
    int32_t snapshots_first_logged; // the fight's first snapshot since watching began was logged
    uint32_t previous_buttons;      // the viewer buttons of the frame before
    double repeat_start_ms;         // the step repeat: when its button went down, 0 none
    double repeat_next_ms;          // its next step
};
extern ReplayWatch replay_watch;
