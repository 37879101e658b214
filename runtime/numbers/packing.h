// MKx$ and CVx: a number's bytes in a string and back, little-endian as the value lies in
// memory; MKSMBF$, MKDMBF$, CVSMBF and CVDMBF: the MBF forms of old data files.
//
// Packing gives a new temporary of the type's width; unpacking reads the first bytes of a string
// and raises error 5 with result 0 when it is too short. The 8- and 16-bit readers give the bytes
// as an unsigned value (stored into a signed variable of that width it reads as signed).
// Program thread only; everything returns at once (empty string, 0) while an error is pending.
#pragma once

#include <cstdint>

struct rt_str;

// Bytes of the packed extended form: the 80-bit value in bytes 0-9, the rest 0.
constexpr int32_t packed_extended_bytes = 32;

rt_str* pack_byte(uint32_t value); // 8-bit, signed or unsigned (the low byte)
rt_str* pack_word(uint32_t value); // 16-bit (the low two bytes): MKI$
rt_str* pack_int32(int32_t value); // MKL$
rt_str* pack_uint32(uint32_t value);
rt_str* pack_int64(int64_t value);
rt_str* pack_uint64(uint64_t value);
rt_str* pack_single(float value);  // MKS$
rt_str* pack_double(double value); // MKD$
rt_str* pack_extended(long double value);
// A bit field of width 1 to 64 bits: the value masked to its width in (width + 7) / 8 bytes.
// Another width is error 5.
rt_str* pack_bits(uint64_t value, int32_t width);

uint8_t unpack_byte(const rt_str* s);
uint16_t unpack_word(const rt_str* s); // CVI
int32_t unpack_int32(const rt_str* s); // CVL
uint32_t unpack_uint32(const rt_str* s);
int64_t unpack_int64(const rt_str* s);
uint64_t unpack_uint64(const rt_str* s);
float unpack_single(const rt_str* s);  // CVS
double unpack_double(const rt_str* s); // CVD
long double unpack_extended(const rt_str* s);
// The low width bits of the first (width + 7) / 8 bytes; the signed form extends bit width - 1.
uint64_t unpack_ubits(const rt_str* s, int32_t width);
int64_t unpack_bits(const rt_str* s, int32_t width);

// MBF single: zero and denormals pack to 00 00 00 00; an IEEE exponent of 254 or 255 (too large,
// infinity, NaN) is error 5 with an empty string. MBF exponent bytes 0, 1 and 2 read as 0.
rt_str* pack_mbf_single(float value);
float unpack_mbf_single(const rt_str* s);
// MBF double: magnitudes from 2^-128 to below 2^127 pack, smaller ones (zero included) pack to
// eight zero bytes; 2^127 and above, infinities and NaN are error 5 with an empty string. Reading
// rounds the 55-bit MBF mantissa to 52 bits, ties to even; an exponent byte of 0 reads as 0.
rt_str* pack_mbf_double(double value);
double unpack_mbf_double(const rt_str* s);
