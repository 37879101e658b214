// GET and PUT on binary and random files through the raw operations.
//
// Every byte offset is computed with overflow checks: a record number whose record would end
// beyond the 64-bit range is error 63 before anything moves. A random-file string header is
// decoded in 64 bits and checked against the record before a byte of it is copied.
#include "runtime/files/get_put.h"

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/files/file_errors.h"
#include "runtime/files/file_table.h"
#include "runtime/core/byte_order.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int64_t short_header_limit = 32768;

struct transfer {
    int32_t index;
    file_record* rec;
    int64_t start; // byte offset of the transfer, or -1 for the current position
    int64_t begin; // where the transfer begins either way
};

// The common checks of GET and PUT; false (with the error raised) when the statement stops.
bool prepare(int32_t number, int64_t position, int32_t given, int64_t size, bool put, transfer* t) {
    if (pending_error.load() != 0 || number < 0) return false;
    t->index = file_index_of(number);
    if (t->index < 0) {
        raise_error(error_bad_file_number);
        return false;
    }
    t->rec = &file_table[t->index];
    if (t->rec->mode != mode_random && t->rec->mode != mode_binary) {
        raise_error(error_bad_file_mode);
        return false;
    }
    if (put ? !t->rec->can_write : !t->rec->can_read) {
        raise_error(error_path_file_access);
        return false;
    }
    t->start = -1;
    if (given) {
        if (position < 1) {
            raise_error(error_bad_record_number);
            return false;
        }
        t->start = position - 1;
        int64_t record_end = 0;
        if (t->rec->mode == mode_random &&
            (__builtin_mul_overflow(position, t->rec->record_length, &record_end) ||
             __builtin_mul_overflow(position - 1, t->rec->record_length, &t->start))) {
            raise_error(error_bad_record_number);
            return false;
        }
    }
    t->begin = t->start >= 0 ? t->start : t->rec->position;
    if (t->rec->mode == mode_random && size > t->rec->record_length) {
        raise_error(error_bad_record_length);
        return false;
    }
    return true;
}

// In a random file a transfer shorter than a record (or cut short by the end of the file) leaves
// the position at the next record.
void to_next_record(const transfer& t, int64_t size) {
    if (t.rec->mode != mode_random || size >= t.rec->record_length) return;
    int64_t next = 0;
    if (!__builtin_add_overflow(t.begin, t.rec->record_length, &next)) file_seek(t.index, next);
}

// One scratch record for string GETs, kept between statements.
uint8_t* scratch = nullptr;
int64_t scratch_size = 0;

uint8_t* scratch_of(int64_t size) {
    if (size <= scratch_size) return scratch;
    void* grown = std::realloc(scratch, size_t(size));
    if (!grown) return nullptr;
    scratch = static_cast<uint8_t*>(grown);
    scratch_size = size;
    return scratch;
}

// A string whose bytes belong to someone else gets its own copy before GET writes into it.
void own_bytes(rt_str* s) {
    if (s->external) str_assign(s, str_from_text(reinterpret_cast<const char*>(s->data), s->len));
}

void get_random_string(const transfer& t, rt_str* s) {
    const int64_t length = t.rec->record_length;
    uint8_t* record = scratch_of(length);
    if (!record) {
        raise_error(error_out_of_memory);
        return;
    }
    const int64_t record_start = t.begin;
    const int32_t code = file_read(t.index, t.start, record, length);
    if (code != 0 && code != raw_short_read) {
        raise_error(raw_code_error(code));
        return;
    }
    if (code == raw_short_read) to_next_record(t, 0);
    if (t.rec->last_read_count == 0) {
        str_assign(s, empty_string);
        return;
    }
    int64_t header = 0, count = 0;
    if (!string_record_decode(record, length, &header, &count)) {
        file_seek(t.index, record_start);
        raise_error(error_bad_record_length);
        return;
    }
    str_assign(s, str_from_text(reinterpret_cast<const char*>(record + header), int32_t(count)));
}

} // namespace

int32_t string_record_header(int64_t length, uint8_t header[8]) {
    if (length < short_header_limit) {
        header[0] = uint8_t(length);
        header[1] = uint8_t(length >> 8);
        return 2;
    }
    const uint64_t value = uint64_t(length);
    header[0] = uint8_t(value);
    header[1] = uint8_t(((value >> 8) & 0x7F) | 0x80);
    const uint64_t high = value >> 15;
    store_le(header + 2, high, 6);
    return 8;
}

bool string_record_decode(const uint8_t* record, int64_t record_length, int64_t* header_size,
                          int64_t* length) {
    if (record_length < 2) return false;
    const uint64_t word = uint64_t(record[0]) | uint64_t(record[1]) << 8;
    uint64_t value = word;
    *header_size = 2;
    if (word & 0x8000) {
        if (record_length < 8) return false;
        const uint64_t high = load_le(record + 2, 6);
        // 48 bits shifted by 15 fit in 63: the sum below cannot wrap.
        value = (word & 0x7FFF) | high << 15;
        *header_size = 8;
    }
    if (value > uint64_t(record_length - *header_size)) return false;
    *length = int64_t(value);
    return true;
}

void get_variable(int32_t number, int64_t position, void* bytes, int64_t size, int32_t given) {
    transfer t{};
    if (!prepare(number, position, given, size, false, &t)) return;
    const int32_t code = file_read(t.index, t.start, bytes, size);
    if (code != 0 && code != raw_short_read) {
        raise_error(raw_code_error(code));
        return;
    }
    to_next_record(t, size);
}

void put_variable(int32_t number, int64_t position, const void* bytes, int64_t size,
                  int32_t given) {
    transfer t{};
    if (!prepare(number, position, given, size, true, &t)) return;
    const int32_t code = file_write(t.index, t.start, bytes, size);
    if (code != 0) {
        raise_error(raw_code_error(code));
        return;
    }
    to_next_record(t, size);
}

void get_string(int32_t number, int64_t position, rt_str* s, int32_t given) {
    if (!s) return;
    transfer t{};
    const bool random = file_of(number) && file_of(number)->mode == mode_random;
    if (!prepare(number, position, given, random ? 0 : s->len, false, &t)) return;
    if (random) {
        get_random_string(t, s);
        return;
    }
    own_bytes(s);
    const int32_t code = file_read(t.index, t.start, s->data, s->len);
    if (code != 0 && code != raw_short_read) raise_error(raw_code_error(code));
}

void put_string(int32_t number, int64_t position, const rt_str* s, int32_t given) {
    const int32_t len = s && s->data ? s->len : 0;
    const file_record* rec = file_of(number);
    if (!rec || rec->mode != mode_random) {
        put_variable(number, position, s ? s->data : nullptr, len, given);
        return;
    }
    uint8_t header[8] = {};
    const int32_t header_size = string_record_header(len, header);
    const int64_t size = header_size + int64_t(len);
    transfer t{};
    if (!prepare(number, position, given, size, true, &t)) return;
    const fio_part parts[2] = {{header, size_t(header_size)}, {s->data, size_t(len)}};
    if (t.start >= 0) file_seek(t.index, t.start);
    const int32_t code = file_write_parts(t.index, parts, 2);
    if (code != 0) {
        raise_error(raw_code_error(code));
        return;
    }
    to_next_record(t, size);
}
