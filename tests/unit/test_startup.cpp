// Start-up tables, the clock and the BIOS tick count, and what the default ON KEY rows catch.
#include "runtime/core/errors.h"
#include "runtime/core/event_traps.h"
#include "runtime/core/run_state.h"
#include "runtime/core/runtime_clock.h"
#include "runtime/process/startup.h"
#include "runtime/process/timer_thread.h"
#include "runtime/input/device_table.h"
#include "runtime/input/key_codes.h"
#include "runtime/input/key_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(startup, tick_count_follows_the_time_of_day) {
    EXPECT_EQ(ticks_for_time_of_day(0), 0u);
    EXPECT_EQ(ticks_for_time_of_day(1000), 18u);
    EXPECT_EQ(ticks_for_time_of_day(10000), 182u);
    EXPECT_EQ(ticks_for_time_of_day(86399999), 1572479u);
}

TEST(startup, time_of_day_is_taken_in_64_bits_and_wraps_at_midnight) {
    runtime_prepare_headless();
    const int64_t saved_base = clock_base_ms;
    const int64_t saved_midnight = midnight_base_ms;
    clock_base_ms = 0;
    midnight_base_ms = 0;
    EXPECT_EQ(time_of_day_at(5000), 5000u);
    EXPECT_EQ(time_of_day_at(4294967296LL + 5000), 61372296u); // 32 bits would give 5000
    midnight_base_ms = 86399000;
    EXPECT_EQ(time_of_day_at(999), 86399999u);
    EXPECT_EQ(time_of_day_at(1000), 0u);
    clock_base_ms = saved_base;
    midnight_base_ms = saved_midnight;
    EXPECT_LT(time_of_day_ms(), 86400000u);
}

TEST(startup, tables_and_memory_are_ready_after_headless_start) {
    runtime_prepare_headless();
    runtime_prepare_headless(); // a second call changes nothing
    ASSERT_NE(emulated_memory, nullptr);
    // Start-up's keyboard step leaves the BIOS buffer empty at its first slot, whatever earlier
    // tests typed and read.
    key_down_event('a');
    key_up_event('a');
    EXPECT_NE(emu_load16(bios_keyboard_head), emu_load16(bios_keyboard_tail));
    keyboard_empty_queues();
    EXPECT_EQ(emu_load16(bios_keyboard_head), 0x1E);
    EXPECT_EQ(emu_load16(bios_keyboard_tail), 0x1E);
    EXPECT_EQ(device_count, 2);
    EXPECT_STREQ(device_table[1].name, "Keyboard");
    EXPECT_EQ(device_table[1].state_size, 520);
    EXPECT_EQ(device_table[2].state_size, 31);
    EXPECT_EQ(on_timer_table.load()[0].in_use, 1);
    EXPECT_GE(env_count, 1);
}

// After start-up each default ON KEY row takes its key and no other row does: F1 to F10 rows 1
// to 10, the cursor keys rows 11 to 14 (also as the keypad digits that stand for them), F11 and
// F12 rows 30 and 31. Every row is armed, so a key caught by the wrong row shows.
TEST(startup, default_on_key_rows_catch_their_keys) {
    runtime_prepare_headless();
    struct row_key {
        const char* what;
        int32_t key;
        int row;
    };
    std::vector<row_key> cases = {
        {"Up", key_up, 11},       {"keypad 8", key_keypad_first + 8, 11},
        {"Left", key_left, 12},   {"keypad 4", key_keypad_first + 4, 12},
        {"Right", key_right, 13}, {"keypad 6", key_keypad_first + 6, 13},
        {"Down", key_down, 14},   {"keypad 2", key_keypad_first + 2, 14},
        {"F11", key_f11, 30},     {"F12", key_f12, 31},
    };
    const char* function_keys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
    for (int n = 1; n <= 10; ++n) // the function keys' scan codes follow each other
        cases.push_back({function_keys[n - 1], key_f1 + (n - 1) * 0x100, n});

    on_key_row saved[on_key_rows];
    std::memcpy(saved, on_key_table, sizeof saved);
    for (const row_key& c : cases) {
        SCOPED_TRACE(c.what);
        keyboard_reset_state();
        for (int row = 1; row < on_key_rows; ++row) {
            on_key_table[row].handler = 1;
            on_key_table[row].state = trap_on;
            on_key_table[row].pending = 0;
        }
        key_down_event(c.key);
        key_up_event(c.key);
        for (int row = 1; row < on_key_rows; ++row)
            EXPECT_EQ(on_key_table[row].pending, row == c.row ? 1 : 0) << "row " << row;
        EXPECT_EQ(emu_load8(bios_keyboard_head), emu_load8(bios_keyboard_tail))
            << "a caught key also reached the keyboard buffer";
        std::memcpy(on_key_table, saved, sizeof saved);
    }
    keyboard_reset_state();
    event_pending.store(0);
}
