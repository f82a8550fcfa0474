// The send, receive, outline and latch messages: which names reach the
// plotter and which it sends to, and the nubs and outline they leave on the
// canvas.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pdtest;

namespace {

// A plotter in edit mode, messaged through its private name, its outlet
// printed as "p", and receivers printing what reaches s1 and s2.
class Settings : public PatchTest {
protected:
    Settings() : PatchTest("set") {}

    void SetUp() override
    {
        open();
        add_probe(gui, "set", 0);
        next = 2;
        add(20, 30, "quarn.plotter 100 50 0 0");
        int p = add(300, 100, "print p");
        connect(2, 0, p, 0);
        int r1 = add(300, 130, "r s1"), p1 = add(300, 160, "print s1");
        connect(r1, 0, p1, 0);
        int r2 = add(400, 130, "r s2"), p2 = add(400, 160, "print s2");
        connect(r2, 0, p2, 0);
        // "zero" prints the patch's $0, "mk" sends "receive $0-in" as written
        int rz = add(500, 10, "r zero"), fz = add(500, 40, "f \\$0"), pz = add(500, 70, "print zero");
        connect(rz, 0, fz, 0);
        connect(fz, 0, pz, 0);
        int rm = add(600, 10, "r mk"), mf = add(600, 40, "makefilename %c0-in");
        int lp = add(600, 70, "list prepend receive"), lt = add(600, 100, "list trim");
        connect(rm, 0, mf, 0);
        connect(mf, 0, lp, 0);
        connect(lp, 0, lt, 0);
        connect(lt, 0, 2, 0);
        gui.send(w + " editmode 1;");
        found_plotter();
    }

    void to_plotter(const std::string& msg) { gui.send("#" + id + " " + msg + ";"); }

    bool hears(const std::string& name) { return bound_to(gui, name) == "quarn.plotter receive"; }

    std::string zero()
    {
        std::size_t from = gui.stderr_text().size();
        gui.send("zero bang;");
        gui.sync();
        std::string out = gui.stderr_text().substr(from);
        std::size_t p = out.find("zero: ");
        return p == std::string::npos ? "" : out.substr(p + 6, out.find('\n', p) - p - 6);
    }

    // Where a press in the plot goes: "p" always, and the receivers that got it.
    std::vector<std::string> press_reaches()
    {
        std::size_t from = gui.stderr_text().size();
        gui.send(w + " editmode 0;" + w + " mouse 70 55 1 0;" + w + " mouseup 70 55 1 0;" + w +
                 " editmode 1;");
        gui.sync();
        std::string out = gui.stderr_text().substr(from);
        std::vector<std::string> got;
        for (const char* label : {"p", "s1", "s2"})
            if (!printed_pairs(out, label).empty()) got.push_back(label);
        return got;
    }
};

using Names = std::vector<std::string>;

}  // namespace

// The send name: none, then s1, s2, none again; "send" without a name and
// "send empty" while there is none change nothing. The outlet nub shows
// exactly while there is no send name.
TEST_F(Settings, SendNameRoutesTheOutputAndHidesTheNub)
{
    const struct {
        std::string msg;
        Names reaches;
        std::size_t outlet_nubs;
    } steps[] = {
        {"send", {"p"}, 1},
        {"send empty", {"p"}, 1},
        {"send s1", {"p", "s1"}, 0},
        {"send", {"p", "s1"}, 0},
        {"send s2", {"p", "s2"}, 0},
        {"send empty", {"p"}, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.msg);
        to_plotter(s.msg);
        gui.sync();
        EXPECT_EQ(gui.items(w, id + "_out").size(), s.outlet_nubs);
        EXPECT_EQ(gui.items(w, id + "_in").size(), 2u);
        EXPECT_EQ(press_reaches(), s.reaches);
    }
}

// The receive name: the object hears exactly its current one; "receive
// empty" unbinds it and brings the inlet nubs back; a $0 name is bound
// expanded against the patch.
TEST_F(Settings, ReceiveNameRebindsAndHidesTheNubs)
{
    const struct {
        std::string msg;
        Names heard, unheard;
        std::size_t inlet_nubs;
    } steps[] = {
        {"receive", {}, {"r1"}, 2},
        {"receive empty", {}, {"empty"}, 2},
        {"receive r1", {"r1"}, {}, 0},
        {"receive r1", {"r1"}, {}, 0},
        {"receive r2", {"r2"}, {"r1"}, 0},
        {"receive", {"r2"}, {}, 0},
        {"receive empty", {}, {"r2", "empty"}, 2},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.msg);
        to_plotter(s.msg);
        gui.sync();
        for (const std::string& n : s.heard) EXPECT_TRUE(hears(n)) << n;
        for (const std::string& n : s.unheard) EXPECT_FALSE(hears(n)) << n;
        EXPECT_EQ(gui.items(w, id + "_in").size(), s.inlet_nubs);
        EXPECT_EQ(gui.items(w, id + "_out").size(), 1u);
    }

    std::string z = zero();
    ASSERT_FALSE(z.empty());
    gui.send("mk 36;");
    gui.sync();
    EXPECT_TRUE(hears(z + "-in"));
    EXPECT_TRUE(gui.items(w, id + "_in").empty());
    // the same name again, written either way, changes nothing
    std::size_t mark = gui.mark();
    to_plotter("receive " + z + "-in");
    gui.send("mk 36;");
    gui.sync();
    EXPECT_EQ(gui.raw_since(mark).find(id), std::string::npos) << gui.raw_since(mark);
    EXPECT_EQ(receivers(gui, z + "-in"), 1);
}

// The outline setting while editing: on draws the outline, off leaves it
// until edit mode ends; "outline" alone is off; NaN counts as on. Outside
// edit mode off removes it at once. The frame's border, black with the
// outline and white without, changes with the setting.
TEST_F(Settings, OutlineSetting)
{
    const struct {
        std::string msg;  // to the plotter, or to the canvas when it starts with "editmode"
        std::size_t outlines;
        bool sent;
        const char *border;
    } steps[] = {
        {"outline 0", 1, false, "white"},  // already off; the edit outline is there
        {"outline 1", 1, true, "black"},
        {"outline 1", 1, false, "black"},
        {"outline", 1, true, "white"},  // off, the edit outline kept while editing
        {"editmode 0", 0, true, "white"},
        {"outline 5", 1, true, "black"},
        {"editmode 1", 1, true, "black"},  // the nubs only
        {"editmode 0", 1, true, "black"},
        {"outline 0", 0, true, "white"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.msg);
        std::size_t mark = gui.mark();
        if (s.msg.compare(0, 8, "editmode") == 0)
            gui.send(w + " " + s.msg + ";");
        else
            to_plotter(s.msg);
        gui.sync();
        EXPECT_EQ(gui.items(w, id + "_outline").size(), s.outlines);
        EXPECT_EQ(gui.raw_since(mark).find(id) != std::string::npos, s.sent) << gui.raw_since(mark);
        std::vector<std::string> frame = gui.items(w, id + "_frame");
        ASSERT_EQ(frame.size(), 1u);
        EXPECT_EQ(gui.outline(w, frame[0]), s.border);
    }
    // NaN, made in pd since no message can carry it: 1e300 * 1e300 * 0
    int r = add(20, 300, "r nan"), m1 = add(20, 330, "* 1e+300"), m2 = add(20, 360, "* 0");
    int o = add(20, 390, "list prepend outline"), t = add(20, 420, "list trim");
    connect(r, 0, m1, 0);
    connect(m1, 0, m2, 0);
    connect(m2, 0, o, 0);
    connect(o, 0, t, 0);
    connect(t, 0, 2, 0);
    gui.send("nan 1e+300;");
    gui.sync();
    EXPECT_EQ(gui.items(w, id + "_outline").size(), 1u);
}

// What the settings leave in the saved patch: names as they were written
// (a name that expands to the one in use keeps the earlier form), latch as
// a switch.
TEST_F(Settings, SavedAsWritten)
{
    std::string z = zero();
    ASSERT_FALSE(z.empty());
    const struct {
        std::string msg, saved;  // the record's arguments after the size
    } steps[] = {
        {"send " + fudi("$0-out"), "0 0 \\$0-out empty"},
        {"send " + z + "-out", "0 0 \\$0-out empty"},
        {"receive " + fudi("$0-in"), "0 0 \\$0-out \\$0-in"},
        {"latch 5", "0 1 \\$0-out \\$0-in"},
        {"latch", "0 0 \\$0-out \\$0-in"},
        {"outline 1", "1 0 \\$0-out \\$0-in"},
        {"send empty", "1 0 empty \\$0-in"},
        {"send empty", "1 0 empty \\$0-in"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.msg);
        to_plotter(s.msg);
        gui.patch("set", "menusave");
        gui.sync();
        std::vector<std::string> saved = plotter_records(gui.tmpdir() + "/set.pd");
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0], "#X obj 20 30 quarn.plotter 100 50 " + s.saved);
    }
    EXPECT_TRUE(hears(z + "-in"));
    EXPECT_EQ(press_reaches(), Names{"p"});
}

// Plotters that share a receive name, renamed by a message that reaches
// them through it: every one of them takes the new name, the old name is
// let go by all, and nothing touches freed memory on the way (the sanitized
// run checks). A message to the old name later in the same tick reaches
// none of them.
TEST(SharedName, RenamedThroughTheNameItself)
{
    for (int plotters : {2, 3}) {
        SCOPED_TRACE(std::to_string(plotters) + " plotters");
        PdGui gui;
        std::string w = gui.open_patch("shared");
        add_probe(gui, "shared", 0);
        std::vector<std::string> ids;
        for (int i = 0; i < plotters; i++)
            ids.push_back(add_plotter(gui, "shared", w, 20 + 120 * i, 100, "100 100 -receive old"));
        EXPECT_EQ(receivers(gui, "old"), plotters);
        // renamed through the name, then the old name once more at once
        gui.send("old receive new;old setpoint a 0.5 0.5;");
        gui.sync();
        EXPECT_EQ(bound_to(gui, "old"), "none");
        EXPECT_EQ(receivers(gui, "new"), plotters);
        for (const std::string& id : ids) EXPECT_FALSE(gui.var_exists(id + "_pointdict")) << id;
        gui.send("new setpoint a 0.5 0.5;");
        gui.sync();
        for (const std::string& id : ids) EXPECT_EQ(ovals(gui, w, id).size(), 1u) << id;
        // renamed through the dialog's reply
        gui.send("new ok 100 100 1 0 empty other;");
        gui.sync();
        EXPECT_EQ(bound_to(gui, "new"), "none");
        EXPECT_EQ(receivers(gui, "other"), plotters);
        EXPECT_TRUE(gui.check_clean());
    }
}

// Freed by what a message to their shared receive name sets off: the first
// answer to "nearest" goes to a send name that clears the subpatch holding
// every plotter, in the middle of the delivery to the receive name.
TEST(SharedName, FreedDuringADeliveryToTheName)
{
    PdGui gui;
    std::string top = gui.open_patch("top");
    add_probe(gui, "top", 0);
    gui.obj("top", 10, 100, "r bye");
    gui.obj("top", 10, 130, "t b");
    gui.msg("top", 10, 160, "\\; pd-sub clear");
    gui.connect("top", 2, 0, 3, 0);
    gui.connect("top", 3, 0, 4, 0);
    std::size_t since = gui.canvas_events().size();
    gui.obj("top", 200, 10, "pd sub");
    std::string sub = gui.wait_new_window(since);
    ASSERT_FALSE(sub.empty());
    for (int i = 0; i < 3; i++)
        gui.send("pd-sub obj " + std::to_string(10 + 70 * i) + " 10 quarn.plotter 60 60 -send bye "
                 "-receive doomed;");
    gui.sync();
    EXPECT_EQ(receivers(gui, "doomed"), 3);
    gui.send("doomed setpoint a 0.5 0.5;");
    gui.send("doomed nearest 0.5 0.5;doomed nearest 0.5 0.5;");
    gui.sync();
    EXPECT_TRUE(gui.object_ids(sub).empty());
    EXPECT_EQ(bound_to(gui, "doomed"), "none");
    EXPECT_TRUE(gui.check_clean());
}
