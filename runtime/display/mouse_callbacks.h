// The window's mouse: freeglut's button, motion and wheel callbacks feeding the mouse ring and the
// mouse device, the start-up that ties the window layer's raw movement and keyboard-device reports
// to the input layer, and the statements that set, show and hide the pointer.
//
// The callbacks run on the main thread. The pointer statements run on the program thread and
// reach freeglut only through the window request queue, so the shape is always set on the main
// thread.
#pragma once

#include <cstdint>

struct rt_str;

// freeglut's callbacks; state 0 is a press, 1 a release.
void mouse_button_callback(int button, int state, int x, int y);
void mouse_motion_callback(int x, int y);
void mouse_wheel_callback(int wheel, int direction, int x, int y);
// Registers them (main thread, after the window exists).
void mouse_register_callbacks();

// Start-up: the frame size behind the mouse axes and the window layer's device hooks.
void mouse_startup();

// The pointer shape the program asked for last, as freeglut's cursor number; 1 at start.
int32_t current_mouse_cursor_shape();
// Sets the shape by its style name (upper or lower case; another name is error 5) and shows the
// pointer in it; without a style shows the last shape again.
void set_mouse_cursor(const rt_str* style, bool given);
void hide_mouse_cursor();
