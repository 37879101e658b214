// Fuzz target for the x86 interpreter: the input is a register set-up and a routine of any bytes.
// Bytes 0-15 are eight little-endian words: CS, IP, DS, ES, SS, SP, FS, GS; the rest is the
// routine, put at CS:IP (wrapping within the segment) and run with a budget of instructions. The
// interpreter's stops end no process here: they are only recorded. What must hold is no crash,
// no access outside emulated memory (the block is a heap allocation of its exact size, so ASan
// sees any), and a result that is one of the interpreter's.
#include "fuzz_runtime.h"
#include "runtime/core/run_state.h"
#include "runtime/display/frame_ring.h"
#include "runtime/machine/x86_interpreter.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t header_bytes = 16;
constexpr size_t max_routine = 4096;
constexpr int64_t instruction_budget = 20000;

uint16_t word(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

// Emulated memory as start-up left it, put back before every input so each run is repeatable.
const std::vector<uint8_t>& fresh_memory() {
    static const std::vector<uint8_t> copy(emulated_memory, emulated_memory + emulated_memory_size);
    return copy;
}

int64_t results_seen[x86_step_limit + 1] = {};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_runtime_ready();
    // No window here: INT 33h's pointer calls only remember the shape, as on a hidden screen.
    screen_hidden.store(1);
    if (size < header_bytes || size > header_bytes + max_routine) return 0;
    memcpy(emulated_memory, fresh_memory().data(), emulated_memory_size);
    x86_registers cpu;
    x86_reset(&cpu);
    x86_load_segment(&cpu, seg_cs, word(data));
    cpu.ip = word(data + 2);
    x86_load_segment(&cpu, seg_ds, word(data + 4));
    x86_load_segment(&cpu, seg_es, word(data + 6));
    x86_load_segment(&cpu, seg_ss, word(data + 8));
    cpu.gpr[reg_sp] = word(data + 10);
    x86_load_segment(&cpu, seg_fs, word(data + 12));
    x86_load_segment(&cpu, seg_gs, word(data + 14));
    const size_t code = size_t(word(data)) * 16;
    for (size_t i = header_bytes; i < size; ++i)
        emulated_memory[code + uint16_t(cpu.ip + (i - header_bytes))] = data[i];
    const x86_outcome outcome = x86_run(&cpu, instruction_budget);
    if (outcome.result < x86_returned || outcome.result > x86_step_limit) abort();
    if (outcome.instructions > instruction_budget) abort();
    ++results_seen[outcome.result];
    fuzz_take_error();
    return 0;
}
