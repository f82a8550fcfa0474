// How fast the plotter draws and updates many points, in the real pd and
// the harness's Tk GUI, beside two references measured in the same run: the
// Tk floor (the same ovals created directly and the same dictionary set by
// one literal, in the same interpreter) and the same scatter drawn with Pd's
// own data structures in the same host.
//
//   scripts/bench.sh [POINTS...]     (default 1000 10000 100000)
//
// Every measurement runs in a fresh process of its own (this program, run
// again with --case), so that memory figures start from a clean slate.
#include "pd_gui.h"
#include "base64.h"
#include "number_text.h"
#include "pointstore.h"
#include "view_geometry.h"

#include <gtest/gtest.h>
#include <tcl.h>
#include <tk.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using pdtest::PdGui;

namespace {

std::vector<int> sizes = {1000, 10000, 100000};
std::string the_case;  // "plot N", "floor N", "ds N" in a child
int the_n = 0;
int ds_max = 10000;    // the data-structure scatter grows much worse than linearly
const int runs = 3;

double now_ms()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double rss_mb(pid_t pid)
{
    std::ifstream f("/proc/" + (pid ? std::to_string(pid) : std::string("self")) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
    return 0;
}

void report(const std::string& key, double value) { std::printf("R %s %.6g\n", key.c_str(), value); }

// The same random points for every case: identifier, x and y in 0..1.
struct Points {
    std::vector<std::string> ids;
    std::vector<double> x, y;
};

Points points(int n, unsigned seed = 1)
{
    Points p;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.001, 0.999);
    for (int i = 0; i < n; i++) {
        p.ids.push_back("p" + std::to_string(i));
        p.x.push_back(u(rng));
        p.y.push_back(u(rng));
    }
    return p;
}

// The harness's side of the connection to pd is a plain Tcl socket, which
// holds a small write back while an earlier one is unacknowledged (Nagle):
// a reply to pd's ping can then wait for the peer's delayed acknowledgement,
// some 40 ms, which would be measured as the plotter's. Sent at once here.
void no_delay(PdGui& gui)
{
    const char* name = Tcl_GetVar(gui.interp(), "::pdtest::sock", TCL_GLOBAL_ONLY);
    Tcl_Channel ch = name ? Tcl_GetChannel(gui.interp(), name, nullptr) : nullptr;
    ClientData handle = nullptr;
    if (!ch || Tcl_GetChannelHandle(ch, TCL_WRITABLE, &handle) != TCL_OK) return;
    int fd = (int)(intptr_t)handle, one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Draws the last frame now, as the screen would.
void render(PdGui& gui) { gui.eval("update idletasks"); }

// When the GUI has drawn the plotter's last drawing on screen: each full
// drawing ends with an idle callback, which runs after the canvas's own
// redisplay, and notes the time (Tcl's clock, in microseconds).
void note_drawn(PdGui& gui)
{
    gui.eval("rename ::qplot::draw_end ::qplot::bench_draw_end\n"
             "proc ::qplot::draw_end {args} {::qplot::bench_draw_end {*}$args; ::bench_drawn}\n"

             "proc ::bench_drawn {} {after idle {set ::bench_shown [clock microseconds]}}");
}

// The clock to measure a drawing from, and the milliseconds from it to its
// last oval on screen (-1 if nothing was drawn).
double drawn_from(PdGui& gui)
{
    gui.eval("unset -nocomplain ::bench_shown");
    return std::atof(gui.eval("clock microseconds").c_str());
}

double drawn_ms(PdGui& gui, double from)
{
    if (gui.eval("info exists ::bench_shown") != "1") return -1;
    return (std::atof(gui.eval("set ::bench_shown").c_str()) - from) / 1000;
}

double usec(PdGui& gui, const std::string& script, int times = 1)
{
    return std::atof(gui.eval("lindex [time {" + script + "} " + std::to_string(times) + "] 0").c_str());
}

// The last complete line in text that starts with prefix.
// Every line of text that starts with prefix, in order.
std::string lines_from(const std::string& text, const std::string& prefix)
{
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(at, prefix.size(), prefix) == 0) out += text.substr(at, end - at);
        at = end;
    }
    return out;
}

std::string line_from(const std::string& text, const std::string& prefix)
{
    std::size_t at = text.rfind("\n" + prefix);
    if (at != std::string::npos)
        at++;
    else if (text.compare(0, prefix.size(), prefix) == 0)
        at = 0;
    else
        return "";
    std::size_t end = text.find('\n', at);
    return text.substr(at, end == std::string::npos ? end : end + 1 - at);
}

// The Tk floor: a canvas of the plot's size, the ovals' corners of the two
// point sets as lists of numbers, procedures that create the ovals and that
// move them, in compiled loops, and the lines that set each set's dictionary
// as one literal.
void floor_setup(PdGui& gui, const Points* sets[2], const std::string dicts[2])
{
    gui.eval("toplevel .floor; canvas .floor.c -width 420 -height 420 -bg white; pack .floor.c; update");
    for (int k = 0; k < 2; k++) {
        Tcl_Obj* corners = Tcl_NewListObj(0, nullptr);
        const Points& p = *sets[k];
        for (std::size_t i = 0; i < p.ids.size(); i++) {
            double px = 10 + p.x[i] * 400, py = 10 + (1 - p.y[i]) * 400, r = 4.5;
            for (double v : {px - r, py - r, px + r, py + r})
                Tcl_ListObjAppendElement(nullptr, corners, Tcl_NewDoubleObj(v));
        }
        std::string n = std::to_string(k);
        Tcl_SetVar2Ex(gui.interp(), ("::floor_corners" + n).c_str(), nullptr, corners, TCL_GLOBAL_ONLY);
        Tcl_SetVar(gui.interp(), ("::floor_dict_line" + n).c_str(),
                   ("set ::floor_dict {" + dicts[k] + "}\n").c_str(), TCL_GLOBAL_ONLY);
    }
    gui.eval("proc ::floor_create {corners} {foreach {a b c d} $corners {"
             ".floor.c create oval $a $b $c $d -fill black -tags floor}}");
    gui.eval("proc ::floor_move {corners items} {foreach {a b c d} $corners i $items {"
             ".floor.c coords $i $a $b $c $d}}");
}

// One run of the floor, in timed parts: the dictionary built from one
// literal "set" (a fresh copy of the line, as a chunk from pd would be, made
// a dictionary), the ovals created, or moved, by a compiled loop over their
// corners, and the render. Each run of a floor goes right after the run of
// the plotter it is held against: on a shared machine the speed drifts
// within one run of the benchmark.
struct FloorRun {
    double dict, ovals, shown, total;
};

enum FloorKind { floor_of_first_load, floor_of_load_over, floor_of_redraw };

FloorRun floor_once(PdGui& gui, FloorKind kind, int set)
{
    const std::string n = std::to_string(set);
    // numbers Tk has not read before, as the plotter's are: Tk keeps what it
    // read from a number in the number, and a second loop over the same
    // list is a third faster than the first
    gui.eval("set ::floor_corners" + n + " [lmap v $::floor_corners" + n + " {expr {$v * 1.0}}]");
    if (kind == floor_of_first_load) {
        gui.eval(".floor.c delete floor; unset -nocomplain ::floor_dict");
    } else if ([&] { return gui.eval("llength [.floor.c find withtag floor]") == "0"; }()) {
        // ovals to move, where the other set put them
        gui.eval("::floor_create $::floor_corners" + std::to_string(1 - set));
    }
    gui.eval("set ::floor_items [.floor.c find withtag floor]; update");
    double t0 = now_ms();
    if (kind != floor_of_redraw)
        gui.eval("uplevel #0 [string range $::floor_dict_line" + n + " 0 end]; dict size $::floor_dict");
    double t1 = now_ms();
    if (kind == floor_of_first_load)
        gui.eval("::floor_create $::floor_corners" + n);
    else
        gui.eval("::floor_move $::floor_corners" + n + " $::floor_items");
    double t2 = now_ms();
    render(gui);
    double t3 = now_ms();
    return {t1 - t0, t2 - t1, t3 - t1, t3 - t0};
}

double median_of(const std::vector<FloorRun>& runs, double FloorRun::*part)
{
    std::vector<double> v;
    for (const FloorRun& r : runs) v.push_back(r.*part);
    return median(v);
}

// The first single-point message after a full redraw: the GUI's time for
// what a setpoint sends, replayed each time just after a walk, when the
// GUI's record of the drawn points is as the walk left it.
void measure_first_update(PdGui& gui, const std::string& c, const std::string& id,
                          const std::string& ident)
{
    gui.sync();
    std::size_t mark = gui.mark();
    gui.send("plot setpoint " + ident + " 0.75 0.25;");
    gui.sync();
    std::string mine, line;
    std::istringstream in(gui.raw_since(mark));
    while (std::getline(in, line))
        if (line.rfind("pdtk_", 0) != 0) mine += line + "\n";
    Tcl_SetVar(gui.interp(), "::bench_first", mine.c_str(), TCL_GLOBAL_ONLY);
    std::vector<double> ms;
    for (int r = 0; r < runs; r++) {
        gui.eval(c + " delete " + id + "_points; uplevel #0 $::bench_walk");
        render(gui);
        double t0 = now_ms();
        gui.eval("uplevel #0 [string range $::bench_first 0 end]");
        ms.push_back(now_ms() - t0);
    }
    report("first_setpoint_ms", median(ms));
}

// The points of a text file "ident x y;" per line.
void write_points(const std::string& path, const Points& p)
{
    std::ofstream f(path);
    char buf[128];
    for (std::size_t i = 0; i < p.ids.size(); i++) {
        std::snprintf(buf, sizeof buf, "%s %.6f %.6f;\n", p.ids[i].c_str(), p.x[i], p.y[i]);
        f << buf;
    }
}

// One timed drawing of the plotter: from the message to the last oval on
// screen (or, where nothing was drawn, to the end of the harness's round
// trips), and to the end of those round trips.
struct PlotRun {
    double shown, closing;
};

PlotRun plot_once(PdGui& gui, const std::string& fudi)
{
    double from = drawn_from(gui);
    double t0 = now_ms();
    gui.send(fudi);
    gui.sync();
    render(gui);
    double closing = now_ms() - t0;
    double shown = drawn_ms(gui, from);
    return {shown < 0 ? closing : shown, closing};
}

void case_plot(int n)
{
    PdGui gui;
    no_delay(gui);
    const std::string dir = gui.tmpdir();
    // two sets of the same identifiers at other places: a load over a load
    // moves every oval
    const Points sets[2] = {points(n, 1), points(n, 2)};
    write_points(dir + "/pts0.txt", sets[0]);
    write_points(dir + "/pts1.txt", sets[1]);
    const Points& p = sets[0];
    std::string w = gui.open_patch("bench");
    gui.obj("bench", 10, 10, "quarn.plotter 400 400 -receive plot");
    gui.obj("bench", 450, 10, "text define pts0");
    gui.obj("bench", 450, 40, "text define pts1");
    // [r go] NAME -> time the setpoints handler in pd with [realtime]
    gui.obj("bench", 450, 70, "r go");
    gui.obj("bench", 450, 100, "t b s b");
    gui.obj("bench", 450, 130, "realtime");
    gui.msg("bench", 550, 130, "setpoints \\$1");
    gui.obj("bench", 550, 160, "s plot");
    gui.obj("bench", 450, 160, "print hostms");
    gui.connect("bench", 3, 0, 4, 0);
    gui.connect("bench", 4, 2, 5, 0);
    gui.connect("bench", 4, 1, 6, 0);
    gui.connect("bench", 6, 0, 7, 0);
    gui.connect("bench", 4, 0, 5, 1);
    gui.connect("bench", 5, 0, 8, 0);
    gui.send("pts0 read " + dir + "/pts0.txt;pts1 read " + dir + "/pts1.txt;");
    gui.sync();
    render(gui);
    const std::string id = gui.object_ids(w).front();
    const std::string c = w + ".c";

    // what the harness's round trips cost with nothing to wait for
    std::vector<double> idle;
    for (int r = 0; r < 5; r++) {
        double t0 = now_ms();
        gui.sync();
        render(gui);
        idle.push_back(now_ms() - t0);
    }
    report("sync_idle_ms", median(idle));
    for (const char* part : {"MAJOR", "MINOR", "BUGFIX"})
        report(std::string("pd_") + part, std::atof(gui.eval(std::string("set ::PD_") + part +
                                                             "_VERSION").c_str()));

    // Three figures, each run followed by a run of its own floor in the
    // same interpreter: a first load (after clear) against creating the
    // ovals, a load over a load against moving them, a full redraw against
    // moving them; the loads' floors build the same dictionary too, and
    // every one renders.
    note_drawn(gui);
    double gui_before = rss_mb(0), host_before = rss_mb(gui.pd_pid());
    std::vector<PlotRun> first, over, redraw;
    std::vector<FloorRun> floor_first, floor_over, floor_redraw;
    std::vector<double> host;
    std::string sent, dicts[2];
    auto host_ms = [&](std::size_t err) {
        std::string out = gui.stderr_text().substr(err);
        std::size_t at = out.find("hostms: ");
        if (at != std::string::npos) host.push_back(std::atof(out.c_str() + at + 8));
    };
    for (int r = 0; r < runs; r++) {
        gui.send("plot clear;");
        gui.sync();
        render(gui);
        std::size_t mark = gui.mark(), err = gui.stderr_text().size();
        first.push_back(plot_once(gui, "go symbol pts0;"));
        host_ms(err);
        if (r == 0) {
            sent = gui.raw_since(mark);
            // less the harness's own copy of what pd sent
            report("gui_mb", rss_mb(0) - gui_before - (double)(gui.mark() - mark) / (1 << 20));
            report("host_mb", rss_mb(gui.pd_pid()));
            report("host_growth_mb", rss_mb(gui.pd_pid()) - host_before);
            dicts[0] = gui.eval("set " + id + "_pointdict");
            gui.send("go symbol pts1;");
            gui.sync();
            dicts[1] = gui.eval("set " + id + "_pointdict");
            gui.send("go symbol pts0;");
            gui.sync();
            const Points* both[2] = {&sets[0], &sets[1]};
            floor_setup(gui, both, dicts);
        }
        floor_first.push_back(floor_once(gui, floor_of_first_load, 0));
        // over the load just made, and back
        for (int k : {1, 0}) {
            std::size_t err2 = gui.stderr_text().size();
            over.push_back(plot_once(gui, "go symbol pts" + std::to_string(k) + ";"));
            host_ms(err2);
            floor_over.push_back(floor_once(gui, floor_of_load_over, k));
        }
        redraw.push_back(plot_once(gui, "plot xrange 0 1;"));
        floor_redraw.push_back(floor_once(gui, floor_of_redraw, 0));
    }
    auto shown = [](const std::vector<PlotRun>& v) {
        std::vector<double> ms;
        for (const PlotRun& r : v) ms.push_back(r.shown);
        return median(ms);
    };
    auto closing = [](const std::vector<PlotRun>& v) {
        std::vector<double> ms;
        for (const PlotRun& r : v) ms.push_back(r.closing);
        return median(ms);
    };
    report("first_load_ms", shown(first));
    report("first_load_closing_ms", closing(first));
    report("floor_first_ms", median_of(floor_first, &FloorRun::total));
    report("floor_create_ms", median_of(floor_first, &FloorRun::ovals));
    report("floor_dict_ms", median_of(floor_first, &FloorRun::dict));
    report("over_load_ms", shown(over));
    report("floor_over_ms", median_of(floor_over, &FloorRun::total));
    report("redraw_ms", shown(redraw));
    report("redraw_closing_ms", closing(redraw));
    report("floor_redraw_ms", median_of(floor_redraw, &FloorRun::total));
    report("floor_move_ms", median_of(floor_redraw, &FloorRun::ovals));
    if (!host.empty()) report("host_format_ms", median(host));
    report("bytes", (double)sent.size());
    int drawn = std::atoi(gui.eval("llength [" + c + " find withtag " + id + "_points]").c_str());
    report("drawn", drawn);

    // the parts of a first load, replayed in the GUI: evaluating the load,
    // the ovals' creation, the render
    const std::string load = line_from(sent, "::qplot::load");
    const std::string walk = lines_from(sent, "::qplot::draw");
    if (!load.empty()) {
        Tcl_SetVar(gui.interp(), "::bench_load", load.c_str(), TCL_GLOBAL_ONLY);
        Tcl_SetVar(gui.interp(), "::bench_walk", walk.c_str(), TCL_GLOBAL_ONLY);
        std::vector<double> eval_ms, walk_ms, render_ms;
        for (int r = 0; r < runs; r++) {
            gui.eval("unset " + id + "_pointdict");
            // a fresh copy of the text each time, as a chunk from pd would be
            eval_ms.push_back(usec(gui, "uplevel #0 [string range $::bench_load 0 end]") / 1000);
            gui.eval(c + " delete " + id + "_points");
            render(gui);
            walk_ms.push_back(usec(gui, "uplevel #0 [string range $::bench_walk 0 end]") / 1000);
            double t0 = now_ms();
            render(gui);
            render_ms.push_back(now_ms() - t0);
        }
        report("gui_eval_ms", median(eval_ms));
        report("walk_ms", median(walk_ms));
        report("render_ms", median(render_ms));
    }
    report("floor_shown_ms", median_of(floor_redraw, &FloorRun::shown));
    std::string dict_text = dicts[0];

    // bursts of 200 single-point messages, each sent as one batch
    std::mt19937 rng(2);
    auto burst = [&](const std::string& what) {
        std::vector<double> ms;
        for (int r = 0; r < runs; r++) {
            std::string fudi;
            for (int i = 0; i < 200; i++) {
                std::string ident = p.ids[rng() % n];
                if (what == "setpoint")
                    fudi += "plot setpoint " + ident + " " + std::to_string((rng() % 1000) / 1000.0) +
                            " " + std::to_string((rng() % 1000) / 1000.0) + ";";
                else
                    fudi += "plot pointcolor " + ident + " " + std::to_string(rng() % 7) + ";";
            }
            double t0 = now_ms();
            gui.send(fudi);
            gui.sync();
            render(gui);
            ms.push_back(now_ms() - t0);
        }
        return median(ms);
    };
    report("burst_setpoint_ms", burst("setpoint"));
    report("burst_pointcolor_ms", burst("pointcolor"));

    // single-point messages: the GUI's time for what one message sends,
    // replayed; and a point moved by a stream of messages, each waited for
    const struct {
        const char* key;
        std::string msg;
    } singles[] = {
        {"one_setpoint_ms", "setpoint " + p.ids[n / 2] + " 0.25 0.75"},
        {"one_pointsize_ms", "pointsize " + p.ids[n / 3] + " 2"},
        {"one_pointcolor_ms", "pointcolor " + p.ids[n / 4] + " 3"},
        {"one_highlight_ms", "highlight " + p.ids[1] + " " + p.ids[n / 5] + " " + p.ids[n - 1]},
    };
    for (const auto& s : singles) {
        gui.sync();
        std::size_t mark = gui.mark();
        gui.send("plot " + s.msg + ";");
        gui.sync();
        std::string lines = gui.raw_since(mark);
        // the plotter's lines, not the round trips'
        std::string mine;
        std::istringstream in(lines);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("pdtk_", 0) != 0) mine += line + "\n";
        Tcl_SetVar(gui.interp(), "::bench_lines", mine.c_str(), TCL_GLOBAL_ONLY);
        std::vector<double> ms, shown;
        for (int r = 0; r < 5; r++) {
            double t0 = now_ms();
            gui.eval("uplevel #0 [string range $::bench_lines 0 end]");
            double t1 = now_ms();
            render(gui);
            ms.push_back(t1 - t0);
            shown.push_back(now_ms() - t0);
        }
        report(s.key, median(ms));
        report(std::string(s.key) + "_shown", median(shown));
    }
    if (!load.empty()) measure_first_update(gui, c, id, p.ids[n / 6]);
    {
        // a point moved at 60 Hz for a second: how far the GUI lags behind
        // once the last move is sent
        const int steps = 60;
        double start = now_ms();
        for (int i = 0; i < steps; i++) {
            gui.send("plot setpoint " + p.ids[n / 2] + " " + std::to_string(i / 60.0) + " 0.5;");
            double due = start + (i + 1) * 1000.0 / 60;
            gui.wait_until([&] { return now_ms() >= due; }, "the next frame");
        }
        double t0 = now_ms();
        gui.sync();
        render(gui);
        report("stream_lag_ms", now_ms() - t0);
    }

    // and the same as one literal create command per oval, evaluated as
    // pd-gui evaluates a chunk from pd: what the GUI would do if the plug-in
    // sent the ovals itself
    {
        std::string lines = "set ::floor_dict {" + dict_text + "}\n";
        char buf[256];
        for (int i = 0; i < n; i++) {
            double px = 10 + p.x[i] * 400, py = 10 + (1 - p.y[i]) * 400, r = 4.5;
            std::snprintf(buf, sizeof buf,
                          ".floor.c create oval %.17g %.17g %.17g %.17g -fill black -tags floor\n",
                          px - r, py - r, px + r, py + r);
            lines += buf;
        }
        Tcl_SetVar(gui.interp(), "::floor_lines", lines.c_str(), TCL_GLOBAL_ONLY);
        std::vector<double> ms;
        for (int r = 0; r < runs; r++) {
            gui.eval(".floor.c delete floor; unset -nocomplain ::floor_dict; update");
            double t0 = now_ms();
            gui.eval("uplevel #0 [string range $::floor_lines 0 end]");
            render(gui);
            ms.push_back(now_ms() - t0);
        }
        report("floor_lines_ms", median(ms));
        gui.eval("unset ::floor_lines");
    }

    // and moving one oval among the others, the least a single-point
    // message can cost on screen
    std::vector<double> one;
    for (int r = 0; r < 5; r++) {
        double t0 = now_ms();
        gui.eval(".floor.c coords [lindex [.floor.c find withtag floor] " + std::to_string(r + 1) +
                 "] 100 100 " + std::to_string(109 + r) + " 109");
        render(gui);
        one.push_back(now_ms() - t0);
    }
    report("floor_one_ms", median(one));
}

// The floor's memory, measured in a process of its own.
void case_floor(int n)
{
    PdGui gui;
    const Points p = points(n);
    // the dictionary's text as the plotter writes it
    std::string dict;
    char x[NUMBER_TEXT_MAX], y[NUMBER_TEXT_MAX];
    for (int i = 0; i < n; i++) {
        number_text_float(x, (float)p.x[i]);
        number_text_float(y, (float)p.y[i]);
        dict += p.ids[i] + " {x " + x + " y " + y + " size 3 class black} ";
    }
    const Points* sets[2] = {&p, &p};
    const std::string dicts[2] = {dict, ""};
    floor_setup(gui, sets, dicts);
    dict.clear();
    dict.shrink_to_fit();
    double before = rss_mb(0);
    gui.eval("uplevel #0 [string range $::floor_dict_line0 0 end]; dict size $::floor_dict;"
             "::floor_create $::floor_corners0");
    render(gui);
    report("floor_gui_mb", rss_mb(0) - before);
}

// The same scatter with Pd's own data structures: a struct with x and y and
// a filled square drawn for each scalar, appended from a text by messages,
// in a subpatch whose window is open.
void case_ds(int n)
{
    PdGui gui;
    no_delay(gui);
    const std::string dir = gui.tmpdir();
    const Points p = points(n);
    {
        std::ofstream f(dir + "/dspts.txt");
        char buf[128];
        for (int i = 0; i < n; i++) {
            std::snprintf(buf, sizeof buf, "%.3f %.3f;\n", 10 + p.x[i] * 400, 10 + (1 - p.y[i]) * 400);
            f << buf;
        }
    }
    std::ofstream(dir + "/ds.pd") << "#N canvas 0 50 500 500 12;\n"
                                     "#N canvas 0 50 300 200 pt 0;\n"
                                     "#X obj 10 10 struct pt float x float y;\n"
                                     "#X obj 10 40 filledpolygon 0 0 1 -4 -4 4 -4 4 4 -4 4;\n"
                                     "#X restore 20 20 pd pt;\n"
                                     "#N canvas 500 50 420 420 data 1;\n"
                                     "#X restore 20 50 pd data;\n"
                                     "#X obj 20 80 text define dspts;\n"
                                     "#X obj 20 110 r dsgo;\n"
                                     "#X obj 20 140 t b b b b;\n"
                                     "#X msg 260 170 \\; pd-data clear;\n"
                                     "#X msg 180 200 traverse pd-data \\, bang;\n"
                                     "#X obj 180 230 pointer;\n"
                                     "#X obj 20 260 text size dspts;\n"
                                     "#X obj 20 290 until;\n"
                                     "#X obj 20 320 f;\n"
                                     "#X obj 70 320 + 1;\n"
                                     "#X obj 20 350 text get dspts;\n"
                                     "#X obj 20 380 append pt x y;\n"
                                     "#X msg 100 290 0;\n"
                                     "#X connect 3 0 4 0;\n"
                                     "#X connect 4 3 5 0;\n"
                                     "#X connect 4 2 6 0;\n"
                                     "#X connect 6 0 7 0;\n"
                                     "#X connect 7 0 13 2;\n"
                                     "#X connect 4 1 14 0;\n"
                                     "#X connect 14 0 10 1;\n"
                                     "#X connect 4 0 8 0;\n"
                                     "#X connect 8 0 9 0;\n"
                                     "#X connect 9 0 10 0;\n"
                                     "#X connect 10 0 11 0;\n"
                                     "#X connect 11 0 10 1;\n"
                                     "#X connect 10 0 12 0;\n"
                                     "#X connect 12 0 13 0;\n";
    gui.open_file(dir + "/ds.pd");
    gui.send("dspts read " + dir + "/dspts.txt;");
    gui.sync();
    render(gui);
    std::vector<double> ms;
    for (int r = 0; r < runs; r++) {
        double t0 = now_ms();
        gui.send("dsgo bang;");
        gui.sync();
        render(gui);
        ms.push_back(now_ms() - t0);
    }
    report("ds_ms", median(ms));
    int polys = 0;
    for (const std::string& win : gui.open_windows())
        polys += std::atoi(gui.eval("llength [" + win + ".c find withtag all]").c_str());
    report("ds_items", polys);
}


// --- picking ---------------------------------------------------------------

struct FakeSymbols {
    std::vector<t_symbol> syms;
    std::vector<std::string> names;
    explicit FakeSymbols(const Points& p) : syms(p.ids.size()), names(p.ids)
    {
        for (std::size_t i = 0; i < syms.size(); i++) syms[i].s_name = names[i].c_str();
    }
};

void* bench_get(size_t n) { return std::calloc(n ? n : 1, 1); }
void* bench_resize(void* p, size_t, size_t n) { return std::realloc(p, n ? n : 1); }
void bench_free(void* p, size_t) { std::free(p); }

// The index on its own, in this process: one query against one brute-force
// pass in C over the same points (the floor), the bytes it holds, and the
// cost of one setpoint.
void case_pick(int n)
{
    const Points p = points(n);
    FakeSymbols syms(p);
    t_store_alloc alloc = {bench_get, bench_resize, bench_free};
    t_store pick, fresh;
    store_init(&pick, &alloc);
    store_load_begin(&pick, &fresh, (uint32_t)n, 3, 0);
    for (int i = 0; i < n; i++)
        store_load_row(&fresh, &syms.syms[i], 0, 0, (t_float)p.x[i], (t_float)p.y[i]);
    store_load_end(&pick, &fresh);
    {
        t_store_query q = {0.5, 0.5, 0, 1, 0, 1, 400, 400};
        t_store_hit hit;
        double t0 = now_ms();
        store_nearest(&pick, &q, 1, &hit);  // builds the tree
        report("pick_first_query_ms", now_ms() - t0);
    }
    report("pick_bytes_per_point", (double)store_bytes(&pick) / n);

    // the same points as the store holds them, for the brute force
    std::vector<double> gx(n), gy(n);
    for (int i = 0; i < n; i++) {
        gx[i] = (t_float)p.x[i];
        gy[i] = (t_float)p.y[i];
    }
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(0, 1);
    const int queries = 20000;
    std::vector<t_store_query> qs;
    for (int i = 0; i < queries; i++) qs.push_back({(t_float)u(rng), (t_float)u(rng), 0, 1, 0, 1, 400, 400});
    volatile uint32_t sink = 0;
    std::vector<double> per_query, per_pass;
    for (int r = 0; r < 5; r++) {
        double t0 = now_ms();
        for (const t_store_query& q : qs) {
            t_store_hit hit;
            if (store_nearest(&pick, &q, 1, &hit)) sink = sink + hit.h_entry;
        }
        per_query.push_back((now_ms() - t0) * 1000 / queries);
        int passes = std::max(3, 2000000 / n);
        t0 = now_ms();
        for (int k = 0; k < passes; k++) {
            const t_store_query& q = qs[k % queries];
            double best = HUGE_VAL;
            uint32_t at = 0;
            for (int i = 0; i < n; i++) {
                double sx = (gx[i] - q.q_xmin) / q.q_xspan, sy = (gy[i] - q.q_ymin) / q.q_yspan;
                if (!(sx >= 0 && sx <= 1 && sy >= 0 && sy <= 1)) continue;
                double dx = (gx[i] - q.q_x) / q.q_xspan * q.q_width;
                double dy = (gy[i] - q.q_y) / q.q_yspan * q.q_height;
                double d = dx * dx + dy * dy;
                if (d < best) best = d, at = (uint32_t)i;
            }
            sink = sink + at;
        }
        per_pass.push_back((now_ms() - t0) * 1000 / passes);
    }
    report("pick_query_us", median(per_query));
    report("pick_brute_us", median(per_pass));

    // within a radius that holds about 100 points, at most 100 of them, and
    // inside a square of a hundredth of the plot, each against a brute force
    // in C that gives the same answer: every point placed and tested, as
    // the floor of nearest does; for inside also the rectangle tested
    // first, which places only the points in it
    const double radius = std::sqrt(100.0 / (3.14159265 * n)) * 400;
    const uint32_t most = 100;
    std::vector<t_store_query> rq;
    std::vector<std::pair<t_float, t_float>> corner, far;
    for (int i = 0; i < 2000; i++) {
        rq.push_back({(t_float)u(rng), (t_float)u(rng), 0, 1, 0, 1, 400, 400});
        corner.push_back({(t_float)(0.9 * u(rng)), (t_float)(0.9 * u(rng))});
        far.push_back({corner.back().first + 0.1f, corner.back().second + 0.1f});
    }
    std::vector<double> within_us, within_brute_us, inside_us, inside_brute_us, inside_rect_us;
    double within_hits = 0, inside_hits = 0;
    std::vector<std::pair<double, uint32_t>> found;
    std::vector<uint32_t> in_rect;
    for (int r = 0; r < 5; r++) {
        double t0 = now_ms(), hits = 0;
        for (const t_store_query& q : rq) {
            t_store_hits h;
            store_within(&pick, &q, radius, most, &h);
            hits += h.h_n;
            if (h.h_n) sink = sink + h.h_hit[0].h_entry;
            store_hits_free(&pick, &h);
        }
        within_us.push_back((now_ms() - t0) * 1000 / rq.size());
        within_hits = hits / rq.size();
        t0 = now_ms();
        hits = 0;
        for (std::size_t k = 0; k < rq.size(); k++) {
            t_store_entries e;
            store_inside(&pick, &rq[k], corner[k].first, corner[k].second, far[k].first,
                         far[k].second, &e);
            hits += e.e_n;
            if (e.e_n) sink = sink + e.e_at[0];
            store_entries_free(&pick, &e);
        }
        inside_us.push_back((now_ms() - t0) * 1000 / rq.size());
        inside_hits = hits / rq.size();
        int passes = std::max(3, 2000000 / n);
        t0 = now_ms();
        for (int k = 0; k < passes; k++) {
            const t_store_query& q = rq[k % rq.size()];
            found.clear();
            for (int i = 0; i < n; i++) {
                double sx = (gx[i] - q.q_xmin) / q.q_xspan, sy = (gy[i] - q.q_ymin) / q.q_yspan;
                if (!(sx >= 0 && sx <= 1 && sy >= 0 && sy <= 1)) continue;
                double dx = (gx[i] - q.q_x) / q.q_xspan * q.q_width;
                double dy = (gy[i] - q.q_y) / q.q_yspan * q.q_height;
                double d = dx * dx + dy * dy;
                if (d <= radius * radius) found.push_back({d, (uint32_t)i});
            }
            std::sort(found.begin(), found.end());
            if (found.size() > most) found.resize(most);
            sink = sink + (uint32_t)found.size();
        }
        within_brute_us.push_back((now_ms() - t0) * 1000 / passes);
        for (int rect_first = 0; rect_first < 2; rect_first++) {
            t0 = now_ms();
            for (int k = 0; k < passes; k++) {
                const t_store_query& q = rq[k % rq.size()];
                double x1 = corner[k % rq.size()].first, y1 = corner[k % rq.size()].second;
                double x2 = far[k % rq.size()].first, y2 = far[k % rq.size()].second;
                in_rect.clear();
                for (int i = 0; i < n; i++) {
                    int in = gx[i] >= x1 && gx[i] <= x2 && gy[i] >= y1 && gy[i] <= y2;
                    if (rect_first && !in) continue;
                    double sx = (gx[i] - q.q_xmin) / q.q_xspan, sy = (gy[i] - q.q_ymin) / q.q_yspan;
                    if (!(sx >= 0 && sx <= 1 && sy >= 0 && sy <= 1)) continue;
                    if (in) in_rect.push_back((uint32_t)i);
                }
                sink = sink + (uint32_t)in_rect.size();
            }
            (rect_first ? inside_rect_us : inside_brute_us).push_back((now_ms() - t0) * 1000 / passes);
        }
    }
    report("within_us", median(within_us));
    report("within_brute_us", median(within_brute_us));
    report("within_hits", within_hits);
    report("inside_us", median(inside_us));
    report("inside_brute_us", median(inside_brute_us));
    report("inside_rect_us", median(inside_rect_us));
    report("inside_hits", inside_hits);

    // single setpoints: a point moved anywhere, amortized over many
    const int moves = 200000;
    double t0 = now_ms();
    for (int i = 0; i < moves; i++)
        store_set_point(&pick, &syms.syms[rng() % n], (t_float)u(rng), (t_float)u(rng), 3, 0);
    report("pick_move_us", (now_ms() - t0) * 1000 / moves);
    report("pick_bytes_after_moves", (double)store_bytes(&pick) / n);
    store_free(&pick);

    // the host's side of a full redraw: the walk and the base64 of its runs
    t_store st;
    store_init(&st, &alloc);
    store_load_begin(&st, &fresh, (uint32_t)n, 3, 0);
    for (int i = 0; i < n; i++)
        store_load_row(&fresh, &syms.syms[i], 0, 0, (t_float)p.x[i], (t_float)p.y[i]);
    store_load_end(&st, &fresh);
    t_plot_view v = {10, 10, 400, 400, 0, 1, 0, 1, 3};
    std::vector<double> walk_ms, text_ms, printf_ms;
    std::vector<double> box(4 * 1024);
    std::vector<uint32_t> entry(1024);
    std::vector<uint8_t> fill(1024);
    std::vector<char> piece(8193);
    for (int r = 0; r < 5; r++) {
        double t = now_ms();
        std::size_t chars = 0;
        for (uint32_t from = 0; from < st.st_n;) {
            uint32_t m = plot_walk(&st, &v, &from, 1024, box.data(), entry.data(), fill.data());
            t_b64 b;
            b64_start(&b, piece.data(), 8192);
            for (std::size_t done = 0; done < 4 * (std::size_t)m;) {
                done += b64_doubles(&b, box.data() + done, 4 * (std::size_t)m - done);
                chars += b.b_len;
                b64_piece(&b, piece.data(), 8192);
            }
            b64_u8(&b, fill.data(), m);
            b64_end(&b);
            chars += b.b_len;
        }
        walk_ms.push_back(now_ms() - t);
        sink = sink + (uint32_t)chars;
        char buf[NUMBER_TEXT_MAX];
        t = now_ms();
        for (int i = 0; i < n; i++) {
            sink = sink + (uint32_t)number_text_float(buf, (float)p.x[i]);
            sink = sink + (uint32_t)number_text_float(buf, (float)p.y[i]);
        }
        text_ms.push_back(now_ms() - t);
        t = now_ms();
        for (int i = 0; i < n; i++) {
            sink = sink + (uint32_t)std::snprintf(buf, sizeof buf, "%.6g", (double)(float)p.x[i]);
            sink = sink + (uint32_t)std::snprintf(buf, sizeof buf, "%.6g", (double)(float)p.y[i]);
        }
        printf_ms.push_back(now_ms() - t);
    }
    store_free(&st);
    report("walk_host_ms", median(walk_ms));
    report("number_text_ms", median(text_ms));
    report("number_printf_ms", median(printf_ms));
}

// In the real pd: 1000 queries of the plug-in one after the other, timed in
// pd, and what a patch would do instead: a brute force over the first 10000
// points with [array], [until] and [expr], timed the same way.
void case_pickhost(int n)
{
    PdGui gui;
    no_delay(gui);
    const std::string dir = gui.tmpdir();
    const Points p = points(n);
    const int m = std::min(n, 10000);
    {
        std::ofstream f(dir + "/pts.txt");
        char buf[128];
        for (int i = 0; i < n; i++) {
            std::snprintf(buf, sizeof buf, "%s %.6f %.6f;\n", p.ids[i].c_str(), p.x[i], p.y[i]);
            f << buf;
        }
    }
    const std::string M = std::to_string(m);
    std::ofstream(dir + "/pick.pd")
        << "#N canvas 0 50 700 600 12;\n"
           "#X obj 10 10 quarn.plotter 400 400 -receive plot;\n"          // 0
           "#X obj 450 10 text define pts;\n"                             // 1
           "#X obj 450 40 r pkgo;\n"                                      // 2
           "#X obj 450 70 t b b b;\n"                                     // 3
           "#X obj 450 100 realtime;\n"                                   // 4
           "#X msg 550 100 1000;\n"                                       // 5
           "#X obj 550 130 until;\n"                                      // 6
           "#X obj 550 160 t b b;\n"                                      // 7
           "#X obj 550 190 random 1000;\n"                                // 8
           "#X obj 550 220 / 1000;\n"                                     // 9
           "#X obj 650 190 random 1000;\n"                                // 10
           "#X obj 650 220 / 1000;\n"                                     // 11
           "#X obj 550 250 pack f f;\n"                                   // 12
           "#X msg 550 280 nearest \\$1 \\$2;\n"                          // 13
           "#X obj 550 310 s plot;\n"                                     // 14
           "#X obj 450 130 print pkms;\n"                                 // 15
           "#X obj 10 420 r bfgo;\n"                                      // 16
           "#X obj 10 450 t b b b b b;\n"                                 // 17
           "#X obj 10 480 realtime;\n"                                    // 18
           "#X obj 10 510 print bfms;\n"                                  // 19
           "#X msg 120 480 1e+30;\n"                                      // 20
           "#X obj 120 540 moses 1e+30;\n"                                // 21
           "#X msg 200 480 " + M + ";\n"                                  // 22
           "#X obj 200 510 until;\n"                                      // 23
           "#X obj 200 540 f;\n"                                          // 24
           "#X obj 240 540 + 1;\n"                                        // 25
           "#X obj 200 570 t f f;\n"                                      // 26
           "#X obj 120 600 expr (xs[\\$f1]-\\$f2)*(xs[\\$f1]-\\$f2)+(ys[\\$f1]-\\$f3)*(ys[\\$f1]-\\$f3);\n"  // 27
           "#X obj 300 600 f;\n"                                          // 28
           "#X obj 120 630 t b f;\n"                                      // 29
           "#X obj 300 630 f;\n"                                          // 30
           "#X obj 300 660 print bfbest;\n"                               // 31
           "#X obj 400 420 r bfq;\n"                                      // 32
           "#X obj 400 450 unpack f f;\n"                                 // 33
           "#X msg 280 480 0;\n"                                          // 34
           "#X obj 500 420 array define xs " + M + ";\n"                  // 35
           "#X obj 500 450 array define ys " + M + ";\n"                  // 36
           "#X connect 2 0 3 0;\n#X connect 3 2 4 0;\n#X connect 3 1 5 0;\n"
           "#X connect 5 0 6 0;\n#X connect 6 0 7 0;\n#X connect 7 1 10 0;\n"
           "#X connect 10 0 11 0;\n#X connect 11 0 12 1;\n#X connect 7 0 8 0;\n"
           "#X connect 8 0 9 0;\n#X connect 9 0 12 0;\n#X connect 12 0 13 0;\n"
           "#X connect 13 0 14 0;\n#X connect 3 0 4 1;\n#X connect 4 0 15 0;\n"
           "#X connect 16 0 17 0;\n#X connect 17 4 18 0;\n#X connect 17 3 20 0;\n"
           "#X connect 20 0 21 1;\n#X connect 17 3 34 0;\n#X connect 34 0 24 1;\n"
           "#X connect 17 2 22 0;\n#X connect 22 0 23 0;\n#X connect 23 0 24 0;\n"
           "#X connect 24 0 25 0;\n#X connect 25 0 24 1;\n#X connect 24 0 26 0;\n"
           "#X connect 26 1 28 1;\n#X connect 26 0 27 0;\n#X connect 27 0 21 0;\n"
           "#X connect 21 0 29 0;\n#X connect 29 1 21 1;\n#X connect 29 0 28 0;\n"
           "#X connect 28 0 30 1;\n#X connect 17 1 18 1;\n#X connect 18 0 19 0;\n"
           "#X connect 17 0 30 0;\n#X connect 30 0 31 0;\n#X connect 32 0 33 0;\n"
           "#X connect 33 0 27 1;\n#X connect 33 1 27 2;\n";
    gui.open_file(dir + "/pick.pd");
    gui.send("pts read " + dir + "/pts.txt;plot setpoints pts;");
    std::string xs = "xs 0", ys = "ys 0";
    char buf[64];
    for (int i = 0; i < m; i++) {
        std::snprintf(buf, sizeof buf, " %.6f", p.x[i]);
        xs += buf;
        std::snprintf(buf, sizeof buf, " %.6f", p.y[i]);
        ys += buf;
    }
    gui.send(xs + ";" + ys + ";bfq 0.37 0.61;");
    gui.sync();
    auto timed = [&](const std::string& go, const std::string& label) {
        std::vector<double> ms;
        for (int r = 0; r < runs; r++) {
            std::size_t from = gui.stderr_text().size();
            gui.send(go + " bang;");
            gui.sync();
            std::string out = gui.stderr_text().substr(from);
            std::size_t at = out.find(label + ": ");
            if (at != std::string::npos) ms.push_back(std::atof(out.c_str() + at + label.size() + 2));
        }
        return ms.empty() ? -1.0 : median(ms);
    };
    report("pickhost_query_us", timed("pkgo", "pkms"));  // ms for 1000 = us for one
    report("vanilla_ms", timed("bfgo", "bfms"));
    report("vanilla_points", m);
}

TEST(Bench, Case)
{
    if (the_case == "pick") case_pick(the_n);
    if (the_case == "pickhost") case_pickhost(the_n);
    if (the_case == "plot") case_plot(the_n);
    if (the_case == "floor") case_floor(the_n);
    if (the_case == "ds") case_ds(the_n);
}

// Runs this program again for one case and returns what it reported.
std::map<std::string, double> run_case(const std::string& self, const std::string& which, int n,
                                       const std::string& plugin_dir = "")
{
    std::map<std::string, double> out;
    std::string cmd = "'" + self + "' --case " + which + " " + std::to_string(n) + " 2>&1";
    if (!plugin_dir.empty())
        cmd = "QPLOT_PLUGIN_DIR='" + plugin_dir + "' " + cmd;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return out;
    char line[4096];
    std::string failures;
    while (std::fgets(line, sizeof line, f)) {
        if (line[0] == 'R' && line[1] == ' ') {
            char key[256];
            double v;
            if (std::sscanf(line + 2, "%255s %lf", key, &v) == 2) out[key] = v;
        } else if (std::strstr(line, "Failure") || !failures.empty()) {
            if (failures.size() < 4000) failures += line;
        }
    }
    if (pclose(f) != 0 || !failures.empty())
        std::fprintf(stderr, "case %s %d did not finish cleanly:\n%s", which.c_str(), n,
                     failures.c_str());
    return out;
}

std::string fmt(const char* f, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// The host the harness runs (QPLOT_PD, else the pd on PATH): its own line
// when it has one (a host built without a compile date prints none), else
// the version its GUI was told.
std::string pd_version(const std::map<std::string, double>& plot)
{
    std::string v, pd = "pd";
    if (const char* h = std::getenv("QPLOT_PD"); h && *h) pd = std::string("'") + h + "'";
    FILE* f = popen((pd + " -version 2>&1").c_str(), "r");
    if (!f) return "pd";
    char line[256];
    if (std::fgets(line, sizeof line, f)) v = line;
    pclose(f);
    while (!v.empty() && (v.back() == '\n' || v.back() == ' ')) v.pop_back();
    auto part = [&](const char* k) {
        auto it = plot.find(std::string("pd_") + k);
        return it == plot.end() ? std::string("?") : std::to_string((int)it->second);
    };
    if (v.empty()) v = "Pd " + part("MAJOR") + "." + part("MINOR") + "-" + part("BUGFIX");
    return v;
}

// The figures the plotter is held to, each beside its own floor in the same
// run: "figure / floor = ratio". A first load is held to the same
// dictionary set by one literal, the same ovals created by a compiled loop
// and the render; a load over a load to the dictionary, the ovals moved by
// a compiled loop of coords and the render; a full redraw to the ovals
// moved and the render.
template <class Row, class Get>
void floor_rows(const Row& row, std::map<int, std::map<std::string, double>>& plot,
                std::map<int, std::map<std::string, double>>& old,
                std::map<int, std::map<std::string, double>>& ds, const Get& get)
{
    auto vs = [&](std::map<int, std::map<std::string, double>>& ma, const std::string& a,
                  std::map<int, std::map<std::string, double>>& mb, const std::string& b) {
        return [&, a, b](int n) {
            double x = get(ma, n, a), y = get(mb, n, b);
            if (x < 0 || y <= 0) return std::string("-");
            return fmt("%.1f", x) + " / " + fmt("%.1f", y) + " = " + fmt("%.2fx", x / y);
        };
    };
    const bool with_old = !old.empty();
    const struct {
        const char *label, *figure, *floor;
    } figures[] = {
        {"first load (setpoints after clear) / its floor (ms)", "first_load_ms", "floor_first_ms"},
        {"load over a load / its floor (ms)", "over_load_ms", "floor_over_ms"},
        {"one full redraw (xrange) / its floor (ms)", "redraw_ms", "floor_redraw_ms"},
    };
    for (const auto& f : figures) {
        row(f.label, vs(plot, f.figure, plot, f.floor));
        if (with_old) row("  the earlier build [3]", vs(old, f.figure, old, f.floor));
    }
    row("  the ovals' creation / Tk's own loop (ms)", vs(plot, "walk_ms", plot, "floor_create_ms"));
    row("  evaluating the load / literal dict (ms)", vs(plot, "gui_eval_ms", plot, "floor_dict_ms"));
    row("  first load and redraw, to the last round trip (ms) [4]", [&](int n) {
        double x = get(plot, n, "first_load_closing_ms"), y = get(plot, n, "redraw_closing_ms");
        if (x < 0 || y < 0) return std::string("-");
        return fmt("%.1f", x) + " / " + fmt("%.1f", y);
    });
    row("Pd data structures / first load (ms) [4]", [&](int n) {
        double x = get(ds, n, "ds_ms"), y = get(plot, n, "first_load_closing_ms");
        if (x < 0 || y <= 0) return std::string("not run");
        return fmt("%.1f", x) + " / " + fmt("%.1f", y) + " = " + fmt("%.1fx", x / y);
    });
}

int table(const std::string& self)
{
    std::map<int, std::map<std::string, double>> plot, floor, ds, old, pick, pickhost;
    const char* earlier = std::getenv("QPLOT_BENCH_BEFORE");
    for (int n : sizes) {
        std::fprintf(stderr, "measuring %d points...\n", n);
        plot[n] = run_case(self, "plot", n);
        if (earlier && *earlier) old[n] = run_case(self, "plot", n, earlier);
        floor[n] = run_case(self, "floor", n);
        pick[n] = run_case(self, "pick", n);
        pickhost[n] = run_case(self, "pickhost", n);
        if (n <= ds_max) ds[n] = run_case(self, "ds", n);
    }
    auto get = [](std::map<int, std::map<std::string, double>>& m, int n, const std::string& k) {
        auto it = m[n].find(k);
        return it == m[n].end() ? -1.0 : it->second;
    };
    auto row = [&](const std::string& label, const std::function<std::string(int)>& cell) {
        std::printf("%-46s", label.c_str());
        for (int n : sizes) std::printf(" %26s", cell(n).c_str());
        std::printf("\n");
    };
    auto ms = [&](std::map<int, std::map<std::string, double>>& m, const std::string& k) {
        return [&, k](int n) {
            double v = get(m, n, k);
            return v < 0 ? std::string("-") : fmt("%.1f", v);
        };
    };
    auto ratio = [&](const std::string& a, std::map<int, std::map<std::string, double>>& mb,
                     const std::string& b) {
        return [&, a, b](int n) {
            double x = get(plot, n, a), y = get(mb, n, b);
            return x < 0 || y <= 0 ? std::string("-") : fmt("%.2fx", x / y);
        };
    };
    std::printf("quarn.plotter benchmark: medians of %d runs, each case in a process of its own\n", runs);
    std::printf("(%s, Tk %s)\n\n", pd_version(plot[sizes.front()]).c_str(), TK_PATCH_LEVEL);
    row("points", [](int n) { return std::to_string(n); });
    row("harness round trips, nothing to wait for (ms) [4]", ms(plot, "sync_idle_ms"));
    floor_rows(row, plot, old, ds, get);
    const bool with_old = !old.empty();
    auto earlier_row = [&](const std::string& k, const std::string& label = "  the earlier build [3]") {
        if (!with_old) return;
        row(label, [&, k](int n) {
            double v = get(old, n, k);
            return v < 0 ? std::string("-") : fmt("%.1f", v);
        });
    };
    row("  one create line per oval, as one chunk (ms)", ms(plot, "floor_lines_ms"));
    row("  first load / those lines", ratio("first_load_ms", plot, "floor_lines_ms"));
    row("  host: setpoints handler (ms)", ms(plot, "host_format_ms"));
    earlier_row("host_format_ms");
    row("  bytes sent to the GUI by a first load", [&](int n) { return fmt("%.0f", get(plot, n, "bytes")); });
    if (with_old)
        row("  the earlier build [3]", [&](int n) { return fmt("%.0f", get(old, n, "bytes")); });
    row("  GUI: render after the walk (ms)", ms(plot, "render_ms"));
    row("  ovals drawn", [&](int n) { return fmt("%.0f", get(plot, n, "drawn")); });
    row("burst of 200 setpoint (ms)", ms(plot, "burst_setpoint_ms"));
    earlier_row("burst_setpoint_ms");
    row("burst of 200 pointcolor (ms)", ms(plot, "burst_pointcolor_ms"));
    earlier_row("burst_pointcolor_ms");
    auto both = [&](std::map<int, std::map<std::string, double>>& m, const std::string& k) {
        return [&, k](int n) {
            double a = get(m, n, k), b = get(m, n, k + "_shown");
            return a < 0 ? std::string("-") : fmt("%.2f", a) + " / " + fmt("%.1f", b);
        };
    };
    for (const char* what : {"setpoint", "pointsize", "pointcolor"}) {
        std::string k = std::string("one_") + what + "_ms";
        row(std::string("one ") + what + ": GUI evaluation / on screen (ms)", both(plot, k));
        if (with_old) row("  the earlier build [3]", both(old, k));
    }
    row("one highlight of 3: GUI evaluation / on screen", both(plot, "one_highlight_ms"));
    if (with_old) row("  the earlier build [3]", both(old, "one_highlight_ms"));
    row("  Tk floor: one oval moved, on screen (ms)", ms(plot, "floor_one_ms"));
    row("first setpoint after a full redraw: GUI (ms)", ms(plot, "first_setpoint_ms"));
    earlier_row("first_setpoint_ms");
    row("a point moved at 60 Hz: lag after 1 s (ms) [2]", ms(plot, "stream_lag_ms"));
    earlier_row("stream_lag_ms");
    auto num = [&](std::map<int, std::map<std::string, double>>& m, const std::string& k,
                   const char* f) {
        return [&, k, f](int n) {
            double v = get(m, n, k);
            return v < 0 ? std::string("-") : fmt(f, v);
        };
    };
    auto quotient = [&](std::map<int, std::map<std::string, double>>& ma, const std::string& a,
                        std::map<int, std::map<std::string, double>>& mb, const std::string& b,
                        int at_n) {
        return [&, a, b, at_n](int n) {
            double x = get(ma, at_n ? at_n : n, a), y = get(mb, n, b);
            return x <= 0 || y <= 0 ? std::string("-") : fmt("%.0fx", x / y);
        };
    };
    const int vanilla_n = sizes.front() <= 10000 ? std::min(10000, sizes.back()) : sizes.front();
    row("nearest: one query, the index alone (us)", num(pick, "pick_query_us", "%.3f"));
    row("  floor: one brute-force pass in C (us)", num(pick, "pick_brute_us", "%.1f"));
    row("  floor / query", quotient(pick, "pick_brute_us", pick, "pick_query_us", 0));
    row("within: the index alone (us) [9]", num(pick, "within_us", "%.3f"));
    row("  points answered, on average", num(pick, "within_hits", "%.1f"));
    row("  floor: one brute-force pass in C (us)", num(pick, "within_brute_us", "%.1f"));
    row("  floor / query", quotient(pick, "within_brute_us", pick, "within_us", 0));
    row("inside: the index alone (us) [9]", num(pick, "inside_us", "%.3f"));
    row("  points answered, on average", num(pick, "inside_hits", "%.1f"));
    row("  floor: one brute-force pass in C (us)", num(pick, "inside_brute_us", "%.1f"));
    row("  floor / query", quotient(pick, "inside_brute_us", pick, "inside_us", 0));
    row("  a pass that tests the rectangle first (us)", num(pick, "inside_rect_us", "%.1f"));
    row("  that pass / query", quotient(pick, "inside_rect_us", pick, "inside_us", 0));
    row("nearest: one query in pd, message to answer (us) [6]", num(pickhost, "pickhost_query_us", "%.2f"));
    row("  vanilla Pd brute force, " + std::to_string(vanilla_n) + " points (us) [7]", [&](int) {
        double v = get(pickhost, vanilla_n, "vanilla_ms");
        return v < 0 ? std::string("-") : fmt("%.0f", v * 1000);
    });
    row("  vanilla / query in pd", [&](int n) {
        double v = get(pickhost, vanilla_n, "vanilla_ms"), q = get(pickhost, n, "pickhost_query_us");
        return v <= 0 || q <= 0 ? std::string("-") : fmt("%.0fx", v * 1000 / q);
    });
    row("  the first query after setpoints (ms) [8]", num(pick, "pick_first_query_ms", "%.1f"));
    row("host: a full redraw's walk and base64 (ms) [5]", num(pick, "walk_host_ms", "%.2f"));
    row("host: shortest text of a load's numbers (ms) [5]", [&](int n) {
        double a = get(pick, n, "number_text_ms"), b = get(pick, n, "number_printf_ms");
        return a < 0 || b <= 0 ? std::string("-")
                               : fmt("%.2f", a) + " / " + fmt("%.2f", b) + " = " + fmt("%.2fx", a / b);
    });
    row("  one setpoint in the index, amortized (us)", num(pick, "pick_move_us", "%.3f"));
    row("  bytes a point: after setpoints / after moves", [&](int n) {
        double a = get(pick, n, "pick_bytes_per_point"), b = get(pick, n, "pick_bytes_after_moves");
        return a < 0 ? std::string("-") : fmt("%.1f", a) + " / " + fmt("%.1f", b);
    });
    row("GUI memory growth after setpoints (MB) [1]", ms(plot, "gui_mb"));
    earlier_row("gui_mb");
    row("  Tk floor's growth (MB)", ms(floor, "floor_gui_mb"));
    row("  ratio to the Tk floor", ratio("gui_mb", floor, "floor_gui_mb"));
    row("host resident memory after setpoints (MB)", ms(plot, "host_mb"));
    earlier_row("host_mb");
    std::printf("\n[1] resident memory of the GUI process, less the harness's own record of the\n"
                "    bytes pd sent; the floor's is measured in a fresh process the same way.\n"
                "[2] from the last message sent to everything drawn, including the harness's\n"
                "    round trips to pd.\n");
    if (with_old)
        std::printf("[3] the plug-in in QPLOT_BENCH_BEFORE (%s), measured the same way in this run\n",
                    earlier);
    std::printf("[4] a sync ends with two quiet round trips to pd, which make sure nothing\n"
                "    else comes. The end-to-end figures held to a floor end earlier, when the\n"
                "    GUI has drawn the last oval on screen (an idle callback after the\n"
                "    plotter's last drawing line); the rows marked [4] run to the last trip,\n"
                "    as the data-structure scatter's time does. Each run of a floor is\n"
                "    measured inside the GUI right after the run it is held against.\n"
                "[5] in this process: the plug-in's side of a full redraw, the walk over the\n"
                "    store and the base64 of its runs of ovals; and the shortest text of the\n"
                "    numbers of a load (two floats a point), against the C library's \"%%.6g\"\n"
                "    of the same floats, one call each.\n"
                "[6] 1000 queries at random places from an [until] loop, timed in pd with\n"
                "    [realtime], the loop's own messages included; K is 1.\n"
                "[7] the nearest of the first 10000 points by [until], [expr] on two [array]s\n"
                "    and [moses], timed the same way: what a patch does without nearest.\n"
                "[8] builds the index of the points loaded, the index alone, in this process.\n"
                "[9] 2000 queries at random places: within a radius that holds some 100 of the\n"
                "    points, K 100; inside a square of a tenth of each range, in the plot. The\n"
                "    floor gives the same answer: every point placed in the ranges and tested,\n"
                "    as nearest's floor does, the hits sorted; the second pass of inside places\n"
                "    only the points in the rectangle.\n"
                "The harness's socket to pd sends at once (TCP_NODELAY) in every case, so that\n"
                "no timing includes a reply held back by Nagle's algorithm.\n");
    if (sizes.back() > ds_max)
        std::printf("The data-structure scatter is run up to %d points (QPLOT_BENCH_DS_MAX): it grows\n"
                    "much faster than linearly (minutes at 100000).\n", ds_max);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::string(argv[1]) == "--case") {
        the_case = argv[2];
        the_n = std::atoi(argv[3]);
        testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    if (const char* m = std::getenv("QPLOT_BENCH_DS_MAX")) ds_max = std::atoi(m);
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; i++) sizes.push_back(std::atoi(argv[i]));
    }
    char self[4096];
    ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0) return 1;
    self[len] = 0;
    return table(self);
}
