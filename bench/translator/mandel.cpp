// The Mandelbrot set of bench/basic/mandel.bas written plainly in C++: single-precision
// arithmetic as the listing's default variables, one byte per pixel of a 320x200 image for PSET,
// repeated REPS times (argument 1). Prints a checksum of the image.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::atoi(argv[1]) : 1;
    static uint8_t image[200][320];
    for (int r = 0; r < reps; ++r) {
        for (int y = 0; y <= 199; ++y) {
            const float ci = float(y - 100) / 80.0f;
            for (int x = 0; x <= 319; ++x) {
                const float cr = float(x - 220) / 100.0f;
                float zr = 0, zi = 0;
                int k = 0;
                do {
                    const float t = zr * zr - zi * zi + cr;
                    zi = 2 * zr * zi + ci;
                    zr = t;
                    ++k;
                } while (k < 64 && zr * zr + zi * zi < 4);
                image[y][x] = uint8_t(k);
            }
        }
        asm volatile("" : : "r"(image) : "memory");
    }
    unsigned sum = 0;
    for (auto& row : image)
        for (uint8_t v : row)
            sum = sum * 31 + v;
    std::printf("%u\n", sum);
    return 0;
}
