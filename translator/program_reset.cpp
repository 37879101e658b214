// Writing kv_reset: one line (or two) per symbol with lasting storage, in symbol order.
#include "translator/program_reset.h"

namespace {

bool lasting(const symbol& s) {
    if (s.is_param || s.kind == sym_kind::constant || s.kind == sym_kind::function_result)
        return false;
    return s.owner == 0 || s.is_static;
}

} // namespace

std::string program_reset_function(const std::vector<symbol>& syms, const reset_plan& plan) {
    std::string body;
    for (const symbol& s : syms) {
        if (!lasting(s)) continue;
        if (s.kind == sym_kind::array) {
            if (s.dynamic || plan.old_listing) {
                body += "    array_release(" + s.cpp + ");\n";
                // RUN's start code dimensions it again; CLEAR does it here.
                if (!s.implicit_dim.empty()) body += "    if (!run) " + s.implicit_dim + "\n";
            } else {
                body += "    array_erase(" + s.cpp + ");\n";
            }
            continue;
        }
        if (s.kind != sym_kind::variable) continue;
        if (s.type == vt::user) {
            body += "    " + s.cpp + " = {};\n";
        } else if (s.type == vt::str && s.fixed_len > 0) {
            body +=
                "    std::memset(" + s.cpp + "_bytes, 0, " + std::to_string(s.fixed_len) + ");\n";
        } else if (s.type == vt::str) {
            body += "    str_assign(" + s.cpp + ", empty_string);\n";
        } else {
            // A module number kept in the module function's frame is made anew by the restart.
            const bool in_frame = plan.module_locals && s.owner == 0 && s.cpp.rfind("(*", 0) != 0;
            if (!in_frame) body += "    " + s.cpp + " = 0;\n";
        }
    }
    std::string f =
        "// RUN and CLEAR: every variable, array and STATIC variable back to its start.\n";
    f += "void kv_reset([[maybe_unused]] bool run) {\n";
    f += body;
    f += "    kv_data_pos = 0;\n";
    f += "}\n\n";
    return f;
}
