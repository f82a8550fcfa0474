// The single-point, highlight, clear and range messages in the real pd: the
// dictionary, the highlight list and the ovals the GUI ends with, and the one
// redraw that ends every accepted message.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

using namespace pdtest;

namespace {

// The plot is 100 x 100 at 10 60; the default scale is 3.
const double left = 10, top = 60;

Oval at(double sx, double sy, double d, const std::string& fill)
{
    return {left + sx * 100, top + (1 - sy) * 100, d, fill};
}

// A plotter hearing "plot", texts pts, lab, bad (refused by both loaders)
// and none (empty), and a way to send messages holding NaN or infinities.
class Messages : public PatchTest {
protected:
    Messages() : PatchTest("m") {}

    void SetUp() override
    {
        open();
        add(10, 60, "quarn.plotter 100 100 -receive plot");
        add(200, 10, "text define pts");
        add(200, 40, "text define lab");
        add(200, 70, "text define bad");
        add(200, 100, "text define none");
        // [r val] "a b c" -> a * b * c, between the lists held by [r pre] and
        // [r suf], to the plotter
        int product = add_product(300, 10, "val");
        int pre = add(300, 130, "list prepend"), rpre = add(400, 130, "r pre");
        int suf = add(300, 160, "list append"), rsuf = add(400, 160, "r suf");
        int trim = add(300, 190, "list trim"), s = add(300, 220, "s plot");
        connect(product, 0, pre, 0);
        connect(rpre, 0, pre, 1);
        connect(pre, 0, suf, 0);
        connect(rsuf, 0, suf, 1);
        connect(suf, 0, trim, 0);
        connect(trim, 0, s, 0);
        gui.send("bad addline a 1 2 3 \\; ;");
        found_plotter();
    }

    // "plot MSG;", where MSG may hold one of @nan, @inf and @-inf, made in
    // pd: FUDI has no words for them.
    std::string fudi(const std::string& msg)
    {
        static const struct {
            const char* word;
            const char* factors;
        } specials[] = {{"@nan", "1e+300 1e+300 0"}, {"@inf", "1e+300 1e+300 1"},
                        {"@-inf", "-1e+300 1e+300 1"}};
        for (const auto& s : specials) {
            std::size_t p = msg.find(s.word);
            if (p == std::string::npos || (msg.size() > p + std::strlen(s.word) &&
                                           msg[p + std::strlen(s.word)] != ' '))
                continue;
            std::string before = msg.substr(0, p), after = msg.substr(p + std::strlen(s.word));
            if (after.find_first_not_of(' ') == std::string::npos) after = " bang";
            return "pre " + before + ";suf" + after + ";val " + s.factors + ";";
        }
        return "plot " + msg + ";";
    }

    // Sends the messages and returns what pd sent and printed because of them.
    std::pair<std::string, std::string> run(std::initializer_list<std::string> msgs)
    {
        return run(std::vector<std::string>(msgs));
    }
    std::pair<std::string, std::string> run(const std::vector<std::string>& msgs)
    {
        std::string all;
        for (const std::string& m : msgs) all += fudi(m);
        return run_fudi(all);
    }
    std::pair<std::string, std::string> run(const std::string& msg)
    {
        return run(std::vector<std::string>{msg});
    }

    double number(const std::string& key, const std::string& field)
    {
        return std::atof(value(key, field).c_str());
    }
    std::vector<Oval> drawn() { return ovals(gui, w, id); }

    std::size_t frame() { return redraws(gui, id); }

    // The highest item id on the canvas: the next item made gets the next id.
    long last_item() { return std::stol(gui.eval("tcl::mathfunc::max 0 {*}[" + w + ".c find all]")); }
};

bool same_number_text(const std::string& actual, const std::string& expected)
{
    if (expected == "nan") return actual == "nan" || actual == "-nan";
    return actual == expected;
}

// setpoint writes x, y, size and class of one point: a size of 0 means the
// scale and black, any other size is truncated and at least 1 and takes the
// colour number; NaN and infinities never reach the GUI as sizes.
TEST_F(Messages, SetpointWritesOnePoint)
{
    const struct {
        std::string msg;
        const char *x, *y, *size, *cls;
        bool shown;
    } cases[] = {
        {"0.25 0.75", "0.25", "0.75", "3", "black", true},
        {"0.25 0.75 5", "0.25", "0.75", "5", "red", true},
        {"0.25 0.75 0 4", "0.25", "0.75", "3", "black", true},
        {"0.25 0.75 -0 4", "0.25", "0.75", "3", "black", true},
        {"0.25 0.75 2.7 -0.5", "0.25", "0.75", "2", "red", true},
        {"0.25 0.75 -3 9", "0.25", "0.75", "1", "orange", true},
        {"0.25 0.75 0.5 -1", "0.25", "0.75", "1", "black", true},
        {"0.25 0.75 1.9 -1.5", "0.25", "0.75", "1", "black", true},
        {"0.25 0.75 4 0.9", "0.25", "0.75", "4", "red", true},
        {"0.25 0.75 4 2", "0.25", "0.75", "4", "blue", true},
        {"0.25 0.75 4 5.9", "0.25", "0.75", "4", "cyan", true},
        {"0.25 0.75 4 6", "0.25", "0.75", "4", "orange", true},
        {"0.25 0.75 4 7", "0.25", "0.75", "4", "orange", true},
        {"0.25 0.75 4 -1e+30", "0.25", "0.75", "4", "black", true},
        {"0.25 0.75 1e+30 3", "0.25", "0.75", "2147483647", "yellow", true},
        {"0.25 0.75 @nan 3", "0.25", "0.75", "1", "yellow", true},
        {"0.25 0.75 @inf 3", "0.25", "0.75", "2147483647", "yellow", true},
        {"0.25 0.75 @-inf 3", "0.25", "0.75", "1", "yellow", true},
        {"0.25 0.75 4 @nan", "0.25", "0.75", "4", "red", true},
        {"0.25 0.75 4 @inf", "0.25", "0.75", "4", "orange", true},
        {"0.25 0.75 4 @-inf", "0.25", "0.75", "4", "black", true},
        {"1 1 2", "1", "1", "2", "red", true},
        {"0.1 -2.5 3", "0.1", "-2.5", "3", "red", false},
        {"1.001 0.5", "1.001", "0.5", "3", "black", false},
        {"@nan 0.5", "nan", "0.5", "3", "black", false},
        {"0.5 @inf", "0.5", "inf", "3", "black", false},
    };
    // a is walked first, so a point the walk skips must not stop it before z
    run({"setpoint a 0 0", "setpoint z 0.5 0.5"});
    const Oval z = at(0.5, 0.5, 9, "black");
    for (const auto& c : cases) {
        SCOPED_TRACE("setpoint a " + c.msg);
        auto [raw, out] = run("setpoint a " + c.msg);
        EXPECT_EQ(out, "");
        EXPECT_TRUE(same_number_text(value("a", "x"), c.x)) << value("a", "x");
        EXPECT_TRUE(same_number_text(value("a", "y"), c.y)) << value("a", "y");
        EXPECT_EQ(value("a", "size"), c.size);
        EXPECT_EQ(value("a", "class"), c.cls);
        EXPECT_EQ(gui.dict_keys(dict), (std::vector<std::string>{"a", "z"}));
        std::vector<Oval> expected;
        if (c.shown)
            expected.push_back(at(std::atof(c.x), std::atof(c.y), 3 * std::atof(c.size), c.cls));
        expected.push_back(z);
        EXPECT_EQ(drawn(), expected);
    }
}

// pointsize and pointcolor change one key each; for an identifier without a
// point they make an entry holding that key alone, which is not drawn.
TEST_F(Messages, PointsizeAndPointcolorChangeOneKey)
{
    const struct {
        std::string msg;
        const char *key, *value;
    } cases[] = {
        {"pointsize a 0.2", "size", "1"},   {"pointsize a 2.5", "size", "2.5"},
        {"pointsize a 1", "size", "1"},     {"pointsize a -4", "size", "1"},
        {"pointsize a 1.0001", "size", "1.0001"}, {"pointsize a 1000.25", "size", "1000.25"},
        {"pointsize a @nan", "size", "1"},  {"pointsize a @-inf", "size", "1"},
        {"pointcolor a -4", "class", "black"},     {"pointcolor a -1", "class", "black"},
        {"pointcolor a -0.5", "class", "red"},     {"pointcolor a 0", "class", "red"},
        {"pointcolor a 0.9", "class", "red"},      {"pointcolor a 1", "class", "green"},
        {"pointcolor a 2", "class", "blue"},       {"pointcolor a 3", "class", "yellow"},
        {"pointcolor a 4", "class", "magenta"},    {"pointcolor a 5.9", "class", "cyan"},
        {"pointcolor a 6", "class", "orange"},     {"pointcolor a 6.5", "class", "orange"},
        {"pointcolor a 7", "class", "orange"},     {"pointcolor a 1e+30", "class", "orange"},
        {"pointcolor a @nan", "class", "red"},     {"pointcolor a @inf", "class", "orange"},
        {"pointcolor a @-inf", "class", "black"},
    };
    run({"setpoint a 0.25 0.75 2 1", "setpoint z 0.5 0.5"});
    const Oval z = at(0.5, 0.5, 9, "black");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msg);
        std::string size = value("a", "size"), cls = value("a", "class");
        auto [raw, out] = run(c.msg);
        EXPECT_EQ(out, "");
        EXPECT_EQ(value("a", c.key), c.value);
        if (std::string(c.key) == "size")
            EXPECT_EQ(value("a", "class"), cls);
        else
            EXPECT_EQ(value("a", "size"), size);
        EXPECT_EQ(value("a", "x"), "0.25");
        EXPECT_EQ(value("a", "y"), "0.75");
        EXPECT_EQ(drawn(), (std::vector<Oval>{
                               at(0.25, 0.75, 3 * number("a", "size"), value("a", "class")), z}));
    }

    run({"pointsize n 4", "pointcolor m 3"});
    EXPECT_EQ(gui.dict_get(dict, {"n"}), "size 4");
    EXPECT_EQ(gui.dict_get(dict, {"m"}), "class yellow");
    EXPECT_EQ(drawn().size(), 2u);
}

// The scale multiplies every drawn size without changing a stored one, is
// at least 1, and is the size that later loaded or size-less points get.
TEST_F(Messages, PointsizescaleRescalesTheDrawing)
{
    const struct {
        std::string arg;
        double scale;
    } cases[] = {{"2", 2}, {"0", 1}, {"-5", 1}, {"1.5", 1.5}, {"@nan", 1}, {"1", 1}, {"10", 10}};
    run({"setpoint a 0.5 0.5", "setpoint b 0.25 0.25 4 1"});
    for (const auto& c : cases) {
        SCOPED_TRACE("pointsizescale " + c.arg);
        const std::size_t before = frame();
        run("pointsizescale " + c.arg);
        EXPECT_NE(frame(), before);
        EXPECT_EQ(value("a", "size"), "3");
        EXPECT_EQ(value("b", "size"), "4");
        EXPECT_EQ(drawn(), (std::vector<Oval>{at(0.5, 0.5, 3 * c.scale, "black"),
                                              at(0.25, 0.25, 4 * c.scale, "green")}));
    }
    gui.send("pts addline d 0.1 0.1 \\; ;");
    run({"pointsizescale 1.5", "setpoint c 0.75 0.75", "setpoint e 0.75 0.75 0 3"});
    EXPECT_EQ(value("c", "size"), "1.5");
    EXPECT_EQ(value("e", "size"), "1.5");
    run("setpoints pts");
    EXPECT_EQ(gui.dict_get(dict, {"d"}), "x 0.1 y 0.1 size 1.5 class black");
    EXPECT_EQ(drawn(), (std::vector<Oval>{at(0.1, 0.1, 2.25, "black")}));
}

// A highlight triples the named points and lists them; the next one first
// divides the listed points back.
TEST_F(Messages, HighlightMovesFromPointToPoint)
{
    run({"setpoint a 0.2 0.5 2", "setpoint b 0.5 0.5 4", "setpoint c 0.8 0.5 5"});
    auto [raw, out] = run("highlight a b");
    EXPECT_EQ(gui.list_var(list), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(number("a", "size"), 6);
    EXPECT_EQ(number("b", "size"), 12);
    EXPECT_EQ(value("c", "size"), "5");
    EXPECT_EQ(drawn(), (std::vector<Oval>{at(0.2, 0.5, 18, "red"), at(0.5, 0.5, 36, "red"),
                                          at(0.8, 0.5, 15, "red")}));

    std::tie(raw, out) = run("highlight c");
    EXPECT_EQ(gui.list_var(list), (std::vector<std::string>{"c"}));
    EXPECT_EQ(number("a", "size"), 2);
    EXPECT_EQ(number("b", "size"), 4);
    EXPECT_EQ(number("c", "size"), 15);
    EXPECT_EQ(drawn(), (std::vector<Oval>{at(0.2, 0.5, 6, "red"), at(0.5, 0.5, 12, "red"),
                                          at(0.8, 0.5, 45, "red")}));

    std::tie(raw, out) = run("highlight");
    EXPECT_FALSE(gui.var_exists(list));
    EXPECT_EQ(number("c", "size"), 5);
    EXPECT_EQ(out, "");
}

// A point named twice is multiplied by 9 and divided back by 9; a size
// written while highlighted is divided by 3 at the next undo.
TEST_F(Messages, HighlightCountsEveryMention)
{
    run({"setpoint a 0.2 0.5 2", "setpoint b 0.5 0.5 4", "setpoint c 0.8 0.5 5"});
    run("highlight a a");
    EXPECT_EQ(gui.list_var(list), (std::vector<std::string>{"a", "a"}));
    EXPECT_EQ(number("a", "size"), 18);
    std::vector<Oval> shown = drawn();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], at(0.2, 0.5, 54, "red"));
    run("highlight");
    EXPECT_EQ(number("a", "size"), 2);

    run({"highlight b", "setpoint b 0.5 0.5 6", "highlight"});
    EXPECT_EQ(number("b", "size"), 2);
    run({"highlight c", "pointsize c 9", "highlight"});
    EXPECT_EQ(number("c", "size"), 3);
    EXPECT_FALSE(gui.var_exists(list));
}

// A highlight with a number among its arguments is refused after undoing
// the previous one, and leaves the old drawing until the next redraw.
TEST_F(Messages, RefusedHighlightUndoesWithoutRedraw)
{
    run({"setpoint a 0.2 0.5 2", "setpoint b 0.5 0.5 4"});
    run("highlight b");
    ASSERT_EQ(number("b", "size"), 12);
    for (const char* msg : {"highlight a 3", "highlight 3 a", "highlight 7"}) {
        SCOPED_TRACE(msg);
        const std::size_t before = frame();
        auto [raw, out] = run(msg);
        EXPECT_EQ(count(out, "[quarn.plotter]: highlight takes identifiers as symbols"), 1u)
            << out;
        EXPECT_EQ(frame(), before);
        EXPECT_FALSE(gui.var_exists(list));
        EXPECT_EQ(number("a", "size"), 2);
        EXPECT_EQ(number("b", "size"), 4);
        EXPECT_EQ(drawn(), (std::vector<Oval>{at(0.2, 0.5, 6, "red"), at(0.5, 0.5, 36, "red")}));
    }
    run("highlight");
    EXPECT_EQ(drawn(), (std::vector<Oval>{at(0.2, 0.5, 6, "red"), at(0.5, 0.5, 12, "red")}));

    // also when it follows a message whose redraw still waits in the queue:
    // that redraw shows the sizes from before the refused highlight
    run("highlight b");
    const std::size_t before = frame();
    run({"xrange 0 1", "highlight 3"});
    EXPECT_NE(frame(), before);
    EXPECT_EQ(number("b", "size"), 4);
    EXPECT_EQ(drawn(), (std::vector<Oval>{at(0.2, 0.5, 6, "red"), at(0.5, 0.5, 36, "red")}));
}

// Identifiers without an entry or a size are neither listed nor changed, so
// the list can always be undone and no size compounds.
TEST_F(Messages, GhostHighlightsLeaveNothingBehind)
{
    gui.send("pts addline a 0.2 0.5 \\; b 0.5 0.5 \\; ;");
    run({"setpoints pts", "highlight a b"});
    gui.send("pts clear; pts addline a 0.2 0.5 \\; ;");
    run("setpoints pts");  // b dropped, a loaded anew
    ASSERT_EQ(gui.list_var(list), (std::vector<std::string>{"a", "b"}));

    run("highlight zz");
    EXPECT_FALSE(gui.var_exists(list));
    EXPECT_EQ(gui.dict_keys(dict), std::vector<std::string>{"a"});
    EXPECT_EQ(number("a", "size"), 1);  // the new size, divided by the old highlight

    run({"pointcolor q 2", "highlight q zz a zz"});
    EXPECT_EQ(gui.list_var(list), std::vector<std::string>{"a"});
    EXPECT_EQ(gui.dict_get(dict, {"q"}), "class blue");
    EXPECT_EQ(number("a", "size"), 3);
    for (int i = 0; i < 3; i++) run("highlight a");
    EXPECT_EQ(number("a", "size"), 3);
    run("highlight");
    EXPECT_EQ(number("a", "size"), 1);
    EXPECT_FALSE(gui.var_exists(list));

    run({"clear", "highlight a zz"});
    EXPECT_FALSE(gui.var_exists(list));
    EXPECT_FALSE(gui.var_exists(dict));
    run("highlight");
    EXPECT_FALSE(gui.var_exists(list));
}

// clear removes both variables and keeps the scale and the ranges.
TEST_F(Messages, ClearRemovesPointsAndHighlight)
{
    run({"setpoint a 0.5 0.5", "setpoint b 0.25 0.25", "highlight a", "pointsizescale 2",
         "xrange 0 2"});
    const std::size_t before = frame();
    run("clear");
    EXPECT_NE(frame(), before);
    EXPECT_FALSE(gui.var_exists(dict));
    EXPECT_FALSE(gui.var_exists(list));
    EXPECT_EQ(gui.items(w, id + "_frame").size(), 1u);
    EXPECT_TRUE(drawn().empty());

    run("pointsize a 4");
    EXPECT_EQ(gui.dict_keys(dict), std::vector<std::string>{"a"});
    EXPECT_EQ(gui.dict_get(dict, {"a"}), "size 4");
    EXPECT_TRUE(drawn().empty());

    run({"setpoint b 1 0.5", "highlight"});
    EXPECT_EQ(value("b", "size"), "2");
    EXPECT_EQ(drawn(), std::vector<Oval>{at(0.5, 0.5, 4, "black")});
    EXPECT_FALSE(gui.var_exists(list));
}

// The ranges run from start at the left (bottom) edge to end at the right
// (top); an empty range spans 1. Points are placed anew, nothing is sent to
// the dictionary.
TEST_F(Messages, RangesPlaceThePoints)
{
    const struct {
        std::string msg;
        double xmin, xspan, ymin, yspan;
    } steps[] = {
        {"range 0 1", 0, 1, 0, 1},     {"xrange 5 5", 5, 1, 0, 1},  {"yrange 1 -1", 5, 1, 1, -2},
        {"range 0 10", 0, 10, 0, 10},  {"xrange 1 0", 1, -1, 0, 10}, {"range 3 3", 3, 1, 3, 1},
        {"yrange -2 2", 3, 1, -2, 4},  {"xrange -1 1", -1, 2, -2, 4}, {"range 0 1", 0, 1, 0, 1},
        {"range 0.5 0.25", 0.5, -0.25, 0.5, -0.25},
    };
    const double points[][2] = {{0, 0},  {1, 1},  {0.5, 0.5}, {5, 5},  {10, 10},  {1, -1},
                                {6, 2},  {-1, 0.5}, {1.001, 0.5}, {0.25, 0.3}, {4, 3.5}, {0, 1}};
    std::vector<std::string> setup;
    for (std::size_t i = 0; i < sizeof(points) / sizeof(*points); i++)
        setup.push_back("setpoint p" + std::to_string(i) + " " + std::to_string(points[i][0]) +
                        " " + std::to_string(points[i][1]) + " 1 -1");
    run(setup);
    const std::string before = whole_dict();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.msg);
        const std::size_t frame_before = frame();
        run(s.msg);
        EXPECT_NE(frame(), frame_before);
        EXPECT_EQ(whole_dict(), before);
        std::vector<Oval> expected;
        for (const auto& p : points) {
            double sx = (p[0] - s.xmin) / s.xspan, sy = (p[1] - s.ymin) / s.yspan;
            if (sx >= 0 && sx <= 1 && sy >= 0 && sy <= 1) expected.push_back(at(sx, sy, 3, "black"));
        }
        EXPECT_EQ(drawn(), expected);
    }
    // a range that is not a number draws nothing, and raises nothing
    run("xrange 0 @nan");
    EXPECT_TRUE(drawn().empty());
    run("range 0 1");
    EXPECT_EQ(drawn().size(), 5u);
}

// Ranges and a scale as large as the host's floats allow (with 64-bit floats
// each is written with some 300 digits) still reach the GUI whole with a
// single-point message, which changes its point and draws what a full
// redraw draws.
TEST_F(Messages, HugeRangesReachTheGuiWhole)
{
    run({"setpoint a 0 0", "setpoint b 0.5 0.5"});
    run("xrange -1e+300 1e+300");
    run("yrange -1e+300 1e+300");
    run("pointsizescale 1e+300");
    auto [raw, out] = run("setpoint a 1 1 2 3");
    EXPECT_EQ(out, "");
    EXPECT_EQ(value("a", "class"), "yellow");
    const std::vector<std::string> items = gui.items(w, id + "_points");
    const std::vector<Oval> now = drawn();
    run("pointsizescale 1e+300");
    EXPECT_EQ(drawn(), now);
    EXPECT_EQ(gui.items(w, id + "_points").size(), items.size());
}

// Every accepted message ends with its drawing brought up to date: a full
// redraw for the messages that change every point, the named
// points' ovals alone for the single-point ones, leaving what a full redraw
// would draw. A refused message changes nothing on the canvas. However many
// messages arrive, the canvas holds one frame under the points drawn.
TEST_F(Messages, EveryAcceptedMessageEndsDrawn)
{
    enum Drawing { all, named, none };
    const struct {
        std::string msg;
        Drawing drawing;
        double scale;  // the point-size scale after the message
    } cases[] = {
        {"setpoints pts", all, 3},      {"setpoints none", all, 3},       {"setlabels lab", all, 3},
        {"setlabels none", all, 3},     {"setpoint c 0.1 0.1", named, 3}, {"setpoint c 0.1 0.1 2 3", named, 3},
        {"pointsize a 2", named, 3},    {"pointcolor a 4", named, 3},     {"pointsizescale 4", all, 4},
        {"highlight a b", named, 4},    {"highlight", named, 4},          {"clear", all, 4},
        {"setpoint c 0.2 0.1", named, 4}, {"xrange 0 2", all, 4},         {"yrange 0 2", all, 4},
        {"range 0 1", all, 4},          {"highlight a 3", none, 4},       {"setpoints bad", none, 4},
        {"setlabels bad", none, 4},     {"setpoints nosuch", none, 4},    {"setlabels nosuch", none, 4},
        {"setpoint 1 2 3", none, 4},    {"setpoint a b 1", none, 4},      {"pointsize a", none, 4},
        {"pointcolor", none, 4},        {"xrange 1", none, 4},            {"pointsizescale", none, 4},
    };
    gui.send("pts addline a 0.5 0.5 \\; b 0.25 0.75 \\; ; lab addline a 3 \\; ;");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msg);
        const std::size_t frame_before = frame();
        const std::vector<std::string> items = gui.items(w, id + "_points");
        const std::vector<Oval> before = drawn();
        auto [raw, out] = run(c.msg);
        EXPECT_EQ(frame() != frame_before, c.drawing == all);
        EXPECT_EQ(gui.items(w, id + "_frame").size(), 1u);
        if (c.drawing == none) {
            EXPECT_NE(out, "");
            EXPECT_EQ(gui.items(w, id + "_points"), items);
            EXPECT_EQ(drawn(), before);
            continue;
        }
        EXPECT_EQ(out, "");
        const std::vector<Oval> now = drawn();
        run("pointsizescale " + std::to_string(c.scale));
        EXPECT_EQ(drawn(), now);
    }

    // a burst that the host reads at once costs one redraw, drawn when the
    // host next updates the GUI: the frame and the ovals are moved, and the
    // outline and the nubs, made anew, are all that was made
    const long last = last_item();
    const std::size_t redrawn = frame();
    const std::vector<std::string> frames = gui.items(w, id + "_frame");
    const std::vector<std::string> ovals = gui.items(w, id + "_points");
    ASSERT_FALSE(ovals.empty());
    std::string burst;
    for (int i = 0; i < 40; i++) burst += fudi(i % 2 ? "range 0 1" : "pointsizescale 2");
    run_fudi(burst);
    EXPECT_EQ(frame(), redrawn + 1);
    EXPECT_EQ(gui.items(w, id + "_frame"), frames);
    std::size_t made = 0;
    for (const char* tag : {"_outline", "_in", "_out"}) made += gui.items(w, id + tag).size();
    EXPECT_EQ(last_item(), last + static_cast<long>(made));
    EXPECT_EQ(gui.items(w, id + "_points"), ovals);

    // a long stream ends drawn as its last messages left the points
    std::string many;
    std::vector<Oval> expected;
    const int n = 200;
    for (int i = 0; i < n; i++) {
        std::string xs = std::to_string((i % 25) / 20.0), ys = std::to_string((i / 25) / 7.0);
        double x = std::atof(xs.c_str()), y = std::atof(ys.c_str());
        many += "plot setpoint p" + std::to_string(i) + " " + xs + " " + ys + " 1 " +
                std::to_string(i % 8 - 1) + ";";
        static const char* const names[] = {"black", "red",     "green", "blue",
                                            "yellow", "magenta", "cyan",  "orange"};
        if (x <= 1) expected.push_back(at(x, y, 1, names[i % 8]));
    }
    run("clear");
    run("pointsizescale 1");
    gui.send(many);
    gui.sync();
    ASSERT_EQ(gui.items(w, id + "_frame"), frames);
    std::vector<Oval> got = drawn();
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); i++) EXPECT_EQ(got[i], expected[i]) << i;
    EXPECT_LT(gui.stack_index(w, frames[0]), gui.stack_index(w, id + "_points"));
}

}  // namespace
