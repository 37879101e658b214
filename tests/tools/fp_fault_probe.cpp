// Divides by zero on the program thread, where the runtime's entry installs its fault route: the
// process must show the "Division by zero" critical error and end with code 1. The division is a
// real hardware fault (no undefined behaviour for the sanitizers to report first).
#include "runtime/core/errors.h"
#include "runtime/process/startup.h"
#include "runtime/platform/process.h"
#include "runtime/platform/threads.h"

#include <csignal>
#include <cstdio>

namespace {

void faulting_program() {
    printf("dividing\n");
    fflush(stdout);
#if defined(__x86_64__)
    int dividend = 1;
    int high = 0;
    int divisor = 0;
    asm volatile("idivl %2" : "+a"(dividend), "+d"(high) : "r"(divisor));
#else
    raise(SIGFPE);
#endif
    printf("still running\n");
    fflush(stdout);
    for (;;)
        sleep_ms(100);
}

} // namespace

int main(int argc, char** argv) {
    runtime_prepare(argc, argv);
    runtime_start_threads(faulting_program);
    for (;;)
        sleep_ms(100);
}
