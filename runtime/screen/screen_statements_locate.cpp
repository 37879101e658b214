// LOCATE: the text cursor's position, visibility and shape.
//
// A row must lie in the scrolling region or be the screen's last row. The one exception is the
// untouched start-up screen: a row below the region there widens the screen to 80x50 once,
// keeping its text and colours, as old programs that assumed a 50-row screen expect. Cursor
// visibility and shape belong to the whole screen, so on a screen page every page gets them.
// All values are checked before anything changes.
#include "runtime/screen/console_output.h"
#include "runtime/screen/image.h"

#include "runtime/core/errors.h"
#include "runtime/core/run_state.h"
#include "runtime/screen/page_change.h"

namespace {

constexpr size_t text_area_offset = 0xB8000;
constexpr size_t kept_text_bytes = 4000; // an 80x25 page

// Columns of the write page; pixel positions for a proportional font, which on a wide image
// are held to what the signed 16-bit cursor_x can take.
int32_t columns_of(const img_rec* rec) {
    if (rec->text) return rec->width;
    const int32_t cell_width = font_cell_width(rec->font);
    const int32_t columns = cell_width > 0 ? rec->width / cell_width : rec->width;
    return columns < max_text_side ? columns : max_text_side;
}

// Widens the start-up screen to 80x50, keeping its first 25 rows and its colours.
bool widen_startup_screen() {
    uint8_t kept[kept_text_bytes];
    shared_move(kept, emulated_memory + text_area_offset, sizeof kept);
    const uint32_t color = write_image()->color;
    const uint32_t background = write_image()->background_color;
    width_statement(0, 80, 50, 3);
    if (pending_error.load()) return false;
    shared_move(emulated_memory + text_area_offset, kept, sizeof kept);
    write_image()->color = color;
    write_image()->background_color = background;
    return true;
}

// Applies a change to every page of the screen, or only to the image when it is no screen page.
template <class F> void on_screen_pages(img_rec* rec, F change) {
    if (!(rec->flags & screen_page)) {
        change(rec);
        return;
    }
    for (int32_t n = 0; n < page_count; n++)
        if (img_rec* page = img_in_use(page_table[n])) change(page);
}

} // namespace

void locate_statement(int32_t row, int32_t column, int32_t cursor, int32_t start_line,
                      int32_t stop_line, uint32_t passed) {
    if (pending_error.load()) return;
    const img_rec* rec = write_image();
    int32_t rows = image_text_rows(rec);
    int32_t columns = columns_of(rec);
    if (rec->console) {
        // A stream has no rows to go back to: only the column can be reached, by spaces.
        if (((passed & locate_passed_row) && (row < 1 || row > rows)) ||
            ((passed & locate_passed_column) && (column < 1 || column > columns))) {
            raise_error(error_illegal_function_call);
            return;
        }
        if (passed & locate_passed_column) console_to_column(write_image(), column);
        return;
    }

    if (passed & locate_passed_row) {
        if (row < rec->top_row) {
            raise_error(error_illegal_function_call);
            return;
        }
        if (row > rec->bottom_row && row != rows) {
            if (!initial_screen) {
                raise_error(error_illegal_function_call);
                return;
            }
            initial_screen = false;
            const bool bad_column =
                (passed & locate_passed_column) && (column < 1 || column > columns);
            if (row > 50 || bad_column) {
                raise_error(error_illegal_function_call);
                return;
            }
            if (!widen_startup_screen()) return;
            rec = write_image();
            rows = image_text_rows(rec);
            columns = columns_of(rec);
        }
    }
    const bool bad_column = (passed & locate_passed_column) && (column < 1 || column > columns);
    const bool bad_cursor = (passed & locate_passed_cursor) && cursor != 0 && cursor != 1;
    const bool bad_start = (passed & locate_passed_start) && (start_line < 0 || start_line > 31);
    const bool bad_stop = (passed & locate_passed_stop) && (stop_line < 0 || stop_line > 31);
    if (bad_column || bad_cursor || bad_start || bad_stop) {
        raise_error(error_illegal_function_call);
        return;
    }

    img_rec* target = write_image();
    if (passed & locate_passed_row) {
        shared_store(target->cursor_y, row);
        shared_store(target->wrap_pending, 0);
    }
    if (passed & locate_passed_column) {
        shared_store(target->cursor_x, column);
        shared_store(target->wrap_pending, 0);
    }
    if (!(passed & (locate_passed_row | locate_passed_column)) && target->wrap_pending != 0)
        shared_store(target->wrap_pending, 2);
    if (passed & locate_passed_cursor) {
        const uint8_t show = cursor != 0 ? 1 : 0;
        on_screen_pages(target, [show](img_rec* page) { shared_store(page->cursor_show, show); });
    }
    if (passed & (locate_passed_start | locate_passed_stop)) {
        const uint8_t first =
            (passed & locate_passed_start) ? start_line : target->cursor_first_line;
        const uint8_t last = (passed & locate_passed_stop) ? stop_line : target->cursor_last_line;
        on_screen_pages(target, [first, last](img_rec* page) {
            shared_store(page->cursor_first_line, first);
            shared_store(page->cursor_last_line, last);
        });
    }
    shown_page_touched(target);
}
