// The language runtime against plain C++: a checked array element against a raw array, checked
// INTEGER and LONG arithmetic against unchecked, GOSUB and RETURN (with the dispatch generated
// code uses) against a function call. Each pair does the same work; bench/language_ratios.sh runs
// them together and prints the ratios.
#include "runtime/core/errors.h"
#include "runtime/language/arithmetic.h"
#include "runtime/language/arrays.h"
#include "runtime/core/error_trap.h"
#include "runtime/language/gosub.h"
#include "runtime/process/startup.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int32_t elements = 4096;

// A running sum through data-dependent subscripts: no loop the compiler could vectorise in one
// version and not the other.
void array_raw(benchmark::State& state) {
    std::vector<int16_t> raw(elements, 1);
    for (int32_t i = 0; i < elements; ++i)
        raw[size_t(i)] = int16_t(i % 7);
    int16_t* a = raw.data();
    benchmark::DoNotOptimize(a);
    for (auto _ : state) {
        int32_t at = 0;
        int32_t sum = 0;
        for (int32_t i = 0; i < elements; ++i) {
            at = (at + a[at] + 1) & (elements - 1);
            a[i] = int16_t(a[i] + 1);
            sum += a[at];
        }
        benchmark::DoNotOptimize(sum);
    }
}

void array_checked(benchmark::State& state) {
    runtime_prepare_headless();
    static rt_array arr{};
    array_describe(arr, elem_integer, 0, false);
    if (arr.count == 0) {
        const int32_t lo[] = {0};
        const int32_t hi[] = {elements - 1};
        array_dim(arr, 1, lo, hi);
    }
    for (int32_t i = 0; i < elements; ++i)
        *arr_int(arr, i) = int16_t(i % 7);
    rt_array& a = arr;
    for (auto _ : state) {
        int32_t at = 0;
        int32_t sum = 0;
        for (int32_t i = 0; i < elements; ++i) {
            at = (at + *arr_int(a, at) + 1) & (elements - 1);
            int16_t* e = arr_int(a, i);
            *e = int16_t(*e + 1);
            sum += *arr_int(a, at);
        }
        benchmark::DoNotOptimize(sum);
    }
    if (pending_error.load() != 0) state.SkipWithError("an access failed");
}

// A recurrence that stays in range: x = (x * 3 + i) - (x * 2) ... kept small by a MOD-free mask.
void integer_raw(benchmark::State& state) {
    for (auto _ : state) {
        int16_t x = 1;
        for (int16_t i = 0; i < 4000; ++i) {
            x = int16_t(int16_t(x * 3) + i);
            x = int16_t(x - int16_t(x * 2));
            x = int16_t(x & 0xFF);
        }
        benchmark::DoNotOptimize(x);
    }
}

void integer_checked(benchmark::State& state) {
    for (auto _ : state) {
        int16_t x = 1;
        for (int16_t i = 0; i < 4000; ++i) {
            x = int_add(int_mul(x, 3), i);
            x = int_sub(x, int_mul(x, 2));
            x = int16_t(x & 0xFF);
        }
        benchmark::DoNotOptimize(x);
    }
}

void long_raw(benchmark::State& state) {
    for (auto _ : state) {
        int32_t x = 1;
        for (int32_t i = 0; i < 4000; ++i) {
            x = x * 3 + i;
            x = x - x * 2;
            x = x & 0xFFFF;
        }
        benchmark::DoNotOptimize(x);
    }
}

void long_checked(benchmark::State& state) {
    for (auto _ : state) {
        int32_t x = 1;
        for (int32_t i = 0; i < 4000; ++i) {
            x = lng_add(lng_mul(x, 3), i);
            x = lng_sub(x, lng_mul(x, 2));
            x = x & 0xFFFF;
        }
        benchmark::DoNotOptimize(x);
    }
}

int32_t counter = 0;

[[gnu::noinline]] void plain_subroutine() {
    counter = counter + 1;
    benchmark::ClobberMemory();
}

void call_plain(benchmark::State& state) {
    for (auto _ : state) {
        for (int32_t i = 0; i < 1000; ++i)
            plain_subroutine();
        benchmark::DoNotOptimize(counter);
    }
}

// The generated shape: GOSUB pushes its return id and jumps, RETURN pops and dispatches.
void gosub_return_loop(benchmark::State& state) {
    runtime_prepare_headless();
    gosub_reset();
    for (auto _ : state) {
        int32_t i = 0;
        int32_t jump = 0;
    s1:
        if (i >= 1000) goto done;
        if (gosub_push(2)) goto s10;
    s2:
        ++i;
        goto s1;
    s10:
        counter = counter + 1;
        benchmark::ClobberMemory();
        jump = gosub_return();
        switch (jump) {
        case 1:
            goto s1;
        case 2:
            goto s2;
        case 10:
            goto s10;
        }
    done:
        benchmark::DoNotOptimize(counter);
    }
}

} // namespace

BENCHMARK(array_raw);
BENCHMARK(array_checked);
BENCHMARK(integer_raw);
BENCHMARK(integer_checked);
BENCHMARK(long_raw);
BENCHMARK(long_checked);
BENCHMARK(call_plain);
BENCHMARK(gosub_return_loop);
