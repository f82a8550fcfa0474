// The test session itself: what the plotter tests rely on.
#include "pd_gui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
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

// The session runs the host it was given, with that host's own pd-gui Tcl.
// scripts/test.sh names the host of each run in QPLOT_HOST_VERSION
// ("0.56.5") and QPLOT_HOST_FLOATSIZE ("64"), so a run cannot silently test
// another host than it says.
TEST(Harness, RunsTheGivenHostWithItsOwnGui)
{
    PdGui gui;
    ASSERT_TRUE(gui.ok());
    std::string version =
        gui.eval("join [list $::PD_MAJOR_VERSION $::PD_MINOR_VERSION $::PD_BUGFIX_VERSION] .");
    const char* want_version = std::getenv("QPLOT_HOST_VERSION");
    if (want_version && *want_version) EXPECT_EQ(version, want_version);

    // 2^24 + 1 is 2^24 in a 32-bit float, not in a 64-bit one
    gui.open_patch("fs");
    gui.obj("fs", 10, 10, "loadbang");
    gui.msg("fs", 10, 40, "16777216");
    gui.obj("fs", 10, 70, "+ 1");
    gui.obj("fs", 10, 100, "== 16777216");
    gui.obj("fs", 10, 130, "print floatsize32");
    for (int i = 0; i < 4; i++) gui.connect("fs", i, 0, i + 1, 0);
    gui.patch("fs", "loadbang");
    gui.sync();
    std::string floatsize;
    if (gui.stderr_text().find("floatsize32: 1") != std::string::npos) floatsize = "32";
    if (gui.stderr_text().find("floatsize32: 0") != std::string::npos) floatsize = "64";
    EXPECT_FALSE(floatsize.empty()) << gui.stderr_text();
    const char* want_floatsize = std::getenv("QPLOT_HOST_FLOATSIZE");
    if (want_floatsize && *want_floatsize) EXPECT_EQ(floatsize, want_floatsize);

    // pd-gui's own files of that host, its main and its startup ran
    std::string dir = gui.eval("file normalize {" + PdGui::gui_dir() + "}");
    EXPECT_EQ(gui.eval("set ::sys_guidir"), dir);
    EXPECT_EQ(gui.eval("set ::done_init"), "1");
    for (const char* p : {"pd_connect", "pd_bindings", "pdtk_canvas", "pdtk_text"})
        EXPECT_NE(gui.eval("lsearch -exact $::pdtest::packages {" + std::string(p) + " real}"), "-1")
            << p << " in " << gui.eval("set ::pdtest::packages");
    EXPECT_NE(gui.eval("lsearch -exact $::pdtest::packages {pdwindow standin}"), "-1");
    std::cout << "host " << version << ", " << floatsize << "-bit floats, GUI " << dir << "\n";
}
