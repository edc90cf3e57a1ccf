#include <gtest/gtest.h>

#include "shell/app.h"

TEST(App, EndsCleanly) {
    EXPECT_EQ(app_main(0, nullptr), 0);
}
