// LINE and CIRCLE against plain C++ loops doing the same pixel work in the same run.
//
// line_fan: LINE from the middle of a SCREEN 12 page to every 8th pixel of its border (280
// lines through the mapping, the clipper and the walk); bresenham_fan draws the same lines into
// a private 640x480 byte buffer with a bare integer Bresenham loop. circle_100: CIRCLE of radius
// 100 in SCREEN 12; midpoint_circle_100 stores a radius-100 circle with the integer midpoint
// loop. The ratio of each runtime figure to its loop is the cost of the statement's generality.
#include "runtime/graphics/circle.h"
#include "runtime/graphics/line_statement.h"
#include "runtime/process/startup.h"
#include "runtime/screen/image.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t width = 640, height = 480;

struct end_point {
    int32_t x, y;
};

std::vector<end_point> fan_ends() {
    std::vector<end_point> ends;
    for (int32_t x = 0; x < width; x += 8) {
        ends.push_back({x, 0});
        ends.push_back({x, height - 1});
    }
    for (int32_t y = 0; y < height; y += 8) {
        ends.push_back({0, y});
        ends.push_back({width - 1, y});
    }
    return ends;
}

void screen_12() {
    runtime_prepare_headless();
    screen_statement(12, 0, 0, 0, 0, 1);
}

void line_fan(benchmark::State& state) {
    screen_12();
    const std::vector<end_point> ends = fan_ends();
    uint32_t color = 1;
    for (auto _ : state) {
        for (const end_point& e : ends)
            line_statement(320, 240, float(e.x), float(e.y), color, 0, 0,
                           line_first_given | line_color_given);
        color = color % 15 + 1;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(ends.size()));
}
BENCHMARK(line_fan);

void bresenham(std::vector<uint8_t>& pixels, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
               uint8_t color) {
    const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32_t error = dx + dy;
    for (;;) {
        pixels[size_t(y0) * width + size_t(x0)] = color;
        if (x0 == x1 && y0 == y1) return;
        const int32_t twice = 2 * error;
        if (twice >= dy) error += dy, x0 += sx;
        if (twice <= dx) error += dx, y0 += sy;
    }
}

void bresenham_fan(benchmark::State& state) {
    std::vector<uint8_t> pixels(size_t(width) * height, 0);
    const std::vector<end_point> ends = fan_ends();
    uint8_t color = 1;
    for (auto _ : state) {
        for (const end_point& e : ends)
            bresenham(pixels, 320, 240, e.x, e.y, color);
        color = uint8_t(color % 15 + 1);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(pixels.data());
    state.SetItemsProcessed(state.iterations() * int64_t(ends.size()));
}
BENCHMARK(bresenham_fan);

void circle_100(benchmark::State& state) {
    screen_12();
    uint32_t color = 1;
    for (auto _ : state) {
        circle_statement(320, 240, 100, color, 0, 0, 0, circle_color_given);
        color = color % 15 + 1;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(circle_100);

void midpoint_circle_100(benchmark::State& state) {
    std::vector<uint8_t> pixels(size_t(width) * height, 0);
    uint8_t color = 1;
    auto plot = [&](int32_t x, int32_t y) { pixels[size_t(y) * width + size_t(x)] = color; };
    for (auto _ : state) {
        int32_t x = 100, y = 0, error = 1 - x;
        while (x >= y) {
            plot(320 + x, 240 + y), plot(320 - x, 240 + y), plot(320 + x, 240 - y);
            plot(320 - x, 240 - y), plot(320 + y, 240 + x), plot(320 - y, 240 + x);
            plot(320 + y, 240 - x), plot(320 - y, 240 - x);
            y++;
            if (error < 0) {
                error += 2 * y + 1;
            } else {
                x--;
                error += 2 * (y - x) + 1;
            }
        }
        color = uint8_t(color % 15 + 1);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(pixels.data());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(midpoint_circle_100);

} // namespace
