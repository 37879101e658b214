// Death tests of the runtime's invariant checks. The checks exist only where the build switches
// them on (the sanitizer lanes); elsewhere such a test is skipped, since a broken promise there
// goes unnoticed by design.
#pragma once

#include <gtest/gtest.h>

#if defined(RT_CHECK_INVARIANTS) && RT_CHECK_INVARIANTS
constexpr bool invariants_checked = true;
#else
constexpr bool invariants_checked = false;
#endif

#define SKIP_UNLESS_INVARIANTS_CHECKED()                                                           \
    if (!invariants_checked) GTEST_SKIP() << "invariant checks are off in this build"

// The statement must end the process naming the broken condition.
#define EXPECT_INVARIANT_BROKEN(statement, condition)                                              \
    EXPECT_DEATH(statement, "invariant broken: .*" condition)
