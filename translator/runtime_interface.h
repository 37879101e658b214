// What generated programs include and the small helpers they call beside the runtime's own
// operations: checked arithmetic, arrays, the GOSUB stack, the statement frame. This is the one
// place where the generator meets the runtime's interface; the builtin table names the rest.
#pragma once

#include <string>

// The text that opens every generated translation unit.
std::string runtime_prelude();
