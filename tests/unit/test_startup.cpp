// Start-up tables, the clock and the BIOS tick count.
#include "runtime/core/event_traps.h"
#include "runtime/core/run_state.h"
#include "runtime/core/runtime_clock.h"
#include "runtime/process/startup.h"
#include "runtime/process/timer_thread.h"
#include "runtime/input/device_table.h"

#include <gtest/gtest.h>

#include <cstring>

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
    EXPECT_EQ(emu_load16(bios_keyboard_head), 0x1E);
    EXPECT_EQ(emu_load16(bios_keyboard_tail), 0x1E);
    EXPECT_EQ(device_count, 2);
    EXPECT_STREQ(device_table[1].name, "Keyboard");
    EXPECT_EQ(device_table[1].state_size, 520);
    EXPECT_EQ(device_table[2].state_size, 31);
    EXPECT_EQ(on_key_table[1].trap_code, 0x3B00);
    EXPECT_EQ(on_key_table[10].trap_code, 0x4400);
    EXPECT_EQ(on_key_table[12].alt_trap_code, 100260);
    EXPECT_EQ(on_key_table[31].trap_code, 0x8600);
    EXPECT_EQ(on_timer_table.load()[0].in_use, 1);
    EXPECT_GE(env_count, 1);
}
