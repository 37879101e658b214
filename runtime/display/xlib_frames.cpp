// Early frames through Xlib (see xlib_frames.h).
//
// Why the start waits for the program to settle before loading GL: the driver's load takes the
// main thread for well over 100 ms, during which no frame would be shown, so the frames the
// program makes in its first moments (typically its whole first screen) go up first.
#include "runtime/display/xlib_frames.h"
#include "runtime/core/runtime_clock.h"
#include "runtime/core/timer_rest.h"
#include "runtime/display/frame_ring.h"
#include "runtime/display/renderer.h"
#include "runtime/display/window_state.h"
#include "runtime/platform/window_requests.h"
#include "runtime/platform/x11_keys.h"
#include "runtime/platform/x11_top_window.h"
#include "runtime/platform/x11_window.h"

namespace {

// No new frame for this long after one was shown: the program's start has settled.
constexpr int64_t settled_ms = 40;
// The longest the GL window waits once a frame is up, and at all.
constexpr int64_t after_first_frame_ms = 250;
constexpr int64_t longest_wait_ms = 1000;

void put_slot(int32_t slot) {
    const display_frame& frame = frame_ring[slot];
    top_window_put(frame.pixels, frame.width, frame.height);
}

} // namespace

void show_first_frames() {
    if (!top_window_can_put()) return;
    const int64_t start_ms = clock_ms();
    int64_t first_ms = -1;
    int64_t newest_ms = -1;
    for (;;) {
        top_window_drain();
        key_taps_drain();
        window_requests_drain();
        const int64_t now = clock_ms();
        if (window_destroyed.load() == 0) {
            const frame_choice choice = choose_frame();
            if (choice.chosen >= 0 && (choice.is_new || force_redraw.load() != 0)) {
                force_redraw.store(0);
                // The window keeps the frame's size as it will with GL.
                apply_window_policy(frame_ring[choice.chosen].width,
                                    frame_ring[choice.chosen].height);
                put_slot(choice.chosen);
                if (first_ms < 0) first_ms = now;
                newest_ms = now;
            }
        }
        if (first_ms >= 0 && (program_waiting.load() != 0 || now - newest_ms >= settled_ms ||
                              now - first_ms >= after_first_frame_ms))
            return;
        if (now - start_ms >= longest_wait_ms) return;
        // A published frame wakes the wait at once.
        window_wait_for_events(frame_period_ms());
    }
}
