// Images addressed by handle: creating, copying, freeing, selecting, page copies, fonts,
// palette entries and print modes.
//
// A handle -s names the image in slot s (valid while that slot is in use); a handle of 0 or more
// is a page number and makes the page when it does not exist. Handles of hardware images
// (hardware_handles.h) are made by copying a 32-bit image to mode 33 and given up by free_image;
// their pixels live with the display layer, so nothing here reads them. Screen pages belong to
// SCREEN and WIDTH and can never be freed here. Before an image is released, the write and read
// roles it holds move to the display page, so the current images always name live images. Running
// out of memory while making an image is no error: the result is -1 and everything taken is given
// back.
#include "runtime/screen/image.h"

#include "runtime/core/errors.h"
#include "runtime/screen/fonts.h"
#include "runtime/screen/hardware_handles.h"
#include "runtime/screen/page_change.h"

#include <cstdlib>
#include <cstring>

namespace {

// The slot of a negative handle when it names an image in use, else 0.
int32_t slot_of_handle(int32_t handle) {
    const int64_t slot = -int64_t(handle);
    return img_in_use(slot > 0 && slot < img_slots_used ? int32_t(slot) : 0) ? int32_t(slot) : 0;
}

// The slot a handle names, or 0 after raising the given error (for an invalid negative handle)
// or an error of ensure_page.
int32_t resolve_slot(int32_t handle, bool given, int32_t error) {
    if (!given) return write_page.slot.load();
    if (handle >= 0) return ensure_page(handle);
    const int32_t slot = slot_of_handle(handle);
    if (slot == 0) raise_error(error);
    return slot;
}

} // namespace

img_rec* resolve_handle(int32_t handle, bool given) {
    const int32_t slot = resolve_slot(handle, given, error_invalid_handle);
    return slot ? img_at(slot) : nullptr;
}

int32_t create_image(int32_t width, int32_t height, int32_t mode, int32_t mode_given) {
    if (pending_error.load()) return 0;
    if (!mode_given) mode = write_image()->compatible_mode;
    const int32_t limit = mode == 0 ? max_text_side : max_image_side;
    if (width <= 0 || height <= 0 || width > limit || height > limit || !mode_info(mode)) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    const int32_t slot = new_image(width, height, mode);
    if (slot == 0) return -1;
    if (!mode_given) {
        const img_rec* source = write_image();
        img_rec* rec = img_at(slot);
        if (source->palette && rec->palette) shared_move(rec->palette, source->palette, 1024);
        set_font(source->font, -slot, image_passed_handle);
        rec->color = source->color;
        rec->background_color = source->background_color;
        rec->transparent_color = source->transparent_color;
        rec->dont_blend = source->dont_blend;
        rec->print_mode = source->print_mode;
    }
    return -slot;
}

int32_t copy_image(int32_t handle, int32_t mode, uint32_t passed) {
    if (pending_error.load()) return 0;
    if ((passed & image_passed_handle) && live_hardware_image(handle)) {
        raise_error(error_illegal_function_call); // its pixels are on the graphics card
        return -1;
    }
    const int32_t source_slot =
        resolve_slot(handle, passed & image_passed_handle, error_invalid_handle);
    if (source_slot == 0) return 0;
    const img_rec* source = img_at(source_slot);
    if ((passed & image_passed_mode) && mode != source->compatible_mode) {
        if (mode == hardware_image_mode && source->compatible_mode == 32)
            return hardware_image_from_pixels(source->width, source->height, source->data,
                                              source->dont_blend ? 0 : 1);
        raise_error(error_illegal_function_call);
        return -1;
    }
    const size_t bytes = image_bytes(source);
    auto* data = static_cast<uint8_t*>(malloc(bytes));
    auto* palette = source->palette ? static_cast<uint32_t*>(malloc(1024)) : nullptr;
    if (!data || (source->palette && !palette)) {
        free(data);
        free(palette);
        return -1;
    }
    shared_move(data, source->data, bytes);
    if (palette) shared_move(palette, source->palette, 1024);
    const int32_t slot = allocate_image_slot();
    if (slot == 0) {
        free(data);
        free(palette);
        return -1;
    }
    img_rec* rec = img_at(slot);
    std::memcpy(static_cast<void*>(rec), source, sizeof *rec);
    rec->mem_lock = nullptr;
    rec->mem_lock_id = 0;
    rec->in_use = 1;
    rec->data = data;
    rec->palette = palette;
    rec->flags =
        (source->flags & ~(screen_page | owns_palette)) | owns_data | (palette ? owns_palette : 0);
    return -slot;
}

void free_image(int32_t handle, uint32_t passed) {
    if (pending_error.load()) return;
    const bool given = passed & image_passed_handle;
    if (given && handle >= 0) {
        raise_error(error_illegal_function_call);
        return;
    }
    if (given && live_hardware_image(handle)) {
        hardware_image_release(handle);
        return;
    }
    const int32_t slot = resolve_slot(handle, given, error_invalid_handle);
    if (slot == 0) return;
    if (img_at(slot)->flags & screen_page) {
        raise_error(error_illegal_function_call);
        return;
    }
    if (write_page.slot.load() == slot) set_image_ref(write_page, display_page.slot.load());
    if (read_page.slot.load() == slot) set_image_ref(read_page, display_page.slot.load());
    destroy_image(slot);
}

void free_all_images() {
    for (int32_t slot = 2; slot < img_slots_used && !pending_error.load(); slot++) {
        const img_rec* rec = img_at(slot);
        if (rec->in_use && !(rec->flags & screen_page)) free_image(-slot, image_passed_handle);
    }
}

void set_write_page(int32_t handle) {
    if (pending_error.load()) return;
    if (const int32_t slot = resolve_slot(handle, true, error_invalid_handle))
        set_image_ref(write_page, slot);
}

void set_read_page(int32_t handle) {
    if (pending_error.load()) return;
    if (const int32_t slot = resolve_slot(handle, true, error_invalid_handle))
        set_image_ref(read_page, slot);
}

int32_t write_page_handle() {
    return -write_page.slot.load();
}
int32_t read_page_handle() {
    return -read_page.slot.load();
}
int32_t display_page_handle() {
    return -display_page.slot.load();
}

void copy_page(int32_t from, int32_t to) {
    if (pending_error.load()) return;
    const int32_t from_slot = resolve_slot(from, true, error_illegal_function_call);
    if (from_slot == 0) return;
    const int32_t to_slot = resolve_slot(to, true, error_illegal_function_call);
    if (to_slot == 0 || to_slot == from_slot) return;
    const img_rec* source = img_at(from_slot);
    img_rec* target = img_at(to_slot);
    const bool same_shape = source->bytes_per_pixel == target->bytes_per_pixel &&
                            source->width == target->width && source->height == target->height;
    const bool depth_fits =
        source->bytes_per_pixel != 1 || target->color_mask >= source->color_mask;
    if (!same_shape || !depth_fits) {
        raise_error(error_illegal_function_call);
        return;
    }
    shared_move(target->data, source->data, image_bytes(source));
    shown_page_touched(target);
}

void set_font(int32_t font, int32_t handle, uint32_t passed) {
    if (pending_error.load()) return;
    if (!is_builtin_font(font) && !is_loaded_font(font)) {
        raise_error(error_invalid_handle);
        return;
    }
    img_rec* rec = resolve_handle(handle, passed & image_passed_handle);
    if (!rec) return;
    if (rec->text && !(font_flags_entry(font) & font_flag_monospace)) {
        raise_error(error_illegal_function_call);
        return;
    }
    if (!(rec->text && (rec->flags & screen_page))) {
        set_image_font(font, rec);
        return;
    }
    // A text screen changes its font on every page at once; the cursors stay where they are.
    const bool locked = screen_lock_begin();
    for (int32_t n = 0; n < page_count; n++)
        if (img_rec* page = img_in_use(page_table[n])) shared_store(page->font, font);
    shadow_valid.store(0);
    screen_lock_end(locked);
}

void set_palette_entry(int32_t index, uint32_t color, int32_t handle, uint32_t passed) {
    if (pending_error.load()) return;
    img_rec* rec = resolve_handle(handle, passed & image_passed_handle);
    if (!rec) return;
    if (!rec->palette || index < 0 || index > 255) {
        raise_error(error_illegal_function_call);
        return;
    }
    palette_store(rec->palette, size_t(index), color);
}

int32_t transparent_color_of(int32_t handle, uint32_t passed) {
    if (pending_error.load()) return 0;
    const img_rec* rec = resolve_handle(handle, passed & image_passed_handle);
    if (!rec) return 0;
    if (rec->text) return -1;
    if (rec->compatible_mode == 32) return 0;
    return rec->transparent_color;
}

void set_print_mode(int32_t kind, int32_t handle, uint32_t passed) {
    if (pending_error.load()) return;
    img_rec* rec = resolve_handle(handle, passed & image_passed_handle);
    if (!rec) return;
    if (kind < 1 || kind > 3 || (rec->text && kind != 1)) {
        raise_error(error_illegal_function_call);
        return;
    }
    constexpr uint8_t print_modes[4] = {0, 3, 1, 2};
    rec->print_mode = print_modes[kind];
}

void startup_images_create() {
    // Two small true-colour images reserved by start-up. Nothing in this program draws them;
    // they hold a plain pattern: an opaque white frame around transparent black.
    constexpr int32_t sides[2] = {16, 32};
    for (int32_t side : sides) {
        const int32_t handle = create_image(side, side, 32, 1);
        if (handle >= 0) continue;
        img_rec* rec = img_at(-handle);
        for (int32_t y = 0; y < side; y++)
            for (int32_t x = 0; x < side; x++) {
                const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
                pixel_store32(rec->data, size_t(y) * side + x, edge ? 0xFFFFFFFFu : 0);
            }
    }
}
