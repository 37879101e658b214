// LOCK and UNLOCK: BASIC ranges to byte ranges, the table of held ranges, the platform's locks.
//
// A record range whose byte offsets would overflow 64 bits, and a last record below the first,
// are error 5 like records below 1.
#include "runtime/files/record_locks.h"

#include "runtime/core/errors.h"
#include "runtime/files/file_errors.h"
#include "runtime/files/file_table.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The inclusive top bound used for a last of -1, so the range reaches the largest 64-bit offset.
constexpr uint64_t to_the_top = UINT64_MAX;

// Inclusive ranges overlap when each starts no later than the other ends. For example, [0,9] and
// [9,20] overlap, while [0,9] and [10,20] do not.
bool overlaps(const lock_range& a, uint64_t first, uint64_t last) {
    return a.first <= last && first <= a.last;
}

bool remember(file_record& rec, uint64_t first, uint64_t last) {
    if (rec.lock_count == rec.lock_capacity) {
        // Capacity grows 0, 4, 8, 16 and so on. If realloc fails, the old table stays valid and
        // unchanged.
        const int32_t capacity = rec.lock_capacity ? rec.lock_capacity * 2 : 4;
        void* grown = std::realloc(rec.locks, size_t(capacity) * sizeof(lock_range));
        if (!grown) return false;
        rec.locks = static_cast<lock_range*>(grown);
        rec.lock_capacity = capacity;
    }
    rec.locks[rec.lock_count++] = lock_range{first, last};
    return true;
}

// Checks a raw range and turns it into unsigned inclusive bounds.
int32_t raw_range(int32_t index, int64_t first, int64_t last, uint64_t* from, uint64_t* to) {
    if (index < 0 || index >= file_table_count || !file_table[index].in_use) return raw_not_in_use;
    // After first -1 becomes 0, any other negative first, a last below -1, or a last below first
    // is -4. For example, (-1, 5) passes as bytes 0 to 5.
    if (first == -1) first = 0;
    if (first < 0 || last < -1 || (last >= 0 && last < first)) return raw_bad_argument;
    *from = uint64_t(first);
    *to = last == -1 ? to_the_top : uint64_t(last);
    return 0;
}

// The byte range of a statement; false when it is error 5.
bool statement_range(const file_record& rec, int64_t start, int64_t end, int32_t passed,
                     int64_t* first, int64_t* last) {
    *first = -1;
    *last = -1;
    // Input and output files, and statements with neither start nor end, keep both bounds at -1,
    // which raw_range reads as 0 to the top: the whole file.
    if (rec.mode == mode_input || rec.mode == mode_output) return true;
    const bool has_start = passed & 1, has_end = passed & 2;
    if (!has_start && !has_end) return true;
    // Random files count in records of record_length bytes, binary files in bytes. For example,
    // with record length 128, LOCK 3 TO 5 gives first = 2*128 = 256 and last = 5*128 - 1 = 639.
    const int64_t unit = rec.mode == mode_random ? rec.record_length : 1;
    if (has_start) {
        if (start < 1 || __builtin_mul_overflow(start - 1, unit, first)) return false;
    }
    // With only an end, first stays -1 (offset 0), so the range runs from the file's start through
    // that record. With only a start, the range is that one record.
    const int64_t last_unit = has_end ? end : start;
    // The product here is at least 1, so subtracting 1 afterwards stays non-negative; a product
    // that does not fit int64_t is error 5.
    if (last_unit < 1 || __builtin_mul_overflow(last_unit, unit, last)) return false;
    *last -= 1;
    // An end below the start, as in LOCK 5 TO 3, is error 5.
    if (has_start && has_end && end < start) return false;
    return true;
}

void lock_or_unlock(int32_t number, int64_t start, int64_t end, int32_t passed, bool lock) {
    if (pending_error.load() != 0) return;
    const int32_t index = file_index_of(number);
    if (index < 0) {
        raise_error(error_bad_file_number);
        return;
    }
    // What was written before the LOCK goes out before it, and what was written under the lock
    // goes out before the UNLOCK gives the range to others.
    const int32_t written = file_write_out(index);
    if (written != 0) {
        raise_error(raw_code_error(written));
        return;
    }
    int64_t first = -1, last = -1;
    if (!statement_range(file_table[index], start, end, passed, &first, &last)) {
        raise_error(error_illegal_function_call);
        return;
    }
    const int32_t code =
        lock ? file_lock_raw(index, first, last) : file_unlock_raw(index, first, last);
    // -7 (held elsewhere, or no matching held range) is error 70, -4 is error 5, -2 is an invalid
    // handle, and any other platform failure is a path/file access error.
    switch (code) {
    case 0:
        return;
    case fio_denied:
        raise_error(error_permission_denied);
        return;
    case raw_bad_argument:
        raise_error(error_illegal_function_call);
        return;
    case raw_not_in_use:
        raise_error(error_invalid_handle);
        return;
    default:
        raise_error(error_path_file_access);
    }
}

} // namespace

int32_t file_lock_raw(int32_t index, int64_t first, int64_t last) {
    uint64_t from = 0, to = 0;
    const int32_t checked = raw_range(index, first, last, &from, &to);
    if (checked != 0) return checked;
    file_record& rec = file_table[index];
    for (int32_t i = 0; i < rec.lock_count; i++)
        if (overlaps(rec.locks[i], from, to)) return fio_denied;
    const int32_t code = fio_lock_range(&file_handles[index], from, to);
    if (code != 0) return code;
    // If the table cannot grow, the platform lock is released again so the table and the platform
    // stay in step.
    if (!remember(rec, from, to)) {
        fio_unlock_range(&file_handles[index], from, to);
        return fio_failed;
    }
    return 0;
}

int32_t file_unlock_raw(int32_t index, int64_t first, int64_t last) {
    uint64_t from = 0, to = 0;
    const int32_t checked = raw_range(index, first, last, &from, &to);
    if (checked != 0) return checked;
    file_record& rec = file_table[index];
    for (int32_t i = 0; i < rec.lock_count; i++) {
        // UNLOCK must name exactly a held range; a part of one, or a range covering it, falls
        // through to fio_denied.
        if (rec.locks[i].first != from || rec.locks[i].last != to) continue;
        const int32_t code = fio_unlock_range(&file_handles[index], from, to);
        if (code != 0) return code;
        // Removal moves the last entry into the freed slot, so the table's order is not kept.
        rec.locks[i] = rec.locks[--rec.lock_count];
        return 0;
    }
    return fio_denied;
}

void lock_statement(int32_t number, int64_t start, int64_t end, int32_t passed) {
    lock_or_unlock(number, start, end, passed, true);
}

void unlock_statement(int32_t number, int64_t start, int64_t end, int32_t passed) {
    lock_or_unlock(number, start, end, passed, false);
}
