// File statements against plain C++ doing the same I/O in the same iteration, on a private folder
// under /tmp. Each benchmark reports the runtime's seconds (its manual time), the plain code's
// seconds and their ratio:
// - print_file: 1,000,000 short lines written with PRINT # against fprintf to a FILE*.
// - line_input_file: that file read back with LINE INPUT # against getline.
// - random_records: 100,000 PUTs then 100,000 GETs of 64-byte records at random record numbers
//   against pwrite and pread at the same offsets.
// Both buffer their output: PRINT # in the file's 64 KiB output buffer (written out when it fills
// and at CLOSE), fprintf in the C library's FILE buffer.
#include "runtime/core/rt_string.h"
#include "runtime/files/file_position.h"
#include "runtime/files/file_table.h"
#include "runtime/files/get_put.h"
#include "runtime/files/open_close.h"
#include "runtime/files/text_files.h"
#include "runtime/process/startup.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int line_count = 1000000;
constexpr int record_count = 100000;
constexpr int64_t record_bytes = 64;

// Made once, on the first call: mkdtemp replaces the XXXXXX with a unique suffix and creates the
// folder, and the static keeps that path for every later call. Creation failing aborts the run,
// since every benchmark here writes its files into this folder.
const std::string& folder() {
    static const std::string made = [] {
        char templ[] = "/tmp/rt_bench_files.XXXXXX";
        if (!mkdtemp(templ)) std::abort();
        return std::string(templ);
    }();
    return made;
}

// The steady clock cannot be set back or forward while a measurement runs.
double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Passes the name by pointer and length, so it needs no terminating NUL. A len of -1 is still
// passed, but the last argument tells open_statement that no record length was given.
void open_file(const std::string& name, int32_t mode, int32_t number, int64_t len = -1) {
    open_statement(str_from_text(name.data(), int32_t(name.size())), mode, 0, 0, number, len,
                   len != -1);
}

// With UseManualTime, SetIterationTime makes the runtime's seconds the benchmark's own time. The
// counters are set again on each iteration, so the last one wins. For example, runtime 0.30 s
// against plain 0.20 s gives a ratio of 1.5.
void report(benchmark::State& state, double runtime_s, double plain_s) {
    state.SetIterationTime(runtime_s);
    state.counters["runtime_s"] = runtime_s;
    state.counters["plain_s"] = plain_s;
    state.counters["ratio"] = runtime_s / plain_s;
}

// The timing includes OPEN and CLOSE, so the writes made when the file is closed are counted.
double print_lines_runtime(const std::string& name) {
    const auto start = std::chrono::steady_clock::now();
    open_file(name, 4, 1);
    char text[32] = {};
    for (int i = 0; i < line_count; i++) {
        // The mark and release around each line drop the temporary made by str_from_text, so a
        // million lines do not pile up temporaries.
        const int32_t mark = temp_mark_now();
        const int n = std::snprintf(text, sizeof text, "line %d", i);
        print_to_file(1, str_from_text(text, n), 0, 0, 1);
        temp_release(mark, 0);
    }
    close_statement(1, 1);
    return seconds_since(start);
}

double print_lines_plain(const std::string& name) {
    const auto start = std::chrono::steady_clock::now();
    FILE* f = std::fopen(name.c_str(), "wb");
    char text[32] = {};
    for (int i = 0; i < line_count; i++) {
        std::snprintf(text, sizeof text, "line %d", i);
        // CR LF is written after each line to give the same bytes as the runtime side;
        // line_input_file relies on that when it compares lengths.
        std::fprintf(f, "%s\r\n", text);
    }
    std::fclose(f);
    return seconds_since(start);
}

void print_file(benchmark::State& state) {
    runtime_prepare_headless();
    const std::string name = folder() + "/lines.txt";
    for (auto _ : state) {
        const double runtime_s = print_lines_runtime(name);
        // The plain side writes its own file, so lines.txt keeps the runtime's output for
        // line_input_file.
        const double plain_s = print_lines_plain(folder() + "/lines_plain.txt");
        report(state, runtime_s, plain_s);
    }
    state.SetItemsProcessed(state.iterations() * line_count);
}
BENCHMARK(print_file)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void line_input_file(benchmark::State& state) {
    runtime_prepare_headless();
    const std::string name = folder() + "/lines.txt";
    // The file is written once, before the measured loop, and each iteration only reads it.
    print_lines_runtime(name);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        open_file(name, 3, 1);
        // One string receives every line and is freed after CLOSE.
        rt_str* line = str_new(0, false);
        int64_t read = 0;
        while (!eof_function(1)) {
            line_input_statement(1, line);
            read += line->len;
        }
        close_statement(1, 1);
        str_free(line);
        const double runtime_s = seconds_since(start);

        start = std::chrono::steady_clock::now();
        FILE* f = std::fopen(name.c_str(), "rb");
        char* buffer = nullptr;
        size_t capacity = 0;
        int64_t plain_read = 0;
        for (ssize_t n = 0; (n = getline(&buffer, &capacity, f)) > 0;)
            plain_read += n - 2;
        std::free(buffer);
        std::fclose(f);
        const double plain_s = seconds_since(start);
        // Both reads cover the same file, so the two character totals must be equal.
        if (read != plain_read) state.SkipWithError("the two reads disagree");
        report(state, runtime_s, plain_s);
    }
    state.SetItemsProcessed(state.iterations() * line_count);
}
BENCHMARK(line_input_file)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void random_records(benchmark::State& state) {
    runtime_prepare_headless();
    const std::string name = folder() + "/records.dat";
    const std::string plain_name = folder() + "/records_plain.dat";
    // The fixed seed gives the same record order in every run. Numbers are drawn with replacement,
    // so some records repeat and some are never touched.
    std::mt19937 random(12345);
    std::vector<int64_t> order(record_count);
    for (int64_t& r : order)
        r = 1 + int64_t(random() % record_count);
    // One buffer serves both the PUTs and the GETs. Its first byte is stamped with the low byte of
    // i before each write.
    uint8_t record[record_bytes] = {};
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        open_file(name, 1, 1, record_bytes);
        for (int i = 0; i < record_count; i++) {
            record[0] = uint8_t(i);
            put_variable(1, order[size_t(i)], record, record_bytes, 1);
        }
        for (int i = 0; i < record_count; i++)
            get_variable(1, order[size_t(i)], record, record_bytes, 1);
        close_statement(1, 1);
        const double runtime_s = seconds_since(start);

        start = std::chrono::steady_clock::now();
        // The offset is (number - 1) * 64: record 1 is at byte 0, and record 100000 is at
        // 6,399,936.
        const int fd = open(plain_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        for (int i = 0; i < record_count; i++) {
            record[0] = uint8_t(i);
            if (pwrite(fd, record, record_bytes, (order[size_t(i)] - 1) * record_bytes) !=
                record_bytes)
                state.SkipWithError("pwrite");
        }
        for (int i = 0; i < record_count; i++)
            if (pread(fd, record, record_bytes, (order[size_t(i)] - 1) * record_bytes) < 0)
                state.SkipWithError("pread");
        close(fd);
        const double plain_s = seconds_since(start);
        report(state, runtime_s, plain_s);
    }
    // Each record number costs two operations per iteration, one write and one read.
    state.SetItemsProcessed(state.iterations() * record_count * 2);
}
BENCHMARK(random_records)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
