// Checks of the invariants the runtime's records state in their comments. rt_invariant(condition)
// costs nothing in the plain build; in the sanitizer lanes (RT_CHECK_INVARIANTS=1, set by the
// build) a false condition names the file, the line and the condition on stderr and aborts, so a
// test fails where a promise was broken instead of at some later symptom. A condition must have
// no side effects: the plain build never evaluates it.
#pragma once

#if defined(RT_CHECK_INVARIANTS) && RT_CHECK_INVARIANTS
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void rt_invariant_failed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::abort();
}

#define rt_invariant(condition)                                                                    \
    ((condition) ? (void)0 : rt_invariant_failed(#condition, __FILE__, __LINE__))
#else
// Not evaluated, but still compiled, so a check cannot rot into something that no longer builds.
#define rt_invariant(condition) ((void)sizeof(!(condition)))
#endif
