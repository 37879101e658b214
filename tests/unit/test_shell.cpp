// SHELL through real child processes: exit codes, hidden and shown output, the interpreter given
// the whole text (compared with /bin/sh itself), documents and programs named by the whole text,
// the empty-command rules, a command left running, the descriptors a child sees, and the wait
// state with the full-screen hand-over. A private bin folder on PATH
// holds a stand-in opener (xdg-open) and terminal (x-terminal-emulator) that record their calls.
#include "runtime/core/run_state.h"
#include "runtime/core/shell_wait.h"
#include "runtime/system/shell.h"
#include "test_capture_stdout.h"
#include "test_numbers_fixture.h"
#include "test_strings_fixture.h"
#include "test_wait.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& text, mode_t mode) {
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
}

bool process_gone(long pid) {
    return access(("/proc/" + std::to_string(pid)).c_str(), F_OK) != 0;
}

class ShellTest : public NumbersTest {
  protected:
    void SetUp() override {
        NumbersTest::SetUp();
        dir = std::string(testing::TempDir()) + "shell_test_" + std::to_string(getpid());
        fs::remove_all(dir);
        fs::create_directories(dir + "/bin");
        // Both record their arguments one a line, after their count.
        write_file(dir + "/bin/xdg-open",
                   "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + dir + "/opened'\nexit 3\n",
                   0755);
        write_file(dir + "/bin/x-terminal-emulator",
                   "#!/bin/sh\nprintf '%s\\n' \"$#\" > '" + dir + "/terminal'\nexit 4\n", 0755);
        const char* path = getenv("PATH");
        saved_path = path ? path : "";
        use_stand_ins(true);
    }
    void TearDown() override {
        setenv("PATH", saved_path.c_str(), 1);
        full_screen_mode.store(0);
        full_screen_request.store(-1);
        fs::remove_all(dir);
        NumbersTest::TearDown();
    }
    void use_stand_ins(bool on) {
        setenv("PATH", ((on ? dir + "/bin:" : std::string()) + "/usr/bin:/bin").c_str(), 1);
    }
    std::string in_dir(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
    std::string saved_path;
};

} // namespace

TEST_F(ShellTest, ExitCodesOfTheFunctionForms) {
    write_file(in_dir("no_format"), "\x01\x02 not a program\n", 0755);
    struct row {
        std::string command;
        int64_t exit_code;
    } const rows[] = {
        {"true", 0},
        {"false", 1},
        {"/bin/sh -c \"exit 7\"", 7},
        {"exit 42", 42},                            // not a program: the interpreter runs it
        {"cd / && test \"$PWD\" = /", 0},           // a built-in of the interpreter
        {"sh -c \"kill -KILL $$\"", 128 + SIGKILL}, // a killed command
        {"sh -c \"kill -TERM $$\"", 128 + SIGTERM},
        {"no_such_command_anywhere", 127}, // the interpreter's "not found"
        {in_dir("no_format"), 1},          // cannot be started: failure, not success
        {"/no/such/folder/program an argument", 127},
    };
    for (const row& r : rows) {
        EXPECT_EQ(shell_function_hidden(lit(r.command)), r.exit_code) << r.command;
        int64_t shown = -1;
        capture_stdout(in_dir("out"), [&] { shown = shell_function(lit(r.command)); });
        EXPECT_EQ(shown, r.exit_code) << r.command;
        EXPECT_EQ(take_error(), 0) << r.command;
    }
}

TEST_F(ShellTest, HiddenOutputGoesNowhereShownOutputIsInherited) {
    struct row {
        const char* name;
        void (*run)();
        const char* output;
    } const rows[] = {
        {"function", [] { shell_function(lit("echo from-function")); }, "from-function\n"},
        {"function hidden", [] { shell_function_hidden(lit("echo from-hidden")); }, ""},
        {"statement", [] { shell_statement(lit("echo from-statement"), true); },
         "from-statement\n"},
        {"statement hidden",
         [] { shell_statement_hidden(lit("echo hidden; echo to-stderr >&2"), shell_flag_command); },
         ""},
        {"interpreter shown", [] { shell_statement(lit("cd . && echo a | tr a b"), true); }, "b\n"},
    };
    for (const row& r : rows)
        EXPECT_EQ(capture_stdout(in_dir("out"), r.run), r.output) << r.name;
    EXPECT_EQ(take_error(), 0);
}

// The whole text goes to the interpreter: each command leaves the same files, output and exit
// code as "/bin/sh -c" given the same text in a copy of the same folder.
TEST_F(ShellTest, TheTextRunsAsTheInterpreterReadsIt) {
    const std::string program = in_dir("with blanks/show args");
    fs::create_directories(in_dir("with blanks"));
    write_file(program, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\"\n", 0755);
    const std::string commands[] = {
        "rm temp.txt; cp data.txt data.bak",
        "ls -l > list.txt",
        "echo hi | tr a-z A-Z",
        "rm *.tmp",
        "test -e data.txt && cp data.txt copy.txt || echo no > none.txt",
        "test -e nothing.txt && cp data.txt copy.txt || echo no > none.txt",
        "\"" + program + "\" one \"two words\" $((6*7)) > args.txt",
        "cd .. && exit 3",
    };
    // The files of a folder with their contents; a listing made by ls counts by the names in it.
    const auto snapshot = [](const std::string& folder) {
        std::string text;
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string content = read_file(folder + "/" + name);
            text += name + ":";
            if (name == "list.txt") {
                for (const std::string& listed : names)
                    if (content.find(" " + listed + "\n") != std::string::npos)
                        text += listed + ",";
            } else {
                text += content;
            }
            text += "\n";
        }
        return text;
    };
    struct outcome {
        std::string files;
        std::string output;
        int64_t exit_code;
    };
    const auto run_in = [&](const std::string& folder, const std::string& command, bool by_shell) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        write_file(folder + "/data.txt", "precious\n", 0644);
        write_file(folder + "/temp.txt", "scratch\n", 0644);
        write_file(folder + "/a.tmp", "a\n", 0644);
        write_file(folder + "/b.tmp", "b\n", 0644);
        const fs::path saved = fs::current_path();
        fs::current_path(folder);
        outcome o;
        o.output = capture_stdout(in_dir("out"), [&] {
            if (by_shell) {
                o.exit_code = shell_function(lit(command));
            } else {
                const int status = std::system(command.c_str());
                o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        });
        fs::current_path(saved);
        o.files = snapshot(folder);
        return o;
    };
    for (const std::string& command : commands) {
        const outcome got = run_in(in_dir("by_shell"), command, true);
        const outcome want = run_in(in_dir("by_sh"), command, false);
        EXPECT_EQ(got.files, want.files) << command;
        EXPECT_EQ(got.output, want.output) << command;
        EXPECT_EQ(got.exit_code, want.exit_code) << command;
    }
    EXPECT_EQ(take_error(), 0);
    // What the interpreter gives, spelled out for the texts that went wrong before.
    EXPECT_EQ(run_in(in_dir("by_shell"), commands[0], true).files,
              "a.tmp:a\n\nb.tmp:b\n\ndata.bak:precious\n\ndata.txt:precious\n\n");
    EXPECT_EQ(run_in(in_dir("by_shell"), commands[2], true).output, "HI\n");
    EXPECT_EQ(run_in(in_dir("by_shell"), commands[3], true).files,
              "data.txt:precious\n\ntemp.txt:scratch\n\n");
    EXPECT_NE(run_in(in_dir("by_shell"), commands[6], true)
                  .files.find("\nargs.txt:3\none\ntwo words\n42\n\n"),
              std::string::npos);
    // A text that is exactly the path of a program starts it, blanks and all.
    EXPECT_EQ(capture_stdout(in_dir("out"), [&] { shell_function(lit(program)); }), "0\n");
    EXPECT_EQ(capture_stdout(in_dir("out"), [&] { shell_function(lit("  \"" + program + "\" ")); }),
              "0\n");
}

TEST_F(ShellTest, DocumentsAndAddressesGoToTheOpener) {
    write_file(in_dir("my notes.txt"), "notes\n", 0644);
    fs::create_directories(in_dir("folder"));
    struct row {
        std::string command;
        std::string target; // the single argument the opener gets
    } const rows[] = {
        {in_dir("my notes.txt"), in_dir("my notes.txt")},
        {"\"" + in_dir("my notes.txt") + "\"", in_dir("my notes.txt")},
        {in_dir("folder"), in_dir("folder")},
        {"https://example.com/a?b=1&c=$(id);d", "https://example.com/a?b=1&c=$(id);d"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
    };
    for (const row& r : rows) {
        fs::remove(in_dir("opened"));
        EXPECT_EQ(shell_function_hidden(lit(r.command)), 3) << r.command; // the opener's code
        EXPECT_EQ(read_file(in_dir("opened")), "1\n" + r.target + "\n") << r.command;
    }
    // Without an opener installed the launch fails.
    use_stand_ins(false);
    EXPECT_EQ(shell_function_hidden(lit(in_dir("my notes.txt"))), 1);
    EXPECT_EQ(take_error(), 0);
}

TEST_F(ShellTest, EmptyCommandRules) {
    struct form {
        const char* name;
        bool hidden;
        bool waits;
        bool function;
        int64_t (*run)(const rt_str* command, bool given);
    } const forms[] = {
        {"function", false, true, true,
         [](const rt_str* c, bool g) { return shell_function(g ? c : nullptr); }},
        {"function hidden", true, true, true,
         [](const rt_str* c, bool g) { return shell_function_hidden(g ? c : nullptr); }},
        {"statement", false, true, false,
         [](const rt_str* c, bool g) {
             shell_statement(c, g);
             return int64_t(0);
         }},
        {"statement hidden", true, true, false,
         [](const rt_str* c, bool g) {
             shell_statement_hidden(c, g ? shell_flag_command : 0);
             return int64_t(0);
         }},
        {"statement hidden, no wait (bit 0)", true, false, false,
         [](const rt_str* c, bool g) {
             shell_statement_hidden(c, (g ? shell_flag_command : 0) | shell_flag_switch);
             return int64_t(0);
         }},
        {"statement no wait", false, false, false,
         [](const rt_str* c, bool g) {
             shell_statement_nowait(c, g ? shell_flag_command : 0);
             return int64_t(0);
         }},
        {"statement no wait, hidden (bit 0)", true, false, false,
         [](const rt_str* c, bool g) {
             shell_statement_nowait(c, (g ? shell_flag_command : 0) | shell_flag_switch);
             return int64_t(0);
         }},
        {"statement hidden no wait", true, false, false,
         [](const rt_str* c, bool g) {
             shell_statement_hidden_nowait(c, g ? shell_flag_command : 0);
             return int64_t(0);
         }},
    };
    struct command {
        const char* name;
        std::string text;
        bool given;
    } const commands[] = {
        {"missing", "", false},
        {"empty", "", true},
        {"cut to empty at a zero byte", std::string("\0true", 5), true},
    };
    for (const bool terminal_installed : {true, false}) {
        use_stand_ins(terminal_installed);
        for (const form& f : forms) {
            for (const command& c : commands) {
                const std::string what = std::string(f.name) + ", " + c.name +
                                         (terminal_installed ? "" : ", no terminal");
                fs::remove(in_dir("terminal"));
                const int64_t result = f.run(bytes_string(c.text), c.given);
                const bool opens_terminal = !f.hidden && terminal_installed;
                EXPECT_EQ(take_error(), opens_terminal ? 0 : error_illegal_function_call) << what;
                if (f.function) {
                    EXPECT_EQ(result, opens_terminal ? 4 : 1) << what;
                }
                if (opens_terminal)
                    EXPECT_TRUE(wait_until([&] { return fs::exists(in_dir("terminal")); })) << what;
                else
                    EXPECT_FALSE(fs::exists(in_dir("terminal"))) << what;
            }
            // Blanks only: no command, nothing runs, no error; a function reports failure.
            fs::remove(in_dir("terminal"));
            const int64_t result = f.run(lit("  \t "), true);
            EXPECT_EQ(take_error(), 0) << f.name;
            if (f.function) {
                EXPECT_EQ(result, 1) << f.name;
            }
            EXPECT_FALSE(fs::exists(in_dir("terminal"))) << f.name;
        }
    }
}

TEST_F(ShellTest, PendingErrorRunsNothing) {
    raise_error(6);
    EXPECT_EQ(shell_function(lit("touch " + in_dir("ran"))), 1);
    EXPECT_EQ(shell_function_hidden(lit("touch " + in_dir("ran"))), 1);
    shell_statement(lit("touch " + in_dir("ran")), true);
    shell_statement_hidden_nowait(lit("touch " + in_dir("ran")), shell_flag_command);
    EXPECT_EQ(take_error(), 6);
    EXPECT_FALSE(fs::exists(in_dir("ran")));
}

TEST_F(ShellTest, NoWaitCommandKeepsRunningAndIsReaped) {
    const std::string release = in_dir("release");
    const std::string pid_file = in_dir("pid");
    // The child writes its pid, then waits for the test's word.
    const std::string command = "sh -c \"echo $$ > '" + pid_file + ".new'; mv '" + pid_file +
                                ".new' '" + pid_file + "'; while [ ! -e '" + release +
                                "' ]; do sleep 0.01; done\"";
    for (const bool hidden : {true, false}) {
        fs::remove(release);
        fs::remove(pid_file);
        if (hidden)
            shell_statement_hidden_nowait(lit(command), shell_flag_command);
        else
            shell_statement_nowait(lit(command), shell_flag_command);
        // The statement has returned while the command still runs.
        ASSERT_TRUE(wait_until([&] { return fs::exists(pid_file); })) << hidden;
        const long pid = std::stol(read_file(pid_file));
        EXPECT_FALSE(process_gone(pid)) << hidden;
        EXPECT_FALSE(shell_waiting());
        write_file(release, "", 0644);
        // Collected once it ends: no zombie stays behind.
        EXPECT_TRUE(wait_until([&] { return process_gone(pid); })) << hidden;
    }
    EXPECT_EQ(take_error(), 0);
}

TEST_F(ShellTest, ChildDoesNotSeeTheProgramsDescriptors) {
    // Opened without close-on-exec, as a careless library might.
    const int file_fd = open(in_dir("open file").c_str(), O_RDWR | O_CREAT, 0600);
    int pipe_fds[2] = {-1, -1};
    ASSERT_EQ(pipe(pipe_fds), 0);
    struct row {
        int fd;
        int64_t exit_code; // of test -e on the child's own view of it
    } const rows[] = {
        {1, 0}, // the standard streams are there (to /dev/null)
        {file_fd, 1},
        {pipe_fds[0], 1},
        {pipe_fds[1], 1},
    };
    for (const row& r : rows) {
        const std::string command = "test -e /proc/self/fd/" + std::to_string(r.fd);
        EXPECT_EQ(shell_function_hidden(lit(command)), r.exit_code) << r.fd;
        // Through the interpreter too (its own test, looking at the interpreter's descriptors).
        EXPECT_EQ(shell_function_hidden(lit("cd . && " + command)), r.exit_code) << r.fd;
    }
    close(file_fd);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
}

TEST_F(ShellTest, WaitStateAndFullScreenHandOver) {
    // Plays the window layer: carries out each full-screen request and logs it.
    std::atomic<bool> done{false};
    std::mutex requests_mutex;
    std::string requests; // under requests_mutex
    std::thread window([&] {
        while (!done.load()) {
            int32_t r = full_screen_request.load();
            if (r != -1 && full_screen_request.compare_exchange_strong(r, -1)) {
                full_screen_mode.store(r);
                const std::lock_guard<std::mutex> lock(requests_mutex);
                requests += std::to_string(r);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const std::string release = in_dir("release");
    const std::string command = "sh -c \"while [ ! -e '" + release + "' ]; do sleep 0.01; done\"";
    struct row {
        const char* name;
        void (*run)(const rt_str* command);
        const char* requests;     // the full-screen modes asked for
        int32_t mode_during_wait; // full_screen_mode while the command runs
    } const rows[] = {
        {"statement", [](const rt_str* c) { shell_statement(c, true); }, "01", 0},
        {"function", [](const rt_str* c) { shell_function(c); }, "01", 0},
        {"hidden function", [](const rt_str* c) { shell_function_hidden(c); }, "", 1},
    };
    for (const row& r : rows) {
        fs::remove(release);
        full_screen_mode.store(1);
        {
            const std::lock_guard<std::mutex> lock(requests_mutex);
            requests.clear();
        }
        std::atomic<int32_t> mode_seen{-1};
        std::thread watcher([&] {
            // The command runs: the program thread waits with the state set.
            if (wait_until([] { return shell_waiting(); })) {
                mode_seen.store(full_screen_mode.load());
                write_file(release, "", 0644);
            }
        });
        rt_str* c = lit(command);
        capture_stdout(in_dir("out"), [&] { r.run(c); });
        watcher.join();
        EXPECT_EQ(mode_seen.load(), r.mode_during_wait) << r.name;
        EXPECT_FALSE(shell_waiting()) << r.name;
        EXPECT_EQ(full_screen_mode.load(), 1) << r.name;
        const std::lock_guard<std::mutex> lock(requests_mutex);
        EXPECT_EQ(requests, r.requests) << r.name;
    }
    done.store(true);
    window.join();
    EXPECT_EQ(take_error(), 0);
}

// The timer thread's side of a wait, step by step between the program thread's: one last frame
// per wait, then rest; a command that ends between the timer's look and its note of the last
// frame leaves the display live, and the next wait still gets its last frame.
TEST(ShellWait, EveryWaitGetsOneLastFrameAndNoEndIsLost) {
    ASSERT_EQ(shell_display_check().action, shell_display::live);
    shell_wait_begin();
    shell_display_look look = shell_display_check();
    EXPECT_EQ(look.action, shell_display::last_frame);
    shell_display_rested(look.wait);
    EXPECT_EQ(shell_display_check().action, shell_display::rest);
    EXPECT_EQ(shell_display_check().action, shell_display::rest);
    shell_wait_end();
    EXPECT_EQ(shell_display_check().action, shell_display::live);

    // The command ends after the timer has looked and before it notes the frame.
    shell_wait_begin();
    look = shell_display_check();
    ASSERT_EQ(look.action, shell_display::last_frame);
    shell_wait_end();
    shell_display_rested(look.wait);
    EXPECT_EQ(shell_display_check().action, shell_display::live);
    EXPECT_FALSE(shell_waiting());

    // A late note of an earlier wait does not rest the next one.
    shell_wait_begin();
    look = shell_display_check();
    EXPECT_EQ(look.action, shell_display::last_frame);
    shell_display_rested(look.wait - 2);
    EXPECT_EQ(shell_display_check().action, shell_display::last_frame);
    shell_wait_end();
    EXPECT_EQ(shell_display_check().action, shell_display::live);
}
