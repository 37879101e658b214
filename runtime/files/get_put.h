// GET and PUT of variables and strings on binary and random files.
//
// Positions are 1-based: byte p - 1 of a binary file, byte (r - 1) * record length of a random
// file; without a position the file's current position is used. In random files a string is
// stored as a length header and its bytes: 2 bytes for lengths below 32768, else 2 + 6 bytes
// (the low 15 bits with bit 15 set, then the length >> 15). Program thread only; nothing happens
// while an error is pending; negative numbers (network connections) do nothing.
#pragma once

#include <cstdint>

struct rt_str;

void get_variable(int32_t number, int64_t position, void* bytes, int64_t size, int32_t given);
void put_variable(int32_t number, int64_t position, const void* bytes, int64_t size, int32_t given);
void get_string(int32_t number, int64_t position, rt_str* s, int32_t given);
void put_string(int32_t number, int64_t position, const rt_str* s, int32_t given);

// The header of a random-file string record for a length; gives its size in bytes (2 or 8).
int32_t string_record_header(int64_t length, uint8_t header[8]);
// Decodes a header from a record of record_length bytes; false (error 59 territory) when the
// header and its length do not fit.
bool string_record_decode(const uint8_t* record, int64_t record_length, int64_t* header_size,
                          int64_t* length);
