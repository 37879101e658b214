// User TYPEs: each record's layout, the C++ struct programs keep it in, and the classic byte
// layout it has in a file.
//
// In memory a record is a plain C++ struct (natural alignment, so every element can be passed by
// reference as a properly aligned pointer); on disk and in LEN it is the classic packed layout:
// INTEGER 2 bytes, LONG 4, SINGLE 4, DOUBLE 8, STRING * n n bytes, nested records inline, in
// declaration order, little-endian, without padding. kv_pack and kv_unpack, generated per type,
// are the only way between the two.
//
// Invariants: an element's type_index, when the element is a record, names a type declared
// before it (so no type contains itself and the structs can be written in declaration order);
// size is the sum of the element sizes; offset is the sum of the sizes before the element.
#pragma once

#include "translator/ast.h"

#include <string>
#include <vector>

struct record_field {
    std::string name; // upper-case
    std::string cpp;  // member name in the struct
    vt type = vt::none;
    int32_t type_index = -1; // a record element's type
    int32_t fixed_len = 0;   // STRING * n
    int32_t offset = 0;      // in the packed layout
    int32_t size = 0;
};

struct record_layout {
    std::string name; // upper-case
    std::string cpp;  // struct name
    int32_t size = 0; // packed bytes: LEN of a record of this type
    std::vector<record_field> fields;
};

// Lays out every TYPE of the program, reporting unknown element types and duplicate names.
std::vector<record_layout> lay_out_records(const program& prog, diagnostics& diags);
// The index of a type by its upper-case name, or -1.
int32_t find_record(const std::vector<record_layout>& records, const std::string& name);
// An element of a record by its upper-case name, or null.
const record_field* find_field(const record_layout& record, const std::string& name);
// The C++ structs and their kv_pack / kv_unpack functions, in declaration order.
std::string record_definitions(const std::vector<record_layout>& records);
