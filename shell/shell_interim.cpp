// Interim: the rules word until the frame loop that sets it every pass lands; it holds the
// loop's own value, and tests set it directly.
#include "shell/app.h"

uint32_t port_rules = 0xFE5E3F;
