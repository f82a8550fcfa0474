// The walk on the plug-in's copy against the GUI's own ::qplot::walk in a
// real Tcl interpreter: the same messages change both (the copy through
// pick_index.h, the GUI's dictionary through the lines the point set sends,
// run by the real procedures of pointset.tcl), and after each the walk runs
// on a canvas that records the ovals it creates. The copy must draw exactly
// the same entries with the same fills, and its corners, sent as base64 and
// read back by Tcl's "binary scan", must be the walk's doubles to the last
// bit. Also the base64 writer against Tcl's decoder, and a measure of the two
// walks that only prints.
#include <gtest/gtest.h>
#include <tcl.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "numbers.h"
#include "pick_index.h"
#include "pick_model.h"
#include "pick_walk.h"
#include "pointset_rules.h"

using namespace pickmodel;

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan_ = std::numeric_limits<double>::quiet_NaN();

std::string fixed(double v)
{
    char buf[400];
    snprintf(buf, sizeof buf, "%f", v);
    return buf;
}

std::string file_text(const char *path)
{
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

uint64_t bits(double d)
{
    uint64_t b;
    memcpy(&b, &d, sizeof b);
    return b;
}

// The base64 of v, written in pieces of the given sizes in turn (each room
// for at least one element's characters, 12 for a double), the way a line of
// bounded pieces would carry it.
template <class T>
std::string encode(const std::vector<T> &v, const std::vector<size_t> &pieces,
                   size_t (*put)(t_b64 *, const T *, size_t))
{
    std::string out;
    std::vector<char> buf(4096);
    t_b64 b;
    size_t k = 0, done = 0;
    b64_start(&b, buf.data(), pieces[0]);
    for (;;) {
        done += put(&b, v.data() + done, v.size() - done);
        if (done == v.size() && b64_end(&b)) {
            out.append(buf.data(), b.b_len);
            return out;
        }
        out.append(buf.data(), b.b_len);
        k = (k + 1) % pieces.size();
        b64_piece(&b, buf.data(), pieces[k]);
    }
}

class Gui {
public:
    Gui()
    {
        interp = Tcl_CreateInterp();
        for (const char *f : {QPLOT_VIEW_TCL, QPLOT_POINTSET_TCL}) {
            std::string s = file_text(f);
            EXPECT_EQ(Tcl_EvalEx(interp, s.c_str(), (int)s.size(), TCL_EVAL_GLOBAL), TCL_OK)
                << f << ": " << Tcl_GetStringResult(interp);
        }
        // the ovals as the canvas gets them: the corners' objects themselves,
        // never their text, and the fill
        eval("proc canvas {cmd args} {"
             "  if {$cmd eq {create}} {lappend ::ovals [lrange $args 1 4] [lindex $args 6];"
             "    return [incr ::test_oval_id]}}");
    }
    ~Gui() { Tcl_DeleteInterp(interp); }

    void eval(const std::string &line)
    {
        ASSERT_EQ(Tcl_EvalEx(interp, line.c_str(), (int)line.size(), TCL_EVAL_GLOBAL), TCL_OK)
            << line.substr(0, 300) << ": " << Tcl_GetStringResult(interp);
    }
    Tcl_Obj *var(const char *name) { return Tcl_GetVar2Ex(interp, name, nullptr, TCL_GLOBAL_ONLY); }

    std::vector<Tcl_Obj *> list(Tcl_Obj *l)
    {
        int n = 0;
        Tcl_Obj **v = nullptr;
        if (l) EXPECT_EQ(Tcl_ListObjGetElements(interp, l, &n, &v), TCL_OK);
        return std::vector<Tcl_Obj *>(v, v + n);
    }
    double number(Tcl_Obj *o)
    {
        double d = 0;
        EXPECT_EQ(Tcl_GetDoubleFromObj(interp, o, &d), TCL_OK) << Tcl_GetString(o);
        return d;
    }

    Tcl_Interp *interp;
};

// One plotter's point set, in the copy and in the GUI: each message as the
// point set handles it (pointset.cpp), the GUI's side by the very lines it
// sends there.
class Mirror : public ::testing::Test {
protected:
    void SetUp() override
    {
        alloc = mem.alloc();
        pick_init(&p, &alloc);
    }
    void TearDown() override
    {
        pick_free(&p);
        EXPECT_FALSE(mem.bad);
        EXPECT_TRUE(mem.held.empty());
    }

    std::string key(int k) { return "p" + std::to_string(k); }

    void setpoints(t_float scale, const std::vector<std::pair<int, std::pair<t_float, t_float>>> &rows)
    {
        pick_reset(&p);
        std::string line = "::qplot::load o " + fixed(scale) + " {";
        if (rows.empty()) {
            gui.eval(line + "}");
            return;
        }
        pick_load_begin(&p, (uint32_t)rows.size());
        pick_load_style(&p, pick_gui_number(scale), 0);
        for (const auto &r : rows) {
            pick_load_row(&p, syms.get(key(r.first)), 0, 0, r.second.first, r.second.second);
            line += key(r.first) + " " + fixed(r.second.first) + " " + fixed(r.second.second) + " ";
        }
        pick_load_end(&p);
        gui.eval(line + "}");
    }
    void setlabels(const std::vector<std::pair<int, t_float>> &rows)
    {
        if (rows.empty()) return;
        std::string line = "::qplot::labels o {";
        for (const auto &r : rows) {
            t_atom a;
            SETFLOAT(&a, r.second);
            int c = qplot_label_index(&a);
            pick_set_class(&p, syms.get(key(r.first)), c);
            line += key(r.first) + " " + colours[c] + " ";
        }
        gui.eval(line + "}");
    }
    void setpoint(int k, t_float x, t_float y, t_float size, t_float colour, t_float scale)
    {
        t_symbol *s = syms.get(key(k));
        pick_set_position(&p, s, x, y);
        const std::string call = "::qplot::setpoint o {} " + key(k) + " " + fixed(x) + " " + fixed(y);
        if (size == 0) {
            pick_set_size(&p, s, pick_gui_number(scale));
            pick_set_class(&p, s, 0);
            gui.eval(call + " " + fixed(scale) + " " + colours[0]);
        } else {
            int whole = qplot_trunc(size);
            if (whole < 1) whole = 1;
            pick_set_size(&p, s, (double)whole);
            pick_set_class(&p, s, qplot_colour_index(colour));
            gui.eval(call + " " + fixed(whole) + " " + colours[qplot_colour_index(colour)]);
        }
    }
    void pointsize(int k, t_float size)
    {
        t_float v = size > 1 ? size : 1;
        pick_set_size(&p, syms.get(key(k)), pick_gui_number(v));
        gui.eval("::qplot::pointsize o {} " + key(k) + " " + fixed(v));
    }
    void pointcolor(int k, t_float colour)
    {
        int c = qplot_colour_index(colour);
        pick_set_class(&p, syms.get(key(k)), c);
        gui.eval("::qplot::pointcolor o {} " + key(k) + " " + colours[c]);
    }
    void highlight(const std::vector<int> &keys)
    {
        std::vector<t_symbol *> s;
        std::string call = "::qplot::highlight o {}";
        for (int k : keys) {
            s.push_back(syms.get(key(k)));
            call += " " + key(k);
        }
        gui.eval(call);
        pick_unhighlight(&p);
        pick_highlight(&p, (int)s.size(), s.data());
    }
    void clear()
    {
        pick_forget_highlight(&p);
        pick_reset(&p);
        gui.eval("::qplot::clear o");
    }

    // Both walks under one view, the plug-in's fields as it prints them;
    // returns the ovals drawn.
    size_t compare(long long left, long long top, long long w, long long h, t_float xmin,
                   t_float xspan, t_float ymin, t_float yspan, t_float scale, std::mt19937 &rng)
    {
        char line[2000];
        snprintf(line, sizeof line, "::qplot::walk o canvas %lld %lld %lld %lld %f %f %f %f %f",
                 left, top, w, h, (double)xmin, (double)xspan, (double)ymin, (double)yspan,
                 (double)scale);
        gui.eval("set ::ovals {}");
        gui.eval(line);
        t_pick_view v = {left, top, w, h, pick_gui_number(xmin), pick_gui_number(xspan),
                         pick_gui_number(ymin), pick_gui_number(yspan), pick_gui_number(scale)};
        // the copy's walk in pieces of a few ovals
        std::vector<double> box;
        std::vector<uint32_t> entry;
        std::vector<uint8_t> fill;
        for (uint32_t from = 0; from < p.p_n;) {
            uint32_t room = 1 + rng() % 7;
            size_t at = entry.size();
            box.resize(4 * (at + room));
            entry.resize(at + room);
            fill.resize(at + room);
            uint32_t n = pick_walk(&p, &v, &from, room, &box[4 * at], &entry[at], &fill[at]);
            box.resize(4 * (at + n));
            entry.resize(at + n);
            fill.resize(at + n);
        }
        std::vector<Tcl_Obj *> ovals = gui.list(gui.var("::ovals"));
        std::vector<Tcl_Obj *> items = gui.list(gui.var("o_items"));
        EXPECT_EQ(entry.size(), ovals.size() / 2) << line;
        if (entry.size() != ovals.size() / 2) return 0;
        // what the GUI would read back from the line's base64
        std::vector<size_t> pieces = {12 + rng() % 5, 64, 12 + rng() % 300};
        Tcl_SetVar2Ex(gui.interp, "c64", nullptr,
                      Tcl_NewStringObj(encode(box, pieces, b64_doubles).c_str(), -1), TCL_GLOBAL_ONLY);
        Tcl_SetVar2Ex(gui.interp, "e64", nullptr,
                      Tcl_NewStringObj(encode(entry, pieces, b64_u32).c_str(), -1), TCL_GLOBAL_ONLY);
        Tcl_SetVar2Ex(gui.interp, "f64", nullptr,
                      Tcl_NewStringObj(encode(fill, pieces, b64_u8).c_str(), -1), TCL_GLOBAL_ONLY);
        gui.eval("binary scan [binary decode base64 $c64] q* coords");
        gui.eval("binary scan [binary decode base64 $e64] iu* entries");
        gui.eval("binary scan [binary decode base64 $f64] cu* fills");
        std::vector<Tcl_Obj *> coords = gui.list(gui.var("coords"));
        std::vector<Tcl_Obj *> entries = gui.list(gui.var("entries"));
        std::vector<Tcl_Obj *> fills = gui.list(gui.var("fills"));
        EXPECT_EQ(coords.size(), 4 * entry.size());
        EXPECT_EQ(entries.size(), entry.size());
        EXPECT_EQ(fills.size(), entry.size());
        if (coords.size() != 4 * entry.size() || entries.size() != entry.size() ||
            fills.size() != entry.size())
            return 0;
        for (size_t i = 0; i < entry.size(); i++) {
            std::vector<Tcl_Obj *> corners = gui.list(ovals[2 * i]);
            EXPECT_EQ(std::string(Tcl_GetString(items[2 * i])), p.p_entry[entry[i]].e_sym->s_name)
                << line << " oval " << i;
            EXPECT_EQ(std::string(Tcl_GetString(ovals[2 * i + 1])), colours[fill[i]]) << line;
            long e = -1, f = -1;
            Tcl_GetLongFromObj(nullptr, entries[i], &e);
            Tcl_GetLongFromObj(nullptr, fills[i], &f);
            EXPECT_EQ(e, (long)entry[i]);
            EXPECT_EQ(f, (long)fill[i]);
            for (int c = 0; c < 4; c++) {
                double want = gui.number(corners[c]), got = gui.number(coords[4 * i + c]);
                EXPECT_EQ(bits(got), bits(want))
                    << line << " oval " << i << " (" << Tcl_GetString(items[2 * i]) << ") corner "
                    << c << ": " << got << " vs " << want << " " << Tcl_GetString(corners[c]);
                if (bits(got) != bits(want)) return 0;
                endless += got - got != 0;
            }
        }
        return entry.size();
    }

    Allocations mem;
    t_pick_alloc alloc;
    t_pick p;
    Symbols syms;
    Gui gui;
    size_t endless = 0;  // corners compared that are infinite
};

const t_float edge_coords[] = {0, -0.0f, 1e-7f, -1e-7f, 5e-7f, -5e-7f, 1e-6f, 0.5f, 1,
                               1.0000001f, 0.9999999f, 2, -1, 0.1f, 0.3f, 1.1f, 1e-3f,
                               3.4e38f, -3.4e38f, (t_float)inf, (t_float)-inf, (t_float)nan_};
const t_float edge_sizes[] = {0,     1,     1.1f,   0.5f,  -3,           2.7f,
                              3e9f,  1e30f, 3.4e38f, (t_float)inf, (t_float)nan_, 7};
const t_float edge_scales[] = {1, 3, 1.1f, 2.5f, 1e30f, 3.4e38f, (t_float)inf};

// With 64-bit floats also the ends of the doubles.
const double double_edges[] = {1.7976931348623157e308, -1.7976931348623157e308, 5e-324, 1e300,
                               4503599627370497.0, 0.1};

t_float pick_from(std::mt19937 &rng, const t_float *table, size_t n)
{
    if (sizeof(t_float) == 8 && rng() % 8 == 0)
        return (t_float)double_edges[rng() % (sizeof double_edges / sizeof *double_edges)];
    switch (rng() % 4) {
    case 0: return table[rng() % n];
    case 1: return (t_float)std::uniform_real_distribution<double>(-0.5, 1.5)(rng);
    case 2: return (t_float)((int)(rng() % 41) - 10) / 20;  // ties on a grid
    default: {
        uint32_t b = rng();
        float f;
        memcpy(&f, &b, sizeof f);
        return (t_float)f;
    }
    }
}

// Ranges: the unit, reversed, spans that print as 0.000000 or -0.000000,
// endless and NaN ones, the largest floats, and random ones.
void range(std::mt19937 &rng, t_float *min, t_float *span)
{
    static const t_float mins[] = {0, 1, -1, 0.5f, 1e-7f, -3.4e38f, 3.4e38f, (t_float)inf,
                                   (t_float)-inf, (t_float)nan_, 0.25f};
    static const t_float spans[] = {1, -1, 2, 1e-7f, -1e-7f, 4e-7f, 1e-6f, 0.5f,
                                    3.4e38f, -3.4e38f, (t_float)inf, (t_float)-inf,
                                    (t_float)nan_, 1e-3f, 0};
    if (sizeof(t_float) == 8 && rng() % 10 == 0) {
        *min = (t_float)-1e308;
        *span = (t_float)(rng() % 2 ? 1.7976931348623157e308 : 1e308);
    } else if (rng() % 3) {
        *min = mins[rng() % (sizeof mins / sizeof *mins)];
        *span = spans[rng() % (sizeof spans / sizeof *spans)];
    } else {
        *min = (t_float)std::uniform_real_distribution<double>(-1, 1)(rng);
        *span = (t_float)std::uniform_real_distribution<double>(-3, 3)(rng);
    }
}

long long pixels(std::mt19937 &rng, bool size)
{
    static const long long places[] = {0, 3, -7, 12345, 2147483647LL, -2147483648LL,
                                       (long long)2147483647 * 2147483647};
    static const long long sizes[] = {10, 100, 333, 1000, 2147483647LL,
                                      (long long)2147483647 * 2, (long long)1000 << 31,
                                      (long long)2147483647 * 2147483647};
    if (size) return sizes[rng() % (sizeof sizes / sizeof *sizes)];
    return places[rng() % (sizeof places / sizeof *places)];
}

// Every message that changes the dictionary, in random order on a few
// dozen identifiers, each followed by walks under random views.
TEST_F(Mirror, WalkOfTheCopyIsTheGuisWalkToTheBit)
{
    std::mt19937 rng(11);
    size_t drawn = 0, walks = 0;
    const size_t ncoord = sizeof edge_coords / sizeof *edge_coords;
    const size_t nsize = sizeof edge_sizes / sizeof *edge_sizes;
    const size_t nscale = sizeof edge_scales / sizeof *edge_scales;
    for (int step = 0; step < 4000; step++) {
        int k = (int)(rng() % 40);
        t_float scale = edge_scales[rng() % nscale];
        switch (rng() % 10) {
        case 0: {
            std::vector<std::pair<int, std::pair<t_float, t_float>>> rows(rng() % 60);
            for (auto &r : rows)
                r = {(int)(rng() % 50), {pick_from(rng, edge_coords, ncoord), pick_from(rng, edge_coords, ncoord)}};
            setpoints(scale, rows);
            break;
        }
        case 1: {
            std::vector<std::pair<int, t_float>> rows(rng() % 8);
            for (auto &r : rows) r = {(int)(rng() % 50), (t_float)((int)(rng() % 12) - 3)};
            setlabels(rows);
            break;
        }
        case 2:
        case 3:
            setpoint(k, pick_from(rng, edge_coords, ncoord), pick_from(rng, edge_coords, ncoord),
                     rng() % 3 ? edge_sizes[rng() % nsize] : pick_from(rng, edge_sizes, nsize),
                     (t_float)((int)(rng() % 12) - 3), scale);
            break;
        case 4: pointsize(k, rng() % 2 ? edge_sizes[rng() % nsize] : pick_from(rng, edge_sizes, nsize)); break;
        case 5: pointcolor(k, (t_float)((int)(rng() % 12) - 3)); break;
        case 6:
        case 7: {
            // often the same few again: sizes tripled and divided many times
            std::vector<int> keys(rng() % 6);
            for (int &x : keys) x = (int)(rng() % (rng() % 2 ? 4 : 50));
            highlight(keys);
            break;
        }
        case 8:
            if (rng() % 8 == 0) clear();
            break;
        default: break;
        }
        for (int t = 0; t < 2; t++) {
            t_float xmin, xspan, ymin, yspan;
            if (rng() % 2) {
                xmin = ymin = -0.5f;
                xspan = yspan = 2;
            } else {
                range(rng, &xmin, &xspan);
                range(rng, &ymin, &yspan);
            }
            drawn += compare(pixels(rng, false), pixels(rng, false), pixels(rng, true),
                             pixels(rng, true), xmin, xspan, ymin, yspan,
                             rng() % 2 ? scale : pick_from(rng, edge_scales, nscale), rng);
            walks++;
            if (HasFailure()) return;
        }
    }
    // the table is no use unless many points are drawn, some of them with
    // endless radii
    EXPECT_GT(drawn, walks * 5);
    EXPECT_GT(endless, 0u);
}

// Sizes as the GUI holds them after many highlights of awkward values: a
// size tripled and divided back need not come back to itself in doubles,
// and the copy follows every step.
TEST_F(Mirror, HighlightedSizesFollowTclsDoubles)
{
    std::mt19937 rng(3);
    const t_float sizes[] = {1.1f, 1.3f, 7.7f, 3.4e38f, 1e-7f, 1, 1.0000001f, 12345.678f};
    for (int k = 0; k < 8; k++) setpoint(k, 0.5f, 0.5f, 1, 1, 1);
    for (int k = 0; k < 8; k++) pointsize(k, sizes[k]);
    for (int round = 0; round < 200; round++) {
        std::vector<int> keys;
        for (int j = rng() % 5; j > 0; j--) keys.push_back((int)(rng() % 9));
        highlight(keys);
        if (round % 17 == 0) pointsize((int)(rng() % 8), sizes[rng() % 8]);
        compare(0, 0, 1000, 1000, 0, 1, 0, 1, 1.1f, rng);
        if (HasFailure()) return;
    }
    // the sizes the copy holds are the dictionary's, read as doubles
    for (int k = 0; k < 8; k++) {
        Tcl_Obj *v = Tcl_GetVar2Ex(gui.interp, "o_pointdict", nullptr, TCL_GLOBAL_ONLY);
        Tcl_Obj *entry = nullptr, *size = nullptr;
        Tcl_Obj *name = Tcl_NewStringObj(key(k).c_str(), -1), *field = Tcl_NewStringObj("size", -1);
        Tcl_IncrRefCount(name);
        Tcl_IncrRefCount(field);
        ASSERT_EQ(Tcl_DictObjGet(gui.interp, v, name, &entry), TCL_OK);
        ASSERT_EQ(Tcl_DictObjGet(gui.interp, entry, field, &size), TCL_OK);
        long i = pick_find(&p, syms.get(key(k)));
        ASSERT_GE(i, 0);
        EXPECT_EQ(bits(p.p_style[pick_style_of(&p, (uint32_t)i)].s_size), bits(gui.number(size)));
        Tcl_DecrRefCount(name);
        Tcl_DecrRefCount(field);
    }
}

// Many distinct sizes over time on few entries: unused styles are dropped
// and memory stays small; many live ones at once: indices become 32-bit,
// and every entry keeps its own size and class.
TEST_F(Mirror, StylesStayRightPastSixteenBits)
{
    std::vector<t_symbol *> s;
    for (int i = 0; i < 100; i++) {
        s.push_back(syms.get(key(i)));
        pick_set_position(&p, s[i], 0.5f, 0.5f);
    }
    for (int round = 0; round < 200000; round++)
        pick_set_size(&p, s[round % 100], 1 + round * 0.25);
    EXPECT_FALSE(p.p_wide);
    EXPECT_LT(p.p_stylecap, 70000u);
    for (int i = 0; i < 100; i++) pick_set_class(&p, s[i], i % 8);
    for (int i = 0; i < 100; i++) {
        t_pick_view v = {0, 0, 100, 100, 0, 1, 0, 1, 2};
        double box[4];
        ASSERT_EQ(pick_place(&p, (uint32_t)i, &v, box), i % 8);
        double size = 1 + (199900 + i) * 0.25;
        EXPECT_EQ(box[2] - box[0], 2 * (2 * size * 0.5));
    }
    std::vector<t_symbol *> many;
    for (int i = 0; i < 70000; i++) {
        many.push_back(syms.get("m" + std::to_string(i)));
        pick_set_size(&p, many[i], 1 + i);
        pick_set_class(&p, many[i], i % 8);
    }
    EXPECT_TRUE(p.p_wide);
    EXPECT_FALSE(p.p_failed);
    for (int i = 0; i < 70000; i++) {
        const t_pick_style &st = p.p_style[pick_style_of(&p, (uint32_t)pick_find(&p, many[i]))];
        ASSERT_EQ(st.s_size, 1.0 + i);
        ASSERT_EQ(st.s_class, i % 8);
        ASSERT_EQ(st.s_keys, PICK_HAS_SIZE | PICK_HAS_CLASS);
    }
}

// Without memory for a style or the highlight list the copy holds and draws
// nothing and leaks nothing; a highlight it could not follow keeps it so
// across loads, until clear forgets the list.
TEST_F(Mirror, RunningOutOfMemoryDrawsNothing)
{
    std::vector<t_symbol *> s;
    for (int i = 0; i < 40; i++) s.push_back(syms.get(key(i)));
    t_pick_view v = {0, 0, 100, 100, 0, 1, 0, 1, 1};
    double box[4];
    int lost = 0, whole = 0;
    for (size_t fail_after = 0; fail_after < 100 && !whole; fail_after++) {
        pick_forget_highlight(&p);
        pick_reset(&p);
        mem.fail_after = fail_after;
        for (int i = 0; i < 40; i++) {
            pick_set_position(&p, s[i], 0.5f, 0.5f);
            pick_set_size(&p, s[i], 1 + i);
            pick_set_class(&p, s[i], i % 8);
        }
        pick_highlight(&p, 40, s.data());
        mem.fail_after = (size_t)-1;
        if (p.p_failed) {
            EXPECT_EQ(p.p_n, 0u);
            EXPECT_EQ(mem.bytes, pick_bytes(&p));
            pick_reset(&p);
            if (p.p_litlost) {
                lost++;
                EXPECT_TRUE(p.p_failed) << "after a reset, with the highlight lost";
                pick_forget_highlight(&p);
                pick_reset(&p);
            }
            EXPECT_FALSE(p.p_failed);
        } else {
            whole++;
            for (int i = 0; i < 40; i++) EXPECT_EQ(pick_place(&p, (uint32_t)i, &v, box), i % 8);
        }
        pick_set_position(&p, s[0], 0.5f, 0.5f);
        pick_set_size(&p, s[0], 2);
        pick_set_class(&p, s[0], 3);
        EXPECT_EQ(pick_place(&p, 0, &v, box), 3);
    }
    // failures in every step, the list's own among them, and none at the end
    EXPECT_GT(lost, 0);
    EXPECT_GT(whole, 0);
}

// Bytes of every length and value, in pieces of every size, through Tcl's
// own decoder: the doubles of every kind (NaN payloads, -0, subnormals)
// come back with the same bits.
TEST(Base64, RoundTripsThroughTclsBinaryScan)
{
    Gui gui;
    std::mt19937 rng(5);
    for (size_t n : {0, 1, 2, 3, 4, 5, 7, 100, 1001}) {
        std::vector<double> d(n);
        std::vector<uint32_t> u(n);
        std::vector<uint8_t> c(n);
        for (size_t i = 0; i < n; i++) {
            uint64_t b = (uint64_t)rng() << 32 | rng();
            static const double special[] = {0.0, -0.0, inf, -inf, 5e-324, -2.2250738585072014e-308, 1.1};
            if (i % 3 == 0) memcpy(&b, &special[i / 3 % 7], sizeof b);
            memcpy(&d[i], &b, sizeof b);
            u[i] = rng();
            c[i] = (uint8_t)rng();
        }
        for (size_t piece : {12, 13, 14, 15, 16, 20, 4096}) {
            std::vector<size_t> pieces = {piece, 12 + rng() % 40};
            gui.eval("set d [binary decode base64 {" + encode(d, pieces, b64_doubles) + "}]");
            gui.eval("binary scan $d q* d");
            gui.eval("binary scan [binary decode base64 {" + encode(u, pieces, b64_u32) + "}] iu* u");
            gui.eval("binary scan [binary decode base64 {" + encode(c, pieces, b64_u8) + "}] cu* c");
            std::vector<Tcl_Obj *> dd = gui.list(gui.var("d")), uu = gui.list(gui.var("u")),
                                   cc = gui.list(gui.var("c"));
            ASSERT_EQ(dd.size(), n);
            ASSERT_EQ(uu.size(), n);
            ASSERT_EQ(cc.size(), n);
            for (size_t i = 0; i < n; i++) {
                // Tcl_GetDoubleFromObj refuses NaN: its bits through binary format
                if (d[i] != d[i]) {
                    Tcl_SetVar2Ex(gui.interp, "x", nullptr, dd[i], TCL_GLOBAL_ONLY);
                    gui.eval("binary scan [binary format q $x] wu b");
                    Tcl_WideInt w = 0;
                    Tcl_GetWideIntFromObj(nullptr, gui.var("b"), &w);
                    EXPECT_EQ((uint64_t)w, bits(d[i])) << "NaN at " << i;
                } else {
                    EXPECT_EQ(bits(gui.number(dd[i])), bits(d[i])) << i;
                }
                Tcl_WideInt w = 0;
                Tcl_GetWideIntFromObj(nullptr, uu[i], &w);
                EXPECT_EQ((uint32_t)w, u[i]);
                Tcl_GetWideIntFromObj(nullptr, cc[i], &w);
                EXPECT_EQ((uint8_t)w, c[i]);
            }
            if (HasFailure()) return;
        }
    }
}

size_t entry_count(const t_pick &p)
{
    t_pick_view v = {10, 20, 600, 400, 0, 1, 0, 1, 3};
    size_t n = 0;
    double box[4];
    for (uint32_t i = 0; i < p.p_n; i++) n += pick_place(&p, i, &v, box) >= 0;
    return n;
}

// Writes all of v through b, sending each full piece to out.
template <class T>
void put_all(t_b64 *b, std::vector<char> &piece, std::string &out, const T *v, size_t n,
             size_t (*put)(t_b64 *, const T *, size_t))
{
    for (size_t done = put(b, v, n); done < n; done += put(b, v + done, n - done)) {
        out.append(piece.data(), b->b_len);
        b64_piece(b, piece.data(), piece.size());
    }
}

void end_all(t_b64 *b, std::vector<char> &piece, std::string &out)
{
    if (!b64_end(b)) {
        out.append(piece.data(), b->b_len);
        b64_piece(b, piece.data(), piece.size());
        b64_end(b);
    }
    out.append(piece.data(), b->b_len);
}

double ms_since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Not a test of speed: prints what the copy's walk and its base64 (and the
// GUI's decoding of it) take for 100000 points against the GUI's own walk,
// both on a canvas that does nothing, in the same run.
TEST(WalkMeasure, PrintsTheCopysWalkAgainstTheGuis)
{
    Gui gui;
    gui.eval("proc canvas {cmd args} {return 1}");
    Allocations mem;
    t_pick_alloc alloc = mem.alloc();
    t_pick p;
    pick_init(&p, &alloc);
    Symbols syms;
    std::mt19937 rng(1);
    const uint32_t n = 100000;
    std::string rows;
    pick_load_begin(&p, n);
    pick_load_style(&p, 3, 0);
    for (uint32_t i = 0; i < n; i++) {
        t_float x = (t_float)std::uniform_real_distribution<double>(-0.1, 1.1)(rng);
        t_float y = (t_float)std::uniform_real_distribution<double>(-0.1, 1.1)(rng);
        std::string k = "p" + std::to_string(i);
        pick_load_row(&p, syms.get(k), 0, 0, x, y);
        rows += k + " " + fixed(x) + " " + fixed(y) + " ";
    }
    pick_load_end(&p);
    gui.eval("::qplot::load o 3.000000 {" + rows + "}");
    const char *walk = "::qplot::walk o canvas 10 20 600 400 0.000000 1.000000 0.000000 1.000000 3.000000";
    gui.eval(walk);  // the dictionary's values read as numbers once, as after a first walk

    std::vector<double> tcl_ms, c_ms, decode_ms, loop_ms;
    std::vector<double> box(4 * 4096);
    std::vector<uint32_t> entry(4096);
    std::vector<uint8_t> fill(4096);
    std::vector<char> piece[3] = {std::vector<char>(65536), std::vector<char>(65536),
                                  std::vector<char>(65536)};
    size_t chars = 0;
    for (int round = 0; round < 5; round++) {
        auto t = std::chrono::steady_clock::now();
        gui.eval(walk);
        tcl_ms.push_back(ms_since(t));

        t = std::chrono::steady_clock::now();
        t_pick_view v = {10, 20, 600, 400, 0, 1, 0, 1, 3};
        // three words, each written through a bounded piece as a line would
        // carry it, the pieces collected here
        std::string c64, e64, f64;
        t_b64 bc, be, bf;
        b64_start(&bc, piece[0].data(), piece[0].size());
        b64_start(&be, piece[1].data(), piece[1].size());
        b64_start(&bf, piece[2].data(), piece[2].size());
        for (uint32_t from = 0; from < p.p_n;) {
            uint32_t m = pick_walk(&p, &v, &from, 4096, box.data(), entry.data(), fill.data());
            put_all(&bc, piece[0], c64, box.data(), 4 * (size_t)m, b64_doubles);
            put_all(&be, piece[1], e64, entry.data(), m, b64_u32);
            put_all(&bf, piece[2], f64, fill.data(), m, b64_u8);
        }
        end_all(&bc, piece[0], c64);
        end_all(&be, piece[1], e64);
        end_all(&bf, piece[2], f64);
        c_ms.push_back(ms_since(t));
        chars = c64.size() + e64.size() + f64.size();

        Tcl_SetVar2Ex(gui.interp, "c64", nullptr, Tcl_NewStringObj(c64.c_str(), (int)c64.size()),
                      TCL_GLOBAL_ONLY);
        Tcl_SetVar2Ex(gui.interp, "e64", nullptr, Tcl_NewStringObj(e64.c_str(), (int)e64.size()),
                      TCL_GLOBAL_ONLY);
        Tcl_SetVar2Ex(gui.interp, "f64", nullptr, Tcl_NewStringObj(f64.c_str(), (int)f64.size()),
                      TCL_GLOBAL_ONLY);
        t = std::chrono::steady_clock::now();
        gui.eval("binary scan [binary decode base64 $c64] q* coords;"
                 "binary scan [binary decode base64 $e64] iu* entries;"
                 "binary scan [binary decode base64 $f64] cu* fills");
        decode_ms.push_back(ms_since(t));
        gui.eval("if {[llength $coords] != 4 * [llength $entries] || [llength $fills] != [llength $entries]} {error {lists differ}}");
        // a loop the GUI could draw them with, on the same canvas
        t = std::chrono::steady_clock::now();
        gui.eval("apply {{c coords fills} {set colours {black red green blue yellow magenta cyan orange}\n"
                 "foreach {x1 y1 x2 y2} $coords f $fills {"
                 "$c create oval $x1 $y1 $x2 $y2 -fill [lindex $colours $f] -tags o_points}}}"
                 " canvas $coords $fills");
        loop_ms.push_back(ms_since(t));
    }
    for (auto *v : {&tcl_ms, &c_ms, &decode_ms, &loop_ms}) std::sort(v->begin(), v->end());
    double c = c_ms[2], decode = decode_ms[2], loop = loop_ms[2], tcl = tcl_ms[2];
    printf("walk of %u points, %zu drawn, medians of 5: GUI's walk %.2f ms; copy's walk and "
           "base64 %.2f ms (%zu characters); GUI's decoding %.2f ms, its loop creating the "
           "ovals from the decoded lists %.2f ms\n",
           n, entry_count(p), tcl, c, chars, decode, loop);
    printf("ratios: GUI's walk / copy's walk and base64 %.1f; GUI's walk / (copy's walk, base64, "
           "decoding and loop) %.2f\n",
           tcl / c, tcl / (c + decode + loop));
    pick_free(&p);
}

}  // namespace
