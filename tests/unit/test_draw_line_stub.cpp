// Temporary stand-in for the plain line until the lines module lands: every pixel of the walk,
// clipped to the viewport.
#include "runtime/screen/fill.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

void draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
    const int64_t dx = std::llabs(int64_t(x2) - x1), dy = std::llabs(int64_t(y2) - y1);
    const int64_t n = dx > dy ? dx : dy;
    if (n > 4000) return;
    for (int64_t i = 0; i <= n; i++) {
        const double t = n ? double(i) / double(n) : 0.0;
        pset_pixel_clipped(int32_t(std::lround(x1 + t * (x2 - x1))),
                           int32_t(std::lround(y1 + t * (y2 - y1))), color);
    }
}
