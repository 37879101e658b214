// The BIOS type-ahead buffer in emulated memory and INKEY$ on top of it.
//
// Only the low byte of each word is the offset, as the BIOS reads it: whatever a program wrote
// into the high bytes is ignored and never costs the queued keys. A low byte that is odd or
// outside the slots counts as damaged and resets the buffer to empty before anything is read or
// written.
#include "runtime/input/bios_keyboard.h"
#include "runtime/core/errors.h"
#include "runtime/core/invariant.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/core/timer_rest.h"
#include "runtime/input/key_events.h"
#include "runtime/platform/console_io.h"
#include "runtime/platform/threads.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Signalled (under key_input_mutex) whenever a key enters the buffer or a waiter is nudged.
std::condition_variable key_queue_changed;
uint32_t key_queue_nudges = 0;

constexpr size_t bios_data_base = 0x400;

bool offset_valid(uint8_t offset) {
    return offset >= key_queue_first && offset < key_queue_end && (offset & 1) == 0;
}

uint32_t next_offset(uint32_t offset) {
    offset += 2;
    return offset >= key_queue_end ? key_queue_first : offset;
}

// Reads head and tail, resetting both when either is damaged.
void load_ends(uint32_t* head, uint32_t* tail) {
    const uint8_t h = emu_load8(bios_keyboard_head);
    const uint8_t t = emu_load8(bios_keyboard_tail);
    if (!offset_valid(h) || !offset_valid(t)) {
        key_queue_reset_locked();
        *head = *tail = key_queue_first;
        return;
    }
    *head = h;
    *tail = t;
}

// A key's two bytes lie inside the buffer.
bool slot_inside(uint32_t offset) {
    return offset >= key_queue_first && offset + 2 <= key_queue_end;
}

} // namespace

void key_queue_reset_locked() {
    emu_store8(bios_keyboard_head, uint8_t(key_queue_first));
    emu_store8(bios_keyboard_tail, uint8_t(key_queue_first));
}

bool key_queue_write_locked(uint8_t character, uint8_t scan) {
    uint32_t head = 0, tail = 0;
    load_ends(&head, &tail);
    const uint32_t next = next_offset(tail);
    if (next == head) return false;
    rt_invariant(slot_inside(tail) && slot_inside(next));
    emu_store8(bios_data_base + tail, character);
    emu_store8(bios_data_base + tail + 1, scan);
    emu_store8(bios_keyboard_tail, uint8_t(next));
    key_queue_changed.notify_all();
    return true;
}

void key_queue_wait(int32_t timeout_ms) {
    // A long wait lets the timer thread rest; short ones belong to loops that draw between looks
    // (a graphics cursor), which need the regular frame offers.
    const bool resting = timeout_ms >= long_key_wait_ms;
    if (resting) program_wait_begin();
    bool woken = false;
    {
        std::unique_lock<std::mutex> lock(key_input_mutex);
        const uint32_t nudges = key_queue_nudges;
        woken = key_queue_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [nudges] {
            return key_queue_nudges != nudges || key_queue_count_locked() > 0;
        });
    }
    if (resting) program_wait_end(woken);
}

void key_queue_nudge() {
    std::lock_guard<std::mutex> lock(key_input_mutex);
    ++key_queue_nudges;
    key_queue_changed.notify_all();
}

bool key_queue_read_locked(uint8_t* character, uint8_t* scan) {
    uint32_t head = 0, tail = 0;
    load_ends(&head, &tail);
    if (head == tail) return false;
    rt_invariant(slot_inside(head));
    *character = emu_load8(bios_data_base + head);
    *scan = emu_load8(bios_data_base + head + 1);
    emu_store8(bios_keyboard_head, uint8_t(next_offset(head)));
    return true;
}

int32_t key_queue_count_locked() {
    uint32_t head = 0, tail = 0;
    load_ends(&head, &tail);
    const int32_t slots = int32_t(key_queue_end - key_queue_first) / 2;
    const int32_t count = ((int32_t(tail) - int32_t(head)) / 2 + slots) % slots;
    rt_invariant(count >= 0 && count <= key_queue_capacity);
    return count;
}

void key_queue_reset() {
    std::lock_guard<std::mutex> lock(key_input_mutex);
    key_queue_reset_locked();
}

namespace {

// A console-only program takes its keys from standard input: a terminal is switched to single
// keys without echo, and what was printed is shown before the program looks for a key. At the end
// of input there is never a key again; a loop waiting for one then sleeps instead of spinning.
rt_str* read_console_key() {
    constexpr uint32_t end_of_input_rest_ms = 10;
    const bool terminal = console_in_is_terminal();
    if (terminal) {
        console_in_key_mode(true);
        console_out_flush();
    }
    uint8_t key = 0;
    const int got = console_in_byte(&key, false);
    if (got != console_in_got) {
        sleep_ms(got == console_in_end ? end_of_input_rest_ms : 0);
        return str_new(0, true);
    }
    rt_str* s = str_new(1, true);
    s->data[0] = key;
    return s;
}

} // namespace

rt_str* read_inkey() {
    if (pending_error.load() != 0) return str_new(0, true);
    if (options.console_only) return read_console_key();
    // Give up the time slice: programs poll INKEY$ in tight loops.
    sleep_ms(options.hosted_mode ? 20 : 0);
    uint8_t character = 0, scan = 0;
    bool got = false;
    {
        std::lock_guard<std::mutex> lock(key_input_mutex);
        got = key_queue_read_locked(&character, &scan);
    }
    if (!got) return str_new(0, true);
    if (character != 0 || scan == 0) {
        rt_str* s = str_new(1, true);
        s->data[0] = character;
        return s;
    }
    rt_str* s = str_new(2, true);
    s->data[0] = 0;
    s->data[1] = scan;
    return s;
}
