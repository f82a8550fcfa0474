// Small helpers shared by the tests that drive plotters in the real pd.
#pragma once

#include "pd_gui.h"

#include <string>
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

}  // namespace pdtest
