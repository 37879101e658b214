// A program that uses the machine statements in the real window, for the window test of POKE,
// WAIT and the keyboard data port.
//
// Usage: machine_window_probe [mouse]
// Without an argument: writes "POKE" into the top-left cells of the text page with DEF SEG = &HB800
// and POKE (white on blue), waits for ten display retraces with WAIT &H3DA, 8 and WAIT &H3DA, 8, 8
// as classic programs do, prints "retraces 10" and "ready", then prints every new byte of the
// keyboard data port (INP(&H60)) as two hex digits on a line of its own until the program is
// stopped. With "mouse": asks the mouse driver through CALL INTERRUPT &H33 for its reset (prints
// "reset AX BX"), shows, hides and shows the pointer, prints "ready", then runs a machine-code
// routine at 2000:0000 that calls INT 33h with AX = 3 and stores BX, CX and DX at 2000:0100, and
// prints "BX CX DX" (decimal) whenever they change, until the program is stopped.
#include "runtime/core/run_state.h"
#include "runtime/machine/io_ports.h"
#include "runtime/machine/machine_calls.h"
#include "runtime/machine/memory_access.h"
#include "runtime/platform/threads.h"
#include "runtime/process/startup.h"

#include <cstdio>
#include <cstring>

namespace {

void probe_program() {
    def_seg_statement(0xB800, true);
    const char text[] = "POKE";
    for (int i = 0; text[i]; ++i) {
        poke_statement(2 * i, text[i]);
        poke_statement(2 * i + 1, 0x1F);
    }
    int retraces = 0;
    for (; retraces < 10 && stop_program.load() == 0; ++retraces) {
        port_wait(port_display_status, 8, 0, false);
        port_wait(port_display_status, 8, 8, true);
    }
    printf("retraces %d\nready\n", retraces);
    fflush(stdout);
    int32_t last = port_in(port_keyboard_data);
    while (stop_program.load() == 0) {
        const int32_t byte = port_in(port_keyboard_data);
        if (byte != last) {
            printf("%02x\n", byte);
            fflush(stdout);
            last = byte;
        }
        sleep_ms(1);
    }
    park_program_thread();
}

// push cs; pop ds; mov ax,3; int 33h; mov [100h],bx; mov [102h],cx; mov [104h],dx; retf
const uint8_t mouse_state_routine[] = {0x0E, 0x1F, 0xB8, 0x03, 0x00, 0xCD, 0x33, 0x89, 0x1E, 0x00,
                                       0x01, 0x89, 0x0E, 0x02, 0x01, 0x89, 0x16, 0x04, 0x01, 0xCB};

int32_t int33(uint16_t ax, uint16_t* bx) {
    uint8_t in[16] = {uint8_t(ax), uint8_t(ax >> 8)};
    uint8_t out[16] = {};
    call_interrupt(0x33, in, 16, out, 16);
    *bx = uint16_t(out[2] | (out[3] << 8));
    return out[0] | (out[1] << 8);
}

int32_t peek_word(int32_t offset) {
    return peek_function(offset) | (peek_function(offset + 1) << 8);
}

void mouse_program() {
    uint16_t bx = 0;
    const int32_t ax = int33(0, &bx);
    printf("reset %x %d\n", unsigned(ax), bx);
    int33(1, &bx);
    int33(2, &bx);
    int33(1, &bx);
    def_seg_statement(0x2000, true);
    for (int32_t i = 0; i < int32_t(sizeof mouse_state_routine); ++i)
        poke_statement(i, mouse_state_routine[i]);
    printf("ready\n");
    fflush(stdout);
    int32_t last[3] = {-1, -1, -1};
    while (stop_program.load() == 0) {
        call_absolute(0, 0, nullptr);
        const int32_t now[3] = {peek_word(0x100), peek_word(0x102), peek_word(0x104)};
        if (now[0] != last[0] || now[1] != last[1] || now[2] != last[2]) {
            printf("%d %d %d\n", now[0], now[1], now[2]);
            fflush(stdout);
            for (int i = 0; i < 3; ++i)
                last[i] = now[i];
        }
        sleep_ms(1);
    }
    park_program_thread();
}

} // namespace

int main(int argc, char** argv) {
    const bool mouse = argc > 1 && strcmp(argv[1], "mouse") == 0;
    return runtime_main(argc, argv, mouse ? mouse_program : probe_program);
}
