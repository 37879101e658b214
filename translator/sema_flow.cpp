// Control flow of each procedure: its labels (each defined once; labels are local to the
// procedure, the module's own to the module), every jump's target, and the statements that only
// make sense in some places.
//
// Invariants: labels are collected through every block before any jump is checked, so a jump
// may go forward or into and out of blocks as in the old programs. ON ERROR, ON event, RUN and
// RESUME name the module's labels wherever they stand; RESTORE names a DATA mark of the program.
#include "translator/sema.h"

#include <set>
#include <string>
#include <vector>

namespace {

struct flow_checker {
    const program& prog;
    diagnostics& diags;
    flow_checker(const program& p, diagnostics& d) : prog(p), diags(d) {}
    size_t proc = 0;
    std::set<std::string> labels;        // of the procedure being checked
    std::set<std::string> module_labels; // of the module
    std::vector<char> loops;             // 'F' FOR, 'W' WHILE, 'D' DO, innermost last

    void collect(const std::vector<int32_t>& list) {
        for (int32_t id : list) {
            const stmt& s = prog.stmts[size_t(id)];
            if (s.kind == sk::label && !labels.insert(s.text).second)
                diags.error(s.pos, "Duplicate label: " + s.text);
            for (const auto& b : s.blocks)
                collect(b);
            for (const auto& c : s.cases)
                collect(c.body);
        }
    }

    void jump(const std::set<std::string>& in, const std::string& label, source_pos pos) {
        if (!in.count(label)) diags.error(pos, "Label not defined: " + label);
    }

    void exit_statement(const stmt& s) {
        if (s.text == "SUB" || s.text == "FUNCTION" || s.text == "DEF") {
            const procedure& pr = prog.procs[proc];
            bool fits = proc != 0 && ((s.text == "SUB" && !pr.is_function) ||
                                      (s.text == "FUNCTION" && pr.is_function && !pr.is_def_fn) ||
                                      (s.text == "DEF" && pr.is_def_fn));
            if (!fits) diags.error(s.pos, "EXIT " + s.text + " not within " + s.text);
            return;
        }
        char want = s.text == "FOR" ? 'F' : 'D';
        for (char k : loops)
            if (k == want) return;
        diags.error(s.pos, "EXIT " + s.text + " not within " + s.text);
    }

    void statement(int32_t id) {
        const stmt& s = prog.stmts[size_t(id)];
        if (s.e.size() < expressions_needed(s.kind)) return;
        switch (s.kind) {
        case sk::goto_:
        case sk::gosub:
            jump(labels, s.text, s.pos);
            break;
        case sk::return_:
            if (!s.text.empty()) jump(labels, s.text, s.pos);
            break;
        case sk::on_goto:
            for (size_t i = 0; i < s.targets.size() && i < s.target_pos.size(); i++)
                jump(labels, s.targets[i], s.target_pos[i]);
            break;
        case sk::on_error:
            if (s.text != "0") jump(module_labels, s.text, s.pos);
            break;
        case sk::run:
            if (s.e.empty() && !s.targets.empty() && !s.target_pos.empty())
                jump(module_labels, s.targets[0], s.target_pos[0]);
            break;
        case sk::on_event:
            if (!s.targets.empty() && !s.target_pos.empty() && s.targets[0] != "0")
                jump(module_labels, s.targets[0], s.target_pos[0]);
            break;
        case sk::resume:
            if (proc != 0)
                diags.error(s.pos, "RESUME is allowed only at module level");
            else if (s.flag == 2)
                jump(labels, s.text, s.pos);
            break;
        case sk::restore:
            if (!s.text.empty()) {
                bool found = false;
                for (const auto& m : prog.data_marks)
                    found = found || m.label == s.text;
                if (!found) diags.error(s.pos, "Label not defined: " + s.text);
            }
            break;
        case sk::exit_:
            exit_statement(s);
            break;
        case sk::shared:
            if (proc == 0) diags.error(s.pos, "SHARED is allowed only in a SUB or FUNCTION");
            break;
        case sk::static_:
            if (proc == 0) diags.error(s.pos, "STATIC is allowed only in a SUB or FUNCTION");
            break;
        case sk::common:
            if (proc != 0) diags.error(s.pos, "COMMON is allowed only at module level");
            break;
        case sk::clear:
            // CLEAR resets the module's state, which a running procedure may hold by reference.
            if (proc != 0) diags.error(s.pos, "CLEAR is allowed only at module level");
            break;
        default:
            break;
        }
        char loop = s.kind == sk::for_     ? 'F'
                    : s.kind == sk::while_ ? 'W'
                    : s.kind == sk::do_    ? 'D'
                                           : 0;
        if (loop) loops.push_back(loop);
        for (const auto& b : s.blocks)
            block(b);
        for (const auto& c : s.cases)
            block(c.body);
        if (loop) loops.pop_back();
    }

    void block(const std::vector<int32_t>& list) {
        for (int32_t id : list)
            statement(id);
    }

    void run() {
        for (proc = 0; proc < prog.procs.size(); proc++) {
            labels.clear();
            loops.clear();
            collect(prog.procs[proc].body);
            if (proc == 0) module_labels = labels;
            block(prog.procs[proc].body);
        }
    }
};

} // namespace

void check_flow(const program& prog, diagnostics& diags) {
    flow_checker c(prog, diags);
    c.run();
}
