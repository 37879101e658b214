// How kvarn compiles and links a translated program: the compiler, its flags, the runtime's
// headers, library and precompiled header, and the libraries the runtime needs. CMake writes
// these into kvarn.conf when it builds the runtime (one for the build tree, one installed), so a
// program is built with exactly the flags the runtime was; nothing here is guessed.
//
// kvarn.conf is looked for beside kvarn's own executable, then in ../lib/kvarn/ from it (the
// installed layout). Relative paths in it are relative to the folder of kvarn.conf, so an
// installed tree can be moved as a whole.
#pragma once

#include <string>
#include <vector>

struct build_config {
    std::string path;                       // kvarn.conf itself
    std::string cxx;                        // the C++ compiler
    std::vector<std::string> compile_flags; // every compilation (standard, warnings, sanitizers)
    std::vector<std::string> defines;       // NAME or NAME=VALUE
    std::vector<std::string> include_dirs;  // absolute
    std::string public_header;              // what translated programs include first
    std::string prelude;                    // absolute; its precompiled form is prelude + ".gch"
    std::string library;                    // the runtime's static library, absolute
    std::vector<std::string> link_flags;    // libraries and options after the program
    // A large program's optimisation, in place of compile's -O options: most of its code runs
    // once, and the compiler's time, not the code's speed, is what its user waits for. Its
    // precompiled header is a second one (large_prelude), made with these options.
    std::vector<std::string> large_flags;
    std::string identity; // the file's own text: part of every build stamp
};

// The options of a large program's compilation, and the prelude whose precompiled form matches
// them (beside the prelude, "_large" added to its name); "" when the conf has no prelude.
build_config large_program_config(const build_config& config);

// The folder of the running executable (from /proc/self/exe), without a trailing '/'.
std::string executable_folder();

// Finds and reads kvarn.conf. On failure error says what is missing and where it was looked for.
bool load_build_config(build_config* config, std::string* error);

// Reads one conf file's text; relative paths are taken from base_folder. Exposed for the tests.
bool parse_build_config(const std::string& text, const std::string& base_folder,
                        build_config* config, std::string* error);
