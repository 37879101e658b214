// Turning SHELL texts into launch plans: the PATH search and the choice between the interpreter,
// a document and a program named by the whole text.
//
// The interpreter is always the absolute /bin/sh; the opener and the terminal are found on PATH
// like any program, so a missing one shows as an empty path and the launch fails.
#include "runtime/system/shell_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace {

const char* const interpreter_path = "/bin/sh";
const char* const default_search_path = "/usr/local/bin:/usr/bin:/bin";

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool is_executable_file(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

// scheme://... or mailto:..., with no blank in it.
bool is_url(const std::string& text) {
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    size_t i = 1;
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) ||
                               text[i] == '+' || text[i] == '.' || text[i] == '-'))
        ++i;
    if (i >= text.size() || text[i] != ':') return false;
    for (const char c : text)
        if (is_blank(c)) return false;
    const std::string scheme = text.substr(0, i);
    return text.compare(i, 3, "://") == 0 || scheme == "mailto";
}

launch_plan open_with_opener(const std::string& target) {
    launch_plan plan;
    plan.kind = launch_kind::document;
    plan.path = find_executable("xdg-open");
    plan.argv = {"xdg-open", target};
    return plan;
}

launch_plan start_program(const std::string& path, std::vector<std::string> argv) {
    launch_plan plan;
    plan.kind = launch_kind::program;
    plan.path = path;
    plan.argv = std::move(argv);
    return plan;
}

} // namespace

std::string named_target(const std::string& command) {
    const size_t first = command.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const size_t last = command.find_last_not_of(" \t");
    std::string target = command.substr(first, last - first + 1);
    if (target.size() >= 2 && target.front() == '"' && target.back() == '"' &&
        target.find('"', 1) == target.size() - 1)
        target = target.substr(1, target.size() - 2);
    return target;
}

std::string find_executable(const std::string& name) {
    if (name.empty()) return std::string();
    if (name.find('/') != std::string::npos) return is_executable_file(name) ? name : std::string();
    const char* path_env = getenv("PATH");
    const std::string search = path_env && *path_env ? path_env : default_search_path;
    size_t start = 0;
    while (start <= search.size()) {
        size_t end = search.find(':', start);
        if (end == std::string::npos) end = search.size();
        const std::string dir = search.substr(start, end - start);
        // An empty or relative entry would mean the working directory: never searched.
        if (!dir.empty() && dir[0] == '/') {
            const std::string candidate = dir + (dir.back() == '/' ? "" : "/") + name;
            if (is_executable_file(candidate)) return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

launch_plan plan_command(const std::string& command) {
    if (command.find_first_not_of(" \t") == std::string::npos) return launch_plan{};
    const std::string target = named_target(command);
    if (is_url(target)) return open_with_opener(target);
    if (exists(target) && !is_executable_file(target)) return open_with_opener(target);
    // The interpreter would split a path with blanks; the whole text names the program.
    if (target.find('/') != std::string::npos && is_executable_file(target))
        return start_program(target, {target});

    launch_plan plan;
    plan.kind = launch_kind::interpreter;
    plan.path = interpreter_path;
    plan.argv = {"sh", "-c", command};
    return plan;
}

launch_plan plan_terminal() {
    return start_program(find_executable("x-terminal-emulator"), {"x-terminal-emulator"});
}
