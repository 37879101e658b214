// FIELD: strings tied to slices of a random file's record buffer, and GET and PUT of whole
// records through that buffer.
//
// Invariants:
// - A tied string carries a field_link; it sits in its file's field list while the tie is
//   current (its number is open, in random mode, with the open serial the link recorded).
// - After every change of the buffer each string of the file's list is refreshed, so it holds
//   exactly its slice. A stale tie (the number closed or reopened) never touches any buffer: the
//   next LSET or RSET drops it.
// - field_refresh ends the process (exit codes 7701-7704) if it is ever asked about a number
//   that is not an open random file or finds an empty list entry: the buffer's bookkeeping would
//   be broken, and carrying on could write one file's data into another.
// Program thread only.
#pragma once

#include <cstdint>

struct rt_str;

struct field_link {
    int32_t file_number;
    uint64_t open_serial;
    int64_t field_length;
    int64_t field_offset;
};

void field_start(int32_t number);
void field_add(rt_str* s, int64_t size);
void field_refresh(int32_t number);
// After LSET or RSET on a tied string: its bytes go into its slice.
void field_store(rt_str* s);
// Called when a tied string is freed.
void field_unlink(rt_str* s);
void get_record(int32_t number, int64_t record, int32_t given);
void put_record(int32_t number, int64_t record, int32_t given);
