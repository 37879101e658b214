// Process start-up: the tables every part of the runtime needs, the clock base, COMMAND$ and the
// working directory, then the runtime threads.
//
// runtime_prepare runs the table of start-up steps once, on the main thread, before any runtime
// thread exists; everything it builds is handed to its owning thread when the threads start.
#include "runtime/process/startup.h"
#include "runtime/core/runtime_clock.h"
#include "runtime/core/errors.h"
#include "runtime/core/event_traps.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/process/timer_thread.h"
#include "runtime/display/frame_ring.h"
#include "runtime/display/hardware_image.h"
#include "runtime/display/mouse_callbacks.h"
#include "runtime/display/renderer.h"
#include "runtime/display/window_startup.h"
#include "runtime/display/window_state.h"
#include "runtime/machine/io_ports.h"
#include "runtime/machine/memory_access.h"
#include "runtime/input/device_table.h"
#include "runtime/input/key_callbacks.h"
#include "runtime/input/key_events.h"
#include "runtime/screen/console_output.h"
#include "runtime/screen/fonts.h"
#include "runtime/screen/image.h"
#include "runtime/sound/sound_statements.h"
#include "runtime/system/chain.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/message_box.h"
#include "runtime/platform/process.h"
#include "runtime/platform/threads.h"
#include "runtime/platform/x11_connection.h"
#include "runtime/platform/x11_keys.h"
#include "runtime/platform/x11_window.h"

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

bool prepared = false;
bool keyboard_from_display = false;
int start_argc = 0;
char** start_argv = nullptr;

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

void allocate_emulated_memory() {
    emulated_memory = static_cast<uint8_t*>(calloc(emulated_memory_size, 1));
    if (!emulated_memory) raise_error(critical_out_of_memory);
}

void take_command_line() {
    build_command_line(start_argc, start_argv);
}

// A start with a window reads the lock keys and held modifiers from the X server; a start
// without one (tests, tools) begins with every lock off and no key held. The window layer hands
// its key events to the input layer from now on.
void keyboard_startup() {
    keyboard_bring_in_locks(keyboard_from_display ? x11_keyboard_start_state()
                                                  : window_keyboard_state{});
    keyboard_empty_queues();
    keyboard_install_window_hooks();
}

// The steps of start-up, in order. A subsystem with tables to prepare adds its step here, after
// the steps whose tables it uses: nothing here may start a thread or need the window.
struct startup_step {
    const char* name;
    void (*run)();
};
const startup_step startup_steps[] = {
    {"frame ring", frame_ring_startup},
    {"window state", window_state_startup},
    {"hardware images", hardware_images_prepare},
    {"renderer", renderer_startup},
    {"string tables", strings_static_init},
    {"device table", device_table_static_init},
    {"trap tables", event_traps_static_init},
    {"trap codes", event_traps_startup},
    {"working folder", change_to_executable_folder},
    {"environment", count_environment},
    {"font tables", fill_font_tables},
    {"image table", images_startup},
    {"emulated memory", allocate_emulated_memory},
    {"strings", strings_startup},
    {"command line", take_command_line},
    {"clock base", take_clock_base},
    {"tick count", update_bios_tick_count},
    {"keyboard", keyboard_startup},
    {"palettes", palettes_startup},
    {"font glyphs", load_font_glyphs},
    {"screen", screen_startup},
    {"console", console_startup},
    {"start-up images", startup_images_create},
    {"devices", register_default_devices},
    {"mouse", mouse_startup},
    {"DEF SEG", memory_access_startup},
    {"I/O ports", io_ports_startup},
    {"sound", sound_startup},
    // Last: the screen and the working folder handed over by a program that chained to this one.
    {"chained start", restore_chain_state},
};

void start_or_die(const char* name, void (*entry)()) {
    if (start_thread(name, entry)) return;
    show_message_box("A runtime thread could not be started.", "Critical Error", mb_system_modal);
    end_process(1);
}

void (*program_main)() = nullptr;

void on_floating_point_fault() {
    critical_error(critical_fp_fault);
}

// Every translated program starts here: the floating-point unit is set to the precision BASIC
// numbers were computed with (the setting belongs to the thread), and a hardware arithmetic fault
// anywhere becomes the runtime's critical error instead of killing the process silently.
void program_thread_main() {
    mark_program_thread();
    set_extended_precision();
    install_fp_fault_handler(on_floating_point_fault);
    program_main();
}

bool program_stopping() {
    return stop_program.load() != 0;
}

// Waits in the platform layer (dialogs, window requests) end with the program, and a lost X
// connection ends the process through the exit sequence instead of Xlib's exit() (or SIGPIPE).
void install_exit_routes() {
    ignore_broken_pipes();
    set_stop_test(program_stopping);
    x11_set_connection_lost_hook(connection_lost_exit);
}

} // namespace

void runtime_prepare(int argc, char** argv) {
    if (prepared) return;
    prepared = true;
    start_argc = argc;
    start_argv = argv;
    for (const startup_step& step : startup_steps)
        step.run();
}

void runtime_prepare_headless() {
    runtime_prepare(0, nullptr);
}

void runtime_start_threads(void (*program_entry)()) {
    program_main = program_entry;
    install_exit_routes();
    // The timer thread builds frames from now on: every screen reshape must have it stand aside.
    screen_lock_enabled.store(1);
    start_or_die("program", program_thread_main);
    on_timer_thread_started.store(true);
    start_or_die("on-timer", on_timer_thread_main);
    start_or_die("timer", timer_thread_main);
}

int runtime_main(int argc, char** argv, void (*program_entry)(), const program_options& chosen) {
    options = chosen;
    // Xlib must know about threads before any connection exists (message boxes open their own).
    window_layer_init_threads();
    install_exit_routes();
    if (options.console_only) {
        // Its user watches a terminal; the X server is not even asked whether it is there.
        platform_message_boxes_on_stderr();
    } else {
        window_require_display();
        keyboard_from_display = true;
    }
    runtime_prepare(argc, argv);
    runtime_start_threads(program_entry);
    window_start_and_run(argc, argv);
    return 0; // not reached: the window's loop ends only with the process
}

int runtime_main(int argc, char** argv, void (*program_entry)()) {
    return runtime_main(argc, argv, program_entry, program_options{});
}
