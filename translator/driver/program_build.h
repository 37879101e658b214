// Compiling a translated program: one generated translation unit, compiled and linked with the
// runtime in one compiler run, with the runtime's public header taken precompiled when its
// precompiled form fits. Child processes start from an argument vector (posix_spawn), never
// through a shell, and the compiler's messages go to a log: a compiler that fails on generated
// code is the translator's fault, never shown to the user as if it were theirs.
#pragma once

#include "translator/driver/build_config.h"

#include <string>
#include <vector>

// Runs argv[0] (a path) with argv and waits. Its standard output and error go to log_path when
// given, else they are kept. Returns the exit status, 128 + the signal when a signal ended it,
// or -1 when it could not be started (errno tells why).
int run_child(const std::vector<std::string>& argv, const std::string& log_path);

// The compiler's options shared by the precompiled header and every program (they must match).
std::vector<std::string> shared_compile_options(const build_config& config);

// Builds the precompiled form of the prelude (prelude + ".gch"). False with error filled on
// failure.
bool make_precompiled_header(const build_config& config, bool verbose, std::string* error);

enum class build_status {
    built,           // output holds the new program
    compiler_failed, // the compiler refused the generated code (kept_folder holds it and the log)
    not_started,     // the compiler could not be run (message says why)
    not_written,     // the output could not be written (message says why)
};

struct build_result {
    build_status status = build_status::built;
    std::string message;
    std::string kept_folder;
};

// Compiles cpp (the translation of a program named name) into the executable output.
build_result build_program(const build_config& config, const std::string& cpp,
                           const std::string& name, const std::string& output, bool verbose);
