// Console PRINT against fputs: 1,000,000 short lines (PRINT "Hello, world") printed by a
// console-only program in the shape a translated PRINT statement has (the literal, the item copied
// into a holder, pre-checked, printed and freed, the line end, the statement's end), and the same
// lines written with fputs, both to /dev/null through the same stdout buffer, in the same run. The
// counter "ratio" is console time over fputs time, both in CPU time of the thread.
//
//   ninja -C build/plain bench_console && build/plain/bench/bench_console
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/process/startup.h"
#include "runtime/language/frame.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

constexpr int lines = 1000000;

// Sends descriptor 1 to /dev/null while a measurement runs (the report itself goes to stdout).
struct quiet_stdout {
    int saved = -1;
    quiet_stdout() {
        fflush(stdout);
        saved = dup(1);
        const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null_fd, 1);
        close(null_fd);
    }
    ~quiet_stdout() {
        fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
};

// CPU time of this thread: the machine may be busy with other work, which wall time would count.
double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void console_print_vs_fputs(benchmark::State& state) {
    options.console_only = true;
    runtime_prepare_headless();
    program_temp_mark = temp_mark_now();
    double console_s = 0, fputs_s = 0;
    for (auto _ : state) {
        {
            quiet_stdout quiet;
            const double start = thread_seconds();
            for (int i = 0; i < lines; i++) {
                print_item(literal("Hello, world"));
                print_end();
                stmt_end(1, 10);
            }
            fflush(stdout);
            console_s += thread_seconds() - start;
        }
        {
            quiet_stdout quiet;
            const double start = thread_seconds();
            for (int i = 0; i < lines; i++) {
                fputs("Hello, world\n", stdout);
                benchmark::ClobberMemory();
            }
            fflush(stdout);
            fputs_s += thread_seconds() - start;
        }
    }
    const double runs = double(state.iterations());
    state.counters["console_ns_per_line"] = console_s / runs / lines * 1e9;
    state.counters["fputs_ns_per_line"] = fputs_s / runs / lines * 1e9;
    state.counters["ratio"] = console_s / fputs_s;
}
BENCHMARK(console_print_vs_fputs)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
