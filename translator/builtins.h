// The built-in functions and statements: their BASIC names, argument types and the C++ text that
// calls the runtime for them. Everything the generated code calls in the runtime for a built-in
// is in this one table (and in the prelude of runtime_interface.cpp), so a change of the
// runtime's interface is a change here.
//
// Argument kinds, one character each: s string; i a 32-bit integer (rounded, range-checked);
// f single; d double; n any number, passed as is (the template then picks by overload); u a
// colour (a 32-bit pattern: -2147483648 to 4294967295); a an array, or an element of one, whose
// bytes from there on a statement reads or writes (graphics GET and PUT); r a TYPE variable
// whose bytes a statement reads or writes (CALL INTERRUPT's registers), given as its address
// and its size.
// Templates name their arguments %1 .. %9; %t is the C++ type of the first argument. A function
// with an empty template is refused by name (one the runtime has no operation for).
#pragma once

#include "translator/ast.h"

#include <string>
#include <vector>

struct builtin_function {
    const char* name; // upper-case with its suffix: "LEFT$"
    const char* args; // argument kinds in order, "" for none
    vt result;        // vt::none: the type of the first argument (ABS, INT, FIX)
    const char* cpp;
    bool real_result = false; // result is SINGLE, or DOUBLE when the argument is DOUBLE
};

struct builtin_statement {
    kw key;            // the statement's keyword
    const char* args;  // as for functions; omitted optional arguments: see optional
    const char* cpp;   // %p is the bit set of the arguments written (bit k: argument k+1)
    int optional_from; // arguments from this index on may be omitted (or all when 0)
    // Forms the parser builds itself (LINE, CIRCLE, PUT of a graphics block ...) have a name and
    // no keyword lookup; their templates may use %f, the bits the parser worked out (STEP, which
    // arguments were written), and %g, the form's option (LINE's B / BF, PUT's action).
    const char* form = nullptr;
};

extern const builtin_function builtin_functions[];
extern const int builtin_function_count;
extern const builtin_statement builtin_statements[];
extern const int builtin_statement_count;

// True when some built-in function has this name (with its suffix).
bool is_builtin_function_name(const std::string& name_with_suffix);
// The entry for name and argument count whose string arguments are where the arguments' types
// have strings (STRING$'s second argument, ENVIRON$ by name or number); else the first entry of
// that count (its conversions then report the mismatch); -1 when no entry has the count.
int find_builtin_function(const std::string& name_with_suffix, const std::vector<vt>& arg_types);
int find_builtin_statement(kw key);
// A function refused by name (the runtime has no operation for it), whatever its arguments; -1
// for any other name.
int refused_function(const std::string& name_with_suffix);
// The entry a parser-built form names; -1 when none does.
int find_builtin_form(const char* form);
// A statement written as a name (PLAY, SOUND, OUT ...): its entry, or -1.
int find_named_statement(const std::string& name);
