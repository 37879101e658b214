// The translation of one program: lex (with includes), parse, the semantic pass and generate. Every
// pass runs even after errors, so the diagnostics cover the whole program; the C++ text is handed
// out only when there were none.
#include "translator/translate.h"

#include "translator/codegen.h"
#include "translator/glued_words.h"
#include "translator/parser.h"
#include "translator/sema.h"
#include "translator/translate_text.h"

translate_result translate_text(const std::string& source_path, const std::string& text,
                                const translate_options& options) {
    diagnostics diags;
    std::vector<token> tokens = lex_text(source_path, text, options.include_dirs, diags);
    return translate_tokens(tokens, options, diags);
}

translate_result translate_tokens(const std::vector<token>& tokens,
                                  const translate_options& options, diagnostics& diags) {
    translate_result result;
    program prog;
    if (is_line_numbered_listing(tokens)) {
        std::vector<token> split = tokens;
        sort_numbered_lines(split);
        split_glued_words(split);
        prog.numbered_listing = true;
        parse_program(split, prog, diags);
    } else {
        parse_program(tokens, prog, diags);
    }
    check_program(prog, diags);
    bool large = false;
    std::string cpp = generate_program(prog, options, diags, &large);
    if (diags.error_count > diagnostics::error_limit)
        diags.text += std::to_string(diags.error_count - diagnostics::error_limit) +
                      " more errors not shown\n";
    result.diagnostics = diags.text;
    result.error_count = diags.error_count;
    if (diags.error_count == 0) {
        result.ok = true;
        result.cpp = std::move(cpp);
        result.large = large;
    }
    return result;
}

translate_result translate_program(const std::string& source_path,
                                   const translate_options& options) {
    diagnostics diags;
    std::vector<token> tokens = lex_file(source_path, options.include_dirs, diags);
    return translate_tokens(tokens, options, diags);
}
