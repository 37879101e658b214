// Taking glued keywords out of names in old line-numbered listings. The pass works on the
// lexer's tokens; a name is cut into pieces that are read again by the lexer's own rules for
// names, keywords and numbers.
#include "translator/glued_words.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Words that begin a statement and were typed against what follows them. PLAY, SOUND and OUT are
// statements the translator knows by name rather than as keywords.
const char* const statement_words[] = {
    "BEEP",      "CHAIN",  "CIRCLE",  "CLEAR",  "CLOSE",  "COLOR",  "DEF",    "DEFDBL", "DEFINT",
    "DEFSNG",    "DEFSTR", "DIM",     "DRAW",   "ERASE",  "ERROR",  "FOR",    "GET",    "GOSUB",
    "GOTO",      "IF",     "INPUT",   "KEY",    "KILL",   "LINE",   "LOCATE", "NEXT",   "ON",
    "OPEN",      "OUT",    "PAINT",   "PLAY",   "POKE",   "PRESET", "PRINT",  "PSET",   "PUT",
    "RANDOMIZE", "READ",   "RESTORE", "RESUME", "RETURN", "RUN",    "SCREEN", "SOUND",  "SWAP",
    "WEND",      "WHILE",  "WIDTH",   "WRITE",
};

// Operators typed against the operand before them.
const char* const operator_words[] = {"AND", "OR", "XOR", "MOD", "EQV", "IMP"};

bool is_op(const token& t, const char* text) {
    return t.kind == tok::op && t.text == text;
}
bool is_kw(const token& t, kw k) {
    return t.kind == tok::keyword && t.key == k;
}
bool is_end(const token& t) {
    return t.kind == tok::end_of_line || t.kind == tok::end_of_file;
}

kw keyword_of(const std::string& upper) {
    for (int k = 1; k <= int(kw::XOR); k++)
        if (upper == keyword_text(kw(k))) return kw(k);
    return kw::none;
}

// Reads a piece of a name again: digits become a number, letters a name or a keyword.
void lex_piece(const std::string& text, const token& from, int32_t column, char suffix,
               std::vector<token>& out) {
    size_t at = 0;
    while (at < text.size()) {
        token t;
        t.pos = from.pos;
        t.pos.column = column + int32_t(at);
        size_t start = at;
        if (std::isdigit(static_cast<unsigned char>(text[at]))) {
            while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
                at++;
            t.kind = tok::number;
            t.text = text.substr(start, at - start);
            t.value = std::strtod(t.text.c_str(), nullptr);
            t.number_type = t.value <= 32767          ? num_type::integer
                            : t.value <= 2147483647.0 ? num_type::long_
                                                      : num_type::double_;
        } else {
            at = text.size();
            t.text = text.substr(start);
            kw key = at == text.size() && suffix ? kw::none : keyword_of(t.text);
            if (key != kw::none && key != kw::REM && key != kw::DATA) {
                t.kind = tok::keyword;
                t.key = key;
            } else {
                t.kind = tok::name;
            }
        }
        if (at == text.size() && suffix) {
            if (t.kind == tok::name)
                t.suffix = suffix;
            else {
                // A number with a type character after it: 100% and the like.
                t.suffix = suffix;
                if (suffix == '%') t.number_type = num_type::integer;
                if (suffix == '&') t.number_type = num_type::long_;
                if (suffix == '!') t.number_type = num_type::single;
                if (suffix == '#') t.number_type = num_type::double_;
            }
        }
        out.push_back(std::move(t));
    }
}

// Replaces the name at i by the text before the keyword, the keyword and the text after it.
void split_at(std::vector<token>& tokens, size_t i, size_t at, kw key) {
    const token name = tokens[i];
    std::string word = keyword_text(key);
    std::vector<token> pieces;
    if (at > 0) lex_piece(name.text.substr(0, at), name, name.pos.column, 0, pieces);
    token k;
    k.kind = tok::keyword;
    k.key = key;
    k.text = word;
    k.pos = name.pos;
    k.pos.column = name.pos.column + int32_t(at);
    k.line_start = name.line_start && at == 0;
    pieces.push_back(k);
    std::string rest = name.text.substr(at + word.size());
    if (!rest.empty())
        lex_piece(rest, name, name.pos.column + int32_t(at + word.size()), name.suffix, pieces);
    if (!pieces.empty()) pieces.front().line_start = name.line_start;
    tokens.erase(tokens.begin() + std::ptrdiff_t(i));
    tokens.insert(tokens.begin() + std::ptrdiff_t(i), pieces.begin(), pieces.end());
}

// The first place in name where one of the keywords stands (npos when none); which one in key.
size_t find_word(const std::string& name, std::initializer_list<kw> words, kw& key) {
    size_t best = std::string::npos;
    for (kw w : words) {
        size_t at = name.find(keyword_text(w));
        if (at < best) best = at, key = w;
    }
    return best;
}

size_t statement_end(const std::vector<token>& tokens, size_t i) {
    while (i < tokens.size() && !is_end(tokens[i]) && !is_op(tokens[i], ":") &&
           !is_kw(tokens[i], kw::ELSE))
        i++;
    return i;
}
size_t line_end(const std::vector<token>& tokens, size_t i) {
    while (i < tokens.size() && !is_end(tokens[i]))
        i++;
    return i;
}
bool keyword_between(const std::vector<token>& tokens, size_t from, size_t to,
                     std::initializer_list<kw> words) {
    for (size_t i = from; i < to && i < tokens.size(); i++)
        for (kw w : words)
            if (is_kw(tokens[i], w)) return true;
    return false;
}

// A name at the start of a statement followed by "=" or by "(...) =" is assigned to.
bool assigned(const std::vector<token>& tokens, size_t i) {
    size_t j = i + 1;
    if (j < tokens.size() && is_op(tokens[j], "(")) {
        int depth = 0;
        for (; j < tokens.size() && !is_end(tokens[j]); j++) {
            if (is_op(tokens[j], "(")) depth++;
            if (is_op(tokens[j], ")") && --depth == 0) break;
        }
        j++;
    }
    return j < tokens.size() && is_op(tokens[j], "=");
}

// Does a name of the statement from i on hold the word (after the first token past "=")?
bool word_in_names(const std::vector<token>& tokens, size_t from, size_t to, const char* word) {
    for (size_t i = from; i < to; i++) {
        if (tokens[i].kind != tok::name) continue;
        size_t at = tokens[i].text.find(word);
        if (at == std::string::npos) continue;
        // "FORCE=TOTAL": a word at the start of the first operand is that operand's name.
        if (at == 0 && i > 0 && is_op(tokens[i - 1], "=")) continue;
        return true;
    }
    return false;
}

// A statement starting with a name: the longest statement word it starts with, when the name is
// not assigned to (FOR and IF may look like assignments: FORI=1TO9, IFA=BTHEN20).
bool split_statement_start(std::vector<token>& tokens, size_t i) {
    const token& t = tokens[i];
    const char* best = nullptr;
    for (const char* w : statement_words) {
        size_t n = std::strlen(w);
        if (t.text.size() > n && t.text.compare(0, n, w) == 0 && (!best || n > std::strlen(best)))
            best = w;
    }
    if (!best) return false;
    if (assigned(tokens, i)) {
        size_t end = std::strcmp(best, "IF") == 0 ? line_end(tokens, i) : statement_end(tokens, i);
        bool keyword_shape = false;
        if (std::strcmp(best, "FOR") == 0)
            keyword_shape = keyword_between(tokens, i, end, {kw::TO}) ||
                            word_in_names(tokens, i + 1, end, "TO");
        else if (std::strcmp(best, "IF") == 0)
            keyword_shape = keyword_between(tokens, i, end, {kw::THEN, kw::GOTO}) ||
                            word_in_names(tokens, i + 1, end, "THEN") ||
                            word_in_names(tokens, i + 1, end, "GOTO");
        else if (std::strcmp(best, "DEF") == 0)
            keyword_shape = t.text.compare(0, 5, "DEFFN") == 0;
        if (!keyword_shape) return false;
    }
    kw key = keyword_of(best);
    if (key != kw::none) {
        split_at(tokens, i, 0, key);
        return true;
    }
    // A statement known by name: the name, then the rest read again.
    token name = tokens[i];
    std::vector<token> pieces;
    lex_piece(name.text.substr(0, std::strlen(best)), name, name.pos.column, 0, pieces);
    lex_piece(name.text.substr(std::strlen(best)), name,
              name.pos.column + int32_t(std::strlen(best)), name.suffix, pieces);
    pieces.front().kind = tok::name;
    pieces.front().line_start = name.line_start;
    tokens.erase(tokens.begin() + std::ptrdiff_t(i));
    tokens.insert(tokens.begin() + std::ptrdiff_t(i), pieces.begin(), pieces.end());
    return true;
}

} // namespace

bool is_line_numbered_listing(const std::vector<token>& tokens) {
    bool any = false;
    for (size_t i = 0; i < tokens.size(); i++) {
        const token& t = tokens[i];
        if (t.kind == tok::keyword &&
            (t.key == kw::SUB || t.key == kw::FUNCTION || t.key == kw::DECLARE))
            return false;
        bool first = i == 0 || tokens[i - 1].kind == tok::end_of_line;
        if (!first || t.kind == tok::end_of_file) continue;
        if (t.kind != tok::number || !t.line_start) return false;
        any = true;
    }
    return any;
}

void split_glued_words(std::vector<token>& tokens) {
    // A classic line holds at most 255 characters; far longer lines are left as they are, which
    // keeps the look-aheads below linear.
    constexpr size_t longest_line = 4096;
    bool at_start = false;
    kw statement = kw::none;
    int if_phase = 0;  // 1: in the condition, 2: after THEN or GOTO
    int for_phase = 0; // 1: before TO, 2: after TO
    bool on_target = false;
    // Whether the statement (the line, for IF) already has the keywords looked for.
    bool has_then = false, has_else = false, has_to = false, has_step = false, has_go = false;
    for (size_t i = 0; i < tokens.size();) {
        token& t = tokens[i];
        if (is_end(t)) {
            at_start = false;
            statement = kw::none;
            if_phase = for_phase = 0;
            on_target = false;
            i++;
            continue;
        }
        if (t.kind == tok::number && t.line_start) {
            if (line_end(tokens, i) - i > longest_line) {
                i = line_end(tokens, i);
                continue;
            }
            at_start = true;
            i++;
            continue;
        }
        if (is_op(t, ":")) {
            at_start = true;
            i++;
            continue;
        }
        if (at_start) {
            at_start = false;
            if (t.kind == tok::name && split_statement_start(tokens, i)) {
                at_start = true;
                continue;
            }
            statement = t.kind == tok::keyword ? t.key : kw::none;
            size_t end = statement_end(tokens, i + 1);
            for_phase = statement == kw::FOR ? 1 : 0;
            has_to = keyword_between(tokens, i, end, {kw::TO});
            has_step = keyword_between(tokens, i, end, {kw::STEP});
            on_target = statement == kw::ON;
            has_go = keyword_between(tokens, i, end, {kw::GOTO, kw::GOSUB});
            if (statement == kw::IF) {
                if_phase = 1;
                has_then = keyword_between(tokens, i, line_end(tokens, i), {kw::THEN, kw::GOTO});
            }
            if (statement == kw::LINE && i + 1 < tokens.size() && tokens[i + 1].kind == tok::name &&
                tokens[i + 1].text.size() > 5 && tokens[i + 1].text.compare(0, 5, "INPUT") == 0)
                split_at(tokens, i + 1, 0, kw::INPUT);
            i++;
            continue;
        }
        if (t.kind == tok::keyword) {
            if (t.key == kw::THEN || (t.key == kw::GOTO && if_phase == 1)) {
                if_phase = 2;
                at_start = t.key == kw::THEN;
                has_else = keyword_between(tokens, i, line_end(tokens, i), {kw::ELSE});
            } else if (t.key == kw::ELSE) {
                at_start = true;
                has_else = true;
            } else if (t.key == kw::TO && for_phase == 1) {
                for_phase = 2;
            } else if (t.key == kw::STEP && for_phase == 2) {
                for_phase = 3;
            } else if (t.key == kw::GOTO || t.key == kw::GOSUB) {
                on_target = false;
            }
            i++;
            continue;
        }
        if (t.kind != tok::name) {
            i++;
            continue;
        }
        kw key = kw::none;
        size_t at = std::string::npos;
        if (if_phase == 1 && !has_then) at = find_word(t.text, {kw::THEN, kw::GOTO}, key);
        if (at == std::string::npos && if_phase == 2 && !has_else &&
            t.text.compare(0, 4, "ELSE") == 0)
            at = 0, key = kw::ELSE;
        if (at == std::string::npos && for_phase == 1 && !has_to &&
            !(i > 0 && is_op(tokens[i - 1], "=") && t.text.compare(0, 2, "TO") == 0))
            at = find_word(t.text, {kw::TO}, key);
        if (at == std::string::npos && for_phase == 2 && !has_step)
            at = find_word(t.text, {kw::STEP}, key);
        if (at == std::string::npos && on_target && !has_go)
            at = find_word(t.text, {kw::GOTO, kw::GOSUB}, key);
        if (at == std::string::npos && i > 0 && statement != kw::PRINT && statement != kw::WRITE) {
            const token& before = tokens[i - 1];
            bool after_operand = (before.kind == tok::number && !before.line_start) ||
                                 is_op(before, ")") ||
                                 (before.kind == tok::string && if_phase == 1);
            for (const char* w : operator_words) {
                size_t n = std::strlen(w);
                if (after_operand && t.text.size() > n && t.text.compare(0, n, w) == 0) {
                    at = 0;
                    key = keyword_of(w);
                    break;
                }
            }
        }
        if (at == std::string::npos) {
            i++;
            continue;
        }
        split_at(tokens, i, at, key);
        // The pieces are looked at again: the first may hold another glued word.
    }
}

void sort_numbered_lines(std::vector<token>& tokens) {
    struct numbered_line {
        double number;
        size_t begin, end; // tokens [begin, end), the end of line included
    };
    std::vector<numbered_line> lines;
    size_t begin = 0;
    for (size_t i = 0; i < tokens.size(); i++) {
        if (tokens[i].kind != tok::end_of_line) continue;
        lines.push_back({tokens[begin].value, begin, i + 1});
        begin = i + 1;
    }
    bool in_order = true;
    for (size_t k = 1; k < lines.size(); k++)
        if (lines[k].number <= lines[k - 1].number) in_order = false;
    if (in_order) return;
    std::stable_sort(
        lines.begin(), lines.end(),
        [](const numbered_line& a, const numbered_line& b) { return a.number < b.number; });
    std::vector<token> out;
    out.reserve(tokens.size());
    for (size_t k = 0; k < lines.size(); k++) {
        const numbered_line& l = lines[k];
        // A line typed again under the same number replaced the one before it.
        if (k + 1 < lines.size() && lines[k + 1].number == l.number) continue;
        out.insert(out.end(), tokens.begin() + std::ptrdiff_t(l.begin),
                   tokens.begin() + std::ptrdiff_t(l.end));
    }
    out.insert(out.end(), tokens.begin() + std::ptrdiff_t(begin), tokens.end());
    tokens = std::move(out);
}
