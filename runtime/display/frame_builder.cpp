// build_frame: the screen-lock grants, slot selection and the dispatch to the page paths, and the
// publishing and releasing of slots.
//
// Invariants: the builder holds at most one slot (state writing) and only between selection and
// publish/release; it takes a free slot when one exists and otherwise the oldest ready one, never
// a shown one; every slot it takes consumes one serial, published or not, so last_built_serial
// always moves on. While screen_lock_state is non-zero it reads nothing of the screen. Every
// build completes a pending switch-off of automatic display (-1 to 0), whether or not it drew a
// frame: line input and display_now wait for that hand-over.
#include <cstdlib>
#include <cstring>

#include "runtime/core/errors.h"
#include "runtime/core/invariant.h"
#include "runtime/core/run_state.h"
#include "runtime/display/frame_builder_internal.h"
#include "runtime/display/hgc_queue.h"
#include "runtime/platform/threads.h"
#include "runtime/platform/x11_window.h"
#include "runtime/screen/image.h"

frame_shadows shadows = {nullptr, 1, nullptr, 1, {}, -1, -1, 0, 0};

namespace {

// Out of memory for a block the builder cannot do without.

void grant_screen_lock() {
    int32_t requested = 1;
    if (screen_lock_state.compare_exchange_strong(requested, 2, std::memory_order_acq_rel,
                                                  std::memory_order_acquire))
        sleep_ms(0);
}

// A free slot (highest index first), else the oldest ready one; -1 when neither exists. A slot
// the renderer claims between the look and the swap is looked for again.
int32_t take_slot() {
    for (int32_t attempt = 0; attempt < 8; attempt++) {
        int32_t chosen = -1;
        int32_t chosen_state = 0;
        uint64_t oldest = 0;
        for (int32_t i = 0; i < frame_slot_count; i++) {
            if (frame_ring[i].state.load(std::memory_order_acquire) != frame_ready) continue;
            const uint64_t serial = frame_ring[i].serial.load(std::memory_order_relaxed);
            if (chosen < 0 || serial < oldest) {
                chosen = i;
                oldest = serial;
                chosen_state = frame_ready;
            }
        }
        for (int32_t i = frame_slot_count - 1; i >= 0; i--) {
            if (frame_ring[i].state.load(std::memory_order_acquire) != frame_free) continue;
            chosen = i;
            chosen_state = frame_free;
            break;
        }
        if (chosen < 0) return -1;
        if (!frame_slot_move(chosen, chosen_state, frame_writing)) continue;
        frame_ring[chosen].serial.store(frame_serial_next.fetch_add(1), std::memory_order_release);
        return chosen;
    }
    return -1;
}

void build_page(int32_t slot) {
    img_rec* page = display_image();
    if (!page) {
        release_slot(slot);
        return;
    }
    if (shared_load(page->compatible_mode) == 0) {
        build_text_page(page, slot);
    } else if (shared_load(page->bits_per_pixel) == 32) {
        build_32bit_page(page, slot);
    } else {
        build_8bit_page(page, slot);
    }
}

} // namespace

void* frame_alloc(size_t bytes) {
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (!block) raise_error(critical_out_of_memory);
    return block;
}

void size_slot(int32_t slot, int32_t width, int32_t height) {
    display_frame& frame = frame_ring[slot];
    // Only the builder's own slot may get new pixels: the renderer may be reading any other.
    rt_invariant(frame.state.load(std::memory_order_relaxed) == frame_writing);
    rt_invariant(width >= 0 && height >= 0);
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (frame.capacity < bytes) {
        std::free(frame.pixels);
        frame.pixels = static_cast<uint32_t*>(frame_alloc(bytes));
        frame.capacity = bytes;
    }
    frame.width = width;
    frame.height = height;
}

void publish_slot(int32_t slot) {
    force_rebuild.store(0);
    shadow_valid.store(1);
    // Nobody else moves a slot the builder is writing.
    const bool published = frame_slot_move(slot, frame_writing, frame_ready);
    rt_invariant(published);
    last_built_serial.store(frame_ring[slot].serial.load(std::memory_order_relaxed),
                            std::memory_order_release);
    // The main loop draws it now rather than at its next redisplay tick.
    window_wake();
}

void release_slot(int32_t slot) {
    if (frame_ring[slot].state.load(std::memory_order_relaxed) != frame_writing) return;
    last_built_serial.store(frame_ring[slot].serial.load(std::memory_order_relaxed),
                            std::memory_order_release);
    frame_slot_move(slot, frame_writing, frame_free);
    // Hardware commands stamped for this build are drawn by the renderer even without a new
    // frame; the main loop may be resting between idle ticks.
    const int32_t tail = hgc_last.load();
    if (tail != 0 && tail != hgc_last_processed.load()) window_wake();
}

namespace {

void finish_build() {
    uint32_t switching_off = uint32_t(-1);
    auto_display.compare_exchange_strong(switching_off, 0);
    frame_built.store(1);
}

} // namespace

void build_frame() {
    grant_screen_lock();
    if (!options.hosted_mode && screen_hidden.load() != 0) {
        finish_build();
        return;
    }
    if (screen_lock_state.load(std::memory_order_acquire) == 0) {
        const int32_t slot = take_slot();
        if (slot < 0) {
            alert("Software frame buffer: Failed to find available frame");
            finish_build();
            return;
        }
        build_page(slot);
    }
    grant_screen_lock();
    finish_build();
}

void frame_ring_startup() {
    for (display_frame& frame : frame_ring) {
        frame.state.store(frame_free);
        frame.serial.store(0);
        frame.width = 0;
        frame.height = 0;
    }
    frame_serial_next.store(1);
    last_built_serial.store(0);
    frame_built.store(0);
    frame_pixel_width.store(0);
    frame_pixel_height.store(0);
    shadows.text_shadow_bytes = 1;
    shadows.pixel_shadow_bytes = 1;
    std::memset(shadows.palette_shadow, 0, sizeof shadows.palette_shadow);
    shadows.previous_cursor_x = -1;
    shadows.previous_cursor_y = -1;
    shadows.previous_text_blink = 0;
    shadows.previous_cursor_blink = 0;
    shadow_valid.store(0);
}
