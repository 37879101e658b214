// A fresh start-up screen for the image and screen tests: the tables, SCREEN 0 and the two
// start-up images, exactly as process start-up makes them, with no error pending.
#pragma once

#include "runtime/core/errors.h"
#include "runtime/core/startup.h"
#include "runtime/screen/fonts.h"
#include "runtime/screen/image.h"

#include <gtest/gtest.h>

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

// Takes the error a statement raised and clears it for the next statement.
inline int32_t take_error() {
    const int32_t n = pending_error.exchange(0);
    event_pending.store(0);
    return n;
}

class ScreenTest : public testing::Test {
  protected:
    void SetUp() override { fresh_startup_screen(); }
    void TearDown() override { take_error(); }
};

constexpr size_t text_area = 0xB8000;
constexpr uint32_t pass_mode = 1, pass_active = 4, pass_visual = 8;
