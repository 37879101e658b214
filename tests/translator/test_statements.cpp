// The graphics, sound, keyboard, machine and system statements: the errors of their own forms,
// the statements the runtime has no operation for, and the runtime calls their forms come to
// (which bits of the call say STEP, which arguments were written, B / BF and PUT's action).
#include "translator/translate_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

translate_result translate(const std::string& text) {
    return translate_text("T.BAS", text, translate_options{});
}

struct source_and_text {
    const char* source;
    const char* text; // a diagnostic (refused) or a fragment of the C++ (accepted)
};

const source_and_text refused[] = {
    // The forms' own syntax.
    {"PSET 10, 10\n", "T.BAS:1:6: error: Expected: ("},
    {"PSET (10)\n", "Expected: ,"},
    {"LINE (0, 0)-(1, 1), 2, X\n", "T.BAS:1:24: error: Expected: B or BF"},
    {"LINE (0, 0)\n", "Expected: -"},
    {"CIRCLE (1, 1)\n", "Expected: ,"},
    {"VIEW STEP(1, 1)-(2, 2)\n", "Expected: ( without STEP"},
    {"VIEW PRINT 3\n", "Expected: TO"},
    {"WINDOW (0, 0)\n", "Expected: -"},
    {"DIM A%(10)\nPUT (1, 1), A%, NOR\n", "Expected: PSET, PRESET, AND, OR or XOR"},
    {"GET (1, 1)-(2, 2), 5\n", "Expected: array"},
    {"GET (1, 1)-(2, 2), 5\n", "Expected: array"},
    {"DIM A$(10)\nGET (1, 1)-(2, 2), A$\n", "Type mismatch"},
    {"PAINT (1, 1), \"tile\"\n", "PAINT with a tile pattern is not supported yet"},
    {"PSET (1, 1), \"red\"\n", "Type mismatch"},
    {"KEY 1\n", "Expected: ,"},
    {"NAME \"a\", \"b\"\n", "Expected: AS"},
    {"PLAY 1\n", "Type mismatch"},
    {"SOUND 100\n", "Argument-count mismatch"},
    {"OUT 1, 2, 3\n", "Argument-count mismatch"},
    {"PLAY SOON\n", "Type mismatch"},
    {"CALL ABSOLUTE()\n", "Expected: CALL ABSOLUTE([arguments,] offset)"},
    {"ON PLAY(2) GOSUB Nowhere\n", "Label not defined: NOWHERE"},
    {"PRINT PEEK(\"a\")\n", "Type mismatch"},
    {"PRINT INPUT$(1, 2, 3)\n", "Argument-count mismatch: INPUT$"},
    {"X = CREATE_IMAGE(1, 2)\n", "Argument-count mismatch: CREATE_IMAGE"},
    // What the runtime has no operation for is refused by name, never taken for a variable, an
    // array or a SUB.
    {"X = VARPTR(1 + 2)\n", "T.BAS:1:5: error: Expected: VARPTR(variable)"},
    {"FUNCTION F (A)\nEND FUNCTION\nX = VARPTR(F(1))\n", "Expected: variable, found function F"},
    {"X = SADD(Y)\n", "Type mismatch"},
    {"PRINT FRE(0)\n", "This function is not supported yet: FRE"},
    {"PRINT FRE(\"\")\n", "This function is not supported yet: FRE"},
    {"PRINT STICK(0)\n", "This function is not supported yet: STICK"},
    {"BLOAD \"x.bin\", 0\n", "This statement is not supported yet: BLOAD"},
    {"10 PRINT\n20 LIST\n", "LIST is a command of the interpreter"},
    {"COM(1) ON\n", "This statement is not supported yet: COM"},
    {"DATE$ = \"01-01-1990\"\n", "This statement is not supported yet: DATE$ ="},
    // CLEAR resets the module's state: not from inside a procedure. RUN names a line of the module
    // or a program.
    {"SUB S\nCLEAR\nEND SUB\n", "T.BAS:2:1: error: CLEAR is allowed only at module level"},
    {"RUN NOWHERE\n", "T.BAS:1:5: error: Label not defined: NOWHERE"},
    {"SUB S\nRUN 10\nEND SUB\n", "Label not defined: 10"},
    {"RUN N%\n", "T.BAS:1:5: error: Type mismatch"},
    // CALL INTERRUPT takes records of register words, nothing else.
    {"CALL INTERRUPT(&H33, R, R)\n", "T.BAS:1:22: error: Type mismatch"},
    {"CALL INTERRUPTX(&H33, R)\n", "Argument-count mismatch: CALL INTERRUPTX"},
    {"ON COM(1) GOSUB 10\n10 RETURN\n", "ON COM is not supported"},
    {"ON STRIG(0) GOSUB 10\n10 RETURN\n", "ON STRIG is not supported"},
    // Only the listed runtime operations are reachable by name.
    {"system_statement\n", "Subprogram not defined: SYSTEM_STATEMENT"},
};

TEST(TranslatorStatements, RefusedWithTheirMessage) {
    for (const auto& c : refused) {
        translate_result r = translate(c.source);
        EXPECT_FALSE(r.ok) << c.source;
        EXPECT_NE(r.diagnostics.find(c.text), std::string::npos) << "program:\n"
                                                                 << c.source << "diagnostics:\n"
                                                                 << r.diagnostics;
    }
}

const source_and_text accepted[] = {
    {"SCREEN 13: PSET (1, 2), 3\n", "pset_statement(float(int16_t(1)), float(int16_t(2)), "
                                    "uint32_t(int32_t(int16_t(3))), 2u)"},
    {"PSET STEP(1, 2)\n", "pset_statement(float(int16_t(1)), float(int16_t(2)), 0, 1u)"},
    {"PRESET (1, 2)\n", "preset_statement("},
    // LINE: bits 1 first point, 2 STEP second, 4 STEP first, 8 colour, 16 style; B 1, BF 2.
    {"LINE -(5, 6)\n", "line_statement(0, 0, float(int16_t(5)), float(int16_t(6)), 0, 0, 0, 0u)"},
    {"LINE STEP(1, 1)-STEP(2, 2), , BF\n", ", 0, 2, 0, 7u)"},
    {"LINE (1, 1)-(2, 2), 4, B, &HF0F0\n", ", 1, int32_t(int16_t(-3856)), 25u)"},
    // A colour is a 32-bit pattern: &HFFFF0000 and 4294967295 are colours, not overflows.
    {"LINE (1, 1)-(2, 2), &HFFFF0000\n", "uint32_t(int32_t(-65536))"},
    {"PSET (1, 1), 4294967295#\n", "kv_colour(double(4294967295.0))"},
    // CIRCLE: bits 1 STEP, 2 colour, 4 start, 8 end, 16 aspect.
    {"CIRCLE (1, 2), 3, , , , .5\n", "0, 0, 0, double(float(0.5f)), 16u)"},
    {"CIRCLE STEP(1, 2), 3, 4, 0, 1\n", ", 0, 15u)"},
    {"PAINT (1, 2), 3, 4\n",
     "paint_statement(float(int16_t(1)), float(int16_t(2)), "
     "uint32_t(int32_t(int16_t(3))), uint32_t(int32_t(int16_t(4))), 0, 6u)"},
    {"DRAW \"R10\"\n", "draw_statement(kv_lit(\"R10\", 3))"},
    {"VIEW SCREEN (1, 2)-(3, 4), , 5\n", ", 0, uint32_t(int32_t(int16_t(5))), 11u)"},
    {"VIEW\n", "view_statement(0, 0, 0, 0, 0, 0, 0u)"},
    {"VIEW PRINT 2 TO 5\n", "view_print_statement(int32_t(int16_t(2)), int32_t(int16_t(5)), 1u)"},
    {"WINDOW SCREEN (0, 0)-(1, 1)\n", ", 3u)"},
    {"PRINT POINT(1, 2); POINT(0)\n", "point_function(float((int32_t(int16_t(0)))), 0, 0)"},
    {"PRINT PMAP(1, 2)\n", "pmap_function((float(int16_t(1))), (int32_t(int16_t(2))))"},
    // Graphics GET and PUT take the array's bytes from the element on; PUT's action is 1 PSET,
    // 2 PRESET, 3 AND, 4 OR, 5 XOR, 0 when none is written.
    {"DIM A%(100)\nGET (0, 0)-STEP(9, 9), A%\n", "kv_block(ga_a__i), 2u)"},
    {"DIM A%(100)\nPUT (0, 0), A%(50), PRESET\n", "kv_block(ga_a__i, "},
    {"DIM A%(100)\nPUT (0, 0), A%(50), PRESET\n", "int32_t(int16_t(50))"},
    {"DIM A%(100)\nPUT (0, 0), A%(50), PRESET\n", "), 2, 0u)"},
    {"DIM A&(100)\nPUT STEP(0, 0), A&, AND\n", "kv_block(ga_a__l), 3, 1u)"},
    {"DIM A%(100)\nPUT (0, 0), A%\n", "kv_block(ga_a__i), 0, 0u)"},
    {"PALETTE 1, 63\n", "kv_palette(int32_t(int16_t(1)), int32_t(int16_t(63)), 1u != 0)"},
    {"PALETTE\n", "kv_palette(0, 0, 0u != 0)"},
    {"DIM P&(15)\nPALETTE USING P&\n", "kv_palette_using(kv_block(ga_p__l))"},
    {"PCOPY 0, 1\n", "copy_page(int32_t(int16_t(0)), int32_t(int16_t(1)))"},
    // Sound and its event.
    {"BEEP\n", "beep_statement();"},
    {"SOUND 440, 18.2\n", "sound_statement(double(int16_t(440)), double(float(18.2"},
    {"PLAY \"CDE\"\n", "play_statement(kv_lit(\"CDE\", 3))"},
    {"PRINT PLAY(0)\n", "play_function("},
    {"ON PLAY(3) GOSUB 10\nPLAY ON\nEND\n10 RETURN\n", "on_play_gosub(int32_t(int16_t(3)), "},
    {"PLAY STOP\n", "play_stop();"},
    {"PLAY OFF\n", "play_off();"},
    // Keyboard.
    {"KEY 15, CHR$(0) + CHR$(30)\n", "key_define_statement(int32_t(int16_t(15)), "},
    {"KEY LIST\n", "key_list_statement();"},
    {"A$ = INPUT$(1)\n", "kv_input_chars((int32_t(int16_t(1))), 0, false)"},
    {"A$ = INPUT$(4, #2)\n", "kv_input_chars((int32_t(int16_t(4))), (int32_t(int16_t(2))), true)"},
    // Machine.
    {"DEF SEG = &HB800\n", "def_seg_statement(int32_t(int16_t(-18432)), 1u != 0)"},
    {"DEF SEG\n", "def_seg_statement(0, 0u != 0)"},
    {"POKE 1, 2: PRINT PEEK(1)\n", "poke_statement(int32_t(int16_t(1)), int32_t(int16_t(2)))"},
    {"OUT &H3C8, 1: PRINT INP(&H3C9)\n", "port_in("},
    {"WAIT &H3DA, 8\n", "port_wait(int32_t(int16_t(986)), int32_t(int16_t(8)), 0, 3u >= 4)"},
    {"WAIT &H3DA, 8, 8\n", "7u >= 4)"},
    {"CALL ABSOLUTE(1, 2%, 100)\n", "const int16_t kv_words[] = {int16_t(1), int16_t(2), 0}; "
                                    "call_absolute(2, int32_t(int16_t(100)), kv_words);"},
    // System.
    {"PRINT COMMAND$\n", "command_line"},
    {"PRINT ENVIRON$(\"PATH\"); ENVIRON$(1)\n", "environ_by_number("},
    {"ENVIRON \"A=1\"\n", "environ_statement(kv_lit(\"A=1\", 3))"},
    {"SHELL\n", "shell_statement(empty_string, 0u != 0)"},
    {"X = SHELL(\"true\")\n", "shell_function((kv_lit(\"true\", 4)))"},
    {"NAME \"a\" AS \"b\"\n", "name_statement(kv_lit(\"a\", 1), kv_lit(\"b\", 1))"},
    {"RESET\n", "close_statement(0, 0);"},
    {"PRINT TIMER(.01)\n", "timer_seconds("},
    // A variable whose address is taken lives in the low area from the start.
    {"X% = 1: P = VARPTR(X%)\n", "g_x__i_at = low_int_variable();"},
    {"X% = 1: P = VARPTR(X%)\n", "varptr_number(&(*g_x__i_at))"},
    {"A$ = \"C\": PLAY \"X\" + VARPTR$(A$)\n", "g_a__z = low_string_variable();"},
    {"A$ = \"C\": PLAY \"X\" + VARPTR$(A$)\n", "varptr_text_string(g_a__z)"},
    {"N! = 9: DRAW \"R=\" + VARPTR$(N!)\n", "varptr_text_number(4, &(*g_n__s_at))"},
    {"A$ = \"x\": PRINT SADD(A$); VARSEG(A$)\n", "sadd_function(g_a__z)"},
    // Operations without a classic keyword, by their runtime names.
    {"H& = create_image(64, 48, 32)\n", "create_image((int32_t(int16_t(64))), "},
    {"C& = RGB_FUNCTION(1, 2, 3)\n", "rgb_function("},
    {"WHILE mouse_input: WEND\n", "mouse_input()"},
    {"set_window_title \"x\"\n", "set_window_title(kv_lit(\"x\", 1))"},
    {"copy_palette 1, 2\n", "copy_palette(int32_t(int16_t(1)), int32_t(int16_t(2)), 3u)"},
    {"PRINT FULL_SCREEN_QUERY\n", "full_screen_query()"},
    // Any other runtime name is the program's own: here an array, never a call into the runtime.
    {"X = pending_error(1)\n", "arr_sng(kv_f, ga_pending_uerror__s"},
    // Line numbers inside a TYPE block, as in the old listings.
    {"10 TYPE R\n20 AX AS INTEGER\n30 END TYPE\n40 PRINT 1\n", "kv_print(int16_t(1))"},
    // "_" in a name no longer meets "." in the mangled C++ name.
    {"A_D = 1: A.D = 2\n", "float g_a_ud__s"},
    // COMMON: one table in statement order; the values taken where the last COMMON stands, given
    // before CHAIN; the module's numbers stay globals the table can point at.
    {"COMMON A%, B$\nCOMMON SHARED C() AS LONG\nFOR I = 1 TO 2: NEXT\nCHAIN \"X\"\n",
     "const common_item kv_common[] = {\n    {common_integer, 0, 0, &g_a__i, nullptr, nullptr},\n"
     "    {common_string, 0, 0, &g_b__z, nullptr, nullptr},\n"
     "    {common_array, common_long, 0, &ga_c__l, nullptr, nullptr},\n};"},
    {"COMMON A%\nCOMMON B%\n", "// line 2: COMMON B%\n    s_1: __attribute__((unused));\n    "
                               "chain_common_take(kv_common, kv_common_count);"},
    {"COMMON A%\nCHAIN \"X\"\n", "chain_common_give(kv_common, kv_common_count);"},
    {"TYPE R\nX AS INTEGER\nS AS STRING * 3\nEND TYPE\nDIM V AS R\nCOMMON V, F AS STRING * 7\n",
     "{common_record, 0, 5, &g_v__u, [](const void* r, uint8_t* out)"},
    {"COMMON SHARED F AS STRING * 7\n", "{common_fixed, 0, 7, &g_f__z, nullptr, nullptr}"},
    // Graphics GET into an array never DIMmed: the implicit 0 to 10, checked by the runtime.
    {"GET (1, 1)-(2, 2), NOARRAY\n",
     "{ const int32_t kv_lo[] = {0}; const int32_t kv_hi[] = {10}; array_dim(ga_noarray__s, 1"},
    // RUN: the module's frames return and kv_program starts it again, at a line when one is
    // named; RUN "program" runs another one as CHAIN does, its files closed first.
    {"RUN\n", "run_statement(0);"},
    {"RUN\n", "(at = program_restart_take(false)) >= 0;) {\n        kv_reset(true);"},
    {"10 PRINT\n20 RUN 10\n", "if (kv_start_at != 0) {"},
    {"RUN \"OTHER\"\n", "close_statement(0, 0);"},
    // kv_reset reaches every lasting variable: the module's, and a procedure's STATIC ones at
    // namespace scope; a compiled program's static array is emptied in place.
    {"DIM A(5)\nA$ = \"x\"\nRUN\n",
     "    array_erase(ga_a__s);\n    str_assign(g_a__z, empty_string);"},
    {"SUB S\nSTATIC K\nK = 1\nEND SUB\nRUN\n", "    s1_k__s = 0;\n"},
    {"X = 1\nCLEAR\n", "if (clear_statement()) kv_reset(false);"},
    // An old listing's RUN and CLEAR erase arrays, and RUN starts RND's sequence again.
    {"10 DIM A(5)\n20 CLEAR\n30 RUN\n", "    array_release(ga_a__s);"},
    {"10 RUN\n", "program_restart_take(true)"},
    // TRON: each numbered line shows its number when entered from its start.
    {"10 TRON\n20 PRINT\n", "tron_statement();"},
    {"10 TRON\n20 PRINT\n", "trace_line(20);"},
    // CLEAR before anything has a value: nothing to reset.
    {"10 KEY OFF: CLS: CLEAR , , 2000\n20 X = 1\n", "(void)("},
    // An array of COMMON used without DIM gets the implicit 0 to 10 (CHAIN's values replace it).
    {"COMMON A()\nA(1) = 2\n", "array_dim(ga_a__s, 1, kv_lo, kv_hi);"},
};

TEST(TranslatorStatements, AcceptedWithTheirRuntimeCalls) {
    for (const auto& c : accepted) {
        translate_result r = translate(c.source);
        EXPECT_TRUE(r.ok) << c.source << r.diagnostics;
        EXPECT_NE(r.cpp.find(c.text), std::string::npos) << "program:\n"
                                                         << c.source << "missing: " << c.text;
    }
}

} // namespace
