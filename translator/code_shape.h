// What a piece of generated C++ can do at run time, read from its text: whether it can leave
// temporary strings behind and whether it can raise an error. The statement frame uses the
// answers to leave out work a statement cannot need (a temporary release after pure arithmetic,
// the error test of a condition that cannot fail).
//
// The answers are safe over-approximations: any call that is not on a short list of known
// helpers (arithmetic, conversions, numeric array elements) counts as both, so a runtime call
// added later is treated as making temporaries and raising errors until it is listed here.
#pragma once

#include <string>

// False only when every call in text is to a helper that makes no temporary string.
bool may_make_temporaries(const std::string& text);
// False only when every call in text is to a helper that can raise no error.
bool may_raise_error(const std::string& text);
// True when every call in text is a quiet helper or one with a failure-reporting form, so the
// statement can carry a local flag `kv_f` and jump to its check only when something failed.
bool reports_its_failures(const std::string& text);
// text with the flag passed to each reporting helper and the guards of stored values reading it.
std::string with_failure_flag(const std::string& text);
