// Small helpers the string tests share: a string's bytes as std::string, literals and variables.
#pragma once

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/process/startup.h"

#include <gtest/gtest.h>

#include <string>

// Each test starts with no error pending and gives back its temporaries at the end.
class StringTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { runtime_prepare_headless(); }
    void SetUp() override {
        pending_error.store(0);
        event_pending.store(0);
        mark = temp_mark_now();
    }
    void TearDown() override {
        temp_release(mark, 0);
        pending_error.store(0);
        event_pending.store(0);
    }
    int32_t mark = 0;
};

inline std::string text_of(const rt_str* s) {
    return std::string(reinterpret_cast<char*>(s->data), size_t(s->len));
}

// Literal wrappers keep pointing at their text, which must outlive them.
inline rt_str* lit(const char* text) {
    return str_from_cstring(text);
}
inline rt_str* lit(const std::string& text) {
    return str_from_text(text.data(), int32_t(text.size()));
}

// A variable (not a temporary) holding a copy of the text.
inline rt_str* variable(const std::string& text) {
    return str_assign(str_new(0, false), lit(text));
}
