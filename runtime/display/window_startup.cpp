// Creating the window and running its event loop.
//
// The window the user sees is a plain top-level X window made first; the program's first frames
// go into it by XPutImage while nothing waits on the GL driver, which loads only once the start
// has settled (it takes the main thread for over 100 ms). freeglut's window then joins as its
// child, of its size, and draws everything from its first render on.
// The loop is freeglut's, one pass at a time, so that the keyboard queue filled by the X event
// taps is drained on the main thread right after each pass has read the connection (before the
// next pass dispatches more events), and so that the wait between passes is a poll on the
// connection until the next redisplay tick (nothing spins). A published frame ends the wait
// (window_wake) and is drawn in the very next pass instead of at the next tick.
// freeglut's own fatal errors and a display that cannot be opened end the process with exit
// code 1 after telling the user why (the missing display on stderr: no box could be answered);
// freeglut is never left to call exit() itself, which would run global destructors under the other
// threads' feet.
#include "runtime/display/window_startup.h"
#include "runtime/core/timer_rest.h"
#include "runtime/core/errors.h"
#include "runtime/core/run_state.h"
#include "runtime/display/frame_ring.h"
#include "runtime/display/hardware_image.h"
#include "runtime/display/mouse_callbacks.h"
#include "runtime/display/window_state.h"
#include "runtime/display/xlib_frames.h"
#include "runtime/platform/process.h"
#include "runtime/platform/threads.h"
#include "runtime/platform/window_devices.h"
#include "runtime/platform/window_requests.h"
#include "runtime/platform/x11_keys.h"
#include "runtime/platform/x11_top_window.h"
#include "runtime/platform/x11_window.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glx.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

void freeglut_fatal(const char* format, va_list args) {
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    show_message_box(text, "Critical Error", mb_system_modal);
    end_process(1);
}

void freeglut_warning(const char*, va_list) {}

void expose_redraw() {
    force_redraw.store(1);
}

void close_backstop() {
    window_destroyed_from_outside();
}

} // namespace

namespace {

void tell_display_unreachable() {
    const char* name = getenv("DISPLAY");
    fprintf(stderr,
            "Critical Error\nThe window cannot be opened: no X display is reachable "
            "(DISPLAY=%s).\n",
            name && *name ? name : "(not set)");
    fflush(stderr);
}

} // namespace

// Without a display nobody could answer a box either: the reason goes to stderr and the process
// ends with code 1 at once.
void window_require_display() {
    if (window_display_hold()) return;
    tell_display_unreachable();
    end_process(1);
}

namespace {

void window_title_copy(char* title, size_t size) {
    const std::lock_guard<std::mutex> hold(window_title_mutex);
    snprintf(title, size, "%s", window_title ? window_title : "Untitled");
}

// Before GL: the top-level window reports its size itself.
void top_window_resized(int32_t width, int32_t height) {
    reshape_callback(width, height);
}

// The plain top-level window the user sees from the first frame on, on the connection start-up
// holds (kept from now on: the window lives on it).
void create_top_window() {
    window_layer_set_hooks({close_hook, expose_redraw});
    top_window_set_hooks({top_window_resized, expose_redraw});
    char title[1024];
    window_title_copy(title, sizeof title);
    top_window_create(window_display_held(), window_width.load(), window_height.load(), title,
                      screen_hidden.load() != 0);
    window_created.store(1);
    keyboard_window_setup(top_window_display(), top_window_handle());
}

// freeglut's GL window, made inside the top-level window and of its size.
void create_gl_window() {
    char title[1024];
    window_title_copy(title, sizeof title);
    glutInitWindowSize(window_width.load(), window_height.load());
    top_window_adopt_next(true);
    glutCreateWindow(title);
    top_window_adopt_next(false);
    top_window_attach_child(glXGetCurrentDisplay(), glXGetCurrentDrawable());
    window_layer_attach(glXGetCurrentDisplay(), glXGetCurrentDrawable());
}

void start_gl() {
    const GLenum status = glewInit();
    if (status != GLEW_OK) alert(reinterpret_cast<const char*>(glewGetErrorString(status)));
    if (glewIsSupported("GL_EXT_framebuffer_object")) framebuffer_objects = 1;
}

void register_callbacks() {
    glutDisplayFunc(display_callback);
    glutTimerFunc(8, timer_callback, 0);
    glutReshapeFunc(reshape_callback);
    mouse_register_callbacks();
    glutCloseFunc(close_backstop);
}

[[noreturn]] void run_event_loop() {
    for (;;) {
        glutMainLoopEvent();
        top_window_drain();
        // Keys the taps saw while this pass read the connection go to the program now, not after
        // the wait: at a prompt the wait may last until the resting tick.
        key_taps_drain();
        raw_motion_drain();
        int64_t wait_ms = ms_until_timer_tick();
        // A full-screen switch, a window request or an exposed window from this pass (Alt+Enter,
        // say) is carried out within a frame period even when the tick rests.
        const bool work_waiting = full_screen_request.load() != -1 ||
                                  window_requests_waiting() > 0 || force_redraw.load() != 0;
        if (work_waiting && wait_ms > frame_period_ms()) wait_ms = frame_period_ms();
        // Keys waiting for room in the program's key buffer are offered again soon.
        const int64_t keys_ms = key_taps_retry_ms();
        if (keys_ms >= 0 && keys_ms < wait_ms) wait_ms = keys_ms;
        const bool woken = window_wait_for_events(wait_ms);
        if (woken || work_waiting) {
            if (window_destroyed.load() == 0) glutPostRedisplay();
            window_requests_drain();
        }
    }
}

} // namespace

void window_start_and_run(int argc, char** argv) {
    window_requests_set_main_thread();
    if (!options.console_only) window_wanted.store(1);
    while (window_wanted.load() != 1)
        sleep_ms(100);

    if (!window_display_hold()) {
        // A program that started without its window asked for it while running: it ends as a
        // failure, through the exit sequence, so what it wrote so far is flushed and its files
        // are closed. The main thread has nothing more to do.
        tell_display_unreachable();
        program_exit_code.store(1);
        exit_requested.store(1);
        timer_nudge();
        for (;;)
            sleep_ms(1000);
    }
    create_top_window();
    show_first_frames();
    glutInitErrorFunc(freeglut_fatal);
    glutInitWarningFunc(freeglut_warning);
    int glut_argc = argc > 0 ? 1 : 0;
    char* no_args[] = {const_cast<char*>("quiz"), nullptr};
    // The program's arguments are COMMAND$, not options for freeglut (-display, -geometry...).
    glutInit(&glut_argc, argc > 0 ? argv : no_args);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_DEPTH);
    if (glutGet(GLUT_DISPLAY_MODE_POSSIBLE) == 0) end_process(1);
    create_gl_window();
    start_gl();
    register_callbacks();
    window_requests_gl_window_joined();
    // The first render draws the frame already shown, now with its hardware layers, over the
    // same pixels: the hand-over shows no change.
    force_redraw.store(1);
    run_event_loop();
}
