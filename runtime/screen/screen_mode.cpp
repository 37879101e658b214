// SCREEN: choosing the screen mode, the active (write/read) page and the visual page.
//
// A mode change replaces every page of the screen: text pages lie in the 64 KiB text area of
// emulated memory at 0xB8000 (as many as fit, the rest allocated), the mode-13 screen at
// 0xA0000, other modes in memory of their own. All memory the new screen needs is obtained
// before the old screen is discarded, so a failed allocation leaves the old screen intact (error
// 7) and no record ever lacks its data. Page flips without a mode change take no lock: the frame
// builder shows either the old or the new display page. A program image can become the screen by
// its handle; another page of the current screen cannot (error 5), since the change discards it.
// A console-only program writes to the console, a text display of one page without graphics:
// there SCREEN 0 and page 0 are accepted and change nothing, anything else is error 5, so PRINT
// never leaves standard output for a screen no one sees.
#include "runtime/screen/console_output.h"
#include "runtime/screen/image.h"
#include "runtime/screen/key_line.h"

#include "runtime/core/errors.h"
#include "runtime/core/run_state.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t text_area_offset = 0xB8000;
constexpr size_t text_area_bytes = 65536;
constexpr size_t mode13_offset = 0xA0000;
constexpr int32_t text_pages = 8;

struct char_measure {
    int32_t columns;
    int32_t rows;
};

// The old screen in characters, from page 0.
char_measure measure_screen() {
    const img_rec* page0 = img_in_use(page_table[0]);
    if (!page0) return {0, 0};
    if (page0->text) return {page0->width, page0->height};
    int32_t w = font_cell_width(page0->font);
    int32_t h = font_cell_height(page0->font);
    return {page0->width / (w > 0 ? w : 1), page0->height / (h > 0 ? h : 1)};
}

struct text_shape {
    int32_t columns;
    int32_t rows;
    int32_t font;
};

int32_t font_for_rows(int32_t rows) {
    return rows == 43 ? 14 : rows == 50 ? 8 : 16;
}

// Columns, rows and font of a new text screen from the pending WIDTH request and the old screen.
text_shape choose_text_shape(char_measure old) {
    const pending_width_request p = pending_width;
    if (p.columns != -1 && p.rows != -1 && p.font != -1) return {p.columns, p.rows, p.font};
    if (p.columns == -1 && p.rows == -1) {
        if (old.rows == 50 && (old.columns == 80 || old.columns == 40))
            return {old.columns, 50, old.columns == 40 ? 9 : 8};
        if (old.rows == 43 && (old.columns == 80 || old.columns == 40))
            return {old.columns, 43, old.columns == 40 ? 9 : 8};
        if (old.columns == 40 && old.rows == 25) return {40, 25, 17};
        return {80, 25, 16};
    }
    text_shape s = {};
    if (p.columns == -1) {
        s.columns = old.columns == 40 ? 40 : 80;
        s.rows = p.rows;
    } else {
        s.columns = p.columns;
        s.rows = p.rows != -1 ? p.rows : old.rows == 43 ? 43 : old.rows == 50 ? 50 : 25;
    }
    s.font = font_for_rows(s.rows) + (s.columns == 40 ? 1 : 0);
    return s;
}

// Memory gathered for a new screen before the old one goes.
struct screen_memory {
    uint32_t* palettes[text_pages];
    uint8_t* data[text_pages];
    int32_t count;
};

void give_back(screen_memory& m) {
    for (int32_t i = 0; i < m.count; i++) {
        free(m.palettes[i]);
        free(m.data[i]);
    }
    m = {};
}

// Reserves palettes (unless 32-bit) and, where with_data[i], data blocks for count pages.
bool reserve(screen_memory& m, int32_t count, int32_t width, int32_t height, int32_t mode,
             const bool* with_data) {
    m = {};
    m.count = count;
    for (int32_t i = 0; i < count; i++) {
        if (mode != 32 && !(m.palettes[i] = static_cast<uint32_t*>(calloc(256, 4)))) break;
        if (with_data[i] && !(m.data[i] = allocate_image_data(width, height, mode))) break;
        if (i == count - 1) return true;
    }
    give_back(m);
    return false;
}

void discard_screen() {
    for (int32_t n = 1; n < page_count; n++)
        if (page_table[n] != 0) destroy_image(page_table[n]);
    if (img_rec* page0 = img_in_use(page_table[0])) {
        if (page0_is_program_image)
            shared_store(page0->flags, page0->flags & ~screen_page);
        else
            destroy_image(page_table[0]);
    }
    page0_is_program_image = false;
    for (int32_t n = 0; n < page_count; n++)
        page_table[n] = 0;
    page_count = 1;
}

void make_current(int32_t slot) {
    set_image_ref(display_page, slot);
    set_image_ref(write_page, slot);
    set_image_ref(read_page, slot);
}

// Makes a screen page record over reserved memory (the shape was checked beforehand).
int32_t make_page(screen_memory& m, int32_t i, uint8_t* memory, int32_t width, int32_t height,
                  int32_t mode) {
    const uint32_t owned = owns_palette | (m.data[i] ? owns_data : 0);
    const int32_t slot = init_image_record_using(memory, m.palettes[i], owned, width, height, mode);
    m.palettes[i] = nullptr;
    m.data[i] = nullptr;
    img_rec* rec = img_at(slot);
    shared_store(rec->flags, rec->flags | screen_page);
    return slot;
}

// SCREEN 0: eight text pages. Returns 0, or the error that left the old screen unchanged.
int32_t text_setup(char_measure old) {
    const text_shape shape = choose_text_shape(old);
    // The request is used up whether or not the screen can be made: a refused WIDTH must not
    // come back with the next plain SCREEN 0.
    pending_width = {-1, -1, -1};
    if (shape.columns < 1 || shape.columns > max_text_side || shape.rows < 1 ||
        shape.rows > max_text_side)
        return error_illegal_function_call;
    int32_t font = shape.font;
    size_t page_bytes = size_t(shape.columns) * size_t(shape.rows) * 2;
    if (shape.columns == 40 && shape.rows == 25) {
        font = 17;
        page_bytes = 2048;
    } else if (shape.columns == 80 && shape.rows == 25) {
        font = 16;
        page_bytes = 4096;
    }
    const size_t fit_count = text_area_bytes / page_bytes;
    const int32_t fit = fit_count < size_t(text_pages) ? int32_t(fit_count) : text_pages;
    bool with_data[text_pages] = {};
    for (int32_t n = fit; n < text_pages; n++)
        with_data[n] = true;
    screen_memory m;
    if (!reserve(m, text_pages, shape.columns, shape.rows, 0, with_data))
        return error_out_of_memory;
    if (!grow_page_table(text_pages)) {
        give_back(m);
        return error_out_of_memory;
    }
    discard_screen();
    page_count = text_pages;
    for (int32_t n = 0; n < text_pages; n++) {
        uint8_t* memory =
            n < fit ? emulated_memory + text_area_offset + size_t(n) * page_bytes : m.data[n];
        const int32_t slot = make_page(m, n, memory, shape.columns, shape.rows, 0);
        set_image_font(font, img_at(slot));
        page_table[n] = slot;
    }
    give_back(m);
    shared_fill16(emulated_memory + text_area_offset, blank_cell, text_area_bytes / 2);
    make_current(page_table[0]);
    return 0;
}

// A graphics screen of a mode 1-13. Returns 0, or 7 with the old screen unchanged.
int32_t graphics_setup(int32_t mode, char_measure old) {
    const screen_mode_info* info = mode_info(mode);
    const bool with_data[1] = {mode != 13};
    screen_memory m;
    if (!reserve(m, 1, info->screen_width, info->screen_height, mode, with_data))
        return error_out_of_memory;
    discard_screen();
    uint8_t* memory = mode == 13 ? emulated_memory + mode13_offset : m.data[0];
    const int32_t slot = make_page(m, 0, memory, info->screen_width, info->screen_height, mode);
    give_back(m);
    img_rec* page0 = img_at(slot);
    if (mode == 13) shared_fill8(memory, 0, size_t(info->screen_width) * info->screen_height);
    const bool was_80x60 = old.columns == 80 && old.rows == 60;
    const bool was_80x43 = old.columns == 80 && old.rows == 43;
    if (((mode == 11 || mode == 12) && was_80x60) || ((mode == 9 || mode == 10) && was_80x43))
        set_image_font(8, page0);
    page_table[0] = slot;
    make_current(slot);
    return 0;
}

// Replaces the screen for a mode (negative: a program image). Returns 0 or an error number.
int32_t replace_screen(int32_t mode) {
    const char_measure old = measure_screen();
    if (mode < 0) {
        const int32_t slot = -mode;
        discard_screen();
        img_rec* rec = img_at(slot);
        shared_store(rec->flags, rec->flags | screen_page);
        page_table[0] = slot;
        page0_is_program_image = true;
        make_current(slot);
        return 0;
    }
    return mode == 0 ? text_setup(old) : graphics_setup(mode, old);
}

void copy_graphics_state(const img_rec* from, img_rec* to) {
    constexpr size_t first = offsetof(img_rec, view_x1);
    constexpr size_t end = offsetof(img_rec, draw_scale) + sizeof(double);
    std::memcpy(reinterpret_cast<uint8_t*>(to) + first,
                reinterpret_cast<const uint8_t*>(from) + first, end - first);
}

void select_active_page(int32_t active) {
    const int32_t slot = ensure_page(active);
    if (slot == 0) return;
    if (slot == write_page.slot.load() && slot == read_page.slot.load()) return;
    set_image_ref(write_page, slot);
    set_image_ref(read_page, slot);
    reset_colors();
    reset_scroll_region();
    if (active == active_page_number) return;
    img_rec* target = write_image();
    const img_rec* source =
        active_page_number < page_count ? img_in_use(page_table[active_page_number]) : nullptr;
    if (source && !target->text) copy_graphics_state(source, target);
    active_page_number = active;
}

void select_visual_page(int32_t visual) {
    const int32_t slot = ensure_page(visual);
    if (slot == 0 || slot == display_page.slot.load()) return;
    set_image_ref(display_page, slot);
    reset_colors();
    reset_scroll_region();
}

} // namespace

void screen_statement(int32_t mode, int32_t color_switch, int32_t active_page, int32_t visual_page,
                      int32_t fifth, uint32_t passed) {
    (void)color_switch;
    (void)fifth;
    if (pending_error.load()) return;
    if (writing_to_console()) {
        if (((passed & screen_passed_mode) && mode != 0) ||
            ((passed & screen_passed_active) && active_page != 0) ||
            ((passed & screen_passed_visual) && visual_page != 0))
            raise_error(error_illegal_function_call);
        return;
    }
    if (initial_screen && !(passed == screen_passed_mode && mode == 0)) initial_screen = false;

    int32_t change = 0;
    const int32_t current = page_table[0];
    if (passed & screen_passed_mode) {
        if (mode < 0) {
            const int64_t slot = -int64_t(mode);
            if (slot >= img_slots_used || !img_in_use(int32_t(slot))) {
                raise_error(error_invalid_handle);
                return;
            }
            // Another page of this screen would be discarded by the very change that puts it
            // on show, leaving the screen on a released slot.
            if (slot != current && (img_at(int32_t(slot))->flags & screen_page)) {
                raise_error(error_illegal_function_call);
                return;
            }
            if (slot != current) change |= 1;
        } else {
            if (!is_screen_mode(mode)) {
                raise_error(error_illegal_function_call);
                return;
            }
            const img_rec* page0 = img_in_use(current);
            if (!page0 || page0->compatible_mode != mode || pending_width.columns != -1 ||
                pending_width.rows != -1 || pending_width.font != -1)
                change |= 1;
        }
    }
    // Both page numbers are checked before either page is made, so a refused statement leaves
    // no new page behind.
    const bool bad_active =
        (passed & screen_passed_active) && (active_page < 0 || active_page > max_page_number);
    const bool bad_visual =
        (passed & screen_passed_visual) && (visual_page < 0 || visual_page > max_page_number);
    if (bad_active || bad_visual) {
        raise_error(error_illegal_function_call);
        return;
    }
    if (passed & screen_passed_active) {
        if (!(passed & screen_passed_visual)) {
            visual_page = active_page;
            passed |= screen_passed_visual;
        }
        if (!(change & 1)) {
            const int32_t slot = ensure_page(active_page);
            if (slot == 0) return;
            if (slot != read_page.slot.load() || slot != write_page.slot.load()) change |= 2;
        }
    }
    if (passed & screen_passed_visual) {
        if (!(change & 1)) {
            const int32_t slot = ensure_page(visual_page);
            if (slot == 0) return;
            if (slot != display_page.slot.load()) change |= 2;
        }
    }
    if (change == 0) return;

    const bool locked = (change & 1) ? screen_lock_begin() : false;
    shadow_valid.store(0);
    if ((passed & screen_passed_mode) && (change & 1)) {
        if (const int32_t error = replace_screen(mode)) {
            screen_lock_end(locked);
            raise_error(error);
            return;
        }
        img_rec* rec = write_image();
        rec->draw_angle = 0;
        rec->draw_scale = 1.0;
        active_page_number = 0;
        key_line_request_redraw();
    }
    if (passed & screen_passed_active) select_active_page(active_page);
    if (passed & screen_passed_visual) select_visual_page(visual_page);
    screen_lock_end(locked);
}

void screen_startup() {
    screen_statement(0, 0, 0, 0, 0, screen_passed_mode);
    initial_screen = true;
}
