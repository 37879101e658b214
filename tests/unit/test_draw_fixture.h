// Graphics pages for the DRAW and PAINT tests: switching modes, small pictures written and read
// back as rows of hex digits, DRAW strings run from text, and variables placed in the low string
// area for DRAW's references.
#pragma once

#include "runtime/graphics/draw.h"
#include "runtime/graphics/draw_reference.h"
#include "runtime/screen/image.h"
#include "test_graphics_fixture.h"
#include "test_screen_fixture.h"

#include <cstring>
#include <string>
#include <vector>

class DrawPage : public GraphicsPage {
  protected:
    // The low-area variables a test made go back at its end: the area holds only 64 KB.
    void TearDown() override {
        for (rt_str* s : low_variables)
            str_free(s);
        low_variables.clear();
        GraphicsPage::TearDown();
    }
    static inline std::vector<rt_str*> low_variables;
    static void screen(int32_t mode) {
        screen_statement(mode, 0, 0, 0, 0, pass_mode);
        ASSERT_EQ(take_error(), 0) << "SCREEN " << mode;
    }
    static void cursor(float x, float y) {
        page()->gfx_x = x;
        page()->gfx_y = y;
    }
    static void set_pixel(int32_t x, int32_t y, uint32_t color) {
        img_rec* p = page();
        const size_t at = size_t(y) * p->width + size_t(x);
        if (p->bytes_per_pixel == 4)
            pixel_store32(p->data, at, color);
        else
            pixel_store8(p->data, at, uint8_t(color));
    }
    static void draw(const std::string& commands) {
        draw_statement(str_from_text(commands.data(), int32_t(commands.size())));
    }
    // Pixels of a rectangle as rows of row()'s form.
    static std::vector<std::string> picture(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        std::vector<std::string> rows;
        for (int32_t y = y1; y <= y2; y++)
            rows.push_back(row(y, x1, x2));
        return rows;
    }
    // Sets pixels from a picture of the same form, its top left corner at (x, y).
    static void paint_picture(int32_t x, int32_t y, const std::vector<std::string>& rows) {
        for (size_t r = 0; r < rows.size(); r++)
            for (size_t c = 0; c < rows[r].size(); c++) {
                const char ch = rows[r][c];
                const uint32_t v = ch == '.'   ? 0
                                   : ch <= '9' ? uint32_t(ch - '0')
                                               : uint32_t(ch - 'A' + 10);
                set_pixel(x + int32_t(c), y + int32_t(r), v);
            }
    }
    // A permanent string in the low area holding the given bytes; bytes_offset gives where its
    // bytes lie and descriptor the offset of its descriptor, both from the start of low_area.
    struct low_variable {
        uint32_t bytes_offset;
        uint32_t descriptor;
    };
    static low_variable low_bytes(const void* bytes, uint32_t size) {
        rt_str* s = str_new_low(size, false);
        low_variables.push_back(s);
        std::memcpy(s->data, bytes, size);
        return {uint32_t(s->data - low_area), s->low_desc_offset};
    }
    static low_variable low_text(const std::string& text) {
        return low_bytes(text.data(), uint32_t(text.size()));
    }
    // A three-byte reference of a type to an offset.
    static std::string ref(uint8_t type, uint32_t offset) {
        return std::string{char(type), char(offset & 0xFF), char((offset >> 8) & 0xFF)};
    }
    template <class T> static std::string number_ref(uint8_t type, T value) {
        return ref(type, low_bytes(&value, sizeof value).bytes_offset);
    }
    static std::string string_ref(const std::string& text) {
        return ref(ref_string, low_text(text).descriptor);
    }
};
