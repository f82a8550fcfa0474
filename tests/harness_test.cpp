// The test session itself: what the plotter tests rely on.
#include "pd_gui.h"

#include <gtest/gtest.h>

#include <string>

using pdtest::PdGui;

// A new patch is a real window with a real canvas, objects on it are drawn,
// and a round trip waits for everything pd sent before it.
TEST(Harness, PatchObjectsAreDrawnAndPostsCaptured)
{
    PdGui gui;
    ASSERT_TRUE(gui.ok());
    std::string w = gui.open_patch("h");
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(gui.eval("winfo class " + w + ".c"), "Canvas");
    gui.obj("h", 10, 10, "print hello");
    gui.obj("h", 10, 50, "loadbang");
    gui.connect("h", 1, 0, 0, 0);
    gui.patch("h", "loadbang");
    gui.sync();
    EXPECT_NE(gui.stderr_text().find("hello: bang"), std::string::npos) << gui.stderr_text();
    // the print box: its text item says what it is
    bool found = false;
    for (const std::string& item : gui.all_items(w))
        if (gui.item_type(w, item) == "text" && gui.cget(w, item, "-text") == "print hello")
            found = true;
    EXPECT_TRUE(found);
}

// A Tcl error in a chunk is recorded, and aborts the rest of that chunk only.
TEST(Harness, TclErrorsAreRecordedPerChunk)
{
    PdGui gui;
    gui.expect_tcl_error("no_such_command");
    gui.inject("set ::a 1\nno_such_command\nset ::b 2\n");
    gui.inject("set ::c 3\n");
    ASSERT_EQ(gui.tcl_errors().size(), 1u);
    EXPECT_TRUE(gui.tcl_errors()[0].expected);
    EXPECT_TRUE(gui.var_exists("a"));
    EXPECT_FALSE(gui.var_exists("b"));
    EXPECT_TRUE(gui.var_exists("c"));
}

// A batch far larger than pd's input buffer arrives whole.
TEST(Harness, LargeBatchesArriveWhole)
{
    PdGui gui;
    std::string w = gui.open_patch("big");
    gui.obj("big", 10, 10, "text define -k big");
    std::string batch;
    for (int i = 0; i < 3000; i++) batch += "big addline row" + std::to_string(i) + " " + std::to_string(i) + " \\;;";
    gui.send(batch);
    gui.obj("big", 10, 50, "print count");
    gui.send("pd-big.pd obj 10 80 text size big;");
    gui.connect("big", 2, 0, 1, 0);
    gui.send("pd-big.pd obj 10 110 loadbang;");
    gui.connect("big", 3, 0, 2, 0);
    gui.patch("big", "loadbang");
    gui.sync();
    EXPECT_NE(gui.stderr_text().find("count: 3000"), std::string::npos) << gui.stderr_text();
    EXPECT_EQ(gui.stderr_text().find("dropped"), std::string::npos);
}
