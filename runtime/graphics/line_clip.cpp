// Line clipping against an inclusive rectangle and the pixel walk.
//
// The clipper computes in double precision: endpoints may lie anywhere in the 32-bit range and
// a zero divisor gives an infinity (or NaN for a single point, which is handled before), whose
// IEEE comparisons choose the edge to clip at. A new endpoint is always on the rectangle, so the
// walk that follows stays inside it.
#include "runtime/graphics/line_clip.h"

#include "runtime/graphics/graphics_map.h"

#include <bit>
#include <cmath>
#include <cstdlib>

int32_t line_style_phase = 0;

namespace {

struct clip_rect {
    double x1, y1, x2, y2;
};

bool outside(const clip_rect& r, double x, double y) {
    return x < r.x1 || x > r.x2 || y < r.y1 || y > r.y2;
}

// Rounding of the mapping (single precision, ties to even); v lies inside the rectangle.
int32_t round_edge(double v) {
    return int32_t(std::nearbyint(float(v)));
}

// Moves (px, py) along the line toward (qx, qy) onto the rectangle's edge; false when the line
// misses the rectangle.
bool clip_end(const clip_rect& r, double& px, double& py, double qx, double qy) {
    const double kx = (qx - px) / std::fabs(qy - py);
    const double ky = (qy - py) / std::fabs(qx - px);
    if (px > r.x2 && kx < 0) {
        const double y = py + (px - r.x2) * ky;
        if (r.y1 <= y && y <= r.y2) {
            px = r.x2, py = round_edge(y);
            return true;
        }
    }
    if (px < r.x1 && kx > 0) {
        const double y = py + (r.x1 - px) * ky;
        if (r.y1 <= y && y <= r.y2) {
            px = r.x1, py = round_edge(y);
            return true;
        }
    }
    if (py < r.y1 && ky > 0) {
        const double x = px + (r.y1 - py) * kx;
        if (r.x1 <= x && x <= r.x2) {
            px = round_edge(x), py = r.y1;
            return true;
        }
    }
    if (py > r.y2 && ky < 0) {
        const double x = px + (py - r.y2) * kx;
        if (r.x1 <= x && x <= r.x2) {
            px = round_edge(x), py = r.y2;
            return true;
        }
    }
    return false;
}

bool beyond_same_edge(const clip_rect& r, double x1, double y1, double x2, double y2) {
    return (x1 < r.x1 && x2 < r.x1) || (x1 > r.x2 && x2 > r.x2) || (y1 < r.y1 && y2 < r.y1) ||
           (y1 > r.y2 && y2 > r.y2);
}

// Nearest integer, halves away from zero (the walk's rounding); v lies inside the image. The
// half is added in double, where the sum is exact: in single precision 0.49999997 + 0.5 would
// round up to 1.
int32_t round_half_away(float v) {
    const double d = v;
    return int32_t(d < 0 ? d - 0.5 : d + 0.5);
}

} // namespace

clipped_line clip_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t vx1, int32_t vy1,
                       int32_t vx2, int32_t vy2) {
    line_style_phase = 0;
    const clip_rect r{double(vx1), double(vy1), double(vx2), double(vy2)};
    double px = x1, py = y1, qx = x2, qy = y2;
    const bool point = x1 == x2 && y1 == y2;
    if (outside(r, px, py)) {
        if (point || beyond_same_edge(r, px, py, qx, qy)) return {false, x1, y1, x2, y2};
        if (!clip_end(r, px, py, qx, qy)) return {false, x1, y1, x2, y2};
        const double removed = std::fmax(std::fabs(x1 - px), std::fabs(y1 - py));
        line_style_phase = int32_t(std::fmod(removed, 16.0));
    } else if (point) {
        return {true, x1, y1, x2, y2};
    }
    if (outside(r, qx, qy) && !clip_end(r, qx, qy, px, py)) return {false, x1, y1, x2, y2};
    return {true, int32_t(px), int32_t(py), int32_t(qx), int32_t(qy)};
}

void walk_line(const clipped_line& line, uint32_t pattern, uint32_t color) {
    const pixel_writer out(write_image(), color);
    const int32_t dx = std::abs(line.x2 - line.x1);
    const int32_t dy = std::abs(line.y2 - line.y1);
    if (dy < dx) {
        const int32_t step = line.x2 < line.x1 ? -1 : 1;
        const float slope = float(line.y2 - line.y1) / float(dx);
        float a = float(line.y1);
        for (int32_t i = 0, x = line.x1; i <= dx; i++, x += step, a += slope) {
            pattern = std::rotl(pattern, 1);
            if (pattern & 1) out.store(x, round_half_away(a));
        }
    } else {
        const int32_t step = line.y2 < line.y1 ? -1 : 1;
        const float slope = dy == 0 ? 0.0f : float(line.x2 - line.x1) / float(dy);
        float a = float(line.x1);
        for (int32_t i = 0, y = line.y1; i <= dy; i++, y += step, a += slope) {
            pattern = std::rotl(pattern, 1);
            if (pattern & 1) out.store(round_half_away(a), y);
        }
    }
}

void draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
    const img_rec* img = write_image();
    if (!img) return;
    const clipped_line line =
        clip_line(x1, y1, x2, y2, img->view_x1, img->view_y1, img->view_x2, img->view_y2);
    if (line.visible) walk_line(line, 0xFFFFFFFFu, color);
}
