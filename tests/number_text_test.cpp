// The number writer against its definition, the C library's: every text is
// what "%.*g" prints at the smallest precision whose reading (strtof for
// floats, strtod for doubles) gives the number back. Tcl reads every text
// back as the number too.
#include <gtest/gtest.h>
#include <tcl.h>

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "number_model.h"
#include "number_text.h"
#include "number_text_pow5.h"

namespace {

using numbermodel::shortest_double;
using numbermodel::shortest_float;

std::string text_of(float v)
{
    char buf[NUMBER_TEXT_MAX];
    size_t n = number_text_float(buf, v);
    EXPECT_EQ(n, strlen(buf));
    return buf;
}

std::string text_of(double v)
{
    char buf[NUMBER_TEXT_MAX];
    size_t n = number_text_double(buf, v);
    EXPECT_EQ(n, strlen(buf));
    return buf;
}

float float_of_bits(uint32_t b)
{
    float f;
    memcpy(&f, &b, sizeof f);
    return f;
}

double double_of_bits(uint64_t b)
{
    double d;
    memcpy(&d, &b, sizeof d);
    return d;
}

const float finf = std::numeric_limits<float>::infinity();
const double dinf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(NumberText, ShortestTextInTheCLibrarysStyle)
{
    const struct {
        float v;
        const char *text;
    } floats[] = {
        {0.1f, "0.1"},           {3, "3"},
        {1e-7f, "1e-07"},        {2084465664.0f, "2.0844657e+09"},
        {100, "1e+02"},          {120, "1.2e+02"},
        {0, "0"},                {-0.0f, "-0"},
        {0.0001f, "0.0001"},     {0.00001f, "1e-05"},
        {1.5f, "1.5"},           {-2.25f, "-2.25"},
        {123456, "123456"},      {1234567, "1234567"},
        {16777216, "16777216"},  {16777217.0f, "16777216"},
        {0.3f, "0.3"},           {1.0f / 3, "0.33333334"},
        {FLT_MAX, "3.4028235e+38"}, {FLT_MIN, "1.1754944e-38"},
        {1e-45f, "1e-45"},       {-1e30f, "-1e+30"},
        {0x1p-96f, "1.2621775e-29"},
        {finf, "inf"},           {-finf, "-inf"},
    };
    for (const auto &c : floats) {
        EXPECT_EQ(text_of(c.v), c.text) << c.text;
        EXPECT_EQ(shortest_float(c.v), c.text) << c.text;
    }
    EXPECT_EQ(text_of(std::numeric_limits<float>::quiet_NaN()), shortest_float(NAN));
    const struct {
        double v;
        const char *text;
    } doubles[] = {
        {0.1, "0.1"}, {(double)0.1f, "0.10000000149011612"}, {1e-300, "1e-300"},
        {3, "3"},     {-0.0, "-0"}, {DBL_MAX, "1.7976931348623157e+308"},
        {5e-324, "5e-324"},   {dinf, "inf"}, {-dinf, "-inf"},
        {0x1p-96, "1.262177448353619e-29"}, {0x1p+800, "6.668014432879854e+240"},
    };
    for (const auto &c : doubles) {
        EXPECT_EQ(text_of(c.v), c.text) << c.text;
        EXPECT_EQ(shortest_double(c.v), c.text) << c.text;
    }
    // a double holding a float's value at the float's precision, where the
    // plug-in's floats are 32-bit
    char buf[NUMBER_TEXT_MAX];
    number_text_value(buf, (double)0.1f);
    EXPECT_STREQ(buf, PD_FLOATSIZE == 64 ? "0.10000000149011612" : "0.1");
    number_text_value(buf, 0.1);
    EXPECT_STREQ(buf, "0.1");
    number_text_value(buf, 1e300);
    EXPECT_STREQ(buf, "1e+300");
}

// Floats of every exponent, at random and at the ends of each binade, and
// random doubles, against the definition.
TEST(NumberText, EveryKindOfNumberMatchesTheDefinition)
{
    std::mt19937_64 rng(11);
    for (uint32_t exponent = 0; exponent < 255; exponent++)
        for (int k = 0; k < 400; k++) {
            uint32_t mantissa = k < 4 ? (k & 1 ? 0x7fffffu : k / 2) : (uint32_t)rng() & 0x7fffffu;
            uint32_t sign = (uint32_t)(k & 2) << 30;
            float v = float_of_bits(sign | exponent << 23 | mantissa);
            ASSERT_EQ(text_of(v), shortest_float(v)) << std::hexfloat << v;
        }
    // decimals as a text of points gives them: few digits, read as floats
    for (int k = 0; k < 200000; k++) {
        char buf[64];
        snprintf(buf, sizeof buf, "%.*fe%d", (int)(rng() % 8), (double)(rng() % 100000000) / 1e4,
                 (int)(rng() % 80) - 40);
        float v = strtof(buf, nullptr);
        ASSERT_EQ(text_of(v), shortest_float(v)) << buf;
    }
    for (int k = 0; k < 100000; k++) {
        double v = double_of_bits(rng());
        if (v != v) continue;
        ASSERT_EQ(text_of(v), shortest_double(v)) << std::hexfloat << v;
    }
    for (int e = -1074; e < 1024; e++) {
        double v = ldexp(1.0, e);
        ASSERT_EQ(text_of(v), shortest_double(v)) << std::hexfloat << v;
    }
}

// Doubles where the search is at its edges: beside every power of two,
// where the numbers below lie twice as near as those above; halfway cases,
// where the digits end in a 5 and round to even (dyadic fractions and the
// integers); few-digit decimals of every exponent; floats' values, and the
// corners of ovals worked out from them.
TEST(NumberText, DoublesAtTheSearchsEdgesMatchTheDefinition)
{
    auto check = [](double v) { ASSERT_EQ(text_of(v), shortest_double(v)) << std::hexfloat << v; };
    for (int e = -1074; e < 1024; e++) {
        double v = ldexp(1.0, e);
        for (double w : {v, nextafter(v, 0.0), nextafter(v, dinf), -v}) check(w);
    }
    for (int j = 0; j <= 12; j++)
        for (int k = 1; k < 2000; k++) check(ldexp((double)k, -j));
    for (int k = 0; k < 20000; k++) check((double)k * 1000 + k % 7);
    for (int e = -325; e <= 308; e++)
        for (int d : {1, 2, 5, 9, 17, 25, 99, 123456789}) {
            char buf[64];
            snprintf(buf, sizeof buf, "%de%d", d, e);
            check(strtod(buf, nullptr));
        }
    std::mt19937_64 rng(5);
    for (int k = 0; k < 50000; k++) {
        float f = float_of_bits((uint32_t)rng());
        if (f != f) continue;
        check((double)f);
        float u = (float)((double)(rng() % 100000) / 100000);
        check(10 + (double)u * 400 - 4.5);
    }
    check(double_of_bits(1));
    check(DBL_MAX);
    check(-DBL_MIN);
}

// The double writer's tables, worked out again from 5^q in whole numbers:
// the inverse is the least number above 2^(pow5bits(q) - 1 + 125) / 5^q,
// and the power 5^i's first 125 bits.
TEST(NumberText, TheDoubleWritersPowersOfFiveAreExact)
{
    // whole numbers in 32-bit pieces, the lowest first
    using Big = std::vector<uint32_t>;
    auto trim = [](Big &b) {
        while (!b.empty() && b.back() == 0) b.pop_back();
    };
    auto times = [&](const Big &a, const Big &b) {
        Big r(a.size() + b.size() + 1, 0);
        for (size_t i = 0; i < a.size(); i++) {
            uint64_t carry = 0;
            for (size_t j = 0; j < b.size(); j++) {
                uint64_t t = (uint64_t)a[i] * b[j] + r[i + j] + carry;
                r[i + j] = (uint32_t)t;
                carry = t >> 32;
            }
            for (size_t k = i + b.size(); carry; k++) {
                uint64_t t = (uint64_t)r[k] + carry;
                r[k] = (uint32_t)t;
                carry = t >> 32;
            }
        }
        trim(r);
        return r;
    };
    auto compare = [&](Big a, Big b) {
        trim(a);
        trim(b);
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        for (size_t i = a.size(); i-- > 0;)
            if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        return 0;
    };
    auto of_128 = [](const uint64_t v[2]) {
        return Big{(uint32_t)v[0], (uint32_t)(v[0] >> 32), (uint32_t)v[1], (uint32_t)(v[1] >> 32)};
    };
    auto power_of_two = [](int k) {
        Big b((size_t)k / 32 + 1, 0);
        b[(size_t)k / 32] = 1u << (k % 32);
        return b;
    };
    auto bits = [](const Big &b) {
        int n = (int)b.size() * 32;
        for (uint32_t top = b.back(); !(top & 0x80000000u); top <<= 1) n--;
        return n;
    };
    auto pow5bits = [](int e) { return (int)(((uint32_t)e * 1217359u) >> 19) + 1; };
    Big five{1};
    for (int q = 0; q < 342; q++) {
        // ceil(log2(5^q)), as the writer works it out
        if (q > 0) ASSERT_EQ(pow5bits(q), bits(five)) << q;
        Big inverse = of_128(double_pow5_inv_split[q]);
        Big two = power_of_two(pow5bits(q) - 1 + double_pow5_inv_bitcount);
        Big below = inverse;
        for (size_t i = 0; i < below.size(); i++)  // inverse - 1, which is never 0
            if (below[i]-- != 0) break;
        EXPECT_LE(compare(times(below, five), two), 0) << q;
        EXPECT_GT(compare(times(inverse, five), two), 0) << q;
        if (q < 326) {
            // 5^q's first 125 bits, as the table's number times 2^shift
            // (shift may be below zero) is 5^q less what lies below
            int shift = bits(five) - double_pow5_bitcount;
            Big split = of_128(double_pow5_split[q]);
            EXPECT_EQ(bits(split), double_pow5_bitcount) << q;
            Big low = shift >= 0 ? times(split, power_of_two(shift)) : split;
            Big high = shift >= 0 ? five : times(five, power_of_two(-shift));
            Big next = split;
            for (size_t i = 0; i <= next.size(); i++) {  // split + 1
                if (i == next.size()) next.push_back(0);
                if (++next[i] != 0) break;
            }
            if (shift >= 0) next = times(next, power_of_two(shift));
            EXPECT_LE(compare(low, high), 0) << q;
            EXPECT_GT(compare(next, high), 0) << q;
        }
        uint64_t carry = 0;
        for (uint32_t &limb : five) {
            uint64_t t = (uint64_t)limb * 5 + carry;
            limb = (uint32_t)t;
            carry = t >> 32;
        }
        if (carry) five.push_back((uint32_t)carry);
    }
}

// Tcl takes every text as a number, and that number is the one written.
TEST(NumberText, TclReadsEveryTextBack)
{
    Tcl_Interp *interp = Tcl_CreateInterp();
    std::mt19937 rng(3);
    auto reads = [&](const std::string &text, double *out) {
        Tcl_Obj *o = Tcl_NewStringObj(text.c_str(), -1);
        Tcl_IncrRefCount(o);
        int ok = Tcl_GetDoubleFromObj(interp, o, out) == TCL_OK;
        Tcl_DecrRefCount(o);
        return ok;
    };
    for (int k = 0; k < 20000; k++) {
        float f = float_of_bits((uint32_t)rng());
        double d;
        if (f != f) continue;
        ASSERT_TRUE(reads(text_of(f), &d)) << text_of(f);
        EXPECT_EQ((float)d, f) << text_of(f);
        // Tcl 8.6.13 reads some doubles beside a power of two above 2^133,
        // or near 2^-1020, as the double next to them: none such here
        double v = ldexp(double_of_bits((uint64_t)rng() << 32 | rng()), -1000) * 1e250;
        if (v != v || !(fabs(v) < 1e30)) continue;
        ASSERT_TRUE(reads(text_of(v), &d)) << text_of(v);
        EXPECT_EQ(d, v) << text_of(v);
    }
    double d;
    for (const char *special : {"inf", "-inf"}) {
        ASSERT_TRUE(reads(special, &d)) << special;
        EXPECT_TRUE(isinf(d)) << special;
    }
    for (const char *special : {"nan", "-nan"}) {
        // a NaN is a number to Tcl's reader, though expr refuses to compute with it
        Tcl_Obj *o = Tcl_NewStringObj(special, -1);
        Tcl_IncrRefCount(o);
        EXPECT_EQ(Tcl_GetDoubleFromObj(interp, o, &d), TCL_ERROR) << special;
        EXPECT_STREQ(Tcl_GetStringResult(interp), "floating point value is Not a Number");
        Tcl_DecrRefCount(o);
    }
    Tcl_DeleteInterp(interp);
}
