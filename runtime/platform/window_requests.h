// Window calls made from threads other than the main one.
//
// freeglut and the shared X connection belong to the main thread, so the window statements of the
// program thread queue their calls here and the main thread's timer callback carries them out.
// A query (window position) waits, polling with short sleeps, until the main thread answered.
// Calls made on the main thread itself are carried out at once. Once the process is ending (the
// stop test of threads.h) no wait here lasts: a full queue drops the call and an unanswered query
// gives 0.
#pragma once

#include <cstdint>

enum window_request_kind : int32_t {
    window_request_title = 1, // set the title (through window_request_title_text)
    window_request_position,  // move to (x, y)
    window_request_centre,    // move to the middle of the screen
    window_request_show,
    window_request_hide,
    window_request_query_x, // answer: left edge of the frame, border excluded
    window_request_query_y, // answer: top edge, border and title bar excluded
    window_request_pointer, // the pointer's shape: freeglut cursor number x
};

// Remembers the calling thread as the main thread (start-up, before the window exists).
void window_requests_set_main_thread();
// The GL window exists: a pointer shape asked for before it is applied now (main thread).
void window_requests_gl_window_joined();
// Queues a call (or makes it at once on the main thread).
void window_request(window_request_kind kind, int32_t x, int32_t y);
// Queues a new title; the queue keeps its own copy of the text.
void window_request_title_text(const char* text);
// Queues a query and waits for its answer.
int32_t window_query(window_request_kind kind);
// Main thread: carries out everything queued, in order.
void window_requests_drain();
// Requests queued and not yet carried out (for tests).
int32_t window_requests_waiting();
