// Colour values for an image (see the header).
//
// On palette images a colour index is only ever looked up below the number of colours the image
// shows (16 on text images, color_mask + 1 otherwise, never past the 256-entry palette), so no
// value a program passes reads outside the palette.
#include "runtime/screen/colour_functions.h"

#include "runtime/core/errors.h"
#include "runtime/screen/image.h"
#include "runtime/screen/page_change.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Returns null without resolving while an error is pending, and every caller turns that into a
// result of 0. Any nonzero given counts as a written handle.
const img_rec* image_of(int32_t handle, int32_t given) {
    if (pending_error.load()) return nullptr;
    return resolve_handle(handle, given != 0);
}

// Out-of-range components saturate rather than wrap: -5 gives 0 and 300 gives 255.
uint32_t clamp_component(int32_t value) {
    return uint32_t(std::clamp(value, 0, 255));
}

// The highest index a palette image shows.
uint32_t highest_index(const img_rec* rec) {
    return rec->text ? 15u : std::min(rec->color_mask, 255u);
}

uint32_t nearest_index(const img_rec* rec, uint32_t r, uint32_t g, uint32_t b) {
    // The largest possible sum of three channel differences is 3 * 255 = 765, so starting at 1000
    // makes the first entry always the best so far.
    int32_t best_distance = 1000;
    uint32_t best = 0;
    const uint32_t last = highest_index(rec);
    // The walk stops at highest_index, so palette entries the image does not show are never
    // offered as a match.
    for (uint32_t i = 0; i <= last; i++) {
        const uint32_t entry = palette_load(rec->palette, i);
        const int32_t distance = std::abs(int32_t(r) - int32_t((entry >> 16) & 255)) +
                                 std::abs(int32_t(g) - int32_t((entry >> 8) & 255)) +
                                 std::abs(int32_t(b) - int32_t(entry & 255));
        // An exact match ends the search at once. Otherwise the strict comparison below keeps the
        // lowest index among equally close entries: two entries both 10 away leave the earlier
        // one.
        if (distance == 0) return i;
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return best;
}

// The colour's bits from the given shift on (16 red, 8 green, 0 blue, 24 alpha).
uint32_t component(uint32_t colour, int32_t handle, int32_t given, int shift) {
    const img_rec* rec = image_of(handle, given);
    if (!rec) return 0;
    // A 32-bit colour is taken apart directly with no range check, so its alpha is simply its own
    // top byte.
    if (rec->bytes_per_pixel == 4) return (colour >> shift) & 255;
    if (colour > highest_index(rec)) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    // Both sides are widened to 64 bits, so a transparent_color of -1 (no transparent colour)
    // never equals any unsigned colour.
    if (shift == 24) return int64_t(colour) == int64_t(rec->transparent_color) ? 0 : 255;
    return (palette_load(rec->palette, colour) >> shift) & 255;
}

// Only pixels whose red, green and blue equal the colour's are rewritten, with alpha 0. The
// colour's own alpha byte plays no part.
void clear_colour_32(img_rec* rec, uint32_t colour) {
    const size_t count = size_t(rec->width) * rec->height;
    const uint32_t rgb = colour & 0x00FFFFFFu;
    for (size_t i = 0; i < count; i++)
        if ((pixel_load32(rec->data, i) & 0x00FFFFFFu) == rgb) pixel_store32(rec->data, i, rgb);
    shown_page_touched(rec);
}

// Sets the alpha of the pixels whose every byte lies between low's and high's.
void set_alpha_between(img_rec* rec, uint32_t alpha, uint32_t low, uint32_t high) {
    const size_t count = size_t(rec->width) * rec->height;
    for (size_t i = 0; i < count; i++) {
        const uint32_t pixel = pixel_load32(rec->data, i);
        bool inside = true;
        // All four bytes, alpha included, are checked against the matching bytes of low and high.
        // The loop stops at the first byte outside its range.
        for (int shift = 0; shift < 32 && inside; shift += 8) {
            const uint32_t p = (pixel >> shift) & 255;
            inside = p >= ((low >> shift) & 255) && p <= ((high >> shift) & 255);
        }
        // Keeps the pixel's red, green and blue and replaces only its alpha byte.
        if (inside) pixel_store32(rec->data, i, (pixel & 0x00FFFFFFu) | alpha << 24);
    }
    shown_page_touched(rec);
}

} // namespace

uint32_t rgb_function(int32_t r, int32_t g, int32_t b, int32_t handle, int32_t given) {
    const img_rec* rec = image_of(handle, given);
    if (!rec) return 0;
    const uint32_t red = clamp_component(r), green = clamp_component(g), blue = clamp_component(b);
    // The RGB form is always fully opaque. On palette images the clamped components pick the
    // nearest shown palette entry.
    if (rec->bytes_per_pixel == 4) return 0xFF000000u | red << 16 | green << 8 | blue;
    return nearest_index(rec, red, green, blue);
}

uint32_t rgba_function(int32_t r, int32_t g, int32_t b, int32_t a, int32_t handle, int32_t given) {
    const img_rec* rec = image_of(handle, given);
    if (!rec) return 0;
    const uint32_t red = clamp_component(r), green = clamp_component(g), blue = clamp_component(b);
    const uint32_t alpha = clamp_component(a);
    if (rec->bytes_per_pixel == 4) return alpha << 24 | red << 16 | green << 8 | blue;
    // On a palette image that has a transparent colour, a fully transparent request gives that
    // index instead of the nearest match.
    if (alpha == 0 && rec->transparent_color != -1) return uint32_t(rec->transparent_color);
    return nearest_index(rec, red, green, blue);
}

uint32_t red_function(uint32_t colour, int32_t handle, int32_t given) {
    return component(colour, handle, given, 16);
}
uint32_t green_function(uint32_t colour, int32_t handle, int32_t given) {
    return component(colour, handle, given, 8);
}
uint32_t blue_function(uint32_t colour, int32_t handle, int32_t given) {
    return component(colour, handle, given, 0);
}
uint32_t alpha_function(uint32_t colour, int32_t handle, int32_t given) {
    return component(colour, handle, given, 24);
}

void clear_colour_statement(uint32_t colour, int32_t handle, uint32_t flags) {
    if (pending_error.load()) return;
    img_rec* rec = resolve_handle(handle, flags & clear_colour_handle);
    if (!rec) return;
    // NONE counts only when no colour came with it; a colour given alongside NONE is handled as a
    // colour.
    const bool none_alone = (flags & clear_colour_none) && !(flags & clear_colour_given);
    const bool has_colour = flags & clear_colour_given;
    // A text image accepts only NONE alone, which leaves it unchanged; anything else is error 5.
    if (rec->text) {
        if (!none_alone) raise_error(error_illegal_function_call);
        return;
    }
    if (rec->bytes_per_pixel == 4) {
        if (has_colour)
            clear_colour_32(rec, colour);
        else if (!none_alone)
            raise_error(error_illegal_function_call);
        return;
    }
    // On palette images the colour must be below 256 to become the transparent index. NONE alone
    // resets it to -1.
    if (has_colour && colour < 256)
        rec->transparent_color = int32_t(colour);
    else if (none_alone)
        rec->transparent_color = -1;
    else
        raise_error(error_illegal_function_call);
}

void set_alpha_statement(int32_t alpha, uint32_t colour1, uint32_t colour2, int32_t handle,
                         uint32_t flags) {
    if (pending_error.load()) return;
    img_rec* rec = resolve_handle(handle, flags & set_alpha_handle);
    if (!rec) return;
    if (rec->bytes_per_pixel != 4 || alpha < 0 || alpha > 255) {
        raise_error(error_illegal_function_call);
        return;
    }
    if (!(flags & set_alpha_colour1)) {
        // With no colour given, the range 0 to 0xFFFFFFFF contains every pixel, so all of them get
        // the alpha.
        set_alpha_between(rec, uint32_t(alpha), 0, 0xFFFFFFFFu);
        return;
    }
    // A single colour, or two equal colours, matches only the pixels equal to it in all four
    // bytes.
    if (!(flags & set_alpha_colour2) || colour2 == colour1) {
        set_alpha_between(rec, uint32_t(alpha), colour1, colour1);
        return;
    }
    // The bounds are built per channel, so the order of the two colours does not matter:
    // 0x10FF2000 and 0x20004000 give low 0x10002000 and high 0x20FF4000.
    uint32_t low = 0, high = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (colour1 >> shift) & 255, b = (colour2 >> shift) & 255;
        low |= std::min(a, b) << shift;
        high |= std::max(a, b) << shift;
    }
    set_alpha_between(rec, uint32_t(alpha), low, high);
}
