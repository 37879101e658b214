// The window's arithmetic, headless: where a frame lies in the window (1:1, stretched, square
// pixels with bars), what the window policy asks freeglut for after a user resize and around
// full-screen switches, and the window statements' forms, limits and errors. Reshapes go through
// the window's own reshape callback, called as freeglut calls it.
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/process/startup.h"
#include "runtime/display/placement.h"
#include "runtime/display/renderer.h"
#include "runtime/display/window_state.h"
#include "runtime/display/window_statements.h"
#include "runtime/display/frame_ring.h"
#include "runtime/core/run_state.h"
#include "runtime/platform/window_requests.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Each test starts headless with fresh window state and no pending error; TearDown resets the
// window state and the renderer again so that atomics stored by one test do not reach the next.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        runtime_prepare_headless();
        window_state_startup();
        pending_error.store(0);
    }
    void TearDown() override {
        window_state_startup();
        renderer_startup();
        pending_error.store(0);
    }
    // Exchanging with 0 returns the error raised since the last take and clears it for the next
    // check.
    static int32_t take_error() { return pending_error.exchange(0); }
};

TEST_F(WindowTest, PlacementForEachModeAndWindow) {
    struct placement_case {
        const char* what;
        int32_t mode, smooth, scaling, window_w, window_h;
        int32_t x1, y1, x2, y2, kind, want_smooth;
        float scale_x, scale_y;
    };
    // On 1920x1080, square pixels take the smaller scale, min(3, 2.7) = 2.7, which gives 1728
    // columns centred with 96-column bars. On 800x600 the 499 rows run from y 51 to 549, leaving
    // 51 rows of bar above and 50 below.
    const placement_case cases[] = {
        {"windowed, frame size", 0, 0, 0, 640, 400, 0, 0, 639, 399, 0, 0, 1.0f, 1.0f},
        {"full screen at the frame size drops smoothing", 2, 1, 0, 640, 400, 0, 0, 639, 399, 0, 0,
         1.0f, 1.0f},
        {"bigger unlocked window, no scaling: 1:1 top-left", 0, 0, 0, 800, 600, 0, 0, 639, 399, 0,
         0, 1.0f, 1.0f},
        {"stretched full screen", 1, 1, 0, 1920, 1080, 0, 0, 1919, 1079, 0, 1, 3.0f, 2.7f},
        {"square pixels, wide screen: bars left and right", 2, 0, 0, 1920, 1080, 96, 0, 1823, 1079,
         1, 0, 2.7f, 2.7f},
        {"square pixels, 4:3 screen: bars top and bottom, 499 rows", 2, 1, 0, 800, 600, 0, 51, 799,
         549, 2, 1, 1.25f, 499.0f / 400.0f},
        {"square pixels at the frame's aspect: plain stretch", 2, 0, 0, 1280, 800, 0, 0, 1279, 799,
         0, 0, 2.0f, 2.0f},
        {"resized unlocked window, scaling with smoothing", 0, 0, 2, 800, 499, 0, 0, 799, 498, 0, 1,
         1.25f, 499.0f / 400.0f},
        {"resized unlocked window, plain scaling", 0, 1, 1, 1000, 300, 0, 0, 999, 299, 0, 0,
         1000.0f / 640.0f, 0.75f},
    };
    for (const placement_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mode, smoothing and scaling atomics are set before each call; compute_placement
        // reads them and leaves its results in the placement globals.
        full_screen_mode.store(c.mode);
        full_screen_smooth.store(c.smooth);
        resize_scaling.store(c.scaling);
        compute_placement(640, 400, c.window_w, c.window_h);
        EXPECT_EQ(placement_x1, c.x1);
        EXPECT_EQ(placement_y1, c.y1);
        EXPECT_EQ(placement_x2, c.x2);
        EXPECT_EQ(placement_y2, c.y2);
        // The corners are inclusive, so the width and height are each one more than the difference
        // of the corners.
        EXPECT_EQ(placement_width, c.x2 - c.x1 + 1);
        EXPECT_EQ(placement_height, c.y2 - c.y1 + 1);
        EXPECT_EQ(letterbox_kind, c.kind);
        // Smoothing is dropped when the frame is drawn 1:1, even when it was asked for, as the
        // full-screen case at the frame size shows.
        EXPECT_EQ(placement_smooth, c.want_smooth);
        EXPECT_FLOAT_EQ(placement_scale_x, c.scale_x);
        EXPECT_FLOAT_EQ(placement_scale_y, c.scale_y);
    }
}

TEST_F(WindowTest, LockedWindowSnapsBackToTheFrameSize) {
    force_redraw.store(0);
    reshape_callback(640, 400); // the creation's reshape
    EXPECT_EQ(reshape_pending.load(), 0) << "the reshape that was waited for has arrived";
    EXPECT_EQ(force_redraw.load(), 1) << "a reshaped window is drawn again";
    // A reshape_width of 0 means the policy asks for no reshape.
    window_policy_actions act = window_policy_step(640, 400);
    EXPECT_EQ(act.reshape_width, 0) << "a window at the frame size is left alone";

    reshape_callback(800, 600); // the user drags the corner
    // Locked is the state after window_state_startup: the dragged size is answered with a reshape
    // back to 640x400, a redisplay, and reshape_pending 1 until that reshape arrives.
    act = window_policy_step(640, 400);
    EXPECT_EQ(act.reshape_width, 640);
    EXPECT_EQ(act.reshape_height, 400);
    EXPECT_TRUE(act.post_redisplay);
    EXPECT_EQ(reshape_pending.load(), 1);
}

TEST_F(WindowTest, UnlockedWindowKeepsItsSizeUntilTheFrameSizeChanges) {
    // Unlocked, the dragged 800x600 stays while the frame is 640x400; only a new frame size, here
    // 720x400, makes the policy ask for that size.
    resize_locked.store(0);
    reshape_callback(640, 400);
    reshape_callback(800, 600);
    EXPECT_EQ(window_policy_step(640, 400).reshape_width, 0);
    const window_policy_actions act = window_policy_step(720, 400);
    EXPECT_EQ(act.reshape_width, 720);
    EXPECT_EQ(act.reshape_height, 400);
}

TEST_F(WindowTest, ScaledWindowFollowsTheFrameAspectKeepingTheDraggedSide) {
    struct drag_case {
        const char* what;
        int32_t w, h, want_w, want_h;
    };
    // The aspect 640/400 as the float 1.6f lies slightly above 1.6, so dividing by it truncates
    // low: 800 gives 499 and 1000 gives 624, while multiplying gives 500 to 800 and 700 to 1120.
    // The side that changed more from 640x400 decides; 1000x450 moved the width by 360 and the
    // height by 50.
    const drag_case cases[] = {
        {"right edge to 800: the float aspect 1.6f gives 499 rows", 800, 400, 800, 499},
        {"bottom edge to 500: 500 x 1.6f", 640, 500, 800, 500},
        {"both sides, width changed more", 1000, 450, 1000, 624},
        {"both sides, height changed more", 700, 700, 1120, 700},
    };
    for (const drag_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case restarts from window_state_startup, unlocks, and picks scaling 1 before the
        // creation's 640x400 reshape.
        window_state_startup();
        resize_locked.store(0);
        resize_scaling.store(1);
        reshape_callback(640, 400);
        reshape_callback(c.w, c.h);
        const window_policy_actions act = window_policy_step(640, 400);
        EXPECT_EQ(act.reshape_width, c.want_w);
        EXPECT_EQ(act.reshape_height, c.want_h);
        // The reshape that answers is accepted as it is.
        reshape_callback(act.reshape_width, act.reshape_height);
        EXPECT_EQ(window_policy_step(640, 400).reshape_width, 0);
    }
    // Each drag starts from the size the one before ended at. A second drag of the bottom edge
    // alone: the width follows the height.
    window_state_startup();
    resize_locked.store(0);
    resize_scaling.store(1);
    reshape_callback(640, 400);
    reshape_callback(800, 400);
    const window_policy_actions first = window_policy_step(640, 400);
    ASSERT_EQ(first.reshape_height, 499);
    reshape_callback(first.reshape_width, first.reshape_height);
    EXPECT_EQ(window_policy_step(640, 400).reshape_width, 0);
    // Measured from 800x499, only the height moved, so the width follows: 600 x 1.6 = 960.
    reshape_callback(800, 600);
    const window_policy_actions second = window_policy_step(640, 400);
    EXPECT_EQ(second.reshape_width, 960);
    EXPECT_EQ(second.reshape_height, 600);
    // And a third with only the right edge moved: the height follows the width.
    reshape_callback(960, 600);
    EXPECT_EQ(window_policy_step(640, 400).reshape_width, 0);
    // From 960x600 only the width moved, and 1000 / 1.6f truncates to 624.
    reshape_callback(1000, 600);
    const window_policy_actions third = window_policy_step(640, 400);
    EXPECT_EQ(third.reshape_width, 1000);
    EXPECT_EQ(third.reshape_height, 624);

    // Locked, the same drag ends with the window back at the frame size: the aspect is put
    // right first, then the lock snaps the window back.
    window_state_startup();
    resize_scaling.store(1);
    reshape_callback(640, 400);
    reshape_callback(800, 400);
    window_policy_actions act = window_policy_step(640, 400);
    ASSERT_EQ(act.reshape_width, 800);
    reshape_callback(act.reshape_width, act.reshape_height);
    act = window_policy_step(640, 400);
    EXPECT_EQ(act.reshape_width, 640);
    EXPECT_EQ(act.reshape_height, 400);
}

TEST_F(WindowTest, FullScreenSwitchWaitsForThePendingReshape) {
    set_full_screen(3, 0);
    // The request is stored as 2 and reported by full_screen_query before anything is switched.
    EXPECT_EQ(full_screen_request.load(), 2);
    EXPECT_EQ(full_screen_query(), 2);
    // The creation's reshape has not arrived yet: nothing happens.
    window_policy_actions act = window_policy_step(640, 400);
    EXPECT_FALSE(act.enter_full_screen);
    EXPECT_EQ(full_screen_mode.load(), 0);

    // Once the creation's reshape has arrived, the step enters full screen, sets the mode to 2,
    // clears the request to -1 and asks for no reshape.
    reshape_callback(640, 400);
    act = window_policy_step(640, 400);
    EXPECT_TRUE(act.enter_full_screen);
    EXPECT_EQ(act.reshape_width, 0);
    EXPECT_EQ(full_screen_mode.load(), 2);
    EXPECT_EQ(full_screen_request.load(), -1);

    // Switching between the two full-screen modes makes no window call.
    reshape_callback(1280, 1024);
    // The window now reports a screen-sized 1280x1024 reshape, and the move to mode 1 changes only
    // full_screen_mode.
    set_full_screen(0, 1);
    act = window_policy_step(640, 400);
    EXPECT_FALSE(act.enter_full_screen);
    EXPECT_EQ(act.reshape_width, 0) << "no snapping back while in full screen";
    EXPECT_EQ(full_screen_mode.load(), 1);

    // Back to a window of the frame's size.
    set_full_screen(1, 0);
    // Leaving full screen asks for the frame size and marks a reshape pending, as after a drag.
    act = window_policy_step(640, 400);
    EXPECT_EQ(act.reshape_width, 640);
    EXPECT_EQ(act.reshape_height, 400);
    EXPECT_EQ(full_screen_mode.load(), 0);
    EXPECT_EQ(reshape_pending.load(), 1);
}

TEST_F(WindowTest, FrameRateFormsAndLimits) {
    struct rate_case {
        int32_t form;
        double value, want_rate;
        int32_t want_error;
    };
    // Form 2 takes the value, clamping 250 to 200, and refuses 0.5 with error 5. Form 1 keeps 60
    // whatever the value, and forms 0 and 3 give error 5.
    const rate_case cases[] = {
        {2, 60, 60, 0},  {2, 200, 200, 0}, {2, 250, 200, 0}, {2, 1, 1, 0},
        {2, 0.5, 60, 5}, {1, 30, 60, 0},   {0, 30, 60, 5},   {3, 30, 60, 5},
    };
    for (const rate_case& c : cases) {
        // The rate is reset before each case so an accepted rate cannot carry into the next
        // expectation.
        frame_rate.store(60.0);
        set_frame_rate(c.form, c.value);
        EXPECT_EQ(take_error(), c.want_error) << c.form << " " << c.value;
        EXPECT_EQ(frame_rate.load(), c.want_rate) << c.form << " " << c.value;
    }
}

TEST_F(WindowTest, WindowStatementsCheckTheirForms) {
    for (int32_t form : {0, 3, 7}) {
        // Forms 0, 3 and 7 are each refused with error 5.
        move_window(10, 10, form);
        EXPECT_EQ(take_error(), 5) << form;
    }
    // In full screen a move does nothing (and does not wait for the window).
    full_screen_mode.store(1);
    move_window(10, 10, 2);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(window_requests_waiting(), 0);

    // Form 4 is refused with error 5 and leaves no full-screen request.
    set_full_screen(4, 0);
    EXPECT_EQ(take_error(), 5);
    EXPECT_EQ(full_screen_request.load(), -1);
}

TEST_F(WindowTest, ResizeEventIsSeenOnceAndOnlyWhenUnlocked) {
    // The size is recorded even while the window is locked, as resize_width and resize_height show
    // later, but no resize is reported.
    reshape_callback(700, 500);
    EXPECT_EQ(resize_happened(), 0) << "locked windows report no resizes";
    set_resize(1, 0);
    // Once unlocked, the earlier resize is reported once as -1, and the next query gives 0.
    EXPECT_EQ(resize_happened(), -1);
    EXPECT_EQ(resize_happened(), 0);
    EXPECT_EQ(resize_width(), 700);
    EXPECT_EQ(resize_height(), 500);
    set_resize(3, 2); // an unknown form keeps the lock state, the scaling is taken
    EXPECT_EQ(resize_locked.load(), 0);
    EXPECT_EQ(resize_scaling.load(), 2);
    // Form 2 locks the window again.
    set_resize(2, 0);
    EXPECT_EQ(resize_locked.load(), 1);
}

TEST_F(WindowTest, TitleIsKeptAndHideShowOnlyFlagBeforeTheWindowExists) {
    rt_str* title = str_from_cstring("Quiz time");
    // The title is stored as a C string in window_title, which is read and released under
    // window_title_mutex.
    set_window_title(title);
    {
        const std::lock_guard<std::mutex> hold(window_title_mutex);
        ASSERT_NE(window_title, nullptr);
        EXPECT_EQ(std::string(window_title), "Quiz time");
    }
    str_free(title);
    {
        const std::lock_guard<std::mutex> hold(window_title_mutex);
        // The kept title is released with free and set to nullptr so it does not outlive the test.
        free(window_title);
        window_title = nullptr;
    }
    hide_window();
    // Before a window exists, hiding only sets screen_hidden.
    EXPECT_EQ(screen_hidden.load(), 1);
    // Without a window, showing it asks start-up for one and goes on only once it exists.
    window_wanted.store(0);
    std::atomic<bool> returned{false};
    // show_window runs on its own thread because it blocks until window_created is set.
    std::thread program([&returned] {
        show_window();
        returned.store(true);
    });
    // The loop waits until show_window has asked start-up for the window, and the 150 ms after it
    // give a show that does not block time to return early.
    while (window_wanted.load() != 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(returned.load()) << "went on before the window existed";
    // Setting window_created lets show_window return, and the flags are then reset for later
    // tests.
    window_created.store(1);
    program.join();
    window_created.store(0);
    window_wanted.store(0);
    EXPECT_EQ(screen_hidden.load(), 0);
    EXPECT_EQ(window_requests_waiting(), 0) << "no window yet, nothing for the main thread";
}

TEST_F(WindowTest, DisplayOrderTakesDistinctLayerCodes) {
    // Four distinct codes set all four layer positions, here 1-4.
    set_display_order(4, 1, 2, 3);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(gl_layer_position.load(), 1);
    EXPECT_EQ(software_layer_position.load(), 2);
    EXPECT_EQ(hardware_layer_position.load(), 3);
    EXPECT_EQ(hardware1_layer_position.load(), 4);

    // The codes 4, 0, 0, 0 are accepted: software's position becomes 0 and gl's stays 1.
    set_display_order(4, 0, 0, 0);
    EXPECT_EQ(software_layer_position.load(), 0);
    EXPECT_EQ(gl_layer_position.load(), 1);

    // A repeated code (1 and 1, or 2 and 2) and a code of 5 are each refused with error 5.
    for (const auto& codes : {std::array<int32_t, 4>{1, 1, 0, 0}, {0, 2, 3, 2}, {5, 0, 0, 0}}) {
        set_display_order(codes[0], codes[1], codes[2], codes[3]);
        EXPECT_EQ(take_error(), 5);
        EXPECT_EQ(gl_layer_position.load(), 1) << "a refused order changes nothing";
    }
}

} // namespace
