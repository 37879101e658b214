// Window state, the display/timer/reshape callbacks and the policy that keeps the window at the
// frame's size (or, when resizing is allowed with scaling, at the frame's aspect).
#include "runtime/display/window_state.h"
#include "runtime/display/frame_ring.h"
#include "runtime/core/run_state.h"
#include "runtime/core/runtime_clock.h"
#include "runtime/core/timer_rest.h"
#include "runtime/display/gl_state.h"
#include "runtime/display/renderer.h"
#include "runtime/platform/window_requests.h"
#include "runtime/platform/x11_top_window.h"
#include "runtime/platform/x11_window.h"

#include <GL/freeglut.h>

#include <cmath>

std::atomic<int32_t> window_width{640};
std::atomic<int32_t> window_height{400};
std::atomic<int32_t> prev_window_width{640};
std::atomic<int32_t> prev_window_height{400};
std::atomic<int32_t> last_frame_width{640};
std::atomic<int32_t> last_frame_height{400};
std::atomic<float> frame_aspect{1.6f};
std::atomic<float> window_aspect_set{1.6f};
std::atomic<int32_t> reshape_pending{1};
std::atomic<int32_t> resize_locked{1};
std::atomic<int32_t> resize_scaling{0};
std::atomic<int32_t> force_redraw{0};
std::atomic<int32_t> resize_event{0};
std::atomic<int32_t> resize_event_width{0};
std::atomic<int32_t> resize_event_height{0};
std::atomic<double> frame_rate{60.0};

char* window_title = nullptr;
std::mutex window_title_mutex;

namespace {

std::atomic<int64_t> next_timer_tick_ms{0};

// Truncation toward zero of a window side worked out from the float aspect, never below 1.
int32_t side_from(double value) {
    const double t = std::trunc(value);
    return t < 1.0 ? 1 : t > 65535.0 ? 65535 : int32_t(t);
}

// The window follows the frame's aspect, keeping the side the user changed.
void follow_aspect(window_policy_actions& act, float aspect) {
    const int32_t w = window_width.load();
    const int32_t h = window_height.load();
    const int32_t pw = prev_window_width.load();
    const int32_t ph = prev_window_height.load();
    int32_t new_w = w;
    int32_t new_h = h;
    if (pw == w) {
        new_h = h;
        new_w = side_from(double(h) * double(aspect));
    }
    if (ph == h) {
        new_w = w;
        new_h = side_from(double(w) / double(aspect));
    } else if (pw != w) {
        if (std::abs(ph - h) < std::abs(pw - w)) {
            new_w = w;
            new_h = side_from(double(w) / double(aspect));
        } else {
            new_h = h;
            new_w = side_from(double(h) * double(aspect));
        }
    }
    window_aspect_set.store(float(new_w) / float(new_h));
    reshape_pending.store(1);
    act.reshape_width = new_w;
    act.reshape_height = new_h;
    act.post_redisplay = true;
}

void size_window(window_policy_actions& act, int32_t fw, int32_t fh) {
    const bool changed = fw != last_frame_width.load() || fh != last_frame_height.load();
    const float aspect = float(fw) / float(fh);
    frame_aspect.store(aspect);
    last_frame_width.store(fw);
    last_frame_height.store(fh);
    const int32_t w = window_width.load();
    const int32_t h = window_height.load();
    const float window_aspect = h > 0 ? float(w) / float(h) : 0.0f;
    if (resize_scaling.load() != 0 && window_aspect != window_aspect_set.load() &&
        window_aspect != aspect) {
        follow_aspect(act, aspect);
    } else if ((fw != w || fh != h) && (resize_locked.load() != 0 || changed)) {
        act.reshape_width = fw;
        act.reshape_height = fh;
        act.post_redisplay = true;
        reshape_pending.store(1);
    }
}

void switch_full_screen(window_policy_actions& act, int32_t fw, int32_t fh) {
    const int32_t request = full_screen_request.load();
    if (request == 0) {
        if (full_screen_mode.load() != 0) {
            reshape_pending.store(1);
            act.reshape_width = fw;
            act.reshape_height = fh;
            act.post_redisplay = true;
        }
        full_screen_mode.store(0);
    } else if (request == 1 || request == 2) {
        if (full_screen_mode.load() == 0) act.enter_full_screen = true;
        full_screen_mode.store(request);
    }
    // Withdrawn only if it is still the request carried out: one that arrived meanwhile waits
    // for the next render. A value that names no mode is simply withdrawn.
    int32_t expected = request;
    full_screen_request.compare_exchange_strong(expected, -1);
}

} // namespace

void window_state_startup() {
    window_width.store(640);
    window_height.store(400);
    prev_window_width.store(640);
    prev_window_height.store(400);
    last_frame_width.store(640);
    last_frame_height.store(400);
    frame_aspect.store(1.6f);
    window_aspect_set.store(1.6f);
    reshape_pending.store(1);
    // A console-only program starts without its window; showing it later creates it.
    screen_hidden.store(options.console_only ? 1 : 0);
    resize_locked.store(options.allow_resizing ? 0 : 1);
    resize_scaling.store(options.resize_scaling);
    force_redraw.store(0);
    resize_event.store(0);
    resize_event_width.store(0);
    resize_event_height.store(0);
    frame_rate.store(60.0);
    full_screen_mode.store(0);
    full_screen_request.store(-1);
    full_screen_smooth.store(0);
}

window_policy_actions window_policy_step(int32_t fw, int32_t fh) {
    window_policy_actions act{0, 0, false, false};
    if (fw <= 0 || fh <= 0) return act;
    if (full_screen_mode.load() == 0 && full_screen_request.load() == -1) size_window(act, fw, fh);
    if (reshape_pending.load() == 0 && full_screen_request.load() != -1)
        switch_full_screen(act, fw, fh);
    return act;
}

void apply_window_policy(int32_t fw, int32_t fh) {
    const window_policy_actions act = window_policy_step(fw, fh);
    if (window_destroyed.load() != 0) return;
    // Size and full screen belong to the top-level window; the GL window follows its size.
    if (act.reshape_width > 0) top_window_resize(act.reshape_width, act.reshape_height);
    if (act.enter_full_screen) top_window_full_screen(true);
    if (act.post_redisplay && top_window_has_child()) glutPostRedisplay();
}

void display_callback() {
    render_frame();
}

int32_t frame_period_ms() {
    const int32_t period = int32_t(1000.0 / frame_rate.load());
    return period <= 0 ? 1 : period;
}

void timer_callback(int) {
    if (window_destroyed.load() == 0) glutPostRedisplay();
    window_requests_drain();
    // No sleep here: the main loop's wait already ends at the tick, and a sleep would hold up
    // keys and drawing for its length on every tick.
    int32_t interval_ms = frame_period_ms();
    // While the program waits for a key every new frame, window request and hardware command
    // wakes the loop by itself, so the tick is only a backstop; a full-screen switch or a resize
    // still in progress keeps the frame cadence.
    if (program_waiting.load() != 0 && full_screen_request.load() == -1 &&
        reshape_pending.load() == 0)
        interval_ms = idle_tick_ms;
    next_timer_tick_ms.store(clock_ms() + interval_ms);
    glutTimerFunc(unsigned(interval_ms), timer_callback, 0);
}

int64_t ms_until_timer_tick() {
    return next_timer_tick_ms.load() - clock_ms();
}

void reshape_callback(int width, int height) {
    resize_event_width.store(width);
    resize_event_height.store(height);
    resize_event.store(-1);
    prev_window_width.store(window_width.load());
    prev_window_height.store(window_height.load());
    window_width.store(width);
    window_height.store(height);
    reshape_pending.store(0);
    force_redraw.store(1);
    // The next drawing sets viewport and projection for the new size (once GL is there).
    if (top_window_has_child()) set_projection(0);
}
