// Window statements of the program thread.
#include "runtime/display/window_statements.h"
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/display/frame_ring.h"
#include "runtime/display/window_state.h"
#include "runtime/platform/threads.h"
#include "runtime/platform/window_requests.h"

#include <cstdlib>
#include <cstring>

namespace {

// The window may never come (a program that asks before showing it, a start that failed): the
// wait ends where every wait of the program thread ends, when the process is stopping.
void wait_for_window() {
    while (window_created.load() == 0) {
        if (stop_program.load() != 0) park_program_thread();
        sleep_ms(100);
    }
}

} // namespace

void set_window_title(const rt_str* text) {
    if (pending_error.load() != 0) return;
    const int32_t len = text && text->len > 0 ? text->len : 0;
    char* copy = static_cast<char*>(malloc(size_t(len) + 1));
    if (!copy) {
        raise_error(critical_out_of_memory);
        return;
    }
    if (len > 0) memcpy(copy, text->data, size_t(len));
    copy[len] = '\0';
    {
        const std::lock_guard<std::mutex> hold(window_title_mutex);
        free(window_title);
        window_title = copy;
        if (window_created.load() != 0) window_request_title_text(copy);
    }
}

int32_t window_x() {
    if (pending_error.load() != 0) return 0;
    wait_for_window();
    return window_query(window_request_query_x);
}

int32_t window_y() {
    if (pending_error.load() != 0) return 0;
    wait_for_window();
    return window_query(window_request_query_y);
}

void move_window(int32_t x, int32_t y, int32_t form) {
    if (pending_error.load() != 0) return;
    if (form != 1 && form != 2) {
        raise_error(error_illegal_function_call);
        return;
    }
    if (full_screen_mode.load() != 0) return;
    wait_for_window();
    if (form == 2)
        window_request(window_request_position, x, y);
    else
        window_request(window_request_centre, 0, 0);
}

void show_window() {
    if (pending_error.load() != 0) return;
    screen_hidden.store(0);
    if (window_created.load() != 0) {
        window_request(window_request_show, 0, 0);
        return;
    }
    // A program that started without its window goes on only once the window exists; when it
    // cannot be made the process ends (no display: a message on stderr and exit code 1).
    window_wanted.store(1);
    wait_for_window();
}

void hide_window() {
    if (pending_error.load() != 0) return;
    if (window_created.load() != 0) window_request(window_request_hide, 0, 0);
    screen_hidden.store(1);
}

void set_resize(int32_t form, int32_t scaling) {
    if (pending_error.load() != 0) return;
    if (form == 1) resize_locked.store(0);
    if (form == 2) resize_locked.store(1);
    resize_scaling.store(scaling);
}

int32_t resize_happened() {
    if (pending_error.load() != 0) return 0;
    if (resize_locked.load() != 0) return 0;
    int32_t seen = -1;
    return resize_event.compare_exchange_strong(seen, 0) ? -1 : 0;
}

int32_t resize_width() {
    return pending_error.load() != 0 ? 0 : resize_event_width.load();
}

int32_t resize_height() {
    return pending_error.load() != 0 ? 0 : resize_event_height.load();
}

void set_full_screen(int32_t form, int32_t flags) {
    if (pending_error.load() != 0) return;
    static constexpr int32_t mode_of_form[4] = {1, 0, 1, 2};
    if (form < 0 || form > 3) {
        raise_error(error_illegal_function_call);
        return;
    }
    const int32_t mode = mode_of_form[form];
    full_screen_smooth.store(flags & 1);
    if (mode != full_screen_mode.load()) full_screen_request.store(mode);
    force_rebuild.store(1);
}

int32_t full_screen_query() {
    if (pending_error.load() != 0) return 0;
    const int32_t request = full_screen_request.load();
    return request != -1 ? request : full_screen_mode.load();
}

void set_frame_rate(int32_t form, double value) {
    if (pending_error.load() != 0) return;
    if (form == 1) return;
    if (form != 2 || !(value >= 1.0)) {
        raise_error(error_illegal_function_call);
        return;
    }
    frame_rate.store(value > 200.0 ? 200.0 : value);
}

void set_console_title(const rt_str*) {
    // Only a program translated with a console window has a console title to set.
}
