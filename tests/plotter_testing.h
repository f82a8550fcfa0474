// Small helpers shared by the tests that drive plotters in the real pd.
#pragma once

#include "pd_gui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace pdtest {

// Whether the host the tests run has 64-bit floats
// (QPLOT_HOST_FLOATSIZE=64).
inline bool host_double()
{
    const char* f = std::getenv("QPLOT_HOST_FLOATSIZE");
    return f && std::string(f) == "64";
}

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

// The pairs [print LABEL] printed in out ("LABEL: X Y" lines), in order.
inline std::vector<std::pair<double, double>> printed_pairs(const std::string& out,
                                                            const std::string& label)
{
    std::vector<std::pair<double, double>> pairs;
    std::istringstream in(out);
    std::string line, key = label + ": ";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::istringstream nums(line.substr(key.size()));
        double a = 0, b = 0;
        if (nums >> a >> b) pairs.emplace_back(a, b);
    }
    return pairs;
}

inline std::string read_file(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The rectangles on canvas w with tag, as "x1 y1 x2 y2" coordinate lists.
inline std::vector<std::vector<double>> rects(PdGui& gui, const std::string& w,
                                              const std::string& tag)
{
    std::vector<std::vector<double>> out;
    for (const std::string& item : gui.items(w, tag)) out.push_back(gui.coords(w, item));
    return out;
}

// An oval of the plot: centre, diameter and fill. Places are worked out
// from the points' float values, so that a point at 0.2 lies a few
// millionths of a pixel off the round pixel the decimal gives: those
// compare equal.
struct Oval {
    double cx, cy, d;
    std::string fill;
    bool operator==(const Oval& o) const
    {
        auto near = [](double a, double b) { return std::fabs(a - b) < 1e-4; };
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

// How many full redraws of the plot pd has sent so far: the frame stays the
// same item through every redraw, which moves it and the ovals.
inline std::size_t redraws(PdGui& gui, const std::string& id)
{
    return count(gui.raw(), "::qplot::draw_begin " + id + " ");
}

// What the [bindprobe] connected to [r probe] prints when asked about name.
inline std::string probe_answer(PdGui& gui, const std::string& name)
{
    std::size_t from = gui.stderr_text().size();
    gui.send("probe " + name + ";");
    gui.sync();
    return gui.stderr_text().substr(from);
}

// Asks the [bindprobe] what is bound to name; its answer is the class name of
// the one receiver, "bindlist" for several, or "none".
inline std::string bound_to(PdGui& gui, const std::string& name)
{
    std::string out = probe_answer(gui, name);
    std::string key = "bindprobe " + name + ": '";
    std::size_t p = out.find(key);
    if (p == std::string::npos) return "(no answer)";
    p += key.size();
    return out.substr(p, out.find('\'', p) - p);
}

// How many receivers the [bindprobe] of bound_to() finds bound to name.
inline int receivers(PdGui& gui, const std::string& name)
{
    std::string out = probe_answer(gui, name);
    std::string key = "bindprobe " + name + " holds ";
    std::size_t p = out.find(key);
    return p == std::string::npos ? -1 : std::atoi(out.c_str() + p + key.size());
}

// Puts [pd sub] at x y on patch parent, a [quarn.plotter ARGS] in it (the
// subpatch's window first hears editor, e.g. "editmode 1", if given), and
// closes the subpatch's window. Returns the window and the plotter's id.
inline std::pair<std::string, std::string> plotter_in_closed_subpatch(
    PdGui& gui, const std::string& parent, int x, int y, const std::string& args,
    const std::string& editor = "")
{
    std::size_t since = gui.canvas_events().size();
    gui.obj(parent, x, y, "pd sub");
    std::string sub = gui.wait_new_window(since);
    if (sub.empty()) return {"", ""};
    if (!editor.empty()) gui.send(sub + " " + editor + ";");
    gui.send("pd-sub obj 10 10 quarn.plotter " + args + ";");
    gui.sync();
    std::string id = newest_plotter(gui, sub);
    gui.send("pd-sub vis 0;");
    gui.sync();
    return {sub, id};
}

// Puts [r probe] -> [bindprobe] into patch name (objects k and k+1).
inline void add_probe(PdGui& gui, const std::string& name, int k)
{
    gui.obj(name, 400, 10, "r probe");
    gui.obj(name, 400, 40, "bindprobe");
    gui.connect(name, k, 0, k + 1, 0);
}

// text as one FUDI word: pd's parser reads it back as the symbol text.
inline std::string fudi(const std::string& text) { return fudi_word(text); }

// The open properties dialogs of plotters, found by their title.
inline std::vector<std::string> properties_dialogs(PdGui& gui)
{
    return gui.split_list(gui.eval(
        "set out {}; foreach t [winfo children .] {if {[winfo toplevel $t] eq $t && "
        "[wm title $t] eq {[quarn.plotter] Properties}} {lappend out $t}}; set out"));
}

// Whether a message to the FUDI word name reaches a plotter: "plotter",
// "nothing" (no such object), or whatever else pd said.
inline std::string who_hears(PdGui& gui, const std::string& name)
{
    std::size_t from = gui.stderr_text().size();
    gui.send(name + " bang;");
    gui.sync();
    std::string out = gui.stderr_text().substr(from);
    if (out.find("quarn.plotter: no method for 'bang'") != std::string::npos) return "plotter";
    if (out.find(": no such object") != std::string::npos) return "nothing";
    return out;
}

// The records of a patch file, without their ';', each atom separated by one
// blank however the host broke the lines; escapes are kept as written.
inline std::vector<std::string> patch_records(const std::string& text)
{
    std::vector<std::string> out;
    std::string rec;
    bool blank = false;
    for (std::size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            blank = !rec.empty();
            continue;
        }
        if (c == ';') {
            out.push_back(rec);
            rec.clear();
            blank = false;
            continue;
        }
        if (blank) rec += ' ';
        blank = false;
        rec += c;
        if (c == '\\' && i + 1 < text.size()) rec += text[++i];
    }
    return out;
}

// The records of the plotter boxes in the patch file, in the file's order.
inline std::vector<std::string> plotter_records(const std::string& path)
{
    std::vector<std::string> out;
    for (const std::string& r : patch_records(read_file(path))) {
        std::istringstream words(r);
        std::string w[5];
        words >> w[0] >> w[1] >> w[2] >> w[3] >> w[4];
        const std::string cls = "quarn.plotter";
        if (w[0] == "#X" && w[1] == "obj" && w[4].size() >= cls.size() &&
            w[4].compare(w[4].size() - cls.size(), cls.size(), cls) == 0)
            out.push_back(r);
    }
    return out;
}

// Puts into patch (at x y, its next object numbered first) what sends
// "highlight WORDS <pointer>" to the receive name target when name hears a
// bang: a pointer to a scalar of a struct of its own in a closed subpatch,
// the one kind of atom a highlight refuses. Returns how many objects it
// added.
inline int add_pointer_highlight(PdGui& gui, const std::string& patch, int first, int x, int y,
                                 const std::string& name, const std::string& target,
                                 const std::string& words = "")
{
    gui.obj(patch, x, y, "struct " + name + "-s float x");
    std::size_t since = gui.canvas_events().size();
    gui.obj(patch, x, y + 30, "pd " + name + "-d");
    gui.wait_new_window(since);
    gui.send("pd-" + name + "-d vis 0;pd-" + name + "-d scalar " + name + "-s 1;");
    gui.obj(patch, x, y + 60, "r " + name);
    gui.msg(patch, x, y + 90, "traverse pd-" + name + "-d \\, next");
    gui.obj(patch, x, y + 120, "pointer");
    gui.obj(patch, x, y + 150, "list prepend highlight" + (words.empty() ? "" : " " + words));
    gui.obj(patch, x, y + 180, "list trim");
    gui.obj(patch, x, y + 210, "s " + target);
    for (int k = 2; k < 7; k++) gui.connect(patch, first + k, 0, first + k + 1, 0);
    return 8;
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

    // add_pointer_highlight() on this test's patch.
    void add_pointer_highlight(int x, int y, const std::string& name, const std::string& target,
                               const std::string& words = "")
    {
        next += pdtest::add_pointer_highlight(gui, patch_, next, x, y, name, target, words);
    }

    // [r NAME] "a b c" -> a * b * c, for numbers FUDI has no words for:
    // 1e300 1e300 0 gives NaN, 1e300 1e300 1 infinity, with 32-bit floats (where
    // 1e300 is already infinite) and with 64-bit ones alike. Returns the object
    // whose outlet gives the product.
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
