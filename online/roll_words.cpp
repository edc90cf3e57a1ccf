// The rollback's words the game's layers read and its calls of the training and the fighters
// (online/roll.h), in a file of their own: the runtime, the sound and the game flow read them
// without linking the rollback's keeping.
#include "online/roll.h"

uint32_t roll_resimulating;
uint32_t roll_list7_generation;
RollHooks roll_hooks;
