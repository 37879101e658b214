// The 32-bit graphics-page path of the frame builder: the page's pixels go into the frame as
// they are.
//
// Invariant: a page whose pixels equal the newest finished frame publishes nothing unless
// force_rebuild asks for it; no shadow is kept, the newest frame is the comparison.
#include "runtime/display/frame_builder_internal.h"
#include "runtime/core/run_state.h"
#include "runtime/screen/image.h"

void build_32bit_page(const img_rec* page, int32_t slot) {
    const int32_t width = shared_load(page->width);
    const int32_t height = shared_load(page->height);
    const uint8_t* pixels = shared_load(page->data);
    frame_pixel_width.store(width);
    frame_pixel_height.store(height);
    if (!pixels) {
        release_slot(slot);
        return;
    }
    const size_t n = size_t(width) * size_t(height);
    const int32_t newest = newest_frame_slot(true);
    if (force_rebuild.load() == 0 && newest >= 0 && shadow_valid.load() != 0 &&
        size_t(frame_ring[newest].width) * size_t(frame_ring[newest].height) == n) {
        if (software_layer_position.load() == 0 ||
            shared_equal(pixels, frame_ring[newest].pixels, n * 4)) {
            release_slot(slot);
            return;
        }
    }
    size_slot(slot, width, height);
    shared_move(frame_ring[slot].pixels, pixels, n * 4);
    publish_slot(slot);
}
