// print_string and the PRINT helpers: control codes, the right edge and the held wrap, TAB and
// comma zones, and the pre-check that moves an item that would not fit to a new line.
//
// Invariants kept here:
// - wrap_pending is set only when the last character of a print without a line end fills the
//   line; the cursor then stays on the last position. The next non-empty print starts a new
//   line first; an empty print with a line end just drops the hold, so a full line followed by
//   a line end ends exactly one line.
// - Cursor moves by control codes never leave the screen: the row above row 1 does not exist.
// - Every loop that prints spaces (TAB, comma) ends: each step advances the cursor, wraps to
//   column 1 or holds at the last position, and a hold ends the loop.
// - On a text image a run of ordinary characters that stays short of the last column is written
//   in one pass with the cursor moved once; only a character that reaches the last column goes
//   through the wrap rules, so both paths leave the same cells and cursor.
#include "runtime/screen/text_output.h"

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/platform/threads.h"
#include "runtime/screen/clear.h"
#include "runtime/screen/console_output.h"
#include "runtime/screen/fill.h"
#include "runtime/screen/font_metrics.h"
#include "runtime/screen/fonts.h"
#include "runtime/screen/page_change.h"
#include "runtime/screen/text_output_internal.h"

#include <cstring>

int32_t control_chars_off = 0;
int32_t control_chars_suspended = 0;
void (*bell_hook)() = nullptr;

namespace {

constexpr int32_t tab_stop_columns = 8;
constexpr int32_t tab_stop_pixels = 64;
constexpr int32_t zone_columns = 14;
constexpr int32_t zone_pixels = 112;
constexpr uint32_t bell_pause_ms = 250;

bool error_pending() {
    return pending_error.load() != 0;
}

// Prints one non-control character with the wrap rules. hold: this is the last character of a
// print without a line end, so a full line holds the cursor instead of wrapping. Returns true
// when the line was ended after the character (just_wrapped).
bool print_glyph(img_rec* img, uint32_t code, bool hold) {
    int32_t advance = 1;
    if (proportional_font(img)) {
        advance = glyph_advance(code);
        if (img->cursor_x + advance > img->width) text_newline();
    }
    put_char(code);
    const int32_t x = img->cursor_x + advance;
    set_cursor_x(img, x);
    bool full;
    int32_t held_x;
    if (img->compatible_mode != 0) {
        const int32_t c = proportional_font(img) ? 1 : text_cell_width(img);
        full = int64_t(x - 1) * c > int64_t(img->width) - c;
        held_x = img->width / c;
    } else {
        full = x > img->width;
        held_x = x - 1;
    }
    if (!full) return false;
    if (hold) {
        set_cursor_x(img, held_x);
        set_wrap_pending(img, 1);
        return false;
    }
    text_newline();
    return true;
}

// Fills pixels from the cursor's x to stop - 1 of the cursor's text line with the background,
// and moves the cursor to stop; past the right edge the rest of the line is filled and a new
// line started. Returns true when the line was ended.
bool advance_to_pixel_stop(img_rec* img, int32_t step) {
    const int32_t x = img->cursor_x - 1;
    const int32_t stop = (x / step + 1) * step;
    int32_t first = 0, end = 0;
    cursor_line_rows(img, first, end);
    if (stop < img->width) {
        if (first < end) image_fill_rect(img, x, first, stop - 1, end - 1, img->background_color);
        set_cursor_x(img, stop + 1);
        return false;
    }
    if (first < end) image_fill_rect(img, x, first, img->width - 1, end - 1, img->background_color);
    text_newline();
    return true;
}

bool print_tab(img_rec* img, bool hold) {
    if (proportional_font(img)) return advance_to_pixel_stop(img, tab_stop_pixels);
    bool wrapped = false;
    for (;;) {
        const int32_t before = img->cursor_x;
        wrapped = print_glyph(img, ' ', hold);
        if (before % tab_stop_columns == 0 || img->wrap_pending) return wrapped;
    }
}

void cursor_right(img_rec* img) {
    const int32_t columns = line_columns(img);
    if (img->cursor_y >= img->bottom_row && img->cursor_x >= columns) return;
    if (img->cursor_x + 1 > columns) {
        set_cursor_x(img, 1);
        set_cursor_y(img, img->cursor_y + 1);
    } else {
        set_cursor_x(img, img->cursor_x + 1);
    }
}

void cursor_left(img_rec* img) {
    const bool inside = img->cursor_y != img->top_row && img->cursor_y <= img->bottom_row;
    if (img->cursor_x <= 1 && !inside) return;
    if (img->cursor_x > 1) {
        set_cursor_x(img, img->cursor_x - 1);
    } else if (img->cursor_y > 1) {
        set_cursor_x(img, line_columns(img));
        set_cursor_y(img, img->cursor_y - 1);
    }
}

// Acts on a control code. Returns 0 or 1 (just_wrapped) when the code was a control code, -1
// when it is printed as a glyph.
int control_code(img_rec* img, uint32_t code, bool hold) {
    switch (code) {
    case 7:
        if (bell_hook)
            bell_hook();
        else
            sleep_ms(bell_pause_ms);
        return 0;
    case 9:
        return print_tab(img, hold) ? 1 : 0;
    case 10:
    case 13:
        text_newline();
        return 0;
    case 11:
        set_cursor_x(img, 1);
        set_cursor_y(img, img->top_row);
        return 0;
    case 12:
        cls_statement(0, 0, 0);
        return 0;
    case 28:
        cursor_right(img);
        return 0;
    case 29:
        cursor_left(img);
        return 0;
    case 30:
        if (img->top_row < img->cursor_y && img->cursor_y <= img->bottom_row)
            set_cursor_y(img, img->cursor_y - 1);
        return 0;
    case 31:
        if (img->top_row <= img->cursor_y && img->cursor_y < img->bottom_row)
            set_cursor_y(img, img->cursor_y + 1);
        return 0;
    default:
        return -1;
    }
}

bool is_control_code(uint32_t code) {
    return code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31);
}

// Writes the ordinary characters at the start of bytes[0, length) straight into the cells of a
// text image, stopping before the line's last column (where the wrap rules apply) and at the
// first control code. Returns the number written; the cursor is moved past them.
int32_t put_text_run(img_rec* img, const uint8_t* bytes, int32_t length, bool controls) {
    const int32_t x = img->cursor_x;
    const int32_t y = img->cursor_y;
    if (x < 1 || y < 1 || y > img->height) return 0;
    const int32_t room = img->width - x; // columns before the last one
    const int32_t limit = length < room ? length : room;
    int32_t n = 0;
    while (n < limit && !(controls && is_control_code(bytes[n])))
        n++;
    if (n == 0) return 0;
    const uint8_t attribute = text_attribute(img->color, img->background_color);
    const size_t first = size_t(y - 1) * img->width + size_t(x - 1);
    for (int32_t i = 0; i < n; i++)
        cell_store(img->data, first + size_t(i), make_cell(bytes[i], attribute));
    set_cursor_x(img, x + n);
    return n;
}

uint32_t read_code(const uint8_t* bytes, bool wide) {
    if (!wide) return bytes[0];
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

} // namespace

void control_chars_statement(int32_t value) {
    control_chars_off = value == 2 ? 1 : 0;
}

void print_string(rt_str* s, int32_t newline) {
    if (error_pending()) return;
    img_rec* img = write_image();
    if (!img || !img->data) return;
    const uint8_t* bytes = s ? s->data : nullptr;
    const int32_t length = s && s->data ? s->len : 0;
    if (img->console) {
        console_print(img, bytes, length, newline, !control_chars_off && !control_chars_suspended);
        return;
    }
    if (img->wrap_pending) {
        if (length > 0) {
            set_wrap_pending(img, 0);
            text_newline();
        } else if (newline) {
            set_wrap_pending(img, 0);
        }
    }
    const int32_t font = img->font;
    const bool wide = (font_flags_entry(font) & font_flag_wide_codes) != 0;
    const int32_t unit = wide ? 4 : 1;
    const bool controls = !control_chars_off && !control_chars_suspended;
    bool just_wrapped = false;
    for (int32_t at = 0; at + unit <= length; at += unit) {
        if (img->text && !wide) {
            // Ordinary characters that cannot reach the last column go in as one run.
            const int32_t run = put_text_run(img, bytes + at, length - at, controls);
            if (run > 0) {
                just_wrapped = false;
                at += run - unit;
                continue;
            }
        }
        const uint32_t code = read_code(bytes + at, wide);
        const bool hold = !newline && at + 2 * unit > length;
        just_wrapped = false;
        if (controls) {
            const int done = control_code(img, code, hold);
            if (error_pending()) return;
            if (done >= 0) {
                just_wrapped = done == 1;
                continue;
            }
        }
        just_wrapped = print_glyph(img, code, hold);
    }
    if (newline && !just_wrapped) text_newline();
    shown_page_touched(img);
}

void print_fit_check(const rt_str* s) {
    if (error_pending()) return;
    img_rec* img = write_image();
    if (!img || !img->data || !s) return;
    if (img->wrap_pending || img->cursor_x == 1) return;
    if (img->text) {
        if (int64_t(img->cursor_x) + s->len - 1 > img->width) text_newline();
        return;
    }
    const int32_t w = text_cell_width(img);
    const int32_t c = w > 0 ? w : 1;
    const int64_t needed = int64_t(img->cursor_x - 1) * c + print_width(s, 0, 0);
    if (error_pending()) return;
    if (needed > img->width) text_newline();
}

void print_next_zone() {
    if (error_pending()) return;
    img_rec* img = write_image();
    if (!img || !img->data) return;
    if (img->wrap_pending) {
        text_newline();
        set_wrap_pending(img, 0);
        return;
    }
    if (proportional_font(img)) {
        advance_to_pixel_stop(img, zone_pixels);
        return;
    }
    const int32_t columns = line_columns(img);
    for (;;) {
        print_string(space_string, 0);
        if (error_pending()) return;
        const int32_t x = img->cursor_x;
        if (x == 1 || x >= columns) return;
        if ((x - 1) % zone_columns == 0 && x <= columns - (zone_columns - 1)) return;
    }
}

namespace {

void print_spaces(int32_t count) {
    if (count <= 0) return;
    rt_str* spaces = str_new(uint32_t(count), true);
    if (!spaces || pending_error.load() != 0) return;
    memset(spaces->data, ' ', size_t(count));
    print_string(spaces, 0);
}

} // namespace

void print_spc(int32_t count) {
    if (error_pending()) return;
    const img_rec* img = write_image();
    if (!img || !img->data) return;
    const int32_t width = line_columns(img);
    print_spaces(count < 0 || width < 1 ? 0 : count % width);
}

void print_tab_to(int32_t column) {
    if (error_pending()) return;
    img_rec* img = write_image();
    if (!img || !img->data) return;
    const int32_t width = line_columns(img);
    if (width < 1) return;
    int32_t n = column < 1 ? 1 : column;
    if (n > width) n = (n - 1) % width + 1;
    if (img->wrap_pending) {
        // The line is full: the next character starts the next line.
        set_wrap_pending(img, 0);
        text_newline();
    }
    if (img->cursor_x > n) text_newline();
    print_spaces(n - img->cursor_x);
}
