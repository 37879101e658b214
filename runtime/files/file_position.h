// EOF, LOF, LOC and SEEK: where an open file stands.
//
// EOF is true (-1) once the next read would pass the end: for text input also when the next byte
// is Ctrl+Z (byte 26), which ends a text file. LOC and SEEK count records in random files and
// bytes otherwise; SEEK is 1-based (the next record or byte), LOC the last one read or written.
// A number that is not open is error 52. Program thread only; 0 while an error is pending.
#pragma once

#include <cstdint>

int32_t eof_function(int32_t number);
int64_t lof_function(int32_t number);
int64_t loc_function(int32_t number);
int64_t seek_function(int32_t number);
// SEEK #n, position: a position below 1, or one whose byte offset overflows, is error 63.
void seek_statement(int32_t number, int64_t position);
