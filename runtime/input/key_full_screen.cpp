// The Alt+Enter cycle through the full-screen modes.
#include "runtime/input/key_full_screen.h"
#include "runtime/core/timer_rest.h"

void full_screen_cycle_step() {
    const int32_t request = full_screen_request.load();
    const int32_t current = full_screen_mode.load();
    int32_t mode = request != -1 ? request : current;
    if (mode == 2 && full_screen_smooth.load() != 0) {
        mode = 0; // smoothing stays on for the next time full screen is entered
    } else if (full_screen_smooth.load() == 0 && mode != 0) {
        full_screen_smooth.store(1);
    } else {
        mode += 1;
        full_screen_smooth.store(0);
    }
    full_screen_request.store(mode != current ? mode : -1);
    force_rebuild.store(1);
    // The page is rebuilt at once even while the timer thread rests.
    timer_nudge();
}
