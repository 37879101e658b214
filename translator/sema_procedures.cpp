// Procedures as names: each SUB, FUNCTION and DEF FN defined once, every DECLARE naming a
// procedure the program defines with as many parameters, a SUB never used where a value is
// wanted (S(1) in an expression would otherwise quietly become an array of the same name), and no
// parameter named like a CONST of the module (reading it would read the CONST).
//
// Invariants: procedures are known by their bare upper-case name (a FUNCTION's type character is
// not part of it), the first definition of a name is the one that counts.
#include "translator/sema.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

void collect_consts(const program& prog, const std::vector<int32_t>& list,
                    std::set<std::string>& names) {
    for (int32_t id : list) {
        const stmt& s = prog.stmts[size_t(id)];
        if (s.kind == sk::const_)
            for (const declaration& d : s.decls)
                names.insert(d.name);
        for (const auto& b : s.blocks)
            collect_consts(prog, b, names);
        for (const auto& c : s.cases)
            collect_consts(prog, c.body, names);
    }
}

} // namespace

void check_procedures(const program& prog, diagnostics& diags) {
    std::map<std::string, size_t> first; // bare name -> index in prog.procs
    for (size_t i = 1; i < prog.procs.size(); i++) {
        const procedure& pr = prog.procs[i];
        if (!first.emplace(pr.name, i).second)
            diags.error(pr.pos, "Duplicate definition: " + pr.name);
    }
    std::set<std::string> module_consts;
    collect_consts(prog, prog.procs[0].body, module_consts);
    for (size_t i = 1; i < prog.procs.size(); i++)
        for (const param& pm : prog.procs[i].params)
            if (!pm.is_array && module_consts.count(pm.name))
                diags.error(pm.pos, "Duplicate definition: " + pm.name + " is a CONST");
    for (const auto& d : prog.declares) {
        std::string bare = d.name;
        if (!bare.empty() && std::strchr("%&!#$", bare.back())) bare.pop_back();
        auto it = first.find(bare);
        if (it == first.end())
            diags.error(d.pos, (d.is_function ? "Function" : "Subprogram") +
                                   std::string(" not defined: ") + bare);
        else if (d.params.size() != prog.procs[it->second].params.size())
            diags.error(d.pos, "Argument-count mismatch: DECLARE and the definition of " + bare +
                                   " differ");
    }
    for (const expr& e : prog.exprs) {
        if (e.kind != ek::name || !e.has_parens || e.suffix) continue;
        auto it = first.find(e.text);
        if (it != first.end() && !prog.procs[it->second].is_function)
            diags.error(e.pos, "Duplicate definition: " + e.text + " is a SUB");
    }
}
