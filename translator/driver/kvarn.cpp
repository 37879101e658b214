// The kvarn command: translates a BASIC program and builds it into a native program beside its
// source, or runs it (building it first only when anything it depends on changed).
//
// Exit status: 0 done; 1 the program was refused (the translator's diagnostics are on stderr);
// 2 a usage or set-up problem (bad options, no compiler, no runtime, an unwritable output);
// 3 an internal translator error (the compiler refused generated code). With --run, the program
// replaces kvarn and its exit status is the program's.
#include "translator/driver/build_config.h"
#include "translator/driver/build_stamp.h"
#include "translator/driver/file_util.h"
#include "translator/driver/program_build.h"
#include "translator/translate.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The three failure codes kvarn returns itself; success is written as a literal 0, and under --run
// the exit status is the program's unless execv fails.
constexpr int exit_refused = 1;
constexpr int exit_usage = 2;
constexpr int exit_internal = 3;

const char usage_text[] =
    "usage: kvarn [OPTIONS] PROGRAM.BAS                 build PROGRAM beside its source\n"
    "       kvarn --run [OPTIONS] PROGRAM.BAS [ARGS...] build when changed, then run it\n"
    "       kvarn --emit-cpp [OPTIONS] PROGRAM.BAS      write the generated C++ (PROGRAM.cpp)\n"
    "options:\n"
    "  -o FILE      the output (the executable, or the C++ with --emit-cpp; \"-\" is stdout)\n"
    "  -c           build for CHAIN: the executable goes into the folder kvarn was started\n"
    "               from, where the chaining program looks for it\n"
    "  --console    a console program: PRINT and INPUT on the terminal, no window\n"
    "  -I FOLDER    look for $INCLUDE files there too (after the source's folder)\n"
    "  -v           show the compiler's command and the time it took\n"
    "  --parts N    lay out the module's code as C++ functions of N statements (kvarn does\n"
    "               so by itself for large programs; this is for testing the layout)\n";

// make_pch is chosen by --make-pch, which usage_text does not list; it is the only mode that needs
// no source.
enum class mode { build, run, emit_cpp, make_pch };

struct command_line {
    mode what = mode::build;
    bool chain = false;
    bool console = false;
    bool verbose = false;
    // Stays 0 when --parts is not given; parse_command_line stores only values from 1 to 1000000.
    int32_t part_statements = 0;
    std::string output;
    std::string source;
    std::vector<std::string> include_dirs;
    std::vector<std::string> program_arguments;
};

// Returns exit_usage so a caller can store the result in *status and stop in one step.
int usage_error(const char* message) {
    std::fprintf(stderr, "kvarn: %s\n%s", message, usage_text);
    return exit_usage;
}

// Options come before the source; with --run everything after the source is the program's.
bool parse_command_line(int argc, char** argv, command_line* cl, int* status) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Once the source is named, every later argument, even one that looks like an option,
        // belongs to the program under --run: in "kvarn --run p.bas -v", the -v goes to p. Without
        // --run, "kvarn p.bas --run" is refused, so --run must come before the source.
        if (!cl->source.empty()) {
            if (cl->what != mode::run) {
                *status = usage_error(("unexpected argument after the source: " + a).c_str());
                return false;
            }
            cl->program_arguments.push_back(a);
        } else if (a == "--help" || a == "-h") {
            std::fputs(usage_text, stdout);
            *status = 0;
            return false;
        } else if (a == "--run") {
            cl->what = mode::run;
        } else if (a == "--emit-cpp") {
            cl->what = mode::emit_cpp;
        } else if (a == "--make-pch") {
            cl->what = mode::make_pch;
        } else if (a == "-c") {
            cl->chain = true;
        } else if (a == "--console") {
            cl->console = true;
        } else if (a == "-v") {
            cl->verbose = true;
        } else if (a == "--parts") {
            // A missing value reads as 0 and is refused. The end pointer is ignored, so "12x"
            // counts as 12. For "--parts 500", n is 500 and i then skips over the value.
            const long n = i + 1 < argc ? std::strtol(argv[i + 1], nullptr, 10) : 0;
            if (n < 1 || n > 1000000) {
                *status = usage_error("--parts needs a number of statements from 1 to 1000000");
                return false;
            }
            cl->part_statements = int32_t(n);
            ++i;
        } else if (a == "-o" || a == "-I") {
            if (i + 1 >= argc) {
                *status = usage_error((a + " needs a value").c_str());
                return false;
            }
            if (a == "-o")
                cl->output = argv[++i];
            else
                cl->include_dirs.push_back(argv[++i]);
        } else if (a.size() > 2 && a.compare(0, 2, "-I") == 0) {
            cl->include_dirs.push_back(a.substr(2));
        } else if (a.size() > 1 && a[0] == '-') {
            *status = usage_error(("unknown option " + a).c_str());
            return false;
        } else {
            cl->source = a;
        }
    }
    // Every mode except make_pch needs a source, so a command line made only of options is a usage
    // error.
    if (cl->what != mode::make_pch && cl->source.empty()) {
        *status = usage_error("no BASIC source named");
        return false;
    }
    return true;
}

// Where the executable goes. For CHAIN that is the folder of the kvarn the chaining program found
// in its own folder (as it was called, links not followed); otherwise beside the source.
bool output_path(const command_line& cl, const char* argv0, std::string* output) {
    // An -o value overrides the default name in every mode, including -c.
    if (!cl.output.empty()) {
        *output = cl.output;
        return true;
    }
    const std::string stem = without_bas_extension(cl.source);
    if (cl.what == mode::emit_cpp) {
        *output = stem + ".cpp";
        return true;
    }
    // The stem equals the source only when there was no ".bas" to strip. This check comes after
    // the emit_cpp case, so "x.txt" can still emit "x.txt.cpp".
    if (stem == cl.source) {
        std::fprintf(stderr,
                     "kvarn: %s does not end in .bas, so the program would replace it; name the "
                     "output with -o\n",
                     cl.source.c_str());
        return false;
    }
    const std::string invoked = argv0;
    // Example: with argv0 "../bin/kvarn", source "games/TANK.BAS" and -c, the output is
    // "../bin/TANK". When kvarn was found through PATH, argv0 has no slash and the output falls
    // back to "games/TANK".
    if (cl.chain && invoked.find('/') != std::string::npos)
        *output = folder_of(invoked) + "/" + base_name(stem);
    else
        *output = stem;
    return true;
}

// Used by build_program to name the temporary .cpp file. Any character outside letters, digits,
// "_", "-" and "." becomes "_": "my prog!.bas" gives "my_prog_". An empty result becomes
// "program".
std::string program_name(const std::string& source) {
    std::string name = base_name(without_bas_extension(source));
    for (char& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!plain) c = '_';
    }
    return name.empty() ? "program" : name;
}

// Replaces kvarn with the program. Its working folder is set by the program itself.
int run_program(const std::string& output, const std::vector<std::string>& arguments) {
    // execv does not search PATH, so the exact file that was built is started, and the program
    // also receives that absolute path as its argv[0].
    const std::string path = absolute_path(output);
    std::vector<char*> argv = {const_cast<char*>(path.c_str())};
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Flushes every stdio stream, because buffered output (translator diagnostics included) would
    // be lost when execv replaces the process image.
    std::fflush(nullptr);
    execv(path.c_str(), argv.data());
    // execv returns only when it fails, and errno still tells why.
    std::fprintf(stderr, "kvarn: cannot start %s: %s\n", path.c_str(), std::strerror(errno));
    return exit_usage;
}

} // namespace

int main(int argc, char** argv) {
    command_line cl;
    int status = 0;
    // On a false return, status tells help (0) from a usage error (2).
    if (!parse_command_line(argc, argv, &cl, &status)) return status;

    build_config config;
    std::string problem;
    // Emitting C++ runs no compiler, so it works even when no build configuration can be loaded.
    if (cl.what != mode::emit_cpp && !load_build_config(&config, &problem)) {
        std::fprintf(stderr, "kvarn: cannot build programs: %s\n", problem.c_str());
        return exit_usage;
    }
    // When the large-program config names a different prelude path, the same prelude text is
    // copied there and precompiled a second time with the large options. When both paths are
    // equal, one header serves both configs.
    if (cl.what == mode::make_pch) {
        // The header for large programs is the same text, precompiled with their options.
        const build_config large = large_program_config(config);
        std::string text;
        bool made = make_precompiled_header(config, cl.verbose, &problem);
        if (made && large.prelude != config.prelude) {
            made =
                read_file(config.prelude, &text) && write_file_replacing(large.prelude, text, 0644);
            // errno comes from whichever of the read or the write failed; a failure inside
            // make_precompiled_header fills problem itself.
            if (!made) problem = "cannot write " + large.prelude + ": " + std::strerror(errno);
            made = made && make_precompiled_header(large, cl.verbose, &problem);
        }
        if (made) return 0;
        std::fprintf(stderr, "kvarn: %s\n", problem.c_str());
        return exit_usage;
    }

    std::string output;
    if (!output_path(cl, argv[0], &output)) return exit_usage;
    // same_file is true only when both paths exist, so a first build to a new output passes. This
    // catches cases such as "kvarn -o prog.bas prog.bas", or a case-insensitive file system where
    // "prog" and "PROG.BAS" could meet.
    if (same_file(output, find_ignoring_case(cl.source))) {
        std::fprintf(stderr, "kvarn: the output %s is the source itself\n", output.c_str());
        return exit_usage;
    }

    translate_options options;
    options.console_only = cl.console;
    options.include_dirs = cl.include_dirs;
    options.part_statements = cl.part_statements;
    // The source is looked up ignoring case, so "prog2.bas" also finds "PROG2.BAS".
    const translate_result translation = translate_program(find_ignoring_case(cl.source), options);
    // Diagnostics are printed even when translation succeeds, so warnings still reach stderr.
    std::fputs(translation.diagnostics.c_str(), stderr);
    if (!translation.ok) return exit_refused;

    if (cl.what == mode::emit_cpp) {
        if (output == "-") {
            std::fwrite(translation.cpp.data(), 1, translation.cpp.size(), stdout);
            // A failed flush, such as a closed or full stdout, gives exit_usage instead of a
            // silent success.
            return std::fflush(stdout) == 0 ? 0 : exit_usage;
        }
        if (write_file_replacing(output, translation.cpp, 0644)) return 0;
        std::fprintf(stderr, "kvarn: cannot write %s: %s\n", output.c_str(), std::strerror(errno));
        return exit_usage;
    }

    // The key covers both the config and the generated text, so changing either makes the stamp
    // stale. Only --run can skip the build; a plain build always compiles again.
    const std::string key = build_key(config, translation.cpp);
    if (cl.what == mode::run && stamp_is_current(output, key))
        return run_program(output, cl.program_arguments);

    const build_result built =
        build_program(translation.large ? large_program_config(config) : config, translation.cpp,
                      program_name(cl.source), output, cl.verbose);
    switch (built.status) {
    case build_status::built:
        break;
    case build_status::compiler_failed:
        std::fprintf(stderr,
                     "kvarn: internal translator error: the C++ made from %s did not compile.\n"
                     "This is a fault in kvarn, not in your program. The generated code and the "
                     "compiler's messages are kept in %s for a report.\n",
                     cl.source.c_str(), built.kept_folder.c_str());
        return exit_internal;
    case build_status::not_started:
    case build_status::not_written:
        std::fprintf(stderr, "kvarn: %s\n", built.message.c_str());
        return exit_usage;
    }
    // The stamp is written only after a successful build; every failing build status returns
    // before this line.
    write_stamp(output, key);
    if (cl.what == mode::run) return run_program(output, cl.program_arguments);
    return 0;
}
