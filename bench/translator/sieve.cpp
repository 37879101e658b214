// The sieve of bench/basic/sieve.bas written plainly in C++: the same loops over 16-bit integers
// as the listing's DEFINT variables, repeated REPS times (argument 1). Prints the count of primes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::atoi(argv[1]) : 1;
    static int16_t flags[8192];
    int16_t count = 0;
    for (int r = 0; r < reps; ++r) {
        count = 0;
        for (int16_t i = 0; i <= 8190; ++i)
            flags[i] = 1;
        for (int16_t i = 0; i <= 8190; ++i) {
            if (flags[i] == 0) continue;
            const int16_t p = int16_t(i + i + 3);
            ++count;
            for (int k = i + p; k <= 8190; k += p)
                flags[k] = 0;
        }
        // Keeps the compiler from folding the repetitions into one.
        asm volatile("" : : "r"(flags) : "memory");
    }
    std::printf("%d\n", count);
    return 0;
}
