// Emulated machine access per operation:
// - peek / poke: one PEEK or POKE through DEF SEG's segment (range check, 16-bit wrap, checked
//   relaxed-atomic byte) against the same read or write of a plain byte array, offsets walking
//   the whole segment.
// - x86_mov: a 10,000-instruction routine of MOV forms (register immediates, loads and stores
//   through ModR/M in 16- and 32-bit addressing, a segment prefix) run by the interpreter; the
//   rate is reported as instructions per second.
#include "runtime/core/run_state.h"
#include "runtime/machine/memory_access.h"
#include "runtime/machine/x86_interpreter.h"
#include "runtime/process/startup.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

void ready() {
    static const bool done = [] {
        runtime_prepare_headless();
        return true;
    }();
    (void)done;
}

void peek(benchmark::State& state) {
    ready();
    def_seg_statement(0x2000, true);
    int32_t offset = 0;
    uint32_t sum = 0;
    for (auto _ : state) {
        sum += uint32_t(peek_function(offset));
        offset = (offset + 1) & 0xFFFF;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(peek);

void poke(benchmark::State& state) {
    ready();
    def_seg_statement(0x2000, true);
    int32_t offset = 0;
    for (auto _ : state) {
        poke_statement(offset, offset);
        offset = (offset + 1) & 0xFFFF;
    }
    benchmark::ClobberMemory();
}
BENCHMARK(poke);

std::vector<uint8_t>& plain_array() {
    static std::vector<uint8_t> bytes(65536);
    return bytes;
}

void plain_read(benchmark::State& state) {
    std::vector<uint8_t>& bytes = plain_array();
    int32_t offset = 0;
    uint32_t sum = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bytes.data());
        sum += bytes[size_t(offset)];
        offset = (offset + 1) & 0xFFFF;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(plain_read);

void plain_write(benchmark::State& state) {
    std::vector<uint8_t>& bytes = plain_array();
    int32_t offset = 0;
    for (auto _ : state) {
        bytes[size_t(offset)] = uint8_t(offset);
        benchmark::ClobberMemory();
        offset = (offset + 1) & 0xFFFF;
    }
}
BENCHMARK(plain_write);

// Ten MOV forms of 10 instructions' worth, repeated to 10,000 instructions, then a far return.
std::vector<uint8_t> mov_routine() {
    const std::vector<std::vector<uint8_t>> forms = {
        {0xB8, 0x34, 0x12},             // mov ax,1234h
        {0xBB, 0x10, 0x00},             // mov bx,10h
        {0x89, 0x07},                   // mov [bx],ax
        {0x8B, 0x0F},                   // mov cx,[bx]
        {0x88, 0x67, 0x02},             // mov [bx+2],ah
        {0x26, 0x8B, 0x57, 0x04},       // mov dx,es:[bx+4]
        {0x66, 0xBE, 1, 2, 3, 4},       // mov esi,04030201h
        {0x67, 0x8B, 0x04, 0x5B},       // mov ax,[ebx+ebx*2]
        {0xA3, 0x20, 0x00},             // mov [20h],ax
        {0xC7, 0x06, 0x30, 0x00, 1, 2}, // mov word [30h],0201h
    };
    std::vector<uint8_t> code;
    for (int i = 0; i < 1000; ++i)
        for (const auto& form : forms)
            code.insert(code.end(), form.begin(), form.end());
    code.push_back(0xCB);
    return code;
}

void x86_mov(benchmark::State& state) {
    ready();
    const std::vector<uint8_t> code = mov_routine();
    constexpr size_t code_at = 0x10000;
    for (size_t i = 0; i < code.size(); ++i)
        emulated_memory[code_at + i] = code[i];
    int64_t instructions = 0;
    for (auto _ : state) {
        x86_registers cpu;
        x86_reset(&cpu);
        x86_load_segment(&cpu, seg_cs, 0x1000);
        x86_load_segment(&cpu, seg_ds, 0x2000);
        x86_load_segment(&cpu, seg_es, 0x3000);
        x86_load_segment(&cpu, seg_ss, 0x6000);
        const x86_outcome outcome = x86_run(&cpu, 0);
        if (outcome.result != x86_returned) state.SkipWithError("the routine did not return");
        instructions += outcome.instructions;
    }
    state.counters["instructions_per_second"] =
        benchmark::Counter(double(instructions), benchmark::Counter::kIsRate);
}
BENCHMARK(x86_mov);

} // namespace
