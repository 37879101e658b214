// The statement frame the generator writes: which ids reach a function's dispatch, when a
// statement releases temporaries, and what the helpers that read generated C++ make of it. How
// the frames behave at run time (RESUME, RETURN, events, errors) is held by the BASIC corpus.
#include "translator/code_shape.h"
#include "translator/translate_text.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

std::string cpp_of(const std::string& text) {
    translate_result r = translate_text("T.BAS", text, translate_options{});
    EXPECT_TRUE(r.ok) << text << r.diagnostics;
    return r.cpp;
}

// The dispatch switch of the module function.
std::string module_dispatch(const std::string& cpp) {
    size_t module = cpp.find("void kv_module(");
    size_t start = cpp.find("switch (jump) {", module);
    size_t end = cpp.find("default: break;", start);
    return start == std::string::npos ? "" : cpp.substr(start, end - start);
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

TEST(StatementFrame, DispatchListsOnlyWhatCanComeBack) {
    // No handler, no GOSUB: nothing comes back through the dispatch but leaving.
    std::string plain = cpp_of("10 X = 1\n20 IF X < 5 THEN X = X + 1: GOTO 20\n30 PRINT X\n");
    EXPECT_EQ(count_of(module_dispatch(plain), "case "), 0) << module_dispatch(plain);

    // A GOSUB's RETURN point and a label an event trap names are listed; the GOSUB's target,
    // reached by a direct jump, is not.
    std::string gosub = cpp_of("ON TIMER(1) GOSUB 100\n10 GOSUB 200\n20 END\n100 RETURN\n"
                               "200 RETURN\n");
    std::string d = module_dispatch(gosub);
    EXPECT_EQ(count_of(d, "resume_next_bit"), 0) << d;
    EXPECT_EQ(count_of(d, "case "), 2) << d;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(gosub, m, std::regex("gosub_push\\((\\d+)\\)")));
    EXPECT_NE(d.find("case " + m[1].str() + ": goto s_" + m[1].str() + ";"), std::string::npos);
    ASSERT_TRUE(std::regex_search(gosub, m, std::regex("on_timer_gosub\\([^,]+, (\\d+)\\)")));
    EXPECT_NE(d.find("case " + m[1].str() + ": goto s_" + m[1].str() + ";"), std::string::npos);

    // With an error handler every module statement can be resumed, and after it resumed next,
    // the IF's condition included.
    std::string trapped =
        cpp_of("ON ERROR GOTO 100\n10 X = 1\n20 IF 1 / X THEN PRINT\n30 END\n100 RESUME NEXT\n");
    d = module_dispatch(trapped);
    int frames = count_of(trapped, "    n_");
    EXPECT_EQ(count_of(d, "resume_next_bit"), frames) << d;
    EXPECT_GE(count_of(d, "case "), 2 * frames) << d;
}

TEST(StatementFrame, TemporariesReleasedOnlyWhereMade) {
    std::string numeric = cpp_of("DEFINT A-Z\nX = 1\nY = X * 2 + 1\nIF Y > X THEN X = Y\n");
    EXPECT_EQ(count_of(numeric, "release_temporaries()"), 0);
    EXPECT_EQ(count_of(numeric, "temp_release("), 0);
    std::string strings = cpp_of("A$ = \"x\" + \"y\"\nIF A$ + \"z\" = \"xyz\" THEN PRINT A$\n");
    EXPECT_EQ(count_of(strings, "release_temporaries()"), 2) << strings;
    EXPECT_EQ(count_of(strings, "kv_true(temp_release(program_temp_mark"), 1) << strings;
}

TEST(StatementFrame, GotoRightAfterACheckSharesIt) {
    // THEN 10 follows the IF's check: one check, not two, before the jump back.
    std::string then_goto = cpp_of("10 X = 1: PRINT X\n20 IF X < 5 + LEN(STR$(X)) THEN 10\n");
    size_t jump = then_goto.find("goto ln_10;");
    size_t top = then_goto.find("// line 20:");
    ASSERT_LT(top, jump);
    EXPECT_EQ(count_of(then_goto.substr(top, jump - top), "statement_check("), 1) << then_goto;
    // A jump forward needs none: every way back has one.
    std::string forward = cpp_of("10 X = 1\n20 IF X < 5 THEN 30\n30 END\n");
    jump = forward.find("goto ln_30;");
    top = forward.find("// line 20:");
    ASSERT_LT(top, jump);
    EXPECT_EQ(count_of(forward.substr(top, jump - top), "statement_check("), 0) << forward;
    // A line that only jumps to itself is entered through its label: it keeps its own check.
    std::string loop = cpp_of("5 X = 1\n10 GOTO 10\n");
    jump = loop.find("goto ln_10;");
    size_t check = loop.rfind("statement_check(", jump);
    EXPECT_GT(check, loop.find("ln_10:")) << loop;
}

// The module function's text from its label to the jump back of the loop that follows it.
std::string loop_text(const std::string& cpp, const std::string& top, const std::string& back) {
    std::smatch m;
    if (!std::regex_search(cpp, m, std::regex("\\b" + top + "\\w*: __attribute__"))) return "";
    size_t start = size_t(m.position(0));
    size_t end = cpp.find(back, start);
    return start == std::string::npos || end == std::string::npos ? ""
                                                                  : cpp.substr(start, end - start);
}

TEST(StatementFrame, ArithmeticJumpsToItsCheckAndEveryLoopChecksOncePerPass) {
    // A statement of arithmetic and array elements tests nothing on its way without errors: a
    // failing operation sets its flag and it jumps to its check, placed aside.
    std::string sum = cpp_of("DEFINT A-Z\nDIM F(10)\nX = F(1) + 2\n");
    sum = sum.substr(sum.find("// line 3:"));
    EXPECT_NE(sum.find("kv_add(kv_f, (*arr_int(kv_f, ga_f__i"), std::string::npos) << sum;
    EXPECT_NE(sum.find("if (!kv_f) g_x__i = kv_value;"), std::string::npos) << sum;
    EXPECT_NE(sum.find("if (kv_f) [[unlikely]] goto e_"), std::string::npos) << sum;
    EXPECT_EQ(count_of(sum, "check_due()"), 0) << sum;
    // Every way back of a loop made of such statements reads the event flag once a pass, so
    // events, a stop and closing the window still reach a busy loop.
    struct {
        const char* program;
        const char* top;
        const char* back;
    } loops[] = {
        {"DEFINT A-Z\nFOR I = 1 TO 10: X = X + I: NEXT\n", "for_", "goto for_"},
        {"DEFINT A-Z\nDO: X = X + 1: LOOP\n", "do_", "goto do_"},
        {"DEFINT A-Z\nDO: X = X + 1: LOOP UNTIL X > 5\n", "do_", "goto do_"},
        {"DEFINT A-Z\nDO WHILE X < 5: X = X + 1: LOOP\n", "do_", "goto do_"},
        {"DEFINT A-Z\nWHILE X < 5: X = X + 1: WEND\n", "while_", "goto while_"},
        {"DEFINT A-Z\n10 X = X + 1\n20 GOTO 10\n", "ln_10", "goto ln_10"},
        {"DEFINT A-Z\n10 X = X + 1: IF X < 5 THEN 10\n", "ln_10", "goto ln_10"},
        {"DEFINT A-Z\n10 GOTO 10\n", "ln_10", "goto ln_10"},
    };
    for (const auto& l : loops) {
        std::string text = loop_text(cpp_of(l.program), l.top, l.back);
        EXPECT_EQ(count_of(text, "check_due()"), 1) << l.program << "\n" << text;
    }
}

TEST(StatementFrame, ShapeOfGeneratedText) {
    struct {
        const char* text;
        bool temporaries;
        bool raises;
    } cases[] = {
        {"g_x__i = int16_t(1);", false, false},
        {"if (!(kv_bool(g_k__i <= int16_t(8190)) != 0)) goto e;", false, false},
        {"g_x__i = kv_add(g_x__i, int16_t(1));", false, true},
        {"*arr_int(ga_f__i, g_k__i) = int16_t(0);", false, true},
        {"kv_rec_at<rec_point>(ga_p, 1)->x = 0;", true, true},
        {"str_assign(g_a__z, str_concat(g_a__z, g_b__z));", true, true},
        {"print_item(g_x__i);", true, true},
        {"x = (a + b) * (c);", false, false},
        {"x = a >(b);", true, true}, // an unbalanced template list is an unknown call
    };
    for (const auto& c : cases) {
        EXPECT_EQ(may_make_temporaries(c.text), c.temporaries) << c.text;
        EXPECT_EQ(may_raise_error(c.text), c.raises) << c.text;
    }
    // Which statements carry the failure flag, and what passing it looks like.
    EXPECT_TRUE(reports_its_failures("g_x__i = kv_add(g_x__i, int16_t(1));"));
    EXPECT_TRUE(reports_its_failures("g_x__i = int16_t(1);"));
    EXPECT_FALSE(reports_its_failures("g_x__i = kv_idiv(g_x__i, g_y__i);"));
    EXPECT_FALSE(reports_its_failures("print_item(g_x__i);"));
    EXPECT_FALSE(reports_its_failures("if (gosub_push(3)) goto s_4;"));
    EXPECT_EQ(
        with_failure_flag("{ int16_t kv_value = kv_add(kv_neg(g_a__i), *arr_int(ga_f__i, 1)); "
                          "if (!check_due() || pending_error.load(std::memory_order_relaxed) "
                          "== 0) g_x__i = kv_value; }"),
        "{ int16_t kv_value = kv_add(kv_f, kv_neg(kv_f, g_a__i), *arr_int(kv_f, ga_f__i, 1)); "
        "if (!kv_f) g_x__i = kv_value; }");
}

} // namespace
