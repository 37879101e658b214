// Shows what typed keys leave in the emulated BIOS keyboard buffer, for tests that type into the
// real window.
//
// Usage: key_probe
// Opens the runtime's window; the program thread takes every (character, scan) pair the keyboard
// puts into the buffer, oldest first, and prints it as two hex bytes on a line of its own
// ("0d 1c" for Enter). "ready" is printed once the program is running. A test can stop the
// process (SIGSTOP) while it types to see what a busy program receives afterwards.
#include "runtime/core/run_state.h"
#include "runtime/process/startup.h"
#include "runtime/input/bios_keyboard.h"
#include "runtime/input/key_events.h"

#include <cstdio>
#include <mutex>

namespace {

void probe_program() {
    printf("ready\n");
    fflush(stdout);
    while (stop_program.load() == 0) {
        uint8_t character = 0, scan = 0;
        bool got = false;
        {
            const std::lock_guard<std::mutex> hold(key_input_mutex);
            got = key_queue_read_locked(&character, &scan);
        }
        if (!got) {
            key_queue_wait(100);
            continue;
        }
        printf("%02x %02x\n", character, scan);
        fflush(stdout);
    }
    park_program_thread();
}

} // namespace

int main(int argc, char** argv) {
    return runtime_main(argc, argv, probe_program);
}
