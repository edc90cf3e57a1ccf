// Interim: replaced by the training settings' storage.
#include "replays/training.h"
int training_side_read(const char*, const char*) { return 0; }
void training_side_write(FILE*) {}
void training_reversals_read(const char*, const char*) {}
void training_reversals_write(FILE*) {}
