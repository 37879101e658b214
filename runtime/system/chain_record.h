// The image record as it travels in a hand-over file: 176 bytes, every field little-endian at a
// fixed offset, whatever the compiler makes of img_rec in memory. Pointer and lock slots are
// written as 0 and never read back.
#pragma once

#include <cstddef>
#include <cstdint>

struct img_rec;

constexpr size_t chain_record_bytes = 176;

// Writes the record's fields into out.
void chain_record_encode(const img_rec* rec, uint8_t* out);
// Reads every field the layout carries into rec, pointers and lock fields set to 0; rec is a
// scratch record, never a live one (the caller copies value fields over a live record).
void chain_record_decode(const uint8_t* in, img_rec* rec);
