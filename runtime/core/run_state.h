// Run-state flags, program options and the emulated DOS memory block.
//
// Every flag here is read by one thread while another writes it, so each is a std::atomic. The
// writer of each flag is fixed (see the table in the comments); bit sets that two threads write
// (parked_threads, close_requested) are only ever changed with fetch_or so no bit is lost.
// emulated_memory is allocated once at start-up and never moves; bytes that another thread reads
// while the program thread writes them go through emu_load8/emu_store8 (relaxed atomic bytes).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// How a translated program wants to run, chosen when it was translated and handed to
// runtime_main (runtime/process/startup.h) before anything starts; from then on nothing changes
// it, so every thread may read it. All off is a windowed program.
//
//   console_window  the program also has a console: an 80x25 console image (PRINT and INPUT to it
//                   use standard output and input); when its window is hidden at the end, the
//                   program asks "Press enter to continue" on the console.
//   console_only    no window until the program shows one. The console image is the write page
//                   from the start: PRINT, WRITE and PRINT USING write standard output, INPUT,
//                   LINE INPUT and INKEY$ read standard input; no X server is needed. The program
//                   ends without a prompt; an unhandled error writes the dialog's text to stderr
//                   and ends it with exit code 1; every message box goes to stderr. A program that
//                   shows its window where no display can be reached ends with a message on stderr
//                   and exit code 1.
//   hosted_mode     run by a hosting service; only the parts of it that files, SHELL, the
//                   environment, CHAIN and synthesised input check are built.
//   allow_resizing  the user may resize the window (resize_locked starts 0).
//   resize_scaling  0 draws the frame 1:1, 1 stretches it to the window, 2 stretches it smoothly.
struct program_options {
    bool console_window;
    bool console_only;
    bool hosted_mode;
    bool allow_resizing;
    int resize_scaling;
};
extern program_options options;

// Written by end_program, the error dialog's No and Ctrl+Break; read by the timer thread.
extern std::atomic<uint8_t> exit_requested;
// Written by the timer thread's exit sequence only; the program thread parks when it sees it.
extern std::atomic<uint8_t> stop_program;
// Bit 0: the Pause key holds the program at its next statement check.
extern std::atomic<uint8_t> hold_program;
// Bit 0: the window's close button; bit 1: Ctrl+Break while close_intercepted is set.
extern std::atomic<uint32_t> close_requested;
extern std::atomic<uint32_t> close_intercepted;
// Bit 0: the program thread has parked; bit 1: the on-timer thread has left.
extern std::atomic<uint32_t> parked_threads;
constexpr uint32_t parked_program_thread = 1;
constexpr uint32_t parked_on_timer_thread = 2;
extern std::atomic<uint32_t> window_wanted;
extern std::atomic<uint32_t> window_created;
// Build frames automatically on the timer thread; starts at 1.
extern std::atomic<uint32_t> auto_display;
// Advanced by the timer thread once per frame offer; drives text blink and the cursor.
extern std::atomic<uint32_t> blink_counter;
// Display-retrace flags read through the emulated display-status port.
extern std::atomic<uint32_t> retrace_pulse;
extern std::atomic<uint32_t> retrace_active;
// The exit code the exit sequence ends the process with; no statement of this program sets it.
extern std::atomic<int32_t> program_exit_code;

// Full screen: the mode the window is in (0 windowed, 1 stretched, 2 square pixels), changed only
// by the window layer when it carries out full_screen_request (-1: nothing asked); linear
// filtering in full screen; and the frame builder's order to rebuild a graphics page that looks
// unchanged. The Alt+Enter key and the window statements write the request; the main thread
// reads it at the next render.
extern std::atomic<int32_t> full_screen_mode;
extern std::atomic<int32_t> full_screen_request;
extern std::atomic<int32_t> full_screen_smooth;
extern std::atomic<int32_t> force_rebuild;

struct rt_str;
// COMMAND$: the arguments after the program name joined by single blanks (start-up sets it).
extern rt_str* command_line;
// Entries in the process environment at start-up, the terminating empty entry included.
extern int32_t env_count;

// One block standing for DOS conventional memory: BIOS data, the keyboard buffer, the tick count,
// the low string area at 0x500, video memory at 0xA0000 and 0xB8000.
constexpr size_t emulated_memory_size = 1114099;
extern uint8_t* emulated_memory;

constexpr size_t bios_keyboard_head = 0x41A;
constexpr size_t bios_keyboard_tail = 0x41C;
constexpr size_t bios_tick_count = 0x46C;
constexpr size_t low_area_offset = 0x500;

inline uint8_t emu_load8(size_t offset) {
    return std::atomic_ref<uint8_t>(emulated_memory[offset]).load(std::memory_order_relaxed);
}
inline void emu_store8(size_t offset, uint8_t value) {
    std::atomic_ref<uint8_t>(emulated_memory[offset]).store(value, std::memory_order_relaxed);
}
inline uint16_t emu_load16(size_t offset) {
    return uint16_t(emu_load8(offset) | (emu_load8(offset + 1) << 8));
}
inline void emu_store16(size_t offset, uint16_t value) {
    emu_store8(offset, uint8_t(value));
    emu_store8(offset + 1, uint8_t(value >> 8));
}

// Never returns: marks the program thread parked, waits for stop_program, then sleeps for ever.
[[noreturn]] void park_program_thread();
// Called by the window layer when the user asks to close the window.
void close_hook();
// The program thread marks itself when it starts; only it may wait for a person (a dialog's
// answer), the other threads keep the window and the exit going.
void mark_program_thread();
bool on_program_thread();
