// Frame pixels to window pixels under the placement: rounding half to even at the near corner,
// sizes that cover every window pixel the frame rectangle touches.
#include <gtest/gtest.h>

#include "runtime/display/hardware_image.h"
#include "runtime/display/placement.h"

namespace {

// One row of the table: the placement's origin and scale as the globals take them, a frame
// rectangle in frame pixels with inclusive corners, and the window rectangle expected back.
struct map_case {
    const char* name;
    int32_t placement_x, placement_y;
    float scale_x, scale_y;
    int32_t x1, y1, x2, y2;
    window_rect expected;
};

TEST(HardwareMap, FramePixelsToWindowPixels) {
    const float fill_1080 = 1080.0f / 400.0f; // 2.7 as the placement computes it
    const float fill_1728 = 1728.0f / 640.0f;
    // In the letterboxed case 640 frame pixels at 1728/640 span 1728 window pixels, so x runs from
    // 96 to 96 + 1728 - 1 = 1823, and 400 rows at 1080/400 run from 0 to 1079.
    const map_case cases[] = {
        {"one to one", 0, 0, 1.0f, 1.0f, 0, 0, 639, 399, {0, 0, 639, 399}},
        {"doubled covers the whole 1280x800 window",
         0,
         0,
         2.0f,
         2.0f,
         0,
         0,
         639,
         399,
         {0, 0, 1279, 799}},
        {"letterboxed 1920x1080", 96, 0, fill_1728, fill_1080, 0, 0, 639, 399, {96, 0, 1823, 1079}},
        {"left bar", 96, 0, fill_1728, fill_1080, -36, 0, -1, 399, {-1, 0, 96, 1079}},
        {"half rounds to even: 1.5 -> 2, 4.5 -> 4", 0, 0, 1.5f, 1.5f, 3, 1, 3, 1, {4, 2, 5, 3}},
        {"offset placement", 10, 20, 1.0f, 1.0f, 5, 6, 7, 8, {15, 26, 17, 28}},
    };
    // map_to_window reads the placement globals, so each case sets all four before the call.
    for (const map_case& c : cases) {
        placement_x1 = c.placement_x;
        placement_y1 = c.placement_y;
        placement_scale_x = c.scale_x;
        placement_scale_y = c.scale_y;
        const window_rect r = map_to_window(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(r.x1, c.expected.x1) << c.name;
        EXPECT_EQ(r.y1, c.expected.y1) << c.name;
        EXPECT_EQ(r.x2, c.expected.x2) << c.name;
        EXPECT_EQ(r.y2, c.expected.y2) << c.name;
    }
    // Restores the one-to-one placement so later tests do not inherit the last case's scale.
    placement_x1 = placement_y1 = 0;
    placement_scale_x = placement_scale_y = 1.0f;
}

} // namespace
