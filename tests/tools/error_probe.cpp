// Runs one statement that raises errors, so the error dialog can be seen and answered from
// outside.
//
// Usage: error_probe [N...]   (default: 5)
// Starts the runtime without a window; the program thread raises each N in turn in one statement
// at line 4, runs the statement check, and then prints "continued" and the pending error and
// ends the program the way END does. After the dialog's No the process ends with nothing printed.
#include "runtime/core/errors.h"
#include "runtime/core/run_state.h"
#include "runtime/process/startup.h"
#include "runtime/platform/threads.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int max_errors = 8;
int32_t errors_to_raise[max_errors] = {5};
int error_count = 1;
constexpr int32_t statement_line = 4;

void probe_program() {
    for (int i = 0; i < error_count; i++)
        raise_error(errors_to_raise[i]);
    if (event_pending.load() != 0) statement_event_check(statement_line);
    printf("continued\npending_error=%d\n", int(pending_error.load()));
    fflush(stdout);
    exit_requested.store(1);
    park_program_thread();
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        error_count = 0;
        for (int i = 1; i < argc && error_count < max_errors; i++)
            errors_to_raise[error_count++] = int32_t(strtol(argv[i], nullptr, 10));
    }
    runtime_prepare_headless();
    runtime_start_threads(probe_program);
    for (;;)
        sleep_ms(100);
}
