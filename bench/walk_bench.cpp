// How long the GUI takes to draw a plotter's points: the walk the plug-in
// sends, against the plain line-per-command stacking script, on the same
// dictionary in the real Tk canvas.
//
//   scripts/bench.sh [POINTS...]     (default 1000 20000 50000)
#include "pd_gui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using pdtest::PdGui;

// Times two Tcl scripts that draw the same random points on one canvas: one cut out of the traffic
// a real box sent to the GUI, one written out here. main may replace these sizes before the test
// runs. The test captures the walk once, then for each size refills the box's dictionary and times
// both scripts on it. The only assertion is that the walk was found; the times are printed and not
// judged.
static std::vector<int> sizes = {1000, 20000, 50000};

static double usec_per_run(PdGui& gui, const std::string& script, int runs)
{
    // Tcl's time answers with a sentence whose first word is the microseconds per run, averaged
    // over the runs. The script is placed inside braces, so its own braces must balance.
    std::string r = gui.eval("lindex [time {" + script + "} " + std::to_string(runs) + "] 0");
    return std::atof(r.c_str());
}

TEST(Bench, PointWalk)
{
    PdGui gui;
    std::string w = gui.open_patch("bench");
    gui.obj("bench", 10, 10, "quarn.plotter 400 400");
    gui.sync();
    std::string id = gui.object_ids(w).back();
    std::string c = w + ".c";
    // the walk exactly as sent for this box
    std::size_t from = gui.raw().find("if {[info exists " + id + "_pointdict]} {apply");
    std::string end = "}} $" + id + "_pointdict}\n";
    // If the start was not found, from is npos and this search fails too, so the one assertion
    // below covers both ends.
    std::size_t to = gui.raw().find(end, from);
    ASSERT_NE(to, std::string::npos);
    std::string walk = gui.raw().substr(from, to + end.size() - from);
    // The offsets 10 and the factor 400 repeat the box created above, and y is flipped: x 0.25
    // lands at 110, y 0.25 at 310.
    std::string plain =
        "if {[info exists " + id + "_pointdict]} { \n"
        "  dict for {key val} $" + id + "_pointdict { \n"
        "    dict with val { \n"
        "      set scaledx [expr ($x - 0.000000) / 1.000000]\n"
        "      set scaledy [expr ($y - 0.000000) / 1.000000]\n"
        "      if {$scaledx >= 0 && $scaledx <= 1 && $scaledy >= 0 && $scaledy <= 1} {\n "
        "        set xP [expr 10 + ($scaledx * 400)]\n"
        "        set yP [expr 10 + ((1 - $scaledy) * 400)]\n"
        "        set halfsize [expr 3.000000 * $size * 0.5]\n"
        "        " + c + " create oval [expr $xP - $halfsize] [expr $yP - $halfsize] [expr $xP + $halfsize] [expr $yP + $halfsize] -fill $class -tags " + id + "_points}\n"
        "}}}\n";
    // Runs inside the timed script, so ovals do not pile up from run to run; its cost is part of
    // both figures.
    std::string clean = "; " + c + " delete " + id + "_points";
    std::printf("%8s %14s %14s %8s\n", "points", "walk ms", "plain ms", "ratio");
    for (int n : sizes) {
        // The fixed seed gives the same points for a given size each time.
        gui.eval("expr {srand(1)}; set " + id + "_pointdict {}\n"
                 "for {set i 0} {$i < " + std::to_string(n) + "} {incr i} {"
                 "dict set " + id + "_pointdict p$i [dict create x [expr {rand()}] "
                 "y [expr {rand()}] size 1 class black]}");
        int runs = n > 20000 ? 2 : 5;
        // Microseconds become milliseconds; a printed ratio above 1 means the walk was faster.
        double a = usec_per_run(gui, "uplevel #0 {" + walk + "}" + clean, runs) / 1000;
        double b = usec_per_run(gui, "uplevel #0 {" + plain + "}" + clean, runs) / 1000;
        std::printf("%8d %14.1f %14.1f %8.2f\n", n, a, b, b / a);
    }
}

int main(int argc, char** argv)
{
    // Takes googletest's own flags out of argv first, so what remains can be read as sizes.
    testing::InitGoogleTest(&argc, argv);
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; i++) sizes.push_back(std::atoi(argv[i]));
    }
    return RUN_ALL_TESTS();
}
