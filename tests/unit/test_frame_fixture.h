// A fresh start-up screen with an empty frame ring, and readers of the frames the builder made.
#pragma once

#include "runtime/core/run_state.h"
#include "runtime/display/frame_ring.h"
#include "test_screen_fixture.h"

#include <gtest/gtest.h>

inline void fresh_frame_ring() {
    fresh_startup_screen();
    frame_ring_startup();
    blink_counter.store(0);
    force_rebuild.store(0);
    software_layer_position.store(1);
    screen_hidden.store(0);
    screen_lock_state.store(0);
    screen_lock_enabled.store(0);
    auto_display.store(1);
}

// The slot holding a ready frame with the given serial, or -1.
inline int32_t ready_slot_with_serial(uint64_t serial) {
    for (int32_t i = 0; i < frame_slot_count; i++)
        if (frame_ring[i].state.load() == frame_ready && frame_ring[i].serial.load() == serial)
            return i;
    return -1;
}

// Builds once; returns the slot of the frame it published, or -1 when it published none.
inline int32_t build_and_take() {
    const uint64_t serial = frame_serial_next.load();
    build_frame();
    return ready_slot_with_serial(serial);
}

inline uint32_t frame_pixel(int32_t slot, int32_t x, int32_t y) {
    const display_frame& f = frame_ring[slot];
    return f.pixels[size_t(y) * size_t(f.width) + size_t(x)];
}

class FrameTest : public testing::Test {
  protected:
    void SetUp() override { fresh_frame_ring(); }
    void TearDown() override {
        take_error();
        screen_lock_state.store(0);
        auto_display.store(1);
    }
};
