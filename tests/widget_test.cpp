// The box in the patch editor: the rectangle the host clicks in, moving,
// selecting, the size callback and zooming, driven as pd-gui drives them.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace pdtest;

namespace {

using Rect = std::vector<double>;

// Drags in edit mode from (x0, y0) to (x1, y1); the host moves the selection
// from a clock a few milliseconds after the motion.
void drag(PdGui& gui, const std::string& w, int x0, int y0, int x1, int y1,
          const std::string& moved_tag)
{
    std::size_t mark = gui.mark();
    gui.send(w + " mouse " + std::to_string(x0) + " " + std::to_string(y0) + " 1 0;" + w +
             " motion " + std::to_string(x1) + " " + std::to_string(y1) + " 0;");
    gui.wait_until([&] { return gui.raw_since(mark).find("move " + moved_tag) != std::string::npos; },
                   "the host to move the selection");
    gui.send(w + " mouseup " + std::to_string(x1) + " " + std::to_string(y1) + " 1 0;");
    gui.sync();
}

void click(PdGui& gui, const std::string& w, int x, int y)
{
    gui.send(w + " mouse " + std::to_string(x) + " " + std::to_string(y) + " 1 0;" + w +
             " mouseup " + std::to_string(x) + " " + std::to_string(y) + " 1 0;");
    gui.sync();
}

// The cord of a patch with one connection (the host tags every cord so).
std::string cord(PdGui& gui, const std::string& w)
{
    std::vector<std::string> cords = gui.items(w, "cord");
    return cords.size() == 1 ? cords[0] : "";
}

}  // namespace

// On a zoom-2 canvas a 100 x 50 box at 10 20 takes presses up to its edges
// 210 120, and none beyond them.
TEST(Widget, HostSeesTheBounds)
{
    PdGui gui;
    std::string w = gui.open_patch("bounds");
    gui.send(w + " zoom 2;");
    gui.obj("bounds", 5, 10, "quarn.plotter 100 50");
    gui.obj("bounds", 300, 10, "print p");
    gui.connect("bounds", 0, 0, 1, 0);
    gui.sync();
    const struct {
        int x, y;
        bool reached;
    } cases[] = {
        {10, 20, true},  {210, 120, true}, {209, 119, true}, {211, 120, false},
        {210, 121, false}, {9, 20, false},  {10, 19, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("press at " + std::to_string(c.x) + " " + std::to_string(c.y));
        std::size_t from = gui.stderr_text().size();
        click(gui, w, c.x, c.y);
        EXPECT_EQ(printed_pairs(gui.stderr_text().substr(from), "p").size(), c.reached ? 1u : 0u);
    }
}

// Dragging a selected box at zoom 2 by 6, -4 canvas pixels displaces it by
// 3, -2: every item of the box moves by the zoomed amount, its cord follows,
// and the patch saves the new position.
TEST(Widget, DraggingMovesTheBoxAndItsCord)
{
    const struct {
        std::string args;
        std::vector<std::string> tags;
    } cases[] = {
        {"", {"outline", "frame", "points", "in", "out"}},
        {"-send s -receive r", {"outline", "frame", "points"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("[quarn.plotter 100 50 " + c.args + "]");
        PdGui gui;
        std::string w = gui.open_patch("move");
        gui.send(w + " zoom 2;" + w + " editmode 1;");
        std::string id = add_plotter(gui, "move", w, 5, 10, "100 50 " + c.args);
        gui.obj("move", 5, 200, "print p");
        gui.connect("move", 0, 0, 1, 0);
        gui.sync();
        std::vector<double> before = gui.coords(w, cord(gui, w));
        ASSERT_EQ(before.size(), 4u);

        std::size_t mark = gui.mark();
        drag(gui, w, 60, 50, 66, 46, id + "_frame");
        std::string moves;
        for (const std::string& t : c.tags)
            moves += ".x" + canvas_addr(w) + ".c move " + id + "_" + t + " 6 -4\n";
        std::string sent = gui.raw_since(mark);
        EXPECT_NE(sent.find(moves), std::string::npos) << sent;
        EXPECT_EQ(count(sent, " move " + id), c.tags.size()) << sent;

        EXPECT_EQ(rects(gui, w, id + "_frame"), std::vector<Rect>{Rect({16, 16, 216, 116})});
        std::vector<double> after = gui.coords(w, cord(gui, w));
        ASSERT_EQ(after.size(), 4u);
        EXPECT_EQ(after[0], before[0] + 6);
        EXPECT_EQ(after[1], before[1] - 4);

        gui.patch("move", "menusave");
        gui.sync();
        std::string saved = read_file(gui.tmpdir() + "/move.pd");
        EXPECT_NE(saved.find("#X obj 8 8 quarn.plotter"), std::string::npos) << saved;
    }
}

// Selected, the outline is the blue rectangle over the plot; deselected in
// edit mode it turns black, and leaving edit mode with the outline setting
// off removes it without drawing another. However often the outline setting
// is switched while editing, there is one outline item.
TEST(Widget, SelectingDrawsTheOutline)
{
    PdGui gui;
    std::string w = gui.open_patch("sel");
    gui.send(w + " zoom 2;" + w + " editmode 1;");
    std::string id = add_plotter(gui, "sel", w, 5, 10, "100 50 0 0 -receive sel");
    std::string c = ".x" + canvas_addr(w) + ".c ";
    const Rect plot = {10, 20, 210, 120};

    std::size_t mark = gui.mark();
    click(gui, w, 60, 50);
    EXPECT_NE(gui.raw_since(mark).find(c + "delete " + id + "_outline\n" + c +
                                       "create rectangle 10 20 210 120 -tags " + id +
                                       "_outline -outline blue -width 2\n"),
              std::string::npos)
        << gui.raw_since(mark);
    std::vector<std::string> outline = gui.items(w, id + "_outline");
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(gui.outline(w, outline[0]), "blue");
    EXPECT_EQ(gui.width(w, outline[0]), 2.0);
    EXPECT_EQ(gui.coords(w, outline[0]), plot);

    click(gui, w, 400, 400);  // deselects: black while editing
    outline = gui.items(w, id + "_outline");
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(gui.outline(w, outline[0]), "black");

    std::string toggles;
    for (int i = 0; i < 10; i++) toggles += "sel outline 1;sel outline 0;";
    gui.send(toggles + "sel outline 1;");
    gui.sync();
    EXPECT_EQ(gui.items(w, id + "_outline").size(), 1u);
    gui.send("sel outline 0;");
    gui.sync();
    EXPECT_EQ(gui.items(w, id + "_outline").size(), 1u);

    click(gui, w, 60, 50);
    mark = gui.mark();
    gui.send(w + " editmode 0;");
    gui.sync();
    EXPECT_TRUE(gui.items(w, id + "_outline").empty());
    EXPECT_EQ(gui.raw_since(mark).find("_outline -outline"), std::string::npos)
        << gui.raw_since(mark);
}

// "_qplotsize W H" with the box's own size redraws frame and points over the
// old ones, fixes the cords and, in edit mode, turns the outline setting on;
// any other size is reported. Not shown, the box only says "callback".
TEST(Widget, SizeCallback)
{
    PdGui gui;
    std::string w = gui.open_patch("size");
    gui.send(w + " editmode 1;");
    std::string id = add_plotter(gui, "size", w, 10, 10, "100 50 0 0 -receive sz");
    gui.obj("size", 10, 200, "print p");
    gui.connect("size", 0, 0, 1, 0);
    gui.send("sz setpoint a 0.5 0.5 3 0;");
    gui.sync();

    const struct {
        std::string args;
        std::vector<std::string> posts;
    } refused[] = {
        {"", {"callback", "strange size"}},
        {"100 51", {"callback", "strange size"}},
        {"101 50", {"callback", "strange size"}},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE("_qplotsize " + r.args);
        std::size_t mark = gui.mark(), from = gui.stderr_text().size();
        gui.send("sz _qplotsize " + r.args + ";");
        gui.sync();
        std::string out = gui.stderr_text().substr(from);
        std::size_t at = 0;
        for (const std::string& p : r.posts) {
            at = out.find(p, at);
            EXPECT_NE(at, std::string::npos) << p << " in\n" << out;
        }
        EXPECT_EQ(out.find("visible"), std::string::npos) << out;
        EXPECT_EQ(gui.raw_since(mark).find(id), std::string::npos) << gui.raw_since(mark);
    }

    std::size_t mark = gui.mark(), from = gui.stderr_text().size();
    gui.send("sz _qplotsize 100 50;");
    gui.sync();
    std::string out = gui.stderr_text().substr(from);
    std::size_t at = 0;
    for (const char* p : {"callback", "visible", "----callback", "----called-back"}) {
        at = out.find(p, at);
        EXPECT_NE(at, std::string::npos) << p << " in\n" << out;
    }
    EXPECT_EQ(out.find("strange"), std::string::npos) << out;
    std::string sent = gui.raw_since(mark);
    EXPECT_NE(sent.find(".c coords {l"), std::string::npos) << sent;  // the cord
    EXPECT_EQ(gui.items(w, id + "_frame").size(), 1u);
    EXPECT_EQ(gui.items(w, id + "_points").size(), 1u);
    std::vector<std::string> outline = gui.items(w, id + "_outline");
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(gui.coords(w, outline[0]), (Rect{10, 10, 110, 60}));
    // the setting is on now: leaving edit mode keeps the outline
    gui.send(w + " editmode 0;sz range 0 1;");
    gui.sync();
    EXPECT_EQ(gui.items(w, id + "_outline").size(), 1u);
    EXPECT_EQ(gui.outline(w, gui.items(w, id + "_frame")[0]), "black");

    // in a closed subpatch
    std::string hidden =
        plotter_in_closed_subpatch(gui, "size", 200, 200, "100 50 0 0 -receive hidden").second;
    ASSERT_FALSE(hidden.empty());
    mark = gui.mark();
    from = gui.stderr_text().size();
    gui.send("hidden _qplotsize 100 50;");
    gui.sync();
    out = gui.stderr_text().substr(from);
    EXPECT_NE(out.find("callback"), std::string::npos) << out;
    EXPECT_EQ(out.find("visible"), std::string::npos) << out;
    EXPECT_EQ(gui.raw_since(mark).find(hidden), std::string::npos) << gui.raw_since(mark);
}

// Zooming the canvas in edit mode shows frame, nubs and edit outline at the
// new size, with one outline item.
TEST(Widget, ZoomRedrawsAtTheNewSize)
{
    PdGui gui;
    std::string w = gui.open_patch("zoom");
    gui.send(w + " editmode 1;");
    std::string id = add_plotter(gui, "zoom", w, 5, 10, "100 50 0 0");
    gui.send(w + " zoom 2;");
    gui.sync();
    EXPECT_EQ(rects(gui, w, id + "_frame"), std::vector<Rect>{Rect({10, 20, 210, 120})});
    EXPECT_EQ(rects(gui, w, id + "_in"),
              (std::vector<Rect>{{10, 20, 24, 26}, {196, 20, 210, 26}}));
    EXPECT_EQ(rects(gui, w, id + "_out"), std::vector<Rect>{Rect({10, 114, 24, 120})});
    std::vector<std::string> outline = gui.items(w, id + "_outline");
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(gui.coords(w, outline[0]), (Rect{10, 20, 210, 120}));
    EXPECT_EQ(gui.width(w, outline[0]), 2.0);
    EXPECT_EQ(gui.outline(w, outline[0]), "black");

    gui.send(w + " zoom 1;");
    gui.sync();
    EXPECT_EQ(rects(gui, w, id + "_frame"), std::vector<Rect>{Rect({5, 10, 105, 60})});
    EXPECT_EQ(rects(gui, w, id + "_outline"), std::vector<Rect>{Rect({5, 10, 105, 60})});
}

// Called directly, zoom keeps the whole part of its argument; below 1 or not
// a number it keeps 1, so the pointer arithmetic never divides by zero.
TEST(Widget, ZoomMethodStoresAUsableFactor)
{
    PdGui gui;
    std::string w = gui.open_patch("zm");
    std::string id = add_plotter(gui, "zm", w, 5, 10, "100 50 -receive z");
    gui.obj("zm", 300, 10, "r zp");
    gui.obj("zm", 300, 40, "zoomprobe");
    gui.connect("zm", 1, 0, 2, 0);
    gui.obj("zm", 300, 100, "print p");
    gui.connect("zm", 0, 0, 3, 0);
    gui.sync();
    // a message cannot reach the method
    std::size_t before = gui.stderr_text().size();
    gui.send("z zoom 2;z range 0 1;");
    gui.sync();
    EXPECT_NE(gui.stderr_text().find("zoom", before), std::string::npos);
    EXPECT_EQ(rects(gui, w, id + "_frame"), std::vector<Rect>{Rect({5, 10, 105, 60})});
    const struct {
        std::string arg;
        int stored;
    } cases[] = {{"2.7", 2}, {"1", 1}, {"0", 1}, {"0.5", 1}, {"-3", 1}, {"nan", 1}, {"1e+30", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("zoom " + c.arg);
        std::size_t from = gui.stderr_text().size();
        gui.send("zp #" + id + " " + c.arg + ";z range 0 1;");
        gui.sync();
        EXPECT_NE(gui.stderr_text().find("zoomprobe #" + id + ": called", from), std::string::npos);
        double z = c.stored;
        EXPECT_EQ(rects(gui, w, id + "_frame"),
                  std::vector<Rect>{Rect({5, 10, 5 + 100 * z, 10 + 50 * z})});
        // the canvas is at zoom 1: a press 50 pixels right of the edge is
        // column 50 / z
        from = gui.stderr_text().size();
        click(gui, w, 55, 10);
        auto pairs = printed_pairs(gui.stderr_text().substr(from), "p");
        ASSERT_EQ(pairs.size(), 1u);
        EXPECT_NEAR(pairs[0].first, 0.5 / z, 1e-6);
        EXPECT_NEAR(pairs[0].second, 1, 1e-6);
    }
}

// Sizes as large as any path accepts, at large zooms, drawn, selected,
// moved and clicked: sizes are held to 16384, and every position, edge and
// nub is worked out without overflow (the sanitized run checks).
TEST(Widget, HugeSizesAtHugeZoomsStayExact)
{
    PdGui gui;
    std::string w = gui.open_patch("huge");
    gui.obj("huge", 300, 10, "r zp");
    gui.obj("huge", 300, 40, "zoomprobe");
    gui.connect("huge", 0, 0, 1, 0);
    gui.obj("huge", 300, 100, "print p");
    const struct {
        std::string how;    // creation arguments, or "ok W H" to a box of 100 x 50
        double zoom;
        double width, height;  // as stored
    } cases[] = {
        {"16384 16384", 1, 16384, 16384},
        {"16385 3e+09", 2, 16384, 10},  // beyond int: 10
        {"2147483520 9", 131072, 16384, 10},
        {"ok 2147483520 16384", 2147483520, 16384, 16384},
        {"ok 1e+09 100", 65536, 16384, 100},
    };
    int objects = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how + " at zoom " + std::to_string(c.zoom));
        bool ok = c.how.compare(0, 3, "ok ") == 0;
        std::string id =
            add_plotter(gui, "huge", w, 5, 10, (ok ? "100 50" : c.how) + " -receive hz");
        int plotter = objects++;
        gui.connect("huge", plotter, 0, 2, 0);
        if (ok) gui.send("hz " + c.how + " 1 0 empty hz;");
        char zoom[64];
        snprintf(zoom, sizeof zoom, "%.0f", c.zoom);
        gui.send(std::string("zp #") + id + " " + zoom + ";hz range 0 1;");
        gui.sync();
        double z = c.zoom;
        EXPECT_EQ(rects(gui, w, id + "_frame"),
                  std::vector<Rect>{Rect({5, 10, 5 + c.width * z, 10 + c.height * z})});
        std::size_t from = gui.stderr_text().size();
        click(gui, w, 5 + 50, 10 + 20);
        auto pairs = printed_pairs(gui.stderr_text().substr(from), "p");
        ASSERT_EQ(pairs.size(), 1u);
        // the place is exact: the pointer's canvas pixel divided by the zoom
        EXPECT_NEAR(pairs[0].first, 50 / z / c.width, 1e-6);
        EXPECT_NEAR(pairs[0].second, (c.height - 20 / z) / c.height, 1e-6);
        // edited, selected and moved: nubs and outline at the zoomed edges.
        // The canvas is edited before the press: the move shifts the items
        // by the plotter's zoom, while a look drawn after it would stand
        // where the canvas, at its own zoom 1, puts the box.
        gui.send(w + " editmode 1;");
        gui.sync();
        gui.send(w + " mouse 6 11 1 0;" + w + " mouseup 6 11 1 0;" + w + " key 1 Right 0;");
        gui.sync();
        EXPECT_EQ(rects(gui, w, id + "_outline"),
                  std::vector<Rect>{Rect({5 + z, 10, 5 + z + c.width * z, 10 + c.height * z})});
        EXPECT_EQ(gui.items(w, id + "_out").size(), 1u);
        gui.send(w + " cut;" + w + " editmode 0;");
        gui.sync();
        objects--;
        EXPECT_TRUE(gui.check_clean());
    }
}
