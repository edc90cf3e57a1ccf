// The online play's routines in the lower libraries' tables (runtime_hooks, sound_hooks).
#include "online/online_connect.h"

#include "runtime/runtime_hooks.h"
#include "sound/sound_hooks.h"
#include "online/lobby.h"
#include "online/lobby_state.h"
#include "online/netset.h"
#include "online/roll.h"

// Fills the runtime and sound hook tables with online play's addresses, so lower libraries reach
// its live state.
void online_connect(void) {
    // An address, not a copy: roll_run_frame_again sets this flag for one frame, then restores it.
    runtime_hooks.roll_resimulating = &roll_resimulating;
    runtime_hooks.roll_list7_generation = &roll_list7_generation;
    runtime_hooks.netset_session_running = &netset_session_running;

    sound_hooks.roll_sound_message_allowed = roll_sound_message_allowed;
    sound_hooks.roll_sound_message_sent = roll_sound_message_sent;
    // The same variable as in the runtime's table, so both see each change.
    sound_hooks.roll_resimulating = &roll_resimulating;
}
