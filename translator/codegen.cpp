// Checking and generation in one walk per procedure. A procedure's body is written into a buffer
// while its locals are collected; the function is then its header, the locals, and the body.
#include "translator/codegen.h"

#include "translator/builtins.h"
#include "translator/records.h"
#include "translator/code_shape.h"
#include "translator/module_layout.h"
#include "translator/program_reset.h"
#include "translator/runtime_interface.h"
#include "translator/sema.h"
#include "translator/symbols.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string_view>

namespace {

struct value {
    std::string c; // C++ expression
    vt t = vt::none;
    bool lvalue = false; // c names storage that a reference parameter may point at
    int32_t symbol = -1;
    int32_t type_index = -1; // a record's type
    std::string bytes{};     // a fixed-length string's storage (uint8_t*), for GET and PUT
    int32_t fixed_len = 0;   // and its length
    bool impure = false;     // evaluating c may change what other operands read (a FUNCTION, RND)
};

struct proc_info {
    int32_t index = 0; // in prog.procs
    std::string cpp;
    vt result = vt::none;
    bool defined = false;
};

// Module code of more statements than this is laid out as several C++ functions of about
// default_part_statements statements: a compiler's time grows faster than linearly with one
// function's size, while a small program keeps one function, whose variables can live in
// registers across its loops (bench/translator_bench.sh measures both).
constexpr int32_t default_split_above = 200;
constexpr int32_t default_part_statements = 30;
// A program of more statements than this, procedures included, is built for a short compile
// rather than the fastest code (kvarn.conf's "large" options).
constexpr int32_t large_program_above = 400;

struct loop_info {
    char kind; // 'F' FOR, 'D' DO, 'W' WHILE
    std::string exit_label;
};

std::string c_string(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '?') {
            out += "\\?"; // no trigraphs
        } else if (c >= 32 && c < 127) {
            out += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

std::string number_literal(double v, vt t) {
    char buf[64];
    switch (t) {
    case vt::i16:
        std::snprintf(buf, sizeof buf, "int16_t(%d)", int(v));
        break;
    case vt::i32:
        std::snprintf(buf, sizeof buf, "int32_t(%ld)", long(v));
        break;
    case vt::f32: {
        float f = float(v);
        if (std::isinf(f)) return "kv_sng(1e300)";
        std::snprintf(buf, sizeof buf, "%.9g", double(f));
        std::string s = buf;
        if (s.find_first_of(".e") == std::string::npos) s += ".0";
        return "float(" + s + "f)";
    }
    default: {
        if (std::isinf(v)) return "kv_dbl(HUGE_VAL)";
        std::snprintf(buf, sizeof buf, "%.17g", v);
        std::string s = buf;
        if (s.find_first_of(".e") == std::string::npos) s += ".0";
        return "double(" + s + ")";
    }
    }
    return buf;
}

uint32_t input_type_code(vt t) {
    switch (t) {
    case vt::i16:
        return 16;
    case vt::i32:
        return 32;
    case vt::f32:
        return 32 | 0x20000000u;
    case vt::f64:
        return 64 | 0x20000000u;
    default:
        return 0x40000000u;
    }
}

// A source line as a comment: printable characters only, and never a backslash that would
// continue the comment onto the next C++ line.
std::string comment_text(const std::string& line) {
    std::string out;
    for (unsigned char c : line) {
        if (out.size() >= 100) {
            out += "...";
            break;
        }
        out += (c >= 32 && c < 127 && c != '\\') ? char(c) : ' ';
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

struct generator {
    program& prog;
    const translate_options& options;
    diagnostics& diags;
    generator(program& p, const translate_options& o, diagnostics& d)
        : prog(p), options(o), diags(d) {}

    std::vector<symbol> syms;
    std::vector<record_layout> records;
    std::vector<std::map<std::string, int32_t>> scopes; // per procedure: key -> symbol
    std::map<std::string, proc_info> procs;             // by bare upper-case name
    std::vector<deftype_table> proc_deftypes; // the DEFtype table each procedure starts with
    deftype_table deftypes;
    int32_t cur = 0; // procedure being generated
    int option_base = 0;
    bool meta_dynamic = false; // $DYNAMIC in force: every DIM makes a dynamic array
    std::set<std::string> erased_and_dimmed_again; // module arrays (name and suffix) DIMmed anew

    std::string globals, prototypes, functions, entry_init;
    std::string body, locals, exit_code;
    int indent = 1;
    int unique = 0;
    std::vector<loop_info> loops;
    std::set<std::string> targets_here;                         // labels some statement jumps to
    std::map<std::string, int32_t> label_ids, module_label_ids; // a label's statement id
    std::vector<int32_t> ids_here; // every statement id of the function, for its dispatch
    int32_t next_id = 0;
    std::vector<int32_t> gosubs_here;
    bool any_return_label = false;
    // ON ERROR GOTO a label somewhere in the program: RESUME may come back to any module statement.
    bool has_error_handler = false;
    // Labels some statement names other than by a direct jump (ON ERROR, RESUME, RETURN, event
    // traps): their ids reach the dispatch.
    std::set<std::string> indirect_labels;
    // The module's numbers are locals of its function when nothing else can reach them: no
    // procedure (DEF FN included) and no COMMON, and no event trap, whose handler runs in a new
    // call of the function. The compiler then keeps them in registers across a loop, since the
    // statement check cannot change them.
    bool module_locals = false;
    // RUN and CLEAR: the program restarts (kv_start_at names the line a RUN starts at), a CLEAR
    // past the program's start resets its state (both through kv_reset), TRON traces lines.
    bool has_run = false, run_to_line = false, clears = false, traces = false;
    // A large module's code is laid out as several C++ functions (translator/module_layout.h),
    // cut every part_statements statements where no block is open; its variables are then
    // globals, since no part's locals outlive it.
    bool split_module = false;
    int32_t part_statements = 0;
    std::vector<size_t> module_cuts;
    bool laid_out_in_parts = false;
    bool large_program = false;
    // COMMON: the statements in the program, those generated so far, and the table's entries in
    // the order of the statements (the C++ initialisers of the program's common_item table).
    int32_t common_statements = 0;
    int32_t commons_seen = 0;
    std::vector<std::string> common_entries;
    std::set<int32_t> in_common;

    // ---- diagnostics -------------------------------------------------------------------------

    void error(source_pos pos, const std::string& message) { diags.error(pos, message); }
    source_pos pos_of(int32_t e) const { return prog.exprs[size_t(e)].pos; }

    // ---- output ------------------------------------------------------------------------------

    // Every C++ function starts with empty code, labels, loops and statement ids of its own.
    void begin_function() {
        body.clear();
        locals.clear();
        exit_code.clear();
        loops.clear();
        targets_here.clear();
        gosubs_here.clear();
        label_ids.clear();
        ids_here.clear();
        ends_here.clear();
        frame_ids.clear();
        next_id = 0;
        indent = 1;
    }

    void line(const std::string& text) {
        body += std::string(size_t(indent) * 4, ' ') + text + "\n";
    }
    // A label of the generated control flow; some are never jumped to.
    void place(const std::string& label) { line(label + ": __attribute__((unused));"); }
    std::string fresh(const char* prefix) { return std::string(prefix) + std::to_string(++unique); }

    int32_t last_line = 0;
    void source_comment(const stmt& s) {
        if (cur == 0) last_line = s.line;
        std::string where = "line " + std::to_string(s.line);
        const auto& files = diags.files;
        if (s.pos.file >= 0 && size_t(s.pos.file) < files.size()) {
            const auto& lines = files[size_t(s.pos.file)].lines;
            if (s.pos.line >= 1 && size_t(s.pos.line) <= lines.size())
                where += ": " + comment_text(lines[size_t(s.pos.line - 1)]);
        }
        line("// " + where);
    }

    // The statement frame around body text: the statement's id label (a retry comes back to it),
    // its body, the release of its temporaries when it can make any, and the statement check.
    // A body that leaves early with break keeps a do-while around it; one with declarations gets
    // braces, so no label is crossed by them.
    //
    // A statement made only of arithmetic, numeric array elements and plain assignments (its
    // calls all quiet or reporting their failure, see code_shape.h) has no check on its way
    // without errors: a failing operation sets the statement's flag and the statement jumps to a
    // check placed aside. Events wait for the next full check, which every loop's way back has
    // (loop_edge: the NEXT, a loop's condition; a GOTO writes its own), so a loop of such
    // statements still sees them once a pass.
    int32_t framed(const stmt& s, const std::string& text, bool loop_edge = false) {
        if (reports_its_failures(text)) return framed_inline(s, text, loop_edge);
        int32_t id = new_id();
        place("s_" + std::to_string(id));
        bool one_line = text.find('\n') + 1 == text.size();
        if (text.find("break;") != std::string::npos) {
            line("do {");
            body += text;
            line("} while (false);");
        } else if (one_line && !declares(text)) {
            body += text.substr(text.size() > 4 && text.compare(0, 4, "    ") == 0 ? 4 : 0);
        } else {
            line("{");
            body += text;
            line("}");
        }
        statement_end(id, s.line, may_make_temporaries(text));
        return id;
    }
    int32_t framed_inline(const stmt& s, const std::string& text, bool loop_edge) {
        int32_t id = new_id();
        std::string n = std::to_string(id);
        place("s_" + n);
        bool can_fail = may_raise_error(text);
        bool breaks = text.find("break;") != std::string::npos;
        if (can_fail || breaks || text.find('\n') + 1 != text.size() || declares(text)) {
            line("{");
            if (can_fail) line("    bool kv_f = false;");
            if (breaks) line("do {");
            body += can_fail ? with_failure_flag(text) : text;
            if (breaks) line("} while (false);");
            if (can_fail) line("    if (kv_f) [[unlikely]] goto e_" + n + ";");
            line("}");
        } else {
            body += text.substr(text.size() > 4 && text.compare(0, 4, "    ") == 0 ? 4 : 0);
        }
        ends_here[id] = true;
        if (loop_edge) check_line(id, s.line);
        if (can_fail) failure_check(id, s.line);
        if (resumable()) place("n_" + n);
        return id;
    }
    // The check of a statement whose operation failed, aside from its way without errors.
    void failure_check(int32_t id, int32_t basic_line) {
        std::string n = std::to_string(id);
        line("if (false) {");
        place("e_" + n);
        line("    if ((jump = statement_check(" + n + ", " + std::to_string(basic_line) +
             ")) != 0) { if (jump == " + n + ") goto s_" + n + "; goto dispatch; }");
        line("}");
    }
    // True when the line opens with a declaration ("type name", "type* name").
    static bool declares(const std::string& text) {
        size_t i = text.find_first_not_of(' ');
        if (i == std::string::npos) return false;
        size_t j = i;
        while (j < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_'))
            j++;
        if (j == i) return false;
        if (j < text.size() && text[j] == '*') j++;
        if (j >= text.size() || text[j] != ' ') return false;
        j++;
        return j < text.size() &&
               (std::isalpha(static_cast<unsigned char>(text[j])) || text[j] == '_');
    }
    // A statement's id: a frame id, which the dispatch needs only where RESUME can come back to
    // it (a module with an error handler); a retry jumps back to it from the statement's end.
    int32_t new_id() {
        int32_t id = ++next_id;
        ids_here.push_back(id);
        frame_ids.insert(id);
        return id;
    }
    std::map<int32_t, bool> ends_here;
    std::set<int32_t> frame_ids;
    // RESUME NEXT can come back after a statement of the module when the program has a handler.
    bool resumable() const { return cur == 0 && has_error_handler; }
    // The statement check: when something is pending, its jump (a retry of this statement, a
    // handler, a RESUME target, a RETURN point, leaving the function).
    void check_line(int32_t id, int32_t basic_line) {
        std::string n = std::to_string(id);
        line("if (check_due() && (jump = statement_check(" + n + ", " + std::to_string(basic_line) +
             ")) != 0) { if (jump == " + n + ") goto s_" + n + "; goto dispatch; }");
    }
    void statement_end(int32_t id, int32_t basic_line, bool temporaries = true) {
        ends_here[id] = true;
        if (temporaries) line("release_temporaries();");
        check_line(id, basic_line);
        if (resumable()) place("n_" + std::to_string(id));
    }
    std::string stmt_line(const std::string& text) const {
        return std::string(size_t(indent + 1) * 4, ' ') + text + "\n";
    }

    // ---- types and conversions ---------------------------------------------------------------

    std::string convert(const value& v, vt to, source_pos pos) {
        if (v.t == to) return v.c;
        if (!is_numeric(v.t) || !is_numeric(to)) {
            if (v.t != vt::none) error(pos, "Type mismatch");
            return to == vt::str ? "empty_string" : cpp_type(to) + "(0)";
        }
        switch (to) {
        case vt::i16:
            return v.t == vt::i32 ? "kv_i16(" + v.c + ")" : "kv_cint(double(" + v.c + "))";
        case vt::i32:
            return is_integer(v.t) ? "int32_t(" + v.c + ")" : "kv_clng(double(" + v.c + "))";
        case vt::f32:
            return v.t == vt::f64 ? "kv_sng(" + v.c + ")" : "float(" + v.c + ")";
        default:
            return "double(" + v.c + ")";
        }
    }

    value numeric(int32_t e) {
        value v = expression(e);
        if (!is_numeric(v.t) && v.t != vt::none) {
            error(pos_of(e), "Type mismatch");
            return value{"int16_t(0)", vt::i16};
        }
        if (v.t == vt::none) v = value{"int16_t(0)", vt::i16};
        return v;
    }
    value string_value(int32_t e) {
        value v = expression(e);
        if (v.t != vt::str) {
            if (v.t != vt::none) error(pos_of(e), "Type mismatch");
            return value{"empty_string", vt::str};
        }
        return v;
    }
    std::string int32_arg(int32_t e) {
        value v = numeric(e);
        return convert(v, vt::i32, pos_of(e));
    }

    // ---- symbols -----------------------------------------------------------------------------

    vt implicit_type(const std::string& name, char suffix) const {
        if (suffix) return type_of_char(suffix);
        return deftypes.of(name);
    }

    // Looks a key up in this procedure and, from a procedure, among the module's shared names.
    int32_t find(const std::string& key) const {
        auto& here = scopes[size_t(cur)];
        auto it = here.find(key);
        if (it != here.end()) return it->second;
        if (cur != 0) {
            auto& module = scopes[0];
            auto m = module.find(key);
            if (m != module.end()) {
                const symbol& s = syms[size_t(m->second)];
                if (s.shared || s.kind == sym_kind::constant || prog.procs[size_t(cur)].is_def_fn)
                    return m->second;
            }
        }
        return -1;
    }

    // The key of a name: a name declared AS a type is found by its bare name.
    std::string key_of(const std::string& name, char suffix, bool array) const {
        std::string bare = name + (array ? "()" : "");
        if (!suffix) {
            int32_t s = find(bare + " ");
            if (s >= 0) return bare + " ";
        }
        vt t = implicit_type(name, suffix);
        return bare + std::string(1, type_char(t));
    }

    int32_t add_symbol(symbol s, const std::string& key) {
        syms.push_back(std::move(s));
        int32_t id = int32_t(syms.size() - 1);
        scopes[size_t(syms.back().owner)][key] = id;
        return id;
    }

    // Declares storage for a new variable or array of the current procedure.
    int32_t new_variable(const std::string& name, vt t, bool array, bool declared_as,
                         bool is_static, int32_t fixed_len, source_pos pos,
                         int32_t type_index = -1) {
        symbol s;
        s.kind = array ? sym_kind::array : sym_kind::variable;
        s.name = name;
        s.type = t;
        s.owner = cur;
        s.declared_as = declared_as;
        s.fixed_len = fixed_len;
        s.is_static = is_static || (cur != 0 && prog.procs[size_t(cur)].is_static);
        // The module's storage and a procedure's STATIC variables live at namespace scope, where
        // RUN and CLEAR reach them (translator/program_reset.h); a STATIC one is named after its
        // procedure.
        const bool lasting = cur == 0 || s.is_static;
        std::string prefix = cur == 0  ? (array ? "ga" : "g")
                             : lasting ? (array ? "sa" : "s") + std::to_string(cur)
                                       : (array ? "la" : "l");
        s.cpp = mangle(prefix, name, t);
        s.type_index = type_index;
        if (t == vt::user && type_index < 0) {
            error(pos, "Type not defined");
            t = vt::i16;
            s.type = t;
        }
        std::string key = name + (array ? "()" : "") +
                          (declared_as ? std::string(" ") : std::string(1, type_char(t)));
        if (array) {
            // Described (kind, element size, storage class) where the function starts: the
            // storage class is known only once the DIM statements have been read.
            std::string decl = "rt_array " + s.cpp + "{};";
            if (lasting)
                globals += decl + "\n";
            else {
                locals += "    " + decl + "\n";
                exit_code += "    array_release(" + s.cpp + ");\n";
            }
        } else if (t == vt::user) {
            std::string decl = record_cpp(type_index) + " " + s.cpp + "{};";
            if (lasting)
                globals += decl + "\n";
            else
                locals += "    " + decl + "\n";
        } else if (t == vt::str && fixed_len > 0) {
            std::string n = std::to_string(fixed_len);
            std::string buffer = s.cpp + "_bytes";
            if (lasting) {
                // Made once: a restart finds the descriptor in place.
                globals += "uint8_t " + buffer + "[" + n + "];\nrt_str* " + s.cpp + " = nullptr;\n";
                entry_init += "    if (!" + s.cpp + ") " + s.cpp + " = str_fixed(" + buffer + ", " +
                              n + ", false);\n";
            } else {
                locals += "    uint8_t " + buffer + "[" + n + "] = {};\n";
                locals +=
                    "    rt_str* " + s.cpp + " = str_fixed(" + buffer + ", " + n + ", false);\n";
                exit_code += "    str_free(" + s.cpp + ");\n";
            }
        } else if (t == vt::str) {
            if (lasting) {
                globals += "rt_str* " + s.cpp + " = nullptr;\n";
                entry_init += "    if (!" + s.cpp + ") " + s.cpp +
                              (cur == 0 && addressed.count(name) ? " = low_string_variable();\n"
                                                                 : " = kv_new_string();\n");
            } else {
                locals += "    rt_str* " + s.cpp + " = kv_new_string();\n";
                exit_code += "    str_free(" + s.cpp + ");\n";
            }
        } else if (cur == 0 && addressed.count(name)) {
            // VARPTR, VARPTR$ or SADD names it: it lives in the runtime's low area for good.
            static const char* const homes[] = {"", "low_int_variable", "low_lng_variable",
                                                "low_sng_variable", "low_dbl_variable"};
            std::string at = s.cpp + "_at";
            globals += cpp_type(t) + "* " + at + " = nullptr;\n";
            entry_init += "    if (!" + at + ") " + at + " = " + homes[int(t)] + "();\n";
            s.cpp = "(*" + at + ")";
        } else {
            std::string decl = cpp_type(t) + " " + s.cpp + " = 0;";
            if (cur == 0 && module_locals)
                locals += "    [[maybe_unused]] " + decl + "\n";
            else if (lasting)
                globals += decl + "\n";
            else
                locals += "    " + decl + "\n";
        }
        return add_symbol(std::move(s), key);
    }

    // The value of a symbol as an lvalue expression.
    value symbol_value(int32_t id) {
        const symbol& s = syms[size_t(id)];
        value v;
        v.t = s.type;
        v.lvalue = true;
        v.symbol = id;
        v.c = (s.is_param && s.by_reference && s.type != vt::str) ? "(*" + s.cpp + ")" : s.cpp;
        v.type_index = s.type_index;
        if (s.type == vt::str && s.fixed_len > 0 && !s.is_param) {
            v.bytes = s.cpp + "_bytes";
            v.fixed_len = s.fixed_len;
        }
        if (s.kind == sym_kind::constant) {
            v.lvalue = false;
            v.c = s.cpp;
        }
        return v;
    }

    const procedure* procedure_named(const std::string& name, proc_info** info) {
        auto it = procs.find(name);
        if (it == procs.end()) return nullptr;
        if (info) *info = &it->second;
        if (it->second.index < 0) return nullptr;
        return &prog.procs[size_t(it->second.index)];
    }

    int32_t array_symbol(const expr& e, int dims, bool create) {
        std::string key = key_of(e.text, e.suffix, true);
        int32_t id = find(key);
        // An array of COMMON used before any DIM is dimensioned as one used without DIM (values
        // given by CHAIN replace that storage with theirs).
        const bool common_undimensioned = id >= 0 && create && in_common.count(id) &&
                                          !syms[size_t(id)].dimensioned &&
                                          syms[size_t(id)].implicit_dim.empty();
        if ((id >= 0 && !common_undimensioned) || !create) return id;
        // An array used without DIM has subscripts 0 (or the OPTION BASE) to 10.
        if (id < 0)
            id =
                new_variable(e.text, implicit_type(e.text, e.suffix), true, false, false, 0, e.pos);
        symbol& sym = syms[size_t(id)];
        sym.dims = dims;
        if (dims < 1) return id;
        std::vector<std::string> lower(size_t(dims), std::to_string(option_base));
        std::vector<std::string> upper(size_t(dims), "10");
        sym.implicit_dim = dim_call("array_dim", sym.cpp, lower, upper);
        return id;
    }

    // array_dim or array_redim with the bounds in two little arrays of the statement.
    static std::string dim_call(const char* f, const std::string& array,
                                const std::vector<std::string>& lower,
                                const std::vector<std::string>& upper) {
        std::string lo, hi;
        for (size_t k = 0; k < upper.size(); k++) {
            lo += (k ? ", " : "") + lower[k];
            hi += (k ? ", " : "") + upper[k];
        }
        return "{ const int32_t kv_lo[] = {" + lo + "}; const int32_t kv_hi[] = {" + hi + "}; " +
               f + "(" + array + ", " + std::to_string(upper.size()) + ", kv_lo, kv_hi); }";
    }

    // The runtime's element kind and size of an array symbol.
    std::string array_describe_call(const symbol& s) const {
        const char* kind = "elem_single";
        std::string size = "0";
        switch (s.type) {
        case vt::i16:
            kind = "elem_integer";
            break;
        case vt::i32:
            kind = "elem_long";
            break;
        case vt::f64:
            kind = "elem_double";
            break;
        case vt::str:
            kind = s.fixed_len > 0 ? "elem_fixed_string" : "elem_string";
            if (s.fixed_len > 0) size = std::to_string(s.fixed_len);
            break;
        case vt::user:
            kind = "elem_record";
            size = "int32_t(sizeof(" + record_cpp(s.type_index) + "))";
            break;
        default:
            break;
        }
        return "array_describe(" + s.cpp + ", " + kind + ", " + size + ", " +
               (s.dynamic ? "true" : "false") + ");";
    }

    // The arrays of a function described before its first statement (with the implicit DIMs of
    // arrays used without one). The module's start also describes the STATIC arrays of every
    // procedure, which live as long as the module's own.
    std::string array_setup(int32_t owner) const {
        std::string text;
        for (const symbol& s : syms) {
            if (s.kind != sym_kind::array || s.is_param) continue;
            const int32_t described_by = s.owner != 0 && s.is_static ? 0 : s.owner;
            if (described_by != owner) continue;
            text += "    " + array_describe_call(s) + "\n";
            // Once: a restart may find the array still dimensioned.
            if (!s.implicit_dim.empty())
                text += "    if (" + s.cpp + ".count == 0) " + s.implicit_dim + "\n";
        }
        return text;
    }

    // An element of an array: storage generated code reads and writes in place.
    std::string element_access(const symbol& s, const std::string& array,
                               const std::string& subs) const {
        switch (s.type) {
        case vt::i16:
            return "(*arr_int(" + array + ", " + subs + "))";
        case vt::i32:
            return "(*arr_lng(" + array + ", " + subs + "))";
        case vt::f64:
            return "(*arr_dbl(" + array + ", " + subs + "))";
        case vt::str:
            return std::string(s.fixed_len > 0 ? "arr_fstr(" : "arr_str(") + array + ", " + subs +
                   ")";
        case vt::user:
            return "(*arr_rec<" + record_cpp(s.type_index) + ">(" + array + ", " + subs + "))";
        default:
            return "(*arr_sng(" + array + ", " + subs + "))";
        }
    }

    std::string record_cpp(int32_t type_index) const {
        if (type_index < 0 || size_t(type_index) >= records.size()) return "int16_t";
        return records[size_t(type_index)].cpp;
    }

    // A type named in AS: its index, or -1 after "Type not defined".
    int32_t type_named(const std::string& name, source_pos pos) {
        int32_t k = find_record(records, name);
        if (k < 0) error(pos, "Type not defined: " + name);
        return k;
    }

    // An element of a record value: a.b, with the record's storage as its own.
    value member(const value& base, const std::string& name, source_pos pos) {
        if (base.t != vt::user || base.type_index < 0) {
            if (base.t != vt::none) error(pos, "Type mismatch");
            return value{"int16_t(0)", vt::none};
        }
        const record_field* f = find_field(records[size_t(base.type_index)], name);
        if (!f) {
            error(pos, "Element not defined: " + name);
            return value{"int16_t(0)", vt::none};
        }
        value v;
        v.t = f->type;
        v.type_index = f->type_index;
        v.lvalue = base.lvalue;
        std::string m = base.c + "." + f->cpp;
        if (f->type == vt::str) {
            v.c = "str_fixed(" + m + ", " + std::to_string(f->fixed_len) + ", true)";
            v.bytes = m;
            v.fixed_len = f->fixed_len;
        } else {
            v.c = m;
        }
        return v;
    }

    // A dotted name whose first part is a record variable: P.X.Y is members of P. Any other
    // dotted name is an ordinary variable, as in the old listings.
    bool record_path(const expr& e, value& out) {
        size_t dot = e.text.find('.');
        if (dot == std::string::npos || e.has_parens) return false;
        int32_t s = find(e.text.substr(0, dot) + " ");
        if (s < 0 || syms[size_t(s)].type != vt::user || syms[size_t(s)].kind != sym_kind::variable)
            return false;
        value v = symbol_value(s);
        size_t start = dot + 1;
        for (;;) {
            size_t next = e.text.find('.', start);
            v = member(v, e.text.substr(start, next - start), e.pos);
            if (next == std::string::npos || v.t == vt::none) break;
            start = next + 1;
        }
        out = v;
        return true;
    }

    // ---- expressions -------------------------------------------------------------------------

    value expression(int32_t id) {
        const expr& e = prog.exprs[size_t(id)];
        switch (e.kind) {
        case ek::number: {
            vt t = literal_type(e.number_type);
            return value{number_literal(e.value, t), t};
        }
        case ek::string:
            return value{"kv_lit(" + c_string(e.text) + ", " + std::to_string(e.text.size()) + ")",
                         vt::str};
        case ek::unary:
            return unary(e);
        case ek::binary:
            return binary(e);
        case ek::builtin:
            return builtin(e);
        case ek::name:
            return name_value(id, false);
        case ek::member:
            return member(expression(e.args[0]), e.text, e.pos);
        }
        return value{"int16_t(0)", vt::i16};
    }

    value unary(const expr& e) {
        value a = numeric(e.args[0]);
        value r{"kv_neg(" + a.c + ")", a.t};
        if (e.text != "-") {
            vt t = a.t == vt::i16 ? vt::i16 : vt::i32;
            r = value{cpp_type(t) + "(~" + convert(a, t, e.pos) + ")", t};
        }
        r.impure = a.impure;
        return r;
    }

    // Operands are evaluated left to right, as the classic compilers did; C++ leaves the order of
    // a call's arguments open (g++ takes them right to left). Where it can matter (an operand
    // with side effects and another that is not a literal) the two values are taken in order into
    // a pair (kv_ordered) and the operation is applied to them.
    value binary(const expr& e) {
        value a = expression(e.args[0]);
        value b = expression(e.args[1]);
        const bool literal_a = is_literal(e.args[0]), literal_b = is_literal(e.args[1]);
        if (!(a.impure || b.impure) || literal_a || literal_b || a.t == vt::none ||
            b.t == vt::none) {
            value r = binary_of(e, a, b);
            r.impure = a.impure || b.impure;
            return r;
        }
        const std::string first = a.c, second = b.c;
        a.c = "kv_l";
        b.c = "kv_r";
        a.lvalue = b.lvalue = false;
        value r = binary_of(e, a, b);
        r.c = "kv_ordered(kv_pair{" + first + ", " + second +
              "}, [](auto kv_l, auto kv_r) { return " + r.c + "; })";
        r.impure = true;
        return r;
    }

    bool is_literal(int32_t id) const {
        const ek k = prog.exprs[size_t(id)].kind;
        return k == ek::number || k == ek::string;
    }

    value binary_of(const expr& e, value a, value b) {
        const std::string& op = e.text;
        bool relational =
            op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=";
        if (a.t == vt::str || b.t == vt::str) {
            if (a.t != b.t) {
                error(e.pos, "Type mismatch");
                return value{"int16_t(0)", vt::i16};
            }
            if (op == "+") return value{"str_concat(" + a.c + ", " + b.c + ")", vt::str};
            static const std::map<std::string, std::string> compare = {
                {"=", "str_equal"},   {"<>", "str_not_equal"},  {"<", "str_less"},
                {">", "str_greater"}, {"<=", "str_less_equal"}, {">=", "str_greater_equal"}};
            auto it = compare.find(op);
            if (it == compare.end()) {
                error(e.pos, "Type mismatch");
                return value{"int16_t(0)", vt::i16};
            }
            return value{"int16_t(" + it->second + "(" + a.c + ", " + b.c + "))", vt::i16};
        }
        if (!is_numeric(a.t) || !is_numeric(b.t)) {
            if (a.t == vt::user || b.t == vt::user) error(e.pos, "Type mismatch");
            return value{"int16_t(0)", vt::i16};
        }
        if (relational) {
            vt t = promote(a.t, b.t);
            std::string cop = op == "=" ? "==" : op == "<>" ? "!=" : op;
            return value{"kv_bool(" + convert(a, t, e.pos) + " " + cop + " " +
                             convert(b, t, e.pos) + ")",
                         vt::i16};
        }
        if (op == "+" || op == "-" || op == "*") {
            vt t = promote(a.t, b.t);
            const char* f = op == "+" ? "kv_add" : op == "-" ? "kv_sub" : "kv_mul";
            return value{
                std::string(f) + "(" + convert(a, t, e.pos) + ", " + convert(b, t, e.pos) + ")", t};
        }
        if (op == "/" || op == "^") {
            vt t = (a.t == vt::f64 || b.t == vt::f64) ? vt::f64 : vt::f32;
            const char* f = op == "/" ? "kv_div" : "kv_pow";
            return value{
                std::string(f) + "(" + convert(a, t, e.pos) + ", " + convert(b, t, e.pos) + ")", t};
        }
        vt t = (a.t == vt::i16 && b.t == vt::i16) ? vt::i16 : vt::i32;
        std::string x = convert(a, t, e.pos), y = convert(b, t, e.pos);
        std::string ct = cpp_type(t);
        if (op == "\\") return value{"kv_idiv(" + x + ", " + y + ")", t};
        if (op == "MOD") return value{"kv_mod(" + x + ", " + y + ")", t};
        if (op == "AND") return value{ct + "(" + x + " & " + y + ")", t};
        if (op == "OR") return value{ct + "(" + x + " | " + y + ")", t};
        if (op == "XOR") return value{ct + "(" + x + " ^ " + y + ")", t};
        if (op == "EQV") return value{ct + "(~(" + x + " ^ " + y + "))", t};
        if (op == "IMP") return value{ct + "(~" + x + " | " + y + ")", t};
        error(e.pos, "Syntax error");
        return value{"int16_t(0)", vt::i16};
    }

    // VARPTR, VARPTR$, SADD and VARSEG of a variable: module-level variables they name live in
    // the runtime's low area (segment 0x50); any other variable is error 5 when the program runs.
    value address_function(const expr& e) {
        const expr* a = e.args.size() == 1 ? &prog.exprs[size_t(e.args[0])] : nullptr;
        if (!a || a->kind != ek::name) {
            error(e.pos, "Expected: " + e.text + "(variable)");
            return value{"int16_t(0)", vt::i16};
        }
        if (a->has_parens) {
            proc_info* info = nullptr;
            procedure_named(a->text, &info);
            if (info && info->result != vt::none) {
                error(a->pos, "Expected: variable, found function " + a->text);
                return value{"int16_t(0)", vt::i16};
            }
        }
        value v = expression(e.args[0]);
        if (!v.lvalue) {
            error(a->pos, "Expected: variable");
            return value{"int16_t(0)", vt::i16};
        }
        bool text = v.t == vt::str;
        if (e.text == "VARSEG") return value{"int32_t(kv_varseg())", vt::i32};
        if (e.text == "SADD") {
            if (!text) error(a->pos, "Type mismatch");
            return value{text ? "sadd_function(" + v.c + ")" : "0", vt::i32};
        }
        if (e.text == "VARPTR")
            return value{text ? "varptr_string(" + v.c + ")" : "varptr_number(&" + v.c + ")",
                         vt::i32};
        if (v.t == vt::user) {
            error(a->pos, "Type mismatch");
            return value{"str_new(0, true)", vt::str};
        }
        // The type bytes DRAW and PLAY read from a reference.
        const char* type_byte = v.t == vt::i16   ? "2"
                                : v.t == vt::i32 ? "20"
                                : v.t == vt::f32 ? "4"
                                                 : "8";
        return value{text ? "varptr_text_string(" + v.c + ")"
                          : "varptr_text_number(" + std::string(type_byte) + ", &" + v.c + ")",
                     vt::str};
    }

    value builtin(const expr& e) {
        // A program without line numbers has no line for ERL to name.
        if (e.text == "ERL" && e.args.empty() && !prog.line_numbers)
            return value{"int32_t(0)", vt::i32};
        if (e.text == "LBOUND" || e.text == "UBOUND") return bound_function(e);
        if (e.text == "LEN" && e.args.size() == 1) return len_function(e);
        if (e.text == "VARPTR" || e.text == "VARPTR$" || e.text == "SADD" || e.text == "VARSEG")
            return address_function(e);
        std::vector<vt> types;
        for (int32_t a : e.args)
            types.push_back(expression_type(a));
        int b = find_builtin_function(e.text, types);
        if (b < 0) b = refused_function(e.text);
        if (b < 0) {
            if (e.args.empty() || find_builtin_function(e.text, {}) < 0)
                error(e.pos, "Argument-count mismatch: " + e.text);
            else
                error(e.pos, "Argument-count mismatch: " + e.text);
            return value{"int16_t(0)", vt::i16};
        }
        const builtin_function& f = builtin_functions[b];
        if (!*f.cpp) {
            error(e.pos, "This function is not supported yet: " + e.text);
            return value{f.result == vt::str ? "str_new(0, true)" : "int16_t(0)",
                         f.result == vt::str ? vt::str : vt::i16};
        }
        std::vector<std::string> args;
        std::vector<bool> arg_impure(e.args.size(), false);
        vt first = vt::none;
        // What reads input, draws random numbers or calls into the runtime by name changes state.
        bool impure = e.text == "RND" || e.text == "INKEY$" || e.text == "INPUT$" ||
                      e.text == "INP" || e.text == "SHELL" || e.text.find('_') != std::string::npos;
        for (size_t i = 0; i < e.args.size(); i++) {
            char kind = f.args[i];
            source_pos pos = pos_of(e.args[i]);
            if (kind == 's') {
                value v = string_value(e.args[i]);
                impure = impure || v.impure;
                arg_impure[i] = v.impure;
                args.push_back(v.c);
                continue;
            }
            value v = numeric(e.args[i]);
            impure = impure || v.impure;
            arg_impure[i] = v.impure;
            if (i == 0) first = v.t;
            switch (kind) {
            case 'i':
                args.push_back(convert(v, vt::i32, pos));
                break;
            case 'f':
                args.push_back(convert(v, vt::f32, pos));
                break;
            case 'd':
                args.push_back(convert(v, vt::f64, pos));
                break;
            case 'u':
                args.push_back(colour_arg(v, pos));
                break;
            default:
                if (f.real_result) {
                    vt t = v.t == vt::f64 ? vt::f64 : vt::f32;
                    args.push_back(convert(v, t, pos));
                    first = t;
                } else {
                    args.push_back(v.c);
                }
            }
        }
        // Arguments with side effects another could see are taken in order into the parameters
        // of a small function that applies the operation.
        const bool ordered = order_matters(e.args, arg_impure);
        std::string text;
        for (const char* c = f.cpp; *c; c++) {
            if (*c == '%' && c[1] >= '1' && c[1] <= '9') {
                size_t k = size_t(c[1] - '1');
                if (k >= args.size())
                    text += "0";
                else if (ordered)
                    text += "kv_a" + std::to_string(k + 1);
                else
                    text += "(" + args[k] + ")";
                c++;
            } else if (*c == '%' && c[1] == 't') {
                text += cpp_type(first == vt::none ? vt::f32 : first);
                c++;
            } else {
                text += *c;
            }
        }
        if (ordered) {
            std::string params, list;
            for (size_t k = 0; k < args.size(); k++) {
                params += std::string(k ? ", " : "") + "auto kv_a" + std::to_string(k + 1);
                list += std::string(k ? ", " : "") + args[k];
            }
            text = "kv_call_in_order([](" + params + ") { return " + text + "; }, std::tuple{" +
                   list + "})";
        }
        vt result = f.result;
        if (result == vt::none) result = first;
        if (f.real_result) result = first == vt::f64 ? vt::f64 : vt::f32;
        value r{text, result};
        r.impure = impure;
        return r;
    }

    // The type of an expression without generating it twice: generation is pure apart from
    // implicit declarations and diagnostics, so it is done into a scratch state.
    vt expression_type(int32_t id) {
        const expr& e = prog.exprs[size_t(id)];
        switch (e.kind) {
        case ek::string:
            return vt::str;
        case ek::number:
            return literal_type(e.number_type);
        case ek::name: {
            if (e.suffix) return type_of_char(e.suffix);
            int32_t s = find(key_of(e.text, 0, e.has_parens));
            if (s >= 0) return syms[size_t(s)].type;
            proc_info* info = nullptr;
            if (procedure_named(e.text, &info) && info->result != vt::none) return info->result;
            return deftypes.of(e.text);
        }
        case ek::builtin: {
            for (int i = 0; i < builtin_function_count; i++)
                if (e.text == builtin_functions[i].name)
                    return builtin_functions[i].result == vt::str ? vt::str : vt::f64;
            return vt::f64;
        }
        case ek::binary: {
            vt a = expression_type(e.args[0]);
            return a == vt::str && e.text == "+" ? vt::str : vt::f64;
        }
        default:
            return vt::f64;
        }
    }

    // LEN of a string, of a record (its bytes in a file) or of a numeric variable (its size).
    value len_function(const expr& e) {
        value v = expression(e.args[0]);
        if (v.t == vt::str) return value{"kv_len(" + v.c + ")", vt::i32};
        if (v.t == vt::user && v.type_index >= 0)
            return value{"int32_t(" + std::to_string(records[size_t(v.type_index)].size) + ")",
                         vt::i32};
        if (is_numeric(v.t) && v.lvalue) {
            int size = v.t == vt::i16 ? 2 : v.t == vt::f64 ? 8 : 4;
            return value{"int32_t(" + std::to_string(size) + ")", vt::i32};
        }
        if (v.t != vt::none) error(pos_of(e.args[0]), "Type mismatch");
        return value{"int32_t(0)", vt::i32};
    }

    value bound_function(const expr& e) {
        if (e.args.empty() || e.args.size() > 2 || prog.exprs[size_t(e.args[0])].kind != ek::name) {
            error(e.pos, "Expected: " + e.text + "(array [, dimension])");
            return value{"int16_t(0)", vt::i16};
        }
        const expr& a = prog.exprs[size_t(e.args[0])];
        int32_t s = array_symbol(a, 1, false);
        if (s < 0) {
            error(a.pos, "Array not defined");
            return value{"int16_t(0)", vt::i16};
        }
        std::string dim = e.args.size() == 2 ? int32_arg(e.args[1]) : "1";
        return value{std::string(e.text == "UBOUND" ? "array_ubound(" : "array_lbound(") +
                         syms[size_t(s)].cpp + ", " + dim + ")",
                     vt::i32};
    }

    std::string subscripts(const expr& e) {
        std::string list;
        for (size_t i = 0; i < e.args.size(); i++)
            list += std::string(i ? ", " : "") + int32_arg(e.args[i]);
        return list;
    }

    // A name: variable, constant, array element, or a function call.
    value name_value(int32_t id, bool as_target) {
        const expr& e = prog.exprs[size_t(id)];
        proc_info* info = nullptr;
        const procedure* pr = procedure_named(e.text, &info);
        if (info && info->result != vt::none) {
            bool own = info->index == cur;
            if (own && as_target && !e.has_parens) {
                value v{"kv_result", info->result, true};
                return v;
            }
            if (as_target) {
                error(e.pos, "Duplicate definition: " + e.text + " is a FUNCTION");
                return value{"kv_result", info->result, true};
            }
            return call_function(e, pr, *info);
        }
        if (e.text.compare(0, 2, "FN") == 0) {
            error(e.pos, "Function not defined: " + e.text);
            return value{"int16_t(0)", vt::i16};
        }
        value path;
        if (record_path(e, path)) {
            if (as_target && !path.lvalue && path.t != vt::none) error(e.pos, "Expected: variable");
            return path;
        }
        if (e.has_parens) {
            int32_t s = array_symbol(e, int(e.args.size()), true);
            if (syms[size_t(s)].dims < 0)
                syms[size_t(s)].dims = int(e.args.size());
            else if (syms[size_t(s)].dims != int(e.args.size()))
                error(e.pos, "Wrong number of dimensions");
            if (e.args.empty() || e.args.size() > 8) {
                error(e.pos, "Wrong number of dimensions");
                return value{"int16_t(0)", vt::i16};
            }
            // Subscripts may declare variables of their own: take the symbol's fields first.
            value v;
            v.t = syms[size_t(s)].type;
            v.type_index = syms[size_t(s)].type_index;
            v.lvalue = true;
            std::string subs = subscripts(e);
            v.c = element_access(syms[size_t(s)], syms[size_t(s)].cpp, subs);
            if (v.t == vt::str && syms[size_t(s)].fixed_len > 0) {
                v.bytes = "array_element(" + syms[size_t(s)].cpp + ", " + subs + ")";
                v.fixed_len = syms[size_t(s)].fixed_len;
            }
            return v;
        }
        std::string key = key_of(e.text, e.suffix, false);
        int32_t s = find(key);
        if (e.suffix && s < 0) {
            // A constant declared with a suffix is named with or without it.
            int32_t k = find(e.text + " ");
            if (k >= 0 && syms[size_t(k)].kind == sym_kind::constant &&
                syms[size_t(k)].type == type_of_char(e.suffix))
                s = k;
        }
        if (s >= 0 && syms[size_t(s)].kind == sym_kind::constant) {
            if (as_target) error(e.pos, "Duplicate definition: " + e.text + " is a CONST");
            return symbol_value(s);
        }
        if (s < 0)
            s = new_variable(e.text, implicit_type(e.text, e.suffix), false, false, false, 0,
                             e.pos);
        return symbol_value(s);
    }

    value call_function(const expr& e, const procedure* pr, proc_info& info) {
        if (!pr) {
            error(e.pos, "Function not defined: " + e.text);
            return value{cpp_type(info.result) + "(0)", info.result};
        }
        value r{call_text(info.cpp, *pr, e.args, e.pos), info.result};
        r.impure = true;
        return r;
    }

    // The call of a procedure with these arguments: `NAME(ARGS)`, or, when an argument has side
    // effects another could see, the arguments gathered in order first (C++ leaves the order of
    // a call's arguments open; the classic compilers took them left to right).
    std::string call_text(const std::string& name, const procedure& pr,
                          const std::vector<int32_t>& args, source_pos pos) {
        bool ordered = false;
        std::string list = arguments(pr, args, pos, &ordered);
        if (!ordered) return name + "(" + list + ")";
        return "kv_call_in_order(" + name + ", std::tuple{" + list + "})";
    }

    // Whether the arguments' order can be seen: one has side effects and another is no literal.
    bool order_matters(const std::vector<int32_t>& args, const std::vector<bool>& impure) const {
        if (args.size() < 2) return false;
        size_t impure_count = 0, plain = 0;
        for (size_t i = 0; i < args.size(); i++) {
            if (impure[i]) impure_count++;
            if (!is_literal(args[i])) plain++;
        }
        return impure_count > 0 && plain > 1;
    }

    std::string arguments(const procedure& pr, const std::vector<int32_t>& args, source_pos pos,
                          bool* ordered) {
        if (args.size() != pr.params.size()) {
            error(pos, "Argument-count mismatch");
            return "";
        }
        std::string out;
        std::vector<bool> impure(args.size(), false);
        for (size_t i = 0; i < args.size(); i++) {
            const param& pm = pr.params[i];
            const expr& a = prog.exprs[size_t(args[i])];
            if (i) out += ", ";
            if (pm.is_array) {
                int32_t s = a.kind == ek::name ? array_symbol(a, -1, false) : -1;
                if (s < 0 || !a.args.empty()) {
                    error(a.pos, "Parameter type mismatch: an array is expected");
                    continue;
                }
                if (syms[size_t(s)].type != param_type(pm) || syms[size_t(s)].fixed_len != 0 ||
                    syms[size_t(s)].type_index != param_type_index(pm))
                    error(a.pos, "Parameter type mismatch");
                out += syms[size_t(s)].cpp;
                continue;
            }
            vt t = param_type(pm);
            value v = expression(args[i]);
            impure[i] = v.impure;
            // An element goes by reference with its array pinned for the call.
            const std::string pin = v.lvalue && !a.parenthesized ? element_array(args[i]) : "";
            const std::string pin_open = pin.empty() ? "" : "kv_pin(" + pin + ").ptr(";
            const std::string pin_close = pin.empty() ? "" : ")";
            if (t == vt::user || v.t == vt::user) {
                // A record goes by reference only: the procedure works on the caller's record.
                if (t != v.t || v.type_index != param_type_index(pm) || !v.lvalue) {
                    error(a.pos, "Parameter type mismatch");
                    out += "nullptr";
                } else {
                    out += pin_open + "&" + v.c + pin_close;
                }
                continue;
            }
            if (t == vt::str) {
                if (v.t != vt::str) {
                    error(a.pos, "Parameter type mismatch");
                    out += "empty_string";
                } else if (pm.by_value) {
                    out += v.c;
                } else if (v.lvalue && !a.parenthesized && v.fixed_len > 0 && !v.bytes.empty()) {
                    out += "kv_fixed_ref(" + pin_open + v.bytes + pin_close + ", " +
                           std::to_string(v.fixed_len) + ").arg()";
                } else if (v.lvalue && !a.parenthesized) {
                    out += pin_open + v.c + pin_close;
                } else {
                    out += "kv_str_arg(" + v.c + ")";
                }
                continue;
            }
            if (!is_numeric(v.t)) {
                error(a.pos, "Parameter type mismatch");
                out += pm.by_value ? cpp_type(t) + "(0)" : "kv_addr(" + cpp_type(t) + "(0))";
                continue;
            }
            if (pm.by_value) {
                out += convert(v, t, a.pos);
            } else if (v.lvalue && !a.parenthesized) {
                if (v.t != t) error(a.pos, "Parameter type mismatch");
                out += pin_open + "&" + v.c + pin_close;
            } else {
                out += "kv_addr(" + cpp_type(t) + "(" + convert(v, t, a.pos) + "))";
            }
        }
        if (ordered) *ordered = order_matters(args, impure);
        return out;
    }

    // The array (its C++ name) whose element an argument names, through any record fields;
    // "" for anything else.
    std::string element_array(int32_t id) {
        const expr* e = &prog.exprs[size_t(id)];
        while (e->kind == ek::member && !e->args.empty())
            e = &prog.exprs[size_t(e->args[0])];
        if (e->kind != ek::name || !e->has_parens || e->args.empty()) return "";
        int32_t s = array_symbol(*e, -1, false);
        if (s < 0 || syms[size_t(s)].kind != sym_kind::array) return "";
        return syms[size_t(s)].cpp;
    }

    vt param_type(const param& pm) const {
        if (pm.type != vt::none) return pm.type;
        return implicit_type(pm.name, pm.suffix);
    }
    int32_t param_type_index(const param& pm) const {
        return pm.type == vt::user ? find_record(records, pm.type_name) : -1;
    }

    // ---- statements --------------------------------------------------------------------------

    // A statement's block; a statement cut short by a syntax error may lack it.
    static const std::vector<int32_t>& part(const stmt& s, size_t i) {
        static const std::vector<int32_t> none;
        return i < s.blocks.size() ? s.blocks[i] : none;
    }

    void block(const std::vector<int32_t>& list) {
        for (int32_t s : list)
            statement(s);
    }

    std::string label_name(const std::string& label) const {
        if (!label.empty() && label[0] >= '0' && label[0] <= '9') return "ln_" + label;
        return mangle("lb", label, vt::none);
    }

    void statement(int32_t id) {
        stmt& s = prog.stmts[size_t(id)];
        switch (s.kind) {
        case sk::label: {
            int32_t lid = label_id(s.text);
            if (lid && indirect_labels.count(s.text)) place("s_" + std::to_string(lid));
            if (targets_here.count(s.text))
                place(label_name(s.text));
            else
                line("// " + s.text);
            // TRON: a line entered from its start shows its number.
            if (traces && !s.text.empty() && s.text.size() < 10 &&
                s.text.find_first_not_of("0123456789") == std::string::npos)
                line("trace_line(" + s.text + ");");
            return;
        }
        case sk::meta:
            meta_dynamic = s.text == "$DYNAMIC";
            return;
        case sk::nothing:
        case sk::data:
            return;
        default:
            break;
        }
        if (s.e.size() < expressions_needed(s.kind)) return; // cut short by a syntax error
        source_comment(s);
        switch (s.kind) {
        case sk::print:
            print(s);
            return;
        case sk::let:
            assign(s);
            return;
        case sk::if_:
            if_statement(s);
            return;
        case sk::goto_:
            goto_statement(s);
            return;
        case sk::gosub: {
            int32_t back = ++next_id;
            framed(s, stmt_line("if (gosub_push(" + std::to_string(back) + ")) goto " +
                                label_name(s.text) + ";"));
            ids_here.push_back(back);
            place("s_" + std::to_string(back));
            return;
        }
        case sk::return_:
            return_statement(s);
            return;
        case sk::on_goto:
            on_goto(s, id);
            return;
        case sk::for_:
            for_statement(s);
            return;
        case sk::while_:
            while_statement(s);
            return;
        case sk::do_:
            do_statement(s);
            return;
        case sk::select:
            select_statement(s);
            return;
        case sk::exit_:
            exit_statement(s);
            return;
        case sk::end:
            framed(s, stmt_line("end_statement();"));
            return;
        case sk::stop:
            framed(s, stmt_line("stop_statement();"));
            return;
        case sk::system:
            framed(s, stmt_line("system_statement();"));
            return;
        case sk::on_error:
            on_error(s);
            return;
        case sk::open:
            open_statement(s);
            return;
        case sk::close:
            close_statement(s);
            return;
        case sk::get_put:
            get_put_statement(s);
            return;
        case sk::field:
            field_statement(s);
            return;
        case sk::lset:
            lset_statement(s);
            return;
        case sk::lock: {
            std::string range = s.e[1] >= 0 ? "int64_t(" + int32_arg(s.e[1]) + ")" : "int64_t(0)";
            range += s.e[2] >= 0 ? ", int64_t(" + int32_arg(s.e[2]) + ")" : ", int64_t(0)";
            int passed = (s.e[1] >= 0 ? 1 : 0) | (s.e[2] >= 0 ? 2 : 0);
            framed(s, stmt_line(std::string(s.flag ? "unlock_statement(" : "lock_statement(") +
                                int32_arg(s.e[0]) + ", " + range + ", " + std::to_string(passed) +
                                ");"));
            return;
        }
        case sk::seek:
            framed(s, stmt_line("seek_statement(" + int32_arg(s.e[0]) + ", int64_t(" +
                                int32_arg(s.e[1]) + "));"));
            return;
        case sk::chain:
            // A program with COMMON hands its values over first; when they cannot go, CHAIN
            // does not happen (the error is pending).
            framed(s, (common_statements > 0
                           ? stmt_line("chain_common_give(kv_common, kv_common_count);")
                           : std::string()) +
                          stmt_line("chain_statement(" + string_value(s.e[0]).c + ");"));
            return;
        case sk::common:
            common_statement(s);
            return;
        case sk::on_event:
        case sk::event_on:
            event_statement(s);
            return;
        case sk::resume:
            resume(s);
            return;
        case sk::error_: {
            value v = numeric(s.e[0]);
            framed(s, stmt_line("error_statement(" + convert(v, vt::f64, s.pos) + ");"));
            return;
        }
        case sk::dim:
        case sk::redim:
            dim_statement(s);
            return;
        case sk::erase:
            erase_statement(s);
            return;
        case sk::clear:
            clear_statement(s);
            return;
        case sk::run:
            run_statement(s);
            return;
        case sk::trace:
            framed(s, stmt_line(s.flag ? "tron_statement();" : "troff_statement();"));
            return;
        case sk::input:
            input_statement(s);
            return;
        case sk::line_input:
            line_input_statement(s);
            return;
        case sk::read:
            read_statement(s);
            return;
        case sk::restore:
            restore_statement(s);
            return;
        case sk::call:
            call_statement(s);
            return;
        case sk::swap:
            swap_statement(s);
            return;
        case sk::const_:
            const_statement(s);
            return;
        case sk::deftype:
            for (int c = 0; c < 26; c++)
                if (s.text[size_t(c)] == '1') deftypes.letter[c] = vt(s.flag);
            return;
        case sk::shared:
            shared_statement(s);
            return;
        case sk::static_:
            static_statement(s);
            return;
        case sk::option_base:
            option_base = s.flag;
            return;
        case sk::mid_assign:
            mid_assign(s);
            return;
        case sk::builtin:
            builtin_statement(s);
            return;
        case sk::randomize: {
            std::string text;
            if (s.e[0] >= 0) {
                value v = numeric(s.e[0]);
                text = "randomize_statement(" + convert(v, vt::f64, s.pos) + ", randomize_seed);";
            } else {
                text = "randomize_statement(0, 0);";
            }
            framed(s, stmt_line(text));
            return;
        }
        default:
            error(s.pos, "This statement is not supported yet");
            return;
        }
    }

    void print(const stmt& s) {
        if (s.flag == 1) {
            write_statement(s);
            return;
        }
        if (s.using_format >= 0) {
            print_using(s);
            return;
        }
        if (s.file_number >= 0) {
            print_to_file(s);
            return;
        }
        std::string text;
        bool newline = true;
        for (const print_item& item : s.items) {
            if (item.tab >= 0) {
                text += stmt_line(std::string(item.spc ? "kv_spc(" : "kv_tab(") +
                                  int32_arg(item.tab) + ");");
            } else if (item.value >= 0) {
                value v = expression(item.value);
                if (v.t == vt::user) error(pos_of(item.value), "Type mismatch");
                if (v.t != vt::none && v.t != vt::user) text += stmt_line("kv_print(" + v.c + ");");
            }
            if (item.separator == ',') text += stmt_line("print_comma();");
            newline = item.separator == 0;
        }
        if (newline) text += stmt_line("kv_print_end();");
        framed(s, text);
    }

    // PRINT #: each item goes out with its separator; numbers as their STR$ and a blank.
    void print_to_file(const stmt& s) {
        std::string number = int32_arg(s.file_number);
        std::string text = stmt_line("int32_t kv_file = " + number + ";");
        bool newline = true;
        for (size_t i = 0; i < s.items.size(); i++) {
            const print_item& item = s.items[i];
            bool last = i + 1 == s.items.size();
            std::string zone = item.separator == ',' ? "1" : "0";
            std::string end = last && item.separator == 0 ? "1" : "0";
            if (item.tab >= 0) {
                std::string n = int32_arg(item.tab);
                text += stmt_line("print_to_file(kv_file, spaces(" + n + "), 0, " + zone + ", " +
                                  end + ");");
            } else if (item.value >= 0) {
                value v = expression(item.value);
                if (v.t == vt::str)
                    text += stmt_line("print_to_file(kv_file, " + v.c + ", 0, " + zone + ", " +
                                      end + ");");
                else if (is_numeric(v.t))
                    text += stmt_line("print_to_file(kv_file, kv_str(" + v.c + "), 1, " + zone +
                                      ", " + end + ");");
                else if (v.t == vt::user)
                    error(pos_of(item.value), "Type mismatch");
            } else {
                text += stmt_line("print_to_file(kv_file, empty_string, 0, " + zone + ", " + end +
                                  ");");
            }
            newline = item.separator == 0;
        }
        if (s.items.empty() || !newline)
            text +=
                s.items.empty() ? stmt_line("print_to_file(kv_file, empty_string, 0, 0, 1);") : "";
        framed(s, text);
    }

    // PRINT USING: the items formatted through the template into one string, then printed.
    void print_using(const stmt& s) {
        value tmpl = string_value(s.using_format);
        std::string text = stmt_line("rt_str* kv_template = " + tmpl.c + ";");
        text += stmt_line("rt_str* kv_out = str_new(0, true);");
        text += stmt_line("int32_t kv_at = 0;");
        bool newline = true;
        for (const print_item& item : s.items) {
            if (item.value >= 0) {
                value v = expression(item.value);
                std::string call;
                switch (v.t) {
                case vt::str:
                    call = "using_string";
                    break;
                case vt::i16:
                case vt::i32:
                    call = "using_integer";
                    break;
                case vt::f32:
                    call = "using_single";
                    break;
                case vt::f64:
                    call = "using_double";
                    break;
                default:
                    if (v.t == vt::user) error(pos_of(item.value), "Type mismatch");
                    continue;
                }
                text += stmt_line("kv_at = " + call + "(kv_template, kv_at, " + v.c + ", kv_out);");
            } else if (item.tab >= 0) {
                error(s.pos, "TAB and SPC cannot be used with PRINT USING");
            }
            newline = item.separator == 0;
        }
        std::string end = newline ? "1" : "0";
        if (s.file_number >= 0)
            text += stmt_line("print_to_file(" + int32_arg(s.file_number) + ", kv_out, 0, 0, " +
                              end + ");");
        else
            text += stmt_line("print_string(kv_out, " + end + ");");
        framed(s, text);
    }

    // WRITE: items separated by commas, strings in quotes, numbers without their blanks.
    void write_statement(const stmt& s) {
        std::string text = stmt_line("rt_str* kv_out = str_new(0, true);");
        bool first = true;
        for (const print_item& item : s.items) {
            if (item.value < 0) continue;
            value v = expression(item.value);
            if (v.t == vt::user) error(pos_of(item.value), "Type mismatch");
            if (v.t != vt::str && !is_numeric(v.t)) continue;
            if (!first) text += stmt_line("kv_out = str_concat(kv_out, kv_lit(\",\", 1));");
            first = false;
            text += stmt_line("kv_out = str_concat(kv_out, kv_write_item(" + v.c + "));");
        }
        if (s.file_number >= 0)
            text += stmt_line("print_to_file(" + int32_arg(s.file_number) + ", kv_out, 0, 0, 1);");
        else
            text += stmt_line("print_string(kv_out, 1);");
        framed(s, text);
    }

    void open_statement(const stmt& s) {
        value name = string_value(s.e[0]);
        std::string number = int32_arg(s.e[1]);
        std::string length = s.e[2] >= 0 ? "int64_t(" + int32_arg(s.e[2]) + ")" : "int64_t(-1)";
        std::string given = s.e[2] >= 0 ? "1" : "0";
        std::string mode = std::to_string(s.flag & 15);
        if (s.e[3] >= 0) mode = "kv_open_mode(" + string_value(s.e[3]).c + ")";
        framed(s, stmt_line("open_statement(" + name.c + ", " + mode + ", " +
                            std::to_string((s.flag >> 4) & 15) + ", " +
                            std::to_string((s.flag >> 8) & 15) + ", " + number + ", " + length +
                            ", " + given + ");"));
    }

    // GET and PUT of files: the FIELD buffer's record, or a variable in its classic bytes (a
    // record packed, a number little-endian, a fixed-length string as it is, a variable-length
    // string with its length in a random file).
    void get_put_statement(const stmt& s) {
        bool put = s.flag == 1;
        std::string number = int32_arg(s.e[0]);
        std::string at = s.e[1] >= 0 ? "int64_t(" + int32_arg(s.e[1]) + ")" : "int64_t(0)";
        std::string given = s.e[1] >= 0 ? "1" : "0";
        std::string args = number + ", " + at + ", " + given;
        if (s.e[2] < 0) {
            framed(s, stmt_line(std::string(put ? "put_record(" : "get_record(") + args + ");"));
            return;
        }
        value v = expression_target(s.e[2]);
        std::string text;
        if (v.t == vt::user && v.type_index >= 0) {
            std::string size = std::to_string(records[size_t(v.type_index)].size);
            text = std::string(put ? "kv_put_record(" : "kv_get_record(") + args + ", " + v.c +
                   ", " + size + ");";
        } else if (is_numeric(v.t)) {
            text =
                std::string(put ? "kv_put_number(" : "kv_get_number(") + args + ", " + v.c + ");";
        } else if (v.t == vt::str && !v.bytes.empty()) {
            text = std::string(put ? "put_variable(" : "get_variable(") + number + ", " + at +
                   ", " + v.bytes + ", " + std::to_string(v.fixed_len) + ", " + given + ");";
        } else if (v.t == vt::str) {
            text = std::string(put ? "put_string(" : "get_string(") + number + ", " + at + ", " +
                   v.c + ", " + given + ");";
        } else {
            if (v.t != vt::none) error(s.pos, "Type mismatch");
            return;
        }
        framed(s, stmt_line(text));
    }

    // FIELD #n, w AS v$, ...: each string tied to its slice of the file's record buffer. Only
    // variable-length strings can follow a slice (the runtime refuses others with error 5).
    void field_statement(const stmt& s) {
        std::string text = stmt_line("field_start(" + int32_arg(s.e[0]) + ");");
        for (size_t k = 1; k + 1 < s.e.size(); k += 2) {
            std::string width = int32_arg(s.e[k]);
            value v = expression_target(s.e[k + 1]);
            if (v.t != vt::str) {
                if (v.t != vt::none) error(pos_of(s.e[k + 1]), "Type mismatch");
                continue;
            }
            text += stmt_line("field_add(" + v.c + ", int64_t(" + width + "));");
        }
        framed(s, text);
    }

    // LSET and RSET: a string keeps its length and is filled from the left or the right; LSET of
    // a record copies the source record's bytes over the start of the target's.
    void lset_statement(const stmt& s) {
        value t = expression_target(s.e[0]);
        value v = expression(s.e[1]);
        bool right = s.flag == 1;
        if (t.t == vt::user && v.t == vt::user && !right) {
            framed(s, stmt_line("kv_lset_record(" + t.c + ", " +
                                std::to_string(records[size_t(t.type_index)].size) + ", " + v.c +
                                ", " + std::to_string(records[size_t(v.type_index)].size) + ");"));
            return;
        }
        if (t.t != vt::str || v.t != vt::str) {
            if (t.t != vt::none && v.t != vt::none) error(s.pos, "Type mismatch");
            return;
        }
        framed(s, stmt_line(std::string(right ? "right_set(" : "left_set(") + t.c + ", " + v.c +
                            ");"));
    }

    void close_statement(const stmt& s) {
        std::string text;
        for (int32_t e : s.e)
            text += stmt_line("close_statement(" + int32_arg(e) + ", 1);");
        if (s.e.empty()) text = stmt_line("close_statement(0, 0);");
        framed(s, text);
    }

    void event_statement(const stmt& s) {
        const char* verb[] = {"on", "off", "stop"};
        std::string text;
        if (s.kind == sk::on_event) {
            const std::string& target = s.targets[0];
            int32_t id = 0;
            auto& labels = cur == 0 ? label_ids : module_label_ids;
            auto it = labels.find(target);
            if (it != labels.end()) id = it->second;
            if (target == "0")
                id = 0;
            else if (!id)
                return;
            value v = numeric(s.e[0]);
            if (s.text == "TIMER")
                text = "on_timer_gosub(" + convert(v, vt::f64, s.pos) + ", " + std::to_string(id) +
                       ");";
            else if (s.text == "PLAY")
                text = "on_play_gosub(" + convert(v, vt::i32, s.pos) + ", " + std::to_string(id) +
                       ");";
            else
                text =
                    "on_key_gosub(" + convert(v, vt::i32, s.pos) + ", " + std::to_string(id) + ");";
        } else if (s.text == "TIMER" || s.text == "PLAY") {
            text = (s.text == "TIMER" ? std::string("timer_") : std::string("play_")) +
                   verb[s.flag] + "();";
        } else if (s.text == "KEYLINE") {
            text = s.flag == 0 ? "key_on_statement();" : "key_off_statement();";
        } else {
            text = std::string("key_trap_") + verb[s.flag] + "(" + int32_arg(s.e[0]) + ");";
        }
        framed(s, stmt_line(text));
    }

    // target = value, with the conversion the target's type needs.
    std::string store(int32_t target, int32_t source, source_pos pos) {
        value t = expression_target(target);
        value v = expression(source);
        if (t.t == vt::user || v.t == vt::user) {
            if (t.t != v.t || t.type_index != v.type_index) {
                if (t.t != vt::none && v.t != vt::none) error(pos, "Type mismatch");
                return "";
            }
            return t.c + " = " + v.c + ";";
        }
        if (t.t == vt::str) {
            if (v.t != vt::str) {
                error(pos, "Type mismatch");
                return "";
            }
            return "str_assign(" + t.c + ", " + v.c + ");";
        }
        if (!is_numeric(v.t)) {
            if (v.t != vt::none) error(pos, "Type mismatch");
            return "";
        }
        // A value whose evaluation failed is not stored: the variable keeps what it had.
        std::string c = convert(v, t.t, pos);
        if (may_raise_error(c))
            return "{ " + cpp_type(t.t) + " kv_value = " + c +
                   "; if (!check_due() || pending_error.load(std::memory_order_relaxed) == 0) " +
                   t.c + " = kv_value; }";
        return t.c + " = " + c + ";";
    }

    value expression_target(int32_t id) {
        const expr& e = prog.exprs[size_t(id)];
        if (e.kind == ek::member) {
            value v = expression(id);
            if (!v.lvalue && v.t != vt::none) error(e.pos, "Expected: variable");
            return v;
        }
        if (e.kind != ek::name) {
            error(e.pos, "Expected: variable");
            return value{"kv_result", vt::none};
        }
        return name_value(id, true);
    }

    void assign(const stmt& s) { framed(s, stmt_line(store(s.e[0], s.e[1], s.pos))); }

    void if_statement(const stmt& s) {
        value c = numeric(s.e[0]);
        std::string else_label = fresh("else_"), end_label = fresh("endif_");
        // The condition's own check runs at the top of the THEN block; a retry evaluates it again.
        int32_t id = new_id();
        place("s_" + std::to_string(id));
        if (reports_its_failures(c.c)) {
            // A condition of arithmetic alone: a failure jumps to the check, which then goes on
            // into the THEN block as a failed condition does.
            if (may_raise_error(c.c)) {
                std::string n = std::to_string(id);
                line("{");
                line("    bool kv_f = false;");
                line("    kv_cond = " + with_failure_flag("(" + c.c + " != 0)") + ";");
                line("    if (kv_f) [[unlikely]] goto e_" + n + ";");
                line("}");
                line("if (!kv_cond) goto " + else_label + ";");
                failure_check(id, s.line);
            } else {
                line("if (!(" + c.c + " != 0)) goto " + else_label + ";");
            }
        } else {
            line("if (!" + condition_test(c.c, true) + ") goto " + else_label + ";");
            check_line(id, s.line);
        }
        block(part(s, 0));
        bool has_else = !part(s, 1).empty();
        if (has_else) line("goto " + end_label + ";");
        place(else_label);
        if (has_else) {
            block(part(s, 1));
            place(end_label);
        }
        // RESUME NEXT after an error in the condition goes on after the whole IF.
        ends_here[id] = true;
        if (resumable()) place("n_" + std::to_string(id));
    }

    // A condition as a C++ truth value. One that can fail is also true while an error is pending,
    // so the statement check at the top of the THEN block (or after the statement) sees the
    // error; temporaries it made are released first when release is set.
    static std::string condition_test(const std::string& c, bool release) {
        if (release && may_make_temporaries(c))
            return "kv_true(temp_release(program_temp_mark, int64_t(" + c + ")))";
        if (may_raise_error(c) || may_make_temporaries(c)) return "kv_true(" + c + ")";
        return "(" + c + " != 0)";
    }

    void return_statement(const stmt& s) {
        if (!s.text.empty()) {
            framed(s, stmt_line("if ((jump = gosub_return_to(" + std::to_string(label_id(s.text)) +
                                ")) != 0) goto dispatch;"));
            return;
        }
        framed(s, stmt_line("if ((jump = gosub_return()) != 0) goto dispatch;"));
    }

    void goto_statement(const stmt& s) {
        // A GOTO right after a statement check (THEN 100, or "...: GOTO 100") does nothing that
        // could fail or wait: the check just made serves it, so a tight loop pays for one.
        // A jump forward needs no check of its own: every way back (a loop's, a GOTO to a label
        // already written) has one, so no loop can go round without a check.
        bool checked = ends_with_check() ||
                       body.find(" " + label_name(s.text) + ": __attribute__") == std::string::npos;
        int32_t id = new_id();
        place("s_" + std::to_string(id));
        if (checked) {
            ends_here[id] = true;
            if (resumable()) place("n_" + std::to_string(id));
        } else {
            statement_end(id, s.line, false);
        }
        line("goto " + label_name(s.text) + ";");
    }
    // True when the last line written, comments aside, is a statement check. A label between
    // them is a way in that the check does not cover (a GOTO to itself would loop unchecked).
    bool ends_with_check() const {
        size_t end = body.size();
        while (end > 0) {
            size_t start = body.rfind('\n', end - 2);
            start = start == std::string::npos ? 0 : start + 1;
            std::string_view text(body.data() + start, end - start);
            size_t first = text.find_first_not_of(' ');
            if (first != std::string_view::npos && text.substr(first).starts_with("//")) {
                end = start;
                continue;
            }
            return first != std::string_view::npos &&
                   text.substr(first).starts_with("if (check_due() && (jump = statement_check(");
        }
        return false;
    }

    int32_t label_id(const std::string& label) {
        auto it = label_ids.find(label);
        return it == label_ids.end() ? 0 : it->second;
    }

    void on_error(const stmt& s) {
        if (s.text == "0") {
            framed(s, stmt_line("on_error_goto(0);"));
            return;
        }
        auto& labels = cur == 0 ? label_ids : module_label_ids;
        auto it = labels.find(s.text);
        if (it == labels.end()) return;
        framed(s, stmt_line("on_error_goto(" + std::to_string(it->second) + ");"));
    }

    void resume(const stmt& s) {
        if (cur != 0) return;
        std::string call = s.flag == 1 ? "resume_next()" : "resume_same()";
        if (s.flag == 2) {
            call = "resume_to(" + std::to_string(label_id(s.text)) + ")";
        }
        framed(s, stmt_line("if ((jump = " + call + ") != 0) goto dispatch;"));
    }

    void on_goto(const stmt& s, int32_t) {
        value v = numeric(s.e[0]);
        std::string text = stmt_line("int32_t kv_n = on_select(" + convert(v, vt::f64, s.pos) +
                                     ", " + std::to_string(s.targets.size()) + ");");
        bool gosub = s.flag == 1;
        int32_t back = gosub ? ++next_id : 0;
        if (gosub)
            text += stmt_line("if (kv_n == 0 || !gosub_push(" + std::to_string(back) + ")) break;");
        text += stmt_line("switch (kv_n) {");
        for (size_t i = 0; i < s.targets.size(); i++) {
            text += stmt_line("case " + std::to_string(i + 1) + ": goto " +
                              label_name(s.targets[i]) + ";");
        }
        text += stmt_line("default: break;");
        text += stmt_line("}");
        framed(s, text);
        if (gosub) {
            ids_here.push_back(back);
            place("s_" + std::to_string(back));
        }
    }

    // A number written in the listing (or its negation): its value, for a FOR whose limit and
    // step are known here.
    bool literal_value(int32_t e, double* out) const {
        if (e < 0) return false;
        const expr& x = prog.exprs[size_t(e)];
        if (x.kind == ek::number) {
            *out = x.value;
            return true;
        }
        if (x.kind == ek::unary && x.text == "-" && literal_value(x.args[0], out)) {
            *out = -*out;
            return true;
        }
        return false;
    }

    void for_statement(const stmt& s) {
        value var = expression_target(s.e[0]);
        if (!is_numeric(var.t)) {
            if (var.t != vt::none) error(s.pos, "Type mismatch");
            return;
        }
        std::string n = std::to_string(++unique);
        std::string limit = "kv_limit" + n, step = "kv_step" + n;
        std::string top = "for_" + n, done = "next_" + n;
        std::string ct = cpp_type(var.t);
        value from = numeric(s.e[1]);
        value to = numeric(s.e[2]);
        std::string from_c = convert(from, var.t, s.pos), to_c = convert(to, var.t, s.pos);
        std::string step_c = cpp_type(var.t) + "(1)";
        double step_value = 1, limit_value = 0;
        if (s.e[3] >= 0) {
            value st = numeric(s.e[3]);
            step_c = convert(st, var.t, s.pos);
        }
        // Limit and step written as numbers that fit the variable: the loop test is a plain
        // compare with them and nothing is kept between the passes.
        bool known = literal_value(s.e[2], &limit_value) &&
                     (s.e[3] < 0 || literal_value(s.e[3], &step_value)) && !may_raise_error(to_c) &&
                     !may_raise_error(step_c);
        std::string text;
        if (known) {
            text = may_raise_error(from_c)
                       ? stmt_line("{ " + ct + " kv_value = " + from_c +
                                   "; if (pending_error.load() == 0) " + var.c + " = kv_value; }")
                       : stmt_line(var.c + " = " + from_c + ";");
        } else {
            locals_or_globals(ct + " " + limit + " = 0;");
            locals_or_globals(ct + " " + step + " = 0;");
            text = stmt_line("{ " + ct + " kv_value = " + from_c + ";") +
                   stmt_line(limit + " = " + to_c + ";") + stmt_line(step + " = " + step_c + ";") +
                   stmt_line("if (pending_error.load() == 0) " + var.c + " = kv_value; }");
        }
        framed(s, text);
        place(top);
        if (known)
            line("if (" + var.c + (step_value >= 0 ? " > " : " < ") + to_c + ") goto " + done +
                 ";");
        else
            line("if (" + step + " >= 0 ? " + var.c + " > " + limit + " : " + var.c + " < " +
                 limit + ") goto " + done + ";");
        loops.push_back({'F', done});
        block(part(s, 0));
        loops.pop_back();
        line("// NEXT");
        stmt next_stmt;
        next_stmt.line = s.line;
        framed(next_stmt,
               stmt_line(var.c + " = kv_add(" + var.c + ", " + (known ? step_c : step) + ");"),
               true);
        line("goto " + top + ";");
        place(done);
    }

    void locals_or_globals(const std::string& decl) {
        if (cur == 0 && module_locals)
            locals += "    [[maybe_unused]] " + decl + "\n";
        else if (cur == 0)
            globals += decl + "\n";
        else
            locals += "    " + decl + "\n";
    }

    void while_statement(const stmt& s) {
        std::string n = std::to_string(++unique);
        std::string top = "while_" + n, done = "wend_" + n;
        place(top);
        condition_jump(s, s.e[0], false, done);
        loops.push_back({'W', done});
        block(part(s, 0));
        loops.pop_back();
        line("goto " + top + ";");
        place(done);
    }

    // Evaluates a condition in the statement's frame and jumps to target when it is
    // (jump_when_true) or is not true.
    void condition_jump(const stmt& s, int32_t e, bool jump_when_true, const std::string& target) {
        if (e < 0) { // the condition was cut short by a syntax error
            if (diags.error_count == 0) error(s.pos, "Syntax error");
            return;
        }
        value c = numeric(e);
        framed(s, stmt_line("kv_cond = " + condition_test(c.c, false) + ";"), true);
        line(std::string("if (") + (jump_when_true ? "" : "!") + "kv_cond) goto " + target + ";");
    }

    void do_statement(const stmt& s) {
        std::string n = std::to_string(++unique);
        std::string top = "do_" + n, done = "loop_" + n;
        place(top);
        if (s.flag == 1) condition_jump(s, s.e[0], false, done);
        if (s.flag == 2) condition_jump(s, s.e[0], true, done);
        loops.push_back({'D', done});
        block(part(s, 0));
        loops.pop_back();
        line("// LOOP");
        if (s.flag == 3)
            condition_jump(s, s.e[0], true, top);
        else if (s.flag == 4)
            condition_jump(s, s.e[0], false, top);
        else if (s.flag == 1 || s.flag == 2) // the condition at the top checks once a pass
            line("goto " + top + ";");
        else
            loop_back(s, top);
        place(done);
    }
    // The way back of a loop without a condition: a full check first, unless one was just made.
    void loop_back(const stmt& s, const std::string& top) {
        if (!ends_with_check()) {
            int32_t id = new_id();
            place("s_" + std::to_string(id));
            statement_end(id, s.line, false);
        }
        line("goto " + top + ";");
    }

    void exit_statement(const stmt& s) {
        if (s.text == "SUB" || s.text == "FUNCTION" || s.text == "DEF") {
            const procedure& pr = prog.procs[size_t(cur)];
            bool fits = cur != 0 && ((s.text == "SUB" && !pr.is_function) ||
                                     (s.text == "FUNCTION" && pr.is_function && !pr.is_def_fn) ||
                                     (s.text == "DEF" && pr.is_def_fn));
            if (fits) line("goto kv_exit;");
            return;
        }
        char want = s.text == "FOR" ? 'F' : 'D';
        for (auto it = loops.rbegin(); it != loops.rend(); ++it)
            if (it->kind == want) {
                line("goto " + it->exit_label + ";");
                return;
            }
    }

    void select_statement(const stmt& s) {
        value v = expression(s.e[0]);
        if (v.t == vt::none || v.t == vt::user) {
            error(s.pos, "Type mismatch");
            return;
        }
        std::string n = std::to_string(++unique);
        std::string sel = "kv_select" + n, done = "endselect_" + n;
        if (v.t == vt::str) {
            if (cur == 0) {
                globals += "rt_str* " + sel + " = nullptr;\n";
                entry_init += "    " + sel + " = kv_new_string();\n";
            } else {
                locals += "    rt_str* " + sel + " = kv_new_string();\n";
                exit_code += "    str_free(" + sel + ");\n";
            }
            framed(s, stmt_line("str_assign(" + sel + ", " + v.c + ");"));
        } else {
            locals_or_globals(cpp_type(v.t) + " " + sel + " = 0;");
            framed(s, stmt_line(sel + " = " + v.c + ";"));
        }
        value selector{sel, v.t, true};
        for (const case_clause& c : s.cases) {
            std::string next = fresh("case_");
            if (!c.is_else) {
                std::string test;
                for (const auto& t : c.tests) {
                    std::string one = case_test(selector, t, c.pos);
                    test += (test.empty() ? "" : " || ") + one;
                }
                stmt fake;
                fake.line = s.line;
                framed(fake, stmt_line("kv_cond = " + condition_test(test, false) + ";"));
                line("if (!kv_cond) goto " + next + ";");
            }
            block(c.body);
            line("goto " + done + ";");
            place(next);
        }
        place(done);
    }

    std::string case_test(const value& sel, const case_clause::test& t, source_pos pos) {
        auto compare = [&](const std::string& op, int32_t e) -> std::string {
            value v = expression(e);
            if ((v.t == vt::str) != (sel.t == vt::str)) {
                error(pos_of(e), "Type mismatch");
                return "false";
            }
            if (sel.t == vt::str) {
                static const std::map<std::string, std::string> f = {
                    {"=", "str_equal"},   {"<>", "str_not_equal"},  {"<", "str_less"},
                    {">", "str_greater"}, {"<=", "str_less_equal"}, {">=", "str_greater_equal"}};
                return "(" + f.at(op) + "(" + sel.c + ", " + v.c + ") != 0)";
            }
            vt ty = promote(sel.t, v.t);
            std::string cop = op == "=" ? "==" : op == "<>" ? "!=" : op;
            return "(" + convert(sel, ty, pos) + " " + cop + " " + convert(v, ty, pos) + ")";
        };
        if (t.kind == 0) return compare("=", t.e1);
        if (t.kind == 1) return "(" + compare(">=", t.e1) + " && " + compare("<=", t.e2) + ")";
        return compare(t.op, t.e1);
    }

    // What DIM and COMMON both read from a declaration: its type (declared AS or implied by the
    // name), its fixed length (0 for none) and the scope key it is known by. False when the
    // fixed length is refused (the error is already reported).
    bool declared_shape(const declaration& d, vt& t, bool& declared_as, int32_t& fixed,
                        std::string& key) {
        t = d.type != vt::none ? d.type : implicit_type(d.name, d.suffix);
        declared_as = d.type != vt::none;
        fixed = 0;
        if (d.fixed_len >= 0) {
            fixed = fixed_length(d.fixed_len);
            if (fixed == 0) return false;
        }
        key = d.name + (d.is_array ? "()" : "") +
              (declared_as ? std::string(" ") : std::string(1, type_char(t)));
        return true;
    }
    void dim_statement(const stmt& s) {
        std::string text;
        for (const declaration& d : s.decls) {
            int32_t type_index = -1;
            if (d.type == vt::user) {
                type_index = type_named(d.type_name, d.pos);
                if (type_index < 0) continue;
            }
            vt t = vt::none;
            bool declared_as = false;
            int32_t fixed = 0;
            std::string key;
            if (!declared_shape(d, t, declared_as, fixed, key)) continue;
            auto& here = scopes[size_t(cur)];
            // REDIM a(n) names the array declared AS a type before.
            if (d.is_array && !declared_as && !d.suffix && here.count(d.name + "() ")) {
                key = d.name + "() ";
                t = syms[size_t(here.at(key))].type;
                fixed = syms[size_t(here.at(key))].fixed_len;
                type_index = syms[size_t(here.at(key))].type_index;
            }
            int32_t existing = here.count(key) ? here.at(key) : -1;
            // REDIM in a procedure names the module's array when that one is shared.
            if (existing < 0 && s.kind == sk::redim && d.is_array && cur != 0)
                existing = shared_array(d, declared_as, key, t, fixed, type_index);
            if (!d.is_array) {
                if (existing >= 0 ||
                    (declared_as && (here.count(d.name + std::string(1, type_char(t))) ||
                                     conflicting_bare(d.name, false)))) {
                    error(d.pos, "Duplicate definition: " + d.name);
                    continue;
                }
                int32_t id = new_variable(d.name, t, false, declared_as, s.kind == sk::static_,
                                          fixed, d.pos, type_index);
                if (d.shared && cur == 0) syms[size_t(id)].shared = true;
                continue;
            }
            text += array_declaration(s, d, t, declared_as, fixed, type_index, existing);
        }
        if (!text.empty()) framed(s, text);
    }

    // The module's shared array a REDIM in a procedure names, with its key, type and element
    // shape; -1 when there is none (the REDIM then makes a local array).
    int32_t shared_array(const declaration& d, bool declared_as, std::string& key, vt& t,
                         int32_t& fixed, int32_t& type_index) const {
        const auto& module = scopes[0];
        std::string k = key;
        if (!declared_as && !d.suffix && module.count(d.name + "() ")) k = d.name + "() ";
        auto it = module.find(k);
        if (it == module.end()) return -1;
        const symbol& sym = syms[size_t(it->second)];
        if (sym.kind != sym_kind::array || !sym.shared) return -1;
        if (k != key) {
            t = sym.type;
            fixed = sym.fixed_len;
            type_index = sym.type_index;
        }
        key = k;
        return it->second;
    }

    // COMMON [SHARED] var, var(), ...: module-level variables whose values CHAIN hands to the
    // next program and the chained program takes, matched by position. The values are taken
    // where the last COMMON statement stands: the classic rule puts COMMON before any executable
    // statement, and static arrays DIMensioned before it then receive the given bounds.
    void common_statement(const stmt& s) {
        if (cur != 0) return;
        for (const declaration& d : s.decls) {
            int32_t type_index = -1;
            if (d.type == vt::user) {
                type_index = type_named(d.type_name, d.pos);
                if (type_index < 0) continue;
            }
            if (d.is_array && !d.upper.empty()) {
                error(d.pos, "Expected: ) (an array in COMMON is written without bounds)");
                continue;
            }
            vt t = vt::none;
            bool declared_as = false;
            int32_t fixed = 0;
            std::string key;
            if (!declared_shape(d, t, declared_as, fixed, key)) continue;
            auto& here = scopes[0];
            // A bare name is the variable declared AS a type before, as everywhere else.
            if (!declared_as && !d.suffix && here.count(d.name + (d.is_array ? "() " : " "))) {
                key = d.name + (d.is_array ? "() " : " ");
                const symbol& before = syms[size_t(here.at(key))];
                t = before.type;
                fixed = before.fixed_len;
                type_index = before.type_index;
            }
            int32_t id = here.count(key) ? here.at(key) : -1;
            if (id >= 0 && (in_common.count(id) || syms[size_t(id)].fixed_len != fixed ||
                            syms[size_t(id)].type_index != type_index)) {
                error(d.pos, "Duplicate definition: " + d.name);
                continue;
            }
            if (id < 0 && declared_as &&
                (here.count(d.name + (d.is_array ? "()" : "") + std::string(1, type_char(t))) ||
                 conflicting_bare(d.name, d.is_array))) {
                error(d.pos, "Duplicate definition: " + d.name);
                continue;
            }
            if (id < 0)
                id = new_variable(d.name, t, d.is_array, declared_as, false, fixed, d.pos,
                                  type_index);
            if (d.shared) syms[size_t(id)].shared = true;
            in_common.insert(id);
            common_entries.push_back(common_entry(syms[size_t(id)]));
        }
        if (++commons_seen == common_statements)
            framed(s, stmt_line("chain_common_take(kv_common, kv_common_count);"));
    }

    // One row of the program's COMMON table.
    std::string common_entry(const symbol& sym) const {
        auto kind_of = [&](vt t) -> std::string {
            switch (t) {
            case vt::i16:
                return "common_integer";
            case vt::i32:
                return "common_long";
            case vt::f32:
                return "common_single";
            case vt::f64:
                return "common_double";
            case vt::user:
                return "common_record";
            default:
                return sym.fixed_len > 0 ? "common_fixed" : "common_string";
            }
        };
        std::string size = "0", pack = "nullptr", unpack = "nullptr";
        if (sym.type == vt::user) {
            const std::string record = record_cpp(sym.type_index);
            size = std::to_string(records[size_t(sym.type_index)].size);
            pack = "[](const void* r, uint8_t* out) { kv_pack(*static_cast<const " + record +
                   "*>(r), out); }";
            unpack = "[](void* r, const uint8_t* in) { kv_unpack(*static_cast<" + record +
                     "*>(r), in); }";
        } else if (sym.fixed_len > 0) {
            size = std::to_string(sym.fixed_len);
        }
        const std::string element = kind_of(sym.type);
        if (sym.kind == sym_kind::array)
            return "{common_array, " + element + ", " + size + ", &" + sym.cpp + ", " + pack +
                   ", " + unpack + "}";
        return "{" + element + ", 0, " + size + ", &" + sym.cpp + ", " + pack + ", " + unpack + "}";
    }

    // The table CHAIN gives from and the program's start takes into; empty without COMMON.
    std::string common_table() const {
        if (common_statements == 0) return "";
        std::string out = "// The COMMON variables, in the order of the COMMON statements.\n";
        out += "const common_item kv_common[] = {\n";
        for (const std::string& e : common_entries)
            out += "    " + e + ",\n";
        if (common_entries.empty())
            out += "    {common_integer, 0, 0, nullptr, nullptr, nullptr},\n";
        out += "};\nconstexpr int32_t kv_common_count = " + std::to_string(common_entries.size()) +
               ";\n\n";
        return out;
    }

    // STRING * n: the length, a constant from 1 to 32767 (0 after a diagnostic).
    int32_t fixed_length(int32_t e) {
        const expr& n = prog.exprs[size_t(e)];
        double v = n.value;
        bool constant = n.kind == ek::number;
        if (n.kind == ek::name && !n.has_parens) {
            int32_t k = find(key_of(n.text, n.suffix, false));
            if (k >= 0 && syms[size_t(k)].kind == sym_kind::constant &&
                syms[size_t(k)].const_expr >= 0 &&
                prog.exprs[size_t(syms[size_t(k)].const_expr)].kind == ek::number) {
                constant = true;
                v = prog.exprs[size_t(syms[size_t(k)].const_expr)].value;
            }
        }
        if (!constant || v < 1 || v > 32767 || v != std::floor(v)) {
            error(n.pos, "Expected: a length from 1 to 32767");
            return 0;
        }
        return int32_t(v);
    }

    // DIM, REDIM or STATIC of one array: the symbol (made or found), its storage class by the
    // classic rule, and the statement's text. An array is static when its bounds are constants,
    // $DYNAMIC is not in force and it lives at module level or in a STATIC procedure (or a
    // STATIC statement); REDIM, bounds computed at run time and a plain procedure's own arrays
    // make it dynamic.
    std::string array_declaration(const stmt& s, const declaration& d, vt t, bool declared_as,
                                  int32_t fixed, int32_t type_index, int32_t existing) {
        bool dim_again =
            s.kind == sk::dim && erased_and_dimmed_again.count(suffixed(d.name, d.suffix));
        if (s.kind == sk::dim && existing >= 0 && syms[size_t(existing)].dimensioned &&
            !dim_again) {
            error(d.pos, "Duplicate definition: array " + d.name + " already dimensioned");
            return "";
        }
        if (d.upper.size() > 8) {
            error(d.pos, "Too many dimensions");
            return "";
        }
        int32_t id = existing;
        if (id < 0)
            id = new_variable(d.name, t, true, declared_as, s.kind == sk::static_, fixed, d.pos,
                              type_index);
        else if (syms[size_t(id)].fixed_len != fixed || syms[size_t(id)].type_index != type_index) {
            error(d.pos, "Duplicate definition: " + d.name);
            return "";
        }
        if (d.upper.empty()) return ""; // STATIC a(): declared, dimensioned by a later DIM
        bool constant_bounds = true;
        for (size_t k = 0; k < d.upper.size(); k++)
            if (!constant_expression(d.upper[k]) ||
                (d.lower[k] >= 0 && !constant_expression(d.lower[k])))
                constant_bounds = false;
        {
            symbol& sym = syms[size_t(id)];
            bool fresh_array = !sym.dimensioned && sym.implicit_dim.empty();
            bool local_static = cur != 0 && sym.is_static;
            if (fresh_array)
                sym.dynamic = s.kind == sk::redim || meta_dynamic || !constant_bounds ||
                              (cur != 0 && !local_static) || dim_again;
            sym.dimensioned = true;
            if (d.shared && cur == 0) sym.shared = true;
            if (sym.dims >= 0 && sym.dims != int(d.upper.size()))
                error(d.pos, "Wrong number of dimensions");
            sym.dims = int(d.upper.size());
        }
        // The bounds first: an expression in them can declare a name, which moves the symbols.
        std::vector<std::string> lower, upper;
        for (size_t k = 0; k < d.upper.size(); k++) {
            lower.push_back(d.lower[k] >= 0 ? int32_arg(d.lower[k]) : std::to_string(option_base));
            upper.push_back(int32_arg(d.upper[k]));
        }
        const symbol& sym = syms[size_t(id)];
        std::string call = dim_call(s.kind != sk::redim ? "array_dim"
                                    : s.flag            ? "array_redim_preserve"
                                                        : "array_redim",
                                    sym.cpp, lower, upper);
        // A STATIC procedure's static array keeps its storage and values from call to call; a
        // static array of a program that restarts with RUN keeps its storage (emptied), so its
        // DIM met again after RUN finds it in place.
        const bool kept = cur != 0 ? sym.is_static : has_run && !prog.numbered_listing;
        if (kept && !sym.dynamic && s.kind != sk::redim)
            call = "if (" + sym.cpp + ".count == 0) " + call;
        return stmt_line(call);
    }

    bool conflicting_bare(const std::string& name, bool array) const {
        const auto& here = scopes[size_t(cur)];
        for (char c : std::string("%&!#$")) {
            if (here.count(name + (array ? "()" : "") + std::string(1, c))) return true;
        }
        return false;
    }

    void erase_statement(const stmt& s) {
        std::string text;
        for (int32_t e : s.e) {
            const expr& a = prog.exprs[size_t(e)];
            int32_t id = a.kind == ek::name ? array_symbol(a, -1, false) : -1;
            if (id < 0) {
                error(a.pos, "Array not defined");
                continue;
            }
            text += stmt_line("array_erase(" + syms[size_t(id)].cpp + ");");
        }
        framed(s, text);
    }

    std::string input_target(int k, int32_t e, std::string& text) {
        value v = expression_target(e);
        if (v.t == vt::none) return "";
        if (v.t == vt::user) {
            error(pos_of(e), "Type mismatch");
            return "";
        }
        if (v.t == vt::str) {
            text +=
                stmt_line("kv_input_target(" + std::to_string(k) + ", 0x40000000u, " + v.c + ");");
        } else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "0x%08Xu", input_type_code(v.t));
            text +=
                stmt_line("kv_input_target(" + std::to_string(k) + ", " + buf + ", &" + v.c + ");");
        }
        return v.c;
    }

    void input_statement(const stmt& s) {
        if (s.file_number >= 0) {
            std::string number = int32_arg(s.file_number);
            std::string text = stmt_line("int32_t kv_file = " + number + ";");
            for (int32_t e : s.e) {
                value v = expression_target(e);
                if (v.t == vt::user) error(pos_of(e), "Type mismatch");
                if (v.t == vt::str) {
                    text += stmt_line("input_string_field(kv_file, " + v.c + ");");
                } else if (is_numeric(v.t)) {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "0x%08Xu", input_type_code(v.t));
                    text += stmt_line("{ double kv_value = input_file_number(kv_file, " +
                                      std::string(buf) + "); if (pending_error.load() == 0) " +
                                      v.c + " = " + cpp_type(v.t) + "(kv_value); }");
                }
            }
            framed(s, text);
            return;
        }
        std::string prompt = "? ";
        if (s.prompt >= 0) prompt = prog.exprs[size_t(s.prompt)].text + ((s.flag & 2) ? "" : "? ");
        std::string text = stmt_line("print_string(kv_lit(" + c_string(prompt) + ", " +
                                     std::to_string(prompt.size()) + "), 0);");
        int k = 1;
        for (int32_t e : s.e) {
            if (k > 255) {
                error(pos_of(e), "Too many variables in INPUT");
                break;
            }
            input_target(k++, e, text);
        }
        text += stmt_line("kv_input(" + std::to_string(k - 1) + ", " + ((s.flag & 1) ? "0" : "1") +
                          ");");
        framed(s, text);
    }

    void line_input_statement(const stmt& s) {
        value v = expression_target(s.e[0]);
        if (v.t != vt::str) {
            if (v.t != vt::none) error(s.pos, "Type mismatch");
            return;
        }
        std::string text;
        if (s.file_number >= 0) {
            text =
                stmt_line("line_input_statement(" + int32_arg(s.file_number) + ", " + v.c + ");");
            framed(s, text);
            return;
        }
        if (s.prompt >= 0) {
            const std::string& p = prog.exprs[size_t(s.prompt)].text;
            text += stmt_line("print_string(kv_lit(" + c_string(p) + ", " +
                              std::to_string(p.size()) + "), 0);");
        }
        text += stmt_line("kv_input_target(1, 0x40000000u | 0x200u, " + v.c + ");");
        text += stmt_line("kv_input(1, " + std::string((s.flag & 1) ? "0" : "1") + ");");
        framed(s, text);
    }

    void read_statement(const stmt& s) {
        std::string text;
        for (int32_t e : s.e) {
            value v = expression_target(e);
            if (v.t == vt::user) error(pos_of(e), "Type mismatch");
            if (v.t == vt::str) {
                text += stmt_line("read_data_string(kv_data, &kv_data_pos, kv_data_length, " + v.c +
                                  ");");
            } else if (is_numeric(v.t)) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "0x%08Xu", input_type_code(v.t));
                text += stmt_line(
                    "{ double kv_value = read_data_number(kv_data, &kv_data_pos, kv_data_length, " +
                    std::string(buf) + "); if (pending_error.load() == 0) " + v.c + " = " +
                    cpp_type(v.t) + "(kv_value); }");
            }
        }
        framed(s, text);
    }

    void restore_statement(const stmt& s) {
        int32_t offset = 0;
        if (!s.text.empty()) {
            for (const auto& m : prog.data_marks)
                if (m.label == s.text) {
                    offset = m.offset;
                    break;
                }
        }
        framed(s, stmt_line("kv_data_pos = " + std::to_string(offset) + ";"));
    }

    // Commands of the interpreter's editor that saved listings still carry.
    static bool interpreter_command(const std::string& name) {
        static const char* const commands[] = {"LIST",  "LLIST", "AUTO",   "EDIT",  "CONT", "LOAD",
                                               "MERGE", "NEW",   "DELETE", "RENUM", "SAVE"};
        for (const char* c : commands)
            if (name == c) return true;
        return false;
    }

    // CLEAR at the very start of a program has nothing to reset yet: at the top level of the
    // module, after nothing but statements that leave variables and files alone, and on no line
    // a jump can come back to.
    bool clear_at_start(const stmt& s) const {
        bool at_start = true;
        std::set<std::string> lines_before;
        bool found = false;
        for (int32_t id : prog.procs[0].body) {
            const stmt& b = prog.stmts[size_t(id)];
            if (&b == &s) {
                found = true;
                break;
            }
            switch (b.kind) {
            case sk::label:
                lines_before.insert(b.text);
                break;
            case sk::deftype:
            case sk::option_base:
            case sk::meta:
            case sk::nothing:
            case sk::data:
            case sk::clear:
            case sk::trace:
                break;
            case sk::event_on:
                // KEY OFF / KEY ON: the function-key line.
                if (b.text != "KEYLINE") at_start = false;
                break;
            case sk::builtin: {
                // Screen set-up: CLS, WIDTH, SCREEN, COLOR.
                const ::builtin_statement& f = builtin_statements[size_t(b.builtin)];
                if (f.form || (f.key != kw::CLS && f.key != kw::WIDTH && f.key != kw::SCREEN &&
                               f.key != kw::COLOR))
                    at_start = false;
                break;
            }
            default:
                at_start = false;
            }
        }
        if (!found) return false;
        for (const stmt& j : prog.stmts) {
            if (lines_before.count(j.text) &&
                (j.kind == sk::goto_ || j.kind == sk::gosub || j.kind == sk::return_ ||
                 j.kind == sk::resume || j.kind == sk::on_error || j.kind == sk::run))
                at_start = false;
            for (const auto& t : j.targets)
                if (lines_before.count(t)) at_start = false;
        }
        return at_start;
    }

    // CLEAR closes every file and resets every variable and array (kv_reset), at module level
    // only; its sizes mean nothing here but are still evaluated.
    void clear_statement(const stmt& s) {
        if (cur != 0) return; // refused by the semantic pass
        std::string text;
        for (int32_t e : s.e)
            if (e >= 0) text += stmt_line("(void)(" + numeric(e).c + ");");
        if (!clear_at_start(s)) text += stmt_line("if (clear_statement()) kv_reset(false);");
        framed(s, text);
    }

    // RUN starts the module again (at a line of its own, or at its first), RUN "program" runs
    // another program as CHAIN does, without COMMON, its files closed first.
    void run_statement(const stmt& s) {
        if (!s.e.empty()) {
            value v = expression(s.e[0]);
            if (v.t != vt::str) {
                error(pos_of(s.e[0]), "Type mismatch");
                return;
            }
            framed(s, stmt_line("close_statement(0, 0);") +
                          stmt_line("chain_statement(" + v.c + ");"));
            return;
        }
        int32_t id = 0;
        if (!s.targets.empty()) {
            const auto& labels = cur == 0 ? label_ids : module_label_ids;
            auto it = labels.find(s.targets[0]);
            if (it == labels.end()) return; // reported by the semantic pass
            id = it->second;
        }
        framed(s, stmt_line("run_statement(" + std::to_string(id) + ");"));
    }

    void call_statement(const stmt& s) {
        proc_info* info = nullptr;
        const procedure* pr = procedure_named(s.text, &info);
        if (!info && interpreter_command(s.text)) {
            error(s.pos, s.text + " is a command of the interpreter, not a statement of a program");
            return;
        }
        if (!info || info->result != vt::none) {
            error(s.pos, "Subprogram not defined: " + s.text);
            return;
        }
        if (!pr) {
            error(s.pos, "Subprogram not defined: " + s.text);
            return;
        }
        framed(s, stmt_line(call_text(info->cpp, *pr, s.e, s.pos) + ";"));
    }

    void swap_statement(const stmt& s) {
        value a = expression_target(s.e[0]);
        value b = expression_target(s.e[1]);
        if (a.t != b.t || a.type_index != b.type_index) {
            error(s.pos, "Type mismatch");
            return;
        }
        framed(s, stmt_line("kv_swap(" + a.c + ", " + b.c + ");"));
    }

    void const_statement(const stmt& s) {
        for (const declaration& d : s.decls) {
            value v = expression(d.init);
            if (!constant_expression(d.init)) {
                error(pos_of(d.init), "Invalid constant");
                continue;
            }
            vt t = d.suffix ? type_of_char(d.suffix) : v.t;
            if ((t == vt::str) != (v.t == vt::str)) {
                error(d.pos, "Type mismatch");
                continue;
            }
            std::string key = d.name + " ";
            if (scopes[size_t(cur)].count(key) || conflicting_bare(d.name, false)) {
                error(d.pos, "Duplicate definition: " + d.name);
                continue;
            }
            symbol sym;
            sym.kind = sym_kind::constant;
            sym.name = d.name;
            sym.type = t;
            sym.owner = cur;
            sym.declared_as = true;
            sym.const_expr = d.init;
            sym.cpp =
                mangle(cur == 0 ? "k" : "lk", d.name, t) + (cur ? std::to_string(++unique) : "");
            if (t == vt::str) {
                // A string constant is a literal made afresh where it is used.
                sym.cpp = v.c;
            } else {
                std::string decl =
                    "const " + cpp_type(t) + " " + sym.cpp + " = " + convert(v, t, d.pos) + ";";
                if (cur == 0)
                    globals += decl + "\n";
                else
                    locals += "    " + decl + "\n";
            }
            add_symbol(sym, key);
        }
    }

    bool constant_expression(int32_t id) const {
        const expr& e = prog.exprs[size_t(id)];
        switch (e.kind) {
        case ek::number:
        case ek::string:
            return true;
        case ek::unary:
        case ek::binary:
            for (int32_t a : e.args)
                if (!constant_expression(a)) return false;
            return true;
        case ek::name: {
            if (e.has_parens) return false;
            int32_t s = find(key_of(e.text, e.suffix, false));
            return s >= 0 && syms[size_t(s)].kind == sym_kind::constant;
        }
        default:
            return false;
        }
    }

    void shared_statement(const stmt& s) {
        if (cur == 0) return;
        for (const declaration& d : s.decls) {
            vt t = d.type != vt::none ? d.type : implicit_type(d.name, d.suffix);
            bool declared_as = d.type != vt::none;
            int32_t type_index = -1;
            if (t == vt::user) {
                type_index = type_named(d.type_name, d.pos);
                if (type_index < 0) continue;
            }
            std::string key = d.name + (d.is_array ? "()" : "") +
                              (declared_as ? std::string(" ") : std::string(1, type_char(t)));
            auto& module = scopes[0];
            int32_t id = -1;
            auto it = module.find(key);
            if (it != module.end()) id = it->second;
            if (id < 0) {
                // The module has not used the name yet: it gets it now.
                int32_t saved = cur;
                std::string saved_locals = locals, saved_exit = exit_code;
                cur = 0;
                id = new_variable(d.name, t, d.is_array, declared_as, false, 0, d.pos, type_index);
                cur = saved;
                locals = saved_locals;
                exit_code = saved_exit;
            }
            scopes[size_t(cur)][key] = id;
        }
    }

    void static_statement(const stmt& s) {
        if (cur == 0) return;
        stmt copy = s;
        copy.kind = sk::static_;
        dim_statement(copy);
    }

    void mid_assign(const stmt& s) {
        value target = expression_target(s.e[0]);
        if (target.t != vt::str) {
            error(s.pos, "Type mismatch");
            return;
        }
        std::string start = int32_arg(s.e[1]);
        std::string length = s.e[2] >= 0 ? int32_arg(s.e[2]) : "0";
        value source = string_value(s.e[3]);
        framed(s, stmt_line("str_mid_statement(" + target.c + ", " + start + ", " + length + ", " +
                            source.c + ", " + (s.e[2] >= 0 ? "true" : "false") + ");"));
    }

    // A colour: a 32-bit pattern, so &HFFFF0000 and 4294967295 are the same colour.
    std::string colour_arg(const value& v, source_pos pos) {
        if (is_integer(v.t)) return "uint32_t(" + convert(v, vt::i32, pos) + ")";
        return "kv_colour(" + convert(v, vt::f64, pos) + ")";
    }

    // The bytes of an array from an element on (or from its first): graphics GET and PUT.
    std::string array_block(int32_t id) {
        const expr& e = prog.exprs[size_t(id)];
        if (e.kind != ek::name) {
            error(e.pos, "Expected: array");
            return "kv_bytes{}";
        }
        // An array named here without a DIM gets its implicit bounds like any other; the runtime
        // checks that the image fits.
        int32_t s = array_symbol(e, e.args.empty() ? 1 : int(e.args.size()), true);
        if (s < 0 || syms[size_t(s)].kind != sym_kind::array) {
            error(e.pos, "Array not defined");
            return "kv_bytes{}";
        }
        // Numbers, fixed-length strings and records are bytes; variable-length strings are not.
        if (syms[size_t(s)].type == vt::str && syms[size_t(s)].fixed_len <= 0) {
            error(e.pos, "Type mismatch");
            return "kv_bytes{}";
        }
        if (!e.has_parens) return "kv_block(" + syms[size_t(s)].cpp + ")";
        if (syms[size_t(s)].dims >= 0 && syms[size_t(s)].dims != int(e.args.size()))
            error(e.pos, "Wrong number of dimensions");
        return "kv_block(" + syms[size_t(s)].cpp + ", {" + subscripts(e) + "})";
    }

    // A TYPE variable as its bytes: "address, size" for a runtime call that reads or writes
    // them whole.
    std::string record_bytes(int32_t id) {
        value v = expression(id);
        if (v.t != vt::user || !v.lvalue) {
            if (v.t != vt::none) error(pos_of(id), "Type mismatch");
            return "nullptr, 0";
        }
        // A record of INTEGERs lies in memory exactly as in its packed layout; any other would
        // hand the runtime padding where it expects registers.
        if (!integers_only(v.type_index)) {
            error(pos_of(id), "Type mismatch: the registers are a TYPE of INTEGER elements");
            return "nullptr, 0";
        }
        return "reinterpret_cast<uint8_t*>(&" + v.c + "), int32_t(sizeof(" + v.c + "))";
    }

    bool integers_only(int32_t type_index) const {
        if (type_index < 0) return false;
        for (const record_field& f : records[size_t(type_index)].fields)
            if (f.type != vt::i16 && !(f.type == vt::user && integers_only(f.type_index)))
                return false;
        return true;
    }

    // CALL ABSOLUTE([arguments,] offset): the arguments go as words, in order.
    void call_absolute(const stmt& s) {
        std::string words;
        size_t n = s.e.size() - 1;
        for (size_t i = 0; i < n; i++) {
            value v = numeric(s.e[i]);
            words += convert(v, vt::i16, pos_of(s.e[i])) + ", ";
        }
        std::string offset = int32_arg(s.e[n]);
        framed(s, stmt_line("{ const int16_t kv_words[] = {" + words + "0}; call_absolute(" +
                            std::to_string(n) + ", " + offset + ", kv_words); }"));
    }

    void builtin_statement(const stmt& s) {
        const ::builtin_statement& b = builtin_statements[s.builtin];
        if (b.form && std::strcmp(b.form, "CALL ABSOLUTE") == 0) {
            call_absolute(s);
            return;
        }
        std::vector<std::string> args;
        uint32_t passed = 0;
        size_t count = std::strlen(b.args);
        for (size_t i = 0; i < count; i++) {
            int32_t e = i < s.e.size() ? s.e[i] : -1;
            char kind = b.args[i];
            if (e < 0) {
                if (b.optional_from > 0 && int(i) < b.optional_from)
                    error(s.pos, "Argument-count mismatch");
                args.push_back(kind == 's' ? "empty_string" : "0");
                continue;
            }
            passed |= 1u << i;
            if (kind == 's')
                args.push_back(string_value(e).c);
            else if (kind == 'a')
                args.push_back(array_block(e));
            else if (kind == 'r')
                args.push_back(record_bytes(e));
            else if (kind == 'u') {
                value v = expression(e);
                if (v.t == vt::str && b.key == kw::PAINT) {
                    error(pos_of(e), "PAINT with a tile pattern is not supported yet");
                    args.push_back("0");
                } else if (!is_numeric(v.t)) {
                    if (v.t != vt::none) error(pos_of(e), "Type mismatch");
                    args.push_back("0");
                } else {
                    args.push_back(colour_arg(v, pos_of(e)));
                }
            } else {
                value v = numeric(e);
                vt t = kind == 'd' ? vt::f64 : kind == 'f' ? vt::f32 : vt::i32;
                args.push_back(convert(v, t, pos_of(e)));
            }
        }
        std::string text;
        for (const char* c = b.cpp; *c; c++) {
            if (*c == '%' && c[1] >= '1' && c[1] <= '9') {
                size_t k = size_t(c[1] - '1');
                text += k < args.size() ? args[k] : "0";
                c++;
            } else if (*c == '%' && c[1] == 'p') {
                text += std::to_string(passed) + "u";
                c++;
            } else if (*c == '%' && (c[1] == 'f' || c[1] == 'g')) {
                int v = c[1] == 'f' ? (s.flag & 0xFF) : s.flag >> 8;
                text += std::to_string(v) + (c[1] == 'f' ? "u" : "");
                c++;
            } else {
                text += *c;
            }
        }
        framed(s, stmt_line(text + ";"));
    }

    // ---- procedures --------------------------------------------------------------------------

    void collect_labels(const std::vector<int32_t>& list) {
        for (int32_t id : list) {
            const stmt& s = prog.stmts[size_t(id)];
            if (s.kind == sk::label) {
                if (!label_ids.count(s.text)) {
                    label_ids[s.text] = ++next_id;
                    ids_here.push_back(next_id);
                }
            }
            if (s.kind == sk::gosub || (s.kind == sk::on_goto && s.flag == 1))
                gosubs_here.push_back(id);
            if (s.kind == sk::goto_ || s.kind == sk::gosub || s.kind == sk::return_ ||
                s.kind == sk::on_error || s.kind == sk::resume)
                targets_here.insert(s.text);
            for (const auto& t : s.targets)
                targets_here.insert(t);
            for (const auto& b : s.blocks)
                collect_labels(b);
            for (const auto& c : s.cases)
                collect_labels(c.body);
        }
    }

    std::string signature(const procedure& pr, const proc_info& info,
                          std::vector<std::string>* param_cpp) {
        std::string out = (info.result == vt::none ? std::string("void") : cpp_type(info.result)) +
                          " " + info.cpp + "(";
        for (size_t i = 0; i < pr.params.size(); i++) {
            const param& pm = pr.params[i];
            vt t = param_type(pm);
            std::string name = mangle(pm.is_array ? "pa" : "p", pm.name, t);
            if (param_cpp) param_cpp->push_back(name);
            if (i) out += ", ";
            if (pm.is_array)
                out += "rt_array& " + name;
            else if (t == vt::user)
                out += record_cpp(param_type_index(pm)) + "* " + name;
            else if (t == vt::str || pm.by_value)
                out += cpp_type(t) + " " + name;
            else
                out += cpp_type(t) + "* " + name;
        }
        return out + ")";
    }

    deftype_table deftypes_before(source_pos pos) const {
        deftype_table table;
        for (int32_t id : prog.procs[0].body) {
            const stmt& s = prog.stmts[size_t(id)];
            if (s.kind != sk::deftype) continue;
            if (s.pos.file != pos.file || s.pos.line > pos.line) continue;
            for (int c = 0; c < 26; c++)
                if (s.text[size_t(c)] == '1') table.letter[c] = vt(s.flag);
        }
        return table;
    }

    void declare_procedures() {
        for (size_t i = 1; i < prog.procs.size(); i++) {
            const procedure& pr = prog.procs[i];
            if (procs.count(pr.name) && procs[pr.name].index >= 0) continue;
            proc_info info;
            info.index = int32_t(i);
            deftype_table table = deftypes_before(pr.pos);
            proc_deftypes[i] = table;
            if (pr.is_function)
                info.result = pr.suffix ? type_of_char(pr.suffix) : table.of(pr.name);
            info.cpp = mangle(pr.is_def_fn     ? "fn"
                              : pr.is_function ? "fu"
                                               : "su",
                              pr.name, vt::none);
            info.defined = true;
            procs[pr.name] = info;
            for (const param& pm : pr.params) {
                if (pm.type != vt::user) continue;
                if (find_record(records, pm.type_name) < 0)
                    error(pm.pos, "Type not defined: " + pm.type_name);
                else if (pm.by_value && !pm.is_array)
                    error(pm.pos, "Parameter type mismatch: a record is passed by reference");
            }
        }
    }

    void generate_procedure(size_t i) {
        const procedure& pr = prog.procs[i];
        proc_info& info = procs[pr.name];
        if (info.index != int32_t(i)) return;
        cur = int32_t(i);
        deftypes = proc_deftypes[i];
        meta_dynamic = dynamic_before(pr.pos);
        begin_function();
        std::vector<std::string> param_cpp;
        std::string header = signature(pr, info, &param_cpp);
        prototypes += header + ";\n";
        for (size_t k = 0; k < pr.params.size(); k++) {
            const param& pm = pr.params[k];
            symbol s;
            s.kind = pm.is_array ? sym_kind::array : sym_kind::variable;
            s.name = pm.name;
            s.type = param_type(pm);
            s.type_index = param_type_index(pm);
            s.owner = cur;
            s.is_param = true;
            s.by_reference = !pm.by_value;
            s.declared_as = pm.type != vt::none;
            s.cpp = param_cpp[k];
            std::string key =
                pm.name + (pm.is_array ? "()" : "") +
                (s.declared_as ? std::string(" ") : std::string(1, type_char(s.type)));
            if (scopes[size_t(cur)].count(key)) error(pm.pos, "Duplicate definition: " + pm.name);
            if (s.type == vt::str && pm.by_value) {
                // A string passed by value is the callee's own copy.
                locals += "    " + s.cpp + " = str_assign(kv_new_string(), " + s.cpp + ");\n";
                exit_code += "    str_free(" + s.cpp + ");\n";
            }
            add_symbol(std::move(s), key);
        }
        if (info.result != vt::none) {
            if (info.result == vt::str)
                locals += "    rt_str* kv_result = kv_new_string();\n";
            else
                locals += "    " + cpp_type(info.result) + " kv_result = 0;\n";
        }
        if (pr.single_line_value >= 0) {
            value v = expression(pr.single_line_value);
            std::string c;
            if (info.result == vt::str) {
                if (v.t != vt::str) error(pr.pos, "Type mismatch");
                c = "str_assign(kv_result, " + (v.t == vt::str ? v.c : "empty_string") + ")";
            } else {
                if (!is_numeric(v.t)) error(pr.pos, "Type mismatch");
                c = "kv_result = " + (is_numeric(v.t) ? convert(v, info.result, pr.pos) : "0");
            }
            line(c + ";");
        } else {
            collect_labels(pr.body);
            block(pr.body);
        }
        std::string fail_value = info.result == vt::none  ? ""
                                 : info.result == vt::str ? " str_new(0, true)"
                                                          : " 0";
        std::string f = header + " {\n    procedure_frame frame;\n";
        f += "    if (!frame.ok) return" + fail_value + ";\n";
        f += "    kv_temp_scope temporaries;\n";
        f += "    int32_t jump = 0;\n    bool kv_cond = false;\n    (void)kv_cond;\n";
        f += locals + array_setup(cur) + body;
        f += "    goto kv_exit;\n";
        f += dispatch("goto kv_exit;");
        f += "kv_exit:;\n";
        f += exit_code;
        if (info.result == vt::str)
            f += "    return str_make_temporary(kv_result);\n";
        else if (info.result != vt::none)
            f += "    return kv_result;\n";
        f += "}\n\n";
        functions += f;
    }

    // $DYNAMIC or $STATIC in force where a procedure starts (the last one above it).
    bool dynamic_before(source_pos pos) const {
        bool dynamic = false;
        for (int32_t id : prog.procs[0].body) {
            const stmt& s = prog.stmts[size_t(id)];
            if (s.kind != sk::meta) continue;
            if (s.pos.file != pos.file || s.pos.line > pos.line) continue;
            dynamic = s.text == "$DYNAMIC";
        }
        return dynamic;
    }

    // Old listings free an array with ERASE and DIM it again, often with other bounds: an array
    // both erased and DIMmed more than once in the module is dynamic, and its later DIMs run (a
    // DIM that meets storage still in use is error 10 at run time, as the interpreters had it).
    static std::string suffixed(const std::string& name, char suffix) {
        return suffix ? name + suffix : name;
    }
    void find_arrays_dimmed_again(const std::vector<int32_t>& list,
                                  std::map<std::string, int>& dims, std::set<std::string>& erased) {
        for (int32_t id : list) {
            const stmt& s = prog.stmts[size_t(id)];
            if (s.kind == sk::dim)
                for (const declaration& d : s.decls)
                    if (d.is_array) dims[suffixed(d.name, d.suffix)]++;
            if (s.kind == sk::erase)
                for (int32_t e : s.e) {
                    const expr& a = prog.exprs[size_t(e)];
                    if (a.kind == ek::name) erased.insert(suffixed(a.text, a.suffix));
                }
            for (const auto& b : s.blocks)
                find_arrays_dimmed_again(b, dims, erased);
            for (const auto& c : s.cases)
                find_arrays_dimmed_again(c.body, dims, erased);
        }
    }

    void generate_module() {
        cur = 0;
        meta_dynamic = false;
        deftypes = deftype_table{};
        {
            std::map<std::string, int> dims;
            std::set<std::string> erased;
            find_arrays_dimmed_again(prog.procs[0].body, dims, erased);
            // An old listing's CLEAR erases every array, so any may be DIMmed again after it.
            const bool clear_erases = clears && prog.numbered_listing;
            for (const auto& [name, count] : dims)
                if (count > 1 && (erased.count(name) || clear_erases))
                    erased_and_dimmed_again.insert(name);
        }
        begin_function();
        collect_labels(prog.procs[0].body);
        // A large module is cut between its top-level statements, where no block is open.
        int32_t since_cut = 0;
        for (int32_t s : prog.procs[0].body) {
            if (split_module && since_cut >= part_statements && loops.empty() && indent == 1 &&
                !body.empty() && body.back() == '\n') {
                module_cuts.push_back(body.size());
                since_cut = 0;
            }
            statement(s);
            // A label, DATA or a metacommand writes no code of its own: a part that begins with
            // one keeps the statement that follows it.
            const sk kind = prog.stmts[size_t(s)].kind;
            if (kind != sk::label && kind != sk::meta && kind != sk::nothing && kind != sk::data)
                since_cut += statements_in(s);
        }
        module_label_ids = label_ids;
    }

    // The statements a statement stands for, its blocks' included.
    int32_t statements_in(int32_t id) const {
        const stmt& s = prog.stmts[size_t(id)];
        int32_t n = 1;
        for (const auto& b : s.blocks)
            for (int32_t inner : b)
                n += statements_in(inner);
        for (const auto& c : s.cases)
            for (int32_t inner : c.body)
                n += statements_in(inner);
        return n;
    }

    // The computed jump of a function: the runtime's statement check, RESUME and RETURN hand back
    // a statement id (or the id with resume_next_bit for the statement after it). Only the ids
    // something can hand back are listed: labels named by ON ERROR, RESUME, RETURN or an event
    // trap, RETURN points of GOSUB, and every module statement when the program has an error
    // handler; a retry goes back from the statement's own end. Fewer entries leave the loops of
    // the function with one way in, which the compiler needs to optimise them.
    std::string dispatch(const std::string& leave) {
        return dispatch_text(dispatch_cases(), leave);
    }
    std::vector<dispatch_case> dispatch_cases() {
        std::set<int32_t> labelled;
        for (const auto& [label, id] : label_ids)
            if (indirect_labels.count(label)) labelled.insert(id);
        std::set<int32_t> label_only;
        for (const auto& [label, id] : label_ids)
            label_only.insert(id);
        std::vector<dispatch_case> cases;
        for (int32_t id : ids_here) {
            bool wanted = labelled.count(id) ||
                          (!label_only.count(id) && (resumable() || !frame_ids.count(id)));
            if (wanted) cases.push_back(dispatch_case{id, false});
        }
        if (resumable())
            for (int32_t id : resumable_ids())
                cases.push_back(dispatch_case{id, true});
        return cases;
    }

    // The ids that have a place after them (statements with a frame end).
    std::vector<int32_t> resumable_ids() const {
        std::vector<int32_t> out;
        for (const auto& [id, unused] : ends_here)
            out.push_back(id);
        return out;
    }

    // What the whole program needs from every dispatch: whether it has an error handler, and
    // which labels are named other than by a direct jump.
    void scan_program() {
        module_locals = prog.procs.size() == 1;
        int32_t module_statements = 0;
        for (int32_t s : prog.procs[0].body)
            module_statements += statements_in(s);
        part_statements =
            options.part_statements > 0 ? options.part_statements : default_part_statements;
        const int32_t split_above =
            options.part_statements > 0 ? part_statements : default_split_above;
        split_module = module_statements > split_above;
        // The trampoline's table numbers parts in 16 bits: a huge module gets larger parts.
        part_statements = std::max(part_statements, module_statements / 60000 + 1);
        int32_t statements = module_statements;
        for (size_t i = 1; i < prog.procs.size(); i++)
            for (int32_t s : prog.procs[i].body)
                statements += statements_in(s);
        large_program = statements > large_program_above;
        if (split_module) module_locals = false;
        for (const stmt& s : prog.stmts) {
            if (s.kind == sk::run) {
                has_run = true;
                if (!s.targets.empty()) run_to_line = true;
            }
            if (s.kind == sk::trace) traces = true;
            // CLEAR resets the module's numbers from outside its function.
            if (s.kind == sk::clear && !clear_at_start(s)) {
                clears = true;
                module_locals = false;
            }
            if (s.kind == sk::on_event || s.kind == sk::common) module_locals = false;
            if (s.kind == sk::common) common_statements++;
            if (s.kind == sk::on_error && s.text != "0") has_error_handler = true;
            if (s.kind == sk::goto_ || s.kind == sk::gosub || s.kind == sk::on_goto ||
                s.kind == sk::label)
                continue;
            if (!s.text.empty()) indirect_labels.insert(s.text);
            for (const auto& t : s.targets)
                indirect_labels.insert(t);
        }
    }

    // Variables whose address the program takes: they are made in the low area.
    std::set<std::string> addressed;
    void find_addressed() {
        for (const expr& e : prog.exprs)
            if (e.kind == ek::builtin && e.args.size() == 1 &&
                (e.text == "VARPTR" || e.text == "VARPTR$" || e.text == "SADD" ||
                 e.text == "VARSEG")) {
                const expr& a = prog.exprs[size_t(e.args[0])];
                if (a.kind == ek::name && !a.has_parens) addressed.insert(a.text);
            }
    }

    std::string run() {
        find_addressed();
        scopes.resize(prog.procs.size());
        proc_deftypes.resize(prog.procs.size());
        records = lay_out_records(prog, diags);
        scan_program();
        declare_procedures();
        generate_module();
        std::string module_body = body, module_locals = locals;
        const std::vector<dispatch_case> module_cases = dispatch_cases();
        const int32_t module_next_id = next_id + 1;
        for (size_t i = 1; i < prog.procs.size(); i++)
            generate_procedure(i);

        std::string out = "// Generated by kvarn from " +
                          comment_text(diags.files.empty() ? "" : diags.files[0].path) + ".\n";
        out += runtime_prelude();
        out += "\nnamespace {\n\n";
        out += "const uint8_t kv_data[] = " + c_string(prog.data) + ";\n";
        out += "const int32_t kv_data_length = " + std::to_string(prog.data.size()) + ";\n";
        out += "[[maybe_unused]] int32_t kv_data_pos = 0;\n";
        if (run_to_line) out += "int32_t kv_start_at = 0; // the statement a RUN starts at\n";
        if (!records.empty()) out += "\n// Record types.\n" + record_definitions(records);
        out += "\n// Module-level variables.\n" + globals + "\n";
        out += common_table();
        if (has_run || clears) {
            reset_plan plan;
            plan.module_locals = this->module_locals;
            plan.old_listing = prog.numbered_listing;
            out += program_reset_function(syms, plan);
        }
        out += "// Procedures.\n" + prototypes + "\n" + functions;
        out += "// The module-level code.\n";
        std::string start = "    program_begin(kv_module);\n" + array_setup(0) + entry_init;
        if (run_to_line)
            start += "    if (kv_start_at != 0) {\n        jump = kv_start_at;\n"
                     "        kv_start_at = 0;\n        goto dispatch;\n    }\n";
        const std::string finish = "    program_fall_off_end(" + std::to_string(last_line) + ");\n";
        std::string parts;
        if (split_module) {
            module_parts layout;
            layout.body = module_body;
            layout.cuts = module_cuts;
            layout.cases = module_cases;
            layout.next_id = module_next_id;
            layout.start = start;
            layout.finish = finish;
            if (!lay_out_module_parts(layout, &parts)) parts.clear();
        }
        laid_out_in_parts = !parts.empty();
        if (laid_out_in_parts) {
            // The parts share what one function would keep in its frame.
            out += "[[maybe_unused]] bool kv_cond = false;\n";
            if (!module_locals.empty()) {
                std::string file_scope;
                for (size_t at = 0; at < module_locals.size();) {
                    size_t end = module_locals.find('\n', at);
                    if (end == std::string::npos) end = module_locals.size();
                    std::string decl = module_locals.substr(at, end - at);
                    size_t first = decl.find_first_not_of(' ');
                    if (first != std::string::npos) file_scope += decl.substr(first) + "\n";
                    at = end + 1;
                }
                out += file_scope;
            }
            out += "\n" + parts;
        } else {
            // Entered with 0 at the start, and with a statement id when an event's GOSUB
            // handler runs.
            out += "void kv_module(int32_t entry) {\n    int32_t jump = entry;\n";
            out += "    bool kv_cond = false;\n    (void)kv_cond;\n";
            out += module_locals;
            out += "    if (jump != 0) goto dispatch;\n";
            out += start + module_body + finish;
            out += dispatch_text(module_cases, "return;");
            out += "}\n";
        }
        out += "\nvoid kv_program() {\n    kv_module(0);\n";
        if (has_run) {
            // RUN: every frame of the program has returned; it starts again.
            out += "    for (int32_t at; (at = program_restart_take(" +
                   std::string(prog.numbered_listing ? "true" : "false") + ")) >= 0;) {\n";
            out += "        kv_reset(true);\n";
            if (run_to_line) out += "        kv_start_at = at;\n";
            out += "        kv_module(0);\n    }\n";
        }
        out += "}\n\n} // namespace\n\n";
        // The program's options reach the runtime before anything starts (core/run_state.h).
        out += "int main(int argc, char** argv) {\n    program_options kv_options{};\n";
        if (options.console_only) out += "    kv_options.console_only = true;\n";
        out += "    return runtime_main(argc, argv, kv_program, kv_options);\n}\n";
        // kv_data is a byte array: the string literal initialises it with a terminating zero.
        return out;
    }
};

} // namespace

std::string generate_program(program& prog, const translate_options& options, diagnostics& diags,
                             bool* large) {
    generator g(prog, options, diags);
    std::string cpp = g.run();
    if (large) *large = g.laid_out_in_parts || g.large_program;
    return cpp;
}
