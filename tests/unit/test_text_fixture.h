// A fresh 80x25 start-up screen for the text, CLS and fill tests, with helpers that read cells
// and pixels back and print C strings.
#pragma once

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/process/startup.h"
#include "runtime/screen/fonts.h"
#include "runtime/screen/image.h"
#include "runtime/screen/text_output.h"
#include "test_take_error.h"

#include <gtest/gtest.h>

#include <string>

inline void text_fresh_screen() {
    runtime_prepare_headless();
    if (font_highest.load() == 0) {
        fill_font_tables();
        palettes_startup();
        load_font_glyphs();
    }
    images_startup();
    screen_startup();
    control_chars_off = 0;
    pending_error.store(0);
    event_pending.store(0);
}

class TextScreen : public testing::Test {
  protected:
    int32_t mark = 0;
    void SetUp() override {
        text_fresh_screen();
        mark = temp_mark_now();
    }
    void TearDown() override {
        take_error();
        temp_release(mark, 0);
    }

    static img_rec* page() { return write_image(); }
    // 1-based row and column of the write page.
    static uint16_t cell(int row, int column) {
        const img_rec* p = page();
        return cell_load(p->data, size_t(row - 1) * p->width + size_t(column - 1));
    }
    static uint8_t char_at(int row, int column) { return uint8_t(cell(row, column)); }
    static uint8_t attr_at(int row, int column) { return uint8_t(cell(row, column) >> 8); }
    // The characters of a row with trailing blanks removed.
    static std::string row_text(int row) {
        std::string s;
        for (int c = 1; c <= page()->width; c++)
            s += char(char_at(row, c));
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    static void print(const std::string& text, int32_t newline = 0) {
        print_string(str_from_text(text.data(), int32_t(text.size())), newline);
    }
    // The sequence a PRINT statement compiles to for one string item.
    static void print_statement(const std::string& text) {
        rt_str* item = str_from_text(text.data(), int32_t(text.size()));
        print_fit_check(item);
        print_string(item, 0);
        print_string(empty_string, 1);
    }
    static void at(int row, int column) {
        shared_store(page()->cursor_y, row);
        shared_store(page()->cursor_x, column);
        shared_store(page()->wrap_pending, 0);
    }
    static int cursor_row() { return page()->cursor_y; }
    static int cursor_column() { return page()->cursor_x; }
    // Every row gets its own letter, so moved rows can be recognised.
    static void fill_rows_with_letters() {
        img_rec* p = page();
        for (int r = 1; r <= p->height; r++)
            for (int c = 1; c <= p->width; c++)
                cell_store(p->data, size_t(r - 1) * p->width + size_t(c - 1),
                           make_cell(uint8_t('A' + r - 1), 0x07));
    }
    // Makes a graphics page current: SCREEN mode.
    static void screen(int32_t mode) { screen_statement(mode, 0, 0, 0, 0, 1); }
    // A new 32-bit image made the write page.
    static img_rec* image32(int32_t width, int32_t height) {
        const int32_t handle = create_image(width, height, 32, 1);
        set_write_page(handle);
        return page();
    }
    static uint32_t pixel(int32_t x, int32_t y) {
        const img_rec* p = page();
        const size_t at = size_t(y) * p->width + size_t(x);
        return p->bytes_per_pixel == 4 ? pixel_load32(p->data, at) : pixel_load8(p->data, at);
    }
};
