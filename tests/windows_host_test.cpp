// The Windows plug-in in the Windows build of the host: pd.com under wine,
// driven over -guiport like every host test, with pd-gui's own Tcl in a real
// Tk. The plug-in comes from its archive, unzipped into %AppData%\Pd as the
// README says, and is used as a person would: points loaded from a [text],
// a press and a drag in the plot, the Properties dialog, undo, save, edit
// mode, the saved patch opened again, quit.
//
// Once more with the canvas and the plotter above 4 GiB, as they may be on
// 64-bit Windows, where long is 32 bits: the host names the window ".x%lx"
// of the canvas's address, only its low half, and the plotter's names and
// Tcl variables are made the same way. The test-only library lowmem.dll
// (tests/windows/lowmem.c) takes the address space below 4 GiB first.
//
// Not part of the suite: scripts/windows-host.sh builds the host, the
// plug-in and lowmem.dll and runs this with
//   QPLOT_PD            tests/windows/pd-wine.sh (QPLOT_WINDOWS_PD: pd.com)
//   QPLOT_GUIDIR        the host's tcl/
//   QPLOT_WINDOWS_DEK   the Windows archive
//   QPLOT_WINDOWS_HOME  %AppData%\Pd as a Unix path
//   QPLOT_WINDOWS_LIBS  the folder of lowmem.dll
#include "plotter_testing.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace pdtest;

namespace {

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool is_file(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string quoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The archive unzipped into the folder the host searches on its own, over
// nothing left from before.
bool install(const std::string& dek, const std::string& home)
{
    std::string cmd = "rm -rf " + quoted(home + "/quarn.plotter") + " && mkdir -p " +
                      quoted(home) + " && unzip -q " + quoted(dek) + " -d " + quoted(home);
    return std::system(cmd.c_str()) == 0 && is_file(home + "/quarn.plotter/quarn.plotter.dll");
}

std::string hex(std::uint64_t v)
{
    std::ostringstream s;
    s << std::hex << v;
    return s.str();
}

// What [lowmem] printed on bang: the whole address of its canvas
// ("canvas") and of the first object of each class on it.
std::map<std::string, std::uint64_t> addresses(const std::string& out)
{
    std::map<std::string, std::uint64_t> found;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string mark, what, addr;
        if (words >> mark >> what >> addr && mark == "lowmem" && addr.compare(0, 2, "0x") == 0 &&
            !found.count(what))
            found[what] = std::strtoull(addr.c_str() + 2, nullptr, 16);
    }
    return found;
}

const char* const title = "[quarn.plotter] Properties";

std::vector<double> frame(PdGui& gui, const std::string& w, const std::string& id)
{
    std::vector<std::string> f = gui.items(w, id + "_frame");
    return f.size() == 1 ? gui.coords(w, f[0]) : std::vector<double>{};
}

// The Properties dialog opened from the popup over x y, as pd-gui opens it;
// "" unless exactly one is open then.
std::string open_dialog(PdGui& gui, const std::string& w, int x, int y)
{
    gui.send(w + " done-popup 0 " + std::to_string(x) + " " + std::to_string(y) + ";");
    gui.sync();
    std::vector<std::string> dialogs = gui.split_list(gui.eval(
        "set out {}; foreach t [winfo children .] {if {[winfo toplevel $t] eq $t && "
        "[wm title $t] eq {" + std::string(title) + "}} {lappend out $t}}; set out"));
    return dialogs.size() == 1 ? dialogs[0] : "";
}

std::string shown_width(PdGui& gui, const std::string& dlg)
{
    return gui.eval("set ::var_width_" + dlg.substr(1));
}

void press(PdGui& gui, const std::string& dlg, const std::string& button)
{
    gui.eval(dlg + ".buttonframe." + button + " invoke");
    gui.sync();
    EXPECT_EQ(gui.eval("winfo exists " + dlg), "0") << button << " leaves the dialog open";
}

// The plotter box as the host saved the patch.
std::vector<std::string> saved(PdGui& gui, const std::string& patch)
{
    gui.patch(patch, "menusave");
    gui.sync();
    return plotter_records(gui.tmpdir() + "/" + patch + ".pd");
}

// Everything below on one patch "win"; with above_4gib, the canvas and the
// plotter are made right after lowmem has drained the memory below 4 GiB.
void everyday_use(bool above_4gib)
{
    const std::string dek = env("QPLOT_WINDOWS_DEK"), home = env("QPLOT_WINDOWS_HOME");
    ASSERT_FALSE(dek.empty() || home.empty()) << "QPLOT_WINDOWS_DEK and QPLOT_WINDOWS_HOME";
    ASSERT_TRUE(install(dek, home)) << dek << " into " << home;

    std::vector<std::string> args = {"-verbose"};
    if (above_4gib) args.insert(args.end(), {"-path", env("QPLOT_WINDOWS_LIBS"), "-lib", "lowmem"});
    // no -path to the plug-in: the host finds it where it was installed
    PdGui gui(args, "");
    ASSERT_TRUE(gui.ok());
    std::string drain;
    if (above_4gib) {
        ASSERT_NE(gui.stderr_text().find("lowmem: reserved"), std::string::npos)
            << gui.stderr_text();
        // the plug-in's loading frees memory of its own: load it before
        std::string first = gui.open_patch("first");
        ASSERT_FALSE(add_plotter(gui, "first", first, 10, 10, "").empty()) << gui.stderr_text();
        drain = "lowmem drain;";
    }

    std::size_t since = gui.canvas_events().size();
    gui.send(drain + "pd menunew win.pd " + fudi(gui.tmpdir()) + ";");
    std::string w = gui.wait_new_window(since);
    ASSERT_FALSE(w.empty());
    gui.send(drain + "pd-win.pd obj 10 20 quarn.plotter 200 100 0 0 s plot;");
    gui.obj("win", 300, 10, "text define pts");
    gui.obj("win", 300, 40, "print p");
    gui.connect("win", 0, 0, 2, 0);
    gui.sync();
    std::string id = newest_plotter(gui, w);
    ASSERT_FALSE(id.empty()) << gui.stderr_text();
    {
        // loaded from the installed folder, whichever way the host spells it
        std::string out = gui.stderr_text();
        std::size_t at = out.find("/Pd/quarn.plotter/quarn.plotter.dll and succeeded");
        EXPECT_NE(at, std::string::npos) << out;
        EXPECT_NE(out.rfind("AppData", at), std::string::npos) << out;
    }

    if (above_4gib) {
        gui.obj("win", 300, 70, "r report");
        gui.obj("win", 300, 100, "lowmem");
        gui.connect("win", 3, 0, 4, 0);
        std::size_t from = gui.stderr_text().size();
        gui.send("report bang;");
        gui.sync();
        auto at = addresses(gui.stderr_text().substr(from));
        ASSERT_TRUE(at.count("canvas") && at.count("quarn.plotter")) << gui.stderr_text();
        const std::uint64_t four_gib = std::uint64_t(1) << 32;
        ASSERT_GE(at["canvas"], four_gib) << "the canvas is below 4 GiB";
        ASSERT_GE(at["quarn.plotter"], four_gib) << "the plotter is below 4 GiB";
        // what follows works on the low halves, as the host names windows
        EXPECT_EQ(canvas_addr(w), hex(at["canvas"] & 0xffffffffu));
        EXPECT_EQ(id, hex(at["quarn.plotter"] & 0xffffffffu));
    }

    // points from the text, drawn where they lie in the 200 x 100 plot (c
    // lies above it), every number in the dictionary as its shortest text,
    // whatever the C library of the host would print
    gui.send("pts addline a 0.25 0.75 \\; b 0.5 0.5 \\; c 1e-07 2.0844657e+09 \\; ;");
    gui.send("plot setpoints pts;");
    gui.sync();
    const std::string dict = id + "_pointdict";
    EXPECT_EQ(gui.dict_get(dict, {"a"}), "x 0.25 y 0.75 size 3 class black");
    EXPECT_EQ(gui.dict_get(dict, {"b"}), "x 0.5 y 0.5 size 3 class black");
    EXPECT_EQ(gui.dict_get(dict, {"c"}), "x 1e-07 y 2.0844657e+09 size 3 class black");
    std::vector<Oval> drawn = ovals(gui, w, id);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_NEAR(drawn[0].cx, 60, 1.5);
    EXPECT_NEAR(drawn[0].cy, 45, 1.5);
    EXPECT_NEAR(drawn[1].cx, 110, 1.5);
    EXPECT_NEAR(drawn[1].cy, 70, 1.5);
    EXPECT_EQ(frame(gui, w, id), (std::vector<double>{10, 20, 210, 120}));

    // a press on point a gives its place, a drag on to b gives b's
    std::size_t from = gui.stderr_text().size();
    gui.send(w + " mouse 60 45 1 0;" + w + " motion 110 70 0;" + w + " mouseup 110 70 1 0;");
    gui.sync();
    auto pairs = printed_pairs(gui.stderr_text().substr(from), "p");
    ASSERT_EQ(pairs.size(), 2u) << gui.stderr_text().substr(from);
    EXPECT_NEAR(pairs[0].first, 0.25, 1e-5);
    EXPECT_NEAR(pairs[0].second, 0.75, 1e-5);
    EXPECT_NEAR(pairs[1].first, 0.5, 1e-5);
    EXPECT_NEAR(pairs[1].second, 0.5, 1e-5);

    // Properties: 150 wide, saved so; undone, 200 again, saved so
    std::string dlg = open_dialog(gui, w, 30, 40);
    ASSERT_FALSE(dlg.empty()) << "the Properties dialog";
    EXPECT_EQ(shown_width(gui, dlg), "200");
    Tcl_SetVar(gui.interp(), "::pdtest::typed", "150", TCL_GLOBAL_ONLY);
    gui.eval(dlg + ".size.w delete 0 end; " + dlg + ".size.w insert 0 $::pdtest::typed");
    press(gui, dlg, "ok");
    EXPECT_EQ(frame(gui, w, id), (std::vector<double>{10, 20, 160, 120}));
    EXPECT_EQ(saved(gui, "win"),
              (std::vector<std::string>{"#X obj 10 20 quarn.plotter 150 100 0 0 s plot"}));
    gui.send(w + " undo;");
    gui.sync();
    EXPECT_EQ(frame(gui, w, id), (std::vector<double>{10, 20, 210, 120}));
    EXPECT_EQ(ovals(gui, w, id), drawn);
    EXPECT_EQ(saved(gui, "win"),
              (std::vector<std::string>{"#X obj 10 20 quarn.plotter 200 100 0 0 s plot"}));

    // the next dialog shows the size undone
    dlg = open_dialog(gui, w, 30, 40);
    ASSERT_FALSE(dlg.empty()) << "the Properties dialog";
    EXPECT_EQ(shown_width(gui, dlg), "200");
    press(gui, dlg, "cancel");

    // edit mode, which the plotter hears under the canvas's window name:
    // the edit outline of a box without the outline setting, gone after
    for (int mode : {1, 0}) {
        SCOPED_TRACE("editmode " + std::to_string(mode));
        gui.send(w + " editmode " + std::to_string(mode) + ";");
        gui.sync();
        EXPECT_EQ(gui.items(w, id + "_outline").size(), mode ? 1u : 0u);
    }

    // the saved patch opened again draws the box as saved
    gui.patch("win", "menuclose 0");
    gui.sync();
    std::string again = gui.open_file(gui.tmpdir() + "/win.pd");
    ASSERT_FALSE(again.empty());
    std::string id_again = newest_plotter(gui, again);
    ASSERT_FALSE(id_again.empty());
    EXPECT_EQ(frame(gui, again, id_again), (std::vector<double>{10, 20, 210, 120}));
    EXPECT_TRUE(gui.check_clean());
    // the session ends with "pd quit": pd must exit with status 0
}

}  // namespace

TEST(WindowsHost, InstalledPluginDrawsPointsClicksAndSaves) { everyday_use(false); }

TEST(WindowsHost, CanvasAndPlotterAbove4GiB) { everyday_use(true); }
