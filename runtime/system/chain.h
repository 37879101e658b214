// CHAIN: ending this program and starting another of this runtime in its place, with the
// working folder and the screen handed over; and the taking over of that hand-over when a
// program starts.
//
// The next program is started with an argument vector, never through a shell: its path, the
// user's arguments, and last chain_tag followed by the hand-over file's 12-character name, so
// that its COMMAND$ ends with them. The hand-over file is this user's alone, created where no
// file of its name exists, and deleted by its exact name by the program that reads it.
#pragma once

#include <cstddef>
#include <cstdint>

struct rt_str;

constexpr char chain_tag[] = "(unique-tag:=/@*$+-)";
constexpr size_t chain_tag_length = sizeof chain_tag - 1;
// "chain", three digits from 100 to 999, ".tmp".
constexpr size_t chain_file_name_length = 12;
// The translator that builds a program from its BASIC source, looked for in this program's
// folder and run with "-c" and the source path.
constexpr char chain_translator_name[] = "kvarn";

// CHAIN name: name is the target with an optional folder, an optional extension .bas or .exe
// (any case) and arguments after a blank. Starts the target and stops this program, or raises
// error 53 when no attempt starts it (the hand-over file is then deleted).
void chain_statement(const rt_str* name);

// The start of every program: when COMMAND$ ends with chain_tag and a hand-over file name, the
// file is read, checked and applied (working folder and screen), deleted, and COMMAND$ loses
// the tag, the name and the blank before them. A damaged or untrusted file restores nothing.
void restore_chain_state();

// ---- Parts, for the tests ---------------------------------------------------------------------

// The name split. folder: up to and including the last '/' or '\' of the program part (empty
// when none); program: the program's name without folder and extension; source: that name with
// ".bas" (or the extension as given); arguments: the text after the program part's blank.
struct chain_name_parts {
    char folder[4096];
    char program[256];
    char source[260];
    char arguments[4096];
};
// False when the name has no program part or a part does not fit.
bool chain_split_name(const uint8_t* name, size_t length, chain_name_parts* parts);

// Splits argument text at blanks; double quotes group blanks into one argument and are dropped.
// Writes at most max_arguments pointers into words (strings inside storage); returns the count,
// or -1 when they do not fit.
int32_t chain_split_arguments(const char* text, char* storage, size_t storage_size,
                              const char** words, int32_t max_arguments);

// True when name (12 bytes) is "chain", three digits from 100 to 999 and ".tmp".
bool chain_file_name_valid(const char* name, size_t length);

// Reads, checks and applies the hand-over file of that name in the working folder, then deletes
// it. True when the state was applied.
bool chain_restore_from_file(const char* name);
