// CALL ABSOLUTE, CALL INTERRUPT and CALL INTERRUPTX: the statements that run machine code or a
// software interrupt through the x86 interpreter. Program thread only.
#pragma once

#include <cstdint>

// Runs the routine at offset (taken modulo 65536) of the DEF SEG segment with count argument
// words pushed in list order. An instruction outside the interpreter's subset shows "X86 Error"
// and ends the process with exit code 86; a zero byte where an instruction should start ends it
// with the first byte of emulated memory as the exit code.
void call_absolute(int32_t count, int32_t offset, const int16_t* arguments);

// Register records: 16-bit words AX, BX, CX, DX, BP, SI, DI, flags (INTERRUPTX: then DS, ES), at
// least 16 bytes (20 for INTERRUPTX) long, else error 5.
void call_interrupt(int32_t n, const uint8_t* in, int32_t in_length, uint8_t* out,
                    int32_t out_length);
void call_interrupt_x(int32_t n, const uint8_t* in, int32_t in_length, uint8_t* out,
                      int32_t out_length);

// The message an unknown opcode shows: "Unknown Opcode (C3)" for the byte 0xC3.
void unknown_opcode_text(uint8_t opcode, char* text, int text_size);
