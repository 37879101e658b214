// GFXDEMO.BAS, statement by statement. Each statement releases its temporaries and, when an event
// is pending, runs the statement check with its BASIC line number (a retry runs it again).
#include "examples/graphics_demo/graphics_demo.h"

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/graphics/circle.h"
#include "runtime/graphics/draw.h"
#include "runtime/graphics/gfx_get_put.h"
#include "runtime/graphics/line_statement.h"
#include "runtime/graphics/paint.h"
#include "runtime/graphics/view_window.h"
#include "runtime/input/bios_keyboard.h"
#include "runtime/process/program_end.h"
#include "runtime/screen/clear.h"
#include "runtime/screen/colour_functions.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_readback.h"
#include "runtime/screen/text_output.h"
#include "runtime/process/statement_frame.h"

#include <cstring>

namespace {

// GET stores the 13 by 13 pixel block from (14,144) to (26,156) here, and every PUT reads it back;
// both are given sizeof sprite (202 bytes) as the buffer's size.
int16_t sprite[101] = {};
// File-scope variables keep their values when a statement check sends control back to run a
// statement again.
float x_var = 0;
float c_var = 0;
int32_t h_var = 0;
int32_t c_long = 0;

// WHILE INKEY$ = "": WEND
void wait_for_key(int32_t line) {
    // Each pass runs INKEY$ = "" as one statement, repeating it while statement_end asks for a
    // retry, and then releases its temporaries; a pending error makes empty false, so an error
    // also ends the wait.
    for (;;) {
        bool empty = false;
        do
            empty = temp_release(program_temp_mark, str_equal(read_inkey(), literal(""))) != 0 &&
                    pending_error.load() == 0;
        while (statement_end(line));
        if (!empty) return;
        // Between polls the program thread parks when a stop is requested, instead of spinning on
        // the keyboard.
        if (stop_program.load() != 0) park_program_thread();
    }
}

// print_fit_check runs on the item before it is printed; a second argument of 0 is also what the
// quiz uses for the prompt it prints before reading input.
void print_text(const char* text) {
    rt_str* item = literal(text);
    print_fit_check(item);
    print_string(item, 0);
}

// BASIC truth values: -1 & -1 is -1, and -1 & 0 is 0, so the & in the conditions below is true
// only when both comparisons hold.
int64_t truth(bool value) {
    return value ? -1 : 0;
}

// Flag words that tell each statement which optional arguments the BASIC source gave; an argument
// whose flag is absent is passed as 0.
constexpr uint32_t locate_row_column = 3;
constexpr uint32_t screen_mode_given = 1;
constexpr uint32_t color_foreground = 1;
// The LINE box forms: 1 draws the outline (B) and 2 fills it (BF).
constexpr int32_t box_outline = 1;
constexpr int32_t box_filled = 2;
constexpr uint32_t line_colour = line_first_given | line_color_given;
constexpr uint32_t line_colour_style = line_first_given | line_color_given | line_style_given;
constexpr uint32_t circle_colour = circle_color_given;
constexpr uint32_t circle_angles = circle_color_given | circle_start_given | circle_end_given;
constexpr uint32_t circle_aspect = circle_color_given | circle_aspect_given;
constexpr uint32_t paint_fill_border = paint_fill_given | paint_border_given;
constexpr uint32_t view_fill_border = view_coordinates_given | view_fill_given | view_border_given;

} // namespace

void graphics_demo_main() {
    // The mark is taken before any statement runs, so temp_release in wait_for_key has somewhere
    // to release back to.
    program_temp_mark = temp_mark_now();

    // ---- SCREEN 12 ----
    do
        screen_statement(12, 0, 0, 0, 0, screen_mode_given);
    while (statement_end(110));
    // The 0xFF00 style takes effect only because line_colour_style sets line_style_given.
    do
        line_statement(10, 10, 210, 10, 14, 0, 0xFF00, line_colour_style);
    while (statement_end(120));
    do
        line_statement(10, 30, 210, 130, 10, box_outline, 0, line_colour);
    while (statement_end(130));
    do
        line_statement(30, 50, 80, 110, 4, box_filled, 0, line_colour);
    while (statement_end(140));
    do
        line_statement(100, 50, 190, 110, 12, box_outline, 0xCCCC, line_colour_style);
    while (statement_end(150));
    do
        circle_statement(320, 240, 90, 11, 0, 0, 0, circle_colour);
    while (statement_end(160));
    do
        circle_statement(320, 240, 60, 11, 0, 0, 0, circle_colour);
    while (statement_end(170));
    // (320,240) is the shared centre and lies inside the radius-60 ring, so the fill stops at
    // colour 11.
    do
        paint_statement(320, 240, 1, 11, 0, paint_fill_border);
    while (statement_end(180));
    // 395 - 320 = 75 places this point between the radius-60 and radius-90 rings, so the fill
    // covers only the band between them.
    do
        paint_statement(395, 240, 2, 11, 0, paint_fill_border);
    while (statement_end(190));
    do
        circle_statement(320, 240, 110, 13, 0, 0, 0.5, circle_aspect);
    while (statement_end(200));
    do
        circle_statement(120, 400, 60, 9, 0, 3.14159, 0, circle_angles);
    while (statement_end(210));
    do
        circle_statement(320, 420, 50, 12, -0.5, -2.6, 0, circle_angles);
    while (statement_end(220));
    do
        circle_statement(320, 420, 30, 14, 5.5, 0.8, 0, circle_angles);
    while (statement_end(230));
    do
        draw_statement(literal("BM480,30 C15 S8 R10 D10 L10 U10 BM540,110 TA30 R15 TA0 A1 R10"));
    while (statement_end(240));
    // The view spans 440..630 by 300..470, with fill colour 8 and border colour 7.
    do
        view_statement(440, 300, 630, 470, 8, 7, view_fill_border);
    while (statement_end(250));
    // WINDOW maps -1..1 on both axes onto that view.
    do
        window_statement(-1, -1, 1, 1, window_coordinates_given);
    while (statement_end(260));
    // (-1,-1) to (1,1) in window units runs corner to corner across the view.
    do
        line_statement(-1, -1, 1, 1, 14, 0, 0, line_colour);
    while (statement_end(270));
    do
        circle_statement(0, 0, 0.5, 10, 0, 0, 0, circle_colour);
    while (statement_end(280));
    // All zeros with no flags given resets the view, and the next statement resets the window, so
    // LOCATE and PRINT below use the whole screen.
    do
        view_statement(0, 0, 0, 0, 0, 0, 0);
    while (statement_end(290));
    do
        window_statement(0, 0, 0, 0, 0);
    while (statement_end(300));
    do
        locate_statement(30, 2, 0, 0, 0, locate_row_column);
    while (statement_end(310));
    do
        print_text("SCREEN 12");
    while (statement_end(310));
    bool matched = false;
    do {
        // 83 is the code of "S", the first character printed at row 30, column 2.
        const int64_t condition =
            truth(screen_function(30, 2, 0, 0) == 83) & truth(screen_function(30, 2, 1, 1) == 15);
        // A pending error counts as true, so the THEN branch runs and the error surfaces in its
        // statement check.
        matched = condition != 0 || pending_error.load() != 0;
    } while (then_block_check(320));
    // C becomes 10 when the readback matched and 4 otherwise, and the filled box below shows that
    // result.
    do
        c_var = matched ? 10 : 4;
    while (statement_end(320));
    do
        line_statement(100, 464, 115, 479, uint32_t(c_var), box_filled, 0, line_colour);
    while (statement_end(330));
    wait_for_key(340);

    // ---- SCREEN 13 ----
    do
        screen_statement(13, 0, 0, 0, 0, screen_mode_given);
    while (statement_end(410));
    do
        line_statement(0, 0, 319, 199, 9, box_outline, 0, line_colour);
    while (statement_end(420));
    do
        line_statement(0, 100, 319, 100, 15, 0, 0, line_colour);
    while (statement_end(430));
    do
        circle_statement(160, 50, 40, 14, 0, 0, 0, circle_colour);
    while (statement_end(440));
    do
        paint_statement(160, 50, 40, 14, 0, paint_fill_border);
    while (statement_end(450));
    do
        circle_statement(20, 150, 6, 12, 0, 0, 0, circle_colour);
    while (statement_end(460));
    do
        paint_statement(20, 150, 12, 12, 0, paint_fill_border);
    while (statement_end(470));
    do
        line_statement(14, 144, 26, 156, 10, box_outline, 0, line_colour);
    while (statement_end(480));
    // GET captures the red ball together with its green box before the source area is erased.
    do
        gfx_get(14, 144, 26, 156, reinterpret_cast<uint8_t*>(sprite), sizeof sprite, 0, 0);
    while (statement_end(490));
    do
        line_statement(14, 144, 26, 156, 0, box_filled, 0, line_colour);
    while (statement_end(500));
    // X takes the values 40, 60, ..., 240, which is 11 positions.
    for (x_var = 40; x_var <= 240; x_var += 20) {
        // XOR PUT twice at the same spot: the first draws the sprite and the second restores the
        // background.
        do
            gfx_put(x_var, 94, reinterpret_cast<const uint8_t*>(sprite), sizeof sprite, put_xor, 0,
                    0);
        while (statement_end(520));
        do
            gfx_put(x_var, 94, reinterpret_cast<const uint8_t*>(sprite), sizeof sprite, put_xor, 0,
                    0);
        while (statement_end(530));
    }
    // A single XOR PUT at 260 leaves the sprite on screen.
    do
        gfx_put(260, 94, reinterpret_cast<const uint8_t*>(sprite), sizeof sprite, put_xor, 0, 0);
    while (statement_end(550));
    do
        locate_statement(23, 2, 0, 0, 0, locate_row_column);
    while (statement_end(560));
    do
        print_text("SCREEN 13");
    while (statement_end(560));
    do {
        const int64_t condition =
            truth(screen_function(23, 2, 0, 0) == 83) & truth(screen_function(23, 2, 1, 1) == 15);
        matched = condition != 0 || pending_error.load() != 0;
    } while (then_block_check(570));
    do
        c_var = matched ? 10 : 4;
    while (statement_end(570));
    do
        line_statement(300, 176, 310, 186, uint32_t(c_var), box_filled, 0, line_colour);
    while (statement_end(580));
    wait_for_key(590);

    // ---- a 32-bit screen ----
    do
        h_var = create_image(640, 480, 32, 1);
    while (statement_end(610));
    do
        screen_statement(h_var, 0, 0, 0, 0, screen_mode_given);
    while (statement_end(620));
    do
        cls_statement(0, 0, 0);
    while (statement_end(630));
    do
        line_statement(20, 20, 220, 120, rgb_function(0, 0, 255, 0, 0), box_filled, 0, line_colour);
    while (statement_end(640));
    // Alpha 128 on the red box, which overlaps the blue one over 120..220 by 70..120.
    do
        line_statement(120, 70, 320, 170, rgba_function(255, 0, 0, 128, 0, 0), box_filled, 0,
                       line_colour);
    while (statement_end(650));
    do
        line_statement(20, 200, 320, 200, rgb_function(255, 255, 0, 0, 0), 0, 0xF0F0,
                       line_colour_style);
    while (statement_end(660));
    do
        circle_statement(480, 120, 80, rgb_function(0, 255, 0, 0, 0), 0, 0, 0, circle_colour);
    while (statement_end(670));
    do
        paint_statement(480, 120, rgb_function(0, 128, 0, 0, 0), rgb_function(0, 255, 0, 0, 0), 0,
                        paint_fill_border);
    while (statement_end(680));
    // 4294967295 is 0xFFFFFFFF, a full 32-bit colour written in DRAW's C command.
    do
        draw_statement(literal("BM400,300 C4294967295 S8 R10 D10 L10 U10"));
    while (statement_end(690));
    do
        color_statement(rgb_function(255, 255, 0, 0, 0), 0, 0, color_foreground);
    while (statement_end(700));
    do
        locate_statement(20, 2, 0, 0, 0, locate_row_column);
    while (statement_end(710));
    do
        print_text("32-BIT");
    while (statement_end(710));
    do {
        // Masking with 0xFFFFFF drops the top byte, so only the red, green and blue bytes are
        // compared with yellow; 51 is the code of "3" from "32-BIT".
        const int64_t condition =
            truth(screen_function(20, 2, 0, 0) == 51) &
            truth((int64_t(screen_function(20, 2, 1, 1)) & 0xFFFFFF) == 0xFFFF00);
        matched = condition != 0 || pending_error.load() != 0;
    } while (then_block_check(720));
    do
        c_long = int32_t(matched ? rgb_function(0, 255, 0, 0, 0) : rgb_function(255, 0, 0, 0, 0));
    while (statement_end(720));
    do
        line_statement(100, 304, 115, 319, uint32_t(c_long), box_filled, 0, line_colour);
    while (statement_end(730));
    end_program();
}
