// The address-book example end to end without a window: it runs on a thread of its own in a
// temporary folder; the screen is read back from the text page in emulated video memory and the
// two files it wrote are read from the folder.
#include "examples/address_book/address_book.h"
#include "runtime/core/errors.h"
#include "runtime/core/run_state.h"
#include "runtime/input/key_callbacks.h"
#include "runtime/input/key_events.h"
#include "runtime/process/startup.h"
#include "runtime/screen/image.h"
#include "../unit/test_files_fixture.h"
#include "../unit/test_wait.h"

#include <thread>

namespace {

constexpr size_t text_page = 0xB8000;

std::string shown_row(int row) {
    std::string s;
    for (int column = 0; column < 80; ++column)
        s += char(emu_load8(text_page + size_t((row - 1) * 80 + column) * 2));
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

class AddressBook : public FilesTest {};

TEST_F(AddressBook, WritesItsFilesAndShowsTheSortedReportAndTheListing) {
    images_startup();
    screen_startup();
    keyboard_reset_state();
    exit_requested.store(0);
    stop_program.store(0);
    parked_threads.store(0);
    close_intercepted.store(0);
    std::thread(address_book_main).detach();
    ASSERT_TRUE(wait_until([] { return shown_row(25) == "Press any key to continue"; }, 20000))
        << shown_row(1);

    EXPECT_EQ(shown_row(1), " 1 Ann Smith    Oslo");
    EXPECT_EQ(shown_row(2), " 2 Bob Brown    Leeds");
    EXPECT_EQ(shown_row(3), " 3 Maria Lopez  Lisbon");
    EXPECT_EQ(shown_row(4), " 4 Zoe Chen     Taipei");
    std::string cwd = folder;
    for (char& c : cwd)
        c = char(toupper(c));
    EXPECT_EQ(shown_row(5), cwd);
    EXPECT_EQ(shown_row(6), "ADDRBOOK.DAT");
    EXPECT_NE(shown_row(7).find(" Bytes free"), std::string::npos) << shown_row(7);

    const std::string records = read_whole_file("ADDRBOOK.DAT");
    ASSERT_EQ(records.size(), 128u);
    EXPECT_EQ(records.substr(0, 32), "Maria Lopez               Lisbon");
    EXPECT_EQ(records.substr(96, 32), "Bob Brown                  Leeds");
    EXPECT_EQ(read_whole_file("REPORT.TXT"),
              " 1 Ann Smith    Oslo\r\n 2 Bob Brown    Leeds\r\n"
              " 3 Maria Lopez  Lisbon\r\n 4 Zoe Chen     Taipei\r\n");

    // The end throws away keys typed before its prompt showed, so a key struck at the moment it
    // appeared may be taken as one of those: strike again until the program has ended.
    bool ended = false;
    for (int tries = 0; tries < 20 && !ended; tries++) {
        character_key_event(' ', 1, 0);
        character_key_event(' ', 0, 0);
        ended = wait_until([] { return exit_requested.load() != 0; }, 500);
    }
    EXPECT_TRUE(ended);
    // The program closed its files before the end.
    EXPECT_EQ(file_number_state(1), 0);
    EXPECT_EQ(file_number_state(2), 0);
}

} // namespace
