// Constant folding: arithmetic, comparisons and logic of numbers written in the listing and of
// CONSTs, and the joining of string literals, become one typed literal, so the generator writes
// the value.
//
// The result is exactly what the program would compute: the operands take the classic common
// type (INTEGER < LONG < SINGLE < DOUBLE; / and ^ at least SINGLE), SINGLE arithmetic rounds each
// result to single precision. What would fail when run (an overflow, a division by zero, a string
// longer than a string may be) is left as it stands, so the program raises the error at that
// statement where ON ERROR can take it, as the interpreters did; in a CONST, whose value must be
// known before the program runs, it is "Overflow" or "Division by zero" here. ^ and the
// operations on fractions that round through an integer type are left to the run time.
//
// A CONST stands for its value where a value is read: an operand, a subscript, an array bound, a
// STRING * length, another CONST's value, an argument of a built-in function (not VARPTR and its
// kin or LEN, which want the name itself). A CONST is known from its statement on in the
// module's code, and in every procedure (which may also have CONSTs of its own). A name stays as
// it is where the procedure declares something of the same name (a parameter, DIM, STATIC,
// SHARED, COMMON), where a FUNCTION has the name, and for a dotted or FN name.
//
// Invariants: a folded node keeps its index and its source position; operands are folded before
// the operation (expressions nest at most parser_depth_limit deep).
#include "translator/sema.h"

#include "translator/symbols.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace {

constexpr size_t longest_string = 32767;

num_type literal_of(vt t) {
    switch (t) {
    case vt::i16:
        return num_type::integer;
    case vt::i32:
        return num_type::long_;
    case vt::f32:
        return num_type::single;
    default:
        return num_type::double_;
    }
}

int rank(vt t) {
    return t == vt::i16 ? 0 : t == vt::i32 ? 1 : t == vt::f32 ? 2 : 3;
}

vt wider(vt a, vt b) {
    return rank(a) >= rank(b) ? a : b;
}

bool fits(double v, vt t) {
    if (t == vt::i16) return v >= -32768 && v <= 32767;
    if (t == vt::i32) return v >= -2147483648.0 && v <= 2147483647.0;
    return std::isfinite(v);
}

// A value held in type t: SINGLE values are rounded to single precision.
double as_type(double v, vt t) {
    return t == vt::f32 ? double(float(v)) : v;
}

enum class failure { none, not_constant, overflow, division_by_zero };

// A CONST's value: the literal expression it folded to, already of the CONST's own type.
struct constant {
    int32_t literal = -1;
    vt type = vt::none;
};

// A number of type from as type to, as the program converts it: to an integer type rounded half
// to even with a range check, to SINGLE rounded to single precision.
bool convert_number(double v, vt from, vt to, double* out) {
    if (from == to) {
        *out = v;
        return true;
    }
    if (to == vt::i16 || to == vt::i32) {
        double r = (from == vt::i16 || from == vt::i32) ? v : std::nearbyint(v);
        if (!fits(r, to)) return false;
        *out = r;
        return true;
    }
    *out = as_type(v, to);
    return fits(*out, to);
}

struct folder {
    program& prog;
    diagnostics& diags;
    folder(program& p, diagnostics& d) : prog(p), diags(d) {}
    std::set<std::string> functions;               // FUNCTION and DEF FN names
    std::map<std::string, constant> module_consts; // by bare name
    std::map<std::string, constant> local_consts;  // of the procedure being walked
    std::set<std::string> shadowed;                // names the procedure declares itself
    bool in_module = true;

    void set_number(expr& e, double v, vt t) {
        e.kind = ek::number;
        e.value = v;
        e.number_type = literal_of(t);
        e.text.clear();
        e.args.clear();
    }

    failure fold_unary(expr& e, const expr& a) {
        if (a.kind != ek::number) return failure::not_constant;
        vt t = literal_type(a.number_type);
        if (e.text == "-") {
            double r = t == vt::i16 || t == vt::i32 ? -a.value : as_type(-a.value, t);
            if (!fits(r, t)) return failure::overflow;
            set_number(e, r, t);
            return failure::none;
        }
        if (e.text == "NOT" && (t == vt::i16 || t == vt::i32)) {
            set_number(e, double(~int64_t(a.value)), t);
            return failure::none;
        }
        return failure::not_constant;
    }

    failure fold_binary(expr& e, const expr& a, const expr& b) {
        const std::string& op = e.text;
        if (a.kind == ek::string && b.kind == ek::string) {
            if (op != "+") return failure::not_constant;
            if (a.text.size() + b.text.size() > longest_string) return failure::not_constant;
            std::string joined = a.text + b.text;
            e.kind = ek::string;
            e.text = std::move(joined);
            e.args.clear();
            return failure::none;
        }
        if (a.kind != ek::number || b.kind != ek::number) return failure::not_constant;
        vt ta = literal_type(a.number_type), tb = literal_type(b.number_type);
        bool integers = rank(ta) <= 1 && rank(tb) <= 1;
        vt t = wider(ta, tb);
        double x = as_type(a.value, t), y = as_type(b.value, t);
        if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
            bool r = op == "="    ? x == y
                     : op == "<>" ? x != y
                     : op == "<"  ? x < y
                     : op == ">"  ? x > y
                     : op == "<=" ? x <= y
                                  : x >= y;
            set_number(e, r ? -1 : 0, vt::i16);
            return failure::none;
        }
        double r = 0;
        if (op == "+" || op == "-" || op == "*") {
            r = op == "+" ? x + y : op == "-" ? x - y : x * y;
        } else if (op == "/") {
            t = t == vt::f64 ? vt::f64 : vt::f32;
            x = as_type(a.value, t);
            y = as_type(b.value, t);
            if (y == 0) return failure::division_by_zero;
            r = x / y;
        } else if (integers && (op == "\\" || op == "MOD")) {
            if (y == 0) return failure::division_by_zero;
            int64_t p = int64_t(x), q = int64_t(y);
            r = double(op == "MOD" ? p % q : p / q);
        } else if (integers &&
                   (op == "AND" || op == "OR" || op == "XOR" || op == "EQV" || op == "IMP")) {
            int64_t p = int64_t(x), q = int64_t(y);
            int64_t v = op == "AND"   ? (p & q)
                        : op == "OR"  ? (p | q)
                        : op == "XOR" ? (p ^ q)
                        : op == "EQV" ? ~(p ^ q)
                                      : (~p | q);
            r = double(v);
        } else {
            return failure::not_constant;
        }
        r = as_type(r, t);
        if (!fits(r, t)) return failure::overflow;
        set_number(e, r, t);
        return failure::none;
    }

    // The CONST a name read as a value stands for, or null.
    const constant* constant_named(const expr& e) const {
        if (e.kind != ek::name || e.has_parens || e.text.find('.') != std::string::npos ||
            e.text.compare(0, 2, "FN") == 0 || functions.count(e.text) || shadowed.count(e.text))
            return nullptr;
        const constant* c = nullptr;
        auto it = local_consts.find(e.text);
        if (it != local_consts.end()) {
            c = &it->second;
        } else {
            auto m = module_consts.find(e.text);
            if (m != module_consts.end()) c = &m->second;
        }
        if (c && e.suffix && type_of_char(e.suffix) != c->type) return nullptr;
        return c;
    }

    void substitute(expr& e, const constant& c) {
        const expr& lit = prog.exprs[size_t(c.literal)];
        e.kind = lit.kind;
        e.value = lit.value;
        e.number_type = lit.number_type;
        e.text = lit.text;
        e.suffix = 0;
        e.args.clear();
    }

    static bool wants_the_name(const std::string& builtin) {
        return builtin == "VARPTR" || builtin == "VARPTR$" || builtin == "SADD" ||
               builtin == "VARSEG" || builtin == "LEN" || builtin == "LBOUND" ||
               builtin == "UBOUND";
    }

    // Folds the expression and its operands; in a CONST, a value that cannot be had is reported.
    // A CONST's name is replaced by its value where value says a value is read here.
    void fold(int32_t id, bool in_const, bool value = false) {
        if (id < 0 || size_t(id) >= prog.exprs.size()) return;
        expr& e = prog.exprs[size_t(id)];
        if (value && !walked_consts_only) {
            if (const constant* c = constant_named(e)) {
                substitute(e, *c);
                return;
            }
        }
        if (e.kind != ek::unary && e.kind != ek::binary) {
            bool values = (e.kind == ek::name && e.has_parens && !functions.count(e.text)) ||
                          (e.kind == ek::builtin && !wants_the_name(e.text));
            for (int32_t a : e.args)
                fold(a, false, values);
            return;
        }
        for (int32_t a : e.args)
            fold(a, in_const, true);
        const expr& x = prog.exprs[size_t(e.args.empty() ? id : e.args[0])];
        failure f = failure::not_constant;
        if (e.kind == ek::unary && e.args.size() == 1)
            f = fold_unary(e, x);
        else if (e.kind == ek::binary && e.args.size() == 2)
            f = fold_binary(e, x, prog.exprs[size_t(e.args[1])]);
        if (!in_const) return;
        if (f == failure::overflow) diags.error(e.pos, "Overflow");
        if (f == failure::division_by_zero) diags.error(e.pos, "Division by zero");
    }

    // A CONST statement: each value folded (other CONSTs included) and, when it is a literal,
    // converted to the CONST's type and known from here on.
    void const_statement(const stmt& s) {
        for (const declaration& d : s.decls) {
            fold(d.init, true, true);
            if (d.init < 0) continue;
            const expr& v = prog.exprs[size_t(d.init)];
            if (v.kind != ek::number && v.kind != ek::string) continue;
            constant c;
            c.literal = d.init;
            if (v.kind == ek::string) {
                c.type = vt::str;
                if (d.suffix && d.suffix != '$') continue; // "Type mismatch" from the generator
            } else {
                vt from = literal_type(v.number_type);
                c.type = d.suffix ? type_of_char(d.suffix) : from;
                if (c.type == vt::str) continue;
                double converted = 0;
                if (!convert_number(v.value, from, c.type, &converted)) {
                    diags.error(v.pos, "Overflow");
                    continue;
                }
                if (c.type != from) {
                    // The literal takes the CONST's type, so the generator declares it as written.
                    expr& lit = prog.exprs[size_t(d.init)];
                    lit.value = converted;
                    lit.number_type = literal_of(c.type);
                }
            }
            (in_module ? module_consts : local_consts)[d.name] = c;
        }
    }

    void statement(int32_t id) {
        const stmt& s = prog.stmts[size_t(id)];
        if (s.kind == sk::const_) {
            const_statement(s);
            return;
        }
        for (const declaration& d : s.decls) {
            for (int32_t b : d.lower)
                fold(b, false, true);
            for (int32_t b : d.upper)
                fold(b, false, true);
            fold(d.fixed_len, false, true);
        }
        for (int32_t e : s.e)
            fold(e, false);
        for (const print_item& item : s.items) {
            fold(item.value, false);
            fold(item.tab, false);
        }
        fold(s.file_number, false);
        fold(s.using_format, false);
        fold(s.prompt, false);
        for (const auto& b : s.blocks)
            for (int32_t k : b)
                statement(k);
        for (const auto& c : s.cases) {
            for (const auto& t : c.tests) {
                fold(t.e1, false);
                fold(t.e2, false);
            }
            for (int32_t k : c.body)
                statement(k);
        }
    }

    // The names a procedure declares itself hide the module's CONSTs of the same name.
    void collect_declared(const std::vector<int32_t>& list) {
        for (int32_t id : list) {
            const stmt& s = prog.stmts[size_t(id)];
            if (s.kind == sk::dim || s.kind == sk::redim || s.kind == sk::static_ ||
                s.kind == sk::shared || s.kind == sk::common)
                for (const declaration& d : s.decls)
                    shadowed.insert(d.name);
            for (const auto& b : s.blocks)
                collect_declared(b);
            for (const auto& c : s.cases)
                collect_declared(c.body);
        }
    }

    void run() {
        for (size_t i = 1; i < prog.procs.size(); i++)
            if (prog.procs[i].is_function) functions.insert(prog.procs[i].name);
        // The module first: its CONSTs are then known to every procedure.
        for (size_t i = 0; i < prog.procs.size(); i++) {
            const procedure& pr = prog.procs[i];
            in_module = i == 0;
            local_consts.clear();
            shadowed.clear();
            collect_declared(pr.body);
            for (const param& pm : pr.params)
                shadowed.insert(pm.name);
            for (int32_t k : pr.body)
                statement(k);
            fold(pr.single_line_value, false);
        }
        // Whatever no statement reached (cut short by a syntax error): literals only.
        walked_consts_only = true;
        for (size_t i = 0; i < prog.exprs.size(); i++)
            fold(int32_t(i), false);
    }
    bool walked_consts_only = false;
};

} // namespace

void fold_constants(program& prog, diagnostics& diags) {
    folder f(prog, diags);
    f.run();
}
