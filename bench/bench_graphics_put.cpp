// Graphics PUT of a 64x64 block (PSET and XOR) on a SCREEN 13 page and on a 32-bit image, beside
// the bare work it stands for in the same run: 64 row memcpys of the block's pixels into the
// page (64 or 256 bytes a row). The ratio of each PUT to its memcpy is the cost of the block
// format, the actions and the checks over the plain copy.
#include "runtime/graphics/gfx_get_put.h"
#include "runtime/process/startup.h"
#include "runtime/screen/image.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t side = 64;

// The write page for the run: SCREEN 13 (bytes 1) or a 320x200 32-bit image (bytes 4), with a
// 64x64 block got from it.
std::vector<uint8_t> prepared_block(int32_t bytes_per_pixel) {
    runtime_prepare_headless();
    if (bytes_per_pixel == 1)
        screen_statement(13, 0, 0, 0, 0, 1);
    else
        set_write_page(create_image(320, 200, 32, 1));
    set_read_page(write_page_handle());
    img_rec* page = write_image();
    for (size_t i = 0; i < image_bytes(page); i++)
        page->data[i] = uint8_t(i * 7);
    std::vector<uint8_t> block(4 + size_t(side) * side * bytes_per_pixel);
    gfx_get(0, 0, side - 1, side - 1, block.data(), block.size(), 0, 0);
    return block;
}

void put_block(benchmark::State& state, int32_t bytes_per_pixel, int32_t action) {
    const std::vector<uint8_t> block = prepared_block(bytes_per_pixel);
    for (auto _ : state) {
        gfx_put(100, 50, block.data(), block.size(), action, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

void copy_rows(benchmark::State& state, int32_t bytes_per_pixel) {
    const std::vector<uint8_t> block = prepared_block(bytes_per_pixel);
    img_rec* page = write_image();
    const size_t row_bytes = size_t(side) * bytes_per_pixel;
    const size_t pitch = size_t(page->width) * bytes_per_pixel;
    for (auto _ : state) {
        uint8_t* target = page->data + 50 * pitch + 100 * size_t(bytes_per_pixel);
        const uint8_t* source = block.data() + 4;
        for (int32_t y = 0; y < side; y++, target += pitch, source += row_bytes)
            std::memcpy(target, source, row_bytes);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

BENCHMARK_CAPTURE(put_block, screen13_pset, 1, put_pset);
BENCHMARK_CAPTURE(put_block, screen13_xor, 1, put_xor);
BENCHMARK_CAPTURE(copy_rows, screen13_memcpy, 1);
BENCHMARK_CAPTURE(put_block, image32_pset, 4, put_pset);
BENCHMARK_CAPTURE(put_block, image32_xor, 4, put_xor);
BENCHMARK_CAPTURE(copy_rows, image32_memcpy, 4);

} // namespace
