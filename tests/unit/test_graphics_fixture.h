// Graphics pages for the drawing tests: the text-screen fixture plus helpers that read a row of
// pixels back as a picture and count what a statement stored.
#pragma once

#include "test_text_fixture.h"

#include <string>

class GraphicsPage : public TextScreen {
  protected:
    // Pixels x1..x2 of row y as text: '.' for colour 0, otherwise the colour's last hex digit.
    static std::string row(int32_t y, int32_t x1, int32_t x2) {
        std::string s;
        for (int32_t x = x1; x <= x2; x++)
            s += "0123456789ABCDEF"[pixel(x, y) & 15];
        for (char& c : s)
            if (c == '0') c = '.';
        return s;
    }
    // Pixels of the whole write page that are not zero.
    static int32_t stored_pixels() {
        int32_t n = 0;
        for (int32_t y = 0; y < page()->height; y++)
            for (int32_t x = 0; x < page()->width; x++)
                n += pixel(x, y) != 0;
        return n;
    }
};
