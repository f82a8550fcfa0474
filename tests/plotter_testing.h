// Small helpers shared by the tests that drive plotters in the real pd.
#pragma once

#include "pd_gui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace pdtest {

// The id of the newest plotter drawn on window w ("" if none).
inline std::string newest_plotter(PdGui& gui, const std::string& w)
{
    std::vector<std::string> ids = gui.object_ids(w);
    return ids.empty() ? "" : ids.back();
}

// Puts [quarn.plotter ARGS] at x y on the patch shown in window w and
// returns its id once it is drawn.
inline std::string add_plotter(PdGui& gui, const std::string& patch, const std::string& w,
                               int x, int y, const std::string& args)
{
    gui.obj(patch, x, y, "quarn.plotter " + args);
    gui.sync();
    return newest_plotter(gui, w);
}

// The address in ".xADDR".
inline std::string canvas_addr(const std::string& window) { return window.substr(2); }

inline std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) n++;
    return n;
}

// An oval of the plot: centre, diameter and fill.
struct Oval {
    double cx, cy, d;
    std::string fill;
    bool operator==(const Oval& o) const
    {
        auto near = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
        return near(cx, o.cx) && near(cy, o.cy) && near(d, o.d) && fill == o.fill;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Oval& o)
{
    return os << "(" << o.cx << "," << o.cy << " d" << o.d << " " << o.fill << ")";
}

// The ovals of the plot that are shown, bottom first. A point that moves out
// of range keeps its oval, hidden, so that it can show again in its place.
inline std::vector<Oval> ovals(PdGui& gui, const std::string& w, const std::string& id)
{
    std::vector<Oval> out;
    for (const std::string& item : gui.items(w, id + "_points")) {
        if (gui.cget(w, item, "-state") == "hidden") continue;
        std::vector<double> c = gui.coords(w, item);
        if (c.size() != 4) {
            ADD_FAILURE() << "oval " << item << " has " << c.size() << " coordinates";
            continue;
        }
        out.push_back({(c[0] + c[2]) / 2, (c[1] + c[3]) / 2, c[2] - c[0], gui.fill(w, item)});
    }
    return out;
}

// Redraws in the text pd sent: one new frame each.
inline std::size_t redraws(const std::string& raw, const std::string& id)
{
    return count(raw, "-fill white -tags " + id + "_frame\n");
}

// Asks the [bindprobe] connected to [r probe] what is bound to name; its
// answer is the class name of the one receiver, "bindlist" for several, or
// "none".
inline std::string bound_to(PdGui& gui, const std::string& name)
{
    std::size_t from = gui.stderr_text().size();
    gui.send("probe " + name + ";");
    gui.sync();
    std::string out = gui.stderr_text().substr(from);
    std::string key = "bindprobe " + name + ": '";
    std::size_t p = out.find(key);
    if (p == std::string::npos) return "(no answer)";
    p += key.size();
    return out.substr(p, out.find('\'', p) - p);
}

// Puts [r probe] -> [bindprobe] into patch name (objects k and k+1).
inline void add_probe(PdGui& gui, const std::string& name, int k)
{
    gui.obj(name, 400, 10, "r probe");
    gui.obj(name, 400, 40, "bindprobe");
    gui.connect(name, k, 0, k + 1, 0);
}

// A test on one patch of its own: objects are numbered from 0 in the order
// they are added, and the plotter found by found_plotter() names the Tcl
// variables dict and list.
class PatchTest : public ::testing::Test {
protected:
    explicit PatchTest(std::string patch) : patch_(std::move(patch)) {}

    void open() { w = gui.open_patch(patch_); }

    int add(int x, int y, const std::string& text)
    {
        gui.obj(patch_, x, y, text);
        return next++;
    }

    void connect(int src, int outlet, int dst, int inlet)
    {
        gui.connect(patch_, src, outlet, dst, inlet);
    }

    // [r NAME] "a b c" -> a * b * c, for numbers FUDI has no words for:
    // 1e30 1e30 0 gives NaN, 1e30 1e30 1 infinity. Returns the object whose
    // outlet gives the product.
    int add_product(int x, int y, const std::string& name)
    {
        int val = add(x, y, "r " + name), unpack = add(x, y + 30, "unpack f f f");
        int m1 = add(x, y + 60, "*"), m2 = add(x, y + 90, "*");
        connect(val, 0, unpack, 0);
        connect(unpack, 2, m2, 1);
        connect(unpack, 1, m1, 1);
        connect(unpack, 0, m1, 0);
        connect(m1, 0, m2, 0);
        return m2;
    }

    void found_plotter()
    {
        gui.sync();
        id = newest_plotter(gui, w);
        ASSERT_FALSE(id.empty());
        dict = id + "_pointdict";
        list = id + "_highlighted";
    }

    // Sends fudi and returns what pd sent and printed because of it.
    std::pair<std::string, std::string> run_fudi(const std::string& fudi)
    {
        gui.sync();
        std::size_t mark = gui.mark(), from = gui.stderr_text().size();
        gui.send(fudi);
        gui.sync();
        return {gui.raw_since(mark), gui.stderr_text().substr(from)};
    }

    std::string value(const std::string& key, const std::string& field)
    {
        return gui.dict_get(dict, {key, field});
    }

    std::string whole_dict() { return gui.var_exists(dict) ? gui.eval("set " + dict) : "(none)"; }

    PdGui gui;
    std::string w, id, dict, list;
    int next = 0;

private:
    std::string patch_;
};

}  // namespace pdtest
