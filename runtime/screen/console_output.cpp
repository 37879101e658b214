// Console output: the walk of print_string over the console image, writing standard output
// instead of cells.
//
// The rules are those of a text page of the same width (see text_output.cpp): ordinary
// characters advance the column, the last column holds the cursor when the print ends there
// without a line end, TAB prints spaces up to the next multiple of 8, line feed and carriage
// return end the line. Codes that move the cursor up, down, left or home cannot be done in a
// stream and do nothing; the bell goes out as its byte, for a terminal to ring.
#include "runtime/screen/console_output.h"
#include "runtime/core/run_state.h"
#include "runtime/platform/console_io.h"
#include "runtime/screen/image.h"
#include "runtime/screen/text_output_internal.h"

int32_t console_image_handle = 0;

namespace {

constexpr int32_t console_columns = 80;
constexpr int32_t console_rows = 25;
constexpr int32_t tab_stop_columns = 8;

// Bell, TAB, line feed, home, form feed, carriage return and the four cursor moves.
constexpr uint32_t control_code_bits = 1u << 7 | 1u << 9 | 1u << 10 | 1u << 11 | 1u << 12 |
                                       1u << 13 | 1u << 28 | 1u << 29 | 1u << 30 | 1u << 31;

bool is_control_code(uint8_t code) {
    return code < 32 && (control_code_bits >> code & 1) != 0;
}

// One ordinary character with the wrap rules; true when the line was ended after it.
bool put_console_char(img_rec* img, uint8_t code, bool hold) {
    console_out_byte(code);
    const int32_t x = img->cursor_x + 1;
    if (x <= img->width) {
        set_cursor_x(img, x);
        return false;
    }
    if (hold) {
        set_cursor_x(img, img->width);
        set_wrap_pending(img, 1);
        return false;
    }
    console_newline(img);
    return true;
}

bool console_tab(img_rec* img, bool hold) {
    for (;;) {
        const int32_t before = img->cursor_x;
        const bool wrapped = put_console_char(img, ' ', hold);
        if (before % tab_stop_columns == 0 || img->wrap_pending) return wrapped;
    }
}

} // namespace

void console_startup() {
    console_image_handle = 0;
    if (!options.console_window && !options.console_only) return;
    const int32_t handle = create_image(console_columns, console_rows, 0, 0);
    if (handle >= 0) return;
    img_at(-handle)->console = 1;
    console_image_handle = handle;
    console_out_setup();
    if (options.console_only) set_write_page(handle);
}

bool writing_to_console() {
    return options.console_only && console_image_handle != 0 &&
           write_page.slot.load() == -console_image_handle;
}

void console_newline(img_rec* img) {
    console_out_byte('\n');
    set_cursor_x(img, 1);
    set_wrap_pending(img, 0);
}

void console_print(img_rec* img, const uint8_t* bytes, int32_t length, int32_t newline,
                   bool controls) {
    // Most prints: text without control codes that ends before the last column, in one copy.
    const int32_t x = img->cursor_x;
    if (!img->wrap_pending && length < img->width - x) {
        int32_t n = 0;
        if (controls)
            while (n < length && !is_control_code(bytes[n]))
                n++;
        else
            n = length;
        if (n == length) {
            console_out_write(bytes, size_t(length));
            if (newline) {
                console_newline(img);
            } else {
                set_cursor_x(img, x + length);
            }
            return;
        }
    }
    if (img->wrap_pending) {
        if (length > 0) {
            console_newline(img);
        } else if (newline) {
            set_wrap_pending(img, 0);
        }
    }
    bool just_wrapped = false;
    int32_t at = 0;
    while (at < length) {
        // Ordinary characters that cannot reach the last column go out as one write.
        const int32_t room = img->width - img->cursor_x;
        const int32_t limit = length - at < room ? length - at : room;
        int32_t run = 0;
        while (run < limit && !(controls && is_control_code(bytes[at + run])))
            run++;
        if (run > 0) {
            console_out_write(bytes + at, size_t(run));
            set_cursor_x(img, img->cursor_x + run);
            at += run;
            just_wrapped = false;
            continue;
        }
        const uint8_t code = bytes[at];
        const bool hold = !newline && at + 1 == length;
        at++;
        just_wrapped = false;
        if (!controls || !is_control_code(code)) {
            just_wrapped = put_console_char(img, code, hold);
            continue;
        }
        switch (code) {
        case 7:
            console_out_byte(7);
            break;
        case 9:
            just_wrapped = console_tab(img, hold);
            break;
        case 10:
        case 13:
            console_newline(img);
            break;
        case 12:
            console_clear(img);
            break;
        default: // home and the cursor moves
            break;
        }
    }
    if (newline && !just_wrapped) console_newline(img);
}

void console_clear(img_rec* img) {
    if (img->cursor_x > 1 || img->wrap_pending) console_newline(img);
}

void console_to_column(img_rec* img, int32_t column) {
    if (img->wrap_pending || column < img->cursor_x) console_newline(img);
    while (img->cursor_x < column) {
        console_out_byte(' ');
        set_cursor_x(img, img->cursor_x + 1);
    }
}

void console_line_read(img_rec* img) {
    set_cursor_x(img, 1);
    set_wrap_pending(img, 0);
}
