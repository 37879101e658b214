// The window: its size as the last reshape reported it, the resize behaviour, the redisplay rate,
// the title, and the three freeglut callbacks that drive the picture (display, timer, reshape)
// with the policy that keeps the window in step with the frame size.
//
// The callbacks and the policy run on the main thread only. The program thread writes the
// settings (resize_locked, resize_scaling, frame_rate, the full-screen request) and reads the
// resize event words, so every word here is an atomic; the main thread picks changes up at its
// next render or timer tick. The title text is behind window_title_mutex because the main thread
// copies it into the window while the program thread may replace it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

extern std::atomic<int32_t> window_width;
extern std::atomic<int32_t> window_height;
extern std::atomic<int32_t> prev_window_width;
extern std::atomic<int32_t> prev_window_height;
extern std::atomic<int32_t> last_frame_width;
extern std::atomic<int32_t> last_frame_height;
extern std::atomic<float> frame_aspect;
extern std::atomic<float> window_aspect_set;
// A resize was asked of freeglut and its reshape has not arrived (window creation counts).
extern std::atomic<int32_t> reshape_pending;
// User resizing is undone: the window is put back to the frame size.
extern std::atomic<int32_t> resize_locked;
// 0 the frame is drawn 1:1, 1 stretched to the window, 2 stretched with smoothing.
extern std::atomic<int32_t> resize_scaling;
// The next render draws even without a new frame (reshape, expose).
extern std::atomic<int32_t> force_redraw;
// -1 after each reshape until resize_happened reads it; the size that reshape gave.
extern std::atomic<int32_t> resize_event;
extern std::atomic<int32_t> resize_event_width;
extern std::atomic<int32_t> resize_event_height;
// Redisplay requests per second, 1 to 200.
extern std::atomic<double> frame_rate;

// The program's title (null: none set, the window is "Untitled"); guarded by window_title_mutex.
extern char* window_title;
extern std::mutex window_title_mutex;

// Start values, with the resize options of the translated program applied. Start-up runs it once
// before the window exists; tests run it to start from a clean window state.
void window_state_startup();

void display_callback();
void timer_callback(int value);
// Milliseconds between redisplay ticks at the frame rate, at least 1.
int32_t frame_period_ms();
// The redisplay tick while the program waits for a key.
constexpr int32_t idle_tick_ms = 500;
void reshape_callback(int width, int height);

// The window calls one policy step asks for; carried out by apply_window_policy.
struct window_policy_actions {
    int32_t reshape_width; // 0: no resize
    int32_t reshape_height;
    bool enter_full_screen;
    bool post_redisplay;
};
// The decision half of the policy for a frame of the given size: updates the window state and
// says which freeglut calls to make. Pure over globals, so it runs headless.
window_policy_actions window_policy_step(int32_t frame_width, int32_t frame_height);
// One policy step with its freeglut calls (main thread, inside the render).
void apply_window_policy(int32_t frame_width, int32_t frame_height);
// Milliseconds until the redisplay timer next fires, for the event wait of the main loop.
int64_t ms_until_timer_tick();
