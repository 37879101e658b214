// Fuzz target for PRINT USING: the template scan, the field parsers and both formatters. Input
// layout: byte 0 picks the item kinds (the first is byte % 6, each next one byte / 6 % 6 further),
// bytes 1-10 are the value's bytes (an int64, uint64, float, double or 80-bit extended, so NaN,
// infinities, denormals and extremes all occur), byte 11 the first template position, the rest the
// template. Four items walk the template in turn.
#include "fuzz_runtime.h"
#include "runtime/core/rt_string.h"
#include "runtime/numbers/print_using.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t header_bytes = 12;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_runtime_ready();
    if (size < header_bytes || size > 4096) return 0;
    uint8_t value[16] = {};
    std::memcpy(value, data + 1, 10);
    int64_t i64;
    uint64_t u64;
    float f32;
    double f64;
    long double f80 = 0;
    std::memcpy(&i64, value, 8);
    std::memcpy(&u64, value, 8);
    std::memcpy(&f32, value, 4);
    std::memcpy(&f64, value, 8);
    std::memcpy(&f80, value, 10);
    const int32_t mark = temp_mark_now();
    rt_str* tmpl = str_new(uint32_t(size - header_bytes), false);
    if (size > header_bytes) std::memcpy(tmpl->data, data + header_bytes, size - header_bytes);
    rt_str* text = str_new(3, false);
    std::memcpy(text->data, "abc", 3);
    rt_str* result = str_new(0, false);
    int32_t position = data[11];
    for (int item = 0; item < 4; item++) {
        switch ((data[0] % 6 + item * (data[0] / 6 % 6)) % 6) {
        case 0:
            position = using_integer(tmpl, position, i64, result);
            break;
        case 1:
            position = using_unsigned(tmpl, position, u64, result);
            break;
        case 2:
            position = using_single(tmpl, position, f32, result);
            break;
        case 3:
            position = using_double(tmpl, position, f64, result);
            break;
        case 4:
            position = using_extended(tmpl, position, f80, result);
            break;
        default:
            position = using_string(tmpl, position, text, result);
            break;
        }
        const int32_t error = fuzz_take_error();
        if (error != 0 && error != 5 && error != 13) std::abort();
        if (position < 0 || position > tmpl->len) std::abort();
    }
    str_free(result);
    str_free(text);
    str_free(tmpl);
    temp_release(mark, 0);
    return 0;
}
