// Hardware images: pictures that live on the graphics card as OpenGL textures, and the drawing
// primitives that put them into the window or into each other.
//
// Records live in hardware_img_list under 1-based handles. Only the main thread makes OpenGL
// calls: it uploads, draws and frees. The program thread may only create records whose upload is
// deferred (flag bit 0); their pixels wait in pending_pixels until the main thread first binds
// the image or draws into it. Every primitive goes through the OpenGL state cache (gl_state.h),
// so repeated draws with the same texture and settings cost no state calls, and appends to one
// vertex batch that is drawn when the state changes or the caller flushes.
//
// Window coordinates given to the primitives are frame pixels; they are mapped into the window
// by the renderer's placement. A destination below 0 means the window (0).
#pragma once

#include <cstdint>

struct handle_list;

struct hardware_img {
    int32_t width; // image size in pixels
    int32_t height;
    uint32_t texture;         // OpenGL texture name; 0 = not uploaded yet
    uint32_t framebuffer;     // framebuffer object once the image was a destination; 0 = none
    uint32_t depth_texture;   // depth attachment of that framebuffer; 0 = none
    uint32_t* pending_pixels; // deferred upload; owned by the record (malloc'ed)
    int32_t depth_setting;    // kept for the program's depth statement; drawing never reads it
    int32_t blend_setting;    // kept for the program's blend statements; drawing never reads it
    int32_t valid;            // 0 once the program asked for the image to be freed
    int32_t mag_filter_cache; // 0 image default, 1 linear, -1 unset
    int32_t min_filter_cache;
    int32_t wrap_cache;    // 0 clamp to edge, 1 repeat, -1 unset
    int32_t size_state;    // 0 own size, 1 padded to powers of two, 2 built as mipmaps
    int32_t texture_width; // size as uploaded (meaningful when size_state != 0)
    int32_t texture_height;
};

// The list of hardware images (locked: the program thread adds while the renderer looks up).
extern handle_list* hardware_img_list;
// Creates hardware_img_list once, resets the drawing state cache and gives the image operations
// of the screen layer their way to hardware images; part of start-up.
void hardware_images_prepare();
// Installs the screen layer's hooks (hardware_image_handles.cpp).
void install_hardware_image_hooks();
// Set once the window exists when the driver offers framebuffer objects (drawing into images).
extern int32_t framebuffer_objects;

// Flags of create_hardware_img.
constexpr int32_t hw_defer_upload = 1; // keep the pixels; upload on first use (any thread)
constexpr int32_t hw_copy_pixels = 2;  // with hw_defer_upload: keep a copy, not the caller's block

// Pixels are 0xAARRGGBB words, rows from the top. Without hw_defer_upload the texture is made at
// once (main thread only) and the caller keeps its pixels. With hw_defer_upload and without
// hw_copy_pixels the record takes the caller's malloc'ed block and frees it after the upload.
int32_t create_hardware_img(int32_t width, int32_t height, uint32_t* pixels, int32_t flags);
// The record of a handle, or null when it is not in use.
hardware_img* hardware_img_get(int32_t handle);
// Puts new pixels of the same size into an image's texture in place (main thread). Returns false,
// changing nothing, when that cannot be done: no such image, not uploaded yet, a different size,
// or a texture made by a fallback path (padded or mipmapped); the caller then makes a new image.
// Replacing in place lets the driver keep the texture's storage instead of allocating it afresh.
bool refresh_hardware_img(int32_t handle, int32_t width, int32_t height, const uint32_t* pixels);
// Makes the texture of a deferred image (main thread).
void upload_pending(int32_t handle);
// Deletes the image's OpenGL objects, frees its pending pixels and releases the handle (main
// thread). Cached state that names the handle is forgotten, so a later image given the same
// handle never draws with the deleted texture.
void free_hardware_img(int32_t handle);

// Drawing destination: 0 the window, a positive handle an image, -1 forget the current one.
void set_destination(int32_t destination);

// A textured rectangle, corners inclusive. dx2 < dx1 (or dy2 < dy1) mirrors the source.
void draw_rect(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t source,
               int32_t destination, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
               int32_t blend, int32_t smooth);
// A textured triangle. smooth: 0 nearest, 1 linear, 2 linear when shrunk only, 3 linear when
// grown only.
void draw_triangle_2d(const float destination_xy[6], int32_t source, int32_t destination,
                      const float source_xy[6], int32_t blend, int32_t smooth);
// A textured triangle with depth: cull 0 none, 1 clockwise, 2 counter-clockwise front faces;
// depth 0 off, 1 test and write, 2 test only.
void draw_triangle_3d(const float destination_xyz[9], int32_t source, int32_t destination,
                      const float source_xy[6], int32_t blend, int32_t smooth, int32_t cull,
                      int32_t depth);
// Clears the depth buffer of a destination (the window, or an image, which then gets one).
void clear_depth(int32_t destination);
// Draws what the primitives appended.
void flush_batch();

// Frame-pixel rectangle (inclusive) to the window-pixel rectangle it covers under the placement.
struct window_rect {
    int32_t x1, y1, x2, y2;
};
window_rect map_to_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Test switch: 1 makes the first texture upload report failure (padding to powers of two), 2
// makes the padded upload fail too (mipmaps). 0 in normal running.
extern int32_t hw_force_upload_failure;
