// The keyboard entry points the window layer calls: freeglut's character and special-key
// callbacks (down and up) and the hook for Pause and Break, which freeglut does not report.
// Each turns what it is given into a runtime key code for key_down_event / key_up_event.
// Main thread only.
#pragma once

#include <cstdint>

// Modifier bits as freeglut reports them (GLUT_ACTIVE_SHIFT, _CTRL, _ALT). The window layer
// passes the state of the event itself: glutGetModifiers reports Shift while Caps Lock is on.
constexpr int32_t key_mod_shift = 1;
constexpr int32_t key_mod_ctrl = 2;
constexpr int32_t key_mod_alt = 4;

// A character key (byte 0-255) went down (down 1) or up (down 0) with these modifiers.
void character_key_event(int32_t key, int32_t down, int32_t modifiers);
// A freeglut special key (GLUT_KEY_F1 ... GLUT_KEY_ALT_R) went down or up.
void special_key_event(int32_t key, int32_t down);
// Pause (100019) or Break (100318): direction above 0 is a press. Other codes give -1.
int32_t pause_break_hook(int32_t code, int32_t direction);
