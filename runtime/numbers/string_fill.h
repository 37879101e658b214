// SPACE$, STRING$, LSET and RSET. Program thread only; all return at once (an empty
// temporary, nothing changed) while an error is pending.
#pragma once

#include <cstdint>

struct rt_str;

// SPACE$: count blanks (a negative count counts as 0).
rt_str* spaces(int32_t count);
// STRING$: count copies of the low byte of code (a negative count counts as 0).
rt_str* repeat_char(int32_t count, int32_t code);
// LSET and RSET: the target keeps its length; the source fills it from the left or the right,
// the rest becomes blanks; a longer source gives its first bytes in both. A target tied to a
// FIELD buffer then writes itself into its slice (field_store, filled in by the files work).
void left_set(rt_str* target, const rt_str* source);
void right_set(rt_str* target, const rt_str* source);
