// The kvarn command. Placeholder: translates and prints the generated C++ or the diagnostics.
#include "translator/translate.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kvarn PROGRAM.BAS\n");
        return 2;
    }
    translate_result result = translate_program(argv[1], translate_options{});
    std::fputs(result.diagnostics.c_str(), stderr);
    if (!result.ok) return 1;
    std::fputs(result.cpp.c_str(), stdout);
    return 0;
}
