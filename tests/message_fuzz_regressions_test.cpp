// Short sequences the message fuzzer once failed on, replayed as they are
// and checked step by step against the model.
#include "fuzz_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace fuzz;

namespace {

Atom N(const std::string& w) { return Atom::num(w); }
Atom S(const std::string& t) { return Atom::sym(t); }
[[maybe_unused]] Atom P(const std::string& a, const std::string& b, const std::string& c)
{
    return Atom::product(a, b, c);
}

void expect_clean(const std::vector<Step>& steps)
{
    Options o;
    Outcome r = replay(steps, o);
    EXPECT_FALSE(r.mismatch) << describe(r);
    EXPECT_EQ(r.tcl_errors, 0u);
    EXPECT_EQ(r.sanitizer_reports, 0u);
}

}  // namespace

// A carriage return in an identifier reached the GUI as a line end and cut
// the identifier there; every message that names the point, and a text
// that holds it, keeps it whole.
TEST(FuzzRegressions, CarriageReturnInAnIdentifier)
{
    expect_clean({
        {Op::Msg, "setpoint", {S("cr\rhere"), N("6"), N("0.669")}, 0, 0, {}, 0, 0, 0, 0, {}},
        {Op::Msg, "setpoint", {S("\r"), N("0.5"), N("0.5")}, 2, 0, {}, 0, 0, 0, 0, {}},
        {Op::Msg, "pointcolor", {S("cr\rhere"), N("3")}, 0, 0, {}, 0, 0, 0, 0, {}},
        {Op::Msg, "highlight", {S("\r"), S("cr\rhere")}, 0, 0, {}, 0, 0, 0, 0, {}},
        {Op::LoadText, "", {}, 0, 0, {S("a\r\rb"), N("0.25"), N("0.75"), Atom::semi()}, 0, 0, 0, 0, {}},
        {Op::Msg, "setpoints", {S("fz_pts")}, 0, 0, {}, 0, 0, 0, 0, {}},
    });
}

// Turning the outline off left the frame's black border standing until the
// next redraw, which a queued redraw may or may not bring.
TEST(FuzzRegressions, FrameBorderFollowsTheOutlineAtOnce)
{
    expect_clean({
        {Op::Msg, "setpoint", {S("a"), N("0.5"), N("0.5")}, 0, 0, {}, 0, 0, 0, 0, {}},
        {Op::Msg, "outline", {N("0")}, 0, 0, {}, 0, 0, 0, 0, {}},
        {Op::Msg, "outline", {N("1")}, 2, 0, {}, 0, 0, 0, 0, {}},
    });
}

// A redraw and the size callback make the frame anew on top of everything:
// the edit outline and the nubs were left under its white fill, and the
// selection's blue outline under its black border.
TEST(FuzzRegressions, OutlineAndNubsStayOverTheFrame)
{
    expect_clean({
        {Op::Editor, "editmode", {N("1")}, 0, 0, {}, 0, 0, 0, 0, {}},
        {Op::Msg, "setpoint", {S("a"), N("0.5"), N("0.5")}, 0, 0, {}, 0, 0, 0, 0, {}},
        {Op::Msg, "_qplotsize", {S("@width"), S("@height")}, 2, 0, {}, 0, 0, 0, 0, {}},
        {Op::Move, "Up", {}, 0, 0, {}, 0, 0, 0, 1, {}},
        {Op::Msg, "xrange", {N("0"), N("2")}, 0, 0, {}, 0, 0, 0, 0, {}},
    });
}


// The model took a second "selectall" for one that deselects everything,
// though a box placed by the patch in between was not selected yet.
TEST(FuzzRegressions, SelectAllAfterABoxIsPlaced)
{
    expect_clean({
        {Op::Editor, "selectall", {}, 0, 0, {}, 0, 0, 0, 0, {}},
        {Op::DynObj, "msg", {}, 0, 0, {}, 0, 0, 0, 0, {}},
        {Op::Editor, "selectall", {}, 0, 0, {}, 0, 0, 0, 0, {}},
        {Op::Editor, "selectall", {}, 0, 0, {}, 0, 0, 0, 0, {}},
    });
}

// A single-point message whose new oval has endless corners (an endless
// point-size scale) wrote them as "-inf", which the canvas's create takes
// for an option: the oval was not made and the rest of the GUI's chunk was
// lost.
TEST(FuzzRegressions, AnOvalWithEndlessCornersIsMade)
{
    expect_clean({
        {Op::Msg, "pointsizescale", {P("1e+300", "1e+300", "1")}, 0, 0, {}, 0, 0, 0, 0, {}},
        {Op::Msg, "setpoint", {S("p1"), N("0.517"), N("0.758")}, 2, 0, {}, 0, 0, 0, 0, {}},
        {Op::Msg, "setpoint", {S("b"), N("0.5"), N("0.25"), N("0.6816"), N("1")}, 0, 0, {}, 0, 0, 0, 0, {}},
    });
}
