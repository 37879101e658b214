// The process environment for ENVIRON$ and ENVIRON. Texts are cut at their first zero byte, as
// the C environment cannot hold one; ENVIRON$(n) walks the live environment, so variables set or
// removed since start-up are counted as they are now.
#include "runtime/system/environment.h"
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/system/system_errors.h"
#include "runtime/system/system_text.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

rt_str* environ_by_name(const rt_str* name) {
    if (pending_error.load() != 0 || options.hosted_mode) return str_new(0, true);
    const std::string key = text_up_to_zero(name);
    // getenv would match "A=B" against the variable A; no variable's name holds "=".
    if (key.empty() || key.find('=') != std::string::npos) return str_new(0, true);
    const char* value = getenv(key.c_str());
    return value ? temporary_copy(value, std::strlen(value)) : str_new(0, true);
}

rt_str* environ_by_number(int32_t n) {
    if (pending_error.load() != 0) return str_new(0, true);
    if (options.hosted_mode || n < 1) {
        raise_error(error_illegal_function_call);
        return str_new(0, true);
    }
    for (int32_t i = 0; environ != nullptr && environ[i] != nullptr; ++i) {
        if (i == n - 1) return temporary_copy(environ[i], std::strlen(environ[i]));
    }
    return str_new(0, true);
}

void environ_statement(const rt_str* text) {
    if (pending_error.load() != 0) return;
    if (options.hosted_mode) {
        raise_error(error_function_unavailable);
        return;
    }
    const std::string entry = text_up_to_zero(text);
    const size_t equals = entry.find('=');
    if (equals == std::string::npos || equals == 0) return;
    const std::string name = entry.substr(0, equals);
    const std::string value = entry.substr(equals + 1);
    if (value.empty())
        unsetenv(name.c_str());
    else
        setenv(name.c_str(), value.c_str(), 1);
    ++env_count;
}
