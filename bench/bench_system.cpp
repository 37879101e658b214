// The system services beside the plain calls they stand on, in the same run: TIMER against
// clock_gettime, a hidden waiting SHELL of true against posix_spawn plus waitpid of the same
// program, and how far 100 delays of 50 ms run past their length (the mean, in the counter
// overshoot_ms).
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/process/startup.h"
#include "runtime/system/shell.h"
#include "runtime/system/timing.h"

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <chrono>

extern char** environ;

namespace {

void timer_function(benchmark::State& state) {
    runtime_prepare_headless();
    for (auto _ : state)
        benchmark::DoNotOptimize(timer_seconds(0, false));
}
BENCHMARK(timer_function);

void timer_clock_gettime(benchmark::State& state) {
    for (auto _ : state) {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(timer_clock_gettime);

void shell_hidden_true(benchmark::State& state) {
    runtime_prepare_headless();
    const int32_t mark = temp_mark_now();
    rt_str* command = str_from_cstring("true");
    for (auto _ : state) {
        if (shell_function_hidden(command) != 0) state.SkipWithError("true did not give 0");
    }
    temp_release(mark, 0);
}
BENCHMARK(shell_hidden_true)->Unit(benchmark::kMicrosecond);

void spawn_true_waitpid(benchmark::State& state) {
    char name[] = "true";
    char* const argv[] = {name, nullptr};
    for (auto _ : state) {
        pid_t pid = -1;
        int status = 0;
        if (posix_spawn(&pid, "/usr/bin/true", nullptr, nullptr, argv, environ) != 0 ||
            waitpid(pid, &status, 0) != pid || status != 0)
            state.SkipWithError("posix_spawn of true failed");
    }
}
BENCHMARK(spawn_true_waitpid)->Unit(benchmark::kMicrosecond);

void delay_overshoot(benchmark::State& state) {
    runtime_prepare_headless();
    constexpr int delays = 100;
    double overshoot_ms = 0;
    for (auto _ : state) {
        overshoot_ms = 0;
        for (int i = 0; i < delays; ++i) {
            const auto start = std::chrono::steady_clock::now();
            delay_statement(0.05);
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            overshoot_ms += took.count() - 50.0;
        }
    }
    state.counters["overshoot_ms"] = overshoot_ms / delays;
}
BENCHMARK(delay_overshoot)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
