// DEF SEG, PEEK and POKE: byte access to emulated memory by segment and offset.
//
// peek_segment is the segment PEEK, POKE and CALL ABSOLUTE work in; offsets are range-checked
// (-65536 to 65535) before they are cut to 16 bits, and the byte is then reached through the
// checked helpers of emulated_access.h. Program thread only.
#pragma once

#include <cstdint>

// The segment of low_area (offset 0x500), where offset 0 points at start.
constexpr uint16_t low_area_segment = 0x50;
extern uint16_t peek_segment;

void def_seg_statement(int32_t segment, bool given);
int32_t peek_function(int32_t offset);
void poke_statement(int32_t offset, int32_t value);

// Start-up: DEF SEG without a segment.
void memory_access_startup();
