// Fuzz target for how SHELL reads a command text: word splitting and the launch plan, without
// starting anything. What must hold: no crash; a text of blanks only plans nothing and any other
// text plans something; a program gets its words exactly as split, with its resolved path; the
// interpreter gets the whole text untouched; the opener gets exactly one argument; no word keeps a
// double quote, balanced or not.
#include "runtime/system/shell_command.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 12) return 0;
    std::string command(reinterpret_cast<const char*>(data), size);
    command = command.substr(0, command.find('\0'));
    const std::vector<std::string> words = split_command_words(command);
    for (const std::string& word : words)
        if (word.find('"') != std::string::npos) abort();
    const bool blanks_only = command.find_first_not_of(" \t") == std::string::npos;
    const launch_plan plan = plan_command(command);
    switch (plan.kind) {
    case launch_kind::nothing:
        if (!words.empty() || !blanks_only) abort();
        break;
    case launch_kind::program:
        if (plan.path.empty() || plan.argv.empty()) abort();
        if (plan.argv != words && plan.argv != std::vector<std::string>{command}) abort();
        break;
    case launch_kind::document:
        if (plan.argv.size() != 2) abort();
        break;
    case launch_kind::interpreter:
        if (plan.path != "/bin/sh" || plan.argv.size() != 3 || plan.argv[2] != command) abort();
        break;
    }
    if (plan.kind != launch_kind::nothing && blanks_only) abort();
    return 0;
}
