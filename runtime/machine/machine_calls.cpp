// CALL ABSOLUTE and CALL INTERRUPT(X): setting up the register file, running the interpreter and
// acting on how it stopped. Only here do the interpreter's stops end the process.
#include "runtime/machine/machine_calls.h"
#include "runtime/core/emulated_access.h"
#include "runtime/core/errors.h"
#include "runtime/core/run_state.h"
#include "runtime/machine/memory_access.h"
#include "runtime/machine/x86_interpreter.h"
#include "runtime/platform/process.h"

#include <cstdio>

namespace {

// The code the process ends with when the interpreter meets an opcode it does not know.
constexpr int x86_error_exit_code = 86;
constexpr uint16_t call_stack_segment = 0xFFFF;
constexpr uint32_t call_return_address = 0xFFFFFFFF;

// The register words of a record in their order, as register numbers of the file.
constexpr int32_t record_registers[7] = {reg_ax, reg_bx, reg_cx, reg_dx, reg_bp, reg_si, reg_di};
// A record holds the seven words at offsets 0-12 in record_registers order; bytes 14 and 15 are
// neither read nor written here, and the X form adds DS at 16 and ES at 18, for 20 bytes.
constexpr int32_t record_bytes = 16;
constexpr int32_t record_x_bytes = 20;
constexpr int32_t record_ds_at = 16;
constexpr int32_t record_es_at = 18;

uint16_t word_at(const uint8_t* record, int32_t at) {
    return uint16_t(record[at] | (record[at + 1] << 8));
}
void put_word(uint8_t* record, int32_t at, uint16_t value) {
    record[at] = uint8_t(value);
    record[at + 1] = uint8_t(value >> 8);
}

// Every case but x86_stopped and default ends the process; x86_stopped parks only the program
// thread, and on any other thread the call just returns.
void stop_on(const x86_outcome& outcome) {
    switch (outcome.result) {
    case x86_unknown_opcode: {
        char text[32];
        unknown_opcode_text(outcome.opcode, text, sizeof text);
        show_message_box(text, "X86 Error", mb_ok | mb_system_modal);
        end_process(x86_error_exit_code);
    }
    case x86_zero_byte:
        end_process(outcome.exit_code);
    case x86_stopped:
        if (on_program_thread()) park_program_thread();
        break;
    default:
        break;
    }
}

void run_interrupt(int32_t n, const uint8_t* in, int32_t in_length, uint8_t* out,
                   int32_t out_length, bool with_segments) {
    if (pending_error.load() != 0) return;
    const int32_t needed = with_segments ? record_x_bytes : record_bytes;
    // The length check covers every word read and written below, so a record shorter than 16 (or
    // 20) bytes is refused before the interpreter runs.
    if (!in || !out || in_length < needed || out_length < needed) {
        raise_error(error_illegal_function_call);
        return;
    }
    x86_registers cpu;
    x86_reset(&cpu);
    // All of the input record is read before the interrupt and all of the output written after it,
    // so in and out may be the same buffer.
    for (int32_t i = 0; i < 7; ++i)
        cpu.gpr[record_registers[i]] = word_at(in, 2 * i);
    if (with_segments) {
        x86_load_segment(&cpu, seg_ds, word_at(in, record_ds_at));
        x86_load_segment(&cpu, seg_es, word_at(in, record_es_at));
    }
    x86_interrupt(&cpu, n);
    for (int32_t i = 0; i < 7; ++i)
        put_word(out, 2 * i, uint16_t(cpu.gpr[record_registers[i]]));
    if (with_segments) {
        put_word(out, record_ds_at, cpu.seg[seg_ds]);
        put_word(out, record_es_at, cpu.seg[seg_es]);
    }
}

} // namespace

void unknown_opcode_text(uint8_t opcode, char* text, int text_size) {
    snprintf(text, size_t(text_size), "Unknown Opcode (%02X)", opcode);
}

void call_absolute(int32_t count, int32_t offset, const int16_t* arguments) {
    if (pending_error.load() != 0) return;
    // A zero count needs no argument array, so null is accepted then.
    if (count < 0 || (count > 0 && !arguments)) {
        raise_error(error_illegal_function_call);
        return;
    }
    x86_registers cpu;
    x86_reset(&cpu);
    // Code runs in the segment PEEK uses, at the offset taken modulo 65536, with SS fixed and DS
    // at the low area so that VARPTR offsets address the variables.
    x86_load_segment(&cpu, seg_cs, peek_segment);
    cpu.ip = uint16_t(offset & 0xFFFF);
    x86_load_segment(&cpu, seg_ss, call_stack_segment);
    x86_load_segment(&cpu, seg_ds, low_area_segment);
    // Arguments are pushed in the order given, each as one 16-bit word, so the last one lies
    // nearest the return address.
    for (int32_t i = 0; i < count; ++i)
        x86_push16(&cpu, uint16_t(arguments[i]));
    // Pushed last, the return address is on top of the stack when the routine starts.
    x86_push32(&cpu, call_return_address);
    stop_on(x86_run(&cpu, 0));
}

void call_interrupt(int32_t n, const uint8_t* in, int32_t in_length, uint8_t* out,
                    int32_t out_length) {
    run_interrupt(n, in, in_length, out, out_length, false);
}

void call_interrupt_x(int32_t n, const uint8_t* in, int32_t in_length, uint8_t* out,
                      int32_t out_length) {
    run_interrupt(n, in, in_length, out, out_length, true);
}
