// Helpers the numbers tests share: an rt_str's bytes as std::string, strings made from bytes, and
// a fixture that starts each test with no error pending and gives its temporaries back.
#pragma once

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/process/startup.h"
#include "test_take_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

class NumbersTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { runtime_prepare_headless(); }
    void SetUp() override {
        take_error();
        mark = temp_mark_now();
    }
    void TearDown() override {
        take_error();
        temp_release(mark, 0);
    }
    int32_t mark = 0;
};

inline std::string bytes_of(const rt_str* s) {
    return s && s->data ? std::string(reinterpret_cast<const char*>(s->data), size_t(s->len))
                        : std::string();
}

// A temporary holding a copy of the bytes (a packed string may hold zero bytes).
inline rt_str* bytes_string(const std::string& bytes) {
    rt_str* s = str_new(uint32_t(bytes.size()), true);
    if (!bytes.empty()) std::memcpy(s->data, bytes.data(), bytes.size());
    return s;
}

// Bytes from a list of values: bytes({0x00, 0x81}).
inline std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += char(uint8_t(v));
    return s;
}
