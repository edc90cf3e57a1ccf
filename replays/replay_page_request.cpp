// The word the game's menu sets when it asks for the REPLAYS page, in a file of its own: the
// game flow sets it without linking the page.
#include "replays/replay.h"

int32_t replays_page_requested;
