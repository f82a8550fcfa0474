// A GUI that comes and goes: pd started without one (-nogui) gets one later
// with "pd vis", loses it and gets another; whatever the plotters' messages
// did meanwhile, each new GUI gets the plug-in's procedures before anything
// is drawn, and every plotter's dictionary, highlight list and drawing from
// its points, so that it shows what a GUI that was there all along shows.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace pdtest;

namespace {

// Hosts from 0.56 on start and stop their GUI on "pd vis".
bool host_has_pd_vis()
{
    const char* v = std::getenv("QPLOT_HOST_VERSION");
    if (!v || !*v) return true;
    int major = 0, minor = 0;
    std::sscanf(v, "%d.%d", &major, &minor);
    return major > 0 || minor >= 56;
}

// A patch of two plotters (p, and q below another box), a text, a plotter
// in a closed subpatch (r), and the outlets printed; then messages that
// change every kind of thing.
std::string patch_and_messages(const std::string& dir)
{
    return "pd menunew gl.pd " + fudi_word(dir) + ";"
           "pd-gl.pd obj 10 10 quarn.plotter 200 150 -receive p;"
           "pd-gl.pd obj 300 10 text define pts;"
           "pd-gl.pd obj 10 250 print out;"
           "pd-gl.pd connect 0 0 2 0;"
           "pd-gl.pd obj 250 100 quarn.plotter 100 100 -receive q;"
           "pd-gl.pd obj 270 120 f;"
           "pd-gl.pd obj 10 300 pd sub;"
           "pd-sub obj 10 10 quarn.plotter 80 80 -receive r;"
           "pd-sub vis 0;"
           "pts addline a 0.1 0.2 \\; b 0.5 0.5 \\; c 2 2 \\; 7 0.75 0.25 \\; ;"
           "p setpoints pts;p setpoint d 0.9 0.1 4 3;p pointsize b 2;p highlight a d;"
           "p xrange -0.5 1.5;p pointcolor a 5;p setpoint c 0.3 0.7;"
           "q setpoint x 0.5 0.5;q clear;q setpoint y 0.25 0.75 3 1;q outline 0;"
           "r setpoint z 0.3 0.3;r highlight z;r pointsizescale 2;";
}

// What a session shows of the patch gl.pd: every item of its window, with
// the objects' addresses named by their first appearance, sorted; the
// items of each plotter in its stacking order; and the plotters' Tcl
// variables, by the order they were made in.
struct Shown {
    std::vector<std::string> items;
    std::vector<std::string> plotters;
    std::vector<std::string> variables;
    std::string answers;
    bool operator==(const Shown& o) const
    {
        return items == o.items && plotters == o.plotters && variables == o.variables &&
               answers == o.answers;
    }
};

std::ostream& operator<<(std::ostream& os, const Shown& s)
{
    os << "items:";
    for (const std::string& i : s.items) os << "\n  " << i;
    os << "\nplotters:";
    for (const std::string& p : s.plotters) os << "\n  " << p;
    os << "\nvariables:";
    for (const std::string& v : s.variables) os << "\n  " << v;
    return os << "\nanswers:\n" << s.answers;
}

// The addresses in text (of a window ".xADDR", an object ".tADDR", a cord
// "l0xADDR", a plotter "ADDR_frame", "ADDR_pointdict" and the like), each
// named by the order it first appears in names.
std::string anonymous(const std::string& text, std::map<std::string, std::string>& names)
{
    static const std::regex address("(\\.x|\\.t|0x)?([0-9a-f]{6,})(_?)");
    std::string out;
    std::sregex_iterator it(text.begin(), text.end(), address), end;
    std::size_t at = 0;
    for (; it != end; ++it) {
        const std::smatch& m = *it;
        if (!m[1].matched && m[3].length() == 0) continue;  // the digits of a number
        std::string h = m[2].str();
        out += text.substr(at, m.position(2) - at);
        if (!names.count(h)) names[h] = "ID" + std::to_string(names.size());
        out += names[h];
        at = m.position(2) + m.length(2);
    }
    return out + text.substr(at);
}

Shown shown(PdGui& gui)
{
    Shown s;
    gui.sync();
    std::string w = gui.window_titled("gl.pd");
    if (w.empty()) {
        ADD_FAILURE() << "no window of gl.pd";
        return s;
    }
    gui.eval("proc state {c i} {expr {[$c itemcget $i -state] eq {hidden} ? {hidden} : {shown}}}");
    std::map<std::string, std::string> names;
    // the plotters, as made: p, q, then r in its subpatch
    std::vector<std::string> ids = gui.object_ids(w);
    for (const std::string& id : ids) anonymous(id, names);
    for (const std::string& item : gui.split_list(gui.eval(
             "lmap i [" + w + ".c find all] {list [" + w + ".c type $i] [" + w + ".c gettags $i] [" +
             w + ".c coords $i] [lmap o {-fill -outline -text -width} {catch {" + w +
             ".c itemcget $i $o} v; set v}] [state " + w + ".c $i]}")))
        s.items.push_back(anonymous(item, names));
    std::sort(s.items.begin(), s.items.end());
    for (const std::string& id : ids)
        s.plotters.push_back(anonymous(
            gui.eval("lmap i [" + w + ".c find all] {if {![string match " + id + "_* [lindex [" + w +
                     ".c gettags $i] 0]]} continue; list [" + w + ".c gettags $i] [" + w +
                     ".c coords $i] [state " + w + ".c $i]}"),
            names));
    // every plotter's variables, the subpatch's too, however they are named
    std::vector<std::string> vars = gui.split_list(gui.eval("lsort [info globals *_pointdict]"));
    std::vector<std::string> lists = gui.split_list(gui.eval("lsort [info globals *_highlighted]"));
    vars.insert(vars.end(), lists.begin(), lists.end());
    for (const std::string& v : vars)
        s.variables.push_back(anonymous(v, names) + " = " + gui.eval("set ::" + v));
    std::sort(s.variables.begin(), s.variables.end());
    std::size_t from = gui.stderr_text().size();
    gui.send("p nearest 0.5 0.5 5;p nearest 0 1 2;q nearest 0.2 0.7;r nearest 0.3 0.3;");
    gui.sync();
    std::istringstream in(gui.stderr_text().substr(from));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("out: ", 0) == 0 || line.rfind("error", 0) == 0) s.answers += line + "\n";
    return s;
}

}  // namespace

// Started without a GUI, given one later, stopped and given another: each
// time the window shows what it shows in a session that had its GUI all
// along, after the same messages, with no Tcl error, and the plug-in's
// procedures came once to each GUI.
TEST(GuiLater, EachNewGuiShowsWhatAGuiThatWasThereShows)
{
    if (!host_has_pd_vis()) GTEST_SKIP() << "this host has no \"pd vis\" to start a GUI later";
    PdGui all_along;
    all_along.send(patch_and_messages(all_along.tmpdir()));
    Shown want = shown(all_along);

    PdGui later(GuiLater{patch_and_messages("/tmp")});
    ASSERT_TRUE(later.ok());
    EXPECT_EQ(count(later.raw(), "proc ::qplot::draw_begin "), 1u);
    EXPECT_EQ(shown(later), want);
    EXPECT_TRUE(later.check_clean());

    // away again, while messages change the points; then back
    const std::string meanwhile = "p setpoint e 0.4 0.4 3 2;p highlight e;q setpoint w 0.1 0.1;"
                                  "r clear;r setpoint v 0.9 0.9;q pointsizescale 5;";
    all_along.send(meanwhile);
    want = shown(all_along);
    ASSERT_TRUE(later.restart_gui(meanwhile));
    EXPECT_EQ(later.gui_starts(), 2);
    EXPECT_EQ(count(later.raw(), "proc ::qplot::draw_begin "), 2u);
    EXPECT_EQ(shown(later), want);

    // and once more without a change
    ASSERT_TRUE(later.restart_gui());
    EXPECT_EQ(shown(later), want);
    EXPECT_TRUE(later.check_clean());
    EXPECT_TRUE(all_along.check_clean());
}

// A GUI that runs takes "pd vis DIR" as nothing to do (0.56), or the host
// refuses it (0.53): the plug-in sends its procedures no second time and
// goes on drawing.
TEST(GuiLater, StartingTheGuiThatRunsChangesNothing)
{
    PdGui gui;
    std::string w = gui.open_patch("vis");
    std::string id = add_plotter(gui, "vis", w, 10, 10, "100 100 -receive p");
    gui.send("pd vis " + fudi_word(PdGui::gui_dir()) + ";p setpoint a 0.5 0.5;");
    gui.sync();
    EXPECT_EQ(count(gui.raw(), "proc ::qplot::draw_begin "), 1u);
    EXPECT_EQ(ovals(gui, w, id), (std::vector<Oval>{{60, 60, 9, "black"}}));
    EXPECT_TRUE(gui.check_clean());
}
