// Following the canvas's edit mode through the real canvas: nubs and the edit
// outline come and go with "editmode" and with boxes placed by hand, not
// with boxes a patch places itself, and a deleted plotter's proxy goes away.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace pdtest;

namespace {

struct Seen {
    std::size_t outlines, inlets, outlets;
    std::string colour = "black";   // of the outline items
};

// The canvas items of plotter id on window w, in stacking order.
std::vector<std::string> plotter_items(PdGui& gui, const std::string& w, const std::string& id)
{
    return gui.items(w, id + "_frame || " + id + "_points || " + id + "_outline || " + id +
                            "_in || " + id + "_out");
}

}  // namespace

// One plotter (no names) through a sequence of editor messages, once with
// the outline setting off and once with it on (the outline item then comes
// from the setting and stays whatever the edit mode). A message that leaves
// the canvas's edit mode as it was leaves every item of the plotter as it
// was.
TEST(EditMode, NubsAndOutlineFollowTheCanvas)
{
    struct Step {
        std::string msg;  // to the canvas window; "" sends nothing
        bool changes;     // the canvas's edit mode
        Seen off, on;     // outline setting off / on
        // the mode is the host's own: the plotter must follow whatever the
        // canvas took, as pd-gui hears it (off and on are for editing)
        bool host_decides = false;
    };
    const std::vector<Step> steps = {
        {"editmode 1", true, {1, 2, 1}, {1, 2, 1}},
        {"editmode 1", false, {1, 2, 1}, {1, 2, 1}},
        {"editmode 0.9", true, {0, 0, 0}, {1, 0, 0}},
        // the host converts -1 to its unsigned edit flag, which C leaves to
        // the CPU: x86-64 keeps the lowest bit (editing), ARM makes it 0
        {"editmode -1", true, {1, 2, 1}, {1, 2, 1}, true},
        // the canvas keeps the lowest bit of the mode: 2 leaves editing
        {"editmode 2", true, {0, 0, 0}, {1, 0, 0}},
        {"obj 0", true, {1, 2, 1}, {1, 2, 1}},
        {"obj 0", false, {1, 2, 1}, {1, 2, 1}},
        {"editmode 0", true, {0, 0, 0}, {1, 0, 0}},
        // other editor messages change nothing
        {"motion 300 300 0", false, {0, 0, 0}, {1, 0, 0}},
        {"key 1 97 0", false, {0, 0, 0}, {1, 0, 0}},
        {"mouse 300 300 1 0", false, {0, 0, 0}, {1, 0, 0}},
        {"mouseup 300 300 1 0", false, {0, 0, 0}, {1, 0, 0}},
        // placing a box from the Put menu switches to editing
        {"msg 0", true, {1, 2, 1}, {1, 2, 1}},
        {"editmode 0", true, {0, 0, 0}, {1, 0, 0}},
        // boxes a patch places itself leave edit mode alone
        {"obj 10 200 f", false, {0, 0, 0}, {1, 0, 0}},
        {"msg 10 240 hello", false, {0, 0, 0}, {1, 0, 0}},
        {"floatatom 10 280 5 0 0 0 - - - 0", false, {0, 0, 0}, {1, 0, 0}},
        {"text 10 320 note", false, {0, 0, 0}, {1, 0, 0}},
        // a GUI box is placed by hand whatever its arguments
        {"toggle 10 10", true, {1, 2, 1}, {1, 2, 1}},
        {"editmode 0", true, {0, 0, 0}, {1, 0, 0}},
        // selecting all edits, and selects the plotter too
        {"selectall", true, {1, 2, 1, "blue"}, {1, 2, 1, "blue"}},
    };
    for (int setting : {0, 1}) {
        SCOPED_TRACE("outline setting " + std::to_string(setting));
        PdGui gui;
        std::string w = gui.open_patch("edit");
        gui.obj("edit", 300, 10, "r ctl");
        std::string id = add_plotter(gui, "edit", w, 20, 30, "100 50 0 0");
        gui.connect("edit", 0, 0, 1, 0);
        if (setting) gui.send("#" + id + " outline 1;");
        gui.sync();
        EXPECT_EQ(gui.items(w, id + "_outline").size(), static_cast<std::size_t>(setting));
        for (const Step& s : steps) {
            SCOPED_TRACE(s.msg);
            std::vector<std::string> before = plotter_items(gui, w, id);
            const std::string mode = "set ::editmode(" + w + ")";
            std::string was = gui.eval(mode);
            gui.send(w + " " + s.msg + ";");
            gui.sync();
            Seen want = setting ? s.on : s.off;
            bool changes = s.changes;
            if (s.host_decides) {
                std::string is = gui.eval(mode);
                changes = is != was;
                if (is != "1") want = setting ? Seen{1, 0, 0} : Seen{0, 0, 0};
            }
            std::vector<std::string> outline = gui.items(w, id + "_outline");
            EXPECT_EQ(outline.size(), want.outlines);
            for (const std::string& o : outline) {
                EXPECT_EQ(gui.outline(w, o), want.colour);
                EXPECT_EQ(gui.coords(w, o), (std::vector<double>{20, 30, 120, 80}));
            }
            EXPECT_EQ(gui.items(w, id + "_in").size(), want.inlets);
            EXPECT_EQ(gui.items(w, id + "_out").size(), want.outlets);
            if (!changes) EXPECT_EQ(plotter_items(gui, w, id), before);
        }
    }
}

// Leaving edit mode deselects the box, which draws it as a box that is not
// edited; entering again in the same delivery leaves the canvas edited as
// the proxy last saw it. The nubs and the edit outline come back all the
// same.
TEST(EditMode, LeavingAndEnteringAtOnceKeepsTheNubs)
{
    PdGui gui;
    std::string w = gui.open_patch("again");
    gui.send(w + " editmode 1;");
    std::string id = add_plotter(gui, "again", w, 20, 30, "100 50 0 0");
    gui.send(w + " mouse 30 40 1 0;" + w + " mouseup 30 40 1 0;");
    gui.sync();
    std::vector<std::string> outline = gui.items(w, id + "_outline");
    ASSERT_EQ(outline.size(), 1u);
    ASSERT_EQ(gui.outline(w, outline[0]), "blue");

    gui.send(w + " editmode 0;" + w + " editmode 1;");
    gui.sync();
    EXPECT_EQ(gui.items(w, id + "_in").size(), 2u);
    EXPECT_EQ(gui.items(w, id + "_out").size(), 1u);
    outline = gui.items(w, id + "_outline");
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(gui.outline(w, outline[0]), "black");
}

// A plotter deleted by an editor message to its canvas is freed while that
// message is delivered to the canvas's receivers, its proxy among them: the
// proxy ignores the rest and is gone at the next tick, and another plotter
// on the canvas still follows the edit mode.
TEST(EditMode, ProxyOutlivesItsPlotterDuringADelivery)
{
    PdGui gui;
    std::string w = gui.open_patch("del");
    add_probe(gui, "del", 0);
    std::string a = add_plotter(gui, "del", w, 10, 100, "60 60 0 0");
    std::string b = add_plotter(gui, "del", w, 200, 100, "60 60 0 0");
    int with_both = receivers(gui, w);
    // select a, then delete it and go on talking to the canvas in one breath
    gui.send(w + " editmode 1;" + w + " mouse 30 130 1 0;" + w + " mouseup 30 130 1 0;" + w +
             " cut;" + w + " editmode 0;" + w + " editmode 1;" + w + " obj 0;" + w +
             " selectall;" + w + " editmode 0;");
    gui.sync();
    EXPECT_EQ(gui.object_ids(w), std::vector<std::string>{b});
    EXPECT_EQ(receivers(gui, w), with_both - 1);

    gui.send(w + " editmode 1;");
    gui.sync();
    EXPECT_EQ(gui.items(w, b + "_in").size(), 2u);
    EXPECT_EQ(gui.items(w, b + "_outline").size(), 1u);
    gui.send(w + " editmode 0;");
    gui.sync();
    EXPECT_TRUE(gui.items(w, b + "_in").empty());
    EXPECT_TRUE(gui.items(w, b + "_outline").empty());
}

namespace {

// The canvas's own edit mode, as the host last reported it to the GUI.
int reported_edit_mode(const std::string& raw, const std::string& w)
{
    std::string key = "pdtk_canvas_editmode " + w + " ";
    std::size_t p = raw.rfind(key);
    return p == std::string::npos ? -1 : std::atoi(raw.c_str() + p + key.size());
}

}  // namespace

// The host switches a canvas into edit mode by itself on paste, undo, redo
// and boxes placed by hand, with no "editmode" the plotter would hear: after
// each of them the nubs and edit outline show exactly as the canvas is
// edited. Every step starts in run mode; "prepare" runs in edit mode first.
TEST(EditMode, FollowsEditModeTheHostEntersItself)
{
    struct Step {
        std::string prepare, action;
        int editing;  // what the canvas ends in; -1: as the host release has it
    };
    const std::string select_r = "mouse 305 15 1 0;mouseup 305 15 1 0;";
    const std::vector<Step> steps = {
        {select_r + "copy;", "paste", 1},
        {select_r + "duplicate;", "undo", 1},
        {"", "redo", 1},
        {"", "listbox 0", 1},
        {"", "graph", -1},  // placed by hand from 0.54 on
        {"", "obj 10 300 f", 0},
        {"", "editmode 1", 1},
    };
    PdGui gui;
    std::string w = gui.open_patch("host");
    gui.obj("host", 300, 10, "r ctl");
    std::string id = add_plotter(gui, "host", w, 20, 30, "100 50 0 0");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.action);
        std::string prepare;
        for (std::size_t a = 0, b; a < s.prepare.size(); a = b + 1) {
            b = s.prepare.find(';', a);
            prepare += w + " " + s.prepare.substr(a, b - a) + ";";
        }
        gui.send(w + " editmode 1;" + prepare + w + " editmode 0;");
        gui.sync();
        ASSERT_TRUE(gui.items(w, id + "_in").empty());
        gui.send(w + " " + s.action + ";");
        gui.sync();
        int editing = reported_edit_mode(gui.raw(), w);
        if (s.editing >= 0) EXPECT_EQ(editing, s.editing);
        EXPECT_EQ(gui.items(w, id + "_in").size(), editing == 1 ? 2u : 0u);
        EXPECT_EQ(gui.items(w, id + "_out").size(), editing == 1 ? 1u : 0u);
        EXPECT_EQ(gui.items(w, id + "_outline").size(), editing == 1 ? 1u : 0u);
        // placed boxes hang on the pointer: put them down
        gui.send(w + " mouse 500 400 1 0;" + w + " mouseup 500 400 1 0;");
        gui.sync();
    }
}
