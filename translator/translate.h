// The translator's one entry point: a BASIC source file in, one C++ translation unit out. The
// kvarn command (translator/driver/) calls it and then builds what it returns; nothing here runs
// a compiler or writes a file. Diagnostics come back formatted, all of a file's at once, as
// "FILE:LINE:COLUMN: error: MESSAGE" followed by the offending source line and a caret.
#pragma once

#include <string>
#include <vector>

struct translate_options {
    bool console_only = false;             // the program runs in a terminal, no window
    std::vector<std::string> include_dirs; // searched for $INCLUDE files after the source's folder
};

struct translate_result {
    bool ok = false;         // true when cpp holds a whole program
    std::string cpp;         // the generated translation unit
    std::string diagnostics; // every message, one after another
    int error_count = 0;
};

translate_result translate_program(const std::string& source_path,
                                   const translate_options& options);
