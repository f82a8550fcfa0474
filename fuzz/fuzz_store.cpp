// The point set's storage against the models of its points (dict_model.h)
// and of the plot's arithmetic and picking rule (plot_model.h): any
// sequence of loads, setpoints, sizes, classes, highlights and clears, some
// of them running out of memory, each followed by checks: the entries, their
// keys, values and order and the highlight list are the model's (the
// model takes only the changes the store took, and a refused one changes
// nothing); queries answer the model's entries and distances, in order;
// and the walk's ovals are the model's to the bit. Positions, sizes and
// ranges come from a table of edge values or are any float at all.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "dict_model.h"
#include "fuzz_input.h"
#include "host_stand_ins.h"
#include "plot_model.h"
#include "pointstore.h"
#include "view_geometry.h"

namespace {

// A check that fails stops the run, naming the line.
[[noreturn]] void failed(int line)
{
    fprintf(stderr, "fuzz_store.cpp:%d: the store differs from the model\n", line);
    abort();
}
#define CHECK(ok) ((ok) ? (void)0 : failed(__LINE__))

const float edges[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e-7f, -1e-7f, 5e-7f, 1e-6f, 2.0f,
                       0.25f, 0.75f, 1.0000001f, 0.9999999f, 3.4e38f, -3.4e38f,
                       __builtin_inff(), -__builtin_inff(), __builtin_nanf(""), 0.0078125f,
                       1e-30f, 1e30f, 1e-45f};

t_float value(FuzzInput &in)
{
    uint8_t b = in.byte();
    if (b < 128) return edges[b % (sizeof edges / sizeof *edges)];
    if (b < 224) return (t_float)(b - 128) / 64;  // 0 .. 1.5 in 64ths: many ties
    return (t_float)in.raw_float();
}

bool same(double a, double b) { return memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b); }

std::string name(FuzzInput &in, int among) { return "s" + std::to_string(in.byte() % among); }

void check(t_store &s, const dictmodel::Dict &m, FuzzInput &in)
{
    CHECK(!(s.st_n != m.order.size() || s.st_nlit != m.lit.size()));
    for (uint32_t k = 0; k < s.st_nlit; k++)
        CHECK(!(m.lit[k] != s.st_lit[k]->s_name));
    for (uint32_t i = 0; i < s.st_n; i++) {
        const dictmodel::Entry &e = m.map.at(m.order[i]);
        const t_store_entry *se = &s.st_entry[i];
        const t_store_style *st = store_style(&s, i);
        CHECK(!(m.order[i] != se->e_sym->s_name || store_positioned(se) != e.has('p') ||
            ((st->s_keys & STORE_HAS_SIZE) != 0) != e.has('s') ||
            ((st->s_keys & STORE_HAS_CLASS) != 0) != e.has('c')));
        CHECK(!(e.has('p') && (!same(se->e_x, e.x) || !same(se->e_y, e.y))));
        CHECK(!(e.has('s') && !same(st->s_size, e.size)));
        CHECK(!(e.has('c') && st->s_class != e.cls));
    }
    t_float x = value(in), y = value(in);
    t_float xmin = value(in), xspan = value(in), ymin = value(in), yspan = value(in);
    if (in.byte() % 2) xmin = 0, xspan = 1, ymin = 0, yspan = 1;
    int w = 10 + in.byte(), h = 10 + in.byte();
    size_t k = 1 + in.byte() % 12;
    t_store_query q = {x, y, xmin, xspan, ymin, yspan, (double)w, (double)h};
    plotmodel::Query mq = {x, y, xmin, xspan, ymin, yspan, (double)w, (double)h};
    std::vector<plotmodel::Hit> want =
        plotmodel::nearest(mq, m.order, k, [&](const std::string &id, double *px, double *py) {
            const dictmodel::Entry &e = m.map.at(id);
            *px = e.x;
            *py = e.y;
            return e.has('p');
        });
    std::vector<t_store_hit> got(k);
    got.resize(store_nearest(&s, &q, (uint32_t)k, got.data()));
    CHECK(!(got.size() != want.size()));
    for (size_t i = 0; i < got.size(); i++)
        CHECK(!(got[i].h_entry != want[i].index || !same(got[i].h_dist, want[i].dist)));
    static const long long pixels[] = {0, -7, 100, 2147483647LL, (long long)1000 << 31};
    t_plot_view v = {pixels[in.byte() % 5], pixels[in.byte() % 5], 10 + pixels[in.byte() % 5],
                     10 + pixels[in.byte() % 5], xmin, xspan, ymin, yspan, value(in)};
    plotmodel::View mv;
    mv.left = v.v_left;
    mv.top = v.v_top;
    mv.width = v.v_width;
    mv.height = v.v_height;
    mv.xmin = xmin;
    mv.xspan = xspan;
    mv.ymin = ymin;
    mv.yspan = yspan;
    mv.scale = v.v_scale;
    for (uint32_t i = 0; i < s.st_n; i++) {
        const dictmodel::Entry &e = m.map.at(m.order[i]);
        double wb[4], gb[4];
        bool drawn = e.has('p') && plotmodel::oval(mv, e.x, e.y, e.size, wb);
        int fill = plot_oval(&s, i, &v, gb);
        CHECK(!(drawn != (fill >= 0)));
        // NaN corners (of a NaN size, which no message gives) are alike
        CHECK(!drawn || (fill == e.cls && same(wb[0], gb[0]) && same(wb[1], gb[1]) &&
                         same(wb[2], gb[2]) && same(wb[3], gb[3])));
    }
}

double size_value(FuzzInput &in)
{
    uint8_t b = in.byte();
    if (b < 200) return value(in);
    return 1 + b % 8 * 0.1;  // 1.1 and the like: awkward after * 3 and / 3
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static hoststandins::Symbols *syms = new hoststandins::Symbols;
    FuzzInput in{data, size};
    hoststandins::Allocations mem;
    t_store_alloc alloc = mem.alloc();
    t_store s;
    store_init(&s, &alloc);
    dictmodel::Dict m;
    while (!in.done()) {
        uint8_t op = in.byte();
        // now and then the allocator fails from some point on
        mem.fail_after = op >= 240 ? in.byte() % 8 : (size_t)-1;
        std::string id = name(in, 40);
        t_symbol *sym = syms->get(id);
        switch (op % 11) {
        case 0: {
            size_t n = in.byte() % 64;
            double scale = size_value(in);
            int cls = in.byte() % 8;
            std::vector<dictmodel::Dict::Row> rows;
            t_store fresh;
            int ok = store_load_begin(&s, &fresh, (uint32_t)n, (t_float)scale, cls);
            for (size_t i = 0; i < n; i++) {
                std::string r = name(in, 40);
                bool number = in.byte() % 2;
                t_float x = value(in), y = value(in);
                if (ok) store_load_row(&fresh, syms->get(r), number, (t_float)i, x, y);
                rows.push_back({r, x, y});
            }
            if (ok) {
                store_load_end(&s, &fresh);
                m.load(rows, (t_float)scale);
                for (const std::string &r : m.order) m.map.at(r).set_class(cls);
            }
            break;
        }
        case 1:
            store_clear(&s);
            m.clear();
            break;
        case 2:
            mem.fail_after = (size_t)-1;
            check(s, m, in);
            break;
        case 3: {
            double size = size_value(in);
            if (store_set_size(&s, sym, size)) m.at(id).set_size(size);
            break;
        }
        case 4: {
            int cls = in.byte() % 8;
            if (store_set_class(&s, sym, cls)) m.at(id).set_class(cls);
            break;
        }
        case 5:
        case 6: {
            std::vector<std::string> names(in.byte() % 5);
            std::vector<t_atom> atoms(names.size());
            for (size_t i = 0; i < names.size(); i++) {
                names[i] = name(in, op % 2 ? 4 : 40);
                SETSYMBOL(&atoms[i], syms->get(names[i]));
            }
            if (in.byte() % 8) {
                if (store_highlight(&s, (int)atoms.size(), atoms.data())) m.highlight(names);
            } else if (store_unhighlight(&s)) {  // a refused one: divided back only
                m.unhighlight();
            }
            break;
        }
        default: {
            t_float x = value(in), y = value(in);
            double size = size_value(in);
            int cls = in.byte() % 8;
            if (store_set_point(&s, sym, x, y, size, cls)) m.set_point(id, x, y, size, cls);
        }
        }
    }
    mem.fail_after = (size_t)-1;
    check(s, m, in);
    store_free(&s);
    CHECK(!(mem.bad || !mem.held.empty()));
    return 0;
}
