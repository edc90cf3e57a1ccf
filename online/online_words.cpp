// The online set's switch words (online/online_words.h). They stand alone, apart from the set's
// other sources, so that a program linking the set's test double in place of the set still has
// them.
#include "online/online_words.h"

int32_t online_arcade_select;
int32_t online_kept_side = -1;
int32_t online_match;
int32_t online_reselect;
int32_t online_set_over;
