// Faults around loading: the text object deleted, alone or with its
// subpatch, or renamed between loads.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pdtest;

namespace {

const char* const no_pts_points = "[quarn.plotter]: setpoints: no text object named pts";
const char* const no_pts_labels = "[quarn.plotter]: setlabels: no text object named pts";

// "addline" arguments: each row followed by the end of its line.
std::string rows(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines) out += l + " \\; ";
    return out;
}

// A plotter of 100 x 100 at 10 60 hearing "plot"; the tests give it a
// [text define pts] of two points to load.
class TextGone : public PatchTest {
protected:
    TextGone() : PatchTest("t") {}

    void SetUp() override
    {
        open();
        add(10, 60, "quarn.plotter 100 100 -receive plot");
        found_plotter();
    }

    void load_two_points()
    {
        gui.send("pts addline " + rows({"a 0.2 0.4", "b 0.6 0.8"}) + ";");
        run_fudi("plot setpoints pts;");
        ASSERT_EQ(gui.dict_keys(dict), (std::vector<std::string>{"a", "b"}));
    }

    // The editor: rubber-band selection of the box at 200 10 alone, then cut.
    void cut_text_box()
    {
        gui.send(w + " editmode 1;" + w + " mouse 190 5 1 0;" + w + " motion 330 30 0;" + w +
                 " mouseup 330 30 1 0;" + w + " cut;" + w + " editmode 0;");
        gui.sync();
    }

    // Both loaders report the missing text and leave the plot as it was.
    void name_finds_nothing()
    {
        const std::string before = whole_dict();
        auto [raw, out] = run_fudi("plot setpoints pts; plot setlabels pts;");
        EXPECT_EQ(count(out, no_pts_points), 1u) << out;
        EXPECT_EQ(count(out, no_pts_labels), 1u) << out;
        EXPECT_EQ(raw.find(id), std::string::npos) << raw;
        EXPECT_EQ(whole_dict(), before);
        EXPECT_EQ(ovals(gui, w, id),
                  (std::vector<Oval>{{30, 120, 9, "black"}, {70, 80, 9, "black"}}));
    }

    // A new [text define] under the name is found and read.
    void new_text_is_read(const std::string& name)
    {
        gui.send(name + " clear;" + name + " addline " + rows({"c 0.5 0.5"}) + ";");
        auto [raw, out] = run_fudi("plot setpoints " + name + ";");
        EXPECT_EQ(out, "");
        EXPECT_EQ(gui.dict_keys(dict), std::vector<std::string>{"c"});
        EXPECT_EQ(ovals(gui, w, id), (std::vector<Oval>{{60, 110, 9, "black"}}));
    }
};

// Deleted in the editor between two loads: the name finds nothing, and a
// new text of that name is read.
TEST_F(TextGone, DeletedByTheEditorBetweenTwoLoads)
{
    add(200, 10, "text define pts");
    load_two_points();
    cut_text_box();
    name_finds_nothing();
    add(200, 200, "text define pts");
    new_text_is_read("pts");
}

// The same when the text goes with the rest of its subpatch, cleared by a
// patch.
TEST_F(TextGone, DeletedWithItsSubpatchBetweenTwoLoads)
{
    std::size_t since = gui.canvas_events().size();
    add(300, 200, "pd holder");
    ASSERT_FALSE(gui.wait_new_window(since).empty());
    gui.send("pd-holder obj 10 10 text define pts;");
    load_two_points();
    gui.send("pd-holder clear;");
    gui.sync();
    name_finds_nothing();
    add(200, 200, "text define pts");
    new_text_is_read("pts");
}

// Retyped to another name between two loads: the old name finds nothing,
// the new one reads the retyped (new, empty) text. The editor's messages
// come from the window (by hand) or from a patch to the canvas's own name
// (dynamic patching).
TEST_F(TextGone, RenamedByRetypingBetweenTwoLoads)
{
    for (const std::string& editor : {w, std::string("pd-t.pd")}) {
        SCOPED_TRACE(editor);
        gui.send("pd-t.pd clear;");
        next = 0;
        add(10, 60, "quarn.plotter 100 100 -receive plot");
        found_plotter();
        add(200, 10, "text define pts");
        load_two_points();
        std::string keys;
        for (unsigned char c : std::string("text define other"))
            keys += editor + " key 1 " + std::to_string(c) + " 0;";
        // a click on the lone selected box activates its text, all of it
        // selected; typing replaces it; a click on the empty canvas makes the
        // new box
        gui.send(editor + " editmode 1;" + editor + " mouse 205 15 1 0;" + editor +
                 " mouseup 205 15 1 0;" + keys + editor + " mouse 400 280 1 0;" + editor +
                 " mouseup 400 280 1 0;" + editor + " editmode 0;");
        gui.sync();
        name_finds_nothing();

        auto [raw, out] = run_fudi("plot setpoints other;");
        EXPECT_EQ(out, "");
        EXPECT_FALSE(gui.var_exists(dict));
        EXPECT_TRUE(ovals(gui, w, id).empty());
        new_text_is_read("other");
    }
}

}  // namespace
