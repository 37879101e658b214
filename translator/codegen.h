// The checker and code generator: resolves every name of the parsed program (symbol tables,
// DEFtype ranges, CONST, procedures and DECLARE), types every expression (classic promotion,
// "Type mismatch" found here rather than at run time) and writes the C++ translation unit.
//
// Generated code: the module-level code is one function (a large module's, several behind a
// trampoline: translator/module_layout.h) and each procedure another; every BASIC
// statement ends in the statement frame (its temporaries released when it can make any, the
// statement check when something is pending, a retry back to its label), and only the ids
// something can hand back reach the function's dispatch. Control flow is flat:
// labels and gotos within one function, so GOTO may enter or leave any block as in the old
// programs. No C++ label is ever crossed by a declaration: locals are declared at the top of
// their function and each statement's own temporaries live inside its braces.
#pragma once

#include "translator/ast.h"
#include "translator/translate.h"

// Returns the C++ text; reports errors into diags (the text is then incomplete).
// large is set for a program large enough to be built for a short compile (its module's code
// laid out in parts, or many statements in its procedures).
std::string generate_program(program& prog, const translate_options& options, diagnostics& diags,
                             bool* large = nullptr);
