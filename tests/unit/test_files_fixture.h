// A private temporary folder as the working folder for each file test, with helpers that write
// and read whole files and open BASIC file numbers. Every test ends with every file closed and
// the folder removed.
#pragma once

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/files/field_buffers.h"
#include "runtime/files/file_table.h"
#include "runtime/files/open_close.h"
#include "runtime/process/startup.h"
#include "test_take_error.h"

#include <ftw.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

constexpr int32_t open_random = 1;
constexpr int32_t open_binary = 2;
constexpr int32_t open_input = 3;
constexpr int32_t open_output = 4;
constexpr int32_t open_append = 5;

inline void write_whole_file(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string read_whole_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

inline rt_str* name_of(const std::string& text) {
    return str_from_text(text.data(), int32_t(text.size()));
}

// OPEN name FOR mode [ACCESS] [LOCK] AS number [LEN]; gives the error it raised (0 for none).
inline int32_t open_as(const std::string& name, int32_t mode, int32_t number,
                       int64_t record_length = -1, int32_t access = 0, int32_t lock = 0) {
    open_statement(name_of(name), mode, access, lock, number, record_length, record_length != -1);
    return take_error();
}

// FIELD #number, first AS a, second AS b, on two new string variables.
inline void field_two(int32_t number, int64_t first, int64_t second, rt_str** a, rt_str** b) {
    *a = str_new(0, false);
    *b = str_new(0, false);
    field_start(number);
    field_add(*a, first);
    field_add(*b, second);
}

inline int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    return std::remove(path);
}

class FilesTest : public testing::Test {
  protected:
    void SetUp() override {
        runtime_prepare_headless();
        take_error();
        mark = temp_mark_now();
        ASSERT_NE(getcwd(saved_cwd, sizeof saved_cwd), nullptr);
        char templ[] = "/tmp/rt_files.XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        folder = templ;
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }
    void TearDown() override {
        take_error();
        close_all_files();
        temp_release(mark, 0);
        EXPECT_EQ(chdir(saved_cwd), 0);
        nftw(folder.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    }
    int32_t mark = 0;
    char saved_cwd[4096] = {};
    std::string folder;
};
