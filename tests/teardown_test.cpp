// Freeing a plotter.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace pdtest;

// Deleting the box removes its Tcl variables and unbinds its names; its
// proxy stays bound to the canvas, ignoring everything, until the next tick.
TEST(Teardown, FreeReleasesVariablesNamesAndProxy)
{
    PdGui gui;
    std::string w = gui.open_patch("free");
    add_probe(gui, "free", 0);
    std::string id = add_plotter(gui, "free", w, 10, 100, "60 60 -receive gone");
    std::string canvas_alone = "guiconnect";  // what the open window binds
    EXPECT_EQ(bound_to(gui, "#" + id), "quarn.plotter");
    EXPECT_EQ(bound_to(gui, "gone"), "quarn.plotter receive");
    EXPECT_EQ(bound_to(gui, w), "bindlist");
    gui.eval("set " + id + "_pointdict {a {x 0.5 y 0.5 size 3 class red}}");
    gui.eval("set " + id + "_highlighted {a}");

    // select and cut the box, then talk to the canvas in the same breath
    std::size_t mark = gui.mark();
    std::size_t from = gui.stderr_text().size();
    gui.send(w + " editmode 1;" + w + " mouse 15 105 1 0;" + w + " mouseup 15 105 1 0;" + w +
             " cut;probe " + w + ";" + w + " editmode 0;" + w + " editmode 1;" + w +
             " selectall;" + w + " obj;");
    gui.sync();
    std::string out = gui.stderr_text().substr(from);
    EXPECT_NE(out.find("bindprobe " + w + ": 'bindlist'"), std::string::npos) << out;
    std::string sent = gui.raw_since(mark);
    // after the hide and the GUI's forgetting, nothing more for the freed
    // box: no line with its names (its tags and variables "ID_...", its
    // "#ID"; pd may give the next box the freed one's address, and so its
    // own tags)
    const std::string forget = "::qplot::forget " + id + "\n";
    std::size_t gone = sent.find(forget);
    ASSERT_NE(gone, std::string::npos) << sent;
    EXPECT_EQ(sent.find(id + "_", gone + forget.size()), std::string::npos) << sent;
    EXPECT_EQ(sent.find("#" + id, gone), std::string::npos) << sent;

    EXPECT_FALSE(gui.var_exists(id + "_pointdict"));
    EXPECT_FALSE(gui.var_exists(id + "_highlighted"));
    EXPECT_EQ(gui.eval("namespace exists ::qplot::" + id), "0");
    EXPECT_TRUE(gui.object_ids(w).empty());
    EXPECT_EQ(bound_to(gui, "#" + id), "none");
    EXPECT_EQ(bound_to(gui, "gone"), "none");
    EXPECT_EQ(bound_to(gui, w), canvas_alone);
}

// A plotter makes no global names in the GUI but its dictionary and its
// highlight list (and, while a properties dialog is open, that dialog's
// fields): everything else it keeps sits in ::qplot::ID, loop variables of
// the lines it sends included, and the only global procedures of the
// plug-in are the dialog's. Freeing the plotter takes all of it away.
TEST(Teardown, GuiStateLivesInTheQplotNamespace)
{
    PdGui gui({"-lib", "quarn.plotter"});
    std::string w = gui.open_patch("ns");
    gui.obj("ns", 400, 10, "text define pts");
    gui.obj("ns", 400, 40, "text define lab");
    gui.sync();
    const std::string globals = "lsort [info globals]", procs = "lsort [info procs ::*]";
    auto names = [&](const std::string& script) {
        std::vector<std::string> v = gui.split_list(gui.eval(script));
        return std::set<std::string>(v.begin(), v.end());
    };
    const std::set<std::string> globals_before = names(globals);
    std::set<std::string> plugin_procs;
    for (const std::string& p : names(procs))
        if (p.rfind("::qplot", 0) == 0 || p == "::pd") plugin_procs.insert(p.substr(2));
    EXPECT_EQ(plugin_procs, (std::set<std::string>{"pd", "qplot_cancel", "qplot_ok",
                                                   "qplot_properties"}));
    const std::set<std::string> procs_before = names(procs);

    gui.send(w + " editmode 1;");
    std::string id = add_plotter(gui, "ns", w, 10, 10, "100 100 -receive p");
    gui.send("pts addline a 0.1 0.2 \\; b 0.5 0.5 \\; ;lab addline a 2 \\; ;"
             "p setpoints pts;p setlabels lab;p setpoint c 0.3 0.3 2 1;p pointsize a 4;"
             "p pointcolor b 3;p highlight a c;p highlight 3;p xrange 0 2;p pointsizescale 2;"
             "p setpoint d 5 5;p xrange 0 1;p setpoint d 0.6 0.6;p outline 0;p send s;"
             "p receive r;" + w + " editmode 0;r nearest 0.5 0.5;r setpoints pts;"
             "#" + id + " ok 120 100 1 0 empty r;r highlight a;");
    gui.send(w + " mouse 15 15 1 0;" + w + " mouseup 15 15 1 0;" + w + " zoom 2;" + w +
             " zoom 1;");
    gui.sync();
    std::set<std::string> made;
    for (const std::string& g : names(globals))
        if (!globals_before.count(g)) made.insert(g);
    EXPECT_EQ(made, (std::set<std::string>{id + "_highlighted", id + "_pointdict"}));
    EXPECT_EQ(names(procs), procs_before);
    EXPECT_EQ(gui.eval("namespace exists ::qplot::" + id), "1");

    gui.send(w + " editmode 1;" + w + " mouse 15 15 1 0;" + w + " mouseup 15 15 1 0;" + w +
             " cut;");
    gui.sync();
    EXPECT_TRUE(gui.object_ids(w).empty());
    EXPECT_EQ(names(globals), globals_before);
    EXPECT_EQ(gui.eval("namespace exists ::qplot::" + id), "0");
    EXPECT_TRUE(gui.check_clean());
}
