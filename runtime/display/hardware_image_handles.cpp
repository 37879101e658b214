// The program's side of hardware images: making one from an image's pixels, its size and blend
// flag, and giving it up. The screen layer reaches these through its hooks (hardware_handles.h).
//
// Program thread only. Records are made with a deferred upload, so no OpenGL call happens here;
// a given-up record stays in the list, marked not valid, until the renderer has shown every
// frame queued before the free request and frees it on the main thread.
#include "runtime/display/handle_list.h"
#include "runtime/display/hardware_image.h"
#include "runtime/display/hgc_queue.h"
#include "runtime/screen/hardware_handles.h"

#include <cstdlib>

namespace {

hardware_img* live_record(int32_t handle) {
    hardware_img* img = hardware_img_get(handle);
    return img && img->valid ? img : nullptr;
}

int32_t make_from_pixels(int32_t width, int32_t height, uint32_t* pixels, int32_t blend) {
    const int32_t handle = create_hardware_img(width, height, pixels, hw_defer_upload);
    hardware_img* img = hardware_img_get(handle);
    if (!img) {
        free(pixels);
        return 0;
    }
    img->blend_setting = blend;
    return handle;
}

bool image_size(int32_t handle, int32_t* width, int32_t* height) {
    const hardware_img* img = live_record(handle);
    if (!img) return false;
    *width = img->width;
    *height = img->height;
    return true;
}

void set_blend(int32_t handle, int32_t blend) {
    if (hardware_img* img = live_record(handle)) img->blend_setting = blend;
}

void release(int32_t handle) {
    hardware_img* img = live_record(handle);
    if (!img) return;
    img->valid = 0;
    if (!hgc_list) return; // no renderer: nothing can still draw it
    collect_hgc();
    hgc_fields request{};
    request.kind = hgc_free_request;
    request.source = handle;
    queue_hgc(request);
}

} // namespace

void install_hardware_image_hooks() {
    set_hardware_image_hooks({make_from_pixels, image_size, set_blend, release});
}
