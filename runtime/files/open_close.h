// OPEN, CLOSE and FREEFILE: binding file numbers to open files.
//
// A failed OPEN leaves its number free and every file as it was (an output file is emptied only
// once its open and sharing checks have passed). Program thread only; nothing happens while an
// error is pending.
#pragma once

#include <cstdint>

struct rt_str;

// mode: 0 or 1 random, 2 binary, 3 input, 4 output, 5 append. access: 0 none, 1 read write,
// 2 read, 3 write. lock: 0 none, 1 shared, 2 lock read write, 3 lock read, 4 lock write.
constexpr int32_t open_mode_random = 1;
constexpr int32_t open_mode_binary = 2;
constexpr int32_t open_mode_input = 3;
constexpr int32_t open_mode_output = 4;
constexpr int32_t open_mode_append = 5;
constexpr int32_t open_access_default = 0;
constexpr int32_t open_access_read_write = 1;
constexpr int32_t open_access_read = 2;
constexpr int32_t open_access_write = 3;
constexpr int32_t open_lock_default = 0;
constexpr int32_t open_lock_shared = 1;
constexpr int32_t open_lock_read_write = 2;
constexpr int32_t open_lock_read = 3;
constexpr int32_t open_lock_write = 4;
void open_statement(const rt_str* name, int32_t mode, int32_t access, int32_t lock, int32_t number,
                    int64_t record_length, int32_t record_length_given);
void close_statement(int32_t number, int32_t given);
int32_t freefile_function();
