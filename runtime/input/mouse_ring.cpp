// The mouse ring and its three producers: buttons (the wheel as buttons 4 and 5), movements and
// raw relative movements; and the mouse statements that read it.
//
// Positions and movements beyond 16 bits are held at the int16 limits rather than wrapped, so a
// far position never reads back as one on the other side.
#include "runtime/input/mouse_ring.h"
#include "runtime/core/errors.h"
#include "runtime/input/device_table.h"

#include <mutex>

std::atomic<int32_t> mouse_write_index{0};
std::atomic<int32_t> mouse_read_index{0};

namespace {

std::mutex mouse_ring_mutex;
mouse_record mouse_ring[mouse_ring_size] = {};

void default_frame_size(int32_t* width, int32_t* height) {
    *width = 640;
    *height = 400;
}
std::atomic<mouse_frame_size_source> frame_size_source{default_frame_size};

int16_t to_int16(int32_t v) {
    return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// Appends a record (mouse_ring_mutex held): position and movement as given, the buttons of the
// newest record with set_bits set and clear_bits cleared.
void add_record_locked(int32_t x, int32_t y, uint32_t set_bits, uint32_t clear_bits,
                       int32_t movement_x, int32_t movement_y) {
    const int32_t write = mouse_write_index.load();
    const int32_t next = (write + 1) % mouse_ring_size;
    if (next == mouse_read_index.load())
        mouse_read_index.store((mouse_read_index.load() + 1) % mouse_ring_size);
    mouse_record& r = mouse_ring[next];
    r.x = to_int16(x);
    r.y = to_int16(y);
    r.buttons = (mouse_ring[write].buttons | set_bits) & ~clear_bits;
    r.movement_x = to_int16(movement_x);
    r.movement_y = to_int16(movement_y);
    mouse_write_index.store(next);
}

void add_record(int32_t x, int32_t y, uint32_t set_bits, uint32_t clear_bits) {
    const std::lock_guard<std::mutex> hold(mouse_ring_mutex);
    add_record_locked(x, y, set_bits, clear_bits, 0, 0);
}

uint32_t button_bit(int32_t index) {
    return index >= 1 && index <= 32 ? uint32_t(1) << (index - 1) : 0;
}

// A window position as an axis value: -1 at the first pixel of the frame, 1 at the last, held
// there beyond it. A frame too small to span anything gives 0.
float axis_of(int32_t position, int32_t frame_size) {
    if (frame_size < 2) return 0.0f;
    float a = float(position);
    if (a < 0.0f) a = 0.0f;
    if (a >= float(frame_size)) a = float(frame_size - 1);
    return a / float(frame_size - 1) * 2.0f - 1.0f;
}

} // namespace

void mouse_set_frame_size_source(mouse_frame_size_source source) {
    frame_size_source.store(source ? source : default_frame_size);
}

void mouse_button_down(int32_t index, int32_t x, int32_t y) {
    add_record(x, y, button_bit(index), 0);
    if (device_count.load() == 0) return;
    device_change change{};
    if (index >= 1 && index <= 3) {
        change.button = index;
        change.button_value = 1;
        append_device_state(device_mouse, change);
    } else if (index == 4 || index == 5) {
        const std::lock_guard<std::mutex> hold(device_mutex);
        change.wheel = 3;
        change.wheel_value = index == 4 ? -1.0f : 1.0f;
        append_device_state_locked(device_mouse, change);
        change.wheel_value = 0.0f;
        append_device_state_locked(device_mouse, change);
    }
}

void mouse_button_up(int32_t index, int32_t x, int32_t y) {
    add_record(x, y, 0, button_bit(index));
    if (device_count.load() == 0 || index < 1 || index > 3) return;
    device_change change{};
    change.button = index;
    change.button_value = 0;
    append_device_state(device_mouse, change);
}

void mouse_moved(int32_t x, int32_t y) {
    {
        const std::lock_guard<std::mutex> hold(mouse_ring_mutex);
        add_record_locked(x, y, 0, 0, 0, 0);
        add_record_locked(x, y, 0, 0, 0, 0);
    }
    if (device_count.load() == 0) return;
    int32_t width = 0;
    int32_t height = 0;
    frame_size_source.load()(&width, &height);
    device_change change{};
    change.axis_count = 2;
    change.axis_values[0] = axis_of(x, width);
    change.axis_values[1] = axis_of(y, height);
    append_device_state(device_mouse, change);
}

int32_t mouse_movement_hook(int32_t dx, int32_t dy) {
    const std::lock_guard<std::mutex> hold(mouse_ring_mutex);
    const mouse_record last = mouse_ring[mouse_write_index.load()];
    add_record_locked(last.x, last.y, 0, 0, dx, dy);
    add_record_locked(last.x, last.y, 0, 0, 0, 0);
    return 0;
}

int32_t mouse_input() {
    if (pending_error.load() != 0) return 0;
    const std::lock_guard<std::mutex> hold(mouse_ring_mutex);
    const int32_t read = mouse_read_index.load();
    if (read == mouse_write_index.load()) return 0;
    mouse_read_index.store((read + 1) % mouse_ring_size);
    return -1;
}

mouse_record mouse_current_record() {
    const std::lock_guard<std::mutex> hold(mouse_ring_mutex);
    return mouse_ring[mouse_read_index.load()];
}

mouse_record mouse_newest_record() {
    const std::lock_guard<std::mutex> hold(mouse_ring_mutex);
    return mouse_ring[mouse_write_index.load()];
}

int32_t mouse_button(int32_t n) {
    if (pending_error.load() != 0) return 0;
    if (n <= 0) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    // Numbered as the statements number them: 2 is the right button, 3 the middle one.
    constexpr uint32_t bits[] = {mouse_bit_left, mouse_bit_right, mouse_bit_middle};
    if (n > 3) return 0;
    return (mouse_current_record().buttons & bits[n - 1]) ? -1 : 0;
}

int32_t mouse_wheel() {
    if (pending_error.load() != 0) return 0;
    const uint32_t b = mouse_current_record().buttons;
    const bool up = (b & mouse_bit_wheel_up) != 0;
    const bool down = (b & mouse_bit_wheel_down) != 0;
    if (up == down) return 0;
    return up ? -1 : 1;
}

void mouse_ring_reset() {
    const std::lock_guard<std::mutex> hold(mouse_ring_mutex);
    for (mouse_record& r : mouse_ring)
        r = {};
    mouse_write_index.store(0);
    mouse_read_index.store(0);
}

mouse_record mouse_ring_at(int32_t index) {
    const std::lock_guard<std::mutex> hold(mouse_ring_mutex);
    return mouse_ring[((index % mouse_ring_size) + mouse_ring_size) % mouse_ring_size];
}
