// Freeing a plotter.
#include "plotter_testing.h"

#include <gtest/gtest.h>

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
    EXPECT_TRUE(gui.object_ids(w).empty());
    EXPECT_EQ(bound_to(gui, "#" + id), "none");
    EXPECT_EQ(bound_to(gui, "gone"), "none");
    EXPECT_EQ(bound_to(gui, w), canvas_alone);
}
