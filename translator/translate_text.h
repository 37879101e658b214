// Translation of a program held in memory (tests and the fuzz target use it), and of a token
// stream already read. translate_program (translate.h) reads the file and calls the latter.
#pragma once

#include "translator/lexer.h"
#include "translator/translate.h"

translate_result translate_text(const std::string& source_path, const std::string& text,
                                const translate_options& options);
translate_result translate_tokens(const std::vector<token>& tokens,
                                  const translate_options& options, diagnostics& diags);
