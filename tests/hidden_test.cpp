// Plotters that are not shown: every way a box can sit where no window shows
// it, crossed with every message and host call that changes what it draws.
// While the box is not shown nothing may be sent to a Tk canvas for it (the
// canvas is not there, or belongs to a window that does not show the box);
// once it is shown it must draw exactly what a plotter that was shown all
// along draws after the same messages.
#include "plotter_testing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace pdtest;

namespace {

// One plotter of the case: the hidden one or the reference, shown all along.
// In message templates "@" is its private name "#ID", "%" the prefix of its
// own names (so that "%r1" is a receive name of this plotter alone), "<W>"
// its window, "<C>" the canvas that holds it and "<Z>" the window whose zoom
// reaches it. A hidden box inside a graph has a neighbour there that the
// parent's window shows, and goes on showing.
struct Box {
    std::string prefix, id, window, holder, zoom;
    std::string parent, neighbour;

    std::string fill(const std::string& text) const
    {
        std::string out;
        for (std::size_t i = 0; i < text.size(); i++) {
            if (text[i] == '@') {
                out += "#" + id;
            } else if (text[i] == '%') {
                out += prefix;
            } else if (text.compare(i, 3, "<W>") == 0) {
                out += window;
                i += 2;
            } else if (text.compare(i, 3, "<C>") == 0) {
                out += holder;
                i += 2;
            } else if (text.compare(i, 3, "<Z>") == 0) {
                out += zoom;
                i += 2;
            } else {
                out += text[i];
            }
        }
        return out;
    }
};

// Every plotter of these tests: 100 x 100 at 10 10, hearing "%plot" until
// the test has found its id.
const int box_x = 10, box_y = 10;
std::string box_args(const std::string& prefix) { return "100 100 -receive " + prefix + "plot"; }

// The texts the messages load: three points and labels for two of them.
void fill_texts(PdGui& gui)
{
    gui.send("pts addline a 0.2 0.2 \\; b 0.4 0.4 \\; c 0.6 0.6 \\; ;lab addline a 2 \\; b 4 \\; ;");
    gui.sync();
}

// A way of not being shown. make() puts the hidden box and the texts pts
// and lab somewhere and fills in the box's holder, zoom target and, where
// the window of its canvas has been made before, that window; the message
// show shows the box again. A box that is shown by the time make() returns
// (its window being made) has had its not-shown phase checked there.
struct Way {
    const char* name;
    bool edit;        // the canvas of the box (and of the reference) is edited
    bool has_window;  // the box's canvas has had a window, whose name it keeps
    void (*make)(PdGui&, Box&);
    const char* show;  // "" if make() showed the box
};

// [pd sub] on a new patch, opened, with the texts beside it on the patch.
std::string open_sub(PdGui& gui)
{
    gui.open_patch("top");
    gui.obj("top", 200, 10, "text define pts");
    gui.obj("top", 200, 40, "text define lab");
    fill_texts(gui);
    std::size_t since = gui.canvas_events().size();
    gui.obj("top", 200, 70, "pd sub");
    return gui.wait_new_window(since);
}

// The box drawn in its subpatch's window, which is then closed.
void closed_subpatch(PdGui& gui, Box& h)
{
    h.window = open_sub(gui);
    h.holder = h.zoom = "pd-sub";
    gui.send("pd-sub obj " + std::to_string(box_x) + " " + std::to_string(box_y) +
             " quarn.plotter " + box_args(h.prefix) + ";pd-sub vis 0;");
    gui.sync();
}

// The same, the subpatch's canvas being edited when it is closed.
void closed_while_edited(PdGui& gui, Box& h)
{
    h.window = open_sub(gui);
    h.holder = h.zoom = "pd-sub";
    gui.send(h.window + " editmode 1;pd-sub obj " + std::to_string(box_x) + " " +
             std::to_string(box_y) + " quarn.plotter " + box_args(h.prefix) + ";pd-sub vis 0;");
    gui.sync();
}

// The subpatch's window closed first, the box made in it afterwards: it was
// never drawn.
void made_in_a_closed_subpatch(PdGui& gui, Box& h)
{
    h.window = open_sub(gui);
    h.holder = h.zoom = "pd-sub";
    gui.send("pd-sub vis 0;pd-sub obj " + std::to_string(box_x) + " " + std::to_string(box_y) +
             " quarn.plotter " + box_args(h.prefix) + ";");
    gui.sync();
}

// A patch file whose subpatch, holding the box and the texts, is closed:
// the box was never drawn, and its window has never been made.
void closed_in_its_file(PdGui& gui, Box& h)
{
    const std::string path = gui.tmpdir() + "/closed.pd";
    std::ofstream(path) << "#N canvas 0 50 450 300 12;\n"
                           "#N canvas 0 50 450 300 sub 0;\n"
                           "#X obj 10 10 quarn.plotter " + box_args(h.prefix) + ";\n"
                           "#X obj 200 10 text define pts;\n"
                           "#X obj 200 40 text define lab;\n"
                           "#X restore 200 70 pd sub;\n";
    ASSERT_FALSE(gui.open_file(path).empty());
    fill_texts(gui);
    h.holder = h.zoom = "pd-sub";
}

// A graph on its parent whose own window is closed, the box lying outside
// the part of the graph that the parent shows; the parent's zoom reaches it.
void outside_a_closed_graph(PdGui& gui, Box& h)
{
    std::string top = gui.open_patch("top");
    gui.obj("top", 300, 10, "text define pts");
    gui.obj("top", 300, 40, "text define lab");
    fill_texts(gui);
    std::size_t since = gui.canvas_events().size();
    gui.obj("top", 10, 200, "pd g");
    h.window = gui.wait_new_window(since);
    h.holder = "pd-g";
    h.zoom = top;
    h.parent = top;
    gui.send("pd-g obj 210 210 quarn.plotter 30 30;");
    gui.sync();
    h.neighbour = newest_plotter(gui, h.window);
    // the parent shows the graph's 100 x 100 pixels from 200 200 on
    gui.send("pd-g obj " + std::to_string(box_x) + " " + std::to_string(box_y) +
             " quarn.plotter " + box_args(h.prefix) + ";pd-g coords 0 0 100 100 100 100 1 200 200;"
             "pd-g vis 0;");
    gui.sync();
    EXPECT_EQ(gui.object_ids(top), std::vector<std::string>{h.neighbour});
}

// A patch opened with "zoom new windows" set: the host zooms the box while
// its window is still being made. Nothing may reach the canvas before the
// window exists.
void zoomed_while_its_window_is_made(PdGui& gui, Box& h)
{
    const std::string path = gui.tmpdir() + "/zoomopen.pd";
    std::ofstream(path) << "#N canvas 0 50 450 300 12;\n"
                           "#X obj 10 10 quarn.plotter " + box_args(h.prefix) + ";\n"
                           "#X obj 200 10 text define pts;\n"
                           "#X obj 200 40 text define lab;\n";
    gui.send("pd zoom-open 1;");
    std::size_t mark = gui.mark();
    h.window = gui.open_file(path);
    ASSERT_FALSE(h.window.empty());
    gui.send("pd zoom-open 0;");
    h.id = newest_plotter(gui, h.window);
    ASSERT_FALSE(h.id.empty());
    const std::string sent = gui.raw_since(mark);
    std::size_t made = sent.find("pdtk_canvas_new " + h.window);
    ASSERT_NE(made, std::string::npos) << sent;
    EXPECT_NE(sent.find(h.window + ".c ", made), std::string::npos) << sent;
    EXPECT_EQ(sent.rfind(h.window + ".c ", made), std::string::npos) << sent;
    EXPECT_EQ(sent.rfind(h.id, made), std::string::npos) << sent;
    EXPECT_TRUE(gui.tcl_errors().empty());
    fill_texts(gui);
}

const Way ways[] = {
    {"ClosedSubpatch", false, true, closed_subpatch, "pd-sub vis 1;"},
    {"ClosedWhileEdited", true, true, closed_while_edited, "pd-sub vis 1;"},
    {"MadeInAClosedSubpatch", false, true, made_in_a_closed_subpatch, "pd-sub vis 1;"},
    {"ClosedInItsFile", false, false, closed_in_its_file, "pd-sub vis 1;"},
    {"OutsideAClosedGraph", false, true, outside_a_closed_graph, "pd-g vis 1;"},
    {"ZoomedWhileItsWindowIsMade", false, true, zoomed_while_its_window_is_made, ""},
};

// Messages to the not-shown box, and what it must show afterwards: what
// the reference draws after ref (the same messages unless given), then
// after both hear after. A row that reports prints what the reference
// prints for the same messages, any other prints nothing. frame and ovals,
// where given, are what the shown box must draw in absolute terms; hears
// and deaf are names that must reach it afterwards, and must not.
struct Row {
    const char* name;
    const char* msgs;
    const char* ref = nullptr;
    const char* after = "";
    bool reports = false;
    std::vector<double> frame = {};
    std::vector<Oval> ovals = {};
    std::vector<std::string> hears = {};
    std::vector<std::string> deaf = {};
};

const Row rows[] = {
    {.name = "setpoints",
     .msgs = "@ setpoints pts;",
     .frame = {10, 10, 110, 110},
     .ovals = {{30, 90, 9, "black"}, {50, 70, 9, "black"}, {70, 50, 9, "black"}}},
    {.name = "setlabels",
     .msgs = "@ setpoints pts;@ setlabels lab;",
     .ovals = {{30, 90, 9, "blue"}, {50, 70, 9, "magenta"}, {70, 50, 9, "black"}}},
    {.name = "setpoint", .msgs = "@ setpoint d 0.8 0.8 2 5;@ setpoint e 0.1 0.9;"},
    {.name = "pointsize", .msgs = "@ setpoints pts;@ pointsize a 2;@ pointsize new 4;"},
    {.name = "pointcolor", .msgs = "@ setpoints pts;@ pointcolor c 0;@ pointcolor new 3;"},
    {.name = "highlight", .msgs = "@ setpoints pts;@ highlight b;@ highlight c zz;"},
    // a refused highlight (a pointer among the identifiers, sent by
    // "%refuse" to "%hl") undoes the last one; the next message that draws
    // shows it
    {.name = "refused_highlight",
     .msgs = "@ setpoints pts;@ highlight a;@ receive %hl;%refuse bang;@ receive empty;"
             "@ pointcolor b 1;",
     .reports = true},
    {.name = "clear", .msgs = "@ setpoints pts;@ highlight a;@ clear;"},
    {.name = "xrange_yrange", .msgs = "@ setpoints pts;@ xrange 0 2;@ yrange -1 1;"},
    {.name = "range", .msgs = "@ setpoints pts;@ range 0.5 0.5;"},
    {.name = "pointsizescale", .msgs = "@ setpoints pts;@ pointsizescale 2;"},
    // one message of each kind in one go
    {.name = "every_point_message",
     .msgs = "@ setpoints pts;@ setlabels lab;@ setpoint d 0.8 0.8 2 5;@ pointsize a 2;"
             "@ pointcolor c 0;@ pointsizescale 2;@ highlight b;@ xrange 0 1;@ yrange 0 1;"
             "@ range 0 1;@ highlight c zz;",
     .ovals = {{30, 90, 4, "blue"}, {50, 70, 6, "magenta"}, {70, 50, 18, "red"},
               {90, 30, 4, "cyan"}}},
    {.name = "outline_off", .msgs = "@ outline 0;"},
    {.name = "outline_on", .msgs = "@ outline 0;@ outline 1;"},
    {.name = "latch", .msgs = "@ latch 1;"},
    {.name = "send", .msgs = "@ send %s1;"},
    {.name = "receive", .msgs = "@ receive %r2;", .hears = {"%r2"}},
    // every setting, some twice, the first ones through the receive name,
    // which the box then gives up through that name itself
    {.name = "settings",
     .msgs = "@ receive %plot;%plot send %s1;%plot outline 1;%plot outline 0;%plot outline 1;"
             "%plot latch 1;%plot receive empty;@ receive %r2;@ send empty;",
     .hears = {"%r2"},
     .deaf = {"%plot"}},
    {.name = "ok",
     .msgs = "@ ok 100 80 0 1 %s1 %r1;%r1 outline 1;%r1 ok 100 80 0 1 %s1 %r1;",
     .frame = {10, 10, 110, 90},
     .hears = {"%r1"}},
    // a shown box in edit mode takes the callback as the moment to turn its
    // outline setting on; one not shown erases what it has, which is nothing
    {.name = "size_callback",
     .msgs = "@ setpoints pts;@ _qplotsize 100 100;",
     .ref = "@ setpoints pts;",
     .reports = true},
    {.name = "zoom", .msgs = "<Z> zoom 2;", .frame = {20, 20, 220, 220}},
    // no editor hands a closed canvas these, so it is not edited when it
    // opens, and the box follows when it is
    {.name = "editor",
     .msgs = "@ setpoint a 0.5 0.5;<W> editmode 1;<W> editmode 0;<W> selectall;<W> editmode 1;",
     .ref = "@ setpoint a 0.5 0.5;",
     .after = "<W> editmode 1;"},
    {.name = "deletion", .msgs = "@ setpoints pts;@ highlight a;<C> clear;", .deaf = {"@"}},
};

struct Case {
    const Way* way;
    const Row* row;
};

std::vector<Case> cases()
{
    std::vector<Case> out;
    for (const Way& w : ways)
        for (const Row& r : rows) {
            bool shown_by_make = *w.show == 0;
            // a box shown by make() can only have been zoomed while not shown
            if (shown_by_make && std::string(r.name) != "zoom") continue;
            // editor messages go to the window's name
            if (std::string(r.msgs).find("<W>") != std::string::npos && !w.has_window) continue;
            out.push_back({&w, &r});
        }
    return out;
}

// What the box shows on window w, bottom first: for each item that is not
// hidden, its tag (the id cut off), type, coordinates, fill, outline and
// width; then the frame's release binding. With the outline setting on the
// frame's border is black; the black outline rectangle that turning the
// setting on adds lies exactly on that border and shows nothing more, and
// is left out, so that a box drawn afresh with the setting on compares
// equal to one that had it turned on while shown.
std::vector<std::string> drawing(PdGui& gui, const std::string& w, const std::string& id)
{
    const std::string c = w + ".c";
    return gui.split_list(gui.eval(
        "set out {}; set border {}\n"
        "foreach i [" + c + " find all] {\n"
        "  set t [lindex [" + c + " gettags $i] 0]\n"
        "  if {![string match " + id + "_* $t]} continue\n"
        "  if {[" + c + " itemcget $i -state] eq {hidden}} continue\n"
        "  set row [list [string range $t " + std::to_string(id.size()) + " end] [" + c +
        " type $i] [" + c + " coords $i]]\n"
        "  foreach o {-fill -outline -width} {\n"
        "    if {[catch {lappend row $o [" + c + " itemcget $i $o]}]} {lappend row $o -}\n"
        "  }\n"
        "  if {$t eq {" + id + "_frame} && [" + c + " itemcget $i -outline] eq {black}} {\n"
        "    set border [list _outline rectangle [" + c + " coords $i] -fill {} -outline black"
        " -width [" + c + " itemcget $i -width]]\n"
        "  }\n"
        "  if {$row eq $border} continue\n"
        "  lappend out $row\n"
        "}\n"
        "if {[llength [" + c + " find withtag " + id + "_frame]]} {\n"
        "  lappend out [list bind [string map {" + id + " ID} [" + c + " bind " + id +
        "_frame <ButtonRelease>]]]\n"
        "}\n"
        "set out"));
}

std::string var_value(PdGui& gui, const std::string& name)
{
    return gui.var_exists(name) ? gui.eval("set " + name) : "(none)";
}

// The lines of sent that draw box id: every line naming a Tk canvas and the
// box's id, and every line naming the canvas of the window (if any).
std::vector<std::string> drawn_lines(const std::string& sent, const std::string& id,
                                     const std::string& window)
{
    static const std::regex canvas("\\.x[0-9a-f]+\\.c");
    std::vector<std::string> out;
    std::istringstream in(sent);
    std::string line;
    while (std::getline(in, line)) {
        bool mine = line.find(id) != std::string::npos && std::regex_search(line, canvas);
        if (mine || (!window.empty() && line.find(window + ".c") != std::string::npos))
            out.push_back(line);
    }
    return out;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.way->name << " " << c.row->name; }

class Hidden : public ::testing::TestWithParam<Case> {};

TEST_P(Hidden, DrawsNothingThenWhatItsMessagesLeft)
{
    const Way& way = *GetParam().way;
    const Row& row = *GetParam().row;
    PdGui gui;
    if (std::string(row.msgs).find("%refuse") != std::string::npos) {
        gui.open_patch("ptrs");
        add_pointer_highlight(gui, "ptrs", 0, 10, 10, "hrefuse", "hhl");
        add_pointer_highlight(gui, "ptrs", 8, 200, 10, "srefuse", "shl");
        gui.sync();
    }

    // the reference: the same box on a window shown all along
    Box r{"s", "", "", "pd-ref.pd", ""};
    r.window = r.zoom = gui.open_patch("ref");
    if (way.edit) gui.send(r.window + " editmode 1;");
    r.id = add_plotter(gui, "ref", r.window, box_x, box_y, box_args("s"));
    ASSERT_FALSE(r.id.empty());

    Box h{"h", "", "", "", ""};
    std::string printed, printed_by_ref;  // what pd printed for the messages to each
    way.make(gui, h);
    if (HasFatalFailure()) return;
    gui.sync();

    if (*way.show) {
        // the box's id, from the line that clears its (empty) point set
        std::size_t mark = gui.mark();
        gui.send("hplot clear;splot clear;");
        gui.sync();
        std::smatch m;
        std::string sent = gui.raw_since(mark);
        static const std::regex unset("::qplot::clear ([0-9a-f]+)\n");
        ASSERT_TRUE(std::regex_search(sent, m, unset)) << sent;
        h.id = m[1];
        ASSERT_NE(h.id, r.id);
        // from here on without names, so that edited boxes show all nubs
        gui.send(h.fill("@ receive empty;") + r.fill("@ receive empty;"));
        gui.sync();

        // the reference first: the hidden box's messages may delete the
        // texts, with the subpatch that holds them
        std::size_t from = gui.stderr_text().size();
        gui.send(r.fill(row.ref ? row.ref : row.msgs));
        gui.sync();
        printed_by_ref = gui.stderr_text().substr(from);

        mark = gui.mark();
        from = gui.stderr_text().size();
        gui.send(h.fill(row.msgs));
        gui.sync();
        EXPECT_EQ(drawn_lines(gui.raw_since(mark), h.id, h.window), std::vector<std::string>{})
            << gui.raw_since(mark);
        EXPECT_TRUE(gui.tcl_errors().empty());
        printed = gui.stderr_text().substr(from);
        // the neighbour goes only with the whole graph's contents
        if (!h.parent.empty() && std::string(row.msgs).find("<C>") == std::string::npos)
            EXPECT_EQ(gui.object_ids(h.parent), std::vector<std::string>{h.neighbour});

        std::size_t since = gui.canvas_events().size();
        gui.send(way.show);
        std::string shown = gui.wait_new_window(since);
        ASSERT_FALSE(shown.empty());
        if (!h.window.empty()) EXPECT_EQ(shown, h.window);
        h.window = shown;
    } else {
        gui.send(h.fill("@ receive empty;") + r.fill("@ receive empty;"));
        gui.send(r.fill(row.ref ? row.ref : row.msgs));
        gui.sync();
    }
    ASSERT_FALSE(h.id.empty());

    if (*way.show) {
        if (!row.reports) {
            EXPECT_EQ(printed, "");
            EXPECT_EQ(printed_by_ref, "");
        } else if (!row.ref) {
            EXPECT_EQ(printed, printed_by_ref);
        }
    }
    EXPECT_EQ(drawing(gui, h.window, h.id), drawing(gui, r.window, r.id));
    EXPECT_EQ(var_value(gui, h.id + "_pointdict"), var_value(gui, r.id + "_pointdict"));
    EXPECT_EQ(var_value(gui, h.id + "_highlighted"), var_value(gui, r.id + "_highlighted"));
    if (*row.after) {
        SCOPED_TRACE(row.after);
        gui.send(h.fill(row.after) + r.fill(row.after));
        gui.sync();
        EXPECT_EQ(drawing(gui, h.window, h.id), drawing(gui, r.window, r.id));
    }
    if (!row.frame.empty()) EXPECT_EQ(rects(gui, h.window, h.id + "_frame"),
                                      std::vector<std::vector<double>>{row.frame});
    if (!row.ovals.empty()) EXPECT_EQ(ovals(gui, h.window, h.id), row.ovals);
    for (const std::string& name : row.hears) {
        EXPECT_EQ(who_hears(gui, h.fill(name)), "plotter") << h.fill(name);
        EXPECT_EQ(who_hears(gui, r.fill(name)), "plotter") << r.fill(name);
    }
    for (const std::string& name : row.deaf) {
        EXPECT_NE(who_hears(gui, h.fill(name)), "plotter") << h.fill(name);
        EXPECT_NE(who_hears(gui, r.fill(name)), "plotter") << r.fill(name);
    }
}

INSTANTIATE_TEST_SUITE_P(, Hidden, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.way->name) + "_" + info.param.row->name;
                         });

}  // namespace
