// The hardware command queue without a renderer: commands are linked in order and stamped with
// the frame they belong to, and collect_hgc discards only what the renderer has passed, turning
// a free request into a free once the frame that still drew the image is behind.
#include "runtime/process/startup.h"
#include "runtime/display/frame_ring.h"
#include "runtime/display/handle_list.h"
#include "runtime/display/hgc_queue.h"

#include <gtest/gtest.h>

namespace {

class HgcQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        runtime_prepare_headless();
        saved_serial_next = frame_serial_next.load();
        hgc_first.store(0);
        hgc_last.store(0);
        hgc_last_processed.store(0);
        hgc_first_kept.store(0);
    }
    void TearDown() override {
        hgc_first.store(0);
        hgc_last.store(0);
        hgc_last_processed.store(0);
        hgc_first_kept.store(0);
        frame_serial_next.store(saved_serial_next);
    }
    uint64_t saved_serial_next = 0;
    static int32_t queue_at(uint64_t serial, int64_t kind, int32_t source = 0) {
        frame_serial_next.store(serial);
        hgc_fields f{};
        f.kind = kind;
        f.source = source;
        return queue_hgc(f);
    }
    // What the renderer leaves behind after processing up to a command.
    static void processed_up_to(int32_t first, int32_t last) {
        hgc_first_kept.store(first);
        hgc_last_processed.store(last);
    }
};

TEST_F(HgcQueueTest, CommandsAreLinkedInOrderWithTheirFrame) {
    const int32_t a = queue_at(5, hgc_draw_rect);
    const int32_t b = queue_at(6, hgc_clear_depth);
    EXPECT_EQ(hgc_first.load(), a);
    EXPECT_EQ(hgc_last.load(), b);
    EXPECT_EQ(hgc_get(a)->next.load(), b);
    EXPECT_EQ(hgc_get(b)->next.load(), 0);
    EXPECT_EQ(hgc_get(a)->serial, 5u);
    EXPECT_EQ(hgc_get(b)->serial, 6u);
    EXPECT_EQ(hgc_get(b)->rendered.load(), 0);
}

TEST_F(HgcQueueTest, CollectDiscardsOnlyPassedCommandsAndFreesRequestedImagesLater) {
    const int32_t a = queue_at(1, hgc_draw_rect);
    const int32_t b = queue_at(1, hgc_free_request, 7);
    const int32_t c = queue_at(2, hgc_draw_rect);
    const int32_t d = queue_at(3, hgc_draw_rect);

    collect_hgc(); // nothing processed yet: nothing to do
    EXPECT_NE(hgc_get(a), nullptr);

    processed_up_to(a, c);
    collect_hgc();
    EXPECT_EQ(hgc_get(a), nullptr) << "older than the last processed frame";
    EXPECT_EQ(hgc_first_kept.load(), b);
    EXPECT_EQ(hgc_get(b)->command.kind, hgc_free_request) << "the request waits for the next frame";
    EXPECT_EQ(hgc_last.load(), d);

    processed_up_to(b, d);
    frame_serial_next.store(4);
    collect_hgc();
    EXPECT_EQ(hgc_get(b), nullptr);
    EXPECT_EQ(hgc_first_kept.load(), c) << "the last command of older frames stays as anchor";
    const int32_t freed = hgc_last.load();
    ASSERT_NE(freed, d);
    EXPECT_EQ(hgc_get(freed)->command.kind, hgc_free);
    EXPECT_EQ(hgc_get(freed)->command.source, 7);
    EXPECT_EQ(hgc_get(freed)->serial, 4u);
    EXPECT_EQ(hgc_get(d)->next.load(), freed);
}

} // namespace
