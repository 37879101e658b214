// The layout of a large module's code as several C++ functions: when it happens, where it may cut,
// and how a jump to another part is written. That the parts run as one function did (jumps,
// RETURN, RESUME, event traps across parts) is held by the corpus, built again with every
// statement in a part of its own (tests/scripts/basic_programs_in_parts.sh).
#include "translator/module_layout.h"
#include "translator/translate_text.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

std::string cpp_of(const std::string& text, int32_t part_statements = 0) {
    translate_options options;
    options.part_statements = part_statements;
    translate_result r = translate_text("T.BAS", text, options);
    EXPECT_TRUE(r.ok) << text << r.diagnostics;
    return r.cpp;
}

int parts_in(const std::string& cpp) {
    static const std::regex part(R"(int32_t kv_part_\d+\(int32_t jump\) \{)");
    return int(
        std::distance(std::sregex_iterator(cpp.begin(), cpp.end(), part), std::sregex_iterator()));
}

// The text of the C++ function that defines label.
std::string function_with(const std::string& cpp, const std::string& label) {
    size_t at = cpp.find("    " + label + ": __attribute__((unused));");
    if (at == std::string::npos) return "";
    size_t start = cpp.rfind("\nint32_t kv_part_", at);
    size_t end = cpp.find("\n}\n", at);
    return cpp.substr(start, end - start);
}

std::string numbered(int lines, const std::string& statement) {
    std::string text;
    for (int i = 1; i <= lines; i++)
        text += std::to_string(i * 10) + " " + statement + "\n";
    return text;
}

TEST(ModuleLayout, OnlyALargeModuleIsCutAndItsVariablesMoveToFileScope) {
    std::string small = cpp_of(numbered(50, "S = S + 1"));
    EXPECT_EQ(parts_in(small), 0);
    EXPECT_NE(small.find("    [[maybe_unused]] float g_s__s = 0;"), std::string::npos)
        << "a small module keeps its numbers in its function";

    std::string large = cpp_of(numbered(1000, "S = S + 1"));
    EXPECT_GE(parts_in(large), 5);
    EXPECT_NE(large.find("\nfloat g_s__s = 0;"), std::string::npos);
    EXPECT_NE(large.find("\nvoid kv_module(int32_t entry) {"), std::string::npos);
}

TEST(ModuleLayout, ALargeProgramIsMarkedForAShortCompile) {
    auto large = [](const std::string& text) {
        translate_result r = translate_text("T.BAS", text, translate_options{});
        EXPECT_TRUE(r.ok) << r.diagnostics;
        return r.large;
    };
    EXPECT_FALSE(large(numbered(100, "S = S + 1")));
    EXPECT_TRUE(large(numbered(1000, "S = S + 1")));
    // Many statements in procedures: the module stays one function, the build is a large one's.
    std::string procedures;
    for (int k = 0; k < 30; k++) {
        procedures += "SUB Work" + std::to_string(k) + " (n AS INTEGER)\n";
        for (int i = 0; i < 20; i++)
            procedures += "    n = n + 1\n";
        procedures += "END SUB\n";
    }
    EXPECT_TRUE(large("Work0 1\n" + procedures));
    EXPECT_EQ(parts_in(cpp_of("Work0 1\n" + procedures)), 0);
}

TEST(ModuleLayout, BlocksAndLoopsStayInOnePart) {
    // Every statement may start a part, but not inside a FOR, a WHILE or a block IF.
    std::string text = "5 FOR I = 1 TO 3\n";
    for (int i = 1; i <= 20; i++)
        text += std::to_string(10 + i) + " S = S + I\n";
    text += "900 NEXT I\n910 WHILE S < 100: S = S + 1\n920 T = T + 1: WEND\n"
            "930 IF S > 0 THEN\n940 PRINT 1\n950 PRINT 2\n960 END IF\n970 PRINT S\n";
    std::string cpp = cpp_of(text, 1);
    EXPECT_GE(parts_in(cpp), 3);
    for (const char* loop : {"for_", "while_", "else_"}) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(cpp, m, std::regex(std::string("goto (") + loop + "\\d+);")))
            << loop;
        const std::string label = m[1];
        EXPECT_NE(function_with(cpp, label).find("goto " + label + ";"), std::string::npos)
            << label << " is reached from another part";
    }
}

TEST(ModuleLayout, AJumpToAnotherPartReturnsItsIdAndThatPartListsIt) {
    std::string cpp = cpp_of("10 GOTO 30\n20 PRINT \"goto ln_10;\": REM goto ln_10;\n30 END\n", 1);
    std::smatch m;
    // The first return of the part that holds line 10 is its GOTO's.
    const std::string from = cpp.substr(cpp.find("// line 10:"));
    ASSERT_TRUE(std::regex_search(from, m, std::regex(R"(return (\d+);)"))) << cpp;
    std::string target = function_with(cpp, "ln_30");
    EXPECT_NE(target.find("case " + std::string(m[1]) + ": goto ln_30;"), std::string::npos) << cpp;
    // Text that only reads like a jump is left as it is.
    EXPECT_NE(cpp.find("\"goto ln_10;\""), std::string::npos);
    EXPECT_NE(cpp.find("REM goto ln_10;"), std::string::npos);
}

TEST(ModuleLayout, RefusesTextItCannotCutSafely) {
    module_parts in;
    in.body = "    s_1: __attribute__((unused));\n    x = 1;\n    s_2: __attribute__((unused));\n";
    in.next_id = 3;
    std::string out;
    in.cuts = {5}; // not at a line start
    EXPECT_FALSE(lay_out_module_parts(in, &out));
    in.cuts = {34};
    in.body += "    s_1: __attribute__((unused));\n"; // a label defined twice
    EXPECT_FALSE(lay_out_module_parts(in, &out));
    in.body.resize(in.body.size() - 34);
    in.cases = {dispatch_case{1, true}}; // RESUME NEXT to a place no part has
    EXPECT_FALSE(lay_out_module_parts(in, &out));
    in.cases = {dispatch_case{1, false}, dispatch_case{2, false}};
    EXPECT_TRUE(lay_out_module_parts(in, &out));
    EXPECT_NE(out.find("case 1: goto s_1;"), std::string::npos);

    module_parts many; // more parts than the trampoline's table can number
    for (size_t i = 0; i < 0x10000; i++) {
        if (i > 0) many.cuts.push_back(many.body.size());
        many.body += "    x = 1;\n";
    }
    EXPECT_FALSE(lay_out_module_parts(many, &out));
}

} // namespace
