// The translator's one entry point: a BASIC source file in, one C++ translation unit out. The
// kvarn command (translator/driver/) calls it and then builds what it returns; nothing here runs
// a compiler or writes a file. Diagnostics come back formatted, all of a file's at once, as
// "FILE:LINE:COLUMN: error: MESSAGE" followed by the offending source line and a caret.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct translate_options {
    bool console_only = false;             // the program runs in a terminal, no window
    std::vector<std::string> include_dirs; // searched for $INCLUDE files after the source's folder
    // Module code of more statements than a bound is laid out as several C++ functions of about
    // this many statements each (0: the translator's own bound and size). Set, it also lowers
    // the bound to the same number, so tests can lay out small programs that way.
    int32_t part_statements = 0;
};

struct translate_result {
    bool ok = false;         // true when cpp holds a whole program
    std::string cpp;         // the generated translation unit
    std::string diagnostics; // every message, one after another
    int error_count = 0;
    bool large = false; // built for a short compile rather than the fastest code
};

translate_result translate_program(const std::string& source_path,
                                   const translate_options& options);
