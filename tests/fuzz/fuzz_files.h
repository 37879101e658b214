// What the file fuzz targets share: a private folder made once per process (removed at exit),
// a file in it holding the input, and a check that stops the run on a broken invariant.
#pragma once

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/process/startup.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string& fuzz_folder() {
    static std::string folder;
    return folder;
}

inline void fuzz_remove_folder() {
    std::remove((fuzz_folder() + "/input.dat").c_str());
    rmdir(fuzz_folder().c_str());
}

// Prepares the runtime once and writes the input to the folder's file; gives the file's name.
inline std::string fuzz_input_file(const uint8_t* data, size_t size) {
    if (fuzz_folder().empty()) {
        runtime_prepare_headless();
        char templ[] = "/tmp/rt_fuzz_files.XXXXXX";
        if (!mkdtemp(templ)) std::abort();
        fuzz_folder() = templ;
        std::atexit(fuzz_remove_folder);
    }
    const std::string name = fuzz_folder() + "/input.dat";
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size)) std::abort();
    std::fclose(f);
    pending_error.store(0);
    return name;
}

inline void fuzz_check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "broken invariant: %s\n", what);
    std::abort();
}
