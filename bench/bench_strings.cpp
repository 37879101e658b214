// What the translated program does with strings most, each beside a std::string doing the same
// work in the same run: assigning a statement's temporary to a variable, growing a variable one
// byte at a time (a$ = a$ + "x"), MID$ of a temporary, and releasing a statement's temporaries.
#include "runtime/core/rt_string.h"
#include "runtime/process/startup.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void prepare() {
    runtime_prepare_headless();
}

rt_str* literal(const char* text, int32_t len) {
    return str_from_text(text, len);
}

// v$ = "hello " + "world" (the concatenation is the temporary, the assignment steals it)
void assign_temporary_rt(benchmark::State& state) {
    prepare();
    int32_t mark = temp_mark_now();
    rt_str* v = str_new(0, false);
    for (auto _ : state) {
        str_assign(v, str_concat(literal("hello ", 6), literal("world", 5)));
        temp_release(mark, 0);
        benchmark::DoNotOptimize(v->data);
    }
    str_free(v);
}
BENCHMARK(assign_temporary_rt);

void assign_temporary_std(benchmark::State& state) {
    std::string v;
    for (auto _ : state) {
        v = std::string("hello ") + "world";
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(assign_temporary_std);

// a$ = "": FOR i = 1 TO n: a$ = a$ + "x": NEXT, then a$ is freed
void concat_loop_rt(benchmark::State& state) {
    prepare();
    const int64_t n = state.range(0);
    int32_t mark = temp_mark_now();
    for (auto _ : state) {
        rt_str* a = str_new(0, false);
        for (int64_t i = 0; i < n; i++) {
            str_assign(a, str_concat(a, literal("x", 1)));
            temp_release(mark, 0);
        }
        benchmark::DoNotOptimize(a->data);
        str_free(a);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(concat_loop_rt)->Arg(100)->Arg(1000);

void concat_loop_std(benchmark::State& state) {
    const int64_t n = state.range(0);
    for (auto _ : state) {
        std::string a;
        for (int64_t i = 0; i < n; i++)
            a = a + "x";
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(concat_loop_std)->Arg(100)->Arg(1000);

// v$ = MID$(a$ + b$, 3, 5)
void mid_of_temporary_rt(benchmark::State& state) {
    prepare();
    int32_t mark = temp_mark_now();
    rt_str* a = str_assign(str_new(0, false), literal("Do you want to ", 15));
    rt_str* b = str_assign(str_new(0, false), literal("take the stupid test?", 21));
    rt_str* v = str_new(0, false);
    for (auto _ : state) {
        str_assign(v, str_mid(str_concat(a, b), 3, 5, true));
        temp_release(mark, 0);
        benchmark::DoNotOptimize(v->data);
    }
    str_free(v);
    str_free(b);
    str_free(a);
}
BENCHMARK(mid_of_temporary_rt);

void mid_of_temporary_std(benchmark::State& state) {
    std::string a = "Do you want to ";
    std::string b = "take the stupid test?";
    std::string v;
    for (auto _ : state) {
        v = (a + b).substr(2, 5);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(mid_of_temporary_std);

// One statement's worth of temporaries (eight of 24 bytes) made and released at its end.
void temp_release_rt(benchmark::State& state) {
    prepare();
    int32_t mark = temp_mark_now();
    for (auto _ : state) {
        for (int k = 0; k < 8; k++)
            benchmark::DoNotOptimize(str_new(24, true)->data);
        temp_release(mark, 0);
    }
}
BENCHMARK(temp_release_rt);

void temp_release_std(benchmark::State& state) {
    std::vector<std::string> temps;
    temps.reserve(8);
    for (auto _ : state) {
        for (int k = 0; k < 8; k++) {
            temps.emplace_back(24, 'x');
            benchmark::DoNotOptimize(temps.back().data());
        }
        temps.clear();
    }
}
BENCHMARK(temp_release_std);

} // namespace
