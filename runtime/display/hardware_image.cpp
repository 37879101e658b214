// Hardware image records: creation (immediate or deferred), texture upload with its fallbacks,
// and freeing.
//
// Invariants: a record's texture is made only on the main thread; pending_pixels is owned by the
// record until the upload frees it; the padding scratch block is main-thread state that only
// grows. Upload fallbacks: the image's own size, then padded to powers of two, then mipmaps.
#include "runtime/display/hardware_image.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cstdlib>
#include <cstring>

#include "runtime/core/errors.h"
#include "runtime/display/gl_state.h"
#include "runtime/display/handle_list.h"
#include "runtime/display/vertex_batch.h"

handle_list* hardware_img_list = nullptr;
int32_t hw_force_upload_failure = 0;

namespace {

uint32_t* scratch_pixels = nullptr;
size_t scratch_capacity = 0; // in pixels

void* checked_malloc(size_t bytes) {
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) raise_error(critical_out_of_memory);
    return p;
}

void discard_gl_errors() {
    // Several error flags may be set at once; each read clears one.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; i++) {
    }
}

// True when the last upload failed; attempt 1 is the upload at the image's size, 2 the padded one.
bool upload_failed(int32_t attempt) {
    const bool failed = glGetError() != GL_NO_ERROR;
    discard_gl_errors();
    return failed || hw_force_upload_failure >= attempt;
}

int32_t power_of_two_at_least(int32_t n) {
    int32_t p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

// The pixels laid out at a power-of-two size, with the last column and row repeated once so
// that linear filtering at the image's edge does not blend in stale padding.
const uint32_t* pad_to_power_of_two(int32_t width, int32_t height, const uint32_t* pixels,
                                    int32_t* padded_width, int32_t* padded_height) {
    const int32_t pw = power_of_two_at_least(width);
    const int32_t ph = power_of_two_at_least(height);
    *padded_width = pw;
    *padded_height = ph;
    if ((pw == width && ph == height) || !pixels) return pixels;
    const size_t needed = size_t(pw) * size_t(ph);
    if (needed > scratch_capacity) {
        auto* grown = static_cast<uint32_t*>(std::realloc(scratch_pixels, needed * 4));
        if (!grown) raise_error(critical_out_of_memory);
        scratch_pixels = grown;
        scratch_capacity = needed;
    }
    uint32_t* out = scratch_pixels;
    for (int32_t y = 0; y < height; y++) {
        std::memcpy(out + size_t(y) * size_t(pw), pixels + size_t(y) * size_t(width),
                    size_t(width) * 4);
        if (pw > width && width > 0)
            out[size_t(y) * size_t(pw) + size_t(width)] =
                out[size_t(y) * size_t(pw) + size_t(width) - 1];
    }
    if (ph > height && height > 0) {
        const int32_t columns = pw > width ? width + 1 : width;
        std::memcpy(out + size_t(height) * size_t(pw), out + size_t(height - 1) * size_t(pw),
                    size_t(columns) * 4);
    }
    return out;
}

void upload(hardware_img* img, const uint32_t* pixels) {
    const int32_t w = img->width;
    const int32_t h = img->height;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    if (!upload_failed(1)) {
        img->size_state = 0;
        return;
    }
    int32_t pw = 0;
    int32_t ph = 0;
    const uint32_t* padded = pad_to_power_of_two(w, h, pixels, &pw, &ph);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pw, ph, 0, GL_BGRA, GL_UNSIGNED_BYTE, padded);
    img->size_state = 1;
    img->texture_width = pw;
    img->texture_height = ph;
    if (!upload_failed(2)) return;
    if (pixels) {
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR) {
            alert("gluBuild2DMipmaps failed");
            alert_number(int64_t(error));
        }
    }
    img->size_state = 2;
    img->texture_width = w;
    img->texture_height = h;
}

// A fresh texture name, bound, with the upload done. The batch is drawn first: it may still be
// waiting to sample the texture this bind replaces.
void make_texture(hardware_img* img, const uint32_t* pixels) {
    flush_batch();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    img->texture = texture;
    glBindTexture(GL_TEXTURE_2D, texture);
    discard_gl_errors();
    upload(img, pixels);
}

} // namespace

void hardware_images_prepare() {
    if (!hardware_img_list) hardware_img_list = new_locked_list(int32_t(sizeof(hardware_img)));
    reset_gl_state_cache();
    install_hardware_image_hooks();
}

hardware_img* hardware_img_get(int32_t handle) {
    if (!hardware_img_list) return nullptr;
    return static_cast<hardware_img*>(list_get(hardware_img_list, handle));
}

int32_t create_hardware_img(int32_t width, int32_t height, uint32_t* pixels, int32_t flags) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    const int32_t handle = list_add(hardware_img_list);
    hardware_img* img = hardware_img_get(handle);
    if (!img) return 0;
    img->width = width;
    img->height = height;
    img->depth_setting = 1;
    img->blend_setting = 1;
    img->valid = 1;
    img->mag_filter_cache = -1;
    img->min_filter_cache = -1;
    img->wrap_cache = -1;
    img->texture_width = width;
    img->texture_height = height;
    if (flags & hw_defer_upload) {
        if ((flags & hw_copy_pixels) && pixels) {
            const size_t bytes = size_t(width) * size_t(height) * 4;
            img->pending_pixels = static_cast<uint32_t*>(checked_malloc(bytes));
            std::memcpy(img->pending_pixels, pixels, bytes);
        } else {
            img->pending_pixels = pixels;
        }
        return handle;
    }
    make_texture(img, pixels);
    bind_image(-1);
    return handle;
}

bool refresh_hardware_img(int32_t handle, int32_t width, int32_t height, const uint32_t* pixels) {
    hardware_img* img = hardware_img_get(handle);
    if (!img || !pixels || img->texture == 0 || img->size_state != 0 || img->width != width ||
        img->height != height)
        return false;
    // Vertices already batched sample the old pixels: they are drawn before the texture changes.
    flush_batch();
    glBindTexture(GL_TEXTURE_2D, img->texture);
    discard_gl_errors();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    const bool replaced = glGetError() == GL_NO_ERROR;
    bind_image(-1);
    return replaced;
}

void upload_pending(int32_t handle) {
    hardware_img* img = hardware_img_get(handle);
    if (!img || img->texture != 0) return;
    make_texture(img, img->pending_pixels);
    std::free(img->pending_pixels);
    img->pending_pixels = nullptr;
    bind_image(-1);
}

void free_hardware_img(int32_t handle) {
    hardware_img* img = hardware_img_get(handle);
    if (!img) {
        alert("free_hardware_img: image does not exist");
        return;
    }
    // Vertices already appended may sample this texture or target its framebuffer.
    flush_batch();
    // Handles are reused newest first: a cache naming this one would let the next image under
    // the same handle draw with the deleted texture or into the deleted framebuffer.
    if (gl_state.bound_image == handle) bind_image(-1);
    if (gl_state.destination == handle) set_destination(-1);
    if (img->framebuffer != 0) glDeleteFramebuffersEXT(1, &img->framebuffer);
    if (img->depth_texture != 0) glDeleteTextures(1, &img->depth_texture);
    glDeleteTextures(1, &img->texture);
    std::free(img->pending_pixels);
    img->pending_pixels = nullptr;
    list_remove(hardware_img_list, handle);
}
