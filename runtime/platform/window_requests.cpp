// The queue of window calls: a small fixed ring behind a mutex. A caller that finds it full
// sleeps until the main thread made room, so no request is dropped. A query's answer travels
// back through two atomics on the waiting caller's stack; the caller does not return before the
// main thread stored them, so they outlive every use.
#include "runtime/platform/window_requests.h"
#include "runtime/platform/threads.h"
#include "runtime/platform/x11_window.h"

#include <GL/freeglut.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

struct window_call {
    window_request_kind kind;
    int32_t x;
    int32_t y;
    std::atomic<int32_t>* answer; // queries only
    std::atomic<int32_t>* answered;
    char* text; // titles only: owned by the queue, freed once carried out
};

constexpr int32_t queue_capacity = 64;
window_call queue[queue_capacity] = {};
int32_t queue_head = 0;
int32_t queue_count = 0;
std::mutex queue_mutex;
std::atomic<std::thread::id> main_thread_id{};

bool on_main_thread() {
    return std::this_thread::get_id() == main_thread_id.load();
}

int32_t perform(const window_call& call) {
    if (window_destroyed.load() != 0) return 0;
    switch (call.kind) {
    case window_request_title:
        glutSetWindowTitle(call.text ? call.text : "Untitled");
        return 0;
    case window_request_position:
        glutPositionWindow(call.x, call.y);
        return 0;
    case window_request_centre:
        glutPositionWindow((glutGet(GLUT_SCREEN_WIDTH) - glutGet(GLUT_WINDOW_WIDTH)) / 2,
                           (glutGet(GLUT_SCREEN_HEIGHT) - glutGet(GLUT_WINDOW_HEIGHT)) / 2);
        return 0;
    case window_request_show:
        glutShowWindow();
        return 0;
    case window_request_hide:
        glutHideWindow();
        return 0;
    case window_request_query_x:
        return glutGet(GLUT_WINDOW_X) - glutGet(GLUT_WINDOW_BORDER_WIDTH);
    case window_request_query_y:
        return glutGet(GLUT_WINDOW_Y) - glutGet(GLUT_WINDOW_BORDER_WIDTH) -
               glutGet(GLUT_WINDOW_HEADER_HEIGHT);
    }
    return 0;
}

void enqueue(const window_call& call) {
    for (;;) {
        {
            const std::lock_guard<std::mutex> hold(queue_mutex);
            if (queue_count < queue_capacity) {
                queue[(queue_head + queue_count) % queue_capacity] = call;
                ++queue_count;
                return;
            }
        }
        sleep_ms(1);
    }
}

} // namespace

void window_requests_set_main_thread() {
    main_thread_id.store(std::this_thread::get_id());
}

void window_request(window_request_kind kind, int32_t x, int32_t y) {
    const window_call call{kind, x, y, nullptr, nullptr, nullptr};
    if (on_main_thread()) {
        perform(call);
        return;
    }
    enqueue(call);
}

void window_request_title_text(const char* text) {
    const window_call call{window_request_title, 0, 0, nullptr, nullptr, strdup(text ? text : "")};
    if (on_main_thread()) {
        perform(call);
        free(call.text);
        return;
    }
    enqueue(call);
}

int32_t window_query(window_request_kind kind) {
    std::atomic<int32_t> answer{0};
    std::atomic<int32_t> answered{0};
    const window_call call{kind, 0, 0, &answer, &answered, nullptr};
    if (on_main_thread()) return perform(call);
    enqueue(call);
    while (answered.load() == 0)
        sleep_ms(1);
    return answer.load();
}

void window_requests_drain() {
    for (;;) {
        window_call call{};
        {
            const std::lock_guard<std::mutex> hold(queue_mutex);
            if (queue_count == 0) return;
            call = queue[queue_head];
            queue_head = (queue_head + 1) % queue_capacity;
            --queue_count;
        }
        const int32_t result = perform(call);
        free(call.text);
        if (call.answered) {
            call.answer->store(result);
            call.answered->store(1);
        }
    }
}

int32_t window_requests_waiting() {
    const std::lock_guard<std::mutex> hold(queue_mutex);
    return queue_count;
}
