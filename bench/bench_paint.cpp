// PAINT of a whole page against memset of the same pixels, in the same iteration: each
// iteration times 100 fills of the page by PAINT (alternating two colours, so each fill covers
// every pixel) and 100 memsets (or 32-bit row fills) of the page's bytes, and reports both times
// (CPU time of the thread) and their ratio. Pages: SCREEN 12 (640x480, one byte per pixel), SCREEN
// 13 (320x200) and a 640x480 32-bit image with opaque colours (no blending).
#include "runtime/graphics/paint.h"
#include "runtime/process/startup.h"
#include "runtime/screen/image.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <cstring>
#include <vector>

namespace {

constexpr int fills_per_iteration = 100;

// CPU time of this thread: other work on a shared machine does not count against either side.
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

img_rec* prepared_page(int32_t mode) {
    runtime_prepare_headless();
    if (mode == 32) {
        set_write_page(create_image(640, 480, 32, 1));
    } else {
        screen_statement(mode, 0, 0, 0, 0, 1);
    }
    return write_image();
}

void paint_whole_page(benchmark::State& state, int32_t mode, uint32_t color_a, uint32_t color_b) {
    img_rec* page = prepared_page(mode);
    const size_t pixels = size_t(page->width) * page->height;
    const size_t bytes = pixels * page->bytes_per_pixel;
    std::vector<uint32_t> plain(pixels, 0);
    double paint_s = 0, plain_s = 0;
    for (auto _ : state) {
        double start = thread_seconds();
        for (int i = 0; i < fills_per_iteration; i++) {
            const uint32_t c = (i & 1) ? color_a : color_b;
            paint_statement(float(page->width / 2), float(page->height / 2), c, c, 0, 2 | 4);
        }
        const double p = thread_seconds() - start;
        start = thread_seconds();
        for (int i = 0; i < fills_per_iteration; i++) {
            const uint32_t c = (i & 1) ? color_a : color_b;
            if (page->bytes_per_pixel == 1) {
                std::memset(plain.data(), int(c), bytes);
            } else {
                for (size_t at = 0; at < pixels; at++)
                    plain[at] = c;
            }
            benchmark::ClobberMemory();
        }
        const double m = thread_seconds() - start;
        state.SetIterationTime(p);
        paint_s += p;
        plain_s += m;
    }
    benchmark::DoNotOptimize(plain.data());
    state.counters["paint_ms"] = paint_s * 1000 / double(state.iterations() * fills_per_iteration);
    state.counters["plain_ms"] = plain_s * 1000 / double(state.iterations() * fills_per_iteration);
    state.counters["ratio"] = paint_s / plain_s;
    state.SetItemsProcessed(int64_t(state.iterations()) * fills_per_iteration * int64_t(pixels));
}

void paint_screen12(benchmark::State& state) {
    paint_whole_page(state, 12, 1, 2);
}
void paint_screen13(benchmark::State& state) {
    paint_whole_page(state, 13, 1, 2);
}
void paint_image32(benchmark::State& state) {
    paint_whole_page(state, 32, 0xFF102030, 0xFF405060);
}
BENCHMARK(paint_screen12)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(paint_screen13)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(paint_image32)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
