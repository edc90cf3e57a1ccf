// Interim: the rollback keeping's flag until online play's rollback keeping is built; tests
// set it directly.
#include "online/roll.h"

uint32_t roll_resimulating;
