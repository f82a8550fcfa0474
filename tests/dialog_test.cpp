// The properties dialog in the real Tk: opened from the box's popup as
// pd-gui opens it, edited through its widgets, and its reply carried by
// pdsend to the host and the plotter. What counts is what the plotter ends
// with: its frame, its bindings, the dialog it shows next and the line it
// saves.
#include "plotter_testing.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <string>
#include <vector>

using namespace pdtest;

namespace {

// The dialog's Tcl as sent at load: the file without its leading comments.
std::string dialog_script()
{
    std::string text = read_file(QPLOT_TEST_SOURCE_DIR "/../src/settings_dialog.tcl");
    std::size_t start = 0;
    while (start < text.size() && text[start] == '#') start = text.find('\n', start) + 1;
    return text.substr(start);
}

// The seven settings a dialog holds, in the order of the "ok" reply.
struct Shown {
    std::string width, height, outline, latch, snd, rcv, hover = "0";
    bool operator==(const Shown& o) const
    {
        return width == o.width && height == o.height && outline == o.outline &&
               latch == o.latch && snd == o.snd && rcv == o.rcv && hover == o.hover;
    }
};

std::ostream& operator<<(std::ostream& os, const Shown& s)
{
    return os << "{" << s.width << " " << s.height << " " << s.outline << " " << s.latch
              << " [" << s.snd << "] [" << s.rcv << "] " << s.hover << "}";
}

// What a user changes before pressing a button; unset fields are left alone.
struct Edit {
    const char* width = nullptr;
    const char* height = nullptr;
    int outline = -1, latch = -1;  // -1: leave, 0: untick, 1: tick
    const char* snd = nullptr;
    const char* rcv = nullptr;
    int hover = -1;
};

// A plotter at 30 40 on its own patch, with its dialog opened and used
// through the widgets.
class Dialog : public PatchTest {
protected:
    Dialog() : PatchTest("d") {}

    void SetUp() override { open(); }

    std::string plotter(const std::string& args)
    {
        gui.patch("d", "clear");
        next = 0;
        add(30, 40, "quarn.plotter " + args);
        found_plotter();
        return id;
    }

    std::vector<std::string> dialogs() { return properties_dialogs(gui); }

    // Properties from the popup over the box at x y, as pd-gui sends it;
    // the one dialog then open, or "".
    std::string open_dialog(int x = 35, int y = 45)
    {
        gui.send(w + " done-popup 0 " + std::to_string(x) + " " + std::to_string(y) + ";");
        gui.sync();
        std::vector<std::string> d = dialogs();
        return d.size() == 1 ? d[0] : "";
    }

    // The dialog's field variables still in the GUI, "" once it closed.
    std::string fields_left(const std::string& dlg)
    {
        return gui.eval("info globals var_*_" + dlg.substr(1));
    }

    std::string var(const std::string& dlg, const std::string& field)
    {
        return gui.eval("set ::var_" + field + "_" + dlg.substr(1));
    }

    Shown shown(const std::string& dlg)
    {
        return {var(dlg, "width"), var(dlg, "height"), var(dlg, "outline"), var(dlg, "latch"),
                var(dlg, "snd"),   var(dlg, "rcv"),    var(dlg, "hover")};
    }

    // What the plotter's next dialog shows; that dialog is cancelled.
    Shown settings()
    {
        std::string dlg = open_dialog();
        if (dlg.empty()) {
            ADD_FAILURE() << "no dialog";
            return {};
        }
        Shown s = shown(dlg);
        gui.eval(dlg + ".buttonframe.cancel invoke");
        gui.sync();
        return s;
    }

    void type(const std::string& entry, const char* text)
    {
        if (!text) return;
        Tcl_SetVar(gui.interp(), "::pdtest::typed", text, TCL_GLOBAL_ONLY);
        gui.eval(entry + " delete 0 end; " + entry + " insert 0 $::pdtest::typed");
    }

    void tick(const std::string& button, int on)
    {
        if (on >= 0) gui.eval(button + (on ? " select" : " deselect"));
    }

    void edit(const std::string& dlg, const Edit& e)
    {
        type(dlg + ".size.w", e.width);
        type(dlg + ".size.h", e.height);
        tick(dlg + ".tics.outline", e.outline);
        tick(dlg + ".tics.latch", e.latch);
        type(dlg + ".snd_rcv.snd", e.snd);
        type(dlg + ".snd_rcv.rcv", e.rcv);
        tick(dlg + ".tics.hover", e.hover);
    }

    void press(const std::string& dlg, const std::string& button)
    {
        gui.eval(dlg + ".buttonframe." + button + " invoke");
        gui.sync();
    }

    // Opens the dialog, makes the edit and presses OK.
    void ok(const Edit& e)
    {
        std::string dlg = open_dialog();
        ASSERT_FALSE(dlg.empty());
        edit(dlg, e);
        press(dlg, "ok");
        EXPECT_EQ(gui.eval("winfo exists " + dlg), "0") << "OK leaves the dialog open";
    }

    std::vector<double> frame()
    {
        std::vector<std::string> f = gui.items(w, id + "_frame");
        if (f.size() != 1) return {};
        return gui.coords(w, f[0]);
    }

    std::string border()
    {
        std::vector<std::string> f = gui.items(w, id + "_frame");
        return f.size() == 1 ? gui.outline(w, f[0]) : "(no frame)";
    }
};

}  // namespace

// The procedures go to the GUI once, as the file's lines, when the plug-in
// loads; more plotters send none of them again.
TEST(DialogScript, SentOncePerLoadAsTheFileHasIt)
{
    PdGui gui;
    std::size_t mark = gui.mark();
    std::string w = gui.open_patch("once");
    for (int i = 0; i < 3; i++) add_plotter(gui, "once", w, 10 + 30 * i, 10, "");
    std::string sent = gui.raw_since(mark);
    std::string script = dialog_script();
    EXPECT_EQ(count(sent, script), 1u);
    EXPECT_EQ(count(sent, "proc qplot_properties "), 1u);
    EXPECT_EQ(gui.eval("info args qplot_properties"),
              "id width height outline latch snd rcv hover");
    EXPECT_EQ(gui.eval("info args pd"), "args");
}

// The dialog shows the seven settings, the names as written, in entries and
// checkbuttons bound to the dialog's own variables.
TEST_F(Dialog, OpensFromThePopupWithTheSettings)
{
    plotter("120 80 0 1 \\$0-out r\\ 1");
    std::string dlg = open_dialog();
    ASSERT_FALSE(dlg.empty());
    EXPECT_EQ(gui.eval("winfo class " + dlg), "Toplevel");
    EXPECT_EQ(shown(dlg), (Shown{"120", "80", "0", "1", "$0-out", "r 1"}));
    std::string vid = dlg.substr(1);
    const struct {
        std::string widget, option, var;
    } bound[] = {
        {".size.w", "-textvariable", "var_width_"},    {".size.h", "-textvariable", "var_height_"},
        {".tics.outline", "-variable", "var_outline_"}, {".tics.latch", "-variable", "var_latch_"},
        {".snd_rcv.snd", "-textvariable", "var_snd_"},  {".snd_rcv.rcv", "-textvariable", "var_rcv_"},
        {".tics.hover", "-variable", "var_hover_"},
    };
    for (const auto& b : bound)
        EXPECT_EQ(gui.eval(dlg + b.widget + " cget " + b.option), b.var + vid) << b.widget;
    EXPECT_EQ(gui.eval(dlg + ".snd_rcv.rcv get"), "r 1");
    EXPECT_EQ(gui.eval(dlg + ".tics.latch cget -onvalue"), "1");
}

// OK applies every entry: sizes by the creation rule, the outline, the latch
// and the names, which are used expanded and shown as written next time.
TEST_F(Dialog, OkAppliesTheEntries)
{
    const struct {
        std::string args;
        Edit edit;
        double width, height;
        Shown next;
        std::vector<std::string> hears, deaf;  // FUDI words
    } cases[] = {
        {"", {.width = "9.99", .height = "10.7"}, 10, 10, {"10", "10", "1", "0", "empty", "empty"},
         {}, {"empty"}},
        {"", {.width = "250.9", .height = "-5"}, 250, 10, {"250", "10", "1", "0", "empty", "empty"},
         {}, {}},
        {"", {.width = "1e30", .height = "nan"}, 10, 10, {"10", "10", "1", "0", "empty", "empty"},
         {}, {}},
        {"50 50 1 0", {.outline = 0, .latch = 1}, 50, 50, {"50", "50", "0", "1", "empty", "empty"},
         {}, {}},
        {"", {.snd = "s 1", .rcv = "r 1"}, 10, 10, {"10", "10", "1", "0", "s 1", "r 1"},
         {"r\\ 1"}, {"r", "1"}},
        {"", {.snd = "a;b,c\\d{e}", .rcv = "{r};,\\"}, 10, 10,
         {"10", "10", "1", "0", "abcde", "r"}, {"r"}, {}},
        {"50 50 1 0 s1 r1", {.snd = "empty", .rcv = "empty"}, 50, 50,
         {"50", "50", "1", "0", "empty", "empty"}, {}, {"r1"}},
        // an empty entry means no name, and the other values stay in place
        {"50 50 1 0 s1 r1", {.snd = "", .rcv = "r2"}, 50, 50,
         {"50", "50", "1", "0", "empty", "r2"}, {"r2"}, {"r1"}},
        {"50 50 1 0 s1 r1", {.width = "", .rcv = "  "}, 10, 50,
         {"10", "50", "1", "0", "s1", "empty"}, {}, {"r1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("[quarn.plotter " + c.args + "]");
        plotter(c.args);
        ok(c.edit);
        EXPECT_EQ(frame(), (std::vector<double>{30, 40, 30 + c.width, 40 + c.height}));
        EXPECT_EQ(border(), c.next.outline == "1" ? "black" : "white");
        EXPECT_EQ(settings(), c.next);
        for (const std::string& n : c.hears) EXPECT_EQ(who_hears(gui, n), "plotter") << n;
        for (const std::string& n : c.deaf) EXPECT_EQ(who_hears(gui, n), "nothing") << n;
    }
}

// Nothing typed into the width or height can end the reply early and send
// the rest to another receiver: only the plotter changes.
TEST_F(Dialog, EntriesCannotSendOtherMessages)
{
    plotter("50 50 1 0 s1 r1");
    add(200, 10, "r cmd");
    add(200, 40, "print cmd-ran");
    connect(1, 0, 2, 0);
    gui.sync();
    std::size_t from = gui.stderr_text().size();
    ok({.width = "100; pd dsp 1", .height = "60; cmd bang", .rcv = "r2; cmd bang"});
    std::string out = gui.stderr_text().substr(from);
    EXPECT_EQ(out.find("cmd-ran"), std::string::npos) << out;
    EXPECT_FALSE(gui.var_exists("::dsp") && gui.eval("set ::dsp") == "1");
    EXPECT_EQ(frame(), (std::vector<double>{30, 40, 40, 50}));
    EXPECT_EQ(settings(), (Shown{"10", "10", "1", "0", "s1", "r2 cmd bang"}));
    EXPECT_EQ(who_hears(gui, "r2\\ cmd\\ bang"), "plotter");
}

// A name with $0 reaches the plotter unexpanded: it listens under the
// expansion, shows and saves the name as typed.
TEST_F(Dialog, DollarNamesAreUsedExpandedAndSavedAsTyped)
{
    plotter("50 50");
    add(200, 10, "r poke");
    add(200, 40, "s \\$0-rcv");
    connect(1, 0, 2, 0);
    ok({.snd = "$0-snd", .rcv = "$0-rcv"});
    EXPECT_EQ(settings().rcv, "$0-rcv");
    EXPECT_EQ(who_hears(gui, "poke"), "plotter");
    EXPECT_EQ(who_hears(gui, "\\$0-rcv"), "nothing");
    gui.patch("d", "menusave");
    gui.sync();
    EXPECT_EQ(plotter_records(gui.tmpdir() + "/d.pd"),
              std::vector<std::string>{"#X obj 30 40 quarn.plotter 50 50 1 0 \\$0-snd \\$0-rcv"});
}

// OK with nothing changed still marks the patch modified and draws the box
// again; in edit mode the nubs follow the names it applied.
TEST_F(Dialog, OkMarksThePatchModifiedAndRedraws)
{
    plotter("60 50 1 0 s1 empty");
    gui.patch("d", "menusave");
    gui.sync();
    std::string clean = gui.eval("wm title " + w);
    // the host's GUI marks a modified patch with a "*" in the title
    ASSERT_EQ(clean.find('*'), std::string::npos) << clean;
    std::vector<std::string> before = gui.items(w, id + "_frame");
    std::size_t mark = gui.mark();
    ok({});
    EXPECT_NE(gui.eval("wm title " + w).find('*'), std::string::npos)
        << gui.eval("wm title " + w);
    // drawn anew where it lies: the same frame, and the ovals walked again
    EXPECT_EQ(gui.items(w, id + "_frame"), before);
    EXPECT_NE(gui.raw_since(mark).find("::qplot::draw_begin " + id), std::string::npos);
    EXPECT_EQ(frame(), (std::vector<double>{30, 40, 90, 90}));
    EXPECT_EQ(settings(), (Shown{"60", "50", "1", "0", "s1", "empty"}));

    gui.send(w + " editmode 1;");
    gui.sync();
    EXPECT_EQ(gui.items(w, id + "_in").size(), 2u);
    EXPECT_EQ(gui.items(w, id + "_out").size(), 0u);
    ok({.snd = "empty", .rcv = "r1"});
    EXPECT_EQ(gui.items(w, id + "_in").size(), 0u);
    EXPECT_EQ(gui.items(w, id + "_out").size(), 1u);
}

// Cancel and the close box close the dialog and apply nothing.
TEST_F(Dialog, CancelAndCloseBoxApplyNothing)
{
    plotter("60 50 1 0 s1 r1");
    const Edit changes = {.width = "200", .height = "200", .outline = 0, .latch = 1,
                          .snd = "s2", .rcv = "r2"};
    for (const char* how : {"cancel", "close box"}) {
        SCOPED_TRACE(how);
        std::string dlg = open_dialog();
        ASSERT_FALSE(dlg.empty());
        edit(dlg, changes);
        if (std::string(how) == "cancel")
            press(dlg, "cancel");
        else {
            gui.eval("uplevel #0 [wm protocol " + dlg + " WM_DELETE_WINDOW]");
            gui.sync();
        }
        EXPECT_TRUE(dialogs().empty());
        EXPECT_EQ(fields_left(dlg), "");
        EXPECT_EQ(frame(), (std::vector<double>{30, 40, 90, 90}));
        EXPECT_EQ(settings(), (Shown{"60", "50", "1", "0", "s1", "r1"}));
        EXPECT_EQ(who_hears(gui, "r1"), "plotter");
    }
}

// A box has one dialog at a time, and deleting the box closes its dialog
// and leaves the others.
TEST_F(Dialog, OneDialogPerBoxClosedWithTheBox)
{
    plotter("60 50");
    add(200, 40, "quarn.plotter 60 50");
    gui.sync();
    ASSERT_FALSE(open_dialog().empty());
    std::string first = open_dialog();  // the same box again: still one
    ASSERT_FALSE(first.empty());
    gui.send(w + " done-popup 0 205 45;");
    gui.sync();
    ASSERT_EQ(dialogs().size(), 2u);
    // select the first box in edit mode and cut it
    gui.send(w + " editmode 1;" + w + " mouse 35 45 1 0;" + w + " mouseup 35 45 1 0;" + w +
             " cut;");
    gui.sync();
    EXPECT_EQ(gui.object_ids(w).size(), 1u);
    std::vector<std::string> left = dialogs();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(fields_left(first), "");
    EXPECT_EQ(var(left[0], "width"), "60");
    press(left[0], "ok");
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(fields_left(left[0]), "");
}

// Names made to break out of a Tcl word are shown exactly as they are, and
// neither opening the dialog nor its OK runs any of them.
TEST_F(Dialog, HostileNamesAreShownAsTheyAreAndRunNothing)
{
    const char* const names[] = {
        "[set ::pwned 1]", "{", "}", "}{[set ::pwned 2]", "$::pwned", "\"[set ::pwned 3]\"",
        "a\"b{c", "x]\v[set ::pwned 4]", "%s%d",
    };
    // what OK makes of a name: ; , \ { } are dropped
    auto sent_back = [](std::string n) {
        std::string out;
        for (char c : n)
            if (std::string(";,\\{}").find(c) == std::string::npos) out += c;
        return out;
    };
    plotter("50 50");
    for (const char* n : names) {
        SCOPED_TRACE(n);
        gui.send("#" + id + " send " + fudi(n) + ";#" + id + " receive " + fudi(n) + "-r;");
        gui.sync();
        std::string dlg = open_dialog();
        ASSERT_FALSE(dlg.empty());
        EXPECT_EQ(var(dlg, "snd"), n);
        EXPECT_EQ(var(dlg, "rcv"), std::string(n) + "-r");
        EXPECT_EQ(gui.eval(dlg + ".snd_rcv.snd get"), n);
        press(dlg, "ok");
        EXPECT_FALSE(gui.var_exists("::pwned"));
        EXPECT_EQ(who_hears(gui, fudi(sent_back(n) + "-r")), "plotter");
    }
}

// A properties line that would not fit opens no dialog and says why; the
// longest names that fit still open one.
TEST_F(Dialog, NamesTooLongForTheDialogOpenNone)
{
    plotter("50 50");
    const std::string error = "[quarn.plotter]: names too long for the properties dialog";
    const struct {
        std::size_t length;
        bool opens;
    } cases[] = {{471, true}, {472, false}, {2000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        gui.send("#" + id + " send " + std::string(c.length, 'n') + ";");
        std::size_t from = gui.stderr_text().size();
        std::string dlg = open_dialog();
        std::string out = gui.stderr_text().substr(from);
        EXPECT_EQ(!dlg.empty(), c.opens);
        EXPECT_EQ(count(out, error), c.opens ? 0u : 1u) << out;
        if (c.opens) {
            EXPECT_EQ(var(dlg, "snd"), std::string(c.length, 'n'));
            press(dlg, "cancel");
        }
        EXPECT_TRUE(dialogs().empty());
    }
}

// "ok" from any sender follows the same rules: a width or height that is
// not a number, infinite or beyond the int range gives 10.
TEST_F(Dialog, OkMessageSizesFollowTheCreationRule)
{
    plotter("50 50 1 0 empty plot");
    // [r val] "a b c" -> a * b * c as width and height -> "ok W H 1 0 empty plot"
    int product = add_product(200, 10, "val");
    int both = add(200, 130, "t f f"), pack = add(200, 160, "pack f f");
    int rest = add(200, 190, "list append 1 0 empty plot"), sel = add(200, 220, "list prepend ok");
    int trim = add(200, 250, "list trim"), s = add(200, 280, "s plot");
    connect(product, 0, both, 0);
    connect(both, 1, pack, 1);
    connect(both, 0, pack, 0);
    connect(pack, 0, rest, 0);
    connect(rest, 0, sel, 0);
    connect(sel, 0, trim, 0);
    connect(trim, 0, s, 0);
    const struct {
        const char* factors;
        double size;
    } cases[] = {
        {"120 1 1", 120}, {"1e+30 1e+30 0", 10}, {"1e+30 1e+30 1", 10},
        {"-1e+30 1e+30 1", 10}, {"3e+09 1 1", 10}, {"99.9 1 1", 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factors);
        gui.send(std::string("val ") + c.factors + ";");
        gui.sync();
        EXPECT_EQ(frame(), (std::vector<double>{30, 40, 30 + c.size, 40 + c.size}));
    }
}

// OK in edit mode draws the box anew with the outline its state calls for:
// the edit outline with the setting off, blue while selected.
TEST_F(Dialog, OkKeepsTheOutlineTheBoxShows)
{
    plotter("60 50 0 0");
    gui.send(w + " editmode 1;");
    gui.sync();
    ok({.width = "80"});
    std::vector<std::string> o = gui.items(w, id + "_outline");
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(gui.outline(w, o[0]), "black");
    EXPECT_EQ(gui.coords(w, o[0]), (std::vector<double>{30, 40, 110, 90}));

    gui.send(w + " mouse 50 60 1 0;" + w + " mouseup 50 60 1 0;");  // select
    gui.sync();
    ok({.height = "70"});
    o = gui.items(w, id + "_outline");
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(gui.outline(w, o[0]), "blue");
    EXPECT_EQ(gui.coords(w, o[0]), (std::vector<double>{30, 40, 110, 110}));
}

// OK can be undone and redone with the host's Undo and Redo: all seven
// settings, the bindings and the drawing come back.
TEST_F(Dialog, OkIsUndoneAndRedone)
{
    plotter("60 50 1 0 s1 r1");
    ok({.width = "120", .height = "80", .outline = 0, .latch = 1, .snd = "s2", .rcv = "r2",
        .hover = 1});
    const Shown changed{"120", "80", "0", "1", "s2", "r2", "1"};
    EXPECT_EQ(settings(), changed);
    struct {
        const char* msg;
        Shown want;
        std::vector<double> frame;
        const char *heard, *unheard, *border;
    } const steps[] = {
        {"undo", {"60", "50", "1", "0", "s1", "r1"}, {30, 40, 90, 90}, "r1", "r2", "black"},
        {"redo", changed, {30, 40, 150, 120}, "r2", "r1", "white"},
        {"undo", {"60", "50", "1", "0", "s1", "r1"}, {30, 40, 90, 90}, "r1", "r2", "black"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.msg);
        gui.send(w + " " + s.msg + ";");
        gui.sync();
        EXPECT_EQ(settings(), s.want);
        EXPECT_EQ(frame(), s.frame);
        EXPECT_EQ(border(), s.border);
        EXPECT_EQ(who_hears(gui, s.heard), "plotter");
        EXPECT_EQ(who_hears(gui, s.unheard), "nothing");
    }
}

// A size change moves the box's cords to its new edges at once, whichever
// way it comes: the dialog's OK, an "ok" message, and undo and redo of OK.
TEST_F(Dialog, SizeChangesMoveTheCords)
{
    plotter("100 50 0 0");
    int below = add(30, 300, "print below"), beside = add(300, 300, "f");
    connect(0, 0, below, 0);
    connect(beside, 0, 0, 1);
    gui.sync();
    // the cords: the canvas's items tagged "cord"
    auto cords = [&] {
        std::vector<std::vector<double>> out;
        for (const std::string& item : gui.items(w, "cord")) out.push_back(gui.coords(w, item));
        return out;
    };
    struct Step {
        std::string how;
        int width, height;
    };
    const std::vector<Step> steps = {
        {"dialog", 180, 90}, {"message", 120, 160}, {"undo", 180, 90},
        {"redo", 120, 160},  {"dialog", 40, 40},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.how);
        if (s.how == "dialog") {
            std::string dlg = open_dialog();
            ASSERT_FALSE(dlg.empty());
            std::string wd = std::to_string(s.width), ht = std::to_string(s.height);
            edit(dlg, {wd.c_str(), ht.c_str()});
            press(dlg, "ok");
        } else if (s.how == "message") {
            gui.send("#" + id + " ok " + std::to_string(s.width) + " " + std::to_string(s.height) +
                     " 0 0 empty empty;");
        } else {
            gui.send(w + " " + s.how + ";");
        }
        gui.sync();
        std::vector<std::vector<double>> c = cords();
        ASSERT_EQ(c.size(), 2u);
        double right = 30 + s.width, bottom = 40 + s.height;
        for (const std::vector<double>& line : c) {
            ASSERT_GE(line.size(), 4u);
            if (line[1] < 290) {  // leaves the plotter's outlet, at its bottom left
                EXPECT_EQ(line[1], bottom);
                EXPECT_GE(line[0], 30);
                EXPECT_LT(line[0], 40);
            } else {  // comes into the right inlet, at its top right
                EXPECT_EQ(line[line.size() - 1], 40);
                EXPECT_LE(line[line.size() - 2], right);
                EXPECT_GT(line[line.size() - 2], right - 10);
            }
        }
    }
}

// Tabs and line breaks typed or pasted into a name entry are refused with an
// error when OK applies the entries, and the name in use stays, as it does
// for $0 alone, which would be saved as a number; OK applies the rest all
// the same. Vertical tabs and form feeds are taken. Undo and redo bring back
// every state, and the patch saved and reopened has the names taken last.
TEST_F(Dialog, NamesThatCouldNotBeSavedAreRefused)
{
    plotter("60 50 1 0 s1 r1");
    const std::string blanks = "tabs and line breaks cannot be saved";
    const struct {
        Edit edit;
        Shown after;
        std::vector<std::string> errors;  // after "[quarn.plotter]: "
    } steps[] = {
        {{.width = "70", .snd = "a\tb", .rcv = "r\nb"},
         {"70", "50", "1", "0", "s1", "r1"},
         {"send name refused: " + blanks, "receive name refused: " + blanks}},
        {{.width = "80", .snd = "日本\tx", .rcv = " x\ry "},
         {"80", "50", "1", "0", "s1", "r1"},
         {"send name refused: " + blanks, "receive name refused: " + blanks}},
        {{.width = "90", .snd = "s\vb c", .rcv = "\tr\f;,b\n"},
         {"90", "50", "1", "0", "s\vb c", "r\fb"},
         {}},
        {{.width = "100", .snd = "$0", .rcv = "a \r\n b"},
         {"100", "50", "1", "0", "s\vb c", "r\fb"},
         {"send name refused: it would be saved as a number", "receive name refused: " + blanks}},
    };
    std::vector<Shown> states = {settings()};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.after.width);
        std::size_t from = gui.stderr_text().size();
        ok(s.edit);
        std::string out = gui.stderr_text().substr(from);
        EXPECT_EQ(count(out, "[quarn.plotter]: "), s.errors.size()) << out;
        for (const std::string& e : s.errors)
            EXPECT_EQ(count(out, "[quarn.plotter]: " + e), 1u) << out;
        EXPECT_EQ(settings(), s.after);
        EXPECT_EQ(frame(), (std::vector<double>{30, 40, 30 + std::stod(s.after.width), 90}));
        EXPECT_EQ(who_hears(gui, fudi(s.after.rcv)), "plotter");
        states.push_back(s.after);
    }
    for (const char* how : {"undo", "redo"}) {
        bool undo = std::string(how) == "undo";
        for (std::size_t k = 1; k < states.size(); k++) {
            const Shown& want = states[undo ? states.size() - 1 - k : k];
            SCOPED_TRACE(std::string(how) + " to " + want.width);
            gui.send(w + " " + how + ";");
            gui.sync();
            EXPECT_EQ(settings(), want);
            EXPECT_EQ(who_hears(gui, fudi(want.rcv)), "plotter");
        }
    }
    gui.patch("d", "menusave");
    gui.sync();
    gui.patch("d", "menuclose 1");
    gui.sync();
    std::size_t from = gui.stderr_text().size();
    w = gui.open_file(gui.tmpdir() + "/d.pd");
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(gui.stderr_text().find("improper args", from), std::string::npos);
    id = newest_plotter(gui, w);
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(settings(), states.back());
    EXPECT_EQ(who_hears(gui, fudi("r\fb")), "plotter");
}

// The dialog's Hover box shows and sets hover like its other settings; an
// "ok" of six values, as patches made before hover send it, leaves hover as
// it is, and a seventh value that is no number leaves it too. Undo brings
// back what each "ok" changed.
TEST_F(Dialog, HoverIsTheSeventhValueAndSixLeaveItAsItIs)
{
    plotter("60 50 1 0 s1 r1 -hover");
    EXPECT_EQ(settings(), (Shown{"60", "50", "1", "0", "s1", "r1", "1"}));
    const struct {
        std::string how;  // "dialog N": untick (0) or tick (1) the box; else a message
        Shown after;
    } steps[] = {
        {"ok 70 50 1 0 s1 r1", {"70", "50", "1", "0", "s1", "r1", "1"}},
        {"dialog 0", {"70", "50", "1", "0", "s1", "r1", "0"}},
        {"ok 80 50 1 0 s1 r1", {"80", "50", "1", "0", "s1", "r1", "0"}},
        {"ok 90 50 1 0 s1 r1 1", {"90", "50", "1", "0", "s1", "r1", "1"}},
        {"ok 100 50 1 0 s1 r1 empty", {"100", "50", "1", "0", "s1", "r1", "1"}},
        {"dialog 0", {"100", "50", "1", "0", "s1", "r1", "0"}},
    };
    std::vector<Shown> states = {settings()};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.how);
        if (s.how.compare(0, 7, "dialog ") == 0)
            ok({.hover = s.how[7] - '0'});
        else {
            gui.send("#" + id + " " + s.how + ";");
            gui.sync();
        }
        EXPECT_EQ(settings(), s.after);
        states.push_back(s.after);
    }
    for (std::size_t k = states.size() - 1; k > 0; k--) {
        SCOPED_TRACE("undo to " + states[k - 1].width);
        gui.send(w + " undo;");
        gui.sync();
        EXPECT_EQ(settings(), states[k - 1]);
    }
    EXPECT_EQ(settings(), states.front());
}
