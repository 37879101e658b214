// The mouse ring, the mouse and keyboard device histories and the mouse statements, driven
// through the producers the window callbacks call.
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/display/frame_ring.h"
#include "runtime/display/mouse_callbacks.h"
#include "runtime/display/mouse_position.h"
#include "runtime/display/placement.h"
#include "runtime/display/window_state.h"
#include "runtime/input/device_table.h"
#include "runtime/input/mouse_ring.h"
#include "runtime/platform/scan_codes.h"
#include "runtime/process/startup.h"
#include "runtime/screen/image.h"

#include "tests/unit/test_take_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The frame size the mouse code reads through test_frame_size once SetUp registers it; movement
// cases change it to test axis scaling, and SetUp puts back 640x400.
int32_t test_frame_width = 640;
int32_t test_frame_height = 400;

// Registered with mouse_set_frame_size_source, so each call hands the mouse code whatever size the
// globals above hold at that moment.
void test_frame_size(int32_t* width, int32_t* height) {
    *width = test_frame_width;
    *height = test_frame_height;
}

// The mouse device state unpacked from its 31 raw bytes: 3 button bytes, two float axes (8 bytes),
// three float wheels (12 bytes), then a 64-bit serial, 3 + 8 + 12 + 8 = 31.
struct mouse_state {
    uint8_t buttons[3];
    float axes[2];
    float wheels[3];
    uint64_t serial;
};

class mouse : public testing::Test {
  protected:
    // Each test starts with no pending error, an empty ring, fresh device histories and a 640x400
    // frame, so the record and state indices the tests name are their own.
    void SetUp() override {
        runtime_prepare_headless();
        take_error();
        mouse_ring_reset();
        device_states_reset();
        test_frame_width = 640;
        test_frame_height = 400;
        mouse_set_frame_size_source(test_frame_size);
        // Window positions map one to one onto a 640x400 frame, whatever earlier tests placed.
        window_state_startup();
        compute_placement(640, 400, 640, 400);
    }
    // Unregisters this file's frame source and drains any error left pending, so neither carries
    // into the next test.
    void TearDown() override {
        mouse_ring_reset();
        device_states_reset();
        mouse_set_frame_size_source(nullptr);
        take_error();
    }
    // The records from the read index (exclusive) to the write index (inclusive).
    static std::vector<mouse_record> unread() {
        // The loop reads the slot after i each step, so the record at the read index, the one last
        // taken, is skipped and the one at the write index is included.
        std::vector<mouse_record> out;
        for (int32_t i = mouse_read_index.load(); i != mouse_write_index.load();
             i = (i + 1) % mouse_ring_size)
            out.push_back(mouse_ring_at(i + 1));
        return out;
    }
    // The EXPECT fails the test when index i lies outside the mouse history; the bytes are then
    // split by the layout of mouse_state.
    static mouse_state state(int32_t i) {
        uint8_t raw[31] = {};
        EXPECT_TRUE(device_state_copy(device_mouse, i, raw));
        mouse_state s{};
        memcpy(s.buttons, raw, 3);
        memcpy(s.axes, raw + 3, 8);
        memcpy(s.wheels, raw + 11, 12);
        memcpy(&s.serial, raw + 23, 8);
        return s;
    }
    // Keyboard states are indexed here by scan code: byte 0x1E is that key, 1 while down and 0
    // when up, as the tests below check.
    static uint8_t key_byte(int32_t i, int32_t b) {
        uint8_t raw[520] = {};
        EXPECT_TRUE(device_state_copy(device_keyboard, i, raw));
        return raw[b];
    }
};

// Two states already exist after a reset, so the press becomes state 2 with serial 0 and the
// release state 3 with serial 1. The global serial then stands at 2, the next one to hand out.
TEST_F(mouse, a_click_gives_two_records_and_two_states_with_the_next_serials) {
    mouse_button_down(1, 10, 20);
    mouse_button_up(1, 10, 20);
    const std::vector<mouse_record> r = unread();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].x, 10);
    EXPECT_EQ(r[0].y, 20);
    EXPECT_EQ(r[0].buttons, mouse_bit_left);
    EXPECT_EQ(r[1].buttons, 0u);
    ASSERT_EQ(device_state_count(device_mouse), 4);
    EXPECT_EQ(state(2).buttons[0], 1);
    EXPECT_EQ(state(2).serial, 0u);
    EXPECT_EQ(state(3).buttons[0], 0);
    EXPECT_EQ(state(3).serial, 1u);
    EXPECT_EQ(device_event_serial.load(), 2u);
}

// The producers number the buttons 1 left, 2 middle, 3 right, but mouse_button numbers them 1
// left, 2 right, 3 middle. Each record carries the union of the buttons held; a held button reads
// -1.
TEST_F(mouse, buttons_keep_their_bits_while_others_change_and_the_statements_name_them) {
    struct step {
        bool down;
        int32_t index;
        uint32_t bits;
        int32_t left, right, middle; // mouse_button 1, 2, 3 on the record
    };
    const step steps[] = {
        {true, 3, mouse_bit_right, 0, -1, 0},
        {true, 2, mouse_bit_right | mouse_bit_middle, 0, -1, -1},
        {true, 1, mouse_bit_right | mouse_bit_middle | mouse_bit_left, -1, -1, -1},
        {false, 3, mouse_bit_middle | mouse_bit_left, -1, 0, -1},
        {false, 2, mouse_bit_left, -1, 0, 0},
        {false, 1, 0, 0, 0, 0},
    };
    for (const step& s : steps) {
        if (s.down)
            mouse_button_down(s.index, 5, 6);
        else
            mouse_button_up(s.index, 5, 6);
        // -1 means a record was taken and made the current one.
        ASSERT_EQ(mouse_input(), -1);
        EXPECT_EQ(mouse_current_record().buttons, s.bits) << s.index;
        EXPECT_EQ(mouse_button(1), s.left) << s.index;
        EXPECT_EQ(mouse_button(2), s.right) << s.index;
        EXPECT_EQ(mouse_button(3), s.middle) << s.index;
        EXPECT_EQ(mouse_button(4), 0);
    }
    // All six records are taken, so the ring is empty and mouse_input gives 0.
    EXPECT_EQ(mouse_input(), 0);
    // Button numbers below 1 give 0 and raise an illegal function call.
    EXPECT_EQ(mouse_button(0), 0);
    EXPECT_EQ(take_error(), error_illegal_function_call);
    EXPECT_EQ(mouse_button(-3), 0);
    EXPECT_EQ(take_error(), error_illegal_function_call);
}

// One wheel step yields two records, the first with the wheel bit set and the second with it
// cleared. mouse_wheel gives the opposite sign of the callback's direction: up gives -1. Wheel 3
// of the device state shows the same value, then 0.
TEST_F(mouse, wheel_steps_show_as_a_set_bit_then_a_cleared_one_and_a_wheel_value_then_zero) {
    struct wheel_case {
        int direction;
        uint32_t bit;
        int32_t wheel;
        float value;
    };
    const wheel_case cases[] = {{1, mouse_bit_wheel_up, -1, -1.0f},
                                {-1, mouse_bit_wheel_down, 1, 1.0f}};
    for (const wheel_case& c : cases) {
        // Each case starts empty, so states 2 and 3 are this step's own.
        mouse_ring_reset();
        device_states_reset();
        mouse_wheel_callback(0, c.direction, 3, 4);
        ASSERT_EQ(mouse_input(), -1);
        EXPECT_EQ(mouse_current_record().buttons, c.bit);
        EXPECT_EQ(mouse_wheel(), c.wheel);
        ASSERT_EQ(mouse_input(), -1);
        EXPECT_EQ(mouse_current_record().buttons, 0u);
        EXPECT_EQ(mouse_wheel(), 0);
        EXPECT_EQ(mouse_input(), 0);
        ASSERT_EQ(device_state_count(device_mouse), 4);
        EXPECT_EQ(state(2).wheels[2], c.value);
        EXPECT_EQ(state(3).wheels[2], 0.0f);
        EXPECT_EQ(state(2).buttons[0] + state(2).buttons[1] + state(2).buttons[2], 0);
    }
    // No step, no record.
    mouse_wheel_callback(0, 0, 3, 4);
    EXPECT_EQ(unread().size(), 0u);
}

// The second argument is the button state: 0 gives the press record and 1 the release record.
// Buttons 5 and 7 leave the ring empty for both.
TEST_F(mouse, freeglut_buttons_map_to_the_ring_bits) {
    struct glut_case {
        int button;
        uint32_t down_bits;
    };
    // 0 left, 1 middle, 2 right; X's wheel buttons arrive as 3 (up) and 4 (down); 5 and above
    // (the sideways wheel, back, forward) are no button the program knows.
    const glut_case cases[] = {{0, mouse_bit_left},
                               {1, mouse_bit_middle},
                               {2, mouse_bit_right},
                               {3, mouse_bit_wheel_up},
                               {4, mouse_bit_wheel_down},
                               {5, 0},
                               {7, 0}};
    for (const glut_case& c : cases) {
        mouse_ring_reset();
        mouse_button_callback(c.button, 0, 1, 1);
        mouse_button_callback(c.button, 1, 1, 1);
        const std::vector<mouse_record> r = unread();
        if (c.down_bits == 0) {
            EXPECT_EQ(r.size(), 0u) << c.button;
            continue;
        }
        ASSERT_EQ(r.size(), 2u) << c.button;
        EXPECT_EQ(r[0].buttons, c.down_bits) << c.button;
        EXPECT_EQ(r[1].buttons, 0u) << c.button;
    }
}

// One movement gives two records at the same position and a single new state. The axes map pixels
// 0 to width-1 onto -1 to 1, clamped outside. For example, x 159 in a 320-wide frame gives
// 159/319*2-1, about -0.003. A frame 1 or 0 wide gives 0.
TEST_F(mouse, movements_give_two_records_and_axes_across_the_frame) {
    struct move_case {
        int32_t frame_w, frame_h, x, y;
        float ax, ay;
    };
    const move_case cases[] = {
        {640, 400, 639, 399, 1.0f, 1.0f}, {640, 400, 0, 0, -1.0f, -1.0f},
        {640, 400, 700, 450, 1.0f, 1.0f}, {640, 400, -5, -9, -1.0f, -1.0f},
        {640, 480, 639, 479, 1.0f, 1.0f}, {320, 200, 159, 0, 159.0f / 319 * 2 - 1, -1.0f},
        {1, 1, 10, 10, 0.0f, 0.0f}, // a frame too small to span: no division by zero
        {0, 0, 10, 10, 0.0f, 0.0f},
    };
    for (const move_case& c : cases) {
        mouse_ring_reset();
        device_states_reset();
        // The frame source reads these globals, so the next movement is scaled by this case's
        // frame.
        test_frame_width = c.frame_w;
        test_frame_height = c.frame_h;
        mouse_moved(c.x, c.y);
        const std::vector<mouse_record> r = unread();
        ASSERT_EQ(r.size(), 2u);
        for (const mouse_record& m : r) {
            EXPECT_EQ(m.x, c.x);
            EXPECT_EQ(m.y, c.y);
            EXPECT_EQ(m.movement_x, 0);
        }
        ASSERT_EQ(device_state_count(device_mouse), 3);
        EXPECT_FLOAT_EQ(state(2).axes[0], c.ax) << c.x;
        EXPECT_FLOAT_EQ(state(2).axes[1], c.ay) << c.y;
    }
}

// The press gives one record and the move two, so the raw movement's two records are r[3] and
// r[4]. Both keep the last position and the held right button; only r[3] carries the movement. No
// device state is added.
TEST_F(mouse, a_raw_movement_adds_a_movement_record_and_a_still_one_at_the_last_position) {
    mouse_button_down(3, 40, 30);
    mouse_moved(42, 33);
    const int32_t states_before = device_state_count(device_mouse);
    EXPECT_EQ(mouse_movement_hook(5, -3), 0);
    std::vector<mouse_record> r = unread();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[3].x, 42);
    EXPECT_EQ(r[3].y, 33);
    EXPECT_EQ(r[3].buttons, mouse_bit_right);
    EXPECT_EQ(r[3].movement_x, 5);
    EXPECT_EQ(r[3].movement_y, -3);
    EXPECT_EQ(r[4].x, 42);
    EXPECT_EQ(r[4].buttons, mouse_bit_right);
    EXPECT_EQ(r[4].movement_x, 0);
    EXPECT_EQ(r[4].movement_y, 0);
    EXPECT_EQ(device_state_count(device_mouse), states_before);
    // Movements and positions beyond 16 bits are held at the limits, not wrapped round.
    mouse_movement_hook(40000, -40000);
    mouse_moved(70000, -70000);
    r = unread();
    // The hook's records are r[5] and r[6], and the move's are r[7] and r[8]: 40000 holds at
    // 32767, and -40000 holds at -32768.
    EXPECT_EQ(r[5].movement_x, 32767);
    EXPECT_EQ(r[5].movement_y, -32768);
    EXPECT_EQ(r[7].x, 32767);
    EXPECT_EQ(r[7].y, -32768);
}

// mouse_ring_size - 1 presses bring the write index to the last slot while nothing is read. One
// more press wraps the write index to 0 and pushes the read index to 1, dropping the oldest
// record. The read index always stays one slot ahead of the write index.
TEST_F(mouse, the_ring_drops_its_oldest_message_when_the_program_does_not_read) {
    for (int32_t i = 1; i < mouse_ring_size; ++i)
        mouse_button_down(1, i % 640, 0);
    EXPECT_EQ(mouse_write_index.load(), mouse_ring_size - 1);
    EXPECT_EQ(mouse_read_index.load(), 0);
    mouse_button_up(1, 7, 8); // the 65536th message since start
    EXPECT_EQ(mouse_write_index.load(), 0);
    EXPECT_EQ(mouse_read_index.load(), 1);
    // Reading goes on from the oldest message kept, through the wrap, to the newest.
    int32_t taken = 0;
    mouse_record last{};
    while (mouse_input() != 0) {
        last = mouse_current_record();
        ++taken;
    }
    EXPECT_EQ(taken, mouse_ring_size - 1);
    EXPECT_EQ(last.x, 7);
    EXPECT_EQ(last.buttons, 0u);
}

// limit + 50 events leave exactly limit states. Serials restart at 0 after the reset, so the
// newest is events - 1, and the kept states have consecutive serials ending there.
TEST_F(mouse, histories_grow_to_their_limit_then_drop_their_oldest_state) {
    struct limit_case {
        int32_t device;
        int32_t limit;
    };
    for (const limit_case& c : {limit_case{device_mouse, mouse_history_limit},
                                limit_case{device_keyboard, keyboard_history_limit}}) {
        device_states_reset();
        const int32_t events = c.limit + 50;
        for (int32_t i = 0; i < events; ++i) {
            if (c.device == device_mouse)
                mouse_moved(i % 600, 1);
            else
                keyboard_device_hook(i % 2 == 0, 0x1E);
        }
        EXPECT_EQ(device_state_count(c.device), c.limit);
        // The newest state carries the last serial; the oldest kept ones went in order.
        uint8_t first[600] = {};
        uint8_t newest[600] = {};
        ASSERT_TRUE(device_state_copy(c.device, 0, first));
        ASSERT_TRUE(device_state_copy(c.device, c.limit - 1, newest));
        const int32_t size = device_table[c.device].state_size;
        uint64_t first_serial = 0, newest_serial = 0;
        // As in the mouse layout, the serial is the last 8 bytes of a state.
        memcpy(&first_serial, first + size - 8, 8);
        memcpy(&newest_serial, newest + size - 8, 8);
        EXPECT_EQ(newest_serial, uint64_t(events - 1));
        EXPECT_EQ(newest_serial - first_serial, uint64_t(c.limit - 1));
    }
}

// The history starts with 2 states. A press adds one, and repeats of a held key add none. A
// release adds one only while the key is down, so the second release of 0x1E and the release of
// 0x30 leave the count as it was.
TEST_F(mouse, a_held_key_adds_one_state_and_a_release_of_a_key_not_down_adds_none) {
    struct key_step {
        bool down;
        int32_t scan;
        int32_t count_after;
    };
    const key_step steps[] = {
        {true, 0x1E, 3},   {true, 0x1E, 3},  {true, 0x1E, 3}, // auto-repeat
        {true, 0x14D, 4},  {false, 0x1E, 5}, {false, 0x1E, 5},
        {false, 0x14D, 6}, {false, 0x30, 6}, // never went down
    };
    for (const key_step& s : steps) {
        keyboard_device_hook(s.down, s.scan);
        EXPECT_EQ(device_state_count(device_keyboard), s.count_after) << s.scan;
    }
    // States are counted from 0, so state 2 is the first this test added: 0x1E down. State 3 has
    // both keys down, state 4 has 0x1E up again, and state 5 has 0x14D up.
    EXPECT_EQ(key_byte(2, 0x1E), 1);
    EXPECT_EQ(key_byte(3, 0x14D), 1);
    EXPECT_EQ(key_byte(3, 0x1E), 1);
    EXPECT_EQ(key_byte(4, 0x1E), 0);
    EXPECT_EQ(key_byte(5, 0x14D), 0);
}

// device_input(0, false) takes the unread state with the lowest serial from either device and
// returns that device's number, 1 for the keyboard and 2 for the mouse. device_button_change is -1
// on a press and 1 on a release. Once every state is taken, it returns 0 and no device is
// selected.
TEST_F(mouse, device_input_takes_the_oldest_new_state_of_any_device_in_serial_order) {
    keyboard_device_hook(true, 0x1E);  // serial 0
    mouse_button_down(1, 1, 1);        // serial 1
    keyboard_device_hook(false, 0x1E); // serial 2
    mouse_button_up(1, 1, 1);          // serial 3
    struct taken {
        int32_t device;
        int32_t button;
        int32_t down;
        int32_t change;
    };
    const taken expected[] = {{device_keyboard, 0x1E + 1, -1, -1},
                              {device_mouse, 1, -1, -1},
                              {device_keyboard, 0x1E + 1, 0, 1},
                              {device_mouse, 1, 0, 1}};
    for (const taken& t : expected) {
        EXPECT_EQ(device_input(0, false), t.device);
        EXPECT_EQ(selected_device, t.device);
        // Keyboard button numbers are the scan code plus one.
        EXPECT_EQ(device_button(t.button), t.down);
        EXPECT_EQ(device_button_change(t.button), t.change);
    }
    EXPECT_EQ(device_input(0, false), 0);
    EXPECT_EQ(selected_device, -1);
    // A given device: -1 when it had a new state, 0 when not; it stays selected either way.
    mouse_moved(639, 0);
    // With a given device the result is -1 or 0. The keyboard has no state newer than those taken,
    // while the mouse has the move to 639,0, whose axes in the 640x400 frame are 1 and -1.
    EXPECT_EQ(device_input(device_keyboard, true), 0);
    EXPECT_EQ(selected_device, device_keyboard);
    EXPECT_EQ(device_input(device_mouse, true), -1);
    EXPECT_FLOAT_EQ(device_axis(1), 1.0f);
    EXPECT_FLOAT_EQ(device_axis(2), -1.0f);
    EXPECT_EQ(device_wheel(3), 0.0f);
    EXPECT_EQ(take_error(), 0);
}

// Each query must give 0 and raise an illegal function call. The devices are 1, the keyboard with
// 512 buttons and no axes, and 2, the mouse with 3 buttons, 2 axes and 3 wheels. Numbers start at
// 1.
TEST_F(mouse, device_queries_refuse_missing_devices_and_numbers_outside_their_counts) {
    struct bad_query {
        const char* what;
        int32_t (*query)();
    };
    const bad_query cases[] = {
        {"button, nothing selected", [] { return device_button(1); }},
        {"given device 0", [] { return device_input(0, true); }},
        {"given device 3", [] { return device_input(3, true); }},
        {"given device -1", [] { return device_input(-1, true); }},
        {"buttons of device 9", [] { return device_buttons(9, true); }},
        {"button 0", [] { return device_input(2, true), device_button(0); }},
        {"button 4 of the mouse", [] { return device_input(2, true), device_button(4); }},
        {"button 513 of the keyboard", [] { return device_input(1, true), device_button(513); }},
        {"change of button 4", [] { return device_input(2, true), device_button_change(4); }},
        {"axis 3", [] { return device_input(2, true), int32_t(device_axis(3)); }},
        {"axis of the keyboard", [] { return device_input(1, true), int32_t(device_axis(1)); }},
        {"wheel 4", [] { return device_input(2, true), int32_t(device_wheel(4)); }},
        {"wheel 0", [] { return device_input(2, true), int32_t(device_wheel(0)); }},
    };
    for (const bad_query& c : cases) {
        device_states_reset();
        // The lambdas use the comma operator: they select the device first, drop that result, and
        // return the query's.
        EXPECT_EQ(c.query(), 0) << c.what;
        EXPECT_EQ(take_error(), error_illegal_function_call) << c.what;
    }
    // The counts and the type text of a device, given or selected.
    EXPECT_EQ(device_buttons(1, true), 512);
    EXPECT_EQ(device_wheels(2, true), 3);
    device_input(2, true);
    EXPECT_EQ(device_axes(0, false), 2);
    // The mark and release bracket the temporary string that device_type returns.
    const int32_t mark = temp_mark_now();
    const rt_str* type = device_type(1, true);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(type->data), size_t(type->len)),
              "[KEYBOARD][BUTTON]");
    temp_release(mark, 0);
    EXPECT_EQ(take_error(), 0);
}

TEST_F(mouse, producers_fill_only_the_ring_before_the_devices_are_registered) {
    // With no registered devices, the producers still fill the ring: one press record plus two
    // movement records. The keyboard adds no ring record. The histories keep their two starting
    // states, and the serial stays at 0. The count is restored for the tests that follow.
    const int32_t count = device_count.exchange(0);
    mouse_button_down(1, 2, 3);
    mouse_moved(4, 5);
    keyboard_device_hook(true, 0x1E);
    device_count.store(count);
    EXPECT_EQ(unread().size(), 3u);
    EXPECT_EQ(device_state_count(device_mouse), 2);
    EXPECT_EQ(device_state_count(device_keyboard), 2);
    EXPECT_EQ(device_event_serial.load(), 0u);
}

// Graphics positions come out as whole frame pixels, halves rounding to even, clamped to 0 through
// page-1. Text positions count cells from 1 with a half-cell offset: pixel 12 in 8-pixel cells is
// 12/8 + 0.5 = 2.0, lifted to 2.001. Pixels 0 and 1 give 0.5 and 0.625 with no lift.
TEST_F(mouse, a_window_position_maps_through_the_placement_to_frame_pixels_or_text_cells) {
    struct position_case {
        const char* what;
        int32_t window_pos, first;
        float scale;
        int32_t shown, page, cell;
        float expected;
    };
    const position_case cases[] = {
        {"graphics 1:1", 100, 0, 1.0f, 640, 640, 0, 100.0f},
        {"graphics scaled by 2", 201, 0, 2.0f, 640, 640, 0, 100.0f},
        {"graphics shrunk by half: 2.5 rounds to even", 1, 0, 0.5f, 640, 640, 0, 2.0f},
        {"graphics shrunk by half: 4.5 rounds to even", 2, 0, 0.5f, 640, 640, 0, 4.0f},
        {"graphics letterboxed from x 80", 80, 80, 1.5f, 640, 640, 0, 0.0f},
        {"graphics left of the bars", 10, 80, 1.5f, 640, 640, 0, 0.0f},
        {"graphics beyond the frame", 5000, 0, 1.0f, 640, 640, 0, 639.0f},
        {"graphics page narrower than the frame", 500, 0, 1.0f, 640, 320, 0, 319.0f},
        {"text column 1, first pixel", 0, 0, 1.0f, 640, 80, 8, 0.5f},
        {"text column 1, pixel 1", 1, 0, 1.0f, 640, 80, 8, 0.625f},
        {"text column 2, first pixel", 8, 0, 1.0f, 640, 80, 8, 1.501f},
        {"text pixel 12: a whole 2.0 nudged up", 12, 0, 1.0f, 640, 80, 8, 2.001f},
        {"text last column", 639, 0, 1.0f, 640, 80, 8, 80.376f},
        {"text scaled by 2", 100, 0, 2.0f, 640, 80, 8, 6.751f},
        {"text row in 16-pixel cells", 50, 0, 2.0f, 400, 25, 16, 2.063f},
    };
    for (const position_case& c : cases)
        EXPECT_NEAR(mouse_axis_position(c.window_pos, c.first, c.scale, c.shown, c.page, c.cell),
                    c.expected, 0.0005)
            << c.what;
}

// The move gives two records and the press one. mouse_input takes only the first, while
// mouse_newest_record sees the press at 8,16. In 8x16 cells that is 8/8 + 0.5 and 16/16 + 0.5,
// each lifted to 1.501. The current x of 100 gives 100/8 + 0.5 = 13.0, shown as 13.001.
TEST_F(mouse, the_driver_reads_the_newest_record_while_the_program_reads_its_own) {
    // The start-up text screen, whatever earlier tests left on screen.
    images_startup();
    screen_startup();
    ASSERT_EQ(take_error(), 0);
    mouse_moved(100, 50);
    mouse_button_down(1, 8, 16);
    ASSERT_EQ(mouse_input(), -1); // the program looks at the first movement record
    const mouse_record newest = mouse_newest_record();
    EXPECT_EQ(newest.x, 8);
    EXPECT_EQ(newest.buttons, mouse_bit_left);
    EXPECT_EQ(mouse_current_record().x, 100);
    // On the start-up text screen, one to one in the window: cells of 8 by 16.
    EXPECT_NEAR(mouse_x_of(newest), 1.501f, 0.0005);
    EXPECT_NEAR(mouse_y_of(newest), 1.501f, 0.0005);
    EXPECT_NEAR(mouse_x(), 13.001f, 0.0005);
    EXPECT_EQ(mouse_read_index.load(), 1);
}

// Style names match in any case but only exactly, so a trailing blank is refused. An unknown name
// raises an illegal function call and keeps the earlier shape. screen_hidden is saved and restored
// around the test.
TEST_F(mouse, pointer_styles_are_found_in_any_case_and_an_unknown_one_changes_nothing) {
    // A hidden screen has no pointer: the shape is only remembered.
    const int32_t hidden = screen_hidden.exchange(1);
    struct style_case {
        const char* style;
        int32_t shape; // -1: error 5, the shape before stays
    };
    const style_case cases[] = {
        {"link", 2},
        {"CROSSHAIR", 9},
        {"Text", 8},
        {"vertical", 10},
        {"HORIZONTAL", 11},
        {"topleft_bottomright", 16},
        {"TOPRIGHT_BOTTOMLEFT", 17},
        {"default", 1},
        {"hand", -1},
        {"", -1},
        {"DEFAULT ", -1},
    };
    int32_t shape = current_mouse_cursor_shape();
    for (const style_case& c : cases) {
        // Marks the temporary area so the string made from the style is released each pass.
        const int32_t mark = temp_mark_now();
        set_mouse_cursor(str_from_cstring(c.style), true);
        temp_release(mark, 0);
        if (c.shape < 0) {
            EXPECT_EQ(take_error(), error_illegal_function_call) << c.style;
        } else {
            EXPECT_EQ(take_error(), 0) << c.style;
            shape = c.shape;
        }
        EXPECT_EQ(current_mouse_cursor_shape(), shape) << c.style;
    }
    // A null style with false, followed by hiding the pointer, raises no error and leaves the
    // remembered shape as it was.
    set_mouse_cursor(nullptr, false);
    hide_mouse_cursor();
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(current_mouse_cursor_shape(), shape);
    screen_hidden.store(hidden);
}

// Extended keys come out with 0x100 added to their set-one code, so 96 gives 0x11C. Codes with no
// mapping, including 0 and a value near the top of the 32-bit range, give -1.
TEST(scan_codes, evdev_keys_become_set_one_scan_codes_with_the_extended_bit) {
    struct scan_case {
        uint32_t evdev;
        int32_t scan;
    };
    const scan_case cases[] = {
        {1, 0x01},    {30, 0x1E},        {42, 0x2A},   {28, 0x1C},   {29, 0x1D},   {56, 0x38},
        {87, 0x57},   {88, 0x58},        {69, 0x145},  {96, 0x11C},  {97, 0x11D},  {98, 0x135},
        {100, 0x138}, {102, 0x147},      {103, 0x148}, {105, 0x14B}, {106, 0x14D}, {108, 0x150},
        {110, 0x152}, {111, 0x153},      {119, 0x45},  {125, 0x15B}, {0, -1},      {89, -1},
        {240, -1},    {0xFFFFFFF8u, -1},
    };
    for (const scan_case& c : cases)
        EXPECT_EQ(scan_code_of_evdev(c.evdev), c.scan) << c.evdev;
}

} // namespace
