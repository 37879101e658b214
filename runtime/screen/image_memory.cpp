// mem_image: a checked block over an image's data, with the image's own lock record.
#include "runtime/screen/image_memory.h"
#include "runtime/core/errors.h"
#include "runtime/screen/image.h"

namespace {

// The slot the handle names, or 0 after the error that says why not.
int32_t image_block_slot(int32_t handle, bool given) {
    if (!given) return write_page.slot.load();
    if (handle >= 0) return ensure_page(handle);
    const int64_t slot = -int64_t(handle);
    if (slot >= img_slots_used || !img_in_use(int32_t(slot))) {
        raise_error(error_invalid_handle);
        return 0;
    }
    return int32_t(slot);
}

} // namespace

mem_block mem_image(int32_t handle, bool given) {
    if (pending_error.load() != 0) return mem_failure_block();
    const int32_t slot = image_block_slot(handle, given);
    if (slot == 0) return mem_failure_block();
    img_rec* rec = img_at(slot);
    if (rec->mem_lock_id == 0) {
        rec->mem_lock = new_lock();
        rec->mem_lock->kind = lock_kind_image;
        rec->mem_lock_id = rec->mem_lock->id;
    }
    mem_block block = {};
    block.lock = rec->mem_lock;
    block.lock_id = rec->mem_lock_id;
    block.offset = uint64_t(reinterpret_cast<uintptr_t>(rec->data));
    block.size = int64_t(image_bytes(rec));
    block.type = rec->bytes_per_pixel + mem_type_image_base;
    block.element_size = rec->bytes_per_pixel;
    block.image = -slot;
    return block;
}
