// The display's rest while the program thread waits for a SHELL command: the timer thread builds
// one more frame after the wait begins and then builds none until it ends.
//
// Each word has one writer. The program thread counts waits in a serial that is odd while a wait
// runs; the timer thread notes the serial of the wait it built the last frame for. A command that
// ends between the timer's look and its note therefore cannot leave the display resting: the
// note names a wait that is over, and the next look sees the even serial.
#pragma once

#include <cstdint>

// Program thread: around the wait for a command.
void shell_wait_begin();
void shell_wait_end();
// Any thread: a wait runs.
bool shell_waiting();

enum class shell_display : uint8_t {
    live,       // no wait: frames as usual
    last_frame, // a wait has begun: build one more frame, then call shell_display_rested
    rest,       // the wait's last frame is built: build nothing
};
struct shell_display_look {
    shell_display action;
    uint32_t wait; // the serial of the wait seen
};
// Timer thread: what this cycle does, and which wait it saw.
shell_display_look shell_display_check();
// Timer thread: the last frame of that wait is built.
void shell_display_rested(uint32_t wait);
