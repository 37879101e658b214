// Fuzz target for the translator: any bytes as a BASIC program, through the lexer, the parser,
// the checker and the generator. What must hold: no crash, no hang, a result that is either a
// program or diagnostics, never both missing.
#include "translator/translate_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    translate_options options;
    // Includes are looked for in a folder that does not exist, so nothing is read from disk.
    options.include_dirs.push_back("/nonexistent-kvarn-include");
    translate_result result = translate_text("/nonexistent-kvarn-include/FUZZ.BAS", text, options);
    if (result.ok == result.cpp.empty()) std::abort();
    if (!result.ok && (result.error_count == 0 || result.diagnostics.empty())) std::abort();
    return 0;
}
