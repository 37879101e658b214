// The Alt+Enter cycle through the full-screen modes (the words it steps live in run_state.h).
#pragma once

#include "runtime/core/run_state.h"

// One Alt+Enter: windowed, stretched, stretched smoothed, square, square smoothed, windowed.
// The request is the new mode when it differs from the current one and is withdrawn when it
// equals it, so presses made faster than the window switches never leave a stale request.
void full_screen_cycle_step();
