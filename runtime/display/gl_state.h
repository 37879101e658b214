// The cache of OpenGL state that every hardware-image drawing goes through (main thread only).
//
// Each step compares its argument with the cached value and returns at once when equal; a real
// change first draws the pending vertex batch, so a batch never straddles a state change, then
// makes the OpenGL call and records the value. -1 in a cache means "unknown": the next step
// always makes its call. The filter and wrap caches live in each image record, because texture
// parameters belong to the texture; they are the bound image's.
#pragma once

#include <cstdint>

struct gl_state_cache {
    int32_t bound_image;     // handle whose texture is bound, -1 unset
    int32_t destination;     // 0 window, positive image handle, -1 unset
    int32_t projection_mode; // 0 unset, 1 2D, 2 3D
    int32_t blend;           // 0 off, 1 on, -1 unset
    int32_t depth_mode;      // 0 off, 1 test and write, 2 test only, -1 unset
    int32_t cull;            // 0 off, 1 clockwise front faces, 2 counter-clockwise, -1 unset
    // Window size and placement size the window projection was made for; a render at another
    // size must rebuild it even though the destination stays the window.
    int32_t projection_window_width;
    int32_t projection_window_height;
    int32_t projection_placement_width;
    int32_t projection_placement_height;
};
extern gl_state_cache gl_state;

// Start values: everything unknown, projection unset.
void reset_gl_state_cache();

// Binds a texture for drawing (uploading a deferred image first); -1 forgets the binding.
void bind_image(int32_t handle);
// 0 forget, 1 2D, 2 3D for the current destination, 3 reset every piece of state this module
// touches to OpenGL's defaults.
void set_projection(int32_t mode);
// 0 the image's own choice (nearest, or linear for mipmapped images), 1 linear.
void set_filter(int32_t min_filter, int32_t mag_filter);
// 0 clamp to edge, 1 repeat.
void set_wrap(int32_t wrap);
void set_blend(int32_t blend);
void set_depth_mode(int32_t depth_mode);
void set_cull(int32_t cull);
// Clears the depth buffer of whatever framebuffer is bound, even while depth writes are off.
void clear_bound_depth_buffer();
