// The instruction loop: prefixes, ModR/M decoding in both address sizes, and the MOV, PUSH, POP,
// far-return and INT forms.
//
// Prefixes are honoured in one fixed order, each at most once; a prefix out of that order is an
// opcode and stops the routine. A segment-register field of 6 or 7 in 8C/8E stops the routine as
// an unknown opcode rather than naming a register that does not exist. Multi-byte operands wrap
// byte by byte within their segment.
#include "runtime/machine/x86_interpreter.h"
#include "runtime/core/emulated_access.h"
#include "runtime/core/run_state.h"

namespace {

// The prefix bytes in the only order they are honoured.
constexpr uint8_t prefix_order[] = {0x66, 0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x67};
// This is 8, the length of prefix_order.
constexpr int prefix_count = int(sizeof prefix_order);

// The program's stop is looked at once per this many instructions.
constexpr int64_t stop_check_interval = 65536;

// This holds the decoding state of one instruction, rebuilt for each one by x86_run. data_segment
// and stack_segment are indices into seg and base: the first serves non-BP addresses, the second
// BP-based ones. Override prefixes change one or both, and 0x66 and 0x67 switch operands or
// addresses to 32 bits.
struct decode_state {
    x86_registers* cpu;
    int32_t data_segment;
    int32_t stack_segment;
    bool operand32;
    bool address32;
};

// A ModR/M operand: a register, or a 16-bit offset in a segment.
struct operand {
    // For a register, number is the register field. For memory, base is the segment's linear base
    // and offset the effective address cut to 16 bits, so 32-bit addressing wraps within the
    // segment too.
    bool is_register;
    int32_t number;
    uint32_t base;
    uint16_t offset;
};

uint8_t fetch8(decode_state& s) {
    x86_registers* cpu = s.cpu;
    // IP is 16 bits and wraps, so a fetch at 0xFFFF continues at offset 0 of the same code
    // segment.
    const uint8_t byte = emu_read8(size_t(cpu->base[seg_cs]) + cpu->ip);
    cpu->ip = uint16_t(cpu->ip + 1);
    return byte;
}
uint16_t fetch16(decode_state& s) {
    // The low byte is fetched in its own statement so the two fetches happen in a fixed order;
    // inside one expression their order would be unspecified.
    const uint16_t low = fetch8(s);
    return uint16_t(low | (fetch8(s) << 8));
}
uint32_t fetch32(decode_state& s) {
    const uint32_t low = fetch16(s);
    return low | (uint32_t(fetch16(s)) << 16);
}

uint32_t load_bytes(uint32_t base, uint16_t offset, int bytes) {
    uint32_t value = 0;
    // Each byte's offset wraps on its own: a word at offset 0xFFFF takes its high byte from offset
    // 0 of the same segment.
    for (int i = 0; i < bytes; ++i)
        value |= uint32_t(emu_read8(size_t(base) + uint16_t(offset + i))) << (8 * i);
    return value;
}
void store_bytes(uint32_t base, uint16_t offset, int bytes, uint32_t value) {
    for (int i = 0; i < bytes; ++i)
        emu_write8(size_t(base) + uint16_t(offset + i), uint8_t(value >> (8 * i)));
}

// ---- Registers by size --------------------------------------------------------------------

uint32_t read_register(const x86_registers* cpu, int32_t n, int bytes) {
    // Byte registers 0 to 3 are the low bytes of gpr[0..3] and 4 to 7 their second bytes: n = 4
    // gives bits 8 to 15 of gpr[0].
    if (bytes == 1) return n < 4 ? cpu->gpr[n] & 0xFF : (cpu->gpr[n - 4] >> 8) & 0xFF;
    if (bytes == 2) return cpu->gpr[n] & 0xFFFF;
    return cpu->gpr[n];
}
void write_register(x86_registers* cpu, int32_t n, int bytes, uint32_t value) {
    if (bytes == 1) {
        if (n < 4)
            cpu->gpr[n] = (cpu->gpr[n] & ~0xFFu) | (value & 0xFF);
        else
            cpu->gpr[n - 4] = (cpu->gpr[n - 4] & ~0xFF00u) | ((value & 0xFF) << 8);
    } else if (bytes == 2) {
        // A 16-bit write keeps the upper half of the 32-bit register.
        cpu->gpr[n] = (cpu->gpr[n] & 0xFFFF0000u) | (value & 0xFFFF);
    } else {
        cpu->gpr[n] = value;
    }
}

// ---- ModR/M ---------------------------------------------------------------------------------

operand memory_operand(const decode_state& s, int32_t segment, uint32_t sum) {
    return operand{false, 0, s.cpu->base[segment], uint16_t(sum)};
}

operand decode_16(decode_state& s, uint8_t mod, uint8_t rm) {
    const uint32_t* r = s.cpu->gpr;
    // mod 0 with rm 6 is a bare 16-bit address in the data segment, with no base register.
    if (mod == 0 && rm == 6) return memory_operand(s, s.data_segment, fetch16(s));
    uint32_t displacement = 0;
    // The byte is sign-extended: 0xFE adds 0xFFFFFFFE, which after the cut to 16 bits acts as
    // subtracting 2.
    if (mod == 1) displacement = uint32_t(int32_t(int8_t(fetch8(s))));
    if (mod == 2) displacement = fetch16(s);
    // For rm 0 to 7 the pairs are BX+SI, BX+DI, BP+SI, BP+DI, SI, DI, BP and BX; -1 means no
    // second register. rm 6 reaches BP only with a displacement, since mod 0 returned above.
    static constexpr int32_t first[8] = {reg_bx, reg_bx, reg_bp, reg_bp,
                                         reg_si, reg_di, reg_bp, reg_bx};
    static constexpr int32_t second[8] = {reg_si, reg_di, reg_si, reg_di, -1, -1, -1, -1};
    uint32_t sum = (r[first[rm]] & 0xFFFF) + displacement;
    if (second[rm] >= 0) sum += r[second[rm]] & 0xFFFF;
    // Forms based on BP use stack_segment, which is SS unless a prefix changed it.
    const bool bp_based = first[rm] == reg_bp;
    return memory_operand(s, bp_based ? s.stack_segment : s.data_segment, sum);
}

operand decode_32(decode_state& s, uint8_t mod, uint8_t rm) {
    const uint32_t* r = s.cpu->gpr;
    uint32_t sum = 0;
    int32_t segment = s.data_segment;
    if (rm == 4) {
        const uint8_t sib = fetch8(s);
        const uint8_t scale = sib >> 6, index = (sib >> 3) & 7, base = sib & 7;
        // A SIB base of 5 with mod 0 means a 32-bit displacement rather than EBP.
        if (base == 5 && mod == 0)
            sum = fetch32(s);
        else
            sum = r[base];
        // Index 4 means no index; scale 0 to 3 multiplies by 1, 2, 4 or 8.
        if (index != 4) sum += r[index] << scale;
    } else if (rm == 5 && mod == 0) {
        sum = fetch32(s);
    } else {
        sum = r[rm];
        if (rm == reg_bp) segment = s.stack_segment;
    }
    // The displacement is added after any SIB bytes, since it follows them in the stream; the sum
    // wraps at 32 bits and is then cut to 16.
    if (mod == 1) sum += uint32_t(int32_t(int8_t(fetch8(s))));
    if (mod == 2) sum += fetch32(s);
    return memory_operand(s, segment, sum);
}

// Decodes the ModR/M byte (and what follows it); reg receives the reg field.
operand decode_modrm(decode_state& s, uint8_t* reg) {
    const uint8_t modrm = fetch8(s);
    const uint8_t mod = modrm >> 6, rm = modrm & 7;
    *reg = (modrm >> 3) & 7;
    // mod 3 names a register directly, and no further bytes follow.
    if (mod == 3) return operand{true, rm, 0, 0};
    return s.address32 ? decode_32(s, mod, rm) : decode_16(s, mod, rm);
}

uint32_t read_operand(const decode_state& s, const operand& o, int bytes) {
    if (o.is_register) return read_register(s.cpu, o.number, bytes);
    return load_bytes(o.base, o.offset, bytes);
}
void write_operand(decode_state& s, const operand& o, int bytes, uint32_t value) {
    if (o.is_register)
        write_register(s.cpu, o.number, bytes, value);
    else
        store_bytes(o.base, o.offset, bytes, value);
}

// ---- Stack ----------------------------------------------------------------------------------

uint16_t stack_pointer(const x86_registers* cpu) {
    return uint16_t(cpu->gpr[reg_sp]);
}
void set_stack_pointer(x86_registers* cpu, uint16_t sp) {
    cpu->gpr[reg_sp] = (cpu->gpr[reg_sp] & 0xFFFF0000u) | sp;
}
void push(x86_registers* cpu, int bytes, uint32_t value) {
    // SP drops first and the value is stored at the new SP, so SP points at the last value pushed;
    // from SP 0 a word push wraps to 0xFFFE.
    const uint16_t sp = uint16_t(stack_pointer(cpu) - bytes);
    set_stack_pointer(cpu, sp);
    store_bytes(cpu->base[seg_ss], sp, bytes, value);
}
uint32_t pop(x86_registers* cpu, int bytes) {
    const uint16_t sp = stack_pointer(cpu);
    // The value is read before SP rises, the reverse of push.
    const uint32_t value = load_bytes(cpu->base[seg_ss], sp, bytes);
    set_stack_pointer(cpu, uint16_t(sp + bytes));
    return value;
}

// ---- One instruction ------------------------------------------------------------------------

enum step_result { step_next, step_return, step_unknown };

struct step_outcome {
    step_result result;
    uint8_t opcode; // the byte an unknown opcode reports
};

void read_prefixes(decode_state& s, uint8_t* byte) {
    int next_allowed = 0;
    for (;;) {
        int found = -1;
        // The search starts after the last prefix taken. A repeated prefix, or one that comes
        // earlier in prefix_order (0x66 after 0x26, say), is not found. It then stays in *byte as
        // the opcode, and no prefix byte is a case in execute, so it is reported as unknown.
        for (int k = next_allowed; k < prefix_count; ++k)
            if (prefix_order[k] == *byte) found = k;
        if (found < 0) return;
        switch (*byte) {
        case 0x66:
            s.operand32 = true;
            break;
        case 0x26:
            // These overrides move both the data and the BP-based defaults. 0x36 sets only
            // data_segment, because BP forms already use SS, and 0x3E sets only stack_segment.
            s.data_segment = s.stack_segment = seg_es;
            break;
        case 0x2E:
            s.data_segment = s.stack_segment = seg_cs;
            break;
        case 0x36:
            s.data_segment = seg_ss;
            break;
        case 0x3E:
            s.stack_segment = seg_ds;
            break;
        case 0x64:
            s.data_segment = s.stack_segment = seg_fs;
            break;
        case 0x65:
            s.data_segment = s.stack_segment = seg_gs;
            break;
        case 0x67:
            s.address32 = true;
            break;
        }
        next_allowed = found + 1;
        *byte = fetch8(s);
    }
}

step_outcome two_byte_opcode(decode_state& s) {
    x86_registers* cpu = s.cpu;
    const int size = s.operand32 ? 4 : 2;
    const uint8_t second = fetch8(s);
    switch (second) {
    case 0xA0:
        push(cpu, size, cpu->seg[seg_fs]);
        break;
    case 0xA8:
        push(cpu, size, cpu->seg[seg_gs]);
        break;
    case 0xA1:
        x86_load_segment(cpu, seg_fs, uint16_t(pop(cpu, size)));
        break;
    case 0xA9:
        x86_load_segment(cpu, seg_gs, uint16_t(pop(cpu, size)));
        break;
    default:
        // The reported byte is the second one, not 0x0F.
        return {step_unknown, second};
    }
    return {step_next, 0};
}

step_outcome execute(decode_state& s, uint8_t op) {
    x86_registers* cpu = s.cpu;
    const int size = s.operand32 ? 4 : 2;
    uint8_t reg = 0;
    switch (op) {
    case 0x88:
    case 0x89: {
        // The even opcodes of each pair move a byte; the odd ones move a word, or a doubleword
        // after 0x66.
        const int bytes = op == 0x88 ? 1 : size;
        const operand o = decode_modrm(s, &reg);
        write_operand(s, o, bytes, read_register(cpu, reg, bytes));
        break;
    }
    case 0x8A:
    case 0x8B: {
        const int bytes = op == 0x8A ? 1 : size;
        const operand o = decode_modrm(s, &reg);
        write_register(cpu, reg, bytes, read_operand(s, o, bytes));
        break;
    }
    case 0x8C: {
        const operand o = decode_modrm(s, &reg);
        // Reg fields 6 and 7 name no segment register, so the routine stops and reports 0x8C.
        if (reg >= x86_segment_count) return {step_unknown, op};
        // Two bytes are always stored, whatever 0x66 says; a register destination keeps its upper
        // half.
        write_operand(s, o, 2, cpu->seg[reg]);
        break;
    }
    case 0x8E: {
        const operand o = decode_modrm(s, &reg);
        if (reg >= x86_segment_count) return {step_unknown, op};
        const uint16_t value = uint16_t(read_operand(s, o, 2));
        // Only the selector changes: base[seg_cs] keeps the old base, so fetching continues from
        // the same linear addresses. x86_load_segment would move the code.
        if (reg == seg_cs)
            cpu->seg[seg_cs] = value; // the code keeps running where it is
        else
            x86_load_segment(cpu, reg, value);
        break;
    }
    case 0xA0:
    case 0xA1: {
        const int bytes = op == 0xA0 ? 1 : size;
        // The address after the opcode is always 16 bits; address32 is not looked at.
        const uint16_t offset = fetch16(s);
        write_register(cpu, reg_ax, bytes, load_bytes(cpu->base[s.data_segment], offset, bytes));
        break;
    }
    case 0xA2:
    case 0xA3: {
        const int bytes = op == 0xA2 ? 1 : size;
        const uint16_t offset = fetch16(s);
        store_bytes(cpu->base[s.data_segment], offset, bytes, read_register(cpu, reg_ax, bytes));
        break;
    }
    case 0xC6:
    case 0xC7: {
        // The reg field is not looked at.
        const int bytes = op == 0xC6 ? 1 : size;
        // The immediate comes after the ModR/M byte and any displacement in the stream, so
        // decoding has to come before the fetch.
        const operand o = decode_modrm(s, &reg);
        const uint32_t value = bytes == 1 ? fetch8(s) : bytes == 2 ? fetch16(s) : fetch32(s);
        write_operand(s, o, bytes, value);
        break;
    }
    case 0x6A:
        // The byte is sign-extended: 0xFF pushes 0xFFFF, or 0xFFFFFFFF after 0x66.
        push(cpu, size, uint32_t(int32_t(int8_t(fetch8(s)))));
        break;
    case 0x68:
        push(cpu, size, size == 4 ? fetch32(s) : fetch16(s));
        break;
    case 0xFF: {
        // PUSH r/m, whatever the reg field holds.
        const operand o = decode_modrm(s, &reg);
        push(cpu, size, read_operand(s, o, size));
        break;
    }
    case 0x8F: {
        const operand o = decode_modrm(s, &reg);
        write_operand(s, o, size, pop(cpu, size));
        break;
    }
    case 0x06:
        push(cpu, size, cpu->seg[seg_es]);
        break;
    case 0x0E:
        push(cpu, size, cpu->seg[seg_cs]);
        break;
    case 0x16:
        push(cpu, size, cpu->seg[seg_ss]);
        break;
    case 0x1E:
        push(cpu, size, cpu->seg[seg_ds]);
        break;
    case 0x07:
        // Popping into ES, SS or DS goes through x86_load_segment, so the base follows the new
        // selector.
        x86_load_segment(cpu, seg_es, uint16_t(pop(cpu, size)));
        break;
    case 0x17:
        x86_load_segment(cpu, seg_ss, uint16_t(pop(cpu, size)));
        break;
    case 0x1F:
        x86_load_segment(cpu, seg_ds, uint16_t(pop(cpu, size)));
        break;
    case 0x0F:
        return two_byte_opcode(s);
    case 0xCA:
    case 0xCB:
        // Neither form pops a return address or fetches CA's immediate; the run simply ends and
        // reports x86_returned.
        return {step_return, 0};
    case 0xCD:
        // The interrupt number goes straight to x86_interrupt; no flags or return address are
        // pushed.
        x86_interrupt(cpu, fetch8(s));
        break;
    default:
        if (op >= 0xB0 && op <= 0xB7) {
            write_register(cpu, op - 0xB0, 1, fetch8(s));
        } else if (op >= 0xB8 && op <= 0xBF) {
            write_register(cpu, op - 0xB8, size, size == 4 ? fetch32(s) : fetch16(s));
        } else if (op >= 0x50 && op <= 0x57) {
            push(cpu, size, read_register(cpu, op - 0x50, size));
        } else if (op >= 0x58 && op <= 0x5F) {
            // The value is popped before the write, so POP SP leaves SP at the popped value rather
            // than at the raised one.
            const uint32_t value = pop(cpu, size);
            write_register(cpu, op - 0x58, size, value);
        } else {
            return {step_unknown, op};
        }
        break;
    }
    return {step_next, 0};
}

} // namespace

void x86_load_segment(x86_registers* cpu, int32_t segment, uint16_t value) {
    cpu->seg[segment] = value;
    // The base is the selector times 16: 0x1234 gives 0x12340.
    cpu->base[segment] = uint32_t(value) * 16;
}

void x86_reset(x86_registers* cpu) {
    *cpu = x86_registers{};
    // After the value-initialisation, loading each segment with 0 sets every base to 0 as well.
    for (int32_t n = 0; n < x86_segment_count; ++n)
        x86_load_segment(cpu, n, 0);
}

void x86_push16(x86_registers* cpu, uint16_t value) {
    push(cpu, 2, value);
}

void x86_push32(x86_registers* cpu, uint32_t value) {
    push(cpu, 4, value);
}

x86_outcome x86_run(x86_registers* cpu, int64_t step_limit) {
    x86_outcome outcome = {};
    for (;;) {
        // A step_limit of 0 or less never ends the run here.
        if (step_limit > 0 && outcome.instructions >= step_limit) {
            outcome.result = x86_step_limit;
            return outcome;
        }
        // The stop is looked at when the count is 65535 modulo 65536, so first after 65535
        // instructions and then every 65536 after that.
        if (outcome.instructions % stop_check_interval == stop_check_interval - 1 &&
            stop_program.load() != 0) {
            outcome.result = x86_stopped;
            return outcome;
        }
        // Segment defaults and prefix state start over for each instruction, so an override never
        // carries into the next one.
        decode_state s = {cpu, seg_ds, seg_ss, false, false};
        uint8_t op = fetch8(s);
        read_prefixes(s, &op);
        const step_outcome step = execute(s, op);
        // The instruction is counted before its result is checked, so a far return counts too.
        ++outcome.instructions;
        if (step.result == step_return) {
            outcome.result = x86_returned;
            return outcome;
        }
        if (step.result == step_unknown) {
            outcome.result = x86_unknown_opcode;
            outcome.opcode = step.opcode;
            return outcome;
        }
        // This check only follows an executed instruction. A zero byte at the very first CS:IP is
        // executed and reported as unknown opcode 00. A zero reached later stops the run before it
        // executes, with the byte at linear address 0 as the exit code.
        if (emu_read8(size_t(cpu->base[seg_cs]) + cpu->ip) == 0) {
            outcome.result = x86_zero_byte;
            outcome.exit_code = emu_read8(0);
            return outcome;
        }
    }
}
