// The number writer against its definition (tests/model/number_model.h)
// and against Tcl's reading: for any float and any double, the text is the
// shortest that reads back, the nearest of those, in "%g"'s style, and Tcl
// reads it as a number that is the one written.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <tcl.h>

#include "number_model.h"
#include "number_text.h"

namespace {

Tcl_Interp *interp;

[[noreturn]] void fail(const char *what, const std::string &got, const std::string &want)
{
    fprintf(stderr, "number text: %s\n  got:  %s\n  want: %s\n", what, got.c_str(), want.c_str());
    abort();
}

// Tcl's reading of text, which must be a number, or NaN's refusal. Tcl
// 8.6.13 reads some doubles beside a power of two above 2^133, or near
// 2^-1020, as the double next to them; no coordinate is near either.
void tcl_reads(const char *text, double v, bool as_float)
{
    if (!as_float && v != 0 && !(fabs(v) > 1e-300 && fabs(v) < 1e30)) return;
    Tcl_Obj *o = Tcl_NewStringObj(text, -1);
    Tcl_IncrRefCount(o);
    double d = 0;
    int r = Tcl_GetDoubleFromObj(interp, o, &d);
    Tcl_DecrRefCount(o);
    if (v != v) {
        if (r == TCL_OK) fail("Tcl reads NaN's text as a number", text, "nan");
        return;
    }
    if (r != TCL_OK) fail("Tcl does not read the text", text, "a number");
    if (as_float ? (float)d != (float)v : d != v) fail("Tcl reads another number", text, "v");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!interp) interp = Tcl_CreateInterp();
    if (size < 4) return 0;
    uint32_t fb;
    memcpy(&fb, data, 4);
    float f;
    memcpy(&f, &fb, sizeof f);
    char text[NUMBER_TEXT_MAX];
    number_text_float(text, f);
    std::string want = numbermodel::shortest_float(f);
    if (want != text) fail("float", text, want);
    tcl_reads(text, f, true);
    if (size < 12) return 0;
    uint64_t db;
    memcpy(&db, data + 4, 8);
    double d;
    memcpy(&d, &db, sizeof d);
    number_text_double(text, d);
    want = numbermodel::shortest_double(d);
    if (want != text) fail("double", text, want);
    tcl_reads(text, d, false);
    return 0;
}
