// Font cell sizes and printed widths (see font_metrics.h).
//
// A proportional (loaded) font is measured by adding up the advance its engine reports for each
// character; that is the width printing the text from the left edge would cover, since printing
// fills every character's full advance.
#include "runtime/screen/font_metrics.h"

#include <climits>

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/screen/cp437.h"
#include "runtime/screen/font_engine.h"
#include "runtime/screen/fonts.h"
#include "runtime/screen/image.h"

namespace {

constexpr uint32_t font_given = 1;
constexpr uint32_t handle_given = 1;

bool font_in_tables(int32_t font) {
    return font >= 0 && font <= font_highest.load();
}

// The font a sizing question is about, or -1 after error 258.
int32_t measured_font(int32_t font, uint32_t passed) {
    if (!(passed & font_given)) return write_image()->font;
    if (font == 8 || font == 14 || font == 16 || is_loaded_font(font)) return font;
    raise_error(error_invalid_handle);
    return -1;
}

// Advance of one character in a loaded proportional font; 0 when it does not render.
int32_t loaded_font_advance(int32_t font, uint32_t code) {
    if (!is_loaded_font(font)) return 0;
    const uint32_t code_point =
        (font_flags_entry(font) & font_flag_wide_codes) ? code : unicode_of_code(code);
    const int32_t advance = font_engine_advance(font_handle_entry(font), code_point);
    return advance > 0 ? advance : 0;
}

int32_t saturate(int64_t pixels) {
    return pixels > INT32_MAX ? INT32_MAX : int32_t(pixels);
}

} // namespace

int32_t font_width_of(int32_t font, uint32_t passed) {
    if (pending_error.load() != 0) return 0;
    const int32_t f = measured_font(font, passed);
    return font_in_tables(f) ? font_width_entry(f) : 0;
}

int32_t font_height_of(int32_t font, uint32_t passed) {
    if (pending_error.load() != 0) return 0;
    const int32_t f = measured_font(font, passed);
    return font_in_tables(f) ? font_height_entry(f) : 0;
}

int32_t glyph_advance(uint32_t code) {
    if (pending_error.load() != 0) return 0;
    const int32_t font = write_image()->font;
    if (!font_in_tables(font)) return 0;
    if (const int32_t width = font_width_entry(font)) return width;
    return loaded_font_advance(font, code);
}

int32_t print_width(const rt_str* text, int32_t handle, uint32_t passed) {
    if (pending_error.load() != 0) return 0;
    const img_rec* rec = resolve_handle(handle, (passed & handle_given) != 0);
    if (!rec) return 0;
    const int32_t length = text ? text->len : 0;
    if (length <= 0) return 0;
    if (rec->text) return length;
    const int32_t font = rec->font;
    if (!font_in_tables(font)) return 0;
    // The table rather than font_width_of: the doubled fonts 9, 15 and 17 are legal on
    // graphics images and measure 16 pixels a character there.
    if (const int32_t width = font_width_entry(font)) return saturate(int64_t(width) * length);

    int64_t pixels = 0;
    if (font_flags_entry(font) & font_flag_wide_codes) {
        // Four-byte codes, low byte first; a trailing partial code is not a character.
        for (int32_t i = 0; i + 4 <= length; i += 4) {
            const uint8_t* p = text->data + i;
            const uint32_t code =
                uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
            pixels += loaded_font_advance(font, code);
        }
    } else {
        for (int32_t i = 0; i < length; ++i)
            pixels += loaded_font_advance(font, text->data[i]);
    }
    return saturate(pixels);
}
