#include "pointset_rules.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "numbers.h"

const char *colours[8] = {"black", "red", "green", "blue", "yellow", "magenta", "cyan", "orange"};

static int colour_number_index(long n)
{
    if (n < -1) n = -1;
    if (n > 6) n = 6;
    return (int)n + 1;
}

int qplot_colour_index(t_float f)
{
    return colour_number_index(qplot_trunc(f));
}

int qplot_label_index(const t_atom *label)
{
    if (label->a_type == A_FLOAT) return colour_number_index(qplot_trunc(label->a_w.w_float));
    return colour_number_index(strtol(label->a_w.w_symbol->s_name, nullptr, 10));
}

static int is_identifier(const t_atom *a)
{
    return a->a_type == A_FLOAT || a->a_type == A_SYMBOL;
}

int qplot_points_text_ok(int n, const t_atom *v)
{
    if (n % 4) return 0;
    for (int i = 0; i < n; i += 4) {
        if (!is_identifier(&v[i]) || v[i + 1].a_type != A_FLOAT || v[i + 2].a_type != A_FLOAT ||
            v[i + 3].a_type != A_SEMI)
            return 0;
    }
    return 1;
}

int qplot_labels_text_ok(int n, const t_atom *v)
{
    if (n % 3) return 0;
    for (int i = 0; i < n; i += 3) {
        if (!is_identifier(&v[i]) || !is_identifier(&v[i + 1]) || v[i + 2].a_type != A_SEMI)
            return 0;
    }
    return 1;
}

// The exact decimal value of v times 10^6, rounded to the nearest integer
// with ties to even, is what "%f" prints; v is m * 2^e with m below 2^53 and
// e negative, so m * 10^6 fits in 128 bits and the rounding is a shift.
// Values whose printed form would not fit an unsigned 64-bit count of
// millionths, and NaN and the infinities, are left to the C library.
size_t qplot_fixed6(char *out, double v)
{
#ifdef __SIZEOF_INT128__
    double a = v < 0 || (v == 0 && signbit(v)) ? -v : v;
    if (a < 1e12) {
        int e;
        double frac = frexp(a, &e);
        unsigned long long m = (unsigned long long)ldexp(frac, 53);
        e -= 53;  // below 10^12 < 2^40 the exponent is at most -13
        unsigned __int128 p = (unsigned __int128)m * 1000000u;
        unsigned long long q = 0;
        if (-e < 127) {
            int k = -e;
            unsigned __int128 one = 1;
            unsigned __int128 rem = p & ((one << k) - 1), half = one << (k - 1);
            q = (unsigned long long)(p >> k);
            if (rem > half || (rem == half && (q & 1))) q++;
        }
        char digits[32];
        int n = 0;
        unsigned long long whole = q / 1000000u, part = q % 1000000u;
        for (int i = 0; i < 6; i++, part /= 10) digits[n++] = (char)('0' + part % 10);
        digits[n++] = '.';
        do {
            digits[n++] = (char)('0' + whole % 10);
            whole /= 10;
        } while (whole);
        size_t len = 0;
        if (a != v || (v == 0 && signbit(v))) out[len++] = '-';
        while (n) out[len++] = digits[--n];
        out[len] = 0;
        return len;
    }
#endif
    return (size_t)snprintf(out, QPLOT_FIXED6_MAX, "%f", v);
}
