// Both ends of a CHAIN, without a window. Started with COMMAND$ "chain:NAME" it dresses the
// screen (coloured text on pages 0 and 1, page 1 active with page 0 on show, cursors moved, a
// palette entry changed), changes to the folder in PROBE_CD when set, and CHAINs to NAME; when
// that fails it prints the error. With "save:PATH" it writes the hand-over file the dressed
// screen makes to PATH (exclusively, mode 0644) and ends. Otherwise it reports what it started
// with: COMMAND$, the working folder and the screen. Every run ends as END does, through the
// exit sequence.
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/platform/threads.h"
#include "runtime/process/startup.h"
#include "runtime/screen/image.h"
#include "runtime/screen/text_output.h"
#include "runtime/system/chain.h"
#include "runtime/system/chain_file.h"
#include "chain_screen.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int32_t page_number(int32_t slot) {
    for (int32_t n = 0; n < page_count; n++)
        if (page_table[n] == slot) return n;
    return -1;
}

// One line per row that is not blank: page, row, first column, its attribute and the text.
void report_screen() {
    printf("pages write=%d display=%d\n", page_number(write_page.slot.load()),
           page_number(display_page.slot.load()));
    for (int32_t n = 0; n < page_count && n < 8; n++) {
        const img_rec* rec = img_in_use(page_table[n]);
        if (!rec || !rec->text) continue;
        printf("page %d cursor=%d,%d size=%dx%d\n", n, rec->cursor_x, rec->cursor_y, rec->width,
               rec->height);
        for (int32_t row = 0; row < rec->height; row++) {
            std::string text;
            int32_t first = -1;
            uint8_t attribute = 0;
            for (int32_t column = 0; column < rec->width; column++) {
                const uint16_t cell = cell_load(rec->data, size_t(row) * rec->width + column);
                if (first < 0 && (cell & 0xFF) == ' ') continue;
                if (first < 0) {
                    first = column;
                    attribute = uint8_t(cell >> 8);
                }
                text += char(cell & 0xFF);
            }
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            if (first >= 0)
                printf("page %d row %d col %d attr %02X: %s\n", n, row + 1, first + 1, attribute,
                       text.c_str());
        }
    }
    const img_rec* page0 = img_at(page_table[0]);
    if (page0->palette)
        printf("palette 1=%08X 2=%08X\n", page0->palette[1], page0->palette[2]);
    else
        printf("page 0 mode=%d size=%dx%d\n", page0->compatible_mode, page0->width, page0->height);
}

void end_run() {
    fflush(stdout);
    exit_requested.store(1);
    park_program_thread();
}

void save_handover(const char* path) {
    chain_dress_screen();
    char cwd[4096] = {};
    uint8_t* bytes = nullptr;
    size_t count = 0;
    if (!getcwd(cwd, sizeof cwd) || !chain_file_build(cwd, &bytes, &count)) {
        printf("save failed\n");
        return;
    }
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && write(fd, bytes, count) == ssize_t(count);
    if (fd >= 0) close(fd);
    printf(written ? "saved\n" : "save failed\n");
    free(bytes);
}

void probe_program() {
    const std::string command(reinterpret_cast<const char*>(command_line->data),
                              size_t(command_line->len));
    if (command.rfind("chain:", 0) == 0) {
        chain_dress_screen();
        if (const char* folder = getenv("PROBE_CD")) {
            if (chdir(folder) != 0) printf("cannot change to %s\n", folder);
        }
        const std::string name = command.substr(6);
        // The moment of the CHAIN statement, for the measurement of the chained start.
        printf("chain_at_ns=%lld\n",
               (long long)std::chrono::steady_clock::now().time_since_epoch().count());
        fflush(stdout);
        chain_statement(str_from_text(name.data(), int32_t(name.size())));
        printf("error=%d\n", pending_error.exchange(0));
        end_run();
    }
    if (command.rfind("save:", 0) == 0) {
        save_handover(command.c_str() + 5);
        end_run();
    }
    char cwd[4096] = {};
    printf("command=[%s]\n", command.c_str());
    printf("cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
    report_screen();
    end_run();
}

} // namespace

int main(int argc, char** argv) {
    runtime_prepare(argc, argv);
    runtime_start_threads(probe_program);
    for (;;)
        sleep_ms(100);
}
