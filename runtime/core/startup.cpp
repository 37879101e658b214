// Process start-up: the tables every part of the runtime needs, the clock base, COMMAND$ and the
// working directory, then the runtime threads.
//
// runtime_prepare runs once, on the main thread, before any runtime thread exists; everything it
// builds is handed to its owning thread when the threads start. The clock base is read from the
// sub-second real-time clock instead of waiting for the calendar second to change: the time of day
// it yields is the same and start-up does not spin.
#include "runtime/core/startup.h"
#include "runtime/core/errors.h"
#include "runtime/core/event_traps.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/core/timer_thread.h"
#include "runtime/display/frame_ring.h"
#include "runtime/display/hardware_image.h"
#include "runtime/display/renderer.h"
#include "runtime/display/window_startup.h"
#include "runtime/display/window_state.h"
#include "runtime/input/device_table.h"
#include "runtime/input/key_events.h"
#include "runtime/screen/fonts.h"
#include "runtime/screen/image.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/process.h"
#include "runtime/platform/threads.h"
#include "runtime/platform/x11_keys.h"
#include "runtime/platform/x11_window.h"

#include <cstdlib>
#include <cstring>

extern char** environ;

int64_t clock_base_ms = 0;
int64_t midnight_base_ms = 0;
rt_str* command_line = nullptr;
int32_t env_count = 0;

namespace {

bool prepared = false;
bool keyboard_from_display = false;
constexpr int64_t day_ms = 86400000;

void static_allocations() {
    strings_static_init();
    device_table_static_init();
    event_traps_static_init();
}

// The working directory becomes the executable's folder. Only '/' separates folders here: a
// backslash or a colon is an ordinary character in a Linux file name.
void change_to_executable_folder() {
    static char path[65536];
    if (!executable_path(path, sizeof path)) return;
    if (char* slash = strrchr(path, '/')) {
        // The root folder keeps its slash.
        slash[slash == path ? 1 : 0] = '\0';
    }
    change_directory(path);
}

void count_environment() {
    env_count = 0;
    while (environ && environ[env_count])
        ++env_count;
    ++env_count; // the terminating empty entry counts too
}

void build_command_line(int argc, char** argv) {
    size_t total = 0;
    for (int i = 1; i < argc; ++i)
        total += strlen(argv[i]) + (i > 1 ? 1 : 0);
    if (total > 0x7FFFFFFF) total = 0x7FFFFFFF;
    command_line = str_new(uint32_t(total), false);
    size_t at = 0;
    for (int i = 1; i < argc && at < total; ++i) {
        if (i > 1) command_line->data[at++] = ' ';
        const size_t n = strnlen(argv[i], total - at);
        memcpy(command_line->data + at, argv[i], n);
        at += n;
    }
}

void take_clock_base() {
    int64_t seconds = 0;
    int32_t millis = 0;
    const int64_t now_ms = clock_ms();
    if (!wall_clock_now(&seconds, &millis)) {
        seconds = 0;
        millis = 0;
    }
    // The process clock at the start of the current calendar second.
    clock_base_ms = now_ms - millis;
    int32_t since_midnight_s = 0;
    midnight_base_ms =
        local_seconds_since_midnight(seconds, &since_midnight_s) ? since_midnight_s * 1000LL : 0;
}

void start_or_die(const char* name, void (*entry)()) {
    if (start_thread(name, entry)) return;
    show_message_box("A runtime thread could not be started.", "Critical Error", mb_system_modal);
    end_process(1);
}

void (*program_main)() = nullptr;

void program_thread_main() {
    program_main();
}

} // namespace

int64_t clock_ms() {
    return monotonic_ms();
}

uint32_t time_of_day_at(int64_t clock_value_ms) {
    const int64_t t = (clock_value_ms - clock_base_ms + midnight_base_ms) % day_ms;
    return uint32_t(t < 0 ? t + day_ms : t);
}

uint32_t time_of_day_ms() {
    return time_of_day_at(clock_ms());
}

void runtime_prepare(int argc, char** argv) {
    if (prepared) return;
    prepared = true;
    frame_ring_startup();
    window_state_startup();
    hardware_images_prepare();
    renderer_startup();
    static_allocations();
    event_traps_startup();
    change_to_executable_folder();
    count_environment();
    fill_font_tables();
    images_startup();
    emulated_memory = static_cast<uint8_t*>(calloc(emulated_memory_size, 1));
    if (!emulated_memory) raise_error(critical_out_of_memory);
    strings_startup();
    build_command_line(argc, argv);
    take_clock_base();
    update_bios_tick_count();
    // A start with a window reads the lock keys and held modifiers from the X server; a start
    // without one (tests, tools) begins with every lock off and no key held.
    keyboard_bring_in_locks(keyboard_from_display ? x11_keyboard_start_state()
                                                  : keyboard_start_state{});
    keyboard_empty_queues();
    palettes_startup();
    load_font_glyphs();
    screen_startup();
    startup_images_create();
    register_default_devices();
}

void runtime_prepare_headless() {
    runtime_prepare(0, nullptr);
}

void runtime_start_threads(void (*program_entry)()) {
    program_main = program_entry;
    // The timer thread builds frames from now on: every screen reshape must have it stand aside.
    screen_lock_enabled.store(1);
    start_or_die("program", program_thread_main);
    on_timer_thread_started.store(true);
    start_or_die("on-timer", on_timer_thread_main);
    start_or_die("timer", timer_thread_main);
}

int runtime_main(int argc, char** argv, void (*program_entry)()) {
    // Xlib must know about threads before any connection exists (message boxes open their own).
    window_layer_init_threads();
    window_require_display();
    keyboard_from_display = true;
    runtime_prepare(argc, argv);
    runtime_start_threads(program_entry);
    window_start_and_run(argc, argv);
}
