// The frame ring and build_frame's hand-overs: slot choice beside a renderer that holds slots,
// the screen lock, the hidden window, the display statements, a builder thread running beside a
// program thread that reshapes and writes the screen, the main loop's wake on a published frame
// and the word that wakes the builder when the shown page changes.
#include <chrono>
#include <thread>

#include "runtime/core/rt_string.h"
#include "runtime/platform/threads.h"
#include "runtime/screen/clear.h"
#include "runtime/screen/page_change.h"
#include "runtime/screen/text_output.h"
#include "test_frame_fixture.h"
#include "test_invariant.h"
// After gtest: Xlib defines None.
#include "runtime/platform/x11_window.h"
#include "runtime/display/hgc_queue.h"

namespace {

void touch_screen(uint8_t character) {
    cell_store(display_image()->data, 0, make_cell(character, 7));
}

uint64_t checksum(int32_t slot) {
    const display_frame& f = frame_ring[slot];
    uint64_t sum = 0;
    for (size_t i = 0; i < size_t(f.width) * size_t(f.height); i++)
        sum = sum * 31 + f.pixels[i];
    return sum;
}

// Stands in for the timer thread: builds while automatic display is on until told to stop.
struct timer_stand_in {
    std::atomic<bool> stop{false};
    std::thread thread;
    timer_stand_in()
        : thread([this] {
              while (!stop.load()) {
                  if (auto_display.load() != 0) build_frame();
                  sleep_ms(1);
              }
          }) {}
    ~timer_stand_in() {
        stop.store(true);
        thread.join();
    }
};

} // namespace

TEST_F(FrameTest, SlotChoiceKeepsTheShownSlotAndTheNewestReadyFrame) {
    int32_t first = build_and_take();
    EXPECT_EQ(first, 2) << "the free slot with the highest index";
    ASSERT_TRUE(frame_slot_move(first, frame_ready, frame_shown)); // the renderer takes it
    const uint64_t shown_sum = checksum(first);

    touch_screen('a');
    EXPECT_EQ(build_and_take(), 1);
    touch_screen('b');
    EXPECT_EQ(build_and_take(), 0) << "a free slot is preferred to the newest ready one";
    // One shown, two ready: the older ready frame (serial 2 in slot 1) is dropped.
    touch_screen('c');
    EXPECT_EQ(build_and_take(), 1);
    EXPECT_EQ(frame_ring[1].serial.load(), 4u);
    EXPECT_EQ(frame_ring[first].state.load(), frame_shown);
    EXPECT_EQ(checksum(first), shown_sum) << "the shown slot was not written";
    EXPECT_EQ(newest_frame_slot(false), 1);
    EXPECT_EQ(newest_frame_slot(true), 1);

    // The renderer moves on to the newest frame and frees the others.
    ASSERT_TRUE(frame_slot_move(1, frame_ready, frame_shown));
    ASSERT_TRUE(frame_slot_move(first, frame_shown, frame_free));
    ASSERT_TRUE(frame_slot_move(0, frame_ready, frame_free));
    EXPECT_FALSE(frame_slot_move(0, frame_ready, frame_free));
    // An incremental build starts from the shown frame: cell 0 shows 'c' from it.
    cell_store(display_image()->data, 1, make_cell('d', 7));
    const int32_t slot = build_and_take();
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(frame_ring[slot].width, 640);
    bool glyph_kept = false;
    for (int32_t y = 0; y < 16; y++)
        for (int32_t x = 0; x < 8; x++)
            glyph_kept = glyph_kept || frame_pixel(slot, x, y) != frame_pixel(slot, 639, 399);
    EXPECT_TRUE(glyph_kept);
}

// A slot leaves a state only along the ring's moves; any other move, or a slot outside the ring,
// would hand pixels to a second owner.
TEST_F(FrameTest, MovesOutsideTheRingsStatesAreBrokenInvariants) {
    SKIP_UNLESS_INVARIANTS_CHECKED();
    EXPECT_INVARIANT_BROKEN(frame_slot_move(0, frame_shown, frame_ready), "move_allowed");
    EXPECT_INVARIANT_BROKEN(frame_slot_move(frame_slot_count, frame_free, frame_writing),
                            "slot < frame_slot_count");
}

TEST_F(FrameTest, ScreenLockIsGrantedAndNothingIsBuiltWhileHeld) {
    screen_lock_state.store(1);
    frame_built.store(0);
    build_frame();
    EXPECT_EQ(screen_lock_state.load(), 2);
    EXPECT_EQ(last_built_serial.load(), 0u);
    EXPECT_EQ(frame_serial_next.load(), 1u);
    EXPECT_EQ(frame_built.load(), 1);
    build_frame();
    EXPECT_EQ(frame_serial_next.load(), 1u);
    screen_lock_state.store(0);
    EXPECT_GE(build_and_take(), 0);
}

TEST_F(FrameTest, HiddenWindowBuildsNothing) {
    screen_hidden.store(1);
    frame_built.store(0);
    build_frame();
    EXPECT_EQ(frame_built.load(), 1);
    EXPECT_EQ(frame_serial_next.load(), 1u);
    display_now(); // returns at once, automatic display stays on
    EXPECT_EQ(auto_display.load(), 1u);
    screen_hidden.store(0);
}

TEST_F(FrameTest, DisplayStatementsHandBuildingBetweenThreads) {
    {
        timer_stand_in timer;
        display_now(); // returns once the stand-in's next build switched automatic display off
        EXPECT_EQ(auto_display.load(), 0u);
        const uint64_t before = last_built_serial.load();
        sleep_ms(20);
        EXPECT_EQ(last_built_serial.load(), before) << "the stand-in no longer builds";
        touch_screen('z');
        display_now(); // builds here
        EXPECT_EQ(last_built_serial.load(), before + 1);
        EXPECT_GE(ready_slot_with_serial(before + 1), 0);
        wait_for_frame(); // builds here too
        EXPECT_EQ(last_built_serial.load(), before + 2);
        auto_display_on();
        wait_for_frame(); // waits for the stand-in
        EXPECT_EQ(frame_built.load(), 1);
    }
    auto_display.store(uint32_t(-1));
    build_frame();
    EXPECT_EQ(auto_display.load(), 0u);
}

// The program thread prints and reshapes the screen through the screen lock while a builder
// thread builds; run under TSan this shows the builder's reads share the page without a race.
TEST_F(FrameTest, BuilderThreadBesideScreenChanges) {
    screen_lock_enabled.store(1);
    {
        timer_stand_in timer;
        for (int32_t round = 0; round < 30; round++) {
            for (int32_t i = 0; i < 20; i++) {
                cell_store(write_image()->data, size_t(i), make_cell(uint8_t('A' + round), 0x1F));
                palette_store(write_image()->palette, 3, 0xFF000000u | uint32_t(round));
                shared_store(write_image()->cursor_x, 1 + i);
            }
            if (round % 10 == 9) {
                screen_statement(round % 20 == 9 ? 13 : 0, 0, 0, 0, 0, pass_mode);
                ASSERT_EQ(take_error(), 0);
            }
            blink_counter.fetch_add(1);
            sleep_ms(2);
        }
        screen_statement(0, 0, 0, 0, 0, pass_mode);
        // A build that stood aside for the change may still be ending: wait for a second one.
        wait_for_frame();
        wait_for_frame();
    }
    screen_lock_enabled.store(0);
    EXPECT_GT(last_built_serial.load(), 0u);
    const int32_t newest = newest_frame_slot(true);
    ASSERT_GE(newest, 0);
    EXPECT_EQ(frame_ring[newest].width, 640);
}

TEST_F(FrameTest, APublishedFrameEndsTheMainLoopWaitAndADroppedOneDoesNot) {
    // Hardware commands that earlier tests queued and no renderer drew would wake it too.
    hgc_last_processed.store(hgc_last.load());
    while (window_wait_for_events(0)) {
        // Frames published by earlier tests left their wake behind.
    }
    ASSERT_GE(build_and_take(), 0);
    EXPECT_TRUE(window_wait_for_events(0)) << "the published frame wakes the main loop";
    EXPECT_EQ(build_and_take(), -1);
    EXPECT_FALSE(window_wait_for_events(0)) << "a build that publishes nothing wakes nobody";
    touch_screen('w');
    std::thread builder([] { build_frame(); });
    EXPECT_TRUE(window_wait_for_events(1000)) << "a frame published on another thread";
    builder.join();
}

TEST_F(FrameTest, WritesToTheShownPageRaiseTheChangeWordAndOthersDoNot) {
    rt_str* text = str_from_cstring("z");
    const int32_t shown = display_page_handle();
    const int32_t hidden = create_image(80, 25, 0, 1);
    ASSERT_LT(hidden, 0);
    struct write_case {
        const char* what;
        int32_t page;
        void (*write)(rt_str*);
        bool raises;
    };
    const write_case cases[] = {
        {"print to the shown page", shown, [](rt_str* s) { print_string(s, 0); }, true},
        {"print to another page", hidden, [](rt_str* s) { print_string(s, 0); }, false},
        {"character put on the shown page", shown, [](rt_str*) { put_char('q'); }, true},
        {"CLS of the shown page", shown, [](rt_str*) { cls_statement(0, 0, 0); }, true},
        {"CLS of another page", hidden, [](rt_str*) { cls_statement(0, 0, 0); }, false},
        {"cursor moved on the shown page", shown,
         [](rt_str*) { locate_statement(3, 4, 0, 0, 0, 3); }, true},
    };
    for (const write_case& c : cases) {
        SCOPED_TRACE(c.what);
        set_write_page(c.page);
        shown_page_change_take();
        c.write(text);
        EXPECT_EQ(shown_page_change_take(), c.raises);
    }
    set_write_page(shown);
    shown_page_changed();
    EXPECT_TRUE(shown_page_change_wait(std::chrono::steady_clock::now() + std::chrono::seconds(5)))
        << "a raised word ends the wait";
    EXPECT_FALSE(shown_page_change_take()) << "and is lowered by it";
    free_image(hidden, 1);
}
