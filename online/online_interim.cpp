// Interim: the rollback keeping's and the online set's words until online play is built;
// tests set them directly.
#include "online/netset.h"
#include "online/roll.h"

uint32_t roll_resimulating;
uint32_t roll_list7_generation;
uint32_t netset_session_running;
