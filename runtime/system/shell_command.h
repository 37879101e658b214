// How a SHELL command text becomes a process on Linux: the plan of what to start.
//
// A command whose first word is an executable file (a path, or a name found on an absolute PATH
// entry) is started directly with the words as its argument vector, so the shell's characters in
// its arguments stay plain text. A document, a folder or a URL is opened with xdg-open as one
// argument. Anything else runs as "/bin/sh -c" with the whole text. Nothing is looked up in the
// working directory unless the text names it with a "/".
#pragma once

#include <string>
#include <vector>

enum class launch_kind {
    nothing,     // the text holds no command (only blanks)
    program,     // argv[0] is started from path
    document,    // opened with xdg-open
    interpreter, // /bin/sh -c with the whole text
};

struct launch_plan {
    launch_kind kind = launch_kind::nothing;
    std::string path;              // the program to start, resolved; empty when not found
    std::vector<std::string> argv; // its argument vector, argv[0] first
};

// Splits a command into words at blanks outside double quotes; the quotes themselves are removed
// ("a b"c is the one word a bc), "" is an empty word.
std::vector<std::string> split_command_words(const std::string& command);
// The full path of an executable file: a name with "/" as it is, any other name on PATH's
// absolute entries; empty when there is none.
std::string find_executable(const std::string& name);
// What starting the command text means (the text holds no zero byte).
launch_plan plan_command(const std::string& command);
// The plan for the user's shell in a terminal window (an empty command in a shown form); its path
// is empty when no terminal emulator is installed.
launch_plan plan_terminal();
