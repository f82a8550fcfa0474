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
    add_pointer_highlight(gui, "ns", 2, 550, 10, "refuse", "p");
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
             "p pointcolor b 3;p highlight a c;refuse bang;p xrange 0 2;p pointsizescale 2;"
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

// A plotter freed by what one of its outputs reaches, while that output is
// being delivered: by the receivers of its send name during a press, a
// step of a drag, a hover, each query's answer, and an answer to a query
// that a press's or a hover's own output asked, inside their delivery. Nothing of the
// plotter is read afterwards: no grab is left for the freed box, the drag
// the host keeps reporting finds no object, and pd stays up (the sanitized
// suite checks every read). The outlet is not connected: freeing any box
// from its own outlet's receivers ends pd in the host's outlet loop, which
// reads the freed connection.
TEST(Teardown, FreedByWhatItsOutputReaches)
{
    PdGui gui;
    gui.open_patch("free");
    std::size_t since = gui.canvas_events().size();
    gui.obj("free", 10, 10, "pd sub");
    std::string sub = gui.wait_new_window(since);
    ASSERT_FALSE(sub.empty());
    // any output, or only an answer, frees the plotter; a press asks for
    // the point nearest to it
    gui.obj("free", 10, 50, "r k_out");
    gui.obj("free", 10, 80, "spigot");
    gui.obj("free", 80, 50, "r arm_any");
    gui.obj("free", 10, 110, "t b");
    gui.msg("free", 10, 140, "\\; pd-sub clear");
    gui.obj("free", 150, 50, "r k_out");
    gui.obj("free", 150, 80, "route list picked hover");
    gui.obj("free", 150, 110, "spigot");
    gui.obj("free", 220, 80, "r arm_ask");
    gui.obj("free", 150, 140, "list prepend nearest");
    gui.obj("free", 150, 170, "list trim");
    gui.obj("free", 150, 200, "s k_in");
    gui.obj("free", 300, 110, "spigot");
    gui.obj("free", 370, 80, "r arm_picked");
    gui.connect("free", 1, 0, 2, 0);
    gui.connect("free", 3, 0, 2, 1);
    gui.connect("free", 2, 0, 4, 0);
    gui.connect("free", 4, 0, 5, 0);
    gui.connect("free", 6, 0, 7, 0);
    gui.connect("free", 7, 0, 8, 0);
    gui.connect("free", 7, 2, 8, 0);
    gui.connect("free", 9, 0, 8, 1);
    gui.connect("free", 8, 0, 10, 0);
    gui.connect("free", 10, 0, 11, 0);
    gui.connect("free", 11, 0, 12, 0);
    gui.connect("free", 7, 1, 13, 0);
    gui.connect("free", 14, 0, 13, 1);
    gui.connect("free", 13, 0, 4, 0);
    const std::string press = sub + " mouse 60 60 1 0;", drag = sub + " motion 70 50 0;",
                      release = sub + " mouseup 70 50 1 0;";
    const struct {
        std::string what, arm, before, act;
    } cases[] = {
        {"a press", "arm_any 1;", "", press + drag + drag + release},
        {"a step of a drag", "arm_any 1;", press, drag + drag + release},
        {"a hover", "arm_any 1;", "", sub + " motion 60 60 0;" + sub + " motion 65 60 0;"},
        {"an answer inside a hover", "arm_ask 1;arm_picked 1;", "", sub + " motion 60 60 0;"},
        {"nearest", "arm_any 1;", "", "k_in nearest 0.5 0.5;"},
        {"within", "arm_any 1;", "", "k_in within 0.5 0.5 100;"},
        {"inside", "arm_any 1;", "", "k_in inside 0 0 1 1;"},
        {"an answer inside a press", "arm_ask 1;arm_picked 1;", "", press + drag + release},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gui.send("arm_any 0;arm_ask 0;arm_picked 0;pd-sub obj 10 10 quarn.plotter 100 100 -hover "
                 "-send k_out -receive k_in;k_in setpoint a 0.5 0.5;" +
                 c.before);
        gui.sync();
        ASSERT_EQ(gui.object_ids(sub).size(), 1u);
        gui.send(c.arm + c.act);
        gui.sync();
        EXPECT_TRUE(gui.object_ids(sub).empty());
        EXPECT_EQ(who_hears(gui, "k_in"), "nothing");
        ASSERT_TRUE(gui.pd_running());
        // the canvas takes presses and drags as before
        gui.send(press + drag + release);
        gui.sync();
        ASSERT_TRUE(gui.pd_running());
    }
    EXPECT_TRUE(gui.check_clean());
}
