// The parser: tokens to the syntax tree, by recursive descent.
//
// Owns the grammar: line numbers and labels, statements and their separators, single-line and
// block forms, block matching (with the classic messages "NEXT without FOR", "FOR without NEXT",
// "Block IF without END IF" and their kin), the procedures, and the expression precedence
//   IMP < EQV < XOR < OR < AND < NOT < = <> < > <= >= < + - < MOD < \ < * / < unary - < ^
// Invariants: every recursion (expressions, blocks, single-line IF) counts its depth and stops
// with a diagnostic at depth_limit; after an error the parser skips to the end of the statement
// and goes on, so one run reports every syntax error of the program.
#pragma once

#include "translator/ast.h"

constexpr int parser_depth_limit = 200;

void parse_program(const std::vector<token>& tokens, program& prog, diagnostics& diags);
