// build_frame on the 80x25 start-up text page: one changed cell per build (the incremental
// path: the new frame starts as a copy of the newest one and one cell is redrawn), and a whole
// page of changed cells per build (every cell redrawn). Beside them, in the same run, a memcpy of
// one 640x400 32-bit frame: the ratio of each build to it is the cost over the bare frame copy.
// Cell writes are part of the measured loop (one store, or 2000 stores for the full page).
#include "runtime/core/run_state.h"
#include "runtime/process/startup.h"
#include "runtime/display/frame_ring.h"
#include "runtime/screen/image.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr size_t frame_bytes = 640 * 400 * 4;

img_rec* prepared_page() {
    runtime_prepare_headless();
    frame_ring_startup();
    blink_counter.store(0);
    build_frame();
    return display_image();
}

void build_one_changed_cell(benchmark::State& state) {
    img_rec* page = prepared_page();
    uint8_t character = 'A';
    for (auto _ : state) {
        cell_store(page->data, 1000, make_cell(character, 0x1E));
        character = character == 'A' ? 'B' : 'A';
        build_frame();
    }
    benchmark::DoNotOptimize(last_built_serial.load());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(build_one_changed_cell);

void build_full_changed_page(benchmark::State& state) {
    img_rec* page = prepared_page();
    uint8_t character = 'A';
    for (auto _ : state) {
        for (size_t i = 0; i < 80 * 25; i++)
            cell_store(page->data, i, make_cell(character, 0x1E));
        character = character == 'A' ? 'B' : 'A';
        build_frame();
    }
    benchmark::DoNotOptimize(last_built_serial.load());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(build_full_changed_page);

void copy_one_frame(benchmark::State& state) {
    std::vector<uint8_t> from(frame_bytes, 0x11);
    std::vector<uint8_t> to(frame_bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), frame_bytes);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(to.data());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(copy_one_frame);

} // namespace
