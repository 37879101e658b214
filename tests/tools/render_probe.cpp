// Runs the runtime with its window and reports how often the renderer draws while the picture
// does not change: windowed, full screen stretched and full screen with square pixels. For each
// mode it waits until the window has settled and the blink frame is drawn, then counts the
// renders that draw while the builder makes five offers with nothing changed (the blink phase
// holds for eight). A draw is a GL render or rows put into the window without GL. Prints
// "mode=M window=WxH draws_while_unchanged=N" per mode; then, windowed with the cursor shown, how
// the blink's two changes over sixteen offers were drawn: "blink gl_renders=N row_updates=M".
// Then it ends the program as END does.
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/display/frame_ring.h"
#include "runtime/display/renderer.h"
#include "runtime/display/window_state.h"
#include "runtime/display/window_statements.h"
#include "runtime/platform/threads.h"
#include "runtime/process/startup.h"
#include "runtime/screen/image.h"
#include "runtime/screen/text_output.h"

#include <cinttypes>
#include <cstdio>

namespace {

int64_t draws() {
    return renders_drawn.load() + row_updates.load();
}

// Every new frame the renderer has dealt with, drawn or found equal to the one shown.
int64_t frames_taken() {
    return draws() + frames_unchanged.load();
}

void wait_for_next_offer() {
    const uint32_t offers = blink_counter.load();
    while (blink_counter.load() == offers)
        sleep_ms(1);
}

// The window has carried out the mode and its reshape.
bool settled(int32_t mode) {
    return full_screen_mode.load() == mode && full_screen_request.load() == -1 &&
           reshape_pending.load() == 0 && force_redraw.load() == 0;
}

// Returns once the frame of a blink-phase flip has been drawn: the next seven offers build
// nothing new.
void wait_for_blink_flip_drawn(int32_t mode) {
    for (;;) {
        while (blink_counter.load() % 8 != 0)
            wait_for_next_offer();
        const int64_t before = frames_taken();
        wait_for_next_offer(); // the build that flips the phase publishes a frame
        if (!settled(mode)) continue;
        while (frames_taken() == before)
            sleep_ms(1);
        return;
    }
}

int64_t draws_over_quiet_offers(int32_t mode) {
    wait_for_blink_flip_drawn(mode);
    const int64_t before = draws();
    const uint32_t start = blink_counter.load();
    while (blink_counter.load() - start < 5)
        sleep_ms(1);
    return draws() - before;
}

void program() {
    print_string(str_from_cstring("An unchanging screen"), 1);
    // set_full_screen forms: 1 windowed, 0 stretched, 3 square pixels.
    const struct { int32_t form, mode; } modes[] = {{1, 0}, {0, 1}, {3, 2}, {1, 0}};
    for (const auto& m : modes) {
        set_full_screen(m.form, 0);
        // A late expose may force one draw; the least of three tries is the steady state.
        int64_t least = INT64_MAX;
        for (int32_t attempt = 0; attempt < 3; attempt++) {
            const int64_t draws = draws_over_quiet_offers(m.mode);
            if (draws < least) least = draws;
        }
        printf("mode=%d window=%dx%d draws_while_unchanged=%" PRId64 "\n", m.mode,
               window_width.load(), window_height.load(), least);
        fflush(stdout);
    }
    locate_statement(0, 0, 1, 0, 0, locate_passed_cursor);
    wait_for_blink_flip_drawn(0);
    const int64_t renders_before = renders_drawn.load();
    const int64_t rows_before = row_updates.load();
    const uint32_t start = blink_counter.load();
    while (blink_counter.load() - start < 17)
        sleep_ms(1);
    sleep_ms(50); // the last flip's frame reaches the window
    printf("blink gl_renders=%" PRId64 " row_updates=%" PRId64 "\n",
           renders_drawn.load() - renders_before, row_updates.load() - rows_before);
    fflush(stdout);
    exit_requested.store(1);
    park_program_thread();
}

} // namespace

int main(int argc, char** argv) {
    return runtime_main(argc, argv, program);
}
