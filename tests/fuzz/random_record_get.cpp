// Fuzz target: GET of random-file records from a file of arbitrary bytes. The first two bytes give
// the record length (1 to 4096) and the third the sizes of two FIELD slices; the rest is the file.
// Every record (and one past the end) is read as a string, as a variable and as a whole record:
// strings never exceed their record, error 59 puts the position back on the record, and FIELD
// strings always hold exactly their slice.
#include "fuzz_files.h"

#include "runtime/files/field_buffers.h"
#include "runtime/files/file_position.h"
#include "runtime/files/file_table.h"
#include "runtime/files/get_put.h"
#include "runtime/files/open_close.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int64_t record_length = 1 + int64_t((data[0] | data[1] << 8) % 4096);
    const int64_t first_slice = (data[2] & 15) % (record_length + 1);
    const int64_t second_slice = (data[2] >> 4) % (record_length - first_slice + 1);
    const std::string name = fuzz_input_file(data + 3, size - 3);
    const int64_t file_bytes = int64_t(size - 3);
    const int32_t mark = temp_mark_now();
    open_statement(str_from_text(name.data(), int32_t(name.size())), 1, 2, 0, 1, record_length, 1);
    fuzz_check(pending_error.exchange(0) == 0, "open for random");
    rt_str* a = str_new(0, false);
    rt_str* b = str_new(0, false);
    rt_str* s = str_new(0, false);
    field_start(1);
    field_add(a, first_slice);
    field_add(b, second_slice);
    fuzz_check(pending_error.exchange(0) == 0, "FIELD within the record");
    const int64_t records = file_bytes / record_length + 2;
    for (int64_t r = 1; r <= records; r++) {
        get_string(1, r, s, 1);
        const int32_t error = pending_error.exchange(0);
        fuzz_check(error == 0 || error == 59, "GET of a string: only error 59");
        if (error == 59)
            fuzz_check(seek_function(1) == r, "error 59 leaves the position on the record");
        fuzz_check(s->len == 0 || s->len <= record_length - 2, "string inside its record");
        uint8_t variable[8] = {};
        const int64_t variable_size = record_length < 8 ? record_length : 8;
        get_variable(1, r, variable, variable_size, 1);
        get_record(1, r, 1);
        fuzz_check(pending_error.exchange(0) == 0, "GET of a variable and of a record");
        fuzz_check(a->len == first_slice && b->len == second_slice, "slices keep their length");
        const uint8_t* buffer = file_of(1)->record_buffer;
        fuzz_check(std::memcmp(a->data, buffer, size_t(first_slice)) == 0 &&
                       std::memcmp(b->data, buffer + first_slice, size_t(second_slice)) == 0,
                   "slices hold the buffer");
    }
    // Without a record number: on through the file from where it stands.
    seek_statement(1, 1);
    for (int64_t r = 1; r <= records; r++) {
        get_string(1, 0, s, 0);
        pending_error.store(0);
    }
    str_free(a);
    str_free(b);
    str_free(s);
    close_statement(1, 1);
    temp_release(mark, 0);
    return 0;
}
