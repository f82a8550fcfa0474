// The demo patch as a user opens it: the recording is analysed at load,
// every slice becomes a point, and a press or drag plays and highlights the
// slice nearest to the pointer on the plot, as moving over it does each
// time that slice changes.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace pdtest;

// Checks the demo patch from end to end in one Pd session. The slice count printed at load must
// match the number of keys in the plotter's point dictionary. The test then clicks on a 5 by 5
// grid and, for each click, searches its own copy of those points for the one nearest to the
// printed pointer position. The key it finds must be the only one highlighted, and the playback
// start must follow from it.
TEST(Demo, LoadsPlotsEverySliceAndPlaysTheNearestOnPress)
{
    PdGui gui;
    std::string w = gui.open_file(QPLOT_DEMO_PATCH);
    ASSERT_FALSE(w.empty());
    ASSERT_TRUE(gui.wait_for_stderr("slices: "));
    gui.sync();
    std::string out = gui.stderr_text();
    // The 8 skips the text "slices: ", and atoi stops at the first character after the digits.
    int slices = std::atoi(out.c_str() + out.find("slices: ") + 8);
    EXPECT_GT(slices, 100);
    std::string id = newest_plotter(gui, w);
    ASSERT_FALSE(id.empty());
    std::string dict = id + "_pointdict";
    std::vector<std::string> keys = gui.dict_keys(dict);
    EXPECT_EQ(keys.size(), static_cast<std::size_t>(slices));
    // voiced and unvoiced slices both: blue and orange points
    std::size_t blue = 0, orange = 0;
    for (const Oval& o : ovals(gui, w, id)) {
        blue += o.fill == "blue";
        orange += o.fill == "orange";
    }
    EXPECT_GT(blue, 0u);
    EXPECT_GT(orange, 0u);

    // the plot: 440 x 440 at 20 50, loudness 55..90 across, crossings 0..15000 up
    struct Point {
        std::string key;
        double x, y;
    };
    std::vector<Point> points;
    for (const std::string& k : keys)
        points.push_back({k, std::stod(gui.dict_get(dict, {k, "x"})),
                          std::stod(gui.dict_get(dict, {k, "y"}))});
    for (int gx = 0; gx < 5; gx++)
        for (int gy = 0; gy < 5; gy++) {
            // Clicks run from 40 to 440 across and 70 to 470 down, so each stays 20 pixels inside
            // the plot's edges.
            int px = 20 + 20 + gx * 100, py = 50 + 20 + gy * 100;
            SCOPED_TRACE("press at " + std::to_string(px) + " " + std::to_string(py));
            std::size_t from = gui.stderr_text().size();
            gui.send(w + " mouse " + std::to_string(px) + " " + std::to_string(py) + " 1 0;" + w +
                     " mouseup " + std::to_string(px) + " " + std::to_string(py) + " 1 0;");
            gui.sync();
            out = gui.stderr_text().substr(from);
            auto pointer = printed_pairs(out, "pointer");
            ASSERT_EQ(pointer.size(), 1u) << out;
            double X = pointer[0].first, Y = pointer[0].second;
            std::string best;
            double best_d = std::numeric_limits<double>::infinity();
            for (const Point& p : points) {
                double sx = (p.x - 55) / 35, sy = p.y / 15000;
                // A point outside the axis ranges can't be the expected answer, however near it
                // is.
                if (!(sx >= 0 && sx <= 1 && sy >= 0 && sy <= 1)) continue;
                // Distance is measured in pixels, since the axes differ in scale: 3.5 across and
                // 1500 up are both 44 pixels.
                double dx = (p.x - X) / 35 * 440, dy = (p.y - Y) / 15000 * 440;
                double d = dx * dx + dy * dy;
                if (d < best_d) {
                    best_d = d;
                    best = p.key;
                }
            }
            ASSERT_FALSE(best.empty());
            EXPECT_EQ(gui.list_var(id + "_highlighted"), std::vector<std::string>{best});
            int slice = std::atoi(best.c_str());
            // The 2048 samples end where the slice's 256 end, held at 0: slices 0 to 7 start at 0,
            // slice 8 at 256.
            int start = std::max(0, (slice + 1) * 256 - 2048);
            EXPECT_NE(out.find("playing: " + std::to_string(start) + " 2048"), std::string::npos)
                << out;
        }
    EXPECT_EQ(gui.pd_output().find("error"), std::string::npos) << gui.pd_output();
}

// Moving over the map with no button held plays the slice nearest the
// pointer each time it changes, and highlights it; moving on over the same
// slice plays nothing more, while a press there plays it again.
TEST(Demo, HoverPlaysEachNewNearestSlice)
{
    PdGui gui;
    std::string w = gui.open_file(QPLOT_DEMO_PATCH);
    ASSERT_FALSE(w.empty());
    ASSERT_TRUE(gui.wait_for_stderr("slices: "));
    gui.sync();
    std::string id = newest_plotter(gui, w);
    ASSERT_FALSE(id.empty());
    auto played = [](const std::string& out) { return count(out, "playing: "); };
    auto at = [&](int px, int py) {
        return w + " motion " + std::to_string(px) + " " + std::to_string(py) + " 0;";
    };
    // the same place twice, then another place far from it
    std::size_t from = gui.stderr_text().size();
    gui.send(at(240, 270));
    gui.sync();
    std::vector<std::string> first = gui.list_var(id + "_highlighted");
    ASSERT_EQ(first.size(), 1u);
    gui.send(at(240, 270) + at(241, 270));
    gui.sync();
    std::string out = gui.stderr_text().substr(from);
    EXPECT_EQ(played(out), 1u) << out;
    EXPECT_EQ(gui.list_var(id + "_highlighted"), first);
    gui.send(at(60, 460));
    gui.sync();
    out = gui.stderr_text().substr(from);
    EXPECT_EQ(played(out), 2u) << out;
    EXPECT_NE(gui.list_var(id + "_highlighted"), first);
    EXPECT_EQ(printed_pairs(out, "pointer").size(), 0u) << out;
    // a press where the hover already played plays again
    gui.send(w + " mouse 60 460 1 0;" + w + " mouseup 60 460 1 0;");
    gui.sync();
    out = gui.stderr_text().substr(from);
    EXPECT_EQ(played(out), 3u) << out;
    EXPECT_EQ(printed_pairs(out, "pointer").size(), 1u) << out;
    EXPECT_EQ(gui.pd_output().find("error"), std::string::npos) << gui.pd_output();
}
