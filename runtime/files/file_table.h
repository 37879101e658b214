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
// - Only text output (mode 4, append included) keeps an output buffer: out_count bytes that
//   belong at out_start, never more than out_capacity; in a file not opened for append out_start
//   + out_count is the position while any wait. They are written out when the buffer fills, when
//   the position moves elsewhere, before any read, LOF, LOC, EOF, SEEK, LOCK or UNLOCK of the
//   same file and another OPEN of it, at CLOSE, by flush_all_files (SHELL, CHAIN) and at every
//   ending of the process (the before-end hook). A write-out that other programs' locks refuse
//   keeps the bytes; any other failed write-out drops them and is the error of the statement
//   that caused it. records_with_output counts the records whose buffer holds bytes.
// - A read or write first looks at other programs' locks over its bytes (error 70 when one is
//   held there); a range found free is trusted while the lock generation stays the same.
// Program thread only, except close_all_files, which the exit sequence calls once the program
// thread has parked, and the before-end hook, which may run on any thread: everything it reads
// (the table, in_use, append, the output buffers and descriptors) changes only under
// files_guard, which it takes and keeps until the process is gone.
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

// Bytes first..last found free of other programs' locks at a lock generation.
struct lock_window {
    uint64_t first;
    uint64_t last;
    uint64_t generation;
    uint8_t valid;
};

constexpr uint32_t out_capacity = 65536;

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
    // Text output waiting to be written; append: every write-out lands at the file's end.
    uint8_t append;
    uint8_t* out_bytes;
    uint32_t out_count;
    int64_t out_start;
    lock_window read_window;
    lock_window write_window;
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
// creation 0 existing only, 1 open or create, 2 create or truncate, 3 read-write with fall-back,
// 4 open or create for appending.
constexpr int32_t creation_append = 4;
int32_t file_open_raw(const uint8_t* name, int32_t len, uint32_t access, uint32_t share,
                      int32_t creation);
// Writes out and closes; fio_denied (the file stays open, its bytes kept) when other programs'
// locks refuse the write-out; another failed write-out closes the file and gives its code.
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
// Closes every open file at END and in the exit sequence: the output is written out whatever
// other programs have locked, and what cannot be written is reported on stderr.
void close_all_files();
// Writes out the output of the file index has open, through every record of it: 0 or the code.
int32_t file_write_out(int32_t index);
// Writes out every file's output (before SHELL and CHAIN start a child); false when a write-out
// failed, its error raised.
bool flush_all_files();
// The BASIC error for a raw code of a read or write statement.
int32_t raw_code_error(int32_t code);
