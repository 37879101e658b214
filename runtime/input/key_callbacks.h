// The keyboard entry points of the window layer: the hooks it hands its key events and lock
// states up through (installed at start-up), the character and special-key callback forms (a
// character byte with freeglut's modifier bits, freeglut's special-key numbers), and the hook for
// Pause and Break. Each turns what it is given into a runtime key code for key_down_event /
// key_up_event. Main thread only (lock states: timer thread).
#pragma once

#include "runtime/platform/window_keys.h"

#include <cstdint>

// Modifier bits as freeglut reports them (GLUT_ACTIVE_SHIFT, _CTRL, _ALT).
constexpr int32_t key_mod_shift = 1;
constexpr int32_t key_mod_ctrl = 2;
constexpr int32_t key_mod_alt = 4;

// Start-up: the window layer hands its key events and lock states to this layer from now on.
void keyboard_install_window_hooks();
// The key hook: one window event. A press that would go into a full BIOS buffer is refused
// (false) while may_wait is true and the program is still taking keys; see key_callbacks.cpp.
bool window_key_hook(const window_key_event& event, bool may_wait);

// A character key (byte 0-255) went down (down 1) or up (down 0) with these modifiers; a control
// character typed with Ctrl is taken as the letter it came from.
void character_key_event(int32_t key, int32_t down, int32_t modifiers);
// A freeglut special key (GLUT_KEY_F1 ... GLUT_KEY_ALT_R) went down or up.
void special_key_event(int32_t key, int32_t down);
// Pause (100019) or Break (100318): direction above 0 is a press. Other codes give -1.
int32_t pause_break_hook(int32_t code, int32_t direction);
