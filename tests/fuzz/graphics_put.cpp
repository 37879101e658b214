// Fuzz target for graphics PUT of arbitrary arrays, and GET into arrays of arbitrary size.
//
// Input: byte 0 picks the image (one of each depth: 1, 2, 4, 8 and 32 bits), byte 1 the action
// (any value, unknown ones included), byte 2 the flags, bytes 3-6 the position as two signed
// 16-bit numbers, bytes 7-10 the transparent colour; the rest is the array, in a buffer of
// exactly its size so that a read past it is caught. What must hold: no crash, no access outside
// the array or the image, error 0 or 5 only, and an error leaves the image as it was. Then GET
// reads a rectangle set by the same bytes into an array of the array's size, which may be too
// small: again error 0 or 5, and on error the array is untouched.
#include "fuzz_runtime.h"
#include "runtime/graphics/gfx_get_put.h"
#include "runtime/screen/image.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t modes[] = {2, 1, 12, 13, 32};
constexpr int32_t mode_count = int32_t(sizeof modes / sizeof modes[0]);

int32_t image_handles[mode_count];

void make_images() {
    for (int32_t i = 0; i < mode_count; i++)
        image_handles[i] = create_image(37, 23, modes[i], 1);
}

int16_t load_i16(const uint8_t* at) {
    return int16_t(uint16_t(at[0] | at[1] << 8));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_runtime_ready();
    static const bool images = (make_images(), true);
    (void)images;
    if (size < 11 || size > 1 << 16) return 0;
    const int32_t handle = image_handles[data[0] % mode_count];
    const int32_t action = int8_t(data[1]);
    const uint32_t flags = data[2];
    const float x = load_i16(data + 3), y = load_i16(data + 5);
    uint32_t transparent = 0;
    std::memcpy(&transparent, data + 7, 4);
    std::vector<uint8_t> array(data + 11, data + size);

    set_write_page(handle);
    set_read_page(handle);
    const img_rec* img = write_image();
    const size_t image_size = image_bytes(img);
    std::vector<uint8_t> before(image_size);
    std::memcpy(before.data(), img->data, image_size);

    gfx_put(x, y, array.empty() ? nullptr : array.data(), array.size(), action, transparent, flags);
    int32_t error = fuzz_take_error();
    if (error != 0 && error != 5) std::abort();
    if (error == 5 && std::memcmp(before.data(), img->data, image_size) != 0) std::abort();

    std::vector<uint8_t> got(array.size(), 0x5A);
    gfx_get(x, y, float(x + (data[1] & 63)), float(y + (data[2] & 31)),
            got.empty() ? nullptr : got.data(), got.size(), transparent, flags & 7);
    error = fuzz_take_error();
    if (error != 0 && error != 5) std::abort();
    if (error == 5)
        for (uint8_t b : got)
            if (b != 0x5A) std::abort();
    return 0;
}
