// "nearest X Y [K]", "within X Y R [K]" and "inside X1 Y1 X2 Y2" in the
// real pd: the answers against a brute force over the GUI's own dictionary
// and the ranges the test set (nearest's own, and the tests' model of
// picking for within and inside), after every message that changes the
// points; identifiers as numbers or symbols, hostile ones verbatim, and a
// number naming the point of its key in every message; answers that reach
// plotters; bad input.
#include "plotter_testing.h"
#include "plot_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace pdtest;

namespace {

// The plot is 100 x 100 at 10 60, heard as "plot", its outlet printed as
// "out"; answers of one identifier are also printed by kind, as "num" or
// "sym"; with [r hlon] at 1 an answer goes back to the plotter as a
// highlight; [r mk] N sets the point of the symbol "N" to 0.9 0.9.
class Picking : public PatchTest {
protected:
    Picking() : PatchTest("pick") {}

    void SetUp() override
    {
        open();
        int plot = add(10, 60, "quarn.plotter 100 100 -receive plot");
        add(200, 10, "text define pts");
        add(200, 40, "text define lab");
        add(200, 70, "text define bad");
        int print = add(10, 200, "print out");
        connect(plot, 0, print, 0);
        int route = add(120, 200, "route picked");
        int asl = add(120, 230, "list"), kind = add(120, 260, "route float symbol");
        int num = add(120, 290, "print num"), sym = add(200, 290, "print sym");
        connect(plot, 0, route, 0);
        connect(route, 0, asl, 0);
        connect(asl, 0, kind, 0);
        connect(kind, 0, num, 0);
        connect(kind, 1, sym, 0);
        int gate = add(300, 200, "spigot"), on = add(360, 170, "r hlon");
        int pre = add(300, 230, "list prepend highlight"), trim = add(300, 260, "list trim");
        connect(route, 0, gate, 0);
        connect(on, 0, gate, 1);
        connect(gate, 0, pre, 0);
        connect(pre, 0, trim, 0);
        connect(trim, 0, plot, 0);
        int mk = add(450, 10, "r mk"), name = add(450, 40, "makefilename %d");
        int sp = add(450, 70, "list prepend setpoint"), xy = add(450, 100, "list append 0.9 0.9");
        int t2 = add(450, 130, "list trim"), s = add(450, 160, "s plot");
        connect(mk, 0, name, 0);
        connect(name, 0, sp, 0);
        connect(sp, 0, xy, 0);
        connect(xy, 0, t2, 0);
        connect(t2, 0, s, 0);
        gui.send("bad addline a 1 2 3 \\; ;");
        found_plotter();
    }

    // Writes rows "ident x y" to FILE and loads them into [text define pts].
    void load_text(const std::vector<std::string>& rows, const std::string& text = "pts")
    {
        std::string path = gui.tmpdir() + "/" + text + ".txt";
        std::ofstream f(path);
        for (const std::string& r : rows) f << r << ";\n";
        f.close();
        gui.send(text + " read " + path + ";");
    }

    // The plot's size and ranges, as the test last set them.
    struct View {
        double w, h, xmin, xspan, ymin, yspan;
    };
    View view{100, 100, 0, 1, 0, 1};
    void set_ranges(const std::string& msgs, const View& v)
    {
        gui.send(msgs);
        view = v;
    }

    // The identifiers a brute force over the GUI's dictionary answers:
    // entries with x and y that the walk's test puts in the plot, by
    // distance on the plot, equal ones in the dictionary's order.
    std::vector<std::string> brute(const View& v, double qx, double qy, std::size_t k)
    {
        struct Hit {
            double d;
            std::string key;
        };
        std::vector<Hit> hits;
        if (!gui.var_exists(dict)) return {};
        for (const std::string& key : gui.dict_keys(dict)) {
            if (!gui.dict_exists(dict, {key, "x"}) || !gui.dict_exists(dict, {key, "y"})) continue;
            double x = std::strtod(value(key, "x").c_str(), nullptr);
            double y = std::strtod(value(key, "y").c_str(), nullptr);
            double sx = (x - v.xmin) / v.xspan, sy = (y - v.ymin) / v.yspan;
            if (!(sx >= 0 && sx <= 1 && sy >= 0 && sy <= 1)) continue;
            double dx = (x - qx) / v.xspan * v.w, dy = (y - qy) / v.yspan * v.h;
            hits.push_back({dx * dx + dy * dy, key});
        }
        std::stable_sort(hits.begin(), hits.end(),
                         [](const Hit& a, const Hit& b) { return a.d < b.d; });
        std::vector<std::string> out;
        for (std::size_t i = 0; i < hits.size() && i < k; i++) out.push_back(hits[i].key);
        return out;
    }

    // The answers printed as "out: picked ..." since from, each split into
    // its words.
    std::vector<std::vector<std::string>> answers(std::size_t from)
    {
        std::vector<std::vector<std::string>> out;
        std::istringstream in(gui.stderr_text().substr(from));
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("out: picked", 0) != 0) continue;
            std::istringstream words(line.substr(11));
            std::vector<std::string> ids;
            std::string w;
            while (words >> w) ids.push_back(w);
            out.push_back(ids);
        }
        return out;
    }

    // The dictionary's keys and, for those with a place, its values read
    // back as the floats they were written from.
    struct Point {
        std::string key;
        bool placed;
        double x, y;
    };
    std::vector<Point> points()
    {
        std::vector<Point> out;
        if (!gui.var_exists(dict)) return out;
        for (const std::string& key : gui.dict_keys(dict)) {
            Point p{key, gui.dict_exists(dict, {key, "x"}), 0, 0};
            if (p.placed) {
                p.x = plotmodel::real_of_text(value(key, "x"), host_double());
                p.y = plotmodel::real_of_text(value(key, "y"), host_double());
            }
            out.push_back(p);
        }
        return out;
    }

    // within and inside at places in and around the plot, radii from none
    // to the whole plot, with and without K, and rectangles between those
    // places, their corners given either way, all in one batch, each answer
    // against the model.
    void check_regions(const std::string& when)
    {
        SCOPED_TRACE(when);
        gui.sync();
        const View& v = view;
        const std::vector<Point> pts = points();
        plotmodel::Query mq{0, 0, v.xmin, v.xspan, v.ymin, v.yspan, v.w, v.h};
        auto get = [](const Point& p, double* x, double* y) {
            *x = p.x;
            *y = p.y;
            return p.placed;
        };
        const double us[] = {-0.125, 0, 0.3125, 0.765625, 1, 1.25};
        std::string fudi;
        std::vector<std::string> queries;
        std::vector<std::vector<std::string>> want;
        auto keys = [&](const std::vector<size_t>& at) {
            std::vector<std::string> k;
            for (size_t i : at) k.push_back(pts[i].key);
            return k;
        };
        for (double ux : us)
            for (double uy : us) {
                float x = (float)(v.xmin + ux * v.xspan), y = (float)(v.ymin + uy * v.yspan);
                mq.x = x;
                mq.y = y;
                for (double r : {0.0, 12.5, 30.0, 1e9})
                    for (int k : {0, 2}) {
                        char buf[160];
                        std::snprintf(buf, sizeof buf, "plot within %.9g %.9g %g%s;", x, y, r,
                                      k ? " 2" : "");
                        fudi += buf;
                        queries.push_back(buf);
                        std::vector<size_t> at;
                        for (const auto& h : plotmodel::within(mq, pts, r, k ? k : pts.size(), get))
                            at.push_back(h.index);
                        want.push_back(keys(at));
                    }
                // to the place half a plot to the right and up, and back
                float x2 = (float)(v.xmin + (ux + 0.5) * v.xspan);
                float y2 = (float)(v.ymin + (uy + 0.5) * v.yspan);
                for (int turn = 0; turn < 2; turn++) {
                    char buf[160];
                    std::snprintf(buf, sizeof buf, "plot inside %.9g %.9g %.9g %.9g;",
                                  turn ? x2 : x, y, turn ? x : x2, y2);
                    fudi += buf;
                    queries.push_back(buf);
                    want.push_back(keys(plotmodel::inside(mq, pts, x, y, x2, y2, get)));
                }
            }
        std::size_t from = gui.stderr_text().size();
        gui.send(fudi);
        gui.sync();
        std::vector<std::vector<std::string>> got = answers(from);
        ASSERT_EQ(got.size(), queries.size());
        for (std::size_t i = 0; i < queries.size(); i++) EXPECT_EQ(got[i], want[i]) << queries[i];
    }

    // Queries at places in and around the plot, K of 1, of several and of
    // more than there are points, all in one batch, each answer against the
    // brute force.
    void check_table(const std::string& when)
    {
        check_regions(when);
        SCOPED_TRACE(when);
        gui.sync();
        const View& v = view;
        const double us[] = {-0.125, 0, 0.3125, 0.5, 0.765625, 1, 1.25};
        const std::size_t ks[] = {1, 3, 100000};
        std::string fudi;
        struct Query {
            double x, y;
            std::size_t k;
        };
        std::vector<Query> qs;
        for (double ux : us)
            for (double uy : us)
                for (std::size_t k : ks) {
                    // places whose float and double are one number
                    double x = (float)(v.xmin + ux * v.xspan), y = (float)(v.ymin + uy * v.yspan);
                    char buf[128];
                    std::snprintf(buf, sizeof buf, "plot nearest %.9g %.9g %zu;", x, y, k);
                    fudi += buf;
                    qs.push_back({x, y, k});
                }
        std::size_t from = gui.stderr_text().size();
        gui.send(fudi);
        gui.sync();
        std::vector<std::vector<std::string>> got = answers(from);
        ASSERT_EQ(got.size(), qs.size());
        for (std::size_t i = 0; i < qs.size(); i++)
            EXPECT_EQ(got[i], brute(v, qs[i].x, qs[i].y, qs[i].k))
                << "nearest " << qs[i].x << " " << qs[i].y << " " << qs[i].k;
    }
};

// Random points on a coarse grid (duplicates and equal distances), some
// beyond the ranges, every third under a number identifier, some
// identifiers repeated; then every path that changes the points.
TEST_F(Picking, AnswersAreTheNearestDrawnPointsAfterEveryChange)
{
    std::mt19937 rng(4);
    auto coarse = [&] { return std::to_string(((int)(rng() % 17) - 4) / 8.0); };
    std::vector<std::string> rows;
    for (int i = 0; i < 240; i++) {
        int k = i % 7 == 6 ? (int)(rng() % i) : i;
        std::string ident = k % 3 == 0 ? std::to_string(1000 + k) : "p" + std::to_string(k);
        rows.push_back(ident + " " + coarse() + " " + coarse());
    }
    load_text(rows);
    gui.send("plot setpoints pts;");
    check_table("setpoints");
    set_ranges("plot range -0.25 1.25;", {100, 100, -0.25, 1.5, -0.25, 1.5});
    check_table("range");
    set_ranges("plot xrange 1 0;plot yrange 0 1000;", {100, 100, 1, -1, 0, 1000});
    check_table("reversed x, y in other units");
    set_ranges("plot range 0 1;plot setpoint p4 0.25 0.75;", {100, 100, 0, 1, 0, 1});
    check_table("setpoint moving a point");
    gui.send("plot setpoint newone 0.5 0.5;");
    check_table("setpoint adding a point");
    rows.resize(60);
    load_text(rows);
    gui.send("plot setpoints pts;");
    check_table("setpoints of a smaller text");
    gui.send("plot setpoints bad;");
    check_table("a refused text");
    set_ranges("plot yrange -0.5 0.5;", {100, 100, 0, 1, -0.5, 1});
    check_table("yrange");
    load_text({"ghost 2", "p1 3"}, "lab");
    gui.send("plot setlabels lab;plot pointsize ghost2 4;plot pointcolor ghost3 1;");
    check_table("setlabels, pointsize and pointcolor of unknown identifiers");
    gui.send("plot setpoint ghost 0.5 0;");
    check_table("setpoint of an entry that held only a class");
    gui.send("plot clear;");
    check_table("clear");
    EXPECT_TRUE(gui.check_clean());
}

// A point loaded under a number leaves as that float; every other
// identifier as a symbol; a key keeps the kind it was made with.
TEST_F(Picking, NumberIdentifiersLeaveAsFloats)
{
    auto kind_of_nearest = [&](const std::string& x, const std::string& y) {
        std::size_t from = gui.stderr_text().size();
        gui.send("plot nearest " + x + " " + y + ";");
        gui.sync();
        std::string out = gui.stderr_text().substr(from);
        std::size_t at = out.find("num: ");
        if (at == std::string::npos) at = out.find("sym: ");
        return at == std::string::npos ? out : out.substr(at, out.find('\n', at) - at);
    };
    load_text({"7 0.5 0.5", "a 0.1 0.1", "2.5 0.3 0.3"});
    gui.send("plot setpoints pts;");
    EXPECT_EQ(kind_of_nearest("0.5", "0.5"), "num: 7");
    EXPECT_EQ(kind_of_nearest("0.1", "0.1"), "sym: symbol a");
    EXPECT_EQ(kind_of_nearest("0.3", "0.3"), "num: 2.5");
    gui.send("mk 7;");  // setpoint with the symbol "7"
    EXPECT_EQ(kind_of_nearest("0.9", "0.9"), "num: 7");
    gui.send("plot clear;mk 7;");
    EXPECT_EQ(kind_of_nearest("0.9", "0.9"), "sym: symbol 7");
    load_text({"7 2"}, "lab");
    gui.send("plot setlabels lab;");
    EXPECT_EQ(kind_of_nearest("0.9", "0.9"), "sym: symbol 7");
    EXPECT_TRUE(gui.check_clean());
}

// A number names the point of the key a load makes from it, in every
// message that names points, and a query answers with that number: what
// was picked can be highlighted, moved or recoloured by the answer itself.
// The symbol of the key's text names the same point; an entry keeps the
// kind of identifier that made it.
TEST_F(Picking, NumbersNameThePointsOfTheirKeys)
{
    const struct {
        std::string word, key;
    } cases[] = {
        {"7", "7"},     {"-3", "-3"},       {"2.5", "2.5"}, {"0.1", "0.1"}, {"1e+09", "1e+09"},
        {"123456789", "1.23457e+08"},       {"1e+30", "1e+30"}, {"-0", "-0"},
    };
    auto said = [&](const std::string& fudi) {
        std::size_t from = gui.stderr_text().size();
        gui.send(fudi);
        gui.sync();
        return gui.stderr_text().substr(from);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        gui.send("plot clear;");
        load_text({c.word + " 0.5 0.5", "other 0.25 0.25"});
        gui.send("plot setpoints pts;plot setpoint " + c.word + " 0.75 0.25;plot pointsize " +
                 c.word + " 4;plot pointcolor " + c.word + " 2;");
        gui.sync();
        ASSERT_EQ(gui.dict_keys(dict), (std::vector<std::string>{c.key, "other"}));
        EXPECT_EQ(value(c.key, "x"), "0.75");
        EXPECT_EQ(value(c.key, "size"), "4");
        EXPECT_EQ(value(c.key, "class"), "blue");
        EXPECT_EQ(said("plot highlight " + c.word + ";"), "");
        EXPECT_EQ(gui.list_var(list), std::vector<std::string>{c.key});
        EXPECT_EQ(value(c.key, "size"), "12");
        // the answer, as a number, goes back as the highlight
        std::string out = said("plot highlight;hlon 1;plot nearest 0.75 0.25;hlon 0;");
        EXPECT_NE(out.find("num: " + c.key + "\n"), std::string::npos) << out;
        EXPECT_EQ(gui.list_var(list), std::vector<std::string>{c.key});
        out = said("plot within 0.75 0.25 1;plot inside 0.7 0.2 0.8 0.3;");
        EXPECT_EQ(count(out, "num: " + c.key + "\n"), 2u) << out;
        gui.send("plot pointcolor " + fudi_symbol(c.key) + " 5;");
        gui.sync();
        EXPECT_EQ(value(c.key, "class"), "cyan");
        EXPECT_EQ(gui.dict_keys(dict).size(), 2u);
        // made by a message: a number's entry answers with the number, the
        // symbol's with the symbol
        out = said("plot clear;plot setpoint " + c.word + " 0.5 0.5;plot nearest 0.5 0.5;");
        EXPECT_NE(out.find("num: " + c.key + "\n"), std::string::npos) << out;
        out = said("plot clear;plot pointsize " + fudi_symbol(c.key) + " 2;plot setpoint " +
                   c.word + " 0.5 0.5;plot nearest 0.5 0.5;");
        EXPECT_NE(out.find("sym: symbol " + c.key + "\n"), std::string::npos) << out;
    }
    EXPECT_TRUE(gui.check_clean());
}

// The tests' hostile identifiers come back exactly as the dictionary holds
// them: the answer, sent back as a highlight, lists them in the GUI.
TEST_F(Picking, HostileIdentifiersAreAnsweredVerbatim)
{
    const std::vector<std::string> hostile = {
        "a b", "[incr ::qplot_ran]", "{", "}{", "\"", "a\\", "x}", "ünï", "#c", "{*}",
        "a;b", "a,b", "%s%n", "\\n",
    };
    std::string fudi;
    for (std::size_t i = 0; i < hostile.size(); i++)
        fudi += "plot setpoint " + pdtest::fudi(hostile[i]) + " " + std::to_string(0.05 * i) +
                " 0.5;";
    gui.send(fudi + "hlon 1;plot nearest 0 0.5 100;");
    gui.sync();
    std::vector<std::string> keys = gui.dict_keys(dict);
    ASSERT_EQ(keys, hostile);
    EXPECT_EQ(gui.list_var(list), hostile);  // closest first: the order they were placed in
    EXPECT_FALSE(gui.var_exists("::qplot_ran"));
    EXPECT_TRUE(gui.check_clean());
}

// K counts as 1 below 1 and is truncated; a query without numbers is the
// host's type error (within's, which reads its K itself, in the host's
// words), and nothing else is printed.
TEST_F(Picking, KAndBadInput)
{
    load_text({"a 0.1 0.1", "b 0.2 0.2", "c 0.3 0.3"});
    gui.send("plot setpoints pts;");
    const struct {
        std::string args;
        std::string answer;
    } cases[] = {
        {"0 0", "out: picked a"},        {"0 0 0", "out: picked a"},
        {"0 0 -3", "out: picked a"},     {"0 0 2.9", "out: picked a b"},
        {"0.35 0.35 2", "out: picked c b"}, {"0 0 1e+09", "out: picked a b c"},
        {"2 2", "out: picked c"},
    };
    for (const auto& c : cases) {
        auto [raw, printed] = run_fudi("plot nearest " + c.args + ";");
        EXPECT_EQ(printed.substr(0, printed.find('\n')), c.answer) << c.args;
        // an answer of one identifier is printed by kind as well
        EXPECT_EQ(count(printed, "\n"), count(c.answer, " ") == 2 ? 2u : 1u) << printed;
    }
    // within: the circle counts, K read as nearest reads it; inside: the
    // corners either way, the edges count
    const struct {
        std::string msg;
        std::string answer;
    } regions[] = {
        {"within 0 0 1000", "out: picked a b c"},   {"within 0 0 14.15", "out: picked a"},
        {"within 0 0 14.14", "out: picked"},         {"within 0.1 0.1 0", "out: picked a"},
        {"within 0.125 0.1 2.5", "out: picked a"},   {"within 0.125 0.1 2.49", "out: picked"},
        {"within 0.35 0.35 100 2", "out: picked c b"}, {"within 0.35 0.35 100 0", "out: picked c"},
        {"within 0.35 0.35 100 -2", "out: picked c"},
        {"within 0.35 0.35 100 2.9", "out: picked c b"},
        {"within 0 0 -1", "out: picked"},            {"within 2 2 1000", "out: picked c b a"},
        {"inside 0 0 0.2 0.2", "out: picked a b"},   {"inside 0.2 0.2 0 0", "out: picked a b"},
        {"inside 0.2 0 0 0.2", "out: picked a b"},   {"inside 0.3 0.3 0.3 0.3", "out: picked c"},
        {"inside 0.25 0 1 1", "out: picked c"},      {"inside 0.35 0 1 1", "out: picked"},
        {"inside -5 -5 5 5", "out: picked a b c"},
    };
    for (const auto& c : regions) {
        auto [raw, printed] = run_fudi("plot " + c.msg + ";");
        EXPECT_EQ(printed.substr(0, printed.find('\n')), c.answer) << c.msg;
    }
    for (const std::string& bad :
         {"nearest", "nearest a b", "nearest 0.5", "nearest 0.5 0.5 x", "within", "within 0 0",
          "within a 0 1", "within 0 0 1 x", "inside 0 0 1", "inside 0 0 1 a"}) {
        auto [raw, printed] = run_fudi("plot " + bad + ";");
        std::string sel = bad.substr(0, bad.find(' '));
        // "Bad arguments" in some hosts, "bad arguments" in others
        EXPECT_NE(printed.find("ad arguments for message '" + sel + "' to object 'quarn.plotter'"),
                  std::string::npos)
            << bad << ": " << printed;
        EXPECT_EQ(printed.find("out:"), std::string::npos) << printed;
        EXPECT_EQ(count(printed, "\n"), 1u) << printed;
    }
    EXPECT_TRUE(gui.check_clean());
}

// Answers that reach plotters are no queries, and plotters take them
// without a word: a plotter that sends to its own receive name, and two that
// send to each other, answer once each and stay up, printing nothing else.
TEST(PickingNames, AnswersReachingPlottersAreNoQueries)
{
    PdGui gui;
    gui.open_patch("names");
    gui.obj("names", 10, 10, "quarn.plotter 100 100 -send me -receive me");
    gui.obj("names", 10, 150, "quarn.plotter 100 100 -send b2 -receive b1");
    gui.obj("names", 150, 150, "quarn.plotter 100 100 -send b1 -receive b2");
    gui.obj("names", 300, 10, "print self");
    gui.obj("names", 300, 40, "print one");
    gui.obj("names", 300, 70, "print two");
    gui.connect("names", 0, 0, 3, 0);
    gui.connect("names", 1, 0, 4, 0);
    gui.connect("names", 2, 0, 5, 0);
    gui.send("me setpoint a 0.5 0.5;b1 setpoint b 0.5 0.5;b2 setpoint c 0.5 0.5;");
    gui.sync();
    std::size_t from = gui.stderr_text().size();
    gui.send("me nearest 0.5 0.5;b1 nearest 0.5 0.5;b2 nearest 0.5 0.5;");
    gui.sync();
    EXPECT_EQ(gui.stderr_text().substr(from),
              "self: picked a\none: picked b\ntwo: picked c\n");
    EXPECT_TRUE(gui.pd_running());
    EXPECT_TRUE(gui.check_clean());
}

// A query that comes while the same plotter's answer is being delivered is
// refused with one error, whichever query answered and whichever comes;
// the plotter answers again afterwards. A plotter freed by what its answer
// reaches stays freed and the host stays up.
TEST(PickingNames, ReentryIsRefusedAndFreeingByTheAnswerIsSafe)
{
    PdGui gui;
    std::string w = gui.open_patch("again");
    const std::vector<std::string> queries = {"nearest 0.5 0.5", "within 0.5 0.5 10",
                                              "inside 0 0 1 1"};
    // a plotter whose answers go back to it as each query in turn
    gui.obj("again", 10, 10, "quarn.plotter 100 100 -receive d");
    gui.obj("again", 10, 150, "route picked");
    gui.obj("again", 150, 150, "print out");
    gui.connect("again", 0, 0, 1, 0);
    gui.connect("again", 0, 0, 2, 0);
    int at = 3;
    for (const std::string& q : queries) {
        gui.obj("again", 10, 180 + 30 * at, "spigot");
        gui.obj("again", 100, 180 + 30 * at, "r back_" + q.substr(0, q.find(' ')));
        gui.msg("again", 10, 195 + 30 * at, q);
        gui.connect("again", 1, 0, at, 0);
        gui.connect("again", at + 1, 0, at, 1);
        gui.connect("again", at, 0, at + 2, 0);
        gui.connect("again", at + 2, 0, 0, 0);
        at += 3;
    }
    gui.send("d setpoint a 0.5 0.5;");
    gui.sync();
    for (const std::string& asked : queries)
        for (const std::string& back : queries) {
            std::string sel = back.substr(0, back.find(' '));
            SCOPED_TRACE(asked + ", then " + back);
            std::size_t from = gui.stderr_text().size();
            gui.send("back_" + sel + " 1;d " + asked + ";back_" + sel + " 0;");
            gui.sync();
            std::string out = gui.stderr_text().substr(from);
            EXPECT_EQ(count(out, "out: picked a\n"), 1u) << out;
            const std::string refused =
                ": refused while the answer to the last one is being delivered";
            EXPECT_EQ(count(out, "[quarn.plotter]: " + sel + refused), 1u) << out;
            EXPECT_EQ(count(out, "\n"), 2u) << out;
        }

    auto [sub, id] = plotter_in_closed_subpatch(gui, "again", 300, 10,
                                                "100 100 -send e_out -receive e_in");
    ASSERT_FALSE(id.empty());
    gui.obj("again", 300, 100, "r e_out");
    gui.msg("again", 300, 130, "\\; pd-sub clear");
    gui.connect("again", at + 1, 0, at + 2, 0);
    gui.send("e_in setpoint a 0.5 0.5;e_in nearest 0.5 0.5;");
    gui.sync();
    EXPECT_EQ(who_hears(gui, "e_in"), "nothing");
    EXPECT_TRUE(gui.pd_running());
    EXPECT_TRUE(gui.check_clean());
}

}  // namespace
