// PAINT's region walk, by spans.
//
// A popped seed grows into the longest run of its row that is neither visited nor the compare
// value; the run is marked visited and painted as one row (the pixel rule of fill.h), and the
// runs of the rows above and below that touch it are pushed as new seeds. Only unvisited pixels
// are ever tested, and those still hold their original value, so the region is exactly the
// 4-connected set of non-border pixels around the seed and each is painted once, in whatever
// order the seeds come. The seed stack and the visited map (one byte per viewport pixel) grow
// with what a fill needs and are kept for the next; the rows a fill marked are cleared before it
// returns, so the map is all zero between fills.
#include "runtime/graphics/paint.h"

#include "runtime/core/errors.h"
#include "runtime/graphics/graphics_map.h"
#include "runtime/screen/fill.h"
#include "runtime/screen/image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

struct paint_seed {
    uint16_t x;
    uint16_t y;
};

paint_seed* seeds = nullptr;
size_t seed_count = 0;
size_t seed_capacity = 0;

uint8_t* paint_visited = nullptr;
size_t visited_capacity = 0;

bool ensure_visited(size_t bytes) {
    if (bytes <= visited_capacity) return true;
    uint8_t* grown = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (!grown) return false;
    std::free(paint_visited);
    paint_visited = grown;
    visited_capacity = bytes;
    return true;
}

bool push_seed(int32_t x, int32_t y) {
    if (seed_count == seed_capacity) {
        const size_t grown_capacity = seed_capacity ? seed_capacity * 2 : 4096;
        void* grown = std::realloc(seeds, grown_capacity * sizeof(paint_seed));
        if (!grown) return false;
        seeds = static_cast<paint_seed*>(grown);
        seed_capacity = grown_capacity;
    }
    seeds[seed_count++] = paint_seed{uint16_t(x), uint16_t(y)};
    return true;
}

// The walk over one image, its pixels of type Pixel (uint8_t palette indices or uint32_t
// colours). Columns are counted from the area's left edge, so column i is pixel x1 + i of a row
// and entry i of that row of the visited map.
template <class Pixel> struct span_walk {
    img_rec* img;
    int32_t x1, y1, x2, y2; // the viewport, inside the image
    int32_t columns;
    uint32_t compare; // a palette value above 255 equals no pixel
    uint32_t fill;
    int32_t marked_top; // rows of the visited map this fill marked
    int32_t marked_bottom;

    const Pixel* pixels(int32_t y) const {
        return reinterpret_cast<const Pixel*>(img->data) + size_t(y) * img->width + size_t(x1);
    }
    uint8_t* visited(int32_t y) const { return paint_visited + size_t(y - y1) * size_t(columns); }
    // Whether column i belongs to the region and is not yet painted.
    bool open(const Pixel* row, const uint8_t* seen, int32_t i) const {
        return !seen[i] && uint32_t(shared_load(row[i])) != compare;
    }

    // Pushes the first pixel of every open run of row y between columns from and to.
    bool push_runs(int32_t from, int32_t to, int32_t y) const {
        const Pixel* row = pixels(y);
        const uint8_t* seen = visited(y);
        for (int32_t i = from; i <= to;) {
            while (i <= to && !open(row, seen, i))
                i++;
            if (i > to) break;
            if (!push_seed(x1 + i, y)) return false;
            while (i <= to && open(row, seen, i))
                i++;
        }
        return true;
    }

    // Grows a seed into its run, paints it and queues the runs it touches; false when memory ran
    // out.
    bool fill_from(paint_seed s) {
        const int32_t y = s.y;
        const Pixel* row = pixels(y);
        uint8_t* seen = visited(y);
        const int32_t at = s.x - x1;
        if (seen[at]) return true;
        int32_t left = at;
        int32_t right = at;
        while (left > 0 && open(row, seen, left - 1))
            left--;
        while (right < columns - 1 && open(row, seen, right + 1))
            right++;
        std::memset(seen + left, 1, size_t(right - left + 1));
        marked_top = std::min(marked_top, y);
        marked_bottom = std::max(marked_bottom, y);
        image_fill_rect(img, x1 + left, y, x1 + right, y, fill);
        if (y > y1 && !push_runs(left, right, y - 1)) return false;
        if (y < y2 && !push_runs(left, right, y + 1)) return false;
        return true;
    }

    void clear_marked() const {
        if (marked_top > marked_bottom) return;
        std::memset(visited(marked_top), 0,
                    size_t(marked_bottom - marked_top + 1) * size_t(columns));
    }

    // The whole fill from a seed inside the area; false when memory ran out.
    bool run(int32_t seed_x, int32_t seed_y) {
        marked_top = y2 + 1;
        marked_bottom = y1 - 1;
        if (uint32_t(shared_load(pixels(seed_y)[seed_x - x1])) == compare) return true;
        if (!ensure_visited(size_t(columns) * size_t(y2 - y1 + 1))) return false;
        seed_count = 0;
        bool ok = push_seed(seed_x, seed_y);
        while (ok && seed_count > 0)
            ok = fill_from(seeds[--seed_count]);
        seed_count = 0;
        clear_marked();
        return ok;
    }
};

template <class Pixel>
bool walk(img_rec* img, int32_t seed_x, int32_t seed_y, uint32_t fill, uint32_t compare) {
    span_walk<Pixel> w{};
    w.img = img;
    w.x1 = std::max(img->view_x1, 0);
    w.y1 = std::max(img->view_y1, 0);
    w.x2 = std::min(img->view_x2, int32_t(img->width) - 1);
    w.y2 = std::min(img->view_y2, int32_t(img->height) - 1);
    if (seed_x < w.x1 || seed_x > w.x2 || seed_y < w.y1 || seed_y > w.y2) return true;
    w.columns = w.x2 - w.x1 + 1;
    w.compare = compare;
    w.fill = fill;
    return w.run(seed_x, seed_y);
}

} // namespace

void paint_region(img_rec* img, int32_t seed_x, int32_t seed_y, uint32_t fill, uint32_t compare) {
    if (!img || !img->data) return;
    bool ok = true;
    if (img->bytes_per_pixel == 1)
        ok = walk<uint8_t>(img, seed_x, seed_y, fill, compare);
    else if (img->bytes_per_pixel == 4)
        ok = walk<uint32_t>(img, seed_x, seed_y, fill, compare);
    if (!ok) raise_error(error_out_of_memory);
}

void paint_statement(float x, float y, uint32_t fill, uint32_t border, uint32_t background,
                     uint32_t passed) {
    (void)background;
    if (pending_error.load() != 0) return;
    img_rec* img = graphics_write_page();
    if (!img) return;
    if (passed & paint_background_given) {
        raise_error(error_illegal_function_call);
        return;
    }
    if (!(passed & paint_fill_given)) fill = img->color;
    if (!(passed & paint_border_given)) border = fill;
    const bool palette = img->bytes_per_pixel == 1;
    img->draw_color = palette ? (fill & img->color_mask) : fill;
    if (passed & paint_step) {
        img->gfx_x += x;
        img->gfx_y += y;
    } else {
        img->gfx_x = x;
        img->gfx_y = y;
    }
    const pixel_point seed = map_point(img, img->gfx_x, img->gfx_y);
    if (!seed.ok) return;
    paint_region(img, seed.x, seed.y, fill, palette ? (border & img->color_mask) : border);
}
