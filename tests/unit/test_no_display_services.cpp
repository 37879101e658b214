// The desktop services without a display: the clipboard reads empty and takes texts silently,
// typing sends nothing, a click reports that nothing was sent, and nothing waits. The system's
// name needs no display at all.
#include "runtime/system/clipboard.h"
#include "runtime/system/synth_input.h"
#include "test_numbers_fixture.h"
#include "test_strings_fixture.h"

#include <cstdlib>
#include <string>

TEST(NoDisplayServices, SilentWithoutADisplay) {
    runtime_prepare_headless();
    const char* display = getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    const int32_t mark = temp_mark_now();

    clipboard_set(lit("some text"));
    EXPECT_EQ(bytes_of(clipboard_get()), "");
    screen_print(lit("typed\r"));
    EXPECT_EQ(screen_click(10, 10), 0);
    EXPECT_EQ(bytes_of(os_name()), "[LINUX][64BIT]");
    EXPECT_EQ(take_error(), 0);

    temp_release(mark, 0);
    if (display) setenv("DISPLAY", saved.c_str(), 1);
}
