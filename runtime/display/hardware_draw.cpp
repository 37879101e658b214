// Drawing primitives over hardware images: textured rectangles, 2D and 3D triangles, depth
// clears, and the mapping of frame pixels into the window (main thread only).
//
// Invariants: every primitive sets destination, projection, texture and state through the
// cache before it appends, so what it appends is drawn under exactly that state. A primitive
// whose source or destination image does not exist (or an image destination without
// framebuffer objects) appends nothing.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/display/gl_state.h"
#include "runtime/display/hardware_image.h"
#include "runtime/display/placement.h"
#include "runtime/display/vertex_batch.h"

namespace {

// Round half to even, the processor's default rounding.
int32_t round_even(double value) {
    return int32_t(std::nearbyint(value));
}

bool destination_usable(int32_t destination) {
    if (destination == 0) return true;
    return framebuffer_objects && hardware_img_get(destination) != nullptr;
}

// The size texture coordinates divide by: the texture's when it differs from the image's.
void texture_size(const hardware_img* img, float* tw, float* th) {
    const int32_t w = img->size_state != 0 ? img->texture_width : img->width;
    const int32_t h = img->size_state != 0 ? img->texture_height : img->height;
    *tw = float(w > 0 ? w : 1);
    *th = float(h > 0 ? h : 1);
}

void filter_from_smooth(int32_t smooth) {
    switch (smooth) {
    case 1:
        set_filter(1, 1);
        break;
    case 2:
        set_filter(1, 0);
        break;
    case 3:
        set_filter(0, 1);
        break;
    default:
        set_filter(0, 0);
        break;
    }
}

// Binds the source image's texture and gives the size its texture coordinates divide by.
void bind_source(int32_t source, float* tw, float* th) {
    bind_image(source);
    texture_size(hardware_img_get(source), tw, th);
}

// The state both triangle kinds draw with: the source bound, its filtering, repeat wrap, blending.
void bind_triangle_source(int32_t source, int32_t smooth, int32_t blend, float* tw, float* th) {
    bind_source(source, tw, th);
    filter_from_smooth(smooth);
    set_wrap(1);
    set_blend(blend != 0 ? 1 : 0);
}

void ensure_depth_texture(int32_t handle) {
    hardware_img* img = hardware_img_get(handle);
    if (!img || img->depth_texture != 0) return;
    flush_batch();
    GLuint depth = 0;
    glGenTextures(1, &depth);
    glBindTexture(GL_TEXTURE_2D, depth);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, img->width, img->height, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depth, 0);
    clear_bound_depth_buffer();
    img->depth_texture = depth;
    // The bind above replaced the cached one.
    bind_image(-1);
}

} // namespace

window_rect map_to_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const double sx = placement_scale_x;
    const double sy = placement_scale_y;
    window_rect r = {0, 0, 0, 0};
    r.x1 = round_even(x1 * sx) + placement_x1;
    r.y1 = round_even(y1 * sy) + placement_y1;
    const double width = std::abs(double(x2) - double(x1)) + 1;
    const double height = std::abs(double(y2) - double(y1)) + 1;
    r.x2 = r.x1 + int32_t(std::trunc(width * sx + 0.99)) - 1;
    r.y2 = r.y1 + int32_t(std::trunc(height * sy + 0.99)) - 1;
    return r;
}

void draw_rect(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t source,
               int32_t destination, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
               int32_t blend, int32_t smooth) {
    if (destination < 0) destination = 0;
    if (!destination_usable(destination) || !hardware_img_get(source)) return;
    if (dx2 < dx1) {
        std::swap(dx1, dx2);
        std::swap(sx1, sx2);
    }
    if (dy2 < dy1) {
        std::swap(dy1, dy2);
        std::swap(sy1, sy2);
    }
    set_destination(destination);
    set_projection(1);
    if (destination == 0) {
        const window_rect r = map_to_window(dx1, dy1, dx2, dy2);
        dx1 = r.x1;
        dy1 = r.y1;
        dx2 = r.x2;
        dy2 = r.y2;
    }
    float tw = 1;
    float th = 1;
    bind_source(source, &tw, &th);
    set_filter(smooth ? 1 : 0, smooth ? 1 : 0);
    set_blend(blend ? 1 : 0);
    set_depth_mode(0);
    set_cull(0);
    set_wrap(0);
    dx2++;
    dy2++;
    // Sample just inside the chosen source pixels, whichever way round they are.
    const float tx1 = sx1 <= sx2 ? (float(sx1) + 0.01f) / tw : (float(sx1) + 0.99f) / tw;
    const float tx2 = sx1 <= sx2 ? (float(sx2) + 0.99f) / tw : (float(sx2) + 0.01f) / tw;
    const float ty1 = sy1 <= sy2 ? (float(sy1) + 0.01f) / th : (float(sy1) + 0.99f) / th;
    const float ty2 = sy1 <= sy2 ? (float(sy2) + 0.99f) / th : (float(sy2) + 0.01f) / th;
    batch_reserve(18, 12);
    batch_add_2d(dx1, dy1, tx1, ty1);
    batch_add_2d(dx2, dy1, tx2, ty1);
    batch_add_2d(dx1, dy2, tx1, ty2);
    batch_add_2d(dx1, dy2, tx1, ty2);
    batch_add_2d(dx2, dy1, tx2, ty1);
    batch_add_2d(dx2, dy2, tx2, ty2);
}

void draw_triangle_2d(const float destination_xy[6], int32_t source, int32_t destination,
                      const float source_xy[6], int32_t blend, int32_t smooth) {
    if (destination < 0) destination = 0;
    if (!destination_usable(destination) || !hardware_img_get(source)) return;
    set_destination(destination);
    set_projection(1);
    // Grow the triangle by one pixel toward its far edges so it covers every pixel it touches.
    int32_t points[6] = {0, 0, 0, 0, 0, 0};
    for (int axis = 0; axis < 2; axis++) {
        const int32_t a = int32_t(destination_xy[axis]);
        const int32_t b = int32_t(destination_xy[axis + 2]);
        const int32_t c = int32_t(destination_xy[axis + 4]);
        const int32_t low = std::min(a, std::min(b, c));
        const int32_t high = std::max(a, std::max(b, c));
        const double k = high == low ? 1.0 : double(high - low + 1) / double(high - low);
        const double scale = axis == 0 ? placement_scale_x : placement_scale_y;
        const int32_t origin = axis == 0 ? placement_x1 : placement_y1;
        for (int i = 0; i < 3; i++) {
            const double v = destination_xy[axis + 2 * i];
            points[axis + 2 * i] = destination > 0 ? round_even((v - low) * k + low)
                                                   : round_even((v - low) * scale * k) +
                                                         round_even(low * scale + origin);
        }
    }
    float tw = 1;
    float th = 1;
    bind_triangle_source(source, smooth, blend, &tw, &th);
    set_depth_mode(0);
    set_cull(0);
    batch_reserve(9, 6);
    for (int i = 0; i < 3; i++)
        batch_add_2d(points[2 * i], points[2 * i + 1], (source_xy[2 * i] + 0.5f) / tw,
                     (source_xy[2 * i + 1] + 0.5f) / th);
}

void draw_triangle_3d(const float destination_xyz[9], int32_t source, int32_t destination,
                      const float source_xy[6], int32_t blend, int32_t smooth, int32_t cull,
                      int32_t depth) {
    if (destination < 0) destination = 0;
    if (!destination_usable(destination) || !hardware_img_get(source)) return;
    set_destination(destination);
    set_projection(2);
    if (destination > 0) ensure_depth_texture(destination);
    float tw = 1;
    float th = 1;
    bind_triangle_source(source, smooth, blend, &tw, &th);
    set_depth_mode(depth);
    // Image pictures are upside down relative to the window, which turns the winding round.
    if (destination > 0 && (cull == 1 || cull == 2)) cull = 3 - cull;
    set_cull(cull);
    batch_reserve(9, 6);
    for (int i = 0; i < 3; i++)
        batch_add_3d(destination_xyz[3 * i], destination_xyz[3 * i + 1], destination_xyz[3 * i + 2],
                     (source_xy[2 * i] + 0.5f) / tw, (source_xy[2 * i + 1] + 0.5f) / th);
}

void clear_depth(int32_t destination) {
    flush_batch();
    if (destination < 0) destination = 0;
    if (!destination_usable(destination)) return;
    set_destination(destination);
    if (destination > 0) ensure_depth_texture(destination);
    clear_bound_depth_buffer();
}
