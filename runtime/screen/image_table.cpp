// The image table: slots, their reuse and the start-up reset.
//
// img_table is a fixed array of block pointers; each block holds 4096 records and is never moved
// or freed, so the frame builder can keep reading the display page's record while the program
// thread adds blocks. Released slots are reused last in, first out from img_free_stack before any
// never-used slot. A free slot is all zero. Slots 0 and 1 are taken once at start-up and never
// enter the free stack, so no image ever has slot 0 or 1. Program thread only.
#include "runtime/screen/image.h"

#include "runtime/core/errors.h"
#include "runtime/core/lock_pool.h"

#include <cstdlib>
#include <cstring>

std::atomic<img_rec*> img_table[img_max_blocks] = {};
int32_t img_capacity = 0;
int32_t img_slots_used = 0;
int32_t* img_free_stack = nullptr;
int32_t img_free_count = 0;
int32_t img_free_capacity = 0;

namespace {

// Adds one zeroed block of records; false when there is no room or no memory.
bool add_table_block() {
    const int32_t block = img_capacity / img_block_slots;
    if (block >= img_max_blocks) return false;
    auto* records = static_cast<img_rec*>(calloc(img_block_slots, sizeof(img_rec)));
    if (!records) return false;
    img_table[block].store(records, std::memory_order_release);
    img_capacity += img_block_slots;
    return true;
}

bool grow_free_stack() {
    const size_t entries = size_t(img_free_capacity) + img_block_slots;
    auto* grown = static_cast<int32_t*>(realloc(img_free_stack, entries * sizeof(int32_t)));
    if (!grown) return false;
    img_free_stack = grown;
    img_free_capacity = int32_t(entries);
    return true;
}

} // namespace

img_rec* img_in_use(int32_t slot) {
    if (slot < 0 || slot >= img_slots_used) return nullptr;
    img_rec* rec = img_at(slot);
    return rec->in_use ? rec : nullptr;
}

int32_t allocate_image_slot() {
    int32_t slot = 0;
    if (img_free_count > 0) {
        slot = img_free_stack[--img_free_count];
    } else {
        if (img_slots_used == img_capacity && !add_table_block()) {
            raise_error(critical_out_of_memory_2);
            return 0;
        }
        slot = img_slots_used++;
    }
    img_at(slot)->in_use = 1;
    return slot;
}

int32_t release_image_slot(int32_t slot) {
    if (slot < 0 || slot >= img_capacity) return 0;
    img_rec* rec = img_at(slot);
    if (!rec->in_use) return 0;
    if (img_free_count == img_free_capacity && !grow_free_stack()) {
        raise_error(critical_out_of_memory_3);
        return 0;
    }
    // Every memory block over the image stops being valid with its lock.
    if (rec->mem_lock_id != 0) release_lock(rec->mem_lock);
    std::memset(static_cast<void*>(rec), 0, sizeof *rec);
    img_free_stack[img_free_count++] = slot;
    return 1;
}

void destroy_image(int32_t slot) {
    img_rec* rec = img_in_use(slot);
    if (!rec) return;
    if (rec->flags & owns_data) free(rec->data);
    if (rec->flags & owns_palette) free(rec->palette);
    release_image_slot(slot);
}

void images_startup() {
    // Images of an earlier run (tests call this again) give their memory back first.
    for (int32_t slot = 0; slot < img_slots_used; slot++) {
        img_rec* rec = img_at(slot);
        if (!rec->in_use) continue;
        if (rec->flags & owns_data) free(rec->data);
        if (rec->flags & owns_palette) free(rec->palette);
    }
    for (int32_t block = 0; block * img_block_slots < img_capacity; block++)
        std::memset(static_cast<void*>(img_table[block].load()), 0,
                    sizeof(img_rec) * img_block_slots);
    if (img_capacity == 0 && !add_table_block()) raise_error(critical_out_of_memory_2);
    if (img_free_capacity == 0 && !grow_free_stack()) raise_error(critical_out_of_memory_3);
    img_slots_used = 0;
    img_free_count = 0;
    pages_startup();
    img_at(allocate_image_slot())->in_use = 0;
    img_at(allocate_image_slot())->in_use = 0;
}
