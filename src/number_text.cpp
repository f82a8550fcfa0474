// The shortest decimal text of a number (number_text.h).
#include "number_text.h"

#include <stdint.h>
#include <string.h>

// --- the text of a decimal -----------------------------------------------

// Writes sign, the n digits of digits and the power of ten of the first one
// as "%.*g" prints them at precision n: in fixed notation from 1e-4 up to
// below 10^n, otherwise with an exponent of at least two digits. The digits
// never end in a zero, so "%g" would keep every one of them.
static size_t put_decimal(char *out, int negative, const char *digits, int n, int exp10)
{
    char *o = out;
    if (negative) *o++ = '-';
    if (exp10 < -4 || exp10 >= n) {
        *o++ = digits[0];
        if (n > 1) {
            *o++ = '.';
            memcpy(o, digits + 1, (size_t)n - 1);
            o += n - 1;
        }
        *o++ = 'e';
        *o++ = exp10 < 0 ? '-' : '+';
        int e = exp10 < 0 ? -exp10 : exp10;
        if (e >= 100) *o++ = (char)('0' + e / 100);
        *o++ = (char)('0' + e / 10 % 10);
        *o++ = (char)('0' + e % 10);
    } else if (exp10 >= 0) {
        memcpy(o, digits, (size_t)exp10 + 1);
        o += exp10 + 1;
        if (n > exp10 + 1) {
            *o++ = '.';
            memcpy(o, digits + exp10 + 1, (size_t)(n - exp10 - 1));
            o += n - exp10 - 1;
        }
    } else {
        *o++ = '0';
        *o++ = '.';
        for (int k = -1; k > exp10; k--) *o++ = '0';
        memcpy(o, digits, (size_t)n);
        o += n;
    }
    *o = 0;
    return (size_t)(o - out);
}

// "%g"'s own text for infinities and NaN, whatever the C library prints.
static size_t put_special(char *out, int negative, int nan)
{
    const char *t = nan ? (negative ? "-nan" : "nan") : (negative ? "-inf" : "inf");
    size_t n = strlen(t);
    memcpy(out, t, n + 1);
    return n;
}

// --- floats --------------------------------------------------------------

// The powers of five the search multiplies by, as 64-bit fixed-point
// numbers: for q = 0..30, floor(2^(pow5bits(q) - 1 + 59) / 5^q) + 1; for
// i = 0..46, 5^i shifted to 61 bits.
enum { pow5_inv_bitcount = 59, pow5_bitcount = 61 };

static const uint64_t pow5_inv_split[31] = {
    576460752303423489u, 461168601842738791u, 368934881474191033u,
    295147905179352826u, 472236648286964522u, 377789318629571618u,
    302231454903657294u, 483570327845851670u, 386856262276681336u,
    309485009821345069u, 495176015714152110u, 396140812571321688u,
    316912650057057351u, 507060240091291761u, 405648192073033409u,
    324518553658426727u, 519229685853482763u, 415383748682786211u,
    332306998946228969u, 531691198313966350u, 425352958651173080u,
    340282366920938464u, 544451787073501542u, 435561429658801234u,
    348449143727040987u, 557518629963265579u, 446014903970612463u,
    356811923176489971u, 570899077082383953u, 456719261665907162u,
    365375409332725730u,
};

static const uint64_t pow5_split[47] = {
    1152921504606846976u, 1441151880758558720u, 1801439850948198400u,
    2251799813685248000u, 1407374883553280000u, 1759218604441600000u,
    2199023255552000000u, 1374389534720000000u, 1717986918400000000u,
    2147483648000000000u, 1342177280000000000u, 1677721600000000000u,
    2097152000000000000u, 1310720000000000000u, 1638400000000000000u,
    2048000000000000000u, 1280000000000000000u, 1600000000000000000u,
    2000000000000000000u, 1250000000000000000u, 1562500000000000000u,
    1953125000000000000u, 1220703125000000000u, 1525878906250000000u,
    1907348632812500000u, 1192092895507812500u, 1490116119384765625u,
    1862645149230957031u, 1164153218269348144u, 1455191522836685180u,
    1818989403545856475u, 2273736754432320594u, 1421085471520200371u,
    1776356839400250464u, 2220446049250313080u, 1387778780781445675u,
    1734723475976807094u, 2168404344971008868u, 1355252715606880542u,
    1694065894508600678u, 2117582368135750847u, 1323488980084844279u,
    1654361225106055349u, 2067951531382569187u, 1292469707114105741u,
    1615587133892632177u, 2019483917365790221u,
};

// ceil(log2(5^e)) for 1 <= e (1 for e = 0), floor(log10(2^e)) and
// floor(log10(5^e)), each exact over the exponents a double has.
static inline int pow5bits(int e) { return (int)(((uint32_t)e * 1217359u) >> 19) + 1; }
static inline uint32_t log10_pow2(int e) { return ((uint32_t)e * 78913u) >> 18; }
static inline uint32_t log10_pow5(int e) { return ((uint32_t)e * 732923u) >> 20; }

static inline int pow5_factor(uint32_t v)
{
    int k = 0;
    while (v % 5 == 0) {
        v /= 5;
        k++;
    }
    return k;
}

static inline int multiple_of_pow5(uint32_t v, uint32_t p) { return pow5_factor(v) >= (int)p; }
static inline int multiple_of_pow2(uint32_t v, uint32_t p) { return (v & ((1u << p) - 1)) == 0; }

// (m * factor) >> shift for shift above 32, in 64-bit pieces.
static inline uint32_t mul_shift(uint32_t m, uint64_t factor, int shift)
{
    uint64_t lo = (uint64_t)m * (uint32_t)factor;
    uint64_t hi = (uint64_t)m * (uint32_t)(factor >> 32);
    uint64_t sum = (lo >> 32) + hi;
    return (uint32_t)(sum >> (shift - 32));
}

// The shortest digits of a positive finite float: *exp10 is the power of
// ten of the last digit. Among the shortest the one nearest the float,
// ties to even, which is also what "%.*g" prints at that length.
static uint32_t float_digits(uint32_t mantissa, uint32_t exponent, int *exp10)
{
    int e2;
    uint32_t m2;
    if (exponent == 0) {
        e2 = 1 - 127 - 23 - 2;
        m2 = mantissa;
    } else {
        e2 = (int)exponent - 127 - 23 - 2;
        m2 = (1u << 23) | mantissa;
    }
    // The decimals that read back as the float lie between the midpoints
    // to its neighbours, mm and mp (times 2^e2), both included when the
    // mantissa is even, as round-half-even reading takes them.
    const int accept_bounds = (m2 & 1) == 0;
    const uint32_t mv = 4 * m2, mp = 4 * m2 + 2;
    const uint32_t mm_shift = mantissa != 0 || exponent <= 1;
    const uint32_t mm = 4 * m2 - 1 - mm_shift;

    uint32_t vr, vp, vm;
    int e10;
    int vm_trailing_zeros = 0, vr_trailing_zeros = 0;
    uint32_t last_removed = 0;
    if (e2 >= 0) {
        const uint32_t q = log10_pow2(e2);
        e10 = (int)q;
        const int k = pow5_inv_bitcount + pow5bits((int)q) - 1;
        const int i = -e2 + (int)q + k;
        vr = mul_shift(mv, pow5_inv_split[q], i);
        vp = mul_shift(mp, pow5_inv_split[q], i);
        vm = mul_shift(mm, pow5_inv_split[q], i);
        if (q != 0 && (vp - 1) / 10 <= vm / 10) {
            // the digit removed last below is needed for rounding
            const int l = pow5_inv_bitcount + pow5bits((int)(q - 1)) - 1;
            last_removed = mul_shift(mv, pow5_inv_split[q - 1], -e2 + (int)q - 1 + l) % 10;
        }
        if (q <= 9) {
            // only one of mp, mv and mm can be a multiple of 5, if any
            if (mv % 5 == 0)
                vr_trailing_zeros = multiple_of_pow5(mv, q);
            else if (accept_bounds)
                vm_trailing_zeros = multiple_of_pow5(mm, q);
            else
                vp -= multiple_of_pow5(mp, q);
        }
    } else {
        const uint32_t q = log10_pow5(-e2);
        e10 = (int)q + e2;
        const int i = -e2 - (int)q;
        const int k = pow5bits(i) - pow5_bitcount;
        int j = (int)q - k;
        vr = mul_shift(mv, pow5_split[i], j);
        vp = mul_shift(mp, pow5_split[i], j);
        vm = mul_shift(mm, pow5_split[i], j);
        if (q != 0 && (vp - 1) / 10 <= vm / 10) {
            j = (int)q - 1 - (pow5bits(i + 1) - pow5_bitcount);
            last_removed = mul_shift(mv, pow5_split[i + 1], j) % 10;
        }
        if (q <= 1) {
            // mv has at least q trailing zero bits, and so vr trailing zeros
            vr_trailing_zeros = 1;
            if (accept_bounds)
                vm_trailing_zeros = mm_shift == 1;
            else
                --vp;
        } else if (q < 31) {
            vr_trailing_zeros = multiple_of_pow2(mv, q - 1);
        }
    }

    // Drop digits while the interval still holds a shorter number.
    int removed = 0;
    uint32_t output;
    if (vm_trailing_zeros || vr_trailing_zeros) {
        while (vp / 10 > vm / 10) {
            vm_trailing_zeros &= vm % 10 == 0;
            vr_trailing_zeros &= last_removed == 0;
            last_removed = vr % 10;
            vr /= 10;
            vp /= 10;
            vm /= 10;
            removed++;
        }
        if (vm_trailing_zeros) {
            while (vm % 10 == 0) {
                vr_trailing_zeros &= last_removed == 0;
                last_removed = vr % 10;
                vr /= 10;
                vp /= 10;
                vm /= 10;
                removed++;
            }
        }
        // exactly halfway: round to even
        if (vr_trailing_zeros && last_removed == 5 && vr % 2 == 0) last_removed = 4;
        output = vr + ((vr == vm && (!accept_bounds || !vm_trailing_zeros)) || last_removed >= 5);
    } else {
        while (vp / 10 > vm / 10) {
            last_removed = vr % 10;
            vr /= 10;
            vp /= 10;
            vm /= 10;
            removed++;
        }
        output = vr + (vr == vm || last_removed >= 5);
    }
    *exp10 = e10 + removed;
    return output;
}

size_t number_text_float(char *out, float v)
{
    uint32_t bits;
    memcpy(&bits, &v, sizeof bits);
    const int negative = (int)(bits >> 31);
    const uint32_t mantissa = bits & ((1u << 23) - 1), exponent = (bits >> 23) & 0xff;
    if (exponent == 0xff) return put_special(out, negative, mantissa != 0);
    if (exponent == 0 && mantissa == 0) return put_decimal(out, negative, "0", 1, 0);
    int exp10;
    uint32_t d = float_digits(mantissa, exponent, &exp10);
    char digits[10];
    int n = 0;
    for (uint32_t t = d; t; t /= 10) n++;
    for (int k = n - 1; k >= 0; k--, d /= 10) digits[k] = (char)('0' + d % 10);
    return put_decimal(out, negative, digits, n, exp10 + n - 1);
}

// --- doubles -------------------------------------------------------------

// The same search in 128-bit pieces, after Ryu's double writer.
#include "number_text_pow5.h"

static inline int pow5_factor64(uint64_t v)
{
    int k = 0;
    while (v % 5 == 0) {
        v /= 5;
        k++;
    }
    return k;
}

static inline int multiple_of_pow5_64(uint64_t v, uint32_t p) { return pow5_factor64(v) >= (int)p; }
static inline int multiple_of_pow2_64(uint64_t v, uint32_t p)
{
    return (v & ((UINT64_C(1) << p) - 1)) == 0;
}

// a * b as 128 bits: returns the low half, *hi the high one.
static inline uint64_t mul_128(uint64_t a, uint64_t b, uint64_t *hi)
{
    const uint64_t a_lo = (uint32_t)a, a_hi = a >> 32, b_lo = (uint32_t)b, b_hi = b >> 32;
    const uint64_t lo_lo = a_lo * b_lo, hi_lo = a_hi * b_lo, lo_hi = a_lo * b_hi;
    const uint64_t mid = (lo_lo >> 32) + (uint32_t)hi_lo + (uint32_t)lo_hi;
    *hi = a_hi * b_hi + (hi_lo >> 32) + (lo_hi >> 32) + (mid >> 32);
    return (mid << 32) | (uint32_t)lo_lo;
}

// (m * factor) >> shift, factor 128 bits, m at most 55 bits, shift from 65
// to 127.
static inline uint64_t mul_shift64(uint64_t m, const uint64_t factor[2], int shift)
{
    uint64_t high1, high0;
    const uint64_t low1 = mul_128(m, factor[1], &high1);
    mul_128(m, factor[0], &high0);
    const uint64_t sum = high0 + low1;
    if (sum < high0) ++high1;
    const int by = shift - 64;
    return (high1 << (64 - by)) | (sum >> by);
}

// The shortest digits of a positive finite double, as float_digits.
static uint64_t double_digits(uint64_t mantissa, uint32_t exponent, int *exp10)
{
    int e2;
    uint64_t m2;
    if (exponent == 0) {
        e2 = 1 - 1023 - 52 - 2;
        m2 = mantissa;
    } else {
        e2 = (int)exponent - 1023 - 52 - 2;
        m2 = (UINT64_C(1) << 52) | mantissa;
    }
    const int accept_bounds = (m2 & 1) == 0;
    const uint64_t mv = 4 * m2, mp = 4 * m2 + 2;
    const uint32_t mm_shift = mantissa != 0 || exponent <= 1;
    const uint64_t mm = 4 * m2 - 1 - mm_shift;

    uint64_t vr, vp, vm;
    int e10;
    int vm_trailing_zeros = 0, vr_trailing_zeros = 0;
    if (e2 >= 0) {
        const uint32_t q = log10_pow2(e2) - (e2 > 3);
        e10 = (int)q;
        const int k = double_pow5_inv_bitcount + pow5bits((int)q) - 1;
        const int i = -e2 + (int)q + k;
        vr = mul_shift64(mv, double_pow5_inv_split[q], i);
        vp = mul_shift64(mp, double_pow5_inv_split[q], i);
        vm = mul_shift64(mm, double_pow5_inv_split[q], i);
        if (q <= 21) {
            // only one of mp, mv and mm can be a multiple of 5, if any
            if (mv % 5 == 0)
                vr_trailing_zeros = multiple_of_pow5_64(mv, q);
            else if (accept_bounds)
                vm_trailing_zeros = multiple_of_pow5_64(mm, q);
            else
                vp -= multiple_of_pow5_64(mp, q);
        }
    } else {
        const uint32_t q = log10_pow5(-e2) - (-e2 > 1);
        e10 = (int)q + e2;
        const int i = -e2 - (int)q;
        const int k = pow5bits(i) - double_pow5_bitcount;
        const int j = (int)q - k;
        vr = mul_shift64(mv, double_pow5_split[i], j);
        vp = mul_shift64(mp, double_pow5_split[i], j);
        vm = mul_shift64(mm, double_pow5_split[i], j);
        if (q <= 1) {
            // mv has at least q trailing zero bits, and so vr trailing zeros
            vr_trailing_zeros = 1;
            if (accept_bounds)
                vm_trailing_zeros = mm_shift == 1;
            else
                --vp;
        } else if (q < 63) {
            vr_trailing_zeros = multiple_of_pow2_64(mv, q);
        }
    }

    // Drop digits while the interval still holds a shorter number.
    int removed = 0;
    uint32_t last_removed = 0;
    uint64_t output;
    if (vm_trailing_zeros || vr_trailing_zeros) {
        while (vp / 10 > vm / 10) {
            vm_trailing_zeros &= vm % 10 == 0;
            vr_trailing_zeros &= last_removed == 0;
            last_removed = (uint32_t)(vr % 10);
            vr /= 10;
            vp /= 10;
            vm /= 10;
            removed++;
        }
        if (vm_trailing_zeros) {
            while (vm % 10 == 0) {
                vr_trailing_zeros &= last_removed == 0;
                last_removed = (uint32_t)(vr % 10);
                vr /= 10;
                vp /= 10;
                vm /= 10;
                removed++;
            }
        }
        // exactly halfway: round to even
        if (vr_trailing_zeros && last_removed == 5 && vr % 2 == 0) last_removed = 4;
        output = vr + ((vr == vm && (!accept_bounds || !vm_trailing_zeros)) || last_removed >= 5);
    } else {
        while (vp / 10 > vm / 10) {
            last_removed = (uint32_t)(vr % 10);
            vr /= 10;
            vp /= 10;
            vm /= 10;
            removed++;
        }
        output = vr + (vr == vm || last_removed >= 5);
    }
    *exp10 = e10 + removed;
    return output;
}

size_t number_text_double(char *out, double v)
{
    uint64_t bits;
    memcpy(&bits, &v, sizeof bits);
    const int negative = (int)(bits >> 63);
    const uint64_t mantissa = bits & ((UINT64_C(1) << 52) - 1);
    const uint32_t exponent = (uint32_t)(bits >> 52) & 0x7ff;
    if (exponent == 0x7ff) return put_special(out, negative, mantissa != 0);
    if (exponent == 0 && mantissa == 0) return put_decimal(out, negative, "0", 1, 0);
    int exp10;
    uint64_t d = double_digits(mantissa, exponent, &exp10);
    char digits[20];
    int n = 0;
    for (uint64_t t = d; t; t /= 10) n++;
    for (int k = n - 1; k >= 0; k--, d /= 10) digits[k] = (char)('0' + d % 10);
    return put_decimal(out, negative, digits, n, exp10 + n - 1);
}
