// A player's replays card: rows from the lobby's list, the keys, the window and the saves.
#include <gtest/gtest.h>
