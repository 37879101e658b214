// OPEN and CLOSE on the open-file table.
//
// Record lengths above the longest string (2^31 - 1 bytes) are refused with error 5: a record
// buffer of that size could never be filled by FIELD, and refusing keeps the allocation bounded.
#include "runtime/files/open_close.h"

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/files/file_errors.h"
#include "runtime/files/file_table.h"

#include <cstdlib>

namespace {

constexpr int64_t max_record_length = 0x7fffffff;
constexpr int64_t default_record_length = 128;
constexpr uint8_t ctrl_z = 26;

struct raw_arguments {
    uint32_t access;
    uint32_t share;
    int32_t creation;
};

raw_arguments choose_arguments(int32_t mode, int32_t access, int32_t lock) {
    // Random and binary (modes 1 and 2) keep {3, 0, 3}; input gets {1, 0, 0}, output {2, 0, 2} and
    // append {2, 0, creation_append}. These raw values go to file_open_raw unchanged.
    raw_arguments args{3, 0, 3};
    if (mode == 3) args = {1, 0, 0};
    if (mode == 4) args = {2, 0, 2};
    if (mode == 5) args = {2, 0, creation_append};
    // An explicit ACCESS replaces the mode's access through the table (1 to 3, 2 to 1, 3 to 2) and
    // turns a creation of 3 into 1. For example, RANDOM with ACCESS READ passes access 1 and
    // creation 1.
    if (access >= 1 && access <= 3) {
        static const uint32_t access_bits[4] = {0, 3, 1, 2};
        args.access = access_bits[access];
        if (args.creation == 3) args.creation = 1;
    }
    // LOCK 1 to 4 give share 0, 3, 1 and 2; lock 0 or any out-of-range value keeps share 0. Hosted
    // mode then forces share 0 in every case.
    static const uint32_t share_bits[5] = {0, 0, 3, 1, 2};
    if (lock >= 1 && lock <= 4) args.share = share_bits[lock];
    if (options.hosted_mode) args.share = 0;
    return args;
}

// Raw codes other than the four listed all become file not found.
int32_t open_error(int32_t code) {
    switch (code) {
    case fio_path_not_found:
        return error_path_not_found;
    case fio_denied:
        return error_permission_denied;
    case fio_device:
        return error_device_unavailable;
    case fio_bad_name:
        return error_bad_file_name;
    default:
        return error_file_not_found;
    }
}

// An input file that starts with Ctrl+Z reads as empty.
void probe_ctrl_z(int32_t index) {
    // An empty file has no first byte to test, so it is not probed.
    if (file_size(index) <= 0) return;
    uint8_t first = 0;
    const int32_t code = file_read(index, 0, &first, 1);
    if (code != 0) {
        raise_error(code == fio_denied ? error_permission_denied : error_path_file_access);
        return;
    }
    // The probe read moved the position, so it goes back to 0 and the first INPUT starts at the
    // file's beginning.
    file_seek(index, 0);
    file_table[index].read_at_end = first == ctrl_z;
}

} // namespace

void open_statement(const rt_str* name, int32_t mode, int32_t access, int32_t lock, int32_t number,
                    int64_t record_length, int32_t record_length_given) {
    if (pending_error.load() != 0) return;
    // Mode 0 is taken as random.
    if (mode == 0) mode = 1;
    if (mode < 1 || mode > 5) {
        raise_error(error_illegal_function_call);
        return;
    }
    // A given length of -1 counts as no length and falls back to 128 below. Given lengths of 0, -2
    // or 2^31 are error 5.
    if (record_length_given &&
        ((record_length < 1 && record_length != -1) || record_length > max_record_length)) {
        raise_error(error_illegal_function_call);
        return;
    }
    if (number < 1 || number > max_file_number) {
        raise_error(error_bad_file_number);
        return;
    }
    // Only state 1 is refused as already open.
    if (file_number_state(number) == 1) {
        raise_error(error_file_already_open);
        return;
    }
    const raw_arguments args = choose_arguments(mode, access, lock);
    // A missing name is passed as a null pointer with length 0.
    const int32_t index = file_open_raw(name ? name->data : nullptr, name ? name->len : 0,
                                        args.access, args.share, args.creation);
    // A negative index is a raw error code, which open_error translates.
    if (index < 0) {
        raise_error(open_error(index));
        return;
    }
    // When the number cannot be bound, the raw handle is closed so that no file stays open without
    // a number.
    if (!file_bind_number(number, index)) {
        file_close_raw(index);
        raise_error(error_out_of_memory);
        return;
    }
    file_record& rec = file_table[index];
    // Append is stored as output; only the seek to the end below tells the two apart.
    rec.mode = uint8_t(mode == 5 ? mode_output : mode);
    // For text output this is the current column, 1 at the start.
    rec.record_counter = 1;
    if (mode == mode_random) {
        rec.record_length =
            record_length_given && record_length != -1 ? record_length : default_record_length;
        // calloc zeroes the buffer, so a record never filled holds zero bytes.
        rec.record_buffer = static_cast<uint8_t*>(std::calloc(size_t(rec.record_length), 1));
        if (!rec.record_buffer) {
            file_close_raw(index);
            raise_error(error_out_of_memory);
            return;
        }
    }
    if (mode == 5) {
        const int64_t size = file_size(index);
        // Appending starts after the last byte; an empty file stays at position 0.
        if (size > 0) file_seek(index, size);
    }
    if (mode == mode_input) probe_ctrl_z(index);
}

void close_statement(int32_t number, int32_t given) {
    if (pending_error.load() != 0) return;
    // A file whose output other programs' locks keep out stays open with it (error 70); any
    // other failed write-out closes the file with its error.
    int32_t first_error = 0;
    // A bare CLOSE closes every record in use, carries on past failures and reports only the first
    // error.
    if (!given) {
        for (int32_t i = 0; i < file_table_count; i++) {
            if (!file_table[i].in_use) continue;
            const int32_t code = file_close_raw(i);
            if (code != 0 && first_error == 0) first_error = code;
        }
    } else {
        // Negative numbers name network connections, which this system does not have.
        const int32_t index = file_index_of(number);
        // A number that is not open, including a negative one, is ignored without error.
        if (index >= 0) first_error = file_close_raw(index);
    }
    if (first_error != 0) raise_error(raw_code_error(first_error));
}

int32_t freefile_function() {
    if (pending_error.load() != 0) return 0;
    return free_file_number();
}
