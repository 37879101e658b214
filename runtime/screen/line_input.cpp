// The line editor behind INPUT and LINE INPUT.
//
// The screen as it was when INPUT started stays in input_snapshot. Every erase (Backspace, or a
// refused keystroke) copies the snapshot into input_work, prints the remaining text there from
// the starting cursor with print_string, and copies the result back: wrapping and scrolling come
// out exactly as they did while typing, and a scroll that is no longer needed is undone.
//
// Invariants while the editor waits for a key:
// - input_accepted == input_line, and the line as split into fields has every field stored in
//   its variable (the last one just now, earlier ones when they were last typed);
// - the page being edited is the write page and the read page, with cursor_show 1;
// - auto_display is 1, so frames keep being built while the user types.
#include "runtime/screen/line_input.h"
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/core/runtime_clock.h"
#include "runtime/input/bios_keyboard.h"
#include "runtime/platform/console_io.h"
#include "runtime/platform/threads.h"
#include "runtime/screen/console_output.h"
#include "runtime/screen/fill.h"
#include "runtime/screen/fonts.h"
#include "runtime/screen/image.h"
#include "runtime/screen/text_output.h"

#include <cstring>

uint32_t input_types[input_target_capacity + 1] = {};
void* input_vars[input_target_capacity + 1] = {};

namespace {

constexpr int32_t max_line_bytes = 255;
constexpr uint32_t passed_handle = 1;

struct field_span {
    int32_t start;
    int32_t len;
};

// One run of the editor.
struct input_run {
    int32_t count;
    bool line_mode;
    int32_t edited;   // handle of the page being edited
    int32_t snapshot; // handle of input_snapshot
    int32_t work;     // handle of input_work
    int16_t start_x, start_y;
    uint8_t start_wrap;
    uint8_t saved_cursor_show;
    uint32_t saved_auto_display;
    int32_t saved_read_page;
    int32_t temp_mark;
    uint8_t line[max_line_bytes + 1];
    int32_t line_len;
    uint8_t accepted[max_line_bytes + 1];
    int32_t accepted_len;
    uint8_t fields[max_line_bytes + 1]; // field texts, quotes and commas taken out
    field_span spans[input_target_capacity + 2];
    rt_str* one_key; // permanent one-byte scratch for echo and redraw
    int32_t pending_spaces;
    bool cursor_drawn;
    bool started; // the page's cursor_show has been saved and set
    bool console; // the line comes from standard input: nothing is drawn
};

img_rec* record_of(int32_t handle) {
    return img_in_use(-handle);
}

void print_one(input_run& run, uint8_t c) {
    run.one_key->data[0] = c;
    print_string(run.one_key, 0);
}

// ---- Fields and validation ---------------------------------------------------------------

// Splits the line into fields; returns the number of the last field, or 0 when the text is
// refused (too many fields, or a character after a closing quote).
int32_t split_fields(input_run& run) {
    int32_t f = 1, used = 0, quote = 0;
    bool at_field_start = true;
    run.spans[1] = {0, 0};
    for (int32_t i = 0; i < run.line_len; ++i) {
        const uint8_t c = run.line[i];
        if (!run.line_mode) {
            if (c == ',' && quote != 1) {
                quote = 0;
                if (++f > run.count) return 0;
                run.spans[f] = {used, 0};
                at_field_start = true;
                continue;
            }
            if (c == '"' && at_field_start) {
                // An opening quote also ends the field's start, so "" is an empty quoted field.
                quote = 1;
                at_field_start = false;
                continue;
            }
            if (c == '"' && quote == 1) {
                quote = 2;
                continue;
            }
            if (quote == 2) return 0; // only a comma may follow a closing quote
        }
        run.fields[used++] = c;
        ++run.spans[f].len;
        at_field_start = false;
    }
    return f;
}

bool store_string(rt_str* var, const uint8_t* text, int32_t len) {
    if (!var) return true;
    if (var->fixed_length && len > var->len) return false;
    rt_str* value = str_new(uint32_t(len), true);
    if (len > 0) memcpy(value->data, text, size_t(len));
    str_assign(var, value);
    return true;
}

// Validates the last field against its target and stores it; false when the text is refused.
bool parse_and_store(input_run& run) {
    const int32_t f = split_fields(run);
    if (f == 0) return false;
    const uint8_t* text = run.fields + run.spans[f].start;
    const int32_t len = run.spans[f].len;
    if (input_types[f] & input_string_bit)
        return store_string(static_cast<rt_str*>(input_vars[f]), text, len);
    return input_number_accept(input_types[f], input_vars[f], text, len);
}

// Reprints the line from the snapshot so the screen shows exactly what typing it would show.
void redraw(input_run& run) {
    if (run.console) return;
    copy_page(run.snapshot, run.work);
    set_write_page(run.work);
    img_rec* work = record_of(run.work);
    if (!work) return;
    shared_store(work->cursor_x, run.start_x);
    shared_store(work->cursor_y, run.start_y);
    shared_store(work->wrap_pending, run.start_wrap);
    for (int32_t i = 0; i < run.line_len; ++i)
        print_one(run, run.line[i]);
    set_write_page(run.edited);
    copy_page(run.work, run.edited);
    if (img_rec* page = record_of(run.edited)) {
        shared_store(page->cursor_x, work->cursor_x);
        shared_store(page->cursor_y, work->cursor_y);
        shared_store(page->wrap_pending, work->wrap_pending);
    }
}

// Takes the last character out and redraws; false on an empty line.
bool drop_last(input_run& run) {
    if (run.line_len == 0) return false;
    --run.line_len;
    redraw(run);
    return true;
}

// Parses and validates; a refused text loses characters from its end until what is left is
// accepted (at worst the empty line, which every target accepts).
void validate(input_run& run) {
    for (;;) {
        if (pending_error.load() != 0) return;
        if (parse_and_store(run)) {
            memcpy(run.accepted, run.line, size_t(run.line_len));
            run.accepted_len = run.line_len;
            return;
        }
        if (!drop_last(run)) return;
    }
}

// ---- Graphics cursor ------------------------------------------------------------------------

void toggle_graphics_cursor(input_run& run) {
    img_rec* page = write_image();
    const int32_t font = page->font;
    const bool narrow =
        font >= first_loaded_font || page->compatible_mode == 256 || page->compatible_mode == 32;
    int32_t cell_width = font_width_entry(font);
    const int32_t height = font <= font_highest.load() ? font_height_entry(font) : 16;
    if (cell_width == 0) cell_width = 1;
    const int32_t x0 = (page->cursor_x - 1) * cell_width;
    const int32_t y0 = (page->cursor_y - 1) * height;
    const int32_t width = narrow ? 1 : cell_width;
    const uint8_t saved_dont_blend = page->dont_blend;
    page->dont_blend = 1;
    for (int32_t y = y0; y < y0 + height; ++y)
        for (int32_t x = x0; x < x0 + width; ++x)
            pset_pixel(x, y, get_pixel(x, y) ^ page->color);
    page->dont_blend = saved_dont_blend;
    run.cursor_drawn = !run.cursor_drawn;
}

void update_graphics_cursor(input_run& run) {
    const img_rec* page = write_image();
    if (page->text) return;
    const bool blinking = page->font >= first_loaded_font || page->compatible_mode == 256 ||
                          page->compatible_mode == 32;
    const bool wanted = !blinking || (clock_ms() & 0x200) == 0;
    if (wanted != run.cursor_drawn) toggle_graphics_cursor(run);
}

// ---- Start and finish -----------------------------------------------------------------------

void reset_targets(input_run& run) {
    for (int32_t k = 1; k <= run.count; ++k) {
        const uint32_t type = input_types[k];
        if (type & input_string_bit) {
            // A fixed-length variable is filled with spaces by the assignment.
            if (auto* var = static_cast<rt_str*>(input_vars[k])) str_assign(var, empty_string);
            continue;
        }
        input_number_reset(type, input_vars[k]);
    }
}

// Gives back everything the run took. Runs with no error pending (see finish_after_error).
void release_run(input_run& run) {
    if (run.one_key) str_free(run.one_key);
    run.one_key = nullptr;
    if (run.started)
        if (img_rec* page = record_of(run.edited))
            shared_store(page->cursor_show, run.saved_cursor_show);
    // Handles -1 and above are failure results of copy_image, not images.
    if (run.snapshot < -1) free_image(run.snapshot, passed_handle);
    if (run.work < -1) free_image(run.work, passed_handle);
}

void restore_display_and_read_page(input_run& run) {
    if (run.saved_auto_display == 0) {
        // Show the final line once, then automatic display is off again.
        auto_display.store(uint32_t(-1));
        while (auto_display.load() != 0 && stop_program.load() == 0)
            sleep_ms(1);
    }
    set_read_page(run.saved_read_page);
}

void finish(input_run& run, int32_t end_line) {
    if (end_line == 1 && !write_image()->console) print_string(empty_string, 1);
    release_run(run);
    restore_display_and_read_page(run);
}

// An error raised while the editor runs makes every operation a no-op, so nothing could be
// given back and no key could arrive: clean up with the error set aside, then restore it for
// the statement check.
void finish_after_error(input_run& run) {
    const int32_t error = pending_error.exchange(0);
    if (record_of(run.edited)) set_write_page(run.edited);
    release_run(run);
    restore_display_and_read_page(run);
    temp_release(run.temp_mark, 0);
    if (pending_error.load() == 0) pending_error.store(error);
    event_pending.store(1);
}

constexpr int32_t key_wait_stopped = -2;
// Longest sleep between looks at a text page; an error raised by another thread is seen then.
constexpr int32_t text_key_wait_ms = 100;
constexpr int32_t key_wait_error = -1;

// Waits for a one-character key (0-255); key_wait_stopped when the program is being stopped,
// key_wait_error when an error became pending (INKEY$ then gives nothing any more).
int32_t wait_for_key(input_run& run) {
    run.cursor_drawn = false;
    int32_t key = key_wait_error;
    for (;;) {
        update_graphics_cursor(run);
        uint8_t bytes[2] = {};
        int32_t len = 0;
        if (run.pending_spaces > 0) {
            --run.pending_spaces;
            bytes[0] = ' ';
            len = 1;
        } else {
            // A graphics page's cursor blinks by this loop, so it looks every 10 ms; on a text
            // page only a key, an error or a stop matters, and keys and stops wake the wait.
            key_queue_wait(write_image()->text ? text_key_wait_ms : 10);
            const rt_str* k = read_inkey();
            len = k->len;
            if (len > 0) memcpy(bytes, k->data, size_t(len > 2 ? 2 : len));
        }
        temp_release(run.temp_mark, 0);
        if (stop_program.load() != 0) return key_wait_stopped;
        if (pending_error.load() != 0) break;
        if (len == 1) {
            key = bytes[0];
            break;
        }
    }
    if (run.cursor_drawn) toggle_graphics_cursor(run);
    return key;
}

bool start(input_run& run, int32_t count) {
    run.count = count;
    run.saved_auto_display = auto_display.exchange(1);
    run.saved_read_page = read_page_handle();
    run.edited = write_page_handle();
    set_read_page(run.edited);
    run.snapshot = copy_image(run.edited, 0, passed_handle);
    if (run.snapshot == -1) raise_error(critical_input_snapshot);
    run.work = copy_image(run.edited, 0, passed_handle);
    if (run.work == -1) raise_error(critical_input_work);
    if (pending_error.load() != 0) return false;
    img_rec* page = write_image();
    run.start_x = page->cursor_x;
    run.start_y = page->cursor_y;
    run.start_wrap = page->wrap_pending;
    run.temp_mark = temp_mark_now();
    run.line_mode = (input_types[1] & input_string_bit) && (input_types[1] & input_line_mode_bit);
    if (run.line_mode) input_types[1] = input_line_mode_type;
    run.saved_cursor_show = page->cursor_show;
    shared_store(page->cursor_show, 1);
    run.started = true;
    run.one_key = str_new(1, false);
    reset_targets(run);
    return true;
}

// Appends one typed character to the line and validates it; a character past the line's room is
// dropped, as a key typed there would be.
void console_type(input_run& run, uint8_t key) {
    if (run.accepted_len > max_line_bytes - 1) return;
    run.accepted[run.accepted_len++] = key;
    memcpy(run.line, run.accepted, size_t(run.accepted_len));
    run.line_len = run.accepted_len;
    validate(run);
}

// INPUT on the console image: one line of standard input goes through the same editing and
// checks as keys typed on the screen, but nothing is drawn (a terminal shows the line as it is
// typed). Read from a pipe or a file, the line is written to standard output with its line end,
// so the output reads like the session at a terminal. The end of input before any byte of a
// line is error 62; a last line without its line end still counts.
void console_input(input_run& run, int32_t count) {
    run.count = count;
    run.console = true;
    run.temp_mark = temp_mark_now();
    run.line_mode = (input_types[1] & input_string_bit) && (input_types[1] & input_line_mode_bit);
    if (run.line_mode) input_types[1] = input_line_mode_type;
    reset_targets(run);
    validate(run);
    console_in_key_mode(false);
    console_out_flush();
    const bool echo = !console_in_is_terminal();
    bool read_any = false;
    for (;;) {
        uint8_t key = 0;
        const int got = console_in_byte(&key, true);
        if (got == console_in_stopping) return;
        if (got == console_in_end) {
            if (!read_any) {
                raise_error(error_input_past_end);
                return;
            }
            break;
        }
        read_any = true;
        if (key == 13) break;
        if (echo) console_out_byte(key);
        switch (key) {
        case 8:
            drop_last(run);
            validate(run);
            break;
        case 9:
            for (int32_t n = 8 - run.accepted_len % 8; n > 0; --n)
                console_type(run, ' ');
            break;
        case 7:
        case 10:
        case 11:
        case 12:
        case 28:
        case 29:
        case 30:
        case 31:
            break;
        default:
            console_type(run, key);
            break;
        }
    }
    if (echo) console_out_byte('\n');
    console_line_read(write_image());
    temp_release(run.temp_mark, 0);
}

} // namespace

void input_statement(int32_t count, int32_t end_line) {
    if (pending_error.load() != 0) return;
    if (count < 1 || count > input_target_capacity) {
        raise_error(error_illegal_function_call);
        return;
    }
    static input_run run;
    memset(static_cast<void*>(&run), 0, sizeof run);
    if (write_image()->console) {
        console_input(run, count);
        return;
    }
    if (!start(run, count)) {
        // A copy failed without a critical stop (an error raised inside copy_image): give back
        // what was taken.
        finish_after_error(run);
        return;
    }
    validate(run);
    for (;;) {
        if (pending_error.load() != 0) {
            finish_after_error(run);
            return;
        }
        const int32_t key = wait_for_key(run);
        if (key == key_wait_stopped) return;
        if (key == key_wait_error) continue; // handled at the top
        switch (key) {
        case 7:
            print_one(run, 7);
            break;
        case 8:
            drop_last(run);
            break;
        case 9:
            run.pending_spaces = 8 - run.accepted_len % 8;
            break;
        case 10:
        case 11:
        case 12:
        case 28:
        case 29:
        case 30:
        case 31:
            break;
        case 13:
            finish(run, end_line);
            return;
        default:
            if (run.accepted_len > max_line_bytes - 1) break;
            run.accepted[run.accepted_len++] = uint8_t(key);
            print_one(run, uint8_t(key));
            memcpy(run.line, run.accepted, size_t(run.accepted_len));
            run.line_len = run.accepted_len;
            break;
        }
        validate(run);
    }
}
