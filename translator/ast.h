// The syntax tree: tagged records in two pools (expressions and statements) addressed by index,
// so that nothing in the tree owns anything else and a deep program is never freed recursively.
//
// Invariants: an index stored in a node is valid in its pool; -1 means "absent". The parser
// builds nodes with their source positions; the semantic pass checks the tree and folds constant
// expressions in place; the code generator resolves names and types as it walks and writes nothing
// back. Every statement belongs to exactly one body list of one procedure.
#pragma once

#include "translator/diagnostics.h"
#include "translator/lexer.h"

#include <cstdint>
#include <string>
#include <vector>

// Value types. user is a TYPE record (type_index says which); none marks statements and errors.
enum class vt : uint8_t { none, i16, i32, f32, f64, str, user };

enum class ek : uint8_t {
    number,  // value, number_type
    string,  // text
    name,    // a variable, array element, CONST, function call
    member,  // args[0] . text
    builtin, // a built-in function (builtin says which), args
    unary,   // op on args[0]
    binary,  // args[0] op args[1]
};

struct expr {
    ek kind = ek::number;
    source_pos pos;
    std::string text; // name (upper-case), string bytes, operator or member name
    char suffix = 0;  // a name's type character
    double value = 0;
    num_type number_type = num_type::integer;
    bool has_parens = false;    // name(...) written with parentheses (array or call)
    bool parenthesized = false; // the whole expression stood in parentheses (BYVAL argument)
    std::vector<int32_t> args;
    // Set by the parser.
    int32_t builtin = -1;  // index into the built-in table
    int32_t fixed_len = 0; // STRING * n
};

enum class sk : uint8_t {
    label,       // text: a line number or a label; a place to jump to
    print,       // items: see print_item
    let,         // e[0] = e[1]
    if_,         // e[0] condition; blocks[0] THEN, blocks[1] ELSE; elseif chain nests in ELSE
    goto_,       // text target
    gosub,       // text target
    return_,     // text optional target
    on_goto,     // e[0] selector; targets; flag 1 = GOSUB
    for_,        // e[0] var, e[1] start, e[2] end, e[3] step or -1; blocks[0] body
    while_,      // e[0] condition; blocks[0]
    do_,         // e[0] condition or -1; flag: 1 WHILE/2 UNTIL at top, 3/4 at bottom
    select,      // e[0] selector; cases
    exit_,       // text: FOR, DO, SUB, FUNCTION, DEF
    end,         // program end
    stop,        // STOP
    system,      // SYSTEM
    dim,         // decls
    redim,       // decls
    erase,       // e: array names
    input,       // e: variables; prompt in e_prompt; flags
    line_input,  // e[0] variable; prompt
    data,        // text
    read,        // e: variables
    restore,     // text optional target
    call,        // text: procedure name; e: arguments
    swap,        // e[0], e[1]
    const_,      // decls with init
    deftype,     // text: letters bitmap in value; flag: type
    shared,      // decls (inside a procedure)
    static_,     // decls (inside a procedure)
    common,      // decls
    option_base, // flag 0 or 1
    mid_assign,  // e[0] target, e[1] start, e[2] length or -1, e[3] source
    builtin,     // a built-in statement (builtin says which), e: arguments (-1 for omitted)
    randomize,   // e[0] or -1
    meta,        // $DYNAMIC / $STATIC
    on_error,    // text target ("0" disables)
    resume,      // flag 0 plain, 1 NEXT, 2 to text
    error_,      // e[0]
    open,        // e[0] name, e[1] number, e[2] record length or -1, e[3] old-form mode or -1;
                 // flag: mode | access << 4 | lock << 8
    close,       // e: file numbers (none: every file)
    event_on,    // text: TIMER or KEY; e[0] the key number or -1; flag 0 ON, 1 OFF, 2 STOP
    on_event,    // text: TIMER or KEY; e[0] seconds or key number; targets[0] handler
    get_put,     // file GET / PUT: flag 0 GET, 1 PUT; e[0] number, e[1] position or -1,
                 // e[2] variable or -1 (the FIELD buffer)
    field,       // FIELD: e[0] number, then pairs of width and string variable
    lset,        // LSET / RSET: flag 0 LSET, 1 RSET; e[0] target, e[1] source
    lock,    // LOCK / UNLOCK: flag 0 LOCK, 1 UNLOCK; e[0] number, e[1] start, e[2] end (-1 absent)
    seek,    // SEEK statement: e[0] number, e[1] position
    chain,   // CHAIN: e[0] the program (and its arguments)
    nothing, // an empty statement (a lone ':' or a skipped declaration)
    clear,   // CLEAR: e: its size arguments (-1 for omitted)
    run,     // RUN: targets[0] the line to start at, or e[0] the program to run, or neither
    trace,   // TRON (flag 1) / TROFF (flag 0)
};

struct print_item {
    int32_t value = -1; // expression, or -1 for a separator alone
    char separator = 0; // ';', ',' or 0 (nothing after the item)
    int32_t tab = -1;   // TAB(n) or SPC(n): the argument
    bool spc = false;
};

struct declaration {
    std::string name;
    char suffix = 0;
    source_pos pos;
    bool is_array = false;
    std::vector<int32_t> lower, upper; // bounds expressions (lower -1: the OPTION BASE)
    vt type = vt::none;                // AS type, or none for the implicit type
    std::string type_name;             // AS a user type
    int32_t fixed_len = -1;            // STRING * n: expression
    int32_t init = -1;                 // CONST value
    bool shared = false;
};

struct case_clause {
    // Each test: kind 0 value (e1), 1 range (e1 TO e2), 2 IS op e1; an empty list is CASE ELSE.
    struct test {
        int kind = 0;
        std::string op;
        int32_t e1 = -1, e2 = -1;
    };
    std::vector<test> tests;
    bool is_else = false;
    std::vector<int32_t> body;
    source_pos pos;
};

struct stmt {
    sk kind = sk::nothing;
    source_pos pos;
    int32_t line = 0; // the BASIC line the statement reports in errors
    std::string text;
    int flag = 0;
    std::vector<int32_t> e;
    std::vector<std::vector<int32_t>> blocks;
    std::vector<print_item> items;
    int32_t file_number = -1; // PRINT #, INPUT #, WRITE #: the file expression
    int32_t using_format = -1;
    std::vector<std::string> targets;
    std::vector<source_pos> target_pos;
    std::vector<declaration> decls;
    std::vector<case_clause> cases;
    int32_t builtin = -1;
    int32_t prompt = -1; // INPUT's prompt string
};

struct param {
    std::string name;
    char suffix = 0;
    vt type = vt::none;
    std::string type_name;
    bool is_array = false;
    bool by_value = false;
    source_pos pos;
};

struct procedure {
    std::string name; // upper-case; "" for the module
    char suffix = 0;
    bool is_function = false;
    bool is_def_fn = false;
    bool is_static = false;
    vt return_type = vt::none;
    std::vector<param> params;
    std::vector<int32_t> body;
    source_pos pos;
    int32_t single_line_value = -1; // DEF FN name(x) = expression
};

struct user_type {
    std::string name;
    source_pos pos;
    struct field {
        std::string name;
        vt type = vt::none;
        std::string type_name;
        int32_t type_index = -1;
        int32_t fixed_len = 0;
        source_pos pos;
    };
    std::vector<field> fields;
};

struct program {
    std::vector<expr> exprs;
    std::vector<stmt> stmts;
    std::vector<procedure> procs; // procs[0] is the module-level code
    std::vector<user_type> types;
    struct declare {
        std::string name;
        bool is_function = false;
        std::vector<param> params;
        source_pos pos;
    };
    std::vector<declare> declares;
    std::string data; // every DATA item of the program, in order, comma-separated
    struct data_mark {
        std::string label; // a label or line number at which RESTORE starts
        int32_t offset;
    };
    std::vector<data_mark> data_marks;
    // Some line carries a line number: a statement then reports the nearest line number at or
    // before it (0 above the first), as ERL; without any, ERL is 0.
    bool line_numbers = false;
    // Every line is numbered and there are no procedures: an old listing, which runs by the
    // interpreters' rules where they differ (CLEAR erases arrays, RUN restarts RND).
    bool numbered_listing = false;
};
