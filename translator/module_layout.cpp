// Cutting the module's code into parts: labels are found per part from the lines that define
// them, jumps are read from the code with string literals and comments skipped, so a BASIC
// string or REM that happens to read like C++ is never touched.
#include "translator/module_layout.h"

#include <cctype>
#include <map>
#include <string_view>

namespace {

constexpr std::string_view label_tail = ": __attribute__((unused));";

bool ident_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool ident_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The label a line defines ("    NAME: __attribute__((unused));"), or "".
std::string_view defined_label(std::string_view line) {
    size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    line.remove_prefix(first);
    if (!line.ends_with(label_tail)) return {};
    std::string_view name = line.substr(0, line.size() - label_tail.size());
    if (name.empty() || !ident_start(name[0])) return {};
    for (char c : name)
        if (!ident_char(c)) return {};
    return name;
}

struct part_text {
    std::string code;
    std::vector<std::pair<std::string, std::string>> cases; // case value, label
};

// A label defined in a part, or another part's label reached by `return ID;`.
struct labels_of_parts {
    std::map<std::string, size_t, std::less<>> part_of; // label -> part defining it
    std::map<std::string, int32_t, std::less<>> cross;  // label -> id it is entered by
};

// Copies text to out with every `goto L;` to another part's label turned into `return ID;`
// (and that part's dispatch given the case). Literals and comments are copied as they are.
void rewrite_jumps(const std::string& text, size_t here, labels_of_parts& labels,
                   std::vector<part_text>& parts, int32_t* next_id, std::string* out) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        if (c == '/' && i + 1 < n && (text[i + 1] == '/' || text[i + 1] == '*')) {
            const bool line_comment = text[i + 1] == '/';
            size_t end = line_comment ? text.find('\n', i) : text.find("*/", i + 2);
            end = end == std::string::npos ? n : end + (line_comment ? 0 : 2);
            out->append(text, i, end - i);
            i = end;
            continue;
        }
        if (c == '"' || c == '\'') {
            size_t j = i + 1;
            while (j < n && text[j] != c && text[j] != '\n')
                j += text[j] == '\\' ? 2 : 1;
            j = j < n ? j + 1 : n;
            out->append(text, i, j - i);
            i = j;
            continue;
        }
        if (!ident_start(c) || (i > 0 && ident_char(text[i - 1]))) {
            out->push_back(c);
            i++;
            continue;
        }
        size_t j = i;
        while (j < n && ident_char(text[j]))
            j++;
        std::string_view word(text.data() + i, j - i);
        if (word == "goto") {
            size_t k = j;
            while (k < n && text[k] == ' ')
                k++;
            size_t name_start = k;
            while (k < n && ident_char(text[k]))
                k++;
            std::string_view target(text.data() + name_start, k - name_start);
            if (k < n && text[k] == ';' && !target.empty() && target != "dispatch") {
                auto at = labels.part_of.find(target);
                if (at != labels.part_of.end() && at->second != here) {
                    auto [cross, fresh] = labels.cross.try_emplace(std::string(target), 0);
                    if (fresh) {
                        cross->second = (*next_id)++;
                        parts[at->second].cases.emplace_back(std::to_string(cross->second),
                                                             std::string(target));
                    }
                    *out += "return " + std::to_string(cross->second) + ";";
                    i = k + 1;
                    continue;
                }
            }
        }
        out->append(word);
        i = j;
    }
}

} // namespace

std::string dispatch_text(const std::vector<dispatch_case>& cases, const std::string& leave) {
    std::string d = "dispatch: __attribute__((unused));\n";
    d += "    if (jump == frame_leave) " + leave + "\n";
    d += "    switch (jump) {\n";
    for (const dispatch_case& c : cases) {
        std::string n = std::to_string(c.id);
        if (c.after)
            d += "    case " + n + " | resume_next_bit: goto n_" + n + ";\n";
        else
            d += "    case " + n + ": goto s_" + n + ";\n";
    }
    d += "    default: break;\n    }\n    " + leave + "\n";
    return d;
}

bool lay_out_module_parts(const module_parts& in, std::string* out) {
    // The parts' text, cut at line starts only.
    std::vector<std::string_view> pieces;
    size_t from = 0;
    for (size_t cut : in.cuts) {
        if (cut <= from || cut >= in.body.size() || in.body[cut - 1] != '\n') return false;
        pieces.emplace_back(in.body.data() + from, cut - from);
        from = cut;
    }
    pieces.emplace_back(in.body.data() + from, in.body.size() - from);
    // The trampoline's table holds 1 + the part in 16 bits.
    if (pieces.size() < 2 || pieces.size() >= 0xFFFF) return false;

    labels_of_parts labels;
    for (size_t p = 0; p < pieces.size(); p++) {
        std::string_view rest = pieces[p];
        while (!rest.empty()) {
            size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            std::string_view name = defined_label(line);
            if (!name.empty() && !labels.part_of.emplace(std::string(name), p).second) return false;
        }
    }

    std::vector<part_text> parts(pieces.size());
    std::map<int32_t, size_t> part_of_id;
    int32_t next_id = in.next_id;
    for (const dispatch_case& c : in.cases) {
        std::string n = std::to_string(c.id);
        auto at = labels.part_of.find((c.after ? "n_" : "s_") + n);
        if (at == labels.part_of.end()) return false;
        // An id and the place after it must live in the same part: the runtime hands back
        // either, and the trampoline finds the part by the id alone.
        auto [known, fresh] = part_of_id.emplace(c.id, at->second);
        if (!fresh && known->second != at->second) return false;
        parts[at->second].cases.emplace_back(c.after ? n + " | resume_next_bit" : n, at->first);
    }
    // Every part after the first is entered from the one before through an id of its own.
    std::vector<int32_t> entry_ids(pieces.size(), 0);
    for (size_t p = 1; p < pieces.size(); p++) {
        entry_ids[p] = next_id++;
        std::string label = "kv_enter_" + std::to_string(entry_ids[p]);
        if (labels.part_of.count(label)) return false;
        parts[p].cases.emplace_back(std::to_string(entry_ids[p]), label);
        parts[p].code = "    " + label + ": __attribute__((unused));\n";
    }
    for (size_t p = 0; p < pieces.size(); p++)
        rewrite_jumps(std::string(pieces[p]), p, labels, parts, &next_id, &parts[p].code);
    for (const auto& [label, id] : labels.cross)
        part_of_id.emplace(id, labels.part_of[label]);
    for (size_t p = 1; p < pieces.size(); p++)
        part_of_id.emplace(entry_ids[p], p);
    if (next_id >= 0x10000000) return false;

    std::string text = "void kv_module(int32_t entry);\n\n";
    for (size_t p = 0; p < parts.size(); p++) {
        const std::string name = "kv_part_" + std::to_string(p);
        text += "// Module code, part " + std::to_string(p + 1) + " of " +
                std::to_string(parts.size()) + ".\n";
        text += "int32_t " + name + "(int32_t jump) {\n";
        if (p == 0)
            text += "    if (jump != 0) goto dispatch;\n" + in.start;
        else
            text += "    goto dispatch;\n";
        text += parts[p].code;
        if (p + 1 < parts.size())
            text += "    return " + std::to_string(entry_ids[p + 1]) + ";\n";
        else
            text += in.finish + "    return frame_leave;\n";
        text += "dispatch: __attribute__((unused));\n";
        text += "    if (jump == frame_leave) return frame_leave;\n";
        text += "    switch (jump) {\n";
        for (const auto& [value, label] : parts[p].cases)
            text += "    case " + value + ": goto " + label + ";\n";
        text += "    default: break;\n    }\n    return jump;\n}\n\n";
    }

    // Which part's dispatch lists an id: 1 + the part, 0 for none.
    text += "const uint16_t kv_part_of[] = {";
    int32_t top = 0;
    for (const auto& [id, part] : part_of_id)
        if (id > top) top = id;
    std::vector<size_t> table(size_t(top) + 1, 0);
    for (const auto& [id, part] : part_of_id)
        if (id > 0) table[size_t(id)] = part + 1;
    for (size_t i = 0; i < table.size(); i++)
        text += (i % 32 == 0 ? "\n    " : " ") + std::to_string(table[i]) + ",";
    text += "\n};\n";
    text += "int32_t (*const kv_parts[])(int32_t) = {";
    for (size_t p = 0; p < parts.size(); p++)
        text += (p % 8 == 0 ? "\n    " : " ") + std::string("kv_part_") + std::to_string(p) + ",";
    text += "\n};\n\n";
    // Entered with 0 at the start, and with a statement id when an event's GOSUB handler runs;
    // a part hands back the id of a statement in another part, or frame_leave.
    text += "void kv_module(int32_t entry) {\n"
            "    int32_t jump = entry;\n"
            "    int32_t part = 0;\n"
            "    for (;;) {\n"
            "        if (jump != 0) {\n"
            "            if (jump == frame_leave) return;\n"
            "            const int32_t id = jump & ~resume_next_bit;\n"
            "            if (id <= 0 || size_t(id) >= sizeof kv_part_of / sizeof kv_part_of[0] ||\n"
            "                kv_part_of[id] == 0)\n"
            "                return;\n"
            "            part = kv_part_of[id] - 1;\n"
            "        }\n"
            "        jump = kv_parts[part](jump);\n"
            "        if (jump == 0) return;\n"
            "    }\n"
            "}\n";
    *out = std::move(text);
    return true;
}
