// The online set's word the runtime reads and its calls upward (online/netset.h,
// online/netset_hooks.h), in a file of their own: the game's layers read and connect them without
// linking the set. The set's test double defines both in place of this file.
#include "online/netset.h"
#include "online/netset_hooks.h"

uint32_t netset_session_running;
NetsetHooks netset_hooks;
