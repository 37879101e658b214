// COLOR: foreground and background of the write page, by its mode.
//
// Text and the high-colour modes keep both colours in the record; the old CGA and EGA modes
// express the background by rewriting palette entries instead (entry 0, or entry 4 of mode 10,
// whose entries are attribute values the frame builder turns into grey levels). Values are taken
// as unsigned 32-bit numbers, so a negative one fails every upper bound; every given value is
// checked before anything changes.
#include "runtime/screen/image.h"

#include "runtime/core/errors.h"

namespace {

struct color_limits {
    uint32_t foreground;
    uint32_t background;
};

// Largest foreground and background a mode accepts.
color_limits limits_of(int32_t mode) {
    switch (mode) {
    case 0:
        return {31, 15};
    case 1:
        return {15, 0xFFFFFFFFu};
    case 2:
        return {1, 15};
    case 7:
    case 8:
    case 12:
        return {15, 15};
    case 9:
        return {15, 63};
    case 10:
        return {3, 8};
    case 11:
        return {1, 1};
    case 13:
    case 256:
        return {255, 255};
    default:
        return {0xFFFFFFFFu, 0xFFFFFFFFu};
    }
}

} // namespace

void color_statement(uint32_t foreground, uint32_t background, uint32_t border, uint32_t passed) {
    (void)border;
    if (pending_error.load() || passed == 0) return;
    img_rec* rec = write_image();
    const int32_t mode = rec->compatible_mode;
    const color_limits limits = limits_of(mode);
    const bool has_fg = passed & color_passed_foreground;
    const bool has_bg = passed & color_passed_background;
    if (((passed & color_passed_border) && mode != 0) ||
        (has_fg && foreground > limits.foreground) || (has_bg && background > limits.background)) {
        raise_error(error_illegal_function_call);
        return;
    }
    uint32_t* palette = rec->palette;
    switch (mode) {
    case 1:
        if (has_fg) palette_store(palette, 0, vga_palette[foreground]);
        if (has_bg) {
            const int32_t first = (background & 1) ? 3 : 2;
            for (int32_t i = 0; i < 3; i++)
                palette_store(palette, 1 + i, vga_palette[first + 2 * i]);
        }
        return;
    case 2:
    case 7:
    case 8:
        if (has_fg) rec->color = foreground;
        if (has_bg) palette_store(palette, 0, vga_palette[background]);
        return;
    case 9:
        if (has_fg) rec->color = foreground;
        if (has_bg) palette_store(palette, 0, ega_palette[background]);
        return;
    case 10:
        if (has_fg) rec->color = foreground;
        if (has_bg) palette_store(palette, 4, background);
        return;
    case 0:
        if (has_fg) rec->color = foreground;
        if (has_bg) rec->background_color = background & 7;
        return;
    default:
        if (has_fg) rec->color = foreground;
        if (has_bg) rec->background_color = background;
        return;
    }
}
