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
