// Record layouts and the C++ that keeps and serialises them (see records.h).
#include "translator/records.h"

#include "translator/symbols.h"

// Searches by name from the front, so if two records share a name the first one is returned; the
// result is -1 when no record has the name.
int32_t find_record(const std::vector<record_layout>& records, const std::string& name) {
    for (size_t i = 0; i < records.size(); i++)
        if (records[i].name == name) return int32_t(i);
    return -1;
}

// Returns the first field with this name, or nullptr when the record has none.
const record_field* find_field(const record_layout& record, const std::string& name) {
    for (const record_field& f : record.fields)
        if (f.name == name) return &f;
    return nullptr;
}

// Walks the TYPEs in declaration order and packs their fields back to back with no padding, each
// field starting at the running size. For example, INTEGER, then DOUBLE, then STRING * 10 get
// offsets 0, 2 and 10, and the record's size is 20.
std::vector<record_layout> lay_out_records(const program& prog, diagnostics& diags) {
    std::vector<record_layout> records;
    for (const user_type& t : prog.types) {
        record_layout r;
        r.name = t.name;
        r.cpp = mangle("ty", t.name, vt::none);
        // A duplicate TYPE is reported but still laid out and appended, and name lookups keep
        // finding the earlier one.
        if (find_record(records, t.name) >= 0)
            diags.error(t.pos, "Duplicate definition: TYPE " + t.name);
        int64_t size = 0;
        for (const user_type::field& f : t.fields) {
            record_field rf;
            rf.name = f.name;
            rf.cpp = mangle("m", f.name, vt::none);
            rf.type = f.type;
            rf.fixed_len = f.fixed_len;
            // A duplicate field is reported yet still added with its own offset.
            if (find_field(r, f.name)) diags.error(f.pos, "Duplicate definition: " + f.name);
            switch (f.type) {
            case vt::i16:
                rf.size = 2;
                break;
            case vt::i32:
            case vt::f32:
                rf.size = 4;
                break;
            case vt::f64:
                rf.size = 8;
                break;
            case vt::str:
                rf.size = f.fixed_len;
                break;
            case vt::user:
                // Only a type declared before this one: a record never contains itself.
                rf.type_index = find_record(records, f.type_name);
                if (rf.type_index < 0) {
                    diags.error(f.pos, "Type not defined: " + f.type_name);
                    continue;
                }
                // The inner record is embedded whole, so its size is already final when it is used
                // here.
                rf.size = records[size_t(rf.type_index)].size;
                break;
            // Any other field type gets no size or offset and is dropped without a diagnostic.
            default:
                continue;
            }
            rf.offset = int32_t(size);
            size += rf.size;
            // Adding this field would push the record past 65535 bytes, so its size is taken back
            // out and the field is dropped. A later, smaller field may still fit.
            if (size > 65535) {
                diags.error(f.pos, "Out of memory: a TYPE is at most 65535 bytes");
                size -= rf.size;
                continue;
            }
            r.fields.push_back(rf);
        }
        r.size = int32_t(size);
        records.push_back(std::move(r));
    }
    return records;
}

namespace {

// The default branch assumes a valid type_index. lay_out_records only keeps user-typed fields
// whose type it found, so this holds.
std::string member_type(const record_field& f, const std::vector<record_layout>& records) {
    switch (f.type) {
    case vt::i16:
        return "int16_t " + f.cpp;
    case vt::i32:
        return "int32_t " + f.cpp;
    case vt::f32:
        return "float " + f.cpp;
    case vt::f64:
        return "double " + f.cpp;
    case vt::str:
        return "uint8_t " + f.cpp + "[" + std::to_string(f.fixed_len) + "]";
    default:
        return records[size_t(f.type_index)].cpp + " " + f.cpp;
    }
}

} // namespace

std::string record_definitions(const std::vector<record_layout>& records) {
    std::string out;
    for (const record_layout& r : records) {
        out += "// TYPE " + r.name + ": " + std::to_string(r.size) + " bytes in a file.\n";
        out += "struct " + r.cpp + " {\n";
        for (const record_field& f : r.fields)
            out += "    " + member_type(f, records) + ";\n";
        // A TYPE with no fields still gets one placeholder member. Its pack and unpack casts below
        // silence unused-parameter warnings.
        if (r.fields.empty()) out += "    uint8_t kv_nothing;\n";
        out += "};\n";
        // kv_pack writes each field into the file image at its offset in little-endian order, and
        // kv_unpack reads it back. Floats travel as their raw bits, and fixed strings are copied
        // byte for byte.
        std::string pack = "inline void kv_pack(const " + r.cpp + "& r, uint8_t* out) {\n";
        std::string unpack = "inline void kv_unpack(" + r.cpp + "& r, const uint8_t* in) {\n";
        if (r.fields.empty()) {
            pack += "    (void)r;\n    (void)out;\n";
            unpack += "    (void)r;\n    (void)in;\n";
        }
        for (const record_field& f : r.fields) {
            std::string at = std::to_string(f.offset);
            std::string m = "r." + f.cpp;
            switch (f.type) {
            case vt::i16:
                pack += "    store_le(out + " + at + ", uint16_t(" + m + "), 2);\n";
                unpack += "    " + m + " = int16_t(load_le(in + " + at + ", 2));\n";
                break;
            case vt::i32:
                pack += "    store_le(out + " + at + ", uint32_t(" + m + "), 4);\n";
                unpack += "    " + m + " = int32_t(load_le(in + " + at + ", 4));\n";
                break;
            case vt::f32:
                pack += "    store_le(out + " + at + ", kv_float_bits(" + m + "), 4);\n";
                unpack += "    " + m + " = kv_bits_float(uint32_t(load_le(in + " + at + ", 4)));\n";
                break;
            case vt::f64:
                pack += "    store_le(out + " + at + ", kv_double_bits(" + m + "), 8);\n";
                unpack += "    " + m + " = kv_bits_double(load_le(in + " + at + ", 8));\n";
                break;
            case vt::str:
                pack += "    std::memcpy(out + " + at + ", " + m + ", " +
                        std::to_string(f.fixed_len) + ");\n";
                unpack += "    std::memcpy(" + m + ", in + " + at + ", " +
                          std::to_string(f.fixed_len) + ");\n";
                break;
            default:
                // A nested record calls the kv_pack and kv_unpack overloads of its own type. Inner
                // types come earlier in the records list, so those overloads are already emitted
                // above.
                pack += "    kv_pack(" + m + ", out + " + at + ");\n";
                unpack += "    kv_unpack(" + m + ", in + " + at + ");\n";
                break;
            }
        }
        out += pack + "}\n" + unpack + "}\n";
    }
    return out;
}
