// Statements on names in the file system: KILL, NAME, CHDIR, MKDIR, RMDIR, FILES and the two
// existence tests.
//
// Names go through the same mapping as OPEN ("\" to "/", the drive prefix, case-insensitive
// lookup). A file this runtime has open is never deleted (KILL: error 55) or renamed (NAME:
// error 75), and NAME never replaces an existing target (error 75, both files as they were).
// Program thread only; nothing happens (the tests give 0) while an error is pending.
#pragma once

#include <cstdint>

struct rt_str;

void kill_statement(const rt_str* pattern);
void name_statement(const rt_str* old_name, const rt_str* new_name);
void chdir_statement(const rt_str* path);
void mkdir_statement(const rt_str* path);
void rmdir_statement(const rt_str* path);
void files_statement(const rt_str* pattern, int32_t given);
int32_t file_exists(const rt_str* name);
int32_t dir_exists(const rt_str* name);

// The FILES entry for a short name: 12 characters of name field (the extension moved to columns
// 9-12 when the point lies in the first 8) and 6 of kind, into out (19 bytes with the zero).
void files_entry_text(const char* short_name, bool is_dir, char* out);
