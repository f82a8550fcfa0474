// Saving plotters through the host and opening the saved patch again: the
// line written for each way of creating a box, and the settings, names and
// bindings the reopened boxes end with.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace pdtest;

namespace {

std::string replace_all(std::string s, const std::string& from, const std::string& to)
{
    for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
    return s;
}

// The patch's $0, from [r NAME] -> [f $0] -> [print NAME] placed in it.
class ZeroProbe {
public:
    ZeroProbe(PdGui& gui, const std::string& patch, const std::string& name, int k)
        : gui_(gui), name_(name)
    {
        gui.obj(patch, 500, 300, "r " + name);
        gui.obj(patch, 500, 330, "f \\$0");
        gui.obj(patch, 500, 360, "print " + name);
        gui.connect(patch, k, 0, k + 1, 0);
        gui.connect(patch, k + 1, 0, k + 2, 0);
    }
    std::string get()
    {
        std::size_t from = gui_.stderr_text().size();
        gui_.send(name_ + " bang;");
        gui_.sync();
        std::string out = gui_.stderr_text().substr(from);
        std::size_t p = out.find(name_ + ": ");
        if (p == std::string::npos) return "(no $0)";
        p += name_.size() + 2;
        return out.substr(p, out.find('\n', p) - p);
    }

private:
    PdGui& gui_;
    std::string name_;
};

struct SaveCase {
    std::string args;                   // after the class name, as FUDI
    std::vector<std::string> messages;  // then sent to the box
    std::string saved;                  // the arguments as the file holds them
    int width, height;
    std::string border;
    std::vector<std::string> hears, deaf;  // FUDI words; @0 is the patch's $0
};

}  // namespace

// Every box is written positionally with its settings and its names as
// written, and the patch opened again gives back the same boxes: sizes,
// outline, the names they listen under, and the same line when saved again.
TEST(Saving, EveryWayOfCreatingSurvivesSaveAndReload)
{
    const SaveCase cases[] = {
        {"", {}, "10 10 1 0 empty empty", 10, 10, "black", {}, {"empty"}},
        {"100 80 0 1", {}, "100 80 0 1 empty empty", 100, 80, "white", {}, {}},
        {"100 80 1 0 out3", {}, "100 80 1 0 out3 empty", 100, 80, "black", {}, {"out3"}},
        {"100 80 1 0 \\$0-out4 \\$0-in4", {}, "100 80 1 0 \\$0-out4 \\$0-in4", 100, 80, "black",
         {"@0-in4"}, {"\\$0-in4"}},
        // positional names and then a flag: the names stay
        {"100 80 1 0 out5 in5 -latch", {}, "100 80 1 1 out5 in5", 100, 80, "black", {"in5"}, {}},
        {"60 40 0 0 out6 in6 -receive r6", {}, "60 40 0 0 out6 r6", 60, 40, "white", {"r6"},
         {"in6"}},
        {"60 40 -outline -send s7 -receive empty", {}, "60 40 1 0 s7 empty", 60, 40, "black", {},
         {"s7"}},
        // a later flag replaces an earlier name; "empty" keeps it
        {"-send a8 -send b8 -receive r8 -receive empty", {}, "10 10 1 0 b8 r8", 10, 10, "black",
         {"r8"}, {}},
        {"-receive \\$0-r9 -latch", {}, "10 10 1 1 empty \\$0-r9", 10, 10, "black", {"@0-r9"}, {}},
        // names set by message are saved as passed, dollars unexpanded
        {"100 80 1 0 out10 in10", {"send \\$0-new10", "receive r10"}, "100 80 1 0 \\$0-new10 r10",
         100, 80, "black", {"r10"}, {"in10"}},
        {"50 50 1 0 out11 in11", {"send empty", "receive empty"}, "50 50 1 0 empty empty", 50, 50,
         "black", {}, {"in11"}},
    };
    const int n = sizeof(cases) / sizeof(*cases);
    auto pos = [](int i) { return std::make_pair(10 + 110 * (i % 5), 10 + 100 * (i / 5)); };

    PdGui gui;
    std::string w = gui.open_patch("save");
    std::vector<std::string> ids;
    for (int i = 0; i < n; i++) {
        ids.push_back(add_plotter(gui, "save", w, pos(i).first, pos(i).second,
                                  cases[i].args));
        ASSERT_FALSE(ids.back().empty()) << cases[i].args;
    }
    ZeroProbe zero(gui, "save", "zero", n);
    for (int i = 0; i < n; i++)
        for (const std::string& m : cases[i].messages) gui.send("#" + ids[i] + " " + m + ";");
    gui.patch("save", "menusave");
    gui.sync();

    std::string file = gui.tmpdir() + "/save.pd";
    std::vector<std::string> first = plotter_records(file);
    ASSERT_EQ(first.size(), static_cast<std::size_t>(n)) << read_file(file);
    for (int i = 0; i < n; i++)
        EXPECT_EQ(first[i], "#X obj " + std::to_string(pos(i).first) + " " +
                                std::to_string(pos(i).second) + " quarn.plotter " +
                                cases[i].saved)
            << "[quarn.plotter " << cases[i].args << "]";

    gui.patch("save", "menuclose 1");
    gui.sync();
    for (const SaveCase& c : cases)
        for (const std::string& name : c.hears)
            if (name.find('@') == std::string::npos)
                EXPECT_EQ(who_hears(gui, name), "nothing") << name << " after closing";

    w = gui.open_file(file);
    ASSERT_FALSE(w.empty());
    std::vector<std::string> reopened = gui.object_ids(w);
    ASSERT_EQ(reopened.size(), static_cast<std::size_t>(n));
    std::string z = zero.get();
    for (int i = 0; i < n; i++) {
        const SaveCase& c = cases[i];
        SCOPED_TRACE("[quarn.plotter " + c.args + "] reopened");
        std::vector<std::string> frame = gui.items(w, reopened[i] + "_frame");
        ASSERT_EQ(frame.size(), 1u);
        double x = pos(i).first, y = pos(i).second;
        EXPECT_EQ(gui.coords(w, frame[0]), (std::vector<double>{x, y, x + c.width, y + c.height}));
        EXPECT_EQ(gui.outline(w, frame[0]), c.border);
        for (const std::string& name : c.hears)
            EXPECT_EQ(who_hears(gui, replace_all(name, "@0", z)), "plotter") << name;
        for (const std::string& name : c.deaf)
            EXPECT_EQ(who_hears(gui, replace_all(name, "@0", z)), "nothing") << name;
    }
    gui.patch("save", "menusave");
    gui.sync();
    EXPECT_EQ(plotter_records(file), first);
}

// A box typed with a directory before the class name is saved under the
// name typed, and loads again from it.
TEST(Saving, ClassNameIsSavedAsTyped)
{
    PdGui gui;
    std::string dir = gui.tmpdir();
    std::string link = "ln -s '" + PdGui::default_plugin_dir() + "' '" + dir + "/lib'";
    ASSERT_EQ(std::system(link.c_str()), 0);
    std::string w = gui.open_patch("typed");
    // the first box loads the plug-in, through the path typed
    gui.obj("typed", 30, 40, "lib/quarn.plotter 40 30 -send s1");
    gui.sync();
    ASSERT_EQ(gui.object_ids(w).size(), 1u) << gui.stderr_text();
    gui.patch("typed", "menusave");
    gui.sync();
    std::string file = dir + "/typed.pd";
    EXPECT_EQ(plotter_records(file),
              std::vector<std::string>{"#X obj 30 40 lib/quarn.plotter 40 30 1 0 s1 empty"});
    gui.patch("typed", "menuclose 1");
    w = gui.open_file(file);
    EXPECT_EQ(gui.object_ids(w).size(), 1u);
}

namespace {

void copy_fixture(PdGui& gui, const std::string& name)
{
    std::string cmd = "cp '" QPLOT_TEST_SOURCE_DIR "/" + name + "' '" + gui.tmpdir() + "/'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// Presses in the middle of the plot at x y (size 40) in run mode and
// returns what pd printed.
std::string press(PdGui& gui, const std::string& w, int x, int y)
{
    std::size_t from = gui.stderr_text().size();
    std::string at = " " + std::to_string(x + 20) + " " + std::to_string(y + 15);
    gui.send(w + " mouse" + at + " 1 0;" + w + " mouseup" + at + " 1 0;");
    gui.sync();
    return gui.stderr_text().substr(from);
}

}  // namespace

// Names the host escapes in a patch file (a space, a comma, a semicolon, a
// backslash, a literal dollar) and a long one come back from the file
// exactly: the same line after save, reload and save, and the box still
// listens and sends under the names it had.
TEST(Saving, NamesTheHostEscapesComeBackExactly)
{
    const struct {
        std::string rcv;  // the receive name's text; the send name is "s..."
        int x;
    } cases[] = {
        {"r1 a", 10}, {"r2,a", 90}, {"r3;a", 170}, {"r4\\a", 250}, {"r5$1", 330},
        {"r6" + std::string(198, 'x'), 410},
    };
    PdGui gui;
    copy_fixture(gui, "saving_names.pd");
    std::string file = gui.tmpdir() + "/saving_names.pd";
    std::vector<std::string> written = plotter_records(QPLOT_TEST_SOURCE_DIR "/saving_names.pd");
    ASSERT_EQ(written.size(), 6u);
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "opened" : "reopened after saving");
        std::string w = gui.open_file(file);
        ASSERT_FALSE(w.empty());
        for (std::size_t i = 0; i < 6; i++) {
            SCOPED_TRACE(written[i]);
            EXPECT_EQ(who_hears(gui, fudi(cases[i].rcv)), "plotter");
            std::string heard = "heard" + std::to_string(i + 1) + ":";
            EXPECT_NE(press(gui, w, cases[i].x, 10).find(heard), std::string::npos);
        }
        gui.patch("saving_names", "menusave");
        gui.sync();
        EXPECT_EQ(plotter_records(file), written);
        gui.patch("saving_names", "menuclose 1");
        gui.sync();
    }
}

// Flags with dollar arguments in an abstraction are saved positionally with
// the dollars as written; the instance sends and listens under its own
// expansion before and after the abstraction is saved and the patch reopened.
TEST(Saving, DollarArgumentsInFlagsAreSavedAsWritten)
{
    PdGui gui;
    copy_fixture(gui, "saving_abs.pd");
    copy_fixture(gui, "saving_main.pd");
    std::string abs = gui.tmpdir() + "/saving_abs.pd";
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "opened" : "reopened after saving");
        ASSERT_FALSE(gui.open_file(gui.tmpdir() + "/saving_main.pd").empty());
        std::size_t since = gui.canvas_events().size();
        gui.patch("saving_abs", "vis 1");
        std::string w = gui.wait_new_window(since);
        ASSERT_FALSE(w.empty());
        EXPECT_EQ(who_hears(gui, "foo-r"), "plotter");
        EXPECT_EQ(who_hears(gui, "\\$1-r"), "nothing");
        EXPECT_NE(press(gui, w, 20, 20).find("heard:"), std::string::npos);
        gui.patch("saving_abs", "menusave");
        gui.sync();
        EXPECT_EQ(plotter_records(abs), std::vector<std::string>{
                                            "#X obj 20 20 quarn.plotter 40 30 1 1 \\$1-x \\$1-r"});
        gui.patch("saving_main", "menuclose 1");
        gui.sync();
    }
}
