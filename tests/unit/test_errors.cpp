// Error recording, the dialog's texts, critical errors and the statement check.
#include "runtime/core/errors.h"
#include "runtime/core/event_traps.h"
#include "runtime/core/run_state.h"
#include "runtime/process/startup.h"
#include "runtime/platform/threads.h"
#include "test_wait.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Message boxes fall back to stderr with no display, answering 0 (go on as after Yes).
struct no_display {
    std::string saved;
    bool had = false;
    no_display() {
        if (const char* d = getenv("DISPLAY")) {
            had = true;
            saved = d;
        }
        unsetenv("DISPLAY");
    }
    ~no_display() {
        if (had) setenv("DISPLAY", saved.c_str(), 1);
    }
};

class errors : public testing::Test {
  protected:
    void SetUp() override {
        runtime_prepare_headless();
        pending_error.store(0);
        event_pending.store(0);
    }
    void TearDown() override {
        pending_error.store(0);
        event_pending.store(0);
    }
};

TEST_F(errors, first_error_of_a_statement_wins_and_non_positive_numbers_become_5) {
    EXPECT_EQ(raise_error(53), 53);
    EXPECT_EQ(event_pending.load(), 1);
    EXPECT_EQ(raise_error(62), 53);
    EXPECT_EQ(pending_error.load(), 53);

    for (int32_t n : {0, -3}) {
        pending_error.store(0);
        EXPECT_EQ(raise_error(n), 5);
        EXPECT_EQ(pending_error.load(), 5);
    }
}

// Holds threads until all have arrived, then lets them go together: the waiters spin instead of
// sleeping, so they leave within a few hundred nanoseconds of each other and really collide.
class spin_barrier {
  public:
    explicit spin_barrier(int parties) : parties_(parties) {}
    void arrive_and_wait() {
        const uint32_t generation = generation_.load();
        if (arrived_.fetch_add(1) + 1 == parties_) {
            arrived_.store(0);
            generation_.fetch_add(1);
            return;
        }
        while (generation_.load() == generation) {
        }
    }

  private:
    const int parties_;
    std::atomic<int> arrived_{0};
    std::atomic<uint32_t> generation_{0};
};

// Round after round two threads raise at the same moment. Exactly one finds no error pending and
// keeps its number; the other is told the number that was kept. A raise that looked before it
// stored would let both believe they had set it (each returns its own number) while only the
// later store stays. On a busy machine the two threads often do not run at the same time, so the
// rounds go on until enough of them really overlapped (a shared counter orders the calls'
// starts and ends), or until a generous limit.
TEST_F(errors, two_threads_raising_at_once_keep_exactly_one_of_their_numbers) {
    constexpr int wanted_overlaps = 2000;
    constexpr int max_rounds = 400000;
    const auto give_up_at = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    struct call {
        uint64_t began;
        uint64_t ended;
        int32_t returned;
    };
    call calls[2] = {};
    std::atomic<uint64_t> order{0};
    std::atomic<uint32_t> spins[2] = {};
    spin_barrier together(2);
    int rounds = 0;
    int overlaps = 0;
    int disagreements = 0;
    bool done = false;
    auto raiser = [&](int who) {
        // One core each where there are two, so the threads can run at the same time.
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        CPU_SET(who % std::max(1u, std::thread::hardware_concurrency()), &cpus);
        pthread_setaffinity_np(pthread_self(), sizeof cpus, &cpus);
        for (int round = 0; !done; ++round) {
            // Each round starts the two raises a different few nanoseconds apart, so some rounds
            // line them up however the barrier happens to release the threads.
            const int delay = who == 0 ? round % 32 : round / 32 % 32;
            for (int i = 0; i < delay; ++i)
                spins[who].fetch_add(1, std::memory_order_relaxed);
            calls[who].began = order.fetch_add(1);
            calls[who].returned = raise_error(6 + who);
            calls[who].ended = order.fetch_add(1);
            together.arrive_and_wait();
            if (who == 0) {
                const int32_t kept = pending_error.exchange(0);
                event_pending.store(0);
                if (kept != 6 && kept != 7) ADD_FAILURE() << "round " << round << " kept " << kept;
                if (calls[0].returned != kept || calls[1].returned != kept) ++disagreements;
                if (calls[0].began < calls[1].ended && calls[1].began < calls[0].ended) ++overlaps;
                ++rounds;
                done = overlaps >= wanted_overlaps || rounds >= max_rounds ||
                       std::chrono::steady_clock::now() > give_up_at;
            }
            together.arrive_and_wait(); // pending_error is 0 again
        }
    };
    std::thread a(raiser, 0);
    std::thread b(raiser, 1);
    a.join();
    b.join();
    EXPECT_EQ(disagreements, 0) << "rounds where a thread was told another number than was kept";
    std::printf("%d of %d rounds overlapped\n", overlaps, rounds);
}

TEST(error_texts, dialog_text_and_title) {
    struct row {
        int32_t number;
        uint32_t line;
        const char* text;
        const char* title;
        bool critical;
    };
    const row rows[] = {
        {5, 4, "Line:4\nIllegal function call\nContinue?", "Unhandled Error #5", false},
        {299, 13, "Line:13\nUnprintable error\nContinue?", "Unhandled Error #299", false},
        {300, 7, "Line:7\nMemory region out of range", "Critical Error #300", true},
        {313, 1, "Line:1\nSource and destination memory have been freed", "Critical Error #313",
         true},
        {314, 2, "Line:2\nUnprintable error\nContinue?", "Unhandled Error #314", false},
        {258, 8, "Line:8\nInvalid handle\nContinue?", "Unhandled Error #258", false},
    };
    for (const row& r : rows) {
        char text[256];
        char title[64];
        EXPECT_EQ(error_dialog_text(r.number, r.line, text, sizeof text, title, sizeof title),
                  r.critical);
        EXPECT_STREQ(text, r.text);
        EXPECT_STREQ(title, r.title);
    }
}

TEST(error_texts, critical_numbers) {
    struct row {
        int32_t number;
        const char* text;
        const char* title;
    };
    const row rows[] = {
        {11, "Division by zero", "Critical Error"},
        {256, "Out of stack space", "Critical Error"},
        {257, "Out of memory", "Critical Error #1"},
        {261, "Sub/Function does not exist in dynamic library", "Critical Error"},
        {502, "Out of memory", "Critical Error #2"},
        {515, "Out of memory", "Critical Error #15"},
        {518, "Out of memory", "Critical Error #18"},
    };
    for (const row& r : rows) {
        const char* text = nullptr;
        char title[64];
        ASSERT_TRUE(critical_error_text(r.number, &text, title, sizeof title)) << r.number;
        EXPECT_STREQ(text, r.text);
        EXPECT_STREQ(title, r.title);
    }
    const char* text = nullptr;
    char title[64];
    for (int32_t n : {5, 258, 300, 501, 519})
        EXPECT_FALSE(critical_error_text(n, &text, title, sizeof title)) << n;
}

TEST_F(errors, critical_error_shows_its_box_and_ends_the_process_with_code_1) {
    EXPECT_EXIT(
        {
            no_display none;
            raise_error(508);
        },
        testing::ExitedWithCode(1), "Critical Error #8\nOut of memory");
    EXPECT_EXIT(
        {
            no_display none;
            critical_error(11);
        },
        testing::ExitedWithCode(1), "Critical Error\nDivision by zero");
}

TEST_F(errors, critical_band_error_ends_the_process_at_the_statement_check) {
    EXPECT_EXIT(
        {
            no_display none;
            raise_error(300);
            statement_event_check(3);
        },
        testing::ExitedWithCode(1), "Critical Error #300\nLine:3\nMemory region out of range");
}

TEST_F(errors, statement_check_clears_the_error_when_the_box_cannot_be_shown) {
    no_display none;
    raise_error(5);
    retry_statement.store(1);
    statement_event_check(4);
    EXPECT_EQ(pending_error.load(), 0);
    EXPECT_EQ(event_pending.load(), 0);
    EXPECT_EQ(retry_statement.load(), 0);
    EXPECT_EQ(error_line, 4u);
}

TEST_F(errors, hold_keeps_the_statement_check_waiting_until_released) {
    hold_program.store(1);
    event_pending.store(1);
    std::atomic<bool> returned{false};
    std::thread program([&] {
        statement_event_check(2);
        returned.store(true);
    });
    sleep_ms(50);
    EXPECT_FALSE(returned.load());
    hold_program.store(0);
    program.join();
    EXPECT_TRUE(returned.load());
}

int handler_calls[3] = {};
void handler_one() {
    ++handler_calls[0];
}
void handler_two() {
    ++handler_calls[1];
}
void handler_three() {
    ++handler_calls[2];
}
const event_handler test_handlers[] = {handler_one, handler_two, handler_three};

TEST_F(errors, dispatch_drains_key_traps_and_runs_due_timers_once) {
    std::fill(std::begin(handler_calls), std::end(handler_calls), 0);
    sleep_wake.store(0);
    program_handlers = test_handlers;
    program_handler_count = 3;
    on_key_row& key = on_key_table[3];
    on_key_row& stopped = on_key_table[4];
    const on_key_row saved_key = key;
    const on_key_row saved_stopped = stopped;
    key.handler = 1;
    key.state = trap_on;
    key.pending = 2;
    stopped.handler = 2;
    stopped.state = trap_stopped;
    stopped.pending = 1;

    on_timer_table_reserve(2);
    on_timer_row& timer = on_timer_table.load()[1];
    timer.in_use = 1;
    timer.handler = 3;
    timer.state = trap_on;
    timer.interval = 1.0;
    timer.last = 0;
    on_timer_scan(10.0); // arms the row
    EXPECT_EQ(timer.pending, 0);
    on_timer_scan(10.5);
    EXPECT_EQ(timer.pending, 0);
    on_timer_scan(11.25);
    EXPECT_EQ(timer.pending, 1);
    EXPECT_DOUBLE_EQ(timer.last, 11.0);
    EXPECT_EQ(event_pending.load(), 1);

    dispatch_events();
    EXPECT_EQ(handler_calls[0], 2);
    EXPECT_EQ(handler_calls[1], 0); // stopped traps keep their events
    EXPECT_EQ(stopped.pending, 1);
    EXPECT_EQ(handler_calls[2], 1);
    EXPECT_EQ(timer.pending, 0);
    EXPECT_EQ(sleep_wake.load(), 1u);

    // A late scan drops the missed periods instead of catching up.
    on_timer_scan(15.5);
    EXPECT_DOUBLE_EQ(timer.last, 15.5);

    key = saved_key; // the start-up rows, with their key codes
    stopped = saved_stopped;
    timer = {};
    program_handlers = nullptr;
    program_handler_count = 0;
}

// The on-timer thread rests while nothing is armed. Here a rest lasts an hour, so only the wakes
// can bring the thread back: arming a row must make it fire, and a stop must park it, each long
// before the rest would have ended.
TEST_F(errors, on_timer_thread_wakes_for_an_armed_row_and_parks_on_stop) {
    on_timer_table_reserve(2);
    on_timer_row& timer = on_timer_table.load()[1];
    timer.in_use = 1;
    timer.handler = 3;
    timer.state = trap_off;
    timer.interval = 0.01;
    timer.last = 0;
    const int64_t saved_rest_ms = on_timer_rest_ms.exchange(3600 * 1000);
    const auto asleep_after = [](uint32_t rests) {
        return wait_until([rests] { return on_timer_rests.load() > rests; });
    };
    uint32_t rests = on_timer_rests.load();
    on_timer_thread_started.store(true);
    std::thread thread(on_timer_thread_main);
    EXPECT_TRUE(asleep_after(rests)) << "the thread never rested with nothing armed";

    rests = on_timer_rests.load();
    trap_store(timer.state, trap_on);
    on_timer_wake();
    const bool fired = wait_until([&] { return trap_load(timer.pending) != 0; });
    EXPECT_TRUE(fired) << "arming a row did not wake the resting thread";
    trap_store(timer.state, trap_off);
    if (fired) {
        EXPECT_TRUE(asleep_after(rests)) << "the thread did not rest again once the row was off";
    }
    stop_program.store(1);
    on_timer_wake();
    const bool parked =
        wait_until([] { return (parked_threads.load() & parked_on_timer_thread) != 0; });
    EXPECT_TRUE(parked) << "a stop did not wake the resting thread";
    if (parked)
        thread.join();
    else
        thread.detach(); // asleep for the rest of the hour; the process ends first

    on_timer_rest_ms.store(saved_rest_ms);
    stop_program.store(0);
    parked_threads.store(0);
    on_timer_thread_started.store(false);
    event_pending.store(0);
    timer = {};
}

} // namespace
