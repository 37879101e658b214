// The table of BASIC file numbers and the table of open files, with the raw operations every file
// statement is built on (open, close, size, seek, read, write).
//
// Invariants:
// - file_number_table[n] is the file_table index bound to number n, or -1; an in-use record's
//   file_number points back at its slot. Numbers run 1..max_file_number; asking about a number
//   never grows the table, only OPEN binding one does.
// - A freed record goes on a stack of free indices and is reused last-in first-out; a record
//   handed out is all zeros except its new open serial, which is never reused.
// - position is the byte offset of the next read or write, never negative; every read and write
//   moves it by exactly the bytes moved.
// - Only text input (mode 3) keeps a read cache (nothing writes through such a record); a read
//   is served from it only when the whole range at the position lies inside it, else it is
//   filled again from the position, so a file that grew is seen once the cache runs out.
// Program thread only, except close_all_files, which the exit sequence calls once the program
// thread has parked.
#pragma once

#include "runtime/platform/file_io.h"

#include <cstdint>

struct rt_str;

constexpr int32_t max_file_number = 32767;

// Modes as stored in the record (append is stored as output).
constexpr uint8_t mode_random = 1;
constexpr uint8_t mode_binary = 2;
constexpr uint8_t mode_input = 3;
constexpr uint8_t mode_output = 4;

// Raw result codes beyond those of the platform layer.
constexpr int32_t raw_short_write = -1;
constexpr int32_t raw_not_in_use = -2;
constexpr int32_t raw_not_allowed = -3; // not opened for that direction; size unreadable
constexpr int32_t raw_bad_argument = -4;
constexpr int32_t raw_short_read = -10;

struct lock_range {
    uint64_t first;
    uint64_t last;
};

struct file_record {
    uint64_t open_serial;
    uint8_t in_use;
    uint8_t can_read;
    uint8_t can_write;
    uint8_t deny_read;
    uint8_t deny_write;
    int64_t position;
    uint8_t read_at_end;
    int32_t file_number;
    uint8_t mode;
    int64_t record_length;
    uint8_t* record_buffer;
    rt_str** field_list;
    int32_t field_count;
    int64_t record_counter; // text output: the current column
    uint64_t last_read_count;
    // Read cache of text input: bytes of the file from cache_start.
    uint8_t* cache;
    int64_t cache_start;
    uint64_t cache_count;
    // Byte ranges this record holds locked (LOCK), so overlaps and stray UNLOCKs are caught.
    lock_range* locks;
    int32_t lock_count;
    int32_t lock_capacity;
};

extern file_record* file_table;
extern fio_handle* file_handles;
extern int32_t file_table_count;
extern int32_t* file_number_table;
extern int32_t file_number_capacity;

// Index of the record bound to number, or -1 (also for numbers out of range).
int32_t file_index_of(int32_t number);
// The record bound to number, or null.
file_record* file_of(int32_t number);

// name/len: the BASIC name; access bits 1 read, 2 write; share bits 1 deny read, 2 deny write;
// creation 0 existing only, 1 open or create, 2 create or truncate, 3 read-write with fall-back.
int32_t file_open_raw(const uint8_t* name, int32_t len, uint32_t access, uint32_t share,
                      int32_t creation);
int32_t file_close_raw(int32_t index);
int64_t file_size(int32_t index);
int32_t file_seek(int32_t index, int64_t offset);
int64_t file_tell(int32_t index);
// offset -1: at the current position.
int32_t file_read(int32_t index, int64_t offset, void* buffer, int64_t count);
int32_t file_write(int32_t index, int64_t offset, const void* bytes, int64_t count);
int32_t file_write_parts(int32_t index, const fio_part* parts, int32_t part_count);
// Text input: the bytes the read cache holds from the position on, filling it when it holds none
// there; *count 0 at the end of the file, after a failed read, or for other modes. The bytes stay
// valid until the next read; file_consume moves the position over those a caller took.
const uint8_t* file_cached_bytes(int32_t index, uint64_t* count);
void file_consume(int32_t index, uint64_t count);
int32_t file_at_end(int32_t index);
int32_t file_eof_flag(int32_t index);
int32_t file_number_state(int32_t number);
int32_t free_file_number();

// Binds number to index both ways, growing the number table as needed; false when it cannot.
bool file_bind_number(int32_t number, int32_t index);
// Whether any open record is the file with this identity (KILL and NAME refuse those).
bool file_identity_open(uint64_t device, uint64_t inode);
// Closes every open file (CLOSE without a number, END and the exit sequence).
void close_all_files();
// The BASIC error for a raw code of a read or write statement.
int32_t raw_code_error(int32_t code);
