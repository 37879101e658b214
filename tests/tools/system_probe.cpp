// Drives the system services from a test script, in the runtime's own window.
//
// Usage: system_probe
// Prints "ready" once the program runs, then takes one command a line on stdin and answers each
// with one line on stdout:
//   clip-set FILE        sets the clipboard to FILE's bytes                  -> done
//   clip-get FILE        writes the clipboard's text into FILE                -> done
//   type-input FILE OUT  types FILE's bytes through XTEST, then reads a line with LINE INPUT
//                        (echoed in the window) and writes it into OUT        -> done
//   type-keys FILE       types FILE's bytes and then Enter through XTEST, and lists the keys that
//                        reach the keyboard buffer before that Enter  -> keys CC SS,CC SS,...
//   click X Y            clicks at the desktop position                       -> click RESULT
//   click-ring X Y       clicks at the desktop position and lists the mouse-ring records up to
//                        the release of the left button  -> ring X,Y,BUTTONS X,Y,BUTTONS ...
//   os                   the operating-system name                            -> os NAME
//   end                  ends the program (no answer)
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/input/bios_keyboard.h"
#include "runtime/input/key_events.h"
#include "runtime/input/mouse_ring.h"
#include "runtime/platform/threads.h"
#include "runtime/process/program_end.h"
#include "runtime/process/startup.h"
#include "runtime/screen/line_input.h"
#include "runtime/system/clipboard.h"
#include "runtime/system/synth_input.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>

namespace {

constexpr uint32_t string_target = 0x40000000;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const rt_str* s) {
    std::ofstream out(path, std::ios::binary);
    if (s->len > 0) out.write(reinterpret_cast<const char*>(s->data), s->len);
}

rt_str* string_of(const std::string& bytes) {
    rt_str* s = str_new(uint32_t(bytes.size()), true);
    if (!bytes.empty()) std::memcpy(s->data, bytes.data(), bytes.size());
    return s;
}

void answer(const std::string& text) {
    printf("%s\n", text.c_str());
    fflush(stdout);
}

// The keys in the keyboard buffer up to the first Enter (character 13, scan 0x1C), as pairs.
std::string keys_until_enter() {
    std::string pairs;
    while (stop_program.load() == 0) {
        uint8_t character = 0, scan = 0;
        bool got = false;
        {
            const std::lock_guard<std::mutex> hold(key_input_mutex);
            got = key_queue_read_locked(&character, &scan);
        }
        if (!got) {
            key_queue_wait(100);
            continue;
        }
        if (character == 13 && scan == 0x1C) break;
        char pair[8];
        snprintf(pair, sizeof pair, "%02x %02x", character, scan);
        pairs += (pairs.empty() ? "" : ",") + std::string(pair);
    }
    return pairs;
}

// Clicks, then lists the ring's records until one shows the left button let go after one that
// held it. Messages from before the click are dropped first.
std::string click_records(int32_t x, int32_t y) {
    while (mouse_input() != 0) {
    }
    std::string records = "ring";
    if (screen_click(x, y) != 1) return records + " (not sent)";
    bool pressed = false;
    while (stop_program.load() == 0) {
        if (mouse_input() == 0) {
            sleep_ms(1);
            continue;
        }
        const mouse_record r = mouse_current_record();
        records +=
            " " + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.buttons);
        if (r.buttons & mouse_bit_left)
            pressed = true;
        else if (pressed)
            break;
    }
    return records;
}

void run_command(const std::string& line) {
    std::istringstream words(line);
    std::string command, a, b;
    words >> command >> a >> b;
    if (command == "clip-set") {
        clipboard_set(string_of(read_file(a)));
        answer("done");
    } else if (command == "clip-get") {
        write_file(a, clipboard_get());
        answer("done");
    } else if (command == "type-input") {
        screen_print(string_of(read_file(a)));
        rt_str* typed = str_new(0, false);
        input_types[1] = string_target | input_line_mode_bit;
        input_vars[1] = typed;
        input_statement(1, 1);
        if (stop_program.load() != 0) park_program_thread();
        write_file(b, typed);
        str_free(typed);
        answer("done");
    } else if (command == "type-keys") {
        screen_print(string_of(read_file(a) + "\r"));
        answer("keys " + keys_until_enter());
    } else if (command == "click") {
        answer("click " + std::to_string(screen_click(std::stoi(a), std::stoi(b))));
    } else if (command == "click-ring") {
        answer(click_records(std::stoi(a), std::stoi(b)));
    } else if (command == "os") {
        const rt_str* name = os_name();
        answer("os " + std::string(reinterpret_cast<const char*>(name->data), size_t(name->len)));
    } else if (command == "end") {
        end_program();
    } else {
        answer("unknown " + command);
    }
    if (pending_error.exchange(0) != 0) answer("error");
}

void probe_program() {
    answer("ready");
    std::string line;
    while (std::getline(std::cin, line)) {
        const int32_t mark = temp_mark_now();
        run_command(line);
        temp_release(mark, 0);
    }
    end_program();
}

} // namespace

int main(int argc, char** argv) {
    return runtime_main(argc, argv, probe_program);
}
