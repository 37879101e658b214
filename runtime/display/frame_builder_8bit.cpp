// The 8-bit graphics-page path of the frame builder: palette indices become colours.
//
// Invariants: pixel_shadow and the first entries of palette_shadow hold the page and palette the
// newest finished frame was built from. A page and palette that equal the last build publish
// nothing unless force_rebuild asks for it; the page is compared whole before any pixel is
// converted. Mode 10 pages get palette entries 0-3 recomputed at every build.
#include <cstdlib>
#include <cstring>

#include "runtime/core/runtime_clock.h"
#include "runtime/display/frame_builder_internal.h"
#include "runtime/core/run_state.h"
#include "runtime/screen/image.h"

namespace {

// Mode 10's four colours alternate with the clock: each of palette entries 4-7 names one of nine
// attribute colour pairs, and the phase picks which half of the pair entries 0-3 show.
void flip_mode10_palette(uint32_t* palette) {
    const int32_t phase = (clock_ms() & 512) != 0 ? 1 : 0;
    for (size_t k = 0; k < 4; k++) {
        const uint32_t attribute = palette_load(palette, 4 + k);
        // An entry that names no pair (a program wrote a colour there) leaves its colour alone.
        if (attribute < 9) palette_store(palette, k, mono_attribute_colors[phase][attribute]);
    }
}

// True when the 8-bit page may be skipped: nothing differs from the last build.
bool same_as_last_8bit(const uint8_t* pixels, size_t n, const uint32_t* palette, size_t m) {
    if (force_rebuild.load() != 0) return false;
    if (software_layer_position.load() == 0) return true;
    return shared_equal(pixels, shadows.pixel_shadow, n) &&
           shared_equal(palette, shadows.palette_shadow, m * 4) && shadow_valid.load() != 0;
}

} // namespace

void build_8bit_page(img_rec* page, int32_t slot) {
    const int32_t width = shared_load(page->width);
    const int32_t height = shared_load(page->height);
    const int32_t bits = shared_load(page->bits_per_pixel);
    const uint8_t* pixels = shared_load(page->data);
    uint32_t* palette = shared_load(page->palette);
    frame_pixel_width.store(width);
    frame_pixel_height.store(height);
    if (!pixels || !palette || bits < 1 || bits > 8) {
        release_slot(slot);
        return;
    }
    if (shared_load(page->compatible_mode) == 10) flip_mode10_palette(palette);
    const size_t n = size_t(width) * size_t(height);
    const size_t m = size_t(1) << bits;
    if (n == shadows.pixel_shadow_bytes) {
        if (same_as_last_8bit(pixels, n, palette, m)) {
            release_slot(slot);
            return;
        }
    } else {
        std::free(shadows.pixel_shadow);
        shadows.pixel_shadow = static_cast<uint8_t*>(frame_alloc(n));
        shadows.pixel_shadow_bytes = n;
    }
    size_slot(slot, width, height);
    shared_move(shadows.pixel_shadow, pixels, n);
    shared_move(shadows.palette_shadow, palette, m * 4);
    uint32_t* out = frame_ring[slot].pixels;
    const uint8_t* in = shadows.pixel_shadow;
    for (size_t i = 0; i < n; i++)
        out[i] = shadows.palette_shadow[in[i]];
    publish_slot(slot);
}
