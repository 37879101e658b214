// Runs a piece of a test with the process's descriptor 1 sent into a file, so what a child that
// inherits it writes can be read back.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

template <typename F> std::string capture_stdout(const std::string& scratch_path, F run) {
    fflush(stdout);
    const int saved_stdout = dup(1);
    const int out = open(scratch_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (saved_stdout < 0 || out < 0) return "(stdout could not be captured)";
    dup2(out, 1);
    close(out);
    run();
    fflush(stdout);
    dup2(saved_stdout, 1);
    close(saved_stdout);
    std::string text;
    if (FILE* f = fopen(scratch_path.c_str(), "r")) {
        char buf[4096];
        size_t n = 0;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        fclose(f);
    }
    unlink(scratch_path.c_str());
    return text;
}
