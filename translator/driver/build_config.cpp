// Reading kvarn.conf: "KEY VALUE" lines, '#' comments, one value per line so that paths and
// flags may hold blanks. Unknown keys are an error: a conf from another version of kvarn must not
// silently build programs with half its flags.
#include "translator/driver/build_config.h"

#include "translator/driver/file_util.h"

#include <climits>
#include <unistd.h>

// readlink does not write a terminating NUL, so one byte is held back for it and set after the
// call; if the link cannot be read, the current folder stands in.
std::string executable_folder() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    buffer[n] = 0;
    return folder_of(buffer);
}

namespace {

// Absolute values pass unchanged and anything else is joined to the conf's folder: "x/y.a" with
// base "/opt/k" gives "/opt/k/x/y.a".
std::string resolve(const std::string& value, const std::string& base_folder) {
    if (!value.empty() && value[0] == '/') return value;
    return base_folder + "/" + value;
}

} // namespace

bool parse_build_config(const std::string& text, const std::string& base_folder,
                        build_config* config, std::string* error) {
    size_t start = 0;
    int line_number = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++line_number;
        // Trailing carriage returns and blanks are dropped, so a conf with CRLF line ends or
        // padded lines reads the same; a blank at the start of a line is kept and leaves the key
        // empty, hence unknown.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // Only the first blank splits the line: "compile -O2 -g" gives the key "compile" and the
        // single value "-O2 -g".
        const size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        const std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
        // A key with nothing after it is dropped before the key itself is looked at.
        if (value.empty()) continue; // an empty CMake list item
        // Single-valued keys take the last line that names them; list keys append in file order,
        // so flags keep the order the conf gives them.
        if (key == "cxx") {
            config->cxx = value;
        } else if (key == "compile") {
            config->compile_flags.push_back(value);
        } else if (key == "define") {
            config->defines.push_back(value);
        } else if (key == "include") {
            config->include_dirs.push_back(resolve(value, base_folder));
        } else if (key == "header") {
            // The header is kept as written, unlike the paths resolved around it.
            config->public_header = value;
        } else if (key == "prelude") {
            config->prelude = resolve(value, base_folder);
        } else if (key == "library") {
            config->library = resolve(value, base_folder);
        } else if (key == "large") {
            config->large_flags.push_back(value);
        } else if (key == "link") {
            config->link_flags.push_back(value);
        } else {
            *error = "line " + std::to_string(line_number) + ": unknown key \"" + key + "\"";
            return false;
        }
    }
    // Checked only after every line is read, so these keys may come in any order.
    if (config->cxx.empty() || config->library.empty() || config->public_header.empty()) {
        *error = "it names no compiler, runtime library or public header";
        return false;
    }
    // The whole text, comments included, so any edit to the conf changes every build key.
    config->identity = text;
    return true;
}

// A copy, so with no large flags both the compile options and the prelude stay as they were.
build_config large_program_config(const build_config& config) {
    build_config large = config;
    if (config.large_flags.empty()) return large;
    large.compile_flags.clear();
    // Every flag beginning with -O, such as -O2 or -Os, is left out, then the large flags are
    // appended after the rest.
    for (const std::string& flag : config.compile_flags)
        if (flag.compare(0, 2, "-O") != 0) large.compile_flags.push_back(flag);
    for (const std::string& flag : config.large_flags)
        large.compile_flags.push_back(flag);
    if (!config.prelude.empty()) {
        // A dot marks the extension only if it comes after the last slash: "/p/prelude.hpp"
        // becomes "/p/prelude_large.hpp", while "/p.d/prelude" becomes "/p.d/prelude_large".
        const size_t dot = config.prelude.rfind('.');
        const size_t slash = config.prelude.rfind('/');
        const bool has_extension =
            dot != std::string::npos && (slash == std::string::npos || dot > slash);
        large.prelude = has_extension
                            ? config.prelude.substr(0, dot) + "_large" + config.prelude.substr(dot)
                            : config.prelude + "_large";
    }
    return large;
}

bool load_build_config(build_config* config, std::string* error) {
    const std::string here = executable_folder();
    const std::string candidates[] = {here + "/kvarn.conf", here + "/../lib/kvarn/kvarn.conf"};
    // The build tree's conf wins over the installed one; a conf that is found but does not parse
    // fails at once, without trying the next.
    for (const std::string& candidate : candidates) {
        std::string text;
        if (!read_file(candidate, &text)) continue;
        config->path = candidate;
        std::string problem;
        if (!parse_build_config(text, folder_of(candidate), config, &problem)) {
            *error = candidate + ": " + problem;
            return false;
        }
        return true;
    }
    *error = "no kvarn.conf beside " + here + "/kvarn nor in " + here +
             "/../lib/kvarn/ (kvarn runs from the build tree or from a tree that cmake --install "
             "made)";
    return false;
}
