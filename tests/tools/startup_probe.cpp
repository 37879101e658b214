// Starts the runtime without a window and reports what start-up set up: the working directory,
// COMMAND$, whether the blending tables were made, and the tick rate seen by the program thread;
// then ends the program the way END does, so the exit sequence ends the process.
// PROBE_MODE=close presses the close button while the program waits; PROBE_MODE=frame_wake
// reports whether a print to the shown page has its frame built before the next regular offer;
// PROBE_MODE=key_wait reports what the timer thread does while the program waits for a key.
#include "runtime/core/emulated_access.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/timer_rest.h"
#include "runtime/core/run_state.h"
#include "runtime/core/runtime_clock.h"
#include "runtime/display/frame_ring.h"
#include "runtime/process/startup.h"
#include "runtime/process/timer_thread.h"
#include "runtime/input/bios_keyboard.h"
#include "runtime/platform/threads.h"
#include "runtime/screen/blend.h"
#include "runtime/screen/fill.h"
#include "runtime/screen/image.h"
#include "runtime/screen/text_output.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Read the way PEEK and the x86 interpreter read it.
uint32_t read_ticks() {
    return uint32_t(emu_read8(bios_tick_count)) | uint32_t(emu_read8(bios_tick_count + 1)) << 8 |
           uint32_t(emu_read8(bios_tick_count + 2)) << 16;
}

// Waits the way INPUT waits for a key: parks as soon as the exit sequence asks it to.
void waiting_program() {
    printf("waiting\n");
    fflush(stdout);
    for (;;) {
        if (stop_program.load() != 0) park_program_thread();
        sleep_ms(10);
    }
}

void probe_program() {
    // Measure across whole tick changes so the result does not depend on where in a tick we start.
    const uint32_t start = read_ticks();
    uint32_t first = start;
    while ((first = read_ticks()) == start)
        sleep_ms(1);
    const int64_t t0 = clock_ms();
    uint32_t last = first;
    while (clock_ms() - t0 < 3000) {
        sleep_ms(1);
        last = read_ticks();
    }
    printf("ticks_per_3s=%u\n", last - first);
    fflush(stdout);
    exit_requested.store(1);
    park_program_thread();
}

// Blending tables: none after start-up or an opaque fill; the first blend asks for them, and the
// bytes it gives are the same before and after they are there.
void report_blend_tables() {
    printf("blend_tables_after_start=%d\n", blend_tables_asked() ? 1 : 0);
    const int32_t handle = create_image(2, 1, 32, 1);
    img_rec* image = handle < 0 ? img_at(-handle) : nullptr;
    if (!image) {
        printf("blend_image=none\n");
        return;
    }
    image_fill_rect(image, 0, 0, 1, 0, 0xFF2080F0u);
    printf("blend_tables_after_opaque_fill=%d\n", blend_tables_asked() ? 1 : 0);
    const uint32_t half_transparent = 0x64C84010u;
    image_fill_rect(image, 0, 0, 0, 0, half_transparent);
    printf("blend_tables_after_blend=%d\n", blend_tables_asked() ? 1 : 0);
    const bool ready = blend_tables_wait();
    image_fill_rect(image, 1, 0, 1, 0, half_transparent);
    printf("blend_tables_ready=%d\n", ready ? 1 : 0);
    // Alpha 0x64 of 0xC84010 over opaque 0x2080F0, channel by channel through the formulas.
    const uint32_t want = uint32_t(blend_alpha(0x64, 0xFF)) << 24 |
                          uint32_t(blend_component(0x64, 0xC8, 0x20)) << 16 |
                          uint32_t(blend_component(0x64, 0x40, 0x80)) << 8 |
                          uint32_t(blend_component(0x64, 0x10, 0xF0));
    printf("blend_before_tables=%08x blend_with_tables=%08x formula=%08x\n",
           pixel_load32(image->data, 0), pixel_load32(image->data, 1), want);
    fflush(stdout);
}

uint32_t wait_for_next_offer() {
    const uint32_t offers = blink_counter.load();
    while (blink_counter.load() == offers)
        sleep_ms(1);
    return blink_counter.load();
}

// A print just after a regular offer falls in a cycle that ends without one: its frame is built
// early. Tried a few times, as a busy machine may delay the print into the next cycle.
void frame_wake_program() {
    rt_str* x = str_from_cstring("x");
    // Nothing printed: offers come and go without an early build.
    wait_for_next_offer();
    const uint32_t idle_before = early_frame_builds.load();
    for (int32_t i = 0; i < 8; i++)
        wait_for_next_offer();
    printf("early_builds_while_idle=%u\n", early_frame_builds.load() - idle_before);
    bool early = false;
    for (int32_t attempt = 0; attempt < 40 && !early; attempt++) {
        const uint32_t offers = wait_for_next_offer();
        const uint32_t before = early_frame_builds.load();
        const uint64_t serial_before = last_built_serial.load();
        print_string(x, 0);
        while (early_frame_builds.load() == before && blink_counter.load() == offers)
            sleep_ms(1);
        early = early_frame_builds.load() != before && blink_counter.load() == offers &&
                last_built_serial.load() > serial_before;
    }
    printf("early_frame=%s\n", early ? "yes" : "no");
    fflush(stdout);
    exit_requested.store(1);
    park_program_thread();
}

// Waits for a key the way INPUT does on a text page for 1.5 s, then reports how the timer thread
// spent that time: rests begun, blink offers counted (the cadence must not change), frames built,
// and how far the tick count read right after the wait is from the clock.
void key_wait_program() {
    const uint32_t rests_before = idle_rests.load();
    const uint32_t offers_before = blink_counter.load();
    const uint64_t builds_before = last_built_serial.load();
    const int64_t t0 = clock_ms();
    while (clock_ms() - t0 < 1500)
        key_queue_wait(100);
    const uint32_t rests = idle_rests.load() - rests_before;
    const uint32_t offers = blink_counter.load() - offers_before;
    const uint64_t builds = last_built_serial.load() - builds_before;
    const int64_t lag = int64_t(ticks_for_time_of_day(time_of_day_ms())) - int64_t(read_ticks());
    printf("rests=%u offers_per_1500ms=%u builds_per_1500ms=%u tick_lag=%d\n", rests, offers,
           unsigned(builds), int(lag));
    fflush(stdout);
    exit_requested.store(1);
    timer_nudge();
    park_program_thread();
}

} // namespace

int main(int argc, char** argv) {
    runtime_prepare(argc, argv);
    char cwd[4096];
    printf("cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
    printf("command=[%.*s]\n", int(command_line->len), reinterpret_cast<char*>(command_line->data));
    fflush(stdout);
    const char* mode = getenv("PROBE_MODE");
    if (mode && strcmp(mode, "frame_wake") == 0) {
        runtime_start_threads(frame_wake_program);
    } else if (mode && strcmp(mode, "key_wait") == 0) {
        runtime_start_threads(key_wait_program);
    } else if (mode && strcmp(mode, "close") == 0) {
        // The window's close button, pressed while the program waits.
        runtime_start_threads(waiting_program);
        sleep_ms(300);
        close_hook();
    } else {
        report_blend_tables();
        runtime_start_threads(probe_program);
    }
    for (;;)
        sleep_ms(100);
}
