// The SHELL forms over one launcher: the empty-command rules, the full-screen hand-over around a
// shown waiting command, the wait with the display at rest, and the exit code.
//
// An empty or missing command in a shown form opens the user's shell in a terminal emulator (error
// 5 when none is installed); in a hidden form it is error 5. Children that are not waited for go
// to the reaper, so none is left a zombie.
#include "runtime/system/shell.h"
#include "runtime/core/errors.h"
#include "runtime/core/run_state.h"
#include "runtime/core/shell_wait.h"
#include "runtime/files/file_table.h"
#include "runtime/platform/child_process.h"
#include "runtime/platform/console_io.h"
#include "runtime/platform/threads.h"
#include "runtime/system/shell_command.h"
#include "runtime/system/system_errors.h"
#include "runtime/system/system_text.h"

#include <string>
#include <vector>

namespace {

constexpr int64_t failed_exit_code = 1;

struct shell_form {
    bool hidden;
    bool waits;
};

// Waits with the window layer for a full-screen change; a stopping process parks the thread.
void wait_for_full_screen(bool windowed) {
    while ((full_screen_mode.load() == 0) != windowed) {
        if (stop_program.load() != 0) park_program_thread();
        sleep_ms(1);
    }
}

// Starts the plan; the exit code when the form waits, 0 when it does not, 1 when nothing started.
int64_t launch(const launch_plan& plan, shell_form form) {
    if (plan.path.empty() || !flush_all_files()) return failed_exit_code;
    // The command may write to the same output: what the program printed goes first.
    console_out_flush();
    std::vector<const char*> argv;
    for (const std::string& word : plan.argv)
        argv.push_back(word.c_str());
    argv.push_back(nullptr);

    // A shown command that is waited for comes to the front: the window leaves full screen first.
    const int32_t old_full_screen = full_screen_mode.load();
    const bool hand_over = form.waits && !form.hidden && old_full_screen != 0;
    if (hand_over) {
        full_screen_request.store(0);
        wait_for_full_screen(true);
    }
    // What the program printed to standard output comes before anything the command prints.
    if (!form.hidden) console_out_flush();
    const long pid = spawn_process(plan.path.c_str(), argv.data(), form.hidden);
    int64_t result = pid < 0 ? failed_exit_code : 0;
    if (pid >= 0 && form.waits) {
        shell_wait_begin();
        const int status = wait_process(pid);
        shell_wait_end();
        result = status < 0 ? failed_exit_code : int64_t(uint32_t(status));
    } else if (pid >= 0) {
        reap_process_later(pid);
    }
    if (hand_over) {
        full_screen_request.store(old_full_screen);
        wait_for_full_screen(false);
    }
    return result;
}

int64_t run_shell(const rt_str* command, bool given, shell_form form) {
    if (pending_error.load() != 0) return failed_exit_code;
    if (options.hosted_mode) {
        raise_error(error_function_unavailable);
        return failed_exit_code;
    }
    const std::string text = given ? text_up_to_zero(command) : std::string();
    if (text.empty()) {
        const launch_plan terminal = form.hidden ? launch_plan{} : plan_terminal();
        if (terminal.path.empty()) {
            raise_error(error_illegal_function_call);
            return failed_exit_code;
        }
        return launch(terminal, form);
    }
    const launch_plan plan = plan_command(text);
    if (plan.kind == launch_kind::nothing) return failed_exit_code;
    return launch(plan, form);
}

} // namespace

int64_t shell_function(const rt_str* command) {
    return run_shell(command, command != nullptr, {false, true});
}

int64_t shell_function_hidden(const rt_str* command) {
    return run_shell(command, command != nullptr, {true, true});
}

void shell_statement(const rt_str* command, bool given) {
    run_shell(command, given && command != nullptr, {false, true});
}

void shell_statement_hidden(const rt_str* command, int32_t flags) {
    if (flags & shell_flag_switch) return shell_statement_hidden_nowait(command, flags);
    run_shell(command, (flags & shell_flag_command) != 0 && command != nullptr, {true, true});
}

void shell_statement_nowait(const rt_str* command, int32_t flags) {
    if (flags & shell_flag_switch) return shell_statement_hidden_nowait(command, flags);
    run_shell(command, (flags & shell_flag_command) != 0 && command != nullptr, {false, false});
}

void shell_statement_hidden_nowait(const rt_str* command, int32_t flags) {
    run_shell(command, (flags & shell_flag_command) != 0 && command != nullptr, {true, false});
}
