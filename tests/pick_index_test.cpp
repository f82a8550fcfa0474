// The picking index without a host: the GUI's numbers against the C
// library's and Tcl's reading of the "%f" text, the candidate test against
// the GUI's own walk in a real Tcl interpreter, and queries after loads and
// updates against the plain reading of pick_model.h.
#include <gtest/gtest.h>
#include <tcl.h>

#include <math.h>

#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "pick_index.h"
#include "pick_model.h"

using namespace pickmodel;

namespace {

const t_float inf = std::numeric_limits<t_float>::infinity();
const t_float nan_ = std::numeric_limits<t_float>::quiet_NaN();

std::string text_of(t_float f)
{
    char buf[400];
    snprintf(buf, sizeof buf, "%f", (double)f);
    return buf;
}

bool same(double a, double b) { return memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b); }

TEST(PickNumbers, AreWhatTheCLibraryAndTclReadFromTheText)
{
    std::vector<t_float> values = {0.0f, -0.0f, 1e-7f, -1e-7f, 4.9e-7f, 5e-7f, 5.1e-7f,
                                   1e-6f, 0.1f, -0.1f, 1.0f, 2.5f, 0.0078125f, -0.0078125f,
                                   3.4e38f, -3.4e38f, 1e30f, 16777217.0f, 0.3f, 1e-45f,
                                   inf, -inf, nan_, -nan_};
    // exact ties at the sixth decimal: odd multiples of 2^-7 .. 2^-20
    for (int e = 7; e <= 20; e++)
        for (int m = 1; m < 40; m += 2) values.push_back((t_float)ldexp(m, -e));
    std::mt19937 rng(7);
    for (int i = 0; i < 200000; i++) {
        uint32_t bits = rng();
        float f;
        memcpy(&f, &bits, sizeof f);
        values.push_back((t_float)f);
        values.push_back((t_float)std::uniform_real_distribution<double>(-10, 10)(rng));
    }
    for (t_float f : values) ASSERT_TRUE(same(pick_gui_number(f), gui_number(f))) << text_of(f);

    Tcl_Interp *interp = Tcl_CreateInterp();
    for (size_t i = 0; i < values.size(); i += 37) {
        t_float f = values[i];
        if (f != f) continue;  // Tcl reads nan as no number at all
        std::string t = text_of(f);
        Tcl_Obj *o = Tcl_NewStringObj(t.c_str(), -1);
        Tcl_IncrRefCount(o);
        double d;
        ASSERT_EQ(Tcl_GetDoubleFromObj(interp, o, &d), TCL_OK) << t;
        EXPECT_TRUE(same(d, pick_gui_number(f))) << t;
        Tcl_DecrRefCount(o);
    }
    Tcl_DeleteInterp(interp);
}

std::string view_tcl()
{
    std::ifstream f(QPLOT_VIEW_TCL);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The walk of the GUI, on a canvas that only counts the ovals, draws the
// entries the index takes as candidates: every coordinate and range from a
// table of edge values, as the plug-in writes them.
TEST(PickCandidates, AreTheEntriesTheWalkDraws)
{
    Tcl_Interp *interp = Tcl_CreateInterp();
    std::string script = view_tcl();
    ASSERT_EQ(Tcl_EvalEx(interp, script.c_str(), (int)script.size(), TCL_EVAL_GLOBAL), TCL_OK)
        << Tcl_GetStringResult(interp);
    ASSERT_EQ(Tcl_Eval(interp, "proc canvas {cmd args} {if {$cmd eq {create}} {incr ::ovals}}"),
              TCL_OK);

    const std::vector<t_float> coords = {0, -0.0f, 1e-7f, -1e-7f, 5e-7f, -5e-7f, 1e-6f, -1e-6f,
                                         0.5f, 1, 1.0000001f, 0.9999999f, 2, -1, 1e-3f,
                                         3.4e38f, -3.4e38f, inf, -inf, nan_};
    const struct {
        t_float min, span;
    } ranges[] = {{0, 1}, {1, -1}, {0, 1e-7f}, {0, -1e-7f}, {1e-7f, 1e-6f}, {0, 1e-6f},
                  {-1, 2}, {0, inf}, {0, -inf}, {inf, -inf}, {-inf, inf}, {nan_, 1}, {0, nan_},
                  {-3.4e38f, 3.4e38f}, {3.4e38f, -3.4e38f}, {0.5f, 0.5f}, {-1e-7f, 1}};

    Allocations mem;
    t_pick_alloc alloc = mem.alloc();
    t_pick p;
    pick_init(&p, &alloc);
    Symbols syms;
    std::string entries;
    pick_load_begin(&p, coords.size() * coords.size());
    for (size_t i = 0; i < coords.size(); i++)
        for (size_t j = 0; j < coords.size(); j++) {
            std::string key = std::to_string(i) + "," + std::to_string(j);
            pick_load_row(&p, syms.get(key), 0, 0, coords[i], coords[j]);
            entries += key + " {x " + text_of(coords[i]) + " y " + text_of(coords[j]) +
                       " size 3.000000 class black} ";
        }
    pick_load_end(&p);
    ASSERT_EQ(Tcl_SetVar(interp, "o_pointdict", entries.c_str(), TCL_GLOBAL_ONLY) != nullptr, true);

    for (const auto &rx : ranges)
        for (const auto &ry : ranges) {
            std::string walk = "::qplot::walk o canvas 0 0 100 100 " + text_of(rx.min) + " " +
                               text_of(rx.span) + " " + text_of(ry.min) + " " +
                               text_of(ry.span) + " 3.000000";
            ASSERT_EQ(Tcl_Eval(interp, walk.c_str()), TCL_OK) << walk << Tcl_GetStringResult(interp);
            t_pick_query q = query(0, 0, rx.min, rx.span, ry.min, ry.span, 100, 100);
            for (size_t i = 0; i < coords.size(); i++)
                for (size_t j = 0; j < coords.size(); j++) {
                    std::string key = std::to_string(i) + "," + std::to_string(j);
                    // what the walk drew: identifier -> oval, a list read as a dictionary
                    std::string has = "dict exists $::o_items {" + key + "}";
                    bool drawn = Tcl_Eval(interp, has.c_str()) == TCL_OK &&
                                 std::string(Tcl_GetStringResult(interp)) == "1";
                    long e = pick_find(&p, syms.get(key));
                    ASSERT_GE(e, 0);
                    EXPECT_EQ(drawn, pick_is_candidate(&p, (uint32_t)e, &q) != 0)
                        << walk << ": " << text_of(coords[i]) << " " << text_of(coords[j]);
                }
            // and the index answers with exactly those, in some order
            std::vector<t_pick_hit> hits(coords.size() * coords.size());
            uint32_t n = pick_nearest(&p, &q, (uint32_t)hits.size(), hits.data());
            const char *ovals = Tcl_GetVar(interp, "::ovals", TCL_GLOBAL_ONLY);
            EXPECT_EQ(n, (uint32_t)(ovals ? atoi(ovals) : 0)) << walk;
            Tcl_UnsetVar(interp, "::ovals", TCL_GLOBAL_ONLY);
        }
    pick_free(&p);
    EXPECT_FALSE(mem.bad);
    EXPECT_TRUE(mem.held.empty());
    Tcl_DeleteInterp(interp);
}

// The index and the model loaded with the same rows, and the same updates.
class PickIndex : public ::testing::Test {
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

    // n random rows: positions on a coarse grid (many equal distances and
    // duplicates) and a spread beyond 0..1; one identifier in ten repeats.
    void load(size_t n, std::mt19937 &rng)
    {
        pick_reset(&p);
        model.reset();
        pick_load_begin(&p, (uint32_t)n);
        for (size_t i = 0; i < n; i++) {
            size_t k = rng() % 10 == 0 && i ? rng() % i : i;
            t_symbol *s = syms.get("p" + std::to_string(k));
            bool number = k % 3 == 0;
            t_float x = coarse(rng), y = coarse(rng);
            pick_load_row(&p, s, number, (t_float)k, x, y);
            model.load_row(s, number, (t_float)k, x, y);
        }
        pick_load_end(&p);
    }

    static t_float coarse(std::mt19937 &rng)
    {
        switch (rng() % 4) {
        case 0: return (t_float)((int)(rng() % 21) - 5) / 10;  // -0.5 .. 1.5 in tenths
        case 1: return (t_float)std::uniform_real_distribution<double>(-0.5, 1.5)(rng);
        case 2: return (t_float)((rng() % 3) * 0.5);
        default: return (t_float)std::uniform_real_distribution<double>(0, 1)(rng) * 1e-5f;
        }
    }

    void check(const t_pick_query &q, size_t k, const std::string &what)
    {
        std::vector<t_pick_hit> want = model.nearest(q, k);
        std::vector<t_pick_hit> got(k);
        got.resize(pick_nearest(&p, &q, (uint32_t)k, got.data()));
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].h_entry, want[i].h_entry) << what << " rank " << i;
            EXPECT_TRUE(same(got[i].h_dist, want[i].h_dist)) << what << " rank " << i;
        }
    }

    void check_table(std::mt19937 &rng, const std::string &when)
    {
        const struct {
            const char *name;
            t_float xmin, xspan, ymin, yspan;
            int w, h;
        } views[] = {
            {"unit", 0, 1, 0, 1, 200, 200},
            {"units differ", 0, 1, 0, 0.001f, 300, 100},
            {"reversed x", 1, -1, 0, 1, 200, 150},
            {"reversed both", 1.5f, -2, 1, -1, 100, 100},
            {"tiny", 0, 1e-5f, 0, 1e-5f, 50, 50},
            {"empty span", 0, 1e-7f, 0, 1, 100, 100},
        };
        const size_t ks[] = {1, 2, 5, 17, 1000000};
        for (const auto &v : views)
            for (size_t k : ks)
                for (int t = 0; t < 8; t++) {
                    t_float qx = v.xmin + v.xspan * (t_float)std::uniform_real_distribution<double>(-0.2, 1.2)(rng);
                    t_float qy = v.ymin + v.yspan * (t_float)std::uniform_real_distribution<double>(-0.2, 1.2)(rng);
                    if (t == 0) qx = qy = 0.5f;  // on a grid point: ties
                    t_pick_query q = query(qx, qy, v.xmin, v.xspan, v.ymin, v.yspan, v.w, v.h);
                    check(q, k > 10000 ? model.entries.size() + 3 : k,
                          when + ", " + v.name + ", k " + std::to_string(k));
                }
    }

    Allocations mem;
    t_pick_alloc alloc;
    t_pick p;
    Model model;
    Symbols syms;
};

TEST_F(PickIndex, QueriesAfterLoadsAndUpdatesMatchTheModel)
{
    std::mt19937 rng(1);
    for (size_t n : {0, 1, 2, 7, 64, 1000, 5000}) {
        load(n, rng);
        if (n % 2) check_table(rng, "load of " + std::to_string(n));
        // single updates: moves, additions, entries without position, moves
        // out of reach (NaN, infinite) and back; after the even loads the
        // first ones come before any query has built the tree
        for (int u = 0; u < 400; u++) {
            t_symbol *s = syms.get("p" + std::to_string(rng() % (n + 50)));
            switch (rng() % 6) {
            case 0: pick_touch(&p, s); model.touch(s); break;
            case 1: {
                t_float bad = rng() % 2 ? nan_ : inf;
                pick_set_position(&p, s, bad, 0.5f);
                model.set_position(s, bad, 0.5f);
                break;
            }
            default: {
                t_float x = coarse(rng), y = coarse(rng);
                pick_set_position(&p, s, x, y);
                model.set_position(s, x, y);
            }
            }
            if (u % 50 == 49) check_table(rng, "updates after a load of " + std::to_string(n));
        }
    }
    pick_reset(&p);
    model.reset();
    check_table(rng, "reset");
}

TEST_F(PickIndex, KeepsOrderAndKindOfEachIdentifier)
{
    t_symbol *a = syms.get("7"), *b = syms.get("b"), *c = syms.get("c");
    pick_touch(&p, c);  // a class only: its place, no candidate
    pick_load_begin(&p, 3);
    pick_load_row(&p, a, 1, 7, 0.5f, 0.5f);
    pick_load_row(&p, b, 0, 0, 0.5f, 0.5f);
    pick_load_row(&p, a, 0, 0, 0.25f, 0.25f);  // the same text as a symbol
    pick_load_end(&p);
    ASSERT_EQ(pick_find(&p, c), 0);
    ASSERT_EQ(pick_find(&p, a), 1);
    EXPECT_EQ(p.p_entry[1].e_number, 7);
    EXPECT_TRUE(pick_entry_is_number(&p.p_entry[1]));  // still a number
    t_pick_query q = query(0.5f, 0.5f, 0, 1, 0, 1, 100, 100);
    t_pick_hit hits[4];
    ASSERT_EQ(pick_nearest(&p, &q, 4, hits), 2u);
    EXPECT_EQ(hits[0].h_entry, 2u);
    EXPECT_EQ(hits[1].h_entry, 1u);
    pick_set_position(&p, c, 0.5f, 0.5f);  // equal to b, earlier in order
    ASSERT_EQ(pick_nearest(&p, &q, 4, hits), 3u);
    EXPECT_EQ(hits[0].h_entry, 0u);
    EXPECT_EQ(hits[1].h_entry, 2u);
}

// 40 bytes a point besides the identifiers, with 32-bit floats: after a
// load, and after growing one setpoint at a time and many moves.
TEST_F(PickIndex, HoldsAtMostFortyBytesAPoint)
{
    if (sizeof(t_float) != 4) GTEST_SKIP() << "the bound is for 32-bit floats";
    std::mt19937 rng(3);
    std::vector<t_symbol *> s;
    for (int i = 0; i < 100000; i++) s.push_back(syms.get("s" + std::to_string(i)));
    pick_load_begin(&p, (uint32_t)s.size());
    for (t_symbol *x : s) pick_load_row(&p, x, 0, 0, (t_float)(rng() % 1000), (t_float)(rng() % 1000));
    pick_load_end(&p);
    EXPECT_LE(pick_bytes(&p), 40 * s.size());
    EXPECT_EQ(mem.bytes, pick_bytes(&p));
    pick_reset(&p);
    for (int i = 0; i < 100000; i++) pick_set_position(&p, s[i], (t_float)i, (t_float)(rng() % 1000));
    for (int i = 0; i < 300000; i++)
        pick_set_position(&p, s[rng() % s.size()], (t_float)(rng() % 1000), (t_float)(rng() % 1000));
    EXPECT_LE(pick_bytes(&p), 40 * s.size());
    EXPECT_EQ(mem.bytes, pick_bytes(&p));
}

// Without memory the copy holds nothing and answers nothing, leaks nothing,
// and a reset makes it whole again.
TEST_F(PickIndex, RunningOutOfMemoryAnswersNothing)
{
    std::mt19937 rng(5);
    for (size_t fail_after = 0; fail_after < 12; fail_after++) {
        mem.fail_after = (size_t)-1;
        load(300, rng);
        mem.fail_after = fail_after;
        for (int i = 0; i < 300; i++)
            pick_set_position(&p, syms.get("new" + std::to_string(i)), (t_float)i / 300, 0.5f);
        mem.fail_after = (size_t)-1;
        t_pick_query q = query(0.5f, 0.5f, 0, 1, 0, 1, 100, 100);
        t_pick_hit hit;
        if (p.p_failed) {
            EXPECT_EQ(pick_nearest(&p, &q, 1, &hit), 0u);
            EXPECT_EQ(mem.bytes, 0u);
        }
        pick_reset(&p);
        pick_set_position(&p, syms.get("a"), 0.5f, 0.5f);
        EXPECT_EQ(pick_nearest(&p, &q, 1, &hit), 1u);
    }
}

}  // namespace
