// The demo patch as a user opens it: the recording is analysed at load,
// every slice becomes a point, and a press plays the nearest slice.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <string>

using namespace pdtest;

TEST(Demo, LoadsPlotsEverySliceAndPlaysOnPress)
{
    PdGui gui;
    std::string w = gui.open_file(QPLOT_DEMO_PATCH);
    ASSERT_FALSE(w.empty());
    ASSERT_TRUE(gui.wait_for_stderr("slices: "));
    gui.sync();
    std::string out = gui.stderr_text();
    int slices = std::atoi(out.c_str() + out.find("slices: ") + 8);
    EXPECT_GT(slices, 100);
    std::string id = newest_plotter(gui, w);
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(gui.dict_keys(id + "_pointdict").size(), static_cast<std::size_t>(slices));
    // voiced and unvoiced slices both: blue and orange points
    std::size_t blue = 0, orange = 0;
    for (const Oval& o : ovals(gui, w, id)) {
        blue += o.fill == "blue";
        orange += o.fill == "orange";
    }
    EXPECT_GT(blue, 0u);
    EXPECT_GT(orange, 0u);

    std::size_t from = gui.stderr_text().size();
    gui.send(w + " mouse 240 270 1 0;" + w + " mouseup 240 270 1 0;");
    gui.sync();
    out = gui.stderr_text().substr(from);
    EXPECT_EQ(printed_pairs(out, "pointer").size(), 1u) << out;
    EXPECT_NE(out.find("playing: "), std::string::npos) << out;
    EXPECT_EQ(gui.list_var(id + "_highlighted").size(), 1u);
    EXPECT_EQ(gui.pd_output().find("error"), std::string::npos) << gui.pd_output();
}
