// A program that uses the machine statements in the real window, for the window test of POKE,
// WAIT and the keyboard data port.
//
// Usage: machine_window_probe
// Writes "POKE" into the top-left cells of the text page with DEF SEG = &HB800 and POKE (white on
// blue), waits for ten display retraces with WAIT &H3DA, 8 and WAIT &H3DA, 8, 8 as classic
// programs do, prints "retraces 10" and "ready", then prints every new byte of the keyboard data
// port (INP(&H60)) as two hex digits on a line of its own until the program is stopped.
#include "runtime/core/run_state.h"
#include "runtime/machine/io_ports.h"
#include "runtime/machine/memory_access.h"
#include "runtime/platform/threads.h"
#include "runtime/process/startup.h"

#include <cstdio>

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

} // namespace

int main(int argc, char** argv) {
    return runtime_main(argc, argv, probe_program);
}
