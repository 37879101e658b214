// MENU.BAS, statement by statement.
#include "examples/chain_pair/chain_pair.h"

#include "runtime/process/program_end.h"
#include "runtime/process/statement_frame.h"
#include "runtime/screen/image.h"
#include "runtime/system/chain.h"

namespace {

// Bit masks telling SCREEN, COLOR and LOCATE which of their optional arguments are given; the
// zeros passed for the others are not used.
constexpr uint32_t passed_pages = screen_passed_active | screen_passed_visual;
constexpr uint32_t passed_colors = color_passed_foreground | color_passed_background;
constexpr uint32_t passed_row_column = locate_passed_row | locate_passed_column;

void color_at(uint32_t foreground, uint32_t background, int32_t line) {
    do
        color_statement(foreground, background, 0, passed_colors);
    while (statement_end(line));
}

// LOCATE and PRINT report the same BASIC line, because both statements sit on one line of the
// listing.
void print_at(int32_t row, int32_t column, const char* text, int32_t line) {
    do
        locate_statement(row, column, 0, 0, 0, passed_row_column);
    while (statement_end(line));
    do
        print_line(text);
    while (statement_end(line));
}

} // namespace

void menu_main() {
    program_temp_mark = temp_mark_now();
    do
        screen_statement(0, 0, 0, 0, 0, screen_passed_mode);
    while (statement_end(20));
    color_at(14, 1, 30);
    print_at(2, 10, "Drawn by MENU before the CHAIN", 40);
    color_at(12, 0, 50);
    print_at(4, 10, "Red on black", 60);
    color_at(0, 7, 70);
    print_at(5, 10, "Black on grey", 80);
    // Makes page 1 both the active and the visible page, so the prints that follow land on page 1
    // while page 0 keeps what was drawn above.
    do
        screen_statement(0, 0, 1, 1, 0, screen_passed_mode | passed_pages);
    while (statement_end(90));
    color_at(10, 4, 100);
    print_at(2, 3, "Page 1, green on red", 110);
    color_at(15, 1, 120);
    print_at(4, 3, "Going on to LEVEL2 ...", 130);
    color_at(7, 0, 140);
    do
        locate_statement(6, 1, 0, 0, 0, passed_row_column);
    while (statement_end(150));
    do
        chain_statement(literal("LEVEL2 first second"));
    while (statement_end(160));
    // This is reached only if the CHAIN statement returns.
    do
        print_line("LEVEL2 could not be started");
    while (statement_end(170));
    end_program();
}
