// Runs one machine-code routine through CALL ABSOLUTE in a started runtime, so the interpreter's
// stops (the "X86 Error" box and the exit codes) can be seen from outside.
//
// Usage: x86_probe FIRST_BYTE HEX...
// The program's main routine takes its lock, and the probe prints the identifiers of that lock
// and of the first memory block it makes. It then puts FIRST_BYTE at address 0 of emulated
// memory (POKE after DEF SEG = 0) and the routine's bytes at 1000:0000, and calls it. When the
// routine returns the probe prints "returned" and ends the way END does.
#include "runtime/core/lock_pool.h"
#include "runtime/core/memory_blocks.h"
#include "runtime/core/run_state.h"
#include "runtime/machine/machine_calls.h"
#include "runtime/machine/memory_access.h"
#include "runtime/platform/threads.h"
#include "runtime/process/startup.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace {

int routine_length = 0;
uint8_t routine[256] = {};
int32_t first_byte = 0;

void probe_program() {
    take_main_routine_lock();
    const mem_block block = mem_new(16);
    printf("main_lock=%" PRIx64 " first_block=%" PRIx64 "\n", main_routine_lock->id, block.lock_id);
    def_seg_statement(0, true);
    poke_statement(0, first_byte);
    def_seg_statement(0x1000, true);
    for (int i = 0; i < routine_length; ++i)
        poke_statement(i, routine[i]);
    call_absolute(0, 0, nullptr);
    printf("returned\n");
    fflush(stdout);
    exit_requested.store(1);
    park_program_thread();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: x86_probe FIRST_BYTE HEX...\n");
        return 2;
    }
    first_byte = int32_t(strtol(argv[1], nullptr, 0));
    for (int i = 2; i < argc && routine_length < int(sizeof routine); ++i)
        routine[routine_length++] = uint8_t(strtol(argv[i], nullptr, 16));
    runtime_prepare_headless();
    runtime_start_threads(probe_program);
    for (;;)
        sleep_ms(100);
}
