// The OpenGL state cache: texture binding, drawing destination, projection, filters, wrap,
// blending, depth test and culling (main thread only).
//
// Invariants: a cached value is either -1 or exactly what OpenGL holds; every real change is
// preceded by flush_batch, so vertices already appended are drawn with the state they were
// appended under.
#include "runtime/display/gl_state.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include "runtime/display/hardware_image.h"
#include "runtime/display/placement.h"
#include "runtime/display/vertex_batch.h"
#include "runtime/display/window_state.h"

// Projection sizes start at 0, so with a non-zero window size window_projection_outdated reports
// true until a window projection has been made.
gl_state_cache gl_state = {-1, -1, 0, -1, -1, -1, 0, 0, 0, 0};
// Non-zero when framebuffer objects can be used; it gates framebuffer binds, drawing into images,
// separate alpha blending and whether bind_image forgets the filter caches.
int32_t framebuffer_objects = 0;

namespace {

// Near and far clip distances shared by both perspective projections.
constexpr double near_plane = 0.1;
constexpr double far_plane = 10000.0;

// Leaves the modelview matrix current, which the later matrix calls expect.
void reset_matrices() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Everything this module ever changes, back to OpenGL's defaults, and every cache unknown.
void reset_everything() {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_LIGHTING);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glAlphaFunc(GL_ALWAYS, 0);
    if (framebuffer_objects) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    reset_matrices();
    gl_state.blend = -1;
    gl_state.depth_mode = -1;
    gl_state.cull = -1;
    gl_state.bound_image = -1;
    gl_state.destination = -1;
}

// Shared by 2D and 3D; switching between the two keeps it.
void textured_drawing_setup() {
    // set_blend goes through the cache, so it flushes and calls OpenGL only when blending was not
    // already on.
    glColor4f(1, 1, 1, 1);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    set_blend(1);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glCullFace(GL_BACK);
}

// These four values are what window_projection_outdated compares against.
void remember_window_projection(int32_t width, int32_t height) {
    gl_state.projection_window_width = width;
    gl_state.projection_window_height = height;
    gl_state.projection_placement_width = placement_width;
    gl_state.projection_placement_height = placement_height;
}

// y grows downward and window pixel (0, 0) is the top-left corner.
void window_2d_projection() {
    const int32_t w = window_width.load();
    const int32_t h = window_height.load();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Scale then translate maps a vertex y to h - y: with h = 600, y = 0 lands at 600, the top
    // edge of the ortho range.
    glScalef(1, -1, 1);
    glTranslatef(0, float(-h), 0);
    glViewport(0, 0, w, h);
    remember_window_projection(w, h);
}

// Image row 0 is texture row 0, which is framebuffer row 0: no flip.
void image_2d_projection(const hardware_img* img) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Unlike the window projection, no y flip is applied.
    gluOrtho2D(0, img->width, 0, img->height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, img->width, img->height);
}

void image_3d_projection(const hardware_img* img) {
    const double w = img->width > 0 ? img->width : 1;
    const double h = img->height > 0 ? img->height : 1;
    // Landscape images narrow the field of view: 800 x 600 gives 90 * 600 / 800 = 67.5 degrees;
    // square or portrait images get 90.
    const double fov = h < w ? 90.0 * h / w : 90.0;
    glViewport(0, 0, img->width, img->height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Applied before gluPerspective multiplies in, so the mirror acts on clip-space y after the
    // perspective.
    glScalef(1, -1, 1);
    gluPerspective(fov, w / h, near_plane, far_plane);
}

void window_3d_projection() {
    const int32_t w = window_width.load();
    const int32_t h = window_height.load();
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Before the first placement its size is 0; the window itself stands in for it.
    const double pw = placement_width > 0 ? placement_width : (w > 0 ? w : 1);
    const double ph = placement_height > 0 ? placement_height : (h > 0 ? h : 1);
    // Uses the window height over the larger placement side: window 800 x 600 with placement 640 x
    // 480 gives 90 * 600 / 640 = 84.375 degrees.
    const double fov = ph < pw ? 90.0 * h / pw : 90.0 * h / ph;
    // The aspect ratio comes from the window; a zero height is treated as 1.
    gluPerspective(fov, double(w) / double(h > 0 ? h : 1), near_plane, far_plane);
    remember_window_projection(w, h);
}

hardware_img* destination_image() {
    // Destination 0 (the window) and -1 both give null, so the projections fall back to the
    // window.
    return gl_state.destination > 0 ? hardware_img_get(gl_state.destination) : nullptr;
}

bool window_projection_outdated() {
    return gl_state.projection_window_width != window_width.load() ||
           gl_state.projection_window_height != window_height.load() ||
           gl_state.projection_placement_width != placement_width ||
           gl_state.projection_placement_height != placement_height;
}

void set_filter_parameter(GLenum parameter, int32_t value, const hardware_img* img) {
    // Linear when linear is asked for or the image's size_state is 2; nearest otherwise.
    const GLint filter = value == 1 || img->size_state == 2 ? GL_LINEAR : GL_NEAREST;
    glTexParameterf(GL_TEXTURE_2D, parameter, GLfloat(filter));
}

} // namespace

void reset_gl_state_cache() {
    // Same values as the initializer above.
    gl_state = {-1, -1, 0, -1, -1, -1, 0, 0, 0, 0};
}

void bind_image(int32_t handle) {
    // Only the cache is cleared; the OpenGL binding is left as it was, so the next bind of any
    // handle makes the call.
    if (handle == -1) {
        flush_batch();
        gl_state.bound_image = -1;
        return;
    }
    if (handle == gl_state.bound_image) return;
    flush_batch();
    hardware_img* img = hardware_img_get(handle);
    // An unknown handle unbinds the texture and leaves the binding unknown.
    if (!img) {
        glBindTexture(GL_TEXTURE_2D, 0);
        gl_state.bound_image = -1;
        return;
    }
    // A texture name of 0 means the image has not been uploaded yet.
    if (img->texture == 0) upload_pending(handle);
    glBindTexture(GL_TEXTURE_2D, img->texture);
    gl_state.bound_image = handle;
    // Without framebuffer objects every bind forgets the filter caches, so the next set_filter
    // always sets both parameters.
    if (!framebuffer_objects) {
        img->min_filter_cache = -1;
        img->mag_filter_cache = -1;
    }
}

void set_destination(int32_t destination) {
    // Forgetting the projection here makes the next 2D or 3D request rebuild it.
    if (destination == -1) {
        flush_batch();
        gl_state.destination = -1;
        set_projection(0);
        return;
    }
    // An unchanged destination is skipped, except for the window with a projection set whose
    // window or placement size has changed since that projection was made.
    if (destination == gl_state.destination &&
        (destination != 0 || gl_state.projection_mode == 0 || !window_projection_outdated()))
        return;
    hardware_img* img = nullptr;
    if (destination > 0) {
        img = hardware_img_get(destination);
        // Drawing into an image needs framebuffer objects; the primitives skip such draws.
        if (!img || !framebuffer_objects) return;
    }
    flush_batch();
    // The projection depends on the destination's size, so it is forgotten before switching.
    set_projection(0);
    if (destination == 0) {
        if (framebuffer_objects) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    } else {
        if (img->texture == 0) upload_pending(destination);
        // A framebuffer is created on first use and kept in the image record for later binds.
        if (img->framebuffer != 0) {
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, img->framebuffer);
        } else {
            GLuint framebuffer = 0;
            glGenFramebuffersEXT(1, &framebuffer);
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
            img->framebuffer = framebuffer;
            glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                      img->texture, 0);
            glColor4f(1, 1, 1, 1);
            // Clears the binding cache so the next bind_image call rebinds, even for the same
            // handle.
            bind_image(-1);
        }
    }
    gl_state.destination = destination;
}

void set_projection(int32_t mode) {
    // Mode 0 only flushes and records 0; it makes no OpenGL calls.
    if (mode == gl_state.projection_mode) return;
    flush_batch();
    if (mode == 3) {
        reset_everything();
        gl_state.projection_mode = 0;
        return;
    }
    const int32_t previous = gl_state.projection_mode;
    if (mode == 1 || mode == 2) {
        // Moving directly between 2D and 3D keeps the shared textured setup; coming from 0 runs it
        // again.
        const bool switching = (previous == 1 && mode == 2) || (previous == 2 && mode == 1);
        if (!switching) textured_drawing_setup();
        const hardware_img* img = destination_image();
        if (mode == 1) {
            if (img)
                image_2d_projection(img);
            else
                window_2d_projection();
        } else {
            if (img)
                image_3d_projection(img);
            else
                window_3d_projection();
            // 3D leaves an identity modelview; the 2D window projection instead carries its flip
            // in the modelview.
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
        }
    }
    gl_state.projection_mode = mode;
}

void set_filter(int32_t min_filter, int32_t mag_filter) {
    // With no image bound (handle -1 or 0) the call does nothing and no cache changes.
    hardware_img* img = gl_state.bound_image > 0 ? hardware_img_get(gl_state.bound_image) : nullptr;
    if (!img) return;
    if (min_filter != img->min_filter_cache) {
        flush_batch();
        set_filter_parameter(GL_TEXTURE_MIN_FILTER, min_filter, img);
        img->min_filter_cache = min_filter;
    }
    if (mag_filter != img->mag_filter_cache) {
        flush_batch();
        set_filter_parameter(GL_TEXTURE_MAG_FILTER, mag_filter, img);
        img->mag_filter_cache = mag_filter;
    }
}

void set_wrap(int32_t wrap) {
    hardware_img* img = gl_state.bound_image > 0 ? hardware_img_get(gl_state.bound_image) : nullptr;
    if (!img || wrap == img->wrap_cache) return;
    flush_batch();
    // Any value other than 1 clamps.
    const GLint mode = wrap == 1 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
    img->wrap_cache = wrap;
}

void set_blend(int32_t blend) {
    if (blend == gl_state.blend) return;
    flush_batch();
    if (blend == 0) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        // Destination alpha accumulates, so an image drawn into keeps its opaque pixels opaque.
        if (framebuffer_objects && glBlendFuncSeparateEXT)
            glBlendFuncSeparateEXT(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    gl_state.blend = blend;
}

void set_depth_mode(int32_t depth_mode) {
    if (depth_mode == gl_state.depth_mode) return;
    flush_batch();
    if (depth_mode == 0) {
        glDisable(GL_DEPTH_TEST);
        // The alpha test may still be enabled from mode 1; GL_ALWAYS makes it pass every fragment.
        glAlphaFunc(GL_ALWAYS, 0);
    } else if (depth_mode == 1) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        // Fully transparent texels write no depth, so what lies behind them stays visible.
        glAlphaFunc(GL_GREATER, 0.001f);
        glEnable(GL_ALPHA_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
        // Mode 2 and any other value test depth without writing it.
        glDepthMask(GL_FALSE);
        glAlphaFunc(GL_ALWAYS, 0);
    }
    gl_state.depth_mode = depth_mode;
}

void set_cull(int32_t cull) {
    if (cull == gl_state.cull) return;
    flush_batch();
    // Modes 1 and 2 differ only in front face: moving between them leaves culling enabled, and
    // coming from 0 or -1 enables it.
    const int32_t previous = gl_state.cull;
    if (cull == 0) {
        glDisable(GL_CULL_FACE);
    } else if (cull == 1) {
        glFrontFace(GL_CW);
        if (previous != 2) glEnable(GL_CULL_FACE);
    } else {
        glFrontFace(GL_CCW);
        if (previous != 1) glEnable(GL_CULL_FACE);
    }
    gl_state.cull = cull;
}

void clear_bound_depth_buffer() {
    // A depth mask left off by depth mode 2 would turn the clear into nothing.
    if (gl_state.depth_mode == 2 || gl_state.depth_mode == -1) glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Mode 2 had writes off; they are turned off again to keep the cache exact.
    if (gl_state.depth_mode == 2) glDepthMask(GL_FALSE);
}
