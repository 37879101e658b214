// Symbols and types: what a name means in a procedure, the implicit types of DEFtype ranges, and
// the C++ name each BASIC name gets.
//
// Invariants: a variable's key is its upper-case name and its type character, so A%, A!, A$ and
// the array A() are four different symbols; a name declared AS a type is found by its bare name.
// Every C++ name is made of a kind prefix, the BASIC name with "." spelled "_d", and "__" with the
// type character's letter: it can never be a C++ keyword, a runtime name or another symbol's name.
#pragma once

#include "translator/ast.h"

#include <map>
#include <string>
#include <vector>

const char* type_name(vt t);
char type_char(vt t);
vt type_of_char(char c);
vt literal_type(num_type n); // the type a number literal of the lexer has
bool is_numeric(vt t);
bool is_integer(vt t);
// The C++ type that holds a value of t.
std::string cpp_type(vt t);
// The wider of two numeric types (INTEGER < LONG < SINGLE < DOUBLE).
vt promote(vt a, vt b);

enum class sym_kind : uint8_t { variable, array, constant, function_result };

struct symbol {
    sym_kind kind = sym_kind::variable;
    std::string name; // upper-case BASIC name
    vt type = vt::none;
    int32_t type_index = -1;   // user type
    int32_t fixed_len = 0;     // STRING * n
    int32_t dims = -1;         // arrays: dimensions, -1 unknown
    int32_t owner = 0;         // procedure index; 0 is module level
    bool shared = false;       // module symbol visible in every procedure
    bool by_reference = false; // parameter passed as a pointer
    bool is_param = false;
    bool is_static = false;   // kept between calls of its procedure
    bool declared_as = false; // declared AS type (found by its bare name)
    bool dimensioned = false; // an array that a DIM statement creates
    bool dynamic = false;     // arrays: REDIM allowed, ERASE frees (the classic storage rule)
    std::string implicit_dim; // arrays used without DIM: the statement that gives them 0 to 10
    int32_t const_expr = -1;  // constants: the value's expression
    std::string cpp;          // the C++ name
};

// Letters' implicit types (DEFINT and kin); SINGLE unless a range says otherwise.
struct deftype_table {
    vt letter[26];
    deftype_table() {
        for (auto& t : letter)
            t = vt::f32;
    }
    vt of(const std::string& name) const {
        char c = name.empty() ? 'A' : name[0];
        return (c >= 'A' && c <= 'Z') ? letter[c - 'A'] : vt::f32;
    }
};

std::string mangle(const std::string& prefix, const std::string& name, vt type);
