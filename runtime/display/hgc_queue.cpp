// Appending to and trimming the queue of hardware graphics commands.
#include "runtime/display/hgc_queue.h"
#include "runtime/display/frame_ring.h"
#include "runtime/display/handle_list.h"

#include <new>

// Unlocked list, so queuing and collecting must stay on one thread while others only look records
// up.
handle_list* hgc_list = nullptr;
std::atomic<int32_t> hgc_first{0};
std::atomic<int32_t> hgc_last{0};
std::atomic<int32_t> hgc_last_processed{0};
// Oldest command still held in the list; collect_hgc trims forward from here.
std::atomic<int32_t> hgc_first_kept{0};

void hgc_queue_startup() {
    if (!hgc_list) hgc_list = new_list(int32_t(sizeof(HGC)));
}

HGC* hgc_get(int32_t index) {
    if (index <= 0 || !hgc_list) return nullptr;
    return static_cast<HGC*>(list_get(hgc_list, index));
}

int32_t queue_hgc(const hgc_fields& fields) {
    const int32_t index = list_add(hgc_list);
    // Constructed in place on the list's record, so every field starts zeroed.
    HGC* record = new (list_get(hgc_list, index)) HGC{};
    record->serial = frame_serial_next.load();
    record->command = fields;
    record->next.store(0);
    record->rendered.store(0);
    const int32_t tail = hgc_last.load();
    // The release store links the record only after its fields are set, so a reader that loads
    // next with acquire sees them filled.
    if (HGC* previous = hgc_get(tail)) previous->next.store(index, std::memory_order_release);
    hgc_last.store(index);
    if (hgc_first.load() == 0) hgc_first.store(index);
    return index;
}

void collect_hgc() {
    const int32_t last_processed = hgc_last_processed.load();
    if (hgc_first_kept.load() == 0 || last_processed == 0) return;
    const HGC* limit_command = hgc_get(last_processed);
    if (!limit_command) return;
    const uint64_t limit = limit_command->serial;
    int32_t cur = hgc_first_kept.load();
    for (;;) {
        HGC* command = hgc_get(cur);
        if (!command) return;
        const int32_t next = command->next.load(std::memory_order_acquire);
        const HGC* after = hgc_get(next);
        // With serials 3, 3, 4, 5 and limit 5, the first two are removed; the walk stops at serial
        // 4, whose successor is not older than the limit.
        if (next == 0 || !after || after->serial >= limit) return;
        if (command->command.kind == hgc_free_request) {
            hgc_fields free_it{};
            free_it.kind = hgc_free;
            free_it.source = command->command.source;
            // The free goes to the tail with the current serial, after every frame already queued.
            queue_hgc(free_it);
        }
        hgc_first_kept.store(next);
        // next was read first because removal frees cur's handle for reuse.
        list_remove(hgc_list, cur);
        cur = next;
    }
}
