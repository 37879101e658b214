// Bulk race-free copies and fills of image memory (see page_access.h for who uses them and why).
//
// Each access is a relaxed atomic of 1, 2, 4 or 8 bytes. Copies use the widest unit at which
// source and target can both be aligned (their addresses agree modulo that width), with single
// bytes before and after the aligned run; overlapping moves run backward when the target lies
// above the source, as memmove does.
#include "runtime/screen/page_access.h"

#include <cstring>

namespace {

template <class W> inline W unit_load(const uint8_t* p) {
    return std::atomic_ref<W>(*reinterpret_cast<W*>(const_cast<uint8_t*>(p)))
        .load(std::memory_order_relaxed);
}
template <class W> inline void unit_store(uint8_t* p, W v) {
    std::atomic_ref<W>(*reinterpret_cast<W*>(p)).store(v, std::memory_order_relaxed);
}

inline void move_byte(uint8_t* t, const uint8_t* s) {
    unit_store<uint8_t>(t, unit_load<uint8_t>(s));
}

template <class W> void move_forward(uint8_t* t, const uint8_t* s, size_t n) {
    while (n > 0 && reinterpret_cast<uintptr_t>(t) % sizeof(W) != 0) {
        move_byte(t++, s++);
        n--;
    }
    for (; n >= sizeof(W); n -= sizeof(W), t += sizeof(W), s += sizeof(W))
        unit_store<W>(t, unit_load<W>(s));
    while (n > 0) {
        move_byte(t++, s++);
        n--;
    }
}

template <class W> void move_backward(uint8_t* t, const uint8_t* s, size_t n) {
    uint8_t* te = t + n;
    const uint8_t* se = s + n;
    while (n > 0 && reinterpret_cast<uintptr_t>(te) % sizeof(W) != 0) {
        move_byte(--te, --se);
        n--;
    }
    for (; n >= sizeof(W); n -= sizeof(W)) {
        te -= sizeof(W);
        se -= sizeof(W);
        unit_store<W>(te, unit_load<W>(se));
    }
    while (n > 0) {
        move_byte(--te, --se);
        n--;
    }
}

template <class W> void move_units(uint8_t* t, const uint8_t* s, size_t n, bool backward) {
    if (backward)
        move_backward<W>(t, s, n);
    else
        move_forward<W>(t, s, n);
}

// Fills n bytes from t with the 8-byte pattern, whose byte k belongs at an address that is k
// modulo 8; t and n are multiples of unit.
void fill_pattern(uint8_t* t, uint64_t pattern, size_t n, size_t unit) {
    auto pattern_at = [&](const uint8_t* p, size_t width) {
        size_t shift = (reinterpret_cast<uintptr_t>(p) % 8) * 8;
        uint64_t v = pattern >> shift;
        return width == 8 ? v : v & ((uint64_t(1) << (width * 8)) - 1);
    };
    auto store_unit = [&](uint8_t* p) {
        if (unit == 1)
            unit_store<uint8_t>(p, uint8_t(pattern_at(p, 1)));
        else if (unit == 2)
            unit_store<uint16_t>(p, uint16_t(pattern_at(p, 2)));
        else
            unit_store<uint32_t>(p, uint32_t(pattern_at(p, 4)));
    };
    while (n > 0 && reinterpret_cast<uintptr_t>(t) % 8 != 0) {
        store_unit(t);
        t += unit;
        n -= unit;
    }
    for (; n >= 8; n -= 8, t += 8)
        unit_store<uint64_t>(t, pattern);
    while (n > 0) {
        store_unit(t);
        t += unit;
        n -= unit;
    }
}

} // namespace

void shared_move(void* target, const void* source, size_t bytes) {
    auto* t = static_cast<uint8_t*>(target);
    auto* s = static_cast<const uint8_t*>(source);
    if (bytes == 0 || t == s) return;
    bool backward = t > s && t < s + bytes;
    uintptr_t skew = reinterpret_cast<uintptr_t>(t) ^ reinterpret_cast<uintptr_t>(s);
    if (skew % 8 == 0)
        move_units<uint64_t>(t, s, bytes, backward);
    else if (skew % 4 == 0)
        move_units<uint32_t>(t, s, bytes, backward);
    else if (skew % 2 == 0)
        move_units<uint16_t>(t, s, bytes, backward);
    else
        move_units<uint8_t>(t, s, bytes, backward);
}

void shared_fill8(void* target, uint8_t value, size_t bytes) {
    fill_pattern(static_cast<uint8_t*>(target), uint64_t(value) * 0x0101010101010101ull, bytes, 1);
}

void shared_fill16(void* target, uint16_t value, size_t count) {
    fill_pattern(static_cast<uint8_t*>(target), uint64_t(value) * 0x0001000100010001ull, count * 2,
                 2);
}

void shared_fill32(void* target, uint32_t value, size_t count) {
    fill_pattern(static_cast<uint8_t*>(target), uint64_t(value) * 0x0000000100000001ull, count * 4,
                 4);
}

bool shared_equal(const void* shared, const void* private_copy, size_t bytes) {
    uint8_t chunk[4096];
    auto* s = static_cast<const uint8_t*>(shared);
    auto* p = static_cast<const uint8_t*>(private_copy);
    while (bytes > 0) {
        size_t n = bytes < sizeof chunk ? bytes : sizeof chunk;
        shared_move(chunk, s, n);
        if (std::memcmp(chunk, p, n) != 0) return false;
        s += n;
        p += n;
        bytes -= n;
    }
    return true;
}
