// The function-key line and the KEY statements.
//
// Label position i (1 to 12) shows key slot i for F1 to F10 and slot i + 19 for F11 and F12.
// Slots have a width w and the usable width U; a slot's number and text fill its columns up to
// one before the next slot, so on an 80-column screen ten labels of 8 columns fit and F11 and F12
// find no room. Characters are printed one at a time with print_string so that every kind of
// page (text, graphics, proportional font) lays them out as PRINT would.
#include "runtime/screen/key_line.h"

#include "runtime/core/errors.h"
#include "runtime/core/event_traps.h"
#include "runtime/core/rt_string.h"
#include "runtime/input/key_events.h"
#include "runtime/screen/fill.h"
#include "runtime/screen/font_metrics.h"
#include "runtime/screen/image.h"
#include "runtime/screen/text_output.h"
#include "runtime/screen/text_output_internal.h"

#include <cstdio>

int32_t key_line_on = 0;
int32_t key_line_shown = 0;
int32_t key_line_redraw = 0;

namespace {

constexpr int32_t label_positions = 12;
constexpr int32_t soft_key_max_bytes = 15;

// The scratch strings, made on first use and kept for the life of the process.
rt_str* one_character = nullptr;
rt_str* label_text = nullptr;

int32_t slot_of_position(int32_t i) {
    return i <= 10 ? i : i + 19;
}

// Whether the soft-key slot may hold a text: F1-F10 and F11, F12.
bool soft_key_slot(int32_t n) {
    return (n >= 1 && n <= 10) || n == 30 || n == 31;
}

void print_byte(uint8_t byte) {
    if (!one_character) one_character = str_new(1, false);
    one_character->data[0] = byte;
    print_string(one_character, 0);
}

// What a control code shows as in the line: a visible character instead of its action.
uint8_t visible_in_line(uint8_t c) {
    switch (c) {
    case 7:
        return 14;
    case 8:
        return 254;
    case 9:
        return 26;
    case 10:
        return 60;
    case 11:
        return 127;
    case 12:
        return 22;
    case 13:
        return 27;
    case 28:
        return 16;
    case 29:
        return 17;
    case 30:
        return 24;
    case 31:
        return 25;
    default:
        return c;
    }
}

bool shows_as_blank_in_list(uint8_t c) {
    return (c >= 7 && c <= 13) || (c >= 28 && c <= 31);
}

struct line_layout {
    int32_t rows;
    int32_t columns;
    int32_t slot_width; // w
    int32_t usable;     // U
    int32_t gap;        // g
};

line_layout measure(const img_rec* page) {
    line_layout l{};
    const int32_t cell_w = page->text ? 1 : font_cell_width(page->font);
    const int32_t cell_h = page->text ? 1 : font_cell_height(page->font);
    l.rows = page->text ? page->height : (cell_h > 0 ? page->height / cell_h : 0);
    l.columns = page->text ? page->width : (cell_w > 0 ? page->width / cell_w : page->width);
    if (page->text || cell_w > 0) {
        l.slot_width = l.columns / 12;
        l.usable = 12 * l.slot_width;
        if (l.slot_width <= 7) {
            l.slot_width = 8;
            l.usable = (l.columns / 8) * 8;
        }
        if (l.slot_width > l.columns) l.slot_width = l.usable = l.columns;
        return l;
    }
    // A proportional font: slots in pixels, a gap of one cell height between them.
    l.gap = cell_h;
    l.slot_width = l.columns / 12;
    l.usable = 12 * l.slot_width - l.gap;
    const int32_t half = int32_t(double(cell_h) * 0.5);
    if (8 * half + l.gap > l.slot_width) {
        l.slot_width = 8 * half + l.gap;
        l.usable = (l.columns / l.slot_width) * l.slot_width - l.gap;
        if (l.slot_width > l.columns) {
            l.slot_width = l.columns;
            l.usable = l.columns - l.gap;
        }
    }
    return l;
}

void clear_last_row(img_rec* page, const line_layout& l) {
    set_cursor_x(page, 1);
    set_cursor_y(page, l.rows);
    set_wrap_pending(page, 0);
    if (page->text) {
        for (int32_t c = 0; c < page->width; ++c)
            print_byte(' ');
        set_cursor_x(page, 1);
        set_cursor_y(page, l.rows);
        set_wrap_pending(page, 0);
        return;
    }
    const int32_t cell_h = font_cell_height(page->font);
    fill_rect_pixels(0, (l.rows - 1) * cell_h, page->width - 1, l.rows * cell_h - 1,
                     page->background_color | 0xFF000000u);
}

// One step of a label: the checks made before each character. Returns false when the position
// ends before this character.
struct label_step {
    int32_t end;
    int32_t usable;
    bool last;
    bool stop;
};
bool may_print(img_rec* page, label_step& s) {
    if (page->cursor_x >= s.usable) s.stop = true;
    if (page->cursor_x > s.end) return false;
    if (page->cursor_x == s.end) s.last = true;
    return true;
}

// Draws label position i; returns true when no later position is to be drawn.
bool draw_label(img_rec* page, const line_layout& l, int32_t i) {
    label_step s{i * l.slot_width - l.gap, l.usable, false, false};
    const int32_t start = (i - 1) * l.slot_width + 1;
    if (start >= l.usable) return true;
    set_cursor_x(page, start);
    char number[8] = {};
    const bool proportional = !page->text && font_cell_width(page->font) == 0;
    snprintf(number, sizeof number, proportional ? "%d)" : "%d", i);
    for (const char* c = number; *c; ++c) {
        if (!may_print(page, s)) return s.stop;
        print_byte(uint8_t(*c));
        if (s.last) return s.stop;
    }
    uint8_t text[soft_key_max_bytes + 1] = {};
    const int32_t length = soft_key_copy(slot_of_position(i), text, soft_key_max_bytes);
    if (length == 0) return s.stop;
    const uint32_t color = page->color;
    const uint32_t background = page->background_color;
    if (page->text) {
        page->color = background != 0 ? 7 : 0;
        page->background_color = background != 0 ? 0 : 7;
    }
    ++control_chars_suspended;
    for (int32_t at = 0; page->cursor_x < s.end;) {
        const uint8_t byte = at < length && at < soft_key_max_bytes ? text[at++] : uint8_t(' ');
        if (!may_print(page, s)) break;
        const int16_t before = page->cursor_x;
        print_byte(visible_in_line(byte));
        // A cursor held at the right edge moves no further: the row is full.
        if (s.last || page->cursor_x <= before) break;
    }
    --control_chars_suspended;
    page->color = color;
    page->background_color = background;
    return s.stop;
}

bool must_draw() {
    if (key_line_redraw) {
        key_line_redraw = 0;
        return key_line_on == 1;
    }
    if (key_line_on == key_line_shown) return false;
    key_line_shown = key_line_on;
    return true;
}

} // namespace

void key_line_update() {
    if (!must_draw()) return;
    const int32_t kept_handle = write_page_handle();
    set_write_page(0);
    img_rec* page = write_image();
    if (!page || !page->data) {
        set_write_page(kept_handle);
        return;
    }
    const int16_t cursor_x = page->cursor_x;
    const int16_t cursor_y = page->cursor_y;
    const uint8_t wrap = page->wrap_pending;
    const uint32_t color = page->color;
    const uint32_t background = page->background_color;
    const line_layout l = measure(page);
    if (l.rows >= 1 && l.columns >= 1) {
        clear_last_row(page, l);
        if (key_line_on != 0)
            for (int32_t i = 1; i <= label_positions; ++i)
                if (draw_label(page, l, i)) break;
    }
    shared_store(page->cursor_x, cursor_x);
    shared_store(page->cursor_y, cursor_y);
    shared_store(page->wrap_pending, wrap);
    page->color = color;
    page->background_color = background;
    set_write_page(kept_handle);
}

void key_line_request_redraw() {
    key_line_redraw = 1;
    key_line_update();
}

void key_on_statement() {
    if (pending_error.load() != 0) return;
    key_line_on = 1;
    key_line_update();
}

void key_off_statement() {
    if (pending_error.load() != 0) return;
    key_line_on = 0;
    key_line_update();
}

void key_list_statement() {
    if (pending_error.load() != 0) return;
    if (!label_text) label_text = str_new(8, false);
    const img_rec* page = write_image();
    if (!page) return;
    const bool proportional = !page->text && font_cell_width(page->font) == 0;
    bool same_width = false;
    if (proportional) {
        const rt_str* blank = str_from_text(" ", 1);
        const rt_str* bracket = str_from_text(")", 1);
        same_width = print_width(blank, 0, 0) == print_width(bracket, 0, 0);
    }
    for (int32_t i = 1; i <= label_positions; ++i) {
        char label[8] = {};
        if (!proportional)
            snprintf(label, sizeof label, i <= 9 ? "F%d  " : "F%d ", i);
        else
            snprintf(label, sizeof label, i <= 9 && same_width ? "F%d)  " : "F%d) ", i);
        int32_t n = 0;
        while (label[n] != 0)
            ++n;
        for (int32_t k = 0; k < n; ++k)
            label_text->data[k] = uint8_t(label[k]);
        label_text->len = n;
        uint8_t text[soft_key_max_bytes + 1] = {};
        const int32_t length = soft_key_copy(slot_of_position(i), text, soft_key_max_bytes);
        print_string(label_text, length == 0 ? 1 : 0);
        if (length == 0) continue;
        for (int32_t at = 0; at < length && at < soft_key_max_bytes; ++at)
            print_byte(shows_as_blank_in_list(text[at]) ? uint8_t(' ') : text[at]);
        print_string(empty_string, 1);
        if (pending_error.load() != 0) return;
    }
}

void key_define_statement(int32_t n, const rt_str* text) {
    if (pending_error.load() != 0) return;
    const int32_t length = text && text->data ? text->len : 0;
    if (soft_key_slot(n)) {
        if (length > soft_key_max_bytes) {
            raise_error(error_illegal_function_call);
            return;
        }
        soft_key_set(n, text);
        key_line_request_redraw();
        return;
    }
    if (n < 15 || n > 29) {
        raise_error(error_illegal_function_call);
        return;
    }
    on_key_row& row = on_key_table[n];
    if (length == 0) {
        trap_store(row.user_scan_code, 0);
        return;
    }
    uint8_t flags = 0;
    for (int32_t at = 0; at + 1 < length; ++at)
        flags = uint8_t(flags | text->data[at]);
    // Flags first: the keyboard matches the scan code, then reads the flags beside it.
    trap_store(row.user_flags, flags);
    trap_store(row.user_scan_code, text->data[length - 1]);
}

void key_line_reset() {
    key_line_on = 0;
    key_line_shown = 0;
    key_line_redraw = 0;
}
