// A fresh start-up screen for the image and screen tests: the tables, SCREEN 0 and the two
// start-up images, exactly as process start-up makes them, with no error pending.
#pragma once

#include "runtime/core/errors.h"
#include "runtime/process/startup.h"
#include "runtime/screen/fonts.h"
#include "runtime/screen/image.h"
#include "test_take_error.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/resource.h>

inline void fresh_startup_screen() {
    runtime_prepare_headless();
    fill_font_tables();
    palettes_startup();
    images_startup();
    screen_startup();
    startup_images_create();
    pending_error.store(0);
    event_pending.store(0);
}

class ScreenTest : public testing::Test {
  protected:
    void SetUp() override { fresh_startup_screen(); }
    void TearDown() override { take_error(); }
};

constexpr size_t text_area = 0xB8000;
constexpr uint32_t pass_mode = 1, pass_active = 4, pass_visual = 8;

// Runs a statement with only this much address space to spare, so an allocation of more fails as
// it would on a full machine. The sanitizers reserve far more address space than they use, so
// tests that rely on this are left out of their builds.
inline long virtual_size_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
    return 0;
}

template <class F> void with_room_mb(long room_mb, F statement) {
    rlimit old_limit = {};
    getrlimit(RLIMIT_AS, &old_limit);
    rlimit tight = old_limit;
    tight.rlim_cur = rlim_t(virtual_size_kb() + room_mb * 1024) * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    statement();
    setrlimit(RLIMIT_AS, &old_limit);
}
