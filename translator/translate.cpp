// Placeholder until the front end lands: every program is refused.
#include "translator/translate.h"

translate_result translate_program(const std::string& source_path, const translate_options&) {
    translate_result result;
    result.diagnostics = source_path + ": error: the translator is not built yet\n";
    result.error_count = 1;
    return result;
}
