// Loading points and labels from [text define] objects in the real pd: the
// dictionary and the ovals the GUI ends with, identifiers that Tcl must take
// literally, refused texts, the right inlet, and a plotter whose subpatch is
// closed.
#include "number_model.h"
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <tcl.h>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace pdtest;

namespace {

// A FUDI word that pd reads as a symbol with exactly this text, also when the
// text looks like a number.
std::string sym(const std::string& text) { return fudi_symbol(text); }

// The FUDI word for a symbol that a [text define] stores with exactly this
// text: "addline" unescapes its arguments once more, and turns a bare ";" or
// "," into a separator or a "$1" into a dollar.
std::string stored(const std::string& text)
{
    std::string once;
    for (char c : text) {
        if (std::string(";,\\$").find(c) != std::string::npos) once += '\\';
        once += c;
    }
    return sym(once);
}

// "addline" arguments: each row followed by the end of its line.
std::string rows(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines) out += l + " \\; ";
    return out;
}

const char* const points_error = "[quarn.plotter]: wrong format of text for setpoints";
const char* const labels_error = "[quarn.plotter]: wrong format of text for setlabels";

// One plotter of 100 x 100 at 10 60 hearing "plot", texts pts and lab, and
// [r rin] on the plotter's right inlet.
class Load : public PatchTest {
protected:
    Load() : PatchTest("t") {}

    void SetUp() override
    {
        open();
        add(200, 10, "text define pts");
        add(200, 40, "text define lab");
        plotter = add(10, 60, "quarn.plotter 100 100 -receive plot");
        int rin = add(200, 70, "r rin");
        connect(rin, 0, plotter, 1);
        found_plotter();
    }

    // Messages to relay NAME reach target as "sel S0 S1 ... ARGS", where the
    // symbols Si are made inside pd from their characters (set_relay): the
    // GUI's socket has no word for the empty symbol, and a newline sent over
    // it ends the word.
    void add_relay(const std::string& name, const std::string& sel, const std::string& target,
                   int slots)
    {
        int y = 100 + 10 * next;
        int from = add(300, y, "r " + name);
        for (int i = slots - 1; i >= 0; i--) {
            std::string set = name + "_" + std::to_string(i);
            int pre = add(300, y + 10, "list prepend");
            int tosym = add(300, y + 20, "list tosymbol");
            int r = add(300, y + 30, "r " + set);
            connect(r, 0, tosym, 0);
            connect(tosym, 0, pre, 1);
            connect(from, 0, pre, 0);
            from = pre;
        }
        int sel_pre = add(400, y, "list prepend " + sel);
        int trim = add(400, y + 10, "list trim");
        int s = add(400, y + 20, "s " + target);
        connect(from, 0, sel_pre, 0);
        connect(sel_pre, 0, trim, 0);
        connect(trim, 0, s, 0);
    }

    void set_relay(const std::string& name, int slot, const std::string& symbol)
    {
        std::string codes;
        for (unsigned char c : symbol) codes += " " + std::to_string(c);
        gui.send(name + "_" + std::to_string(slot) + (codes.empty() ? " bang" : " list" + codes) +
                 ";");
    }

    void text(const std::string& name, const std::string& addline)
    {
        gui.send(name + " clear;" + (addline.empty() ? "" : name + " addline " + addline + " ;"));
    }

    std::pair<std::string, std::string> run(const std::string& fudi) { return run_fudi(fudi); }

    int plotter = -1;
};

// Two rows give two complete entries in row order, in place of the earlier
// ones, and the redraw shows them.
TEST_F(Load, RowsBecomeEntriesInOrder)
{
    text("pts", rows({"a 1 2", "b 3 4"}));
    run("plot setpoint old 1 1; plot range 0 4;");
    const std::size_t frame = redraws(gui, id);
    auto [raw, out] = run("plot setpoints pts;");
    EXPECT_NE(redraws(gui, id), frame);
    EXPECT_EQ(out, "");

    EXPECT_EQ(gui.dict_keys(dict), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(gui.dict_get(dict, {"a"}), "x 1 y 2 size 3 class black");
    EXPECT_EQ(gui.dict_get(dict, {"b"}), "x 3 y 4 size 3 class black");
    // (1, 2) and (3, 4) in 0..4 on both axes; diameter = scale 3 x size 3
    EXPECT_EQ(ovals(gui, w, id), (std::vector<Oval>{{35, 110, 9, "black"}, {85, 60, 9, "black"}}));
}

// A large text with hostile and number identifiers, loaded as one command,
// leaves the very dictionary that one "dict set" per key and row leaves,
// down to its text; setlabels on top of it likewise. The text goes to the
// GUI in one form when it names every identifier once and in another when
// it repeats some, so it is loaded both ways.
TEST_F(Load, OneCommandLeavesTheDictionaryOfOneCommandPerKey)
{
    const std::vector<std::string> hostile = {
        "a b", "$tcl_version", "[incr ::qplot_ran]", "{", "}{", ";", "\"", "\\", "a\\",
        "%s%n", "x}", "ünï", "#c", "{*}", "\\n", "a,b",
    };
    static const char* const names[] = {"black", "red",     "green", "blue",
                                         "yellow", "magenta", "cyan",  "orange"};
    const int n = 20000;
    for (bool repeats : {true, false}) {
    SCOPED_TRACE(repeats ? "with repeated identifiers" : "every identifier once");
    // the rows as pd reads them from files, and what a "dict set" per key
    // and row would be given: the identifier texts and the numbers as the
    // shortest text of the t_float pd reads
    std::string points, labels;
    Tcl_Obj* ref_rows = Tcl_NewListObj(0, nullptr);
    Tcl_Obj* ref_labels = Tcl_NewListObj(0, nullptr);
    std::vector<std::string> ids;
    auto add = [&](Tcl_Obj* list, const std::string& text) {
        Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(text.data(), (int)text.size()));
    };
    for (int i = 0; i < n; i++) {
        std::string ident;
        bool number = false;
        if (repeats && i % 5 == 4) {
            ident = ids[(i * 7919) % ids.size()];  // a repeat, anywhere earlier
        } else if (i % 11 == 3) {
            ident = std::to_string(1000 + i);  // a number identifier...
            number = true;
        } else if (repeats && i % 13 == 6 && i > 100) {
            int j = i - (i - 3) % 11;  // ...and the symbol of its text
            if (j % 5 == 4) j -= 11;
            ident = std::to_string(1000 + j);
        } else if (i % 7 == 1) {
            ident = hostile[(i / 7) % hostile.size()] + std::to_string(repeats ? i % 3 : i);
        } else {
            ident = "p" + std::to_string(i);
        }
        ids.push_back(ident);
        std::string word = number ? ident : sym(ident);
        char x[64], y[64];
        std::snprintf(x, sizeof x, "%g", (i % 101) / 100.0);
        std::snprintf(y, sizeof y, "%g", (i % 37) / 36.5);
        points += word + " " + x + " " + y + ";\n";
        add(ref_rows, ident);
        add(ref_rows, numbermodel::shortest_real(std::strtod(x, nullptr), host_double()));
        add(ref_rows, numbermodel::shortest_real(std::strtod(y, nullptr), host_double()));
        if (i % 3 == 0) {
            labels += word + " " + std::to_string(i % 8 - 1) + ";\n";
            add(ref_labels, ident);
            add(ref_labels, names[i % 8]);
        }
    }
    std::ofstream(gui.tmpdir() + "/pts.txt") << points;
    std::ofstream(gui.tmpdir() + "/lab.txt") << labels;
    gui.send("pts read " + sym(gui.tmpdir() + "/pts.txt") + ";lab read " +
             sym(gui.tmpdir() + "/lab.txt") + ";");
    run("plot setpoints pts;");

    Tcl_SetVar2Ex(gui.interp(), "::ref_rows", nullptr, ref_rows, TCL_GLOBAL_ONLY);
    Tcl_SetVar2Ex(gui.interp(), "::ref_labels", nullptr, ref_labels, TCL_GLOBAL_ONLY);
    gui.eval("foreach {k x y} $::ref_rows {dict set ::ref $k x $x; dict set ::ref $k y $y;"
             " dict set ::ref $k size 3; dict set ::ref $k class black}");
    EXPECT_FALSE(gui.var_exists("::qplot_ran"));
    EXPECT_EQ(gui.dict_keys(dict).size(), std::set<std::string>(ids.begin(), ids.end()).size());
    EXPECT_EQ(gui.dict_keys(dict), gui.dict_keys("::ref"));
    EXPECT_TRUE(gui.eval("set " + dict) == gui.eval("set ::ref")) << "the two dictionaries differ";

    run("plot setlabels lab;");
    gui.eval("foreach {k c} $::ref_labels {dict set ::ref $k class $c}");
    EXPECT_TRUE(gui.eval("set " + dict) == gui.eval("set ::ref")) << "the two dictionaries differ";
    EXPECT_FALSE(gui.var_exists("::qplot_ran"));
    gui.eval("unset ::ref ::ref_rows ::ref_labels");
    }
}

// A text without atoms removes the points and draws an empty plot; the
// highlight list stays, and the next highlight undoes it without complaint.
TEST_F(Load, EmptyTextRemovesPointsAndKeepsHighlight)
{
    text("pts", rows({"a 0.5 0.5", "b 0.2 0.2"}));
    run("plot setpoints pts; plot highlight a;");
    ASSERT_EQ(ovals(gui, w, id).size(), 2u);

    text("pts", "");
    const std::size_t frame = redraws(gui, id);
    run("plot setpoints pts;");
    EXPECT_NE(redraws(gui, id), frame);
    EXPECT_FALSE(gui.var_exists(dict));
    EXPECT_EQ(gui.list_var(list), (std::vector<std::string>{"a"}));
    EXPECT_EQ(gui.items(w, id + "_frame").size(), 1u);
    EXPECT_TRUE(ovals(gui, w, id).empty());

    run("plot highlight;");
    EXPECT_FALSE(gui.var_exists(list));
    EXPECT_FALSE(gui.var_exists(dict));
}

// Every identifier is one literal Tcl word: the keys hold exactly the text,
// nothing inside is substituted or run, and every message that names the
// point reaches that same key.
TEST_F(Load, IdentifiersAreTakenLiterally)
{
    const std::vector<std::string> texts = {
        "a b",    "tab\there", "$tcl_version", "$1", "[incr ::qplot_ran]", "{", "}{", ";",
        "a;incr ::qplot_ran", "\"", "\\",  "a\\", "line\nbreak", "%s%n%d", "x}", "ünï cødé", "",
    };
    const std::string newline = "line\nbreak";
    auto made_in_pd = [&](const std::string& t) { return t.empty() || t == newline; };
    add_relay("e_add", "addline", "pts", 1);
    add_relay("e_label", "addline", "lab", 1);
    add_relay("e_color", "pointcolor", "plot", 1);
    add_relay("e_high", "highlight", "plot", 2);
    set_relay("e_high", 0, newline);
    set_relay("e_high", 1, "");

    gui.send("pts clear;");
    for (std::size_t i = 0; i < texts.size(); i++) {
        std::string xy = " " + std::to_string(0.05 * (i + 1)) + " 0.5 \\; ;";
        if (made_in_pd(texts[i])) {
            set_relay("e_add", 0, texts[i]);
            gui.send("e_add" + xy);
        } else {
            gui.send("pts addline " + stored(texts[i]) + xy);
        }
    }
    auto [raw, out] = run("plot setpoints pts;");
    EXPECT_EQ(out, "");
    EXPECT_EQ(gui.dict_keys(dict), texts) << raw;
    EXPECT_FALSE(gui.var_exists("::qplot_ran"));
    for (const std::string& t : texts) {
        SCOPED_TRACE("identifier \"" + t + "\"");
        EXPECT_EQ(gui.dict_get(dict, {t, "size"}), "3");
        EXPECT_EQ(gui.dict_get(dict, {t, "class"}), "black");
    }
    EXPECT_EQ(ovals(gui, w, id).size(), texts.size());

    // pointcolor, highlight and setlabels with the same identifiers
    static const char* const names[] = {"red", "green", "blue", "yellow", "magenta", "cyan", "orange"};
    std::string others;
    std::vector<std::string> listed = {newline, ""};
    for (std::size_t i = 0; i < texts.size(); i++) {
        const std::string& t = texts[i];
        std::string colour = std::to_string(i % 7);
        if (made_in_pd(t)) {
            set_relay("e_color", 0, t);
            gui.send("e_color " + colour + ";");
        } else {
            gui.send("plot pointcolor " + sym(t) + " " + colour + " ;");
            others += " " + sym(t);
            listed.push_back(t);
        }
    }
    gui.send("e_high" + others + " ;");
    gui.sync();
    EXPECT_EQ(gui.list_var(list), listed);
    for (std::size_t i = 0; i < texts.size(); i++) {
        SCOPED_TRACE("identifier \"" + texts[i] + "\"");
        EXPECT_EQ(gui.dict_get(dict, {texts[i], "class"}), names[i % 7]);
        EXPECT_EQ(gui.dict_get(dict, {texts[i], "size"}), "9");
    }

    gui.send("lab clear;");
    for (const std::string& t : texts) {
        if (made_in_pd(t)) {
            set_relay("e_label", 0, t);
            gui.send("e_label -1 \\; ;");
        } else {
            gui.send("lab addline " + stored(t) + " -1 \\; ;");
        }
    }
    std::tie(raw, out) = run("plot highlight; plot setlabels lab;");
    EXPECT_EQ(out, "");
    EXPECT_FALSE(gui.var_exists(list));
    EXPECT_EQ(gui.dict_keys(dict), texts);
    for (const std::string& t : texts) {
        SCOPED_TRACE("identifier \"" + t + "\"");
        EXPECT_EQ(gui.dict_get(dict, {t, "class"}), "black");
        EXPECT_EQ(gui.dict_get(dict, {t, "size"}), "3");
    }
    EXPECT_FALSE(gui.var_exists("::qplot_ran"));
}

// A text that is not rows of identifier, x, y and end of line is refused
// before anything is sent: one error, and the points stay as they were.
TEST_F(Load, MalformedPointTextsChangeNothing)
{
    const struct {
        const char* what;
        std::string addline;
    } cases[] = {
        {"symbol in x", rows({"a 0.1 0.1", "b c 0.3"})},
        {"symbol in y", rows({"a 0.1 y"})},
        {"empty line", rows({"a 0.1 0.1", "", "b 0.3"})},
        {"five atoms in all", "a 0.1 0.1 \\; b"},
        {"row of three", rows({"a 0.1"})},
        {"row of five", rows({"a 0.1 0.1 0.1"})},
        {"rows shifted by one atom", rows({"a 0.1 0.1 0.1", "b 0.2"})},
        {"no end of line", "a 0.1 0.1 b"},
        {"comma for end of line", "a 0.1 0.1 \\,"},
        {"dollar identifier", rows({"\\$1 0.1 0.1"})},
        {"dollar-symbol identifier", rows({"p\\$1 0.1 0.1"})},
        {"dollar in x", rows({"a \\$1 0.1"})},
    };
    text("pts", rows({"k 0.5 0.5", "m 0.25 0.75"}));
    run("plot setpoints pts; plot highlight m;");
    const std::string before = whole_dict();
    const std::vector<Oval> drawn = ovals(gui, w, id);
    ASSERT_EQ(drawn.size(), 2u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        text("pts", c.addline);
        auto [raw, out] = run("plot setpoints pts;");
        EXPECT_EQ(count(out, points_error), 1u) << out;
        EXPECT_EQ(raw.find(id), std::string::npos) << raw;
        EXPECT_EQ(whole_dict(), before);
        EXPECT_EQ(gui.list_var(list), (std::vector<std::string>{"m"}));
        EXPECT_EQ(ovals(gui, w, id), drawn);
    }
}

TEST_F(Load, MalformedLabelTextsChangeNothing)
{
    const struct {
        const char* what;
        std::string addline;
    } cases[] = {
        {"identifier alone", rows({"k"})},
        {"row of four", rows({"k 1 2"})},
        {"empty line", rows({"", "k"})},
        {"no end of line", "k 1 m"},
        {"rows shifted by one atom", rows({"k 1 2", "m"})},
        {"dollar label", rows({"k \\$1"})},
        {"dollar identifier", rows({"\\$2 1"})},
        {"comma for end of line", "k 1 \\,"},
        {"identifier after the last line", "k 1 \\; m"},
    };
    text("pts", rows({"k 0.5 0.5", "m 0.25 0.75"}));
    text("lab", rows({"k 1", "m 2"}));
    run("plot setpoints pts; plot setlabels lab;");
    const std::string before = whole_dict();
    const std::vector<Oval> drawn = ovals(gui, w, id);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        text("lab", c.addline);
        auto [raw, out] = run("plot setlabels lab;");
        EXPECT_EQ(count(out, labels_error), 1u) << out;
        EXPECT_EQ(raw.find(id), std::string::npos) << raw;
        EXPECT_EQ(whole_dict(), before);
        EXPECT_EQ(ovals(gui, w, id), drawn);
    }
}

// A name that no [text define] carries is reported against the plotter and
// changes nothing, also when something else is bound to it.
TEST_F(Load, NamesWithoutTextAreReported)
{
    text("pts", rows({"k 0.5 0.5"}));
    run("plot setpoints pts;");
    const std::string before = whole_dict();
    for (const char* sel : {"setpoints", "setlabels"})
        for (const char* name : {"nosuch", "plot", "rin"}) {
            SCOPED_TRACE(std::string(sel) + " " + name);
            auto [raw, out] = run(std::string("plot ") + sel + " " + name + ";");
            EXPECT_EQ(count(out, std::string("[quarn.plotter]: ") + sel +
                                     ": no text object named " + name),
                      1u)
                << out;
            EXPECT_EQ(raw.find(id), std::string::npos) << raw;
            EXPECT_EQ(whole_dict(), before);
            EXPECT_EQ(ovals(gui, w, id).size(), 1u);
        }
}

// Labels choose colours: floats truncated, symbols read as base-10 integers,
// everything below -1 black and above 6 orange, a float that is not a
// number as 0. Only class changes; a label for an identifier without a point
// makes an entry the drawing passes over.
TEST_F(Load, LabelsColourThePoints)
{
    const struct {
        std::string label;  // as FUDI in the text, or @nan, @inf, @-inf
        const char* colour;
    } cases[] = {
        {"-1", "black"},
        {"0", "red"},
        {"6", "orange"},
        {"2.9", "blue"},
        {"-0.5", "red"},
        {"0.99", "red"},
        {"7", "orange"},
        {"-5", "black"},
        {"1e+30", "orange"},
        {"-1e+30", "black"},
        {"@nan", "red"},
        {"@inf", "orange"},
        {"@-inf", "black"},
        {stored("2abc"), "blue"},
        {stored("abc"), "red"},
        {stored("-1x"), "black"},
        {stored(" 3"), "yellow"},
        {stored("+5"), "cyan"},
        {stored("4.9"), "magenta"},
        {stored("0x5"), "red"},
        {stored("99"), "orange"},
        {stored("-12"), "black"},
        {stored("99999999999999999999"), "orange"},
        {stored("-99999999999999999999"), "black"},
        {stored("1e3"), "green"},
    };
    // FUDI has no words for NaN and the infinities: [r lval] "a b c" makes
    // a * b * c and adds it to lab after the words held by [r lpre]
    int product = add_product(500, 10, "lval");
    int pre = add(500, 130, "list prepend"), rpre = add(600, 130, "r lpre");
    int trim = add(500, 160, "list trim"), to_lab = add(500, 190, "s lab");
    connect(product, 0, pre, 0);
    connect(rpre, 0, pre, 1);
    connect(pre, 0, trim, 0);
    connect(trim, 0, to_lab, 0);
    const std::map<std::string, std::string> made = {
        {"@nan", "1e+300 1e+300 0"}, {"@inf", "1e+300 1e+300 1"}, {"@-inf", "-1e+300 1e+300 1"}};

    const std::size_t n = sizeof(cases) / sizeof(*cases);
    std::vector<std::string> points;
    std::string labels = "lab clear;";
    for (std::size_t i = 0; i < n; i++) {
        std::string p = "p" + std::to_string(i);
        points.push_back(p + " " + std::to_string(0.035 * (i + 1)) + " 0.5");
        auto m = made.find(cases[i].label);
        if (m != made.end())
            labels += "lpre addline " + p + ";lval " + m->second + ";lab addline \\; ;";
        else
            labels += "lab addline " + p + " " + cases[i].label + " \\; ;";
    }
    points.push_back("7 0.1 0.9");
    labels += "lab addline " +
              rows({"ghost 2",
                    "7 1",                 // the number identifier ...
                    stored("7") + " 3"}) +  // ... and the symbol of its text
              " ;";
    text("pts", rows(points));
    gui.send(labels);
    run("plot setpoints pts;");
    std::size_t frame = redraws(gui, id);
    auto [raw, out] = run("plot setlabels lab;");
    EXPECT_EQ(out, "");
    EXPECT_NE(redraws(gui, id), frame);

    std::vector<Oval> drawn = ovals(gui, w, id);
    ASSERT_EQ(drawn.size(), n + 1);
    for (std::size_t i = 0; i < n; i++) {
        SCOPED_TRACE("label " + cases[i].label);
        std::string p = "p" + std::to_string(i);
        EXPECT_EQ(value(p, "class"), cases[i].colour);
        EXPECT_EQ(drawn[i].fill, cases[i].colour);
        EXPECT_EQ(value(p, "size"), "3");
        EXPECT_EQ(value(p, "y"), "0.5");
    }
    EXPECT_EQ(value("7", "class"), "yellow");
    EXPECT_EQ(drawn[n].fill, "yellow");
    EXPECT_EQ(gui.dict_get(dict, {"ghost"}), "class blue");
    EXPECT_EQ(gui.dict_keys(dict).size(), n + 2);

    // a text without atoms only redraws
    const std::string before = whole_dict();
    text("lab", "");
    frame = redraws(gui, id);
    std::tie(raw, out) = run("plot setlabels lab;");
    EXPECT_NE(redraws(gui, id), frame);
    EXPECT_EQ(whole_dict(), before);
    EXPECT_EQ(ovals(gui, w, id), drawn);
}

// The right inlet passes setlabels on as the left one takes it, and refuses
// everything else.
TEST_F(Load, RightInletTakesOnlySetlabels)
{
    text("pts", rows({"a 0.2 0.5", "b 0.8 0.5"}));
    text("lab", rows({"a 2", "b " + stored("5z")}));
    run("plot setpoints pts;");
    const std::size_t frame = redraws(gui, id);
    auto [raw, out] = run("rin setlabels lab;");
    EXPECT_EQ(out, "");
    EXPECT_NE(redraws(gui, id), frame);
    EXPECT_EQ(value("a", "class"), "blue");
    EXPECT_EQ(value("b", "class"), "cyan");
    std::vector<Oval> drawn = ovals(gui, w, id);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].fill, "blue");
    EXPECT_EQ(drawn[1].fill, "cyan");

    std::tie(raw, out) = run("rin setlabels nosuch;");
    EXPECT_EQ(count(out, "[quarn.plotter]: setlabels: no text object named nosuch"), 1u) << out;

    const std::string before = whole_dict();
    const struct {
        const char* fudi;
        const char* got;
    } refused[] = {
        {"rin setpoints pts;", "setpoints"}, {"rin clear;", "clear"},
        {"rin highlight a;", "highlight"},   {"rin pointcolor a 3;", "pointcolor"},
        {"rin range 0 5;", "range"},         {"rin bang;", "bang"},
        {"rin 3;", "float"},                 {"rin symbol lab;", "symbol"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.fudi);
        std::tie(raw, out) = run(c.fudi);
        EXPECT_NE(out.find(std::string("inlet: expected 'setlabels' but got '") + c.got + "'"),
                  std::string::npos)
            << out;
        EXPECT_EQ(raw.find(id), std::string::npos) << raw;
        EXPECT_EQ(whole_dict(), before);
        EXPECT_FALSE(gui.var_exists(list));
        EXPECT_EQ(ovals(gui, w, id), drawn);
    }
}

}  // namespace

// An identifier of five million characters, made inside pd from an array,
// passes through setpoint, highlight and a loaded text whole: every line
// that carries it is written in pieces, so its length costs no stack.
TEST(LongIdentifiers, FiveMillionCharactersPassEveryPath)
{
    PdGui gui;
    std::string w = gui.open_patch("long");
    gui.obj("long", 10, 10, "quarn.plotter 100 100 -receive plot");
    gui.obj("long", 200, 10, "array define big 5000000");
    gui.obj("long", 200, 40, "r make");
    gui.obj("long", 200, 70, "array get big");
    gui.obj("long", 200, 100, "list tosymbol");
    gui.obj("long", 200, 130, "s made");
    gui.connect("long", 2, 0, 3, 0);
    gui.connect("long", 3, 0, 4, 0);
    gui.connect("long", 4, 0, 5, 0);
    gui.obj("long", 10, 200, "text define pts");
    // made -> "setpoint ID 0.5 0.5", "highlight ID" or "addline ID 0.25 0.75 ;",
    // as [r to_setpoint], [r to_highlight] and [r to_pts] let it through
    const char* const chains[][4] = {
        {"to_setpoint", "list append 0.5 0.5", "list prepend setpoint", "s plot"},
        {"to_highlight", "list append", "list prepend highlight", "s plot"},
        {"to_pts", "list append 0.25 0.75 \\;", "list prepend addline", "s pts"}};
    int k = 7;
    for (int c = 0; c < 3; c++) {
        int x = 300 + 100 * c;
        gui.obj("long", x, 10, "r made");
        gui.obj("long", x, 40, "spigot");
        gui.obj("long", x + 50, 10, std::string("r ") + chains[c][0]);
        gui.obj("long", x, 70, chains[c][1]);
        gui.obj("long", x, 100, chains[c][2]);
        gui.obj("long", x, 130, "list trim");
        gui.obj("long", x, 160, chains[c][3]);
        gui.connect("long", k, 0, k + 1, 0);
        gui.connect("long", k + 2, 0, k + 1, 1);
        gui.connect("long", k + 1, 0, k + 3, 0);
        gui.connect("long", k + 3, 0, k + 4, 0);
        gui.connect("long", k + 4, 0, k + 5, 0);
        gui.connect("long", k + 5, 0, k + 6, 0);
        k += 7;
    }
    auto through = [&](const std::string& chain) {
        return std::string("to_setpoint ") + (chain == "to_setpoint" ? "1" : "0") +
               ";to_highlight " + (chain == "to_highlight" ? "1" : "0") + ";to_pts " +
               (chain == "to_pts" ? "1" : "0") + ";make bang;";
    };
    gui.sync();
    std::string id = newest_plotter(gui, w);
    ASSERT_FALSE(id.empty());
    const std::string dict = id + "_pointdict";

    // mostly letters, with a blank, a dollar, braces, brackets, a semicolon,
    // a quote and a newline here and there
    std::string text(5000000, 'a');
    const int specials[] = {' ', '$', '{', '}', '[', ']', ';', '"', '\n', '\t'};
    std::string set = "big const 97;";
    for (int i = 0; i < 10; i++) {
        std::size_t at = 1 + i * 499999;
        text[at] = (char)specials[i];
        set += "big " + std::to_string(at) + " " + std::to_string(specials[i]) + ";";
    }
    gui.send(set + through("to_setpoint"));
    gui.sync();
    Tcl_SetVar2Ex(gui.interp(), "::expected", nullptr,
                  Tcl_NewStringObj(text.data(), (int)text.size()), TCL_GLOBAL_ONLY);
    auto key_is_the_text = [&] {
        return gui.eval("string equal [lindex [dict keys $" + dict + "] 0] $::expected") == "1";
    };
    ASSERT_EQ(gui.eval("dict size $" + dict), "1");
    EXPECT_TRUE(key_is_the_text());
    EXPECT_EQ(gui.eval("dict get [lindex [dict values $" + dict + "] 0]"),
              "x 0.5 y 0.5 size 3 class black");
    EXPECT_EQ(ovals(gui, w, id).size(), 1u);

    gui.send(through("to_highlight"));
    gui.sync();
    EXPECT_EQ(gui.eval("llength $" + id + "_highlighted"), "1");
    EXPECT_EQ(gui.eval("string equal [lindex $" + id + "_highlighted 0] $::expected"), "1");
    EXPECT_EQ(gui.eval("dict get [lindex [dict values $" + dict + "] 0] size"), "9");

    gui.send(through("to_pts") + "pts addline b 0.1 0.1 \\; ;plot setpoints pts;");
    gui.sync();
    EXPECT_EQ(gui.eval("dict size $" + dict), "2");
    EXPECT_TRUE(key_is_the_text());
    EXPECT_EQ(gui.eval("dict get [lindex [dict values $" + dict + "] 0]"),
              "x 0.25 y 0.75 size 3 class black");
    EXPECT_EQ(ovals(gui, w, id).size(), 2u);
    gui.eval("unset ::expected");
    EXPECT_TRUE(gui.pd_running());
}
