// Creating plotters in the real pd: what the arguments make of the box, the
// names it answers to, refused arguments, and loading.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace pdtest;

namespace {

struct ArgCase {
    std::string args;
    std::vector<double> frame;  // at box position 20 30, zoom 1
    std::string border;
    int inlets, outlets;        // nubs shown in edit mode
    std::vector<std::string> bound, unbound;
};

// Messages to a name reach the plotter exactly when it is bound to it.
void expect_bound(PdGui& gui, const std::string& name, bool bound, const std::string& args)
{
    std::size_t from = gui.stderr_text().size();
    gui.send(name + " bang;");
    gui.sync();
    std::string out = gui.stderr_text().substr(from);
    if (bound)
        EXPECT_NE(out.find("quarn.plotter: no method for 'bang'"), std::string::npos)
            << "[quarn.plotter " << args << "] should hear " << name << "\n" << out;
    else
        EXPECT_NE(out.find(name + ": no such object"), std::string::npos)
            << "[quarn.plotter " << args << "] should not hear " << name << "\n" << out;
}

}  // namespace

TEST(Creation, ArgumentsShapeTheBox)
{
    const ArgCase cases[] = {
        {"", {20, 30, 30, 40}, "black", 2, 1, {}, {"empty"}},
        {"5 5", {20, 30, 30, 40}, "black", 2, 1, {}, {}},
        {"9.99 10.7", {20, 30, 30, 40}, "black", 2, 1, {}, {}},
        {"10 11.9", {20, 30, 30, 41}, "black", 2, 1, {}, {}},
        {"-40 60", {20, 30, 30, 90}, "black", 2, 1, {}, {}},
        {"100 50 0 0.5", {20, 30, 120, 80}, "white", 2, 1, {}, {}},
        {"100 50 1 0 out in", {20, 30, 120, 80}, "black", 0, 0, {"in"}, {"out"}},
        {"100 50 0 0 -latch", {20, 30, 120, 80}, "white", 2, 0, {}, {"-latch"}},
        {"100 50 1 0 empty in2", {20, 30, 120, 80}, "black", 0, 1, {"in2"}, {"empty"}},
        {"60 40 -outline", {20, 30, 80, 70}, "black", 2, 1, {}, {}},
        {"-send s1", {20, 30, 30, 40}, "black", 2, 0, {}, {"s1"}},
        {"-receive empty", {20, 30, 30, 40}, "black", 2, 1, {}, {"empty"}},
        {"-receive r1 -receive r2", {20, 30, 30, 40}, "black", 0, 1, {"r2"}, {"r1"}},
        {"50 50 0 0 o1 i1 -receive i2", {20, 30, 70, 80}, "white", 0, 0, {"i2"}, {"i1"}},
    };
    PdGui gui;
    std::string w = gui.open_patch("args");
    gui.send(w + " editmode 1;");
    for (const ArgCase& c : cases) {
        SCOPED_TRACE("[quarn.plotter " + c.args + "]");
        gui.patch("args", "clear");
        gui.obj("args", 20, 30, "quarn.plotter " + c.args);
        gui.sync();
        std::string id = newest_plotter(gui, w);
        ASSERT_FALSE(id.empty());
        std::vector<std::string> frame = gui.items(w, id + "_frame");
        ASSERT_EQ(frame.size(), 1u);
        EXPECT_EQ(gui.coords(w, frame[0]), c.frame);
        EXPECT_EQ(gui.outline(w, frame[0]), c.border);
        EXPECT_EQ(gui.items(w, id + "_in").size(), static_cast<std::size_t>(c.inlets));
        EXPECT_EQ(gui.items(w, id + "_out").size(), static_cast<std::size_t>(c.outlets));
        for (const std::string& n : c.bound) expect_bound(gui, n, true, c.args);
        for (const std::string& n : c.unbound) expect_bound(gui, n, false, c.args);
    }
}

// Refused arguments say so once and leave a broken box: nothing drawn,
// nothing bound to the canvas's name besides the canvas's own, and editor
// messages to that canvas touch nothing.
TEST(Creation, ImproperArgumentsLeaveNothingBehind)
{
    const char* const improper[] = {
        "100 50 out",          // a name before the four numbers
        "5 -outline 3",        // a number after a flag
        "100 50 0 0 7",        // a number as send name
        "100 50 0 0 out 7",    // a number as receive name
        "-send",               // -send without a name
        "-send 3",
        "-receive",
        "-receive r1 -latch 4",
        "-bogus",
        "20 20 -send s1 extra",
    };
    PdGui gui;
    std::string w = gui.open_patch("bad");
    add_probe(gui, "bad", 0);
    gui.sync();
    std::string before = bound_to(gui, w);
    for (const char* args : improper) {
        SCOPED_TRACE(std::string("[quarn.plotter ") + args + "]");
        std::size_t from = gui.stderr_text().size();
        gui.obj("bad", 20, 30, std::string("quarn.plotter ") + args);
        gui.sync();
        std::string out = gui.stderr_text().substr(from);
        EXPECT_EQ(count(out, "[quarn.plotter]: improper args"), 1u) << out;
        EXPECT_NE(out.find("couldn't create"), std::string::npos) << out;
    }
    EXPECT_TRUE(gui.object_ids(w).empty());
    EXPECT_EQ(bound_to(gui, w), before);
    std::size_t mark = gui.mark();
    gui.send(w + " editmode 1;" + w + " editmode 0;" + w + " selectall;");
    gui.sync();
    EXPECT_TRUE(gui.object_ids(w).empty());
    EXPECT_EQ(gui.raw_since(mark).find("_in"), std::string::npos) << gui.raw_since(mark);
}

// A plotter's private name is "#" and its id: the frame's release binding
// reaches it there, and it takes "_mouserelease" without a word.
TEST(Creation, ReleaseBindingReachesThePrivateName)
{
    PdGui gui;
    std::string w = gui.open_patch("rel");
    std::string id = add_plotter(gui, "rel", w, 10, 10, "50 50");
    std::string script = gui.eval(w + ".c bind " + id + "_frame <ButtonRelease>");
    EXPECT_EQ(script, "pdsend [concat #" + id + " _mouserelease \\;]");
    std::size_t from = gui.stderr_text().size();
    gui.eval(script);
    gui.send("#" + id + " bang;");
    gui.sync();
    std::string out = gui.stderr_text().substr(from);
    EXPECT_EQ(out.find("_mouserelease"), std::string::npos) << out;
    EXPECT_NE(out.find("quarn.plotter: no method for 'bang'"), std::string::npos) << out;
}

// Loading the plug-in prints nothing, and every further plotter sends only
// its own drawing: the same lines for the second as for the hundredth.
TEST(Creation, LoadingIsQuietAndNothingIsSentTwice)
{
    PdGui gui;
    std::string w = gui.open_patch("many");
    gui.sync();
    std::size_t from = gui.stderr_text().size();
    gui.obj("many", 0, 0, "quarn.plotter");
    gui.sync();
    EXPECT_EQ(gui.stderr_text().substr(from), "");

    // the text one creation sends, with ids and positions made alike
    auto creation_text = [&](int i) {
        std::size_t mark = gui.mark();
        gui.obj("many", i % 20 * 12, i / 20 * 12, "quarn.plotter");
        gui.sync();
        static const std::regex hex("[0-9a-f]{6,}"), num("[0-9]+");
        std::string t = std::regex_replace(gui.raw_since(mark), hex, "ID");
        return std::regex_replace(t, num, "N");
    };
    std::string second = creation_text(1);
    for (int i = 2; i < 99; i++) gui.obj("many", i % 20 * 12, i / 20 * 12, "quarn.plotter");
    gui.sync();
    std::string hundredth = creation_text(99);
    EXPECT_EQ(hundredth, second);
    EXPECT_EQ(second.find("proc "), std::string::npos) << second;
    EXPECT_EQ(gui.object_ids(w).size(), 100u);
    EXPECT_EQ(gui.stderr_text().substr(from), "");
}
