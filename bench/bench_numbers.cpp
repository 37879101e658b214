// The numbers subsystem beside plain C++ doing the same work in the same run, so each pair reads
// as a ratio: STR$ of a double against std::to_chars, PRINT USING "##,###.##" against snprintf
// with "%9.2f", READ of 10,000 reals from DATA against strtod over the same text, and RND against
// a bare multiply-add loop.
#include "runtime/core/rt_string.h"
#include "runtime/process/startup.h"
#include "runtime/numbers/number_text.h"
#include "runtime/numbers/print_using.h"
#include "runtime/numbers/random.h"
#include "runtime/numbers/read_data.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The type argument given to read_data_number for every item in read_reals_rt.
constexpr uint32_t type_double = 64 | 0x20000000;

// Values of every size and precision, the same for both sides of a pair.
const std::vector<double>& sample_values() {
    // A linear congruential sequence from seed 12345. The mantissa lies in [0, 1). s >> 27 is
    // 0..31, so % 24 - 8 gives powers from -8 to 15; for example, 30 gives 6 - 8 = -2, scaling by
    // 0.01. Signs alternate with i.
    static const std::vector<double> values = [] {
        std::vector<double> v;
        uint32_t s = 12345;
        for (int i = 0; i < 1024; i++) {
            s = s * 1664525u + 1013904223u;
            const double mantissa = double(s) / 4294967296.0;
            v.push_back((i % 2 ? -1 : 1) * mantissa * std::pow(10.0, int(s >> 27) % 24 - 8));
        }
        return v;
    }();
    return values;
}

void str_double_rt(benchmark::State& state) {
    runtime_prepare_headless();
    const std::vector<double>& values = sample_values();
    const int32_t mark = temp_mark_now();
    size_t i = 0;
    for (auto _ : state) {
        // i++ & 1023 cycles through the 1024 samples. The release back to the mark drops the
        // string STR$ made, so the temporaries stay at one.
        rt_str* s = str_of_double(values[i++ & 1023]);
        benchmark::DoNotOptimize(s->data);
        temp_release(mark, 0);
    }
}
BENCHMARK(str_double_rt);

void str_double_to_chars(benchmark::State& state) {
    const std::vector<double>& values = sample_values();
    char text[64];
    size_t i = 0;
    for (auto _ : state) {
        // to_chars writes the shortest text that reads back to the same double. 64 characters hold
        // any of them.
        const auto r = std::to_chars(text, text + sizeof text, values[i++ & 1023]);
        benchmark::DoNotOptimize(r.ptr);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(str_double_to_chars);

// Values that fit the field, with two decimals to round.
double money(size_t i) {
    // (i * 7919) % 9999999 is 0..9999998, so values run from 0.00 to 99999.98 and always fill at
    // most five integer digits. For example, i = 1 gives 79.19.
    return double((i * 7919) % 9999999) / 100.0;
}

void print_using_rt(benchmark::State& state) {
    runtime_prepare_headless();
    const int32_t mark = temp_mark_now();
    // The template lives in a string of its own, freed only after the loop, so each temp_release
    // leaves it alone.
    rt_str* tmpl = str_assign(str_new(0, false), str_from_cstring("##,###.##"));
    rt_str* result = str_new(0, false);
    size_t i = 0;
    for (auto _ : state) {
        // The result is emptied before each call, so every call starts from an empty string.
        str_assign(result, empty_string);
        using_double(tmpl, 0, money(i++), result);
        benchmark::DoNotOptimize(result->data);
        temp_release(mark, 0);
    }
    str_free(result);
    str_free(tmpl);
}
BENCHMARK(print_using_rt);

void print_using_snprintf(benchmark::State& state) {
    char text[64];
    size_t i = 0;
    for (auto _ : state) {
        // A width of 9 matches the nine characters of "##,###.##".
        const int n = std::snprintf(text, sizeof text, "%9.2f", money(i++));
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(print_using_snprintf);

// DATA text of 10,000 reals as a program would hold it.
const std::string& data_text() {
    // Built once: items are joined by commas with none at the end. The mask walks the 1024 samples
    // again and again.
    static const std::string text = [] {
        std::string t;
        const std::vector<double>& values = sample_values();
        char item[40];
        for (int i = 0; i < 10000; i++) {
            std::snprintf(item, sizeof item, "%.10g", values[size_t(i) & 1023]);
            if (i) t += ',';
            t += item;
        }
        return t;
    }();
    return text;
}

void read_reals_rt(benchmark::State& state) {
    runtime_prepare_headless();
    const std::string& text = data_text();
    const uint8_t* data = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = int32_t(text.size());
    for (auto _ : state) {
        // read_data_number advances position through the text, so it restarts at 0 on each pass.
        int32_t position = 0;
        double sum = 0;
        for (int i = 0; i < 10000; i++)
            sum += read_data_number(data, &position, length, type_double);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(read_reals_rt);

void read_reals_strtod(benchmark::State& state) {
    const std::string& text = data_text();
    for (auto _ : state) {
        const char* p = text.c_str();
        double sum = 0;
        for (int i = 0; i < 10000; i++) {
            char* end = nullptr;
            sum += std::strtod(p, &end);
            // strtod stops at the comma, which is stepped over before the next item.
            p = *end == ',' ? end + 1 : end;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(read_reals_strtod);

void rnd_rt(benchmark::State& state) {
    // Restoring the start state makes every run draw the same sequence.
    rnd_state = rnd_start_state;
    for (auto _ : state)
        benchmark::DoNotOptimize(rnd_function(1, 1));
}
BENCHMARK(rnd_rt);

void rnd_multiply_add(benchmark::State& state) {
    uint32_t s = 0x50000;
    for (auto _ : state) {
        // The mask keeps 24 bits, and dividing by 2^24 gives a value in [0, 1).
        s = (s * 16598013u + 12820163u) & 0xFFFFFFu;
        benchmark::DoNotOptimize(float(s) / 16777216.0f);
    }
}
BENCHMARK(rnd_multiply_add);

} // namespace
