// Process services on Linux: ending the process, the executable's path, the working directory,
// and the floating-point fault route.
//
// A SIGFPE handler may not show a box or touch X: it writes one byte into a pipe and then blocks
// for good (returning would re-run the faulting instruction). A watcher thread, started when the
// handler is installed and otherwise asleep in read(), turns that byte into the runtime's error
// handling, which shows its box and ends the process.
#include "runtime/platform/process.h"
#include "runtime/platform/console_io.h"
#include "runtime/platform/threads.h"

#include <fpu_control.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace {

int fault_pipe[2] = {-1, -1};
std::atomic<void (*)()> fault_callback{nullptr};
std::atomic<bool> fault_watcher_running{false};
std::atomic<void (*)()> before_end_hook{nullptr};

void fault_watcher() {
    char byte = 0;
    for (;;) {
        const ssize_t n = read(fault_pipe[0], &byte, 1);
        if (n == 1) break;
        if (n == 0) return;
    }
    if (void (*on_fault)() = fault_callback.load()) on_fault();
    end_process(1);
}

void fp_fault_signal(int) {
    if (fault_watcher_running.load()) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = write(fault_pipe[1], &byte, 1);
        for (;;)
            pause();
    }
    static const char message[] = "Critical Error\nDivision by zero\n";
    [[maybe_unused]] ssize_t n = write(2, message, sizeof message - 1);
    _exit(1);
}

} // namespace

// Two threads may end the process at once (the X server gone while the main thread starts the GL
// driver, and the timer thread notices it too): only the first gives the terminal back and writes
// buffered output out, and a later one waits for its _exit. The ending thread itself, re-entering
// from the hook, ends at once.
void end_process(int code) {
    static std::atomic<int> ending{0};
    static thread_local bool this_thread_ends = false;
    if (this_thread_ends) _exit(code);
    this_thread_ends = true;
    int none = 0;
    if (!ending.compare_exchange_strong(none, 1))
        for (;;)
            pause();
    console_restore_terminal();
    console_out_flush();
    if (void (*const before_end)() = before_end_hook.load()) before_end();
    fflush(nullptr);
    _exit(code);
}

void set_before_end_hook(void (*hook)()) {
    before_end_hook.store(hook);
}

bool executable_path(char* buf, size_t size) {
    if (size == 0) return false;
    const ssize_t n = readlink("/proc/self/exe", buf, size);
    // readlink does not terminate the text; a result that fills the buffer may be cut short.
    if (n <= 0 || size_t(n) >= size) return false;
    buf[n] = '\0';
    return true;
}

bool change_directory(const char* path) {
    return chdir(path) == 0;
}

void install_fp_fault_handler(void (*on_fault)()) {
    fault_callback.store(on_fault);
    if (!fault_watcher_running.load() && pipe(fault_pipe) == 0) {
        if (start_thread("fp-fault", fault_watcher)) fault_watcher_running.store(true);
    }
    struct sigaction action {};
    action.sa_handler = fp_fault_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);
}

void ignore_broken_pipes() {
    signal(SIGPIPE, SIG_IGN);
}

void set_extended_precision() {
#if defined(__x86_64__) || defined(__i386__)
    fpu_control_t cw;
    _FPU_GETCW(cw);
    cw = (cw & ~fpu_control_t(_FPU_EXTENDED)) | _FPU_EXTENDED;
    _FPU_SETCW(cw);
#endif
}
