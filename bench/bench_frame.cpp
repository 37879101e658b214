// build_frame on the 80x25 start-up text page: one changed cell per build (the incremental
// path: the new frame starts as a copy of the newest one and one cell is redrawn), and a whole
// page of changed cells per build (every cell redrawn). Beside them, in the same run, a memcpy of
// one 640x400 32-bit frame: the ratio of each build to it is the cost over the bare frame copy.
// Cell writes are part of the measured loop (one store, or 2000 stores for the full page).
// The graphics pages: every pixel of a SCREEN 12 (640x480, 4 bits) or SCREEN 13 (320x200,
// 8 bits) page changed before each build, beside a memcpy of one frame of that page's size.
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

void copy_frame_of(benchmark::State& state, size_t bytes) {
    std::vector<uint8_t> from(bytes, 0x11);
    std::vector<uint8_t> to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(to.data());
    state.SetItemsProcessed(state.iterations());
}

void copy_one_frame(benchmark::State& state) {
    copy_frame_of(state, frame_bytes);
}
BENCHMARK(copy_one_frame);

// Every pixel of a graphics page changed (two colours taking turns), then one build.
void build_changed_graphics_page(benchmark::State& state, int32_t mode) {
    prepared_page();
    screen_statement(mode, 0, 0, 0, 0, 1);
    img_rec* page = display_image();
    build_frame();
    uint8_t color = 1;
    for (auto _ : state) {
        shared_fill8(page->data, color, image_bytes(page));
        color = color == 1 ? 2 : 1;
        build_frame();
    }
    benchmark::DoNotOptimize(last_built_serial.load());
    state.SetItemsProcessed(state.iterations());
}

void build_changed_screen_12(benchmark::State& state) {
    build_changed_graphics_page(state, 12);
}
BENCHMARK(build_changed_screen_12);

void copy_frame_640x480(benchmark::State& state) {
    copy_frame_of(state, 640 * 480 * 4);
}
BENCHMARK(copy_frame_640x480);

void build_changed_screen_13(benchmark::State& state) {
    build_changed_graphics_page(state, 13);
}
BENCHMARK(build_changed_screen_13);

void copy_frame_320x200(benchmark::State& state) {
    copy_frame_of(state, 320 * 200 * 4);
}
BENCHMARK(copy_frame_320x200);

} // namespace
