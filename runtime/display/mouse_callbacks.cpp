// Mouse callbacks, the mouse start-up and the pointer statements.
//
// freeglut on X reports the wheel through the wheel callback, but a button beyond the ones it
// counts as the pointer's reaches the button callback instead: X buttons 4 and 5 (freeglut 3 and
// 4) are the wheel's steps wherever they arrive; further buttons (the sideways wheel, back and
// forward) are no button the program knows and are left out.
#include "runtime/display/mouse_callbacks.h"
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/display/frame_ring.h"
#include "runtime/input/device_table.h"
#include "runtime/input/mouse_ring.h"
#include "runtime/platform/threads.h"
#include "runtime/platform/window_devices.h"
#include "runtime/platform/window_requests.h"

#include <GL/freeglut.h>

#include <atomic>
#include <cstring>

namespace {

std::atomic<int32_t> mouse_cursor_shape{GLUT_CURSOR_LEFT_ARROW};

void wheel_step(int direction, int x, int y) {
    if (direction == 0) return;
    const int32_t index = direction > 0 ? 4 : 5;
    mouse_button_down(index, x, y);
    mouse_button_up(index, x, y);
}

void frame_size(int32_t* width, int32_t* height) {
    *width = frame_pixel_width.load();
    *height = frame_pixel_height.load();
}

struct pointer_style {
    const char* name;
    int32_t shape;
};
constexpr pointer_style pointer_styles[] = {
    {"DEFAULT", GLUT_CURSOR_LEFT_ARROW},
    {"LINK", GLUT_CURSOR_INFO},
    {"TEXT", GLUT_CURSOR_TEXT},
    {"CROSSHAIR", GLUT_CURSOR_CROSSHAIR},
    {"VERTICAL", GLUT_CURSOR_UP_DOWN},
    {"HORIZONTAL", GLUT_CURSOR_LEFT_RIGHT},
    {"TOPLEFT_BOTTOMRIGHT", GLUT_CURSOR_TOP_LEFT_CORNER},
    {"TOPRIGHT_BOTTOMLEFT", GLUT_CURSOR_TOP_RIGHT_CORNER},
};

bool same_upper(const rt_str* style, const char* name) {
    const size_t n = strlen(name);
    if (style->len < 0 || size_t(style->len) != n) return false;
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = style->data[i];
        if (c >= 'a' && c <= 'z') c = uint8_t(c - 32);
        if (c != uint8_t(name[i])) return false;
    }
    return true;
}

// The window takes the shape once it exists; a hidden screen has no pointer to shape.
void show_pointer_shape(int32_t shape) {
    if (screen_hidden.load() != 0) return;
    while (window_created.load() == 0) {
        if (stop_requested()) return;
        sleep_ms(100);
    }
    window_request(window_request_pointer, shape, 0);
}

} // namespace

void mouse_button_callback(int button, int state, int x, int y) {
    if (button == 3 || button == 4) {
        if (state == GLUT_DOWN) wheel_step(button == 3 ? 1 : -1, x, y);
        return;
    }
    if (button > 4) return;
    const int32_t index = button == GLUT_MIDDLE_BUTTON ? 2 : button == GLUT_RIGHT_BUTTON ? 3 : 1;
    if (state == GLUT_DOWN)
        mouse_button_down(index, x, y);
    else if (state == GLUT_UP)
        mouse_button_up(index, x, y);
}

void mouse_motion_callback(int x, int y) {
    // Raw movement is read from the first movement over the window on.
    raw_motion_enable();
    mouse_moved(x, y);
}

void mouse_wheel_callback(int, int direction, int x, int y) {
    wheel_step(direction, x, y);
}

void mouse_register_callbacks() {
    glutMouseFunc(mouse_button_callback);
    glutMotionFunc(mouse_motion_callback);
    glutPassiveMotionFunc(mouse_motion_callback);
    glutMouseWheelFunc(mouse_wheel_callback);
}

void mouse_startup() {
    mouse_set_frame_size_source(frame_size);
    window_device_hooks_install({mouse_movement_hook, keyboard_device_hook});
}

int32_t current_mouse_cursor_shape() {
    return mouse_cursor_shape.load();
}

void set_mouse_cursor(const rt_str* style, bool given) {
    if (pending_error.load() != 0) return;
    if (given) {
        const pointer_style* found = nullptr;
        for (const pointer_style& s : pointer_styles)
            if (style && same_upper(style, s.name)) found = &s;
        if (!found) {
            raise_error(error_illegal_function_call);
            return;
        }
        mouse_cursor_shape.store(found->shape);
    }
    show_pointer_shape(mouse_cursor_shape.load());
}

void hide_mouse_cursor() {
    if (pending_error.load() != 0) return;
    show_pointer_shape(pointer_shape_none);
}
