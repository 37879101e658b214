// Reads the text screen back from a window's pixels, as a person would see it.
//
// Usage: screen_text [--move] [--attributes] [--screenshot FILE.ppm|FILE.png] [--timeout-ms N]
//                    WINDOW_ID
//
// The window's client area is taken with XGetImage and cut into 8x16 cells. A cell with one colour
// is a blank in that background colour; a cell with two colours is matched, both ways round,
// against the runtime's own 8x16 glyph table; the text cursor (whole rows in the foreground
// colour) may cover some rows of a glyph. Prints one line of text per cell row (80x25 for the
// 640x400 window), characters above 126 as their code-page-437 bytes.
//
// --attributes   after the text, one line per row: per cell background then foreground as hex
//                digits of the text palette ("-" for a foreground a blank cell does not show,
//                "?" for a colour outside the 16 text colours), then "cursor: ROW COLUMN" (1-based)
//                or "cursor: none".
// --screenshot   also writes the captured pixels as PPM or PNG (chosen by the file's ending).
// --move         moves the window to (0,0) first when part of it is off the screen (without a
//                window manager a new window sits at (-1,-1), and XGetImage cannot read the part
//                outside the screen).
// --timeout-ms   how long to keep capturing while some cell cannot be read (a frame being drawn
//                just after an expose); default 2000.
//
// Exit status: 0 every cell was read; 3 some cells stayed unreadable (printed as "?"); 1 the
// display or the window could not be used; 2 bad usage.
#include "runtime/process/startup.h"
#include "runtime/screen/fonts.h"
#include "runtime/screen/image.h"
#include "tools/x11_channel.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int cell_width = 8;
constexpr int cell_height = 16;

struct options_given {
    bool move = false;
    bool attributes = false;
    const char* screenshot = nullptr;
    int timeout_ms = 2000;
    Window window = 0;
};

struct capture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb; // 0xRRGGBB, row by row
};

struct cell_reading {
    uint8_t code = '?';
    bool readable = false;
    bool cursor = false;
    uint32_t foreground = 0;
    bool foreground_known = false;
    uint32_t background = 0;
};

using glyph_rows = std::array<uint8_t, cell_height>;

glyph_rows glyph_masks[256];
uint32_t text_colors[16];

[[noreturn]] void usage() {
    fprintf(stderr, "usage: screen_text [--move] [--attributes] [--screenshot FILE.ppm|FILE.png] "
                    "[--timeout-ms N] WINDOW_ID\n");
    exit(2);
}

options_given parse(int argc, char** argv) {
    options_given o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--move") {
            o.move = true;
        } else if (a == "--attributes") {
            o.attributes = true;
        } else if (a == "--screenshot" && i + 1 < argc) {
            o.screenshot = argv[++i];
        } else if (a == "--timeout-ms" && i + 1 < argc) {
            o.timeout_ms = atoi(argv[++i]);
        } else if (o.window == 0 && !a.empty() && a[0] != '-') {
            char* end = nullptr;
            o.window = strtoul(argv[i], &end, 0);
            if (*end != '\0') usage();
        } else {
            usage();
        }
    }
    if (o.window == 0) usage();
    return o;
}

// The runtime's glyphs as one bit mask per row, and the 16 colours of its text page.
void load_runtime_tables() {
    // Start-up moves to the executable's folder; a screenshot path is relative to ours.
    static char cwd[4096];
    const bool have_cwd = getcwd(cwd, sizeof cwd) != nullptr;
    runtime_prepare_headless();
    if (have_cwd && chdir(cwd) != 0) perror("screen_text: chdir");
    for (int code = 0; code < 256; ++code)
        for (int row = 0; row < cell_height; ++row) {
            uint8_t bits = 0;
            for (int x = 0; x < cell_width; ++x)
                if (font_8x16[code * font_8x16_glyph_bytes + row * cell_width + x])
                    bits |= 0x80 >> x;
            glyph_masks[code][row] = bits;
        }
    const img_rec* page = write_image();
    for (int i = 0; i < 16; ++i)
        text_colors[i] = page->palette[i] & 0xFFFFFF;
}

int x_error_code = 0;
int note_x_error(Display*, XErrorEvent* e) {
    x_error_code = e->error_code;
    return 0;
}

bool fully_on_screen(Display* d, Window w, const XWindowAttributes& a, int* x, int* y) {
    Window child = 0;
    XTranslateCoordinates(d, w, a.root, 0, 0, x, y, &child);
    const int screen_w = WidthOfScreen(a.screen);
    const int screen_h = HeightOfScreen(a.screen);
    return *x >= 0 && *y >= 0 && *x + a.width <= screen_w && *y + a.height <= screen_h;
}

bool place_on_screen(Display* d, Window w, bool move, const XWindowAttributes& a) {
    int x = 0, y = 0;
    if (fully_on_screen(d, w, a, &x, &y)) return true;
    if (!move) {
        fprintf(stderr,
                "screen_text: window is partly off the screen at (%d,%d); pass --move or move it "
                "first (xdotool windowmove %lu 0 0)\n",
                x, y, w);
        return false;
    }
    XMoveWindow(d, w, 0, 0);
    XSync(d, False);
    for (int i = 0; i < 200; ++i) {
        if (fully_on_screen(d, w, a, &x, &y)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    fprintf(stderr, "screen_text: the window did not move onto the screen\n");
    return false;
}

bool grab(Display* d, Window w, capture* c) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return false;
    x_error_code = 0;
    XImage* image =
        XGetImage(d, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    XSync(d, False);
    if (!image || x_error_code != 0) {
        if (image) XDestroyImage(image);
        return false;
    }
    c->width = a.width;
    c->height = a.height;
    c->rgb.assign(size_t(a.width) * size_t(a.height), 0);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            c->rgb[size_t(y) * size_t(a.width) + size_t(x)] =
                x11_channel(p, image->red_mask) << 16 | x11_channel(p, image->green_mask) << 8 |
                x11_channel(p, image->blue_mask);
        }
    XDestroyImage(image);
    return true;
}

// The colour covering most of the picture: taken to be the screen's background.
uint32_t main_colour(const capture& c) {
    uint32_t best = 0;
    size_t best_count = 0;
    std::vector<std::pair<uint32_t, size_t>> counts;
    for (size_t i = 0; i < c.rgb.size(); i += 7) {
        bool found = false;
        for (auto& e : counts)
            if (e.first == c.rgb[i]) {
                ++e.second;
                found = true;
                break;
            }
        if (!found && counts.size() < 64) counts.push_back({c.rgb[i], 1});
    }
    for (const auto& e : counts)
        if (e.second > best_count) {
            best = e.first;
            best_count = e.second;
        }
    return best;
}

bool printable(int code) {
    return code >= 32 && code <= 126;
}

// How well a glyph explains the rows: -1 not at all, 0 exactly, otherwise the number of rows the
// cursor must cover (a run of whole rows in the foreground colour).
int glyph_fit(const glyph_rows& cell, const glyph_rows& glyph) {
    int first = -1, last = -1;
    for (int row = 0; row < cell_height; ++row) {
        if (cell[row] == glyph[row]) continue;
        if (cell[row] != 0xFF) return -1;
        if (first < 0) first = row;
        last = row;
    }
    if (first < 0) return 0;
    // The cursor is one run of rows; rows inside the run may match by chance.
    for (int row = first; row <= last; ++row)
        if (cell[row] != 0xFF) return -1;
    return last - first + 1;
}

struct glyph_match {
    int code = -1;
    int cursor_rows = -1;
};

// The best glyph for the rows: an exact match before one that needs the cursor, fewer cursor
// rows before more, a printable character before another, a lower code before a higher one.
glyph_match best_glyph(const glyph_rows& cell) {
    glyph_match best;
    for (int code = 0; code < 256; ++code) {
        const int fit = glyph_fit(cell, glyph_masks[code]);
        if (fit < 0) continue;
        const bool better = best.code < 0 || fit < best.cursor_rows ||
                            (fit == best.cursor_rows && printable(code) && !printable(best.code));
        if (better) best = {code, fit};
    }
    return best;
}

cell_reading read_cell(const capture& c, int column, int row, uint32_t screen_background) {
    cell_reading r;
    uint32_t colours[2] = {};
    int colour_count = 0;
    const int x0 = column * cell_width, y0 = row * cell_height;
    for (int y = 0; y < cell_height; ++y)
        for (int x = 0; x < cell_width; ++x) {
            const uint32_t p = c.rgb[size_t(y0 + y) * size_t(c.width) + size_t(x0 + x)];
            if (colour_count > 0 && p == colours[0]) continue;
            if (colour_count > 1 && p == colours[1]) continue;
            if (colour_count == 2) return r; // three colours: no text cell
            colours[colour_count++] = p;
        }
    if (colour_count == 1) {
        r.code = ' ';
        r.readable = true;
        r.background = colours[0];
        return r;
    }
    struct candidate {
        glyph_match match;
        uint32_t fg, bg;
    } tries[2];
    for (int k = 0; k < 2; ++k) {
        const uint32_t fg = colours[k], bg = colours[1 - k];
        glyph_rows rows{};
        for (int y = 0; y < cell_height; ++y)
            for (int x = 0; x < cell_width; ++x)
                if (c.rgb[size_t(y0 + y) * size_t(c.width) + size_t(x0 + x)] == fg)
                    rows[y] |= uint8_t(0x80 >> x);
        tries[k] = {best_glyph(rows), fg, bg};
    }
    auto rank = [&](const candidate& t) {
        // Lower is better: unmatched last, then cursor rows, then non-printable, then a
        // background that is not the screen's.
        if (t.match.code < 0) return 1000;
        return t.match.cursor_rows * 4 + (printable(t.match.code) ? 0 : 2) +
               (t.bg == screen_background ? 0 : 1);
    };
    const candidate& pick = rank(tries[0]) <= rank(tries[1]) ? tries[0] : tries[1];
    if (pick.match.code < 0) return r;
    r.code = uint8_t(pick.match.code);
    r.readable = true;
    r.cursor = pick.match.cursor_rows > 0;
    r.foreground = pick.fg;
    r.foreground_known = true;
    r.background = pick.bg;
    return r;
}

std::vector<cell_reading> read_screen(const capture& c, int* unreadable) {
    const int columns = c.width / cell_width, rows = c.height / cell_height;
    const uint32_t background = main_colour(c);
    std::vector<cell_reading> cells;
    *unreadable = 0;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            cells.push_back(read_cell(c, column, row, background));
            if (!cells.back().readable) ++*unreadable;
        }
    return cells;
}

char colour_digit(uint32_t colour) {
    for (int i = 0; i < 16; ++i)
        if (text_colors[i] == colour) return "0123456789ABCDEF"[i];
    return '?';
}

void print_screen(const capture& c, const std::vector<cell_reading>& cells, bool attributes) {
    const int columns = c.width / cell_width, rows = c.height / cell_height;
    for (int row = 0; row < rows; ++row) {
        std::string line;
        for (int column = 0; column < columns; ++column) {
            const uint8_t code = cells[size_t(row * columns + column)].code;
            line += char(code == 0 ? ' ' : code);
        }
        printf("%s\n", line.c_str());
    }
    if (!attributes) return;
    int cursor_row = 0, cursor_column = 0;
    for (int row = 0; row < rows; ++row) {
        std::string line;
        for (int column = 0; column < columns; ++column) {
            const cell_reading& r = cells[size_t(row * columns + column)];
            if (!r.readable) {
                line += "??";
                continue;
            }
            line += colour_digit(r.background);
            line += r.foreground_known ? colour_digit(r.foreground) : '-';
            if (r.cursor && cursor_row == 0) {
                cursor_row = row + 1;
                cursor_column = column + 1;
            }
        }
        printf("%s\n", line.c_str());
    }
    if (cursor_row)
        printf("cursor: %d %d\n", cursor_row, cursor_column);
    else
        printf("cursor: none\n");
}

bool ends_with(const std::string& s, const char* tail) {
    const size_t n = strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

uint32_t crc32_of(const uint8_t* p, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}

void png_chunk(FILE* f, const char* type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    std::vector<uint8_t> head;
    put32(head, uint32_t(data.size()));
    std::vector<uint8_t> tail;
    put32(tail, crc32_of(body.data(), body.size()));
    fwrite(head.data(), 1, head.size(), f);
    fwrite(body.data(), 1, body.size(), f);
    fwrite(tail.data(), 1, tail.size(), f);
}

// A PNG with stored (uncompressed) deflate blocks: no library needed, any viewer reads it.
void write_png(FILE* f, const capture& c) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < c.height; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < c.width; ++x) {
            const uint32_t p = c.rgb[size_t(y) * size_t(c.width) + size_t(x)];
            raw.push_back(uint8_t(p >> 16));
            raw.push_back(uint8_t(p >> 8));
            raw.push_back(uint8_t(p));
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    for (size_t at = 0; at < raw.size() || at == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n >= raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        at += n;
        if (last) break;
    }
    uint32_t a = 1, b = 0;
    for (const uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, b << 16 | a);
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    fwrite(signature, 1, 8, f);
    std::vector<uint8_t> header;
    put32(header, uint32_t(c.width));
    put32(header, uint32_t(c.height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB
    png_chunk(f, "IHDR", header);
    png_chunk(f, "IDAT", z);
    png_chunk(f, "IEND", {});
}

bool save_screenshot(const char* path, const capture& c) {
    FILE* f = fopen(path, "wb");
    if (!f) {
        perror(path);
        return false;
    }
    if (ends_with(path, ".png")) {
        write_png(f, c);
    } else {
        fprintf(f, "P6\n%d %d\n255\n", c.width, c.height);
        for (const uint32_t p : c.rgb) {
            const uint8_t px[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
            fwrite(px, 1, 3, f);
        }
    }
    return fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    const options_given o = parse(argc, argv);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        fprintf(stderr, "screen_text: cannot open display %s\n", getenv("DISPLAY") ?: "(unset)");
        return 1;
    }
    XSetErrorHandler(note_x_error);
    XWindowAttributes a;
    x_error_code = 0;
    if (!XGetWindowAttributes(d, o.window, &a) || x_error_code != 0) {
        fprintf(stderr, "screen_text: no window %lu\n", o.window);
        return 1;
    }
    if (a.map_state != IsViewable) {
        fprintf(stderr, "screen_text: window %lu is not shown\n", o.window);
        return 1;
    }
    if (!place_on_screen(d, o.window, o.move, a)) return 1;
    load_runtime_tables();

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(o.timeout_ms);
    capture c;
    std::vector<cell_reading> cells;
    int unreadable = 0;
    for (;;) {
        if (!grab(d, o.window, &c)) {
            fprintf(stderr, "screen_text: cannot read the pixels of window %lu\n", o.window);
            return 1;
        }
        cells = read_screen(c, &unreadable);
        if (unreadable == 0 || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    print_screen(c, cells, o.attributes);
    if (o.screenshot && !save_screenshot(o.screenshot, c)) return 1;
    XCloseDisplay(d);
    if (unreadable) {
        fprintf(stderr, "screen_text: %d cells could not be read\n", unreadable);
        return 3;
    }
    return 0;
}
