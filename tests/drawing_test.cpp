// What a plotter draws on its canvas: a new box's frame, nubs and binding,
// the frame and nubs at zoom 1 and 2, the ovals of the point dictionary, and hiding
// and showing.
#include "dict_model.h"
#include "plot_model.h"
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace pdtest;

namespace {

// Shows the window's contents again, as pd-gui asks after an unmap.
void remap(PdGui& gui, const std::string& w)
{
    gui.send(w + " map 0;" + w + " map 1;");
    gui.sync();
}

struct OvalItem {
    std::vector<double> coords;
    std::string fill;
};

std::vector<OvalItem> oval_items(PdGui& gui, const std::string& w, const std::string& id)
{
    std::vector<OvalItem> out;
    for (const std::string& item : gui.items(w, id + "_points")) {
        EXPECT_EQ(gui.item_type(w, item), "oval");
        out.push_back({gui.coords(w, item), gui.fill(w, item)});
    }
    return out;
}

}  // namespace

TEST(Drawing, ANewBoxDrawsItsFrameNubsAndReleaseBinding)
{
    PdGui gui;
    std::string w = gui.open_patch("lines");
    gui.send(w + " editmode 1;");
    std::string id = add_plotter(gui, "lines", w, 20, 30, "100 50");

    // one white frame with the outline setting's black border and outline,
    // under three black nubs; a release over the frame reports to the
    // private name
    std::vector<std::string> frame = gui.items(w, id + "_frame");
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(gui.item_type(w, frame[0]), "rectangle");
    EXPECT_EQ(gui.coords(w, frame[0]), (std::vector<double>{20, 30, 120, 80}));
    EXPECT_EQ(gui.fill(w, frame[0]), "white");
    EXPECT_EQ(gui.outline(w, frame[0]), "black");
    EXPECT_EQ(gui.width(w, frame[0]), 1.0);
    EXPECT_EQ(gui.eval(w + ".c bind " + id + "_frame <ButtonRelease>"),
              "pdsend [concat #" + id + " _mouserelease \\;]");
    EXPECT_TRUE(gui.items(w, id + "_points").empty());
    std::vector<std::string> nubs = gui.items(w, id + "_in");
    ASSERT_EQ(nubs.size(), 2u);
    EXPECT_EQ(gui.coords(w, nubs[0]), (std::vector<double>{20, 30, 27, 33}));
    EXPECT_EQ(gui.coords(w, nubs[1]), (std::vector<double>{113, 30, 120, 33}));
    std::vector<std::string> out = gui.items(w, id + "_out");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(gui.coords(w, out[0]), (std::vector<double>{20, 77, 27, 80}));
    EXPECT_EQ(gui.fill(w, out[0]), "black");
    EXPECT_LT(gui.stack_index(w, frame[0]), gui.stack_index(w, nubs[0]));
    std::vector<std::string> outline = gui.items(w, id + "_outline");
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(gui.coords(w, outline[0]), (std::vector<double>{20, 30, 120, 80}));
    EXPECT_EQ(gui.outline(w, outline[0]), "black");
    EXPECT_EQ(gui.width(w, outline[0]), 1.0);
    EXPECT_LT(gui.stack_index(w, frame[0]), gui.stack_index(w, outline[0]));
}

// Nubs show in edit mode only, and only for ends without a name; edit mode
// comes from the canvas at creation and follows it afterwards.
TEST(Drawing, NubsFollowEditModeAndNames)
{
    struct Case {
        std::string args;
        bool edit;
        std::size_t inlets, outlets;
    } const cases[] = {
        {"", false, 0, 0},
        {"", true, 2, 1},
        {"-send s", true, 2, 0},
        {"-receive r", true, 0, 1},
        {"-send s -receive r", true, 0, 0},
        {"-send s -receive r", false, 0, 0},
    };
    PdGui gui;
    std::string w = gui.open_patch("nubs");
    for (const Case& c : cases) {
        SCOPED_TRACE("[quarn.plotter " + c.args + "] edit " + std::to_string(c.edit));
        gui.patch("nubs", "clear");
        gui.send(w + " editmode " + (c.edit ? "1;" : "0;"));
        gui.obj("nubs", 10, 10, "quarn.plotter 40 40 " + c.args);
        gui.sync();
        std::string id = newest_plotter(gui, w);
        EXPECT_EQ(gui.items(w, id + "_in").size(), c.inlets);
        EXPECT_EQ(gui.items(w, id + "_out").size(), c.outlets);
        // the other way round, now that the box is there
        gui.send(w + " editmode " + (c.edit ? "0;" : "1;"));
        gui.sync();
        EXPECT_EQ(gui.items(w, id + "_in").size(), c.edit ? 0 : (c.args.find("-receive") == std::string::npos ? 2u : 0u));
        EXPECT_EQ(gui.items(w, id + "_out").size(), c.edit ? 0 : (c.args.find("-send") == std::string::npos ? 1u : 0u));
    }
}

// A box made on a canvas already zoomed to 2 at saved position 5 10 lies
// at 10 20 and draws everything twice as large except the points.
TEST(Drawing, ZoomTwoDoublesTheBoxButNotThePoints)
{
    PdGui gui;
    std::string w = gui.open_patch("zoom");
    gui.send(w + " zoom 2;" + w + " editmode 1;");
    std::string id = add_plotter(gui, "zoom", w, 5, 10, "100 50");
    std::vector<std::string> frame = gui.items(w, id + "_frame");
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(gui.coords(w, frame[0]), (std::vector<double>{10, 20, 210, 120}));
    EXPECT_EQ(gui.width(w, frame[0]), 2.0);
    std::string sent = gui.raw();
    std::string c = ".x" + canvas_addr(w) + ".c create rectangle ";
    EXPECT_NE(sent.find("::qplot::draw_frame " + id + " .x" + canvas_addr(w) +
                        ".c 10 20 210 120 2 black\n"),
              std::string::npos);
    EXPECT_NE(sent.find(c + "10 20 24 26 -fill black -tags " + id + "_in"), std::string::npos);
    EXPECT_NE(sent.find(c + "210 20 196 26 -fill black -tags " + id + "_in"), std::string::npos);
    EXPECT_NE(sent.find(c + "10 120 24 114 -fill black -tags " + id + "_out"), std::string::npos);

    gui.send("#" + id + " setpoint p 0.5 0.5 2 0;");
    remap(gui, w);
    std::vector<OvalItem> o = oval_items(gui, w, id);
    ASSERT_EQ(o.size(), 1u);
    // halfsize 3 * 2 * 0.5 around (10 + 100, 20 + 50)
    EXPECT_EQ(o[0].coords, (std::vector<double>{107, 67, 113, 73}));
}

// The plug-in draws from its own copy of the points: the entries its
// messages made, within the ranges, edges included, in their order, every
// later one over the earlier; Tcl that writes the GUI's dictionary itself
// changes no oval, and the next redraw draws the plug-in's points again.
TEST(Drawing, OvalsComeFromThePluginsPoints)
{
    PdGui gui;
    std::string w = gui.open_patch("ovals");
    std::string id = add_plotter(gui, "ovals", w, 10, 10, "100 100 -receive p");
    gui.send("p setpoint corner0 0 0 2 0;p setpoint corner1 1 1 2 2;p setpoint under 0.5 0.5 2 1;"
             "p setpoint right 1.0001 0.5 2;p setpoint below 0.5 -1e-05 2;p pointcolor onlyclass 3;"
             "p pointsize onlysize 2;p setpoint over 0.5 0.5 4 6;p setpoint low 0.25 0.75 1 4;");
    gui.sync();
    const std::vector<Oval> want = {{10, 110, 6, "red"},  {110, 10, 6, "blue"},
                                    {60, 60, 6, "green"}, {60, 60, 12, "orange"},
                                    {35, 35, 3, "magenta"}};
    EXPECT_EQ(ovals(gui, w, id), want);
    // the later entry lies over the earlier one
    EXPECT_GT(gui.stack_index(w, gui.items(w, id + "_points")[3]),
              gui.stack_index(w, gui.items(w, id + "_points")[2]));
    const std::string dict = gui.eval("set " + id + "_pointdict");
    gui.eval("dict set " + id + "_pointdict extra {x 0.5 y 0.5 size 9 class red}");
    gui.eval("dict set " + id + "_pointdict under x 0.9");
    gui.send("p range 0 1;");
    gui.sync();
    EXPECT_EQ(ovals(gui, w, id), want);
    gui.send("p setpoint under 0.5 0.5 2 1;");
    gui.sync();
    EXPECT_EQ(ovals(gui, w, id), want);
    EXPECT_TRUE(gui.check_clean());
}

// Redraws replace the frame, the ovals and the outline instead of piling
// them up.
TEST(Drawing, RedrawsKeepOneFrameAndTheDrawnPoints)
{
    PdGui gui;
    std::string w = gui.open_patch("many");
    std::string id = add_plotter(gui, "many", w, 10, 10, "100 100 -receive p");
    gui.send("p setpoint a 0.1 0.1 3 0;p setpoint b 0.9 0.9 3 0;p setpoint c 2 2 3 0;");
    std::string batch;
    for (int i = 0; i < 50; i++) batch += "p range 0 1;";
    gui.send(batch);
    gui.sync();
    EXPECT_EQ(gui.items(w, id + "_frame").size(), 1u);
    EXPECT_EQ(gui.items(w, id + "_points").size(), 2u);
    EXPECT_EQ(gui.items(w, id + "_outline").size(), 1u);  // the outline setting's
    EXPECT_EQ(gui.all_items(w).size(), 4u);
}

// Hiding a box sends the five deletes and leaves none of its items; the
// window shown again draws frame, points, binding, nubs and the black
// outline.
TEST(Drawing, HideAndShow)
{
    PdGui gui;
    std::string w = gui.open_patch("hide");
    gui.obj("hide", 10, 10, "quarn.plotter 60 60");
    gui.obj("hide", 100, 10, "quarn.plotter 60 60");
    gui.sync();
    std::vector<std::string> ids = gui.object_ids(w);
    ASSERT_EQ(ids.size(), 2u);
    for (const std::string& id : ids) gui.send("#" + id + " setpoint a 0.5 0.5 3 0;");
    gui.send(w + " editmode 1;");
    remap(gui, w);
    for (const std::string& id : ids) {
        EXPECT_EQ(gui.items(w, id + "_frame").size(), 1u);
        EXPECT_EQ(gui.items(w, id + "_points").size(), 1u);
        EXPECT_EQ(gui.items(w, id + "_in").size(), 2u);
        EXPECT_EQ(gui.items(w, id + "_out").size(), 1u);
        std::vector<std::string> outline = gui.items(w, id + "_outline");
        ASSERT_EQ(outline.size(), 1u);
        EXPECT_EQ(gui.outline(w, outline[0]), "black");
        EXPECT_NE(gui.eval(w + ".c bind " + id + "_frame <ButtonRelease>"), "");
    }
    // delete the first box: the host hides it before freeing it
    std::string c = ".x" + canvas_addr(w) + ".c delete " + ids[0];
    std::size_t mark = gui.mark();
    gui.send(w + " mouse 15 15 1 0;" + w + " mouseup 15 15 1 0;" + w + " cut;");
    gui.sync();
    EXPECT_NE(gui.raw_since(mark).find(c + "_frame\n" + c + "_points\n" + c + "_outline\n" +
                                       c + "_in\n" + c + "_out\n"),
              std::string::npos)
        << gui.raw_since(mark);
    EXPECT_EQ(gui.object_ids(w), std::vector<std::string>{ids[1]});
}

// On the points messages make, the plug-in draws exactly the model's ovals
// (plot_model.h): the same ovals, in the same order, with the same
// coordinates to the last bit and the same colours, from the points' own
// float values.
TEST(Drawing, OvalsAreTheModelsOnManyPoints)
{
    PdGui gui;
    std::string w = gui.open_patch("cmp");
    gui.obj("cmp", 7, 9, "quarn.plotter 300 200 -receive c");
    gui.send("c pointsizescale 2.5;c xrange -2 3;c yrange 10 -4;");
    gui.sync();
    std::string id = newest_plotter(gui, w);
    // 20000 points made by messages: places in and around the ranges,
    // sizes 0 to 8 (0 takes the scale), every colour
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> ux(-2.5, 3.5), uy(-5, 11);
    dictmodel::Dict model;
    const bool dbl = host_double();
    auto real = [&](double v) { return dbl ? v : (double)(float)v; };
    std::string batch;
    for (int i = 0; i < 20000; i++) {
        char msg[160];
        double x = ux(rng), y = uy(rng);
        int size = (int)(rng() % 9), colour = i % 8 - 1;
        std::snprintf(msg, sizeof msg, "c setpoint p%d %.9g %.9g %d %d;", i, x, y, size, colour);
        batch += msg;
        std::snprintf(msg, sizeof msg, "%.9g %.9g", x, y);
        double px = real(std::strtod(msg, nullptr)), py = real(std::strtod(std::strchr(msg, ' '), nullptr));
        model.set_point("p" + std::to_string(i), px, py, size ? size : 2.5, size ? colour + 1 : 0);
        if (i % 2000 == 1999) {
            gui.send(batch);
            batch.clear();
        }
    }
    std::vector<std::string> lit;
    for (int i = 1; i <= 10; i++) lit.push_back("p" + std::to_string(i));
    gui.send("c highlight p1 p2 p3 p4 p5 p6 p7 p8 p9 p10;");
    model.highlight(lit);
    remap(gui, w);
    plotmodel::View v;
    v.left = 7;
    v.top = 9;
    v.width = 300;
    v.height = 200;
    v.xmin = -2;
    v.xspan = 5;
    v.ymin = 10;
    v.yspan = -14;
    v.scale = 2.5;
    std::vector<std::string> want;
    for (const std::string& k : model.order) {
        const dictmodel::Entry& e = model.map.at(k);
        double box[4];
        if (!plotmodel::oval(v, e.x, e.y, e.size, box)) continue;
        char buf[160];
        std::snprintf(buf, sizeof buf, "%.17g %.17g %.17g %.17g %s", box[0], box[1], box[2], box[3],
                      dictmodel::colour_name(e.cls));
        want.push_back(buf);
    }
    const std::string c = w + ".c";
    std::vector<std::string> got = gui.split_list(gui.eval(
        "lmap a [" + c + " find withtag " + id + "_points] {format {%.17g %.17g %.17g %.17g %s} "
        "{*}[" + c + " coords $a] [" + c + " itemcget $a -fill]}"));
    EXPECT_GT(got.size(), 5000u);
    EXPECT_LT(got.size(), 20000u);
    EXPECT_TRUE(got == want) << "the drawing differs from the model's";
}
