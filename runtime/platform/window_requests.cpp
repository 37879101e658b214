// The queue of window calls: a small fixed ring behind a mutex. A caller that finds it full
// sleeps until the main thread made room, so no request is dropped while the program runs; once
// the process is ending (the stop test) it gives up instead, since nobody may ever make room. A
// query's answer travels back through two atomics on the waiting caller's stack; the caller does
// not return before the main thread stored them, unless it first took its call back out of the
// queue, so they outlive every use.
#include "runtime/platform/window_requests.h"
#include "runtime/platform/threads.h"
#include "runtime/platform/x11_top_window.h"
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

// A pointer shape asked for before the GL window exists; applied when it joins.
int32_t pending_pointer = -1;

int32_t perform(const window_call& call) {
    if (window_destroyed.load() != 0) return 0;
    switch (call.kind) {
    case window_request_title:
        top_window_set_title(call.text ? call.text : "Untitled");
        return 0;
    case window_request_position:
        top_window_move(call.x, call.y);
        return 0;
    case window_request_centre:
        top_window_centre();
        return 0;
    case window_request_show:
        top_window_show(true);
        return 0;
    case window_request_hide:
        top_window_show(false);
        return 0;
    case window_request_pointer:
        // The pointer is over the GL window once it exists; until then the shape waits.
        if (top_window_has_child())
            glutSetCursor(call.x);
        else
            pending_pointer = call.x;
        return 0;
    case window_request_query_x:
        return top_window_x();
    case window_request_query_y:
        return top_window_y();
    }
    return 0;
}

// False when the process is ending before there was room: the call is dropped.
bool enqueue(const window_call& call) {
    for (;;) {
        bool queued = false;
        {
            const std::lock_guard<std::mutex> hold(queue_mutex);
            if (queue_count < queue_capacity) {
                queue[(queue_head + queue_count) % queue_capacity] = call;
                ++queue_count;
                queued = true;
            }
        }
        if (queued) {
            // The main loop may be resting between idle ticks.
            window_wake();
            return true;
        }
        if (stop_requested()) return false;
        sleep_ms(1);
    }
}

// Takes a query that is still waiting in the queue out of it (it stays in its place, with nowhere
// to send the answer); false when the main thread has already taken it.
bool withdraw_query(const std::atomic<int32_t>* answered) {
    const std::lock_guard<std::mutex> hold(queue_mutex);
    for (int32_t i = 0; i < queue_count; i++) {
        window_call& call = queue[(queue_head + i) % queue_capacity];
        if (call.answered != answered) continue;
        call.answer = nullptr;
        call.answered = nullptr;
        return true;
    }
    return false;
}

} // namespace

void window_requests_gl_window_joined() {
    if (pending_pointer >= 0) glutSetCursor(pending_pointer);
    pending_pointer = -1;
}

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
    if (!enqueue(call)) free(call.text);
}

int32_t window_query(window_request_kind kind) {
    std::atomic<int32_t> answer{0};
    std::atomic<int32_t> answered{0};
    const window_call call{kind, 0, 0, &answer, &answered, nullptr};
    if (on_main_thread()) return perform(call);
    if (!enqueue(call)) return 0;
    while (answered.load() == 0) {
        // The main thread may never answer once the process is ending. A query it has already
        // taken is being answered right now, so that one is waited for.
        if (stop_requested() && withdraw_query(&answered)) return 0;
        sleep_ms(1);
    }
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
