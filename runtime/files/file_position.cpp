// EOF, LOF, LOC and SEEK over the open-file table's positions.
#include "runtime/files/file_position.h"

#include "runtime/core/errors.h"
#include "runtime/files/file_errors.h"
#include "runtime/files/file_table.h"

#include <climits>

namespace {

constexpr uint8_t ctrl_z = 26;

// The record bound to number, raising error 52 when there is none. Output waiting for the file
// is written out first, so sizes and positions count it; a failed write-out is the error here.
file_record* open_file(int32_t number, int32_t* index) {
    if (pending_error.load() != 0) return nullptr;
    *index = file_index_of(number);
    if (*index < 0) {
        raise_error(error_bad_file_number);
        return nullptr;
    }
    const int32_t written = file_write_out(*index);
    if (written != 0) {
        raise_error(raw_code_error(written));
        return nullptr;
    }
    return &file_table[*index];
}

bool next_byte_is_ctrl_z(int32_t index) {
    file_record& rec = file_table[index];
    const int64_t at = rec.position;
    const uint8_t saved_flag = rec.read_at_end;
    uint8_t next = 0;
    const int32_t code = file_read(index, at, &next, 1);
    rec.position = at;
    rec.read_at_end = saved_flag;
    return code == 0 && next == ctrl_z;
}

} // namespace

int32_t eof_function(int32_t number) {
    int32_t index = -1;
    file_record* rec = open_file(number, &index);
    if (!rec) return 0;
    if (rec->mode == mode_input) {
        // The read cache usually holds the next byte already: no need to ask for the size.
        uint64_t cached = 0;
        const uint8_t* next = file_cached_bytes(index, &cached);
        if (cached > 0) return next[0] == ctrl_z ? -1 : 0;
    }
    const int64_t size = file_size(index);
    if (size < 0) {
        raise_error(error_path_file_access);
        return 0;
    }
    if (rec->position >= size) return -1;
    if (rec->mode == mode_input && next_byte_is_ctrl_z(index)) return -1;
    return 0;
}

int64_t lof_function(int32_t number) {
    int32_t index = -1;
    if (!open_file(number, &index)) return 0;
    const int64_t size = file_size(index);
    if (size < 0) {
        raise_error(error_path_file_access);
        return 0;
    }
    return size;
}

int64_t loc_function(int32_t number) {
    int32_t index = -1;
    const file_record* rec = open_file(number, &index);
    if (!rec) return 0;
    if (rec->mode == mode_random) return rec->position / rec->record_length;
    return rec->position;
}

int64_t seek_function(int32_t number) {
    int32_t index = -1;
    const file_record* rec = open_file(number, &index);
    if (!rec) return 0;
    if (rec->mode == mode_random) return rec->position / rec->record_length + 1;
    return rec->position + 1;
}

void seek_statement(int32_t number, int64_t position) {
    int32_t index = -1;
    file_record* rec = open_file(number, &index);
    if (!rec) return;
    if (position < 1) {
        raise_error(error_bad_record_number);
        return;
    }
    int64_t offset = position - 1;
    if (rec->mode == mode_random && __builtin_mul_overflow(offset, rec->record_length, &offset)) {
        raise_error(error_bad_record_number);
        return;
    }
    file_seek(index, offset);
    rec->read_at_end = 0;
}
