// PRINT on the full 80x25 start-up screen: each PRINT is one 80-character line (the pre-check, the
// item, the line end) printed on the bottom row of the scrolling region, so every line scrolls
// rows 1-24 up by one. Beside it, in the same run, a plain loop over a private 80x25 cell array
// does the same memory work without the runtime: 80 cell stores, a memmove of 23 rows and one row
// fill. Lines per second of both; their ratio is the cost of PRINT over the bare work.
#include "runtime/core/rt_string.h"
#include "runtime/process/startup.h"
#include "runtime/screen/image.h"
#include "runtime/screen/text_output.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t columns = 80;
constexpr int32_t rows = 25;
constexpr int32_t region_rows = 24;

std::string line_text() {
    std::string s;
    for (int32_t i = 0; i < columns; i++)
        s += char('A' + i % 26);
    return s;
}

void print_line_runtime(benchmark::State& state) {
    runtime_prepare_headless();
    const std::string text = line_text();
    rt_str* item = str_from_text(text.data(), int32_t(text.size()));
    img_rec* page = write_image();
    shared_store(page->cursor_y, region_rows);
    shared_store(page->cursor_x, 1);
    for (auto _ : state) {
        print_fit_check(item);
        print_string(item, 0);
        print_string(empty_string, 1);
    }
    benchmark::DoNotOptimize(cell_load(page->data, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(print_line_runtime);

void print_line_plain(benchmark::State& state) {
    const std::string text = line_text();
    std::vector<uint16_t> cells(size_t(columns) * rows, 0x0720);
    const uint16_t attribute = 0x07 << 8;
    for (auto _ : state) {
        uint16_t* line = cells.data() + size_t(region_rows - 1) * columns;
        for (int32_t x = 0; x < columns; x++)
            line[x] = uint16_t(uint8_t(text[size_t(x)]) | attribute);
        std::memmove(cells.data(), cells.data() + columns,
                     size_t(region_rows - 1) * columns * sizeof(uint16_t));
        for (int32_t x = 0; x < columns; x++)
            line[x] = 0x0720;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(cells.data());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(print_line_plain);

} // namespace
