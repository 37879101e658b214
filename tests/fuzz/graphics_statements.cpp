// Fuzz target for the drawing statements of pixels, lines, circles, viewports and windows: the
// input is a small image (its size and depth from the first three bytes) and then a sequence of
// statements, each an operation byte and its arguments as raw 4-byte values (so NaN, infinities,
// huge and tiny numbers all occur). What must hold: no crash, no write outside the image (the
// image's pixels are a heap block of exactly its size, so ASan sees any), the viewport inside
// the image after every statement, and every statement done in bounded time.
#include "fuzz_runtime.h"
#include "runtime/graphics/circle.h"
#include "runtime/graphics/line_statement.h"
#include "runtime/graphics/pixels.h"
#include "runtime/graphics/view_window.h"
#include "runtime/screen/image.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct reader {
    const uint8_t* data;
    size_t size;
    size_t at;

    uint32_t word() {
        uint32_t w = 0;
        const size_t n = size - at < 4 ? size - at : 4;
        std::memcpy(&w, data + at, n);
        at += n;
        return w;
    }
    float real() {
        const uint32_t w = word();
        float f = 0;
        std::memcpy(&f, &w, sizeof f);
        return f;
    }
    uint8_t byte() { return at < size ? data[at++] : 0; }
};

void check_view(const img_rec* img) {
    if (img->view_x1 < 0 || img->view_y1 < 0 || img->view_x2 >= img->width ||
        img->view_y2 >= img->height || img->view_x1 > img->view_x2 || img->view_y1 > img->view_y2)
        std::abort();
}

void run_statement(reader& in) {
    switch (in.byte() % 9) {
    case 0: {
        const float x = in.real(), y = in.real();
        pset_statement(x, y, in.word(), in.byte());
        break;
    }
    case 1: {
        const float x = in.real(), y = in.real();
        preset_statement(x, y, in.word(), in.byte());
        break;
    }
    case 2: {
        const float x = in.real(), y = in.real();
        point_function(x, y, in.byte() & 1);
        break;
    }
    case 3: {
        const float x1 = in.real(), y1 = in.real(), x2 = in.real(), y2 = in.real();
        const uint32_t color = in.word();
        const uint8_t box = in.byte();
        const int32_t style = int32_t(in.word());
        line_statement(x1, y1, x2, y2, color, box % 3, style, in.byte());
        break;
    }
    case 4: {
        const double x = in.real(), y = in.real(), r = in.real();
        const uint32_t color = in.word();
        const double start = in.real(), end = in.real(), aspect = in.real();
        circle_statement(x, y, r, color, start, end, aspect, in.byte());
        break;
    }
    case 5: {
        // Small coordinates mostly, so that viewports are made; any word now and then.
        const uint8_t wide = in.byte();
        int32_t v[4] = {};
        for (int32_t& c : v)
            c = (wide & 1) ? int32_t(in.word()) : int32_t(in.byte()) - 8;
        const uint32_t fill = in.word(), border = in.word();
        view_statement(v[0], v[1], v[2], v[3], fill, border, in.byte());
        break;
    }
    case 6: {
        const float x1 = in.real(), y1 = in.real(), x2 = in.real(), y2 = in.real();
        window_statement(x1, y1, x2, y2, in.byte());
        break;
    }
    case 7: {
        const float value = in.real();
        pmap_function(value, int32_t(in.byte() % 6) - 1);
        break;
    }
    default:
        point_function(in.real(), 0, 0);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_runtime_ready();
    if (size < 3 || size > 4096) return 0;
    reader in{data, size, 0};
    const int32_t width = 1 + in.byte() % 40, height = 1 + in.byte() % 30;
    const int32_t mode = (in.byte() & 1) ? 32 : 13;
    const int32_t handle = create_image(width, height, mode, 1);
    if (fuzz_take_error() != 0 || handle >= 0) return 0;
    set_write_page(handle);
    set_read_page(handle);
    img_rec* img = write_image();
    img->dont_blend = uint8_t(in.byte() & 1);
    for (int statements = 0; in.at < in.size && statements < 64; statements++) {
        run_statement(in);
        fuzz_take_error();
        check_view(img);
    }
    set_write_page(0);
    set_read_page(0);
    free_image(handle, 1);
    fuzz_take_error();
    return 0;
}
