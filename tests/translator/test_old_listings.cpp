// Old line-numbered listings as they were typed: keywords glued to names and numbers are taken
// apart where the statement needs them, and names that merely contain a keyword stay names.
#include "translator/glued_words.h"
#include "translator/lexer.h"
#include "translator/translate_text.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace {

std::vector<token> lexed(const std::string& text) {
    diagnostics d;
    return lex_text("T.BAS", text, {}, d);
}

// The tokens as text, one word per token, so a failing case shows what was made.
std::string shape(const std::vector<token>& toks) {
    std::string out;
    for (const token& t : toks) {
        switch (t.kind) {
        case tok::keyword:
            out += std::string("kw:") + keyword_text(t.key);
            break;
        case tok::name:
            out += "name:" + t.text + (t.suffix ? std::string(1, t.suffix) : "");
            break;
        case tok::number:
            out += "num:" + t.text;
            break;
        case tok::string:
            out += "str:" + t.text;
            break;
        case tok::end_of_line:
            out += "EOL";
            break;
        case tok::end_of_file:
            out += "EOF";
            break;
        default:
            out += t.text;
        }
        out += ' ';
    }
    return out;
}

std::string split_shape(const std::string& text) {
    std::vector<token> toks = lexed(text);
    EXPECT_TRUE(is_line_numbered_listing(toks)) << text;
    split_glued_words(toks);
    return shape(toks);
}

// Each glued line reads exactly as the same line typed with blanks.
TEST(OldListings, GluedKeywordsReadAsSpaced) {
    struct {
        const char* glued;
        const char* spaced;
    } cases[] = {
        {"10 FORI=1TO10:NEXTI\n", "10 FOR I=1 TO 10:NEXT I\n"},
        {"10 FORI=1TO10STEP2\n", "10 FOR I=1 TO 10 STEP 2\n"},
        {"10 FORI=ATOB\n", "10 FOR I=A TO B\n"},
        {"10 FORJ=NTO1STEP-1\n", "10 FOR J=N TO 1 STEP -1\n"},
        {"10 IFX>5THEN100\n", "10 IF X>5 THEN 100\n"},
        {"10 IFA=BTHEN60\n", "10 IF A=B THEN 60\n"},
        {"10 IFXTHEN10ELSE20\n", "10 IF X THEN 10 ELSE 20\n"},
        {"10 IFX=0THENPRINT\"Z\"ELSEPRINT\"NZ\"\n",
         "10 IF X=0 THEN PRINT \"Z\" ELSE PRINT \"NZ\"\n"},
        {"10 IFA$=\"N\"ORA$=\"Y\"THEN90\n", "10 IF A$=\"N\" OR A$=\"Y\" THEN 90\n"},
        {"10 IFA=1ANDB=2GOTO90\n", "10 IF A=1 AND B=2 GOTO 90\n"},
        {"10 IFX THENX=1:GOTO20\n", "10 IF X THEN X=1:GOTO 20\n"},
        {"10 GOTO100:GOSUB200\n", "10 GOTO 100:GOSUB 200\n"},
        {"10 PRINTA$;B:PRINTI\n", "10 PRINT A$;B:PRINT I\n"},
        {"10 PRINTTAB(5)\"X\"\n", "10 PRINT TAB(5)\"X\"\n"},
        {"10 PRINTUSING\"##\";X\n", "10 PRINT USING\"##\";X\n"},
        {"10 ONXGOTO10,20,30\n", "10 ON X GOTO 10,20,30\n"},
        {"10 ONERRORGOTO100\n", "10 ON ERROR GOTO 100\n"},
        {"10 DEFFNA(X)=X*2\n", "10 DEF FNA(X)=X*2\n"},
        {"10 DIMA(10),B$(5)\n", "10 DIM A(10),B$(5)\n"},
        {"10 INPUTN$:READA,B\n", "10 INPUT N$:READ A,B\n"},
        {"10 LINEINPUTA$\n", "10 LINE INPUT A$\n"},
        {"10 LOCATE5,10:COLOR14\n", "10 LOCATE 5,10:COLOR 14\n"},
        {"10 X=X MOD 3:Y=(X)MODZ\n", "10 X=X MOD 3:Y=(X)MOD Z\n"},
        {"10 SOUND440,5\n", "10 SOUND 440,5\n"},
        {"10 RESTORE100:RETURN\n", "10 RESTORE 100:RETURN\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(split_shape(c.glued), shape(lexed(c.spaced))) << c.glued;
}

// Names that contain a keyword but read as they stand are left alone.
TEST(OldListings, NamesThatReadAsTheyStandStay) {
    const char* unchanged[] = {
        "10 TOTAL=5:PRINT TOTAL\n",        "10 FORMAT=3:ORANGE=1:IFFY=2\n",
        "10 ATOB=7:PRINT ATOB\n",          "10 FORCE=TOTAL\n",
        "10 PRINTER$=\"X\":PRINTS(3)=1\n", "10 FOR I=TOP TO BOTTOM STEP STEPS\n",
        "10 IF ATHENS THEN 20\n",          "10 PRINT 5;ORANGE\n",
        "10 ONE=1:ENDING=2:LETTER=3\n",
    };
    for (const char* text : unchanged)
        EXPECT_EQ(split_shape(text), shape(lexed(text))) << text;
}

// Only listings numbered on every line, without procedures, are read the old way.
TEST(OldListings, OnlyLineNumberedListings) {
    EXPECT_FALSE(is_line_numbered_listing(lexed("PRINTI\n")));
    EXPECT_FALSE(is_line_numbered_listing(lexed("10 PRINT\nPRINTI\n")));
    EXPECT_FALSE(is_line_numbered_listing(lexed("10 PRINTI\n20 SUB S\n30 END SUB\n")));
    EXPECT_TRUE(is_line_numbered_listing(lexed("10 PRINTI\n\n' note\n20 END\n")));
    // A program with procedures keeps its calls without CALL.
    translate_result r =
        translate_text("T.BAS", "SUB PRINTIT\nEND SUB\nPRINTIT\n", translate_options{});
    EXPECT_TRUE(r.ok) << r.diagnostics;
    r = translate_text("T.BAS",
                       "10 FORI=1TO3:PRINTI;:NEXTI\n20 IFI>3THEN40\n30 PRINT\"NO\"\n40 END\n",
                       translate_options{});
    EXPECT_TRUE(r.ok) << r.diagnostics;
}

// Glued text on a very long line, or glued without end, neither hangs nor grows without bound.
TEST(OldListings, LongGluedLinesEndQuickly) {
    std::string line = "10 IF" + std::string(200000, 'A') + "THEN" + "\n";
    std::vector<token> toks = lexed(line);
    split_glued_words(toks);
    std::string many = "10 ";
    for (int i = 0; i < 2000; i++)
        many += "IFXTHEN";
    many += "20\n20 END\n";
    toks = lexed(many);
    split_glued_words(toks);
    EXPECT_LT(toks.size(), 10000u);
}

// Lines typed out of order run in the order of their numbers; a line typed again with the same
// number replaces the earlier one, wherever it stands.
TEST(OldListings, LinesRunInNumberOrder) {
    std::vector<token> toks = lexed("30 PRINT 3\n10 PRINT 1\n20 PRINT 2\n");
    sort_numbered_lines(toks);
    EXPECT_EQ(shape(toks), shape(lexed("10 PRINT 1\n20 PRINT 2\n30 PRINT 3\n")));
    // Diagnostics still point at the line as it stands in the file.
    translate_result r =
        translate_text("T.BAS", "30 PRINT 3\n10 PRINT \"a\" + 1\n", translate_options{});
    EXPECT_NE(r.diagnostics.find("T.BAS:2:"), std::string::npos) << r.diagnostics;
    toks = lexed("20 PRINT 2\n10 PRINT 1\n20 PRINT 3\n10 PRINT 4\n30 END\n");
    sort_numbered_lines(toks);
    EXPECT_EQ(shape(toks), shape(lexed("10 PRINT 4\n20 PRINT 3\n30 END\n")));
    toks = lexed("10 PRINT 1\n10 PRINT 2\n20 END\n");
    sort_numbered_lines(toks);
    EXPECT_EQ(shape(toks), shape(lexed("10 PRINT 2\n20 END\n")));
}

// ERL: the nearest line number at or before the statement, 0 where there is none.
TEST(OldListings, ErlNamesTheNearestLineNumber) {
    translate_result r = translate_text(
        "T.BAS", "ON ERROR GOTO 9\nX = 1 / 0\n20 PRINT\nY = 1 / 0\n9 PRINT ERL: RESUME NEXT\n",
        translate_options{});
    ASSERT_TRUE(r.ok) << r.diagnostics;
    // The lines the statements report: never the physical lines 2 and 4.
    std::set<int> reported;
    const std::regex check("statement_check\\(\\d+, (\\d+)\\)");
    for (auto it = std::sregex_iterator(r.cpp.begin(), r.cpp.end(), check);
         it != std::sregex_iterator(); ++it)
        reported.insert(std::stoi((*it)[1]));
    EXPECT_EQ(reported, (std::set<int>{0, 9, 20}));
    EXPECT_NE(r.cpp.find("erl_function()"), std::string::npos);
    r = translate_text("T.BAS", "ON ERROR GOTO h\nX = 1 / 0\nh: PRINT ERL: RESUME NEXT\n",
                       translate_options{});
    ASSERT_TRUE(r.ok) << r.diagnostics;
    EXPECT_EQ(r.cpp.find("erl_function()"), std::string::npos);
}

// An array ERASEd may be DIMmed again, as the interpreters allowed; without ERASE a second DIM
// is still refused.
TEST(OldListings, DimAgainAfterErase) {
    translate_result r =
        translate_text("T.BAS", "10 DIM A(5)\n20 ERASE A\n30 DIM A(9)\n", translate_options{});
    EXPECT_TRUE(r.ok) << r.diagnostics;
    r = translate_text("T.BAS", "10 DIM A(5)\n30 DIM A(9)\n", translate_options{});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.diagnostics.find("Duplicate definition: array A"), std::string::npos);
}

// REM and DATA typed against what follows on a numbered line, as the interpreters read them;
// a name that is assigned to stays a name.
TEST(OldListings, RemAndDataGluedToWhatFollows) {
    translate_result r = translate_text("T.BAS",
                                        "10 REMARK: IT'S \"ODD\n20 DATA1,2\n30 PRINT 1: DATAX,Y\n"
                                        "40 REMAIN = 3: REMO$ = \"X\": DATAB(1) = 2\n",
                                        translate_options{});
    ASSERT_TRUE(r.ok) << r.diagnostics;
    EXPECT_NE(r.cpp.find("\"1,2,X,Y,\""), std::string::npos) << r.cpp;
    EXPECT_NE(r.cpp.find("g_remain__s = "), std::string::npos);
    EXPECT_NE(r.cpp.find("str_assign(g_remo__z"), std::string::npos);
    EXPECT_NE(r.cpp.find("ga_datab__s"), std::string::npos);
}

// An old listing's CLEAR erases every array, so a DIM met again after it is no error of the
// translation (the runtime's DIM reports storage still in use, as the interpreters did).
TEST(OldListings, DimAgainAfterClear) {
    translate_result r =
        translate_text("T.BAS", "10 DIM A(5)\n20 CLEAR\n30 DIM A(9)\n", translate_options{});
    EXPECT_TRUE(r.ok) << r.diagnostics;
    r = translate_text("T.BAS", "DIM A(5)\nCLEAR\nDIM A(9)\n", translate_options{});
    EXPECT_NE(r.diagnostics.find("Duplicate definition"), std::string::npos) << r.diagnostics;
}

} // namespace
