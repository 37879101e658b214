// Threads and sleeps on POSIX. Runtime threads are detached: nothing joins them, the process ends
// with _exit while they still run.
#include "runtime/platform/threads.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

// Null until set_stop_test installs a test, so stop_requested answers false before then.
std::atomic<bool (*)()> stop_test{nullptr};

struct thread_start {
    void (*entry)(void*);
    void* arg;
    char name[16];
};

// The record is copied to this thread's stack and freed before entry runs, so it is freed even if
// entry never returns. On success this thread owns it; the creator frees it only when
// pthread_create fails.
void* thread_trampoline(void* arg) {
    thread_start start = *static_cast<thread_start*>(arg);
    delete static_cast<thread_start*>(arg);
    pthread_setname_np(pthread_self(), start.name);
    start.entry(start.arg);
    return nullptr;
}

void run_plain_entry(void* entry) {
    reinterpret_cast<void (*)()>(entry)();
}

} // namespace

bool start_thread(const char* name, void (*entry)()) {
    // The plain function pointer travels through the void* argument, and run_plain_entry casts it
    // back.
    return start_thread_with_arg(name, run_plain_entry, reinterpret_cast<void*>(entry));
}

bool start_thread_with_arg(const char* name, void (*entry)(void*), void* arg) {
    // The empty braces zero name, so copying at most 15 bytes leaves it terminated.
    auto* start = new (std::nothrow) thread_start{entry, arg, {}};
    if (!start) return false;
    // Linux limits thread names to 15 characters plus the terminator.
    strncpy(start->name, name, sizeof start->name - 1);
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        delete start;
        return false;
    }
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, thread_trampoline, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete start;
        return false;
    }
    return true;
}

void sleep_ms(uint32_t delay_ms) {
    if (delay_ms == 0) {
        sched_yield();
        return;
    }
    // For example, 2500 ms becomes 2 s and 500,000,000 ns.
    timespec request{time_t(delay_ms / 1000), long(delay_ms % 1000) * 1000000L};
    // nanosleep writes the time still left back into request, so after a signal the sleep resumes
    // for only the remainder. Any other error ends it.
    while (nanosleep(&request, &request) != 0 && errno == EINTR) {
    }
}

void set_stop_test(bool (*stopping)()) {
    stop_test.store(stopping);
}

bool stop_requested() {
    bool (*const stopping)() = stop_test.load();
    return stopping && stopping();
}
