// The x86 machine-code interpreter: the data-moving subset of real-mode code (MOV, PUSH, POP,
// far return, INT) run over emulated memory.
//
// Invariants: every fetch, load and store goes through the checked helpers of emulated_access.h
// at a segment base plus a 16-bit offset, so no routine reaches outside emulated memory; the
// instruction pointer is 16 bits and wraps within the code segment; the stack pointer is 16 bits
// and pushes and pops always use SS. x86_run never ends the process itself: it reports how the
// routine stopped and its callers (CALL ABSOLUTE, the fuzz target) decide what follows.
// Program thread only.
#pragma once

#include <cstdint>

// Register numbers as the instructions encode them.
enum x86_register : int32_t { reg_ax, reg_cx, reg_dx, reg_bx, reg_sp, reg_bp, reg_si, reg_di };
enum x86_segment : int32_t { seg_es, seg_cs, seg_ss, seg_ds, seg_fs, seg_gs };
constexpr int32_t x86_segment_count = 6;

struct x86_registers {
    uint32_t gpr[8];                  // EAX ECX EDX EBX ESP EBP ESI EDI; of ESP only SP is used
    uint16_t seg[x86_segment_count];  // ES CS SS DS FS GS
    uint32_t base[x86_segment_count]; // 16 x segment, set when a segment register is loaded
    uint16_t ip;
};

// How a routine stopped.
enum x86_result : int32_t {
    x86_returned = 0,       // a far return
    x86_unknown_opcode = 1, // an instruction outside the subset (opcode holds its byte)
    x86_zero_byte = 2,      // a zero byte where the next instruction starts (exit_code)
    x86_stopped = 3,        // the program is being stopped
    x86_step_limit = 4,     // the caller's instruction budget ran out
};

struct x86_outcome {
    int32_t result;
    uint8_t opcode;
    uint8_t exit_code;
    int64_t instructions;
};

// All registers cleared, then every segment base taken from its register.
void x86_reset(x86_registers* cpu);
void x86_load_segment(x86_registers* cpu, int32_t segment, uint16_t value);
void x86_push16(x86_registers* cpu, uint16_t value);
void x86_push32(x86_registers* cpu, uint32_t value);
// Runs from CS:IP; step_limit 0 runs without a budget (the program's stop still ends the run).
x86_outcome x86_run(x86_registers* cpu, int64_t step_limit);

// The software-interrupt handler INT n reaches (only 33h does anything).
void x86_interrupt(x86_registers* cpu, int32_t n);
