// Saving plotters through the host and opening the saved patch again: the
// line written for each way of creating a box, and the settings, names and
// bindings the reopened boxes end with.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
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
// written (and "-hover" after them while it hovers), and the patch opened
// again gives back the same boxes: sizes, outline, the names they listen
// under, and the same line when saved again.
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
        // hover, only when on, as a flag after the six
        {"100 80 1 0 out12 in12 -hover", {}, "100 80 1 0 out12 in12 -hover", 100, 80, "black",
         {"in12"}, {}},
        {"-hover -latch -receive in13", {"hover 0"}, "10 10 1 1 empty in13", 10, 10, "black",
         {"in13"}, {}},
        {"60 40 0 0", {"hover 1"}, "60 40 0 0 empty empty -hover", 60, 40, "white", {}, {}},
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

// The saved text of the name in the [r NAME] at x in the patch file, "" if
// there is none.
std::string receive_saved_at(const std::string& file, int x)
{
    const std::string key = "#X obj " + std::to_string(x) + " ";
    for (const std::string& r : patch_records(read_file(file))) {
        if (r.compare(0, key.size(), key) != 0) continue;
        // the words after the position, each blank that does not follow a
        // backslash ending one
        std::vector<std::string> words(1);
        for (std::size_t i = key.size(); i < r.size(); i++) {
            if (r[i] == ' ') {
                words.emplace_back();
                continue;
            }
            words.back() += r[i];
            if (r[i] == '\\' && i + 1 < r.size()) words.back() += r[++i];
        }
        if (words.size() == 3 && words[1] == "r") return words[2];
    }
    return "";
}

}  // namespace

// Names the host escapes in a patch file (a space, a comma, a semicolon, a
// backslash, a literal dollar) and a long one, in a patch saved with each
// escaped once more than the host does, come back from the file as the
// same names: the box still listens and sends under them, and saving writes
// each exactly as the host's own [r NAME] beside it writes it, and again
// the same once reopened.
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
    std::vector<std::string> first;
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "opened" : "reopened after saving");
        std::string w = gui.open_file(file);
        ASSERT_FALSE(w.empty());
        for (std::size_t i = 0; i < 6; i++) {
            SCOPED_TRACE(cases[i].rcv);
            EXPECT_EQ(who_hears(gui, fudi(cases[i].rcv)), "plotter");
            std::string heard = "heard" + std::to_string(i + 1) + ":";
            EXPECT_NE(press(gui, w, cases[i].x, 10).find(heard), std::string::npos);
        }
        gui.patch("saving_names", "menusave");
        gui.sync();
        std::vector<std::string> saved = plotter_records(file);
        ASSERT_EQ(saved.size(), 6u);
        for (std::size_t i = 0; i < 6; i++) {
            std::string snd = receive_saved_at(file, cases[i].x);
            ASSERT_EQ(snd.compare(0, 1, "s"), 0) << snd;
            EXPECT_EQ(saved[i], "#X obj " + std::to_string(cases[i].x) +
                                    " 10 quarn.plotter 40 40 1 0 " + snd + " r" + snd.substr(1));
        }
        if (round == 0) first = saved;
        EXPECT_EQ(saved, first);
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

namespace {

// Opens the properties dialog of the box at x y on window w and returns the
// send and receive names it shows; the dialog is cancelled.
std::pair<std::string, std::string> dialog_names(PdGui& gui, const std::string& w, int x, int y)
{
    gui.send(w + " done-popup 0 " + std::to_string(x + 5) + " " + std::to_string(y + 5) + ";");
    gui.sync();
    std::vector<std::string> d = properties_dialogs(gui);
    if (d.size() != 1) return {"(no dialog)", ""};
    std::string vid = d[0].substr(1);
    std::pair<std::string, std::string> out{gui.eval("set ::var_snd_" + vid),
                                            gui.eval("set ::var_rcv_" + vid)};
    gui.eval(d[0] + ".buttonframe.cancel invoke");
    gui.sync();
    return out;
}

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
}

}  // namespace

// A name from a box's own text and the same name from a "send" or "receive"
// message are saved exactly as the host's own [r NAME] in the same patch
// saves it, the dialog shows each as the name's own text, and the patch
// reopened gives the same names, saved the same once more.
TEST(Saving, NamesAreWrittenAsTheHostsOwnReceiveWritesThem)
{
    const struct {
        std::string typed;    // the name in a box's text, as an "obj" message carries it
        std::string message;  // the name in a message, as FUDI
        std::string text;     // the name itself
    } cases[] = {
        {"fz\\ r", "fz\\ r", "fz r"}, {"a\\;b", "a\\;b", "a;b"},
        {"a\\,b", "a\\,b", "a,b"},    {"\\$0-x", "\\$0-x", "$0-x"},
        {"a$b", "a$b", "a$b"},        {"a\\\\\\\\b", "a\\\\b", "a\\b"},
        {"\\$0-a\\ b\\;c", "\\$0-a\\ b\\;c", "$0-a b;c"},
    };
    const int n = sizeof(cases) / sizeof(*cases);
    auto x_of = [](int i) { return 10 + 100 * i; };
    PdGui gui;
    std::string w = gui.open_patch("host");
    std::vector<std::string> ids;
    for (int i = 0; i < n; i++) {
        const std::string& t = cases[i].typed;
        gui.obj("host", x_of(i), 10, "quarn.plotter 40 40 1 0 " + t + " " + t);
        gui.obj("host", x_of(i), 100, "r " + t);
        ids.push_back(add_plotter(gui, "host", w, x_of(i), 160, "40 40 1 0"));
        gui.send("#" + ids.back() + " send " + cases[i].message + ";#" + ids.back() + " receive " +
                 cases[i].message + ";");
    }
    ZeroProbe zero(gui, "host", "zero", 3 * n);
    gui.sync();
    std::string file = gui.tmpdir() + "/host.pd";
    std::vector<std::string> first;
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "made" : "reopened");
        std::string z = zero.get();
        for (int i = 0; i < n; i++) {
            SCOPED_TRACE(cases[i].text);
            for (int y : {10, 160})
                EXPECT_EQ(dialog_names(gui, w, x_of(i), y),
                          std::make_pair(cases[i].text, cases[i].text));
            std::string used = replace_all(cases[i].text, "$0", z);
            EXPECT_EQ(who_hears(gui, fudi(used)), "plotter");
        }
        gui.patch("host", "menusave");
        gui.sync();
        std::vector<std::string> saved = plotter_records(file);
        ASSERT_EQ(saved.size(), static_cast<std::size_t>(2 * n)) << read_file(file);
        for (int i = 0; i < n; i++) {
            std::string r = receive_saved_at(file, x_of(i));
            ASSERT_FALSE(r.empty());
            std::string x = std::to_string(x_of(i));
            EXPECT_EQ(saved[2 * i], "#X obj " + x + " 10 quarn.plotter 40 40 1 0 " + r + " " + r);
            EXPECT_EQ(saved[2 * i + 1],
                      "#X obj " + x + " 160 quarn.plotter 40 40 1 0 " + r + " " + r);
        }
        if (round == 0) first = saved;
        EXPECT_EQ(saved, first);
        gui.patch("host", "menuclose 1");
        gui.sync();
        if (round == 0) {
            w = gui.open_file(file);
            ASSERT_FALSE(w.empty());
        }
    }
}

// "$1" alone and "$1" in a name, in an abstraction: from the box's text and
// from messages, saved as the host's own [r] there saves them, and used as
// the instance's argument gives them.
TEST(Saving, DollarArgumentNamesAreWrittenAsTheHostsOwnReceiveWritesThem)
{
    PdGui gui;
    std::string dir = gui.tmpdir();
    write_file(dir + "/names_abs.pd",
               "#N canvas 0 50 400 300 12;\n"
               "#X obj 10 10 quarn.plotter 40 40 1 0 \\$1 \\$1-b;\n"
               "#X obj 10 100 quarn.plotter 40 40 1 0 empty \\$1-m;\n"
               "#X obj 110 200 r \\$1;\n#X obj 210 200 r \\$1-b;\n#X obj 310 200 r \\$1-n;\n");
    write_file(dir + "/names_main.pd", "#N canvas 0 50 300 200 12;\n#X obj 10 10 names_abs foo;\n");
    std::vector<std::string> first;
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "opened" : "reopened after saving");
        ASSERT_FALSE(gui.open_file(dir + "/names_main.pd").empty());
        std::size_t since = gui.canvas_events().size();
        gui.patch("names_abs", "vis 1");
        std::string w = gui.wait_new_window(since);
        ASSERT_FALSE(w.empty());
        if (round == 0) gui.send("foo-m send \\$1;foo-m receive \\$1-n;");
        EXPECT_EQ(who_hears(gui, "foo-b"), "plotter");
        EXPECT_EQ(who_hears(gui, "foo-n"), "plotter");
        EXPECT_EQ(dialog_names(gui, w, 10, 10), std::make_pair(std::string("$1"), std::string("$1-b")));
        EXPECT_EQ(dialog_names(gui, w, 10, 100), std::make_pair(std::string("$1"), std::string("$1-n")));
        gui.patch("names_abs", "menusave");
        gui.sync();
        std::string file = dir + "/names_abs.pd";
        std::string one = receive_saved_at(file, 110), b = receive_saved_at(file, 210),
                    m = receive_saved_at(file, 310);
        EXPECT_EQ(plotter_records(file),
                  (std::vector<std::string>{"#X obj 10 10 quarn.plotter 40 40 1 0 " + one + " " + b,
                                            "#X obj 10 100 quarn.plotter 40 40 1 0 " + one + " " + m}));
        if (round == 0) first = plotter_records(file);
        EXPECT_EQ(plotter_records(file), first);
        gui.patch("names_main", "menuclose 1");
        gui.sync();
    }
}

namespace {

// Objects k.. of patch p that hand any text, byte by byte, to a plotter as
// its name: "PREFIX append CODES...;" ... "PREFIX go;" sends "SEL TEXT"
// (SEL set by "PREFIXsel SEL...;") to the plotter named by
// "PREFIXto symbol #ID;".
class NameMaker {
public:
    NameMaker(PdGui& gui, const std::string& p, int k, const std::string& prefix)
        : gui_(gui), prefix_(prefix)
    {
        const char* objs[] = {"r ", "list store", "list tosymbol", "list prepend send",
                              "list trim", "s", "r ", "r ", "r "};
        std::string names[] = {prefix, "", "", "", "", "", prefix + "sel", prefix + "to",
                               prefix + "clear"};
        for (int i = 0; i < 9; i++)
            gui.obj(p, 700 + 110 * (i / 5), 10 + 40 * (i % 5), objs[i] + names[i]);
        const int cords[][4] = {{0, 0, 1, 0}, {1, 0, 2, 0}, {2, 0, 3, 0}, {3, 0, 4, 0},
                                {4, 0, 5, 0}, {6, 0, 3, 1}, {7, 0, 5, 1}, {8, 0, 1, 1}};
        for (const auto& c : cords) gui.connect(p, k + c[0], c[1], k + c[2], c[3]);
    }

    // Sends "SEL text" to the plotter id; SEL may carry arguments before the text.
    void give(const std::string& id, const std::string& sel, const std::string& text)
    {
        std::string m = prefix_ + "to symbol #" + id + ";" + prefix_ + "sel " + sel + ";" +
                        prefix_ + "clear bang;";
        for (std::size_t i = 0; i < text.size(); i += 400) {
            m += prefix_ + " append";
            for (std::size_t k = i; k < text.size() && k < i + 400; k++)
                m += " " + std::to_string(static_cast<unsigned char>(text[k]));
            m += ";";
        }
        gui_.send(m + prefix_ + " bang;");
    }

private:
    PdGui& gui_;
    std::string prefix_;
};

}  // namespace

// A send or receive name, from a message or an "ok" message, that the saved
// patch could not make the box with again is refused with an error and the
// name in use stays: tabs and line breaks (which the host reads as blanks
// between atoms), a text in the form of a number, $0 alone and a name
// longer than the host reads as one atom. Vertical tabs and form feeds,
// which the host keeps inside an atom, are taken, beside any of the
// characters the host escapes. The patch saved then opens with every box,
// and each box has the names it took.
TEST(Saving, NamesThatCouldNotBeSavedAreRefused)
{
    const std::string blanks = "tabs and line breaks cannot be saved";
    const std::string number = "it would be saved as a number";
    const std::string longer = "too long to be saved";
    struct Case {
        std::string snd, rcv, fault;  // fault "": both taken
        bool ok;                      // the receive name by "ok", the send name left
    };
    std::vector<Case> cases;
    for (const char* ws : {"\t", "\r", "\n", "\v", "\f"}) {
        std::string f = std::string(ws) == "\v" || std::string(ws) == "\f" ? "" : blanks;
        for (std::string around : {"a_b", "_a", "a_", "a _ b", "a,_b", "a;_b", "$0-_x", "{_}",
                                   "a\\_b", "a$_b"}) {
            std::string name = replace_all(around, "_", ws);
            cases.push_back({"s" + name, "r" + name, f, false});
        }
        cases.push_back({"", "r" + replace_all("日本_x", "_", ws), f, true});
    }
    cases.push_back({"123", "-1.5e3", number, false});
    cases.push_back({"$0", ".5", number, false});
    cases.push_back({"1e3x", "$0x", "", false});
    cases.push_back({"", "r" + std::string(999, 'r'), "", false});
    cases.push_back({"", "r" + std::string(1000, 'r'), longer, false});
    cases.push_back({"", "r" + std::string(500, ';'), longer, false});
    const std::size_t n = cases.size();

    PdGui gui;
    std::string w = gui.open_patch("refuse");
    NameMaker maker(gui, "refuse", 0, "mk");
    ZeroProbe zero(gui, "refuse", "zero", 9);
    auto pos = [](std::size_t i) {
        return std::make_pair(10 + 50 * static_cast<int>(i % 12),
                              60 + 50 * static_cast<int>(i / 12));
    };
    // each box starts with names of its own, s<i> and r<i>
    auto own = [](const char* which, std::size_t i) { return which + std::to_string(i); };
    for (std::size_t i = 0; i < n; i++)
        gui.obj("refuse", pos(i).first, pos(i).second,
                "quarn.plotter 40 40 1 0 " + own("s", i) + " " + own("r", i));
    gui.sync();
    std::vector<std::string> ids = gui.object_ids(w);
    ASSERT_EQ(ids.size(), n);
    std::size_t from = gui.stderr_text().size();
    std::map<std::string, std::size_t> errors;
    for (std::size_t i = 0; i < n; i++) {
        const Case& c = cases[i];
        if (c.ok) {
            maker.give(ids[i], "ok 40 40 1 0 " + own("s", i), c.rcv);
        } else {
            if (!c.snd.empty()) maker.give(ids[i], "send", c.snd);
            maker.give(ids[i], "receive", c.rcv);
        }
        if (c.fault.empty()) continue;
        if (!c.snd.empty()) errors["send name refused: " + c.fault]++;
        errors["receive name refused: " + c.fault]++;
    }
    gui.sync();
    std::string out = gui.stderr_text().substr(from);
    for (const auto& e : errors)
        EXPECT_EQ(count(out, "[quarn.plotter]: " + e.first), e.second) << e.first << "\n" << out;
    EXPECT_EQ(count(out, " name refused: "), [&] {
        std::size_t all = 0;
        for (const auto& e : errors) all += e.second;
        return all;
    }()) << out;

    gui.patch("refuse", "menusave");
    gui.sync();
    std::string file = gui.tmpdir() + "/refuse.pd";
    gui.patch("refuse", "menuclose 1");
    gui.sync();
    from = gui.stderr_text().size();
    w = gui.open_file(file);
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(gui.stderr_text().find("improper args", from), std::string::npos)
        << gui.stderr_text().substr(from);
    ASSERT_EQ(gui.object_ids(w).size(), n);
    std::string z = zero.get();

    // the names each box has; the dialogs of those whose names fit one all
    // at once, in the boxes' order, and what each shows
    std::vector<std::pair<std::string, std::string>> names;
    std::string popups, hear;
    for (std::size_t i = 0; i < n; i++) {
        const Case& c = cases[i];
        bool taken = c.fault.empty();
        names.emplace_back(taken && !c.snd.empty() ? c.snd : own("s", i), taken ? c.rcv : own("r", i));
        hear += fudi(replace_all(names.back().second, "$0", z)) + " bang;";
        if (names.back().second.size() > 400) continue;
        popups += w + " done-popup 0 " + std::to_string(pos(i).first + 5) + " " +
                  std::to_string(pos(i).second + 5) + ";";
    }
    gui.send(popups);
    gui.sync();
    std::vector<std::string> dialogs = properties_dialogs(gui);
    std::size_t d = 0;
    for (std::size_t i = 0; i < n; i++) {
        if (names[i].second.size() > 400) continue;
        SCOPED_TRACE("send [" + cases[i].snd + "] receive [" + cases[i].rcv + "]");
        ASSERT_LT(d, dialogs.size());
        std::string vid = dialogs[d].substr(1);
        EXPECT_EQ(gui.eval("set ::var_snd_" + vid), names[i].first);
        EXPECT_EQ(gui.eval("set ::var_rcv_" + vid), names[i].second);
        gui.eval(dialogs[d++] + ".buttonframe.cancel invoke");
    }
    EXPECT_EQ(d, dialogs.size());
    from = gui.stderr_text().size();
    gui.send(hear);
    gui.sync();
    out = gui.stderr_text().substr(from);
    EXPECT_EQ(count(out, "quarn.plotter: no method for 'bang'"), n) << out;
    EXPECT_EQ(count(out, "no such object"), 0u) << out;
}

// Patches saved before tabs and line breaks were refused hold them raw in a
// name, which the host reads as blanks between more arguments: opening such
// a patch repairs nothing and harms nothing. The boxes given too many names
// are refused as improper, one whose pieces happen to read as flags is made
// from them, and the boxes beside them work.
TEST(Saving, LinesSavedWithBlanksInNamesOpenWithoutHarm)
{
    PdGui gui;
    std::string file = gui.tmpdir() + "/blanks.pd";
    write_file(file, "#N canvas 0 50 500 300 12;\n"
                     "#X obj 10 10 quarn.plotter 40 40 1 0 s1 r\tx;\n"
                     "#X obj 60 10 quarn.plotter 40 40 1 0 s\rx r2;\n"
                     "#X obj 110 10 quarn.plotter 40 40 1 0 s\nx r3;\n"
                     "#X obj 160 10 quarn.plotter 40 40 1 0 \xe6\x97\xa5\xe6\x9c\xac\tx empty;\n"
                     "#X obj 210 10 quarn.plotter 40 40 1 0 empty r5\t-latch;\n"
                     "#X obj 260 10 quarn.plotter 40 40 1 0 s6\vx r6\fx;\n");
    std::string w = gui.open_file(file);
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(count(gui.stderr_text(), "[quarn.plotter]: improper args"), 4u) << gui.stderr_text();
    std::vector<std::string> ids = gui.object_ids(w);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(who_hears(gui, "r5"), "plotter");
    EXPECT_EQ(who_hears(gui, "r6\fx"), "plotter");
    EXPECT_EQ(dialog_names(gui, w, 210, 10), std::make_pair(std::string("empty"), std::string("r5")));
    gui.patch("blanks", "menusave");
    gui.sync();
    EXPECT_EQ(plotter_records(file)[4], "#X obj 210 10 quarn.plotter 40 40 1 1 empty r5");
    EXPECT_TRUE(gui.pd_running());
}
