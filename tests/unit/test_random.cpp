// RND and RANDOMIZE: the sequence from program start, RND(0), negative arguments, the seeded and
// USING forms, and the prompt form answered with real key presses through line input.
#include "runtime/core/run_state.h"
#include "runtime/input/key_callbacks.h"
#include "runtime/input/key_events.h"
#include "runtime/numbers/random.h"
#include "test_text_fixture.h"
#include "test_wait.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace {

class Random : public TextScreen {
  protected:
    void SetUp() override {
        TextScreen::SetUp();
        rnd_state = rnd_start_state;
    }
};

TEST_F(Random, SequenceFromProgramStart) {
    EXPECT_FLOAT_EQ(rnd_function(0, 1), 0.01953125f); // 327680 / 2^24, state unchanged
    EXPECT_EQ(rnd_state, 0x50000u);
    const float first = rnd_function(0, 0);
    EXPECT_EQ(rnd_state, 0xB49EC3u);
    EXPECT_NEAR(first, 0.7055475f, 5e-8);
    EXPECT_EQ(rnd_function(0, 1), first); // RND(0) repeats the last number
    EXPECT_NEAR(rnd_function(1, 1), 0.5334240f, 5e-8);
    EXPECT_NEAR(rnd_function(7.5f, 1), 0.5795186f, 5e-8); // any positive argument steps
}

TEST_F(Random, NegativeArgumentReseeds) {
    for (int i = 0; i < 3; i++) {
        rnd_function(0, 0);
        EXPECT_NEAR(rnd_function(-1, 1), 0.2240070f, 5e-8);
        EXPECT_EQ(rnd_state, 0x395886u);
    }
    // A NaN steps like a positive argument.
    rnd_state = rnd_start_state;
    rnd_function(std::nanf(""), 1);
    EXPECT_EQ(rnd_state, 0xB49EC3u);
}

TEST_F(Random, RandomizeWithASeed) {
    randomize_statement(1, randomize_seed);
    EXPECT_EQ(rnd_state, 0x3FF000u);
    EXPECT_NEAR(rnd_function(0, 0), 0.7648737f, 5e-8);
    // The low byte of the current state stays.
    rnd_state = 0x1234AB;
    randomize_statement(1, randomize_seed);
    EXPECT_EQ(rnd_state, 0x3FF0ABu);
}

TEST_F(Random, RandomizeUsingRestartsTheSequence) {
    float first[4], second[4];
    rnd_function(0, 0);
    randomize_statement(42, randomize_using);
    for (float& v : first)
        v = rnd_function(0, 0);
    randomize_statement(42, randomize_using);
    for (float& v : second)
        v = rnd_function(0, 0);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(first[i], second[i]) << i;
}

TEST_F(Random, PendingErrorLeavesTheState) {
    raise_error(5);
    EXPECT_EQ(rnd_function(0, 0), 0.0f);
    randomize_statement(1, randomize_seed);
    EXPECT_EQ(rnd_state, rnd_start_state);
    EXPECT_EQ(take_error(), 5);
}

bool key_buffer_empty() {
    return emu_load8(0x41A) == emu_load8(0x41C);
}

TEST_F(Random, RandomizeWithoutSeedAsksThroughLineInput) {
    keyboard_reset_state();
    stop_program.store(0);
    rnd_state = 0x1234AB;
    std::atomic<bool> done{false};
    std::thread program([&] {
        randomize_statement(0, 0);
        done.store(true);
    });
    for (char c : std::string("-2\r")) {
        EXPECT_TRUE(wait_until(key_buffer_empty)) << "the editor did not take a key";
        key_down_event(uint8_t(c));
        key_up_event(uint8_t(c));
    }
    if (!wait_until([&] { return done.load(); })) {
        ADD_FAILURE() << "RANDOMIZE did not return";
        stop_program.store(1);
    }
    program.join();
    stop_program.store(0);
    keyboard_reset_state(); // the BIOS buffer's pointers back where start-up puts them
    EXPECT_EQ(row_text(1), "Random-number seed (-32768 to 32767)? -2");
    EXPECT_EQ(rnd_state, 0xFFFEABu); // -2 AND 0xFFFF above the kept low byte
    EXPECT_EQ(cursor_row(), 2);
}

} // namespace
