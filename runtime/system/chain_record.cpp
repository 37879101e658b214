// The fixed hand-over layout of an image record. The offsets follow the record's field order
// with 4-byte pointers and natural alignment; the last 8 bytes are reserved (written 0).
#include "runtime/system/chain_record.h"

#include "runtime/screen/image.h"
#include "runtime/core/byte_order.h"

#include <cstring>

namespace {

enum record_offset : size_t {
    at_mem_lock = 0,
    at_mem_lock_id = 8,
    at_in_use = 16,
    at_text = 17,
    at_console = 18,
    at_width = 20,
    at_height = 22,
    at_bytes_per_pixel = 24,
    at_bits_per_pixel = 25,
    at_color_mask = 28,
    at_compatible_mode = 32,
    at_color = 36,
    at_background_color = 40,
    at_draw_color = 44,
    at_font = 48,
    at_top_row = 52,
    at_bottom_row = 54,
    at_cursor_x = 56,
    at_cursor_y = 58,
    at_cursor_show = 60,
    at_cursor_first_line = 61,
    at_cursor_last_line = 62,
    at_data = 64,
    at_flags = 68,
    at_palette = 72,
    at_transparent_color = 76,
    at_dont_blend = 80,
    at_wrap_pending = 81,
    at_print_mode = 82,
    at_view_x1 = 84,
    at_view_y1 = 88,
    at_view_x2 = 92,
    at_view_y2 = 96,
    at_view_offset_x = 100,
    at_view_offset_y = 104,
    at_gfx_x = 108,
    at_gfx_y = 112,
    at_clipping_or_scaling = 116,
    at_scaling_x = 120,
    at_scaling_y = 124,
    at_scaling_offset_x = 128,
    at_scaling_offset_y = 132,
    at_window_x1 = 136,
    at_window_y1 = 140,
    at_window_x2 = 144,
    at_window_y2 = 148,
    at_draw_angle = 152,
    at_draw_scale = 160,
    at_reserved = 168,
};
static_assert(at_reserved + 8 == chain_record_bytes, "the hand-over record is 176 bytes");
static_assert(at_draw_angle % 8 == 0 && at_draw_scale % 8 == 0, "doubles sit on 8-byte offsets");

void put(uint8_t* out, size_t at, uint64_t value, size_t bytes) {
    store_le(out + at, value, bytes);
}
uint64_t get(const uint8_t* in, size_t at, size_t bytes) {
    return load_le(in + at, bytes);
}
void put_float(uint8_t* out, size_t at, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    put(out, at, bits, 4);
}
float get_float(const uint8_t* in, size_t at) {
    const uint32_t bits = uint32_t(get(in, at, 4));
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
}
void put_double(uint8_t* out, size_t at, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    put(out, at, bits, 8);
}
double get_double(const uint8_t* in, size_t at) {
    const uint64_t bits = get(in, at, 8);
    double value = 0;
    std::memcpy(&value, &bits, 8);
    return value;
}

} // namespace

void chain_record_encode(const img_rec* rec, uint8_t* out) {
    std::memset(out, 0, chain_record_bytes);
    put(out, at_in_use, rec->in_use, 1);
    put(out, at_text, rec->text, 1);
    put(out, at_console, rec->console, 1);
    put(out, at_width, rec->width, 2);
    put(out, at_height, rec->height, 2);
    put(out, at_bytes_per_pixel, rec->bytes_per_pixel, 1);
    put(out, at_bits_per_pixel, rec->bits_per_pixel, 1);
    put(out, at_color_mask, rec->color_mask, 4);
    put(out, at_compatible_mode, rec->compatible_mode, 2);
    put(out, at_color, rec->color, 4);
    put(out, at_background_color, rec->background_color, 4);
    put(out, at_draw_color, rec->draw_color, 4);
    put(out, at_font, uint32_t(rec->font), 4);
    put(out, at_top_row, uint16_t(rec->top_row), 2);
    put(out, at_bottom_row, uint16_t(rec->bottom_row), 2);
    put(out, at_cursor_x, uint16_t(rec->cursor_x), 2);
    put(out, at_cursor_y, uint16_t(rec->cursor_y), 2);
    put(out, at_cursor_show, rec->cursor_show, 1);
    put(out, at_cursor_first_line, rec->cursor_first_line, 1);
    put(out, at_cursor_last_line, rec->cursor_last_line, 1);
    put(out, at_flags, rec->flags, 4);
    put(out, at_transparent_color, uint32_t(rec->transparent_color), 4);
    put(out, at_dont_blend, rec->dont_blend, 1);
    put(out, at_wrap_pending, rec->wrap_pending, 1);
    put(out, at_print_mode, rec->print_mode, 1);
    put(out, at_view_x1, uint32_t(rec->view_x1), 4);
    put(out, at_view_y1, uint32_t(rec->view_y1), 4);
    put(out, at_view_x2, uint32_t(rec->view_x2), 4);
    put(out, at_view_y2, uint32_t(rec->view_y2), 4);
    put(out, at_view_offset_x, uint32_t(rec->view_offset_x), 4);
    put(out, at_view_offset_y, uint32_t(rec->view_offset_y), 4);
    put_float(out, at_gfx_x, rec->gfx_x);
    put_float(out, at_gfx_y, rec->gfx_y);
    put(out, at_clipping_or_scaling, rec->clipping_or_scaling, 1);
    put_float(out, at_scaling_x, rec->scaling_x);
    put_float(out, at_scaling_y, rec->scaling_y);
    put_float(out, at_scaling_offset_x, rec->scaling_offset_x);
    put_float(out, at_scaling_offset_y, rec->scaling_offset_y);
    put_float(out, at_window_x1, rec->window_x1);
    put_float(out, at_window_y1, rec->window_y1);
    put_float(out, at_window_x2, rec->window_x2);
    put_float(out, at_window_y2, rec->window_y2);
    put_double(out, at_draw_angle, rec->draw_angle);
    put_double(out, at_draw_scale, rec->draw_scale);
}

void chain_record_decode(const uint8_t* in, img_rec* rec) {
    *rec = img_rec{};
    rec->in_use = uint8_t(get(in, at_in_use, 1));
    rec->text = uint8_t(get(in, at_text, 1));
    rec->console = uint8_t(get(in, at_console, 1));
    rec->width = uint16_t(get(in, at_width, 2));
    rec->height = uint16_t(get(in, at_height, 2));
    rec->bytes_per_pixel = uint8_t(get(in, at_bytes_per_pixel, 1));
    rec->bits_per_pixel = uint8_t(get(in, at_bits_per_pixel, 1));
    rec->color_mask = uint32_t(get(in, at_color_mask, 4));
    rec->compatible_mode = uint16_t(get(in, at_compatible_mode, 2));
    rec->color = uint32_t(get(in, at_color, 4));
    rec->background_color = uint32_t(get(in, at_background_color, 4));
    rec->draw_color = uint32_t(get(in, at_draw_color, 4));
    rec->font = int32_t(uint32_t(get(in, at_font, 4)));
    rec->top_row = int16_t(uint16_t(get(in, at_top_row, 2)));
    rec->bottom_row = int16_t(uint16_t(get(in, at_bottom_row, 2)));
    rec->cursor_x = int16_t(uint16_t(get(in, at_cursor_x, 2)));
    rec->cursor_y = int16_t(uint16_t(get(in, at_cursor_y, 2)));
    rec->cursor_show = uint8_t(get(in, at_cursor_show, 1));
    rec->cursor_first_line = uint8_t(get(in, at_cursor_first_line, 1));
    rec->cursor_last_line = uint8_t(get(in, at_cursor_last_line, 1));
    rec->flags = uint32_t(get(in, at_flags, 4));
    rec->transparent_color = int32_t(uint32_t(get(in, at_transparent_color, 4)));
    rec->dont_blend = uint8_t(get(in, at_dont_blend, 1));
    rec->wrap_pending = uint8_t(get(in, at_wrap_pending, 1));
    rec->print_mode = uint8_t(get(in, at_print_mode, 1));
    rec->view_x1 = int32_t(uint32_t(get(in, at_view_x1, 4)));
    rec->view_y1 = int32_t(uint32_t(get(in, at_view_y1, 4)));
    rec->view_x2 = int32_t(uint32_t(get(in, at_view_x2, 4)));
    rec->view_y2 = int32_t(uint32_t(get(in, at_view_y2, 4)));
    rec->view_offset_x = int32_t(uint32_t(get(in, at_view_offset_x, 4)));
    rec->view_offset_y = int32_t(uint32_t(get(in, at_view_offset_y, 4)));
    rec->gfx_x = get_float(in, at_gfx_x);
    rec->gfx_y = get_float(in, at_gfx_y);
    rec->clipping_or_scaling = uint8_t(get(in, at_clipping_or_scaling, 1));
    rec->scaling_x = get_float(in, at_scaling_x);
    rec->scaling_y = get_float(in, at_scaling_y);
    rec->scaling_offset_x = get_float(in, at_scaling_offset_x);
    rec->scaling_offset_y = get_float(in, at_scaling_offset_y);
    rec->window_x1 = get_float(in, at_window_x1);
    rec->window_y1 = get_float(in, at_window_y1);
    rec->window_x2 = get_float(in, at_window_x2);
    rec->window_y2 = get_float(in, at_window_y2);
    rec->draw_angle = get_double(in, at_draw_angle);
    rec->draw_scale = get_double(in, at_draw_scale);
}
