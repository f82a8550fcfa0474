// The plot's arithmetic and the walk of a full redraw without a host,
// against the model of the arithmetic (plot_model.h): every oval the walk
// gives, and every point it passes over, is the model's to the last bit,
// for points and ranges of any size; and the base64 writer against Tcl's
// decoder.
#include <gtest/gtest.h>
#include <tcl.h>

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base64.h"
#include "host_stand_ins.h"
#include "plot_model.h"
#include "pointstore.h"
#include "view_geometry.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();

uint64_t bits(double d)
{
    uint64_t b;
    memcpy(&b, &d, sizeof b);
    return b;
}

void *get(size_t n) { return calloc(n ? n : 1, 1); }
void *resize(void *p, size_t, size_t n) { return realloc(p, n ? n : 1); }
void release(void *p, size_t) { free(p); }

// A store of points, each with its values kept beside for the model.
struct Points {
    struct P {
        t_float x, y;
        double size;
        int cls;
    };
    t_store s;
    std::vector<P> p;
    hoststandins::Symbols syms;
    Points()
    {
        static const t_store_alloc a = {get, resize, release};
        store_init(&s, &a);
    }
    ~Points() { store_free(&s); }
    void add(t_float x, t_float y, double size, int cls)
    {
        ASSERT_TRUE(store_set_point(&s, syms.get("p" + std::to_string(p.size())), x, y, size, cls));
        p.push_back({x, y, size, cls});
    }
};

// Every entry of the walk, in runs of at most room ovals, against the
// model: the same entries drawn, in order, with the same fills and the same
// corners to the last bit; plot_oval agrees for each.
void walk_as_model(const Points &pts, const t_plot_view &v, uint32_t room, const std::string &what)
{
    plotmodel::View mv;
    mv.left = v.v_left;
    mv.top = v.v_top;
    mv.width = v.v_width;
    mv.height = v.v_height;
    mv.xmin = v.v_xmin;
    mv.xspan = v.v_xspan;
    mv.ymin = v.v_ymin;
    mv.yspan = v.v_yspan;
    mv.scale = v.v_scale;
    std::vector<double> box(4 * room);
    std::vector<uint32_t> entry(room);
    std::vector<uint8_t> fill(room);
    size_t next = 0;  // the model's next point to look at
    for (uint32_t from = 0; from < pts.s.st_n;) {
        uint32_t n = plot_walk(&pts.s, &v, &from, room, box.data(), entry.data(), fill.data());
        ASSERT_LE(n, room);
        for (uint32_t k = 0; k < n; k++) {
            double want[4];
            while (next < pts.p.size() &&
                   !plotmodel::oval(mv, pts.p[next].x, pts.p[next].y, pts.p[next].size, want)) {
                double ignored[4];
                ASSERT_EQ(plot_oval(&pts.s, (uint32_t)next, &v, ignored), -1) << what << ": " << next;
                next++;
            }
            ASSERT_LT(next, pts.p.size()) << what << ": the walk draws more than the model";
            ASSERT_EQ(entry[k], next) << what;
            ASSERT_EQ(fill[k], pts.p[next].cls) << what;
            for (int c = 0; c < 4; c++)
                ASSERT_EQ(bits(box[4 * k + c]), bits(want[c])) << what << ": " << next << " corner " << c;
            double one[4];
            ASSERT_EQ(plot_oval(&pts.s, (uint32_t)next, &v, one), pts.p[next].cls) << what;
            ASSERT_EQ(memcmp(one, &box[4 * k], sizeof one), 0) << what;
            next++;
        }
    }
    double want[4];
    for (; next < pts.p.size(); next++)
        ASSERT_FALSE(plotmodel::oval(mv, pts.p[next].x, pts.p[next].y, pts.p[next].size, want))
            << what << ": the model draws " << next;
}

// Points in units of any size draw as they do in units near 1: for scales
// from 1e-30 to 1e30, and x and y in different ones, the points of the
// same plot scaled lie at the very same pixels, and the walk is the
// model's; edges, points beyond them, reversed ranges and endless values
// included.
TEST(Walk, PointsOfAnyUnitsLieWhereTheyLieInUnitsNearOne)
{
    const std::vector<std::pair<double, double>> scales = {
        {1, 1},       {1e-30, 1e-30}, {1e-20, 1e-20}, {1e-7, 1e-7}, {1e-6, 1e-6},
        {1e5, 1e5},   {1e20, 1e20},   {1e30, 1e30},   {1e-7, 1e5},  {1e30, 1e-30},
    };
    // places in units of 1/64, which scale exactly by powers of two; and
    // the view in the same units: 0..1 on x, 1..-1 on y
    std::mt19937 rng(2);
    std::vector<std::pair<int, int>> at;
    for (int i = 0; i < 3000; i++) at.push_back({(int)(rng() % 96) - 16, (int)(rng() % 160) - 80});
    for (int e : {0, 64}) at.push_back({e, 64}), at.push_back({e, -64});  // the corners
    std::vector<double> first;
    for (auto [sx, sy] : scales) {
        // a power of two near each scale, so that the places stay exact
        double ux = ldexp(1.0, (int)lround(log2(sx))), uy = ldexp(1.0, (int)lround(log2(sy)));
        if (PD_FLOATSIZE == 32 && (ux * 64 > FLT_MAX || uy * 64 > FLT_MAX)) continue;
        Points pts;
        for (auto [i, j] : at) pts.add((t_float)(i / 64.0 * ux), (t_float)(j / 64.0 * uy), 2, (i + j) & 7);
        pts.add((t_float)inf, 0, 2, 1);
        pts.add((t_float)(0.5 * ux), -(t_float)inf, 2, 1);
        t_plot_view v = {10, 20, 300, 200, 0, (t_float)ux, (t_float)uy, (t_float)(-2 * uy), 3};
        std::string what = "scale " + std::to_string(sx) + " x " + std::to_string(sy);
        walk_as_model(pts, v, 64, what);
        std::vector<double> corners;
        double box[4];
        for (uint32_t i = 0; i < pts.s.st_n; i++)
            if (plot_oval(&pts.s, i, &v, box) >= 0) corners.insert(corners.end(), box, box + 4);
        ASSERT_GT(corners.size(), 4u * 1500) << what;
        if (first.empty())
            first = corners;
        else
            EXPECT_EQ(corners, first) << what << " draws elsewhere than units of 1";
    }
}

// Random values and views, NaN and the infinities among them, in runs of
// every size the plug-in uses.
TEST(Walk, IsTheModelsForAnyValues)
{
    std::mt19937 rng(8);
    auto value = [&](t_float unit) -> t_float {
        switch (rng() % 10) {
        case 0: return (t_float)inf;
        case 1: return -(t_float)inf;
        case 2: return std::numeric_limits<t_float>::quiet_NaN();
        case 3: return (t_float)((int)(rng() % 5) - 1) * unit / 2;  // on and beside the edges
        default: return (t_float)std::uniform_real_distribution<double>(-0.5, 1.5)(rng) * unit;
        }
    };
    for (int round = 0; round < 40; round++) {
        t_float unit = (t_float)pow(10.0, (int)(rng() % 40) - 20);
        Points pts;
        for (int i = 0; i < 500; i++) pts.add(value(unit), value(unit), 1 + rng() % 9 / 2.0, (int)(rng() % 8));
        t_float span = rng() % 5 ? unit : -unit;
        t_plot_view v = {(long long)(rng() % 1000), (long long)(rng() % 1000),
                         (long long)(10 + rng() % 2000), (long long)(10 + rng() % 2000),
                         value(unit), span, value(unit), rng() % 7 ? unit : (t_float)inf,
                         (t_float)(1 + rng() % 7)};
        walk_as_model(pts, v, 1 + rng() % 100, "round " + std::to_string(round));
    }
}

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

// A Tcl interpreter to decode base64 in.
class Gui {
public:
    Gui() { interp = Tcl_CreateInterp(); }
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

}  // namespace
