// Image properties by handle (see the header). A hardware image has a size and a blend flag and
// nothing else a program can ask here, so only those operations look for one.
#include "runtime/screen/image_properties.h"

#include "runtime/core/errors.h"
#include "runtime/screen/fonts.h"
#include "runtime/screen/hardware_handles.h"
#include "runtime/screen/image.h"

namespace {

// Bit 1 of passed means a handle was written; passed_source shares that bit, and passed_target is
// bit 2, for copy_palette's two optional handles.
constexpr uint32_t passed_handle = 1;
constexpr uint32_t passed_source = 1;
constexpr uint32_t passed_target = 2;
constexpr size_t palette_entries = 256;

// The record a handle names, or null (pending error, or an error raised by the resolution).
const img_rec* image_of(int32_t handle, uint32_t passed) {
    // A pending error returns null before resolution, so no further error is raised and the
    // callers fall back to their zero results.
    if (pending_error.load()) return nullptr;
    return resolve_handle(handle, passed & passed_handle);
}

bool names_hardware_image(int32_t handle, uint32_t passed) {
    return (passed & passed_handle) && live_hardware_image(handle) != 0;
}

// Width (which 0) or height (which 1) of an image or a hardware image.
int32_t side_of(int32_t handle, uint32_t passed, int which) {
    if (pending_error.load()) return 0;
    // A hardware image's handle is checked before resolve_handle, which would reject it as an
    // invalid handle because its pixels are not in an image slot.
    if (names_hardware_image(handle, passed)) {
        int32_t sides[2] = {0, 0};
        // hardware_image_size fills both sides; which picks one, so which 1 returns sides[1], the
        // height.
        hardware_image_size(handle, &sides[0], &sides[1]);
        return sides[which];
    }
    const img_rec* rec = image_of(handle, passed);
    if (!rec) return 0;
    return which == 0 ? rec->width : rec->height;
}

void set_blending(int32_t handle, uint32_t passed, bool blend) {
    if (pending_error.load()) return;
    if (names_hardware_image(handle, passed)) {
        hardware_image_set_blend(handle, blend ? 1 : 0);
        return;
    }
    img_rec* rec = resolve_handle(handle, passed & passed_handle);
    if (!rec) return;
    // Only 4-byte images keep a blend flag: BLEND stores dont_blend 0 and DONTBLEND stores 1. On
    // any other depth the flag is untouched, so DONTBLEND is a silent no-op.
    if (rec->bytes_per_pixel == 4) {
        rec->dont_blend = blend ? 0 : 1;
        return;
    }
    if (blend) raise_error(error_illegal_function_call);
}

bool font_in_use(int32_t font) {
    // Scans every slot from 2 up to img_slots_used; a font counts as used when any in-use record
    // names it, including screen pages.
    for (int32_t slot = 2; slot < img_slots_used; slot++) {
        const img_rec* rec = img_at(slot);
        if (rec->in_use && rec->font == font) return true;
    }
    return false;
}

} // namespace

int32_t width_function(int32_t handle, uint32_t passed) {
    return side_of(handle, passed, 0);
}

int32_t height_function(int32_t handle, uint32_t passed) {
    return side_of(handle, passed, 1);
}

int32_t pixel_size_function(int32_t handle, uint32_t passed) {
    const img_rec* rec = image_of(handle, passed);
    if (!rec) return 0;
    if (rec->text) return 0;
    // Checks compatible_mode rather than bytes_per_pixel, so every non-32 graphics mode reports 1.
    return rec->compatible_mode == 32 ? 4 : 1;
}

uint32_t default_colour_function(int32_t handle, uint32_t passed) {
    const img_rec* rec = image_of(handle, passed);
    return rec ? rec->color : 0;
}

uint32_t background_colour_function(int32_t handle, uint32_t passed) {
    const img_rec* rec = image_of(handle, passed);
    return rec ? rec->background_color : 0;
}

int32_t clear_colour_function(int32_t handle, uint32_t passed) {
    return transparent_color_of(handle, passed);
}

int32_t blend_function(int32_t handle, uint32_t passed) {
    const img_rec* rec = image_of(handle, passed);
    if (!rec) return 0;
    // After BLEND on a mode-32 image, dont_blend is 0 and this returns -1; after DONTBLEND it is 1
    // and this returns 0.
    return rec->compatible_mode == 32 && rec->dont_blend == 0 ? -1 : 0;
}

void blend_statement(int32_t handle, uint32_t passed) {
    set_blending(handle, passed, true);
}

void dont_blend_statement(int32_t handle, uint32_t passed) {
    set_blending(handle, passed, false);
}

uint32_t palette_colour_function(int32_t index, int32_t handle, uint32_t passed) {
    const img_rec* rec = image_of(handle, passed);
    if (!rec) return 0;
    if (!rec->palette || index < 0 || index > 255) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    // Setting the top byte makes the result opaque whatever alpha the stored entry carries.
    return palette_load(rec->palette, size_t(index)) | 0xFF000000u;
}

void copy_palette(int32_t source, int32_t target, uint32_t passed) {
    if (pending_error.load()) return;
    // Without bit 1 the source is the read page, not the write page.
    const img_rec* from = (passed & passed_source) ? resolve_handle(source, true) : read_image();
    if (!from) return;
    img_rec* to = (passed & passed_target) ? resolve_handle(target, true) : write_image();
    if (!to) return;
    if (!from->palette || !to->palette) {
        raise_error(error_illegal_function_call);
        return;
    }
    // Records that share one palette block, such as screen pages sharing page 0's, already hold
    // the same entries, so copying would change nothing.
    if (from->palette == to->palette) return;
    // Entries go through palette_load and palette_store one at a time rather than as a block copy.
    for (size_t i = 0; i < palette_entries; i++)
        palette_store(to->palette, i, palette_load(from->palette, i));
}

int32_t font_function(int32_t handle, uint32_t passed) {
    const img_rec* rec = image_of(handle, passed);
    return rec ? rec->font : 0;
}

void free_font(int32_t font) {
    if (pending_error.load()) return;
    // A number below first_loaded_font is rejected even when is_loaded_font accepts it, so
    // built-in fonts can never be released here.
    if (font < first_loaded_font || !is_loaded_font(font)) {
        raise_error(error_invalid_handle);
        return;
    }
    // Releasing a font that a record still names would leave that record pointing at a freed font
    // number.
    if (font_in_use(font)) {
        raise_error(error_illegal_function_call);
        return;
    }
    release_font_number(font);
}

int32_t print_mode_function(int32_t handle, uint32_t passed) {
    const img_rec* rec = image_of(handle, passed);
    return rec ? rec->print_mode : 0;
}
