// The point set's storage without a host, beside the model of what its
// points must be (dict_model.h) and of the picking rule (plot_model.h):
// after loads and every kind of change the entries, their keys, values and
// order and the highlight list are the model's; nearest, within and inside
// answer as the brute force does; a change that runs out of memory changes nothing; and
// a point costs at most 40 bytes.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dict_model.h"
#include "host_stand_ins.h"
#include "plot_model.h"
#include "pointstore.h"

using hoststandins::Allocations;
using hoststandins::Symbols;

namespace {

const t_float inf = std::numeric_limits<t_float>::infinity();
const t_float nan_ = std::numeric_limits<t_float>::quiet_NaN();
const bool host_double = PD_FLOATSIZE == 64;

bool same(double a, double b) { return memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b); }

// The store and the model, changed by the same messages.
class Store : public ::testing::Test {
protected:
    void SetUp() override
    {
        alloc = mem.alloc();
        store_init(&s, &alloc);
    }
    void TearDown() override
    {
        store_free(&s);
        EXPECT_FALSE(mem.bad);
        EXPECT_TRUE(mem.held.empty());
    }

    std::string key(size_t k) { return "p" + std::to_string(k); }

    // Each change returns whether the store took it; the model follows
    // only what the store took.
    bool load(const std::vector<dictmodel::Dict::Row> &rows, double scale)
    {
        t_store fresh;
        if (!store_load_begin(&s, &fresh, (uint32_t)rows.size(), (t_float)scale, 0)) return false;
        for (const auto &r : rows)
            store_load_row(&fresh, syms.get(r.id), r.id[0] == 'n', 7, (t_float)r.x, (t_float)r.y);
        store_load_end(&s, &fresh);
        model.load(rows, scale);
        return true;
    }
    bool set_point(const std::string &id, t_float x, t_float y, double size, int cls)
    {
        if (!store_set_point(&s, syms.get(id), x, y, size, cls)) return false;
        model.set_point(id, x, y, size, cls);
        return true;
    }
    bool set_size(const std::string &id, double size)
    {
        if (!store_set_size(&s, syms.get(id), size)) return false;
        model.at(id).set_size(size);
        return true;
    }
    bool set_class(const std::string &id, int cls)
    {
        if (!store_set_class(&s, syms.get(id), cls)) return false;
        model.at(id).set_class(cls);
        return true;
    }
    bool highlight(const std::vector<std::string> &names)
    {
        std::vector<t_atom> atoms(names.size());
        for (size_t i = 0; i < names.size(); i++) SETSYMBOL(&atoms[i], syms.get(names[i]));
        if (!store_highlight(&s, (int)atoms.size(), atoms.data())) return false;
        model.highlight(names);
        return true;
    }
    bool unhighlight()
    {
        if (!store_unhighlight(&s)) return false;
        model.unhighlight();
        return true;
    }

    // The store holds exactly the model's entries, keys, values and list.
    void same_as_model(const std::string &when)
    {
        ASSERT_EQ(s.st_n, model.order.size()) << when;
        for (uint32_t i = 0; i < s.st_n; i++) {
            const t_store_entry *e = &s.st_entry[i];
            ASSERT_EQ(std::string(e->e_sym->s_name), model.order[i]) << when;
            const dictmodel::Entry &m = model.map.at(model.order[i]);
            const t_store_style *st = store_style(&s, i);
            std::string order;
            for (int at = 0; at < 6; at += 2) {
                int g = (st->s_order >> at) & 3;
                if (g) order += "?psc"[g];
            }
            ASSERT_EQ(order, m.order) << when << ": " << model.order[i];
            ASSERT_EQ(store_positioned(e), m.has('p')) << when;
            if (m.has('p')) {
                ASSERT_TRUE(same(e->e_x, m.x) && same(e->e_y, m.y)) << when << ": " << model.order[i];
            }
            ASSERT_EQ((st->s_keys & STORE_HAS_SIZE) != 0, m.has('s')) << when;
            if (m.has('s')) ASSERT_TRUE(same(st->s_size, m.size)) << when << ": " << model.order[i];
            ASSERT_EQ((st->s_keys & STORE_HAS_CLASS) != 0, m.has('c')) << when;
            if (m.has('c')) ASSERT_EQ(st->s_class, m.cls) << when;
        }
        ASSERT_EQ(s.st_nlit, model.lit.size()) << when;
        for (uint32_t k = 0; k < s.st_nlit; k++)
            ASSERT_EQ(std::string(s.st_lit[k]->s_name), model.lit[k]) << when;
    }

    // The views the queries are held to the model in: units of several
    // sizes, reversed, edges between the values, endless spans.
    struct View {
        const char *name;
        t_float xmin, xspan, ymin, yspan;
        int w, h;
    };
    static inline const View views[] = {
        {"unit", 0, 1, 0, 1, 200, 200},
        {"units differ", 0, 1, 0, 0.001f, 300, 100},
        {"reversed x", 1, -1, 0, 1, 200, 150},
        {"reversed both", 1.5f, -2, 1, -1, 100, 100},
        {"tiny", 0, 1e-5f, 0, 1e-5f, 50, 50},
        {"tinier", 0, 1e-7f, 0, 1, 100, 100},
        {"edges between the values", 0.1f, 0.7f, -0.3f, 1.1f, 150, 90},
        {"endless span", 0, inf, 0, 1, 100, 100},
        {"endless", 0, inf, -inf, inf, 100, 100},
    };

    // nearest against the model's brute force, in every view, for K of
    // several sizes.
    void nearest_as_model(std::mt19937 &rng, const std::string &when)
    {
        for (const auto &v : views)
            for (size_t k : {1, 2, 5, 17, 1000000})
                for (int t = 0; t < 6; t++) {
                    std::uniform_real_distribution<double> u(-0.2, 1.2);
                    t_float qx = v.xmin + v.xspan * (t_float)u(rng), qy = v.ymin + v.yspan * (t_float)u(rng);
                    if (t == 0) qx = qy = 0.5f;  // on a grid point: ties
                    if (t == 1) qx = nan_;
                    size_t kk = k > 10000 ? model.order.size() + 3 : k;
                    t_store_query q = {qx, qy, v.xmin, v.xspan, v.ymin, v.yspan, (double)v.w, (double)v.h};
                    plotmodel::Query mq = {qx, qy, v.xmin, v.xspan, v.ymin, v.yspan, (double)v.w, (double)v.h};
                    std::vector<plotmodel::Hit> want = plotmodel::nearest(
                        mq, model.order, kk, [&](const std::string &id, double *x, double *y) {
                            const dictmodel::Entry &e = model.map.at(id);
                            *x = e.x;
                            *y = e.y;
                            return e.has('p');
                        });
                    std::vector<t_store_hit> got(kk);
                    got.resize(store_nearest(&s, &q, (uint32_t)kk, got.data()));
                    std::string what = when + ", " + v.name + ", k " + std::to_string(k);
                    ASSERT_EQ(got.size(), want.size()) << what;
                    for (size_t i = 0; i < got.size(); i++) {
                        ASSERT_EQ(got[i].h_entry, want[i].index) << what << " rank " << i;
                        ASSERT_TRUE(same(got[i].h_dist, want[i].dist)) << what << " rank " << i;
                    }
                }
    }

    // within and inside against the model's brute force, in every view,
    // with radii and rectangles from none to all of the plot.
    void regions_as_model(std::mt19937 &rng, const std::string &when)
    {
        auto get = [&](const std::string &id, double *x, double *y) {
            const dictmodel::Entry &e = model.map.at(id);
            *x = e.x;
            *y = e.y;
            return e.has('p');
        };
        std::uniform_real_distribution<double> u(-0.2, 1.2);
        for (const auto &v : views)
            for (int t = 0; t < 8; t++) {
                t_float qx = v.xmin + v.xspan * (t_float)u(rng);
                t_float qy = v.ymin + v.yspan * (t_float)u(rng);
                if (t == 0) qx = qy = 0.5f;  // on a grid point: ties, and points on the circle
                if (t == 1) qy = nan_;
                double w = v.w, h = v.h;
                t_store_query q = {qx, qy, v.xmin, v.xspan, v.ymin, v.yspan, w, h};
                plotmodel::Query mq = {qx, qy, v.xmin, v.xspan, v.ymin, v.yspan, w, h};
                for (double r : {-1.0, 0.0, 10.0, 20.0, 57.3, 1e9, (double)inf, (double)nan_})
                    for (uint32_t k : {1u, 4u, 0xffffffffu}) {
                        std::string what = when + ", " + v.name + ", within " + std::to_string(r) +
                                           " k " + std::to_string(k);
                        std::vector<plotmodel::Hit> want =
                            plotmodel::within(mq, model.order, r, k, get);
                        t_store_hits got;
                        ASSERT_TRUE(store_within(&s, &q, r, k, &got)) << what;
                        ASSERT_EQ(got.h_n, want.size()) << what;
                        for (size_t i = 0; i < want.size(); i++) {
                            ASSERT_EQ(got.h_hit[i].h_entry, want[i].index) << what << " rank " << i;
                            ASSERT_TRUE(same(got.h_hit[i].h_dist, want[i].dist))
                                << what << " rank " << i;
                        }
                        store_hits_free(&s, &got);
                    }
                // a rectangle from the place to another, corners either way
                t_float x2 = v.xmin + v.xspan * (t_float)u(rng);
                t_float y2 = v.ymin + v.yspan * (t_float)u(rng);
                if (t == 2) x2 = qx;  // a line: only points on it
                if (t == 3) x2 = -inf, y2 = inf;
                std::vector<size_t> want = plotmodel::inside(mq, model.order, qx, qy, x2, y2, get);
                for (int turn = 0; turn < 2; turn++) {
                    t_store_entries got;
                    std::string what = when + ", " + v.name + ", inside " + std::to_string(t);
                    ASSERT_TRUE(turn ? store_inside(&s, &q, x2, qy, qx, y2, &got)
                                     : store_inside(&s, &q, qx, qy, x2, y2, &got))
                        << what;
                    ASSERT_EQ(got.e_n, want.size()) << what;
                    for (size_t i = 0; i < want.size(); i++)
                        ASSERT_EQ(got.e_at[i], want[i]) << what << " at " << i;
                    store_entries_free(&s, &got);
                }
            }
    }

    // Places on a coarse grid (many equal distances and duplicates), a
    // spread beyond 0..1, and tiny ones.
    static t_float coarse(std::mt19937 &rng)
    {
        switch (rng() % 4) {
        case 0: return (t_float)((int)(rng() % 21) - 5) / 10;
        case 1: return (t_float)std::uniform_real_distribution<double>(-0.5, 1.5)(rng);
        case 2: return (t_float)((rng() % 3) * 0.5);
        default: return (t_float)std::uniform_real_distribution<double>(0, 1)(rng) * 1e-5f;
        }
    }

    // One change of any kind, to identifiers among the first n + 50.
    bool any_change(std::mt19937 &rng, size_t n)
    {
        std::string id = key(rng() % (n + 50));
        switch (rng() % 8) {
        case 0: return set_class(id, (int)(rng() % 8));
        case 1: return set_size(id, 1 + rng() % 5);
        case 2: return set_point(id, rng() % 2 ? nan_ : inf, 0.5f, 3, 1);
        case 3: {
            std::vector<std::string> names;
            for (int k = rng() % 4; k > 0; k--) names.push_back(key(rng() % (n + 50)));
            return highlight(names);
        }
        case 4: return unhighlight();
        default: return set_point(id, coarse(rng), coarse(rng), (double)(1 + rng() % 4), (int)(rng() % 8));
        }
    }

    Allocations mem;
    t_store_alloc alloc;
    t_store s;
    dictmodel::Dict model;
    Symbols syms;
};

TEST_F(Store, ChangesAndQueriesFollowTheModel)
{
    std::mt19937 rng(1);
    for (size_t n : {0, 1, 2, 7, 64, 1000, 5000}) {
        std::vector<dictmodel::Dict::Row> rows;
        for (size_t i = 0; i < n; i++) {
            size_t k = rng() % 10 == 0 && i ? rng() % i : i;  // one in ten repeats
            rows.push_back({(k % 3 ? "p" : "n") + std::to_string(k), coarse(rng), coarse(rng)});
        }
        ASSERT_TRUE(load(rows, 2.5));
        same_as_model("load of " + std::to_string(n));
        if (n % 2) nearest_as_model(rng, "load of " + std::to_string(n));
        if (n % 2) regions_as_model(rng, "load of " + std::to_string(n));
        // after the even loads the first changes come before any query has
        // built the tree
        for (int u = 0; u < 400; u++) {
            ASSERT_TRUE(any_change(rng, n));
            if (u % 50 == 49) {
                same_as_model("changes after a load of " + std::to_string(n));
                nearest_as_model(rng, "changes after a load of " + std::to_string(n));
                if (u % 100 == 99) regions_as_model(rng, "changes after a load of " + std::to_string(n));
            }
        }
    }
    store_clear(&s);
    model.clear();
    same_as_model("clear");
    nearest_as_model(rng, "clear");
    regions_as_model(rng, "clear");
}

// inside stops at the last value the view draws on each axis: points on
// the values either side of the plot's edges, in rectangles from beyond
// the edges to the edges' own values.
TEST_F(Store, InsideEndsAtTheLastValueTheViewDraws)
{
    const struct {
        t_float min, span;
    } views[] = {{0.1f, 0.7f}, {1.5f, -2}, {-3e-7f, 1e-6f}, {0, 1}};
    auto get = [&](const std::string &id, double *x, double *y) {
        const dictmodel::Entry &e = model.map.at(id);
        *x = e.x;
        *y = e.y;
        return e.has('p');
    };
    for (const auto &v : views) {
        t_float mid = v.min + v.span / 2, ends[] = {v.min, v.min + v.span};
        std::vector<t_float> near;
        for (t_float end : ends) {
            t_float below = end, above = end;
            for (int k = 0; k < 4; k++) {
                near.push_back(below);
                near.push_back(above);
                below = std::nextafter(below, -inf);
                above = std::nextafter(above, inf);
            }
        }
        std::vector<dictmodel::Dict::Row> rows;
        for (size_t i = 0; i < near.size(); i++) {
            rows.push_back({"x" + std::to_string(i), near[i], mid});
            rows.push_back({"y" + std::to_string(i), mid, near[i]});
        }
        ASSERT_TRUE(load(rows, 2));
        t_store_query q = {mid, mid, v.min, v.span, v.min, v.span, 100, 100};
        plotmodel::Query mq = {mid, mid, v.min, v.span, v.min, v.span, 100, 100};
        std::vector<t_float> corners = near;
        t_float wide = std::fabs(v.span) * 10;
        corners.push_back(v.min - wide);
        corners.push_back(v.min + wide);
        for (t_float a : corners)
            for (t_float b : {corners[corners.size() - 1], corners[corners.size() - 2], a}) {
                std::vector<size_t> want = plotmodel::inside(mq, model.order, a, a, b, b, get);
                t_store_entries got;
                ASSERT_TRUE(store_inside(&s, &q, a, a, b, b, &got));
                std::vector<size_t> have(got.e_at, got.e_at + got.e_n);
                store_entries_free(&s, &got);
                ASSERT_EQ(have, want) << "view " << v.min << " " << v.span << ", from " << a
                                      << " to " << b;
            }
    }
}

// A load keeps the place and kind of an identifier's first row; the same
// text as a symbol is the same entry; the list outlives a load.
TEST_F(Store, KeepsOrderAndKindOfEachIdentifier)
{
    ASSERT_TRUE(set_class("c", 3));
    ASSERT_TRUE(set_size("c", 2));
    ASSERT_TRUE(highlight({"c"}));
    t_store fresh;
    ASSERT_TRUE(store_load_begin(&s, &fresh, 3, 3, 0));
    store_load_row(&fresh, syms.get("7"), 1, 7, 0.5f, 0.5f);
    store_load_row(&fresh, syms.get("b"), 0, 0, 0.5f, 0.5f);
    store_load_row(&fresh, syms.get("7"), 0, 0, 0.25f, 0.25f);
    store_load_end(&s, &fresh);
    ASSERT_EQ(store_find(&s, syms.get("7")), 0);
    EXPECT_TRUE(store_is_number(&s.st_entry[0]));  // still a number
    EXPECT_EQ(s.st_entry[0].e_number, 7);
    EXPECT_EQ(s.st_entry[0].e_x, 0.25f);
    EXPECT_EQ(store_find(&s, syms.get("c")), -1);
    EXPECT_EQ(s.st_nlit, 1u);
    t_store_query q = {0.5f, 0.5f, 0, 1, 0, 1, 100, 100};
    t_store_hit hits[4];
    ASSERT_EQ(store_nearest(&s, &q, 4, hits), 2u);
    EXPECT_EQ(hits[0].h_entry, 1u);
    EXPECT_EQ(hits[1].h_entry, 0u);
    // key orders as the GUI's dict set makes them
    ASSERT_TRUE(set_class("k", 1));
    ASSERT_TRUE(set_size("k", 2));
    ASSERT_TRUE(set_point("k", 0.5f, 0.5f, 4, 2));
    ASSERT_TRUE(set_size("m", 2));
    ASSERT_TRUE(set_point("m", 0.5f, 0.5f, 4, 2));
    EXPECT_EQ(store_style(&s, (uint32_t)store_find(&s, syms.get("k")))->s_order,
              STORE_CLASS | STORE_SIZE << 2 | STORE_POSITION << 4);
    EXPECT_EQ(store_style(&s, (uint32_t)store_find(&s, syms.get("m")))->s_order,
              STORE_SIZE | STORE_POSITION << 2 | STORE_CLASS << 4);
}

// Which entries have an oval on the canvas, and the nearest before each.
TEST_F(Store, OvalsOnTheCanvas)
{
    for (int i = 0; i < 200; i++) ASSERT_TRUE(set_point(key(i), 0.5f, 0.5f, 1, 0));
    for (int i = 0; i < 200; i += 7) store_set_oval(&s, i, 1);
    EXPECT_EQ(store_oval_before(&s, 0), -1);
    EXPECT_EQ(store_oval_before(&s, 1), 0);
    EXPECT_EQ(store_oval_before(&s, 7), 0);
    EXPECT_EQ(store_oval_before(&s, 8), 7);
    EXPECT_EQ(store_oval_before(&s, 199), 196);
    // the flag is apart from the entry's place, kind and chain
    ASSERT_TRUE(set_point(key(7), 0.25f, 0.25f, 1, 0));
    EXPECT_TRUE(store_has_oval(&s, 7));
    EXPECT_EQ(store_find(&s, syms.get(key(7))), 7);
    store_set_oval(&s, 7, 0);
    EXPECT_EQ(store_oval_before(&s, 8), 0);
    store_forget_ovals(&s);
    EXPECT_EQ(store_oval_before(&s, 199), -1);
    same_as_model("ovals");
}

// 40 bytes a point besides the identifiers, with 32-bit floats: after a
// load, and after growing one setpoint at a time and many moves.
TEST_F(Store, HoldsAtMostFortyBytesAPoint)
{
    if (sizeof(t_float) != 4) GTEST_SKIP() << "the bound is for 32-bit floats";
    std::mt19937 rng(3);
    std::vector<dictmodel::Dict::Row> rows;
    for (int i = 0; i < 100000; i++)
        rows.push_back({"s" + std::to_string(i), (double)(rng() % 1000), (double)(rng() % 1000)});
    ASSERT_TRUE(load(rows, 3));
    EXPECT_LE(store_bytes(&s), 40 * rows.size());
    EXPECT_EQ(mem.bytes, store_bytes(&s));
    store_clear(&s);
    t_store_query q = {0.5f, 0.5f, 0, 1000, 0, 1000, 100, 100};
    t_store_hit hit;
    for (int i = 0; i < 100000; i++) {
        ASSERT_TRUE(store_set_point(&s, syms.get(rows[i].id), (t_float)i, (t_float)(rng() % 1000), 3, 0));
        if (i == 50000) store_nearest(&s, &q, 1, &hit);  // the tree from here on
    }
    for (int i = 0; i < 300000; i++)
        store_set_point(&s, syms.get(rows[rng() % rows.size()].id), (t_float)(rng() % 1000),
                        (t_float)(rng() % 1000), 3, 0);
    EXPECT_LE(store_bytes(&s), 40 * rows.size());
    EXPECT_EQ(mem.bytes, store_bytes(&s));
}

// Sizes past what 16-bit style indices hold: the styles no entry holds any
// more are dropped, and when more than that are held the indices widen,
// every entry keeping its size.
TEST_F(Store, StylesStayRightPastSixteenBits)
{
    for (int i = 0; i < 40000; i++) ASSERT_TRUE(set_point(key(i), 0.5f, 0.5f, i + 1, i % 8));
    same_as_model("40000 sizes");
    for (int round = 0; round < 3; round++)
        for (int i = 0; i < 40000; i++) ASSERT_TRUE(set_size(key(i), 100000 + round * 40000 + i));
    same_as_model("sizes changed thrice");
    EXPECT_FALSE(s.st_wide);  // the old ones were dropped
    for (int i = 40000; i < 80000; i++) ASSERT_TRUE(set_point(key(i), 0.5f, 0.5f, i + 1, i % 8));
    same_as_model("80000 sizes");
    EXPECT_TRUE(s.st_wide);
}

// A change that runs out of memory leaves the store as it was, the model
// too, whatever allocation fails; nearest answers all the same (by a
// brute force where the tree cannot be built); nothing leaks.
TEST_F(Store, RunningOutOfMemoryChangesNothing)
{
    std::mt19937 rng(5);
    std::vector<dictmodel::Dict::Row> rows;
    for (int i = 0; i < 300; i++) rows.push_back({key(i), coarse(rng), coarse(rng)});
    int refused = 0;
    for (size_t fail_after = 0; fail_after < 40; fail_after++) {
        mem.fail_after = (size_t)-1;
        store_clear(&s);
        model.clear();
        ASSERT_TRUE(load(rows, 3));
        t_store_query q = {0.5f, 0.5f, 0, 1, 0, 1, 100, 100};
        t_store_hit hit;
        store_nearest(&s, &q, 1, &hit);
        mem.fail_after = fail_after;
        for (int u = 0; u < 300; u++) refused += !any_change(rng, 600);
        refused += !load(rows, 2);
        same_as_model("out of memory after " + std::to_string(fail_after));
        nearest_as_model(rng, "out of memory after " + std::to_string(fail_after));
        // within and inside need memory for their answers: without, they
        // say so and hold none
        t_store_hits h;
        size_t held = mem.held.size();
        if (!store_within(&s, &q, 30, 0xffffffffu, &h)) {
            EXPECT_TRUE(!h.h_hit && !h.h_n);
            EXPECT_EQ(mem.held.size(), held);
        }
        store_hits_free(&s, &h);
        t_store_entries e;
        if (!store_inside(&s, &q, 0, 0, 1, 1, &e)) {
            EXPECT_TRUE(!e.e_at && !e.e_n);
            EXPECT_EQ(mem.held.size(), held);
        }
        store_entries_free(&s, &e);
        mem.fail_after = (size_t)-1;
        regions_as_model(rng, "memory again after " + std::to_string(fail_after));
        nearest_as_model(rng, "memory again after " + std::to_string(fail_after));
    }
    EXPECT_GT(refused, 0);
}

}  // namespace
