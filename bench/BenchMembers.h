#pragma once

// The status the benchmarks give their i-th member: one in 20 removed, one in 10 with one
// bounce-back, one in 50 removed after bounce-backs, the rest subscribed.
inline int benchStatusOf(int i)
{
    if (i % 20 == 0)
        return -1;
    if (i % 10 == 1)
        return 1;
    if (i % 50 == 2)
        return 2;
    return 0;
}
