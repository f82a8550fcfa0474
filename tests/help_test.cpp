// The help patch as a user meets it: opened from the box's context menu,
// with every message box in it clicked in run mode; and every window of it,
// as the real GUI draws it, legible: no box or comment drawn over another,
// no escape character shown, and whole on a screen of 1366 x 768.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace pdtest;

namespace {

const std::string help_file() { return PdGui::default_plugin_dir() + "/quarn.plotter-help.pd"; }

// The lines of a patch file's main window that begin with prefix, without
// it ("#X msg " gives "X Y TEXT...").
std::vector<std::string> main_window_lines(const std::string& patch, const std::string& prefix)
{
    std::vector<std::string> out;
    std::istringstream in(patch);
    std::string line;
    int depth = -1;
    while (std::getline(in, line)) {
        if (line.compare(0, 9, "#N canvas") == 0) depth++;
        if (line.compare(0, 10, "#X restore") == 0) depth--;
        if (depth == 0 && line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line.substr(prefix.size()));
    }
    return out;
}

// Where the message boxes of a patch file's main window are.
std::vector<std::pair<int, int>> message_boxes(const std::string& patch)
{
    std::vector<std::pair<int, int>> out;
    for (const std::string& rest : main_window_lines(patch, "#X msg ")) {
        std::istringstream words(rest);
        int x = 0, y = 0;
        if (words >> x >> y) out.emplace_back(x, y);
    }
    return out;
}

// The middle of the first plotter of a patch file's main window.
std::pair<int, int> plotter_middle(const std::string& patch)
{
    for (const std::string& rest : main_window_lines(patch, "#X obj ")) {
        std::istringstream words(rest);
        int x = 0, y = 0, w = 0, h = 0;
        std::string cls;
        if (words >> x >> y >> cls >> w >> h && cls == "quarn.plotter")
            return {x + w / 2, y + h / 2};
    }
    return {-1, -1};
}

// The names of the subpatches of a patch file, at any depth ("pd NAME").
std::vector<std::string> subpatches(const std::string& patch)
{
    std::vector<std::string> out;
    std::regex restore(R"(^#X restore -?\d+ -?\d+ pd (\S+);)");
    std::istringstream in(patch);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, restore)) out.push_back(m[1]);
    return out;
}

// One box, comment or other object of the patch as the GUI drew it: the
// canvas items it is made of (text, box outline, nubs, label, rectangles,
// plot), each with its bounding box.
struct Drawn {
    std::string name;  // the start of its text, or its tag
    std::vector<std::array<double, 4>> boxes;
    std::vector<std::string> items;
};

// The objects drawn on window w, their items grouped by the tag that the
// host (or the plotter) gives every item of one object: ".xC.tADDR" and what
// follows it for boxes and comments, "0xADDR" for the host's GUI objects,
// "ADDR_" for a plotter. Cords are left out: they join boxes by design.
// Items that show nothing (hidden, or a label with no text) are left out.
std::vector<Drawn> drawn_objects(PdGui& gui, const std::string& w, std::vector<std::string>* texts)
{
    std::string c = w + ".c";
    std::string listing = gui.eval(
        "set qh_out {}\n"
        "foreach qh_i [" + c + " find all] {\n"
        "  set qh_tags [" + c + " gettags $qh_i]\n"
        "  if {\"cord\" in $qh_tags} continue\n"
        "  set qh_box [" + c + " bbox $qh_i]\n"
        "  if {$qh_box eq {}} continue\n"
        "  set qh_text {}\n"
        "  if {[" + c + " type $qh_i] eq {text}} {set qh_text [" + c + " itemcget $qh_i -text]}\n"
        "  lappend qh_out [list $qh_i [" + c + " type $qh_i] [lindex $qh_tags 0] $qh_box $qh_text]\n"
        "}\n"
        "set qh_out");
    const std::regex owner(R"(^(\.x[0-9a-f]+\.t[0-9a-f]+|0x[0-9a-f]+|[0-9a-f]+_))");
    std::map<std::string, std::size_t> index;
    std::vector<Drawn> out;
    for (const std::string& entry : gui.split_list(listing)) {
        std::vector<std::string> f = gui.split_list(entry);
        if (f.size() != 5) {
            ADD_FAILURE() << "unreadable item " << entry;
            continue;
        }
        const std::string &item = f[0], &type = f[1], &tag = f[2], &text = f[4];
        std::vector<std::string> b = gui.split_list(f[3]);
        if (b.size() != 4) continue;
        if (type == "text") {
            if (texts) texts->push_back(text);
            if (text.find_first_not_of(" \n") == std::string::npos) continue;
        }
        std::smatch m;
        std::string key = std::regex_search(tag, m, owner) ? m[1].str()
                          : tag.empty()                     ? "item " + item
                                                            : tag;
        auto at = index.find(key);
        if (at == index.end()) {
            at = index.emplace(key, out.size()).first;
            out.push_back({});
            out.back().name = key;
        }
        Drawn& d = out[at->second];
        if (type == "text" && d.name == key) {
            std::string words = text;
            for (char& ch : words)
                if (ch == '\n') ch = ' ';
            d.name = "\"" + (words.size() > 48 ? words.substr(0, 48) + "..." : words) + "\"";
        } else if (d.name == key && key.size() > 1 && key.back() == '_') {
            d.name = "[quarn.plotter] " + key;
        }
        d.boxes.push_back({std::stod(b[0]), std::stod(b[1]), std::stod(b[2]), std::stod(b[3])});
        d.items.push_back(type + " " + f[3]);
    }
    return out;
}

bool overlap(const std::array<double, 4>& a, const std::array<double, 4>& b)
{
    return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

// Fails with the names of every two objects of window w that are drawn over
// one another, and with every text that shows a backslash.
void expect_legible(PdGui& gui, const std::string& w, const std::string& title)
{
    std::vector<std::string> texts;
    std::vector<Drawn> drawn = drawn_objects(gui, w, &texts);
    EXPECT_GT(drawn.size(), 5u) << title << ": hardly anything drawn";
    for (std::size_t i = 0; i < drawn.size(); i++)
        for (std::size_t j = i + 1; j < drawn.size(); j++)
            for (std::size_t a = 0; a < drawn[i].boxes.size(); a++)
                for (std::size_t b = 0; b < drawn[j].boxes.size(); b++)
                    if (overlap(drawn[i].boxes[a], drawn[j].boxes[b])) {
                        ADD_FAILURE() << title << ": " << drawn[i].name << " (" << drawn[i].items[a]
                                      << ") overlaps " << drawn[j].name << " ("
                                      << drawn[j].items[b] << ")";
                        a = drawn[i].boxes.size();
                        break;
                    }
    for (const std::string& t : texts)
        EXPECT_EQ(t.find('\\'), std::string::npos) << title << ": a text shows a backslash: " << t;
}

// Fails where window w, as the real GUI made it, does not fit a screen of
// 1366 x 768 (with room for a title bar and a panel), or where anything on
// it lies outside what the window shows without scrolling.
void expect_fits(PdGui& gui, const std::string& w, const std::string& title)
{
    gui.eval("update idletasks");
    auto num = [&](const std::string& tcl) { return std::stod(gui.eval(tcl)); };
    double x = num("winfo x " + w), y = num("winfo y " + w);
    double width = num("winfo width " + w), height = num("winfo height " + w);
    EXPECT_LE(x + width, 1366) << title << ": " << width << " wide at " << x;
    EXPECT_LE(y + height, 768 - 60) << title << ": " << height << " high at " << y;
    std::string c = w + ".c";
    double left = num(c + " canvasx 0"), top = num(c + " canvasy 0");
    double right = left + num("winfo width " + c), bottom = top + num("winfo height " + c);
    std::vector<std::string> all = gui.split_list(gui.eval(c + " bbox all"));
    ASSERT_EQ(all.size(), 4u) << title;
    EXPECT_GE(std::stod(all[0]), left) << title;
    EXPECT_GE(std::stod(all[1]), top) << title;
    EXPECT_LE(std::stod(all[2]), right) << title << ": the window shows up to " << right;
    EXPECT_LE(std::stod(all[3]), bottom) << title << ": the window shows up to " << bottom;
}

}  // namespace

TEST(Help, OpensFromTheContextMenuAndEveryMessageRuns)
{
    PdGui gui;
    std::string w = gui.open_patch("user");
    add_plotter(gui, "user", w, 30, 40, "80 80");
    std::size_t since = gui.canvas_events().size();
    gui.send(w + " done-popup 2 50 60;");
    std::string help = gui.wait_new_window(since);
    ASSERT_FALSE(help.empty());
    std::string id = newest_plotter(gui, help);
    ASSERT_FALSE(id.empty());
    EXPECT_FALSE(ovals(gui, help, id).empty());  // loaded at open

    std::string patch = read_file(help_file());
    std::vector<std::pair<int, int>> boxes = message_boxes(patch);
    ASSERT_GT(boxes.size(), 10u);
    for (const auto& b : boxes) {
        std::string x = std::to_string(b.first + 4), y = std::to_string(b.second + 6);
        gui.send(help + " mouse " + x + " " + y + " 1 0;" + help + " mouseup " + x + " " + y +
                 " 1 0;");
    }
    std::pair<int, int> plot = plotter_middle(patch);
    ASSERT_GE(plot.first, 0) << "no plotter in the help patch";
    std::string x = std::to_string(plot.first), y = std::to_string(plot.second);
    gui.send(help + " mouse " + x + " " + y + " 1 0;" + help + " mouseup " + x + " " + y + " 1 0;");
    gui.sync();
    EXPECT_EQ(gui.pd_output().find("error"), std::string::npos) << gui.pd_output();
    EXPECT_NE(gui.stderr_text().find("help-pointer"), std::string::npos) << "the press in the plot";
}

// Each window opened as a user opens it: the patch, then every subpatch by
// its name (as a click on its box in run mode does).
TEST(Help, EveryWindowFitsAndShowsItsBoxesAndCommentsApartAndNoEscapes)
{
    PdGui gui;
    std::string patch = read_file(help_file());
    std::string w = gui.open_file(help_file());
    ASSERT_FALSE(w.empty());
    expect_legible(gui, w, "the help patch");
    expect_fits(gui, w, "the help patch");

    std::vector<std::string> subs = subpatches(patch);
    ASSERT_FALSE(subs.empty()) << "the help patch has no reference subpatch";
    for (const std::string& name : subs) {
        std::size_t since = gui.canvas_events().size();
        gui.send("pd-" + name + " vis 1;");
        std::string sub = gui.wait_new_window(since);
        ASSERT_FALSE(sub.empty()) << name;
        expect_legible(gui, sub, "subpatch " + name);
        expect_fits(gui, sub, "subpatch " + name);
    }
    EXPECT_EQ(gui.pd_output().find("error"), std::string::npos) << gui.pd_output();
}
