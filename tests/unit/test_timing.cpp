// TIMER, delays and the frame limiter against a clock the test drives: each sleep moves the fake
// clock on by its length and is logged, as is every event check, so a wait shows as its exact
// sequence of steps. One delay also runs on the real clock.
#include "runtime/core/event_traps.h"
#include "runtime/core/runtime_clock.h"
#include "runtime/system/timing.h"
#include "test_numbers_fixture.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

namespace {

int64_t fake_now_ms = 0;
std::string wait_log;
// Moves the clock after the given sleep (1-based), to play a clock set back.
int jump_after_sleep = 0;
int64_t jump_by_ms = 0;
int sleeps_seen = 0;

int64_t fake_clock() {
    return fake_now_ms;
}
int64_t fake_clock_ns() {
    return fake_now_ms * 1000000;
}
void fake_sleep(uint32_t delay_ms) {
    fake_now_ms += delay_ms;
    wait_log += std::to_string(delay_ms);
    if (++sleeps_seen == jump_after_sleep) fake_now_ms += jump_by_ms;
}
void fake_event_check() {
    wait_log += 'C';
}

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

class TimingTest : public NumbersTest {
  protected:
    void SetUp() override {
        NumbersTest::SetUp();
        saved_clock_base = clock_base_ms;
        saved_midnight_base = midnight_base_ms;
        timing = {fake_clock, fake_clock_ns, fake_sleep, fake_event_check};
        fake_now_ms = 1000;
        wait_log.clear();
        jump_after_sleep = 0;
        sleeps_seen = 0;
        limit_last_ms = 0;
    }
    void TearDown() override {
        timing_use_runtime_clock();
        clock_base_ms = saved_clock_base;
        midnight_base_ms = saved_midnight_base;
        limit_last_ms = 0;
        NumbersTest::TearDown();
    }
    // Puts the fake clock at a time of day.
    void set_time_of_day(int64_t since_midnight_ms) {
        clock_base_ms = 0;
        midnight_base_ms = 0;
        fake_now_ms = since_midnight_ms;
    }
    int64_t saved_clock_base = 0;
    int64_t saved_midnight_base = 0;
};

} // namespace

TEST_F(TimingTest, TimerOnTheTickGrid) {
    struct row {
        int64_t time_of_day_ms;
        double seconds;
    } const rows[] = {
        {0, 0},
        {30, 0.05494505539536476},           // the first tick
        {43200000, 43200},                   // noon
        {43200100, 43200.109375},            // between ticks, in single precision
        {86399940, 86399.9453125},           // the last whole tick of the day
        {86399973, 86400},                   // the last 27 ms round up to a full day...
        {86399999, 86400},                   //
        {86400000, 0},                       // ...and midnight starts again at 0
        {86400000LL * 40 + 43200000, 43200}, // weeks of running: no 32-bit wrap
    };
    for (const row& r : rows) {
        set_time_of_day(r.time_of_day_ms);
        EXPECT_EQ(timer_seconds(0, false), r.seconds) << r.time_of_day_ms;
    }
}

TEST_F(TimingTest, TimerWithAnAccuracy) {
    struct row {
        int64_t time_of_day_ms;
        double accuracy_s;
        double seconds;
    } const rows[] = {
        {43200123, 0.001, 43200.123},
        {43200500, 1, 43200}, // ties go to the even second
        {43201500, 1, 43202},
        {43229999, 60, 43200}, // a minute grid
        {43230000, 60, 43200},
        {43230001, 60, 43260},
        {43200123, 1e-300, 43200.123}, // a grid no double can count: the plain seconds
        {43200123, 4.9e-324, 43200.123},
    };
    for (const row& r : rows) {
        set_time_of_day(r.time_of_day_ms);
        EXPECT_DOUBLE_EQ(timer_seconds(r.accuracy_s, true), r.seconds)
            << r.time_of_day_ms << " " << r.accuracy_s;
        EXPECT_EQ(take_error(), 0);
    }
}

TEST_F(TimingTest, TimerRefusesAccuraciesThatAreNoGrid) {
    set_time_of_day(43200000);
    for (const double accuracy : {0.0, -0.0, -1.0, nan_value, infinity, -infinity}) {
        EXPECT_EQ(timer_seconds(accuracy, true), 0) << accuracy;
        EXPECT_EQ(take_error(), error_illegal_function_call) << accuracy;
    }
    // While an error is pending TIMER gives 0 and leaves the error alone.
    raise_error(6);
    EXPECT_EQ(timer_seconds(0, false), 0);
    EXPECT_EQ(take_error(), 6);
}

TEST_F(TimingTest, DelaySleepsInStepsWithEventChecks) {
    struct row {
        double seconds;
        const char* steps;
    } const rows[] = {
        // Less than a millisecond still sleeps once; a part of a millisecond left is one more.
        {0, ""},         {0.0005, "1"},   {0.005, "5"},
        {0.009, "9"},    {0.0095, "9C1"}, {0.009999, "9C1"},
        {0.02, "9C9C2"}, {0.0155, "9C7"}, {0.1, "9C9C9C9C9C9C9C9C9C9C9C1"},
    };
    for (const row& r : rows) {
        wait_log.clear();
        const int64_t before = fake_now_ms;
        delay_statement(r.seconds);
        EXPECT_EQ(wait_log, r.steps) << r.seconds;
        // Never short, not even by a part of a millisecond.
        EXPECT_GE(double(fake_now_ms - before), r.seconds * 1000) << r.seconds;
        EXPECT_EQ(take_error(), 0);
    }
}

TEST_F(TimingTest, DelayRefusesBadLengths) {
    for (const double seconds :
         {-0.5, -0.0001, 2147483.648, 3000000.0, nan_value, infinity, -infinity}) {
        delay_statement(seconds);
        EXPECT_EQ(take_error(), error_illegal_function_call) << seconds;
        EXPECT_EQ(wait_log, "") << seconds;
    }
    raise_error(6);
    delay_statement(1);
    EXPECT_EQ(wait_log, "");
    EXPECT_EQ(take_error(), 6);
}

TEST_F(TimingTest, DelayCountsTimeWaitedBeforeTheClockWentBack) {
    // 30 ms; during the second sleep the clock jumps a second back. The wait goes on from the
    // time it had seen before that sleep: the step the jump fell in is lost (one step more), not
    // the whole second.
    jump_after_sleep = 2;
    jump_by_ms = -1000;
    delay_statement(0.03);
    EXPECT_EQ(wait_log, "9C9C9C9C3");
}

TEST_F(TimingTest, FrameLimiterKeepsTheCadence) {
    // Rate 60: the first pass at once, the next ones due 16.67 ms after the previous due time.
    const double period_ms = 1000.0 / 60;
    frame_limit(60);
    EXPECT_EQ(wait_log, "");
    const double first_ms = double(fake_now_ms);
    for (int pass = 1; pass <= 10; ++pass) {
        frame_limit(60);
        const double due_ms = first_ms + pass * period_ms;
        EXPECT_GE(double(fake_now_ms), due_ms) << pass;
        EXPECT_LT(double(fake_now_ms), due_ms + 2) << pass;
        EXPECT_DOUBLE_EQ(limit_last_ms, due_ms) << pass;
    }
    EXPECT_EQ(take_error(), 0);
}

TEST_F(TimingTest, FrameLimiterAfterALateCaller) {
    struct row {
        int64_t busy_ms; // how long the caller worked after the previous pass
        const char* steps;
        double last_after_ms; // limit_last_ms after the call, from the previous pass
    } const rows[] = {
        {0, "9C9C2", 20},               // period 20 ms (rate 50): waits the whole period
        {15, "5", 20},    {20, "", 20}, // due exactly now
        {40, "", 20},                   // late by 20: the cadence holds
        {52, "", 20},                   // late by 32: still held
        {53, "", 53},                   // later: a fresh start from now
        {100, "", 100},
    };
    for (const row& r : rows) {
        limit_last_ms = 0;
        frame_limit(50);
        const double previous_ms = limit_last_ms;
        fake_now_ms += r.busy_ms;
        wait_log.clear();
        frame_limit(50);
        EXPECT_EQ(wait_log, r.steps) << r.busy_ms;
        EXPECT_DOUBLE_EQ(limit_last_ms - previous_ms, r.last_after_ms) << r.busy_ms;
    }
    // A clock set back restarts the cadence at once.
    frame_limit(50);
    fake_now_ms -= 500;
    wait_log.clear();
    frame_limit(50);
    EXPECT_EQ(wait_log, "");
    EXPECT_EQ(limit_last_ms, double(fake_now_ms));
}

TEST_F(TimingTest, FrameLimiterRefusesBadRates) {
    for (const double rate : {0.0, -5.0, 0.01, nan_value, -infinity}) {
        frame_limit(rate);
        EXPECT_EQ(take_error(), error_illegal_function_call) << rate;
        EXPECT_EQ(limit_last_ms, 0) << rate;
    }
    frame_limit(1.0 / 60); // one pass a minute is still a rate
    EXPECT_EQ(take_error(), 0);
}

TEST_F(TimingTest, DelayOnTheRealClockLastsAtLeastItsLength) {
    timing_use_runtime_clock();
    // Lengths with and without a part of a millisecond, each started at several points within a
    // millisecond of the clock.
    for (const double seconds : {0.003, 0.0155, 0.0205, 0.05}) {
        for (int start = 0; start < 5; ++start) {
            std::this_thread::sleep_for(std::chrono::microseconds(230 * start));
            const auto begun = std::chrono::steady_clock::now();
            delay_statement(seconds);
            const auto waited = std::chrono::steady_clock::now() - begun;
            EXPECT_GE(waited, std::chrono::duration<double>(seconds)) << seconds << " " << start;
        }
    }
    EXPECT_EQ(take_error(), 0);
}

namespace {
int64_t handler_ran_at_ms = -1;
void key_handler() {
    handler_ran_at_ms = clock_ms();
}
const event_handler delay_test_handlers[] = {key_handler};
} // namespace

TEST_F(TimingTest, RealDelayRunsAKeyHandlerWhileItWaits) {
    // An ON KEY event is waiting when a delay starts: the delay's event checks run its handler
    // long before the delay ends, and the delay still lasts its length.
    timing_use_runtime_clock();
    program_handlers = delay_test_handlers;
    program_handler_count = 1;
    on_key_row& key = on_key_table[3];
    const on_key_row saved_key = key;
    key.handler = 1;
    key.state = trap_on;
    key.pending = 1;
    event_pending.store(1);
    handler_ran_at_ms = -1;

    const int64_t start_ms = clock_ms();
    delay_statement(0.2);
    const int64_t end_ms = clock_ms();
    EXPECT_GE(handler_ran_at_ms, start_ms);
    EXPECT_LT(handler_ran_at_ms, end_ms);
    EXPECT_GE(end_ms - start_ms, 200);
    EXPECT_EQ(take_error(), 0);

    key = saved_key;
    program_handlers = nullptr;
    program_handler_count = 0;
}
