// How a SHELL command text becomes a process on Linux: the plan of what to start.
//
// The text goes whole to "/bin/sh -c", as the old programs handed it to their command
// interpreter, so redirection, pipes, wildcards, ";" and "&&" work as the user wrote them. Only a
// text that names a document, a folder or a URL (an existing file that is not executable, or a
// "scheme://" or "mailto:" address) is opened with xdg-open as one argument, and a text that is
// exactly the path of an executable file (blanks in it need no quotes) is started directly.
// Nothing is looked up in the working directory unless the text names it.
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

// The name a command text gives when it is one thing: without the blanks around it and without
// one pair of double quotes around the whole ("my notes.txt" names my notes.txt).
std::string named_target(const std::string& command);
// The full path of an executable file: a name with "/" as it is, any other name on PATH's
// absolute entries; empty when there is none.
std::string find_executable(const std::string& name);
// What starting the command text means (the text holds no zero byte).
launch_plan plan_command(const std::string& command);
// The plan for the user's shell in a terminal window (an empty command in a shown form); its path
// is empty when no terminal emulator is installed.
launch_plan plan_terminal();
