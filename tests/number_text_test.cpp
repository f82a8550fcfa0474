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

#include "number_model.h"
#include "number_text.h"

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
