// Hardware-image handles and the hooks to the display layer's hardware images (see the header).
// Program thread only; the hooks are installed during start-up, before the threads start.
#include "runtime/screen/hardware_handles.h"

#include "runtime/screen/page_access.h"

#include <cstdlib>

namespace {

// Zero-initialised, so every hook is null until set_hardware_image_hooks runs; live_hardware_image
// tests size before any hook is called.
hardware_image_hooks installed{};

// Inverse of the program handle -(base + h): for -1073741829, 1073741829 - 1073741824 gives list
// handle 5. Negating in 64 bits keeps INT32_MIN from overflowing.
int32_t list_handle_of(int32_t handle) {
    return int32_t(-int64_t(handle) - hardware_handle_base);
}

} // namespace

void set_hardware_image_hooks(const hardware_image_hooks& hooks) {
    installed = hooks;
}

bool is_hardware_handle(int32_t handle) {
    return handle < -hardware_handle_base;
}

int32_t live_hardware_image(int32_t handle) {
    if (!is_hardware_handle(handle) || !installed.size) return 0;
    const int32_t h = list_handle_of(handle);
    int32_t width = 0, height = 0;
    // The size hook serves only as a liveness probe; the sizes it writes are dropped.
    return installed.size(h, &width, &height) ? h : 0;
}

bool hardware_image_size(int32_t handle, int32_t* width, int32_t* height) {
    const int32_t h = live_hardware_image(handle);
    return h != 0 && installed.size(h, width, height);
}

void hardware_image_set_blend(int32_t handle, int32_t blend) {
    if (const int32_t h = live_hardware_image(handle)) installed.set_blend(h, blend);
}

int32_t hardware_image_from_pixels(int32_t width, int32_t height, const uint8_t* data,
                                   int32_t blend) {
    if (!installed.make) return -1;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // A zero-sized image still asks for 4 bytes, so a null from malloc always means memory ran
    // out.
    auto* pixels = static_cast<uint32_t*>(malloc(bytes ? bytes : 4));
    if (!pixels) return -1;
    shared_move(pixels, data, bytes);
    const int32_t h = installed.make(width, height, pixels, blend);
    // On failure the make hook has already freed the block.
    if (h <= 0) return -1;
    // A list handle this large would push base + h past the int32 range, so the image is given
    // back.
    if (h >= hardware_handle_base) {
        installed.release(h);
        return -1;
    }
    return -(hardware_handle_base + h);
}

void hardware_image_release(int32_t handle) {
    if (const int32_t h = live_hardware_image(handle)) installed.release(h);
}
