// COMMON across CHAIN: the giving program's COMMON variables written into the block the next
// CHAIN carries, and the chained program's COMMON variables filled from the block it was started
// with.
//
// A program describes its COMMON variables once, as a table in the order of its COMMON
// statements. Values are matched by position and kind, as the classic compilers did: the first
// position whose kind (or fixed length, record size or array element) differs from the given
// value's ends the matching, and that variable and all after it keep their start values. An
// array arrives with the giver's bounds and replaces whatever storage the receiver had.
//
// Invariants: give never writes outside the variables it reads, take never writes outside the
// variables the table names (a record is written only through its own unpack routine, an array
// only after it has been dimensioned to the given bounds). Program thread only.
#pragma once

#include "runtime/system/common_block.h"

#include <cstdint>

struct common_item {
    uint8_t kind;    // common_integer .. common_array
    uint8_t element; // arrays: the element's kind (common_integer .. common_record)
    int32_t size;    // a fixed string's length, a record's packed size (for arrays, an element's)
    // int16_t*, int32_t*, float*, double*, rt_str** (strings and fixed strings), the record
    // struct, or rt_array*.
    void* variable;
    void (*pack)(const void* record, uint8_t* out); // records
    void (*unpack)(void* record, const uint8_t* in);
};

// Before CHAIN: the values become the block the hand-over carries. Error 7 when they do not fit
// the block's limit (the CHAIN that follows then does not happen).
void chain_common_give(const common_item* items, int32_t count);
// At the program's start: fills the variables from the block it was started with, if any.
void chain_common_take(const common_item* items, int32_t count);
