// The main of the test programs that run the game's code across its layers: the lower
// libraries' calls upward are connected first, as app_main does for the program.
#include "shell/app_connect.h"
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    app_connect_layers();
    return RUN_ALL_TESTS();
}
