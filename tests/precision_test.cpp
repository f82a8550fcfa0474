// Points in any units draw and pick as they do in units near 1: the plug-in
// works out every oval from the points' own float values, and the GUI's
// dictionary holds each number's shortest text, whatever its size.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dict_model.h"
#include "number_model.h"
#include "plot_model.h"

using namespace pdtest;

namespace {

// The plot is 200 x 100 at 10 60, heard as "plot", its outlet printed as
// "out".
class Precision : public PatchTest {
protected:
    Precision() : PatchTest("prec") {}

    void SetUp() override
    {
        open();
        int plot = add(10, 60, "quarn.plotter 200 100 -receive plot");
        int print = add(10, 200, "print out");
        connect(plot, 0, print, 0);
        found_plotter();
    }

    // A number as pd reads the text "%.9g" gives it: a t_float.
    static std::string text(double v)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.9g", v);
        return buf;
    }
    static double real(const std::string& t)
    {
        double v = std::strtod(t.c_str(), nullptr);
        return host_double() ? v : (double)(float)v;
    }

    // A range's span as the plotter works it out: end - start in t_floats.
    static double span(double start, double end)
    {
        return host_double() ? end - start : (double)((float)end - (float)start);
    }

    // The answer to "nearest X Y K", split into its identifiers.
    std::vector<std::string> nearest(const std::string& x, const std::string& y, int k)
    {
        std::size_t from = gui.stderr_text().size();
        gui.send("plot nearest " + x + " " + y + " " + std::to_string(k) + ";");
        gui.sync();
        std::string out = gui.stderr_text().substr(from);
        std::size_t at = out.find("out: picked");
        std::vector<std::string> ids;
        if (at == std::string::npos) return {"(no answer)"};
        std::istringstream words(out.substr(at + 11, out.find('\n', at) - at - 11));
        for (std::string w; words >> w;) ids.push_back(w);
        return ids;
    }
};

// For units from 1e-30 to 1e30, and x and y in different ones, the points
// of one plot lie at the pixels their own values give, the dictionary holds
// their shortest text, and nearest answers as a brute force over them does.
TEST_F(Precision, PointsOfAnyUnitsDrawAndPickAsInUnitsNearOne)
{
    const std::pair<double, double> units[] = {
        {1, 1},       {1e-30, 1e-30}, {1e-20, 1e-20}, {1e-7, 1e-7}, {1e-6, 1e-6},
        {1e5, 1e5},   {1e20, 1e20},   {1e30, 1e30},   {1e-7, 1e5},  {1e30, 1e-30},
    };
    std::mt19937 rng(6);
    for (auto [ux, uy] : units) {
        SCOPED_TRACE("x in " + text(ux) + ", y in " + text(uy));
        const std::string xmin = text(0), xmax = text(ux), ymin = text(-uy), ymax = text(uy);
        std::string fudi = "plot clear;plot xrange " + xmin + " " + xmax + ";plot yrange " + ymin +
                           " " + ymax + ";";
        dictmodel::Dict model;
        for (int i = 0; i < 40; i++) {
            std::uniform_real_distribution<double> u(-0.2, 1.2);
            std::string x = text(u(rng) * ux), y = text((2 * u(rng) - 1) * uy);
            if (i < 4) x = text((i % 2) * ux), y = text((i / 2 * 2 - 1) * uy);  // the corners
            std::string ident = "p" + std::to_string(i);
            fudi += "plot setpoint " + ident + " " + x + " " + y + " 2 " + std::to_string(i % 7) + ";";
            model.set_point(ident, real(x), real(y), 2, i % 7 + 1);
        }
        gui.send(fudi);
        gui.sync();
        plotmodel::View v;
        v.left = 10;
        v.top = 60;
        v.width = 200;
        v.height = 100;
        v.xmin = real(xmin);
        v.xspan = span(real(xmin), real(xmax));
        v.ymin = real(ymin);
        v.yspan = span(real(ymin), real(ymax));
        std::vector<Oval> want;
        for (const std::string& k : model.order) {
            const dictmodel::Entry& e = model.map.at(k);
            double box[4];
            if (plotmodel::oval(v, e.x, e.y, e.size, box))
                want.push_back({(box[0] + box[2]) / 2, (box[1] + box[3]) / 2, box[2] - box[0],
                                dictmodel::colour_name(e.cls)});
            EXPECT_EQ(gui.dict_get(dict, {k}), e.text(host_double())) << k;
        }
        EXPECT_GE(want.size(), 12u);
        EXPECT_EQ(ovals(gui, w, id), want);
        // and the same after a full redraw
        gui.send("plot yrange " + ymin + " " + ymax + ";");
        gui.sync();
        EXPECT_EQ(ovals(gui, w, id), want);
        for (int q = 0; q < 12; q++) {
            std::uniform_real_distribution<double> u(-0.1, 1.1);
            std::string qx = text(u(rng) * ux), qy = text((2 * u(rng) - 1) * uy);
            plotmodel::Query mq = {real(qx), real(qy), v.xmin, v.xspan, v.ymin, v.yspan, 200, 100};
            std::vector<std::string> best;
            for (const plotmodel::Hit& h : plotmodel::nearest(
                     mq, model.order, 3, [&](const std::string& k, double* x, double* y) {
                         *x = model.map.at(k).x;
                         *y = model.map.at(k).y;
                         return true;
                     }))
                best.push_back(model.order[h.index]);
            EXPECT_EQ(nearest(qx, qy, 3), best) << "nearest " << qx << " " << qy;
        }
    }
    EXPECT_TRUE(gui.check_clean());
}

// The cases of small units that "%f" text cut to nothing: a point in a
// range of a ten-millionth draws and is picked, and points in a range of
// millionths lie where their values put them, not on a grid.
TEST_F(Precision, SmallRangesAreNotCutToTheirSixthDecimal)
{
    run_fudi("plot xrange 1e-07 2e-07; plot setpoint a 1.5e-07 0;");
    std::vector<Oval> drawn = ovals(gui, w, id);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], (Oval{110, 160, 9, "black"}));
    EXPECT_EQ(nearest("1.5e-07", "0", 3), std::vector<std::string>{"a"});
    EXPECT_EQ(value("a", "x"), "1.5e-07");

    // points of a principal component in units of 1e-6, 41 in a row
    std::string fudi = "plot clear; plot xrange -4e-06 4e-06; plot yrange -4e-06 4e-06;";
    for (int i = 0; i <= 40; i++) fudi += "plot setpoint q" + std::to_string(i) + " " + text((i - 20) * 1e-7) + " 0;";
    run_fudi(fudi);
    drawn = ovals(gui, w, id);
    ASSERT_EQ(drawn.size(), 41u);
    for (int i = 0; i <= 40; i++) EXPECT_NEAR(drawn[i].cx, 10 + 200 * (i - 20) * 1e-7 / 8e-6 + 100, 1e-3) << i;
    EXPECT_TRUE(gui.check_clean());
}

}  // namespace
