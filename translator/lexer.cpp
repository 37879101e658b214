// The lexer's reading of program text. One pass over the bytes of a file; positions count
// physical lines and 1-based byte columns, so diagnostics point where an editor shows them.
#include "translator/lexer.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Index 0 holds the empty text for kw::none, so each keyword's position here equals its kw value.
// keyword_text depends on that, and find_keyword depends on KEYWORD_LIST being in strcmp order.
const char* const keyword_names[] = {"",
#define KW_TEXT(name) #name,
                                     KEYWORD_LIST(KW_TEXT)
#undef KW_TEXT
};

// The top-level file lexes at depth 0, so a chain of 16 nested $INCLUDEs is allowed and the next
// one is refused.
constexpr int include_depth_limit = 16;

// Takes a name that is already upper-cased and returns kw::none when it is not a reserved word.
// The search starts at 1 so the empty entry is never matched.
kw find_keyword(const std::string& upper) {
    // Binary search: the list is in alphabetical order.
    int lo = 1, hi = int(sizeof keyword_names / sizeof keyword_names[0]) - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = std::strcmp(upper.c_str(), keyword_names[mid]);
        if (c == 0) return kw(mid);
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return kw::none;
}

// The byte is passed as unsigned char, so bytes above 127 are legal to hand to the <cctype> calls.
bool is_name_start(unsigned char c) {
    return std::isalpha(c) != 0;
}
// "_" inside a name reaches the runtime's operations that have no classic keyword
// (create_image); a "_" that starts a token is still a line continuation.
bool is_name_char(unsigned char c) {
    // The '.' lets names such as P.X or record members read as one name.
    return std::isalnum(c) != 0 || c == '.' || c == '_';
}

// Binary mode keeps "\r\n" intact; the lexer handles DOS line ends itself. Returns false only when
// the file cannot be opened.
bool read_whole_file(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

// Keeps the trailing slash so an include name can be appended directly. A path with no '/' gives
// "", so the name is tried as given.
std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Each file gets its own lexer, the top-level file and every included one alike. All of them share
// the output vector, the diagnostics and the stack of open files, so an included file's tokens
// land in the stream at the point of its $INCLUDE.
struct lexer {
    const std::vector<std::string>& include_dirs;
    diagnostics& diags;
    std::vector<token>& out;
    int depth;
    // Paths of the files being lexed, outermost first. include pushes a path before lexing the
    // inner file and pops it after, which lets it refuse a file that includes itself.
    std::vector<std::string>& open_files;
    lexer(const std::vector<std::string>& dirs, diagnostics& d, std::vector<token>& o, int depth_,
          std::vector<std::string>& open)
        : include_dirs(dirs), diags(d), out(o), depth(depth_), open_files(open) {}

    std::string text;
    int32_t file = 0;
    // Offset of the next unread byte in text.
    size_t at = 0;
    int32_t line = 1;
    // Offset where the current physical line begins; pos_at subtracts it to get columns.
    size_t line_begin = 0;
    // Set once the current logical line has emitted anything, so blank lines produce no
    // end_of_line.
    bool line_has_tokens = false;
    // Set by end_logical_line and cleared by the next emit. A "_" continuation does not set it
    // again.
    bool at_line_start = true;
    bool after_data = false;
    // This line began with a number (the old listings' glued REM and DATA).
    bool numbered_line = false;

    // The offset must lie on the current physical line. For example, offset 12 with line_begin 10
    // gives column 3.
    source_pos pos_at(size_t offset) const {
        return source_pos{file, line, int32_t(offset - line_begin + 1)};
    }
    // Returns 0 past the end, so the digit, blank and name loops stop there without their own
    // bound check.
    unsigned char peek(size_t ahead = 0) const {
        return at + ahead < text.size() ? static_cast<unsigned char>(text[at + ahead]) : 0;
    }
    bool at_end() const { return at >= text.size(); }
    bool at_line_end() const { return at_end() || peek() == '\n' || peek() == '\r'; }

    // The returned reference stays valid only until the next push into out.
    token& emit(tok kind, size_t start) {
        token t;
        t.kind = kind;
        t.pos = pos_at(start);
        t.line_start = at_line_start;
        // Records whether the line opened with a number; glued_remark_or_data reads this flag.
        if (at_line_start) numbered_line = kind == tok::number;
        at_line_start = false;
        line_has_tokens = true;
        out.push_back(std::move(t));
        return out.back();
    }

    // Consumes "\r\n", a lone "\r" or a lone "\n" as one break.
    void new_physical_line() {
        if (peek() == '\r') at++;
        if (peek() == '\n') at++;
        line++;
        line_begin = at;
    }

    // The end_of_line token is placed at the break's offset. A line holding only a comment emits
    // nothing, unless it carries $DYNAMIC or $STATIC.
    void end_logical_line(size_t start) {
        if (line_has_tokens) emit(tok::end_of_line, start);
        line_has_tokens = false;
        at_line_start = true;
        after_data = false;
        numbered_line = false;
    }

    void error(size_t offset, const std::string& message) { diags.error(pos_at(offset), message); }

    void run() {
        while (!at_end()) {
            unsigned char c = peek();
            size_t start = at;
            if (c == '\n' || c == '\r') {
                end_logical_line(start);
                new_physical_line();
            } else if (c == ' ' || c == '\t') {
                at++;
            } else if (c == '_' && continuation_follows()) {
                at++;
                while (peek() == ' ' || peek() == '\t')
                    at++;
                // Moves past the break without ending the logical line, so the next physical
                // line's tokens join this statement. Positions still advance to the new line.
                new_physical_line();
            } else if (c == '\'') {
                comment(at + 1);
            } else if (c == '"') {
                string_literal();
            } else if (std::isdigit(c) || (c == '.' && std::isdigit(peek(1)))) {
                number();
            } else if (c == '&') {
                prefixed_number();
            } else if (is_name_start(c)) {
                name();
            } else if (c == '.' && is_name_start(peek(1))) {
                // A member after an array element: P(1).X
                at++;
                emit(tok::op, start).text = ".";
            } else {
                operator_token();
            }
        }
        // A last line with no trailing break still gets its end_of_line.
        end_logical_line(at);
    }

    // "_" with only blanks after it up to the end of the line joins the next line to this one.
    bool continuation_follows() const {
        size_t i = at + 1;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            i++;
        // Requires tokens already on the line, so a "_" standing alone on a line does not join
        // lines.
        return line_has_tokens && (i >= text.size() || text[i] == '\n' || text[i] == '\r');
    }

    // body is the offset just past the comment marker. The text up to the line break is skipped
    // and the break is left for run; the skipped text is then checked for a metacommand.
    void comment(size_t body) {
        at = body;
        size_t end = at;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            end++;
        std::string content = text.substr(at, end - at);
        size_t start = at;
        at = end;
        metacommand(content, start);
    }

    void metacommand(const std::string& content, size_t start) {
        size_t i = 0;
        while (i < content.size() && (content[i] == ' ' || content[i] == '\t'))
            i++;
        // A metacommand must be the first non-blank text of the comment, as in "' $INCLUDE:
        // 'lib.bi'".
        if (i >= content.size() || content[i] != '$') return;
        size_t word_end = i + 1;
        while (word_end < content.size() &&
               std::isalpha(static_cast<unsigned char>(content[word_end])))
            word_end++;
        std::string word = content.substr(i, word_end - i);
        for (auto& ch : word)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        // These become op tokens whose text is the word itself. A ":" goes first when the line
        // already holds tokens, so they stand as a statement of their own.
        if (word == "$DYNAMIC" || word == "$STATIC") {
            if (line_has_tokens) emit(tok::op, start).text = ":";
            emit(tok::op, start + i).text = word;
        } else if (word == "$INCLUDE") {
            // The file name lies between the first two single quotes after the word, e.g.
            // "$INCLUDE: 'lib.bi'" gives lib.bi.
            size_t q1 = content.find('\'', word_end);
            size_t q2 = q1 == std::string::npos ? q1 : content.find('\'', q1 + 1);
            if (q2 == std::string::npos) {
                error(start + i, "Expected: $INCLUDE: 'file'");
                return;
            }
            include(content.substr(q1 + 1, q2 - q1 - 1), start + i);
        }
    }

    void include(const std::string& name, size_t offset) {
        if (depth >= include_depth_limit) {
            error(offset, "$INCLUDE nested too deeply");
            return;
        }
        std::string wanted = name;
        // Backslashes become slashes so DOS-style names resolve.
        for (auto& ch : wanted)
            if (ch == '\\') ch = '/';
        std::vector<std::string> candidates;
        // An absolute name is tried as it stands. Any other name is tried first beside the
        // including file, then in each include directory in order.
        if (!wanted.empty() && wanted[0] == '/')
            candidates.push_back(wanted);
        else {
            candidates.push_back(folder_of(diags.files[size_t(file)].path) + wanted);
            for (const auto& dir : include_dirs)
                candidates.push_back(dir + "/" + wanted);
        }
        for (const auto& path : candidates) {
            std::string content;
            // The first candidate that opens is used, and only that path is checked against the
            // open files.
            if (!read_whole_file(path, content)) continue;
            for (const auto& open : open_files)
                if (open == path) {
                    error(offset, "$INCLUDE of a file that is being included: " + name);
                    return;
                }
            // The included lines form lines of their own: end this one first.
            end_logical_line(offset);
            open_files.push_back(path);
            // The inner lexer registers its file in diags.files and appends to the same out. It
            // ends with its own end_of_line and adds no end_of_file.
            lexer inner(include_dirs, diags, out, depth + 1, open_files);
            inner.start(path, std::move(content));
            open_files.pop_back();
            return;
        }
        error(offset, "File not found: " + name);
    }

    void string_literal() {
        size_t start = at;
        at++;
        size_t body = at;
        // The string stops at the closing quote or at the line end. Text cut off by the line end
        // is kept without a diagnostic.
        while (!at_line_end() && peek() != '"')
            at++;
        token& t = emit(tok::string, start);
        t.text = text.substr(body, at - body);
        if (peek() == '"') at++;
    }

    void number() {
        size_t start = at;
        std::string digits;
        bool point = false, exponent = false, double_exponent = false;
        // Counts digits once leading zeros are past; zeros right after the point still count as
        // leading. For example, "0.00012345678" has 8 significant digits and becomes DOUBLE.
        int significant = 0;
        bool leading = true;
        while (std::isdigit(peek()) || (peek() == '.' && !point)) {
            if (peek() == '.')
                point = true;
            else if (peek() != '0' || !leading) {
                leading = false;
                significant++;
            }
            digits += char(peek());
            at++;
        }
        unsigned char e = static_cast<unsigned char>(std::toupper(peek()));
        // The exponent is taken only when a digit, or a sign and then a digit, follows; "1E"
        // leaves the E for the next token. A D is stored as 'E' so strtod reads it.
        if ((e == 'E' || e == 'D') &&
            (std::isdigit(peek(1)) ||
             ((peek(1) == '+' || peek(1) == '-') && std::isdigit(peek(2))))) {
            exponent = true;
            double_exponent = e == 'D';
            digits += 'E';
            at++;
            if (peek() == '+' || peek() == '-') digits += char(peek()), at++;
            while (std::isdigit(peek()))
                digits += char(peek()), at++;
        }
        token& t = emit(tok::number, start);
        t.text = digits;
        t.value = std::strtod(digits.c_str(), nullptr);
        // Worked cases: "1234567" has 7 digits and a value above 32767, so it is LONG; "12345678"
        // is DOUBLE; "3.5" is SINGLE; "1D2" is DOUBLE; "40000" is LONG.
        if (double_exponent || significant > 7)
            t.number_type = num_type::double_;
        else if (point || exponent)
            t.number_type = num_type::single;
        else if (t.value <= 32767)
            t.number_type = num_type::integer;
        else if (t.value <= 2147483647.0)
            t.number_type = num_type::long_;
        else
            t.number_type = num_type::double_;
        number_suffix(t);
    }

    // A suffix replaces the type the digits implied. For % and &, non-integral or too-large values
    // are reported; the error offset maps the token's column back to its start.
    void number_suffix(token& t) {
        switch (peek()) {
        case '%':
            t.number_type = num_type::integer;
            break;
        case '&':
            t.number_type = num_type::long_;
            break;
        case '!':
            t.number_type = num_type::single;
            break;
        case '#':
            t.number_type = num_type::double_;
            break;
        default:
            return;
        }
        t.suffix = char(peek());
        at++;
        if (t.suffix == '%' && (t.value != std::floor(t.value) || t.value > 32767)) {
            error(size_t(t.pos.column - 1) + line_begin, "Overflow");
        } else if (t.suffix == '&' && (t.value != std::floor(t.value) || t.value > 2147483647.0)) {
            error(size_t(t.pos.column - 1) + line_begin, "Overflow");
        }
    }

    // &H and &O (or & alone) numbers: INTEGER when they fit in 16 bits (read as two's
    // complement), LONG when they fit in 32.
    void prefixed_number() {
        size_t start = at;
        at++;
        // A bare "&" and "&O" both read octal.
        int base = 8;
        unsigned char k = static_cast<unsigned char>(std::toupper(peek()));
        if (k == 'H')
            base = 16, at++;
        else if (k == 'O')
            at++;
        uint64_t value = 0;
        bool overflow = false;
        size_t digits = 0;
        for (;;) {
            unsigned char d = static_cast<unsigned char>(std::toupper(peek()));
            // Any non-digit maps to 99, so it ends the loop. An octal number therefore stops at an
            // 8 or a 9.
            int v = std::isdigit(d) ? d - '0' : (d >= 'A' && d <= 'F') ? d - 'A' + 10 : 99;
            if (v >= base) break;
            value = value * uint64_t(base) + uint64_t(v);
            if (value > 0xFFFFFFFFu) overflow = true;
            digits++;
            at++;
        }
        token& t = emit(tok::number, start);
        t.text = text.substr(start, at - start);
        // "&H" with no digits is reported, while a bare "&" or "&O" gives 0 silently.
        if (digits == 0 && base == 16) error(start, "Syntax error");
        if (overflow) error(start, "Overflow");
        // &HFFFF is 65535, which fits in 16 bits, so it becomes INTEGER -1. &H10000 is LONG 65536.
        // &HFFFFFFFF is LONG -1.
        if (value <= 0xFFFF) {
            t.number_type = num_type::integer;
            t.value = double(int16_t(uint16_t(value)));
        } else {
            t.number_type = num_type::long_;
            t.value = double(int32_t(uint32_t(value)));
        }
        if (peek() == '%' || peek() == '&') {
            // A suffix widens: &HFFFF& is 65535.
            if (peek() == '&' && t.number_type == num_type::integer) t.value = double(value);
            number_suffix(t);
        }
    }

    void name() {
        size_t start = at;
        std::string upper;
        while (is_name_char(peek()))
            upper += char(std::toupper(peek())), at++;
        char suffix = 0;
        if (peek() == '%' || peek() == '&' || peek() == '!' || peek() == '#' || peek() == '$') {
            // "A&H" is not A& followed by H: & only ends a name when no hex digits follow it.
            suffix = char(peek());
            at++;
        }
        // A name carrying a type suffix is never taken as a keyword.
        kw key = suffix ? kw::none : find_keyword(upper);
        if (key == kw::none && glued_remark_or_data(upper)) {
            if (upper[0] == 'R') {
                // The three letters of REM are skipped, and the rest of the line becomes comment
                // text.
                comment(start + 3);
                return;
            }
            // Rewinds to just after DATA. For example, "DATA1,2" becomes the DATA keyword followed
            // by the data text "1,2".
            at = start + 4;
            key = kw::DATA;
            upper = "DATA";
        }
        if (key == kw::REM) {
            comment(at);
            return;
        }
        if (key != kw::none) {
            token& t = emit(tok::keyword, start);
            t.key = key;
            t.text = upper;
            if (key == kw::DATA) data_text();
            return;
        }
        token& t = emit(tok::name, start);
        t.text = upper;
        t.suffix = suffix;
    }

    // A numbered line of an old listing may glue REM or DATA to what follows ("REMARK", "DATA1,2"),
    // as the interpreters' keyword reader allowed; a name that is assigned to ("REMAIN = 3",
    // "DATAX(2) = 1") stays a name.
    bool glued_remark_or_data(const std::string& upper) const {
        // Applies only on numbered lines and only after some token.
        if (!numbered_line || out.empty()) return false;
        // Where a statement begins: after the line's number, ":", THEN or ELSE.
        const token& before = out.back();
        const bool statement_start =
            (before.kind == tok::number && before.line_start) ||
            (before.kind == tok::op && before.text == ":") ||
            (before.kind == tok::keyword && (before.key == kw::THEN || before.key == kw::ELSE));
        if (!statement_start) return false;
        // Requires text beyond the bare word; an exact REM or DATA was already matched by
        // find_keyword.
        const bool remark = upper.size() > 3 && upper.compare(0, 3, "REM") == 0;
        const bool data = upper.size() > 4 && upper.compare(0, 4, "DATA") == 0;
        if (!remark && !data) return false;
        size_t next = at;
        while (next < text.size() && (text[next] == ' ' || text[next] == '\t'))
            next++;
        // Looks past blanks after the name and its suffix. A following '=' or '(' marks an
        // assignment, so "REMAIN = 3" stays a name.
        return next >= text.size() || (text[next] != '=' && text[next] != '(');
    }

    // DATA's items stay raw text: the runtime's reader splits and converts them.
    void data_text() {
        while (peek() == ' ' || peek() == '\t')
            at++;
        size_t start = at;
        bool quoted = false;
        while (!at_line_end()) {
            if (peek() == '"') quoted = !quoted;
            // A ':' ends the statement only outside quotes. For example, DATA "a:b", 3 : PRINT
            // keeps "a:b" as one item.
            if (peek() == ':' && !quoted) break;
            at++;
        }
        size_t end = at;
        // Trailing blanks before the ':' or the line end are dropped.
        while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t'))
            end--;
        emit(tok::data_text, start).text = text.substr(start, end - start);
    }

    void operator_token() {
        size_t start = at;
        unsigned char c = peek();
        // Two-character operators are tried first. The reversed forms are normalized: "=<" becomes
        // "<=", "=>" becomes ">=", and "><" becomes "<>".
        static const char* const pairs[] = {"<=", ">=", "<>", "=<", "=>", "><"};
        for (const char* p : pairs)
            if (c == static_cast<unsigned char>(p[0]) &&
                peek(1) == static_cast<unsigned char>(p[1])) {
                at += 2;
                std::string op = p;
                if (op == "=<") op = "<=";
                if (op == "=>") op = ">=";
                if (op == "><") op = "<>";
                emit(tok::op, start).text = op;
                return;
            }
        // strchr also matches the string's terminator, hence the c != 0 test for a NUL byte in the
        // text.
        if (std::strchr("+-*/\\^=<>(),;:#", c) && c != 0) {
            at++;
            emit(tok::op, start).text = std::string(1, char(c));
            return;
        }
        // The byte is consumed before it is reported, so lexing continues after it.
        at++;
        if (c == '?') {
            // The old shorthand for PRINT.
            token& t = emit(tok::keyword, start);
            t.key = kw::PRINT;
            t.text = "PRINT";
            return;
        }
        if (c >= 32 && c < 127)
            error(start, std::string("Syntax error: unexpected '") + char(c) + "'");
        else
            error(start, "Syntax error: unexpected byte " + std::to_string(unsigned(c)));
    }

    void start(const std::string& path, std::string content) {
        // A Ctrl+Z ends the text, as it did on DOS.
        size_t eof = content.find('\x1a');
        // Everything after the first Ctrl+Z is dropped, including from the lines kept for quoting.
        if (eof != std::string::npos) content.resize(eof);
        text = std::move(content);
        // The file's index is its position in diags.files, taken before the push.
        file = int32_t(diags.files.size());
        source_file sf;
        sf.path = path;
        size_t b = 0;
        // Splits the text into lines for quoting, treating "\r\n", "\r" and "\n" each as one
        // break. A trailing break yields an empty last line.
        for (size_t i = 0; i <= text.size(); i++) {
            if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
                sf.lines.push_back(text.substr(b, i - b));
                if (i < text.size() && text[i] == '\r' && i + 1 < text.size() &&
                    text[i + 1] == '\n')
                    i++;
                b = i + 1;
            }
        }
        diags.files.push_back(std::move(sf));
        run();
    }
};

} // namespace

// The kw value indexes the table directly, so kw::none gives "".
const char* keyword_text(kw k) {
    return keyword_names[int(k)];
}

std::vector<token> lex_text(const std::string& path, const std::string& text,
                            const std::vector<std::string>& include_dirs, diagnostics& diags) {
    std::vector<token> out;
    // Starts with the top-level path, so an $INCLUDE of that file is refused.
    std::vector<std::string> open_files{path};
    lexer lx(include_dirs, diags, out, 0, open_files);
    lx.start(path, text);
    token end;
    end.kind = tok::end_of_file;
    // The end_of_file token sits at column 1 of the top-level file's last line.
    end.pos = source_pos{lx.file, lx.line, 1};
    out.push_back(end);
    return out;
}

std::vector<token> lex_file(const std::string& path, const std::vector<std::string>& include_dirs,
                            diagnostics& diags) {
    std::string text;
    if (!read_whole_file(path, text)) {
        // The file is registered with no lines so the error has a file index. The returned single
        // default token has kind end_of_file.
        diags.files.push_back(source_file{path, {}});
        diags.error(source_pos{int32_t(diags.files.size() - 1), 1, 1}, "File not found");
        std::vector<token> out(1);
        return out;
    }
    return lex_text(path, text, include_dirs, diags);
}
