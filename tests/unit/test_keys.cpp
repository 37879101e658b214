// Keyboard handling driven through the key entry points: BIOS buffer bytes, the flag bytes, the
// keys the runtime acts on itself, the key-code ring, ON KEY traps and soft keys.
#include "runtime/core/cp437_table.h"
#include "runtime/core/errors.h"
#include "runtime/core/event_traps.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/process/startup.h"
#include "runtime/input/bios_keyboard.h"
#include "runtime/input/key_callbacks.h"
#include "runtime/input/key_codes.h"
#include "runtime/input/key_events.h"
#include "runtime/platform/window_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every test starts headless with all run flags cleared and the keyboard empty. on_key_table is
// saved here and restored in TearDown. The temp mark taken here is released in TearDown.
class keys : public testing::Test {
  protected:
    void SetUp() override {
        runtime_prepare_headless();
        reset_flags();
        keyboard_reset_state();
        memcpy(saved_rows, on_key_table, sizeof saved_rows);
        mark = temp_mark_now();
    }
    void TearDown() override {
        // Tests write the high bytes of the head and tail words; a fresh start has them 0.
        emulated_memory[0x41B] = 0;
        emulated_memory[0x41D] = 0;
        memcpy(on_key_table, saved_rows, sizeof saved_rows);
        keyboard_reset_state();
        reset_flags();
        temp_release(mark, 0);
    }
    // A full_screen_request of -1 means that no request is waiting.
    static void reset_flags() {
        hold_program.store(0);
        exit_requested.store(0);
        close_requested.store(0);
        close_intercepted.store(0);
        event_pending.store(0);
        pending_error.store(0);
        full_screen_mode.store(0);
        full_screen_request.store(-1);
        full_screen_smooth.store(0);
    }
    // The (character, scan) pairs waiting in the BIOS buffer, read straight from memory.
    static std::vector<std::pair<int, int>> queued() {
        std::vector<std::pair<int, int>> out;
        int head = emulated_memory[0x41A], tail = emulated_memory[0x41C];
        while (head != tail) {
            out.push_back({emulated_memory[0x400 + head], emulated_memory[0x401 + head]});
            head = head + 2 == 0x3E ? 0x1E : head + 2;
        }
        return out;
    }
    // This returns an empty string when no key is waiting.
    static std::string inkey() {
        rt_str* s = read_inkey();
        return std::string(reinterpret_cast<const char*>(s->data), size_t(s->len));
    }
    // tap presses the key and then releases it.
    static void tap(int32_t code) {
        key_down_event(code);
        key_up_event(code);
    }
    on_key_row saved_rows[on_key_rows];
    int32_t mark = 0;
};

// What arrives in the buffer for one key struck with modifiers held, as the window reports it.
struct bios_case {
    const char* name;
    std::vector<int32_t> modifiers; // key codes held while the key is struck
    int kind;                       // 0 character callback, 1 special callback, 2 key code
    int32_t key;
    // This modifier mask is passed only to the character callback (kind 0).
    int32_t glut_modifiers;
    std::vector<std::pair<int, int>> expected;
};

// Each case starts from an empty keyboard. The modifiers are pressed before the key and released
// after it, and the whole buffer is compared. Alt with a letter queues character 0 and the
// letter's scan byte. Modifiers alone, Alt+Tab, Alt+space, Ctrl+3, an unknown special key and the
// euro-less cases queue nothing. Codes from 100000 and from 200000 select the two keypad cases.
TEST_F(keys, bios_bytes_for_characters_and_extended_keys) {
    const int32_t shift = key_left_shift, ctrl = key_left_ctrl, alt = key_right_alt;
    const bios_case cases[] = {
        {"y", {}, 0, 'y', 0, {{'y', 0x15}}},
        {"Shift+a", {shift}, 0, 'A', key_mod_shift, {{'A', 0x1E}}},
        {"Ctrl+a", {ctrl}, 0, 1, key_mod_ctrl, {{1, 0x1E}}},
        {"Ctrl+Shift+z", {ctrl, shift}, 0, 26, key_mod_ctrl | key_mod_shift, {{26, 0x2C}}},
        {"Alt+a", {alt}, 0, 'a', key_mod_alt, {{0, 0x1E}}},
        {"Ctrl+Enter", {ctrl}, 0, 10, key_mod_ctrl, {{10, 0x1C}}},
        {"Shift+Tab", {shift}, 0, 9, key_mod_shift, {{0, 0x0F}}},
        // The character callback cannot tell Ctrl+Tab from Ctrl+I: both arrive as 9.
        {"Ctrl+I", {ctrl}, 0, 9, key_mod_ctrl, {{9, 0x17}}},
        {"Ctrl+Tab code", {ctrl}, 2, 9, 0, {{0, 0x94}}},
        {"Alt+Tab", {alt}, 0, 9, key_mod_alt, {}},
        {"Alt+space", {alt}, 0, ' ', key_mod_alt, {}},
        {"Esc", {}, 0, 27, 0, {{27, 0x01}}},
        {"Backspace", {}, 0, 8, 0, {{8, 0x0E}}},
        {"Ctrl+Backspace code", {ctrl}, 2, 8, 0, {{0x7F, 0x0E}}},
        {"Ctrl+2", {ctrl}, 0, '2', key_mod_ctrl, {{0, 0x03}}},
        {"Ctrl+6", {ctrl}, 0, '6', key_mod_ctrl, {{0x1E, 0x07}}},
        {"Ctrl+3", {ctrl}, 0, '3', key_mod_ctrl, {}},
        {"Alt+0", {alt}, 0, '0', key_mod_alt, {{0, 0x81}}},
        {"Shift+?", {shift}, 0, '?', key_mod_shift, {{'?', 0x35}}},
        {"accented byte", {}, 0, 130, 0, {{130, 0}}},
        {"Delete", {}, 0, 127, 0, {{0, 0x53}}},
        {"Ctrl+Delete", {ctrl}, 0, 127, key_mod_ctrl, {{0, 0x93}}},
        {"Up", {}, 1, 101, 0, {{0, 0x48}}},
        {"Left", {}, 1, 100, 0, {{0, 0x4B}}},
        {"Right", {}, 1, 102, 0, {{0, 0x4D}}},
        {"Down", {}, 1, 103, 0, {{0, 0x50}}},
        {"Ctrl+Home", {ctrl}, 1, 106, 0, {{0, 0x77}}},
        {"Alt+Page Down", {alt}, 1, 105, 0, {{0, 0xA1}}},
        {"F1", {}, 1, 1, 0, {{0, 0x3B}}},
        {"Shift+F1", {shift}, 1, 1, 0, {{0, 0x54}}},
        {"Ctrl+F5", {ctrl}, 1, 5, 0, {{0, 0x62}}},
        {"Alt+F10", {alt}, 1, 10, 0, {{0, 0x71}}},
        {"F11", {}, 1, 11, 0, {{0, 0x85}}},
        {"Ctrl+F12", {ctrl}, 1, 12, 0, {{0, 0x8A}}},
        {"Alt+F12", {alt}, 1, 12, 0, {{0, 0x8C}}},
        {"unknown special key", {}, 1, 99, 0, {}},
        {"extended key without a row", {}, 2, 0x3000, 0, {{0, 0x30}}},
        {"keypad 0, Num Lock on", {}, 2, 100256, 0, {{'0', 0x52}}},
        {"keypad 0, Num Lock on, Shift", {shift}, 2, 100256, 0, {{0, 0x52}}},
        {"keypad Insert, Num Lock off", {}, 2, 200000, 0, {{0, 0x52}}},
        {"keypad Home with Shift", {shift}, 2, 200007, 0, {{'7', 0x47}}},
        {"keypad point", {}, 2, 100266, 0, {{'.', 0x53}}},
        {"keypad slash with Ctrl", {ctrl}, 2, 100267, 0, {{0, 0x95}}},
        {"keypad Enter with Alt", {alt}, 2, 100271, 0, {{0, 0xA6}}},
        {"keypad Enter", {}, 2, 100271, 0, {{13, 0x1C}}},
        {"character 0", {}, 2, 0, 0, {{0, 0}}},
        {"Shift alone", {}, 2, key_left_shift, 0, {}},
        {"Ctrl alone", {}, 2, key_right_ctrl, 0, {}},
        {"Alt alone", {}, 2, key_left_alt, 0, {}},
        {"Caps Lock alone", {}, 2, key_caps_lock, 0, {}},
    };
    for (const bios_case& c : cases) {
        SCOPED_TRACE(c.name);
        keyboard_reset_state();
        for (int32_t m : c.modifiers)
            key_down_event(m);
        if (c.kind == 0) {
            character_key_event(c.key, 1, c.glut_modifiers);
            character_key_event(c.key, 0, c.glut_modifiers);
        } else if (c.kind == 1) {
            special_key_event(c.key, 1);
            special_key_event(c.key, 0);
        } else {
            tap(c.key);
        }
        for (int32_t m : c.modifiers)
            key_up_event(m);
        EXPECT_EQ(queued(), c.expected);
    }
}

// The sixteenth tap, 'p', finds the buffer full and is dropped.
TEST_F(keys, full_buffer_keeps_fifteen_keys_and_drops_the_sixteenth) {
    const char typed[] = "abcdefghijklmnop";
    for (int i = 0; i < 16; ++i)
        tap(typed[i]);
    auto q = queued();
    ASSERT_EQ(q.size(), 15u);
    EXPECT_EQ(q.back().first, 'o');
    std::string got;
    for (std::string k = inkey(); !k.empty(); k = inkey())
        got += k;
    EXPECT_EQ(got, "abcdefghijklmno");
    // The buffer works on after wrapping round.
    tap('z');
    EXPECT_EQ(inkey(), "z");
    EXPECT_EQ(inkey(), "");
}

// The Left key (special 100) and F12 come out as a 0 byte followed by their scan byte.
TEST_F(keys, inkey_gives_extended_keys_as_two_characters) {
    special_key_event(100, 1);
    tap('q');
    tap(key_f12);
    EXPECT_EQ(inkey(), std::string("\0K", 2));
    EXPECT_EQ(inkey(), "q");
    EXPECT_EQ(inkey(), std::string("\0\x86", 2));
    EXPECT_EQ(inkey(), "");
    // An error pending makes INKEY$ give nothing and leave the key waiting.
    tap('w');
    pending_error.store(5);
    EXPECT_EQ(inkey(), "");
    pending_error.store(0);
    EXPECT_EQ(inkey(), "w");
}

// The damaged values are an odd head (0x1F), a tail one past the last slot (0x3E), a head below
// the first slot (0x10), a huge head (0xFFFE) and a tail of 0. Bytes 0x43E and 0x43F lie just past
// the last slot, so the 0x5A sentinels there must survive.
TEST_F(keys, damaged_head_or_tail_words_empty_the_buffer_and_never_steer_writes) {
    struct damage {
        size_t offset;
        uint16_t value;
    };
    const damage cases[] = {
        {0x41A, 0x1F}, {0x41C, 0x3E}, {0x41A, 0x10}, {0x41A, 0xFFFE}, {0x41C, 0x00}};
    for (const damage& d : cases) {
        SCOPED_TRACE(d.offset == 0x41A ? "head" : "tail");
        SCOPED_TRACE(d.value);
        keyboard_reset_state();
        tap('a');
        emulated_memory[0x43E] = 0x5A;
        emulated_memory[0x43F] = 0x5A;
        // The tail word's high byte is filled too, so the test also shows it plays no part.
        emulated_memory[0x41D] = 0x5A;
        emu_store16(d.offset, d.value);
        // Reading a damaged buffer finds it empty and repairs it (the low bytes are the offsets).
        EXPECT_EQ(inkey(), "");
        EXPECT_EQ(emulated_memory[0x41A], 0x1E);
        EXPECT_EQ(emulated_memory[0x41C], 0x1E);
        // Writing into a damaged buffer also starts from empty, inside the slots.
        emu_store16(d.offset, d.value);
        tap('b');
        EXPECT_EQ(queued(), (std::vector<std::pair<int, int>>{{'b', 0x30}}));
        EXPECT_EQ(emulated_memory[0x43E], 0x5A);
        EXPECT_EQ(emulated_memory[0x43F], 0x5A);
        EXPECT_EQ(inkey(), "b");
    }
}

// Only the low bytes of the two words act as offsets. Junk in the high bytes must not lose 'a' or
// 'b', and 'c' must go in behind them.
TEST_F(keys, high_bytes_of_head_and_tail_words_never_cost_the_queued_keys) {
    tap('a');
    tap('b');
    emulated_memory[0x41B] = 0x12;
    emulated_memory[0x41D] = 0x34;
    EXPECT_EQ(inkey(), "a");
    tap('c');
    EXPECT_EQ(inkey(), "b");
    EXPECT_EQ(inkey(), "c");
    EXPECT_EQ(inkey(), "");
    // What the program wrote into the high bytes stays as it wrote it.
    EXPECT_EQ(emulated_memory[0x41B], 0x12);
    EXPECT_EQ(emulated_memory[0x41D], 0x34);
}

// 0x496 starts with 0x10 set. Holding right Shift, left Ctrl and right Alt sets 0x01, 0x04 and
// 0x08 in 0x417, plus 0x01 in 0x418 and 0x02 in 0x496. Releasing them clears all of these.
TEST_F(keys, flag_bytes_follow_modifiers_locks_and_insert) {
    EXPECT_EQ(emulated_memory[0x417], 0);
    EXPECT_EQ(emulated_memory[0x496], 0x10);
    key_down_event(key_right_shift);
    key_down_event(key_left_ctrl);
    key_down_event(key_right_alt);
    EXPECT_EQ(emulated_memory[0x417], 0x01 | 0x04 | 0x08);
    EXPECT_EQ(emulated_memory[0x418], 0x01);
    EXPECT_EQ(emulated_memory[0x496], 0x10 | 0x02);
    key_up_event(key_right_shift);
    key_up_event(key_left_ctrl);
    key_up_event(key_right_alt);
    EXPECT_EQ(emulated_memory[0x417], 0);
    EXPECT_EQ(emulated_memory[0x418], 0);

    // Insert toggles insert mode once per press; an auto-repeated press finds it held.
    key_down_event(key_insert);
    EXPECT_EQ(emulated_memory[0x417], 0x80);
    EXPECT_EQ(emulated_memory[0x418], 0x80);
    key_down_event(key_insert);
    EXPECT_EQ(emulated_memory[0x417], 0x80);
    key_up_event(key_insert);
    EXPECT_EQ(emulated_memory[0x418], 0);
    tap(key_insert);
    EXPECT_EQ(emulated_memory[0x417], 0);
    // Shift+Insert does not toggle.
    key_down_event(key_left_shift);
    tap(key_insert);
    key_up_event(key_left_shift);
    EXPECT_EQ(emulated_memory[0x417], 0);

    // Scroll Lock toggles its state on each press.
    tap(key_scroll_lock);
    EXPECT_EQ(emulated_memory[0x417], 0x10);
    tap(key_scroll_lock);
    EXPECT_EQ(emulated_memory[0x417], 0);
}

// Locks brought in from the window set their flag bits without queuing any key. Caps Lock counts
// as held. The arguments to keyboard_sync_locks are scroll, caps and num, as the following asserts
// show. Turning Caps Lock off this way records its release.
TEST_F(keys, lock_keys_at_start_and_from_the_timer_step) {
    window_keyboard_state start{};
    start.scroll_lock_on = true;
    start.caps_lock_on = true;
    start.left_ctrl_down = true;
    start.num_lock_on = true;
    keyboard_bring_in_locks(start);
    keyboard_empty_queues();
    // Num Lock brought in with Ctrl held is a lock state, not Ctrl+Num Lock (Pause).
    EXPECT_EQ(hold_program.load(), 0);
    EXPECT_EQ(emulated_memory[0x417], 0x10 | 0x20 | 0x40 | 0x04);
    EXPECT_EQ(is_key_held(key_caps_lock), 1);
    EXPECT_EQ(key_hit(), 0);
    EXPECT_EQ(inkey(), "");

    keyboard_sync_locks(false, false, true);
    EXPECT_EQ(emulated_memory[0x417], 0x20 | 0x04);
    EXPECT_EQ(is_key_held(key_caps_lock), 0);
    EXPECT_EQ(key_hit(), -key_caps_lock);
    keyboard_sync_locks(false, true, false);
    EXPECT_EQ(emulated_memory[0x417], 0x40 | 0x04);
    EXPECT_EQ(hold_program.load(), 0);
}

// pause_break_hook returns 0 when it takes Pause and -1 for an ordinary key such as 65. The first
// key after Pause only clears hold bit 1 and is not queued; the second key is queued.
TEST_F(keys, pause_holds_and_the_next_key_only_resumes) {
    EXPECT_EQ(pause_break_hook(key_pause, 1), 0);
    EXPECT_EQ(pause_break_hook(key_pause, 0), 0);
    EXPECT_EQ(hold_program.load() & 1, 1);
    EXPECT_NE(event_pending.load(), 0);
    tap('x');
    EXPECT_EQ(hold_program.load() & 1, 0);
    EXPECT_TRUE(queued().empty());
    tap('y');
    EXPECT_EQ(queued(), (std::vector<std::pair<int, int>>{{'y', 0x15}}));
    // Ctrl+Num Lock is Pause too.
    key_down_event(key_left_ctrl);
    key_down_event(key_num_lock);
    EXPECT_EQ(hold_program.load() & 1, 1);
    EXPECT_EQ(pause_break_hook(65, 1), -1);
}

// With close_intercepted set, Ctrl plus the alias key sets close_requested to 2 instead of
// exiting.
TEST_F(keys, break_ends_the_program_or_asks_the_program_when_it_intercepts_close) {
    EXPECT_EQ(pause_break_hook(key_break, 1), 0);
    EXPECT_EQ(exit_requested.load(), 1);
    exit_requested.store(0);

    key_down_event(key_right_ctrl);
    tap(key_scroll_lock);
    EXPECT_EQ(exit_requested.load(), 1);
    exit_requested.store(0);

    close_intercepted.store(1);
    tap(key_ctrl_break_alias);
    EXPECT_EQ(exit_requested.load(), 0);
    EXPECT_EQ(close_requested.load(), 2u);
    key_up_event(key_right_ctrl);
    // Without Ctrl the alias is no Break.
    close_requested.store(0);
    tap(key_ctrl_break_alias);
    EXPECT_EQ(close_requested.load(), 0u);
    EXPECT_TRUE(queued().empty());
}

// Six Alt+Enter presses step through these (request, smooth) pairs, and every press forces a
// rebuild. When the window is already in stretched full screen, a press asks only for smoothing
// and leaves the request at -1.
TEST_F(keys, alt_enter_cycles_full_screen_and_never_leaves_a_stale_request) {
    key_down_event(key_left_alt);
    const std::pair<int, int> expected[] = {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {-1, 1}, {1, 0}};
    for (const auto& e : expected) {
        force_rebuild.store(0);
        character_key_event(13, 1, key_mod_alt);
        character_key_event(13, 0, key_mod_alt);
        EXPECT_EQ(full_screen_request.load(), e.first);
        EXPECT_EQ(full_screen_smooth.load(), e.second);
        EXPECT_EQ(force_rebuild.load(), 1);
    }
    // The window switched to stretched full screen; one more press asks for smoothing only.
    full_screen_mode.store(1);
    full_screen_request.store(-1);
    full_screen_smooth.store(0);
    tap(13);
    EXPECT_EQ(full_screen_request.load(), -1);
    EXPECT_EQ(full_screen_smooth.load(), 1);
    key_up_event(key_left_alt);
    EXPECT_TRUE(queued().empty());
}

// The ring records +code on each press and -code on each release. Keypad code 100265 is recorded
// as '9' and 200008 as key_up. A press of code 0 is recorded as key_char_zero, and an empty ring
// gives 0.
TEST_F(keys, key_code_ring_records_presses_releases_and_keypad_marks) {
    tap('a');
    tap(100265);
    tap(200008);
    key_down_event(0);
    const int32_t expected[] = {'a', -'a', '9', -'9', key_up, -key_up, key_char_zero, 0};
    for (int32_t e : expected)
        EXPECT_EQ(key_hit(), e);

    // A full ring drops its oldest entries.
    for (int i = 0; i < key_code_ring_size; ++i)
        key_down_event(1 + i % 200);
    EXPECT_EQ(key_hit(), 2);
}

// A held keypad key also counts as its fallback: '9' for 100265, key_up for 200008 and 13 for
// 100271. key_is_down answers -1 only for the exact code, not for a fallback.
TEST_F(keys, held_keys_and_their_keypad_fallbacks) {
    key_down_event(100265);
    key_down_event(200008);
    key_down_event(100271);
    EXPECT_EQ(is_key_held(100265), 1);
    EXPECT_EQ(is_key_held('9'), 1);
    EXPECT_EQ(is_key_held(key_up), 1);
    EXPECT_EQ(is_key_held(13), 1);
    EXPECT_EQ(is_key_held('8'), 0);
    EXPECT_EQ(is_key_held(key_down), 0);
    EXPECT_EQ(key_is_down(100265), -1);
    EXPECT_EQ(key_is_down('9'), 0);
    key_up_event(200008);
    EXPECT_EQ(is_key_held(key_up), 0);
    // Many distinct keys never overflow the fixed set.
    for (int i = 1; i < 400; ++i)
        key_down_event(i * 256 + 100000);
    // Pressing 399 more distinct codes does not push out a key that is already held. The overflow
    // is reported as pending error 5.
    EXPECT_EQ(is_key_held(100265), 1);
    EXPECT_EQ(key_is_down(0), 0);
    EXPECT_EQ(pending_error.load(), 5);
}

// With nothing pressed the port reads 0x81. A press of 'a' gives 0x1E and its release gives 0x1E +
// 0x80 = 0x9E. The last byte, 0x2A, stays on repeated reads.
TEST_F(keys, keyboard_data_port_reports_scan_codes_oldest_first) {
    EXPECT_EQ(read_keyboard_data_port(), 0x81);
    key_down_event('a');
    key_down_event('a'); // auto-repeat: the same byte is not stored twice
    key_up_event('a');
    key_down_event(key_left_shift);
    EXPECT_EQ(read_keyboard_data_port(), 0x1E);
    EXPECT_EQ(read_keyboard_data_port(), 0x9E);
    EXPECT_EQ(read_keyboard_data_port(), 0x2A);
    EXPECT_EQ(read_keyboard_data_port(), 0x2A);
}

// A trap that is on, with a handler, takes F1's press away from the buffer and marks it pending.
TEST_F(keys, on_key_traps_catch_keys_before_the_buffer) {
    on_key_table[1].handler = 1;
    on_key_table[1].state = trap_on;
    tap(key_f1);
    EXPECT_EQ(on_key_table[1].pending, 1);
    EXPECT_NE(event_pending.load(), 0);
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(key_hit(), -key_f1); // the release still reaches the ring

    // The keypad Up key is caught through the alternative code of row 11.
    on_key_table[11].handler = 1;
    on_key_table[11].state = trap_stopped;
    key_down_event(100264);
    EXPECT_EQ(on_key_table[11].pending, 1);

    // A user key: scan code of "a", no modifiers.
    on_key_table[15].handler = 2;
    on_key_table[15].state = trap_on;
    on_key_table[15].user_scan_code = 0x1E;
    on_key_table[15].user_flags = 0;
    tap('a');
    EXPECT_EQ(on_key_table[15].pending, 1);
    // With Shift held the flags no longer match user key 15's flags of 0, so 'A' goes to the
    // buffer instead of the trap.
    key_down_event(key_left_shift);
    tap('A');
    key_up_event(key_left_shift);
    EXPECT_EQ(on_key_table[15].pending, 1);
    EXPECT_EQ(queued(), (std::vector<std::pair<int, int>>{{'A', 0x1E}}));
    // Traps that are off let the key through.
    on_key_table[1].state = trap_off;
    tap(key_f1);
    // The trap is off, so this F1 is queued, behind the 'A' queued earlier.
    EXPECT_EQ(queued().size(), 2u);
}

// The code key_f1 + 256 is the key that soft key 2 answers to. Its press types the three text
// bytes. The ring then holds only their presses and releases, with no entry for the key itself.
// Once the text is cleared, the key queues its own bytes, making four entries.
TEST_F(keys, soft_keys_type_their_text_and_hide_their_release) {
    rt_str* text = str_new(3, false);
    memcpy(text->data, "ok\r", 3);
    soft_key_set(2, text);
    // The key subsystem keeps its own copy: the program's string may change or go.
    memcpy(text->data, "xyz", 3);
    str_free(text);
    uint8_t copy[8] = {};
    EXPECT_EQ(soft_key_copy(2, copy, sizeof copy), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy), 3), "ok\r");
    key_down_event(key_f1 + 256);
    EXPECT_EQ(queued(), (std::vector<std::pair<int, int>>{{'o', 0x18}, {'k', 0x25}, {13, 0x1C}}));
    key_up_event(key_f1 + 256);
    const int32_t ring[] = {'o', -'o', 'k', -'k', 13, -13, 0};
    for (int32_t e : ring)
        EXPECT_EQ(key_hit(), e);
    soft_key_set(2, nullptr);
    tap(key_f1 + 256);
    EXPECT_EQ(queued().size(), 4u);
}

// What the window layer hands up: the key itself (Enter, not Ctrl+M) with its modifiers, and a
// character as its Unicode code point.
struct window_case {
    const char* name;
    std::vector<int32_t> held; // key codes held while the key is struck
    uint32_t character;
    window_key key;
    std::vector<std::pair<int, int>> expected;
};

// The window gives the key itself rather than a control character. That is why Ctrl+Enter gives
// 0x0A while Ctrl+m gives 0x0D. Unicode characters are mapped to their code-page byte with scan 0.
// Characters with no byte, such as the euro sign, queue nothing, yet the hook still returns true.
TEST_F(keys, window_events_give_the_table_bytes_for_the_key_itself) {
    const int32_t shift = key_left_shift, ctrl = key_right_ctrl, alt = key_left_alt;
    const window_key none = window_key::none;
    const window_case cases[] = {
        {"Ctrl+Enter", {ctrl}, 13, none, {{0x0A, 0x1C}}},
        {"Ctrl+Backspace", {ctrl}, 8, none, {{0x7F, 0x0E}}},
        {"Ctrl+Tab", {ctrl}, 9, none, {{0, 0x94}}},
        {"Ctrl+m", {ctrl}, 'm', none, {{0x0D, 0x32}}},
        {"Ctrl+h", {ctrl}, 'h', none, {{0x08, 0x23}}},
        {"Ctrl+Shift+2 (@)", {ctrl, shift}, '@', none, {{0, 0x03}}},
        {"Alt+Backspace", {alt}, 8, none, {{0, 0x0E}}},
        {"Shift+Tab", {shift}, 0, window_key::left_tab, {{0, 0x0F}}},
        {"Delete", {}, 0, window_key::delete_key, {{0, 0x53}}},
        {"Delete as a character", {}, 0x7F, none, {{0, 0x53}}},
        {"F11", {}, 0, window_key(int32_t(window_key::f1) + 10), {{0, 0x85}}},
        {"Ctrl+F12", {ctrl}, 0, window_key::f12, {{0, 0x8A}}},
        {"keypad 7", {}, 0, window_key(int32_t(window_key::keypad_digit_0) + 7), {{'7', 0x47}}},
        {"keypad Home", {}, 0, window_key(int32_t(window_key::keypad_insert) + 7), {{0, 0x47}}},
        {"keypad Enter with Ctrl", {ctrl}, 0, window_key::keypad_enter, {{0x0A, 0x1C}}},
        {"e acute", {}, 0xE9, none, {{0x82, 0}}},
        {"capital E acute", {shift}, 0xC9, none, {{0x90, 0}}},
        {"a diaeresis", {}, 0xE4, none, {{0x84, 0}}},
        {"n tilde", {}, 0xF1, none, {{0xA4, 0}}},
        {"pound sign", {}, 0xA3, none, {{0x9C, 0}}},
        {"Greek alpha (in the code page)", {}, 0x3B1, none, {{0xE0, 0}}},
        {"euro sign", {}, 0x20AC, none, {}},
        {"Greek lambda", {}, 0x3BB, none, {}},
        {"Cyrillic zhe", {}, 0x416, none, {}},
        {"smiling face (a graphic below 128)", {}, 0x263A, none, {}},
    };
    for (const window_case& c : cases) {
        SCOPED_TRACE(c.name);
        keyboard_reset_state();
        for (int32_t m : c.held)
            key_down_event(m);
        // The fields are press, character, key and window modifiers.
        const window_key_event press{true, c.character, c.key, 0};
        EXPECT_TRUE(window_key_hook(press, true));
        window_key_event release = press;
        release.press = false;
        EXPECT_TRUE(window_key_hook(release, true));
        for (int32_t m : c.held)
            key_up_event(m);
        EXPECT_EQ(queued(), c.expected);
    }
}

// The Unicode lookup reads cp437_to_unicode when the key arrives. Mapping entry 200 to the euro
// sign therefore types byte 200. The entry is restored before the asserts so that a failure cannot
// leave the table changed.
TEST_F(keys, typed_characters_follow_the_unicode_table) {
    const uint16_t saved = cp437_to_unicode[200].load();
    cp437_to_unicode[200].store(0x20AC);
    EXPECT_TRUE(window_key_hook({true, 0x20AC, window_key::none, 0}, true));
    cp437_to_unicode[200].store(saved);
    EXPECT_EQ(queued(), (std::vector<std::pair<int, int>>{{200, 0}}));
}

// A window Scroll Lock alone toggles flag 0x10. When the event carries window_mod_ctrl and left
// Ctrl is held, it is Break.
TEST_F(keys, ctrl_scroll_lock_is_break_and_scroll_lock_alone_toggles_its_state) {
    EXPECT_TRUE(window_key_hook({true, 0, window_key::scroll_lock, 0}, true));
    EXPECT_TRUE(window_key_hook({false, 0, window_key::scroll_lock, 0}, true));
    EXPECT_EQ(emulated_memory[0x417], 0x10);
    EXPECT_EQ(exit_requested.load(), 0);
    key_down_event(key_left_ctrl);
    EXPECT_TRUE(window_key_hook({true, 0, window_key::scroll_lock, window_mod_ctrl}, true));
    EXPECT_EQ(exit_requested.load(), 1);
}

// The window layer's queue in front of the hooks, driven with the times it would see.
class window_key_queue : public keys {
  protected:
    // The queue is emptied before the hooks are installed, so that window_keys_deliver feeds the
    // key entry points from a clean start.
    void SetUp() override {
        keys::SetUp();
        window_keys_clear();
        keyboard_install_window_hooks();
    }
    void TearDown() override {
        window_keys_clear();
        keys::TearDown();
    }
    // Each character is pushed as a press and a release stamped with the same time.
    static void type(const std::string& text, int64_t now_ms) {
        for (const char ch : text) {
            window_keys_push({true, uint8_t(ch), window_key::none, 0}, now_ms);
            window_keys_push({false, uint8_t(ch), window_key::none, 0}, now_ms);
        }
    }
    static std::string read_all() {
        std::string got;
        for (std::string k = inkey(); !k.empty(); k = inkey())
            got += k;
        return got;
    }
};

// Of 40 keys, 15 fit in the buffer. The other 25 wait as 50 events. Each read frees room that the
// next deliver fills again, and order is kept across the whole burst.
TEST_F(window_key_queue, a_burst_waits_in_order_for_a_program_that_reads) {
    const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    type(typed, 1000);
    window_keys_deliver(1000);
    EXPECT_EQ(queued().size(), 15u);
    // The sixteenth press waits, and its release and everything after it wait behind it.
    EXPECT_EQ(window_keys_waiting(), int(2 * (typed.size() - 15)));
    std::string got = inkey();
    got += inkey();
    got += inkey();
    window_keys_deliver(1200);
    EXPECT_EQ(queued().size(), 15u);
    for (int64_t t = 1300; window_keys_waiting() > 0 && t < 1500; t += 10) {
        got += read_all();
        window_keys_deliver(t);
    }
    got += read_all();
    EXPECT_EQ(got, typed);
    EXPECT_EQ(window_keys_waiting(), 0);
}

// One key is read and delivered every 300 ms, far slower than key_wait_limit_ms allows in total.
// Because room keeps appearing, no key is dropped; the loop stops by 12000 ms at the latest.
TEST_F(window_key_queue, a_slow_reader_gets_the_whole_burst) {
    // Far more keys than the program takes in half a second: each waits while room keeps coming.
    const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    type(typed, 0);
    std::string got;
    for (int64_t t = 0; t < 40 * 300 && (window_keys_waiting() > 0 || got.size() < typed.size());
         t += 300) {
        window_keys_deliver(t);
        got += inkey();
    }
    EXPECT_EQ(got, typed);
}

// Fifteen of the 20 keys are delivered. The other five wait until key_wait_limit_ms passes without
// room, then all go up, and the full buffer drops them. Their releases go too, so 't' is no longer
// held.
TEST_F(window_key_queue, a_program_that_never_reads_still_loses_keys_but_no_time) {
    type("abcdefghijklmnopqrst", 0);
    window_keys_deliver(0);
    window_keys_deliver(key_wait_limit_ms - 1);
    EXPECT_GT(window_keys_waiting(), 0);
    // Half a second without room: the waiting keys go up and the full buffer drops them.
    window_keys_deliver(key_wait_limit_ms);
    EXPECT_EQ(window_keys_waiting(), 0);
    EXPECT_EQ(is_key_held('t'), 0);
    // The program still does not read: a new key is handed up (and dropped) at once.
    type("u", 600);
    window_keys_deliver(600);
    EXPECT_EQ(window_keys_waiting(), 0);
    // The ring still starts with 'a', so the dropped keys were recorded there even though the
    // buffer refused them.
    EXPECT_EQ(key_hit(), 'a');
    // Once it reads again, keys wait for room again.
    EXPECT_EQ(inkey(), "a");
    type("vw", 700);
    window_keys_deliver(700);
    // After one read, newly typed keys wait again. 'v' reaches the buffer while the reading goes
    // on, and 'w' arrives with the delivery at 710.
    EXPECT_EQ(window_keys_waiting(), 2);
    EXPECT_EQ(read_all(), "bcdefghijklmnov");
    window_keys_deliver(710);
    EXPECT_EQ(read_all(), "w");
}

} // namespace
