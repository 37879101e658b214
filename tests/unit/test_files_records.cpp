// GET and PUT on binary and random files, the string record header, and FIELD buffers.
#include "runtime/files/field_buffers.h"
#include "runtime/files/file_position.h"
#include "runtime/files/get_put.h"
#include "test_files_fixture.h"

#include <cstring>

namespace {

using FilesRecords = FilesTest;

// Exactly len bytes are copied, so zero bytes inside a slice survive the comparison.
std::string bytes_of(const rt_str* s) {
    return std::string(reinterpret_cast<const char*>(s->data), size_t(s->len));
}

// What LSET does to a tied string: its own bytes first, then the store into its slice.
void lset(rt_str* target, const std::string& text) {
    // n is the smaller of the text and the slice length. A longer text is cut and a shorter one is
    // padded with spaces up to len; field_store then copies the string into its tied slice.
    const size_t n = text.size() < size_t(target->len) ? text.size() : size_t(target->len);
    std::memcpy(target->data, text.data(), n);
    std::memset(target->data + n, ' ', size_t(target->len) - n);
    field_store(target);
}

TEST_F(FilesRecords, RandomStringRecordsWithShortAndLongHeaders) {
    struct Case {
        int64_t length;
        int64_t record_length;
        std::string header;
    };
    // The record lengths are chosen to fit exactly: 32767 characters plus a 2-byte header make
    // 32769, and 32768 characters plus an 8-byte header make 32776. The other cases have room to
    // spare.
    const Case cases[] = {
        {5, 20, std::string("\x05\x00", 2)},
        {0, 20, std::string("\x00\x00", 2)},
        {32767, 32769, std::string("\xff\x7f", 2)},
        {32768, 32776, std::string("\x00\x80\x01\x00\x00\x00\x00\x00", 8)},
        {40000, 50000, std::string("\x40\x9c\x01\x00\x00\x00\x00\x00", 8)},
    };
    for (const Case& c : cases) {
        std::remove("r.dat");
        ASSERT_EQ(open_as("r.dat", open_random, 1, c.record_length), 0);
        const std::string text(size_t(c.length), 'q');
        put_string(1, 3, name_of(text), 1);
        ASSERT_EQ(take_error(), 0) << c.length;
        const std::string file = read_whole_file("r.dat");
        // Record 3 starts after two whole records, at byte 2 * record_length.
        const size_t at = size_t(2 * c.record_length);
        // The file ends right after the string, and nothing pads the record out to its full
        // length.
        ASSERT_EQ(file.size(), at + c.header.size() + text.size()) << c.length;
        EXPECT_EQ(file.substr(at, c.header.size()), c.header) << c.length;
        rt_str* back = str_new(0, false);
        get_string(1, 3, back, 1);
        EXPECT_EQ(take_error(), 0) << c.length;
        EXPECT_EQ(bytes_of(back), text) << c.length;
        // The position is at the start of record 4 either way.
        EXPECT_EQ(seek_function(1), 4) << c.length;
        str_free(back);
        close_statement(1, 1);
    }
}

TEST_F(FilesRecords, StringsThatDoNotFitTheirRecord) {
    ASSERT_EQ(open_as("r.dat", open_random, 1, 20), 0);
    // 19 characters plus a 2-byte header need 21 bytes in a 20-byte record, so the result is 59
    // and nothing is written (LOF stays 0).
    put_string(1, 1, name_of(std::string(19, 'x')), 1);
    EXPECT_EQ(take_error(), 59);
    EXPECT_EQ(lof_function(1), 0);
    // 32767 characters need 32769 bytes; 32768 need 32776.
    close_statement(1, 1);
    // 32775 is one byte short of the 32776 that a 32768-character string needs.
    ASSERT_EQ(open_as("big.dat", open_random, 1, 32775), 0);
    put_string(1, 1, name_of(std::string(32768, 'x')), 1);
    EXPECT_EQ(take_error(), 59);
}

TEST_F(FilesRecords, HeadersClaimingMoreThanTheRecordAreError59) {
    struct Case {
        const char* what;
        std::string record;
        int64_t record_length;
    };
    const Case cases[] = {
        {"short header past the record", std::string("\x13\x00", 2) + std::string(18, 'a'), 20},
        {"long header in a record under 8 bytes", std::string("\x01\x80\x00\x00", 4), 4},
        {"long header with every high bit", std::string(8, '\xff') + std::string(8, 'a'), 16},
        {"record of one byte", std::string("\x00", 1), 1},
    };
    for (const Case& c : cases) {
        // Each record is written twice and record 2 is read, so the bad header sits at a nonzero
        // offset inside the file.
        write_whole_file("r.dat", c.record + c.record);
        ASSERT_EQ(open_as("r.dat", open_random, 1, c.record_length), 0) << c.what;
        rt_str* back = str_new(0, false);
        get_string(1, 2, back, 1);
        EXPECT_EQ(take_error(), 59) << c.what;
        // Back at the start of the record it could not read.
        EXPECT_EQ(seek_function(1), 2) << c.what;
        str_free(back);
        close_statement(1, 1);
    }
}

TEST_F(FilesRecords, RecordNumbersAndModes) {
    ASSERT_EQ(open_as("r.dat", open_random, 1, 1000), 0);
    int32_t value = 7;
    struct Case {
        const char* what;
        int64_t position;
        int32_t error;
    };
    // Record 0, record -1, and a record whose byte offset overflows are refused with 63. With
    // length 1000, INT64_MAX / 1000 still fits, so only the write fails (75), while the read past
    // the end gives zeros and no error.
    const Case cases[] = {
        {"record 0", 0, 63},
        {"record -1", -1, 63},
        {"byte offset past 64 bits", INT64_MAX / 100, 63},
        {"last record whose end fits", INT64_MAX / 1000, 75},
    };
    for (const Case& c : cases) {
        put_variable(1, c.position, &value, sizeof value, 1);
        EXPECT_EQ(take_error(), c.error) << c.what;
        get_variable(1, c.position, &value, sizeof value, 1);
        EXPECT_EQ(take_error(), c.error == 75 ? 0 : c.error) << c.what;
    }
    // 1001 bytes exceed the 1000-byte record, which gives 59.
    char too_long[1001] = {};
    put_variable(1, 1, too_long, sizeof too_long, 1);
    EXPECT_EQ(take_error(), 59);
    write_whole_file("t.txt", "abc");
    ASSERT_EQ(open_as("t.txt", open_input, 2), 0);
    // Number 2 is open for input, 3 is not open, and 4 is binary with ACCESS READ, so each
    // transfer fails with its own error.
    get_variable(2, 1, &value, sizeof value, 1);
    EXPECT_EQ(take_error(), 54);
    put_variable(3, 1, &value, sizeof value, 1);
    EXPECT_EQ(take_error(), 52);
    ASSERT_EQ(open_as("t.txt", open_binary, 4, -1, 2), 0); // ACCESS READ
    put_variable(4, 1, &value, sizeof value, 1);
    EXPECT_EQ(take_error(), 75);
}

TEST_F(FilesRecords, BinaryGetPastTheEndFillsZerosAndSetsEof) {
    write_whole_file("b.dat", "ABCDEF");
    ASSERT_EQ(open_as("b.dat", open_binary, 1), 0);
    uint8_t bytes[4] = {9, 9, 9, 9};
    // Four bytes from byte 5 of the 6-byte file give "EF", the rest is filled with zeros, and the
    // EOF flag is set.
    get_variable(1, 5, bytes, 4, 1);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), std::string("EF\0\0", 4));
    EXPECT_EQ(eof_function(1), -1);
    EXPECT_EQ(file_eof_flag(file_index_of(1)), 1);
    rt_str* s = str_new(0, false);
    str_assign(s, name_of("xyz"));
    // The string's current length (3, from "xyz") sets how many bytes are read from byte 2.
    // Reading inside the file clears the EOF flag again.
    get_string(1, 2, s, 1);
    EXPECT_EQ(bytes_of(s), "BCD");
    EXPECT_EQ(file_eof_flag(file_index_of(1)), 0);
    str_free(s);
}

TEST_F(FilesRecords, RandomVariablesMoveRecordByRecord) {
    ASSERT_EQ(open_as("r.dat", open_random, 1, 8), 0);
    for (int16_t v : {int16_t(11), int16_t(22), int16_t(33)})
        put_variable(1, 0, &v, 2, 0);
    EXPECT_EQ(lof_function(1), 18);
    int16_t back = 0;
    get_variable(1, 2, &back, 2, 1);
    EXPECT_EQ(back, 22);
    // After record 2 was read, the next-record form reads record 3.
    get_variable(1, 0, &back, 2, 0);
    EXPECT_EQ(back, 33);
    // Past the end: zeros, no error.
    get_variable(1, 0, &back, 2, 0);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(back, 0);
}

TEST_F(FilesRecords, FieldTiesSlicesAndPutWritesTheWholeRecord) {
    ASSERT_EQ(open_as("f.dat", open_random, 1, 20), 0);
    rt_str* a = nullptr;
    rt_str* b = nullptr;
    // a is tied to the first 5 bytes and b to the next 15; both start as zeros from the buffer.
    field_two(1, 5, 15, &a, &b);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(bytes_of(a), std::string(5, '\0'));
    EXPECT_EQ(bytes_of(b), std::string(15, '\0'));
    lset(a, "ab");
    EXPECT_EQ(bytes_of(a), "ab   ");
    // lset stores into the buffer at once, before any PUT.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(file_of(1)->record_buffer), 5), "ab   ");
    // The 26-character text is cut to b's 15 bytes.
    lset(b, "a longer text than fifteen");
    put_record(1, 1, 1);
    EXPECT_EQ(read_whole_file("f.dat"), "ab   a longer text t");
    // A plain assignment changes the string only; the next refresh puts the slice back.
    str_assign(a, name_of("other"));
    get_record(1, 1, 1);
    // GET refreshes a from the buffer, so the plain assignment is undone.
    EXPECT_EQ(bytes_of(a), "ab   ");
    // A record past the end reads as zeros without an error.
    get_record(1, 3, 1);
    EXPECT_EQ(take_error(), 0);
    // Record 3 lies past the end, so a reads zeros.
    EXPECT_EQ(bytes_of(a), std::string(5, '\0'));
    get_record(1, 0, 1);
    EXPECT_EQ(take_error(), 63);
    str_free(a);
    str_free(b);
}

TEST_F(FilesRecords, FieldErrors) {
    ASSERT_EQ(open_as("f.dat", open_random, 1, 20), 0);
    rt_str* a = nullptr;
    rt_str* b = nullptr;
    // 10 + 11 = 21 bytes exceed the 20-byte record, which gives 50. a stays tied and b is left
    // untied.
    field_two(1, 10, 11, &a, &b);
    EXPECT_EQ(take_error(), 50);
    EXPECT_NE(a->field_link, nullptr);
    EXPECT_EQ(b->field_link, nullptr);
    field_start(1);
    // One 20-byte field fills the record exactly and is accepted.
    field_add(a, 20);
    EXPECT_EQ(take_error(), 0);
    field_start(1);
    // A negative width gives 5.
    field_add(b, -1);
    EXPECT_EQ(take_error(), 5);
    uint8_t fixed_bytes[4] = {};
    // A string from str_fixed cannot be tied: the result is 5 and no field_link.
    rt_str* fixed = str_fixed(fixed_bytes, 4, false);
    field_start(1);
    field_add(fixed, 4);
    EXPECT_EQ(take_error(), 5);
    EXPECT_EQ(fixed->field_link, nullptr);
    write_whole_file("t.txt", "x");
    ASSERT_EQ(open_as("t.txt", open_binary, 2), 0);
    ASSERT_EQ(open_as("t.txt", open_input, 3), 0);
    // FIELD needs a random file: binary and input give 54, and the unopened number 4 gives 52.
    for (int32_t number : {2, 3}) {
        field_start(number);
        EXPECT_EQ(take_error(), 54) << number;
    }
    field_start(4);
    EXPECT_EQ(take_error(), 52);
    str_free(a);
    str_free(b);
    str_free(fixed);
}

TEST_F(FilesRecords, StaleTiesNeverTouchANewFile) {
    ASSERT_EQ(open_as("old.dat", open_random, 1, 20), 0);
    rt_str* a = str_new(0, false);
    field_start(1);
    field_add(a, 5);
    // Closing #1 drops a's tie, so lset on the reopened number changes a only. Its field_link is
    // null, and both the buffer and the written record stay zeros.
    close_statement(1, 1);
    ASSERT_EQ(open_as("new.dat", open_random, 1, 20), 0);
    lset(a, "zz");
    EXPECT_EQ(bytes_of(a), "zz   ");
    EXPECT_EQ(a->field_link, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(file_of(1)->record_buffer), 20),
              std::string(20, '\0'));
    put_record(1, 1, 1);
    EXPECT_EQ(read_whole_file("new.dat"), std::string(20, '\0'));
    str_free(a);
}

TEST_F(FilesRecords, FreedTiedStringsLeaveTheList) {
    write_whole_file("f.dat", "0123456789");
    ASSERT_EQ(open_as("f.dat", open_random, 1, 10), 0);
    rt_str* a = nullptr;
    rt_str* b = nullptr;
    field_two(1, 4, 6, &a, &b);
    // Freeing a tied string takes it off the file's list (field_count drops to 1). The following
    // GET refreshes only b, which gets bytes 4-9, "456789".
    str_free(a);
    EXPECT_EQ(file_of(1)->field_count, 1);
    get_record(1, 1, 1);
    EXPECT_EQ(bytes_of(b), "456789");
    str_free(b);
    EXPECT_EQ(file_of(1)->field_count, 0);
}

} // namespace
