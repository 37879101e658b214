// The frame ring and its slot moves.
//
// Slot states change only by compare-and-swap (acq_rel), which hands the slot's pixels, width and
// height from the thread that wrote them to the thread that takes the slot next. Serials are
// 64-bit atomics; frame_serial_next is written only by the building thread.
#include "runtime/display/frame_ring.h"

#include "runtime/core/invariant.h"

display_frame frame_ring[frame_slot_count] = {
    {{frame_free}, {0}, nullptr, 0, 0, 0},
    {{frame_free}, {0}, nullptr, 0, 0, 0},
    {{frame_free}, {0}, nullptr, 0, 0, 0},
};
std::atomic<uint64_t> frame_serial_next{1};
std::atomic<uint64_t> last_built_serial{0};

std::atomic<int32_t> frame_built{0};
std::atomic<int32_t> frame_pixel_width{0};
std::atomic<int32_t> frame_pixel_height{0};
std::atomic<int32_t> screen_hidden{0};
std::atomic<int32_t> software_layer_position{1};
std::atomic<int32_t> image_output_enabled{0};

namespace {

// The moves the ring allows: the builder takes a free slot or the oldest ready one, then
// publishes or drops it; the renderer shows a ready slot and frees older ready and shown ones.
// Any other move would hand a slot's pixels to a second owner.
bool move_allowed(int32_t from, int32_t to) {
    switch (from) {
    case frame_free:
        return to == frame_writing;
    case frame_writing:
        return to == frame_ready || to == frame_free;
    case frame_ready:
        return to == frame_writing || to == frame_shown || to == frame_free;
    case frame_shown:
        return to == frame_free;
    default:
        return false;
    }
}

} // namespace

bool frame_slot_move(int32_t slot, int32_t from, int32_t to) {
    rt_invariant(slot >= 0 && slot < frame_slot_count);
    rt_invariant(move_allowed(from, to));
    return frame_ring[slot].state.compare_exchange_strong(from, to, std::memory_order_acq_rel,
                                                          std::memory_order_acquire);
}

int32_t newest_frame_slot(bool include_shown) {
    int32_t best = -1;
    uint64_t best_serial = 0;
    for (int32_t i = 0; i < frame_slot_count; i++) {
        const int32_t state = frame_ring[i].state.load(std::memory_order_acquire);
        if (state != frame_ready && !(include_shown && state == frame_shown)) continue;
        const uint64_t serial = frame_ring[i].serial.load(std::memory_order_acquire);
        if (best < 0 || serial > best_serial) {
            best = i;
            best_serial = serial;
        }
    }
    return best;
}
