// INP, OUT and WAIT on the emulated ports, and DEF SEG, PEEK and POKE on emulated memory, driven
// against the real screen pages, palettes, key events and BIOS data they reach.
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/input/bios_keyboard.h"
#include "runtime/input/key_codes.h"
#include "runtime/input/key_events.h"
#include "runtime/machine/io_ports.h"
#include "runtime/machine/memory_access.h"
#include "runtime/process/timer_thread.h"
#include "test_screen_fixture.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

class machine_access : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        keyboard_reset_state();
        io_ports_startup();
        memory_access_startup();
        retrace_pulse.store(0);
        retrace_active.store(0);
    }
    void TearDown() override {
        retrace_pulse.store(0);
        retrace_active.store(0);
        keyboard_reset_state();
        memory_access_startup();
        ScreenTest::TearDown();
    }
    static uint32_t palette_entry(int index) { return write_image()->palette[index]; }
    static void out_all(int32_t port, const std::vector<int32_t>& values) {
        for (int32_t v : values)
            port_out(port, v);
    }
    static std::vector<int32_t> in_n(int32_t port, int n) {
        std::vector<int32_t> got;
        for (int i = 0; i < n; ++i)
            got.push_back(port_in(port));
        return got;
    }
};

// ---- VGA colour registers ---------------------------------------------------------------------

TEST_F(machine_access, dac_writes_replace_one_colour_byte_each_and_move_on_to_the_next_entry) {
    screen_statement(13, 0, 0, 0, 0, pass_mode);
    const uint32_t alpha1 = palette_entry(1) & 0xFF000000;
    const uint32_t entry3 = palette_entry(3);
    port_out(port_dac_write_index, 1);
    out_all(port_dac_data, {63, 0, 32});
    EXPECT_EQ(palette_entry(1), alpha1 | 0xFF0082);
    out_all(port_dac_data, {1, 2, 3});
    EXPECT_EQ(palette_entry(2) & 0xFFFFFF, 0x04080C);
    EXPECT_EQ(palette_entry(3), entry3);
    EXPECT_EQ(dac_write_index, 3);
    // Only the low 6 bits of the low byte count: 0x1FF is 63.
    port_out(port_dac_write_index, 0x105); // the index is the low byte: 5
    out_all(port_dac_data, {0x1FF, 0x40, 0x7F});
    EXPECT_EQ(palette_entry(5) & 0xFFFFFF, 0xFF00FF);
    // A half-written entry keeps its other bytes; a new index starts again at red.
    port_out(port_dac_write_index, 7);
    const uint32_t entry7 = palette_entry(7);
    port_out(port_dac_data, 0);
    port_out(port_dac_write_index, 7);
    port_out(port_dac_data, 63);
    EXPECT_EQ(palette_entry(7), (entry7 & 0xFF00FFFF) | 0xFF0000);
    // After entry 255 the index comes back to 0.
    port_out(port_dac_write_index, 255);
    out_all(port_dac_data, {0, 0, 0});
    EXPECT_EQ(dac_write_index, 0);
    EXPECT_EQ(dac_write_phase, 0);
}

TEST_F(machine_access, dac_reads_give_six_bit_components_through_the_read_index_and_phase) {
    screen_statement(13, 0, 0, 0, 0, pass_mode);
    write_image()->palette[1] = 0xFFFF0082;
    port_out(port_dac_read_index, 1);
    EXPECT_EQ(in_n(port_dac_data, 3), (std::vector<int32_t>{63, 0, 32}));
    EXPECT_EQ(dac_read_index, 2);
    // Rewriting the read index starts again at red.
    port_in(port_dac_data);
    port_out(port_dac_read_index, 1);
    EXPECT_EQ(port_in(port_dac_data), 63);
    // Reads and writes keep separate indices.
    port_out(port_dac_write_index, 9);
    port_out(port_dac_read_index, 255);
    in_n(port_dac_data, 3);
    EXPECT_EQ(dac_read_index, 0);
    EXPECT_EQ(dac_write_index, 9);
}

TEST_F(machine_access, palette_bytes_convert_to_register_values_as_the_classic_hardware_shows) {
    screen_statement(13, 0, 0, 0, 0, pass_mode);
    struct byte_case {
        uint8_t byte;
        int32_t reg;
    };
    const byte_case cases[] = {{0, 0}, {4, 1}, {5, 1}, {128, 32}, {130, 32}, {252, 63}, {255, 63}};
    for (const byte_case& c : cases) {
        write_image()->palette[20] = 0xFF000000u | (uint32_t(c.byte) << 16);
        port_out(port_dac_read_index, 20);
        EXPECT_EQ(port_in(port_dac_data), c.reg) << "byte " << int(c.byte);
    }
    // Every register value survives a write and a read back.
    for (int32_t v = 0; v < 64; ++v) {
        port_out(port_dac_write_index, 30);
        out_all(port_dac_data, {v, v, v});
        port_out(port_dac_read_index, 30);
        EXPECT_EQ(in_n(port_dac_data, 3), (std::vector<int32_t>{v, v, v})) << "value " << v;
    }
}

TEST_F(machine_access, a_page_without_a_palette_reads_zero_and_still_moves_the_indices) {
    const int32_t image = create_image(8, 8, 32, 1);
    ASSERT_LT(image, 0);
    set_write_page(image);
    ASSERT_EQ(write_image()->palette, nullptr);
    port_out(port_dac_write_index, 4);
    out_all(port_dac_data, {1, 2, 3, 4});
    EXPECT_EQ(dac_write_index, 5);
    EXPECT_EQ(dac_write_phase, 1);
    port_out(port_dac_read_index, 4);
    EXPECT_EQ(port_in(port_dac_data), 0);
    EXPECT_EQ(take_error(), 0);
}

// ---- Display status, keyboard data, other ports -------------------------------------------

TEST_F(machine_access, display_status_shows_each_retrace_pulse_once_and_the_active_retrace_always) {
    EXPECT_EQ(port_in(port_display_status), 0);
    retrace_pulse.store(1);
    EXPECT_EQ(in_n(port_display_status, 3), (std::vector<int32_t>{8, 0, 0}));
    retrace_active.store(1);
    EXPECT_EQ(in_n(port_display_status, 2), (std::vector<int32_t>{8, 8}));
    retrace_active.store(0);
    EXPECT_EQ(port_in(port_display_status), 0);
    // The high bits of a port number outside 16 bits are dropped: -64550 is 0x3DA.
    retrace_pulse.store(1);
    EXPECT_EQ(port_in(0x3DA - 65536), 8);
}

TEST_F(machine_access, keyboard_data_port_gives_press_and_release_scan_codes_in_order) {
    EXPECT_EQ(port_in(port_keyboard_data), 0x81);
    key_down_event('a');
    key_up_event('a');
    key_down_event(key_left_shift);
    key_up_event(key_left_shift);
    EXPECT_EQ(in_n(port_keyboard_data, 5), (std::vector<int32_t>{0x1E, 0x9E, 0x2A, 0xAA, 0xAA}));
}

TEST_F(machine_access, keyboard_data_port_loses_no_byte_and_repeats_none_while_keys_arrive) {
    // The main thread's key events and the program's port reads meet only in the history; a
    // reader that keeps up sees every scan byte once, in order, however the two interleave.
    constexpr int presses = 500;
    std::atomic<int> written{0};
    std::atomic<int> consumed{0};
    std::thread typist([&] {
        for (int i = 0; i < presses; ++i) {
            while (consumed.load() < i)
                std::this_thread::yield();
            key_down_event('a');
            key_up_event('a');
            written.store(i + 1);
        }
    });
    std::vector<int32_t> seen;
    for (int i = 0; i < presses; ++i) {
        while (written.load() <= i)
            std::this_thread::yield();
        seen.push_back(port_in(port_keyboard_data));
        seen.push_back(port_in(port_keyboard_data));
        consumed.store(i + 1);
    }
    typist.join();
    int faults = 0;
    for (int i = 0; i < presses; ++i)
        faults += seen[2 * i] != 0x1E || seen[2 * i + 1] != 0x9E;
    EXPECT_EQ(faults, 0);
}

TEST_F(machine_access, ports_without_emulation_read_zero_and_refuse_nothing) {
    struct port_case {
        int32_t port;
        int32_t error;
        bool unhandled;
    };
    const port_case cases[] = {{0x201, 0, true},   {0, 0, true},      {65535, 0, true},
                               {-65536, 0, true},  {70000, 6, false}, {65536, 6, false},
                               {-65537, 6, false}, {0x3C8, 0, true}};
    for (const port_case& c : cases) {
        EXPECT_EQ(port_in(c.port), 0) << c.port;
        EXPECT_EQ(take_error(), c.error) << c.port;
        EXPECT_EQ(port_unhandled != 0, c.unhandled) << c.port;
    }
    port_out(0x201, 5);
    EXPECT_EQ(port_unhandled, 1);
    port_out(port_dac_write_index, 5);
    EXPECT_EQ(port_unhandled, 0);
}

TEST_F(machine_access, wait_returns_when_its_condition_holds_and_checks_its_arguments) {
    // An unemulated port: at once.
    port_wait(0x201, 1, 0, false);
    // The xor-mask turns a quiet status into the awaited bit: at once.
    port_wait(port_display_status, 8, 8, true);
    retrace_active.store(1);
    port_wait(port_display_status, 8, 0, false);
    retrace_active.store(0);
    EXPECT_EQ(take_error(), 0);
    struct bad_wait {
        int32_t port, and_mask, xor_mask;
        bool xor_given;
    };
    const bad_wait cases[] = {{70000, 8, 0, false},
                              {0x3DA, 65536, 0, false},
                              {0x3DA, -32769, 0, false},
                              {0x3DA, 8, 65536, true},
                              {0x3DA, 8, -32769, true}};
    for (const bad_wait& c : cases) {
        port_wait(c.port, c.and_mask, c.xor_mask, c.xor_given);
        EXPECT_EQ(take_error(), 6);
    }
    // The timer thread's next pulse ends a wait for the retrace.
    std::atomic<bool> done{false};
    std::thread timer([&] {
        while (!done.load())
            retrace_pulse.store(1);
    });
    port_wait(port_display_status, 8, 0, false);
    done.store(true);
    timer.join();
    EXPECT_EQ(take_error(), 0);
}

TEST_F(machine_access, out_and_wait_do_nothing_while_an_error_is_pending_but_inp_reads) {
    screen_statement(13, 0, 0, 0, 0, pass_mode);
    const uint32_t entry = palette_entry(0);
    raise_error(5);
    port_out(port_dac_write_index, 0);
    port_out(port_dac_data, 63);
    EXPECT_EQ(palette_entry(0), entry);
    port_wait(port_display_status, 8, 0, false); // would wait for ever without the check
    retrace_pulse.store(1);
    EXPECT_EQ(port_in(port_display_status), 8);
    EXPECT_EQ(take_error(), 5);
}

// ---- DEF SEG, PEEK and POKE -----------------------------------------------------------------

TEST_F(machine_access, poke_into_the_text_segment_writes_the_screen_cells) {
    def_seg_statement(0xB800, true);
    poke_statement(0, 65);
    poke_statement(1, 0x1E);
    EXPECT_EQ(cell_load(write_image()->data, 0), make_cell('A', 0x1E));
    EXPECT_EQ(peek_function(1), 0x1E);
    // The cells of page 1 lie further on in the same segment.
    const int32_t page1 = ensure_page(1);
    const size_t page1_offset = size_t(img_at(page1)->data - emulated_memory) - 0xB8000;
    ASSERT_LT(page1_offset, 65536u);
    poke_statement(int32_t(page1_offset), 'Z');
    EXPECT_EQ(cell_load(img_at(page1)->data, 0) & 0xFF, 'Z');
}

TEST_F(machine_access, peek_reads_the_bios_data_the_runtime_keeps) {
    def_seg_statement(0, true);
    key_down_event(key_left_shift);
    EXPECT_EQ(peek_function(0x417) & 0x02, 0x02);
    key_up_event(key_left_shift);
    EXPECT_EQ(peek_function(0x417) & 0x02, 0);
    update_bios_tick_count();
    EXPECT_EQ(peek_function(0x46C), emulated_memory[0x46C]);
    // A struck key waits in the buffer at the head offset the BIOS words give.
    key_down_event('q');
    const int32_t head = peek_function(0x41A);
    EXPECT_EQ(peek_function(0x400 + head), 'q');
    EXPECT_EQ(peek_function(0x401 + head), 0x10);
}

TEST_F(machine_access, any_value_poked_into_the_keyboard_buffer_ends_steers_no_write) {
    def_seg_statement(0, true);
    const std::vector<uint8_t> before(emulated_memory, emulated_memory + 0x41A);
    const std::vector<uint8_t> after(emulated_memory + 0x43E, emulated_memory + 0x500);
    const int32_t ends[][2] = {
        {0xFF, 0xFF}, {0x01, 0x1E}, {0x3E, 0x1E}, {0x00, 0x00}, {0x20, 0x7F}};
    for (const auto& e : ends) {
        poke_statement(0x41A, e[0]);
        poke_statement(0x41C, e[1]);
        key_down_event('k');
        key_up_event('k');
        EXPECT_EQ(read_inkey()->len, 1);
    }
    EXPECT_EQ(std::vector<uint8_t>(emulated_memory, emulated_memory + 0x41A), before);
    EXPECT_EQ(std::vector<uint8_t>(emulated_memory + 0x43E, emulated_memory + 0x500), after);
    take_error();
}

TEST_F(machine_access, offsets_and_segments_are_range_checked_before_they_wrap_at_16_bits) {
    struct offset_case {
        uint16_t segment;
        int32_t offset;
        size_t address; // where the byte lands; 0 with the error
        int32_t error;
    };
    const offset_case cases[] = {
        {0x50, 0, 0x500, 0},
        {0x50, -1, 0x500 + 0xFFFF, 0},
        {0x50, 65535, 0x500 + 0xFFFF, 0},
        {0x1000, -65536, 0x10000, 0},
        {0xFFFF, 0xFFFF, 0x10FFEF, 0},
        {0xFFFF, -1, 0x10FFEF, 0},
        {0x50, 65536, 0, 6},
        {0x50, -65537, 0, 6},
        {0x50, 0x7FFFFFFF, 0, 6},
    };
    for (const offset_case& c : cases) {
        def_seg_statement(c.segment, true);
        if (c.address) emulated_memory[c.address] = 0;
        poke_statement(c.offset, 0x1A7); // only the low byte is stored
        EXPECT_EQ(take_error(), c.error) << c.offset;
        EXPECT_EQ(peek_function(c.offset), c.error ? 0 : 0xA7) << c.offset;
        EXPECT_EQ(take_error(), c.error) << c.offset;
        if (c.address) {
            EXPECT_EQ(emulated_memory[c.address], 0xA7) << c.offset;
            emulated_memory[c.address] = 0;
        }
    }
}

TEST_F(machine_access, def_seg_chooses_the_segment_and_keeps_it_after_a_bad_one) {
    emulated_memory[0x500] = 11;
    emulated_memory[0x10000] = 22;
    emulated_memory[0xFFFF0] = 33;
    EXPECT_EQ(peek_function(0), 11); // the start: low_area
    def_seg_statement(0x1000, true);
    EXPECT_EQ(peek_function(0), 22);
    def_seg_statement(70000, true);
    EXPECT_EQ(take_error(), 6);
    EXPECT_EQ(peek_function(0), 22);
    def_seg_statement(-65536, true); // segment 0
    def_seg_statement(-1, true);     // segment 0xFFFF
    EXPECT_EQ(peek_function(0), 33);
    def_seg_statement(0, false);
    EXPECT_EQ(peek_function(0), 11);
    // While an error is pending DEF SEG and POKE do nothing and PEEK still reads.
    raise_error(5);
    def_seg_statement(0x1000, true);
    poke_statement(0, 99);
    EXPECT_EQ(peek_function(0), 11);
    EXPECT_EQ(take_error(), 5);
    emulated_memory[0x500] = emulated_memory[0x10000] = emulated_memory[0xFFFF0] = 0;
}

} // namespace
