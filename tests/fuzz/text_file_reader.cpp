// Fuzz target: LINE INPUT # and INPUT # of strings over a file of arbitrary bytes. The first byte
// chooses, bit by bit, which of the two reads each step uses; the rest is the file. Every byte is
// delivered at most once, the position never leaves the file, and the reads end with error 62.
#include "fuzz_files.h"

#include "runtime/files/file_position.h"
#include "runtime/files/file_table.h"
#include "runtime/files/open_close.h"
#include "runtime/files/text_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t choices = size > 0 ? data[0] : 0;
    const uint8_t* bytes = size > 0 ? data + 1 : data;
    const size_t count = size > 0 ? size - 1 : 0;
    const std::string name = fuzz_input_file(bytes, count);
    const int32_t mark = temp_mark_now();
    open_statement(str_from_text(name.data(), int32_t(name.size())), 3, 0, 0, 1, -1, 0);
    fuzz_check(pending_error.exchange(0) == 0, "open for input");
    rt_str* var = str_new(0, false);
    size_t delivered = 0;
    // Each step either delivers a byte, consumes a separator or ends the file, so size + 2 steps
    // always reach the end.
    size_t step = 0;
    for (; step < count + 2; step++) {
        const bool whole_line = (choices >> (step % 8)) & 1;
        if (whole_line)
            line_input_statement(1, var);
        else
            input_string_field(1, var);
        const int32_t error = pending_error.exchange(0);
        if (error == 62) break;
        fuzz_check(error == 0, "only error 62 ends the reads");
        delivered += size_t(var->len);
        fuzz_check(delivered <= count, "no byte delivered twice");
        const int64_t position = file_tell(file_index_of(1));
        fuzz_check(position >= 0 && uint64_t(position) <= count, "position inside the file");
        eof_function(1);
        loc_function(1);
        fuzz_check(pending_error.exchange(0) == 0, "EOF and LOC");
    }
    fuzz_check(step < count + 2, "the reads reach the end");
    str_free(var);
    close_statement(1, 1);
    temp_release(mark, 0);
    return 0;
}
