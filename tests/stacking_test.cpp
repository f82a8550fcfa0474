// The plot keeps its place among the canvas's items on every path: its
// frame, its ovals in the order of their points, its outline and its nubs
// are one stretch of the canvas's stacking order, and it stays where the
// plot's first drawing put it, below the boxes made after it. Plot A is
// overlapped by plot B, made later; each path changes A and must leave A's
// stretch whole and below every item of B.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pdtest;

namespace {

class Stacking : public PatchTest {
protected:
    Stacking() : PatchTest("st") {}

    void SetUp() override
    {
        open();
        add(10, 10, "quarn.plotter 100 100 -receive a");
        found_plotter();
        a = id;
        add(60, 60, "quarn.plotter 100 100 -receive b");
        gui.sync();
        for (const std::string& o : gui.object_ids(w))
            if (o != a) b = o;
        ASSERT_FALSE(b.empty());
        run_fudi("b setpoint p 0.5 0.5 20 2; b setpoint q 0.1 0.9 20 3;");
    }

    // A's items, bottom first, by kind: frame, points, outline, in, out; and
    // whether every one of them lies below every item of B.
    std::string stretch()
    {
        return gui.eval(
            "apply {{c a b} {\n"
            "  set kinds {}; set last 0; set first {}\n"
            "  set k 0\n"
            "  foreach i [$c find all] {\n"
            "    incr k\n"
            "    set t [lindex [$c gettags $i] 0]\n"
            "    if {[string match ${b}_* $t] && $first eq {}} {set first $k}\n"
            "    if {![string match ${a}_* $t]} continue\n"
            "    set kind [string range $t [string length $a]+1 end]\n"
            "    if {[lindex $kinds end] ne $kind} {lappend kinds $kind}\n"
            "    set last $k\n"
            "  }\n"
            "  list $kinds [expr {$first ne {} && $last < $first}]\n"
            "}} " + w + ".c " + a + " " + b);
    }

    // A's stretch is whole, in the rule's order, and below B; its ovals are
    // the points in their order (want, by their centres' x).
    void keeps_its_place(const std::string& when, const std::vector<double>& xs)
    {
        SCOPED_TRACE(when);
        std::vector<std::string> got = gui.split_list(stretch());
        ASSERT_EQ(got.size(), 2u);
        std::vector<std::string> kinds = gui.split_list(got[0]);
        // each kind once, in the rule's order
        const std::vector<std::string> order = {"frame", "points", "outline", "in", "out"};
        std::size_t at = 0;
        for (const std::string& k : kinds) {
            while (at < order.size() && order[at] != k) at++;
            EXPECT_LT(at, order.size()) << "A's " << k << " out of its place: " << got[0];
        }
        EXPECT_EQ(got[1], "1") << "A (" << a << ") reaches above B (" << b << "): "
                               << gui.eval("lmap i [" + w + ".c find all] {" + w +
                                           ".c gettags $i}");
        std::vector<double> drawn;
        for (const Oval& o : ovals(gui, w, a)) drawn.push_back((o.cx - 10) / 100);
        ASSERT_EQ(drawn.size(), xs.size());
        for (std::size_t i = 0; i < xs.size(); i++) EXPECT_NEAR(drawn[i], xs[i], 1e-6) << i;
        EXPECT_TRUE(gui.check_clean());
    }

    std::string a, b;
};

// (a) A plot without ovals redraws its frame where it was, under B's ovals.
TEST_F(Stacking, APlotWithoutOvalsKeepsItsFrameInPlace)
{
    keeps_its_place("made", {});
    run_fudi("a xrange 0 1;");
    keeps_its_place("redrawn empty", {});
    run_fudi("a setpoint p 0.5 0.5; a setpoint q 0.3 0.3;");
    keeps_its_place("points added", {0.5, 0.3});
    run_fudi("a clear;");
    keeps_its_place("cleared", {});
    run_fudi("a setpoint q 0.3 0.3;");
    keeps_its_place("a point again", {0.3});
}

// (b) The dialog's reply, unchanged and changed, and its undo and redo,
// draw the plot anew in its place.
TEST_F(Stacking, TheDialogsReplyUndoAndRedoDrawInPlace)
{
    run_fudi("a setpoint p 0.5 0.5; a setpoint q 0.3 0.3;");
    run_fudi("#" + a + " ok 100 100 1 0 empty a;");
    keeps_its_place("OK unchanged", {0.5, 0.3});
    run_fudi("#" + a + " ok 120 90 0 1 empty a;");
    keeps_its_place("OK changed", {0.5 * 1.2, 0.3 * 1.2});
    run_fudi(w + " undo;");
    keeps_its_place("undo", {0.5, 0.3});
    run_fudi(w + " redo;");
    keeps_its_place("redo", {0.5 * 1.2, 0.3 * 1.2});
}

// (c) A point the last drawing passed over that now shows gets its oval
// among the others, in its order, and the rest stay where they are.
TEST_F(Stacking, APointThatComesIntoRangeTakesItsPlace)
{
    run_fudi("a setpoint p 0.7 0.5; a pointsize b 3; a setpoint c 0.9 0.5;");
    run_fudi("a xrange 0 1;");
    keeps_its_place("drawn, b passed over", {0.7, 0.9});
    run_fudi("a setpoint b 0.2 0.2 3 2;");
    keeps_its_place("b shows", {0.7, 0.2, 0.9});
    run_fudi("a setpoint b 2 2; a setpoint p 0.1 0.1;");
    keeps_its_place("b hides, p moves", {0.1, 0.9});
    run_fudi("a setpoint b 0.4 0.4; a setpoint n 0.6 0.6;");
    keeps_its_place("b shows again, n is new", {0.1, 0.4, 0.9, 0.6});
    run_fudi("a xrange 0 1;");
    keeps_its_place("redrawn", {0.1, 0.4, 0.9, 0.6});
}

// (d) Every drawing of the look (selection, edit mode, the outline
// setting, the names that stand in for the nubs, zoom) leaves the outline
// and the nubs over A's ovals and under B.
TEST_F(Stacking, TheLookStaysWithThePlot)
{
    run_fudi("a setpoint p 0.5 0.5;");
    const std::vector<double> xs = {0.5};
    keeps_its_place("drawn", xs);
    gui.send(w + " editmode 1;");
    run_fudi(w + " mouse 15 15 1 0;" + w + " mouseup 15 15 1 0;");
    keeps_its_place("selected in edit mode", xs);
    run_fudi(w + " mouse 300 300 1 0;" + w + " mouseup 300 300 1 0;");
    keeps_its_place("deselected", xs);
    run_fudi("a outline 0; a outline 1;");
    keeps_its_place("outline off and on", xs);
    run_fudi("a send s; a receive r;");
    keeps_its_place("names for the nubs", xs);
    run_fudi("r send empty; r receive a;");
    keeps_its_place("the nubs back", xs);
    run_fudi("a xrange 0 1; a pointsizescale 4;");
    keeps_its_place("redrawn in edit mode", xs);
    run_fudi(w + " editmode 0;");
    keeps_its_place("edit mode left", xs);
    run_fudi(w + " zoom 2;");
    keeps_its_place("zoomed", {1.1});  // at 20 20, 200 wide
}

// (e) A point passed over that an update brings into range goes below the
// ovals of the points after it in the order, through highlights, colour
// changes and a redraw in between.
TEST_F(Stacking, AnUpdatedPointGoesBeforeTheLaterOnes)
{
    run_fudi("a setpoint e 0 1e+10; a setpoint c 0.39 0.05;");
    run_fudi("a xrange 0 1;");
    keeps_its_place("e passed over", {0.39});
    add_pointer_highlight(300, 10, "refuse", "a");
    run_fudi("a highlight e c; refuse bang; a pointcolor z 5; a setpoint e 0.55 0.19;");
    keeps_its_place("e shows", {0.55, 0.39});
    run_fudi("a highlight e; a setpoint f 0.1 0.1; a highlight;");
    keeps_its_place("more changes", {0.55, 0.39, 0.1});
}

}  // namespace
