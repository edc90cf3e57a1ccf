#pragma once
// The online test mode's switches and per-frame steps, under the name their first callers
// include: the switches are the online test settings' (online/lobby_test.h), the steps the
// test mode's (online/online_demo.h). Callers may include those two directly.
#include "online/lobby_test.h"
#include "online/online_demo.h"
