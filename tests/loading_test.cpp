// However the plug-in comes to be loaded, before the GUI is up or after it,
// its GUI procedures reach the GUI once: a patch draws its points and the
// box opens its properties dialog. And the plug-in's names stay its own
// when another external loaded before it exports the same ones.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace pdtest;

namespace {

// A patch whose plotter (at 100 100, 100 x 100) loads one point at load,
// with "#X declare -lib quarn.plotter" first if declare is set.
std::string write_patch(const std::string& dir, const std::string& name, bool declare)
{
    std::string path = dir + "/" + name;
    std::ofstream f(path);
    f << "#N canvas 0 50 450 300 12;\n";
    if (declare) f << "#X declare -lib quarn.plotter;\n";
    f << "#X obj 10 10 loadbang;\n"
         "#X msg 10 40 setpoints pts;\n"
         "#X obj 10 250 text define -k pts;\n"
         "#A set a 0.5 0.5 \\;;\n"
         "#X obj 100 100 quarn.plotter 100 100;\n";
    if (declare) f << "#X obj 250 10 declare -lib quarn.plotter;\n";
    f << "#X connect 0 0 1 0;\n#X connect 1 0 3 0;\n";
    return path;
}

// The patch's one window, its plotter's single drawn point, and the dialog
// its box opens.
void expect_working(PdGui& gui, const std::string& w)
{
    ASSERT_FALSE(w.empty());
    std::string id = newest_plotter(gui, w);
    ASSERT_FALSE(id.empty());
    std::vector<Oval> drawn = ovals(gui, w, id);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], (Oval{150, 150, 9, "black"}));
    EXPECT_TRUE(gui.var_exists(id + "_pointdict"));
    gui.send(w + " done-popup 0 150 150;");
    gui.sync();
    EXPECT_EQ(properties_dialogs(gui).size(), 1u);
    EXPECT_TRUE(gui.check_clean());
}

std::string only_window(PdGui& gui)
{
    std::vector<std::string> open = gui.open_windows();
    return open.size() == 1 ? open[0] : "";
}

std::string scratch_dir()
{
    char dir[] = "/tmp/qplot-load.XXXXXX";
    return mkdtemp(dir) ? dir : "/tmp";
}

}  // namespace

TEST(Loading, EveryWayOfLoadingDrawsAndOpensTheDialog)
{
    std::string dir = scratch_dir();
    std::string plain = write_patch(dir, "plain.pd", false);
    std::string declared = write_patch(dir, "declared.pd", true);
    struct Way {
        const char* what;
        std::vector<std::string> args;
        std::string later;  // opened once the GUI is up
    };
    const std::vector<Way> ways = {
        {"-open at start-up", {"-open", plain}, ""},
        {"a file named on the command line", {plain}, ""},
        {"-lib at start-up", {"-lib", "quarn.plotter", "-open", plain}, ""},
        {"[declare -lib] at start-up", {"-open", declared}, ""},
        {"opened from the File menu", {}, plain},
        {"[declare -lib] opened later", {}, declared},
        {"-lib at start-up, opened later", {"-lib", "quarn.plotter"}, plain},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        PdGui gui(way.args);
        ASSERT_TRUE(gui.ok());
        std::string w = way.later.empty() ? only_window(gui) : gui.open_file(way.later);
        gui.sync();
        expect_working(gui, w);
        // the procedures came once
        EXPECT_EQ(count(gui.raw(), "proc ::qplot::draw_begin "), 1u);
    }
}

// The host loads every external into one namespace: one that exports a
// colour table of the same name, loaded first, leaves our colours alone.
TEST(Loading, AnotherExternalsNamesLeaveOursAlone)
{
    PdGui gui({"-lib", "colourstandin"});
    std::string w = gui.open_patch("names");
    std::string id = add_plotter(gui, "names", w, 20, 20, "100 100");
    gui.send("#" + id + " setpoint a 0.5 0.5 3 2;#" + id + " setpoint b 0.25 0.25;");
    gui.sync();
    std::vector<Oval> drawn = ovals(gui, w, id);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].fill, "blue");
    EXPECT_EQ(drawn[1].fill, "black");
    EXPECT_NE(gui.stderr_text().find("colourstandin: loaded"), std::string::npos);
}
