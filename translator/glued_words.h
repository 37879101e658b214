// Keywords typed against names and numbers in old line-numbered listings.
//
// Listings printed in magazines and books were often typed without blanks (FORI=1TO10,
// IFX>5THEN100, GOTO100, PRINTA$, ONXGOSUB100,200): the lexer reads "FORI" or "TO10" as one
// name. In a listing whose every line carries a line number (and that has no procedures, whose
// names could be called without CALL), this pass takes such a name apart where the statement's
// shape says a keyword must stand: a statement word at the start of a statement that is not an
// assignment, THEN or GOTO in an IF without one, TO and STEP in a FOR without them, GOTO or GOSUB
// in an ON without them, ELSE in a single-line IF, and AND, OR, XOR, MOD, EQV and IMP after a
// number or a closing parenthesis.
//
// Invariants: a name is split only where the statement lacks the keyword it needs, so a listing
// that reads as it stands is left exactly as it is; the pieces keep the name's text and columns,
// the last piece keeps its type suffix; the stream's line structure never changes.
#pragma once

#include "translator/lexer.h"

#include <vector>

// True when every line of the stream starts with a line number and no SUB, FUNCTION or DECLARE
// appears: the listing is in the older, line-numbered style.
bool is_line_numbered_listing(const std::vector<token>& tokens);

// Splits glued keywords out of names in a line-numbered listing (see above).
void split_glued_words(std::vector<token>& tokens);

// Puts the lines of a line-numbered listing in the order of their numbers, as the interpreter
// did when it loaded one: a line typed later with a smaller number runs in its place, and one
// typed again with the same number replaces the earlier one (listings merged from two saves
// carry both).
void sort_numbered_lines(std::vector<token>& tokens);
