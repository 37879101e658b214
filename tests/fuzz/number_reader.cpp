// Fuzz target for the number reader: the input is DATA text, read item after item into every
// kind of target (numbers of each type code, 64-bit integers, strings) until the DATA runs out.
// The first byte picks the order of targets; what must hold is no crash, no read outside the
// DATA, and a position that only moves forward or back to an item's start.
#include "fuzz_runtime.h"
#include "runtime/core/rt_string.h"
#include "runtime/numbers/read_data.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const uint32_t type_codes[] = {8,
                               16,
                               32,
                               64,
                               12,
                               16 | 0x10000000,
                               32 | 0x10000000,
                               64 | 0x10000000,
                               32 | 0x20000000,
                               64 | 0x20000000,
                               256 | 0x20000000};
constexpr int type_count = int(sizeof type_codes / sizeof type_codes[0]);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_runtime_ready();
    if (size == 0 || size > 1 << 16) return 0;
    const uint8_t pick = data[0];
    // The DATA text in a buffer of its own size, so ASan sees a read past its end.
    std::vector<uint8_t> text(data + 1, data + size);
    const uint8_t* bytes = text.empty() ? nullptr : text.data();
    const int32_t length = int32_t(text.size());
    const int32_t mark = temp_mark_now();
    rt_str* variable = str_new(0, false);
    int32_t position = 0;
    for (int step = 0; position < length && step < 4 * (length + 1); step++) {
        const int32_t before = position;
        const int kind = (pick + step) % (type_count + 3);
        if (kind < type_count)
            read_data_number(bytes, &position, length, type_codes[kind]);
        else if (kind == type_count)
            read_data_int64(bytes, &position, length);
        else if (kind == type_count + 1)
            read_data_uint64(bytes, &position, length);
        else
            read_data_string(bytes, &position, length, variable);
        const int32_t error = fuzz_take_error();
        if (position < before || position > length) std::abort();
        if (error != 0 && error != 2 && error != 4 && error != 6) std::abort();
        // A failed number leaves the position on its item: skip the item as a string would.
        if (error != 0 && position == before) {
            read_data_string(bytes, &position, length, variable);
            fuzz_take_error();
            if (position == before) break;
        }
    }
    str_free(variable);
    temp_release(mark, 0);
    return 0;
}
