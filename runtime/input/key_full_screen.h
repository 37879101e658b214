// The full-screen state that Alt+Enter steps through, and the request it leaves for the window.
//
// full_screen_mode is what the window is in (0 windowed, 1 stretched, 2 square pixels); only the
// window layer changes it, when it carries out full_screen_request (-1: nothing asked).
// full_screen_smooth turns on linear filtering in full screen. force_rebuild tells the frame
// builder that a graphics page must be rebuilt even when it looks unchanged. The key handler and
// the window statements write the request; the main thread reads it at the next render.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<int32_t> full_screen_mode;
extern std::atomic<int32_t> full_screen_request;
extern std::atomic<int32_t> full_screen_smooth;
extern std::atomic<int32_t> force_rebuild;

// One Alt+Enter: windowed, stretched, stretched smoothed, square, square smoothed, windowed.
// The request is the new mode when it differs from the current one and is withdrawn when it
// equals it, so presses made faster than the window switches never leave a stale request.
void full_screen_cycle_step();
