// What a plotter draws on its canvas: a new box's frame, nubs and binding,
// the frame and nubs at zoom 1 and 2, the ovals of the point dictionary, and hiding
// and showing.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <cstdio>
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
    EXPECT_NE(sent.find(c + "10 20 210 120 -width 2 -outline black"), std::string::npos);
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

// The GUI's own walk, which draws while the plug-in's copy of the points is
// not whole, draws every complete entry within the ranges, edges included,
// in the dictionary's order, and skips the rest without a Tcl error and
// without leaving variables behind.
TEST(Drawing, OvalsComeFromTheDictionary)
{
    PdGui gui;
    std::string w = gui.open_patch("ovals");
    std::string id = add_plotter(gui, "ovals", w, 10, 10, "100 100");
    const std::string c = w + ".c";
    gui.eval("set " + id + "_pointdict [dict create"
             " corner0 {x 0 y 0 size 2 class red}"
             " corner1 {x 1 y 1 size 2 class blue}"
             " under {x 0.5 y 0.5 size 2 class green}"
             " right {x 1.0001 y 0.5 size 2 class black}"
             " left {x -0.0001 y 0.5 size 2 class black}"
             " above {x 0.5 y 1.00001 size 2 class black}"
             " below {x 0.5 y -0.00001 size 2 class black}"
             " noclass {x 0.5 y 0.5 size 2}"
             " nosize {x 0.5 y 0.5 class black}"
             " onlyclass {class black}"
             " nanx {x nan y 0.5 size 2 class black}"
             " nany {x 0.5 y -nan size 2 class black}"
             " nansize {x 0.5 y 0.5 size nan class black}"
             " word {x abc y 0.5 size 2 class black}"
             " notalist [string cat \\{ {x 0.5 y 0.5 size 2 class red}]"
             " odd {x 0.5 y 0.5 size 2 class}"
             " reordered {class cyan size 2 y 0.5 x 0.5}"
             " twice {x 0.9 y 0.5 size 2 class red x 0.5}"
             " over {x 0.5 y 0.5 size 4 class orange}"
             " low {x 0.25 y 0.75 size 1 class purple}]");
    gui.eval("::qplot::walk " + id + " " + c +
             " 10 10 100 100 0.000000 1.000000 0.000000 1.000000 3.000000");
    std::vector<OvalItem> o = oval_items(gui, w, id);
    ASSERT_EQ(o.size(), 7u);
    EXPECT_EQ(o[0].coords, (std::vector<double>{7, 107, 13, 113}));
    EXPECT_EQ(o[0].fill, "red");
    EXPECT_EQ(o[1].coords, (std::vector<double>{107, 7, 113, 13}));
    EXPECT_EQ(o[1].fill, "blue");
    EXPECT_EQ(o[2].coords, (std::vector<double>{57, 57, 63, 63}));
    // an entry whose keys are in another order, or given twice, is still
    // read as a dictionary
    EXPECT_EQ(o[3].coords, (std::vector<double>{57, 57, 63, 63}));
    EXPECT_EQ(o[3].fill, "cyan");
    EXPECT_EQ(o[4].coords, (std::vector<double>{57, 57, 63, 63}));
    EXPECT_EQ(o[4].fill, "red");
    EXPECT_EQ(o[5].coords, (std::vector<double>{54, 54, 66, 66}));
    EXPECT_EQ(o[5].fill, "orange");
    EXPECT_EQ(o[6].coords, (std::vector<double>{33.5, 33.5, 36.5, 36.5}));
    // the later entry lies over the earlier one
    EXPECT_GT(gui.stack_index(w, gui.items(w, id + "_points")[5]),
              gui.stack_index(w, gui.items(w, id + "_points")[2]));
    for (const char* v : {"key", "val", "x", "y", "size", "class", "scaledx", "scaledy",
                          "halfsize", "xP", "yP", "d"})
        EXPECT_FALSE(gui.var_exists(v)) << v;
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

// On the points messages make, the plug-in draws exactly what the plain
// stacking script of one Tcl command per line would from the GUI's
// dictionary: the same ovals, in the same order, with the same coordinates
// and colours.
TEST(Drawing, WalkMatchesThePlainScriptOnManyPoints)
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
    std::string batch;
    for (int i = 0; i < 20000; i++) {
        char msg[160];
        std::snprintf(msg, sizeof msg, "c setpoint p%d %.6f %.6f %d %d;", i, ux(rng), uy(rng),
                      (int)(rng() % 9), i % 8 - 1);
        batch += msg;
        if (i % 2000 == 1999) {
            gui.send(batch);
            batch.clear();
        }
    }
    gui.send("c highlight p1 p2 p3 p4 p5 p6 p7 p8 p9 p10;");
    remap(gui, w);
    std::string c = w + ".c";
    // the same plot drawn by the line-per-command script, tagged ref
    gui.eval("if {[info exists " + id + "_pointdict]} { \n"
             "  dict for {key val} $" + id + "_pointdict { \n"
             "    dict with val { \n"
             "      set scaledx [expr ($x - -2.000000) / 5.000000]\n"
             "      set scaledy [expr ($y - 10.000000) / -14.000000]\n"
             "      if {$scaledx >= 0 && $scaledx <= 1 && $scaledy >= 0 && $scaledy <= 1} {\n "
             "        set xP [expr 7 + ($scaledx * 300)]\n"
             "        set yP [expr 9 + ((1 - $scaledy) * 200)]\n"
             "        set halfsize [expr 2.500000 * $size * 0.5]\n"
             "        " + c + " create oval [expr $xP - $halfsize] [expr $yP - $halfsize] [expr $xP + $halfsize] [expr $yP + $halfsize] -fill $class -tags ref}\n"
             "}}}\n"
             "unset key val x y size class scaledx scaledy\n"
             "catch {unset xP yP halfsize}");
    std::string script =
        "set out {}; foreach a [" + c + " find withtag %s] {"
        "lappend out [" + c + " coords $a] [" + c + " itemcget $a -fill]}; set out";
    char buf[512];
    std::snprintf(buf, sizeof buf, script.c_str(), (id + "_points").c_str());
    std::string ours = gui.eval(buf);
    std::snprintf(buf, sizeof buf, script.c_str(), "ref");
    std::string plain = gui.eval(buf);
    std::size_t drawn = gui.items(w, id + "_points").size();
    EXPECT_GT(drawn, 5000u);
    EXPECT_LT(drawn, 20000u);
    EXPECT_TRUE(ours == plain) << "the two drawings differ";
}
