// Draws hardware images in a small freeglut window on $DISPLAY and reads the pixels back with
// glReadPixels: uploads at the image's own size and through each forced fallback, drawing into an
// image and then into the window, mirrored rectangles, handle reuse after a free, and depth
// clears. Prints "ok: case" per passing case and "FAIL: ..." lines; exits 0 only when all pass.
#include <GL/glew.h>
#include <GL/freeglut.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

#include "runtime/display/gl_state.h"
#include "runtime/display/hardware_image.h"
#include "runtime/display/placement.h"
#include "runtime/display/window_state.h"

namespace {

int failures = 0;

bool expect(bool ok, const char* what, int x = -1, int y = -1, uint32_t got = 0,
            uint32_t wanted = 0) {
    if (ok) return true;
    failures++;
    std::printf("FAIL: %s at (%d, %d): got %06" PRIx32 ", wanted %06" PRIx32 "\n", what, x, y, got,
                wanted);
    return false;
}

void report(const char* what, int failures_before) {
    if (failures == failures_before) std::printf("ok: %s\n", what);
}

constexpr uint32_t rgb_mask = 0xFFFFFF;

// Every pixel differs from its neighbours, so a sampling slip of one pixel shows.
uint32_t pattern_pixel(int x, int y, int w, int h) {
    static const uint32_t quadrant[4] = {0xC02000, 0x20C000, 0x2040C0, 0xC0C000};
    const int q = (x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0);
    return 0xFF000000u | quadrant[q] | uint32_t(((x * 7 + y * 13) & 0x0F) << 8) |
           uint32_t((x * 3 + y) & 0x0F);
}

std::vector<uint32_t> pattern(int w, int h) {
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            px[size_t(y) * size_t(w) + size_t(x)] = pattern_pixel(x, y, w, h);
    return px;
}

std::vector<uint32_t> solid(int w, int h, uint32_t colour) {
    return std::vector<uint32_t>(size_t(w) * size_t(h), colour);
}

// A malloc'ed block for the deferred form that hands its pixels over.
uint32_t* solid_block(int w, int h, uint32_t colour) {
    auto* block = static_cast<uint32_t*>(std::malloc(size_t(w) * size_t(h) * 4));
    for (size_t i = 0; i < size_t(w) * size_t(h); i++)
        block[i] = colour;
    return block;
}

// Window pixels, rows from the top, colour only.
std::vector<uint32_t> read_window(int w, int h) {
    flush_batch();
    std::vector<uint32_t> raw(size_t(w) * size_t(h));
    glReadBuffer(GL_BACK);
    glReadPixels(0, window_height.load() - h, w, h, GL_BGRA, GL_UNSIGNED_BYTE, raw.data());
    std::vector<uint32_t> rows(raw.size());
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            rows[size_t(y) * size_t(w) + size_t(x)] =
                raw[size_t(h - 1 - y) * size_t(w) + size_t(x)] & rgb_mask;
    return rows;
}

// An image's pixels read from its framebuffer: framebuffer row 0 is image row 0.
std::vector<uint32_t> read_image(int32_t handle, int w, int h) {
    set_destination(handle);
    flush_batch();
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, px.data());
    for (uint32_t& p : px)
        p &= rgb_mask;
    return px;
}

void place(int32_t frame_w, int32_t frame_h, float scale) {
    placement_x1 = 0;
    placement_y1 = 0;
    placement_width = int32_t(float(frame_w) * scale);
    placement_height = int32_t(float(frame_h) * scale);
    placement_x2 = placement_width - 1;
    placement_y2 = placement_height - 1;
    placement_scale_x = scale;
    placement_scale_y = scale;
}

void clear_window() {
    set_destination(0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

constexpr int image_w = 100; // neither side a power of two
constexpr int image_h = 60;

// The pattern through each upload form, drawn 1:1 and at scale 2 with smoothing.
void upload_cases() {
    const int before = failures;
    const std::vector<uint32_t> source = pattern(image_w, image_h);
    // Leaves magenta in the padding scratch block: a padded upload that failed to repeat its
    // edge would blend it into the smoothed edge below.
    hw_force_upload_failure = 1;
    std::vector<uint32_t> magenta = solid(200, 100, 0xFFFF00FF);
    free_hardware_img(create_hardware_img(200, 100, magenta.data(), 0));

    struct upload_form {
        const char* name;
        int32_t forced_failure;
        int32_t flags;
        int tolerance; // mipmaps are a resampled copy
    };
    const upload_form forms[] = {
        {"own size", 0, 0, 0},
        {"deferred copy", 0, hw_defer_upload | hw_copy_pixels, 0},
        {"padded to powers of two", 1, 0, 0},
        {"mipmaps", 2, 0, 20},
    };
    std::vector<uint32_t> reference_smooth;
    for (const upload_form& form : forms) {
        hw_force_upload_failure = form.forced_failure;
        std::vector<uint32_t> pixels = source;
        const int32_t h = create_hardware_img(image_w, image_h, pixels.data(), form.flags);
        pixels.assign(pixels.size(), 0); // the image must not depend on the caller's block
        place(image_w, image_h, 1.0f);
        clear_window();
        draw_rect(0, 0, image_w - 1, image_h - 1, h, 0, 0, 0, image_w - 1, image_h - 1, 0, 0);
        const std::vector<uint32_t> plain = read_window(image_w, image_h);
        bool ok = true;
        for (int y = 0; y < image_h && ok; y++) {
            for (int x = 0; x < image_w && ok; x++) {
                // Resampled pictures are compared inside the quadrants only.
                const bool edge = x % (image_w / 2) < 6 || x % (image_w / 2) >= image_w / 2 - 6 ||
                                  y % (image_h / 2) < 6 || y % (image_h / 2) >= image_h / 2 - 6;
                if (form.tolerance && edge) continue;
                const uint32_t got = plain[size_t(y) * image_w + size_t(x)];
                const uint32_t wanted = source[size_t(y) * image_w + size_t(x)] & rgb_mask;
                ok = expect(near(got, wanted, form.tolerance), form.name, x, y, got, wanted);
            }
        }
        const hardware_img* img = hardware_img_get(h);
        expect(img && img->size_state == form.forced_failure, "size_state", form.forced_failure,
               img ? img->size_state : -9);
        if (form.forced_failure == 1)
            expect(img && img->texture_width == 128 && img->texture_height == 64, "padded size");
        if (form.forced_failure < 2) {
            // Linear filtering reaches the texel beyond the last column and row.
            place(image_w, image_h, 2.0f);
            clear_window();
            draw_rect(0, 0, image_w - 1, image_h - 1, h, 0, 0, 0, image_w - 1, image_h - 1, 0, 1);
            const std::vector<uint32_t> smooth = read_window(2 * image_w, 2 * image_h);
            if (reference_smooth.empty()) reference_smooth = smooth;
            for (size_t i = 0; i < smooth.size(); i++) {
                if (!expect(near(smooth[i], reference_smooth[i], 1), "smoothed edges",
                            int(i % (2 * image_w)), int(i / (2 * image_w)), smooth[i],
                            reference_smooth[i]))
                    break;
            }
        }
        free_hardware_img(h);
    }
    hw_force_upload_failure = 0;
    report("uploads at own size and through each fallback give the same pixels", before);
}

// A part of the pattern drawn into an image, the image drawn into the window; then mirrored.
void destination_cases() {
    const int before = failures;
    std::vector<uint32_t> source = pattern(image_w, image_h);
    const int32_t s = create_hardware_img(image_w, image_h, source.data(), 0);
    std::vector<uint32_t> grey = solid(64, 32, 0xFF808080);
    const int32_t d = create_hardware_img(64, 32, grey.data(), 0);
    draw_rect(8, 4, 39, 19, s, d, 0, 0, 31, 15, 0, 0);
    place(64, 32, 1.0f);
    clear_window();
    draw_rect(0, 0, 63, 31, d, 0, 0, 0, 63, 31, 0, 0);
    std::vector<uint32_t> shown = read_window(64, 32);
    bool ok = true;
    for (int y = 0; y < 32 && ok; y++) {
        for (int x = 0; x < 64 && ok; x++) {
            const bool inside = x >= 8 && x <= 39 && y >= 4 && y <= 19;
            const uint32_t wanted =
                (inside ? source[size_t(y - 4) * image_w + size_t(x - 8)] : 0xFF808080) & rgb_mask;
            const uint32_t got = shown[size_t(y) * 64 + size_t(x)];
            ok = expect(got == wanted, "image drawn into an image, then into the window", x, y, got,
                        wanted);
        }
    }
    report("rectangle into an image destination, then the image into the window", before);

    const int mirrored_before = failures;
    place(image_w, image_h, 1.0f);
    clear_window();
    draw_rect(image_w - 1, image_h - 1, 0, 0, s, 0, 0, 0, image_w - 1, image_h - 1, 0, 0);
    shown = read_window(image_w, image_h);
    ok = true;
    for (int y = 0; y < image_h && ok; y++) {
        for (int x = 0; x < image_w && ok; x++) {
            const uint32_t wanted =
                source[size_t(image_h - 1 - y) * image_w + size_t(image_w - 1 - x)] & rgb_mask;
            const uint32_t got = shown[size_t(y) * image_w + size_t(x)];
            ok = expect(got == wanted, "mirrored rectangle", x, y, got, wanted);
        }
    }
    report("reversed corners mirror the picture", mirrored_before);
    free_hardware_img(d);
    free_hardware_img(s);
}

uint32_t window_pixel(int x, int y) {
    return read_window(x + 1, y + 1)[size_t(y) * (x + 1) + x];
}

// A freed handle comes back for the next image: it must draw its own texture and framebuffer.
void reuse_cases() {
    const int before = failures;
    place(64, 32, 1.0f);
    std::vector<uint32_t> red = solid(8, 8, 0xFFFF0000);
    const int32_t a = create_hardware_img(8, 8, red.data(), 0);
    clear_window();
    draw_rect(0, 0, 7, 7, a, 0, 0, 0, 7, 7, 0, 0);
    flush_batch();
    free_hardware_img(a);
    std::vector<uint32_t> green = solid(8, 8, 0xFF00FF00);
    // Deferred, as the program thread makes them: nothing binds it before it is drawn.
    const int32_t b = create_hardware_img(8, 8, green.data(), hw_defer_upload | hw_copy_pixels);
    expect(b == a, "the freed handle is reused", b, a);
    clear_window();
    draw_rect(0, 0, 7, 7, b, 0, 0, 0, 7, 7, 0, 0);
    uint32_t got = window_pixel(3, 3);
    expect(got == 0x00FF00, "reused handle as source", 3, 3, got, 0x00FF00);

    std::vector<uint32_t> yellow = solid(4, 4, 0xFFFFFF00);
    const int32_t y = create_hardware_img(4, 4, yellow.data(), 0);
    draw_rect(0, 0, 3, 3, y, b, 0, 0, 3, 3, 0, 0); // b is now the destination
    flush_batch();
    free_hardware_img(b);
    const int32_t e = create_hardware_img(8, 8, solid_block(8, 8, 0xFF0000FF), hw_defer_upload);
    expect(e == b, "the freed destination handle is reused", e, b);
    draw_rect(0, 0, 3, 3, y, e, 0, 0, 3, 3, 0, 0);
    clear_window();
    draw_rect(0, 0, 7, 7, e, 0, 0, 0, 7, 7, 0, 0);
    got = window_pixel(1, 1);
    expect(got == 0xFFFF00, "reused handle as destination: drawn part", 1, 1, got, 0xFFFF00);
    got = window_pixel(6, 6);
    expect(got == 0x0000FF, "reused handle as destination: rest", 6, 6, got, 0x0000FF);
    free_hardware_img(e);
    free_hardware_img(y);
    report("caches forget a freed handle before it is reused", before);
}

// New pixels put into an uploaded image in place are what it draws next; a size that differs, or
// an image still waiting for its upload, is refused and leaves the image as it was.
void refresh_cases() {
    const int before = failures;
    place(64, 32, 1.0f);
    std::vector<uint32_t> red = solid(8, 8, 0xFFFF0000);
    const int32_t a = create_hardware_img(8, 8, red.data(), 0);
    clear_window();
    draw_rect(0, 0, 7, 7, a, 0, 0, 0, 7, 7, 0, 0); // batched: must still draw red
    const std::vector<uint32_t> blue = solid(8, 8, 0xFF0000FF);
    expect(refresh_hardware_img(a, 8, 8, blue.data()), "refresh of the same size");
    uint32_t got = window_pixel(3, 3);
    expect(got == 0xFF0000, "batched draw keeps the old pixels", 3, 3, got, 0xFF0000);
    draw_rect(8, 0, 15, 7, a, 0, 0, 0, 7, 7, 0, 0);
    got = window_pixel(11, 3);
    expect(got == 0x0000FF, "draw after the refresh", 11, 3, got, 0x0000FF);
    const std::vector<uint32_t> big = solid(9, 8, 0xFF00FF00);
    expect(!refresh_hardware_img(a, 9, 8, big.data()), "another size is refused");
    const int32_t d = create_hardware_img(8, 8, red.data(), hw_defer_upload | hw_copy_pixels);
    expect(!refresh_hardware_img(d, 8, 8, blue.data()), "a deferred image is refused");
    draw_rect(16, 0, 23, 7, d, 0, 0, 0, 7, 7, 0, 0);
    got = window_pixel(19, 3);
    expect(got == 0xFF0000, "a refused refresh changes nothing", 19, 3, got, 0xFF0000);
    free_hardware_img(d);
    free_hardware_img(a);
    report("pixels replaced in place", before);
}

// Near red triangle, far triangles behind it; the depth clear lets the far one through.
void depth_cases() {
    const int before = failures;
    std::vector<uint32_t> black = solid(32, 32, 0xFF000000);
    const int32_t d = create_hardware_img(32, 32, black.data(), 0);
    std::vector<uint32_t> red = solid(4, 4, 0xFFFF0000);
    std::vector<uint32_t> blue = solid(4, 4, 0xFF0000FF);
    std::vector<uint32_t> green = solid(4, 4, 0xFF00FF00);
    const int32_t r = create_hardware_img(4, 4, red.data(), 0);
    const int32_t b = create_hardware_img(4, 4, blue.data(), 0);
    const int32_t g = create_hardware_img(4, 4, green.data(), 0);
    const float source[6] = {0, 0, 3, 0, 0, 3};
    auto triangle_at = [&](float z, int32_t image, int32_t depth) {
        const float points[9] = {-20, -20, z, 20, -20, z, 0, 20, z};
        draw_triangle_3d(points, image, d, source, 0, 0, 0, depth);
    };
    clear_depth(d);
    triangle_at(-1, r, 1);
    triangle_at(-2, g, 1);
    uint32_t got = read_image(d, 32, 32)[16 * 32 + 16];
    expect(got == 0xFF0000, "far triangle hidden by the near one", 16, 16, got, 0xFF0000);
    triangle_at(-2, b, 2); // test only: leaves the depth mask off
    got = read_image(d, 32, 32)[16 * 32 + 16];
    expect(got == 0xFF0000, "test-only depth hides the far triangle", 16, 16, got, 0xFF0000);
    clear_depth(d);
    triangle_at(-2, g, 1);
    got = read_image(d, 32, 32)[16 * 32 + 16];
    expect(got == 0x00FF00, "after the depth clear the far triangle shows", 16, 16, got, 0x00FF00);
    set_depth_mode(0);
    free_hardware_img(g);
    free_hardware_img(b);
    free_hardware_img(r);
    free_hardware_img(d);
    report("depth clear of an image destination", before);
}

// 2D triangles grow by one pixel toward their far edges, in an image and scaled in the window;
// 3D culling turns round for image destinations, which are upside down to the window.
void triangle_cases() {
    const int before = failures;
    std::vector<uint32_t> black = solid(32, 32, 0xFF000000);
    const int32_t d = create_hardware_img(32, 32, black.data(), 0);
    std::vector<uint32_t> green = solid(4, 4, 0xFF00FF00);
    const int32_t g = create_hardware_img(4, 4, green.data(), 0);
    const float source[6] = {0, 0, 3, 0, 0, 3};
    const float corner[6] = {0, 0, 15, 0, 0, 15};
    draw_triangle_2d(corner, g, d, source, 0, 0);
    std::vector<uint32_t> px = read_image(d, 32, 32);
    expect(px[0 * 32 + 14] == 0x00FF00, "image: far corner pixel covered", 14, 0, px[14], 0x00FF00);
    expect(px[14 * 32 + 0] == 0x00FF00, "image: far corner pixel covered", 0, 14, px[14 * 32],
           0x00FF00);
    expect(px[0 * 32 + 16] == 0, "image: nothing beyond", 16, 0, px[16], 0);
    expect(px[10 * 32 + 10] == 0, "image: hypotenuse", 10, 10, px[10 * 32 + 10], 0);

    place(32, 32, 2.0f);
    clear_window();
    draw_triangle_2d(corner, g, 0, source, 0, 0);
    px = read_window(64, 64);
    expect(px[0 * 64 + 30] == 0x00FF00, "window: far corner covered at scale 2", 30, 0, px[30],
           0x00FF00);
    expect(px[0 * 64 + 32] == 0, "window: nothing beyond", 32, 0, px[32], 0);
    expect(px[20 * 64 + 20] == 0, "window: hypotenuse", 20, 20, px[20 * 64 + 20], 0);

    const float points[9] = {-1, -1, -2, 1, -1, -2, 0, 1, -2};
    GLint front_face = 0;
    draw_triangle_3d(points, g, 0, source, 0, 0, 1, 0);
    glGetIntegerv(GL_FRONT_FACE, &front_face);
    expect(front_face == GL_CW, "cull 1 into the window", 0, 0, uint32_t(front_face), GL_CW);
    draw_triangle_3d(points, g, d, source, 0, 0, 1, 0);
    glGetIntegerv(GL_FRONT_FACE, &front_face);
    expect(front_face == GL_CCW, "cull 1 into an image", 0, 0, uint32_t(front_face), GL_CCW);
    flush_batch();
    set_cull(0);
    free_hardware_img(g);
    free_hardware_img(d);
    report("2D triangles cover the pixels they touch; 3D culling per destination", before);
}

// The window changes size between two renders whose destination stays the window.
void resize_case() {
    const int before = failures;
    std::vector<uint32_t> green = solid(8, 8, 0xFF00FF00);
    const int32_t g = create_hardware_img(8, 8, green.data(), 0);
    place(8, 8, 1.0f);
    clear_window();
    draw_rect(0, 0, 7, 7, g, 0, 0, 0, 7, 7, 0, 0);
    flush_batch();
    const int32_t old_height = window_height.load();
    glutReshapeWindow(200, 120);
    for (int i = 0; i < 200 && glutGet(GLUT_WINDOW_HEIGHT) == old_height; i++) {
        glutMainLoopEvent();
        usleep(5000);
    }
    window_width.store(glutGet(GLUT_WINDOW_WIDTH));
    window_height.store(glutGet(GLUT_WINDOW_HEIGHT));
    expect(window_height.load() == 120, "window resized", 0, 0, uint32_t(window_height.load()),
           120);
    clear_window();
    draw_rect(0, 0, 7, 7, g, 0, 0, 0, 7, 7, 0, 0);
    const uint32_t got = window_pixel(0, 0);
    expect(got == 0x00FF00, "top-left pixel after the resize", 0, 0, got, 0x00FF00);
    free_hardware_img(g);
    report("the window projection follows a new window size", before);
}

// Another thread makes deferred images (as the program does) while this one uploads, draws and
// frees the ones handed over; the handles of freed images come back to the other thread.
void deferred_from_another_thread_case() {
    const int before = failures;
    constexpr int count = 40;
    std::atomic<int32_t> handed[count];
    for (auto& h : handed)
        h.store(0);
    std::thread maker([&handed] {
        for (int i = 0; i < count; i++) {
            uint32_t pixel = 0xFF000000u | uint32_t(i * 6);
            handed[i].store(create_hardware_img(1, 1, &pixel, hw_defer_upload | hw_copy_pixels),
                            std::memory_order_release);
        }
    });
    place(1, 1, 1.0f);
    for (int i = 0; i < count; i++) {
        int32_t h = 0;
        while ((h = handed[i].load(std::memory_order_acquire)) == 0)
            std::this_thread::yield();
        clear_window();
        draw_rect(0, 0, 0, 0, h, 0, 0, 0, 0, 0, 0, 0);
        const uint32_t got = window_pixel(0, 0);
        expect(got == uint32_t(i * 6), "deferred image made on another thread", i, h, got,
               uint32_t(i * 6));
        free_hardware_img(h);
    }
    maker.join();
    report("deferred images made on another thread upload on first draw", before);
}

void display_nothing() {}

} // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowSize(256, 160);
    glutCreateWindow("hw_image_probe");
    glutDisplayFunc(display_nothing);
    if (glewInit() != GLEW_OK) {
        std::printf("FAIL: glewInit\n");
        return 1;
    }
    framebuffer_objects = glewIsSupported("GL_EXT_framebuffer_object") ? 1 : 0;
    if (!framebuffer_objects) std::printf("FAIL: no framebuffer objects\n");
    for (int i = 0; i < 5; i++)
        glutMainLoopEvent();
    window_width.store(glutGet(GLUT_WINDOW_WIDTH));
    window_height.store(glutGet(GLUT_WINDOW_HEIGHT));
    hardware_images_prepare();

    upload_cases();
    destination_cases();
    reuse_cases();
    refresh_cases();
    depth_cases();
    triangle_cases();
    deferred_from_another_thread_case();
    resize_case();

    const GLenum error = glGetError();
    expect(error == GL_NO_ERROR, "OpenGL error left over", 0, 0, error, 0);
    std::fflush(nullptr);
    // The driver's own allocations are not ours to report as leaks.
    _exit(failures == 0 && framebuffer_objects ? 0 : 1);
}
