// DRAWBRD.BAS, statement by statement. Each statement releases its temporaries and, when an event
// is pending, runs the statement check with its BASIC line number (a retry runs it again). The
// single-precision variables of the listing are floats; INTEGER fields and LONG variables are
// int16_t and int32_t, converted as BASIC converts them (round half to even).
#include "examples/drawing_board/drawing_board.h"

#include "runtime/core/errors.h"
#include "runtime/core/lock_pool.h"
#include "runtime/core/rt_string.h"
#include "runtime/display/mouse_position.h"
#include "runtime/graphics/line_statement.h"
#include "runtime/graphics/pixels.h"
#include "runtime/input/bios_keyboard.h"
#include "runtime/input/mouse_ring.h"
#include "runtime/machine/io_ports.h"
#include "runtime/machine/machine_calls.h"
#include "runtime/machine/memory_access.h"
#include "runtime/numbers/number_text.h"
#include "runtime/process/program_end.h"
#include "runtime/screen/clear.h"
#include "runtime/screen/image.h"
#include "runtime/screen/key_line.h"
#include "runtime/screen/text_output.h"
#include "runtime/process/statement_frame.h"

#include <cmath>
#include <cstring>

namespace {

// TYPE REGTYPE: eight INTEGER words, in the order CALL INTERRUPT reads and writes them.
struct regtype {
    // The fields are in the order CALL INTERRUPT reads and writes them; the static_assert holds
    // the struct to eight 2-byte words with no padding, because the driver sees only its raw
    // bytes.
    int16_t ax, bx, cx, dx, bp, si, di, flags;
};
static_assert(sizeof(regtype) == 16);

// Shared between the main loop and the helpers: ax is set to pick the driver function before
// mouse_driver, and bx, cx and dx are read after it.
regtype regs = {};
int32_t start_ticks = 0; // START&
int32_t ticks = 0;       // TICKS&
// A last_x below zero means there is no previous point, so the next press starts a stroke with one
// pixel instead of a line.
float last_x = 0.0f;
float last_y = 0.0f;
float phase = 0.0f;
rt_str* k_var = nullptr; // K$

// CINT: to the nearest integer, halves to even (the listing's values never leave the range).
int32_t cint(float value) {
    // nearbyint uses the current rounding mode, which by default rounds halves to even: 2.5 gives
    // 2 and 3.5 gives 4.
    return int32_t(std::nearbyint(value));
}

void mouse_driver() {
    // The same buffer is both input and output, so the driver's results overwrite regs in place.
    auto* bytes = reinterpret_cast<uint8_t*>(&regs);
    call_interrupt(0x33, bytes, int32_t(sizeof regs), bytes, int32_t(sizeof regs));
}

// PEEK(&H46C) + 256& * PEEK(&H46D): the low word of the BIOS tick count.
int32_t tick_word() {
    // The low byte comes first: bytes 0x34 and 0x12 give 0x1234, that is 4660, so the result is
    // always 0 to 65535.
    return peek_function(0x46C) + 256 * peek_function(0x46D);
}

bool key_is(const char* text) {
    return str_equal(k_var, literal(text)) != 0;
}

void draw_with_left_button() {
    bool down = false;
    do
        down = (regs.bx & 1) != 0;
    while (statement_end(290));
    if (down) {
        do {
            if (last_x >= 0.0f)
                line_statement(last_x, last_y, regs.cx, regs.dx, 9, 0, 0,
                               line_first_given | line_color_given);
            else
                pset_statement(regs.cx, regs.dx, 9, pset_color_given);
        } while (statement_end(300));
        do {
            last_x = regs.cx;
            last_y = regs.dx;
        } while (statement_end(310));
    } else {
        // Releasing the button breaks the stroke, so the next press does not join it to the old
        // point.
        do
            last_x = -1.0f;
        while (statement_end(330));
    }
}

void dots_with_right_button() {
    // Reads the mouse events queued since the last pass until mouse_input reports none, plotting a
    // colour-14 dot wherever button 2 is down.
    for (;;) {
        bool more = false;
        do
            more = mouse_input() != 0;
        while (statement_end(350));
        if (!more) break;
        do
            if (mouse_button(2) != 0) pset_statement(mouse_x(), mouse_y(), 14, pset_color_given);
        while (statement_end(360));
    }
}

void cycle_colour_9() {
    // Waits for bit 8 of port 0x3DA before the palette is written.
    do
        port_wait(0x3DA, 8, 0, false);
    while (statement_end(380));
    // Steps through 0 to 63: from 63, (63 + 1) % 64 gives 0.
    do
        phase = float((cint(phase) + 1) % 64);
    while (statement_end(390));
    do
        port_out(0x3C8, 9);
    while (statement_end(400));
    // Palette index 9 was chosen at 0x3C8, so these three writes set its red, green and blue, each
    // 0 to 63; at phase 10 they are 10, 53 and 32.
    do {
        port_out(0x3C9, cint(phase));
        port_out(0x3C9, cint(63.0f - phase));
        port_out(0x3C9, 32);
    } while (statement_end(410));
}

void show_ticks() {
    do
        ticks = tick_word() - start_ticks;
    while (statement_end(420));
    do {
        locate_statement(1, 1, 0, 0, 0, 3);
        rt_str* label = literal("Ticks");
        print_fit_check(label);
        print_string(label, 0);
        print_int(ticks);
    } while (statement_end(430));
}

} // namespace

void drawing_board_main() {
    take_main_routine_lock();
    program_temp_mark = temp_mark_now();
    k_var = str_new(0, false);
    do
        screen_statement(12, 0, 0, 0, 0, 1);
    while (statement_end(140));
    // F1 is set to give C and F10 to give Q, so the same INKEY$ checks in the loop handle the
    // function keys and the letter keys.
    do
        key_define_statement(1, literal("C"));
    while (statement_end(150));
    do
        key_define_statement(10, literal("Q"));
    while (statement_end(160));
    do
        key_on_statement();
    while (statement_end(170));
    do
        regs.ax = 0;
    while (statement_end(180));
    do
        mouse_driver();
    while (statement_end(190));
    bool no_driver = false;
    do
        no_driver = regs.ax == 0;
    while (statement_end(200));
    if (no_driver) {
        do {
            rt_str* text = literal("No mouse driver");
            print_fit_check(text);
            print_string(text, 1);
        } while (statement_end(200));
        end_program();
    }
    do
        regs.ax = 1;
    while (statement_end(210));
    do
        mouse_driver();
    while (statement_end(220));
    // DEF SEG 0 makes PEEK in tick_word read from segment 0, where the tick count lives.
    do
        def_seg_statement(0, true);
    while (statement_end(230));
    do
        start_ticks = tick_word();
    while (statement_end(240));
    do {
        last_x = -1.0f;
        last_y = -1.0f;
        phase = 0.0f;
    } while (statement_end(250));
    // One pass per frame: read the mouse with function 3, draw, take queued events, cycle the
    // colour, show ticks, then read a key.
    for (bool quit = false; !quit;) {
        do
            regs.ax = 3;
        while (statement_end(270));
        do
            mouse_driver();
        while (statement_end(280));
        draw_with_left_button();
        dots_with_right_button();
        cycle_colour_9();
        show_ticks();
        do
            str_assign(k_var, read_inkey());
        while (statement_end(440));
        do
            if (key_is("C") || key_is("c")) cls_statement(0, 0, 0);
        while (statement_end(450));
        // The loop ends on Q, q or Esc (CHR$(27)).
        do
            quit = key_is("Q") || key_is("q") || str_equal(k_var, str_chr(27)) != 0;
        while (statement_end(460));
    }
    do
        regs.ax = 2;
    while (statement_end(470));
    do
        mouse_driver();
    while (statement_end(480));
    do
        key_off_statement();
    while (statement_end(490));
    end_program();
}
