// The timer thread's cycle. One cycle is a 15 ms and a 1 ms sleep with the retrace flags raised
// between them, so a cycle takes a little over 16 ms; every second cycle offers a frame and
// advances the blink counter, and the other cycles look at the lock keys. In those other cycles
// the 15 ms rest ends early when the program changes the shown page: one frame is built at once
// (a typed character shows without waiting for the next offer), the rest of the cycle is slept as
// before, so there is still at most one build per cycle and the offers and the blink keep their
// cadence. The exit sequence runs here, so the process always ends from this thread once the
// program thread has parked, or once a thread that never parks has had a few seconds to do so.
//
// While the program thread waits for a key the cycle stops: nobody can read the retrace then, and
// the screen changes only by the blink or by writes that raise the shown-page word. The thread
// builds once (catching up on anything written before the wait), then sleeps until the blink
// counter's next visible change, which it reaches by the offers it would have made, so the blink
// keeps its cadence. A nudge (the wait ending for a key, an exit or close request, a shown-page
// write) ends the sleep early.
#include "runtime/process/timer_thread.h"
#include "runtime/core/errors.h"
#include "runtime/core/event_traps.h"
#include "runtime/core/run_state.h"
#include "runtime/core/runtime_clock.h"
#include "runtime/core/shell_wait.h"
#include "runtime/core/timer_rest.h"
#include "runtime/process/startup.h"
#include "runtime/display/frame_ring.h"
#include "runtime/files/file_table.h"
#include "runtime/input/bios_keyboard.h"
#include "runtime/platform/process.h"
#include "runtime/platform/threads.h"
#include "runtime/platform/x11_keys.h"
#include "runtime/screen/page_change.h"

#include <chrono>
#include <cstdio>
#include <thread>

std::atomic<uint32_t> early_frame_builds{0};

std::atomic<uint32_t> idle_rests{0};

namespace {

constexpr int64_t exit_deadline_ms = 3000;
thread_local bool is_timer_thread = false;

} // namespace

void exit_sequence() {
    stop_program.store(1);
    event_pending.store(1);
    on_timer_wake();
    key_queue_nudge();
    const uint32_t all_parked = parked_program_thread | parked_on_timer_thread;
    const int64_t give_up_ms = clock_ms() + exit_deadline_ms;
    bool all_stopped = true;
    while (parked_threads.load() != all_parked) {
        if (clock_ms() >= give_up_ms) {
            fprintf(stderr, "A runtime thread did not stop within %d ms; ending anyway.\n",
                    int(exit_deadline_ms));
            all_stopped = false;
            break;
        }
        sleep_ms(16);
    }
    // Closing writes out every file's buffered output and releases descriptors and locks. A
    // thread that never stopped may be inside a file operation: then the files are left alone and
    // end_process's before-end hook writes their output out once that operation is done.
    if (all_stopped) close_all_files();
    end_process(program_exit_code.load());
}

namespace {

// One frame offer: the build sees every change made so far, so none is left to wake the next
// cycle; the blink counter moves on with it.
void offer_frame_now() {
    shown_page_change_take();
    if (auto_display.load() != 0) build_frame();
    blink_counter.fetch_add(1);
}

// The first 15 ms of a cycle. A change to the shown page builds its frame at once, once per
// cycle: in a cycle without an offer as an extra build, in a cycle that ends with an offer by
// making that offer early (true), so no cycle ever builds twice and the offers keep their count.
bool cycle_rest(bool offer_follows) {
    constexpr auto rest = std::chrono::milliseconds(15);
    const auto until = std::chrono::steady_clock::now() + rest;
    if (!shown_page_change_wait(until)) return false;
    if (offer_follows) {
        offer_frame_now();
        early_frame_builds.fetch_add(1);
    } else if (auto_display.load() != 0) {
        build_frame();
        early_frame_builds.fetch_add(1);
    }
    std::this_thread::sleep_until(until);
    return offer_follows;
}

bool exit_due() {
    return exit_requested.load() != 0 ||
           (close_requested.load() != 0 && close_intercepted.load() == 0);
}

// The blink shows bit 3 of the counter, so it changes every 8 offers of two cycles each.
constexpr uint32_t offers_per_blink = 8;
constexpr auto offer_period = std::chrono::microseconds(33000);

// The rest while the program thread waits for a key; returns when it stopped waiting or an exit
// is due.
void idle_rest() {
    idle_rests.fetch_add(1);
    timer_nudge_take();
    shown_page_change_take();
    if (auto_display.load() != 0) build_frame();
    retrace_active.store(0);
    const uint32_t counter = blink_counter.load();
    uint32_t offers_left = offers_per_blink - counter % offers_per_blink;
    auto blink_at = std::chrono::steady_clock::now() + offer_period * offers_left;
    while (program_waiting.load(std::memory_order_acquire) != 0 && !exit_due()) {
        if (timer_rest_until(blink_at)) {
            // A write to the shown page while the program waits (its own echo, say), or a
            // full-screen switch that has the page rebuilt.
            const bool changed = shown_page_change_take() || force_rebuild.load() != 0;
            if (changed && auto_display.load() != 0) build_frame();
            continue;
        }
        shown_page_change_take();
        blink_counter.fetch_add(offers_left);
        if (auto_display.load() != 0) build_frame();
        lock_keys_step();
        offers_left = offers_per_blink;
        blink_at += offer_period * offers_left;
    }
}

} // namespace

void connection_lost_exit() {
    program_exit_code.store(1);
    exit_requested.store(1);
    if (is_timer_thread) exit_sequence();
    if (on_program_thread()) park_program_thread();
    // Any other thread stays here; the timer thread ends the process.
    for (;;)
        sleep_ms(1000);
}

void timer_thread_main() {
    is_timer_thread = true;
    bool toggle = false;
    for (;;) {
        if (close_requested.load() != 0 && close_intercepted.load() == 0) exit_sequence();
        // While a shell command runs, one more frame and then the display rests; an exit asked
        // for meanwhile is still carried out.
        const shell_display_look shell = shell_display_check();
        if (shell.action == shell_display::rest) {
            if (exit_requested.load() != 0) exit_sequence();
            sleep_ms(64);
            continue;
        }
        if (shell.action == shell_display::live && program_waiting.load() != 0 && !exit_due()) {
            idle_rest();
            continue;
        }
        bool offer_frame = shell.action == shell_display::last_frame;
        bool offered_early = false;
        if (!offer_frame) {
            offered_early = cycle_rest(!toggle);
            retrace_pulse.store(1);
            retrace_active.store(1);
            sleep_ms(1);
            if (exit_requested.load() != 0) exit_sequence();
            toggle = !toggle;
            offer_frame = toggle && !offered_early;
        }
        if (offer_frame) offer_frame_now();
        if (shell.action == shell_display::last_frame) shell_display_rested(shell.wait);
        retrace_active.store(0);
        if (shell.action != shell_display::live || toggle) continue;
        // Lock-key upkeep runs here on the cycles without a frame.
        lock_keys_step();
    }
}
