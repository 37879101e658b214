// Code page 437 to Unicode mapping (see cp437.h).
//
// The initial contents are data, not start-up work: the table is valid from the first
// instruction of the process.
#include "runtime/screen/cp437.h"

#include <climits>
#include <cstring>

#include "runtime/core/errors.h"

std::atomic<uint16_t> cp437_to_unicode[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, // 0
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, // 8
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, // 16
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, // 24
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, // 32
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, // 40
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, // 48
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, // 56
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, // 64
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, // 72
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, // 80
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, // 88
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, // 96
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, // 104
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, // 112
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, // 120
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 136
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // 152
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // 168
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // 184
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // 200
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // 216
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // 232
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x0020, // 248
};

void set_unicode_mapping(int32_t code_point, int32_t code) {
    if (pending_error.load() != 0) return;
    if (code_point < 0 || code_point > 65535 || code < 0 || code > 255) {
        raise_error(error_illegal_function_call);
        return;
    }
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
    if (pending_error.load() != 0) return 0;
    for (int32_t code = 0; code < 256; ++code)
        if (cp437_to_unicode[code].load(std::memory_order_relaxed) == code_point) return code;
    return 0;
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
    const int32_t unit_bytes = kind / 8 > 0 ? kind / 8 : 1;
    // Capped so the byte count still fits the result; no real text comes near it.
    const int32_t max_units = INT32_MAX / 4 - 1;
    int32_t units = source_bytes > 0 ? source_bytes / unit_bytes : 0;
    if (units > max_units) units = max_units;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint8_t* out = static_cast<uint8_t*>(target);
    for (int32_t i = 0; i < units; ++i)
        store_unit(target_width, out, i, source_unit(kind, in, i));
    store_unit(target_width, out, units, 0);
    return int32_t(int64_t(units) * (target_width / 8));
}
