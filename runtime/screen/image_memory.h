// Memory blocks over an image's pixels (text pages: their cells). The image keeps the lock its
// first block took in mem_lock/mem_lock_id, every later block over it shares that lock, and
// releasing the image's slot releases the lock, so every block over a freed image stops being
// valid. Program thread only.
#pragma once

#include "runtime/core/memory_blocks.h"

#include <cstdint>

// A block over the pixels of the write page (given false), a page number (0 and up, made when
// missing) or an image handle (-slot); the failure block after an error.
mem_block mem_image(int32_t handle, bool given);
