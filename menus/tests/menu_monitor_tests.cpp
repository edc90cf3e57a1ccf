// The monitor list of the display settings.
#include <gtest/gtest.h>

#include <vector>

#include "menus/menu.h"

namespace {

TEST(MenuMonitors, EachLaterRectangleAtTheOriginIsSwappedWithTheFirst) {
    struct Case {
        std::vector<MenuMonitorRect> given, expected;
    };
    // p and q both lie at (0, 0). a shares only the top and left_only only the left, so they show
    // that both coordinates must be zero.
    const MenuMonitorRect a = {-1920, 0, 0, 1080}, b = {1920, -200, 3840, 880}, p = {0, 0, 1920, 1080},
                          q = {0, 0, 800, 600}, left_only = {0, 100, 800, 700};
    // For {a, q, p}: q changes places with a, giving {q, a, p}; then p changes places with q,
    // giving {p, a, q}.
    const Case cases[] = {
        // three monitors, the primary last: the first and the last change places
        {{a, b, p}, {p, b, a}},           {{p, a, b}, {p, a, b}},
        {{a, p, b}, {p, a, b}},           {{a, q, p}, {p, a, q}}, // each one at (0, 0) in turn
        {{a, left_only}, {a, left_only}}, {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<MenuMonitorRect> rects = c.given;
        menu_put_primary_first(rects.data(), static_cast<int>(rects.size()));
        ASSERT_EQ(rects.size(), c.expected.size());
        for (size_t i = 0; i < rects.size(); i++) {
            EXPECT_EQ(rects[i].left, c.expected[i].left) << i;
            EXPECT_EQ(rects[i].top, c.expected[i].top) << i;
            // p and q have the same left and top, so the bottom tells them apart.
            EXPECT_EQ(rects[i].bottom, c.expected[i].bottom) << i;
        }
    }
}

TEST(MenuMonitors, TheSystemsMonitorsAreListedWithinTheGivenRoom) {
    // Two places more than the maximum, so that the limit on the count comes from the function and
    // not from the room given.
    MenuMonitorRect rects[MENU_MONITORS_MAX + 2] = {};
    int count = menu_list_monitors(rects, MENU_MONITORS_MAX + 2);
    EXPECT_GE(count, 0);
    EXPECT_LE(count, MENU_MONITORS_MAX);
    for (int i = 0; i < count; i++)
        EXPECT_GT(rects[i].bottom - rects[i].top, 0) << i;

    MenuMonitorRect one[1] = {{7, 7, 7, 7}};
    EXPECT_EQ(menu_list_monitors(one, 1), count > 0 ? 1 : 0);
    if (count > 0) {
        // Less room must not change which monitor comes first.
        EXPECT_EQ(one[0].left, rects[0].left);
        EXPECT_EQ(one[0].top, rects[0].top);
    }
    // No room or no array gives a count of zero.
    EXPECT_EQ(menu_list_monitors(one, 0), 0);
    EXPECT_EQ(menu_list_monitors(nullptr, 4), 0);
}

} // namespace
