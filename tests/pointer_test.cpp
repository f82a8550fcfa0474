// Presses and drags in the plot, as pd-gui sends them in run mode: the pairs
// that come out of the outlet and go to the send name.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace pdtest;

namespace {

using Pairs = std::vector<std::pair<double, double>>;

// The trailing 1 is the button and the 0 the modifier keys; x and y are canvas pixels, so at zoom
// 2 they count double.
std::string press(const std::string& w, int x, int y)
{
    return w + " mouse " + std::to_string(x) + " " + std::to_string(y) + " 1 0;";
}
std::string move(const std::string& w, int x, int y)
{
    return w + " motion " + std::to_string(x) + " " + std::to_string(y) + " 0;";
}
std::string release(const std::string& w, int x, int y)
{
    return w + " mouseup " + std::to_string(x) + " " + std::to_string(y) + " 1 0;";
}

// The pairs are parsed from printed decimals, so they are compared with a tolerance of 1e-5
// instead of exactly.
void expect_pairs(const Pairs& got, const Pairs& want)
{
    // A failed ASSERT leaves only this helper, which keeps the loop from indexing past the end of
    // want; the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); i++) {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-5) << "pair " << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-5) << "pair " << i;
    }
}

}  // namespace

// A 100 x 50 plot at 10 20 (zoom 1) or 10 20 .. 210 120 (zoom 2, saved at
// 5 10), its outlet printed as "p" and its send name as "s".
TEST(Pointer, PressesAndDragsOutputThePlace)
{
    struct Case {
        std::string what;
        int zoom;
        std::string setup;                       // messages to the plotter first
        std::vector<std::vector<int>> events;    // {kind, x, y}: 0 press, 1 move, 2 release
        Pairs out;
    };
    enum { P, M, R };
    const std::vector<Case> cases = {
        {"top-left corner", 1, "", {{P, 10, 20}, {R, 10, 20}}, {{0, 1}}},
        {"bottom-right corner", 1, "", {{P, 110, 70}, {R, 110, 70}}, {{1, 0}}},
        {"middle", 1, "", {{P, 60, 45}, {R, 60, 45}}, {{0.5, 0.5}}},
        {"changed ranges", 1, "xrange -10 10;plot yrange 100 200",
         {{P, 60, 45}, {R, 60, 45}}, {{0, 150}}},
        {"reversed x range decreases", 1, "xrange 1 0",
         {{P, 10, 45}, {M, 60, 45}, {M, 110, 45}, {R, 110, 45}}, {{1, 0.5}, {0.5, 0.5}, {0, 0.5}}},
        {"a drag outside clamps, then moves back at once", 1, "",
         {{P, 60, 45}, {M, 300, 45}, {M, 290, 45}, {M, 290, -100}, {M, 290, -90}, {R, 290, -90}},
         {{0.5, 0.5}, {1, 0.5}, {0.9, 0.5}, {0.9, 1}, {0.9, 0.8}}},
        // every canvas pixel is a place of its own, odd and even alike
        {"zoom 1: odd pixels", 1, "", {{P, 11, 21}, {R, 11, 21}}, {{0.01, 0.98}}},
        {"zoom 1: even pixels", 1, "", {{P, 12, 22}, {R, 12, 22}}, {{0.02, 0.96}}},
        {"zoom 2: odd pixels are half columns and rows", 2, "",
         {{P, 11, 21}, {R, 11, 21}}, {{0.005, 0.99}}},
        {"zoom 2: even pixels", 2, "", {{P, 12, 22}, {R, 12, 22}}, {{0.01, 0.98}}},
        {"zoom 2: 5 pixels right of the edge is 2.5 columns", 2, "",
         {{P, 15, 120}, {R, 15, 120}}, {{0.025, 0}}},
        {"zoom 2: the last pixels before the far edges", 2, "",
         {{P, 209, 21}, {R, 209, 21}}, {{0.995, 0.99}}},
        {"zoom 2: each 1-pixel step moves half a column", 2, "",
         {{P, 110, 70}, {M, 111, 70}, {M, 112, 71}, {M, 113, 70}, {R, 113, 70}},
         {{0.5, 0.5}, {0.505, 0.5}, {0.51, 0.49}, {0.515, 0.5}}},
        {"zoom 2: a drag of 4 canvas pixels is 2 columns", 2, "",
         {{P, 110, 70}, {M, 114, 66}, {R, 114, 66}}, {{0.5, 0.5}, {0.52, 0.54}}},
        {"zoom 2: a drag past the edge clamps and comes back by half columns", 2, "",
         {{P, 205, 70}, {M, 215, 70}, {M, 214, 70}, {R, 214, 70}},
         {{0.975, 0.5}, {1, 0.5}, {0.995, 0.5}}},
        {"moving without a button outputs and grabs nothing", 1, "",
         {{M, 60, 45}, {M, 70, 45}, {M, 80, 45}}, {}},
        {"release outputs nothing, latch off", 1, "latch 0",
         {{P, 60, 45}, {M, 70, 45}, {R, 80, 45}, {M, 90, 45}}, {{0.5, 0.5}, {0.6, 0.5}}},
        {"release outputs nothing, latch on", 1, "latch 1",
         {{P, 60, 45}, {M, 70, 45}, {R, 80, 45}, {M, 90, 45}}, {{0.5, 0.5}, {0.6, 0.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PdGui gui;
        std::string w = gui.open_patch("ptr");
        if (c.zoom == 2) gui.send(w + " zoom 2;");
        gui.obj("ptr", c.zoom == 2 ? 5 : 10, c.zoom == 2 ? 10 : 20,
                "quarn.plotter 100 50 -send s -receive plot");
        gui.obj("ptr", 300, 10, "print p");
        gui.connect("ptr", 0, 0, 1, 0);
        gui.obj("ptr", 300, 40, "r s");
        gui.obj("ptr", 300, 70, "print s");
        gui.connect("ptr", 2, 0, 3, 0);
        if (!c.setup.empty()) gui.send("plot " + c.setup + ";");
        gui.sync();
        std::size_t from = gui.stderr_text().size();
        std::string events;
        for (const std::vector<int>& e : c.events)
            events += e[0] == P ? press(w, e[1], e[2])
                      : e[0] == M ? move(w, e[1], e[2])
                                  : release(w, e[1], e[2]);
        gui.send(events);
        gui.sync();
        std::string out = gui.stderr_text().substr(from);
        expect_pairs(printed_pairs(out, "p"), c.out);
        expect_pairs(printed_pairs(out, "s"), c.out);
    }
}

// The outlet fires before the send name's receivers; a send name that nobody
// receives only fires the outlet; the frame's release message outputs
// nothing.
TEST(Pointer, OutletFirstThenTheSendName)
{
    PdGui gui;
    std::string w = gui.open_patch("order");
    std::string id = add_plotter(gui, "order", w, 10, 20, "100 50 -send s -receive plot");
    gui.obj("order", 300, 10, "print first");
    gui.connect("order", 0, 0, 1, 0);
    gui.obj("order", 300, 40, "r s");
    gui.obj("order", 300, 70, "print second");
    gui.connect("order", 2, 0, 3, 0);
    gui.sync();
    std::size_t from = gui.stderr_text().size();
    gui.send(press(w, 60, 45) + release(w, 60, 45));
    gui.sync();
    std::string out = gui.stderr_text().substr(from);
    std::size_t first = out.find("first: 0.5 0.5"), second = out.find("second: 0.5 0.5");
    // A missing line gives npos, the largest size_t; without these checks an absent second line
    // would pass the order comparison below.
    ASSERT_NE(first, std::string::npos) << out;
    ASSERT_NE(second, std::string::npos) << out;
    EXPECT_LT(first, second) << out;

    gui.send("plot send nobody;");
    gui.sync();
    from = gui.stderr_text().size();
    // The corner gives 0 1 instead of the earlier 0.5 0.5, so a leftover pair cannot be mistaken
    // for this one.
    gui.send(press(w, 10, 20) + release(w, 10, 20));
    gui.sync();
    out = gui.stderr_text().substr(from);
    expect_pairs(printed_pairs(out, "first"), {{0, 1}});
    EXPECT_TRUE(printed_pairs(out, "second").empty()) << out;
    EXPECT_EQ(out.find("error"), std::string::npos) << out;

    for (const char* latch : {"0", "1"}) {
        from = gui.stderr_text().size();
        // This goes to the plotter's id with # in front, not to its receive name.
        gui.send(std::string("plot latch ") + latch + ";#" + id + " _mouserelease;");
        gui.sync();
        // The whole new output has to be empty, so a pair from either print or an error message
        // fails the check.
        EXPECT_EQ(gui.stderr_text().substr(from), "") << "latch " << latch;
    }
}

// At zoom 2 the place a press reports, sent back as "nearest", picks the
// point whose oval is nearest the pointer on the screen, for presses on odd
// and even canvas pixels among points closer together than a screen pixel
// of the unzoomed grid.
TEST(Pointer, AtZoom2APressFindsThePointNearestOnScreen)
{
    PdGui gui;
    std::string w = gui.open_patch("near");
    gui.send(w + " zoom 2;");
    // the plot at canvas 10 20 .. 210 120; presses go back as "nearest X Y",
    // the answers are printed
    gui.obj("near", 5, 10, "quarn.plotter 100 50 -receive plot");
    gui.obj("near", 300, 10, "route picked");
    gui.obj("near", 300, 40, "print picked");
    gui.obj("near", 400, 40, "list prepend nearest");
    gui.obj("near", 400, 70, "list trim");
    gui.connect("near", 0, 0, 1, 0);
    gui.connect("near", 1, 0, 2, 0);
    gui.connect("near", 1, 1, 3, 0);
    gui.connect("near", 3, 0, 4, 0);
    gui.connect("near", 4, 0, 0, 0);
    std::string points;
    for (int i = 0; i < 8; i++)
        points += "plot setpoint p" + std::to_string(i) + " " + std::to_string(0.3 + 0.0065 * i) +
                  " " + std::to_string(0.5 + 0.007 * (i % 3)) + " 1 0;";
    gui.send(points);
    gui.sync();
    std::string id = newest_plotter(gui, w);
    ASSERT_FALSE(id.empty());
    // the ovals' centres on the canvas, by their order of creation
    std::vector<std::pair<double, double>> centres;
    for (const std::string& item : gui.items(w, id + "_points")) {
        std::vector<double> c = gui.coords(w, item);
        ASSERT_EQ(c.size(), 4u);
        centres.emplace_back((c[0] + c[2]) / 2, (c[1] + c[3]) / 2);
    }
    ASSERT_EQ(centres.size(), 8u);
    int checked = 0;
    for (int px = 68; px <= 80; px++)
        for (int py = 62; py <= 70; py += 3) {
            std::vector<double> d;
            for (const auto& c : centres)
                d.push_back((c.first - px) * (c.first - px) + (c.second - py) * (c.second - py));
            std::vector<double> sorted = d;
            std::sort(sorted.begin(), sorted.end());
            if (sorted[1] - sorted[0] < 1e-6) continue;  // a tie on the screen
            int want = static_cast<int>(std::min_element(d.begin(), d.end()) - d.begin());
            SCOPED_TRACE("press at " + std::to_string(px) + " " + std::to_string(py));
            std::size_t from = gui.stderr_text().size();
            gui.send(press(w, px, py) + release(w, px, py));
            gui.sync();
            std::string out = gui.stderr_text().substr(from);
            EXPECT_NE(out.find("picked: p" + std::to_string(want) + "\n"), std::string::npos)
                << out;
            checked++;
        }
    EXPECT_GT(checked, 20);
}

namespace {

// The places of the "LABEL: hover X Y" lines in out, in order.
Pairs hovers(const std::string& out, const std::string& label)
{
    Pairs got;
    std::istringstream in(out);
    std::string line, key = label + ": hover ";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::istringstream nums(line.substr(key.size()));
        double a = 0, b = 0;
        if (nums >> a >> b) got.emplace_back(a, b);
    }
    return got;
}

std::string hover_at(const std::string& w, int x, int y, int mods = 0)
{
    return w + " motion " + std::to_string(x) + " " + std::to_string(y) + " " +
           std::to_string(mods) + ";";
}

}  // namespace

// With hover on, moving the pointer over the plot with no button held
// reports "hover X Y", scaled as presses are and exact at every zoom, on the
// outlet and then to the send name; not while the canvas is edited, Ctrl
// held or not, not outside the plot, and not while a press drags. The same
// 100 x 50 plot as for presses, its outlet printed as "p", its send name as
// "s"; events are motions with their modifier bits, presses and releases,
// or messages to the canvas ("editmode 1") and to the plotter ("plot ...").
TEST(Hover, ReportsThePlaceWhileOnAndTheCanvasIsNotEdited)
{
    struct Case {
        std::string what, args;
        int zoom;
        std::vector<std::string> events;  // "M x y [mods]", "P x y", "R x y", "canvas ...", "plot ..."
        Pairs hovers, lists;
    };
    const std::vector<Case> cases = {
        {"off unless asked", "", 1, {"M 60 45", "M 70 45"}, {}, {}},
        {"on by message, off again", "", 1,
         {"plot hover 1", "M 60 45", "M 11 21", "M 110 70", "plot hover 0", "M 60 45"},
         {{0.5, 0.5}, {0.01, 0.98}, {1, 0}}, {}},
        {"on by the creation flag, scaled into the ranges", "-hover", 1,
         {"plot xrange -10 10", "M 60 45"}, {{0, 0.5}}, {}},
        {"nothing outside the plot", "-hover", 1, {"M 5 5", "M 111 45", "M 60 71"}, {}, {}},
        {"zoom 2: odd and even pixels", "-hover", 2, {"M 11 21", "M 12 22", "M 209 119"},
         {{0.005, 0.99}, {0.01, 0.98}, {0.995, 0.01}}, {}},
        {"a press drags, then hover goes on", "-hover", 1,
         {"M 60 45", "P 60 45", "M 70 45", "R 70 45", "M 80 45"},
         {{0.5, 0.5}, {0.7, 0.5}}, {{0.5, 0.5}, {0.6, 0.5}}},
        {"not while edited, Ctrl held or not", "-hover", 1,
         {"canvas editmode 1", "M 60 45", "M 60 45 2", "M 70 45 1", "canvas editmode 0", "M 80 45"},
         {{0.7, 0.5}}, {}},
        {"Ctrl in run mode still hovers", "-hover", 1, {"M 60 45 2"}, {{0.5, 0.5}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PdGui gui;
        std::string w = gui.open_patch("hov");
        if (c.zoom == 2) gui.send(w + " zoom 2;");
        gui.obj("hov", c.zoom == 2 ? 5 : 10, c.zoom == 2 ? 10 : 20,
                "quarn.plotter 100 50 -send s -receive plot " + c.args);
        gui.obj("hov", 300, 10, "print p");
        gui.connect("hov", 0, 0, 1, 0);
        gui.obj("hov", 300, 40, "r s");
        gui.obj("hov", 300, 70, "print s");
        gui.connect("hov", 2, 0, 3, 0);
        gui.sync();
        std::size_t from = gui.stderr_text().size();
        std::string events;
        for (const std::string& e : c.events) {
            std::istringstream in(e);
            std::string kind;
            int x = 0, y = 0, mods = 0;
            in >> kind;
            if (kind == "canvas" || kind == "plot") {
                events += (kind == "canvas" ? w : kind) + e.substr(kind.size()) + ";";
                continue;
            }
            in >> x >> y >> mods;
            events += kind == "M" ? hover_at(w, x, y, mods) : kind == "P" ? press(w, x, y)
                                                                        : release(w, x, y);
        }
        gui.send(events);
        gui.sync();
        std::string out = gui.stderr_text().substr(from);
        for (const char* label : {"p", "s"}) {
            SCOPED_TRACE(label);
            expect_pairs(hovers(out, label), c.hovers);
            expect_pairs(printed_pairs(out, label), c.lists);
        }
        // the outlet first, then the send name
        if (!c.hovers.empty()) EXPECT_LT(out.find("p: hover"), out.find("s: hover")) << out;
        EXPECT_EQ(out.find("error"), std::string::npos) << out;
    }
}

// A report that reaches a plotter, its own or another's, through a receive
// name changes nothing: "hover X Y" is no switch, while "hover 0" is.
TEST(Hover, ReportsReachingAPlotterChangeNothing)
{
    PdGui gui;
    std::string w = gui.open_patch("loop");
    // the first sends to its own receive name and to the second's
    gui.obj("loop", 10, 20, "quarn.plotter 100 50 -hover -send both -receive both");
    gui.obj("loop", 200, 20, "quarn.plotter 100 50 -hover -receive both");
    gui.obj("loop", 400, 10, "print p");
    gui.connect("loop", 0, 0, 2, 0);
    gui.obj("loop", 400, 40, "print q");
    gui.connect("loop", 1, 0, 3, 0);
    gui.sync();
    std::size_t from = gui.stderr_text().size();
    gui.send(hover_at(w, 10, 45) + hover_at(w, 60, 45) + "both hover 0 0.5;" + hover_at(w, 250, 45) +
             hover_at(w, 60, 45));
    gui.sync();
    std::string out = gui.stderr_text().substr(from);
    expect_pairs(hovers(out, "p"), {{0, 0.5}, {0.5, 0.5}, {0.5, 0.5}});
    expect_pairs(hovers(out, "q"), {{0.5, 0.5}});
    EXPECT_EQ(out.find("error"), std::string::npos) << out;
    from = gui.stderr_text().size();
    gui.send("both hover 0;" + hover_at(w, 60, 45) + hover_at(w, 250, 45));
    gui.sync();
    EXPECT_TRUE(hovers(gui.stderr_text().substr(from), "p").empty());
    EXPECT_TRUE(hovers(gui.stderr_text().substr(from), "q").empty());
}
