// A second process for the file tests: reads one command per line on stdin, runs the file
// statement it names through the runtime and answers the error it raised (0 for none) on a line
// of its own, so a test can hold a file in one process and try it from another.
//
//   open MODE ACCESS LOCK NUMBER LEN NAME    close NUMBER
//   lock NUMBER START END PASSED             unlock NUMBER START END PASSED
//   print NUMBER TEXT                        put NUMBER RECORD TEXT
//   get NUMBER RECORD                        input NUMBER   (LINE INPUT #)
//   lines NUMBER COUNT TEXT   (COUNT PRINT #s of TEXT and the line's number)
//   kill NAME                                name OLD NEW
//   limit BYTES   (the file-size limit, as ulimit -f sets it)
//   cd FOLDER     (start-up moved the probe to its own folder)
//   critical N    (raises the critical error N: its box goes to stderr and the process ends)
//   end           (the program's END: the probe then waits at the closing prompt for ever)
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/files/file_system.h"
#include "runtime/files/get_put.h"
#include "runtime/files/open_close.h"
#include "runtime/files/record_locks.h"
#include "runtime/files/text_files.h"
#include "runtime/process/program_end.h"
#include "runtime/process/startup.h"

#include <sys/resource.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The variable GET and LINE INPUT # read into, kept for the probe's life.
rt_str* scratch_var() {
    static rt_str* var = str_new(0, false);
    return var;
}

rt_str* text_arg(const char* text) {
    return str_from_cstring(text);
}

void run(char* line) {
    char word[16] = {};
    int used = 0;
    if (std::sscanf(line, "%15s %n", word, &used) != 1) return;
    const char* rest = line + used;
    int32_t a = 0, b = 0, c = 0, d = 0;
    int64_t e = 0, f = 0;
    int n = 0;
    if (!std::strcmp(word, "open") &&
        std::sscanf(rest, "%d %d %d %d %" SCNd64 " %n", &a, &b, &c, &d, &e, &n) == 5)
        open_statement(text_arg(rest + n), a, b, c, d, e, e != -1);
    else if (!std::strcmp(word, "cd"))
        chdir_statement(text_arg(rest));
    else if (!std::strcmp(word, "close") && std::sscanf(rest, "%d", &a) == 1)
        close_statement(a, 1);
    else if (!std::strcmp(word, "lock") &&
             std::sscanf(rest, "%d %" SCNd64 " %" SCNd64 " %d", &a, &e, &f, &b) == 4)
        lock_statement(a, e, f, b);
    else if (!std::strcmp(word, "unlock") &&
             std::sscanf(rest, "%d %" SCNd64 " %" SCNd64 " %d", &a, &e, &f, &b) == 4)
        unlock_statement(a, e, f, b);
    else if (!std::strcmp(word, "print") && std::sscanf(rest, "%d %n", &a, &n) == 1)
        print_to_file(a, text_arg(rest + n), 0, 0, 1);
    else if (!std::strcmp(word, "put") && std::sscanf(rest, "%d %" SCNd64 " %n", &a, &e, &n) == 2)
        put_string(a, e, text_arg(rest + n), 1);
    else if (!std::strcmp(word, "get") && std::sscanf(rest, "%d %" SCNd64, &a, &e) == 2)
        get_string(a, e, scratch_var(), 1);
    else if (!std::strcmp(word, "input") && std::sscanf(rest, "%d", &a) == 1)
        line_input_statement(a, scratch_var());
    else if (!std::strcmp(word, "lines") && std::sscanf(rest, "%d %d %n", &a, &b, &n) == 2) {
        for (int32_t i = 1; i <= b && pending_error.load() == 0; i++) {
            const int32_t mark = temp_mark_now();
            char text[128] = {};
            std::snprintf(text, sizeof text, "%.100s %d", rest + n, i);
            print_to_file(a, text_arg(text), 0, 0, 1);
            temp_release(mark, 0);
        }
    } else if (!std::strcmp(word, "kill"))
        kill_statement(text_arg(rest));
    else if (!std::strcmp(word, "name") && std::sscanf(rest, "%*s %n", &n) == 0 && n > 0) {
        const std::string old_name(rest, size_t(std::strcspn(rest, " ")));
        name_statement(text_arg(old_name.c_str()), text_arg(rest + n));
    } else if (!std::strcmp(word, "critical") && std::sscanf(rest, "%d", &a) == 1)
        raise_error(a);
    else if (!std::strcmp(word, "end"))
        end_program();
    else if (!std::strcmp(word, "limit") && std::sscanf(rest, "%" SCNd64, &e) == 1) {
        const rlimit limit{rlim_t(e), rlim_t(e)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) raise_error(error_illegal_function_call);
    } else
        raise_error(error_illegal_function_call);
}

} // namespace

int main() {
    runtime_prepare_headless();
    char line[4096] = {};
    while (std::fgets(line, sizeof line, stdin)) {
        line[std::strcspn(line, "\n")] = '\0';
        const int32_t mark = temp_mark_now();
        run(line);
        temp_release(mark, 0);
        std::printf("%d\n", pending_error.exchange(0));
        std::fflush(stdout);
    }
    return 0;
}
