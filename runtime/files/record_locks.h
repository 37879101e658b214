// LOCK and UNLOCK of records (random files), byte ranges (binary files) and whole files.
//
// The locks are held against other open files, in this process or another, and vanish when the
// file is closed or its process ends. This record's own held ranges are kept in a table, so a
// LOCK overlapping one it already holds, and an UNLOCK that does not name exactly a held range,
// are error 70 as on the old system. Program thread only.
#pragma once

#include <cstdint>

// passed: bit 0 start written, bit 1 end written.
void lock_statement(int32_t number, int64_t start, int64_t end, int32_t passed);
void unlock_statement(int32_t number, int64_t start, int64_t end, int32_t passed);
// Raw level: inclusive byte range, -1 standing for the whole file (first -1 means 0, last -1 the
// top). 0, -2 (not in use), -4 (bad range), -7 (held elsewhere / not held), -9.
int32_t file_lock_raw(int32_t index, int64_t first, int64_t last);
int32_t file_unlock_raw(int32_t index, int64_t first, int64_t last);
