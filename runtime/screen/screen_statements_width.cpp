// WIDTH: the columns and rows of the screen (or of the write image).
//
// On a text page WIDTH becomes a pending request that the next SCREEN 0 builds; on a graphics
// page it picks the font that makes the requested characters fill the mode's pixels exactly, or
// falls back to a text screen of a standard shape; on a 32-bit or 256-colour image it resizes the
// image. Every path that discards or resizes screen pages does so under the screen lock and
// makes the frame builder rebuild in full. New memory is obtained before anything is discarded,
// so running out of it (error 7) leaves the image as it was. The console of a console-only
// program keeps its 80 columns: WIDTH checks its values there and changes nothing.
#include "runtime/screen/console_output.h"
#include "runtime/screen/image.h"

#include "runtime/core/errors.h"

#include <cstdlib>

int32_t second_device_width = 80;

namespace {

// Resizes a 32-bit or 256-colour image to whole characters of its font.
void width_of_image(img_rec* rec, int32_t columns, int32_t rows, uint32_t passed) {
    const int32_t cell_width = font_cell_width(rec->font);
    const int32_t cell_height = font_cell_height(rec->font);
    const int64_t new_width = (passed & width_passed_columns)
                                  ? int64_t(columns) * (cell_width > 0 ? cell_width : 1)
                                  : rec->width;
    const int64_t new_height =
        (passed & width_passed_rows) ? int64_t(rows) * cell_height : rec->height;
    if (new_width < 1 || new_height < 1 || new_width > max_image_side ||
        new_height > max_image_side) {
        raise_error(error_illegal_function_call);
        return;
    }
    if (new_width == rec->width && new_height == rec->height) return;
    // A block lent by its owner cannot be replaced.
    if (!(rec->flags & owns_data)) {
        raise_error(error_illegal_function_call);
        return;
    }
    uint8_t* data =
        allocate_image_data(int32_t(new_width), int32_t(new_height), rec->compatible_mode);
    if (!data) {
        raise_error(error_out_of_memory);
        return;
    }
    const bool on_screen = rec->flags & screen_page;
    const bool locked = on_screen && screen_lock_begin();
    if (on_screen) {
        // A write page above page 0 goes with the others; the write role moves to the shown page.
        discard_upper_pages();
        rec = write_image();
        if (!(rec->flags & owns_data) ||
            (rec->compatible_mode != 32 && rec->compatible_mode != 256)) {
            free(data);
            screen_lock_end(locked);
            raise_error(error_illegal_function_call);
            return;
        }
    }
    const uint32_t color = rec->color;
    const uint32_t background = rec->background_color;
    const int32_t font = rec->font;
    uint8_t* old_data = rec->data;
    shared_store(rec->width, new_width);
    shared_store(rec->height, new_height);
    shared_store(rec->data, data);
    free(old_data);
    reset_image_fields(write_page.slot.load());
    rec->color = color;
    rec->background_color = background;
    set_image_font(font, rec);
    if (on_screen) shadow_valid.store(0);
    screen_lock_end(locked);
}

void width_of_text_page(const img_rec* rec, int32_t columns, int32_t rows, uint32_t passed) {
    if (!(passed & width_passed_columns)) columns = rec->width;
    if (!(passed & width_passed_rows)) rows = rec->height;
    int32_t font = rows <= 42 ? 16 : rows <= 49 ? 14 : 8;
    if (columns <= 40) font++;
    const bool same_columns = !(passed & width_passed_columns) || columns == rec->width;
    const bool same_rows = !(passed & width_passed_rows) || rows == rec->height;
    if (font == rec->font && same_columns && same_rows) return;
    pending_width = {columns, rows, font};
    screen_statement(0, 0, 0, 0, 0, screen_passed_mode);
}

// The font that makes the given characters fill a graphics page exactly, or 0.
int32_t fitting_font(const img_rec* rec, int32_t columns, int32_t rows, uint32_t passed) {
    const bool has_columns = passed & width_passed_columns;
    const bool has_rows = passed & width_passed_rows;
    const int64_t w = rec->width;
    const int64_t h = rec->height;
    if (has_columns && int64_t(columns) * 8 != w) return 0;
    switch (rec->compatible_mode) {
    case 9:
    case 10: {
        if (!has_rows) return font_cell_height(rec->font) > 8 ? 14 : 8;
        int32_t font = 0;
        if (int64_t(rows) * 8 == h) font = 8;
        if (int64_t(rows) * 14 == h) font = 14;
        if (rows == 43 && h == 350) font = 8;
        return font;
    }
    case 11:
    case 12: {
        if (!has_rows) return font_cell_height(rec->font) > 8 ? 16 : 8;
        int32_t font = 0;
        if (int64_t(rows) * 8 == h) font = 8;
        if (int64_t(rows) * 16 == h) font = 16;
        return font;
    }
    default:
        return !has_rows || int64_t(rows) * 8 == h ? 8 : 0;
    }
}

void refont_graphics_page(img_rec* rec, int32_t font) {
    const bool on_screen = rec->flags & screen_page;
    const bool locked = on_screen && screen_lock_begin();
    if (on_screen) {
        discard_upper_pages();
        rec = write_image();
    }
    const uint32_t color = rec->color;
    const uint32_t background = rec->background_color;
    const float window[4] = {rec->window_x1, rec->window_y1, rec->window_x2, rec->window_y2};
    reset_image_fields(write_page.slot.load());
    rec->color = color;
    rec->background_color = background;
    if (rec->compatible_mode >= 9 && rec->compatible_mode <= 12) {
        // The WINDOW coordinates survive; their scaling is recomputed by the next WINDOW.
        rec->window_x1 = window[0];
        rec->window_y1 = window[1];
        rec->window_x2 = window[2];
        rec->window_y2 = window[3];
        rec->clipping_or_scaling = 0;
    }
    set_image_font(font, rec);
    if (on_screen) shadow_valid.store(0);
    screen_lock_end(locked);
}

void width_of_graphics_page(img_rec* rec, int32_t columns, int32_t rows, uint32_t passed) {
    if (const int32_t font = fitting_font(rec, columns, rows, passed)) {
        if (font != rec->font) refont_graphics_page(rec, font);
        return;
    }
    // No font fits: a text screen of a standard shape instead.
    const bool has_columns = passed & width_passed_columns;
    const bool has_rows = passed & width_passed_rows;
    const bool columns_ok = columns == 40 || columns == 80;
    const bool rows_ok = rows == 25 || rows == 43 || rows == 50;
    if ((has_columns && !columns_ok) || (has_rows && !rows_ok)) {
        raise_error(error_illegal_function_call);
        return;
    }
    if (has_columns && has_rows) {
        const int32_t font = (rows == 43 ? 14 : rows == 50 ? 8 : 16) + (columns == 40 ? 1 : 0);
        pending_width = {columns, rows, font};
    } else if (has_rows) {
        pending_width.rows = rows;
    } else {
        pending_width.columns = columns;
    }
    screen_statement(0, 0, 0, 0, 0, screen_passed_mode);
}

} // namespace

void width_statement(int32_t device, int32_t columns, int32_t rows, uint32_t passed) {
    if (pending_error.load()) return;
    if (device == 2) {
        if (passed == width_passed_columns && columns >= 1 && columns <= 255)
            second_device_width = columns;
        else
            raise_error(error_illegal_function_call);
        return;
    }
    if (device != 0) {
        raise_error(error_illegal_function_call);
        return;
    }
    initial_screen = false;
    if (!(passed & (width_passed_columns | width_passed_rows))) {
        raise_error(error_illegal_function_call);
        return;
    }
    img_rec* rec = write_image();
    // Values the record's 16-bit fields cannot hold are refused like values below 1.
    const int32_t highest = rec->text ? max_text_side : max_image_side;
    if (((passed & width_passed_columns) && (columns < 1 || columns > highest)) ||
        ((passed & width_passed_rows) && (rows < 1 || rows > highest))) {
        raise_error(error_illegal_function_call);
        return;
    }
    if (writing_to_console()) return;
    if (rec->compatible_mode == 32 || rec->compatible_mode == 256)
        width_of_image(rec, columns, rows, passed);
    else if (rec->text)
        width_of_text_page(rec, columns, rows, passed);
    else
        width_of_graphics_page(rec, columns, rows, passed);
}
