// Fuzz target for how SHELL plans a command text, without starting anything. What must hold: no
// crash; a text of blanks only plans nothing and any other text plans something; the interpreter
// gets the whole text untouched; the opener and a program named by the whole text get exactly the
// name the text gives, the opener as its one argument; an unquoted name is the text without its
// surrounding blanks.
#include "runtime/system/shell_command.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 12) return 0;
    std::string command(reinterpret_cast<const char*>(data), size);
    command = command.substr(0, command.find('\0'));
    const bool blanks_only = command.find_first_not_of(" \t") == std::string::npos;
    const std::string target = named_target(command);
    if (blanks_only && !target.empty()) abort();
    // Without quotes the name is the text without its surrounding blanks.
    if (command.find('"') == std::string::npos && !blanks_only) {
        const size_t first = command.find_first_not_of(" \t");
        const size_t last = command.find_last_not_of(" \t");
        if (target != command.substr(first, last - first + 1)) abort();
    }
    const launch_plan plan = plan_command(command);
    switch (plan.kind) {
    case launch_kind::nothing:
        if (!blanks_only) abort();
        break;
    case launch_kind::program:
        if (plan.path != target || plan.argv != std::vector<std::string>{target}) abort();
        break;
    case launch_kind::document:
        if (plan.argv.size() != 2 || plan.argv[1] != target) abort();
        break;
    case launch_kind::interpreter:
        if (plan.path != "/bin/sh" || plan.argv.size() != 3 || plan.argv[2] != command) abort();
        break;
    }
    if ((plan.kind == launch_kind::nothing) != blanks_only) abort();
    return 0;
}
