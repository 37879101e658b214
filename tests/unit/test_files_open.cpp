// OPEN, CLOSE, FREEFILE, EOF, LOF, LOC and SEEK on real files in a temporary folder.
#include "runtime/files/file_position.h"
#include "runtime/files/get_put.h"
#include "runtime/files/text_files.h"
#include "test_files_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using FilesOpen = FilesTest;

TEST_F(FilesOpen, RefusedOpensRaiseTheirErrorAndLeaveTheNumberFree) {
    write_whole_file("there.txt", "x");
    mkdir("folder", 0777);
    mkfifo("pipe", 0666);
    // The name is built with an explicit length so the zero byte in the middle is kept, which a
    // plain literal would cut off.
    const std::string with_zero("a\0b", 3);
    struct Case {
        const char* what;
        std::string name;
        int32_t mode;
        int32_t number;
        int64_t record_length;
        int32_t error;
    };
    // A record_length of -1 means no LEN was given; each case's text names why the open is
    // refused.
    const Case cases[] = {
        {"number 0", "there.txt", open_input, 0, -1, 52},
        {"number above 32767", "there.txt", open_input, 32768, -1, 52},
        {"LEN 0", "there.txt", open_random, 1, 0, 5},
        {"LEN -2", "there.txt", open_random, 1, -2, 5},
        {"missing file", "missing.txt", open_input, 1, -1, 53},
        {"missing folder", "nowhere/missing.txt", open_input, 1, -1, 76},
        {"missing folder for output", "nowhere/new.txt", open_output, 1, -1, 76},
        {"a folder", "folder", open_binary, 1, -1, 70},
        {"a folder for input", "folder", open_input, 1, -1, 70},
        {"a FIFO (not waited on)", "pipe", open_input, 1, -1, 68},
        {"another drive", "D:\\there.txt", open_input, 1, -1, 68},
        {"a zero byte in the name", with_zero, open_output, 1, -1, 64},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(open_as(c.name, c.mode, c.number, c.record_length), c.error) << c.what;
        // Numbers 0 and 32768 lie outside the table, so slot 1 is checked for them instead; every
        // refused open must leave its number free (state 0).
        EXPECT_EQ(file_number_state(c.number > 0 ? c.number : 1), 0) << c.what;
    }
    // No refused open, the output ones included, may change there.txt.
    EXPECT_EQ(read_whole_file("there.txt"), "x");
}

TEST_F(FilesOpen, NumberInUseIsError55AndNumbersNeverAskedDoNotGrowTheTable) {
    const int32_t capacity = file_number_capacity;
    // Only asking about an unopened high number must not enlarge file_number_capacity.
    EXPECT_EQ(file_number_state(30000), 0);
    EXPECT_EQ(file_number_capacity, capacity);
    ASSERT_EQ(open_as("a.txt", open_output, 1), 0);
    EXPECT_EQ(open_as("b.txt", open_output, 1), 55);
    EXPECT_EQ(file_number_state(1), 1);
    // file_number_state gives 1 for an open number, 0 for a free one, and -2 for number 0.
    EXPECT_EQ(file_number_state(0), -2);
    // 32767 is accepted, while 32768 was refused with 52 in the previous test.
    ASSERT_EQ(open_as("c.txt", open_output, 32767), 0);
    close_statement(32767, 1);
    EXPECT_EQ(file_number_state(32767), 0);
}

TEST_F(FilesOpen, FreefileGivesTheLowestFreeNumber) {
    // Closing everything first keeps numbers left open earlier from hiding the lowest free one.
    close_all_files();
    ASSERT_EQ(open_as("a", open_output, 1), 0);
    ASSERT_EQ(open_as("b", open_output, 3), 0);
    // With 1 and 3 open, the gap at 2 is chosen before 4.
    EXPECT_EQ(freefile_function(), 2);
    ASSERT_EQ(open_as("c", open_output, 2), 0);
    const int32_t next = freefile_function();
    EXPECT_EQ(next, 4);
    // A free number in the middle is found again once it is closed.
    close_statement(2, 1);
    EXPECT_EQ(freefile_function(), 2);
}

TEST_F(FilesOpen, OutputTruncatesOnlyWhatItOpens) {
    write_whole_file("old.txt", "old contents");
    ASSERT_EQ(open_as("old.txt", open_output, 1), 0);
    close_statement(1, 1);
    // OUTPUT empties the file even when nothing is written before the close.
    EXPECT_EQ(read_whole_file("old.txt"), "");
    // Append keeps the contents and writes after them.
    write_whole_file("log.txt", "one\r\n");
    ASSERT_EQ(open_as("log.txt", open_append, 1), 0);
    print_to_file(1, name_of("two"), 0, 0, 1);
    close_statement(1, 1);
    // The appended line gets the same CR LF ending as the existing contents.
    EXPECT_EQ(read_whole_file("log.txt"), "one\r\ntwo\r\n");
}

TEST_F(FilesOpen, RefusedOutputOpenNeverEmptiesTheFile) {
    write_whole_file("shared.dat", "precious");
    // LOCK READ WRITE on #1 keeps every other open out, in this process too.
    ASSERT_EQ(open_as("shared.dat", open_binary, 1, -1, 0, 2), 0);
    EXPECT_EQ(open_as("shared.dat", open_output, 2), 70);
    EXPECT_EQ(read_whole_file("shared.dat"), "precious");
    close_statement(1, 1);
    // With #1 closed, the same output open now succeeds.
    EXPECT_EQ(open_as("shared.dat", open_output, 2), 0);
}

TEST_F(FilesOpen, LockClausesDecideWhoElseMayOpen) {
    write_whole_file("f.dat", "data");
    struct Case {
        const char* what;
        int32_t first_access, first_lock, second_access, second_lock, error;
    };
    // access: 0 none, 1 read write, 2 read, 3 write; lock: 1 shared, 2 read write, 3 read, 4 write
    const Case cases[] = {
        {"shared and shared", 0, 1, 0, 1, 0},
        {"lock write, then a reader", 2, 4, 2, 1, 0},
        {"lock write, then a writer", 2, 4, 3, 1, 70},
        {"lock read, then a reader", 3, 3, 2, 1, 70},
        {"lock read, then a writer", 3, 3, 3, 1, 0},
        {"a reader, then lock read", 2, 1, 3, 3, 70},
        {"lock read write, then anyone", 1, 2, 2, 1, 70},
    };
    for (const Case& c : cases) {
        // Both opens are in this same process; close_all_files at the end of each pass frees #1
        // and #2 for the next case.
        ASSERT_EQ(open_as("f.dat", open_binary, 1, -1, c.first_access, c.first_lock), 0) << c.what;
        EXPECT_EQ(open_as("f.dat", open_binary, 2, -1, c.second_access, c.second_lock), c.error)
            << c.what;
        close_all_files();
    }
}

TEST_F(FilesOpen, NamesAreFoundInAnyCaseAndWithBackslashes) {
    mkdir("Data", 0777);
    write_whole_file("Data/Names.TXT", "Ann\r\n");
    // The spelling differs in case from the file on disk and uses a backslash, yet it finds
    // Data/Names.TXT.
    ASSERT_EQ(open_as("DATA\\NAMES.txt", open_input, 1), 0);
    rt_str* line = str_new(0, false);
    line_input_statement(1, line);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(line->data), size_t(line->len)), "Ann");
    str_free(line);
    close_statement(1, 1);
    // Writing under another case reuses the existing file rather than making a second one.
    ASSERT_EQ(open_as("c:data\\NAMES.TXT", open_output, 1), 0);
    close_statement(1, 1);
    EXPECT_EQ(read_whole_file("Data/Names.TXT"), "");
    EXPECT_NE(access("Data/NAMES.TXT", F_OK), 0);
}

TEST_F(FilesOpen, EveryDescriptorIsCloseOnExec) {
    ASSERT_EQ(open_as("a.txt", open_output, 1), 0);
    ASSERT_EQ(open_as("b.dat", open_random, 2), 0);
    for (int32_t number : {1, 2}) {
        // file_handles is indexed by file_index_of(number), not by the number itself.
        const int fd = file_handles[file_index_of(number)].fd;
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << number;
    }
}

TEST_F(FilesOpen, RandomRecordLengthDefaultsTo128) {
    // Both no LEN (-1) and an explicit 128 give a record length of 128.
    for (int64_t len : {int64_t(-1), int64_t(128)}) {
        ASSERT_EQ(open_as("r.dat", open_random, 1, len), 0);
        EXPECT_EQ(file_of(1)->record_length, 128);
        close_statement(1, 1);
    }
    ASSERT_EQ(open_as("r.dat", open_random, 1, 20), 0);
    EXPECT_EQ(file_of(1)->record_length, 20);
}

TEST_F(FilesOpen, CloseWithoutNumberClosesEverythingAndAFreeNumberIsNoError) {
    ASSERT_EQ(open_as("a", open_output, 1), 0);
    ASSERT_EQ(open_as("b", open_output, 7), 0);
    // Number 5 was never opened, and closing it raises no error.
    close_statement(5, 1);
    EXPECT_EQ(take_error(), 0);
    // close_statement(0, 0) closes every open number, as both checks show.
    close_statement(0, 0);
    EXPECT_EQ(file_number_state(1), 0);
    EXPECT_EQ(file_number_state(7), 0);
}

TEST_F(FilesOpen, InputFileStartingWithCtrlZReadsAsEmpty) {
    // The literal is split so the hex escape cannot take in the 'a' of "after"; the length 6 keeps
    // all the bytes.
    write_whole_file("z.txt", std::string("\x1a"
                                          "after",
                                          6));
    ASSERT_EQ(open_as("z.txt", open_input, 1), 0);
    // A Ctrl+Z as the first byte makes EOF -1 at once, and LINE INPUT then fails with 62.
    EXPECT_EQ(eof_function(1), -1);
    rt_str* line = str_new(0, false);
    line_input_statement(1, line);
    EXPECT_EQ(take_error(), 62);
    str_free(line);
}

TEST_F(FilesOpen, EofLofLocAndSeekInEachMode) {
    write_whole_file("t.txt", "ab\r\ncd\x1a tail");
    ASSERT_EQ(open_as("t.txt", open_input, 1), 0);
    // LOF counts all 12 bytes, including the Ctrl+Z and the " tail" after it.
    EXPECT_EQ(lof_function(1), 12);
    EXPECT_EQ(eof_function(1), 0);
    rt_str* line = str_new(0, false);
    line_input_statement(1, line);
    // "ab" plus CR LF is 4 bytes consumed, so LOC is 4 and SEEK gives the next 1-based byte, 5.
    EXPECT_EQ(loc_function(1), 4);
    EXPECT_EQ(seek_function(1), 5);
    line_input_statement(1, line);
    // The next byte is Ctrl+Z: nothing more to read.
    EXPECT_EQ(eof_function(1), -1);
    // Seeking back to byte 1 clears the EOF that the Ctrl+Z set.
    seek_statement(1, 1);
    EXPECT_EQ(eof_function(1), 0);
    str_free(line);

    ASSERT_EQ(open_as("r.dat", open_random, 2, 10), 0);
    // A new, empty random file is at EOF at once.
    EXPECT_EQ(eof_function(2), -1);
    put_string(2, 3, name_of("abc"), 1);
    // Record 3 of a 10-byte record length starts at byte offset 20. Its 2-byte length header plus
    // "abc" ends at 25, which is LOF.
    EXPECT_EQ(lof_function(2), 25);
    // LOC reports the last record used (3) and SEEK the next one (4).
    EXPECT_EQ(loc_function(2), 3);
    EXPECT_EQ(seek_function(2), 4);
    seek_statement(2, 1);
    // After seeking to record 1 no record has been used yet, so LOC is 0.
    EXPECT_EQ(loc_function(2), 0);
    EXPECT_EQ(eof_function(2), 0);
    seek_statement(2, 0);
    EXPECT_EQ(take_error(), 63);
    // INT64_MAX / 5 records of 10 bytes overflow a 64-bit byte offset, so this is refused with 63
    // like record 0.
    seek_statement(2, INT64_MAX / 5);
    EXPECT_EQ(take_error(), 63);

    ASSERT_EQ(open_as("b.dat", open_binary, 3), 0);
    // In binary mode the position is a byte: "xy" at byte 5 fills bytes 5 and 6, so LOC is 6, SEEK
    // is 7, and the file ends there.
    put_string(3, 5, name_of("xy"), 1);
    EXPECT_EQ(loc_function(3), 6);
    EXPECT_EQ(seek_function(3), 7);
    EXPECT_EQ(eof_function(3), -1);
    // Number 9 is not open, which gives 52.
    eof_function(9);
    EXPECT_EQ(take_error(), 52);
}

} // namespace
