// Large loads: many plotters of many points in one patch leave nothing
// behind in the GUI or the host once the patch is closed, and the GUI going
// away in the middle of a large load crashes nothing.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/wait.h>
#include <string>
#include <vector>

using namespace pdtest;

namespace {

// 100 plotters of 40 x 40, all hearing "all", load the same 1,000 points
// from one [text define], are highlighted and redrawn at another scale, and
// the patch is closed: no variable named after any of them is left, the
// canvas is gone, and nothing is bound to their names or the canvas's.
TEST(Scale, HundredPlottersOfAThousandPointsLeaveNothingBehind)
{
    const int plotters = 100, points = 1000;
    PdGui gui;
    gui.timeout_s = std::max(gui.timeout_s, 120.0);
    gui.open_patch("probe");
    add_probe(gui, "probe", 0);
    {
        std::ofstream f(gui.tmpdir() + "/many.txt");
        for (int i = 0; i < points; i++)
            f << "q" << i << " " << (i % 40) / 39.0 << " " << (i / 40) / 24.0 << ";\n";
    }
    std::string w = gui.open_patch("many");
    std::string fudi = "pd-many.pd obj 600 10 text define pts;";
    for (int k = 0; k < plotters; k++)
        fudi += "pd-many.pd obj " + std::to_string(10 + 45 * (k % 10)) + " " +
                std::to_string(40 + 45 * (k / 10)) + " quarn.plotter 40 40 1 0 s" +
                std::to_string(k) + " all;";
    gui.send(fudi + "pts read many.txt;");
    gui.sync();
    std::vector<std::string> ids = gui.object_ids(w);
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(plotters));
    EXPECT_EQ(receivers(gui, "all"), plotters);

    gui.send("all setpoints pts; all highlight q0 q999;");
    gui.sync();
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(gui.dict_keys(id + "_pointdict").size(), static_cast<std::size_t>(points));
        EXPECT_EQ(gui.list_var(id + "_highlighted"), (std::vector<std::string>{"q0", "q999"}));
        EXPECT_EQ(gui.items(w, id + "_points").size(), static_cast<std::size_t>(points));
    }

    // every plot drawn again: diameters 2 x 3, and 2 x 9 for the two highlighted
    gui.send("all pointsizescale 2;");
    gui.sync();
    const std::string c = w + ".c";
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(gui.items(w, id + "_frame").size(), 1u);
        EXPECT_EQ(gui.eval("set n {}; foreach i [" + c + " find withtag " + id +
                           "_points] {lassign [" + c + " coords $i] a b e f;"
                           " dict incr n [expr {round($e - $a)}]}; set n"),
                  "18 2 6 998");
    }

    // closed through the window's own name, as pd-gui closes it: the plotters
    // are freed while the message is being delivered to everything bound to
    // that name, their edit proxies among them
    gui.send(w + " menuclose 1;");
    gui.sync();
    EXPECT_EQ(gui.eval("winfo exists " + w), "0");
    EXPECT_EQ(gui.eval("winfo exists " + c), "0");
    EXPECT_EQ(receivers(gui, "all"), 0);
    // the host's own connection object outlives the window by a moment;
    // no edit proxy stays with it
    std::string canvas_name = bound_to(gui, w);
    EXPECT_TRUE(canvas_name == "none" || canvas_name == "guiconnect") << canvas_name;
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(gui.eval("info globals " + id + "*"), "");
        EXPECT_EQ(bound_to(gui, "#" + id), "none");
    }
    gui.check_clean();
}

// The GUI goes away while pd sends the one command of a 100,000-point
// load: pd may stop as it does without a GUI, but by exiting, not by a
// crash, and with nothing for the sanitizers to report.
TEST(ConnectionLost, InTheMiddleOfALargeLoad)
{
    PdGui gui;
    gui.timeout_s = std::max(gui.timeout_s, 120.0);
    std::string w = gui.open_patch("big");
    {
        std::ofstream f(gui.tmpdir() + "/big.txt");
        for (int i = 0; i < 100000; i++)
            f << "p" << i << " " << (i % 1000) / 1000.0 << " " << (i / 1000) / 100.0 << ";\n";
    }
    gui.obj("big", 200, 10, "text define big");
    std::string id = add_plotter(gui, "big", w, 10, 60, "100 100 -receive plot");
    ASSERT_FALSE(id.empty());
    gui.send("big read big.txt;");
    gui.sync();

    std::size_t mark = gui.mark();
    gui.drop_connection(256 * 1024);
    gui.send("plot setpoints big;");
    int status = 0;
    bool exited = gui.wait_exit(gui.timeout_s, &status);
    ASSERT_TRUE(gui.dropped());
    std::string got = gui.raw_since(mark);
    EXPECT_NE(got.find("::qplot::load_entries " + id + " "), std::string::npos);
    EXPECT_EQ(got.find(id + "_frame"), std::string::npos) << "the load arrived whole";
    if (exited)
        EXPECT_TRUE(WIFEXITED(status)) << "pd ended with status " << status << "\n"
                                       << gui.stderr_text();
    else
        EXPECT_TRUE(gui.pd_running());
    gui.check_clean();
}

}  // namespace
