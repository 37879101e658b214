// Race-free access to image memory that the frame builder reads from the timer thread.
//
// The program thread alone writes cells, pixels, palettes and image record fields; the frame
// builder reads the display page at any moment without a lock (and writes palette entries 0-3 of
// a mode-10 page). Every access to such memory from either side therefore goes through the
// relaxed atomic loads and stores below: the builder may see a half-finished update, never a
// torn value, and the next build corrects it because its shadow then differs. Relaxed atomics
// compile to plain moves on the machines we run on; the bulk operations work word by word
// (8 bytes when source and target share their alignment), which keeps scrolls and clears close
// to memmove/memset speed (see bench/). Ordering between a record's set-up and its publication
// as the display page comes from the release store of the page reference (image.h).
//
// Rules for callers:
// - cells, pixels, palette entries: always the cell_/pixel_/palette_ functions or the shared_
//   bulk operations, on any image (a program image may become a screen page later);
// - record fields the builder reads (width, height, bytes_per_pixel, bits_per_pixel, text,
//   compatible_mode, font, cursor_x, cursor_y, cursor_show, cursor_first_line,
//   cursor_last_line, wrap_pending, data, palette, flags): written with shared_store, read with
//   shared_load on the builder's side. The program thread may read them plainly (it is their
//   only writer).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

template <class T> inline T shared_load(const T& field) {
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}
template <class T, class V> inline void shared_store(T& field, V value) {
    std::atomic_ref<T>(field).store(T(value), std::memory_order_relaxed);
}

// One byte of a text cell or a 1-byte pixel, at a byte offset.
inline uint8_t pixel_load8(const uint8_t* data, size_t offset) {
    return shared_load(data[offset]);
}
inline void pixel_store8(uint8_t* data, size_t offset, uint8_t value) {
    shared_store(data[offset], value);
}

// A 32-bit pixel by pixel index; data is 4-byte aligned (every image block is).
inline uint32_t pixel_load32(const uint8_t* data, size_t index) {
    return shared_load(reinterpret_cast<const uint32_t*>(data)[index]);
}
inline void pixel_store32(uint8_t* data, size_t index, uint32_t value) {
    shared_store(reinterpret_cast<uint32_t*>(data)[index], value);
}

// A whole text cell by cell index: character in the low byte, attribute in the high byte (the
// memory order of VGA text memory). Cells are 2-byte aligned on every text image.
inline uint16_t cell_load(const uint8_t* data, size_t index) {
    return shared_load(reinterpret_cast<const uint16_t*>(data)[index]);
}
inline void cell_store(uint8_t* data, size_t index, uint16_t cell) {
    shared_store(reinterpret_cast<uint16_t*>(data)[index], cell);
}
inline uint16_t make_cell(uint8_t character, uint8_t attribute) {
    return uint16_t(character | (attribute << 8));
}
constexpr uint16_t blank_cell = 0x0720;

// Palette entries, 0xAARRGGBB.
inline uint32_t palette_load(const uint32_t* palette, size_t index) {
    return shared_load(palette[index]);
}
inline void palette_store(uint32_t* palette, size_t index, uint32_t color) {
    shared_store(palette[index], color);
}

// Bulk operations, each access relaxed-atomic on both sides. shared_move allows overlap (it
// copies in the safe direction) and may be used to copy out of or into private memory.
void shared_move(void* target, const void* source, size_t bytes);
void shared_fill8(void* target, uint8_t value, size_t bytes);
// count units; target aligned to the unit size.
void shared_fill16(void* target, uint16_t value, size_t count);
void shared_fill32(void* target, uint32_t value, size_t count);
// true when the shared bytes equal the private copy.
bool shared_equal(const void* shared, const void* private_copy, size_t bytes);
