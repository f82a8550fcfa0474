// The text the GUI must get for a number, by its definition (the plug-in's
// writer is number_text.h): the shortest decimal that reads back as the
// number with the C library's strtof or strtod, the nearest of those, as
// "%g" writes it. For the tests and fuzzers that check the writer and for
// the message model, which writes the dictionary the GUI must hold.
#pragma once

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace numbermodel {

// The definition, by trying every length in turn: of the p-digit decimals
// the nearest is the one "%.*e" rounds v to; where it does not read back,
// beside a power of two, one of its neighbours may, on the side farther
// from v, where the numbers that read back as v reach twice as far. The
// first length where one reads back gives the text, "%g"'s at that length.
template <class T>
inline std::string shortest(T v, int most, T (*read)(const char *, char **))
{
    if (v != v) return signbit(v) ? "-nan" : "nan";
    if (v - v != 0) return v < 0 ? "-inf" : "inf";
    if (v == 0) return signbit(v) ? "-0" : "0";
    char buf[64];
    for (int p = 1; p <= most; p++) {
        snprintf(buf, sizeof buf, "%.*e", p - 1, (double)v);
        std::string t = buf;
        bool negative = t[0] == '-';
        std::string digits;
        std::size_t e = t.find('e');
        for (std::size_t i = negative; i < e; i++)
            if (t[i] != '.') digits += t[i];
        long long d = std::stoll(digits);
        int exp10 = std::atoi(t.c_str() + e + 1) - (p - 1);
        for (long long c : {d, d - 1, d + 1}) {
            snprintf(buf, sizeof buf, "%s%llde%d", negative ? "-" : "", c, exp10);
            if (c <= 0 || read(buf, nullptr) != v) continue;
            // the text "%g" gives the digits at their own length, printed
            // from the long double they read as, which holds them all
            if (c == d) {
                snprintf(buf, sizeof buf, "%.*g", p, (double)v);
                return buf;
            }
            long long k = c;
            int len = 0;
            while (k) k /= 10, len++;
            while (c % 10 == 0) c /= 10, len--, exp10++;
            snprintf(buf, sizeof buf, "%s%llde%d", negative ? "-" : "", c, exp10);
            char g[64];
            snprintf(g, sizeof g, "%.*Lg", len, strtold(buf, nullptr));
            return g;
        }
    }
    return "(none)";
}

inline std::string shortest_float(float v) { return shortest<float>(v, 9, strtof); }
inline std::string shortest_double(double v) { return shortest<double>(v, 17, strtod); }

// A t_float's text at its own precision: a float's, or with 64-bit floats a
// double's.
inline std::string shortest_real(double v, bool host_double)
{
    return host_double ? shortest_double(v) : shortest_float((float)v);
}

// A double that may hold a float's value (a size the plotter keeps as a
// double): at the float's precision where it does.
inline std::string shortest_value(double v, bool host_double)
{
    if (!host_double && !(v >= -3.4028234663852886e38 && v <= 3.4028234663852886e38))
        return shortest_double(v);
    if (!host_double && (double)(float)v == v) return shortest_float((float)v);
    return shortest_double(v);
}

}  // namespace numbermodel
