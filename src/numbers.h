// Number conversions shared by the handlers, free of host calls.
#pragma once

#include <limits.h>

// Truncates toward zero without undefined behaviour: NaN gives 0, values
// beyond the int range give its nearest end.
inline int qplot_trunc(double f)
{
    if (f != f) return 0;
    if (f >= (double)INT_MAX) return INT_MAX;
    if (f <= (double)INT_MIN) return INT_MIN;
    return (int)f;
}

// A 64-bit result held to the int range, for the host's int interfaces.
inline int qplot_clamp_int(long long v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
}
