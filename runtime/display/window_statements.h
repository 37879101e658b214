// The window statements of a program: title, position, show and hide, resize behaviour, full
// screen and the redisplay rate.
//
// They run on the program thread. Settings are words the main thread reads at its next render or
// timer tick; calls that act on the window itself (title, position, visibility, position queries)
// travel through the window request queue, because only the main thread may call freeglut.
// Invalid forms raise error 5 and change nothing; like every runtime operation they do nothing
// while an error is pending.
#pragma once

#include <cstdint>

struct rt_str;

void set_window_title(const rt_str* text);
// Left and top edge of the window frame; wait for the window to exist.
int32_t window_x();
int32_t window_y();
// form 1 centre on the screen, 2 at (x, y); 0 and 3 are error 5. Nothing in full screen.
void move_window(int32_t x, int32_t y, int32_t form);
void show_window();
void hide_window();
// form 1 the user may resize, 2 locked, others keep it; scaling 0 1:1, 1 stretch, 2 smoothed.
void set_resize(int32_t form, int32_t scaling);
// -1 once after each resize of an unlocked window, else 0.
int32_t resize_happened();
int32_t resize_width();
int32_t resize_height();
// form 0 or 2 full screen stretched, 1 windowed, 3 square pixels; flags bit 0 smoothing.
void set_full_screen(int32_t form, int32_t flags);
// The mode asked for, or the current one: 0 windowed, 1 stretched, 2 square pixels.
int32_t full_screen_query();
// form 2 sets the rate (below 1 is error 5, above 200 is 200); form 1 (automatic) changes nothing.
void set_frame_rate(int32_t form, double value);
// Console window title; there is no console in this program, so it changes nothing.
void set_console_title(const rt_str* text);
