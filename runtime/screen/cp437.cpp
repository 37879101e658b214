// The BASIC operations on the code-page-437 to Unicode table, and text conversions through it
// (see cp437.h; the table itself is runtime/core/cp437_table.h).
#include "runtime/screen/cp437.h"

#include <climits>
#include <cstring>

#include "runtime/core/errors.h"

void set_unicode_mapping(int32_t code_point, int32_t code) {
    // Nothing changes while an error is pending. A code point above 65535 is refused because each
    // table entry holds a 16-bit value.
    if (pending_error.load() != 0) return;
    if (code_point < 0 || code_point > 65535 || code < 0 || code > 255) {
        raise_error(error_illegal_function_call);
        return;
    }
    // Each entry is its own atomic, so a reader on another thread sees either the old or the new
    // code point, never a mix of the two.
    cp437_to_unicode[code].store(static_cast<uint16_t>(code_point), std::memory_order_relaxed);
}

int32_t unicode_mapping_of(int32_t code) {
    if (pending_error.load() != 0) return 0;
    if (code < 0 || code > 255) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    return cp437_to_unicode[code].load(std::memory_order_relaxed);
}

int32_t code_for_unicode(int32_t code_point) {
    // A negative code point and a pending error both give 0, the same result as a code point that
    // no entry holds.
    if (pending_error.load() != 0 || code_point < 0) return 0;
    const int32_t code = cp437_code_for(uint32_t(code_point), 0);
    return code < 0 ? 0 : code;
}

namespace {

uint32_t source_unit(int32_t kind, const uint8_t* source, int32_t index) {
    if (kind == text_kind_cp437) return unicode_of_code(source[index]);
    if (kind == text_kind_utf16) {
        uint16_t unit = 0;
        std::memcpy(&unit, source + size_t(index) * 2, 2);
        return unit;
    }
    uint32_t unit = 0;
    std::memcpy(&unit, source + size_t(index) * 4, 4);
    return unit;
}

void store_unit(int32_t target_width, uint8_t* target, int32_t index, uint32_t value) {
    if (target_width == 16) {
        const uint16_t unit = static_cast<uint16_t>(value);
        std::memcpy(target + size_t(index) * 2, &unit, 2);
    } else {
        std::memcpy(target + size_t(index) * 4, &value, 4);
    }
}

} // namespace

int32_t convert_text(int32_t kind, const void* source, int32_t source_bytes, int32_t target_width,
                     void* target) {
    if (kind != text_kind_cp437 && kind != text_kind_utf16 && kind != text_kind_utf32) return 0;
    if (target_width != 16 && target_width != 32) return 0;
    // The kind doubles as bits per unit: 16 gives 2 bytes and 32 gives 4. Kind 1 (cp437) gives 0,
    // which is raised to 1 byte.
    const int32_t unit_bytes = kind / 8 > 0 ? kind / 8 : 1;
    // Capped so the byte count still fits the result; no real text comes near it.
    const int32_t max_units = INT32_MAX / 4 - 1;
    int32_t units = source_bytes > 0 ? source_bytes / unit_bytes : 0;
    // With this cap, (units + 1) * 4 target bytes still fit in int32.
    if (units > max_units) units = max_units;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint8_t* out = static_cast<uint8_t*>(target);
    for (int32_t i = 0; i < units; ++i)
        store_unit(target_width, out, i, source_unit(kind, in, i));
    // The zero unit goes at index units, just after the last converted unit, so the target needs
    // room for units + 1.
    store_unit(target_width, out, units, 0);
    // Example: 7 source bytes of kind 16 make 3 units. Converted to width 32, this returns 12 and
    // writes 16 bytes, the zero unit included.
    return int32_t(int64_t(units) * (target_width / 8));
}
