// Drawing less than everything: redraws that wait in the host's GUI queue,
// and single-point messages that change only their points' ovals. After
// every round trip the canvas must be what a full redraw after each message
// would leave: the same items, coordinates, colours and stacking order.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace pdtest;

namespace {

// A plotter of 200 x 150 at 10 60 hearing "plot", in edit mode so that its
// nubs are drawn, with texts pts and lab.
class Partial : public PatchTest {
protected:
    Partial() : PatchTest("p") {}

    void SetUp() override
    {
        open();
        gui.send(w + " editmode 1;");
        add(10, 60, "quarn.plotter 200 150 -receive plot");
        add(300, 10, "text define pts");
        add(300, 40, "text define lab");
        add(300, 70, "quarn.plotter 50 50");  // a neighbour drawn above it
        gui.send("pts addline k0 0.5 0.5 \\; k3 -1 0.5 \\; n1 0.2 0.9 \\; k7 0.9 0.1 \\; ;"
                 "lab addline k0 2 \\; k5 4 \\; n2 -1 \\; ;");
        gui.sync();
        id = gui.object_ids(w).front();
        dict = id + "_pointdict";
        list = id + "_highlighted";
    }

    // The plotter's shown items, bottom first: tag, type, coordinates, fill.
    std::vector<std::string> canvas()
    {
        return split_lines(gui.eval(
            "set out {}\n"
            "foreach i [" + w + ".c find all] {\n"
            "  set t [lindex [" + w + ".c gettags $i] 0]\n"
            "  if {![string match " + id + "_* $t]} continue\n"
            "  if {[" + w + ".c itemcget $i -state] eq {hidden}} continue\n"
            "  set f {}; catch {set f [" + w + ".c itemcget $i -fill]}\n"
            "  lappend out [list $t [" + w + ".c type $i] [" + w + ".c coords $i] $f]\n"
            "}\n"
            "join $out \\n"));
    }

    static std::vector<std::string> split_lines(const std::string& s)
    {
        std::vector<std::string> out;
        std::size_t from = 0;
        while (from < s.size()) {
            std::size_t nl = s.find('\n', from);
            if (nl == std::string::npos) nl = s.size();
            out.push_back(s.substr(from, nl - from));
            from = nl + 1;
        }
        return out;
    }

    // Draws everything again with the geometry in force.
    void full_redraw() { run_fudi("plot xrange " + xrange + ";"); }

    std::string xrange = "0 1";
};

// Random bursts of point, highlight, label, range and load messages, each
// sent as one batch: the canvas they leave is the one a full redraw draws.
TEST_F(Partial, BurstsLeaveWhatAFullRedrawDraws)
{
    std::mt19937 rng(9);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto num = [&](double lo, double hi) {
        return std::to_string(lo + (hi - lo) * (rng() % 1000) / 999.0);
    };
    auto ident = [&] { return (pick(4) ? "k" : "n") + std::to_string(pick(12)); };
    for (int burst = 0; burst < 60; burst++) {
        SCOPED_TRACE("burst " + std::to_string(burst));
        std::string fudi;
        int n = 1 + pick(10);
        for (int m = 0; m < n; m++) {
            std::string msg;
            switch (pick(burst % 10 == 9 ? 14 : 10)) {
            case 0: case 1: case 2:
                msg = "setpoint " + ident() + " " + num(-0.3, 1.3) + " " + num(-0.3, 1.3);
                if (pick(2)) msg += " " + num(-1, 6) + " " + num(-2, 7);
                break;
            case 3: msg = "pointsize " + ident() + " " + num(0, 5); break;
            case 4: msg = "pointcolor " + ident() + " " + num(-2, 7); break;
            case 5: case 6: {
                msg = "highlight";
                for (int k = pick(4); k > 0; k--) msg += " " + (pick(5) ? ident() : "ghost");
                break;
            }
            case 7: msg = "highlight " + ident() + " 3"; break;  // refused
            case 8: msg = "setpoint " + ident() + " " + num(0, 1) + " " + num(0, 1); break;
            case 9: msg = "pointcolor " + ident() + " " + std::to_string(pick(7)); break;
            case 10:
                xrange = pick(2) ? "0 1" : "-0.2 1.1";
                msg = "xrange " + xrange;
                break;
            case 11: msg = "pointsizescale " + num(1, 4); break;
            case 12: msg = pick(2) ? "setlabels lab" : "setpoints pts"; break;
            case 13: msg = "clear"; break;
            }
            fudi += "plot " + msg + ";";
        }
        // a refused highlight draws nothing until the next message draws
        // everything, so end every burst with a message that does
        fudi += "plot pointcolor " + ident() + " " + std::to_string(pick(7)) + ";";
        run_fudi(fudi);
        const std::vector<std::string> after = canvas();
        const std::string points = whole_dict();
        full_redraw();
        EXPECT_EQ(whole_dict(), points);
        EXPECT_EQ(after, canvas()) << fudi;
        if (HasFailure()) break;
    }
    // the frame at the bottom, the nubs on top
    std::vector<std::string> mine = canvas();
    ASSERT_FALSE(mine.empty());
    EXPECT_EQ(mine.front().rfind(id + "_frame", 0), 0u) << mine.front();
    EXPECT_EQ(mine.back().rfind(id + "_out", 0), 0u) << mine.back();
}

// An entry the last full redraw passed over, and one new to the dictionary
// that is not yet complete, both show in their place in the order once they
// are complete and in range; a point that leaves the range and comes back
// keeps its place.
TEST_F(Partial, PointsShowInTheirPlaceInTheOrder)
{
    run_fudi("plot setpoint a 0.1 0.5; plot setpoint b 2 0.5; plot setpoint c 0.3 0.5;"
             "plot range 0 1;");
    EXPECT_EQ(ovals(gui, w, id).size(), 2u);
    const std::vector<std::pair<std::string, std::vector<double>>> steps = {
        {"plot setpoint b 0.2 0.5;", {0.1, 0.2, 0.3}},                      // passed over
        {"plot pointcolor d 3; plot pointsize d 2;", {0.1, 0.2, 0.3}},    // incomplete
        {"plot setpoint e 0.5 0.5;", {0.1, 0.2, 0.3, 0.5}},
        {"plot setpoint d 0.4 0.5 2 3;", {0.1, 0.2, 0.3, 0.4, 0.5}},     // now complete
        {"plot setpoint a 1.5 0.5;", {0.2, 0.3, 0.4, 0.5}},               // leaves
        {"plot setpoint a 0.15 0.5;", {0.15, 0.2, 0.3, 0.4, 0.5}},        // and comes back
    };
    for (const auto& [fudi, xs] : steps) {
        SCOPED_TRACE(fudi);
        const std::size_t frame = redraws(gui, id);
        run_fudi(fudi);
        EXPECT_EQ(redraws(gui, id), frame);  // no full redraw
        std::vector<double> got;
        for (const Oval& o : ovals(gui, w, id)) got.push_back((o.cx - 10) / 200);
        ASSERT_EQ(got.size(), xs.size());
        for (std::size_t i = 0; i < xs.size(); i++) EXPECT_NEAR(got[i], xs[i], 1e-6) << i;
        const std::vector<std::string> after = canvas();
        full_redraw();
        EXPECT_EQ(after, canvas());
    }
}

// A redraw that moves the ovals there were gives each its fill and shows
// it, also where an update changed or hid that oval since and the fill it
// gets is the one it was drawn with.
TEST_F(Partial, ARedrawUndoesWhatUpdatesChanged)
{
    run_fudi("plot setpoint a 0.1 0.5; plot setpoint b 0.2 0.5 1 2; plot range 0 1;");
    run_fudi("plot setpoint a 1.5 0.5; plot pointcolor b 4;");  // hidden, recoloured
    run_fudi("plot xrange 0 2; plot pointcolor b 2;");
    const std::vector<std::string> moved = canvas();
    ASSERT_EQ(ovals(gui, w, id).size(), 2u);
    gui.eval(w + ".c delete " + id + "_points");
    xrange = "0 2";
    full_redraw();
    EXPECT_EQ(moved, canvas());
}

// An update that reaches the GUI in the same chunk as the walk before it,
// before the GUI has been idle, finds the ovals that walk drew: the chunk
// of a full redraw and a single-point message, replayed as one, leaves what
// a full redraw draws.
TEST_F(Partial, AnUpdateInTheWalksChunkFindsItsOvals)
{
    run_fudi("plot setpoint a 0.1 0.5; plot setpoint b 0.2 0.5; plot setpoint c 0.3 0.5;");
    auto mine = [](const std::string& raw) {
        std::string out, line;
        std::istringstream in(raw);
        while (std::getline(in, line))
            if (line.rfind("pdtk_", 0) != 0) out += line + "\n";
        return out;
    };
    const std::string redraw = mine(run_fudi("plot range 0 1;").first);
    ASSERT_NE(redraw.find("::qplot::draw "), std::string::npos) << redraw;
    const std::string moves = mine(run_fudi("plot setpoint b 0.6 0.7; plot pointcolor c 4;").first);
    ASSERT_NE(moves.find("::qplot::ovals " + id + " "), std::string::npos) << moves;
    const std::vector<std::string> drawn = gui.items(w, id + "_points");
    ASSERT_EQ(drawn.size(), 3u);
    gui.inject(redraw + moves);
    // the redraw moved the ovals there were, and the update moved and
    // recoloured those, making none
    EXPECT_EQ(gui.items(w, id + "_points"), drawn);
    const std::vector<std::string> after = canvas();
    std::vector<double> xs;
    for (const Oval& o : ovals(gui, w, id)) xs.push_back((o.cx - 10) / 200);
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_NEAR(xs[1], 0.6, 1e-6);
    full_redraw();
    EXPECT_EQ(after, canvas());
}

// Updates among thousands of points, drawn by the plug-in in many runs of
// ovals with entries passed over between them, find each point's oval from
// its entry index: the canvas ends as a full redraw draws it, also when a
// point the drawing passed over comes into range, and the plot's items stay
// together below the boxes made after it.
class ManyRuns : public Partial {};

TEST_F(ManyRuns, UpdatesLeaveWhatAFullRedrawDraws)
{
    const std::string c = w + ".c";
    const std::string neighbour_items = gui.eval(
        "llength [lsearch -all -not -glob [lmap i [" + c + " find all] {lindex [" + c +
        " gettags $i] 0}] " + id + "_*]");
    const int n = 3000;
    auto x_of = [](int i) { return -0.1 + 1.2 * ((i * 37) % 1000) / 999.0; };
    // in messages well within pd's input buffer
    std::string rows = "pts clear;";
    for (int i = 0; i < n; i++)
        rows += (i % 100 ? "" : "pts addline") + (" q" + std::to_string(i)) + " " +
                std::to_string(x_of(i)) + " " + std::to_string(((i * 61) % 1000) / 999.0) +
                (i % 100 == 99 ? " \\;;" : " \\;");
    run_fudi(rows + "plot setpoints pts;");
    // the other boxes' items over the plotter's, where a redraw that makes
    // ovals must leave them
    auto others_on_top = [&] {
        gui.eval("foreach i [" + c + " find all] {\n"
                 "  if {![string match " + id + "_* [lindex [" + c + " gettags $i] 0]]} {\n"
                 "    " + c + " raise $i\n"
                 "  }\n"
                 "}");
    };
    others_on_top();
    const std::size_t drawn = ovals(gui, w, id).size();
    ASSERT_GT(drawn, 2048u);
    ASSERT_LT(drawn, (std::size_t)n);
    std::mt19937 rng(5);
    std::set<int> left;  // moved out of range, and so passed over by a redraw
    auto any = [&] { return "q" + std::to_string(rng() % n); };
    auto inside = [&](bool leaves = false) {  // a point the drawing drew
        for (;;) {
            int i = (int)(rng() % n);
            if (x_of(i) < 0 || x_of(i) > 1 || left.count(i)) continue;
            if (leaves) left.insert(i);
            return "q" + std::to_string(i);
        }
    };
    auto num = [&] { return std::to_string((rng() % 1000) / 999.0); };
    for (int batch = 0; batch < 3; batch++) {
        SCOPED_TRACE("batch " + std::to_string(batch));
        std::string fudi;
        for (int m = 0; m < 120; m++) {
            switch (rng() % 6) {
            case 0: fudi += "plot setpoint " + inside() + " " + num() + " " + num() + ";"; break;
            case 1: fudi += "plot setpoint " + inside(true) + " 1.5 " + num() + ";"; break;
            case 2: fudi += "plot pointcolor " + any() + " " + std::to_string(rng() % 7) + ";"; break;
            case 3: fudi += "plot pointsize " + inside() + " " + std::to_string(rng() % 5) + ";"; break;
            case 4: fudi += "plot highlight " + any() + " " + inside() + " " + any() + ";"; break;
            case 5: fudi += "plot highlight " + inside() + " 2;"; break;  // refused
            }
        }
        fudi += "plot setpoint new" + std::to_string(batch) + " " + num() + " " + num() + ";";
        // the last batch brings a point the drawing passed over into range
        if (batch == 2) fudi += "plot setpoint q" + std::to_string(n - 1) + " 0.5 0.5;";
        fudi += "plot pointcolor " + inside() + " 3;";
        run_fudi(fudi);
        // the ovals are still the runs', and the point that comes into
        // range got one of its own
        EXPECT_EQ(gui.eval("info exists ::qplot::" + id + "::runs"), "1");
        const std::vector<std::string> after = canvas();
        const std::string points = whole_dict();
        full_redraw();
        EXPECT_EQ(whole_dict(), points);
        ASSERT_EQ(after, canvas());
        // redraws that move the ovals there were and add some, then delete
        // some, draw what creating them all anew draws, and keep the frame
        // and the ovals together in the canvas's stacking order, under the
        // items of the neighbour made after the plotter
        others_on_top();
        for (const char* range : {"-0.2 1.2", "0 1"}) {
            SCOPED_TRACE(range);
            const std::size_t before = ovals(gui, w, id).size();
            xrange = range;
            full_redraw();
            EXPECT_NE(ovals(gui, w, id).size(), before);
            EXPECT_EQ(gui.eval("set all [" + c + " find all]\n"
                               "set from [lsearch $all [" + c + " find withtag " + id + "_frame]]\n"
                               "set to [lsearch $all [lindex [" + c + " find withtag " + id +
                               "_points] end]]\n"
                               "set others 0\n"
                               "foreach i [lrange $all $from end] {\n"
                               "  if {![string match " + id + "_* [lindex [" + c +
                               " gettags $i] 0]]} {incr others}\n"
                               "}\n"
                               "list [llength [" + c + " find withtag " + id + "_frame]] "
                               "[expr {$to - $from}] $others"),
                      "1 " + std::to_string(ovals(gui, w, id).size()) + " " + neighbour_items);
            const std::vector<std::string> moved = canvas();
            gui.eval(c + " delete " + id + "_points");
            full_redraw();
            ASSERT_EQ(moved, canvas());
            others_on_top();
        }
    }
}

// Nothing of a plotter's drawing state outlives it in the GUI: its
// namespace goes with it.
TEST_F(Partial, FreeingRemovesTheDrawingState)
{
    add_pointer_highlight(300, 10, "refuse", "plot");
    run_fudi("plot setpoint a 0.5 0.5; plot highlight a; refuse bang; plot setpoint b 2 2;"
             "plot range 0 1;");
    run_fudi("plot setpoint b 0.5 0.25;");  // an oval of its own
    const std::string ns = "::qplot::" + id;
    auto exists = [&](const std::string& name) { return gui.eval("info exists " + name) == "1"; };
    for (const char* v : {"frame", "top", "runs", "starts", "drawn", "added"})
        EXPECT_TRUE(exists(ns + "::" + v)) << v;
    gui.send(w + " mouse 15 65 1 0;" + w + " mouseup 15 65 1 0;" + w + " cut;");
    gui.sync();
    ASSERT_EQ(gui.object_ids(w).size(), 1u);
    EXPECT_EQ(gui.eval("namespace exists " + ns), "0");
    EXPECT_FALSE(exists("::" + id + "_pointdict"));
    EXPECT_FALSE(exists("::" + id + "_highlighted"));
    // a dictionary a load replaced goes once the GUI is idle, or with the
    // plotter if that comes first
    gui.inject("::qplot::load_entries " + id + " {a {x 1}}\n::qplot::load_entries " + id +
               " {b {x 2}}\n");
    EXPECT_TRUE(exists(ns + "::dropped"));
    gui.sync();
    EXPECT_FALSE(exists(ns + "::dropped"));
    gui.inject("::qplot::load_entries " + id + " {c {x 3}}\n::qplot::forget " + id + "\n");
    EXPECT_EQ(gui.eval("namespace exists " + ns), "0");
    EXPECT_FALSE(exists("::" + id + "_pointdict"));
}

}  // namespace
