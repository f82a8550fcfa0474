// Numbers as the GUI gets them, a pure piece: no host calls.
//
// Every number is written as the shortest decimal that reads back as the
// same number (strtof for a float, strtod for a double), the nearest to it
// of those, in the C library's "%g" style: what "%.*g" prints at that many
// digits, where that reads back. So 0.1f is "0.1", 3 is "3", 1e-7f is
// "1e-07", 2084465664.0f is "2.0844657e+09" and 2^-96 as a float is
// "1.2621775e-29" (where "%.8g" rounds to a number that reads back as the
// float below); infinities and NaN are "%g"'s "inf", "-inf", "nan" and
// "-nan". Tcl reads every one of these texts as a number, and that number
// rounded to the writer's type is the number written.
//
// Each takes a few dozen nanoseconds, less than one "%f": the shortest
// digits are found with integer arithmetic, 64-bit for floats and 128-bit
// for doubles, after Ryu (Ulf Adams, "Ryu: fast float-to-string
// conversion", PLDI 2018), whose powers of five for doubles are in
// number_text_pow5.h.
#pragma once

#include <float.h>
#include <stddef.h>

#include <m_pd.h>

// The longest text either writer gives, and its terminating NUL: a sign,
// 17 digits, a point and "e-308".
#define NUMBER_TEXT_MAX 32

// Write v into out (NUMBER_TEXT_MAX bytes), NUL-terminated; return the
// length.
size_t number_text_float(char *out, float v);
size_t number_text_double(char *out, double v);

// A t_float at its own precision.
inline size_t number_text(char *out, t_float v)
{
#if PD_FLOATSIZE == 64
    return number_text_double(out, v);
#else
    return number_text_float(out, v);
#endif
}

// A double that holds a t_float's value (a size the copy keeps as a double,
// say) at the t_float's precision, any other at the double's: the shortest
// text that reads back as the value either way.
inline size_t number_text_value(char *out, double v)
{
#if PD_FLOATSIZE == 64
    return number_text_double(out, v);
#else
    // beyond the float's range, or NaN, the double's text is the same
    if (!(v >= -FLT_MAX && v <= FLT_MAX)) return number_text_double(out, v);
    float f = (float)v;
    if ((double)f == v) return number_text_float(out, f);
    return number_text_double(out, v);
#endif
}
