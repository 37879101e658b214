// The prelude of generated programs: the runtime's one public header, which brings the helpers
// generated code calls (runtime/language/program_helpers.h). They live in the runtime, so the
// precompiled header kvarn builds holds them and no program compiles them again.
#include "translator/runtime_interface.h"

std::string runtime_prelude() {
    return "#include \"runtime/basic_runtime.h\"\n";
}
