// Recursive-descent parsing of BASIC. Statements are parsed one at a time; a block statement
// (FOR, WHILE, DO, block IF, SELECT CASE, SUB, FUNCTION, multi-line DEF FN, TYPE) parses its body
// as a list of statements up to its closing statement.
#include "translator/parser.h"

#include "translator/builtins.h"

#include <cstring>
#include <initializer_list>

namespace {

// Carries no data, because the message is already in diags when it is thrown. statement catches it
// and skips the rest of the statement; single_line_branch rethrows it after restoring its counter;
// type_statement catches it per field line, so one bad field does not end the TYPE block.
struct parse_error {};

struct parser {
    // Held by const reference and never changed, so a token reference taken from cur() stays valid
    // after the cursor moves, as primary, name_reference and label_target rely on.
    const std::vector<token>& toks;
    program& prog;
    diagnostics& diags;
    parser(const std::vector<token>& t, program& p_, diagnostics& d)
        : toks(t), prog(p_), diags(d) {}
    // Index of the current token. advance never takes it past the last token, so after the end
    // every cur() returns that last token and the loops that wait for a statement end stop there.
    size_t p = 0;
    // Nesting count kept by depth_guard and compared with parser_depth_limit, so deeply nested
    // blocks, parentheses or sign chains end in a diagnostic instead of unbounded recursion.
    int depth = 0;
    // A counter rather than a flag because single-line IFs nest: in IF a THEN IF b THEN x ELSE y
    // each level raises it once. While it is above zero, at_statement_end counts ELSE as an end
    // and block stops at the line end.
    int single_line = 0;          // > 0 inside the statements of a single-line IF
    // Copied into each statement by new_stmt. line_label sets it to the number itself on a
    // numbered line, to last_line_number on an unnumbered line of a numbered program, and to the
    // source line otherwise.
    int32_t current_line = 0;     // BASIC line of the statement being parsed
    int32_t last_line_number = 0; // the last line number met, for the unnumbered lines after it
    // NEXT A, B closes two loops: the names still to close after the innermost.
    std::vector<std::pair<std::string, source_pos>> pending_next;
    // Set while a SUB, FUNCTION or multi-line DEF FN body is parsed. DATA, TYPE, SUB, FUNCTION and
    // DEF FN are refused while it is set, so definitions never nest and a bool is enough.
    bool in_procedure = false;

    const token& cur() const { return toks[p]; }
    // Peeking past the end yields the last token instead of reading beyond toks, so lookahead near
    // the end of the text needs no bounds checks.
    const token& ahead(size_t n) const {
        return toks[p + n < toks.size() ? p + n : toks.size() - 1];
    }
    void advance() {
        if (p + 1 < toks.size()) p++;
    }
    // Keyword tokens are compared by key and operator tokens by text; neither test consumes
    // anything.
    bool is_kw(kw k) const { return cur().kind == tok::keyword && cur().key == k; }
    bool is_op(const char* op) const { return cur().kind == tok::op && cur().text == op; }
    bool accept_kw(kw k) {
        if (!is_kw(k)) return false;
        advance();
        return true;
    }
    // Up to count optional arguments after commas, each appended (-1 when left out); an argument
    // given sets its bit in flag, the first first_bit and each next one the bit above.
    void optional_arguments(std::vector<int32_t>& args, int& flag, int count, int first_bit) {
        for (int i = 0; i < count && accept_op(","); i++) {
            int32_t a = optional_argument();
            if (a >= 0) flag |= first_bit << i;
            args.push_back(a);
        }
    }
    // One of several keywords, each standing for a number: the number of the one found, or a
    // diagnostic naming what was expected and 0.
    struct keyword_choice {
        kw key;
        int number;
    };
    // Choices are tried in list order, and the first keyword present is consumed; the diagnostic
    // reads "Expected: " followed by expected.
    int choose_kw(std::initializer_list<keyword_choice> choices, const char* expected) {
        for (const keyword_choice& c : choices)
            if (accept_kw(c.key)) return c.number;
        fail(std::string("Expected: ") + expected);
        return 0;
    }
    bool accept_op(const char* op) {
        if (!is_op(op)) return false;
        advance();
        return true;
    }
    // ELSE ends a statement only inside a single-line IF, so in IF c THEN A = 1 ELSE B = 2 the
    // first branch's assignment stops before ELSE.
    bool at_statement_end() const {
        return cur().kind == tok::end_of_line || cur().kind == tok::end_of_file || is_op(":") ||
               (single_line > 0 && is_kw(kw::ELSE));
    }

    // The diagnostic is placed at the current token, the one that did not fit. The throw unwinds
    // to the nearest catch, normally the statement loop, which then skips to the statement's end.
    [[noreturn]] void fail(const std::string& message) {
        diags.error(cur().pos, message);
        throw parse_error{};
    }
    void expect_op(const char* op) {
        if (!accept_op(op)) fail(std::string("Expected: ") + op);
    }
    void expect_kw(kw k) {
        if (!accept_kw(k)) fail(std::string("Expected: ") + keyword_text(k));
    }

    // Raises depth for its lifetime and lowers it in the destructor, also when a parse_error
    // unwinds. Past the limit the constructor undoes its own increment before failing, since no
    // destructor runs for an object whose constructor threw.
    struct depth_guard {
        parser& ps;
        explicit depth_guard(parser& p) : ps(p) {
            if (++ps.depth > parser_depth_limit) {
                ps.depth--;
                ps.fail("Nesting too deep");
            }
        }
        ~depth_guard() { ps.depth--; }
    };

    // ---- expressions -------------------------------------------------------------------------

    int32_t new_expr(ek kind, source_pos pos) {
        expr e;
        e.kind = kind;
        e.pos = pos;
        prog.exprs.push_back(std::move(e));
        return int32_t(prog.exprs.size() - 1);
    }
    int32_t binary(const std::string& op, int32_t a, int32_t b, source_pos pos) {
        int32_t id = new_expr(ek::binary, pos);
        prog.exprs[size_t(id)].text = op;
        prog.exprs[size_t(id)].args = {a, b};
        return id;
    }
    int32_t unary(const std::string& op, int32_t a, source_pos pos) {
        int32_t id = new_expr(ek::unary, pos);
        prog.exprs[size_t(id)].text = op;
        prog.exprs[size_t(id)].args = {a};
        return id;
    }

    // Each whole expression counts one level toward the nesting limit, including each
    // parenthesised one and each argument.
    int32_t expression() {
        depth_guard guard(*this);
        return level(0);
    }

    // Binary operators by level, lowest first; level 5 is NOT and level 11 unary minus.
    static const char* const* level_ops(int level) {
        static const char* const imp[] = {"IMP", nullptr};
        static const char* const eqv[] = {"EQV", nullptr};
        static const char* const xor_[] = {"XOR", nullptr};
        static const char* const or_[] = {"OR", nullptr};
        static const char* const and_[] = {"AND", nullptr};
        static const char* const rel[] = {"=", "<>", "<", ">", "<=", ">=", nullptr};
        static const char* const add[] = {"+", "-", nullptr};
        static const char* const mod[] = {"MOD", nullptr};
        static const char* const idiv[] = {"\\", nullptr};
        static const char* const mul[] = {"*", "/", nullptr};
        switch (level) {
        case 0:
            return imp;
        case 1:
            return eqv;
        case 2:
            return xor_;
        case 3:
            return or_;
        case 4:
            return and_;
        case 6:
            return rel;
        case 7:
            return add;
        case 8:
            return mod;
        case 9:
            return idiv;
        case 10:
            return mul;
        default:
            return nullptr;
        }
    }

    // Keyword operators such as AND or MOD are matched by the token's text, not its key, so both
    // token kinds share one table.
    const char* match_level_op(int level) const {
        const char* const* ops = level_ops(level);
        for (; ops && *ops; ops++) {
            if (cur().kind == tok::op && cur().text == *ops) return *ops;
            if (cur().kind == tok::keyword && cur().text == *ops) return *ops;
        }
        return nullptr;
    }

    // Each binary level parses the next tighter level for its operands and folds to the left, so a
    // - b - c becomes (a - b) - c. NOT at level 5 takes a whole relational operand, so NOT a = b
    // is NOT (a = b). A unary plus builds no node, and because unary minus sits below power, -2 ^
    // 2 is -(2 ^ 2).
    int32_t level(int l) {
        if (l == 5) {
            if (is_kw(kw::NOT)) {
                source_pos pos = cur().pos;
                advance();
                depth_guard guard(*this);
                return unary("NOT", level(5), pos);
            }
            return level(6);
        }
        if (l == 11) {
            if (is_op("-") || is_op("+")) {
                source_pos pos = cur().pos;
                bool minus = is_op("-");
                advance();
                depth_guard guard(*this);
                int32_t operand = level(11);
                return minus ? unary("-", operand, pos) : operand;
            }
            return power();
        }
        int32_t left = level(l + 1);
        while (const char* op = match_level_op(l)) {
            source_pos pos = cur().pos;
            advance();
            int32_t right = level(l + 1);
            left = binary(op, left, right, pos);
        }
        return left;
    }

    // ^ folds to the left like the other levels, so 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2. Its right operand
    // comes from power_operand, which lets a minus stand directly after ^, as in 2 ^ -1.
    int32_t power() {
        int32_t left = primary();
        while (is_op("^")) {
            source_pos pos = cur().pos;
            advance();
            left = binary("^", left, power_operand(), pos);
        }
        return left;
    }
    // The minus here covers only one primary, so 2 ^ -3 ^ 2 parses as (2 ^ (-3)) ^ 2. Each minus
    // passes a depth_guard, so a long run of them reaches the nesting limit.
    int32_t power_operand() {
        if (is_op("-")) {
            source_pos pos = cur().pos;
            advance();
            depth_guard guard(*this);
            return unary("-", power_operand(), pos);
        }
        return primary();
    }

    // file_numbers: a built-in function's arguments, where "#" may stand before a file number
    // (INPUT$(n, #1)).
    std::vector<int32_t> argument_list(bool file_numbers = false) {
        std::vector<int32_t> args;
        expect_op("(");
        if (!is_op(")")) {
            do {
                if (file_numbers && !args.empty()) accept_op("#");
                args.push_back(expression());
            } while (accept_op(","));
        }
        expect_op(")");
        return args;
    }

    // Returns the index of the node for the operand at the cursor and leaves the cursor after it.
    int32_t primary() {
        const token& t = cur();
        source_pos pos = t.pos;
        // The literal keeps its value, its numeric type and its written text side by side.
        if (t.kind == tok::number) {
            int32_t id = new_expr(ek::number, pos);
            prog.exprs[size_t(id)].value = t.value;
            prog.exprs[size_t(id)].number_type = t.number_type;
            prog.exprs[size_t(id)].text = t.text;
            advance();
            return id;
        }
        if (t.kind == tok::string) {
            int32_t id = new_expr(ek::string, pos);
            prog.exprs[size_t(id)].text = t.text;
            advance();
            return id;
        }
        // No node is made for parentheses: the inner node is only marked parenthesized, so (a) and
        // a share one index.
        if (is_op("(")) {
            depth_guard guard(*this);
            advance();
            int32_t inner = expression();
            expect_op(")");
            prog.exprs[size_t(inner)].parenthesized = true;
            return inner;
        }
        // Parentheses are optional here, so a bare reserved function name becomes a builtin node
        // with no arguments.
        if (t.kind == tok::keyword && is_builtin_function_name(t.text)) {
            // SEEK(n), SCREEN(r, c): reserved words that are functions too.
            std::string name = t.text;
            advance();
            int32_t id = new_expr(ek::builtin, pos);
            std::vector<int32_t> args;
            if (is_op("(")) args = argument_list(true);
            prog.exprs[size_t(id)].text = name;
            prog.exprs[size_t(id)].args = std::move(args);
            return id;
        }
        // Any name, including one spelled like a built-in function, goes to name_reference, which
        // decides between a built-in call and a variable.
        if (t.kind == tok::name) return name_reference(true);
        if (t.kind == tok::end_of_line || t.kind == tok::end_of_file) fail("Expected: expression");
        fail("Expected: expression, found " + describe(t));
    }

    // Turns a token into the words a diagnostic shows: operators in single quotes and strings in
    // double quotes. Any other kind than keyword, operator, name, number or string reads as "end
    // of statement".
    static std::string describe(const token& t) {
        switch (t.kind) {
        case tok::keyword:
            return t.text;
        case tok::op:
            return "'" + t.text + "'";
        case tok::name:
            return t.text;
        case tok::number:
            return t.text;
        case tok::string:
            return "\"" + t.text + "\"";
        default:
            return "end of statement";
        }
    }

    // A variable, array element, record member or function call.
    int32_t name_reference(bool allow_builtin) {
        const token& t = cur();
        source_pos pos = t.pos;
        std::string name = t.text;
        char suffix = t.suffix;
        advance();
        std::string full = name + (suffix ? std::string(1, suffix) : std::string());
        if (allow_builtin && is_builtin_function_name(full)) {
            int32_t id = new_expr(ek::builtin, pos);
            std::vector<int32_t> args;
            if (is_op("(")) args = argument_list(true);
            prog.exprs[size_t(id)].text = full;
            prog.exprs[size_t(id)].args = std::move(args);
            return id;
        }
        // A name node keeps its name and suffix apart; has_parens tells a() with no arguments from
        // a plain a.
        int32_t id = new_expr(ek::name, pos);
        prog.exprs[size_t(id)].text = name;
        prog.exprs[size_t(id)].suffix = suffix;
        if (is_op("(")) {
            std::vector<int32_t> args = argument_list();
            prog.exprs[size_t(id)].args = std::move(args);
            prog.exprs[size_t(id)].has_parens = true;
        }
        // Each member node has the node before it as its only argument, so a(1).b.c builds member
        // c over member b over the element a(1).
        while (is_op(".")) {
            advance();
            if (cur().kind != tok::name) fail("Expected: member name");
            // "A.B.C" lexes as one name after the dot: each part is one member.
            std::string members = cur().text;
            char member_suffix = cur().suffix;
            source_pos mpos = cur().pos;
            advance();
            // Splits the dotted text into one member node per part. For "B.C", the first pass
            // finds the dot at 1 and makes member B; the second finds none and makes member C from
            // offset 2. Only the last member gets the suffix.
            size_t start = 0;
            for (;;) {
                size_t dot = members.find('.', start);
                int32_t m = new_expr(ek::member, mpos);
                prog.exprs[size_t(m)].text = members.substr(start, dot - start);
                prog.exprs[size_t(m)].args = {id};
                if (dot == std::string::npos) {
                    prog.exprs[size_t(m)].suffix = member_suffix;
                    id = m;
                    break;
                }
                id = m;
                start = dot + 1;
            }
        }
        return id;
    }

    // ---- statements --------------------------------------------------------------------------

    int32_t new_stmt(sk kind, source_pos pos) {
        stmt s;
        s.kind = kind;
        s.pos = pos;
        s.line = current_line;
        prog.stmts.push_back(std::move(s));
        return int32_t(prog.stmts.size() - 1);
    }
    stmt& st(int32_t id) { return prog.stmts[size_t(id)]; }

    // Stops on the terminator without consuming it, so the caller's block loop still sees the line
    // end or colon.
    void skip_statement() {
        while (!at_statement_end())
            advance();
    }

    // Checks the terminator but does not consume it; block consumes colons and line ends itself.
    void end_of_statement() {
        if (!at_statement_end()) fail("Expected: end of statement, found " + describe(cur()));
    }

    // True when the current token starts a statement that closes an enclosing block.
    bool closes(kw k) const {
        if (k == kw::END) return false;
        return is_kw(k);
    }
    // Two-token lookahead for END followed by keyword k; nothing is consumed.
    bool end_of(kw k) const {
        return is_kw(kw::END) && ahead(1).kind == tok::keyword && ahead(1).key == k;
    }

    // The END k that closes a block opened at pos: taken, or the block's diagnostic and the
    // statement abandoned.
    void expect_end_of(kw k, source_pos pos, const char* missing) {
        if (!end_of(k)) {
            diags.error(pos, missing);
            throw parse_error{};
        }
        advance();
        advance();
    }

    using stop_test = bool (*)(const parser&);

    // Statements up to a closing statement (which stop says) or the end of the text. Labels and
    // line numbers become label statements.
    std::vector<int32_t> block(stop_test stop) {
        depth_guard guard(*this);
        std::vector<int32_t> body;
        for (;;) {
            if (!pending_next.empty()) return body;
            if (cur().kind == tok::end_of_file) return body;
            if (cur().kind == tok::end_of_line) {
                if (single_line > 0) return body;
                advance();
                continue;
            }
            if (is_op(":")) {
                advance();
                continue;
            }
            if (cur().line_start) line_label(body);
            // A label may stand alone on its line or before a colon; the loop then starts over, so
            // the line end or colon is consumed above.
            if (cur().kind == tok::end_of_line || is_op(":")) continue;
            if (stop && stop(*this)) return body;
            if (single_line > 0 && is_kw(kw::ELSE)) return body;
            statement(body);
        }
    }

    // A line-start number must be a plain run of digits. A fraction, exponent or type suffix gives
    // a diagnostic; the number is skipped and the rest of the line is still parsed. The label text
    // comes from the value, so 0010 and 10 give the same label "10". A value above 2147483647
    // keeps its label but leaves current_line at 0.
    void line_label(std::vector<int32_t>& body) {
        const token& t = cur();
        if (t.kind == tok::number) {
            if (t.number_type == num_type::single || t.number_type == num_type::double_ ||
                t.value < 0 || t.text.find_first_not_of("0123456789") != std::string::npos) {
                diags.error(t.pos, "Syntax error: a line number must be a whole number");
                advance();
                return;
            }
            current_line = t.value <= 2147483647.0 ? int32_t(t.value) : 0;
            last_line_number = current_line;
            add_label(body, std::to_string(uint64_t(t.value)), t.pos);
            advance();
            return;
        }
        // On a line without a number, statements take the last line number in a numbered program
        // and the source line otherwise.
        current_line = prog.line_numbers ? last_line_number : t.pos.line;
        // A name label needs a colon directly after it and no suffix, as in start:, and both
        // tokens are consumed.
        if (t.kind == tok::name && t.suffix == 0 && ahead(1).kind == tok::op &&
            ahead(1).text == ":") {
            add_label(body, t.text, t.pos);
            advance();
            advance();
        }
    }

    // Besides the label statement, records the label with the length of prog.data so far. That
    // length is where the DATA items following the label begin.
    void add_label(std::vector<int32_t>& body, const std::string& name, source_pos pos) {
        int32_t id = new_stmt(sk::label, pos);
        st(id).text = name;
        body.push_back(id);
        prog.data_marks.push_back({name, int32_t(prog.data.size())});
    }

    // A parse_error raised inside a statement, nested blocks included, is caught by the innermost
    // enclosing call of this method. If nothing was consumed, one token is skipped so the
    // surrounding loop cannot stall on it. The rest of the statement is then skipped and parsing
    // continues.
    void statement(std::vector<int32_t>& body) {
        size_t start = p;
        try {
            statement_body(body);
            end_of_statement();
        } catch (parse_error&) {
            if (p == start) advance();
            skip_statement();
        }
    }

    // Dispatches on the first token. Names go to assignment_or_call, which also handles statements
    // spelled as names. Keywords that open a block hand off to their own methods. A closing
    // keyword that reaches here had no open block stop on it, so it fails with the matching
    // "without" message.
    void statement_body(std::vector<int32_t>& body) {
        const token& t = cur();
        source_pos pos = t.pos;
        if (t.kind == tok::name) {
            assignment_or_call(body);
            return;
        }
        // An operator token that starts with '$' is kept verbatim as a metacommand statement.
        if (t.kind == tok::op && !t.text.empty() && t.text[0] == '$') {
            int32_t id = new_stmt(sk::meta, pos);
            st(id).text = t.text;
            advance();
            body.push_back(id);
            return;
        }
        if (t.kind != tok::keyword)
            fail("Syntax error: expected a statement, found " + describe(t));
        kw k = t.key;
        switch (k) {
        case kw::LET:
            advance();
            if (cur().kind != tok::name) fail("Expected: variable");
            assignment_or_call(body);
            return;
        case kw::PRINT:
            print_statement(body, false);
            return;
        case kw::WRITE:
            print_statement(body, true);
            return;
        case kw::IF:
            if_statement(body);
            return;
        case kw::GOTO:
        case kw::GOSUB: {
            advance();
            // label_target normalises the target, so GOTO 0100 names label 100.
            int32_t id = new_stmt(k == kw::GOTO ? sk::goto_ : sk::gosub, pos);
            st(id).text = label_target();
            st(id).target_pos.push_back(pos);
            body.push_back(id);
            return;
        }
        case kw::RETURN: {
            advance();
            int32_t id = new_stmt(sk::return_, pos);
            // RETURN may name a label to return to; without one, text stays empty.
            if (!at_statement_end()) st(id).text = label_target();
            body.push_back(id);
            return;
        }
        case kw::ON:
            on_statement(body);
            return;
        case kw::FOR:
            for_statement(body);
            return;
        case kw::NEXT:
            fail("NEXT without FOR");
        case kw::WHILE:
            while_statement(body);
            return;
        case kw::WEND:
            fail("WEND without WHILE");
        case kw::DO:
            do_statement(body);
            return;
        case kw::LOOP:
            fail("LOOP without DO");
        case kw::SELECT:
            select_statement(body);
            return;
        case kw::CASE:
            fail("CASE without SELECT CASE");
        case kw::ELSE:
            fail("ELSE without IF");
        case kw::ELSEIF:
            fail("ELSEIF without IF");
        case kw::END:
            end_statement(body);
            return;
        case kw::STOP:
        case kw::SYSTEM:
            advance();
            body.push_back(new_stmt(k == kw::STOP ? sk::stop : sk::system, pos));
            return;
        case kw::EXIT: {
            advance();
            int32_t id = new_stmt(sk::exit_, pos);
            // The keyword's own text becomes the statement text, so EXIT FOR stores "FOR".
            if (!(is_kw(kw::FOR) || is_kw(kw::DO) || is_kw(kw::SUB) || is_kw(kw::FUNCTION) ||
                  is_kw(kw::DEF)))
                fail("Expected: FOR, DO, SUB, FUNCTION or DEF");
            st(id).text = cur().text;
            advance();
            body.push_back(id);
            return;
        }
        case kw::DIM:
        case kw::REDIM:
        case kw::SHARED:
        case kw::STATIC:
        case kw::COMMON:
            declaration_statement(body, k);
            return;
        case kw::CONST:
            const_statement(body);
            return;
        case kw::ERASE: {
            advance();
            int32_t id = new_stmt(sk::erase, pos);
            do {
                if (cur().kind != tok::name) fail("Expected: array name");
                st(id).e.push_back(name_reference(false));
            } while (accept_op(","));
            body.push_back(id);
            return;
        }
        case kw::DEFINT:
        case kw::DEFLNG:
        case kw::DEFSNG:
        case kw::DEFDBL:
        case kw::DEFSTR:
            deftype_statement(body, k);
            return;
        case kw::OPTION: {
            advance();
            expect_kw(kw::BASE);
            int32_t id = new_stmt(sk::option_base, pos);
            // Only a literal 0 or 1 is accepted, and flag holds the base.
            if (cur().kind != tok::number || (cur().value != 0 && cur().value != 1))
                fail("Expected: 0 or 1");
            st(id).flag = int(cur().value);
            advance();
            body.push_back(id);
            return;
        }
        case kw::INPUT:
            input_statement(body, false);
            return;
        case kw::LINE:
            // LINE INPUT is told from the graphics LINE by the keyword after LINE; the LINE token
            // is skipped so input_statement starts on INPUT.
            if (ahead(1).kind == tok::keyword && ahead(1).key == kw::INPUT) {
                advance();
                input_statement(body, true);
                return;
            }
            line_statement(body);
            return;
        // The token after DATA carries the whole item text. prog.data collects the items of all
        // DATA statements in text order, so DATA 1, 2 followed by DATA x gives "1,2,x,".
        case kw::DATA: {
            advance();
            if (in_procedure) fail("DATA is allowed only at module level");
            int32_t id = new_stmt(sk::data, pos);
            st(id).text = cur().text;
            // Every item ends with its comma, so an empty last item ("DATA 1,2,") is still read.
            prog.data += data_items(cur().text) + ",";
            advance();
            body.push_back(id);
            return;
        }
        case kw::READ: {
            advance();
            int32_t id = new_stmt(sk::read, pos);
            do {
                if (cur().kind != tok::name) fail("Expected: variable");
                st(id).e.push_back(name_reference(false));
            } while (accept_op(","));
            body.push_back(id);
            return;
        }
        case kw::RESTORE: {
            advance();
            int32_t id = new_stmt(sk::restore, pos);
            if (!at_statement_end()) st(id).text = label_target();
            body.push_back(id);
            return;
        }
        case kw::CALL: {
            advance();
            // CALL ABSOLUTE needs at least one argument, the offset; CALL INTERRUPT and INTERRUPTX
            // need exactly three. Both become parser-built forms, not procedure calls.
            if (accept_kw(kw::ABSOLUTE)) {
                std::vector<int32_t> args = argument_list();
                if (args.empty()) fail("Expected: CALL ABSOLUTE([arguments,] offset)");
                form_statement(body, "CALL ABSOLUTE", pos, std::move(args), 0, 0);
                return;
            }
            if (cur().kind != tok::name) fail("Expected: procedure name");
            if ((cur().text == "INTERRUPT" || cur().text == "INTERRUPTX") && cur().suffix == 0) {
                // CALL INTERRUPT(n, in_registers, out_registers): records of register words.
                bool x = cur().text == "INTERRUPTX";
                advance();
                std::vector<int32_t> args = argument_list();
                if (args.size() != 3)
                    fail("Argument-count mismatch: CALL " +
                         std::string(x ? "INTERRUPTX" : "INTERRUPT"));
                form_statement(body, x ? "CALL INTERRUPTX" : "CALL INTERRUPT", pos, std::move(args),
                               0, 0);
                return;
            }
            // A plain CALL keeps the procedure name, which may not have a suffix; the argument
            // list in parentheses is optional.
            int32_t id = new_stmt(sk::call, pos);
            st(id).text = cur().text;
            if (cur().suffix) fail("Expected: procedure name");
            advance();
            if (is_op("(")) st(id).e = argument_list();
            body.push_back(id);
            return;
        }
        case kw::SWAP: {
            advance();
            int32_t id = new_stmt(sk::swap, pos);
            if (cur().kind != tok::name) fail("Expected: variable");
            st(id).e.push_back(name_reference(false));
            expect_op(",");
            if (cur().kind != tok::name) fail("Expected: variable");
            st(id).e.push_back(name_reference(false));
            body.push_back(id);
            return;
        }
        case kw::RANDOMIZE: {
            advance();
            int32_t id = new_stmt(sk::randomize, pos);
            // -1 marks RANDOMIZE with no seed expression.
            st(id).e.push_back(at_statement_end() ? -1 : expression());
            body.push_back(id);
            return;
        }
        case kw::RESUME: {
            advance();
            int32_t id = new_stmt(sk::resume, pos);
            // flag is 1 for RESUME NEXT and 2 for RESUME to a label. It is 0 both for plain RESUME
            // and for RESUME 0, which are treated alike.
            if (accept_kw(kw::NEXT))
                st(id).flag = 1;
            else if (!at_statement_end()) {
                st(id).text = label_target();
                st(id).flag = st(id).text == "0" ? 0 : 2;
            }
            body.push_back(id);
            return;
        }
        case kw::ERROR: {
            advance();
            int32_t id = new_stmt(sk::error_, pos);
            st(id).e.push_back(expression());
            body.push_back(id);
            return;
        }
        case kw::DECLARE:
            declare_statement();
            return;
        case kw::OPEN:
            open_statement(body);
            return;
        case kw::CLOSE: {
            advance();
            int32_t id = new_stmt(sk::close, pos);
            // An empty list is allowed, as in CLOSE alone, and each number may have its own "#".
            while (!at_statement_end()) {
                accept_op("#");
                st(id).e.push_back(expression());
                if (!accept_op(",")) break;
            }
            body.push_back(id);
            return;
        }
        case kw::KEY:
            // For KEY(n) ON, OFF or STOP, the key number goes in e and event_switch's code (0, 1
            // or 2) in flag.
            if (ahead(1).kind == tok::op && ahead(1).text == "(") {
                advance();
                int32_t id = new_stmt(sk::event_on, pos);
                st(id).text = "KEY";
                expect_op("(");
                st(id).e.push_back(expression());
                expect_op(")");
                st(id).flag = event_switch();
                body.push_back(id);
                return;
            }
            if (ahead(1).kind == tok::keyword &&
                (ahead(1).key == kw::ON || ahead(1).key == kw::OFF)) {
                // KEY ON and KEY OFF: the function-key line.
                advance();
                int32_t id = new_stmt(sk::event_on, pos);
                st(id).text = "KEYLINE";
                st(id).e = {-1};
                st(id).flag = is_kw(kw::ON) ? 0 : 1;
                advance();
                body.push_back(id);
                return;
            }
            // Any other KEY form, such as KEY LIST or KEY n, text, is left to device_statement
            // below.
            break;
        // The file forms start with "#" or an expression. An operator other than "#" after GET or
        // PUT, such as "(", or the keyword STEP means the graphics form, which device_statement
        // handles after the break.
        case kw::GET:
        case kw::PUT:
            // GET #n [, [position] [, variable]] and PUT alike; the graphics forms start with "(".
            if (ahead(1).kind == tok::op && ahead(1).text != "#") break;
            if (ahead(1).kind == tok::keyword && ahead(1).key == kw::STEP) break;
            file_get_put(body, k == kw::PUT);
            return;
        case kw::FIELD: {
            advance();
            int32_t id = new_stmt(sk::field, pos);
            accept_op("#");
            st(id).e.push_back(expression());
            while (accept_op(",")) {
                st(id).e.push_back(expression());
                expect_kw(kw::AS);
                if (cur().kind != tok::name) fail("Expected: string variable");
                st(id).e.push_back(name_reference(false));
            }
            body.push_back(id);
            return;
        }
        case kw::LSET:
        case kw::RSET: {
            advance();
            // LSET and RSET share one kind, with flag 1 marking RSET; e holds {target, value}.
            int32_t id = new_stmt(sk::lset, pos);
            st(id).flag = k == kw::RSET ? 1 : 0;
            if (cur().kind != tok::name) fail("Expected: variable");
            int32_t target = name_reference(false);
            expect_op("=");
            st(id).e = {target, expression()};
            body.push_back(id);
            return;
        }
        case kw::LOCK:
        case kw::UNLOCK: {
            advance();
            int32_t id = new_stmt(sk::lock, pos);
            st(id).flag = k == kw::UNLOCK ? 1 : 0;
            accept_op("#");
            // e holds {file, first record, last record}, with -1 where a part is left out: LOCK
            // #1, TO 5 gives {1, -1, 5}.
            st(id).e = {expression(), -1, -1};
            if (accept_op(",")) {
                if (!is_kw(kw::TO)) st(id).e[1] = expression();
                if (accept_kw(kw::TO)) st(id).e[2] = expression();
            }
            body.push_back(id);
            return;
        }
        case kw::SEEK: {
            advance();
            int32_t id = new_stmt(sk::seek, pos);
            accept_op("#");
            int32_t number = expression();
            expect_op(",");
            st(id).e = {number, expression()};
            body.push_back(id);
            return;
        }
        case kw::CHAIN: {
            advance();
            int32_t id = new_stmt(sk::chain, pos);
            st(id).e = {expression()};
            if (is_op(",")) fail("Expected: end of statement (CHAIN takes only the program)");
            body.push_back(id);
            return;
        }
        case kw::TYPE:
            type_statement();
            return;
        case kw::SUB:
        case kw::FUNCTION:
            procedure_definition(k == kw::FUNCTION);
            return;
        case kw::DEF:
            // DEF SEG is tried first; any other DEF must be DEF FN.
            if (device_statement(body, k)) return;
            def_fn(body);
            return;
        default:
            break;
        }
        // Keywords with no case of their own are tried first as parser-built forms, then in the
        // runtime's statement table. Only a keyword found in neither is reported unsupported.
        if (device_statement(body, k)) return;
        int b = find_builtin_statement(k);
        if (b >= 0) {
            builtin_call(body, b);
            return;
        }
        fail(std::string("This statement is not supported yet: ") + keyword_text(k));
    }

    // The items of one DATA statement, without the blanks around unquoted items.
    static std::string data_items(const std::string& text) {
        std::string out, item;
        bool quoted = false;
        auto flush = [&]() {
            size_t b = item.find_first_not_of(" \t");
            size_t e = item.find_last_not_of(" \t");
            out += b == std::string::npos ? std::string() : item.substr(b, e - b + 1);
            item.clear();
        };
        for (char c : text) {
            if (c == '"') quoted = !quoted;
            if (c == ',' && !quoted) {
                flush();
                out += ',';
                continue;
            }
            item += c;
        }
        flush();
        return out;
    }

    // ON, OFF or STOP after TIMER or KEY(n).
    int event_switch() {
        if (accept_kw(kw::ON)) return 0;
        if (accept_kw(kw::OFF)) return 1;
        if (accept_kw(kw::STOP)) return 2;
        fail("Expected: ON, OFF or STOP");
    }

    // e holds {file, position, variable}, with -1 for each part left out: GET #1, , r gives {1,
    // -1, r}.
    void file_get_put(std::vector<int32_t>& body, bool put) {
        source_pos pos = cur().pos;
        advance();
        int32_t id = new_stmt(sk::get_put, pos);
        st(id).flag = put ? 1 : 0;
        accept_op("#");
        st(id).e = {expression(), -1, -1};
        if (accept_op(",")) {
            if (!is_op(",")) st(id).e[1] = expression();
            if (accept_op(",")) {
                if (cur().kind != tok::name) fail("Expected: variable");
                st(id).e[2] = name_reference(false);
            }
        }
        body.push_back(id);
    }

    // Two syntaxes share one statement. e holds {name, number, length, mode string}, with -1 for
    // each missing part. flag packs the mode in the low four bits, access from bit 4 and lock from
    // bit 8: FOR INPUT ACCESS READ LOCK WRITE gives 3 | 2 << 4 | 4 << 8 = 1059. In the old form
    // the mode stays 1 and the fourth expression carries the mode.
    void open_statement(std::vector<int32_t>& body) {
        source_pos pos = cur().pos;
        advance();
        int32_t id = new_stmt(sk::open, pos);
        int32_t first = expression();
        int32_t number = -1, length = -1, mode_expr = -1, name = first;
        int mode = 1, access = 0, lock = 0;
        if (accept_op(",")) {
            // The old form: OPEN mode$, [#]n, name$ [, record length]
            mode_expr = first;
            accept_op("#");
            number = expression();
            expect_op(",");
            name = expression();
            if (accept_op(",")) length = expression();
        } else {
            expect_kw(kw::FOR);
            mode = choose_kw({{kw::INPUT, 3},
                              {kw::OUTPUT, 4},
                              {kw::APPEND, 5},
                              {kw::RANDOM, 1},
                              {kw::BINARY, 2}},
                             "INPUT, OUTPUT, APPEND, RANDOM or BINARY");
            if (mode == 0) mode = 1;
            // ACCESS READ gives 2, READ WRITE gives 1 and WRITE gives 3; 0 means there was no
            // ACCESS clause.
            if (accept_kw(kw::ACCESS)) {
                if (accept_kw(kw::READ))
                    access = accept_kw(kw::WRITE) ? 1 : 2;
                else if (accept_kw(kw::WRITE))
                    access = 3;
                else
                    fail("Expected: READ or WRITE");
            }
            // Lock codes are SHARED 1, LOCK READ WRITE 2, LOCK READ 3 and LOCK WRITE 4, with 0
            // when there is no lock clause.
            if (accept_kw(kw::SHARED))
                lock = 1;
            else if (accept_kw(kw::LOCK)) {
                if (accept_kw(kw::READ))
                    lock = accept_kw(kw::WRITE) ? 2 : 3;
                else if (accept_kw(kw::WRITE))
                    lock = 4;
                else
                    fail("Expected: READ or WRITE");
            }
            expect_kw(kw::AS);
            accept_op("#");
            number = expression();
            // LEN is recognised here as a plain name, not a keyword.
            if (cur().kind == tok::name && cur().text == "LEN" && cur().suffix == 0) {
                advance();
                expect_op("=");
                length = expression();
            }
        }
        st(id).e = {name, number, length, mode_expr};
        st(id).flag = mode | access << 4 | lock << 8;
        body.push_back(id);
    }

    // Digit-only numbers are normalised through their value, as line_label does, so 0100 and 100
    // name the same label. A name label must have no suffix.
    std::string label_target() {
        const token& t = cur();
        if (t.kind == tok::number && t.text.find_first_not_of("0123456789") == std::string::npos) {
            advance();
            return std::to_string(uint64_t(t.value));
        }
        if (t.kind == tok::name && t.suffix == 0) {
            advance();
            return t.text;
        }
        fail("Expected: line number or label");
    }

    // Decides between an assignment, a statement spelled as a name and a SUB call without CALL.
    // The event switches (TIMER or PLAY with ON, OFF or STOP) and the MID$ statement are
    // recognised first by their fixed shapes.
    void assignment_or_call(std::vector<int32_t>& body) {
        source_pos pos = cur().pos;
        const token& t = cur();
        if ((t.text == "TIMER" || t.text == "PLAY") && t.suffix == 0 &&
            ahead(1).kind == tok::keyword &&
            (ahead(1).key == kw::ON || ahead(1).key == kw::OFF || ahead(1).key == kw::STOP)) {
            std::string which = t.text;
            advance();
            int32_t id = new_stmt(sk::event_on, pos);
            st(id).text = which;
            st(id).e = {-1};
            st(id).flag = event_switch();
            body.push_back(id);
            return;
        }
        if (t.text == "MID" && t.suffix == '$' && ahead(1).kind == tok::op &&
            ahead(1).text == "(") {
            advance();
            expect_op("(");
            // For the MID$ statement, e holds {string variable, start, length or -1, new text}.
            int32_t id = new_stmt(sk::mid_assign, pos);
            if (cur().kind != tok::name) fail("Expected: string variable");
            int32_t target = name_reference(false);
            expect_op(",");
            int32_t start = expression();
            int32_t length = accept_op(",") ? expression() : -1;
            expect_op(")");
            expect_op("=");
            st(id).e = {target, start, length, expression()};
            body.push_back(id);
            return;
        }
        std::string full = t.text + (t.suffix ? std::string(1, t.suffix) : std::string());
        bool is_assignment = false;
        // Look for "=" at bracket depth 0 before the statement ends.
        {
            // The scan stops at the first token that cannot belong to an assignment target: a
            // second word at depth 0 not preceded by a dot, or any operator other than parentheses
            // or the dot. For A(1).X = 5 it reaches "=" and sees an assignment; for SHOW 1, 2 it
            // stops at 1, so the statement is a call.
            int nest = 0;
            for (size_t i = p; i < toks.size(); i++) {
                const token& x = toks[i];
                if (x.kind == tok::end_of_line || x.kind == tok::end_of_file) break;
                if (x.kind == tok::op && x.text == "(") nest++;
                if (x.kind == tok::op && x.text == ")") nest--;
                if (x.kind == tok::op && x.text == ":" && nest == 0) break;
                if (x.kind == tok::keyword && x.key == kw::ELSE && nest == 0) break;
                if (x.kind == tok::op && x.text == "=" && nest == 0) {
                    is_assignment = true;
                    break;
                }
                // A member after an element, a(1).x, is still the target.
                bool member = i > p && toks[i - 1].kind == tok::op && toks[i - 1].text == ".";
                if (nest == 0 && i > p && x.kind != tok::op && !member) break;
                if (nest == 0 && i > p && x.kind == tok::op && x.text != "(" && x.text != ")" &&
                    x.text != ".")
                    break;
            }
        }
        // DATE$ and TIME$ are refused as targets, as is any other built-in function name.
        // Otherwise the target is parsed as a variable, element or member.
        if (is_assignment) {
            if (full == "DATE$" || full == "TIME$")
                fail("This statement is not supported yet: " + full + " = (setting the clock)");
            if (is_builtin_function_name(full)) fail("Expected: variable, found function " + full);
            int32_t target = name_reference(false);
            expect_op("=");
            int32_t id = new_stmt(sk::let, pos);
            st(id).e = {target, expression()};
            body.push_back(id);
            return;
        }
        // Named statements are tried only when no "=" was found, so such a name can still be
        // assigned to as a variable.
        if (named_statement(body, full)) return;
        // A SUB called without CALL: its arguments follow without parentheses.
        if (t.suffix) fail("Syntax error: expected '=' after " + full);
        // A suffixed name cannot be a SUB, so it failed just above. The arguments of a bare call
        // are full expressions separated by commas.
        int32_t id = new_stmt(sk::call, pos);
        st(id).text = t.text;
        advance();
        if (!at_statement_end()) {
            do
                st(id).e.push_back(expression());
            while (accept_op(","));
        }
        body.push_back(id);
    }

    // flag 1 marks WRITE. Each item holds a value or a TAB/SPC width, plus the separator after it,
    // 0 when there is none; a lone ";" or "," becomes an item with only the separator. WRITE needs
    // a comma between values, while PRINT lets values follow each other directly.
    void print_statement(std::vector<int32_t>& body, bool write) {
        source_pos pos = cur().pos;
        advance();
        int32_t id = new_stmt(sk::print, pos);
        st(id).flag = write ? 1 : 0;
        if (accept_op("#")) {
            st(id).file_number = expression();
            if (!at_statement_end()) expect_op(",");
        }
        if (!write && accept_kw(kw::USING)) {
            st(id).using_format = expression();
            if (!accept_op(";")) expect_op(",");
        }
        while (!at_statement_end()) {
            print_item item;
            // The statement built so far is pushed, and a fresh one with the same file number
            // takes the format and the rest. The old statement's last item gets ";" if it had no
            // separator. For PRINT A$; USING "##"; N, the first statement holds A$ and the second
            // holds the format and N.
            if (!write && is_kw(kw::USING) && !st(id).items.empty()) {
                // PRINT A$; USING "##"; N: the items so far print as they are, the rest by the
                // format, as if two PRINT statements stood there.
                if (st(id).items.back().separator == 0) st(id).items.back().separator = ';';
                body.push_back(id);
                int32_t file = st(id).file_number;
                id = new_stmt(sk::print, pos);
                st(id).file_number = file;
                advance();
                st(id).using_format = expression();
                if (!accept_op(";")) expect_op(",");
                continue;
            }
            if (is_op(";") || is_op(",")) {
                item.separator = cur().text[0];
                advance();
                st(id).items.push_back(item);
                continue;
            }
            // TAB( and SPC( arrive as names followed by "("; item.spc tells them apart, and
            // item.tab holds the width for either.
            if (!write && cur().kind == tok::name && (cur().text == "TAB" || cur().text == "SPC") &&
                cur().suffix == 0 && ahead(1).kind == tok::op && ahead(1).text == "(") {
                item.spc = cur().text == "SPC";
                advance();
                advance();
                item.tab = expression();
                expect_op(")");
            } else {
                item.value = expression();
            }
            if (is_op(";") || is_op(",")) {
                item.separator = cur().text[0];
                advance();
            } else if (!at_statement_end() && write) {
                expect_op(",");
            }
            st(id).items.push_back(item);
        }
        body.push_back(id);
    }

    // The IF statement is pushed before its condition is parsed. blocks[0] is the THEN branch and
    // blocks[1] the ELSE branch, and every path that completes leaves exactly two blocks. IF c
    // GOTO n wraps a goto statement as the THEN branch; THEN at the line end opens a block IF.
    void if_statement(std::vector<int32_t>& body) {
        source_pos pos = cur().pos;
        advance();
        int32_t id = new_stmt(sk::if_, pos);
        body.push_back(id);
        int32_t condition = expression();
        st(id).e = {condition};
        if (accept_kw(kw::GOTO)) {
            // IF c GOTO n
            int32_t g = new_stmt(sk::goto_, pos);
            st(g).text = label_target();
            st(g).target_pos.push_back(pos);
            st(id).blocks.push_back({g});
            single_line_else(id);
            return;
        }
        expect_kw(kw::THEN);
        if (cur().kind == tok::end_of_line || cur().kind == tok::end_of_file) {
            block_if(id);
            return;
        }
        {
            std::vector<int32_t> part = single_line_branch();
            st(id).blocks.push_back(std::move(part));
        }
        single_line_else(id);
    }

    // A line number after THEN or ELSE is a jump, as in IF a THEN 100 ELSE 200. statement catches
    // errors inside the branch itself; the catch here only sees a depth_guard failure and undoes
    // the counter before passing it on.
    std::vector<int32_t> single_line_branch() {
        if (cur().kind == tok::number) {
            int32_t g = new_stmt(sk::goto_, cur().pos);
            st(g).target_pos.push_back(cur().pos);
            st(g).text = label_target();
            return {g};
        }
        single_line++;
        std::vector<int32_t> branch;
        try {
            depth_guard guard(*this);
            for (;;) {
                if (cur().kind == tok::end_of_line || cur().kind == tok::end_of_file ||
                    is_kw(kw::ELSE))
                    break;
                if (accept_op(":")) continue;
                statement(branch);
            }
        } catch (parse_error&) {
            single_line--;
            throw;
        }
        single_line--;
        return branch;
    }

    // Always adds the second block, empty when there is no ELSE, so a single-line IF has exactly
    // two blocks.
    void single_line_else(int32_t id) {
        if (accept_kw(kw::ELSE)) {
            std::vector<int32_t> part = single_line_branch();
            st(id).blocks.push_back(std::move(part));
        } else
            st(id).blocks.push_back({});
    }

    static bool stop_if_part(const parser& ps) {
        return ps.is_kw(kw::ELSEIF) || ps.is_kw(kw::ELSE) || ps.end_of(kw::IF);
    }

    // Each ELSEIF becomes a nested IF statement, placed as the sole statement of the previous IF's
    // else block, and tail moves down to it. ELSE fills the else block of the last one, so IF a …
    // ELSEIF b … ELSE … END IF gives IF a {…} ELSE {IF b {…} ELSE {…}}. The last IF gets an empty
    // else block if it has none.
    void block_if(int32_t id) {
        source_pos if_pos = st(id).pos;
        {
            std::vector<int32_t> part = block(stop_if_part);
            st(id).blocks.push_back(std::move(part));
        }
        int32_t tail = id;
        for (;;) {
            if (is_kw(kw::ELSEIF)) {
                source_pos pos = cur().pos;
                advance();
                int32_t inner = new_stmt(sk::if_, pos);
                st(inner).e = {expression()};
                expect_kw(kw::THEN);
                st(tail).blocks.push_back({inner});
                {
                    std::vector<int32_t> part = block(stop_if_part);
                    st(inner).blocks.push_back(std::move(part));
                }
                tail = inner;
                continue;
            }
            if (is_kw(kw::ELSE)) {
                advance();
                {
                    std::vector<int32_t> part = block(stop_if_part);
                    st(tail).blocks.push_back(std::move(part));
                }
                // A second ELSE, or an ELSEIF after ELSE, cannot start another branch.
                if (is_kw(kw::ELSE) || is_kw(kw::ELSEIF)) fail("Expected: END IF");
                continue;
            }
            break;
        }
        if (st(tail).blocks.size() < 2) st(tail).blocks.push_back({});
        expect_end_of(kw::IF, if_pos, "Block IF without END IF");
    }

    // ON TIMER(n), ON PLAY(n) and ON KEY(n) GOSUB become event handlers with one target. ON ERROR
    // GOTO keeps its label in text. Any other ON expression takes a list of targets, with flag 1
    // for GOSUB. TIMER and PLAY arrive as names, KEY as a keyword.
    void on_statement(std::vector<int32_t>& body) {
        source_pos pos = cur().pos;
        advance();
        bool timer = cur().kind == tok::name && cur().text == "TIMER" && cur().suffix == 0;
        bool play = cur().kind == tok::name && cur().text == "PLAY" && cur().suffix == 0;
        if (cur().kind == tok::name && cur().suffix == 0 &&
            (cur().text == "PEN" || cur().text == "STRIG" || cur().text == "COM"))
            fail("ON " + cur().text + " is not supported: the runtime has no such device");
        if (timer || play || is_kw(kw::KEY)) {
            advance();
            int32_t id = new_stmt(sk::on_event, pos);
            st(id).text = timer ? "TIMER" : play ? "PLAY" : "KEY";
            expect_op("(");
            st(id).e = {expression()};
            expect_op(")");
            expect_kw(kw::GOSUB);
            st(id).target_pos.push_back(cur().pos);
            st(id).targets.push_back(label_target());
            body.push_back(id);
            return;
        }
        if (accept_kw(kw::ERROR)) {
            expect_kw(kw::GOTO);
            int32_t id = new_stmt(sk::on_error, pos);
            st(id).text = label_target();
            st(id).target_pos.push_back(pos);
            body.push_back(id);
            return;
        }
        int32_t id = new_stmt(sk::on_goto, pos);
        st(id).e = {expression()};
        if (accept_kw(kw::GOSUB))
            st(id).flag = 1;
        else
            expect_kw(kw::GOTO);
        do {
            st(id).target_pos.push_back(cur().pos);
            st(id).targets.push_back(label_target());
        } while (accept_op(","));
        body.push_back(id);
    }

    static bool stop_next(const parser& ps) { return ps.is_kw(kw::NEXT); }

    // The FOR statement is pushed first, so a later error leaves it in the list with what was
    // parsed so far. The loop variable must be a plain name, not an element or member. e holds
    // {variable, start, end, step or -1}.
    void for_statement(std::vector<int32_t>& body) {
        source_pos pos = cur().pos;
        advance();
        int32_t id = new_stmt(sk::for_, pos);
        body.push_back(id);
        if (cur().kind != tok::name) fail("Expected: variable");
        int32_t var = name_reference(false);
        if (!prog.exprs[size_t(var)].args.empty() || prog.exprs[size_t(var)].kind != ek::name)
            fail("Expected: simple numeric variable");
        expect_op("=");
        int32_t from = expression();
        expect_kw(kw::TO);
        int32_t to = expression();
        int32_t step = accept_kw(kw::STEP) ? expression() : -1;
        st(id).e = {var, from, to, step};
        end_of_statement();
        {
            std::vector<int32_t> part = block(stop_next);
            st(id).blocks.push_back(std::move(part));
        }
        // The reference is taken only after the body is parsed, because parsing the body appends
        // expressions and can move the vector; check_next_name adds none.
        const expr& v = prog.exprs[size_t(var)];
        // A NEXT that listed several names has already closed an inner loop, and its front name
        // belongs to this loop.
        if (!pending_next.empty()) {
            auto name = pending_next.front();
            pending_next.erase(pending_next.begin());
            check_next_name(name.first, name.second, v);
            return;
        }
        // The diagnostic points at the FOR; a NEXT with no name is accepted for any loop.
        if (!is_kw(kw::NEXT)) {
            diags.error(pos, "FOR without NEXT");
            throw parse_error{};
        }
        advance();
        if (cur().kind == tok::name) {
            std::string first = cur().text + (cur().suffix ? std::string(1, cur().suffix) : "");
            source_pos npos = cur().pos;
            advance();
            check_next_name(first, npos, v);
            while (accept_op(",")) {
                if (cur().kind != tok::name) fail("Expected: variable");
                pending_next.push_back(
                    {cur().text + (cur().suffix ? std::string(1, cur().suffix) : ""), cur().pos});
                advance();
            }
        }
    }

    // Compares the NEXT name with the loop variable, either whole or with the NEXT's suffix
    // stripped: for FOR I% … NEXT I, the bare "I" matches. A mismatch is reported but not thrown,
    // so parsing goes on.
    void check_next_name(const std::string& name, source_pos pos, const expr& v) {
        std::string want = v.text + (v.suffix ? std::string(1, v.suffix) : "");
        // A suffix may be left off in NEXT when the FOR had none, or the other way round.
        std::string bare = name;
        if (!bare.empty() && std::strchr("%&!#$", bare.back())) bare.pop_back();
        if (name != want && bare != v.text) diags.error(pos, "NEXT without FOR");
    }

    static bool stop_wend(const parser& ps) { return ps.is_kw(kw::WEND); }
    static bool stop_loop(const parser& ps) { return ps.is_kw(kw::LOOP); }

    // WEND must follow the body directly; otherwise the diagnostic points at the WHILE and the
    // statement is abandoned.
    void while_statement(std::vector<int32_t>& body) {
        source_pos pos = cur().pos;
        advance();
        int32_t id = new_stmt(sk::while_, pos);
        body.push_back(id);
        st(id).e = {expression()};
        end_of_statement();
        {
            std::vector<int32_t> part = block(stop_wend);
            st(id).blocks.push_back(std::move(part));
        }
        if (!accept_kw(kw::WEND)) {
            diags.error(pos, "WHILE without WEND");
            throw parse_error{};
        }
    }

    // flag is 0 for no condition, 1 for DO WHILE, 2 for DO UNTIL, 3 for LOOP WHILE and 4 for LOOP
    // UNTIL; e[0] is the condition or -1. A condition at both ends is rejected.
    void do_statement(std::vector<int32_t>& body) {
        source_pos pos = cur().pos;
        advance();
        int32_t id = new_stmt(sk::do_, pos);
        body.push_back(id);
        st(id).e = {-1};
        if (is_kw(kw::WHILE) || is_kw(kw::UNTIL)) {
            st(id).flag = is_kw(kw::WHILE) ? 1 : 2;
            advance();
            st(id).e = {expression()};
        }
        end_of_statement();
        {
            std::vector<int32_t> part = block(stop_loop);
            st(id).blocks.push_back(std::move(part));
        }
        if (!accept_kw(kw::LOOP)) {
            diags.error(pos, "DO without LOOP");
            throw parse_error{};
        }
        if (is_kw(kw::WHILE) || is_kw(kw::UNTIL)) {
            if (st(id).flag != 0) fail("Syntax error: DO and LOOP both have a condition");
            st(id).flag = is_kw(kw::WHILE) ? 3 : 4;
            advance();
            st(id).e = {expression()};
        }
    }

    // Serves both for the text before the first CASE and for each clause body, which ends at the
    // next CASE or at END SELECT.
    static bool stop_case(const parser& ps) { return ps.is_kw(kw::CASE) || ps.end_of(kw::SELECT); }

    // The statements between SELECT CASE and the first CASE may only be labels, such as a line
    // number on its own line. Anything else is reported, but parsing continues.
    void select_statement(std::vector<int32_t>& body) {
        source_pos pos = cur().pos;
        advance();
        expect_kw(kw::CASE);
        int32_t id = new_stmt(sk::select, pos);
        body.push_back(id);
        st(id).e = {expression()};
        end_of_statement();
        std::vector<int32_t> before = block(stop_case);
        for (int32_t s : before)
            if (st(s).kind != sk::label)
                diags.error(st(s).pos, "Statements cannot come before the first CASE");
        while (is_kw(kw::CASE)) {
            case_clause clause;
            clause.pos = cur().pos;
            advance();
            if (accept_kw(kw::ELSE)) {
                clause.is_else = true;
            } else {
                // A CASE line may list several tests. CASE 1, 3 TO 5, IS > 9 gives a plain value,
                // a range (kind 1, e1 to e2) and a comparison (kind 2, op and e1). CASE ELSE has
                // no tests.
                do {
                    case_clause::test test;
                    if (accept_kw(kw::IS)) {
                        test.kind = 2;
                        if (cur().kind != tok::op ||
                            !(cur().text == "=" || cur().text == "<>" || cur().text == "<" ||
                              cur().text == ">" || cur().text == "<=" || cur().text == ">="))
                            fail("Expected: comparison operator");
                        test.op = cur().text;
                        advance();
                        test.e1 = expression();
                    } else {
                        test.e1 = expression();
                        if (accept_kw(kw::TO)) {
                            test.kind = 1;
                            test.e2 = expression();
                        }
                    }
                    clause.tests.push_back(test);
                } while (accept_op(","));
            }
            end_of_statement();
            clause.body = block(stop_case);
            st(id).cases.push_back(std::move(clause));
        }
        expect_end_of(kw::SELECT, pos, "SELECT without END SELECT");
    }

    // An enclosing block's stop test sees END IF, END SUB and the like before statement is called.
    // Reaching one here therefore means no such block is open. Plain END becomes an end statement.
    void end_statement(std::vector<int32_t>& body) {
        source_pos pos = cur().pos;
        advance();
        if (cur().kind == tok::keyword) {
            switch (cur().key) {
            case kw::IF:
                fail("END IF without block IF");
            case kw::SELECT:
                fail("END SELECT without SELECT CASE");
            case kw::SUB:
                fail("END SUB without SUB");
            case kw::FUNCTION:
                fail("END FUNCTION without FUNCTION");
            case kw::DEF:
                fail("END DEF without DEF");
            case kw::TYPE:
                fail("END TYPE without TYPE");
            default:
                break;
            }
        }
        body.push_back(new_stmt(sk::end, pos));
    }

    // AS type: fills type, type_name and the STRING * n length.
    void as_type(vt& type, std::string& type_name, int32_t& fixed_len) {
        if (accept_kw(kw::INTEGER))
            type = vt::i16;
        else if (accept_kw(kw::LONG))
            type = vt::i32;
        else if (accept_kw(kw::SINGLE))
            type = vt::f32;
        else if (accept_kw(kw::DOUBLE))
            type = vt::f64;
        else if (accept_kw(kw::STRING)) {
            type = vt::str;
            if (accept_op("*")) fixed_len = primary();
        } else if (cur().kind == tok::name && cur().suffix == 0) {
            type = vt::user;
            type_name = cur().text;
            advance();
        } else if (is_kw(kw::ANY)) {
            fail("AS ANY is allowed only in DECLARE");
        } else {
            fail("Expected: INTEGER, LONG, SINGLE, DOUBLE, STRING or a TYPE name");
        }
    }

    // REDIM's PRESERVE is looked for both before and after SHARED, so REDIM PRESERVE SHARED a(5)
    // and REDIM SHARED PRESERVE a(5) both set flag. Each bound is lower TO upper, or just upper
    // with lower -1. Empty parentheses mark an array reference and are allowed except in DIM and
    // REDIM. A suffixed name declared AS a type is reported yet kept.
    void declaration_statement(std::vector<int32_t>& body, kw k) {
        source_pos pos = cur().pos;
        advance();
        sk kind = k == kw::DIM      ? sk::dim
                  : k == kw::REDIM  ? sk::redim
                  : k == kw::SHARED ? sk::shared
                  : k == kw::STATIC ? sk::static_
                                    : sk::common;
        int32_t id = new_stmt(kind, pos);
        bool shared = false;
        if (k == kw::REDIM) st(id).flag = accept_preserve();
        if ((k == kw::DIM || k == kw::REDIM || k == kw::COMMON) && accept_kw(kw::SHARED))
            shared = true;
        if (k == kw::REDIM && !st(id).flag) st(id).flag = accept_preserve();
        if (k == kw::SHARED) shared = true;
        if (k == kw::COMMON && cur().kind == tok::op && cur().text == "/")
            fail("Named COMMON blocks are not supported");
        do {
            declaration d;
            if (cur().kind != tok::name) fail("Expected: variable name");
            d.name = cur().text;
            d.suffix = cur().suffix;
            d.pos = cur().pos;
            d.shared = shared;
            advance();
            if (accept_op("(")) {
                d.is_array = true;
                if (!is_op(")")) {
                    do {
                        int32_t a = expression();
                        if (accept_kw(kw::TO)) {
                            d.lower.push_back(a);
                            d.upper.push_back(expression());
                        } else {
                            d.lower.push_back(-1);
                            d.upper.push_back(a);
                        }
                    } while (accept_op(","));
                }
                expect_op(")");
                if ((k == kw::DIM || k == kw::REDIM) && d.upper.empty())
                    fail("Expected: array bounds");
            }
            if (accept_kw(kw::AS)) {
                as_type(d.type, d.type_name, d.fixed_len);
                if (d.suffix)
                    diags.error(d.pos, "Duplicate definition: a name with a type suffix cannot be "
                                       "declared AS a type");
            }
            st(id).decls.push_back(std::move(d));
        } while (accept_op(","));
        body.push_back(id);
    }

    // REDIM PRESERVE: PRESERVE is no reserved word (older programs may name a variable so); it
    // counts only where a name follows it.
    int accept_preserve() {
        if (cur().kind != tok::name || cur().suffix != 0 || cur().text != "PRESERVE") return 0;
        if (ahead(1).kind != tok::name) return 0;
        advance();
        return 1;
    }

    // Each constant keeps its name, its suffix and its value expression in init; no AS type is
    // read here.
    void const_statement(std::vector<int32_t>& body) {
        source_pos pos = cur().pos;
        advance();
        int32_t id = new_stmt(sk::const_, pos);
        do {
            declaration d;
            if (cur().kind != tok::name) fail("Expected: constant name");
            d.name = cur().text;
            d.suffix = cur().suffix;
            d.pos = cur().pos;
            advance();
            expect_op("=");
            d.init = expression();
            st(id).decls.push_back(std::move(d));
        } while (accept_op(","));
        body.push_back(id);
    }

    // flag holds the keyword's vt value. text is a 26-character mask of '0' and '1', indexed by
    // distance from 'A', so DEFINT A-C, X sets places 0 to 2 and 23. A reversed range such as Z-A
    // is swapped.
    void deftype_statement(std::vector<int32_t>& body, kw k) {
        source_pos pos = cur().pos;
        advance();
        int32_t id = new_stmt(sk::deftype, pos);
        st(id).flag = k == kw::DEFINT   ? int(vt::i16)
                      : k == kw::DEFLNG ? int(vt::i32)
                      : k == kw::DEFSNG ? int(vt::f32)
                      : k == kw::DEFDBL ? int(vt::f64)
                                        : int(vt::str);
        std::string letters(26, '0');
        do {
            if (cur().kind != tok::name || cur().text.size() != 1 || cur().suffix)
                fail("Expected: letter or letter range");
            char a = cur().text[0];
            advance();
            char b = a;
            if (accept_op("-")) {
                if (cur().kind != tok::name || cur().text.size() != 1 || cur().suffix)
                    fail("Expected: letter");
                b = cur().text[0];
                advance();
            }
            if (b < a) std::swap(a, b);
            for (char c = a; c <= b; c++)
                letters[size_t(c - 'A')] = '1';
        } while (accept_op(","));
        st(id).text = letters;
        body.push_back(id);
    }

    // The statement is pushed before parsing. From a file (#n,) no prompt is read. From the
    // keyboard, flag bit 1 records a ";" right after INPUT and bit 2 a comma after the prompt,
    // which must be a string literal. LINE INPUT reads exactly one variable.
    void input_statement(std::vector<int32_t>& body, bool line) {
        source_pos pos = cur().pos;
        advance();
        int32_t id = new_stmt(line ? sk::line_input : sk::input, pos);
        body.push_back(id);
        if (accept_op("#")) {
            st(id).file_number = expression();
            expect_op(",");
        } else {
            if (accept_op(";")) st(id).flag |= 1; // no line end after Enter
            if (cur().kind == tok::string) {
                int32_t prompt = new_expr(ek::string, cur().pos);
                prog.exprs[size_t(prompt)].text = cur().text;
                advance();
                st(id).prompt = prompt;
                if (accept_op(","))
                    st(id).flag |= 2; // no "? " after the prompt
                else
                    expect_op(";");
            }
        }
        do {
            if (cur().kind != tok::name) fail("Expected: variable");
            st(id).e.push_back(name_reference(false));
        } while (!line && accept_op(","));
    }

    // The table's args string has one character per argument, so its length is the most arguments
    // allowed; fewer are accepted. An empty place before a comma is stored as -1, so COLOR , 1
    // gives {-1, 1}. A trailing comma adds nothing, so COLOR 1, gives {1}.
    void builtin_call(std::vector<int32_t>& body, int b) {
        source_pos pos = cur().pos;
        advance();
        int32_t id = new_stmt(sk::builtin, pos);
        st(id).builtin = b;
        size_t count = std::strlen(builtin_statements[b].args);
        while (!at_statement_end()) {
            if (is_op(",")) {
                st(id).e.push_back(-1);
                advance();
                continue;
            }
            st(id).e.push_back(expression());
            if (!at_statement_end())
                expect_op(",");
            else
                break;
        }
        if (st(id).e.size() > count) fail("Argument-count mismatch");
        body.push_back(id);
    }

    // ---- graphics, sound, machine and system statements ---------------------------------------

    // A statement of a parser-built form: e holds its arguments (-1 for omitted), flag the bits
    // %f gives and option the value %g gives.
    int32_t form_statement(std::vector<int32_t>& body, const char* form, source_pos pos,
                           std::vector<int32_t> args, int flag, int option) {
        int32_t id = new_stmt(sk::builtin, pos);
        st(id).builtin = find_builtin_form(form);
        st(id).e = std::move(args);
        st(id).flag = flag | option << 8;
        body.push_back(id);
        return id;
    }

    // [STEP] (x, y): the two coordinates; true when STEP was written.
    bool coordinate_pair(int32_t& x, int32_t& y) {
        bool step = accept_kw(kw::STEP);
        expect_op("(");
        x = expression();
        expect_op(",");
        y = expression();
        expect_op(")");
        return step;
    }

    // An optional argument after a comma: -1 when the place is empty.
    int32_t optional_argument() {
        if (at_statement_end() || is_op(",")) return -1;
        return expression();
    }

    // Keyword statements with a form of their own; false when k is not one of them.
    bool device_statement(std::vector<int32_t>& body, kw k) {
        source_pos pos = cur().pos;
        switch (k) {
        case kw::PSET:
        case kw::PRESET: {
            advance();
            int32_t x, y;
            // PSET and PRESET set flag 1 for STEP and 2 when a colour follows.
            int flag = coordinate_pair(x, y) ? 1 : 0;
            int32_t c = -1;
            if (accept_op(",")) {
                c = expression();
                flag |= 2;
            }
            form_statement(body, k == kw::PSET ? "PSET" : "PRESET", pos, {x, y, c}, flag, 0);
            return true;
        }
        case kw::CIRCLE: {
            advance();
            int32_t x, y;
            int flag = coordinate_pair(x, y) ? 1 : 0;
            expect_op(",");
            int32_t r = expression();
            std::vector<int32_t> args = {x, y, r};
            // CIRCLE takes up to four more arguments after the radius, setting bits 2, 4, 8 and 16
            // for those given.
            optional_arguments(args, flag, 4, 2);
            form_statement(body, "CIRCLE", pos, args, flag, 0);
            return true;
        }
        case kw::PAINT: {
            advance();
            int32_t x, y;
            int flag = coordinate_pair(x, y) ? 1 : 0;
            std::vector<int32_t> args = {x, y};
            optional_arguments(args, flag, 3, 2);
            form_statement(body, "PAINT", pos, args, flag, 0);
            return true;
        }
        case kw::VIEW: {
            advance();
            // VIEW PRINT with a range sets flag 1 and stores top and bottom; without a range both
            // stay -1.
            if (accept_kw(kw::PRINT)) {
                int32_t top = -1, bottom = -1;
                if (!at_statement_end()) {
                    top = expression();
                    expect_kw(kw::TO);
                    bottom = expression();
                }
                form_statement(body, "VIEW PRINT", pos, {top, bottom}, top >= 0 ? 1 : 0, 0);
                return true;
            }
            int flag = 0;
            std::vector<int32_t> args;
            // SCREEN sets bit 2 and then requires the corner pair, so VIEW SCREEN alone fails at
            // the missing "(". The corners may not use STEP. Two optional arguments after the
            // corners set bits 4 and 8.
            if (accept_kw(kw::SCREEN)) flag |= 2;
            if (!at_statement_end() || flag) {
                int32_t x1, y1, x2, y2;
                if (coordinate_pair(x1, y1)) fail("Expected: ( without STEP");
                expect_op("-");
                if (coordinate_pair(x2, y2)) fail("Expected: ( without STEP");
                flag |= 1;
                args = {x1, y1, x2, y2};
                optional_arguments(args, flag, 2, 4);
            }
            form_statement(body, "VIEW", pos, args, flag, 0);
            return true;
        }
        case kw::WINDOW: {
            advance();
            int flag = 0;
            std::vector<int32_t> args;
            // The same corner rules as VIEW apply, without the trailing arguments.
            if (accept_kw(kw::SCREEN)) flag |= 2;
            if (!at_statement_end() || flag) {
                int32_t x1, y1, x2, y2;
                if (coordinate_pair(x1, y1)) fail("Expected: ( without STEP");
                expect_op("-");
                if (coordinate_pair(x2, y2)) fail("Expected: ( without STEP");
                flag |= 1;
                args = {x1, y1, x2, y2};
            }
            form_statement(body, "WINDOW", pos, args, flag, 0);
            return true;
        }
        case kw::GET:
        case kw::PUT:
            // Returning false leaves the file forms to file_get_put.
            if (!(is_op_at(1, "(") || (ahead(1).kind == tok::keyword && ahead(1).key == kw::STEP)))
                return false; // the file forms
            graphics_block(body, k == kw::GET);
            return true;
        case kw::KEY:
            // KEY LIST takes no arguments; any other KEY reaching here is KEY n, text.
            advance();
            if (cur().kind == tok::name && cur().text == "LIST" && cur().suffix == 0) {
                advance();
                form_statement(body, "KEY LIST", pos, {}, 0, 0);
                return true;
            }
            {
                int32_t n = expression();
                expect_op(",");
                form_statement(body, "KEY", pos, {n, expression()}, 0, 0);
            }
            return true;
        case kw::DEF:
            // Only DEF SEG is handled here, and false lets def_fn parse DEF FN. DEF SEG without
            // "=" has no arguments.
            if (!(ahead(1).kind == tok::name && ahead(1).text == "SEG" && ahead(1).suffix == 0))
                return false;
            advance();
            advance();
            if (accept_op("="))
                form_statement(body, "DEF SEG", pos, {expression()}, 0, 0);
            else
                form_statement(body, "DEF SEG", pos, {}, 0, 0);
            return true;
        case kw::PALETTE:
            advance();
            // PALETTE USING takes an array, and PALETTE alone takes no arguments. PALETTE
            // attribute, colour sets flag 1.
            if (accept_kw(kw::USING)) {
                if (cur().kind != tok::name) fail("Expected: array");
                form_statement(body, "PALETTE USING", pos, {name_reference(false)}, 0, 0);
            } else if (at_statement_end()) {
                form_statement(body, "PALETTE", pos, {}, 0, 0);
            } else {
                int32_t attribute = expression();
                expect_op(",");
                form_statement(body, "PALETTE", pos, {attribute, expression()}, 1, 0);
            }
            return true;
        case kw::NAME: {
            advance();
            int32_t from = expression();
            expect_kw(kw::AS);
            form_statement(body, "NAME AS", pos, {from, expression()}, 0, 0);
            return true;
        }
        case kw::CLEAR: {
            // CLEAR [string space] [, [memory top] [, stack size]]: the sizes mean nothing here,
            // but they are still read as expressions.
            advance();
            // Every written place is stored, with -1 where it is empty, so CLEAR , , 2048 gives
            // {-1, -1, 2048}.
            int32_t id = new_stmt(sk::clear, pos);
            while (!at_statement_end()) {
                st(id).e.push_back(is_op(",") ? -1 : expression());
                if (!accept_op(",")) break;
            }
            body.push_back(id);
            return true;
        }
        default:
            return false;
        }
    }
    bool is_op_at(size_t n, const char* op) const {
        return ahead(n).kind == tok::op && ahead(n).text == op;
    }

    // LINE [[STEP] (x1, y1)] - [STEP] (x2, y2) [, [colour] [, [B | BF] [, style]]]
    void line_statement(std::vector<int32_t>& body) {
        source_pos pos = cur().pos;
        advance();
        int flag = 0;
        int32_t x1 = -1, y1 = -1, x2, y2;
        if (!is_op("-")) {
            flag |= 1;
            if (coordinate_pair(x1, y1)) flag |= 4;
        }
        expect_op("-");
        if (coordinate_pair(x2, y2)) flag |= 2;
        int32_t colour = -1, style = -1;
        int box = 0;
        if (accept_op(",")) {
            colour = optional_argument();
            if (colour >= 0) flag |= 8;
            if (accept_op(",")) {
                if (cur().kind == tok::name && cur().suffix == 0 &&
                    (cur().text == "B" || cur().text == "BF")) {
                    box = cur().text == "B" ? 1 : 2;
                    advance();
                } else if (!is_op(",") && !at_statement_end()) {
                    fail("Expected: B or BF");
                }
                if (accept_op(",")) {
                    style = expression();
                    flag |= 16;
                }
            }
        }
        form_statement(body, "LINE", pos, {x1, y1, x2, y2, colour, style}, flag, box);
    }

    // GET [STEP] (x1, y1) - [STEP] (x2, y2), array[(index)]
    // PUT [STEP] (x, y), array[(index)] [, PSET | PRESET | AND | OR | XOR]
    void graphics_block(std::vector<int32_t>& body, bool get) {
        source_pos pos = cur().pos;
        advance();
        int32_t x1, y1, x2 = -1, y2 = -1;
        int flag = coordinate_pair(x1, y1) ? 1 : 0;
        if (get) {
            expect_op("-");
            if (coordinate_pair(x2, y2)) flag |= 2;
        }
        expect_op(",");
        if (cur().kind != tok::name) fail("Expected: array");
        int32_t array = name_reference(false);
        if (get) {
            form_statement(body, "GET graphics", pos, {x1, y1, x2, y2, array}, flag, 0);
            return;
        }
        int action = 0;
        if (accept_op(","))
            action =
                choose_kw({{kw::PSET, 1}, {kw::PRESET, 2}, {kw::AND, 3}, {kw::OR, 4}, {kw::XOR, 5}},
                          "PSET, PRESET, AND, OR or XOR");
        form_statement(body, "PUT graphics", pos, {x1, y1, array}, flag, action);
    }

    // Statements written as a name (PLAY, SOUND, OUT, WAIT, PCOPY, ENVIRON) and the runtime's
    // statements called by their own names; false when the name is none of them.
    bool named_statement(std::vector<int32_t>& body, const std::string& name) {
        static const char* const refused[] = {"BLOAD", "BSAVE", "LPRINT", "IOCTL", "PEN",
                                              "STRIG", "COM",   "MOTOR",  nullptr};
        if (name == "RUN") {
            run_statement(body);
            return true;
        }
        if (name == "TRON" || name == "TROFF") {
            int32_t id = new_stmt(sk::trace, cur().pos);
            st(id).flag = name == "TRON" ? 1 : 0;
            advance();
            body.push_back(id);
            return true;
        }
        for (const char* const* r = refused; *r; r++)
            if (name == *r) fail("This statement is not supported yet: " + name);
        int b = find_named_statement(name);
        if (b < 0) return false;
        builtin_call(body, b);
        return true;
    }

    // RUN, RUN line (or label), RUN program: a bare name is a label, anything else that is not a
    // number is the program's name.
    void run_statement(std::vector<int32_t>& body) {
        int32_t id = new_stmt(sk::run, cur().pos);
        advance();
        const token& t = cur();
        const token& next = ahead(1);
        const bool name_alone =
            t.kind == tok::name && t.suffix == 0 &&
            (next.kind == tok::end_of_line || next.kind == tok::end_of_file ||
             (next.kind == tok::op && next.text == ":") ||
             (single_line > 0 && next.kind == tok::keyword && next.key == kw::ELSE));
        if (at_statement_end()) {
        } else if (t.kind == tok::number || name_alone) {
            st(id).target_pos.push_back(t.pos);
            st(id).targets.push_back(label_target());
        } else {
            st(id).e = {expression()};
        }
        body.push_back(id);
    }

    // ---- declarations and procedures ---------------------------------------------------------

    std::vector<param> parameter_list() {
        std::vector<param> params;
        if (!accept_op("(")) return params;
        if (accept_op(")")) return params;
        do {
            param pr;
            if (accept_kw(kw::BYVAL)) pr.by_value = true;
            if (cur().kind != tok::name) fail("Expected: parameter name");
            pr.name = cur().text;
            pr.suffix = cur().suffix;
            pr.pos = cur().pos;
            advance();
            if (accept_op("(")) {
                expect_op(")");
                pr.is_array = true;
            }
            if (accept_kw(kw::AS)) {
                if (accept_kw(kw::ANY)) {
                    pr.type = vt::none;
                } else {
                    int32_t fixed = -1;
                    as_type(pr.type, pr.type_name, fixed);
                    if (fixed >= 0) fail("Expected: STRING without a length for a parameter");
                }
            }
            params.push_back(std::move(pr));
        } while (accept_op(","));
        expect_op(")");
        return params;
    }

    // Produces no statement: the declaration goes to prog.declares, with the name including its
    // suffix character. pos is taken after DECLARE, at the SUB or FUNCTION keyword.
    void declare_statement() {
        advance();
        program::declare d;
        d.pos = cur().pos;
        if (accept_kw(kw::FUNCTION))
            d.is_function = true;
        else
            expect_kw(kw::SUB);
        if (cur().kind != tok::name) fail("Expected: procedure name");
        d.name = cur().text + (cur().suffix ? std::string(1, cur().suffix) : "");
        advance();
        d.params = parameter_list();
        prog.declares.push_back(std::move(d));
    }

    static bool stop_end_type(const parser& ps) { return ps.end_of(kw::TYPE); }

    // Produces no statement; the type goes to prog.types. A field line with an error is reported
    // and skipped, and parsing goes on to END TYPE; only reaching the end of the text abandons the
    // block. A string field needs a literal length from 1 to 32767, since the length must be a
    // number node.
    void type_statement() {
        source_pos pos = cur().pos;
        advance();
        if (in_procedure) fail("TYPE is allowed only at module level");
        if (cur().kind != tok::name || cur().suffix) fail("Expected: type name");
        user_type ut;
        ut.name = cur().text;
        ut.pos = cur().pos;
        advance();
        end_of_statement();
        for (;;) {
            // Lines inside a TYPE block may carry line numbers; nothing can jump to them.
            while (cur().kind == tok::end_of_line || is_op(":") ||
                   (cur().kind == tok::number && cur().line_start))
                advance();
            // A numbered listing numbers the lines of its TYPE blocks too.
            if (cur().kind == tok::number && p > 0 && toks[p - 1].kind == tok::end_of_line)
                advance();
            if (cur().kind == tok::end_of_file) {
                diags.error(pos, "TYPE without END TYPE");
                throw parse_error{};
            }
            if (end_of(kw::TYPE)) {
                advance();
                advance();
                break;
            }
            try {
                user_type::field f;
                if (cur().kind != tok::name || cur().suffix) fail("Expected: field name AS type");
                f.name = cur().text;
                f.pos = cur().pos;
                advance();
                expect_kw(kw::AS);
                int32_t fixed = -1;
                as_type(f.type, f.type_name, fixed);
                if (f.type == vt::str) {
                    if (fixed < 0) fail("Expected: STRING * length in a TYPE");
                    const expr& n = prog.exprs[size_t(fixed)];
                    if (n.kind != ek::number || n.value < 1 || n.value > 32767)
                        fail("Expected: a length from 1 to 32767");
                    f.fixed_len = int32_t(n.value);
                }
                ut.fields.push_back(std::move(f));
                end_of_statement();
            } catch (parse_error&) {
                skip_statement();
            }
        }
        prog.types.push_back(std::move(ut));
    }

    static bool stop_end_sub(const parser& ps) { return ps.end_of(kw::SUB); }
    static bool stop_end_function(const parser& ps) { return ps.end_of(kw::FUNCTION); }
    static bool stop_end_def(const parser& ps) { return ps.end_of(kw::DEF); }

    // The body is parsed with in_procedure set, which refuses nested definitions. Without END SUB
    // or END FUNCTION, the procedure is still stored with the body read so far before the error is
    // raised. Procedures follow the module entry that run places at procs[0], and nothing is added
    // to the calling list.
    void procedure_definition(bool is_function) {
        source_pos pos = cur().pos;
        advance();
        if (in_procedure || single_line > 0)
            fail("SUB and FUNCTION are allowed only at module level");
        procedure pr;
        pr.is_function = is_function;
        pr.pos = pos;
        if (cur().kind != tok::name) fail("Expected: procedure name");
        pr.name = cur().text;
        pr.suffix = cur().suffix;
        if (!is_function && pr.suffix) fail("Expected: SUB name without a type character");
        advance();
        pr.params = parameter_list();
        if (accept_kw(kw::STATIC)) pr.is_static = true;
        end_of_statement();
        in_procedure = true;
        pr.body = block(is_function ? stop_end_function : stop_end_sub);
        in_procedure = false;
        if (!end_of(is_function ? kw::FUNCTION : kw::SUB)) {
            diags.error(pos, is_function ? "FUNCTION without END FUNCTION" : "SUB without END SUB");
            prog.procs.push_back(std::move(pr));
            throw parse_error{};
        }
        advance();
        advance();
        prog.procs.push_back(std::move(pr));
    }

    // A single-line DEF FNA(X) = X * 2 keeps its value expression, while a multi-line one reads
    // its body up to END DEF. Either way, a nothing statement marks the DEF's place in the calling
    // list. The name must begin with FN, and every parameter is made by value.
    void def_fn(std::vector<int32_t>& body) {
        source_pos pos = cur().pos;
        advance();
        if (cur().kind != tok::name || cur().text.compare(0, 2, "FN") != 0)
            fail("Expected: FN name");
        if (in_procedure) fail("DEF FN is allowed only at module level");
        procedure pr;
        pr.is_function = true;
        pr.is_def_fn = true;
        pr.pos = pos;
        pr.name = cur().text;
        pr.suffix = cur().suffix;
        advance();
        pr.params = parameter_list();
        for (auto& pm : pr.params)
            pm.by_value = true; // DEF FN takes copies
        if (accept_op("=")) {
            pr.single_line_value = expression();
            prog.procs.push_back(std::move(pr));
            body.push_back(new_stmt(sk::nothing, pos));
            return;
        }
        end_of_statement();
        in_procedure = true;
        pr.body = block(stop_end_def);
        in_procedure = false;
        expect_end_of(kw::DEF, pos, "DEF without END DEF");
        prog.procs.push_back(std::move(pr));
        body.push_back(new_stmt(sk::nothing, pos));
    }

    // prog.line_numbers is set before any statement is parsed, because line_label needs it from
    // the first line. An empty procedure is put first as the module, so procs[0].body collects the
    // top-level statements. block returns before the end only when NEXT names are left with no
    // enclosing FOR, as in FOR I … NEXT I, J at module level; J is reported and parsing resumes.
    void run() {
        for (const token& t : toks)
            if (t.kind == tok::number && t.line_start) prog.line_numbers = true;
        prog.procs.insert(prog.procs.begin(), procedure{});
        for (;;) {
            std::vector<int32_t> part = block(nullptr);
            auto& module = prog.procs[0].body;
            module.insert(module.end(), part.begin(), part.end());
            if (!pending_next.empty()) {
                diags.error(pending_next.front().second, "NEXT without FOR");
                pending_next.clear();
                continue;
            }
            if (cur().kind == tok::end_of_file) break;
        }
    }
};

} // namespace

// Fills prog and reports problems to diags. Parsing continues after each error, so one call can
// report many.
void parse_program(const std::vector<token>& tokens, program& prog, diagnostics& diags) {
    parser ps(tokens, prog, diags);
    ps.run();
}
