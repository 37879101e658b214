// Type names, promotion and name mangling.
#include "translator/symbols.h"

// Gives the word messages use for a type: "a TYPE" for a user type and "nothing" for vt::none or
// any other value.
const char* type_name(vt t) {
    switch (t) {
    case vt::i16:
        return "INTEGER";
    case vt::i32:
        return "LONG";
    case vt::f32:
        return "SINGLE";
    case vt::f64:
        return "DOUBLE";
    case vt::str:
        return "STRING";
    case vt::user:
        return "a TYPE";
    default:
        return "nothing";
    }
}

// Returns the suffix character for the five basic types (the inverse of type_of_char), and 0 for a
// user type or none.
char type_char(vt t) {
    switch (t) {
    case vt::i16:
        return '%';
    case vt::i32:
        return '&';
    case vt::f32:
        return '!';
    case vt::f64:
        return '#';
    case vt::str:
        return '$';
    default:
        return 0;
    }
}

vt literal_type(num_type n) {
    switch (n) {
    case num_type::integer:
        return vt::i16;
    case num_type::long_:
        return vt::i32;
    case num_type::single:
        return vt::f32;
    default:
        return vt::f64;
    }
}

// Any character that is not one of the five suffixes, 0 included, gives vt::none.
vt type_of_char(char c) {
    switch (c) {
    case '%':
        return vt::i16;
    case '&':
        return vt::i32;
    case '!':
        return vt::f32;
    case '#':
        return vt::f64;
    case '$':
        return vt::str;
    default:
        return vt::none;
    }
}

bool is_numeric(vt t) {
    return t == vt::i16 || t == vt::i32 || t == vt::f32 || t == vt::f64;
}
bool is_integer(vt t) {
    return t == vt::i16 || t == vt::i32;
}

// A string is held as an rt_str pointer; a user type or none gives "void".
std::string cpp_type(vt t) {
    switch (t) {
    case vt::i16:
        return "int16_t";
    case vt::i32:
        return "int32_t";
    case vt::f32:
        return "float";
    case vt::f64:
        return "double";
    case vt::str:
        return "rt_str*";
    default:
        return "void";
    }
}

// Compares the enumerators' underlying values, so the result follows the declaration order of vt.
vt promote(vt a, vt b) {
    return int(a) > int(b) ? a : b;
}

// Traced: mangle("v", "A.B_C", vt::i16) gives "v_", then "a", "_d", "b", "_u", "c", then "__i":
// "v_a_db_uc__i".
std::string mangle(const std::string& prefix, const std::string& name, vt type) {
    std::string out = prefix + "_";
    for (char c : name) {
        // Only A to Z are lower-cased; digits and other characters are copied unchanged.
        if (c == '.')
            out += "_d";
        else if (c == '_')
            out += "_u"; // A_D and A.D stay apart
        else if (c >= 'A' && c <= 'Z')
            out += char(c - 'A' + 'a');
        else
            out += c;
    }
    // A user type adds "__u"; vt::none adds no suffix at all.
    switch (type) {
    case vt::i16:
        out += "__i";
        break;
    case vt::i32:
        out += "__l";
        break;
    case vt::f32:
        out += "__s";
        break;
    case vt::f64:
        out += "__d";
        break;
    case vt::str:
        out += "__z";
        break;
    case vt::user:
        out += "__u";
        break;
    default:
        break;
    }
    return out;
}
