// The x86 interpreter: routines put into emulated memory and run, each MOV, PUSH and POP form
// with its prefixes and both address sizes, the stops, and CALL ABSOLUTE and CALL INTERRUPT.
#include "runtime/core/run_state.h"
#include "runtime/display/frame_ring.h"
#include "runtime/display/mouse_callbacks.h"
#include "runtime/display/placement.h"
#include "runtime/input/mouse_ring.h"
#include "runtime/machine/machine_calls.h"
#include "runtime/machine/memory_access.h"
#include "runtime/machine/x86_interpreter.h"
#include "runtime/process/startup.h"
#include "runtime/screen/image.h"
#include "test_screen_fixture.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// Segments the table cases run with: code, data, extra, stack, FS and GS each in their own
// 64 KiB, so every access shows which segment it went to.
constexpr uint16_t code_seg = 0x1000, data_seg = 0x2000, extra_seg = 0x3000, f_seg = 0x4000,
                   g_seg = 0x5000, stack_seg = 0x6000;
// Linear address of each segment is its value times 16, as in real mode; data_seg 0x2000 gives
// 0x20000. The cases use these addresses to place and read bytes.
constexpr size_t code_at = size_t(code_seg) * 16;
constexpr size_t data_at = size_t(data_seg) * 16;
constexpr size_t extra_at = size_t(extra_seg) * 16;
constexpr size_t f_at = size_t(f_seg) * 16;
constexpr size_t g_at = size_t(g_seg) * 16;
constexpr size_t stack_at = size_t(stack_seg) * 16;
// The starting SP for every case: a word push lands at stack_at + 0xFE, and a matching pop brings
// SP back to 0x100.
constexpr uint16_t stack_top = 0x100;

// Register ids of the table: 0-7 general registers, 8 + n segment register n.
constexpr int AX = reg_ax, CX = reg_cx, DX = reg_dx, BX = reg_bx, SP = reg_sp, BP = reg_bp,
              SI = reg_si, DI = reg_di;
// Segment ids start at 8 so one int can name either kind. run_case and value_of split on id < 8,
// and subtract 8 to get the seg_ index.
constexpr int ES = 8 + seg_es, CS = 8 + seg_cs, SS = 8 + seg_ss, DS = 8 + seg_ds, FS = 8 + seg_fs,
              GS = 8 + seg_gs;

using bytes = std::vector<uint8_t>;
using reg_values = std::vector<std::pair<int, uint32_t>>;
using memory_bytes = std::vector<std::pair<size_t, bytes>>;

// One row of a table test. It gives the code bytes, the registers and memory before the run, and
// the registers and memory expected after it. result and opcode default to a clean far return with
// opcode 0, so only stopping cases fill them in.
struct x86_case {
    const char* name;
    bytes code; // a far return (CB) is put after it
    // Pairs of register id and value; only the registers listed are changed from
    // table_registers().
    reg_values regs_in;
    memory_bytes memory_in;
    // Only the registers listed are checked; any others may hold anything after the run.
    reg_values regs_out;
    memory_bytes memory_out;
    int32_t result = x86_returned;
    // The byte reported with x86_unknown_opcode; cases that end another way expect 0.
    uint8_t opcode = 0;
};

// Fixture for the interpreter tests: each test gets the six segments zeroed, and whatever was
// there before is put back when the test ends.
class x86 : public testing::Test {
  protected:
    // The segments overlap the top of the low string area, where the string descriptors live:
    // what the test wipes is put back afterwards, so no later test finds them gone.
    static constexpr size_t wiped_size = stack_at + 0x10000 - code_at;
    // Any error left pending by an earlier test is taken first. The area is then saved before it
    // is zeroed, and memory_access_startup is called after the wipe, so it runs on the memory the
    // test will use.
    void SetUp() override {
        runtime_prepare_headless();
        take_error();
        // wiped_size is 0x60000 (0x70000 - 0x10000), so this saves 0x10000 through 0x6FFFF: all
        // six segments, the stack one included.
        saved_memory.assign(emulated_memory + code_at, emulated_memory + code_at + wiped_size);
        memset(emulated_memory + code_at, 0, wiped_size);
        memory_access_startup();
    }
    // Memory is restored before memory_access_startup runs again, mirroring SetUp. take_error then
    // drops any error the test left behind.
    void TearDown() override {
        memcpy(emulated_memory + code_at, saved_memory.data(), wiped_size);
        memory_access_startup();
        take_error();
    }
    bytes saved_memory;

    // Copies b into emulated memory at a linear address with no bounds check; the caller keeps at
    // + size inside emulated memory.
    static void put(size_t at, const bytes& b) { memcpy(emulated_memory + at, b.data(), b.size()); }
    // Returns a copy of n bytes from a linear address, so comparisons see memory as it was when
    // this was called.
    static bytes at(size_t address, size_t n) {
        return bytes(emulated_memory + address, emulated_memory + address + n);
    }
    // General registers come back as the full 32-bit value. That is why "mov ax,bx keeps the high
    // half" can expect 0xAAAA5678.
    static uint32_t value_of(const x86_registers& cpu, int id) {
        return id < 8 ? cpu.gpr[id] : cpu.seg[id - 8];
    }

    // mov al,1 over and over through the whole code segment, round and round.
    static void endless_routine() {
        // Every even offset gets B0 01, so after IP wraps from FFFF to 0 it still lands on the
        // start of an instruction. There is no far return anywhere in the segment.
        for (size_t i = 0; i < 0x10000; i += 2)
            put(code_at + i, {0xB0, 0x01});
    }

    // Starting state for every table case: the registers are reset, then each segment register is
    // loaded through x86_load_segment, and SP is set to stack_top.
    static x86_registers table_registers() {
        x86_registers cpu;
        x86_reset(&cpu);
        x86_load_segment(&cpu, seg_cs, code_seg);
        x86_load_segment(&cpu, seg_ds, data_seg);
        x86_load_segment(&cpu, seg_es, extra_seg);
        x86_load_segment(&cpu, seg_fs, f_seg);
        x86_load_segment(&cpu, seg_gs, g_seg);
        x86_load_segment(&cpu, seg_ss, stack_seg);
        cpu.gpr[reg_sp] = stack_top;
        return cpu;
    }

    // Runs one table row in a fresh register set. Memory is not re-zeroed between rows of the same
    // test, so a row that reads memory writes what it needs in memory_in.
    static void run_case(const x86_case& c) {
        SCOPED_TRACE(c.name);
        x86_registers cpu = table_registers();
        // Segment ids go through x86_load_segment, like the table setup, instead of being stored
        // into the array directly.
        for (const auto& [id, v] : c.regs_in)
            if (id < 8)
                cpu.gpr[id] = v;
            else
                x86_load_segment(&cpu, id - 8, uint16_t(v));
        for (const auto& [address, b] : c.memory_in)
            put(address, b);
        // The far return appended here is what ends a normal run with x86_returned. A row whose
        // code is empty would simply return at once.
        bytes code = c.code;
        code.push_back(0xCB);
        // Code always starts at offset 0 of the code segment, since table_registers leaves IP
        // where x86_reset put it.
        put(code_at, code);
        // 1000 steps is far more than any row needs, so a row that hits the budget fails on result
        // instead of hanging.
        const x86_outcome outcome = x86_run(&cpu, 1000);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.opcode, c.opcode);
        for (const auto& [id, v] : c.regs_out)
            EXPECT_EQ(value_of(cpu, id), v) << "register id " << id;
        // Memory is compared as bytes, so little-endian order shows directly: a 0x1234 store is
        // expected as {0x34, 0x12}.
        for (const auto& [address, b] : c.memory_out)
            EXPECT_EQ(at(address, b.size()), b) << "at " << std::hex << address;
    }
};

TEST_F(x86, mov_between_registers_and_memory_in_16_bit_addressing_with_each_prefix) {
    // Worked examples from these rows. [bx+di+disp8] with BX 0x10, DI 1 and disp 0x7F reads
    // data_at + 0x90. [bp+di-1] with BP 0x10 and DI 2 reads stack_at + 0x11. In "the sum wraps",
    // 0x2000 + 0xF000 = 0x11000 keeps 0x1000. In "a word at ffff", the high byte comes from offset
    // 0 of the same segment, giving 0x2211.
    const x86_case cases[] = {
        {"mov ax,[bx]",
         {0x8B, 0x07},
         {{BX, 0x10}},
         {{data_at + 0x10, {0x34, 0x12}}},
         {{AX, 0x1234}},
         {}},
        {"es: mov ax,[bx]",
         {0x26, 0x8B, 0x07},
         {{BX, 0x10}},
         {{extra_at + 0x10, {0x78, 0x56}}},
         {{AX, 0x5678}},
         {}},
        {"cs: mov ax,[bx]",
         {0x2E, 0x8B, 0x07},
         {{BX, 0x10}},
         {{code_at + 0x10, {0x01, 0x02}}},
         {{AX, 0x0201}},
         {}},
        {"ss: as data segment",
         {0x36, 0x8B, 0x07},
         {{BX, 0x10}},
         {{stack_at + 0x10, {7, 0}}},
         {{AX, 7}},
         {}},
        {"fs: mov ax,[bx]",
         {0x64, 0x8B, 0x07},
         {{BX, 0x10}},
         {{f_at + 0x10, {8, 0}}},
         {{AX, 8}},
         {}},
        {"gs: mov ax,[bx]",
         {0x65, 0x8B, 0x07},
         {{BX, 0x10}},
         {{g_at + 0x10, {9, 0}}},
         {{AX, 9}},
         {}},
        {"o32 mov eax,[bx]",
         {0x66, 0x8B, 0x07},
         {{BX, 0x10}},
         {{data_at + 0x10, {0x78, 0x56, 0x34, 0x12}}},
         {{AX, 0x12345678}},
         {}},
        {"o32 es: in order",
         {0x66, 0x26, 0x8B, 0x07},
         {{BX, 0x10}},
         {{extra_at + 0x10, {1, 2, 3, 4}}},
         {{AX, 0x04030201}},
         {}},
        {"mov ax,[bp+2] uses ss",
         {0x8B, 0x46, 0x02},
         {{BP, 0x20}},
         {{stack_at + 0x22, {5, 6}}},
         {{AX, 0x0605}},
         {}},
        {"ds: makes bp-based forms use ds",
         {0x3E, 0x8B, 0x46, 0x02},
         {{BP, 0x20}},
         {{data_at + 0x22, {5, 6}}},
         {{AX, 0x0605}},
         {}},
        {"es: covers bp-based forms too",
         {0x26, 0x8B, 0x46, 0x02},
         {{BP, 0x20}},
         {{extra_at + 0x22, {4, 0}}},
         {{AX, 4}},
         {}},
        {"ss: leaves bp-based forms on ss",
         {0x36, 0x8B, 0x46, 0x00},
         {{BP, 0x20}},
         {{stack_at + 0x20, {3, 0}}},
         {{AX, 3}},
         {}},
        {"mov ax,[bx+si]",
         {0x8B, 0x00},
         {{BX, 0x10}, {SI, 0x5}},
         {{data_at + 0x15, {1, 1}}},
         {{AX, 0x0101}},
         {}},
        {"mov ax,[bx+di+disp8]",
         {0x8B, 0x41, 0x7F},
         {{BX, 0x10}, {DI, 0x1}},
         {{data_at + 0x90, {2, 2}}},
         {{AX, 0x0202}},
         {}},
        {"mov ax,[bp+si]",
         {0x8B, 0x02},
         {{BP, 0x10}, {SI, 0x1}},
         {{stack_at + 0x11, {3, 3}}},
         {{AX, 0x0303}},
         {}},
        {"mov ax,[bp+di-1]",
         {0x8B, 0x43, 0xFF},
         {{BP, 0x10}, {DI, 0x2}},
         {{stack_at + 0x11, {4, 4}}},
         {{AX, 0x0404}},
         {}},
        {"mov ax,[si]", {0x8B, 0x04}, {{SI, 0x30}}, {{data_at + 0x30, {5, 0}}}, {{AX, 5}}, {}},
        {"mov ax,[di+disp16]",
         {0x8B, 0x85, 0x00, 0x01},
         {{DI, 0x30}},
         {{data_at + 0x130, {6, 0}}},
         {{AX, 6}},
         {}},
        {"mov ax,[disp16]",
         {0x8B, 0x06, 0x34, 0x12},
         {},
         {{data_at + 0x1234, {7, 0}}},
         {{AX, 7}},
         {}},
        {"the sum wraps at 64 KiB",
         {0x8B, 0x87, 0x00, 0xF0},
         {{BX, 0x2000}},
         {{data_at + 0x1000, {8, 0}}},
         {{AX, 8}},
         {}},
        {"a word at ffff wraps to 0",
         {0x8B, 0x06, 0xFF, 0xFF},
         {},
         {{data_at + 0xFFFF, {0x11}}, {data_at, {0x22}}},
         {{AX, 0x2211}},
         {}},
        {"mov [bx],ah",
         {0x88, 0x27},
         {{AX, 0xABCD}, {BX, 0x40}},
         {},
         {},
         {{data_at + 0x40, {0xAB}}}},
        {"mov ch,[bx]",
         {0x8A, 0x2F},
         {{BX, 0x40}, {CX, 0x1111}},
         {{data_at + 0x40, {0x99}}},
         {{CX, 0x9911}},
         {}},
        {"mov [bx+si+2],dx",
         {0x89, 0x50, 0x02},
         {{DX, 0xBEEF}, {BX, 0x10}, {SI, 0x10}},
         {},
         {},
         {{data_at + 0x22, {0xEF, 0xBE}}}},
        {"mov ax,bx keeps the high half",
         {0x89, 0xD8},
         {{AX, 0xAAAA0000}, {BX, 0x12345678}},
         {},
         {{AX, 0xAAAA5678}},
         {}},
        {"o32 mov eax,ebx", {0x66, 0x89, 0xD8}, {{BX, 0x12345678}}, {}, {{AX, 0x12345678}}, {}},
        {"mov dh,bl", {0x88, 0xDE}, {{BX, 0x42}}, {}, {{DX, 0x4200}}, {}},
    };
    // Rows run in table order, each with its own registers but sharing the test's memory.
    for (const x86_case& c : cases)
        run_case(c);
}

TEST_F(x86, mov_in_32_bit_addressing_with_sib_bytes) {
    // SIB examples: byte 0x8B has scale 4, index ECX and base EBX, so 0x10 + 2*4 = 0x18. Byte 0xFE
    // is ESI + EDI*8, and with disp8 0x10 that is 0x10 + 8 + 0x10 = 0x28. In the wrap row,
    // 0xFFFF0010 + 0x10000 keeps only 0x0010. With every segment prefix present, the last one, GS,
    // decides the segment.
    const x86_case cases[] = {
        {"mov ax,[ebx]",
         {0x67, 0x8B, 0x03},
         {{BX, 0x10}},
         {{data_at + 0x10, {1, 0}}},
         {{AX, 1}},
         {}},
        {"mov ax,[ebx+ecx*4]",
         {0x67, 0x8B, 0x04, 0x8B},
         {{BX, 0x10}, {CX, 2}},
         {{data_at + 0x18, {2, 0}}},
         {{AX, 2}},
         {}},
        {"mov ax,[esi+edi*8+disp8]",
         {0x67, 0x8B, 0x44, 0xFE, 0x10},
         {{SI, 0x10}, {DI, 1}},
         {{data_at + 0x28, {3, 0}}},
         {{AX, 3}},
         {}},
        {"mov ax,[ebp+4] uses ss",
         {0x67, 0x8B, 0x45, 0x04},
         {{BP, 0x10}},
         {{stack_at + 0x14, {4, 0}}},
         {{AX, 4}},
         {}},
        {"mov ax,[disp32] cut to 16 bits",
         {0x67, 0x8B, 0x05, 0x78, 0x56, 0x34, 0x12},
         {},
         {{data_at + 0x5678, {5, 0}}},
         {{AX, 5}},
         {}},
        {"sib without base: [disp32]",
         {0x67, 0x8B, 0x04, 0x25, 0x00, 0x01, 0x00, 0x00},
         {},
         {{data_at + 0x100, {6, 0}}},
         {{AX, 6}},
         {}},
        {"sib with esp as base uses the data segment",
         {0x67, 0x8B, 0x44, 0x24, 0x04},
         {{SP, 0x10}},
         {{data_at + 0x14, {7, 0}}},
         {{AX, 7}},
         {}},
        {"sib with ebp as base uses the data segment",
         {0x67, 0x8B, 0x44, 0x25, 0x02},
         {{BP, 0x10}},
         {{data_at + 0x12, {8, 0}}},
         {{AX, 8}},
         {}},
        {"a 32-bit sum wraps to 16 bits",
         {0x67, 0x8B, 0x83, 0x00, 0x00, 0x01, 0x00},
         {{BX, 0xFFFF0010}},
         {{data_at + 0x10, {9, 0}}},
         {{AX, 9}},
         {}},
        {"o32 a32 es: mov [edi],eax",
         {0x66, 0x26, 0x67, 0x89, 0x07},
         {{AX, 0xCAFEBABE}, {DI, 0x20}},
         {},
         {},
         {{extra_at + 0x20, {0xBE, 0xBA, 0xFE, 0xCA}}}},
        {"all prefixes in their order",
         {0x66, 0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x67, 0x8B, 0x03},
         {{BX, 0x10}},
         {{g_at + 0x10, {1, 2, 3, 4}}},
         {{AX, 0x04030201}},
         {}},
    };
    // Same runner as the 16-bit table; only the prefix 0x67 selects 32-bit addressing.
    for (const x86_case& c : cases)
        run_case(c);
}

TEST_F(x86, immediates_accumulator_forms_and_segment_registers) {
    // In C6 06 00 01 5A the two displacement bytes come before the immediate. In C7 C8 the ModRM
    // byte has mod 3, reg 1 and rm 0, so the reg field is skipped and AX is written. The moffs
    // store writes AL at 0 and AX at 2, leaving byte 1 zero. After mov cs,ax, the following mov
    // al,5 and far return are still fetched from the original bytes, as AX 0x9005 shows. Segment
    // fields 6 and 7 name no register and stop with the opcode byte.
    const x86_case cases[] = {
        {"mov al / mov ah", {0xB0, 0x7F, 0xB4, 0x12}, {}, {}, {{AX, 0x127F}}, {}},
        {"mov bh", {0xB7, 0x01}, {{BX, 0xFF}}, {}, {{BX, 0x01FF}}, {}},
        {"mov cx,imm16", {0xB9, 0x34, 0x12}, {}, {}, {{CX, 0x1234}}, {}},
        {"o32 mov edi,imm32", {0x66, 0xBF, 0x78, 0x56, 0x34, 0x12}, {}, {}, {{DI, 0x12345678}}, {}},
        {"mov byte [disp16],imm8 (displacement first)",
         {0xC6, 0x06, 0x00, 0x01, 0x5A},
         {},
         {},
         {},
         {{data_at + 0x100, {0x5A}}}},
        {"mov word [bx+2],imm16",
         {0xC7, 0x47, 0x02, 0xEF, 0xBE},
         {{BX, 0x10}},
         {},
         {},
         {{data_at + 0x12, {0xEF, 0xBE}}}},
        {"o32 mov dword [bx],imm32",
         {0x66, 0xC7, 0x07, 1, 2, 3, 4},
         {{BX, 0x10}},
         {},
         {},
         {{data_at + 0x10, {1, 2, 3, 4}}}},
        {"c7 ignores its reg field", {0xC7, 0xC8, 0x34, 0x12}, {}, {}, {{AX, 0x1234}}, {}},
        {"mov al,[moffs]", {0xA0, 0x10, 0x00}, {}, {{data_at + 0x10, {0x44}}}, {{AX, 0x44}}, {}},
        {"es: mov ax,[moffs]",
         {0x26, 0xA1, 0x10, 0x00},
         {},
         {{extra_at + 0x10, {1, 2}}},
         {{AX, 0x0201}},
         {}},
        {"o32 mov eax,[moffs]",
         {0x66, 0xA1, 0x10, 0x00},
         {},
         {{data_at + 0x10, {1, 2, 3, 4}}},
         {{AX, 0x04030201}},
         {}},
        {"mov [moffs],al / ax",
         {0xA2, 0x00, 0x00, 0xA3, 0x02, 0x00},
         {{AX, 0x1234}},
         {},
         {},
         {{data_at, {0x34, 0x00, 0x34, 0x12}}}},
        {"mov ax,es", {0x8C, 0xC0}, {}, {}, {{AX, extra_seg}}, {}},
        {"mov [bx],gs", {0x8C, 0x2F}, {{BX, 0x10}}, {}, {}, {{data_at + 0x10, {0x00, 0x50}}}},
        {"mov es,ax then es: read",
         {0x8E, 0xC0, 0x26, 0x8B, 0x07},
         {{AX, 0x7000}, {BX, 0x10}},
         {{0x70010, {3, 0}}},
         {{AX, 3}, {ES, 0x7000}},
         {}},
        {"mov ds,[bx]",
         {0x8E, 0x1F, 0x8B, 0x07},
         {{BX, 0x10}},
         {{data_at + 0x10, {0x00, 0x70}}, {0x70010, {4, 0}}},
         {{AX, 4}, {DS, 0x7000}},
         {}},
        {"mov fs / gs / ss",
         {0x8E, 0xE0, 0x8E, 0xEB, 0x8E, 0xD1},
         {{AX, 0x1111}, {BX, 0x2222}, {CX, 0x3333}},
         {},
         {{FS, 0x1111}, {GS, 0x2222}, {SS, 0x3333}},
         {}},
        {"mov cs keeps the code running where it is",
         {0x8E, 0xC8, 0xB0, 0x05},
         {{AX, 0x9000}},
         {},
         {{CS, 0x9000}, {AX, 0x9005}},
         {}},
        {"8c with segment field 6 stops", {0x8C, 0xF0}, {}, {}, {}, {}, x86_unknown_opcode, 0x8C},
        {"8e with segment field 7 stops", {0x8E, 0xF8}, {}, {}, {}, {}, x86_unknown_opcode, 0x8E},
    };
    // Each stopping row expects x86_unknown_opcode together with the byte that caused it.
    for (const x86_case& c : cases)
        run_case(c);
}

// Pushes and pops go through SS with a 16-bit SP, whatever segment prefix is present.
TEST_F(x86, push_and_pop_use_ss_and_wrap_the_16_bit_stack_pointer) {
    // Linear address of the initial stack top, so a word push is read back at top - 2 and a dword
    // push at top - 4.
    constexpr size_t top = stack_at + stack_top;
    // Worked values from these rows. push 6A FF then pop gives AX 0xFFFF. FF 07 has reg field 0
    // and still pushes [bx]. In "pop at ffff", the low byte comes from stack_at + 0xFFFF and the
    // high byte from stack_at, and SP 0xFFFF + 2 keeps 0x0001. push sp pushes 0x100, the value
    // before the decrement. pop sp leaves 0x200, not 0x202. For 0F followed by an unknown byte,
    // that second byte is the one reported.
    const x86_case cases[] = {
        {"push ax / pop bx",
         {0x50, 0x5B},
         {{AX, 0x1234}},
         {},
         {{BX, 0x1234}, {SP, stack_top}},
         {{top - 2, {0x34, 0x12}}}},
        {"push ax leaves sp below it", {0x50}, {{AX, 0x1234}}, {}, {{SP, stack_top - 2}}, {}},
        {"o32 push eax / pop edx",
         {0x66, 0x50, 0x66, 0x5A},
         {{AX, 0x12345678}},
         {},
         {{DX, 0x12345678}, {SP, stack_top}},
         {{top - 4, {0x78, 0x56, 0x34, 0x12}}}},
        {"push imm8 is sign-extended", {0x6A, 0xFF, 0x58}, {}, {}, {{AX, 0xFFFF}}, {}},
        {"push imm16", {0x68, 0x34, 0x12, 0x5A}, {}, {}, {{DX, 0x1234}}, {}},
        {"o32 push imm32", {0x66, 0x68, 1, 2, 3, 4, 0x66, 0x59}, {}, {}, {{CX, 0x04030201}}, {}},
        {"push [bx] / pop cx",
         {0xFF, 0x37, 0x59},
         {{BX, 0x10}},
         {{data_at + 0x10, {9, 8}}},
         {{CX, 0x0809}},
         {}},
        {"ff pushes whatever its reg field",
         {0xFF, 0x07, 0x59},
         {{BX, 0x10}},
         {{data_at + 0x10, {7, 0}}},
         {{CX, 7}},
         {}},
        {"pop [bx+2]",
         {0x68, 0xCD, 0xAB, 0x8F, 0x47, 0x02},
         {{BX, 0x10}},
         {},
         {{SP, stack_top}},
         {{data_at + 0x12, {0xCD, 0xAB}}}},
        {"es: does not move the stack",
         {0x26, 0x50},
         {{AX, 0x4321}},
         {},
         {},
         {{top - 2, {0x21, 0x43}}}},
        {"push es / pop ds",
         {0x06, 0x1F, 0x8B, 0x07},
         {{BX, 0x10}},
         {{extra_at + 0x10, {6, 0}}},
         {{DS, extra_seg}, {AX, 6}},
         {}},
        {"push cs / pop es", {0x0E, 0x07}, {}, {}, {{ES, code_seg}}, {}},
        {"push ds / pop ss", {0x1E, 0x17}, {}, {}, {{SS, data_seg}}, {}},
        {"push ss", {0x16, 0x5E}, {}, {}, {{SI, stack_seg}}, {}},
        {"push fs / pop gs", {0x0F, 0xA0, 0x0F, 0xA9}, {}, {}, {{GS, f_seg}}, {}},
        {"push gs / pop fs", {0x0F, 0xA8, 0x0F, 0xA1}, {}, {}, {{FS, g_seg}}, {}},
        {"push from sp 0 wraps to ffff",
         {0x50},
         {{SP, 0}, {AX, 0x5566}},
         {},
         {{SP, 0xFFFE}},
         {{stack_at + 0xFFFE, {0x66, 0x55}}}},
        {"pop at ffff wraps to 1",
         {0x58},
         {{SP, 0xFFFF}},
         {{stack_at + 0xFFFF, {0x11}}, {stack_at, {0x22}}},
         {{AX, 0x2211}, {SP, 1}},
         {}},
        {"push sp pushes the value before", {0x54, 0x58}, {}, {}, {{AX, stack_top}}, {}},
        {"pop sp takes the popped value", {0x68, 0x00, 0x02, 0x5C}, {}, {}, {{SP, 0x200}}, {}},
        {"0f with another byte stops with that byte",
         {0x0F, 0x05},
         {},
         {},
         {},
         {},
         x86_unknown_opcode,
         0x05},
    };
    // The same runner again, with SP starting at stack_top in each row unless the row lists SP.
    for (const x86_case& c : cases)
        run_case(c);
}

TEST_F(x86, routines_end_by_far_return_or_stop_on_what_they_cannot_run) {
    // Rows that end without a far return. CA ends the run like CB without reading its two operand
    // bytes. int 21h changes nothing and the run goes on. Prefixes are accepted only in the order
    // of the "all prefixes" row (66, then the segment prefixes as listed, each at most once, then
    // 67), so 26 66 stops on 0x66 and 26 26 stops on 0x26. A zero byte is an unknown opcode only
    // as the first instruction; after one that ran, it ends the run with x86_zero_byte.
    const x86_case cases[] = {
        {"ca returns without reading its operand",
         {0xB0, 1, 0xCA, 0x00, 0x00},
         {},
         {},
         {{AX, 1}},
         {}},
        {"int 21h is ignored", {0xCD, 0x21, 0xB0, 2}, {}, {}, {{AX, 2}}, {}},
        {"near return stops", {0xC3}, {}, {}, {}, {}, x86_unknown_opcode, 0xC3},
        {"nop stops", {0x90}, {}, {}, {}, {}, x86_unknown_opcode, 0x90},
        {"a prefix out of order stops as an opcode",
         {0x26, 0x66, 0x8B, 0x07},
         {},
         {},
         {},
         {},
         x86_unknown_opcode,
         0x66},
        {"a prefix twice stops as an opcode",
         {0x26, 0x26, 0x8B, 0x07},
         {},
         {},
         {},
         {},
         x86_unknown_opcode,
         0x26},
        {"a zero byte as the first opcode is unknown",
         {0x00},
         {},
         {},
         {},
         {},
         x86_unknown_opcode,
         0x00},
        {"a zero byte after an instruction ends the run",
         {0xB8, 1, 0, 0x00},
         {},
         {},
         {{AX, 1}},
         {},
         x86_zero_byte},
    };
    // Each row starts again from offset 0 of the code segment with a freshly built register set.
    for (const x86_case& c : cases)
        run_case(c);
}

// The zero-byte stop carries emulated_memory[0] as exit_code, here 42. Byte 0 lies below the wiped
// area, so the test sets it back to 0 itself.
TEST_F(x86, the_zero_byte_stop_reports_the_first_byte_of_emulated_memory) {
    emulated_memory[0] = 42;
    put(code_at, {0xB0, 0x01, 0x00});
    x86_registers cpu = table_registers();
    const x86_outcome outcome = x86_run(&cpu, 100);
    EXPECT_EQ(outcome.result, x86_zero_byte);
    EXPECT_EQ(outcome.exit_code, 42);
    emulated_memory[0] = 0;
}

// The three bytes of mov al,1 split across FFFF and 0000, so both the opcode fetch and the
// immediate fetch wrap. AX becomes 0x0201 from mov al,1 then mov ah,2.
TEST_F(x86, the_instruction_pointer_wraps_within_the_code_segment) {
    // mov al,1 at ffff..0000 (its immediate wraps), mov ah,2, then the return at 0003.
    put(code_at + 0xFFFF, {0xB0});
    put(code_at, {0x01, 0xB4, 0x02, 0xCB});
    x86_registers cpu = table_registers();
    cpu.ip = 0xFFFF;
    const x86_outcome outcome = x86_run(&cpu, 100);
    EXPECT_EQ(outcome.result, x86_returned);
    EXPECT_EQ(cpu.gpr[reg_ax], 0x0201u);
    // Code in the last segment never reads past the end of emulated memory.
    x86_load_segment(&cpu, seg_cs, 0xFFFF);
    cpu.ip = 0xFFFE;
    emulated_memory[0xFFFF0 + 0xFFFE] = 0xB0;
    emulated_memory[0xFFFF0 + 0xFFFF] = 0x07;
    emulated_memory[0xFFFF0] = 0xCB;
    EXPECT_EQ(x86_run(&cpu, 100).result, x86_returned);
    EXPECT_EQ(cpu.gpr[reg_ax] & 0xFF, 7u);
    // These bytes lie outside the saved and restored area, so the test zeroes them itself.
    emulated_memory[0xFFFF0 + 0xFFFE] = emulated_memory[0xFFFF0 + 0xFFFF] = 0;
    emulated_memory[0xFFFF0] = 0;
}

// An endless routine runs exactly as many instructions as the budget allows, then reports
// x86_step_limit.
TEST_F(x86, a_routine_that_never_returns_is_held_by_the_callers_budget) {
    endless_routine();
    x86_registers cpu = table_registers();
    // 100000 steps wrap IP through the 64 KiB routine a few times, so the count is not tied to
    // where the code ends.
    const x86_outcome outcome = x86_run(&cpu, 100000);
    EXPECT_EQ(outcome.result, x86_step_limit);
    EXPECT_EQ(outcome.instructions, 100000);
}

// The stop flag is set before the run, and the run is called with a budget of 0. The run ends with
// x86_stopped, and a nonzero count shows at least one instruction ran before the flag took effect.
TEST_F(x86, a_routine_that_never_returns_ends_when_the_program_is_stopped) {
    endless_routine();
    x86_registers cpu = table_registers();
    stop_program.store(1);
    const x86_outcome outcome = x86_run(&cpu, 0);
    // Cleared straight after the run, before any expectation, so later tests never start with the
    // program marked as stopped.
    stop_program.store(0);
    EXPECT_EQ(outcome.result, x86_stopped);
    EXPECT_GT(outcome.instructions, 0);
}

// ---- CALL ABSOLUTE and CALL INTERRUPT -------------------------------------------------------

TEST_F(x86, call_absolute_runs_in_the_def_seg_segment_with_ds_on_the_low_area) {
    // Bytes 0x500 through 0x507 are outside the area SetUp saves. The test keeps its own copy and
    // puts it back at the end.
    const bytes saved = at(0x500, 8);
    // mov ax,1234h; mov [0],ax; retf, in the default segment at offset 0x1000.
    put(0x500 + 0x1000, {0xB8, 0x34, 0x12, 0xA3, 0x00, 0x00, 0xCB});
    // With no arguments, the routine at offset 0x1000 of the default segment runs, and its store
    // to [0] lands at linear 0x500, the low area that DS points to.
    call_absolute(0, 0x1000, nullptr);
    EXPECT_EQ(at(0x500, 2), (bytes{0x34, 0x12}));
    // The offset is taken modulo 65536.
    put(0x500, {0, 0});
    // 0x11000 modulo 65536 is 0x1000, so the same routine runs and writes the same word again.
    call_absolute(0, 0x11000, nullptr);
    EXPECT_EQ(at(0x500, 2), (bytes{0x34, 0x12}));
    // In another segment: mov ax,cs; mov [0],ax; mov ax,ss; mov [2],ax; mov ax,ds; mov [4],ax;
    // mov ax,sp; mov [6],ax; retf.
    def_seg_statement(code_seg, true);
    // The routine stores CS, SS, DS and SP in turn at offsets 0, 2, 4 and 6 of DS, using 8C moves
    // and 89 E0 for SP.
    put(code_at + 0x20, {0x8C, 0xC8, 0xA3, 0, 0,    0x8C, 0xD0, 0xA3, 2, 0,   0x8C,
                         0xD8, 0xA3, 4,    0, 0x89, 0xE0, 0xA3, 6,    0, 0xCB});
    call_absolute(0, 0x20, nullptr);
    // CS is 0x1000, the DEF SEG value, and SS is 0xFFFF. DS stays 0x0050, the low area, even
    // though the code runs elsewhere. SP is 0xFFFC, with only the four-byte return address above
    // it.
    EXPECT_EQ(at(0x500, 8), (bytes{0x00, 0x10, 0xFF, 0xFF, 0x50, 0x00, 0xFC, 0xFF}));
    EXPECT_EQ(take_error(), 0);
    put(0x500, saved);
}

// Arguments are pushed first to last, so the last argument is the word nearest the return address,
// at [bp+4].
TEST_F(x86, call_absolute_pushes_its_arguments_in_order_under_a_far_return_address) {
    const bytes saved = at(0x500, 16);
    def_seg_statement(code_seg, true);
    // mov bp,sp; mov eax,[bp+0] (the return address); mov [0],eax; then the arguments from
    // [bp+4] on into [4], [6] and [8]; retf.
    put(code_at, {0x89, 0xE5, 0x66, 0x8B, 0x46, 0x00, 0x66, 0xA3, 0, 0, // return address
                  0x8B, 0x46, 0x04, 0xA3, 4,    0,                      // last argument
                  0x8B, 0x46, 0x06, 0xA3, 6,    0,                      // second
                  0x8B, 0x46, 0x08, 0xA3, 8,    0,                      // first
                  0xCB});
    const int16_t arguments[3] = {0x1111, 0x2222, -1};
    call_absolute(3, 0, arguments);
    // The dword at [bp+0] is the far return address, FFFF:FFFF in both words. Then follow -1
    // (last), 0x2222 and 0x1111 (first).
    EXPECT_EQ(at(0x500, 10), (bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x22, 0x22, 0x11, 0x11}));
    // The argument words sit at the top of segment FFFF, inside emulated memory.
    EXPECT_EQ(at(0xFFFF0 + 0xFFFA, 6), (bytes{0xFF, 0xFF, 0x22, 0x22, 0x11, 0x11}));
    // A negative argument count raises error 5 instead of running anything.
    call_absolute(-1, 0, nullptr);
    EXPECT_EQ(take_error(), 5);
    // Nothing runs while an error is pending.
    put(0x500, {0});
    // With error 7 already pending, call_absolute returns without running the routine. Byte 0x500
    // stays 0, and the pending error is still 7 rather than being replaced.
    raise_error(7);
    call_absolute(3, 0, arguments);
    EXPECT_EQ(emulated_memory[0x500], 0);
    EXPECT_EQ(take_error(), 7);
    put(0x500, saved);
}

// The register block a program passes in. It is ten words in this order, 20 bytes in all.
// INTERRUPT uses the first 16 bytes, through flags, and INTERRUPTX uses all 20, adding DS and ES.
struct register_words {
    uint16_t ax, bx, cx, dx, bp, si, di, flags, ds, es;
};

// Gives the byte view that call_interrupt and call_interrupt_x take for their in and out blocks.
uint8_t* as_bytes(register_words* r) {
    return reinterpret_cast<uint8_t*>(r);
}

TEST_F(x86, call_interrupt_copies_the_registers_through_the_handler) {
    // AX 0 asks int 33h for service 0, which answers AX 0xFFFF and BX 2. The other words pass
    // through, so CX 8 and DI 12 come back unchanged.
    register_words in = {0, 7, 8, 9, 10, 11, 12, 0x55, 13, 14};
    register_words out = {};
    out.flags = 0x77;
    call_interrupt(0x33, as_bytes(&in), 16, as_bytes(&out), 16);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(out.ax, 0xFFFF);
    EXPECT_EQ(out.bx, 2);
    EXPECT_EQ(out.cx, 8);
    EXPECT_EQ(out.di, 12);
    EXPECT_EQ(out.flags, 0x77); // the flags word is neither read nor written
    EXPECT_EQ(out.ds, 0);       // INTERRUPT has no segment words
    // Any other interrupt hands the registers back unchanged; INTERRUPTX adds DS and ES.
    out = {};
    // Interrupt 21h is not served, so every word comes back as given: AX 0, BX 7, plus the DS 13
    // and ES 14 that INTERRUPTX copies.
    call_interrupt_x(0x21, as_bytes(&in), 20, as_bytes(&out), 20);
    EXPECT_EQ(out.ax, 0);
    EXPECT_EQ(out.bx, 7);
    EXPECT_EQ(out.ds, 13);
    EXPECT_EQ(out.es, 14);
    struct short_case {
        bool x;
        int32_t in_length, out_length;
    };
    const short_case cases[] = {
        {false, 15, 16}, {false, 16, 15}, {true, 19, 20}, {true, 20, 16}, {false, -1, 16}};
    for (const short_case& c : cases) {
        out = {};
        out.ax = 0x1234;
        if (c.x)
            call_interrupt_x(0x33, as_bytes(&in), c.in_length, as_bytes(&out), c.out_length);
        else
            call_interrupt(0x33, as_bytes(&in), c.in_length, as_bytes(&out), c.out_length);
        EXPECT_EQ(take_error(), 5);
        EXPECT_EQ(out.ax, 0x1234);
    }
}

// int 33h inside an interpreted routine reaches the same handler as CALL INTERRUPT. BX starts at
// 0x99 and comes back as 2, and AX 0 becomes 0xFFFF.
TEST_F(x86, int_33h_inside_a_routine_answers_the_driver_check) {
    // mov ax,0; int 33h; mov [0],ax; mov [2],bx; retf.
    put(code_at, {0xB8, 0, 0, 0xCD, 0x33, 0xA3, 0, 0, 0x89, 0x1E, 2, 0});
    x86_registers cpu = table_registers();
    cpu.gpr[reg_bx] = 0x99;
    // The far return goes right after the twelve bytes of mov [2],bx, at offset 12.
    put(code_at + 12, {0xCB});
    EXPECT_EQ(x86_run(&cpu, 100).result, x86_returned);
    // Both words are stored through DS, the data segment from table_registers, at data_at and
    // data_at + 2.
    EXPECT_EQ(at(data_at, 4), (bytes{0xFF, 0xFF, 0x02, 0x00}));
}

// The byte is shown as two upper-case hex digits, with a leading zero for values below 0x10.
TEST_F(x86, unknown_opcode_message_names_the_byte_in_upper_case_hex) {
    char text[32];
    unknown_opcode_text(0xC3, text, sizeof text);
    EXPECT_STREQ(text, "Unknown Opcode (C3)");
    unknown_opcode_text(0x0A, text, sizeof text);
    EXPECT_STREQ(text, "Unknown Opcode (0A)");
}

} // namespace

// ---- INT 33h against the mouse ring ---------------------------------------------------------

namespace {

// Fixture for int 33h against the mouse ring. It builds on ScreenTest and empties the ring before
// and after each test, so no records carry over between tests.
class mouse_interrupt : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        mouse_ring_reset();
        // Window positions map one to one onto a 640x400 frame, whatever earlier tests placed.
        full_screen_mode.store(0);
        compute_placement(640, 400, 640, 400);
    }
    void TearDown() override {
        mouse_ring_reset();
        ScreenTest::TearDown();
    }
    // CALL INTERRUPT &H33 with AX; returns AX, BX, CX, DX.
    static std::vector<uint16_t> int33(uint16_t ax) {
        // Only AX is set; every other word goes in as 0.
        register_words in = {};
        in.ax = ax;
        register_words out = {};
        // Length 16 is the INTERRUPT size; anything shorter would raise error 5, which the next
        // line would catch.
        call_interrupt(0x33, as_bytes(&in), 16, as_bytes(&out), 16);
        EXPECT_EQ(take_error(), 0);
        return {out.ax, out.bx, out.cx, out.dx};
    }
};

// Service 3 reads the newest record. In text mode x passes through and y is halved, so 399 gives
// 199 and 50 gives 25. Modes 1 and 13 double x (100 gives 200), while modes 9 and 12 report pixels
// as they are. Buttons set bit 1 for left and bit 2 for right; middle adds nothing, and left plus
// right gives 3.
TEST_F(mouse_interrupt, position_and_buttons_come_from_the_newest_record_in_driver_units) {
    struct state_case {
        const char* name;
        int32_t mode;
        int32_t x, y;
        std::vector<int32_t> buttons; // button indices held (1 left, 2 middle, 3 right)
        uint16_t bx, cx, dx;
    };
    const state_case cases[] = {
        {"text: eight units a cell", 0, 100, 50, {}, 0, 100, 25},
        {"text: the first pixel", 0, 0, 0, {}, 0, 0, 0},
        {"text: the last pixel", 0, 639, 399, {}, 0, 639, 199},
        {"text: left button", 0, 8, 16, {1}, 1, 8, 8},
        {"text: right and left", 0, 8, 16, {1, 3}, 3, 8, 8},
        {"text: the middle button is not reported", 0, 8, 16, {2}, 0, 8, 8},
        {"mode 12: pixels", 12, 100, 50, {3}, 2, 100, 50},
        {"mode 13: x doubled", 13, 100, 50, {}, 0, 200, 50},
        {"mode 1: x doubled", 1, 100, 50, {}, 0, 200, 50},
        {"mode 9: pixels", 9, 300, 200, {}, 0, 300, 200},
    };
    for (const state_case& c : cases) {
        // The ring is reset after the mode change so that only this row's move and button records
        // are in it.
        screen_statement(c.mode, 0, 0, 0, 0, pass_mode);
        mouse_ring_reset();
        mouse_moved(c.x, c.y);
        for (int32_t b : c.buttons)
            mouse_button_down(b, c.x, c.y);
        // Service 3 must only peek: the read index is compared after the call, so a call that
        // consumed records would fail here.
        const int32_t read_before = mouse_read_index.load();
        const std::vector<uint16_t> got = int33(3);
        EXPECT_EQ(got[0], 3) << c.name;
        EXPECT_EQ(got[1], c.bx) << c.name;
        EXPECT_EQ(got[2], c.cx) << c.name;
        EXPECT_EQ(got[3], c.dx) << c.name;
        EXPECT_EQ(mouse_read_index.load(), read_before) << c.name;
    }
}

TEST_F(mouse_interrupt, reset_show_hide_and_unknown_services) {
    // Service 0 answers AX 0xFFFF and BX 2, with CX and DX 0.
    EXPECT_EQ(int33(0), (std::vector<uint16_t>{0xFFFF, 2, 0, 0}));
    // With the screen hidden the pointer calls only remember the shape: the calls return and
    // change nothing the program can see.
    const int32_t hidden = screen_hidden.exchange(1);
    const int32_t shape = current_mouse_cursor_shape();
    EXPECT_EQ(int33(2)[0], 2);
    EXPECT_EQ(int33(1)[0], 1);
    // Show and hide return their service number in AX, and the cursor shape the program can read
    // is unchanged.
    EXPECT_EQ(current_mouse_cursor_shape(), shape);
    screen_hidden.store(hidden);
    // Service 4 is not answered: AX comes back as 4, and the other words stay at the 0 they went
    // in with.
    EXPECT_EQ(int33(4), (std::vector<uint16_t>{4, 0, 0, 0}));
}

} // namespace
