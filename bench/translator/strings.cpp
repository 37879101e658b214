// The string work of bench/basic/strings.bas written plainly in C++ with std::string: a
// 2000-character string built one character at a time, then walked in steps of 3 taking one and
// eight characters, repeated REPS times (argument 1).
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::atoi(argv[1]) : 1;
    std::string s, u;
    int t = 0;
    for (int r = 0; r < reps; ++r) {
        s = "";
        for (int i = 1; i <= 2000; ++i)
            s = s + char(65 + i % 26);
        t = 0;
        u = "";
        for (int i = 1; i <= 1990; i += 3) {
            if (s.substr(i - 1, 1) == "A") ++t;
            u = s.substr(i - 1, 8);
        }
    }
    std::printf(" %zu  %d %s\n", s.size(), t, u.c_str());
    return 0;
}
