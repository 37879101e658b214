// CIRCLE by a rotating unit vector.
//
// Each quadrant takes n = 2*pi*R/4 + 0.5 equal angle steps; a point is drawn, in its four
// mirror places, only when the next point leaves its 8-neighbourhood, which keeps the outline
// one pixel thin. The angle that the arc test sees is the accumulator of the step that caused
// the drawing, so it runs at most one step ahead of the point. Points and radius lines are
// clipped to the viewport.
//
// Limits that keep every position within 32 bits and the walk finite: a centre or a radius
// that is not a number, or lies beyond pixel_limit, draws nothing (the graphics cursor still
// moves); mirror positions are summed in 64 bits and tested against the viewport before they
// are stored. On radii far beyond any screen the walk skips the stretches that stay away from
// the viewport, so a circle of any radius is drawn in milliseconds.
#include "runtime/graphics/circle.h"

#include "runtime/core/errors.h"
#include "runtime/graphics/graphics_map.h"
#include "runtime/graphics/line_clip.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double two_pi = 6.283185307179586;

struct arc_range {
    double start, end;
    bool wrap; // the arc runs from end through angle 0 to start
};

bool arc_holds(const arc_range& arc, double angle) {
    return arc.wrap ? (angle <= arc.start || angle >= arc.end)
                    : (arc.start <= angle && angle <= arc.end);
}

struct circle_shape {
    int64_t cx, cy;
    double rx, ry;
};

[[gnu::always_inline]] inline void plot_clipped(const img_rec* img, const pixel_writer& out,
                                                int64_t x, int64_t y) {
    if (x < img->view_x1 || x > img->view_x2 || y < img->view_y1 || y > img->view_y2) return;
    out.store(int32_t(x), int32_t(y));
}

// Truncated toward zero; |v| is below 2^31 for every caller (radii within pixel_limit).
int64_t truncate(double v) {
    return int64_t(v);
}

void radius_line(const circle_shape& c, double angle, uint32_t color) {
    const int64_t u = truncate(std::cos(angle) * c.rx + 0.5);
    const int64_t v = truncate(std::sin(angle) * c.ry - 0.5);
    // The clipper takes 32-bit positions: with the centre within pixel_limit, an end less than
    // half of it away always fits; a longer line (only for radii above 2^29) is shortened
    // toward the centre, which keeps its direction to within a few pixels at that distance.
    const double reach = double(std::max(std::abs(u), std::abs(v)));
    const double shrink = reach > pixel_limit / 2 ? double(pixel_limit / 2) / reach : 1.0;
    draw_line(int32_t(c.cx), int32_t(c.cy), int32_t(c.cx + truncate(double(u) * shrink)),
              int32_t(c.cy - truncate(double(v) * shrink)), color);
}

struct point {
    int64_t x, y;
};

// Radii above this skip the stretches of the walk that stay away from the viewport (see
// skip_far_steps); below it every step is walked, and a walk costs at most a few milliseconds.
constexpr double skip_radius = 131072;

// Chebyshev distance in pixels from the nearest of a point's four mirror places to the viewport.
int64_t view_distance(const img_rec* img, const circle_shape& c, const point& p) {
    int64_t nearest = INT64_MAX;
    for (const int64_t x : {c.cx + p.x, c.cx - p.x})
        for (const int64_t y : {c.cy + p.y, c.cy - p.y}) {
            const int64_t dx = std::max({int64_t(img->view_x1) - x, x - img->view_x2, int64_t(0)});
            const int64_t dy = std::max({int64_t(img->view_y1) - y, y - img->view_y2, int64_t(0)});
            nearest = std::min(nearest, std::max(dx, dy));
        }
    return nearest;
}

struct quarter_walk {
    int64_t n;
    double delta, cos_delta, sin_delta;
    double cs = 1, sn = 0;                                                    // the rotating vector
    double a1 = 0, a2 = std::numbers::pi, a3 = std::numbers::pi, a4 = two_pi; // arc angles
};

// On a huge circle most steps lie far outside the viewport; a step moves each mirror place by
// about one pixel, so a point d pixels away stays outside for the next d / 2 - 2 steps. Those
// are skipped, and the vector and angles are set afresh for the step reached. Returns the new
// step number (k itself when nothing is skipped).
int64_t skip_far_steps(const img_rec* img, const circle_shape& c, quarter_walk& w, int64_t k,
                       const point& current) {
    const int64_t skip = std::min(view_distance(img, c, current) / 2 - 2, w.n - 1 - k);
    if (skip <= 0) return k;
    k += skip;
    const double angle = double(k) * w.delta;
    w.cs = std::cos(angle), w.sn = -std::sin(angle);
    w.a1 = angle, w.a2 = std::numbers::pi - angle, w.a3 = std::numbers::pi + angle;
    w.a4 = two_pi - angle;
    return k;
}

void walk_quarters(img_rec* img, const circle_shape& c, double radius, const arc_range& arc,
                   uint32_t color) {
    quarter_walk w{};
    w.n = truncate(two_pi * radius / 4 + 0.5);
    w.delta = (std::numbers::pi / 2) / double(w.n);
    w.cos_delta = std::cos(w.delta), w.sin_delta = std::sin(w.delta);
    const bool may_skip = radius > skip_radius;
    const pixel_writer out(img, color);
    point current{}, previous{};
    auto draw = [&] [[gnu::always_inline]] {
        if (arc_holds(arc, w.a1)) plot_clipped(img, out, c.cx + current.x, c.cy + current.y);
        if (arc_holds(arc, w.a2)) plot_clipped(img, out, c.cx - current.x, c.cy + current.y);
        if (arc_holds(arc, w.a3)) plot_clipped(img, out, c.cx - current.x, c.cy - current.y);
        if (arc_holds(arc, w.a4)) plot_clipped(img, out, c.cx + current.x, c.cy - current.y);
    };
    for (int64_t k = 0;; k++) {
        const point next{truncate(w.cs * c.rx + 0.5), truncate(w.sn * c.ry - 0.5)};
        if (k == 0) {
            current = next;
            draw();
            previous = current;
        } else if (std::abs(next.x - previous.x) > 1 || std::abs(next.y - previous.y) > 1) {
            draw();
            previous = current;
        }
        current = next;
        if (k + 1 > w.n) {
            draw(); // the last point, angle pi/2 in each quadrant
            return;
        }
        if (may_skip) {
            const int64_t reached = skip_far_steps(img, c, w, k, current);
            if (reached != k) {
                // Nothing between was near the viewport: the walk resumes at the step reached,
                // its point standing as the last one drawn.
                k = reached;
                current = previous = {truncate(w.cs * c.rx + 0.5), truncate(w.sn * c.ry - 0.5)};
            }
        }
        const double rotated_c = w.cs * w.cos_delta + w.sn * w.sin_delta;
        w.sn = w.sn * w.cos_delta - w.cs * w.sin_delta;
        w.cs = rotated_c;
        w.a1 += w.delta, w.a2 -= w.delta, w.a3 += w.delta, w.a4 -= w.delta;
    }
}

bool within_limit(double v) {
    return std::fabs(v) <= double(pixel_limit); // false for NaN
}

} // namespace

double default_circle_aspect(int32_t mode) {
    switch (mode) {
    case 1:
    case 7:
    case 13:
        return 5.0 / 6.0;
    case 2:
    case 8:
        return 5.0 / 12.0;
    case 9:
    case 10:
        return 35.0 / 48.0;
    default:
        return 1.0;
    }
}

void circle_statement(double x, double y, double r, uint32_t color, double start, double end,
                      double aspect, uint32_t passed) {
    if (pending_error.load() != 0) return;
    img_rec* img = graphics_write_page();
    if (!img) return;
    if (!(passed & circle_start_given)) start = 0;
    if (!(passed & circle_end_given)) end = two_pi;
    bool start_line = start < 0, end_line = end < 0;
    start = std::fabs(start), end = std::fabs(end);
    if (!(start <= two_pi) || !(end <= two_pi)) { // NaN is no angle either
        raise_error(error_illegal_function_call);
        return;
    }
    arc_range arc{start, end, false};
    if (start > end) {
        std::swap(arc.start, arc.end);
        std::swap(start_line, end_line);
        arc.wrap = true;
    }
    if (passed & circle_step) {
        x += img->gfx_x;
        y += img->gfx_y;
    }
    img->gfx_x = float(x);
    img->gfx_y = float(y);

    const double px = map_x_exact(img, x), py = map_y_exact(img, y);
    const double radius = std::fabs(map_x_exact(img, x + r) - px);
    if (!within_limit(px) || !within_limit(py) || !within_limit(radius)) return;
    circle_shape c{round_away_saturated(px), round_away_saturated(py), radius, radius};
    if (!(passed & circle_aspect_given)) aspect = default_circle_aspect(img->compatible_mode);
    if (aspect >= 0) {
        if (aspect < 1) c.ry = aspect * radius;
        if (aspect > 1) c.rx = radius / aspect;
    } else if (aspect > -1) {
        c.ry = (aspect + 1) * radius;
    }
    if (img->view_x1 > px + c.rx + 0.5 || img->view_y1 > py + c.ry + 0.5 ||
        px - c.rx - 0.5 > img->view_x2 || py - c.ry - 0.5 > img->view_y2)
        return;
    if (!(passed & circle_color_given)) color = img->color;
    img->draw_color = color;
    if (start_line) radius_line(c, arc.start, color);
    walk_quarters(img, c, radius, arc, color);
    if (end_line) radius_line(c, arc.end, color);
}
