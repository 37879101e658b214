// Placement of the frame in the window: 1:1 in the top-left corner, stretched over the window, or
// scaled with its aspect kept and bars on the sides that are left over.
#include "runtime/display/placement.h"
#include "runtime/display/window_state.h"
#include "runtime/core/run_state.h"

#include <mutex>

// The rectangle, size, scale, smoothing and bar kind below are written only by place and read by
// the renderer on the main thread; the program thread sees just the copy that publish takes of the
// origin, scale and frame size.
int32_t placement_x1 = 0;
int32_t placement_y1 = 0;
int32_t placement_x2 = 0;
int32_t placement_y2 = 0;
int32_t placement_width = 0;
int32_t placement_height = 0;
float placement_scale_x = 1.0f;
float placement_scale_y = 1.0f;
int32_t placement_smooth = 0;
int32_t letterbox_kind = letterbox_none;

namespace {

std::mutex published_mutex;
// Before the first compute_placement, a 640x400 frame at the origin with scale 1, so mouse
// positions map one to one.
placement_view published{0, 0, 1.0f, 1.0f, 640, 400};

// Copies the origin and scales that place has just set, together with the frame size, in one
// locked store, so a reader never mixes two placements.
void publish(int32_t frame_width, int32_t frame_height) {
    const std::lock_guard<std::mutex> hold(published_mutex);
    published = {placement_x1,      placement_y1, placement_scale_x,
                 placement_scale_y, frame_width,  frame_height};
}

void place(int32_t frame_width, int32_t frame_height, int32_t window_w, int32_t window_h);

} // namespace

// Returns a copy taken under the same lock, so its fields always come from one compute_placement.
placement_view placement_published() {
    const std::lock_guard<std::mutex> hold(published_mutex);
    return published;
}

void compute_placement(int32_t frame_width, int32_t frame_height, int32_t window_w,
                       int32_t window_h) {
    // place must run first, because publish reads the globals that place writes.
    place(frame_width, frame_height, window_w, window_h);
    publish(frame_width, frame_height);
}

namespace {

void set_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    placement_x1 = x1;
    placement_y1 = y1;
    placement_x2 = x2;
    placement_y2 = y2;
}

void place(int32_t frame_width, int32_t frame_height, int32_t window_w, int32_t window_h) {
    placement_smooth = 0;
    letterbox_kind = letterbox_none;
    bool scaling = false;
    bool keep_aspect = false;
    const int32_t mode = full_screen_mode.load();
    if (mode == 1 || mode == 2) {
        scaling = true;
        keep_aspect = mode == 2;
        placement_smooth = full_screen_smooth.load();
    } else if (resize_scaling.load() > 0) {
        scaling = true;
        placement_smooth = resize_scaling.load() == 2 ? 1 : 0;
    }

    // A frame that exactly fits the window is drawn 1:1 in every mode, and smoothing is turned off
    // since no pixel is scaled.
    if (frame_width == window_w && frame_height == window_h) {
        set_rect(0, 0, frame_width - 1, frame_height - 1);
        placement_width = frame_width;
        placement_height = frame_height;
        placement_scale_x = 1.0f;
        placement_scale_y = 1.0f;
        placement_smooth = 0;
        return;
    }

    // Both aspects are floats, as the window policy keeps them; divisions by them are done in
    // double so the float's excess over the true ratio shows in the truncated result.
    const float window_aspect = window_h > 0 ? float(window_w) / float(window_h) : 0.0f;
    const float frame_aspect_now =
        frame_height > 0 ? float(frame_width) / float(frame_height) : 0.0f;

    if (!scaling) {
        set_rect(0, 0, frame_width - 1, frame_height - 1);
    } else if (!keep_aspect || frame_aspect_now == window_aspect || frame_aspect_now <= 0.0f) {
        set_rect(0, 0, window_w - 1, window_h - 1);
    } else if (window_aspect <= frame_aspect_now) {
        const int32_t h = int32_t(double(window_w) / double(frame_aspect_now));
        const int32_t y1 = window_h / 2 - h / 2;
        set_rect(0, y1, window_w - 1, y1 + h - 1);
        letterbox_kind = letterbox_top_bottom;
    } else {
        // Window wider than the frame's shape: full height, centred width. For 640x400 in
        // 1000x400, w = 640 and x1 = 500 - 320 = 180, so columns 180..819 are used.
        const int32_t w = int32_t(double(window_h) * double(frame_aspect_now));
        const int32_t x1 = window_w / 2 - w / 2;
        set_rect(x1, 0, x1 + w - 1, window_h - 1);
        letterbox_kind = letterbox_sides;
    }
    placement_width = placement_x2 - placement_x1 + 1;
    placement_height = placement_y2 - placement_y1 + 1;
    // For the 800x600 case, scale_x = 800/640 = 1.25 and scale_y = 499/400 = 1.2475.
    placement_scale_x = frame_width > 0 ? float(placement_width) / float(frame_width) : 1.0f;
    placement_scale_y = frame_height > 0 ? float(placement_height) / float(frame_height) : 1.0f;
}

} // namespace
