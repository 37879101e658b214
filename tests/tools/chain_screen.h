// The screen a chaining program hands over in the CHAIN tests: coloured text on pages 0 and 1,
// page 1 active with page 0 on show, the cursors moved and palette entry 1 changed. The unit
// tests and the chain probe dress the same screen so that both check the same hand-over.
#pragma once

#include "runtime/core/rt_string.h"
#include "runtime/screen/image.h"
#include "runtime/screen/text_output.h"

#include <cstring>

inline void chain_print_text(const char* text) {
    print_string(str_from_text(text, int32_t(std::strlen(text))), 0);
}

inline void chain_dress_screen() {
    constexpr uint32_t colors = 3, row_column = 3, pages = 4 | 8, handle = 1;
    color_statement(14, 1, 0, colors);
    locate_statement(3, 5, 0, 0, 0, row_column);
    chain_print_text("Yellow on blue");
    color_statement(12, 0, 0, colors);
    locate_statement(10, 20, 0, 0, 0, row_column);
    chain_print_text("Bright red");
    screen_statement(0, 0, 1, 0, 0, pages);
    color_statement(10, 4, 0, colors);
    locate_statement(7, 2, 0, 0, 0, row_column);
    chain_print_text("Page one");
    set_palette_entry(1, 0xFF204080u, 0, handle);
}
