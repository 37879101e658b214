// The translator's front end through its entry point: programs that must be refused with a given
// message at a given place, programs that must be accepted with given fragments in the C++, and
// input that must neither crash nor hang.
#include "translator/lexer.h"
#include "translator/translate_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

translate_result translate(const std::string& text) {
    return translate_text("T.BAS", text, translate_options{});
}

struct refused_case {
    const char* source;
    const char* message; // must appear in the diagnostics
};

// Each program is refused, and its diagnostics name the place and the classic message.
const refused_case refused[] = {
    {"FOR I = 1 TO 3\nPRINT I\n", "T.BAS:1:1: error: FOR without NEXT"},
    {"PRINT 1\nNEXT I\n", "T.BAS:2:1: error: NEXT without FOR"},
    {"FOR I = 1 TO 2\nNEXT J\n", "T.BAS:2:6: error: NEXT without FOR"},
    {"WHILE 1\nPRINT\n", "T.BAS:1:1: error: WHILE without WEND"},
    {"WEND\n", "WEND without WHILE"},
    {"DO\nPRINT\n", "DO without LOOP"},
    {"LOOP\n", "LOOP without DO"},
    {"IF 1 THEN\nPRINT\n", "T.BAS:1:1: error: Block IF without END IF"},
    {"END IF\n", "END IF without block IF"},
    {"ELSE\n", "ELSE without IF"},
    {"SELECT CASE 1\nCASE 1\n", "SELECT without END SELECT"},
    {"GOTO 100\n", "T.BAS:1:1: error: Label not defined: 100"},
    {"10 PRINT\nPRINT\n10 PRINT\n", "Duplicate label: 10"},
    {"A: PRINT\nA: PRINT\n", "Duplicate label: A"},
    {"A$ = 1\n", "T.BAS:1:1: error: Type mismatch"},
    {"A = \"x\"\n", "Type mismatch"},
    {"PRINT \"a\" + 1\n", "T.BAS:1:11: error: Type mismatch"},
    {"PRINT -\"a\"\n", "Type mismatch"},
    {"IF \"a\" THEN PRINT\n", "Type mismatch"},
    {"DIM A AS INTEGER\nDIM A AS INTEGER\n", "Duplicate definition: A"},
    {"DIM A(5)\nDIM A(5)\n", "Duplicate definition: array A"},
    {"CONST X = 1\nX = 2\n", "Duplicate definition: X is a CONST"},
    {"CALL Nothing\n", "Subprogram not defined: NOTHING"},
    {"SUB S (A)\nEND SUB\nCALL S(1, 2)\n", "Argument-count mismatch"},
    {"SUB S (A%)\nEND SUB\nB! = 1\nCALL S(B!)\n", "Parameter type mismatch"},
    {"SUB S\nEND SUB\nSUB S\nEND SUB\n", "Duplicate definition: S"},
    {"SUB S\nPRINT\n", "SUB without END SUB"},
    {"EXIT FOR\n", "EXIT FOR not within FOR"},
    {"PRINT LEFT$(\"a\")\n", "Argument-count mismatch: LEFT$"},
    {"PRINT 1 +\n", "T.BAS:1:10: error: Expected: expression"},
    {"PRINT (1\n", "Expected: )"},
    {"X = 1 2\n", "Expected: end of statement"},
    {"A$ = \"x\": RESTORE Nowhere\n", "Label not defined: NOWHERE"},
    {"PRINT \x01\n", "Syntax error: unexpected byte 1"},
    {"X% = 40000%\n", "Overflow"},
    {"X = FNQ(1)\n", "Function not defined: FNQ"},
    // Constants are known before the program runs: an overflow in one is found here.
    {"CONST N% = 32767 + 1\n", "T.BAS:1:18: error: Overflow"},
    {"CONST Z = 1 / 0\n", "T.BAS:1:13: error: Division by zero"},
    {"CONST N% = 40000\n", "T.BAS:1:12: error: Overflow"},
    {"CONST N = 1\nSUB S (N)\nEND SUB\n", "T.BAS:2:8: error: Duplicate definition: N is a CONST"},
    {"SUB S (A)\nEND SUB\nX = S(1)\n", "T.BAS:3:5: error: Duplicate definition: S is a SUB"},
    {"EXIT DO\nSUB S\nEXIT FUNCTION\nEND SUB\n",
     "T.BAS:3:1: error: EXIT FUNCTION not within FUNCTION"},
    {"FOR I = 1 TO 2\nDO\nEXIT FOR\nLOOP\nNEXT\nWHILE 1\nEXIT DO\nWEND\n",
     "T.BAS:7:1: error: EXIT DO not within DO"},
    {"SUB S\nON ERROR GOTO H\nEND SUB\nSUB T\nH:\nEND SUB\n",
     "T.BAS:2:1: error: Label not defined: H"},
    {"SUB S\nRESUME NEXT\nEND SUB\n", "RESUME is allowed only at module level"},
    {"DIM A(3)\nPRINT UBOUND(A(1))\n", "T.BAS:2:14: error: Expected: UBOUND(array [, dimension])"},
    // User types: unknown types and elements, variable-length strings, records mixed with values.
    {"DIM P AS Nowhere\n", "T.BAS:1:5: error: Type not defined: NOWHERE"},
    {"TYPE T\nA AS Later\nEND TYPE\nTYPE Later\nB AS INTEGER\nEND TYPE\n",
     "T.BAS:2:1: error: Type not defined: LATER"},
    {"TYPE T\nS AS STRING\nEND TYPE\n", "T.BAS:2:12: error: Expected: STRING * length in a TYPE"},
    {"TYPE T\nA AS INTEGER\nEND TYPE\nDIM P AS T\nP.B = 1\n",
     "T.BAS:5:1: error: Element not defined: B"},
    {"TYPE T\nA AS INTEGER\nEND TYPE\nDIM P(3) AS T\nPRINT P(1).Z\n", "Element not defined: Z"},
    {"TYPE T\nA AS INTEGER\nEND TYPE\nDIM P AS T\nP = 1\n", "T.BAS:5:1: error: Type mismatch"},
    {"TYPE T\nA AS INTEGER\nEND TYPE\nTYPE U\nA AS INTEGER\nEND TYPE\nDIM P AS T, Q AS U\nP = Q\n",
     "T.BAS:8:1: error: Type mismatch"},
    {"TYPE T\nA AS INTEGER\nEND TYPE\nDIM P AS T\nPRINT P\n", "T.BAS:5:7: error: Type mismatch"},
    {"TYPE T\nA AS INTEGER\nEND TYPE\nDIM P AS T\nX = P + 1\n", "Type mismatch"},
    {"TYPE T\nA AS INTEGER\nEND TYPE\nDIM P AS T\nINPUT P\n", "Type mismatch"},
    {"TYPE T\nA AS INTEGER\nEND TYPE\nSUB S (R AS T)\nEND SUB\nS 1\n", "Parameter type mismatch"},
    {"TYPE T\nA AS INTEGER\nEND TYPE\nDIM P AS T\nX = P.A.B\n", "Type mismatch"},
    {"TYPE T\nA AS INTEGER\nA AS LONG\nEND TYPE\n", "T.BAS:3:1: error: Duplicate definition: A"},
    {"FIELD #1, 4 AS X\n", "T.BAS:1:16: error: Type mismatch"},
    {"LSET X = \"a\"\n", "T.BAS:1:1: error: Type mismatch"},
    {"COMMON /BLOCK/ X\n", "T.BAS:1:8: error: Named COMMON blocks are not supported"},
    {"COMMON A, B, A\n", "T.BAS:1:14: error: Duplicate definition: A"},
    {"COMMON A(10)\n",
     "T.BAS:1:8: error: Expected: ) (an array in COMMON is written without bounds)"},
    {"SUB S\nCOMMON A\nEND SUB\n", "T.BAS:2:1: error: COMMON is allowed only at module level"},
    {"DIM A AS STRING * 4\nCOMMON A AS STRING * 5\n", "T.BAS:2:8: error: Duplicate definition: A"},
    {"COMMON A AS NOTYPE\n", "T.BAS:1:8: error: Type not defined: NOTYPE"},
    {"TYPE R\nAX AS INTEGER\nBX AS LONG\nEND TYPE\nDIM A AS R\nCALL INTERRUPT(&H21, A, A)\n",
     "T.BAS:6:22: error: Type mismatch: the registers are a TYPE of INTEGER elements"},
};

TEST(TranslatorRefuses, ClassicMessagesAtTheirPlace) {
    for (const auto& c : refused) {
        translate_result r = translate(c.source);
        EXPECT_FALSE(r.ok) << c.source;
        EXPECT_GT(r.error_count, 0) << c.source;
        EXPECT_NE(r.diagnostics.find(c.message), std::string::npos) << "program:\n"
                                                                    << c.source << "diagnostics:\n"
                                                                    << r.diagnostics;
    }
}

TEST(TranslatorRefuses, EveryErrorOfAFileAtOnce) {
    translate_result r = translate("A$ = 1\nGOTO 50\nPRINT (\nB = \"x\"\n");
    EXPECT_EQ(r.error_count, 4) << r.diagnostics;
    EXPECT_NE(r.diagnostics.find("T.BAS:1:"), std::string::npos);
    EXPECT_NE(r.diagnostics.find("T.BAS:2:"), std::string::npos);
    EXPECT_NE(r.diagnostics.find("T.BAS:3:"), std::string::npos);
    EXPECT_NE(r.diagnostics.find("T.BAS:4:"), std::string::npos);
}

TEST(TranslatorRefuses, QuotesTheLineWithACaret) {
    translate_result r = translate("PRINT 1\nX = 1 +\n");
    EXPECT_NE(r.diagnostics.find(" X = 1 +\n        ^\n"), std::string::npos) << r.diagnostics;
}

struct accepted_case {
    const char* source;
    const char* fragment; // must appear in the generated C++
};

// Accepted programs and what their translation must contain: the types the checker chose and the
// runtime calls the generator made.
const accepted_case accepted[] = {
    // Implicit SINGLE, suffixes and DEFtype ranges give four different variables.
    {"A = 1: A% = 2: A$ = \"x\": A# = 3\n", "float g_a__s"},
    {"A = 1: A% = 2: A$ = \"x\": A# = 3\n", "int16_t g_a__i"},
    {"A = 1: A% = 2: A$ = \"x\": A# = 3\n", "rt_str* g_a__z"},
    {"A = 1: A% = 2: A$ = \"x\": A# = 3\n", "double g_a__d"},
    {"DEFINT I-K\nJ = 1\n", "int16_t g_j__i"},
    {"DEFSTR S\nS = \"x\"\n", "rt_str* g_s__z"},
    {"DIM N AS LONG\nN = 1\n", "int32_t g_n__l"},
    // C++ keywords and runtime names are mangled out of the way.
    {"new = 1: class$ = \"\": delete% = 2: main = 3: mark = 4\n", "rt_str* g_class__z"},
    {"new = 1: class$ = \"\": delete% = 2: main = 3: mark = 4\n", "float g_new__s"},
    {"new = 1: class$ = \"\": delete% = 2: main = 3: mark = 4\n", "float g_mark__s"},
    // Classic promotion: INTEGER + SINGLE is SINGLE, / is SINGLE, \ of integers is integer.
    {"X% = 1: Y = X% + 1.5\n", "kv_add(kv_f, float(g_x__i), float(1.5f))"},
    {"Y% = 7: X% = Y% \\ 2\n", "kv_idiv(g_y__i, int16_t(2))"},
    {"Y# = 1: X# = Y# / 3\n", "kv_div(kv_f, g_y__d, double(int16_t(3)))"},
    {"X& = 70000\n", "int32_t(70000)"},
    {"X% = &HFFFF\n", "int16_t(-1)"},
    {"X = 1D2\n", "double(100.0)"},
    // Assignments to integers round (half to even) and check the range.
    {"X% = 2.5\n", "kv_cint(double(float(2.5f)))"},
    // Strings go through the runtime.
    {"B$ = \"b\": A$ = \"a\" + B$\n", "str_assign(g_a__z, str_concat("},
    {"IF A$ < \"b\" THEN PRINT\n", "str_less(g_a__z"},
    {"PRINT \"say \"\"hi\\\"\n", "kv_lit(\"hi\\\\\", 3)"},
    // Every statement that can fail or wait runs in the frame with its BASIC line number.
    {"10 PRINT 1\n20 X = Y + 2\n", ", 20)) != 0) { if (jump == "},
    {"PRINT 1\nPRINT 2\n", ", 2)) != 0) { if (jump == "},
    // Arrays live in the runtime's checked rt_array: an inline access for one or two subscripts;
    // undeclared arrays have 0 (or the OPTION BASE) to 10; the classic rule picks the storage.
    {"DIM A(1 TO 5)\nA(3) = 1\n", "(*arr_sng(kv_f, ga_a__s, int32_t(int16_t(3))))"},
    {"DIM A%(3, 4)\nA%(1, 2) = 1\n",
     "(*arr_int(kv_f, ga_a__i, int32_t(int16_t(1)), int32_t(int16_t(2))))"},
    {"B(2) = 1\n",
     "const int32_t kv_lo[] = {0}; const int32_t kv_hi[] = {10}; array_dim(ga_b__s, 1"},
    {"OPTION BASE 1\nB(2) = 1\n", "const int32_t kv_lo[] = {1}; const int32_t kv_hi[] = {10};"},
    {"DIM A(5)\n", "array_describe(ga_a__s, elem_single, 0, false);"},
    {"N = 5: DIM A(N)\n", "array_describe(ga_a__s, elem_single, 0, true);"},
    {"REM $DYNAMIC\nDIM A(5)\n", "array_describe(ga_a__s, elem_single, 0, true);"},
    {"REDIM A$(5)\n", "array_describe(ga_a__z, elem_string, 0, true);"},
    {"DIM A(5) AS STRING * 4\n", "array_describe(ga_a__z, elem_fixed_string, 4, false);"},
    {"SUB S\nDIM A(5)\nEND SUB\n", "array_release(la_a__s);"},
    {"SUB S STATIC\nDIM A(5)\nEND SUB\n", "if (sa1_a__s.count == 0) { const int32_t"},
    {"SUB S (A() AS INTEGER)\nEND SUB\nDIM B%(4)\nS B%()\n", "su_s(ga_b__i)"},
    {"SUB S (X%)\nEND SUB\nDIM B%(4)\nS B%(2)\n", "su_s(kv_pin(ga_b__i).ptr(&(*arr_int(ga_b__i, "},
    {"DIM A(5)\nPRINT UBOUND(A), LBOUND(A, 1)\n", "array_ubound(ga_a__s, 1)"},
    // Records: a struct in memory, packed little-endian bytes in files, passed by reference.
    {"TYPE T\nA AS INTEGER\nS AS STRING * 3\nEND TYPE\nDIM P AS T\nP.S = \"x\"\n",
     "str_assign(str_fixed(g_p__u.m_s, 3, true), "},
    {"TYPE T\nA AS INTEGER\nD AS DOUBLE\nEND TYPE\n",
     "store_le(out + 2, kv_double_bits(r.m_d), 8);"},
    {"TYPE T\nA AS INTEGER\nEND TYPE\nDIM P(4) AS T\nP(1).A = 2\n",
     "(*arr_rec<ty_t>(ga_p__u, int32_t(int16_t(1)))).m_a"},
    {"TYPE T\nA AS INTEGER\nEND TYPE\nSUB S (R AS T)\nR.A = 1\nEND SUB\nDIM P AS T\nS P\n",
     "su_s(&g_p__u)"},
    {"TYPE T\nA AS INTEGER\nEND TYPE\nDIM P AS T\nPUT #1, 2, P\n",
     "kv_put_record(int32_t(int16_t(1)), int64_t(int32_t(int16_t(2))), 1, g_p__u, 2);"},
    {"TYPE T\nA AS LONG\nEND TYPE\nDIM P AS T\nPRINT LEN(P)\n", "int32_t(4)"},
    {"10 TYPE T\n20 A AS INTEGER\n30 END TYPE\n40 DIM P AS T\n50 P.A = 1\n",
     "g_p__u.m_a = int16_t(1);"},
    // Record files and CHAIN.
    {"OPEN \"F\" FOR RANDOM AS 1 LEN = 4\nFIELD #1, 4 AS A$\n", "field_add(g_a__z, int64_t("},
    {"LOCK #1, 2 TO 5\n", "lock_statement(int32_t(int16_t(1)), int64_t(int32_t(int16_t(2))), "
                          "int64_t(int32_t(int16_t(5))), 3);"},
    {"CHAIN \"NEXT.BAS\"\n", "chain_statement(kv_lit(\"NEXT.BAS\", 8));"},
    // Control flow.
    {"10 GOSUB 30\n20 END\n30 RETURN\n", "if (gosub_push("},
    {"10 GOSUB 30\n20 END\n30 RETURN\n", "gosub_return()"},
    // Error trapping: the handler is a statement id; RESUME hands back where to go.
    {"ON ERROR GOTO 100\nERROR 5\nEND\n100 RESUME NEXT\n", "on_error_goto("},
    {"ON ERROR GOTO 100\nERROR 5\nEND\n100 RESUME NEXT\n", "resume_next()"},
    {"ON ERROR GOTO 100\nERROR 5\nEND\n100 PRINT ERR; ERL: RESUME 100\n", "err_function()"},
    {"ON 2 GOTO 10, 20\n10 PRINT\n20 PRINT\n", "case 2: goto ln_20;"},
    {"FOR I = 10 TO 1 STEP -2: NEXT\n", "if (g_i__s < float(int16_t(1))) goto next_"},
    {"FOR I = 10 TO 1 STEP -2: NEXT\n", "g_i__s = kv_add(kv_f, g_i__s, float(int16_t(-2)));"},
    {"N = 3: FOR I = 1 TO N: NEXT\n", "kv_step"},
    {"DO WHILE X < 3: X = X + 1: LOOP\n", "goto loop_"},
    {"SELECT CASE 5\nCASE 1 TO 3, IS > 4\nPRINT\nEND SELECT\n", "kv_select"},
    // Procedures: reference parameters are pointers, BYVAL a value, functions return values.
    {"SUB S (A%)\nA% = 1\nEND SUB\nX% = 0: S X%\n", "su_s(&g_x__i)"},
    {"SUB S (BYVAL A%)\nEND SUB\nS 1\n", "void su_s(int16_t p_a__i)"},
    {"SUB S (A%)\nEND SUB\nX% = 0: CALL S((X%))\n", "kv_addr(int16_t(g_x__i))"},
    {"FUNCTION F$ (A$)\nF$ = A$ + \"!\"\nEND FUNCTION\nPRINT F$(\"x\")\n",
     "return str_make_temporary(kv_result);"},
    {"DEF FNSQ (X) = X * X\nPRINT FNSQ(3)\n", "fn_fnsq(float(int16_t(3)))"},
    {"SUB S\nSHARED T\nT = 1\nEND SUB\n", "g_t__s = float(int16_t(1));"},
    // A string argument that names no variable is held for the call; a fixed-length one goes as
    // a copy written back afterwards; arguments with side effects are taken in order.
    {"SUB S (A$)\nEND SUB\nY$ = \"y\": S \"x\" + Y$\n", "su_s(kv_str_arg(str_concat("},
    {"SUB S (A$)\nEND SUB\nX$ = \"\": S (X$)\n", "su_s(kv_str_arg(g_x__z))"},
    {"SUB S (A$)\nEND SUB\nDIM F AS STRING * 4\nS F\n", "kv_fixed_ref(g_f__z_bytes, 4).arg()"},
    {"FUNCTION G%\nEND FUNCTION\nSUB S (A%, B%)\nEND SUB\nX% = 1: S X%, G%\n",
     "kv_call_in_order(su_s, std::tuple{"},
    {"FUNCTION G%\nEND FUNCTION\nX% = 1: PRINT LEFT$(STR$(X%), G%)\n",
     "kv_call_in_order([](auto kv_a1, auto kv_a2)"},
    {"REDIM A(3): REDIM PRESERVE A(5)\n", "array_redim_preserve(ga_a__s"},
    {"PRESERVE = 2: REDIM PRESERVE(PRESERVE)\n", "array_redim(ga_preserve__s"},
    // REDIM in a SUB names the module's shared array, not a local one.
    {"DIM SHARED A(5)\nSUB S\nREDIM A(9)\nEND SUB\n", "array_redim(ga_a__s, 1,"},
    {"CONST T$ = \"ab\"\nPRINT T$; T\n", "kv_print(kv_lit(\"ab\", 2));"},
    // The old dialect: ? for PRINT, THEN with a line number, DATA with quoted commas.
    {"10 ? \"HI\"\n", "kv_lit(\"HI\", 2)"},
    {"10 IF X THEN 10\n", "goto ln_10;"},
    {"10 DATA 1, \"a,b\" , 3\n20 READ A, B$, C\n", "\"1,\\\"a,b\\\",3,\""},
    {"REM a comment\r\nPRINT 1 ' another\r\n\x1a garbage after Ctrl+Z", "kv_print(int16_t(1))"},
    {"PRINT 1 + _\n  2\n", "kv_print(int16_t(3))"},
    // Constant arithmetic is folded into a literal of the classic type, rounded as the program
    // would round it; what would fail when run is left to fail there.
    {"PRINT 2 * 3 + 1\n", "kv_print(int16_t(7))"},
    {"PRINT -32768\n", "kv_print(int32_t(-32768))"},
    {"PRINT 0.1 + 0.2\n", "kv_print(float(0.300000012f))"},
    {"PRINT 1 / 3#\n", "kv_print(double(0.33333333333333331))"},
    {"PRINT 7 MOD -3; -7 \\ 2; NOT 0; 5 AND 3; 2 < 1\n", "kv_print(int16_t(1));"},
    {"PRINT 100000 * 3\n", "kv_print(int32_t(300000))"},
    {"PRINT \"ab\" + \"cd\"\n", "kv_print(kv_lit(\"abcd\", 4))"},
    {"X% = 32767 + 1\n", "kv_add(kv_f, int16_t(32767), int16_t(1))"},
    {"X% = -(-32767 - 1)\n", "kv_neg(kv_f, int16_t(-32768))"},
    {"X = 1 / 0\n", "kv_div(kv_f, float(int16_t(1)), float(int16_t(0)))"},
    {"CONST L = 2 * 4\nDIM S AS STRING * L\n", "g_s__z_bytes"},
    // A CONST read as a value is its value, converted to the CONST's type; a name the procedure
    // declares itself is its own.
    {"CONST N = 10\nDIM A(N * 2)\n", "kv_hi[] = {int32_t(int16_t(20))}"},
    {"CONST N% = 2.5\nPRINT N% + 1\n", "kv_print(int16_t(3))"},
    {"SUB P\nPRINT N * 2\nEND SUB\nCONST N = 4\n", "kv_print(int16_t(8))"},
    {"CONST N = 4\nSUB P\nCONST N = 1.5\nPRINT N * 2\nEND SUB\n", "kv_print(float(3.0f))"},
    {"CONST N = 4\nSUB P\nDIM N AS INTEGER\nPRINT N * 2\nEND SUB\n", "kv_mul(l_n__i, int16_t(2))"},
    {"INPUT \"Age\"; A%\n", "kv_lit(\"Age\\?"},
    {"LINE INPUT \"Name: \"; N$\n", "0x40000000u | 0x200u"},
};

TEST(TranslatorAccepts, ProgramsWithTheirKeyFragments) {
    for (const auto& c : accepted) {
        translate_result r = translate(c.source);
        EXPECT_TRUE(r.ok) << c.source << r.diagnostics;
        EXPECT_NE(r.cpp.find(c.fragment), std::string::npos)
            << "program:\n"
            << c.source << "missing: " << c.fragment;
    }
}

TEST(TranslatorLexer, KeywordsAreFoundWhateverTheirCase) {
    for (int k = 1; keyword_text(kw(k))[0] != 0 && k < 200; k++) {
        std::string word = keyword_text(kw(k));
        if (word == "REM" || word == "DATA") continue;
        for (std::string text : {word, std::string(1, char(word[0] + 32)) + word.substr(1)}) {
            diagnostics d;
            auto toks = lex_text("T.BAS", text + "\n", {}, d);
            ASSERT_GE(toks.size(), 2u);
            EXPECT_EQ(toks[0].kind, tok::keyword) << text;
            EXPECT_EQ(int(toks[0].key), k) << text;
        }
        if (word == "XOR") break;
    }
}

TEST(TranslatorLexer, NumbersTakeTheirClassicTypes) {
    struct {
        const char* text;
        num_type type;
        double value;
    } cases[] = {
        {"32767", num_type::integer, 32767}, {"32768", num_type::long_, 32768},
        {"1.5", num_type::single, 1.5},      {"1.23456789", num_type::double_, 1.23456789},
        {"1E3", num_type::single, 1000},     {"1D3", num_type::double_, 1000},
        {"5#", num_type::double_, 5},        {"5!", num_type::single, 5},
        {"&H10", num_type::integer, 16},     {"&O17", num_type::integer, 15},
        {"&HFFFF", num_type::integer, -1},   {"&H10000", num_type::long_, 65536},
        {".5", num_type::single, 0.5},       {"3000000000", num_type::double_, 3e9},
    };
    for (const auto& c : cases) {
        diagnostics d;
        auto toks = lex_text("T.BAS", std::string("X=") + c.text + "\n", {}, d);
        ASSERT_GE(toks.size(), 4u);
        EXPECT_EQ(toks[2].kind, tok::number) << c.text;
        EXPECT_EQ(toks[2].number_type, c.type) << c.text;
        EXPECT_DOUBLE_EQ(toks[2].value, c.value) << c.text;
        EXPECT_EQ(d.error_count, 0) << c.text;
    }
}

// Hostile input: a diagnostic or a program, never a crash, a hang or unbounded recursion.
TEST(TranslatorSurvives, HostileInput) {
    std::string junk;
    for (int i = 0; i < 4096; i++)
        junk += char((i * 7919) & 0xFF);
    translate_result r = translate(junk);
    EXPECT_FALSE(r.ok);

    std::string long_line = "PRINT \"" + std::string(10 * 1024 * 1024, 'x') + "\"\n";
    r = translate(long_line);
    EXPECT_TRUE(r.ok) << r.diagnostics.substr(0, 300);

    std::string deep_expr =
        "X = " + std::string(100000, '(') + "1" + std::string(100000, ')') + "\n";
    r = translate(deep_expr);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.diagnostics.find("Nesting too deep"), std::string::npos);

    std::string deep_blocks;
    for (int i = 0; i < 5000; i++)
        deep_blocks += "IF X THEN\n";
    r = translate(deep_blocks);
    EXPECT_FALSE(r.ok);

    std::string minus = "X = " + std::string(100000, '-') + "1\n";
    r = translate(minus);
    EXPECT_FALSE(r.ok);

    std::string unbalanced = "NEXT\nWEND\nLOOP\nEND IF\nEND SUB\nCASE 1\n";
    r = translate(unbalanced);
    EXPECT_EQ(r.error_count, 6) << r.diagnostics;

    std::string long_name(100000, 'A');
    r = translate(long_name + " = 1\nPRINT " + long_name + "\n");
    EXPECT_TRUE(r.ok);
}

} // namespace
