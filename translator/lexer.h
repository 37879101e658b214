// The lexer: a BASIC source file (and the files it includes) becomes one stream of tokens.
//
// It owns the rules of program text: DOS line ends and a trailing Ctrl+Z, case-insensitive
// reserved words, names with their type suffixes, numbers in every classic form, string
// literals, comments (' and REM) with the metacommands inside them, DATA's raw text, and line
// continuation by a blank and "_" at the end of a line.
//
// Invariants: every line of the program ends with exactly one end_of_line token and the stream
// ends with one end_of_file token; a token never spans two logical lines; the lexer never fails,
// it reports what it cannot read and goes on.
#pragma once

#include "translator/diagnostics.h"

#include <cstdint>
#include <string>
#include <vector>

#define KEYWORD_LIST(X)                                                                            \
    X(ABSOLUTE)                                                                                    \
    X(ACCESS)                                                                                      \
    X(AND)                                                                                         \
    X(ANY)                                                                                         \
    X(APPEND)                                                                                      \
    X(AS) X(BASE) X(BEEP) X(BINARY) X(BYVAL) X(CALL) X(CASE) X(CHAIN) X(CHDIR) X(CIRCLE) X(CLEAR)  \
        X(CLOSE) X(CLS) X(COLOR) X(COMMON) X(CONST) X(DATA) X(DECLARE) X(DEF) X(DEFDBL) X(DEFINT)  \
            X(DEFLNG) X(DEFSNG) X(DEFSTR) X(DIM) X(DO) X(DOUBLE) X(DRAW) X(ELSE) X(ELSEIF) X(END)  \
                X(EQV) X(ERASE) X(ERROR) X(EXIT) X(FIELD) X(FILES) X(FOR) X(FUNCTION) X(GET)       \
                    X(GOSUB) X(GOTO) X(IF) X(IMP) X(INPUT) X(INTEGER) X(IS) X(KEY) X(KILL) X(LET)  \
                        X(LINE) X(LOCATE) X(LOCK) X(LONG) X(LOOP) X(LSET) X(MKDIR) X(MOD) X(NAME)  \
                            X(NEXT) X(NOT) X(OFF) X(ON) X(OPEN) X(OPTION) X(OR) X(OUTPUT) X(PAINT) \
                                X(PALETTE) X(POKE) X(PRESET) X(PRINT) X(PSET) X(PUT) X(RANDOM)     \
                                    X(RANDOMIZE) X(READ) X(REDIM) X(REM) X(RESET) X(RESTORE)       \
                                        X(RESUME) X(RETURN) X(RMDIR) X(RSET) X(SCREEN) X(SEEK)     \
                                            X(SELECT) X(SHARED) X(SHELL) X(SINGLE) X(SLEEP)        \
                                                X(STATIC) X(STEP) X(STOP) X(STRING) X(SUB) X(SWAP) \
                                                    X(SYSTEM) X(THEN) X(TO) X(TYPE) X(UNLOCK)      \
                                                        X(UNTIL) X(USING) X(VIEW) X(WEND) X(WHILE) \
                                                            X(WIDTH) X(WINDOW) X(WRITE) X(XOR)

enum class kw : uint8_t {
    none,
#define KW_ENUM(name) name,
    KEYWORD_LIST(KW_ENUM)
#undef KW_ENUM
};

const char* keyword_text(kw k);

enum class tok : uint8_t {
    end_of_file,
    end_of_line,
    number,    // text holds the digits as written, number_type the literal's type
    string,    // text holds the bytes between the quotes
    name,      // text holds the upper-cased name, suffix its type character or 0
    keyword,   // key holds which
    op,        // text holds one of + - * / \ ^ = < > <= >= <> ( ) , ; : #
    data_text, // the raw text after DATA up to the end of the statement
};

// Numeric literal types, in the order of promotion.
enum class num_type : uint8_t { integer, long_, single, double_ };

struct token {
    tok kind = tok::end_of_file;
    kw key = kw::none;
    char suffix = 0;
    num_type number_type = num_type::integer;
    bool line_start = false; // first token of a physical source line (line numbers, labels)
    double value = 0;        // numbers: the value
    std::string text;
    source_pos pos;
};

// Lexes the file at path, following $INCLUDE metacommands (searched in the including file's
// folder, then in include_dirs). The file's lines go into diags.files for quoting.
std::vector<token> lex_file(const std::string& path, const std::vector<std::string>& include_dirs,
                            diagnostics& diags);

// Lexes text given in memory under the name path (includes are still read from disk).
std::vector<token> lex_text(const std::string& path, const std::string& text,
                            const std::vector<std::string>& include_dirs, diagnostics& diags);
